// The SDP codec: decoding rules on a table of small descriptions and of the
// descriptions cameras answer, GStreamer's real DESCRIBE answer, the address
// and number helpers, and the media-description writer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RtspSdp.h"
#include "kep_process_test_util.h"

struct RtspSdpEncoderAccess {
    static std::string Encode(const unsigned char* pts, const _stSDP_INPUTPARAM& in, uint32_t level) {
        std::string sdp;
        CRtspSdp().encodeMediaDesc(pts, &in, sdp, level);
        return sdp;
    }
    static std::string EncodeVideo(const unsigned char* pts, const _stSDP_INPUTPARAM& in) {
        std::string sdp;
        CRtspSdp().encodeVideoDesc(sdp, &in, pts);
        return sdp;
    }
};

namespace {

using Check = std::function<void(const _stSDP_OUTPUTPARAM&)>;

struct DecodeCase {
    const char* name;
    std::string text;
    int result;
    Check check;
};

unsigned Pt(const _strSDP_MEDIA_INFO& m, int i) { return static_cast<unsigned char>(m.szSdpMediaPt[i]); }

const std::string kHead = "v=0\r\no=- 42 1 IN IP4 10.0.0.5\r\ns=x\r\nt=0 0\r\n";

std::string ManyMedia(int n, bool trailing) {
    std::string s = kHead;
    for (int i = 0; i < n; ++i) s += "m=audio " + std::to_string(1000 + i) + " RTP/AVP 0\r\n";
    if (trailing) s += "a=control:x\r\n";
    return s;
}

const std::vector<DecodeCase>& Cases() {
    static const std::vector<DecodeCase> cases = {
        {"header fields", kHead + "c=IN IP4 192.168.1.9\r\nt=3724394400 3724398000\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_STREQ("42", o.szSessionID);
             EXPECT_EQ(0x0A000005u, o.unLocalIP);
             EXPECT_EQ(0xC0A80109u, o.unServerIP);
             EXPECT_EQ(3724394400ull, o.stSdpTimeInfo.unStartTime);
             EXPECT_EQ(3724398000ull, o.stSdpTimeInfo.unEndTime);
             EXPECT_EQ(0u, o.unSdpMediaNum);
         }},
        {"leading empty lines and white space skipped", "\r\n\n  v=0\n\t o=u 7 1 IN IP4 1.2.3.4\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_STREQ("7", o.szSessionID);
             EXPECT_EQ(0x01020304u, o.unLocalIP);
         }},
        {"first line not v= refused", "s=x\r\nv=0\r\n", 1, nullptr},
        {"upper-case V accepted first", "V=0\r\n", 0, nullptr},
        {"line of two characters refused", "v=0\r\nv=\r\n", 1, nullptr},
        {"line without equals refused", "v=0\r\nabc\r\n", 1, nullptr},
        {"session id cut to 32", "v=0\r\no=- 0123456789012345678901234567890123456789 1 IN IP4 1.1.1.1\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_STREQ("01234567890123456789012345678901", o.szSessionID); }},
        {"origin with too few fields refused", "v=0\r\no=- 42 1 IN IP4\r\n", 1, nullptr},
        {"connection with too few fields refused", "v=0\r\nc=IN IP4\r\n", 1, nullptr},
        {"time with one field refused", "v=0\r\nt=0\r\n", 1, nullptr},
        {"time with trailing white space ends 0", "v=0\r\nt=5 6 \r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_EQ(5u, o.stSdpTimeInfo.unStartTime);
             EXPECT_EQ(0u, o.stSdpTimeInfo.unEndTime);
         }},
        {"multicast connection with TTL gives 0", kHead + "c=IN IP4 224.2.1.1/127\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_EQ(0u, o.unServerIP); }},
        {"connection inside a media description ignored",
         kHead + "c=IN IP4 9.9.9.9\r\nm=video 0 RTP/AVP 96\r\nc=IN IP4 1.1.1.1\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_EQ(0x09090909u, o.unServerIP); }},
        {"video with relative control", kHead + "m=video 0 RTP/AVP 96\r\na=control:trackID=1\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             ASSERT_EQ(1u, o.unSdpMediaNum);
             const auto& m = o.stSdpMediaInfo[0];
             EXPECT_EQ(SDP_MEDIA_VIDEO, m.unSdpMediaType);
             EXPECT_EQ(0u, m.unServerMediaPort);
             EXPECT_EQ(1u, m.unSdpMediaPtLen);
             EXPECT_EQ(96u, Pt(m, 0));
             EXPECT_STREQ("trackID=1", m.szSdpMediaCtrolURL);
             EXPECT_FALSE(m.bFullTrackInfo);
             EXPECT_EQ(TRANS_TYPE_UDP, o.unTransType);
         }},
        {"absolute control and TCP transport",
         kHead + "m=video 70000 RTP/AVP/TCP 96\r\na=control:rtsp://10.0.0.5/ch1/trackID=1\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             const auto& m = o.stSdpMediaInfo[0];
             EXPECT_EQ(static_cast<uint16_t>(70000), m.unServerMediaPort);
             EXPECT_STREQ("rtsp://10.0.0.5/ch1/trackID=1", m.szSdpMediaCtrolURL);
             EXPECT_TRUE(m.bFullTrackInfo);
             EXPECT_EQ(TRANS_TYPE_TCP, o.unTransType);
         }},
        {"control cut to 256", kHead + "m=video 0 RTP/AVP 96\r\na=control:" + std::string(300, 'c') + "\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_EQ(std::string(256, 'c'), o.stSdpMediaInfo[0].szSdpMediaCtrolURL); }},
        {"final line without a break is lost", kHead + "m=video 0 RTP/AVP 96\r\na=control:trackID=1", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_STREQ("", o.stSdpMediaInfo[0].szSdpMediaCtrolURL); }},
        {"audio sendonly is the talk channel", kHead + "m=audio 0 RTP/AVP 8\r\na=sendonly\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_EQ(SDP_MEDIA_AUDIO_IN, o.stSdpMediaInfo[0].unSdpMediaType); }},
        {"audio recvonly stays audio out", kHead + "m=audio 0 RTP/AVP 8\r\na=recvonly\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_EQ(SDP_MEDIA_AUDIO_OUT, o.stSdpMediaInfo[0].unSdpMediaType); }},
        {"sendonly at session level changes nothing", kHead + "a=sendonly\r\nm=audio 0 RTP/AVP 8\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_EQ(SDP_MEDIA_AUDIO_OUT, o.stSdpMediaInfo[0].unSdpMediaType); }},
        {"application description not stored",
         kHead + "m=application 0 RTP/AVP 107\r\na=control:meta\r\na=fmtp:107 x=1\r\nm=audio 5 RTP/AVP 0\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             ASSERT_EQ(1u, o.unSdpMediaNum);
             EXPECT_EQ(5u, o.stSdpMediaInfo[0].unServerMediaPort);
             EXPECT_STREQ("", o.stSdpMediaInfo[0].szSdpMediaCtrolURL);
             EXPECT_FALSE(o.bSupportSprop);
         }},
        {"video with five payload types", kHead + "m=video 0 RTP/AVP 96 97 98 99 100\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_EQ(5u, o.stSdpMediaInfo[0].unSdpMediaPtLen);
             EXPECT_EQ(100u, Pt(o.stSdpMediaInfo[0], 4));
         }},
        {"video with six payload types refused", kHead + "m=video 0 RTP/AVP 96 97 98 99 100 101\r\n", 1, nullptr},
        {"audio with six payload types", kHead + "m=audio 0 RTP/AVP 0 8 9 97 101 300\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_EQ(6u, o.stSdpMediaInfo[0].unSdpMediaPtLen);
             EXPECT_EQ(300u & 0xFF, Pt(o.stSdpMediaInfo[0], 5));
         }},
        {"audio with seven payload types refused", kHead + "m=audio 0 RTP/AVP 0 8 9 97 101 3 4\r\n", 1, nullptr},
        {"media line without payload types refused", kHead + "m=video 0 RTP/AVP\r\n", 1, nullptr},
        {"double space is a payload type 0", kHead + "m=audio 0 RTP/AVP 8  9\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             const auto& m = o.stSdpMediaInfo[0];
             ASSERT_EQ(3u, m.unSdpMediaPtLen);
             EXPECT_EQ(0u, Pt(m, 1));
             EXPECT_EQ(9u, Pt(m, 2));
         }},
        {"fmtp profile then sprop keeps everything after sprop",
         kHead + "m=video 0 RTP/AVP 96\r\na=fmtp:96 profile-level-id=420029; "
                 "sprop-parameter-sets=Z0IAKeKQ,aM48gA==;x=1\r\n",
         0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_TRUE(o.bSupportSprop);
             EXPECT_STREQ("Z0IAKeKQ,aM48gA==;x=1", o.stSdpMediaInfo[0].szSdpMediaSpropPara);
         }},
        {"fmtp with packetization mode only", kHead + "m=video 0 RTP/AVP 96\r\na=fmtp:96 packetization-mode=1\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_TRUE(o.bSupportSprop);
             EXPECT_STREQ("", o.stSdpMediaInfo[0].szSdpMediaSpropPara);
         }},
        {"fmtp sprop before profile keeps the profile",
         kHead + "m=video 0 RTP/AVP 96\r\na=fmtp:96 sprop-parameter-sets=Z0I,aM4;profile-level-id=420029\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_STREQ("Z0I,aM4;profile-level-id=420029", o.stSdpMediaInfo[0].szSdpMediaSpropPara);
         }},
        {"fmtp other key first stops recognition",
         kHead + "m=video 0 RTP/AVP 96\r\na=fmtp:96 level-asymmetry-allowed=1;sprop-parameter-sets=Z0I\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_TRUE(o.bSupportSprop);
             EXPECT_STREQ("", o.stSdpMediaInfo[0].szSdpMediaSpropPara);
         }},
        {"fmtp without parameters takes nothing", kHead + "m=video 0 RTP/AVP 96\r\na=fmtp:96\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_FALSE(o.bSupportSprop); }},
        {"fmtp known key without equals refused", kHead + "m=video 0 RTP/AVP 96\r\na=fmtp:96 packetization-mode 1\r\n",
         1, nullptr},
        {"sprop cut to 256",
         kHead + "m=video 0 RTP/AVP 96\r\na=fmtp:96 sprop-parameter-sets=" + std::string(400, 'Z') + "\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_EQ(std::string(256, 'Z'), o.stSdpMediaInfo[0].szSdpMediaSpropPara);
         }},
        {"white space around equals has no effect", kHead + "m = video 0 RTP/AVP 96\r\nc =IN IP4 1.1.1.1\r\n", 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_EQ(0u, o.unSdpMediaNum);
             EXPECT_EQ(0u, o.unServerIP);
         }},
        {"eleven media with the last as last line", ManyMedia(11, false), 0,
         [](const _stSDP_OUTPUTPARAM& o) {
             EXPECT_EQ(11u, o.unSdpMediaNum);
             EXPECT_EQ(1010u, o.stSdpMediaInfo[10].unServerMediaPort);
         }},
        {"a line after the eleventh media refused", ManyMedia(11, true), 1,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_EQ(11u, o.unSdpMediaNum); }},
        {"twelve media refused", ManyMedia(12, false), 1,
         [](const _stSDP_OUTPUTPARAM& o) { EXPECT_EQ(11u, o.unSdpMediaNum); }},
    };
    return cases;
}

