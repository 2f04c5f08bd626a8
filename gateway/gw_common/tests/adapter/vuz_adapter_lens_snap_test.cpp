// Snapshot request queue of the channel base: five waiting requests at most,
// stale and future requests dropped, failures followed at once, the thread
// started by the first request and ended with the channel.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "test_adapter_objects.h"

namespace {

uint64_t NowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

PU_SNAP_CONF_REQ Request(uint32_t n, int64_t ageMs = 0) {
    PU_SNAP_CONF_REQ r;
    memset(&r, 0, sizeof(r));
    r.nSnapNum = n;
    r.timeStamp = static_cast<uint64_t>(static_cast<int64_t>(NowMs()) - ageMs);
    return r;
}

MainDeviceInfo Info() {
    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strcpy(info.szIP, "10.0.0.9");
    return info;
}

// A channel whose snapshots wait until the test opens the gate; it records
// the requests it served and fails those with nSnapNum 99.
class GateLens : public adapter_test::TestLens {
public:
    GateLens(CAdapterDevBase& dev) : TestLens("cam", 1, dev) {}
    ~GateLens() override {
        if (m_snapQueueMutex != nullptr) {
            // Ask the thread to end before the running snapshot returns, so
            // that no waiting request is taken afterwards.
            m_snapQueueMutex->acquire();
            m_snapQueueExit = true;
            m_snapQueueMutex->release();
        }
        Open();
        StopSnapQueueThread();  // before this object's part is gone
        if (servedOut != nullptr) *servedOut = served;
    }
    int VcuSnapShotReqInfo(const PU_SNAP_CONF_REQ& req) override {
        std::unique_lock<std::mutex> lock(m);
        ++entered;
        cv.notify_all();
        cv.wait(lock, [&] { return open; });
        const auto snapNum = req.nSnapNum;  // a copy: the record is packed
        served.push_back(snapNum);
        cv.notify_all();
        return req.nSnapNum == 99 ? 1 : 0;
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m);
        open = true;
        cv.notify_all();
    }
    bool WaitEntered(int n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return entered >= n; });
    }
    bool WaitServed(size_t n) {
        std::unique_lock<std::mutex> lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return served.size() >= n; });
    }
    bool HasThread() const { return m_snapQueueThreadHandle != 0; }

    std::mutex m;
    std::condition_variable cv;
    bool open = false;
    int entered = 0;
    std::vector<uint32_t> served;
    std::vector<uint32_t>* servedOut = nullptr;
};

class SnapQueueTest : public ::testing::Test {
protected:
    void SetUp() override { VuzConfigMgr()->SetConfValue("EveryIPC_CapInterval", "0"); }
    void TearDown() override { VuzConfigMgr()->ClearConfValues(); }
};

}  // namespace

TEST_F(SnapQueueTest, FiveWaitAtMostAndOrderIsKept) {
    adapter_test::TestDev dev(Info());
    GateLens lens(dev);
    EXPECT_FALSE(lens.HasThread());
    ASSERT_EQ(0, lens.EnqueueSnapRequest(Request(1)));
    EXPECT_TRUE(lens.HasThread());
    ASSERT_TRUE(lens.WaitEntered(1));  // the thread is busy with request 1
    for (uint32_t n = 2; n <= 6; ++n) EXPECT_EQ(0, lens.EnqueueSnapRequest(Request(n))) << n;
    EXPECT_EQ(KEP_VUZ_GET_SNAP_SHOT_ERROR, lens.EnqueueSnapRequest(Request(7)));
    lens.Open();
    ASSERT_TRUE(lens.WaitServed(6));
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 4, 5, 6}), lens.served);
}

TEST_F(SnapQueueTest, StaleFutureAndFailedRequests) {
    adapter_test::TestDev dev(Info());
    GateLens lens(dev);
    lens.Open();
    struct Case {
        const char* name;
        int64_t ageMs;
        bool served;
    } cases[] = {
        {"fresh", 0, true}, {"900 ms old", 900, true}, {"1100 ms old", 1100, false}, {"in the future", -50, false}};
    for (const Case& c : cases) EXPECT_EQ(c.served, lens.OnCheckSnapShotRequest(Request(1, c.ageMs))) << c.name;

    ASSERT_EQ(0, lens.EnqueueSnapRequest(Request(99)));        // fails
    ASSERT_EQ(0, lens.EnqueueSnapRequest(Request(10, 5000)));  // dropped
    ASSERT_EQ(0, lens.EnqueueSnapRequest(Request(11)));        // served after the failure
    ASSERT_TRUE(lens.WaitServed(2));
    EXPECT_EQ((std::vector<uint32_t>{99, 11}), lens.served);
}

TEST_F(SnapQueueTest, DestroyingDiscardsWaitingRequests) {
    adapter_test::TestDev dev(Info());
    std::vector<uint32_t> served;
    {
        GateLens lens(dev);
        lens.servedOut = &served;
        ASSERT_EQ(0, lens.EnqueueSnapRequest(Request(1)));
        ASSERT_TRUE(lens.WaitEntered(1));
        for (uint32_t n = 2; n <= 4; ++n) ASSERT_EQ(0, lens.EnqueueSnapRequest(Request(n)));
    }
    // Request 1 finished; the three waiting ones were discarded.
    EXPECT_EQ((std::vector<uint32_t>{1}), served);
}

TEST_F(SnapQueueTest, PlainChannelWithoutRequestsHasNoThread) {
    adapter_test::TestDev dev(Info());
    adapter_test::TestLens lens("cam", 1, dev);
    (void)lens;  // destroyed without ever starting a thread
    adapter_test::TestLens used("cam", 2, dev);
    ASSERT_EQ(0, used.EnqueueSnapRequest(Request(1)));
    for (int i = 0; i < 1000 && used.snapshots.load() == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(1, used.snapshots.load());
}
