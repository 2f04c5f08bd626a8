// The UDP RTP endpoints against real sockets and against ffmpeg.
#include "common_RtpReceiver.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "KepRtpWire.h"
#include "VuzConfigMgr.h"
#include "kep_process_test_util.h"
#include "vuz_sip_sdp.h"

using kep::rtp::ParseRtpHeader;
using kep::rtp::RtpHeader;

namespace {

// A media block buffer of 64 blocks of 2048 bytes.
class HeapPool : public CMediaBlockBuffer {
public:
    HeapPool() { EXPECT_EQ(0, init(2048, 64, 1)); }
};

int BoundUdp(uint16_t port, uint16_t* boundPort = nullptr) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return -1;
    }
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    if (boundPort != nullptr) *boundPort = ntohs(a.sin_port);
    timeval tv = {3, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    return fd;
}

// An even port whose successor is free too, with both bound.
uint16_t FreePortPair(int& rtpFd, int& rtcpFd) {
    for (int tries = 0; tries < 200; ++tries) {
        uint16_t p = 0;
        int fd = BoundUdp(0, &p);
        close(fd);
        p &= 0xFFFE;
        if (p < 1024) continue;
        rtpFd = BoundUdp(p);
        if (rtpFd < 0) continue;
        rtcpFd = BoundUdp(static_cast<uint16_t>(p + 1));
        if (rtcpFd >= 0) return p;
        close(rtpFd);
    }
    return 0;
}

// Whether some socket is bound to the UDP port; read from /proc so that the
// check itself never holds the port.
bool PortTaken(uint16_t port) {
    std::string table = kep::test::readFile("/proc/net/udp");
    char needle[8];
    snprintf(needle, sizeof(needle), ":%04X ", port);
    return table.find(needle) != std::string::npos;
}

std::vector<uint8_t> RecvDatagram(int fd) {
    std::vector<uint8_t> buf(2048);
    ssize_t n = recv(fd, buf.data(), buf.size(), 0);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

void Enqueue(VuzMediaQueue& q, const void* data, size_t len) {
    ACE_Message_Block* mb = new ACE_Message_Block(len == 0 ? 1 : len);
    mb->copy(static_cast<const char*>(data), len);
    q.enqueue_tail(mb);
}

bool WaitEmpty(VuzMediaQueue& q) {
    return kep::test::Eventually([&] { return q.is_empty(); }, 10, 5);
}

}  // namespace

TEST(CommonRtpSender, ThreeBlocksThenByeOnDeactivate) {
    int rxFd = -1;
    int rtcpFd = -1;
    uint16_t port = FreePortPair(rxFd, rtcpFd);
    ASSERT_NE(0, port);
    CCommonRtpSender sender;
    sender.SetRTPPayloadType(8);
    ASSERT_EQ(0, sender.InitForSend(0, 1.0 / 8000));
    sender.AddDst("127.0.0.1", port);
    VuzMediaQueue q;
    std::thread t([&] { EXPECT_EQ(0, sender.Open(q, nullptr, false)); });
    uint8_t payload[160];
    memset(payload, 0xD5, sizeof(payload));
    for (int i = 0; i < 3; ++i) Enqueue(q, payload, sizeof(payload));
    RtpHeader h[3];
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> d = RecvDatagram(rxFd);
        ASSERT_TRUE(ParseRtpHeader(d.data(), d.size(), h[i]));
        EXPECT_EQ(8, h[i].payloadType);
        EXPECT_TRUE(h[i].marker);
        EXPECT_EQ(160u, h[i].payloadLength);
    }
    EXPECT_EQ(static_cast<uint16_t>(h[0].sequence + 1), h[1].sequence);
    EXPECT_EQ(static_cast<uint16_t>(h[1].sequence + 1), h[2].sequence);
    EXPECT_EQ(h[0].timestamp + 160, h[1].timestamp);
    EXPECT_EQ(h[1].timestamp + 160, h[2].timestamp);
    ASSERT_TRUE(WaitEmpty(q));
    q.deactivate();
    t.join();
    // The session ended with a BYE on the RTCP port.
    bool bye = false;
    for (int i = 0; i < 5 && !bye; ++i) {
        std::vector<uint8_t> d = RecvDatagram(rtcpFd);
        kep::rtp::RtcpCompound c;
        if (d.empty()) break;
        bye = kep::rtp::ParseRtcpCompound(d.data(), d.size(), c) && !c.byeSources.empty();
    }
    EXPECT_TRUE(bye);
    close(rxFd);
    close(rtcpFd);
}

