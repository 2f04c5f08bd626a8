#include "KepErrorCode.h"
#include "core_test_support.h"

using namespace coretest;

namespace {

class ThreadTest : public CoreTest {};

TEST_F(ThreadTest, QueuedCommandReachesItsServiceAndIsDeleted) {
    RecordingService* one = new RecordingService(1);
    RecordingService* two = new RecordingService(2);
    BP::CThread* thread = StartThread("worker", {one, two});
    const int base = LiveObjects();

    BP::CCmd* toTwo = MakeCmd(0x0101, 2, "T-two", "payload-2");
    toTwo->SetTraceID(0x03000007);
    ASSERT_EQ(0, thread->Notify(toTwo));
    ASSERT_EQ(0, thread->Notify(MakeCmd(0x0102, 1, "T-one", "payload-1")));
    ASSERT_EQ(0, thread->Notify(MakeCmd(0x0103, 99, "T-nobody")));  // no such service: dropped

    ASSERT_TRUE(two->WaitFor(1));
    ASSERT_TRUE(one->WaitFor(1));
    std::vector<Seen> seenTwo = two->Snapshot();
    EXPECT_EQ(0x0101u, seenTwo[0].reqId);
    EXPECT_EQ("payload-2", seenTwo[0].body);
    EXPECT_EQ(0x03000007u, seenTwo[0].threadTraceId);
    EXPECT_EQ(static_cast<unsigned long>(thread->GetThreadID()), seenTwo[0].handlerThread);
    EXPECT_EQ("T-one", one->Snapshot()[0].transId);
    EXPECT_TRUE(Eventually([&] { return thread->GetCmdCount() == 0 && LiveObjects() == base; }));
    EXPECT_EQ(1u, one->Count());
    EXPECT_EQ(1u, two->Count());
}

TEST_F(ThreadTest, NotifyNullAndProcessSyncCmd) {
    ManualThread thread;
    RecordingService* service = new RecordingService(5);
    thread.AddService(service);
    EXPECT_EQ(1, thread.Notify(nullptr));

    BP::CCmd cmd;
    cmd.SetServiceID(5);
    cmd.SetTraceID(77);
    EXPECT_EQ(0, thread.ProcessSyncCmd(cmd));
    EXPECT_EQ(77u, service->Snapshot()[0].threadTraceId);
    cmd.SetServiceID(6);
    EXPECT_EQ(1, thread.ProcessSyncCmd(cmd));
}

TEST_F(ThreadTest, ProcessCmdHandlesAtMost64PerRound) {
    ManualThread thread;
    RecordingService* service = new RecordingService(1);
    thread.AddService(service);
    for (int i = 0; i < 70; ++i) {
        ASSERT_EQ(0, thread.Notify(MakeCmd(0x0101, 1)));
    }
    EXPECT_EQ(64u, thread.ProcessCmd());
    EXPECT_EQ(6u, thread.GetCmdCount());
    EXPECT_EQ(6u, thread.ProcessCmd());
    EXPECT_EQ(0u, thread.ProcessCmd());
    EXPECT_EQ(70u, service->Count());
}

TEST_F(ThreadTest, StopDuringARoundLeavesTheRestQueuedInOrder) {
    ManualThread thread;
    RecordingService* service = new RecordingService(1);
    service->SetHook([&thread](BP::CCmd& cmd) {
        if (cmd.GetTransID() == "T2") {
            thread.close();  // the thread's own close: clears the running flag
        }
    });
    thread.AddService(service);
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(0, thread.Notify(MakeCmd(0x0101, 1, "T" + std::to_string(i))));
    }
    EXPECT_EQ(3u, thread.ProcessCmd());
    EXPECT_EQ(2u, thread.GetCmdCount());
    BP::CCmd* next = thread.GetQueueCmd();
    ASSERT_NE(nullptr, next);
    EXPECT_EQ("T3", next->GetTransID());
    delete next;
    // The last one is deleted with the thread.
}

TEST_F(ThreadTest, PayloadIsQueueLengthUnlessServicesReportOne) {
    ManualThread thread;
    RecordingService* service = new RecordingService(1, 0);
    thread.AddService(service);
    for (int i = 0; i < 3; ++i) {
        thread.Notify(MakeCmd(0x0101, 1));
    }
    EXPECT_EQ(3u, thread.GetThreadPayload());
    service->SetPayload(7);
    EXPECT_EQ(7u, thread.GetThreadPayload());
}

