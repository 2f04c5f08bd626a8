#include "RtspSdp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kep_test_util.h"

namespace {

const char kCamera[] =
    "v=0\r\n"
    "o=- 1700000000123 1 IN IP4 192.168.1.64\r\n"
    "s=Media Presentation\r\n"
    "c=IN IP4 10.0.0.9\r\n"
    "t=0 0\r\n"
    "a=control:*\r\n"
    "m=video 0 RTP/AVP 96\r\n"
    "c=IN IP4 1.1.1.1\r\n"
    "a=rtpmap:96 H264/90000\r\n"
    "a=fmtp:96 profile-level-id=420029; packetization-mode=1; sprop-parameter-sets=Z01AKJWgHgCJ+VA=,aO48gA==\r\n"
    "a=control:rtsp://192.168.1.64:554/Streaming/Channels/101/trackID=1\r\n"
    "a=recvonly\r\n"
    "m=application 0 RTP/AVP 107\r\n"
    "a=control:trackID=3\r\n"
    "m=audio 0 RTP/AVP/TCP 8\r\n"
    "a=rtpmap:8 PCMA/8000\r\n"
    "a=control:trackID=2\r\n"
    "a=sendonly\r\n";

TEST(RtspSdpTrackTest, DecodesEveryMediaDescription) {
    CRtspSdp sdp;
    SDP_OUTPUTPARAM out;
    ASSERT_EQ(0, sdp.decodeSdp(kCamera, &out));
    EXPECT_STREQ("1700000000123", out.szSessionID);
    EXPECT_EQ(0xC0A80140u, out.unLocalIP);
    EXPECT_EQ(0x0A000009u, out.unServerIP) << "media-level connection lines are ignored";
    EXPECT_EQ(static_cast<uint32_t>(TRANS_TYPE_TCP), out.unTransType);
    ASSERT_EQ(2u, out.unSdpMediaNum);
    const auto& video = out.stSdpMediaInfo[0];
    EXPECT_EQ(1u, video.unSdpMediaPtLen);
    EXPECT_EQ(96, static_cast<uint8_t>(video.szSdpMediaPt[0]));
    EXPECT_EQ(static_cast<uint32_t>(SDP_MEDIA_VIDEO), video.unSdpMediaType);
    EXPECT_STREQ("H264/90000", video.strRtpmap);
    EXPECT_STREQ("rtsp://192.168.1.64:554/Streaming/Channels/101/trackID=1", video.szSdpMediaCtrolURL);
    EXPECT_TRUE(video.bFullTrackInfo);
    EXPECT_STREQ("Z01AKJWgHgCJ+VA=,aO48gA==", video.szSdpMediaSpropPara);
    EXPECT_TRUE(out.bSupportSprop);
    const auto& audio = out.stSdpMediaInfo[1];
    EXPECT_EQ(8, audio.szSdpMediaPt[0]);
    EXPECT_STREQ("trackID=2", audio.szSdpMediaCtrolURL) << "application attributes are not applied";
    EXPECT_FALSE(audio.bFullTrackInfo);
    EXPECT_EQ(static_cast<uint32_t>(SDP_MEDIA_AUDIO_IN), audio.unSdpMediaType);
}

TEST(RtspSdpTrackTest, RefusesMalformedDescriptions) {
    std::string twelve = "v=0\r\n";
    for (int i = 0; i < 12; ++i) {
        twelve += "m=audio 0 RTP/AVP 0\r\n";
    }
    std::string eleven = "v=0\r\n";
    for (int i = 0; i < 11; ++i) {
        eleven += "m=audio 0 RTP/AVP 0\r\n";
    }
    struct Case {
        const char* name;
        std::string text;
        int result;
        uint32_t media;
    };
    const std::vector<Case> cases = {
        {"two-character line", "v=0\r\ns=\r\n", 1, 0},
        {"blank value passes", "v=0\r\ns= \r\n", 0, 0},
        {"not starting with v", "o=- 1 1 IN IP4 1.2.3.4\r\nv=0\r\n", 1, 0},
        {"no equals sign", "v=0\r\nxyz\r\n", 1, 0},
        {"six video payload types", "v=0\r\nm=video 0 RTP/AVP 96 97 98 99 100 101\r\n", 1, 1},
        {"six audio payload types", "v=0\r\nm=audio 0 RTP/AVP 0 8 96 97 98 99\r\n", 0, 1},
        {"seven audio payload types", "v=0\r\nm=audio 0 RTP/AVP 0 8 96 97 98 99 100\r\n", 1, 1},
        {"eleven media", eleven, 0, 11},
        {"twelve media", twelve, 1, 11},
        {"last line without line end is lost", "v=0\r\nm=audio 0 RTP/AVP 0", 0, 0},
        {"origin too short", "v=0\r\no=- 1\r\n", 1, 0},
        {"media without transport", "v=0\r\nm=video 0\r\n", 1, 0},
        {"rtpmap without blank", "v=0\r\nm=video 0 RTP/AVP 96\r\na=rtpmap:96\r\n", 1, 1},
        {"sprop without =", "v=0\r\nm=video 0 RTP/AVP 96\r\na=fmtp:96 sprop-parameter-sets\r\n", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRtspSdp sdp;
        SDP_OUTPUTPARAM out;
        EXPECT_EQ(c.result, sdp.decodeSdp(c.text.c_str(), &out));
        EXPECT_EQ(c.media, out.unSdpMediaNum);
    }
    CRtspSdp sdp;
    SDP_OUTPUTPARAM out;
    EXPECT_EQ(-1, sdp.decodeSdp(nullptr, &out));
    EXPECT_EQ(-1, sdp.decodeSdp("v=0\r\n", nullptr));

    // fmtp without sprop still marks sprop support, with an empty sprop text.
    ASSERT_EQ(0, sdp.decodeSdp("v=0\r\nm=video 0 RTP/AVP 96\r\na=fmtp:96 packetization-mode=1\r\n", &out));
    EXPECT_TRUE(out.bSupportSprop);
    EXPECT_STREQ("", out.stSdpMediaInfo[0].szSdpMediaSpropPara);
}

TEST(RtspSdpTrackTest, TextOperations) {
    struct Case {
        const char* text;
        uint32_t addr;
    };
    const std::vector<Case> cases = {
        {"192.168.1.5", 0xC0A80105}, {"10.1", 0x0A010000}, {"1.2.3.x", 0}, {"", 0}, {"1.2.3.4.5", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.addr, CRtspSdp::AddrChar2Uint(c.text)) << c.text;
    }
    EXPECT_EQ(0u, CRtspSdp::AddrChar2Uint(nullptr));
    std::string addr = "ip=";
    CRtspSdp::AddrUint2Char(0xC0A80105, addr);
    EXPECT_EQ("ip=192.168.1.5", addr);
    EXPECT_EQ(1234567890123ull, CRtspSdp::stringToTime("1234567890123"));
    EXPECT_EQ(0ull, CRtspSdp::stringToTime("12a"));
    char text[] = "a b";
    char* cursor = text;
    EXPECT_STREQ("a", CRtspSdp::strsep(&cursor, " "));
    EXPECT_STREQ("b", CRtspSdp::strsep(&cursor, " "));
    EXPECT_EQ(nullptr, cursor);
    EXPECT_EQ(nullptr, CRtspSdp::strsep(&cursor, " "));
}

TEST(RtspSdpTrackTest, ReadsFfmpegSdp) {
    if (kep::test::runCommand({"ffmpeg", "-version"}) != 0) {
        KEP_TEST_SKIP("ffmpeg is not installed");
    }
    kep::test::TempDir dir;
    const std::string file = dir.file("out.sdp");
    std::string log;
    ASSERT_EQ(0, kep::test::runCommand({"ffmpeg",
                                        "-nostdin",
                                        "-y",
                                        "-v",
                                        "error",
                                        "-t",
                                        "0.4",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "testsrc=size=64x64:rate=5",
                                        "-t",
                                        "0.4",
                                        "-f",
                                        "lavfi",
                                        "-i",
                                        "sine=frequency=440:sample_rate=8000",
                                        "-map",
                                        "0:v",
                                        "-c:v",
                                        "mpeg4",
                                        "-f",
                                        "rtp",
                                        "rtp://127.0.0.1:9",
                                        "-map",
                                        "1:a",
                                        "-c:a",
                                        "pcm_alaw",
                                        "-f",
                                        "rtp",
                                        "rtp://127.0.0.1:11",
                                        "-sdp_file",
                                        file},
                                       &log))
        << log;
    const std::string text = kep::test::readFile(file);
    CRtspSdp sdp;
    SDP_OUTPUTPARAM out;
    ASSERT_EQ(0, sdp.decodeSdp(text.c_str(), &out)) << text;
    ASSERT_EQ(2u, out.unSdpMediaNum) << text;
    EXPECT_EQ(9, out.stSdpMediaInfo[0].unServerMediaPort);
    EXPECT_STREQ("MP4V-ES/90000", out.stSdpMediaInfo[0].strRtpmap);
    EXPECT_EQ(8, out.stSdpMediaInfo[1].szSdpMediaPt[0]);
    EXPECT_EQ(0u, out.unServerIP) << "ffmpeg writes its connection lines per medium";

    CRtspSdp rewrite;
    bool old = false;
    ASSERT_EQ(0, rewrite.decodeSdp(text, old)) << text;
    SDP_MEDIA_INFO video, audio;
    rewrite.getVideoInfo(video);
    rewrite.getAudioInfo(audio);
    EXPECT_EQ(96, video.ucPayloadType);
    EXPECT_EQ("MP4V-ES/90000", video.strRtpmap);
    EXPECT_EQ(8, audio.ucPayloadType);
    EXPECT_EQ("", audio.strRtpmap) << "static payload type 8 comes without rtpmap";
}

TEST(RtspSdpRewriteTest, DecodesIntoObject) {
    const std::string text =
        "v=0\r\n"
        "o=- 7 7 IN IP4 1.2.3.4\r\n"
        "u=rtsp://10.0.0.1/live\r\n"
        "t=1700000000 0\r\n"
        "m=video 0 RTP/AVP 96\r\n"
        "a=rtpmap:96 H265/90000\r\n"
        "a=fmtp:96 sprop-vps=QAE=\r\n"
        "a=control:decoder-type=private\r\n"
        "m=application 0 RTP/AVP 107\r\n"
        "a=rtpmap:107 META/90000\r\n"
        "a=control:trackID=9\r\n"
        "m=audio 0 RTP/AVP 0\r\n"
        "a=crypto:AES_256 \r\n"
        "a=encode 1\r\n";
    CRtspSdp sdp;
    bool old = false;
    ASSERT_EQ(0, sdp.decodeSdp(text, old));
    EXPECT_TRUE(old);
    uint64_t start = 0, end = 9;
    sdp.getRecordTime(start, end);
    EXPECT_EQ(1700000000u, start);
    EXPECT_EQ(0u, end);
    SDP_MEDIA_INFO video, audio;
    sdp.getVideoInfo(video);
    EXPECT_EQ(96, video.ucPayloadType);
    EXPECT_EQ("H265/90000", video.strRtpmap);
    EXPECT_EQ("sprop-vps=QAE=", video.strFmtp);
    EXPECT_EQ("private", video.strControlDecoderType);
    EXPECT_EQ("rtsp://10.0.0.1/live", video.strControl) << "URL stands in for a missing control";
    sdp.getAudioInfo(audio);
    EXPECT_EQ(0, audio.ucPayloadType);
    EXPECT_EQ("AES_256 ", audio.strCrypto);

    sdp.setSessionID("S1");
    sdp.setSsrcCode(1234);
    std::string encoded;
    ASSERT_EQ(0, sdp.encodeSdp(encoded, 0));
    EXPECT_EQ(
        "v=0\r\no=- 7 7 IN IP4 1.2.3.4\r\ns=Unnamed\r\nt=0 0\r\nc=IN IP4 127.0.0.1\r\n"
        "m=video 0 RTP/AVP 108\r\na=rtpmap:108 H265/90000\r\na=fmtp:108 sprop-vps=QAE=\r\n"
        "a=control:rtsp://10.0.0.1/live\r\na=control:decoder-type=private\r\n"
        "m=audio 0 RTP/AVP 0\r\na=rtpmap:0 \r\na=control:rtsp://10.0.0.1/live\r\n"
        "a=crypto:1 AES_256 SessionID:S1\r\n"
        "y=1234\r\n\r\n",
        encoded);
    // Encoding again with the stream's codec H.264: payload 99 and its rtpmap.
    ASSERT_EQ(0, sdp.encodeSdp(encoded, 1));
    EXPECT_NE(std::string::npos, encoded.find("m=video 0 RTP/AVP 99\r\na=rtpmap:99 H264/90000\r\n")) << encoded;

    // Our own output decodes again to the same descriptions.
    CRtspSdp again;
    bool flag = false;
    ASSERT_EQ(0, again.decodeSdp(encoded, flag));
    EXPECT_FALSE(flag);
    again.getVideoInfo(video);
    EXPECT_EQ(99, video.ucPayloadType);
}

TEST(RtspSdpRewriteTest, ErrorsAndDefaults) {
    struct Case {
        const char* name;
        std::string text;
        int result;
    };
    const std::vector<Case> cases = {
        {"empty", "", 1},
        {"application only", "v=0\r\nm=application 0 RTP/AVP 107\r\n", 1},
        {"not starting with v", "s=x\r\nv=0\r\n", 1},
        {"invalid line", "v=0\r\nbad\r\n", 1},
        {"media without payload", "v=0\r\nm=audio 0 RTP/AVP 0\r\nm=video 0 RTP/AVP \r\n", static_cast<int>(RET_FAIL)},
        {"time without blank", "v=0\r\nm=video 0 RTP/AVP 96\r\nt=5\r\n", static_cast<int>(RET_FAIL)},
        {"encode 2 leaves the flag", "v=0\r\nm=video 0 RTP/AVP 96\r\na=encode 2\r\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRtspSdp sdp;
        bool flag = false;
        EXPECT_EQ(c.result, sdp.decodeSdp(c.text, flag));
        EXPECT_FALSE(flag);
    }
    CRtspSdp empty;
    std::string text;
    ASSERT_EQ(0, empty.encodeSdp(text, 0));
    EXPECT_EQ("v=0\r\no=\r\ns=Unnamed\r\nt=0 0\r\nc=IN IP4 127.0.0.1\r\n\r\n", text);

    CRtspSdp set;
    SDP_MEDIA_INFO info;
    info.ucPayloadType = 8;
    set.setAudioInfo(info);
    SDP_MEDIA_INFO back;
    set.getAudioInfo(back);
    EXPECT_EQ("PCMA/8000", back.strRtpmap);
    info.ucPayloadType = 97;
    set.setAudioInfo(info);
    set.getAudioInfo(back);
    EXPECT_EQ("", back.strRtpmap);
    ASSERT_EQ(0, set.encodeSdp(text, 0));
    EXPECT_NE(std::string::npos, text.find("a=rtpmap:97 \r\n"));
    SDP_MEDIA_INFO noMap;
    noMap.ucPayloadType = 96;
    set.setVideoInfo(noMap);
    set.getVideoInfo(back);
    EXPECT_EQ("H264/90000", back.strRtpmap);
    EXPECT_EQ(0, set.updateVideoRtpmap(2));
    set.getVideoInfo(back);
    EXPECT_EQ("JPEG/90000", back.strRtpmap);
    EXPECT_EQ(1, set.updateVideoRtpmap(9));
    EXPECT_EQ(0, set.updateAudioRtpmap(2));
    EXPECT_EQ(1, set.updateAudioRtpmap(3));
}

}  // namespace