TEST(RtspSdpDecode, CaseTable) {
    for (const DecodeCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        _stSDP_OUTPUTPARAM out;
        std::memset(&out, 0x5A, sizeof(out));  // decoding starts from a zeroed record
        EXPECT_EQ(c.result, CRtspSdp().decodeSdp(c.text.c_str(), &out));
        if (c.check) c.check(out);
    }
}

TEST(RtspSdpDecode, NullArguments) {
    _stSDP_OUTPUTPARAM out{};
    EXPECT_EQ(-1, CRtspSdp().decodeSdp(nullptr, &out));
    EXPECT_EQ(-1, CRtspSdp().decodeSdp("v=0\r\n", nullptr));
}

// Descriptions as cameras of several makers answer DESCRIBE.
struct CameraCase {
    const char* name;
    const char* text;
    uint32_t media;
    const char* videoControl;
    bool fullTrack;
    const char* sprop;
    uint32_t audioType;  // of the second description, when there is one
};

TEST(RtspSdpDecode, CameraDescriptions) {
    const CameraCase cases[] = {
        {"cell-grid maker with absolute track URLs",
         "v=0\r\no=- 1109162014219182 0 IN IP4 0.0.0.0\r\ns=HIK Media Server V3.0.2\r\ni=HIK Media Server "
         "Session Description : standard\r\ne=NONE\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\na=control:*\r\n"
         "b=AS:4096\r\na=range:npt=now-\r\nm=video 0 RTP/AVP 96\r\ni=Video Media\r\na=rtpmap:96 H264/90000\r\n"
         "a=fmtp:96 profile-level-id=4D0014;packetization-mode=0;sprop-parameter-sets=Z00AH5WoFAFuQA==,aO48gA==\r\n"
         "a=control:rtsp://192.168.1.64:554/Streaming/Channels/101/trackID=1?transportmode=unicast\r\n"
         "b=AS:4096\r\nm=audio 0 RTP/AVP 0\r\ni=Audio Media\r\na=rtpmap:0 PCMU/8000\r\n"
         "a=control:rtsp://192.168.1.64:554/Streaming/Channels/101/trackID=2?transportmode=unicast\r\n"
         "b=AS:64\r\n",
         2, "rtsp://192.168.1.64:554/Streaming/Channels/101/trackID=1?transportmode=unicast", true, "",
         SDP_MEDIA_AUDIO_OUT},
        {"grid maker with a talk back-channel",
         "v=0\r\no=- 2251938210 2251938210 IN IP4 0.0.0.0\r\ns=Media Server\r\nc=IN IP4 0.0.0.0\r\nt=0 0\r\n"
         "a=control:*\r\na=packetization-supported:DH\r\na=rtppayload-supported:DH\r\na=range:npt=now-\r\n"
         "m=video 0 RTP/AVP 96\r\na=control:trackID=0\r\na=framerate:25.000000\r\na=rtpmap:96 H264/90000\r\n"
         "a=fmtp:96 packetization-mode=1;profile-level-id=4D401F;sprop-parameter-sets=Z01AH5WgLASabAQ=,aO48gA==\r\n"
         "a=recvonly\r\nm=audio 0 RTP/AVP 8\r\na=control:trackID=5\r\na=rtpmap:8 PCMA/8000\r\na=sendonly\r\n",
         2, "trackID=0", false, "Z01AH5WgLASabAQ=,aO48gA==", SDP_MEDIA_AUDIO_IN},
        {"plain server with one video stream",
         "v=0\r\no=- 13436 1 IN IP4 10.1.2.3\r\ns=Session streamed by \"nessyMediaServer\"\r\ni=h264\r\n"
         "t=0 0\r\na=tool:LIVE555 Streaming Media\r\na=type:broadcast\r\na=control:*\r\na=range:npt=0-\r\n"
         "m=video 0 RTP/AVP 96\r\nc=IN IP4 0.0.0.0\r\nb=AS:500\r\na=rtpmap:96 H264/90000\r\n"
         "a=fmtp:96 "
         "packetization-mode=1;profile-level-id=640028;sprop-parameter-sets=Z2QAKKw0yAeAIn5cBbgICAoAAAMAAgAAAwBlHjBlQA="
         "=,aO48sA==\r\n"
         "a=control:track1\r\n",
         1, "track1", false, "Z2QAKKw0yAeAIn5cBbgICAoAAAMAAgAAAwBlHjBlQA==,aO48sA==", 0},
    };
    for (const CameraCase& c : cases) {
        SCOPED_TRACE(c.name);
        _stSDP_OUTPUTPARAM out{};
        ASSERT_EQ(0, CRtspSdp().decodeSdp(c.text, &out));
        ASSERT_EQ(c.media, out.unSdpMediaNum);
        EXPECT_EQ(SDP_MEDIA_VIDEO, out.stSdpMediaInfo[0].unSdpMediaType);
        EXPECT_STREQ(c.videoControl, out.stSdpMediaInfo[0].szSdpMediaCtrolURL);
        EXPECT_EQ(c.fullTrack, out.stSdpMediaInfo[0].bFullTrackInfo);
        EXPECT_STREQ(c.sprop, out.stSdpMediaInfo[0].szSdpMediaSpropPara);
        EXPECT_TRUE(out.bSupportSprop);
        if (c.media > 1) {
            EXPECT_EQ(c.audioType, out.stSdpMediaInfo[1].unSdpMediaType);
        }
    }
}

