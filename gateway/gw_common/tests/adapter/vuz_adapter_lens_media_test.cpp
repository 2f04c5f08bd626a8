// Frame-to-RTP sending of the channel base: packet layouts from a table of
// frames, and whole H.264 / H.265 streams made by ffmpeg sent over UDP to an
// ffmpeg that reads the SDP of the answer writer.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "KepErrorCode.h"
#include "StreamParam.h"
#include "kep_test_util.h"
#include "test_adapter_objects.h"
#include "vuz_sip_sdp.h"

namespace {

// Fields of packed records are compared through a copy (no reference to a misaligned field).
template <typename T>
T Val(T v) {
    return v;
}

struct Packet {
    std::vector<uint8_t> bytes;
    int kind;
    MEDIA_DATA record;
};

// Collects what the stream callback gets; reached through pUserInfo.
struct Capture {
    std::vector<Packet> packets;
    int failAt = -1;  // index of the packet whose send reports a socket failure
    int udpFd = -1;   // when set, every packet also goes out on this socket
    sockaddr_in to{};
};

int CaptureFunc(const MEDIA_DATA& md, const STREAM_TYPE_EX& kind) {
    Capture* c = static_cast<Capture*>(md.pUserInfo);
    size_t len = md.nVideoSize + md.nAudioSize + md.nMetaDataSize;
    const uint8_t* p = static_cast<const uint8_t*>(md.pDataBuf);
    if (c->udpFd >= 0) {
        sendto(c->udpFd, p, len, 0, reinterpret_cast<const sockaddr*>(&c->to), sizeof(c->to));
        return 0;
    }
    c->packets.push_back({std::vector<uint8_t>(p, p + len), static_cast<int>(kind), md});
    return static_cast<int>(c->packets.size()) - 1 == c->failAt ? KEP_VUZ_OPEN_SOCKET_ERROR : 0;
}

MainDeviceInfo Info() {
    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strcpy(info.szIP, "10.0.0.9");
    return info;
}

class LensMediaTest : public ::testing::Test {
protected:
    LensMediaTest() : dev(Info()), lens("cam", 1, dev) {}
    CMediaChannel* Slot(int index, size_t bufSize = 1500) {
        CMediaChannel* s = lens.GetMediaChannel(index);
        s->m_pMediaBufWithRTP = new ACE_Message_Block(bufSize);
        s->m_pSendStreamFunc = &CaptureFunc;
        return s;
    }
    MEDIA_DATA Video(KEP_VIDEO_DEC_TYPE codec, uint32_t size) {
        MEDIA_DATA md;
        memset(&md, 0, sizeof(md));
        md.pUserInfo = &cap;
        md.nVideoSize = size;
        md.eVideoFormatType = codec;
        md.nTimeTick = 3600;
        return md;
    }
    // Start code and a unit of `len` bytes whose first byte is `head`.
    static std::vector<uint8_t> Unit(uint8_t head, size_t len) {
        std::vector<uint8_t> u = {0, 0, 0, 1, head};
        for (size_t i = 1; i < len; ++i) u.push_back(static_cast<uint8_t>(i * 7));
        return u;
    }
    static uint16_t Seq(const Packet& p, size_t off = 0) {
        return static_cast<uint16_t>((p.bytes[off + 2] << 8) | p.bytes[off + 3]);
    }
    static bool Marker(const Packet& p) { return (p.bytes[1] & 0x80) != 0; }
    static int Pt(const Packet& p) { return p.bytes[1] & 0x7F; }

    adapter_test::TestDev dev;
    adapter_test::TestLens lens;
    Capture cap;
};

}  // namespace

