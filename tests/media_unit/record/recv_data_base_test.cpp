// The receive handler base: the receive extension header written into kept
// packets, the rate measurement and the loss analysis's receiver reports.
#include "Input_Port.h"
#include "Live_Media_Queue.h"
#include "MediaFraming.h"
#include "RecvMediaBuf.h"
#include "Recv_Tcp_Data.h"
#include "Recv_Udp_Data.h"
#include "Stream_Transfer.h"

#include <ace/Dev_Poll_Reactor.h>
#include <ace/OS_NS_sys_time.h>
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include "kep_test_util.h"

#include <cstring>
#include <vector>

namespace {

class RecvDataBaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(g_RecvMediaBuffer.Init()); }

    // A pool buffer holding `packet` at the receive offset, parsed.
    ACE_Message_Block* Packet(const std::vector<unsigned char>& packet) {
        ACE_Message_Block* mb = g_RecvMediaBuffer.Alloc(__FILE__, __LINE__);
        char* at = mb->base() + MEDIA_PACKET_OFFSET;
        std::memcpy(at, packet.data(), packet.size());
        mb->rd_ptr(at);
        mb->wr_ptr(at + packet.size());
        NRU_MEDIA_RECV_HDR* hdr = RecvHeader(mb);
        hdr->TimeStamp.uiSecond = 0x01020304;
        hdr->TimeStamp.uiMSecond = 0x0506;
        EXPECT_EQ(0, ParseRtpPacket(at, static_cast<uint32_t>(packet.size()), false, hdr->RtpPack));
        return mb;
    }
    CRecv_Udp_Data m_handler;
};

