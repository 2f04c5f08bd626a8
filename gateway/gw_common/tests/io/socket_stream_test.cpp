// TCP stream socket: time-outs against silent loopback peers.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VuzSocketStream.h"
#include "gwio_test_util.h"

using gwio_test::CaptureLog;

namespace {

// A listening socket on 127.0.0.1 that accepts only when asked.
class Listener {
public:
    explicit Listener(int backlog = 16, int rcvbuf = 0) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (rcvbuf > 0) ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof(rcvbuf));
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(0, ::bind(m_fd, (sockaddr*)&sa, sizeof(sa)));
        EXPECT_EQ(0, ::listen(m_fd, backlog));
        socklen_t len = sizeof(sa);
        ::getsockname(m_fd, (sockaddr*)&sa, &len);
        m_port = ntohs(sa.sin_port);
    }
    ~Listener() {
        for (int fd : m_accepted) ::close(fd);
        ::close(m_fd);
    }
    int port() const { return m_port; }
    int accept() {
        int fd = ::accept(m_fd, nullptr, nullptr);
        if (fd != -1) m_accepted.push_back(fd);
        return fd;
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::vector<int> m_accepted;
};

ACE_Time_Value ms(int n) { return ACE_Time_Value(0, n * 1000); }

TEST(SocketStream, TimeOutsDefaultToThreeSecondsAndChangeOneByOne) {
    CCommonSocketStream s;
    const SocketType kinds[] = {RECV_TYPE, SEND_TYPE, CONNECT_TYPE};
    for (SocketType k : kinds) {
        ACE_Time_Value tv;
        s.GetTimeout(k, tv);
        EXPECT_EQ(ACE_Time_Value(3, 0), tv) << k;
    }
    s.SetTimeout(RECV_TYPE, ACE_Time_Value(8, 0));
    s.SetTimeout(static_cast<SocketType>(7), ACE_Time_Value(9, 0));
    const int expected[] = {8, 3, 3};
    for (SocketType k : kinds) {
        ACE_Time_Value tv;
        s.GetTimeout(k, tv);
        EXPECT_EQ(ACE_Time_Value(expected[k], 0), tv) << k;
    }
    ACE_Time_Value untouched(42, 0);
    s.GetTimeout(static_cast<SocketType>(7), untouched);
    EXPECT_EQ(ACE_Time_Value(42, 0), untouched);
}

TEST(SocketStream, BadArgumentsFailBeforeAnyNetworkActivity) {
    CCommonSocketStream s;
    char buf[8];
    EXPECT_EQ(1, s.Connect(nullptr, 80, 0));
    EXPECT_EQ(1, s.Connect(std::string(128, '1').c_str(), 80, 0));
    EXPECT_EQ(ACE_INVALID_HANDLE, s.GetHandle());
    EXPECT_EQ(-1, s.Send(nullptr, 4));
    EXPECT_EQ(-1, s.Recv(nullptr, 4, 0));
    EXPECT_EQ(-1, s.RecvEx(nullptr, 4, true, 0));
    EXPECT_EQ(0, s.RecvEx(buf, 0, true, 0));
}

TEST(SocketStream, ConnectsNonBlockingAndExchanges) {
    Listener l;
    CCommonSocketStream s;
    ASSERT_EQ(0, s.Connect("127.0.0.1", (ACE_UINT16)l.port(), INADDR_LOOPBACK));
    EXPECT_STREQ("127.0.0.1", s.GetPeerAddr());
    EXPECT_NE(0, ::fcntl(s.GetHandle(), F_GETFL) & O_NONBLOCK);
    const int peer = l.accept();
    ASSERT_NE(-1, peer);
    EXPECT_EQ(5, s.Send("hello", 5));
    char got[5];
    ASSERT_EQ(5, ::recv(peer, got, 5, MSG_WAITALL));
    EXPECT_EQ(0, std::memcmp(got, "hello", 5));
    ASSERT_EQ(3, ::send(peer, "abc", 3, 0));
    char buf[16] = {0};
    EXPECT_EQ(3, s.RecvEx(buf, 3, true, 0));
    EXPECT_STREQ("abc", buf);
    s.Close();
    EXPECT_EQ(ACE_INVALID_HANDLE, s.GetHandle());
    s.Close();  // no effect
    // The same object connects again.
    ASSERT_EQ(0, s.Connect("127.0.0.1", (ACE_UINT16)l.port(), 0));
    s.Close();
}

