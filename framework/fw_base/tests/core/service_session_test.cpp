#include "ISession.h"
#include "core_test_support.h"

using namespace coretest;

namespace {

// Counts live instances and calls, to see what the containers delete.
struct Tally {
    int alive = 0;
    int closed = 0;
    int timeouts = 0;
    int routed = 0;
};

class TallyService : public BP::IService {
public:
    TallyService(unsigned id, Tally& tally, unsigned work = 0) : m_tally(tally), m_work(work) {
        SetServiceID(id);
        ++m_tally.alive;
    }
    ~TallyService() override { --m_tally.alive; }
    int Close() override {
        ++m_tally.closed;
        return 0;
    }
    int HandleCmd(BP::CCmd*) override { return 0; }
    unsigned Routing() override {
        ++m_tally.routed;
        return m_work;
    }
    unsigned GetServicePayload() override { return m_work; }
    unsigned GetSessionCount() override { return 2; }

private:
    Tally& m_tally;
    unsigned m_work;
};

TEST(ServiceSetTest, AddFindAndRefuse) {
    Tally tally;
    BP::CServiceSet set;
    EXPECT_EQ(1, set.AddService(nullptr));
    EXPECT_EQ(0, set.AddService(new TallyService(3, tally, 4)));
    EXPECT_EQ(0, set.AddService(new TallyService(1, tally, 5)));
    TallyService* dup = new TallyService(3, tally);
    EXPECT_EQ(1, set.AddService(dup));  // stays with the caller
    delete dup;
    EXPECT_EQ(2u, set.GetServiceNum());
    EXPECT_NE(nullptr, set.FindService(1));
    EXPECT_EQ(nullptr, set.FindService(2));
    EXPECT_EQ(9u, set.GetTotalPayload());
    EXPECT_EQ(4u, set.GetSessionCount());
    EXPECT_EQ(9u, set.RoutingAll());
    EXPECT_EQ(2, tally.routed);
}

TEST(ServiceSetTest, RefusesOnlyOnceMoreThanTheLimitArePresent) {
    const unsigned limit = BP::CServiceSet::MAX_SERVICE_NUM;
    Tally tally;
    BP::CServiceSet set;
    for (unsigned id = 0; id < limit; ++id) {
        ASSERT_EQ(0, set.AddService(new TallyService(id, tally)));
    }
    EXPECT_EQ(0, set.AddService(new TallyService(limit, tally)));  // the limit present: still added
    TallyService* extra = new TallyService(limit + 1, tally);
    EXPECT_EQ(1, set.AddService(extra));  // one more than the limit present: refused
    delete extra;
    EXPECT_EQ(limit + 1, set.GetServiceNum());
}

TEST(ServiceSetTest, DelServiceClosesDeletesAndClears) {
    Tally tally;
    BP::CServiceSet set;
    BP::IService* inSet = new TallyService(1, tally);
    ASSERT_EQ(0, set.AddService(inSet));
    BP::IService* notInSet = new TallyService(2, tally);
    EXPECT_EQ(0, set.DelService(inSet));
    EXPECT_EQ(0, set.DelService(notInSet));
    EXPECT_EQ(nullptr, inSet);
    EXPECT_EQ(nullptr, notInSet);
    EXPECT_EQ(0, tally.alive);
    EXPECT_EQ(2, tally.closed);
    EXPECT_EQ(0u, set.GetServiceNum());
    BP::IService* none = nullptr;
    EXPECT_EQ(1, set.DelService(none));
}

TEST(ServiceSetTest, DestructionClosesEveryService) {
    Tally tally;
    {
        BP::CServiceSet set;
        set.AddService(new TallyService(1, tally));
        set.AddService(new TallyService(2, tally));
    }
    EXPECT_EQ(0, tally.alive);
    EXPECT_EQ(2, tally.closed);
}

// A session that counts its time-outs and completes on the given call.
class TallySession : public BP::ISession {
public:
    TallySession(Tally& tally, int completeOnTimeout = 0) : m_tally(tally), m_completeOn(completeOnTimeout) {
        ++m_tally.alive;
    }
    ~TallySession() override { --m_tally.alive; }
    int HandleCmd(BP::CCmd*) override { return 0; }
    void Routing() override { ++m_tally.routed; }
    void Timeout() override {
        ++m_tally.timeouts;
        if (m_completeOn != 0 && m_tally.timeouts >= m_completeOn) {
            SetStatus(0);
        }
    }

private:
    Tally& m_tally;
    int m_completeOn;
};

class SessionMgrTest : public CoreTest {};

TEST_F(SessionMgrTest, SecondSessionUnderSameNumberIsRefused) {
    Tally tally;
    BP::CSessionMgr mgr;
    TallySession* first = new TallySession(tally);
    ASSERT_EQ(0, mgr.AddSession("T1", first));
    EXPECT_EQ(0, mgr.AddSession("T1", first));  // the filed session again: nothing changes
    EXPECT_EQ(-1, mgr.AddSession("T1", new TallySession(tally)));
    EXPECT_EQ(first, mgr.GetSession("T1"));
    EXPECT_EQ(1, tally.alive);  // the refused one is gone, the first one lives
    EXPECT_EQ(1u, mgr.GetSessionCount());
    EXPECT_EQ(-1, mgr.AddSession("T2", nullptr));
}

TEST_F(SessionMgrTest, FullMapDeletesTheNewSession) {
    Tally tally;
    BP::CSessionMgr mgr;
    mgr.SetSessionMapMaxSize(2);
    EXPECT_EQ(0, mgr.AddSession("A", new TallySession(tally)));
    EXPECT_EQ(0, mgr.AddSession("B", new TallySession(tally)));
    EXPECT_EQ(-1, mgr.AddSession("C", new TallySession(tally)));
    EXPECT_EQ(2, tally.alive);
    EXPECT_EQ(nullptr, mgr.GetSession("C"));
}

TEST_F(SessionMgrTest, RemoveSessionDeletes) {
    Tally tally;
    BP::CSessionMgr mgr;
    mgr.AddSession("A", new TallySession(tally));
    EXPECT_EQ(0, mgr.RemoveSession("A"));
    EXPECT_EQ(0, tally.alive);
    EXPECT_EQ(-1, mgr.RemoveSession("A"));
}

TEST_F(SessionMgrTest, SweepTimesOutUntilCompleteThenRemovesWithTransaction) {
    Tally tally;
    BP::CSessionMgr mgr;
    TallySession* idle = new TallySession(tally, 2);  // completes on its second time-out
    idle->SetTimeout(1);
    idle->UpdateLastCmdTime(time(nullptr) - 10);
    ASSERT_EQ(0, mgr.AddSession("IDLE", idle));
    TallySession* done = new TallySession(tally);
    done->SetStatus(0);  // finished, not timed out
    ASSERT_EQ(0, mgr.AddSession("DONE", done));
    TallySession* busy = new TallySession(tally);
    ASSERT_EQ(0, mgr.AddSession("BUSY", busy));

    BP::CBPTransaction* transaction = BP::CBPTransaction::NewInstance();
    ASSERT_EQ(0, BP::CTransactionMgr::instance().AddTransaction("IDLE", transaction));

    mgr.CheckTimeout();
    EXPECT_EQ(1, tally.timeouts);
    EXPECT_EQ(nullptr, mgr.GetSession("DONE"));
    EXPECT_EQ(idle, mgr.GetSession("IDLE"));
    EXPECT_EQ(1u, BP::CTransactionMgr::instance().GetTransactionCount());

    mgr.CheckTimeout();
    EXPECT_EQ(2, tally.timeouts);
    EXPECT_EQ(nullptr, mgr.GetSession("IDLE"));
    EXPECT_EQ(0u, BP::CTransactionMgr::instance().GetTransactionCount());
    EXPECT_EQ(busy, mgr.GetSession("BUSY"));
    EXPECT_EQ(1, tally.alive);

    mgr.RoutingAll();
    EXPECT_EQ(1, tally.routed);
}

// The services' pattern: a command goes to the session of its transaction
// number, or to a new one made by NewSession, which is kept until complete.
class TwoStepSession : public BP::ISession {
public:
    TwoStepSession(std::atomic<int>& alive, std::atomic<int>& timeouts) : m_alive(alive), m_timeouts(timeouts) {
        ++m_alive;
    }
    ~TwoStepSession() override { --m_alive; }
    int HandleCmd(BP::CCmd*) override {
        SetStatus(++m_steps >= 2 ? 0 : 1);
        UpdateLastCmdTime(time(nullptr));
        return 0;
    }
    void Routing() override {}
    void Timeout() override {
        ++m_timeouts;
        SetStatus(0);
    }

private:
    std::atomic<int>& m_alive;
    std::atomic<int>& m_timeouts;
    int m_steps = 0;
};

class SessionService : public BP::IService {
public:
    SessionService() { SetServiceID(1); }
    int HandleCmd(BP::CCmd* cmd) override {
        const char* transId = cmd->GetTransID().c_str();
        BP::ISession* session = m_sessions.GetSession(transId);
        if (session != nullptr) {
            session->HandleCmd(cmd);
            if (session->IsComplete()) {
                m_sessions.RemoveSession(transId);
                BP::CTransactionMgr::instance().RemoveTransaction(cmd->GetTransID());
            }
            return 0;
        }
        session = NewSession(cmd->GetReqID());
        session->HandleCmd(cmd);
        if (cmd->GetReqID() == 0x0102) {
            session->UpdateLastCmdTime(time(nullptr) - 100);  // long idle already
        }
        if (session->IsComplete()) {
            delete session;
        } else {
            m_sessions.AddSession(transId, session);
        }
        return 0;
    }
    unsigned Routing() override {
        m_sessions.CheckTimeout();
        return 0;
    }
    unsigned GetSessionCount() override { return m_sessions.GetSessionCount(); }