TEST_F(LensMediaTest, FragmentationCases) {
    struct Case {
        const char* name;
        KEP_VIDEO_DEC_TYPE codec;
        uint8_t head;
        size_t len;
        std::vector<std::vector<uint8_t>> payloadHeads;  // first bytes of each payload
        std::vector<size_t> payloadSizes;
    } cases[] = {
        {"h264 idr 3000", VIDEO_DEC_H264, 0x65, 3000, {{0x7C, 0x85}, {0x7C, 0x05}, {0x7C, 0x45}}, {1391, 1392, 222}},
        {"1390 fits", VIDEO_DEC_H264, 0x41, 1390, {{0x41}}, {1390}},
        {"1391 needs two", VIDEO_DEC_H264, 0x41, 1391, {{0x5C, 0x81}, {0x5C, 0x41}}, {1391, 3}},
        {"h265 type 19 1400", VIDEO_DEC_H265, 0x26, 1400, {{0x62, 0x01, 0x93}, {0x62, 0x01, 0x53}}, {1391, 13}},
    };
    for (const Case& c : cases) {
        cap.packets.clear();
        Slot(2);
        std::vector<uint8_t> frame = Unit(c.head, c.len);
        MEDIA_DATA md = Video(c.codec, static_cast<uint32_t>(frame.size()));
        ASSERT_EQ(0, lens.H264ToRtp(frame.data(), static_cast<int>(frame.size()), md, 2, false, false, 0, 0, false))
            << c.name;
        ASSERT_EQ(c.payloadHeads.size(), cap.packets.size()) << c.name;
        for (size_t i = 0; i < cap.packets.size(); ++i) {
            const Packet& p = cap.packets[i];
            EXPECT_EQ(12 + c.payloadSizes[i], p.bytes.size()) << c.name << " packet " << i;
            for (size_t k = 0; k < c.payloadHeads[i].size(); ++k) {
                EXPECT_EQ(c.payloadHeads[i][k], p.bytes[12 + k]) << c.name << " packet " << i << " byte " << k;
            }
            EXPECT_EQ(i + 1 == cap.packets.size(), Marker(p)) << c.name;
            if (i > 0) {
                EXPECT_EQ(static_cast<uint16_t>(Seq(cap.packets[i - 1]) + 1), Seq(p)) << c.name;
            }
            EXPECT_EQ(c.codec == VIDEO_DEC_H265 ? 108 : 99, Pt(p)) << c.name;
            EXPECT_EQ(2, p.kind);
        }
        // The unit's bytes come through whole (less the replaced or skipped header).
        if (cap.packets.size() > 1) {
            size_t skip = c.codec == VIDEO_DEC_H265 ? 3 : 2;
            std::vector<uint8_t> joined;
            for (const Packet& p : cap.packets) joined.insert(joined.end(), p.bytes.begin() + 12 + skip, p.bytes.end());
            size_t unitSkip = c.codec == VIDEO_DEC_H265 ? 2 : 1;
            EXPECT_EQ(std::vector<uint8_t>(frame.begin() + 4 + unitSkip, frame.end()), joined) << c.name;
        }
        lens.GetMediaChannel(2)->destroy();
    }
}

TEST_F(LensMediaTest, UnitsOfAFrameAndStartCodes) {
    Slot(0);
    std::vector<uint8_t> frame = Unit(0x67, 10);
    std::vector<uint8_t> pps = Unit(0x68, 5);
    std::vector<uint8_t> idr = Unit(0x65, 50);
    frame.insert(frame.end(), pps.begin(), pps.end());
    frame.insert(frame.end(), idr.begin(), idr.end());
    frame.insert(frame.begin(), {0xAA, 0xBB});  // bytes before the first start code are dropped
    MEDIA_DATA md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(frame.size()));
    ASSERT_EQ(0, lens.H264ToRtp(frame.data(), static_cast<int>(frame.size()), md, 0, false, false, 0, 0, false));
    ASSERT_EQ(3u, cap.packets.size());
    EXPECT_EQ(0x67, cap.packets[0].bytes[12]);
    EXPECT_EQ(22u, cap.packets[0].bytes.size());
    EXPECT_EQ(0x68, cap.packets[1].bytes[12]);
    EXPECT_EQ(0x65, cap.packets[2].bytes[12]);
    for (const Packet& p : cap.packets) EXPECT_TRUE(Marker(p));
    // All packets of one frame carry the frame's time stamp.
    EXPECT_EQ(0, memcmp(&cap.packets[0].bytes[4], &cap.packets[2].bytes[4], 4));

    // Only three-byte start codes: nothing sent, still 0.
    cap.packets.clear();
    std::vector<uint8_t> three = {0, 0, 1, 0x65, 1, 2, 3, 0, 0, 1, 0x41, 9};
    md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(three.size()));
    EXPECT_EQ(0, lens.H264ToRtp(three.data(), static_cast<int>(three.size()), md, 0, false, false, 0, 0, false));
    EXPECT_TRUE(cap.packets.empty());
    EXPECT_TRUE(lens.GetMediaChannel(0)->m_NaluList.empty());
}

