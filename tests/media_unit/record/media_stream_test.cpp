// Real senders into the ports the port manager hands out: ffmpeg and
// GStreamer send H.264 over RTP to a unicast UDP port, to a multicast group
// and (GStreamer, RFC 4571 framing) over TCP; the stream transfer counts
// every packet, the loss list shows the packets a relay in the test drops,
// only the first source is accepted, and bandwidth admission refuses a
// stream once the measured inbound load exceeds the budget.
#include "Input_Port.h"
#include "Input_TCP_Acceptor.h"
#include "MduRtspService.h"
#include "Port_Manager.h"
#include "RecvMediaBuf.h"
#include "Recv_Udp_Data.h"
#include "Stream_Transfer.h"
#include "kep_process_test_util.h"
#include "port_test_util.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kGroup = "239.255.77.9";

bool UdpRangeFree(int base, int count) {
    std::vector<int> fds;
    bool ok = true;
    for (int p = base; p < base + count && ok; ++p) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(p));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
        fds.push_back(fd);
    }
    for (int fd : fds) ::close(fd);
    return ok;
}

// Forwards datagrams from its own port to a target port, dropping every
// `dropEvery`-th packet that does not end a frame (marker clear); counts both.
class UdpRelay {
public:
    UdpRelay(int target, int dropEvery) : m_target(target), m_dropEvery(dropEvery) {
        m_in = ::socket(AF_INET, SOCK_DGRAM, 0);
        m_out = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_in, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        const int big = 4 << 20;
        ::setsockopt(m_in, SOL_SOCKET, SO_RCVBUF, &big, sizeof(big));
        socklen_t len = sizeof(a);
        ::getsockname(m_in, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~UdpRelay() {
        m_stop = true;
        m_thread.join();
        ::close(m_in);
        ::close(m_out);
    }
    int port() const { return m_port; }
    int forwarded() const { return m_forwarded; }
    int dropped() const { return m_dropped; }

private:
    void Run() {
        char buf[2048];
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(m_target));
        int seen = 0;
        while (!m_stop) {
            pollfd p{m_in, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            const ssize_t n = ::recv(m_in, buf, sizeof(buf), 0);
            if (n <= 0) continue;
            const bool marker = n > 1 && (static_cast<uint8_t>(buf[1]) & 0x80) != 0;
            if (m_dropEvery > 0 && !marker && ++seen % m_dropEvery == 0) {
                ++m_dropped;
                continue;
            }
            ::sendto(m_out, buf, static_cast<size_t>(n), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
            ++m_forwarded;
        }
    }
    int m_target;
    int m_dropEvery;
    int m_in = -1;
    int m_out = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_forwarded{0};
    std::atomic<int> m_dropped{0};
    std::thread m_thread;
};

std::vector<std::string> Ffmpeg(const std::string& url, const std::string& size, int seconds, bool lossless = false) {
    std::vector<std::string> argv = {"ffmpeg",
                                     "-hide_banner",
                                     "-loglevel",
                                     "error",
                                     "-re",
                                     "-f",
                                     "lavfi",
                                     "-i",
                                     "testsrc=size=" + size + ":rate=25",
                                     "-t",
                                     std::to_string(seconds),
                                     "-c:v",
                                     "libx264",
                                     "-preset",
                                     "ultrafast",
                                     "-g",
                                     "25"};
    if (lossless) {
        // Noise makes every frame large: several Mbit/s whatever the machine.
        argv.insert(argv.end(), {"-vf", "noise=alls=60:allf=t", "-crf", "0"});
    }
    argv.insert(argv.end(), {"-f", "rtp", url});
    return argv;
}

class MediaStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_root = new kep::test::ScopedSystemRoot();
        s_dir = new kep::test::TempDir("mu-stream");
        int base = 0;
        // Below the ephemeral range, one slot of 40 ports per process id.
        for (int tries = 0; tries < 50 && base == 0; ++tries) {
            const int candidate = 20000 + ((static_cast<int>(::getpid()) + tries * 37) % 300) * 40;
            if (UdpRangeFree(candidate, 40)) base = candidate;
        }
        ASSERT_NE(0, base);
        s_tcpPort = kep::test::freeTcpPort();
        s_multiBase = base + 24;
        s_media = "UdpRecvMediaPort=" + std::to_string(base) + "-" + std::to_string(base + 23) +
                  "\nMultiUdpRecvMediaPort=" + std::to_string(s_multiBase) + "-" + std::to_string(s_multiBase + 7) +
                  "\nTcpRecvMediaPort=" + std::to_string(s_tcpPort) + "-" + std::to_string(s_tcpPort) +
                  "\nStreamLoopCount=16\n";
        s_extra =
            "[MU_RECORD]\nMaxRecordBandWidth=1\n[MBU_CFG]\nPlatformBackupCodeRateSpeed=1\nPUBackupCodeRateSpeed=1\n";
        mutest::LoadMuConf(*s_dir, s_media + "LockMediaSource=1\n", s_extra);
        RefreshGloabls();
        ASSERT_TRUE(g_RecvMediaBuffer.Init());
        ASSERT_EQ(0, CPort_Manager::instance()->init(16, 4));
    }

    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
        delete s_root;
        s_root = nullptr;
    }

