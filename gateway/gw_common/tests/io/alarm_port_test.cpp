// Alarm service port probed with raw loopback sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <ace/Reactor.h>
#include <ace/Select_Reactor.h>

#include <gtest/gtest.h>

#include "VuzAlarmPort.h"
#include "gwio_test_util.h"

using gwio_test::CaptureLog;
using gwio_test::waitFor;

namespace {

// A plain client socket on 127.0.0.1.
class Peer {
public:
    explicit Peer(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons((uint16_t)port);
        sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, (sockaddr*)&sa, sizeof(sa)) == 0;
    }
    ~Peer() { close(); }
    bool connected() const { return m_connected; }
    void send(const std::string& bytes) const {
        ASSERT_EQ((ssize_t)bytes.size(), ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL));
    }
    // True when the port closed the connection (end of stream or reset) within the limit.
    bool closedByPort(int limitMs = 10000) const {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, limitMs) <= 0) return false;
        char buf[64];
        return ::recv(m_fd, buf, sizeof(buf), MSG_DONTWAIT) <= 0;
    }
    void close() {
        if (m_fd != -1) ::close(m_fd);
        m_fd = -1;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

struct Record {
    std::string addr;
    std::string time;
    int32_t count = 0;
    std::string bytes;
    size_t size = 0;
};

class AlarmPortTest : public ::testing::Test {
protected:
    AlarmPortTest() : reactor(new ACE_Select_Reactor, true) {
        queue.high_water_mark(64 * 1024 * 1024);
        acceptor.m_pQueue = &queue;
    }
    ~AlarmPortTest() override {
        stopLoop();
        acceptor.stop();
        reactor.close();  // closes the receivers still open
        ACE_Message_Block* mb = nullptr;
        ACE_Time_Value now(0);
        while (!queue.is_empty() && queue.dequeue_head(mb, &now) != -1) mb->release();
    }

    void start() {
        ASSERT_EQ(0, acceptor.start(ACE_INET_Addr((u_short)0, "127.0.0.1"), &reactor));
        ACE_INET_Addr local;
        ASSERT_EQ(0, acceptor.acceptor().get_local_addr(local));
        port = local.get_port_number();
        loop = std::thread([this] {
            reactor.owner(ACE_Thread::self());
            reactor.run_reactor_event_loop();
        });
    }
    void stopLoop() {
        if (loop.joinable()) {
            reactor.end_reactor_event_loop();
            loop.join();
        }
    }
    // Next record, or an empty one (size 0) after a generous wait.
    Record next(int limitMs = 10000) {
        Record r;
        ACE_Message_Block* mb = nullptr;
        ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(0, limitMs * 1000);
        if (queue.dequeue_head(mb, &deadline) == -1) return r;
        const char* p = mb->rd_ptr();
        r.size = mb->length();
        r.addr = std::string(p, strnlen(p, 16));
        r.time = std::string(p + 16, strnlen(p + 16, 20));
        std::memcpy(&r.count, p + 36, 4);
        r.bytes.assign(p + 40, r.size - 40);
        mb->release();
        return r;
    }
    unsigned connections() { return acceptor.GetLimits()->connections.load(); }

    ACE_Reactor reactor;
    ACE_Message_Queue<ACE_MT_SYNCH> queue;
    CDCGAcceptor acceptor;
    std::thread loop;
    int port = 0;
};

TEST_F(AlarmPortTest, EachReadBecomesAStampedRecord) {
    start();
    Peer peer(port);
    ASSERT_TRUE(peer.connected());
    peer.send("0123456789");
    Record r = next();
    EXPECT_EQ(50u, r.size);
    EXPECT_EQ("127.0.0.1", r.addr);
    ASSERT_EQ(14u, r.time.size()) << r.time;
    EXPECT_EQ(std::string::npos, r.time.find_first_not_of("0123456789"));
    EXPECT_EQ(10, r.count);
    EXPECT_EQ("0123456789", r.bytes);
}

TEST_F(AlarmPortTest, LargeSendIsSplitIntoReadsOfAtMost1024Bytes) {
    start();
    Peer peer(port);
    std::string data(3000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = (char)('a' + i % 26);
    peer.send(data);
    std::string got;
    while (got.size() < data.size()) {
        Record r = next();
        ASSERT_GT(r.size, 0u) << "missing data after " << got.size() << " bytes";
        EXPECT_LE(r.count, 1024);
        EXPECT_EQ((size_t)r.count + 40, r.size);
        got += r.bytes;
    }
    EXPECT_EQ(data, got);
}

TEST_F(AlarmPortTest, SilentConnectionsAreClosed) {
    CaptureLog& log = CaptureLog::capture();
    acceptor.SetIdleTimeout(ACE_Time_Value(0, 200000));
    start();
    Peer silent(port);
    Peer talker(port);
    talker.send("hello");
    ASSERT_EQ(5, next().count);
    EXPECT_TRUE(silent.closedByPort());
    EXPECT_TRUE(talker.closedByPort());
    ASSERT_TRUE(waitFor([&] { return connections() == 0; }));
    EXPECT_GE(log.count("socket timeout, will close the connection"), 2u);
}

TEST_F(AlarmPortTest, PeerThatClosesIsReleased) {
    start();
    {
        Peer peer(port);
        peer.send("x");
        ASSERT_EQ(1, next().count);
        ASSERT_EQ(1u, connections());
    }
    ASSERT_TRUE(waitFor([&] { return connections() == 0; }));
}

TEST_F(AlarmPortTest, WithoutQueueFirstDataClosesTheConnection) {
    acceptor.m_pQueue = nullptr;
    start();
    Peer peer(port);
    peer.send("data");
    EXPECT_TRUE(peer.closedByPort());
    EXPECT_TRUE(queue.is_empty());
}

TEST_F(AlarmPortTest, ConnectionOverTheCapIsRefused) {
    CaptureLog& log = CaptureLog::capture();
    acceptor.SetLimits(2, 0, 0);
    start();
    Peer a(port), b(port);
    a.send("a");
    b.send("b");
    next();
    next();
    Peer c(port);
    EXPECT_TRUE(c.closedByPort());
    EXPECT_EQ(1u, log.count("connection limit 2 reached"));
    EXPECT_EQ(2u, connections());
    // Room again once one leaves.
    a.close();
    ASSERT_TRUE(waitFor([&] { return connections() == 1; }));
    Peer d(port);
    d.send("d");
    EXPECT_EQ("d", next().bytes);
}

TEST_F(AlarmPortTest, PeerOverItsQueuedBytesIsClosed) {
    CaptureLog& log = CaptureLog::capture();
    acceptor.SetLimits(0, 200, 0);
    start();
    Peer greedy(port);
    Peer other(port);
    greedy.send(std::string(100, 'g'));
    // Held by the queue, not consumed yet: 140 bytes of the 200 allowed.
    ASSERT_TRUE(waitFor([&] { return queue.message_count() == 1; }));
    greedy.send(std::string(100, 'g'));
    EXPECT_TRUE(greedy.closedByPort());
    EXPECT_EQ(1u, log.count("over its limit 200"));
    // Another peer has its own allowance.
    other.send(std::string(100, 'o'));
    ASSERT_TRUE(waitFor([&] { return queue.message_count() == 2; }));
    EXPECT_EQ(280u, acceptor.GetLimits()->queuedBytes.load());
    EXPECT_EQ(std::string(100, 'g'), next().bytes);
    EXPECT_EQ(std::string(100, 'o'), next().bytes);
    // Released records no longer count.
    EXPECT_EQ(0u, acceptor.GetLimits()->queuedBytes.load());
}

TEST_F(AlarmPortTest, PortOverItsQueuedBytesClosesThePeerThatPushes) {
    acceptor.SetLimits(0, 0, 300);
    start();
    Peer first(port), second(port);
    first.send(std::string(100, '1'));
    ASSERT_TRUE(waitFor([&] { return queue.message_count() == 1; }));
    second.send(std::string(100, '2'));
    ASSERT_TRUE(waitFor([&] { return queue.message_count() == 2; }));
    first.send(std::string(100, '1'));
    EXPECT_TRUE(first.closedByPort());
    ASSERT_TRUE(waitFor([&] { return connections() == 1; }));
    // Once the consumer catches up the remaining peer is served again.
    next();
    next();
    second.send("more");
    EXPECT_EQ("more", next().bytes);
}

// Runs a function on the reactor's thread.
class OnLoop : public ACE_Event_Handler {
public:
    explicit OnLoop(std::function<void()> fn) : m_fn(std::move(fn)) {}
    int handle_exception(ACE_HANDLE) override {
        m_fn();
        m_done = true;
        return 0;
    }
    std::atomic<bool> m_done{false};

private:
    std::function<void()> m_fn;
};

TEST_F(AlarmPortTest, StopClosesTheListenerButNotOpenConnections) {
    start();
    Peer before(port);
    before.send("a");
    ASSERT_EQ("a", next().bytes);
    OnLoop stopper([this] { acceptor.stop(); });
    ASSERT_EQ(0, reactor.notify(&stopper, ACE_Event_Handler::EXCEPT_MASK));
    ASSERT_TRUE(waitFor([&] { return stopper.m_done.load(); }));
    EXPECT_FALSE(Peer(port).connected());
    before.send("b");
    EXPECT_EQ("b", next().bytes);
}

TEST_F(AlarmPortTest, StartFailsOnAPortInUse) {
    start();
    CDCGAcceptor second;
    second.m_pQueue = &queue;
    EXPECT_EQ(1, second.start(ACE_INET_Addr((u_short)port, "127.0.0.1"), &reactor));
    EXPECT_EQ(nullptr, second.m_concurrencyStrategy);
}

}  // namespace