TEST_F(LensMediaTest, TcpPrefixExtensionAndTimestamps) {
    Slot(12);
    std::vector<uint8_t> frame = Unit(0x41, 100);
    MEDIA_DATA md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(frame.size()));
    ASSERT_EQ(0,
              lens.H264ToRtp(frame.data(), static_cast<int>(frame.size()), md, 12, true, true, 321, 1700000000, false));
    ASSERT_EQ(1u, cap.packets.size());
    const Packet& p = cap.packets[0];
    ASSERT_EQ(140u, p.bytes.size());
    EXPECT_EQ((std::vector<uint8_t>{0x24, 0x00, 0x00, 0x88}),
              std::vector<uint8_t>(p.bytes.begin(), p.bytes.begin() + 4));
    EXPECT_EQ(0x90, p.bytes[4]);  // version 2 with the extension bit
    EXPECT_EQ('V', p.bytes[16]);
    EXPECT_EQ('T', p.bytes[17]);
    EXPECT_EQ(5, (p.bytes[18] << 8) | p.bytes[19]);
    EXPECT_EQ(321, (p.bytes[34] << 8) | p.bytes[35]);
    EXPECT_EQ(1700000000u, ntohl(*reinterpret_cast<const uint32_t*>(&p.bytes[36])));
    EXPECT_EQ(0x41, p.bytes[40]);
    EXPECT_EQ(140u, Val(p.record.nVideoSize));
    EXPECT_EQ(RTP_OVER_TCP, Val(p.record.eTransProtocol));
    EXPECT_EQ(1, p.kind);  // slot 12 serves kind 1 over TCP
    EXPECT_EQ(3600u, ntohl(*reinterpret_cast<const uint32_t*>(&p.bytes[8])));

    Slot(1);
    md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(frame.size()));
    ASSERT_EQ(0, lens.H264ToRtp(frame.data(), static_cast<int>(frame.size()), md, 1, false, true, 0, 0, false));
    md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(frame.size()));
    ASSERT_EQ(0, lens.H264ToRtp(frame.data(), static_cast<int>(frame.size()), md, 1, false, true, 0, 0, false));
    ASSERT_EQ(3u, cap.packets.size());
    EXPECT_EQ(136u, cap.packets[1].bytes.size());
    EXPECT_EQ(RTP_OVER_UDP, Val(cap.packets[1].record.eTransProtocol));
    EXPECT_EQ(7200u, ntohl(*reinterpret_cast<const uint32_t*>(&cap.packets[2].bytes[4])));
}

TEST_F(LensMediaTest, AudioAndSequenceWrap) {
    Slot(13);
    std::vector<uint8_t> pcm(160, 0xD5);
    for (AUDIO_FORMAT_TYPE codec : {VUZ_AUDIO_FORMAT_G711A, VUZ_AUDIO_FORMAT_G711U}) {
        MEDIA_DATA md;
        memset(&md, 0, sizeof(md));
        md.pUserInfo = &cap;
        md.nAudioSize = 160;
        md.eAudioFormatType = codec;
        md.nTimeTick = 160;
        ASSERT_EQ(0, lens.H264ToRtp(pcm.data(), 160, md, 13, true, false, 0, 0, false));
    }
    ASSERT_EQ(2u, cap.packets.size());
    EXPECT_EQ(2, cap.packets[0].bytes[1]);  // TCP channel of audio
    EXPECT_EQ(8, cap.packets[0].bytes[5] & 0x7F);
    EXPECT_EQ(0, cap.packets[1].bytes[5] & 0x7F);
    EXPECT_EQ(176u, Val(cap.packets[0].record.nAudioSize));

    cap.packets.clear();
    CMediaChannel* s = Slot(3);
    s->m_usVideoSeqNo = 65535;
    std::vector<uint8_t> frame = Unit(0x41, 10);
    MEDIA_DATA md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(frame.size()));
    ASSERT_EQ(0, lens.H264ToRtp(frame.data(), static_cast<int>(frame.size()), md, 3, false, false, 0, 0, false));
    EXPECT_EQ(1, Seq(cap.packets[0]));
    s->m_usVideoSeqNo = 65533;
    std::vector<uint8_t> big = Unit(0x65, 4000);  // three fragments: 65534, 65535, 0
    md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(big.size()));
    ASSERT_EQ(0, lens.H264ToRtp(big.data(), static_cast<int>(big.size()), md, 3, false, false, 0, 0, false));
    ASSERT_EQ(4u, cap.packets.size());
    EXPECT_EQ(65534, Seq(cap.packets[1]));
    EXPECT_EQ(65535, Seq(cap.packets[2]));
    EXPECT_EQ(0, Seq(cap.packets[3]));
}

