// Flow-controlled queue: limits, rate windows, age limit, alarms, statistics
// and shutdown, measured over an injected clock.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "VuzQfc.h"
#include "gwio_test_util.h"

using gwio_test::CaptureLog;
using gwio_test::waitFor;

namespace {

void* item(intptr_t id) { return reinterpret_cast<void*>(id); }
intptr_t id(void* p) { return reinterpret_cast<intptr_t>(p); }

// Records processing and release; can hold the worker inside the first item.
class TestQueue : public CQueueFlowControl {
public:
    TestQueue() : CQueueFlowControl("TestQ", "TestProto") {}
    ~TestQueue() override { Fini(); }

    int QFC_MsgProc(void* p) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_processed.push_back(id(p));
        if (m_holdFirst && !m_released) {
            m_holding = true;
            m_cv.notify_all();
            m_cv.wait(lock, [this] { return m_released; });
        }
        return m_procResult;
    }
    void QFC_MsgFree(void* p) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_freed.push_back(id(p));
    }

    void holdFirst() { m_holdFirst = true; }
    bool waitHolding() {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(10), [this] { return m_holding; });
    }
    void release() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_released = true;
        m_cv.notify_all();
    }
    std::vector<intptr_t> processed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_processed;
    }
    std::vector<intptr_t> freed() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_freed;
    }

    // Limits and counters for inspection.
    ACE_UINT32 threadNum() const { return m_ThreadNum; }
    ACE_Time_Value timeOut() const { return m_ulMsgTimeOutMs; }
    ACE_UINT32 maxCount() const { return m_ulMaxMsgCnt; }
    ACE_UINT32 maxRate() const { return m_ulMaxRateCnt; }
    ACE_UINT32 interval() const { return m_ulMaxIntervalSec; }
    ACE_UINT32 rateDiscards() { return locked(m_ulReachRatelimitDiscardCnt); }
    ACE_UINT32 fullRejects() { return locked(m_ulRejectQueFullCnt); }
    ACE_UINT32 timeOuts() { return locked(m_ulProcTimeOutCnt); }
    ACE_UINT32 successes() { return locked(m_ulProcSuccedCnt); }
    bool working() const { return m_work_b; }

    int m_procResult = 0;

private:
    ACE_UINT32 locked(const ACE_UINT32& v) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> g(m_post_to_app_mutex);
        return v;
    }
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_holdFirst = false;
    bool m_holding = false;
    bool m_released = false;
    std::vector<intptr_t> m_processed;
    std::vector<intptr_t> m_freed;
};

class FakeTimers : public IQfcTimerSource {
public:
    long RegistTimer(ACE_Event_Handler* h, const void* arg, const ACE_Time_Value& delay,
                     const ACE_Time_Value& interval) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_fail) return -1;
        handler = h;
        this->arg = arg;
        this->delay = delay;
        this->interval = interval;
        ++registered;
        return ++m_nextId;
    }
    int UnRegistTimer(long timer_id, int dont_call) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        cancelled.push_back(timer_id);
        dontCall = dont_call;
        return 0;
    }
    // Runs one timer tick as the reactor would.
    int tick() { return handler->handle_timeout(ACE_Time_Value::zero, arg); }

    ACE_Event_Handler* handler = nullptr;
    const void* arg = nullptr;
    ACE_Time_Value delay, interval;
    int registered = 0;
    std::vector<long> cancelled;
    int dontCall = -1;
    bool m_fail = false;

private:
    std::mutex m_mutex;
    long m_nextId = 100;
};

class FakeSink : public IQfcAlarmSink {
public:
    void OnFluxControlWarn(std::string& proto, std::string& que, std::string& reason) override {
        add("warn|" + proto + "|" + que + "|" + reason);
    }
    void OnFluxControlResume(std::string& proto, std::string& que, std::string& reason) override {
        add("resume|" + proto + "|" + que + "|" + reason);
    }
    std::vector<std::string> events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }

private:
    void add(const std::string& e) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(e);
    }
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

class QfcTest : public ::testing::Test {
protected:
    QfcTest() {
        CQueueFlowControl::SetTimerSource(&timers);
        CQueueFlowControl::SetAlarmSink(&sink);
        queue.SetClock([this] { return ACE_Time_Value(clock.load(), 0); });
    }
    ~QfcTest() override {
        queue.Fini();
        CQueueFlowControl::SetTimerSource(nullptr);
        CQueueFlowControl::SetAlarmSink(nullptr);
    }
    std::atomic<long> clock{1000000};
    FakeTimers timers;
    FakeSink sink;
    TestQueue queue;
};