// GStreamer's RTSP server's own DESCRIBE answer.
TEST(RtspSdpDecode, ReadsGStreamerDescribeAnswer) {
    if (kep::test::runCommand({"/usr/bin/python3", "-c",
                               "import gi; gi.require_version('GstRtspServer', '1.0'); "
                               "from gi.repository import GstRtspServer"}) != 0) {
        GTEST_SKIP() << "GStreamer's RTSP server for Python is not installed";
    }
    kep::test::ChildProcess server("/usr/bin/python3", {RTSP_SERVER_SCRIPT, "none"});
    ASSERT_TRUE(server.WaitForOutput("PORT ", 20)) << server.Output();
    const int port = std::atoi(server.Output().c_str() + server.Output().find("PORT ") + 5);
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    ASSERT_EQ(0, connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    const std::string req = "DESCRIBE rtsp://127.0.0.1:" + std::to_string(port) +
                            "/test RTSP/1.0\r\nCSeq: 1\r\nAccept: application/sdp\r\n\r\n";
    ASSERT_EQ(static_cast<ssize_t>(req.size()), send(fd, req.data(), req.size(), 0));
    std::string answer;
    size_t bodyAt = std::string::npos;
    while ((bodyAt = answer.find("\r\n\r\n")) == std::string::npos) {
        ASSERT_TRUE(kep::test::readExactly(fd, 1, answer, 20)) << answer;
    }
    const size_t lenAt = answer.find("Content-Length: ");
    ASSERT_NE(std::string::npos, lenAt) << answer;
    const size_t length = std::stoul(answer.substr(lenAt + 16));
    std::string body;
    ASSERT_TRUE(kep::test::readExactly(fd, length, body, 20));
    close(fd);
    ASSERT_NE(std::string::npos, body.find("a=tool:GStreamer")) << body;

    _stSDP_OUTPUTPARAM out{};
    ASSERT_EQ(0, CRtspSdp().decodeSdp(body.c_str(), &out)) << body;
    EXPECT_EQ(0x7F000001u, out.unLocalIP) << body;
    EXPECT_NE('\0', out.szSessionID[0]);
    ASSERT_EQ(1u, out.unSdpMediaNum) << body;
    const _strSDP_MEDIA_INFO& m = out.stSdpMediaInfo[0];
    EXPECT_EQ(SDP_MEDIA_VIDEO, m.unSdpMediaType);
    EXPECT_EQ(0u, m.unServerMediaPort);  // the server names its port at SETUP
    ASSERT_EQ(1u, m.unSdpMediaPtLen);
    EXPECT_EQ(96u, Pt(m, 0));
    EXPECT_EQ(TRANS_TYPE_UDP, out.unTransType);
    EXPECT_STREQ("stream=0", m.szSdpMediaCtrolURL);
    EXPECT_FALSE(m.bFullTrackInfo);
    EXPECT_TRUE(out.bSupportSprop);
    // The parameter sets as the server wrote them, up to the line's end.
    const size_t sprop = body.find("sprop-parameter-sets=");
    ASSERT_NE(std::string::npos, sprop) << body;
    const size_t from = sprop + std::strlen("sprop-parameter-sets=");
    const std::string written = body.substr(from, body.find("\r\n", from) - from);
    EXPECT_FALSE(written.empty());
    EXPECT_EQ(written.substr(0, SDP_MAX_URL_LEN), m.szSdpMediaSpropPara);
}

TEST(RtspSdpHelpers, AddrChar2Uint) {
    const struct {
        const char* text;
        uint32_t address;
    } cases[] = {
        {"192.168.1.10", 0xC0A8010Au},    {"10.1", 0x0A010000u}, {"192.168.2.300", 0xC0A8032Cu},
        {"1.2.3.4.5", 0x01020304u},       {"1.2.a.4", 0u},       {"", 0u},
        {"255.255.255.255", 0xFFFFFFFFu}, {"224.2.1.1/127", 0u}, {"::1", 0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.address, CRtspSdp::AddrChar2Uint(c.text));
    }
    EXPECT_EQ(0u, CRtspSdp::AddrChar2Uint(nullptr));
}

TEST(RtspSdpHelpers, AddrUint2CharAppendsAndRoundTrips) {
    std::string text = "c=IN IP4 ";
    EXPECT_EQ(0, CRtspSdp::AddrUint2Char(0xC0A8010Au, text));
    EXPECT_EQ("c=IN IP4 192.168.1.10", text);
    for (uint32_t a : {0u, 0x7F000001u, 0xFFFFFFFFu, 0x0A00FF01u}) {
        std::string s;
        CRtspSdp::AddrUint2Char(a, s);
        EXPECT_EQ(a, CRtspSdp::AddrChar2Uint(s.c_str())) << s;
    }
}

TEST(RtspSdpHelpers, StringToTime) {
    EXPECT_EQ(3724394400ull, CRtspSdp::stringToTime("3724394400"));
    EXPECT_EQ(0ull, CRtspSdp::stringToTime("37 24"));
    EXPECT_EQ(0ull, CRtspSdp::stringToTime("-5"));
    EXPECT_EQ(0ull, CRtspSdp::stringToTime("+5"));
    EXPECT_EQ(0ull, CRtspSdp::stringToTime(nullptr));
}

TEST(RtspSdpHelpers, StrsepMatchesBsd) {
    char text[] = "a b  c";
    char* p = text;
    std::vector<std::string> tokens;
    while (char* t = CRtspSdp::strsep(&p, " ")) tokens.push_back(t);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "", "c"}), tokens);
    EXPECT_EQ(nullptr, p);
    EXPECT_EQ(nullptr, CRtspSdp::strsep(&p, " "));
    EXPECT_EQ(nullptr, CRtspSdp::strsep(nullptr, " "));
    char other[] = "x";
    char* q = other;
    EXPECT_EQ(nullptr, CRtspSdp::strsep(&q, nullptr));
}