std::vector<unsigned char> Rtp(std::vector<unsigned char> ext, std::vector<unsigned char> payload) {
    std::vector<unsigned char> p = {0x80, 0x60, 0x12, 0x34, 0, 0, 0, 9, 0xAA, 0xBB, 0xCC, 0xDD};
    if (!ext.empty()) p[0] |= 0x10;
    p.insert(p.end(), ext.begin(), ext.end());
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

TEST_F(RecvDataBaseTest, ExtensionHeaderFromEightTwelveAndNoPrivateData) {
    const struct {
        const char* name;
        std::vector<unsigned char> ext;
        std::vector<unsigned char> fields;  // bytes 16..27 of the new header
        uint16_t profile;
    } cases[] = {
        {"no extension", {}, {0x03, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0}, 0x5654},
        {"eight bytes", {0x56, 0x54, 0, 2, 0, 7, 0, 2, 1, 2, 3, 4}, {0, 7, 0, 2, 1, 2, 3, 4, 0, 0, 0, 0}, 0x5654},
        {"twelve bytes",
         {0x56, 0x54, 0, 3, 0, 7, 0, 2, 1, 2, 3, 4, 9, 9, 9, 9},
         {0, 7, 0, 2, 1, 2, 3, 4, 9, 9, 9, 9},
         0x5654},
        {"watermark six", {0x56, 0x54, 0, 2, 0, 7, 0, 6, 1, 2, 3, 4}, {0, 7, 0, 6, 1, 2, 3, 4, 0, 0, 0, 0}, 0x484B},
    };
    for (const auto& c : cases) {
        const std::vector<unsigned char> packet = Rtp(c.ext, {'p', 'a', 'y'});
        ACE_Message_Block* mb = Packet(packet);
        ASSERT_FALSE(m_handler.check_package_len(static_cast<int>(packet.size()), RecvHeader(mb)->RtpPack)) << c.name;
        m_handler.add_rtp_ext_hdr(mb);
        const RTP_PACK_INFO& info = RecvHeader(mb)->RtpPack;
        const unsigned char* h = reinterpret_cast<const unsigned char*>(mb->rd_ptr());
        EXPECT_EQ(36u, info.HeadLen) << c.name;
        EXPECT_EQ(39u, info.PacketLen) << c.name;
        EXPECT_EQ(mb->rd_ptr(), kep::test::Val(info.FixedHead)) << c.name;
        EXPECT_EQ(0x90, h[0]) << c.name;
        EXPECT_EQ(0x12, h[2]) << c.name;  // the fixed header travels along
        EXPECT_EQ(c.profile, (h[12] << 8) | h[13]) << c.name;
        EXPECT_EQ(5, (h[14] << 8) | h[15]) << c.name;
        EXPECT_EQ(c.fields, std::vector<unsigned char>(h + 16, h + 28)) << c.name;
        EXPECT_EQ(0, (h[28] << 8) | h[29]) << c.name;       // lost frames
        EXPECT_EQ(0x0506, (h[30] << 8) | h[31]) << c.name;  // milliseconds
        EXPECT_EQ(0x01020304u, (uint32_t(h[32]) << 24) | (h[33] << 16) | (h[34] << 8) | h[35]) << c.name;
        EXPECT_EQ(0, std::memcmp(h + 36, "pay", 3)) << c.name;  // the payload did not move
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
    }
    // A packet that would outgrow the buffer, or already has the extension, is left alone.
    RTP_PACK_INFO info{};
    EXPECT_TRUE(m_handler.check_package_len(g_iRtpPacketMaxBytes - 20, info));
    info.MuExtData = reinterpret_cast<char*>(&info);
    EXPECT_FALSE(m_handler.check_package_len(g_iRtpPacketMaxBytes, info));
    EXPECT_TRUE(need_ext_hdr_service_type(KEP_SERVICE_TYPE_REALVIDEO));
    EXPECT_TRUE(need_ext_hdr_service_type(KEP_SERVICE_TYPE_NEW_PU_PRECORD));
    EXPECT_FALSE(need_ext_hdr_service_type(KEP_SERVICE_TYPE_DOWNLOAD));
}

TEST_F(RecvDataBaseTest, RateMeasuredOverFiveSecondIntervals) {
    const ACE_Time_Value start(1000, 0);
    EXPECT_EQ(0u, m_handler.calculate_traffic(100, start));  // first call against time 0
    EXPECT_EQ(0u, m_handler.calculate_traffic(5000, start + ACE_Time_Value(2)));
    EXPECT_EQ(0u, m_handler.calculate_traffic(5000, start + ACE_Time_Value(5)));
    // 10000 bytes over 6 s (whole seconds): 1666 bytes a second, 13328 bits.
    EXPECT_EQ(13328u, m_handler.calculate_traffic(0, start + ACE_Time_Value(6)));
    EXPECT_EQ(13328u, m_handler.get_stream_rate());
    char hex[8];
    const unsigned char bytes[] = {0xAB, 0x01};
    EXPECT_STREQ("ab01", FormatHexString(bytes, 2, hex, sizeof(hex)));
    EXPECT_STREQ("", FormatHexString(bytes, 2, hex, 5));
}

TEST_F(RecvDataBaseTest, LossWindowReportsGapsAcrossASequenceWrap) {
    CStream_Transfer transfer;
    m_handler.set_stream_transfer(&transfer, NET_HANDLE_RTP);
    auto header = [](uint16_t seq, uint32_t ts, uint8_t pt) {
        std::vector<unsigned char> h = {0x80,
                                        pt,
                                        static_cast<unsigned char>(seq >> 8),
                                        static_cast<unsigned char>(seq & 0xFF),
                                        static_cast<unsigned char>(ts >> 24),
                                        static_cast<unsigned char>(ts >> 16),
                                        static_cast<unsigned char>(ts >> 8),
                                        static_cast<unsigned char>(ts),
                                        0,
                                        0,
                                        0,
                                        1};
        return h;
    };
    // Audio never opens a window.
    m_handler.analyzeNetWorkCondition(reinterpret_cast<const char*>(header(100, 0, 8).data()), 7000);
    // From 65000 through the wrap to 500, with every tenth packet missing.
    uint16_t seq = 65000;
    int sent = 0;
    for (int n = 0; n < 1036; ++n, ++seq) {
        if (n % 10 == 5) continue;
        m_handler.analyzeNetWorkCondition(reinterpret_cast<const char*>(header(seq, 0, 96).data()), 7000);
        ++sent;
    }
    EXPECT_EQ(0u, transfer.rrCount());  // the window is still short of five seconds
    // The window closes on the next packet five or more seconds later.
    ::sleep(5);
    m_handler.analyzeNetWorkCondition(reinterpret_cast<const char*>(header(seq, 90000 * 5, 96).data()), 7000);
    ASSERT_EQ(1u, transfer.rrCount());
    const RTCP_RR_PACKET rr = transfer.lastRR();
    EXPECT_EQ(1037u - static_cast<unsigned>(sent + 1), rr.unLostCount);
    EXPECT_EQ(65536u + seq, rr.unMaxReceivedSeq);
    LAST_RTCP_CYCL cycle{};
    ASSERT_TRUE(CRecv_Data_Base::lastRtcpCycle(7000, cycle));
    EXPECT_EQ(rr.unLostCount, cycle.lastUnLostCount);
}

}  // namespace