TEST(SocketStream, RefusedConnectFails) {
    int port = 0;
    {
        Listener gone;
        port = gone.port();
    }
    CCommonSocketStream s;
    EXPECT_EQ(1, s.Connect("127.0.0.1", (ACE_UINT16)port, 0));
    EXPECT_EQ(ACE_INVALID_HANDLE, s.GetHandle());
}

TEST(SocketStream, ConnectTimesOutWhenThePeerNeverAnswers) {
    // A listener whose backlog is full drops further handshakes.
    Listener l(0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons((uint16_t)l.port());
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd, (sockaddr*)&sa, sizeof(sa));
        fillers.push_back(fd);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CCommonSocketStream s;
    s.SetTimeout(CONNECT_TYPE, ms(300));
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(1, s.Connect("127.0.0.1", (ACE_UINT16)l.port(), 0));
    // Bounded by the time-out, not by the system's own (much longer) limit.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(20));
    for (int fd : fillers) ::close(fd);
}

TEST(SocketStream, ReceiveTimesOutAgainstASilentPeer) {
    Listener l;
    CCommonSocketStream s;
    ASSERT_EQ(0, s.Connect("127.0.0.1", (ACE_UINT16)l.port(), 0));
    ASSERT_NE(-1, l.accept());
    s.SetTimeout(RECV_TYPE, ms(100));
    char buf[16];
    errno = 0;
    EXPECT_EQ(-1, s.Recv(buf, sizeof(buf), 0));
    EXPECT_EQ(ETIME, errno);
    EXPECT_EQ(-1, s.RecvEx(buf, sizeof(buf), false, 0));
    // A time-out does not close the socket.
    EXPECT_NE(ACE_INVALID_HANDLE, s.GetHandle());
    s.Close();
}

TEST(SocketStream, ExactReceiveKeepsWhatArrivedBeforeThePeerClosed) {
    CaptureLog& log = CaptureLog::capture();
    Listener l;
    CCommonSocketStream s;
    ASSERT_EQ(0, s.Connect("127.0.0.1", (ACE_UINT16)l.port(), 0));
    const int peer = l.accept();
    ASSERT_NE(-1, peer);
    const std::string sixty(60, 'k');
    ASSERT_EQ(60, ::send(peer, sixty.data(), 60, 0));
    ::shutdown(peer, SHUT_WR);
    char buf[100] = {0};
    EXPECT_EQ(-1, s.RecvEx(buf, 100, true, 0));
    EXPECT_EQ(sixty, std::string(buf, 60));
    EXPECT_EQ(1u, log.count("The param of nRecvLength is 0."));
    EXPECT_EQ(0, s.Recv(buf, 10, 0));  // end of stream
    s.Close();
}

TEST(SocketStream, SendTimesOutAgainstAPeerThatNeverReads) {
    CaptureLog& log = CaptureLog::capture();
    Listener l(16, 4096);
    CCommonSocketStream s;
    ASSERT_EQ(0, s.Connect("127.0.0.1", (ACE_UINT16)l.port(), 0));
    ASSERT_NE(-1, l.accept());
    const int small = 4096;
    ::setsockopt(s.GetHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small));
    s.SetTimeout(SEND_TYPE, ms(200));
    const std::string big(8 * 1024 * 1024, 'z');
    EXPECT_EQ(-1, s.Send(big.data(), (ACE_UINT32)big.size()));
    const std::string line = log.find("Socket stream try to send data to the remote server");
    EXPECT_NE(std::string::npos, line.find("nDataLen:8388608")) << line;
    EXPECT_NE(ACE_INVALID_HANDLE, s.GetHandle());
    s.Close();
}

}  // namespace