const std::string kWarn = "warn|TestProto|TestQ|";
const std::string kResume = "resume|TestProto|TestQ|";

TEST_F(QfcTest, DefaultsAndSetters) {
    EXPECT_EQ(1024u, queue.maxCount());
    EXPECT_EQ(ACE_Time_Value(2, 0), queue.timeOut());
    EXPECT_EQ(4294967295u, queue.maxRate());
    EXPECT_EQ(1u, queue.threadNum());
    EXPECT_EQ(60u, queue.interval());

    struct {
        ACE_UINT32 in, out;
    } threads[] = {{0, 0}, {5, 5}, {32, 32}, {33, 32}, {100, 32}};
    for (const auto& c : threads) {
        queue.SetMaxMsgProcThreadNum(c.in);
        EXPECT_EQ(c.out, queue.threadNum()) << c.in;
    }
    struct {
        ACE_UINT32 ms;
        ACE_Time_Value tv;
    } timeouts[] = {{1500, ACE_Time_Value(1, 500000)}, {999, ACE_Time_Value(0, 999000)}, {0, ACE_Time_Value::zero}};
    for (const auto& c : timeouts) {
        queue.SetMaxTimeOutSec(c.ms);
        EXPECT_EQ(c.tv, queue.timeOut()) << c.ms;
    }
}

TEST_F(QfcTest, RateWindowsOverControlledSeconds) {
    ASSERT_TRUE(queue.initAllMaxValue(1024, 1000000, 3, 1, 60));
    struct Step {
        long second;
        int expected;
    } steps[] = {
        {0, 0},   {0, 0}, {0, 0}, {0, 1},  // a window opens and takes 3 in all
        {1, 1},                            // the next second still belongs to it
        {2, 0},   {2, 0}, {3, 0}, {3, 1},  // more than one second later: a new window
        {-50, 0},                          // the clock stepped back: a new window
    };
    const long base = clock;
    intptr_t next = 1;
    int refused = 0;
    for (const auto& s : steps) {
        clock = base + s.second;
        EXPECT_EQ(s.expected, queue.enqueue_tail(item(next))) << "second " << s.second;
        refused += s.expected;
        ++next;
    }
    EXPECT_EQ((ACE_UINT32)refused, queue.rateDiscards());
    // One report for the whole run of refusals.
    EXPECT_EQ(std::vector<std::string>{kWarn + "speed limit exceeded"}, sink.events());
    ASSERT_TRUE(waitFor([&] { return queue.freed().size() == sizeof(steps) / sizeof(steps[0]) - (size_t)refused; }));
}

TEST_F(QfcTest, ReleasesAtTheConfiguredRate) {
    ASSERT_TRUE(queue.initAllMaxValue(1024, 1000000, 5, 4, 60));
    intptr_t next = 1;
    int accepted = 0;
    for (int window = 0; window < 4; ++window) {
        int acceptedHere = 0;
        for (int i = 0; i < 20; ++i) {
            if (queue.enqueue_tail(item(next++)) == 0) ++acceptedHere;
        }
        EXPECT_EQ(5, acceptedHere) << "window " << window;
        accepted += acceptedHere;
        clock += 2;
    }
    ASSERT_TRUE(waitFor([&] { return queue.freed().size() == (size_t)accepted; }));
    EXPECT_EQ((size_t)accepted, queue.processed().size());
    EXPECT_EQ(60u, queue.rateDiscards());
    // Each accepted item was processed and freed exactly once.
    std::map<intptr_t, int> seen;
    for (intptr_t v : queue.freed()) ++seen[v];
    for (const auto& kv : seen) EXPECT_EQ(1, kv.second) << kv.first;
}

TEST_F(QfcTest, FullQueueRefusesAndRaisesOneAlarm) {
    queue.holdFirst();
    ASSERT_TRUE(queue.initAllMaxValue(2, 1000000, 4294967295u, 1, 60));
    ASSERT_EQ(0, queue.enqueue_tail(item(1)));
    ASSERT_TRUE(queue.waitHolding());
    EXPECT_EQ(0, queue.enqueue_tail(item(2)));
    EXPECT_EQ(0, queue.enqueue_tail(item(3)));
    EXPECT_EQ(1, queue.enqueue_tail(item(4)));
    EXPECT_EQ(1, queue.enqueue_tail(item(5)));
    EXPECT_EQ(2u, queue.fullRejects());
    EXPECT_EQ(2u, queue.GetQueuedCount());
    EXPECT_EQ(std::vector<std::string>{kWarn + "queue full"}, sink.events());
    queue.release();
    ASSERT_TRUE(waitFor([&] { return queue.freed().size() == 3; }));
    EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), queue.processed());
}

