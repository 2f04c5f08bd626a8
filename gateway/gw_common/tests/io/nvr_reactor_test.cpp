// Epoll reactor: registration, one-shot dispatch, timers and notifications.
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VuzNvrReactor.h"

namespace {

struct SocketPair {
    int a = -1;
    int b = -1;
    SocketPair() { EXPECT_EQ(0, ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds())); }
    ~SocketPair() {
        closeA();
        closeB();
    }
    int* fds() { return &a; }
    void closeA() {
        if (a != -1) ::close(a);
        a = -1;
    }
    void closeB() {
        if (b != -1) ::close(b);
        b = -1;
    }
    void send(const char* s = "x") const { ASSERT_GT(::write(b, s, strlen(s)), 0); }
};

// Records every upcall; results come from queues (then a default).
class Probe : public ACE_Event_Handler {
public:
    explicit Probe(int fd = -1) : m_fd(fd) {}
    ACE_HANDLE get_handle() const override { return m_fd; }

    int handle_input(ACE_HANDLE h) override { return record("in", h, m_inResults, m_inDefault, true); }
    int handle_output(ACE_HANDLE h) override { return record("out", h, m_outResults, 0, false); }
    int handle_exception(ACE_HANDLE h) override { return record("exc", h, m_excResults, 0, false); }
    int handle_timeout(const ACE_Time_Value&, const void* arg) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(std::string("timer:") + (arg ? static_cast<const char*>(arg) : ""));
        return 0;
    }
    int handle_close(ACE_HANDLE h, ACE_Reactor_Mask mask) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back("close:" + std::to_string((int)h) + ":" + std::to_string((unsigned long)mask));
        return 0;
    }

    std::vector<std::string> log() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_log;
    }
    size_t count(const std::string& prefix) {
        std::lock_guard<std::mutex> lock(m_mutex);
        size_t n = 0;
        for (const auto& e : m_log) n += e.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::deque<int> m_inResults, m_outResults, m_excResults;
    int m_inDefault = 0;
    bool m_drain = true;

private:
    int record(const char* what, ACE_HANDLE h, std::deque<int>& results, int def, bool input) {
        if (input && m_drain && h != ACE_INVALID_HANDLE) {
            char buf[256];
            while (::read(h, buf, sizeof(buf)) > 0) {
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(std::string(what) + ":" + std::to_string((int)h));
        if (results.empty()) return def;
        int r = results.front();
        results.pop_front();
        return r;
    }
    int m_fd;
    std::mutex m_mutex;
    std::vector<std::string> m_log;
};

ACE_Time_Value ms(int n) { return ACE_Time_Value(0, n * 1000); }

// One call with a generous limit, so that a lost event fails instead of hanging.
int once(NVR_Reactor& r) {
    ACE_Time_Value limit(5, 0);
    return r.handle_events(&limit);
}

// Runs handle_events until `done` holds or the (generous) limit passes.
template <typename Pred>
bool pumpUntil(NVR_Reactor& r, Pred done, int limitMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        ACE_Time_Value wait = ms(20);
        r.handle_events(&wait);
    }
    return true;
}

class NvrReactorTest : public ::testing::Test {
protected:
    NvrReactorTest() : reactor(new RdlReactor, true) {}
    ~NvrReactorTest() override { reactor.close(); }
    NVR_Reactor reactor;
};

TEST(NvrReactorMask, MapsReactorMasksToEpollEvents) {
    NVR_Reactor r(new RdlReactor, true);
    struct Case {
        ACE_Reactor_Mask mask;
        short events;
    } cases[] = {
        {ACE_Event_Handler::READ_MASK, EPOLLIN},
        {ACE_Event_Handler::ACCEPT_MASK, EPOLLIN},
        {ACE_Event_Handler::WRITE_MASK, EPOLLOUT},
        {ACE_Event_Handler::CONNECT_MASK, EPOLLIN | EPOLLOUT},
        {ACE_Event_Handler::EXCEPT_MASK, EPOLLPRI},
        {ACE_Event_Handler::READ_MASK | ACE_Event_Handler::WRITE_MASK, EPOLLIN | EPOLLOUT},
        {ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL, EPOLLIN},
        {ACE_Event_Handler::DONT_CALL, 0},
        {ACE_Event_Handler::NULL_MASK, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.events, r.reactor_mask_to_poll_event(c.mask)) << "mask " << c.mask;
    }
    r.close();
}

TEST_F(NvrReactorTest, StartsWithTimerHeapAndArmedNotificationPipe) {
    EXPECT_NE(-1, reactor.GetEpollFd());
    EXPECT_NE(nullptr, reactor.GetTimerHeap());
    ASSERT_NE(nullptr, reactor.GetNotifyHandler());
    EXPECT_EQ(1u, reactor.GetHandlerCount());  // the pipe's read end
}

TEST_F(NvrReactorTest, RegisterAndRemoveRules) {
    SocketPair sp;
    Probe h(sp.a);
    EXPECT_EQ(-1, reactor.register_handler((ACE_Event_Handler*)nullptr, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(-1, reactor.register_handler(ACE_INVALID_HANDLE, &h, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(-1, reactor.register_handler(sp.a, &h, 0));
    EXPECT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::READ_MASK));
    // The same open descriptor twice is refused by epoll.
    EXPECT_EQ(-1, reactor.register_handler(&h, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(2u, reactor.GetHandlerCount());
    EXPECT_EQ(0, reactor.remove_handler(&h, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(-1, reactor.remove_handler(&h, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(-1, reactor.remove_handler((ACE_Event_Handler*)nullptr, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(1u, reactor.GetHandlerCount());
    // Removal never calls handle_close; a removed descriptor gets no events.
    sp.send();
    ACE_Time_Value wait = ms(30);
    EXPECT_EQ(0, reactor.handle_events(&wait));
    EXPECT_TRUE(h.log().empty());
}

TEST_F(NvrReactorTest, InputIsOneShotAndRearmedAfterZero) {
    SocketPair sp;
    Probe h(sp.a);
    ASSERT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::READ_MASK));
    for (int round = 1; round <= 3; ++round) {
        sp.send();
        ASSERT_TRUE(pumpUntil(reactor, [&] { return h.count("in:") == (size_t)round; }));
    }
    EXPECT_EQ(0u, h.count("close:"));
}

TEST_F(NvrReactorTest, PositiveResultCallsAgainAndMinusOneCloses) {
    SocketPair sp;
    Probe h(sp.a);
    h.m_drain = false;
    h.m_inResults = {1, 1, -1};
    ASSERT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::READ_MASK));
    sp.send();
    ASSERT_TRUE(pumpUntil(reactor, [&] { return h.count("close:") == 1; }));
    const auto log = h.log();
    ASSERT_EQ(4u, log.size());
    EXPECT_EQ("in:" + std::to_string(sp.a), log[0]);
    EXPECT_EQ("in:" + std::to_string(sp.a), log[2]);
    EXPECT_EQ("close:" + std::to_string(sp.a) + ":" + std::to_string((unsigned long)ACE_Event_Handler::READ_MASK),
              log[3]);
    // Not re-armed after -1: unread data stays silent.
    ACE_Time_Value wait = ms(30);
    reactor.handle_events(&wait);
    EXPECT_EQ(4u, h.log().size());
    EXPECT_EQ(0, reactor.remove_handler(sp.a, ACE_Event_Handler::READ_MASK));
}

TEST_F(NvrReactorTest, OutputAndExceptionUpcallsAreNotRearmed) {
    SocketPair sp;
    Probe h(sp.a);
    ASSERT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::WRITE_MASK));
    ASSERT_TRUE(pumpUntil(reactor, [&] { return h.count("out:") == 1; }));
    for (int i = 0; i < 3; ++i) {
        ACE_Time_Value wait = ms(20);
        reactor.handle_events(&wait);
    }
    EXPECT_EQ(1u, h.count("out:"));
    // Registering again re-arms it (the old entry was removed first).
    EXPECT_EQ(0, reactor.remove_handler(&h, ACE_Event_Handler::WRITE_MASK));
    ASSERT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::WRITE_MASK));
    ASSERT_TRUE(pumpUntil(reactor, [&] { return h.count("out:") == 2; }));
}

TEST_F(NvrReactorTest, HangUpWithoutInputRemovesTheEntrySilently) {
    SocketPair sp;
    Probe h(sp.a);
    // Only priority data asked for: a hang-up then comes alone.
    ASSERT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::EXCEPT_MASK));
    ASSERT_EQ(2u, reactor.GetHandlerCount());
    sp.closeB();
    ASSERT_TRUE(pumpUntil(reactor, [&] { return reactor.GetHandlerCount() == 1u; }));
    EXPECT_TRUE(h.log().empty());
    EXPECT_EQ(-1, reactor.remove_handler(sp.a, ACE_Event_Handler::EXCEPT_MASK));
}

TEST_F(NvrReactorTest, PeerCloseReachesInputThenClose) {
    SocketPair sp;
    Probe h(sp.a);
    h.m_inResults = {-1};
    ASSERT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::READ_MASK));
    sp.closeB();
    ASSERT_TRUE(pumpUntil(reactor, [&] { return h.count("close:") == 1; }));
    EXPECT_EQ(1u, h.count("in:"));
}