TEST(RtspSdpEncode, MediaDescriptions) {
    _stSDP_INPUTPARAM in{};
    in.unServiceType = 6;
    in.unServerIP = 0xC0A8010Au;
    in.unServerVideoPort = 30000;
    in.unServerAudioPort = 30002;
    in.unSdpVideoPtLen = 2;
    in.unSdpAudioPtLen = 3;
    std::strcpy(in.szSdpVideoCtrolURL, "trackID=1");
    std::strcpy(in.szSdpAudioCtrolURL, "trackID=2");
    const unsigned char video[] = {99, 96};
    const unsigned char audio[] = {8, 0, 120};

    EXPECT_EQ("m=application 6 UDP vss_rtsp\r\nc=IN IP4 192.168.1.10\r\na=setup:passive\r\na=connection:new\r\n",
              RtspSdpEncoderAccess::Encode(nullptr, in, 1));
    EXPECT_EQ("m=video 30000 RTP/AVP 99 96\r\na=rtpmap:99 H264/90000\r\na=control:trackID=1\r\n",
              RtspSdpEncoderAccess::EncodeVideo(video, in));
    EXPECT_EQ(
        "m=audio 30002 RTP/AVP 8 0 120\r\na=rtpmap:8 PCMA/8000\r\na=rtpmap:0 PCMU/8000\r\na=control:trackID=2\r\n",
        RtspSdpEncoderAccess::Encode(audio, in, 3));
    in.unTransType = TRANS_TYPE_TCP;
    EXPECT_EQ("m=application 6 TCP vss_rtsp\r\nc=IN IP4 192.168.1.10\r\na=setup:passive\r\na=connection:new\r\n",
              RtspSdpEncoderAccess::Encode(nullptr, in, 1));
    EXPECT_EQ(0u, RtspSdpEncoderAccess::Encode(video, in, 2).find("m=video 30000 RTP/AVP/TCP 99 96\r\n"));
    EXPECT_EQ("", RtspSdpEncoderAccess::Encode(video, in, 4));
    in.unServerIP = 0;
    EXPECT_EQ("", RtspSdpEncoderAccess::Encode(video, in, 2));
}

