// Output ports and the outbound TCP acceptor on a reactor of the test: UDP
// sends to the client address, the RTCP mark, the time-out judgement, the TCP
// backlog of send_n, one client per acceptor and the expected peer.
#include "Input_Port.h"
#include "Live_Media_Queue.h"
#include "Media_Client_Base.h"
#include "Output_Port.h"
#include "Output_TCP_Acceptor.h"
#include "RecvMediaBuf.h"
#include "Stream_Transfer.h"
#include "kep_process_test_util.h"
#include "port_test_util.h"

#include <ace/Dev_Poll_Reactor.h>
#include <ace/Reactor.h>
#include <ace/Thread.h>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace {

class ReactorThread {
public:
    ReactorThread() : m_reactor(new ACE_Dev_Poll_Reactor(), true) {
        m_thread = std::thread([this] {
            m_reactor.owner(ACE_Thread::self());
            while (!m_stop) {
                ACE_Time_Value wait(0, 50000);
                m_reactor.handle_events(wait);
            }
        });
    }
    ~ReactorThread() {
        m_stop = true;
        m_thread.join();
    }
    ACE_Reactor* get() { return &m_reactor; }

private:
    ACE_Reactor m_reactor;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

int UdpSocket(uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

sockaddr_in Loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

bool Readable(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
}

class OutputPortTest : public ::testing::Test {
protected:
    void SetUp() override { mutest::LoadMuConf(m_dir, "AutoTimeout=60\nIsUseAutoTimeout=1\n"); }
    kep::test::ScopedSystemRoot m_root;
    kep::test::TempDir m_dir{"mu-out"};
    ReactorThread m_reactor;
};

TEST_F(OutputPortTest, UdpGoesToTheClientAddressAndTheFirstRtcpDatagramOnlyMarks) {
    COutput_Port port;
    ASSERT_EQ(0, port.init(nullptr, m_reactor.get(), 0));
    port.setHandleType(NET_HANDLE_RTCP);
    ASSERT_EQ(0, port.start_working(TRANS_PROTOCAL_RTP_UDP, ACE_INVALID_HANDLE, VIDEO_RTCP_HANDLE, true));
    ASSERT_NE(0, port.port());  // the system picked it
    EXPECT_EQ(OUTPUT_PORT_SET, port.run_status());
    port.notice_run();
    EXPECT_EQ(OUTPUT_PORT_RUN, port.run_status());

    uint16_t clientPort = 0;
    uint16_t otherPort = 0;
    const int client = UdpSocket(clientPort);
    const int other = UdpSocket(otherPort);
    port.set_cu_addr(Loopback(clientPort));
    ACE_Message_Block mb(64);
    mb.copy("media", 5);
    // The address argument is not used: the datagram goes to the client address.
    EXPECT_EQ(0, port.send_data(&mb, Loopback(otherPort)));
    ASSERT_TRUE(Readable(client, 2000));
    char buf[64];
    EXPECT_EQ(5, ::recv(client, buf, sizeof(buf), 0));
    EXPECT_FALSE(Readable(other, 100));

    EXPECT_FALSE(port.recvRtcp());
    const sockaddr_in to = Loopback(port.port());
    ::sendto(client, "rr", 2, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    EXPECT_TRUE(kep::test::Eventually([&] { return port.recvRtcp(); }, 5));
    EXPECT_NE(0, port.last_heartbeat_time());
    port.stop_working();
    EXPECT_EQ(OUTPUT_PORT_INIT, port.run_status());
    EXPECT_FALSE(port.recvRtcp());
    ::close(client);
    ::close(other);
}

TEST_F(OutputPortTest, TimeOutJudgementRules) {
    COutput_Port port;
    ASSERT_EQ(0, port.init(nullptr, m_reactor.get(), 0));
    ASSERT_EQ(0, port.start_working(TRANS_PROTOCAL_RTP_UDP, ACE_INVALID_HANDLE, VIDEO_RTP_HANDLE, false));
    const time_t now = 100000;
    // Started and never running: 120 s is fine, 121 s is a register time-out.
    port.set_times_for_test(now - 120, 0, 60, false);
    EXPECT_FALSE(port.judge_timeout(now));
    port.set_times_for_test(now - 121, 0, 60, false);
    EXPECT_TRUE(port.judge_timeout(now));
    port.notice_run();
    // Running: silence of 60 s is fine, 61 s is not.
    port.set_times_for_test(now - 500, now - 60, 60, false);
    EXPECT_FALSE(port.judge_timeout(now));
    port.set_times_for_test(now - 500, now - 61, 60, false);
    EXPECT_TRUE(port.judge_timeout(now));
    // The automatic RTCP time-out marks an RTCP port that never heard anything.
    port.setHandleType(NET_HANDLE_RTCP);
    port.set_times_for_test(now - 61, 0, 60, true);
    EXPECT_TRUE(port.judge_timeout(now));
    EXPECT_TRUE(port.recvRtcp());
    EXPECT_FALSE(port.judge_timeout(now));  // nothing was ever received: the next check is false
    port.stop_working();
}

// A connected loopback TCP pair with small buffers: [0] the port's side, [1] the reader.
void TcpPair(int fds[2]) {
    const int small = 4096;
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof(small));
    sockaddr_in a = Loopback(0);
    ::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::listen(listener, 1);
    socklen_t len = sizeof(a);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    fds[0] = ::socket(AF_INET, SOCK_STREAM, 0);
    ::setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    ::connect(fds[0], reinterpret_cast<sockaddr*>(&a), sizeof(a));
    fds[1] = ::accept(listener, nullptr, nullptr);
    ::close(listener);
}

TEST_F(OutputPortTest, TcpSendNKeepsTheUnsentTailAndRefusesNewDataWhileItWaits) {
    int pair[2];
    TcpPair(pair);
    COutput_Port port;
    ASSERT_EQ(0, port.init(nullptr, m_reactor.get(), 0));
    ASSERT_EQ(0, port.start_working(TRANS_PROTOCAL_RTP_TCP, pair[0], HANDLE_TYPE_MAX, false));
    const std::string big(4 << 20, 'z');
    const ACE_Time_Value shortWait(0, 100000);
    EXPECT_EQ(0, port.send_n(big.data(), static_cast<unsigned>(big.size()), &shortWait, nullptr));
    const size_t tail = port.backlogBytes();
    EXPECT_GT(tail, 0u);
    EXPECT_LT(tail, big.size());
    // While the tail cannot go out, new data is refused with 1.
    EXPECT_EQ(1, port.send_n("abc", 3, &shortWait, nullptr));
    iovec iov{const_cast<char*>("abc"), 3};
    EXPECT_EQ(1, port.send_data(&iov, 1, 3));
    // Once the reader drains the socket everything arrives in order.
    std::string got;
    std::thread reader([&] {
        char buf[65536];
        while (got.size() < big.size() + 3) {
            const ssize_t n = ::recv(pair[1], buf, sizeof(buf), 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
    });
    EXPECT_TRUE(kep::test::Eventually([&] { return port.send_n("end", 3, &shortWait, nullptr) == 0; }, 10));
    reader.join();
    ASSERT_EQ(big.size() + 3, got.size());
    EXPECT_TRUE(got.compare(0, big.size(), big) == 0);
    EXPECT_EQ("end", got.substr(big.size()));
    EXPECT_EQ(0u, port.backlogBytes());
    // A broken connection is reported as such.
    ::close(pair[1]);
    int rc = 0;
    for (int i = 0; i < 10 && rc != KEP_NET_SEND_ERROR; ++i) {
        rc = port.send_n("x", 1, &shortWait, nullptr);
        ::usleep(20000);
    }
    EXPECT_EQ(KEP_NET_SEND_ERROR, rc);
    port.stop_working();
}

TEST_F(OutputPortTest, TalkBackAudioFromTheClientGoesToTheCamera) {
    ASSERT_TRUE(g_RecvMediaBuffer.Init());
    CLive_Media_Queue queue;
    ASSERT_EQ(0, queue.init(16));
    // The stream's audio input port, answering to the camera's address.
    uint16_t cameraPort = 0;
    const int camera = UdpSocket(cameraPort);
    CInput_Port audio;
    ASSERT_EQ(0, audio.init(static_cast<unsigned short>(kep::test::freeTcpPort()), m_reactor.get(), &queue,
                            TRANS_PROTOCAL_RTP_UDP));
    ASSERT_EQ(0, audio.begin_recv_data(-1, TRANS_PROTOCAL_RTP_UDP, AUDIO_RTP_HANDLE, SIGNAL_OVER_ZORV, false));
    ASSERT_EQ(0, audio.set_peer_addr(Loopback(cameraPort)));
    CStream_Transfer transfer;
    ASSERT_EQ(0, transfer.add_input(&audio, AUDIO_RTP_HANDLE));

    COutput_Port port;
    ASSERT_EQ(0, port.init(nullptr, m_reactor.get(), 0));
    ASSERT_EQ(0, port.start_working(TRANS_PROTOCAL_RTP_UDP, ACE_INVALID_HANDLE, AUDIO_RTP_HANDLE, false));
    port.set_stream_transfer(&transfer);
    uint16_t clientPort = 0;
    const int client = UdpSocket(clientPort);
    const sockaddr_in to = Loopback(port.port());
    const unsigned char rtp[16] = {0x80, 0x08, 0, 1, 0, 0, 0, 1, 0, 0, 0, 9, 'a', 'u', 'd', 'i'};
    ::sendto(client, rtp, sizeof(rtp), 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    ASSERT_TRUE(Readable(camera, 3000));
    unsigned char got[64];
    ASSERT_EQ(16, ::recv(camera, got, sizeof(got), 0));
    EXPECT_EQ(0, std::memcmp(got, rtp, sizeof(rtp)));
    // Something that is not RTP is dropped.
    ::sendto(client, "hello", 5, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    EXPECT_FALSE(Readable(camera, 300));
    EXPECT_EQ(1u, port.talkbackCount());
    port.stop_working();
    audio.end_recv_data();
    ::close(client);
    ::close(camera);
}

class TakingClient : public CMedia_Client_Base {
public:
    int client_registers(COutput_Port* port) override {
        m_port = port;
        return 0;
    }
    std::atomic<COutput_Port*> m_port{nullptr};
};

int Connect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(port);
    ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof(a));
    return fd;
}

bool ClosedByPeer(int fd) {
    if (!Readable(fd, 3000)) return false;
    char c;
    return ::recv(fd, &c, 1, 0) == 0;
}

TEST_F(OutputPortTest, AcceptorTakesOneClientFromTheExpectedPeer) {
    const int port = kep::test::freeTcpPort();
    COutput_TCP_Acceptor acceptor;
    ASSERT_EQ(0, acceptor.init(static_cast<uint16_t>(port), m_reactor.get(), nullptr));
    ASSERT_EQ(0, acceptor.OpenAcceptor());
    TakingClient client;
    acceptor.set_expected_peer("127.0.0.2");
    ASSERT_EQ(0, acceptor.startAcceptor(&client, false));
    EXPECT_EQ(-1, acceptor.startAcceptor(&client, false));  // already open
    // A connection from another address is closed at once.
    const int stranger = Connect(static_cast<uint16_t>(port));
    EXPECT_TRUE(ClosedByPeer(stranger));
    EXPECT_EQ(nullptr, client.m_port.load());
    ::close(stranger);

    acceptor.set_expected_peer("127.0.0.1");
    const int first = Connect(static_cast<uint16_t>(port));
    ASSERT_TRUE(kep::test::Eventually([&] { return client.m_port.load() != nullptr; }, 5));
    EXPECT_EQ(NETWORK_HANDLE_STATUS_START, acceptor.getStatus());
    EXPECT_EQ(OUTPUT_PORT_RUN, client.m_port.load()->run_status());
    // A second client is closed; the first keeps its connection.
    const int second = Connect(static_cast<uint16_t>(port));
    EXPECT_TRUE(ClosedByPeer(second));
    EXPECT_EQ(0, client.m_port.load()->send_n("live", 4, nullptr, nullptr));
    ASSERT_TRUE(Readable(first, 2000));
    char buf[8];
    EXPECT_EQ(4, ::recv(first, buf, sizeof(buf), 0));
    EXPECT_EQ(0, acceptor.stopAcceptor());
    EXPECT_EQ(NETWORK_HANDLE_STATUS_INIT, acceptor.getStatus());
    EXPECT_TRUE(ClosedByPeer(first));
    ::close(first);
    ::close(second);
    // A free acceptor can be stopped (logged) and started again.
    EXPECT_EQ(0, acceptor.stopAcceptor());
    EXPECT_EQ(0, acceptor.startAcceptorDecode(&client));
    EXPECT_EQ(-1, acceptor.startAcceptorDecode(&client));
    acceptor.stopAcceptor();
}

}  // namespace