TEST_F(ThreadTest, WatchdogTimeout) {
    struct Case {
        unsigned timeout;
        int64_t updated;
        int64_t now;
        bool expected;
    };
    const Case cases[] = {
        {0, 100, 1000, false},  // watchdog off
        {10, 100, 110, false},  // exactly the time-out old
        {10, 100, 111, true},
        {10, 100, 50, false},  // clock behind the watchdog time
    };
    for (const Case& c : cases) {
        ManualThread thread;
        thread.setTimeout(c.timeout);
        thread.SetUpdateTime(c.updated);
        EXPECT_EQ(c.expected, thread.IsTimeout(c.now)) << c.timeout << " " << c.updated << " " << c.now;
    }
}

TEST_F(ThreadTest, DestructionDeletesQueuedCommands) {
    const int base = LiveObjects();
    ManualThread* thread = new ManualThread();
    thread->AddService(new RecordingService(1));
    thread->Notify(MakeCmd(0x0101, 1));
    thread->Notify(MakeCmd(0x0101, 1));
    delete thread;
    EXPECT_EQ(base, LiveObjects());
}

TEST_F(ThreadTest, CloseStopsSpawnedThread) {
    RecordingService* service = new RecordingService(1);
    BP::CThread* thread = new BP::CThread();
    thread->AddService(service);
    thread->SetIdleTime(1000);                               // the wake-up on close does not wait for the idle time
    ASSERT_EQ(0, thread->open("LogDbServiceThread", true));  // longer than a system thread name
    EXPECT_EQ("LogDbServiceThread", thread->GetThreadName());
    EXPECT_NE(0ul, static_cast<unsigned long>(thread->GetThreadID()));
    EXPECT_EQ(1, thread->open("again", true));  // one OS thread per object
    EXPECT_EQ("LogDbServiceThread", thread->GetThreadName());
    EXPECT_EQ(0, thread->close());
    EXPECT_FALSE(thread->IsRunning());
    delete thread;
}

// Flux control on a thread: a notice catcher plays the main control.
class FluxThreadTest : public CoreTest {
protected:
    void SetUp() override {
        m_notices = new RecordingService(0);
        m_main = new ManualThread();
        m_main->AddService(m_notices);
        ASSERT_EQ(0, m_main->open("main", false));
        BP::CThread::SetMainThread(m_main);
        ASSERT_EQ(0, BP::CThreadMgr::instance().AddThread(m_main));
        ASSERT_EQ(
            0, BP::CCapabilityMgr::instance().RegCapability(BP::BP_NOTICE_FLUX_CONTROL, 0, m_main->GetThreadID(), 0));
    }

    struct Notice {
        bool warn;
        unsigned level;
        std::string name;
    };
    // Notices that reached the main thread since the last call.
    std::vector<Notice> TakeNotices() {
        m_main->ProcessCmd();
        std::vector<Notice> out;
        std::vector<Seen> all = m_notices->Snapshot();
        for (size_t i = m_taken; i < all.size(); ++i) {
            const BP::fluxControlWarnInfo* info = reinterpret_cast<const BP::fluxControlWarnInfo*>(all[i].body.data());
            EXPECT_EQ(static_cast<unsigned>(BP::BP_NOTICE_FLUX_CONTROL), all[i].reqId);
            EXPECT_EQ(info->uiNameLength, std::strlen(info->pThreadName));
            out.push_back(Notice{info->bIsFluxControlWarn, info->uiLevel, info->pThreadName});
        }
        m_taken = all.size();
        return out;
    }

    RecordingService* m_notices = nullptr;
    ManualThread* m_main = nullptr;
    size_t m_taken = 0;
};