TEST_F(NvrReactorTest, StaleEntryOfReusedDescriptorIsReplaced) {
    auto* first = new SocketPair;
    Probe oldHandler(first->a);
    ASSERT_EQ(0, reactor.register_handler(&oldHandler, ACE_Event_Handler::READ_MASK));
    const int number = first->a;
    delete first;  // closed without removal

    SocketPair second;
    ASSERT_EQ(number, second.a) << "descriptor number not reused; test assumption broken";
    Probe newHandler(second.a);
    ASSERT_EQ(0, reactor.register_handler(&newHandler, ACE_Event_Handler::READ_MASK));
    second.send();
    ASSERT_TRUE(pumpUntil(reactor, [&] { return newHandler.count("in:") == 1; }));
    EXPECT_TRUE(oldHandler.log().empty());
}

TEST_F(NvrReactorTest, PartialRemovalDropsHandlerButAllowsNewRegistration) {
    SocketPair sp;
    Probe h(sp.a);
    ASSERT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::READ_MASK | ACE_Event_Handler::WRITE_MASK));
    EXPECT_EQ(0, reactor.remove_handler(&h, ACE_Event_Handler::WRITE_MASK));
    EXPECT_EQ(1u, reactor.GetHandlerCount());
    // Events of the remaining read interest have no handler and are ignored.
    sp.send();
    ACE_Time_Value wait = ms(30);
    reactor.handle_events(&wait);
    EXPECT_TRUE(h.log().empty());
    // The descriptor can be registered again.
    ASSERT_EQ(0, reactor.register_handler(&h, ACE_Event_Handler::READ_MASK));
    sp.send();
    ASSERT_TRUE(pumpUntil(reactor, [&] { return h.count("in:") == 1; }));
}