    // A live stream of camera `cam` with its stream information set.
    CStream_Transfer* Live(const char* cam, unsigned service = KEP_SERVICE_TYPE_REALVIDEO, unsigned rate = 0) {
        CStream_Transfer* t = nullptr;
        STREAM_REUSED_STATUS reused = STREAM_REUSED_UNAVAILABLE;
        EXPECT_EQ(0, CPort_Manager::instance()->apply_stream_transfer(cam, 1, service, t, reused, rate, 0));
        if (t == nullptr) return nullptr;
        Stream_Trans_Info info{};
        std::snprintf(info.str_lens_id, sizeof(info.str_lens_id), "%s", cam);
        std::snprintf(info.str_newLens_id, sizeof(info.str_newLens_id), "%s1", cam);
        std::snprintf(info.lens_info.dev_ip, sizeof(info.lens_info.dev_ip), "127.0.0.1");
        info.stream_type = 1;
        t->set_stream_trans_info(info);
        return t;
    }

    static bool Settled(CStream_Transfer* t, uint64_t expected) {
        return kep::test::Eventually([&] { return t->packetCount() >= expected; }, 10);
    }

    static kep::test::ScopedSystemRoot* s_root;
    static kep::test::TempDir* s_dir;
    static int s_tcpPort;
    static int s_multiBase;
    static std::string s_media;
    static std::string s_extra;
};

kep::test::ScopedSystemRoot* MediaStreamTest::s_root = nullptr;
kep::test::TempDir* MediaStreamTest::s_dir = nullptr;
int MediaStreamTest::s_tcpPort = 0;
int MediaStreamTest::s_multiBase = 0;
std::string MediaStreamTest::s_media;
std::string MediaStreamTest::s_extra;