TEST_F(QfcTest, ItemOlderThanTheTimeOutIsFreedWithoutProcessing) {
    struct Case {
        long wait;
        bool processed;
    } cases[] = {{2, true}, {3, false}};
    for (const auto& c : cases) {
        TestQueue q;
        q.SetClock([this] { return ACE_Time_Value(clock.load(), 0); });
        q.holdFirst();
        ASSERT_TRUE(q.initAllMaxValue(16, 2000, 4294967295u, 1, 60));
        ASSERT_EQ(0, q.enqueue_tail(item(1)));
        ASSERT_TRUE(q.waitHolding());
        const long queuedAt = clock;
        ASSERT_EQ(0, q.enqueue_tail(item(2)));
        clock = queuedAt + c.wait;
        q.release();
        ASSERT_TRUE(waitFor([&] { return q.freed().size() == 2; })) << "wait " << c.wait;
        const auto processed = q.processed();
        EXPECT_EQ(c.processed ? 2u : 1u, processed.size()) << "wait " << c.wait;
        EXPECT_TRUE(waitFor([&] { return q.successes() == (c.processed ? 2u : 1u); })) << "wait " << c.wait;
        if (!c.processed) {
            ASSERT_TRUE(waitFor([&] { return q.timeOuts() == 1u; }));
        }
        q.Fini();
        clock = queuedAt;
    }
    // Only the late item raised the age alarm.
    EXPECT_EQ(std::vector<std::string>{kWarn + "over time"}, sink.events());
}

TEST_F(QfcTest, InitRegistersOneTimerAndStartsOnce) {
    ASSERT_TRUE(queue.initAllMaxValue(8, 2000, 10, 3, 60));
    EXPECT_TRUE(queue.Init());
    EXPECT_EQ(1, timers.registered);
    EXPECT_EQ(ACE_Time_Value::zero, timers.delay);
    EXPECT_EQ(ACE_Time_Value(30, 0), timers.interval);
    EXPECT_EQ(&queue, timers.arg);
    EXPECT_EQ(3u, (unsigned)queue.thr_count());

    queue.Fini();
    EXPECT_EQ(0u, (unsigned)queue.thr_count());
    EXPECT_EQ(std::vector<long>{101}, timers.cancelled);
    EXPECT_EQ(1, timers.dontCall);
    EXPECT_FALSE(queue.working());

    // A stopped queue can start again.
    ASSERT_TRUE(queue.Init());
    EXPECT_EQ(2, timers.registered);
    ASSERT_EQ(0, queue.enqueue_tail(item(7)));
    ASSERT_TRUE(waitFor([&] { return queue.freed().size() == 1; }));
}

TEST_F(QfcTest, InitFailsWithoutTimerOrWorkers) {
    timers.m_fail = true;
    EXPECT_FALSE(queue.Init());
    EXPECT_FALSE(queue.working());
    EXPECT_EQ(0u, (unsigned)queue.thr_count());
    timers.m_fail = false;
    queue.SetMaxMsgProcThreadNum(0);
    EXPECT_FALSE(queue.Init());
    EXPECT_EQ(0, timers.registered);
}

TEST_F(QfcTest, FiniFreesEveryQueuedItemOnceAndWaitsForWorkers) {
    queue.holdFirst();
    ASSERT_TRUE(queue.initAllMaxValue(16, 1000000, 4294967295u, 1, 60));
    ASSERT_EQ(0, queue.enqueue_tail(item(1)));
    ASSERT_TRUE(queue.waitHolding());
    ASSERT_EQ(0, queue.enqueue_tail(item(2)));
    ASSERT_EQ(0, queue.enqueue_tail(nullptr));
    ASSERT_EQ(0, queue.enqueue_tail(item(3)));

    std::atomic<bool> done{false};
    std::thread stopper([&] {
        queue.Fini();
        done = true;
    });
    // Queued items are released at once; the busy worker is waited for.
    ASSERT_TRUE(waitFor([&] { return queue.freed().size() == 2; }));
    EXPECT_EQ((std::vector<intptr_t>{2, 3}), queue.freed());
    EXPECT_FALSE(done.load());
    queue.release();
    stopper.join();
    EXPECT_EQ((std::vector<intptr_t>{2, 3, 1}), queue.freed());
    EXPECT_EQ(std::vector<intptr_t>{1}, queue.processed());
    EXPECT_EQ(0u, queue.GetQueuedCount());
    EXPECT_EQ(0u, (unsigned)queue.thr_count());
}

