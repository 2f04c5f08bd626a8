#include "core_test_support.h"

using namespace coretest;

namespace {

class ThreadMgrTest : public CoreTest {};

// Tells when it is destroyed.
class WatchedThread : public BP::CThread {
public:
    explicit WatchedThread(bool& destroyed) : m_destroyed(destroyed) {}
    ~WatchedThread() override { m_destroyed = true; }

private:
    bool& m_destroyed;
};

TEST_F(ThreadMgrTest, AddFindAndRefuse) {
    BP::CThreadMgr& mgr = BP::CThreadMgr::instance();
    BP::CThread* a = StartThread("alpha", {});
    BP::CThread* b = StartThread("beta", {});
    EXPECT_EQ(1, mgr.AddThread(nullptr));
    EXPECT_EQ(1, mgr.AddThread(a));  // id present already
    EXPECT_EQ(a, mgr.GetThread(a->GetThreadID()));
    EXPECT_EQ(b, mgr.GetThreadByName("beta"));
    EXPECT_EQ(nullptr, mgr.GetThreadByName("gamma"));
    EXPECT_EQ(nullptr, mgr.GetThread(12345));
    EXPECT_EQ(2u, mgr.GetThreadMap()->size());
    unsigned payload = 99;
    EXPECT_EQ(1, mgr.GetPayLoad(12345, payload));
    EXPECT_EQ(0u, payload);
    EXPECT_EQ(0, mgr.GetPayLoad(a->GetThreadID(), payload));
}

TEST_F(ThreadMgrTest, RefusesOnlyOnceMoreThanTheLimitArePresentAndChecksTheIdFirst) {
    BP::CThreadMgr& mgr = BP::CThreadMgr::instance();
    const unsigned limit = BP::CThreadMgr::MAX_THREAD_NUM;
    BP::CThread* first = StartThread("first", {});
    // The rest of the limit is taken by stand-ins under ids no real thread has.
    BP::CThread standIn;
    BP::CThreadMgr::ThreadMap* map = mgr.GetThreadMap();
    for (unsigned long id = 1; map->size() < limit; ++id) {
        map->insert(std::make_pair(id, &standIn));
    }
    StartThread("at-limit", {});  // the limit present: still added
    ASSERT_EQ(limit + 1, map->size());

    BP::CThread* beyond = new BP::CThread();
    ASSERT_EQ(0, beyond->open("beyond", true));
    CaptureLog& log = Capture();
    EXPECT_EQ(1, mgr.AddThread(beyond));  // one more present: refused
    EXPECT_EQ(1, log.Count("Exceed default protected queue max size"));
    EXPECT_EQ(1, mgr.AddThread(first));  // an id present is reported as such, full or not
    EXPECT_EQ(1, log.Count("Exceed default protected queue max size")) << log.All();
    EXPECT_EQ(1, log.Count("add thread")) << log.All();
    beyond->close();
    delete beyond;

    for (auto it = map->begin(); it != map->end();) {
        it = it->second == &standIn ? map->erase(it) : std::next(it);
    }
}

TEST_F(ThreadMgrTest, SameNameGivesSmallerId) {
    BP::CThread* a = StartThread("twin", {});
    BP::CThread* b = StartThread("twin", {});
    BP::CThread* smaller = a->GetThreadID() < b->GetThreadID() ? a : b;
    EXPECT_EQ(smaller, BP::CThreadMgr::instance().GetThreadByName("twin"));
}

TEST_F(ThreadMgrTest, NotifyUnknownThreadLeavesCommandWithCaller) {
    RecordingService* service = new RecordingService(1);
    BP::CThread* thread = StartThread("worker", {service});
    BP::CCmd* cmd = MakeCmd(0x0101, 1);
    EXPECT_EQ(1, BP::CThreadMgr::instance().Notify(424242, cmd));
    EXPECT_EQ(1, BP::CThreadMgr::instance().Notify(thread->GetThreadID(), nullptr));
    EXPECT_EQ(1, BP::CThreadMgr::instance().NotifyEx(thread->GetThreadID(), cmd, 0));
    // Still ours: hand it to the right thread now.
    EXPECT_EQ(0, BP::CThreadMgr::instance().Notify(thread->GetThreadID(), cmd));
    EXPECT_TRUE(service->WaitFor(1));
}

TEST_F(ThreadMgrTest, DelThreadForgetsCloseDeletes) {
    bool firstGone = false;
    bool secondGone = false;
    WatchedThread* first = new WatchedThread(firstGone);
    ASSERT_EQ(0, first->open("first", true));
    ASSERT_EQ(0, BP::CThreadMgr::instance().AddThread(first));
    WatchedThread* second = new WatchedThread(secondGone);
    ASSERT_EQ(0, second->open("second", true));
    ASSERT_EQ(0, BP::CThreadMgr::instance().AddThread(second));

    EXPECT_EQ(0, BP::CThreadMgr::instance().DelThread(first->GetThreadID()));
    EXPECT_EQ(1, BP::CThreadMgr::instance().DelThread(first->GetThreadID()));
    EXPECT_FALSE(firstGone);
    BP::CThreadMgr::instance().close();
    EXPECT_TRUE(secondGone);
    EXPECT_FALSE(firstGone);
    EXPECT_TRUE(BP::CThreadMgr::instance().GetThreadMap()->empty());
    first->close();
    delete first;
    EXPECT_TRUE(firstGone);
}

TEST_F(ThreadMgrTest, CloseWaitsForThreadThatStillDispatches) {
    // A thread that, while being closed, still hands a command to another
    // thread through the manager must not block the shutdown.
    RecordingService* sink = new RecordingService(2);
    BP::CThread* target = StartThread("target", {sink});
    RecordingService* relay = new RecordingService(1);
    std::atomic<bool> entered{false};
    relay->SetHook([&](BP::CCmd&) {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        BP::CCmd* onward = MakeCmd(0x0102, 2);
        if (BP::CThreadMgr::instance().Notify(target->GetThreadID(), onward) != 0) {
            delete onward;  // the target is already gone
        }
    });
    BP::CThread* relayThread = StartThread("relay", {relay});
    ASSERT_EQ(0, relayThread->Notify(MakeCmd(0x0101, 1)));
    ASSERT_TRUE(Eventually([&] { return entered.load(); }));
    BP::CThreadMgr::instance().close();
    EXPECT_TRUE(BP::CThreadMgr::instance().GetThreadMap()->empty());
}

TEST_F(ThreadMgrTest, ElementTypesBindRoundRobin) {
    CNetElemenThreadMgr& elems = CNetElemenThreadMgr::instance();
    ManualThread a;
    ManualThread b;
    BP::CThread* got = nullptr;
    EXPECT_EQ(-1, elems.addNetElemType(5, got));  // no thread known
    EXPECT_EQ(-1, elems.addToMap(1, nullptr));
    ASSERT_EQ(0, elems.addToMap(10, &a));
    ASSERT_EQ(0, elems.addToMap(20, &b));
    ASSERT_EQ(0, elems.addToMap(10, &b));  // keeps its first thread
    EXPECT_EQ(&a, elems.getFromMap(10));

    struct Case {
        int type;
        BP::CThread* expected;
    };
    const Case cases[] = {{5, &a}, {7, &b}, {30, &a}, {7, &b}, {10, &a}};
    for (const Case& c : cases) {
        ASSERT_EQ(0, elems.addNetElemType(c.type, got)) << c.type;
        EXPECT_EQ(c.expected, got) << c.type;
        EXPECT_EQ(c.expected, elems.getFromMap(c.type)) << c.type;
    }
    EXPECT_EQ(nullptr, elems.getFromMap(99));
    elems.Close();
    EXPECT_EQ(nullptr, elems.getFromMap(10));
    EXPECT_FALSE(elems.GetMultiLinkConfig());
}

TEST_F(ThreadMgrTest, ForgottenThreadLeavesEveryTypeAndTheRoundRobinGoesOn) {
    CNetElemenThreadMgr& elems = CNetElemenThreadMgr::instance();
    ManualThread a;
    ManualThread b;
    ManualThread c;
    ASSERT_EQ(0, elems.addToMap(10, &a));
    ASSERT_EQ(0, elems.addToMap(20, &b));
    ASSERT_EQ(0, elems.addToMap(30, &c));
    BP::CThread* got = nullptr;
    ASSERT_EQ(0, elems.addNetElemType(15, got));  // cursor on 10 (a)
    ASSERT_EQ(&a, got);
    ASSERT_EQ(0, elems.addNetElemType(16, got));  // cursor on 15 (a)
    ASSERT_EQ(&a, got);

    elems.Forget(&a);  // 10, 15 and 16 go; the cursor stays before them
    for (int type : {10, 15, 16}) {
        EXPECT_EQ(nullptr, elems.getFromMap(type)) << type;
    }
    unsigned long id = 0;
    EXPECT_EQ(-1, elems.getThreadIdFromMap(10, id));
    ASSERT_EQ(0, elems.getThreadIdFromMap(20, id));
    EXPECT_EQ(static_cast<unsigned long>(b.GetThreadID()), id);
    ASSERT_EQ(0, elems.addNetElemType(40, got));  // wraps to the first entry
    EXPECT_EQ(&b, got);
    ASSERT_EQ(0, elems.addNetElemType(50, got));
    EXPECT_EQ(&c, got);
    EXPECT_EQ(-1, elems.NotifyBound(10, nullptr));
    elems.Close();
}

TEST_F(ThreadMgrTest, CloseUnbindsEachThreadBeforeDeletingIt) {
    BP::CThread* commu = new BP::CThread();
    commu->SetIsCommuThread(true);
    ASSERT_EQ(0, commu->open("commu", true));
    ASSERT_EQ(0, BP::CThreadMgr::instance().AddThread(commu));
    ASSERT_EQ(0, CNetElemenThreadMgr::instance().addToMap(10105, commu));
    BP::CThreadMgr::instance().close();
    EXPECT_EQ(nullptr, CNetElemenThreadMgr::instance().getFromMap(10105));
}

}  // namespace