// What the writer produces, the reader takes back.
TEST(RtspSdpEncode, DecodesWhatItWrites) {
    _stSDP_INPUTPARAM in{};
    in.unServerIP = 0x0A000001u;
    in.unServerVideoPort = 4000;
    in.unServerAudioPort = 4002;
    in.unSdpVideoPtLen = 1;
    in.unSdpAudioPtLen = 1;
    std::strcpy(in.szSdpVideoCtrolURL, "rtsp://10.0.0.1/v");
    std::strcpy(in.szSdpAudioCtrolURL, "a");
    const unsigned char video[] = {99};
    const unsigned char audio[] = {8};
    const std::string sdp = "v=0\r\no=- 1 1 IN IP4 10.0.0.1\r\ns=-\r\nt=0 0\r\n" +
                            RtspSdpEncoderAccess::EncodeVideo(video, in) + RtspSdpEncoderAccess::Encode(audio, in, 3);
    _stSDP_OUTPUTPARAM out{};
    ASSERT_EQ(0, CRtspSdp().decodeSdp(sdp.c_str(), &out)) << sdp;
    ASSERT_EQ(2u, out.unSdpMediaNum);
    EXPECT_EQ(4000u, out.stSdpMediaInfo[0].unServerMediaPort);
    EXPECT_STREQ("rtsp://10.0.0.1/v", out.stSdpMediaInfo[0].szSdpMediaCtrolURL);
    EXPECT_TRUE(out.stSdpMediaInfo[0].bFullTrackInfo);
    EXPECT_EQ(4002u, out.stSdpMediaInfo[1].unServerMediaPort);
    EXPECT_EQ(8u, Pt(out.stSdpMediaInfo[1], 0));
    EXPECT_STREQ("a", out.stSdpMediaInfo[1].szSdpMediaCtrolURL);
}

}  // namespace