TEST_F(NvrReactorTest, TimersFireOnceOrRepeatAndCanBeCancelled) {
    Probe h;
    static const char kOnce[] = "once";
    static const char kRep[] = "rep";
    EXPECT_NE(-1, reactor.schedule_timer(&h, kOnce, ms(5)));
    const long rep = reactor.schedule_timer(&h, kRep, ms(5), ms(5));
    ASSERT_NE(-1, rep);
    // Without a limit the wait ends at the earliest timer.
    ASSERT_TRUE(pumpUntil(reactor, [&] { return h.count("timer:rep") >= 3; }));
    EXPECT_EQ(1u, h.count("timer:once"));
    EXPECT_EQ(1, reactor.cancel_timer(rep));
    EXPECT_EQ(0, reactor.cancel_timer(rep));
    const size_t fired = h.count("timer:rep");
    for (int i = 0; i < 3; ++i) {
        ACE_Time_Value wait = ms(10);
        reactor.handle_events(&wait);
    }
    EXPECT_EQ(fired, h.count("timer:rep"));
}

TEST_F(NvrReactorTest, DueTimerReturnsOneWithUnboundedWait) {
    Probe h;
    ASSERT_NE(-1, reactor.schedule_timer(&h, nullptr, ms(1)));
    // The first call may only consume the wake-up of schedule_timer.
    int result = 0;
    for (int i = 0; i < 3 && h.count("timer:") == 0; ++i) result = once(reactor);
    EXPECT_EQ(1u, h.count("timer:"));
    EXPECT_EQ(1, result);
}

TEST_F(NvrReactorTest, TimerGoesFirstAndTheFetchedEventIsKept) {
    SocketPair sp;
    Probe io(sp.a);
    Probe t;
    ASSERT_EQ(0, reactor.register_handler(&io, ACE_Event_Handler::READ_MASK));
    // Consume the wake-up notification of the timer before making both due.
    ASSERT_NE(-1, reactor.schedule_timer(&t, nullptr, ms(20)));
    ACE_Time_Value wait = ms(0);
    reactor.handle_events(&wait);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    sp.send();
    // Both are due: the timer runs first and the input follows on the next call.
    EXPECT_EQ(1, once(reactor));
    EXPECT_EQ(1u, t.count("timer:"));
    EXPECT_EQ(0u, io.count("in:"));
    EXPECT_EQ(0, once(reactor));
    EXPECT_EQ(1u, io.count("in:"));
}

TEST_F(NvrReactorTest, NotificationsRunInOrderOnePerCall) {
    Probe h;
    Probe other;
    ASSERT_EQ(0, reactor.notify(&h, ACE_Event_Handler::READ_MASK));
    ASSERT_EQ(0, reactor.notify(&other, ACE_Event_Handler::WRITE_MASK));
    ASSERT_EQ(0, reactor.notify(&h, ACE_Event_Handler::EXCEPT_MASK));
    EXPECT_EQ(1, once(reactor));
    EXPECT_EQ(std::vector<std::string>{"in:-1"}, h.log());
    EXPECT_TRUE(other.log().empty());
    EXPECT_EQ(1, once(reactor));
    EXPECT_EQ(std::vector<std::string>{"out:-1"}, other.log());
    EXPECT_EQ(1, once(reactor));
    EXPECT_EQ((std::vector<std::string>{"in:-1", "exc:-1"}), h.log());
    // Nothing left: the wait ends empty.
    ACE_Time_Value wait = ms(20);
    EXPECT_EQ(0, reactor.handle_events(&wait));
}