TEST_F(QfcTest, AlarmClearsAtTheFirstTickAfterTheQuietInterval) {
    ASSERT_TRUE(queue.initAllMaxValue(1024, 1000000, 0, 1, 60));
    const long t0 = clock;
    ASSERT_EQ(0, queue.enqueue_tail(item(1)));  // opens the window
    ASSERT_EQ(1, queue.enqueue_tail(item(2)));  // raises "speed limit exceeded"
    clock = t0 + 30;
    ASSERT_EQ(0, queue.enqueue_tail(item(3)));  // new window
    ASSERT_EQ(1, queue.enqueue_tail(item(4)));  // refreshes the alarm time only
    struct Tick {
        long at;
        size_t events;
    } ticks[] = {{60, 1}, {89, 1}, {90, 2}, {200, 2}};
    for (const auto& t : ticks) {
        clock = t0 + t.at;
        EXPECT_EQ(0, timers.tick());
        EXPECT_EQ(t.events, sink.events().size()) << "tick at +" << t.at;
    }
    EXPECT_EQ((std::vector<std::string>{kWarn + "speed limit exceeded", kResume + "speed limit exceeded"}),
              sink.events());
    // Raised again after clearing: a new report.
    EXPECT_EQ(0, queue.enqueue_tail(item(5)));
    EXPECT_EQ(1, queue.enqueue_tail(item(6)));
    EXPECT_EQ(3u, sink.events().size());
}

TEST_F(QfcTest, TimerTickWithoutQueueFails) {
    CQfcAlarmTimer timer;
    EXPECT_EQ(-1, timer.handle_timeout(ACE_Time_Value::zero, nullptr));
}

TEST_F(QfcTest, LateTickAfterFiniTouchesNothing) {
    ASSERT_TRUE(queue.initAllMaxValue(1024, 1000000, 0, 1, 0));
    ASSERT_EQ(0, queue.enqueue_tail(item(1)));
    ASSERT_EQ(1, queue.enqueue_tail(item(2)));
    ASSERT_EQ(1u, sink.events().size());
    queue.Fini();
    clock += 100;
    EXPECT_EQ(0, timers.tick());
    EXPECT_EQ(1u, sink.events().size());
}

TEST_F(QfcTest, StatisticsLineOnlyForPeriodsWithOffers) {
    CaptureLog& log = CaptureLog::capture();
    const std::string title = "Flow control message statistics in this period.";
    queue.holdFirst();
    ASSERT_TRUE(queue.initAllMaxValue(1, 1000000, 3, 1, 60));
    EXPECT_EQ(0, timers.tick());
    EXPECT_EQ(0u, log.count(title));

    ASSERT_EQ(0, queue.enqueue_tail(item(1)));
    ASSERT_TRUE(queue.waitHolding());
    ASSERT_EQ(0, queue.enqueue_tail(item(2)));
    ASSERT_EQ(1, queue.enqueue_tail(item(3)));  // full
    ASSERT_EQ(1, queue.enqueue_tail(item(4)));  // over the rate
    EXPECT_EQ(0, timers.tick());
    ASSERT_EQ(1u, log.count(title));
    EXPECT_NE(std::string::npos,
              log.find(title).find("[QueName: TestQ , Protocal :TestProto] Recieve total message : 4, discard: exceed "
                                   "rate limit : 1, queue full : 1, process timeout : 0, process succeed : 0."))
        << log.find(title);

    // Processing alone does not make a line.
    queue.release();
    ASSERT_TRUE(waitFor([&] { return queue.successes() == 2u; }));
    EXPECT_EQ(0, timers.tick());
    EXPECT_EQ(1u, log.count(title));
}

TEST(QfcSharedReactor, StartsOnTheGatewaySharedReactor) {
    TestQueue q;
    ASSERT_TRUE(q.initAllMaxValue(4, 2000, 100, 2, 60));
    ASSERT_EQ(0, q.enqueue_tail(item(9)));
    ASSERT_TRUE(waitFor([&] { return q.freed().size() == 1; }));
    q.Fini();
    EXPECT_EQ(0u, (unsigned)q.thr_count());
}

}  // namespace