TEST_F(FluxThreadTest, RefusalWarnsOncePerLevelAndDrainResumes) {
    BP::CFluxControl& flux = BP::CFluxControl::Instance();
    flux.SetLevelOfMsg(0x0100, 2);
    flux.SetLimitOfLevel(2, 50);

    ManualThread worker;
    worker.SetThreadName("W1");
    worker.SetCmdQueueLength(10);
    worker.AddService(new RecordingService(1));
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(0, worker.Notify(MakeCmd(0x0100, 1)));
    }
    BP::CCmd* refused = MakeCmd(0x0100, 1);
    EXPECT_EQ(static_cast<int>(KEP_BP_THREAD_BUSY), worker.Notify(refused));
    std::vector<Notice> raised = TakeNotices();
    ASSERT_EQ(3u, raised.size());
    for (unsigned level = 0; level < 3; ++level) {
        EXPECT_TRUE(raised[level].warn);
        EXPECT_EQ(level, raised[level].level);
        EXPECT_EQ("W1", raised[level].name);
        EXPECT_TRUE(worker.IsFluxWarnRaised(level));
    }
    EXPECT_FALSE(worker.IsFluxWarnRaised(3));

    // Refused again: no second warning. A level-0 type still gets in.
    EXPECT_EQ(static_cast<int>(KEP_BP_THREAD_BUSY), worker.Notify(refused));
    EXPECT_TRUE(TakeNotices().empty());
    delete refused;
    ASSERT_EQ(0, worker.Notify(MakeCmd(0x0200, 1)));  // 6 queued now

    // Levels 0 and 1 resume at a fill of 70, level 2 (limit 50) at 35.
    delete worker.GetQueueCmd();  // 5 left: fill 50
    std::vector<Notice> resumed = TakeNotices();
    ASSERT_EQ(2u, resumed.size());
    EXPECT_FALSE(resumed[0].warn);
    EXPECT_EQ(0u, resumed[0].level);
    EXPECT_EQ(1u, resumed[1].level);
    delete worker.GetQueueCmd();  // 4 left: fill 40
    EXPECT_TRUE(TakeNotices().empty());
    delete worker.GetQueueCmd();  // 3 left: fill 30
    resumed = TakeNotices();
    ASSERT_EQ(1u, resumed.size());
    EXPECT_FALSE(resumed[0].warn);
    EXPECT_EQ(2u, resumed[0].level);
    EXPECT_FALSE(worker.IsFluxWarnRaised(2));
}

TEST_F(FluxThreadTest, FailedNoticeIsTriedAgain) {
    BP::CCapabilityMgr::instance().close();  // nobody takes the notice
    BP::CFluxControl::Instance().SetLimitOfLevel(0, 0);
    ManualThread worker;
    BP::CCmd* cmd = MakeCmd(0x0100, 1);
    EXPECT_EQ(static_cast<int>(KEP_BP_THREAD_BUSY), worker.Notify(cmd));
    EXPECT_FALSE(worker.IsFluxWarnRaised(0));
    ASSERT_EQ(0, BP::CCapabilityMgr::instance().RegCapability(BP::BP_NOTICE_FLUX_CONTROL, 0, m_main->GetThreadID(), 0));
    EXPECT_EQ(static_cast<int>(KEP_BP_THREAD_BUSY), worker.Notify(cmd));
    EXPECT_TRUE(worker.IsFluxWarnRaised(0));
    EXPECT_EQ(1u, TakeNotices().size());
    delete cmd;
}

TEST_F(FluxThreadTest, CommunicationThreadsAndSystemMessagesAreNeverRefused) {
    BP::CFluxControl::Instance().SetLimitOfLevel(0, 0);  // refuses every ordinary type
    ManualThread commu;
    commu.SetIsCommuThread(true);
    commu.SetCmdQueueLength(1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, commu.Notify(MakeCmd(0x0100, 1)));
    }

    ManualThread worker;
    worker.SetCmdQueueLength(1);
    struct Case {
        unsigned type;
        bool accepted;
    };
    const Case cases[] = {{0, true},       {2, true},      {3, false},     {0x8001, true},  {0x8005, true},
                          {0x8006, false}, {0x9000, true}, {0x9002, true}, {0x9003, false}, {0x0100, false}};
    for (const Case& c : cases) {
        BP::CCmd* cmd = MakeCmd(c.type, 1);
        const int result = worker.Notify(cmd);
        if (c.accepted) {
            EXPECT_EQ(0, result) << std::hex << c.type;
        } else {
            EXPECT_EQ(static_cast<int>(KEP_BP_THREAD_BUSY), result) << std::hex << c.type;
            delete cmd;
        }
    }
}

}  // namespace