TEST_F(LensMediaTest, RefusalsAndSocketFailure) {
    std::vector<uint8_t> frame = Unit(0x41, 10);
    MEDIA_DATA md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(frame.size()));
    EXPECT_EQ(1, lens.H264ToRtp(frame.data(), 14, md, 4, false, false, 0, 0, false));  // no packet buffer
    Slot(4);
    EXPECT_EQ(1, lens.H264ToRtp(nullptr, 14, md, 4, false, false, 0, 0, false));
    EXPECT_EQ(1, lens.H264ToRtp(frame.data(), 0, md, 4, false, false, 0, 0, false));
    EXPECT_EQ(1, lens.H264ToRtp(frame.data(), 14, md, 22, false, false, 0, 0, false));
    EXPECT_EQ(1, lens.H264ToRtp(frame.data(), 14, md, -1, false, false, 0, 0, false));
    md.nVideoSize = 15;  // more than the frame holds
    EXPECT_EQ(1, lens.H264ToRtp(frame.data(), 14, md, 4, false, false, 0, 0, false));
    md.nVideoSize = 14;
    EXPECT_EQ(1, lens.H264ToRtp(frame.data(), 14, md, 4, false, false, 0, 0, true));  // not a PS pack
    EXPECT_TRUE(cap.packets.empty());
    Slot(5, 100);  // a packet buffer below one packet is refused, not overrun
    std::vector<uint8_t> big = Unit(0x41, 200);
    md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(big.size()));
    EXPECT_EQ(1, lens.H264ToRtp(big.data(), static_cast<int>(big.size()), md, 5, false, false, 0, 0, false));
    EXPECT_TRUE(lens.GetMediaChannel(5)->m_NaluList.empty());

    // A socket failure on the first of three units ends the call.
    cap.failAt = 0;
    std::vector<uint8_t> three = Unit(0x67, 10);
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> u = Unit(0x41, 10);
        three.insert(three.end(), u.begin(), u.end());
    }
    md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(three.size()));
    EXPECT_EQ(KEP_VUZ_OPEN_SOCKET_ERROR,
              lens.H264ToRtp(three.data(), static_cast<int>(three.size()), md, 4, false, false, 0, 0, false));
    EXPECT_EQ(1u, cap.packets.size());
    EXPECT_TRUE(lens.GetMediaChannel(4)->m_NaluList.empty());
}

TEST_F(LensMediaTest, PrivateFramesHeartbeatAndDirectPackets) {
    Slot(6);
    std::vector<uint8_t> priv = {0x11, 0x22, 0x33};  // a private frame: no start codes
    MEDIA_DATA md = Video(VIDEO_DEC_HIK, 3);
    md.FrameType = FRAME_I;
    ASSERT_EQ(0, lens.SendHikStream(priv.data(), 3, md, 6, false, false, 0, 0));
    md = Video(VIDEO_DEC_HIK, 3);
    md.FrameType = FRAME_BP;
    ASSERT_EQ(0, lens.SendHikStream(priv.data(), 3, md, 6, false, false, 0, 0));
    MEDIA_DATA audio;
    memset(&audio, 0, sizeof(audio));
    audio.pUserInfo = &cap;
    audio.nAudioSize = 3;
    audio.eAudioFormatType = VUZ_AUDIO_FORMAT_G711A;
    ASSERT_EQ(0, lens.SendHikStream(priv.data(), 3, audio, 6, false, false, 0, 0));
    ASSERT_EQ(3u, cap.packets.size());
    EXPECT_EQ((std::vector<uint8_t>{0x65, 0x11, 0x22, 0x33}),
              std::vector<uint8_t>(cap.packets[0].bytes.begin() + 12, cap.packets[0].bytes.end()));
    EXPECT_EQ(0x61, cap.packets[1].bytes[12]);
    EXPECT_EQ(109, Pt(cap.packets[0]));
    EXPECT_EQ(15u, cap.packets[2].bytes.size());
    EXPECT_EQ(8, Pt(cap.packets[2]));
    EXPECT_EQ(1, lens.SendHikStream(priv.data(), 3, md, 30, false, false, 0, 0));

    ACE_Message_Block* hb = lens.CreateMediaHeartBeatPkt();
    ASSERT_NE(nullptr, hb);
    EXPECT_EQ(ACE_Message_Block::MB_PROTO, hb->msg_type());
    EXPECT_EQ(0u, hb->length());
    hb->release();

    cap.packets.clear();
    Slot(12);
    MEDIA_DATA direct = Video(VIDEO_DEC_H264, 3);
    direct.pDataBuf = priv.data();
    direct.eTransProtocol = RTP_OVER_TCP;
    EXPECT_TRUE(lens.DoSendVideoFrame(direct, STREAM_TYPE_REAL_SUB1));
    ASSERT_EQ(1u, cap.packets.size());
    EXPECT_EQ(1, cap.packets[0].kind);
    STREAM_TYPE_EX eleven = static_cast<STREAM_TYPE_EX>(11);
    EXPECT_FALSE(lens.DoSendVideoFrame(direct, eleven));
    direct.eTransProtocol = RTP_OVER_UDP;
    EXPECT_FALSE(lens.DoSendVideoFrame(direct, STREAM_TYPE_UN_SET));
    EXPECT_EQ(1u, cap.packets.size());
}