TEST_F(MediaStreamTest, FfmpegOverUdpEveryPacketCountedDroppedOnesInTheLossList) {
    CStream_Transfer* t = Live("CAMUDPFF");
    ASSERT_NE(nullptr, t);
    unsigned short v = 0, a = 0, i = 0;
    ASSERT_EQ(
        0, CPort_Manager::instance()->apply_input_port(t, TRANS_PROTOCAL_RTP_UDP, 0, false, v, a, i, SIGNAL_OVER_ZORV));
    EXPECT_EQ(v, a + 2);
    int forwarded = 0;
    int dropped = 0;
    {
        UdpRelay relay(v, 40);
        ASSERT_EQ(0, kep::test::runCommand(Ffmpeg("rtp://127.0.0.1:" + std::to_string(relay.port()), "1280x720", 3)));
        kep::test::Eventually([&] { return t->packetCount() >= static_cast<uint64_t>(relay.forwarded()); }, 5);
        forwarded = relay.forwarded();
        dropped = relay.dropped();
    }
    ASSERT_GT(forwarded, 75);
    ASSERT_GT(dropped, 0);
    ASSERT_TRUE(Settled(t, static_cast<uint64_t>(forwarded)));
    EXPECT_EQ(static_cast<uint64_t>(forwarded), t->packetCount());
    EXPECT_EQ(static_cast<uint64_t>(dropped), t->lostCount());
    std::list<_LosePackageInfo_ST> losses;
    CPort_Manager::instance()->getLostPackageList(losses);
    int reported = 0;
    for (const auto& l : losses) {
        if (std::string(l.DevCode) == "CAMUDPFF") reported += l.LoseNum;
    }
    EXPECT_EQ(dropped, reported);
    // The bound ports come back to the same stream the next time.
    t->del_client_stream();
    unsigned short v2 = 0;
    CStream_Transfer* again = Live("CAMUDPFF2");
    Stream_Trans_Info info = again->get_stream_trans_info();
    std::snprintf(info.str_newLens_id, sizeof(info.str_newLens_id), "CAMUDPFF1");
    again->set_stream_trans_info(info);
    ASSERT_EQ(0, CPort_Manager::instance()->apply_input_port(again, TRANS_PROTOCAL_RTP_UDP, 0, false, v2, a, i,
                                                             SIGNAL_OVER_ZORV));
    EXPECT_EQ(v, v2);
    again->del_client_stream();
}