TEST_F(NvrReactorTest, WakeUpsAreConsumedAndFailedNotificationCloses) {
    Probe h;
    h.m_excResults = {-1};
    reactor.WakeUpTimer();
    reactor.WakeUpTimer();
    ASSERT_EQ(0, reactor.notify(&h, ACE_Event_Handler::EXCEPT_MASK));
    ASSERT_TRUE(pumpUntil(reactor, [&] { return h.count("close:") == 1; }));
    EXPECT_EQ((std::vector<std::string>{"exc:-1",
                                        "close:-1:" + std::to_string((unsigned long)ACE_Event_Handler::EXCEPT_MASK)}),
              h.log());
}

TEST_F(NvrReactorTest, PurgedNotificationsAreNotDelivered) {
    Probe gone;
    Probe kept;
    ASSERT_EQ(0, reactor.notify(&gone, ACE_Event_Handler::EXCEPT_MASK));
    ASSERT_EQ(0, reactor.notify(&kept, ACE_Event_Handler::EXCEPT_MASK));
    ASSERT_EQ(0, reactor.notify(&gone, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(2, reactor.purge_pending_notifications(&gone, ACE_Event_Handler::ALL_EVENTS_MASK));
    ASSERT_TRUE(pumpUntil(reactor, [&] { return kept.count("exc:") == 1; }));
    for (int i = 0; i < 3; ++i) {
        ACE_Time_Value wait = ms(10);
        reactor.handle_events(&wait);
    }
    EXPECT_TRUE(gone.log().empty());
}

TEST_F(NvrReactorTest, CrossThreadNotifyWakesABlockedLoop) {
    Probe h;
    std::atomic<int> result{-2};
    std::thread loop([&] {
        ACE_Time_Value limit(10, 0);
        result = reactor.handle_events(&limit);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(0, reactor.notify(&h, ACE_Event_Handler::EXCEPT_MASK));
    loop.join();
    EXPECT_EQ(1, result.load());
    EXPECT_EQ(1u, h.count("exc:"));
}

TEST_F(NvrReactorTest, ScheduleFromAnotherThreadShortensTheWait) {
    Probe h;
    std::atomic<bool> stop{false};
    std::thread loop([&] {
        while (!stop) {
            ACE_Time_Value limit(10, 0);  // only a wake-up ends it early
            reactor.handle_events(&limit);
        }
    });
    ASSERT_NE(-1, reactor.schedule_timer(&h, nullptr, ms(5)));
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (h.count("timer:") == 0 && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(1u, h.count("timer:"));
    stop = true;
    reactor.WakeUpTimer();
    loop.join();
}

TEST(NvrReactorClose, ClosedReactorRefusesWorkAndSecondCloseIsZero) {
    NVR_Reactor r(new RdlReactor, true);
    Probe h;
    EXPECT_EQ(0, r.close());
    EXPECT_EQ(-1, r.GetEpollFd());
    EXPECT_EQ(0, r.close());
    EXPECT_EQ(-1, r.handle_events(nullptr));
    EXPECT_EQ(-1, r.schedule_timer(&h, nullptr, ms(1)));
    EXPECT_EQ(1, r.notify(&h, ACE_Event_Handler::EXCEPT_MASK));
    EXPECT_EQ(0, r.cancel_timer(1L));
    EXPECT_EQ(0, r.purge_pending_notifications(&h));
}

TEST(NvrReactorNotify, ChannelWithoutReactorPostsNothing) {
    NVR_Reactor_Notify n;
    Probe h;
    EXPECT_EQ(0, n.openEx(nullptr, nullptr, 1));
    EXPECT_EQ(0, n.notify(&h, ACE_Event_Handler::EXCEPT_MASK));
    EXPECT_EQ(-1, n.openEx(nullptr, nullptr, 0));
    EXPECT_EQ(-1, n.open(nullptr, nullptr, 0));
    EXPECT_EQ(0, n.open(nullptr, nullptr, 1));
    n.max_notify_iterations(0);
    EXPECT_EQ(1, n.max_notify_iterations());
    EXPECT_EQ(-1, n.is_dispatchable(*std::make_unique<ACE_Notification_Buffer>()));
}

TEST(NvrReactorBase, BasePointerOperationsReachTheStub) {
    NVR_Reactor r(new RdlReactor, true);
    SocketPair sp;
    Probe h(sp.a);
    ACE_Reactor* base = &r;
    EXPECT_EQ(0, base->register_handler(&h, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(1u, r.GetHandlerCount());
    EXPECT_TRUE(base->initialized());
    r.close();
}

}  // namespace
