#include "KepErrorCode.h"
#include "core_test_support.h"

#include <atomic>

using namespace coretest;

namespace {

const int kElem = 10105;

class DispatcherTest : public CoreTest {
protected:
    BP::CDispatcher& disp = BP::CDispatcher::instance();
    BP::CTransactionMgr& table = BP::CTransactionMgr::instance();
    BP::CCapabilityMgr& caps = BP::CCapabilityMgr::instance();

    // A communication thread for kElem whose service answers every request
    // it is asked to send with `answer` (none when empty).
    RecordingService* StartCommu(const std::string& answer) {
        RecordingService* commu = new RecordingService(BP::CDispatcher::COMMU_SERVICE_ID);
        if (!answer.empty()) {
            commu->SetHook([answer](BP::CCmd& cmd) {
                ACE_Message_Block* block = MakeBlock(answer);
                BP::CDispatcher::instance().dispatcherInWithoutTransaction(
                    cmd.GetNetElemType(), cmd.GetNetLinkID().c_str(),
                    static_cast<unsigned short>(cmd.GetReqID() + 0x9000), cmd.GetTransID().c_str(), block, 0);
            });
        }
        BP::CThread* thread = StartThread("commu", {commu}, true);
        CNetElemenThreadMgr::instance().addToMap(kElem, thread);
        return commu;
    }
};

TEST_F(DispatcherTest, UnregisteredTypeIsRefusedAndDeleted) {
    struct Case {
        unsigned short type;
        int expected;
    };
    const Case cases[] = {{0x0101, static_cast<int>(KEP_BP_NOT_SUPPORT)}, {0x9101, 1}};
    for (const Case& c : cases) {
        const int base = LiveObjects();
        ACE_Message_Block* block = MakeBlock("request");
        EXPECT_EQ(c.expected, disp.dispatcherInWithoutTransaction(kElem, "SCU#1", c.type, "T1", block, 0));
        EXPECT_EQ(nullptr, block);
        EXPECT_EQ(base, LiveObjects());
    }
    BP::CCmd* none = nullptr;
    EXPECT_EQ(1, disp.dispatcherMsgIn(none, false, 0, false));
}

TEST_F(DispatcherTest, RequestGoesToLeastLoadedRegistrationWithNewTraceId) {
    RecordingService* loaded = new RecordingService(1, 10);
    RecordingService* idle = new RecordingService(2, 1);
    BP::CThread* a = StartThread("a", {loaded});
    BP::CThread* b = StartThread("b", {idle});
    caps.RegCapability(0x0101, 1, a->GetThreadID(), 0);
    caps.RegCapability(0x0101, 2, b->GetThreadID(), 0);

    ACE_Message_Block* block = MakeBlock("req");
    ASSERT_EQ(0, disp.dispatcherInWithoutTransaction(kElem, "VUZ#dev", 0x0101, "T1", block, 0));
    EXPECT_EQ(nullptr, block);
    ASSERT_TRUE(idle->WaitFor(1));
    Seen seen = idle->Snapshot()[0];
    EXPECT_EQ(2u, seen.serviceId);
    EXPECT_EQ("req", seen.body);
    EXPECT_EQ("VUZ#dev", seen.linkId);
    EXPECT_EQ(4u, seen.traceId >> 24);
    EXPECT_NE(0u, seen.traceId & 0xffffff);
    EXPECT_EQ(0u, loaded->Count());
    EXPECT_EQ(0u, table.GetTransactionCount());  // none asked for

    // A trace id that comes with the message is kept.
    block = MakeBlock("req2");
    ASSERT_EQ(0, disp.dispatcherInWithoutTransaction(kElem, "VUZ#dev", 0x0101, "T2", block, 0x05000042));
    ASSERT_TRUE(idle->WaitFor(2));
    EXPECT_EQ(0x05000042u, idle->Snapshot()[1].traceId);
}

TEST_F(DispatcherTest, OpenTransactionWinsOverCapability) {
    RecordingService* registered = new RecordingService(1);
    RecordingService* owner = new RecordingService(7);
    BP::CThread* a = StartThread("a", {registered});
    BP::CThread* b = StartThread("b", {owner});
    caps.RegCapability(0x9101, 1, a->GetThreadID(), 0);
    BP::CBPTransaction* transaction = BP::CBPTransaction::NewInstance();
    transaction->SetThreadID(b->GetThreadID());
    transaction->SetServiceID(7);
    transaction->SetTraceID(0x04000009);
    transaction->UpdateTime();
    ASSERT_EQ(0, table.AddTransaction("TX", transaction));

    ACE_Message_Block* block = MakeBlock("answer");
    ASSERT_EQ(0, disp.dispatcherInWithoutTransaction(kElem, "VUZ#1", 0x9101, "TX", block, 0));
    ASSERT_TRUE(owner->WaitFor(1));
    EXPECT_EQ(7u, owner->Snapshot()[0].serviceId);
    EXPECT_EQ(0x04000009u, owner->Snapshot()[0].traceId);
    EXPECT_EQ(0u, registered->Count());
}

TEST_F(DispatcherTest, BusyThreadRefusesAndLeavesNoTransaction) {
    BP::CFluxControl::Instance().SetLimitOfLevel(0, 0);
    BP::CThread* a = StartThread("a", {new RecordingService(1)});
    caps.RegCapability(0x0101, 1, a->GetThreadID(), 0);
    const int base = LiveObjects();
    ACE_Message_Block* block = MakeBlock("req");
    EXPECT_EQ(static_cast<int>(KEP_BP_THREAD_BUSY),
              disp.dispatcherInWithTransaction(kElem, "SCU#1", 0x0101, "T1", block, 30));
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ(0u, table.GetTransactionCount());
    EXPECT_EQ(base, LiveObjects());
}

TEST_F(DispatcherTest, VanishedThreadFailsAndDropsTransaction) {
    CaptureLog& log = Capture();
    caps.RegCapability(0x0101, 1, 31337, 0);
    ACE_Message_Block* block = MakeBlock("req");
    // The load choice skips the missing thread, so nothing can be chosen.
    EXPECT_EQ(static_cast<int>(KEP_BP_NOT_SUPPORT),
              disp.dispatcherInWithoutTransaction(kElem, "SCU#1", 0x0101, "T1", block, 0));
    // The same with a transaction to open: none is left behind.
    block = MakeBlock("req");
    EXPECT_EQ(static_cast<int>(KEP_BP_NOT_SUPPORT),
              disp.dispatcherInWithTransaction(kElem, "SCU#1", 0x0101, "T2", block, 30));
    EXPECT_EQ(nullptr, block);
    EXPECT_EQ(0u, table.GetTransactionCount());
    // Both refusals read as a choice that found nothing.
    EXPECT_EQ(2, log.Count("get cmd queue length"));
    EXPECT_EQ(2, log.Count("Get capability by load"));
    EXPECT_EQ(2, log.Count("find capability info failed: Msgtype[0x0101]"));
    EXPECT_EQ(2, log.Count("Send message not support back"));
    EXPECT_EQ(0, log.Count("get thread from map failed"));

    BP::CBPTransaction* transaction = BP::CBPTransaction::NewInstance();
    transaction->SetThreadID(31337);
    ASSERT_EQ(0, table.AddTransaction("GONE", transaction));
    const int base = LiveObjects();
    block = MakeBlock("answer");
    EXPECT_EQ(1, disp.dispatcherInWithoutTransaction(kElem, "SCU#1", 0x9101, "GONE", block, 0));
    EXPECT_EQ(0u, table.GetTransactionCount());
    EXPECT_EQ(base - 1, LiveObjects());  // the transaction went too
}

TEST_F(DispatcherTest, InboundTransactionBelongsToChosenService) {
    RecordingService* service = new RecordingService(3);
    BP::CThread* a = StartThread("a", {service});
    caps.RegCapability(0x0101, 3, a->GetThreadID(), 0);
    ACE_Message_Block* block = MakeBlock("req");
    ASSERT_EQ(0, disp.dispatcherInWithTransaction(kElem, "SCU#9", 0x0101, "IN1", block, 30));
    EXPECT_EQ(a->GetThreadID(), table.GetThreadID("IN1"));
    EXPECT_EQ(3u, table.GetServiceID("IN1"));
    EXPECT_EQ("SCU#9", table.GetLinkID("IN1"));
    ASSERT_TRUE(service->WaitFor(1));
    BP::TrasactionStaticAttr attr;
    table.GetTransActionAttr("IN1", attr);
    EXPECT_EQ(service->Snapshot()[0].traceId, attr.uiTraceID);
    EXPECT_EQ(1u, attr.uiTraceID >> 24);
}

TEST_F(DispatcherTest, BetweenServicesTransactionIsCallersAndSweptAtOnce) {
    RecordingService* target = new RecordingService(3);
    BP::CThread* a = StartThread("a", {target});
    caps.RegCapability(0x0102, 3, a->GetThreadID(), 0);
    ACE_Message_Block* block = MakeBlock("ask");
    ASSERT_EQ(0, disp.dispatcherMsgBetweenService(8, 0x0102, "BS1", block));
    ASSERT_TRUE(target->WaitFor(1));
    EXPECT_EQ(static_cast<unsigned long>(ACE_OS::thr_self()), table.GetThreadID("BS1"));
    EXPECT_EQ(8u, table.GetServiceID("BS1"));
    table.CheckTimeout(time(nullptr));  // time-out 0
    EXPECT_EQ(0u, table.GetTransactionCount());
}

TEST_F(DispatcherTest, MsgInByServiceIdPicksThatService) {
    RecordingService* one = new RecordingService(1);
    RecordingService* two = new RecordingService(2);
    BP::CThread* a = StartThread("a", {one});
    BP::CThread* b = StartThread("b", {two});
    caps.RegCapability(0x0800, 1, a->GetThreadID(), 0);
    caps.RegCapability(0x0800, 2, b->GetThreadID(), 0);
    const int base = LiveObjects();
    ASSERT_EQ(0, disp.dispatcherMsgInByServiceId(MakeCmd(0x0800, 2)));
    ASSERT_TRUE(two->WaitFor(1));
    EXPECT_EQ(1, disp.dispatcherMsgInByServiceId(MakeCmd(0x0800, 5)));
    EXPECT_EQ(1, disp.dispatcherMsgInByServiceId(MakeCmd(0x0900, 1)));
    EXPECT_TRUE(Eventually([&] { return LiveObjects() == base; }));
    EXPECT_EQ(0u, one->Count());
}

TEST_F(DispatcherTest, OutboundGoesToCommunicationThread) {
    RecordingService* commu = StartCommu("");
    const int base = LiveObjects();
    ACE_Message_Block* block = MakeBlock("out");
    ASSERT_EQ(0, disp.dispatcherOutWithTransaction(5, kElem, "VUZ#7", "OUT1", 0x0101, block, 30, true));
    EXPECT_EQ(nullptr, block);
    ASSERT_TRUE(commu->WaitFor(1));
    Seen seen = commu->Snapshot()[0];
    EXPECT_EQ(BP::CDispatcher::COMMU_SERVICE_ID, seen.serviceId);
    EXPECT_EQ("VUZ#7", seen.linkId);
    EXPECT_EQ(4u, seen.traceId >> 24);
    BP::TrasactionStaticAttr attr;
    table.GetTransActionAttr("OUT1", attr);
    EXPECT_EQ(static_cast<unsigned long>(ACE_OS::thr_self()), static_cast<unsigned long>(attr.iThreadID));
    EXPECT_EQ(5u, attr.uiServiceID);
    EXPECT_EQ(seen.traceId, attr.uiTraceID);

    // A reply opens nothing and keeps its trace id.
    block = MakeBlock("reply");
    ASSERT_EQ(0, disp.dispatcherOutWithoutTransaction(kElem, "VUZ#7", "IN5", 0x9101, block, false, 0x01000003));
    ASSERT_TRUE(commu->WaitFor(2));
    EXPECT_EQ(0x01000003u, commu->Snapshot()[1].traceId);
    EXPECT_EQ(1u, table.GetTransactionCount());

    // No thread for the element, or no transaction number: refused, block freed.
    block = MakeBlock("x");
    EXPECT_EQ(1, disp.dispatcherOutWithTransaction(5, 999, "VUZ#7", "OUT2", 0x0101, block, 30, false));
    EXPECT_EQ(nullptr, block);
    block = MakeBlock("x");
    EXPECT_EQ(1, disp.dispatcherOutWithTransaction(5, kElem, "VUZ#7", "", 0x0101, block, 30, false));
    // What is left is the transaction of OUT1.
    EXPECT_TRUE(Eventually([&] { return LiveObjects() == base + 1; })) << LiveObjects() - base;
    EXPECT_EQ(0ul, table.GetThreadID("OUT2"));
}

// The thread manager unbinds a communication thread before deleting it, so a
// sender racing the shut-down is refused instead of reaching freed memory.
TEST_F(DispatcherTest, OutboundToAClosedCommunicationThreadIsRefused) {
    StartCommu("");
    BP::CThreadMgr::instance().close();
    EXPECT_EQ(nullptr, CNetElemenThreadMgr::instance().getFromMap(kElem));
    const int base = LiveObjects();
    ACE_Message_Block* block = MakeBlock("late");
    EXPECT_EQ(1, disp.dispatcherOutWithTransaction(5, kElem, "VUZ#7", "LATE1", 0x0101, block, 30, false));
    EXPECT_EQ(nullptr, block);
    block = MakeBlock("late");
    EXPECT_EQ(nullptr, disp.dispatcherSyncMsgOut(5, kElem, "VUZ#7", "LATE2", 0x0101, block, false, 1));
    EXPECT_EQ(0u, table.GetTransactionCount());
    EXPECT_EQ(base, LiveObjects());
}

TEST_F(DispatcherTest, SendersRacingTheShutDownLoseNothing) {
    const int base = LiveObjects();
    StartCommu("");
    BP::CThread* inner = StartThread("inner", {new RecordingService(2)});
    caps.RegCapability(0x0202, 2, inner->GetThreadID(), 0);
    std::atomic<bool> stop{false};
    std::atomic<int> refused{0};
    std::vector<std::thread> senders;
    for (int t = 0; t < 3; ++t) {
        senders.emplace_back([&, t] {
            while (!stop.load()) {
                ACE_Message_Block* block = MakeBlock("x");
                const int out =
                    t == 0 ? disp.dispatcherOutWithoutTransaction(kElem, "VUZ#7", "R", 0x9101, block, false, 0x01000001)
                           : disp.dispatcherInWithoutTransaction(kElem, "SCU#1", 0x0202, "", block, 0);
                EXPECT_EQ(nullptr, block);
                refused += out != 0 ? 1 : 0;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    BP::CThreadMgr::instance().close();
    EXPECT_TRUE(Eventually([&] { return refused.load() > 0; }));
    stop = true;
    for (std::thread& sender : senders) {
        sender.join();
    }
    // Queued commands went with their threads, refused ones were deleted.
    EXPECT_EQ(base, LiveObjects());
}

TEST_F(DispatcherTest, SyncRequestToServiceIsAnswered) {
    RecordingService* responder = new RecordingService(2);
    responder->SetHook([](BP::CCmd& cmd) {
        if (cmd.GetReqID() != 0x0700) {
            return;  // 0x0701 is never answered
        }
        BP::CCmd* answer = MakeCmd(0x9700, 0, cmd.GetTransID(), "pong");
        BP::CDispatcher::instance().dispatcherMsgIn(answer, false, 0, false);
    });
    BP::CThread* r = StartThread("responder", {responder});
    caps.RegCapability(0x0700, 2, r->GetThreadID(), 0);
    caps.RegCapability(0x0701, 2, r->GetThreadID(), 0);

    ACE_Message_Block* block = MakeBlock("ping");
    BP::CCmd* response = disp.dispatcherSyncMsgIn(9, 0x0700, "SYNC1", block, 5);
    ASSERT_NE(nullptr, response);
    EXPECT_EQ(0x9700u, response->GetReqID());
    EXPECT_EQ(std::string("pong"), std::string(response->GetMsgBlock()->rd_ptr(), 4));
    EXPECT_EQ(0u, table.GetTransactionCount());
    delete response;

    block = MakeBlock("ping");
    EXPECT_EQ(nullptr, disp.dispatcherSyncMsgIn(9, 0x0701, "SYNC2", block, 0));
    EXPECT_EQ(0u, table.GetTransactionCount());
    // The late answer finds no transaction and no registration.
    BP::CCmd* late = MakeCmd(0x9701, 0, "SYNC2");
    EXPECT_EQ(1, disp.dispatcherMsgIn(late, false, 0, false));
    EXPECT_EQ(nullptr, late);

    block = MakeBlock("ping");
    EXPECT_EQ(nullptr, disp.dispatcherSyncMsgIn(9, 0x0700, "", block, 5));
    EXPECT_EQ(nullptr, block);
}

TEST_F(DispatcherTest, SyncRequestOnLinkIsAnswered) {
    StartCommu("linkpong");
    ACE_Message_Block* block = MakeBlock("ping");
    BP::CCmd* response = disp.dispatcherSyncMsgOut(9, kElem, "VUZ#1", "SO1", 0x0101, block, false, 5);
    ASSERT_NE(nullptr, response);
    EXPECT_EQ(0x9101u, response->GetReqID());
    EXPECT_EQ("SO1", response->GetTransID());
    EXPECT_EQ(0u, table.GetTransactionCount());
    delete response;

    block = MakeBlock("ping");
    EXPECT_EQ(nullptr, disp.dispatcherSyncMsgOut(9, 999, "VUZ#1", "SO2", 0x0101, block, false, 5));
    EXPECT_EQ(nullptr, block);
}

TEST_F(DispatcherTest, BatchReportsUnsentAndKeepsAnswers) {
    StartCommu("batchpong");
    auto request = [](int elem, const std::string& transId) {
        BP::CCmd* cmd = MakeCmd(0x0101, 9, transId, "ping");
        cmd->SetCmdType(BP::CMD_SEND);
        cmd->SetNetElemType(elem);
        cmd->SetNetLinkID("VUZ#1");
        return cmd;
    };
    std::map<std::string, BP::CCmd*> cmds;
    cmds["B1"] = request(999, "B1");  // no communication thread
    cmds["B2"] = request(kElem, "B2");
    cmds["B3"] = request(kElem, "B3");
    EXPECT_EQ(1, disp.dispatcherSyncMsgOutBatch(cmds, 5));
    EXPECT_EQ(nullptr, cmds["B1"]);
    ASSERT_NE(nullptr, cmds["B2"]);
    ASSERT_NE(nullptr, cmds["B3"]);
    EXPECT_EQ(0x9101u, cmds["B2"]->GetReqID());
    EXPECT_EQ("B3", cmds["B3"]->GetTransID());
    delete cmds["B2"];
    delete cmds["B3"];
    EXPECT_EQ(0u, table.GetTransactionCount());

    std::map<std::string, BP::CCmd*> empty;
    EXPECT_EQ(1, disp.dispatcherSyncMsgOutBatch(empty, 5));
}

TEST_F(DispatcherTest, SyncFailuresAreLoggedUnderTheTitlesOfTheirForm) {
    StartCommu("");
    BP::CThread* r = StartThread("responder", {new RecordingService(2)});
    caps.RegCapability(0x0700, 2, r->GetThreadID(), 0);
    CaptureLog& log = Capture();

    // A number in use: the synchronous transaction cannot be filed.
    ASSERT_EQ(0, table.AddTransaction("BUSY", BP::CBPTransaction::NewInstance()));
    ACE_Message_Block* block = MakeBlock("x");
    EXPECT_EQ(nullptr, disp.dispatcherSyncMsgIn(9, 0x0700, "BUSY", block, 1));
    block = MakeBlock("x");
    EXPECT_EQ(nullptr, disp.dispatcherSyncMsgOut(9, kElem, "VUZ#1", "BUSY", 0x0101, block, false, 1));
    BP::CCmd* request = MakeCmd(0x0101, 9, "BUSY", "x");
    request->SetCmdType(BP::CMD_SEND);
    request->SetNetElemType(kElem);
    std::map<std::string, BP::CCmd*> cmds = {{"BUSY", request}};
    EXPECT_EQ(1, disp.dispatcherSyncMsgOutBatch(cmds, 1));
    EXPECT_EQ(1, log.Count("Dispatcher Sync Msg In add transaction failed")) << log.All();
    EXPECT_EQ(1, log.Count("Dispatcher Sync Msg Out add transaction failed")) << log.All();
    EXPECT_EQ(1, log.Count("Dispatcher batch Sync Msg Out add transaction failed")) << log.All();

    // A busy thread refuses the request.
    BP::CFluxControl::Instance().SetLimitOfLevel(0, 0);
    block = MakeBlock("x");
    EXPECT_EQ(nullptr, disp.dispatcherSyncMsgIn(9, 0x0700, "REFUSED", block, 1));
    EXPECT_EQ(1, log.Count("dispatcher Sync Msg In")) << log.All();

    // An answer for a synchronous transaction that has no event.
    BP::CBPTransaction* noEvent = BP::CBPTransaction::NewInstance();
    noEvent->setSync(true);
    noEvent->SetThreadID(r->GetThreadID());
    ASSERT_EQ(0, table.AddTransaction("NOEVENT", noEvent));
    BP::CCmd* answer = MakeCmd(0x9700, 0, "NOEVENT");
    EXPECT_EQ(1, disp.dispatcherMsgIn(answer, false, 0, false));
    EXPECT_EQ(nullptr, answer);
    EXPECT_EQ(1, log.Count("CDispatcher::HandleSyncRespond failed")) << log.All();
    EXPECT_EQ(1, log.Count("find transaction lock failed: Msgtype[0x9700], transactionId[NOEVENT]")) << log.All();
}

TEST(TraceIdTest, OriginFromLinkIdPrefix) {
    struct Case {
        const char* linkId;
        unsigned origin;
    };
    const Case cases[] = {{"SCU#a", 1}, {"SMU#a", 2},   {"MU#a", 3},    {"VUZ#a", 4},  {"PCG#a", 5},
                          {"OMU#a", 6}, {"IMGU#a", 10}, {"MAUS#a", 16}, {"TVU#a", 25}, {"", 8},
                          {"SCU", 8},   {"CMU#a", 8},   {"xMU#", 8}};
    unsigned previous = BP::CDispatcher::instance().NewTraceID("") & 0xffffff;
    for (const Case& c : cases) {
        const unsigned trace = BP::CDispatcher::instance().NewTraceID(c.linkId);
        EXPECT_EQ(c.origin, trace >> 24) << c.linkId;
        EXPECT_EQ((previous + 1) & 0xffffff, trace & 0xffffff) << c.linkId;
        previous = trace & 0xffffff;
    }
}

}  // namespace