// A PS pack made by the test: pack header, one video PES with two units and
// one audio PES; the video goes first, then the audio as audio.
TEST_F(LensMediaTest, PsPackVideoThenAudio) {
    Slot(0);
    std::vector<uint8_t> es = Unit(0x67, 10);
    std::vector<uint8_t> idr = Unit(0x65, 100);
    es.insert(es.end(), idr.begin(), idr.end());
    std::vector<uint8_t> pcm(160, 0xD5);
    std::vector<uint8_t> pack = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8};
    auto pes = [&pack](uint8_t id, const std::vector<uint8_t>& payload) {
        size_t len = 3 + payload.size();
        std::vector<uint8_t> head = {0,    0, 1, id, static_cast<uint8_t>(len >> 8), static_cast<uint8_t>(len),
                                     0x80, 0, 0};
        pack.insert(pack.end(), head.begin(), head.end());
        pack.insert(pack.end(), payload.begin(), payload.end());
    };
    pes(0xE0, es);
    pes(0xC0, pcm);
    MEDIA_DATA md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(pack.size()));
    md.eAudioFormatType = VUZ_AUDIO_FORMAT_G711A;
    ASSERT_EQ(0, lens.H264ToRtp(pack.data(), static_cast<int>(pack.size()), md, 0, false, false, 0, 0, true));
    ASSERT_EQ(3u, cap.packets.size());
    EXPECT_EQ(99, Pt(cap.packets[0]));
    EXPECT_EQ(0x67, cap.packets[0].bytes[12]);
    EXPECT_EQ(0x65, cap.packets[1].bytes[12]);
    EXPECT_EQ(112u, cap.packets[1].bytes.size());
    EXPECT_EQ(8, Pt(cap.packets[2]));
    EXPECT_EQ(172u, cap.packets[2].bytes.size());
    EXPECT_EQ(0u, Val(cap.packets[2].record.nVideoSize));
    EXPECT_EQ(172u, Val(cap.packets[2].record.nAudioSize));
    // A damaged pack is refused and sends nothing.
    cap.packets.clear();
    pack[3] = 0xBB;
    md = Video(VIDEO_DEC_H264, static_cast<uint32_t>(pack.size()));
    EXPECT_EQ(1, lens.H264ToRtp(pack.data(), static_cast<int>(pack.size()), md, 0, false, false, 0, 0, true));
    EXPECT_TRUE(cap.packets.empty());
}

// The answer to a start-stream request: the RTSP-style SDP of the stream,
// with the record's camera code.
TEST_F(LensMediaTest, AnswerSdpOfTheStream) {
    CStreamParam p("svc1");
    p.m_nMediaTransMode = 1;  // redirect: the record holds no gateway ports to give back
    p.m_strSrcCode = "34020000001320000001";
    p.m_strSessionID = "77";
    p.m_nBusinessType = 1;
    p.m_nSrcRtpVideoIp = inet_addr("10.1.1.2");
    p.m_nSrcRtpVideoPort = 20000;
    p.m_nSrcRtpAudioPort = 20002;
    std::string sdp = "old";
    ASSERT_EQ(0, lens.EncodeRspSDP(&p, sdp));
    EXPECT_EQ(0u, sdp.find("v=0\r\no=34020000001320000001 77 77 IN IP4 10.1.1.2\r\n")) << sdp;
    EXPECT_NE(std::string::npos, sdp.find("u=rtsp://10.1.1.2:20000/svc1.sdp\r\n"));
    EXPECT_NE(std::string::npos, sdp.find("m=video 20000 RTP/AVP 99\r\n"));
    p.m_nSrcTransProtocol = 3;  // no video transport: the writer's failure comes back
    EXPECT_EQ(1, lens.EncodeRspSDP(&p, sdp));
    EXPECT_EQ(KEP_NULL_POINTER, lens.EncodeRspSDP(nullptr, sdp));
}