TEST_F(MediaStreamTest, GstreamerOverUdpOnlyTheFirstSourceIsTaken) {
    CStream_Transfer* t = Live("CAMUDPGST");
    ASSERT_NE(nullptr, t);
    unsigned short v = 0, a = 0, i = 0;
    ASSERT_EQ(
        0, CPort_Manager::instance()->apply_input_port(t, TRANS_PROTOCAL_RTP_UDP, 0, false, v, a, i, SIGNAL_OVER_ZORV));
    UdpRelay relay(v, 0);
    ASSERT_EQ(0, kep::test::runCommand({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=50", "!",
                                        "video/x-raw,width=320,height=240,framerate=25/1", "!", "x264enc",
                                        "tune=zerolatency", "speed-preset=ultrafast", "!", "rtph264pay", "!", "udpsink",
                                        "host=127.0.0.1", "port=" + std::to_string(relay.port())}));
    ASSERT_TRUE(kep::test::Eventually([&] { return relay.forwarded() > 0; }, 5));
    ASSERT_TRUE(kep::test::Eventually([&] { return t->packetCount() == static_cast<uint64_t>(relay.forwarded()); }, 10))
        << t->packetCount() << " of " << relay.forwarded();
    EXPECT_GE(relay.forwarded(), 50);
    EXPECT_EQ(0u, t->lostCount());

    // An RTP packet from another source is refused and reported as a conflict.
    const uint64_t before = t->packetCount();
    const int other = ::socket(AF_INET, SOCK_DGRAM, 0);
    unsigned char rtp[32] = {0x80, 0xE0, 0x00, 0x01, 0, 0, 0, 1, 0, 0, 0, 7};
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(v);
    ::sendto(other, rtp, sizeof(rtp), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    CRecv_Udp_Data* handler = t->input(VIDEO_RTP_HANDLE)->udp_handler();
    EXPECT_TRUE(kep::test::Eventually([&] { return handler->refusedCount() == 1; }, 5));
    EXPECT_EQ(before, t->packetCount());
    EXPECT_EQ(std::list<std::string>{"127.0.0.1"}, t->getStreamConflicts());
    std::list<_STREAM_CONFLITC_INFO> conflicts;
    EXPECT_EQ(0, CPort_Manager::instance()->GetStreamConflictInfo(conflicts));
    bool listed = false;
    for (const auto& c : conflicts) {
        if (std::string(c.chCameraCode) == "CAMUDPGST") listed = c.streamConflictArr_list.size() == 1;
    }
    EXPECT_TRUE(listed);
    ::close(other);
    t->del_client_stream();
}

TEST_F(MediaStreamTest, WithoutTheSourceLockAnySourceIsTakenAsBefore) {
    mutest::LoadMuConf(*s_dir, s_media + "LockMediaSource=0\n", s_extra);
    CStream_Transfer* t = Live("CAMNOLOCK");
    ASSERT_NE(nullptr, t);
    unsigned short v = 0, a = 0, i = 0;
    ASSERT_EQ(
        0, CPort_Manager::instance()->apply_input_port(t, TRANS_PROTOCAL_RTP_UDP, 0, false, v, a, i, SIGNAL_OVER_ZORV));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(v);
    for (int sender = 0; sender < 2; ++sender) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        unsigned char rtp[32] = {0x80, 0xE0, 0x00, static_cast<unsigned char>(sender + 1),
                                 0,    0,    0,    static_cast<unsigned char>(sender + 1),
                                 0,    0,    0,    7};
        ::sendto(fd, rtp, sizeof(rtp), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        ::close(fd);
    }
    EXPECT_TRUE(Settled(t, 2));
    mutest::LoadMuConf(*s_dir, s_media + "LockMediaSource=1\n", s_extra);
    t->del_client_stream();
}

TEST_F(MediaStreamTest, FfmpegToAMulticastGroup) {
    CStream_Transfer* t = Live("CAMMULTI");
    ASSERT_NE(nullptr, t);
    Stream_Trans_Info info = t->get_stream_trans_info();
    info.lens_info.MultiPort = static_cast<uint16_t>(s_multiBase);
    info.lens_info.MultiIp = inet_addr(kGroup);
    t->set_stream_trans_info(info);
    unsigned short v = 0, a = 0, i = 0;
    ASSERT_EQ(
        0, CPort_Manager::instance()->apply_input_port(t, TRANS_PROTOCAL_RTP_UDP, 1, false, v, a, i, SIGNAL_OVER_ZORV));
    EXPECT_EQ(s_multiBase + 2, v);
    ASSERT_EQ(
        0, kep::test::runCommand(Ffmpeg(
               std::string("rtp://") + kGroup + ":" + std::to_string(v) + "?localaddr=127.0.0.1&ttl=1", "320x240", 2)));
    EXPECT_TRUE(kep::test::Eventually([&] { return t->packetCount() > 40; }, 10)) << t->packetCount();
    EXPECT_EQ(0u, t->lostCount());
    const size_t freeBefore = CPort_Manager::instance()->freeMultiInputCount();
    t->del_client_stream();
    EXPECT_EQ(freeBefore + 4, CPort_Manager::instance()->freeMultiInputCount());
}

TEST_F(MediaStreamTest, GstreamerToAMulticastGroup) {
    CStream_Transfer* t = Live("CAMMULTIGST");
    ASSERT_NE(nullptr, t);
    Stream_Trans_Info info = t->get_stream_trans_info();
    info.lens_info.MultiPort = static_cast<uint16_t>(s_multiBase + 4);
    info.lens_info.MultiIp = inet_addr(kGroup);
    t->set_stream_trans_info(info);
    unsigned short v = 0, a = 0, i = 0;
    ASSERT_EQ(
        0, CPort_Manager::instance()->apply_input_port(t, TRANS_PROTOCAL_RTP_UDP, 1, false, v, a, i, SIGNAL_OVER_ZORV));
    EXPECT_EQ(s_multiBase + 6, v);
    ASSERT_EQ(0, kep::test::runCommand({"gst-launch-1.0", "-q", "videotestsrc", "num-buffers=50", "!",
                                        "video/x-raw,width=320,height=240,framerate=25/1", "!", "x264enc",
                                        "tune=zerolatency", "speed-preset=ultrafast", "!", "rtph264pay", "!", "udpsink",
                                        std::string("host=") + kGroup, "port=" + std::to_string(v),
                                        "multicast-iface=lo", "ttl-mc=0", "auto-multicast=true"}));
    EXPECT_TRUE(kep::test::Eventually([&] { return t->packetCount() >= 50; }, 10)) << t->packetCount();
    EXPECT_EQ(0u, t->lostCount());
    t->del_client_stream();
}

TEST_F(MediaStreamTest, GstreamerOverTcpFromTheExpectedPeerOnly) {
    CStream_Transfer* t = Live("CAMTCP");
    ASSERT_NE(nullptr, t);
    Stream_Trans_Info info = t->get_stream_trans_info();
    info.unProtocol = TRANS_PROTOCAL_RTP_TCP;
    info.lens_info.ProtocolType = 4;  // RFC 4571 length prefixes
    t->set_stream_trans_info(info);
    unsigned short v = 0, a = 0, i = 0;
    ASSERT_EQ(
        0, CPort_Manager::instance()->apply_input_port(t, TRANS_PROTOCAL_RTP_TCP, 0, false, v, a, i, SIGNAL_OVER_ZORV));
    ASSERT_EQ(s_tcpPort, v);
    CInput_TCP_Acceptor* acceptor = t->input_acceptor();
    ASSERT_NE(nullptr, acceptor);
    // A peer other than the expected one is turned away.
    acceptor->set_expected_peer("127.0.0.2");
    ASSERT_EQ(0, acceptor->startAcceptor(t, SIGNAL_OVER_ZORV));
    const std::vector<std::string> gst = {"gst-launch-1.0",
                                          "-q",
                                          "videotestsrc",
                                          "num-buffers=50",
                                          "!",
                                          "video/x-raw,width=320,height=240,framerate=25/1",
                                          "!",
                                          "x264enc",
                                          "tune=zerolatency",
                                          "speed-preset=ultrafast",
                                          "!",
                                          "rtph264pay",
                                          "!",
                                          "rtpstreampay",
                                          "!",
                                          "tcpclientsink",
                                          "host=127.0.0.1",
                                          "port=" + std::to_string(v)};
    kep::test::runCommand(gst);
    EXPECT_EQ(NETWORK_HANDLE_STATUS_OPEN, acceptor->getStatus());
    EXPECT_EQ(0u, t->packetCount());
    // The camera's own address is taken.
    acceptor->set_expected_peer("127.0.0.1");
    ASSERT_EQ(0, kep::test::runCommand(gst));
    EXPECT_EQ(NETWORK_HANDLE_STATUS_START, acceptor->getStatus());
    EXPECT_TRUE(kep::test::Eventually([&] { return t->packetCount() >= 50; }, 10)) << t->packetCount();
    EXPECT_EQ(0u, t->lostCount());
    t->del_client_stream();
    EXPECT_EQ(NETWORK_HANDLE_STATUS_INIT, acceptor->getStatus());
}

TEST_F(MediaStreamTest, AdmissionRefusedOnceTheMeasuredInboundLoadExceedsTheBudget) {
    // A recording over the 1 Mbit/s budget is refused outright.
    CStream_Transfer* t = nullptr;
    STREAM_REUSED_STATUS reused = STREAM_REUSED_UNAVAILABLE;
    EXPECT_EQ(ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH, CPort_Manager::instance()->apply_stream_transfer(
                                                      "CAMBIG", 1, KEP_SERVICE_TYPE_RECORD, t, reused, 4096, -1));
    // A live stream is admitted while the unit is idle ...
    CStream_Transfer* busy = Live("CAMLOAD", KEP_SERVICE_TYPE_REALVIDEO, 512);
    ASSERT_NE(nullptr, busy);
    unsigned short v = 0, a = 0, i = 0;
    ASSERT_EQ(0, CPort_Manager::instance()->apply_input_port(busy, TRANS_PROTOCAL_RTP_UDP, 0, false, v, a, i,
                                                             SIGNAL_OVER_ZORV));
    CMduRtspService::instance()->getInBandWith();
    // ... and refused while a lossless stream of several Mbit/s comes in.
    ASSERT_EQ(0, kep::test::runCommand(Ffmpeg("rtp://127.0.0.1:" + std::to_string(v), "640x480", 3, true)));
    EXPECT_GT(CMduRtspService::instance()->getInBandWith(), 2048u);
    EXPECT_EQ(ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH, CPort_Manager::instance()->apply_stream_transfer(
                                                      "CAMNEXT", 1, KEP_SERVICE_TYPE_REALVIDEO, t, reused, 512, 0));
    busy->del_client_stream();
}

}  // namespace