    std::atomic<int> alive{0};
    std::atomic<int> timeouts{0};

private:
    BP::ISession* NewSession(unsigned /*msgType*/) { return new TwoStepSession(alive, timeouts); }
    BP::CSessionMgr m_sessions;
};

TEST_F(SessionMgrTest, ServiceKeepsSessionsUntilCompleteOrTimedOut) {
    SessionService* service = new SessionService();
    BP::CThread* thread = StartThread("sessions", {service});
    BP::CBPTransaction* transaction = BP::CBPTransaction::NewInstance();
    transaction->SetThreadID(thread->GetThreadID());
    transaction->UpdateTime();
    ASSERT_EQ(0, BP::CTransactionMgr::instance().AddTransaction("S1", transaction));

    ASSERT_EQ(0, thread->Notify(MakeCmd(0x0101, 1, "S1")));
    EXPECT_TRUE(Eventually([&] { return thread->GetSessionCount() == 1; }));
    ASSERT_EQ(0, thread->Notify(MakeCmd(0x0101, 1, "S1")));  // completes it
    EXPECT_TRUE(Eventually([&] { return service->alive == 0; }));
    EXPECT_EQ(0u, BP::CTransactionMgr::instance().GetTransactionCount());

    ASSERT_EQ(0, thread->Notify(MakeCmd(0x0102, 1, "S2")));  // left idle: the sweep ends it
    EXPECT_TRUE(Eventually([&] { return service->timeouts == 1 && service->alive == 0; }));
    EXPECT_EQ(0u, thread->GetSessionCount());
}

TEST(SessionTest, DefaultsAndTimeout) {
    Tally tally;
    TallySession session(tally);
    EXPECT_EQ(-1, session.GetStatus());
    EXPECT_FALSE(session.IsComplete());
    EXPECT_EQ(0u, session.GetServiceID());
    session.UpdateLastCmdTime(1000);
    EXPECT_FALSE(session.IsTimeout(1029));
    EXPECT_TRUE(session.IsTimeout(1030));  // 30 s by default
    BP::CCmd cmd;
    EXPECT_EQ(0, session.PersistentTempData(&cmd));
    EXPECT_EQ(1, session.PersistentTempData(nullptr));
}

}  // namespace
