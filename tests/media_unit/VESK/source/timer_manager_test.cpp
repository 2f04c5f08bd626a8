// The timer manager: call-back arguments, one-shot and periodic timers,
// the free list as a cache, refused arguments.
#include "TimerManager.h"

#include <ace/Reactor.h>
#include <ace/Select_Reactor.h>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Seen {
    std::atomic<int> calls{0};
    int eventId = 0;
    long timerId = 0;
    int dummy = 0;
};

void Record(void* arg, int eventId, long timerId, int dummy) {
    Seen* s = static_cast<Seen*>(arg);
    s->eventId = eventId;
    s->timerId = timerId;
    s->dummy = dummy;
    ++s->calls;
}

class TimerManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_thread = std::thread([this] {
            m_reactor.owner(ACE_Thread::self());
            m_reactor.run_reactor_event_loop();
        });
    }
    void TearDown() override {
        m_reactor.end_reactor_event_loop();
        m_thread.join();
    }
    ACE_Reactor m_reactor{new ACE_Select_Reactor(), true};
    std::thread m_thread;
};

TEST_F(TimerManagerTest, OneShotAndPeriodicTimersCallBackWithTheirValues) {
    CGE_Timer_Manager mgr(2);
    EXPECT_FALSE(mgr.init(nullptr));
    ASSERT_TRUE(mgr.init(&m_reactor));
    EXPECT_FALSE(mgr.init(&m_reactor));
    EXPECT_EQ(2u, mgr.free_count());

    Seen once;
    const long id = mgr.alloc_timer(&once, &Record, 7, ACE_Time_Value(0, 10000), ACE_Time_Value::zero, 9);
    ASSERT_GE(id, 0);
    for (int i = 0; i < 200 && once.calls == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(1, once.calls.load());
    EXPECT_EQ(7, once.eventId);
    EXPECT_EQ(id, once.timerId);
    EXPECT_EQ(9, once.dummy);
    EXPECT_EQ(0, mgr.free_timer(id));  // fired already: still recycled
    EXPECT_EQ(2u, mgr.free_count());

    Seen periodic;
    const long p = mgr.alloc_timer(&periodic, &Record, 1, ACE_Time_Value(0, 5000), ACE_Time_Value(0, 5000), 0);
    for (int i = 0; i < 400 && periodic.calls < 3; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GE(periodic.calls.load(), 3);
    EXPECT_EQ(0, mgr.reset_timer_interval(p, ACE_Time_Value::zero));
    EXPECT_EQ(0, mgr.free_timer(p));

    // More timers than cached objects: new ones are made, the cache keeps its size.
    Seen many;
    long ids[3];
    for (long& t : ids) t = mgr.alloc_timer(&many, &Record, 0, ACE_Time_Value(60), ACE_Time_Value::zero, 0);
    EXPECT_EQ(0u, mgr.free_count());
    for (long t : ids) EXPECT_EQ(0, mgr.free_timer(t));
    EXPECT_EQ(2u, mgr.free_count());
    EXPECT_EQ(-1, mgr.alloc_timer(nullptr, &Record, 0, ACE_Time_Value(1), ACE_Time_Value::zero, 0));
    EXPECT_EQ(2u, mgr.free_count());
    mgr.release();
}

}  // namespace