TEST(CommonRtpSender, AddDstOnlyOnChange) {
    struct Probe : CCommonRtpSender {
        uint32_t ip() const { return m_iRTPSvrIP; }
        uint16_t port() const { return m_iRTPSvrPort; }
    } s;
    EXPECT_EQ(0xFFFFFFFFu, s.ip());
    EXPECT_EQ(0, s.AddDst("10.0.0.1", 5000));
    EXPECT_EQ(0x0A000001u, s.ip());
    EXPECT_EQ(0, s.AddDst("300.1.1.1", 5000));
    EXPECT_EQ(0u, s.ip());
    EXPECT_EQ(5000, s.port());
}

TEST(CommonRtpReceiver, QueuesDatagramsAndEndsOnDeactivate) {
    uint16_t port = 0;
    close(BoundUdp(0, &port));
    CCommonRtpReceiver rx;
    ASSERT_EQ(0, rx.InitForRecv("svc", "lens", port, 0));
    VuzMediaQueue q;
    HeapPool pool;
    EXPECT_EQ(2, rx.Open(q, nullptr, false));
    std::atomic<int> rc{-1};
    std::thread t([&] { rc = rx.Open(q, &pool, false); });
    int tx = BoundUdp(0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(port);
    ASSERT_TRUE(kep::test::Eventually(
        [&] {
            sendto(tx, "hello", 5, 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            return q.message_count() > 0;
        },
        10, 50));
    ACE_Message_Block* mb = nullptr;
    ASSERT_GE(q.dequeue_head(mb), 0);
    EXPECT_EQ(std::string("hello"), std::string(mb->rd_ptr(), mb->length()));
    mb->release();
    q.deactivate();
    t.join();  // within one 2 s receive wait
    EXPECT_EQ(0, rc.load());
    close(tx);
}

TEST(CommonRtpReceiver, StopEndsLoopAndBusyPortFails) {
    uint16_t port = 0;
    int holder = BoundUdp(0, &port);
    CCommonRtpReceiver busy;
    busy.InitForRecv("svc", "lens", port, 0);
    VuzMediaQueue q;
    HeapPool pool;
    EXPECT_EQ(1, busy.Open(q, &pool, false));
    close(holder);
    CCommonRtpReceiver rx;
    rx.InitForRecv("svc", "lens", port, 0);
    std::thread t([&] { EXPECT_EQ(0, rx.Open(q, &pool, false)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rx.Stop();
    t.join();
    EXPECT_EQ(64u, pool.getRemainBlockNum());  // no block kept after a failed wait
}

// ffmpeg sends G.711 A-law RTP; every datagram reaches the queue.
TEST(CommonRtpReceiver, ReceivesRtpThatFfmpegSends) {
    uint16_t port = 0;
    close(BoundUdp(0, &port));
    CCommonRtpReceiver rx;
    rx.InitForRecv("svc", "lens", port, 0);
    VuzMediaQueue q;
    HeapPool pool;
    std::thread t([&] { rx.Open(q, &pool, false); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    int rc = kep::test::runCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                                    "sine=frequency=440:sample_rate=8000:duration=1", "-c:a", "pcm_alaw", "-ar", "8000",
                                    "-ac", "1", "-f", "rtp", "rtp://127.0.0.1:" + std::to_string(port)});
    ASSERT_EQ(0, rc);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    q.deactivate();
    t.join();
    size_t payload = 0;
    size_t packets = 0;
    ACE_Message_Block* mb = nullptr;
    ACE_Time_Value now = ACE_OS::gettimeofday();
    q.activate();
    while (q.dequeue_head(mb, &now) >= 0) {
        RtpHeader h;
        ASSERT_TRUE(ParseRtpHeader(reinterpret_cast<uint8_t*>(mb->rd_ptr()), mb->length(), h));
        EXPECT_EQ(8, h.payloadType);
        payload += h.payloadLength;
        ++packets;
        mb->release();
    }
    EXPECT_GT(packets, 1u);
    EXPECT_EQ(8000u, payload);  // one second of 8 kHz A-law
}

namespace {

// One second of A-law made by ffmpeg.
std::string MakeAlaw(const kep::test::TempDir& dir) {
    std::string in = dir.file("in.al");
    EXPECT_EQ(0, kep::test::runCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                        "sine=frequency=300:sample_rate=8000:duration=3", "-c:a", "pcm_alaw", "-f",
                                        "alaw", in}));
    return kep::test::readFile(in);
}

// Sends the audio in 160-byte blocks through a sender to an ffmpeg reading
// `sdp` on `port`; returns what ffmpeg wrote.
std::string SendToFfmpeg(const kep::test::TempDir& dir, const std::string& sdp, uint16_t port,
                         const std::string& audio) {
    kep::test::writeFile(dir.file("in.sdp"), sdp);
    std::string out = dir.file("out.al");
    kep::test::ChildProcess ff("/usr/bin/ffmpeg",
                               {"-hide_banner", "-loglevel", "error", "-protocol_whitelist", "file,udp,rtp", "-i",
                                dir.file("in.sdp"), "-c:a", "copy", "-t", "1", "-f", "alaw", out});
    EXPECT_TRUE(kep::test::Eventually([&] { return PortTaken(port); }, 20, 20));
    CCommonRtpSender sender;
    sender.SetRTPPayloadType(8);
    EXPECT_EQ(0, sender.InitForSend(0, 1.0 / 8000));
    sender.AddDst(0x7F000001, port);
    VuzMediaQueue q;
    std::thread t([&] { sender.Open(q, nullptr, false); });
    for (size_t off = 0; off + 160 <= audio.size(); off += 160) {
        Enqueue(q, audio.data() + off, 160);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(WaitEmpty(q));
    q.deactivate();
    t.join();
    EXPECT_EQ(0, ff.Wait(20)) << ff.Output();
    return kep::test::readFile(out);
}

uint16_t EvenFreePort() {
    int rtpFd = -1;
    int rtcpFd = -1;
    uint16_t port = FreePortPair(rtpFd, rtcpFd);
    close(rtpFd);
    close(rtcpFd);
    return port;
}

}  // namespace

// ffmpeg receives what the sender sends, read through the answer SDP.
TEST(CommonRtpSender, FfmpegReceivesSentAudio) {
    kep::test::TempDir dir("rtpsend");
    std::string audio = MakeAlaw(dir);
    ASSERT_EQ(24000u, audio.size());
    uint16_t port = EvenFreePort();
    ASSERT_NE(0, port);
    SdpStreamFields f;
    f.m_nBusinessType = 5;  // audio only
    f.m_strServiceID = "talk";
    f.m_nSrcRtpVideoIp = inet_addr("127.0.0.1");
    f.m_nSrcRtpAudioPort = port;
    std::string sdp;
    ASSERT_EQ(0, CServiceSDP().EncodeSDPAt("lens", &f, sdp, true, 1));
    std::string got = SendToFfmpeg(dir, sdp, port, audio);
    ASSERT_GE(got.size(), 7000u);
    EXPECT_NE(std::string::npos, audio.find(got)) << "the received audio is a run of the sent bytes";
}

// The same through the GB/T 28181 talk body (a device's view of the gateway).
TEST(CommonRtpSender, FfmpegReadsT28181TalkSdp) {
    kep::test::TempDir dir("rtpgbtalk");
    std::string audio = MakeAlaw(dir);
    uint16_t port = EvenFreePort();
    ASSERT_NE(0, port);
    SdpStreamFields f;
    f.m_strServiceID = "talk";
    f.m_nDstVideoIP = 0x7F000001;
    f.m_nDstAudioPort = port;
    std::string sdp;
    ASSERT_EQ(0, CServiceSDP().EncodeT28181TalkSDPAt(5, "34020000001320000001", &f, sdp, false, false, 1));
    std::string got = SendToFfmpeg(dir, sdp, port, audio);
    ASSERT_GE(got.size(), 7000u);
    EXPECT_NE(std::string::npos, audio.find(got));
}