namespace {

// One probe compound of a camera: sender report, SDES, APP "VT\0\1" with probe `n`.
std::vector<unsigned char> Probe(uint32_t n, uint32_t sendSec) {
    std::vector<unsigned char> c = {0x80, 200, 0, 6, 0x11, 0x22, 0x33, 0x44};
    c.resize(28, 0);
    const unsigned char sdes[8] = {0x81, 202, 0, 1, 0x11, 0x22, 0x33, 0x44};
    c.insert(c.end(), sdes, sdes + 8);
    const unsigned char app[12] = {0x81, 204, 0, 9, 0x11, 0x22, 0x33, 0x44, 'V', 'T', 0, 1};
    c.insert(c.end(), app, app + 12);
    unsigned char data[28] = {0};
    data[3] = static_cast<unsigned char>(n);
    data[11] = 0x77;                                 // bandwidth, as received
    data[15] = static_cast<unsigned char>(sendSec);  // send seconds
    data[19] = 0x05;                                 // send microseconds
    c.insert(c.end(), data, data + 28);
    return c;
}

TEST(IpcAppExchangeTest, ThirtyProbesAreAnsweredAtOnceWithEveryTime) {
    ASSERT_TRUE(g_RecvMediaBuffer.Init());
    ACE_Reactor reactor(new ACE_Dev_Poll_Reactor(), true);
    CLive_Media_Queue queue;
    ASSERT_EQ(0, queue.init(16));
    CRecv_Udp_Data handler;
    CInput_Port parent;
    const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    ASSERT_EQ(0, handler.init(&reactor, port, &queue, &parent));
    ASSERT_EQ(0, handler.begin_recv_data(-1, VIDEO_RTCP_HANDLE, SIGNAL_OVER_ZORV, false));
    CStream_Transfer transfer;
    handler.set_stream_transfer(&transfer, NET_HANDLE_RTCP);

    const int camera = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    // Compounds that are not probes: SR + SDES only is accepted silently; another APP name is not a probe.
    std::vector<unsigned char> plain = Probe(0, 1);
    plain.resize(36);
    std::vector<unsigned char> other = Probe(0, 1);
    other[45] = 'X';
    for (const auto* c : {&plain, &other}) {
        ::sendto(camera, c->data(), c->size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    }
    for (uint32_t n = 0; n < 30; ++n) {
        const auto c = Probe(n, 100 + n);
        ::sendto(camera, c.data(), c.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        if (n == 3) ::sendto(camera, c.data(), c.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));  // repeat
    }
    for (int i = 0; i < 40; ++i) {
        ::usleep(2000);
        handler.handle_input(handler.get_handle());
    }
    pollfd p{camera, POLLIN, 0};
    ASSERT_EQ(1, ::poll(&p, 1, 2000)) << handler.probeCount();
    unsigned char answer[1024];
    ASSERT_EQ(IPC_APP_RESP_LEN, ::recv(camera, answer, sizeof(answer), 0));
    EXPECT_EQ(0x81, answer[0]);
    EXPECT_EQ(201, answer[1]);
    EXPECT_EQ(0, std::memcmp(answer + 8, "\x11\x22\x33\x44", 4));  // the camera's SSRC as received
    EXPECT_EQ(202, answer[33]);
    EXPECT_EQ(204, answer[45]);
    EXPECT_EQ(0, std::memcmp(answer + 52, "VT\0\2", 4));
    EXPECT_EQ(30, answer[59]);    // nAllNum
    EXPECT_EQ(0x77, answer[63]);  // bandwidth of the last probe
    for (int n = 0; n < 30; ++n) {
        const unsigned char* slot = answer + 64 + 16 * n;
        EXPECT_EQ(100 + n, slot[3]) << n;                            // send seconds echoed
        EXPECT_NE(0, slot[8] | slot[9] | slot[10] | slot[11]) << n;  // arrival stamped
    }
    EXPECT_EQ(0, handler.probeCount());

    // One probe alone is answered at the first activity more than a second later.
    const auto one = Probe(7, 9);
    ::sendto(camera, one.data(), one.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    ::usleep(5000);
    handler.handle_input(handler.get_handle());
    EXPECT_EQ(1, handler.probeCount());
    ::sleep(1);
    ::usleep(100000);
    handler.handle_input(handler.get_handle());
    ASSERT_EQ(1, ::poll(&p, 1, 2000));
    ASSERT_EQ(IPC_APP_RESP_LEN, ::recv(camera, answer, sizeof(answer), 0));
    EXPECT_EQ(1, answer[59]);
    EXPECT_EQ(9, answer[64 + 16 * 7 + 3]);
    EXPECT_EQ(0, answer[64 + 3]);  // an empty slot is zero
    handler.end_recv_data();
    ::close(camera);
}

}  // namespace

namespace {

// An H.264 RTP packet with the marker set, so that each is queued at once.
std::vector<unsigned char> H264(uint16_t seq, std::vector<unsigned char> payload) {
    std::vector<unsigned char> p = {
        0x80, 0xE0, static_cast<unsigned char>(seq >> 8), static_cast<unsigned char>(seq & 0xFF), 0, 0, 0x10, 0, 0, 0,
        0,    5};
    p.insert(p.end(), payload.begin(), payload.end());
    return p;
}

struct Queued {
    uint16_t seq;
    uint8_t firstPayloadByte;
};

std::vector<Queued> DrainQueue(CLive_Media_Queue& queue) {
    std::vector<Queued> got;
    ACE_Message_Block* mb = nullptr;
    while (queue.dequeue_head(mb) == 0) {
        const RTP_PACK_INFO& info = RecvHeader(mb)->RtpPack;
        got.push_back({RtpSeq(info.FixedHead), static_cast<uint8_t>(info.FixedHead[info.HeadLen])});
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
    }
    return got;
}

XPS_INFO Sets() {
    XPS_INFO xps{};
    const unsigned char sps[] = {0x67, 0x42, 0x00, 0x1E};
    const unsigned char pps[] = {0x68, 0xCE, 0x38, 0x80};
    std::memcpy(xps.szSPS, sps, sizeof(sps));
    std::memcpy(xps.szPPS, pps, sizeof(pps));
    xps.nSPSLength = sizeof(sps);
    xps.nPPSLength = sizeof(pps);
    return xps;
}

TEST(XpsInjectionTest, SetsBeforeEachIdrUntilTheCameraSendsItsOwn) {
    ASSERT_TRUE(g_RecvMediaBuffer.Init());
    ACE_Reactor reactor(new ACE_Dev_Poll_Reactor(), true);
    CLive_Media_Queue queue;
    ASSERT_EQ(0, queue.init(64));
    CInput_Port parent;
    CRecv_Udp_Data handler;
    const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    ASSERT_EQ(0, handler.init(&reactor, port, &queue, &parent));
    ASSERT_EQ(0, handler.begin_recv_data(-1, VIDEO_RTP_HANDLE, SIGNAL_OVER_ZORV, false));
    CStream_Transfer transfer;
    transfer.set_service_type(KEP_SERVICE_TYPE_DOWNLOAD);  // no extension header
    handler.set_stream_transfer(&transfer, NET_HANDLE_RTP);
    handler.set_xps_info(Sets());

    const int camera = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    const std::vector<std::vector<unsigned char>> stream = {
        H264(10, {0x7C, 0x81, 1}),  // FU-A start of a P frame
        H264(11, {0x7C, 0x85, 1}),  // FU-A start of an IDR frame
        H264(12, {0x7C, 0x05, 1}),  // its middle
        H264(13, {0x67, 0x42}),     // the camera's own SPS
        H264(14, {0x7C, 0x85, 1}),  // the next IDR: no more injection
    };
    for (const auto& p : stream) {
        ::sendto(camera, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        ::usleep(3000);
        handler.handle_input(handler.get_handle());
    }
    const std::vector<Queued> got = DrainQueue(queue);
    const std::vector<std::pair<uint16_t, uint8_t>> expected = {{10, 0x7C}, {11, 0x67}, {12, 0x68}, {13, 0x7C},
                                                                {14, 0x7C}, {13, 0x67}, {14, 0x7C}};
    ASSERT_EQ(expected.size(), got.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i].first, got[i].seq) << i;
        EXPECT_EQ(expected[i].second, got[i].firstPayloadByte) << i;
    }
    EXPECT_FALSE(handler.xpsActive());
    handler.end_recv_data();
    ::close(camera);
}

TEST(XpsInjectionTest, RtspCallbackFramesMapChannelsAndCarryTheSets) {
    ASSERT_TRUE(g_RecvMediaBuffer.Init());
    ACE_Reactor reactor(new ACE_Dev_Poll_Reactor(), true);
    CLive_Media_Queue queue;
    ASSERT_EQ(0, queue.init(64));
    CInput_Port parent;
    CRecv_Tcp_Data handler;
    ASSERT_EQ(0, handler.init(&reactor, 20000, &queue, &parent));
    ASSERT_EQ(0, handler.begin_recv_data(-1, VIDEO_RTP_HANDLE, SIGNAL_OVER_RTSP_TCP, false));
    CStream_Transfer transfer;
    transfer.set_service_type(KEP_SERVICE_TYPE_DOWNLOAD);
    handler.set_stream_transfer(&transfer, NET_HANDLE_RTP);
    handler.set_xps_info(Sets());
    const MediaInfo channels{6, 8, 10};
    auto frame = [](uint8_t channel, const std::vector<unsigned char>& rtp) {
        std::vector<char> f(4 + rtp.size());
        f[0] = '$';
        f[1] = static_cast<char>(channel);
        f[2] = static_cast<char>(rtp.size() >> 8);
        f[3] = static_cast<char>(rtp.size() & 0xFF);
        std::memcpy(f.data() + 4, rtp.data(), rtp.size());
        return f;
    };
    std::vector<char> unknown = frame(9, H264(1, {0x7C, 0x81}));
    EXPECT_EQ(1, handler.handleRtspCallbackMedia(unknown.data(), unknown.size(), channels));
    std::vector<char> shortLength = frame(6, H264(1, {0x7C, 0x81}));
    EXPECT_EQ(1, handler.handleRtspCallbackMedia(shortLength.data(), shortLength.size() - 1, channels));
    std::vector<char> idr = frame(6, H264(40, {0x7C, 0x85, 1}));
    EXPECT_EQ(static_cast<int>(idr.size()), handler.handleRtspCallbackMedia(idr.data(), idr.size(), channels));
    EXPECT_EQ(0, idr[1]);  // the video channel became 0
    std::vector<char> audio = frame(8, H264(7, {0x01}));
    audio[5] = static_cast<char>(0x88);  // PCMA with the marker
    CRecv_Tcp_Data::CallbackFrame batch[] = {{audio.data(), audio.size()}};
    EXPECT_EQ(0, handler.handleRtspCallbackMediaBatch(batch, 1, channels));
    EXPECT_EQ(2, audio[1]);
    const std::vector<Queued> got = DrainQueue(queue);
    ASSERT_EQ(4u, got.size());
    EXPECT_EQ(40, got[0].seq);
    EXPECT_EQ(0x67, got[0].firstPayloadByte);
    EXPECT_EQ(41, got[1].seq);
    EXPECT_EQ(0x68, got[1].firstPayloadByte);
    EXPECT_EQ(42, got[2].seq);
    EXPECT_EQ(7, got[3].seq);  // audio is not renumbered
    handler.end_recv_data();
}

}  // namespace

namespace {

TEST(MilestoneStreamTest, RawChunksOfAtMost1460BytesQueuedUnparsed) {
    ASSERT_TRUE(g_RecvMediaBuffer.Init());
    ACE_Reactor reactor(new ACE_Dev_Poll_Reactor(), true);
    CLive_Media_Queue queue;
    ASSERT_EQ(0, queue.init(64));
    CInput_Port parent;
    CRecv_Tcp_Data handler;
    ASSERT_EQ(0, handler.init(&reactor, 20000, &queue, &parent));
    CStream_Transfer transfer;
    transfer.setMilestone(true);
    transfer.setMilestoneCurrent(42);
    handler.set_stream_transfer(&transfer, NET_HANDLE_RTP);
    const std::string raw(5000, '\x01');  // not RTP, not framed
    EXPECT_EQ(raw.size(), handler.feed(raw.data(), raw.size()));
    std::vector<size_t> chunks;
    ACE_Message_Block* mb = nullptr;
    while (queue.dequeue_head(mb) == 0) {
        chunks.push_back(mb->length());
        EXPECT_EQ(&transfer, RecvHeader(mb)->PortPtr);
        g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
    }
    EXPECT_EQ((std::vector<size_t>{1460, 1460, 1460, 620}), chunks);
    EXPECT_NE(0, handler.get_last_recv_time());  // the playback position moved
}

}  // namespace
