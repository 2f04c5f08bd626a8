// Device reactor: queuing, the drop rules, processing and handlers/timers.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>

#include <ace/OS_NS_Thread.h>
#include <ace/OS_NS_unistd.h>
#include <ace/Init_ACE.h>
#include <ace/Pipe.h>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceRegistry.h"
#include "VuzNvrReactor.h"
#include "VuzReactor.h"
#include "ZorvMsgType.h"
#include "gw_reactor_test_util.h"

using namespace gwtest;

namespace {

time_t kNow() { return static_cast<time_t>(BP::OSTime::Time()); }

// A reactor whose loop is held by a gate for the whole test body.
class VuzHeldReactor : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_reactor.IsRunning());
        ASSERT_TRUE(m_gate.Close(m_reactor));
    }
    void TearDown() override { m_gate.Open(); }

    int PushType(unsigned type, const std::string& dev, time_t timestamp = 0, const std::string& trans = "T") {
        CmdFields shape;
        shape.type = type;
        shape.timestamp = timestamp;
        shape.transId = trans;
        return Push(m_reactor, MakeCmd(shape), dev);
    }
    // Takes the next command out; returns its type and transaction number (0/"" when none).
    std::pair<unsigned, std::string> Pop(int* result = nullptr) {
        BP::CVuzZorvCmd record;
        int ret = m_reactor.PopMessage(record);
        if (result != nullptr) *result = ret;
        if (ret != 0) return std::make_pair(0u, std::string());
        std::pair<unsigned, std::string> out(record.m_pCmd->GetReqID(),
                                             record.m_devID + "/" + record.m_pCmd->GetTransID());
        delete record.m_pCmd;
        return out;
    }

    ConfigScope m_config;
    CVuzReactor m_reactor;
    LoopGate m_gate;
};

}  // namespace

TEST_F(VuzHeldReactor, FullQueueRefusesAllButStopStreamAndDeviceExceptionsAndKeepsItsContent) {
    // 512 entries accept one more; 513 refuse.
    for (unsigned i = 0; i < MAX_CMD_CNT_PER_DEVICE + 1; ++i) {
        ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "DEV1", 0, "T" + std::to_string(i))) << i;
    }
    ASSERT_EQ(MAX_CMD_CNT_PER_DEVICE + 1, m_reactor.GetQueueSize());

    struct Case {
        const char* name;
        std::function<BP::CCmd*()> make;
        int expected;
    };
    const Case cases[] = {
        {"plain request",
         [] {
             CmdFields s;
             s.type = ZORV_GET_DEV_NET_CFG_REQ;
             return MakeCmd(s);
         },
         1},
        {"deletion",
         [] {
             CmdFields s;
             s.type = ZORV_DEL_MAIN_DEV_REQ;
             return MakeCmd(s);
         },
         1},
        {"response",
         [] {
             CmdFields s;
             s.type = ZORV_DEV_STATUS_REPORT_RSP;
             return MakeCmd(s);
         },
         1},
        {"adapter event of another kind", [] { return MakeExceptionCmd(2, "DEV1"); }, 1},
        {"adapter event without record",
         [] {
             CmdFields s;
             s.type = EXCEPTION_MSG;
             s.withBlock = false;
             return MakeCmd(s);
         },
         1},
        {"adapter event cut short", [] { return MakeExceptionCmd(1, "DEV1", 1); }, 1},
        {"stop stream",
         [] {
             CmdFields s;
             s.type = ZORV_STOP_STREAM_REQ;
             return MakeCmd(s);
         },
         0},
        {"device exception", [] { return MakeExceptionCmd(1, "DEV1"); }, 0},
    };
    size_t expectedSize = m_reactor.GetQueueSize();
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, Push(m_reactor, c.make(), "DEV1")) << c.name;
        if (c.expected == 0) ++expectedSize;
        EXPECT_EQ(expectedSize, m_reactor.GetQueueSize()) << c.name;
    }
    // The refused commands left the queue as it was: the first 513 in order, then the two accepted.
    for (unsigned i = 0; i < MAX_CMD_CNT_PER_DEVICE + 1; ++i) {
        ASSERT_EQ("DEV1/T" + std::to_string(i), Pop().second);
    }
    EXPECT_EQ(static_cast<unsigned>(ZORV_STOP_STREAM_REQ), Pop().first);
    EXPECT_EQ(static_cast<unsigned>(EXCEPTION_MSG), Pop().first);
    int ret = 0;
    Pop(&ret);
    EXPECT_EQ(1, ret);
}

TEST_F(VuzHeldReactor, StopStreamAndDeviceExceptionsStopAtTheHardBound) {
    // Past the soft bound only the two exempt kinds go on, alternately, up to the hard bound.
    for (unsigned i = 0; i < MAX_CMD_CNT_PER_DEVICE + 1; ++i) {
        ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "DEV1", 0, "T" + std::to_string(i))) << i;
    }
    for (unsigned i = MAX_CMD_CNT_PER_DEVICE + 1; i < MAX_CMD_CNT_HARD_PER_DEVICE; ++i) {
        if (i % 2 == 0) {
            ASSERT_EQ(0, PushType(ZORV_STOP_STREAM_REQ, "DEV1", 0, "S" + std::to_string(i))) << i;
        } else {
            ASSERT_EQ(0, Push(m_reactor, MakeExceptionCmd(1, "DEV1"), "DEV1")) << i;
        }
    }
    ASSERT_EQ(MAX_CMD_CNT_HARD_PER_DEVICE, m_reactor.GetQueueSize());
    EXPECT_EQ(1, PushType(ZORV_STOP_STREAM_REQ, "DEV1", 0, "late-stop"));
    EXPECT_EQ(1, Push(m_reactor, MakeExceptionCmd(1, "DEV1"), "DEV1"));
    EXPECT_EQ(1, PushType(ZORV_GET_DEV_NET_CFG_REQ, "DEV1", 0, "late"));
    EXPECT_EQ(MAX_CMD_CNT_HARD_PER_DEVICE, m_reactor.GetQueueSize());

    // Once the loop works the queue off below the hard bound, a stop is taken again.
    for (unsigned i = 0; i < 10; ++i) {
        ASSERT_EQ("DEV1/T" + std::to_string(i), Pop().second);
    }
    EXPECT_EQ(0, PushType(ZORV_STOP_STREAM_REQ, "DEV1", 0, "after"));
}

// Run alone in a process of its own by the test below: ACE shuts down while
// the reactor still runs (as at the end of a framework process's main).
TEST(VuzReactorAlone, AceShutdownStopsAndJoinsARunningReactor) {
    if (!RunningAlone()) return;
    ASSERT_NE(-1, ACE::init());                // 1: ACE was set up at load already
    CVuzReactor* reactor = new CVuzReactor();  // stopped by ACE, freed after it
    ASSERT_TRUE(reactor->IsRunning());
    ASSERT_EQ(0, ACE::fini());
    EXPECT_FALSE(reactor->IsRunning());
    EXPECT_EQ(nullptr, reactor->GetEventLoop());
    reactor->UnInit();  // a second stop does nothing
    delete reactor;
}

TEST(VuzReactorStop, AceShutdownStopsAndJoinsARunningReactor) {
    std::string output;
    EXPECT_TRUE(RunAlone("VuzReactorAlone.AceShutdownStopsAndJoinsARunningReactor", output)) << output;
    EXPECT_EQ(std::string::npos, output.find("join reactor thread failed")) << output;
}

TEST_F(VuzHeldReactor, DeletionJumpsTheQueueAndDropsTheDevicesOtherCommandsButAdd) {
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "A", 0, "a1"));
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "B", 0, "b1"));
    ASSERT_EQ(0, PushType(ZORV_ADD_MAIN_DEV_REQ, "A", 0, "a-add"));
    ASSERT_EQ(0, PushType(ZORV_PTZ_CONTROL_REQ, "A", 0, "a2"));
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_TIME_CFG_REQ, "B", 0, "b2"));
    ASSERT_EQ(0, PushType(ZORV_DEL_MAIN_DEV_REQ, "A", 0, "a-del"));

    EXPECT_EQ("A/a-del", Pop().second);
    EXPECT_EQ("B/b1", Pop().second);
    EXPECT_EQ("A/a-add", Pop().second);
    EXPECT_EQ("B/b2", Pop().second);
    EXPECT_EQ(0u, m_reactor.GetQueueSize());
}

TEST_F(VuzHeldReactor, EveryDeletionKindClearsOnlyItsDevice) {
    const unsigned kinds[] = {ZORV_DEL_MAIN_DEV_REQ, ZORV_DELETE_EXTERN_SYS_REQ, ZORV_UNBIND_SUB_DEV_ID_AND_REACTOR};
    for (unsigned kind : kinds) {
        ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "A", 0, "a1"));
        ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "B", 0, "b1"));
        ASSERT_EQ(0, PushType(kind, "A", 0, "del"));
        EXPECT_EQ(kind, Pop().first) << std::hex << kind;
        EXPECT_EQ("B/b1", Pop().second) << std::hex << kind;
        EXPECT_EQ(0u, m_reactor.GetQueueSize()) << std::hex << kind;
    }
}

TEST_F(VuzHeldReactor, TwoDeletionsComeOutInReverseOrder) {
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "C", 0, "c1"));
    ASSERT_EQ(0, PushType(ZORV_DEL_MAIN_DEV_REQ, "A", 0, "first"));
    ASSERT_EQ(0, PushType(ZORV_DEL_MAIN_DEV_REQ, "B", 0, "second"));
    EXPECT_EQ("B/second", Pop().second);
    EXPECT_EQ("A/first", Pop().second);
    EXPECT_EQ("C/c1", Pop().second);
}

TEST_F(VuzHeldReactor, CommandsThatWaitedTooLongAreDroppedByTheirTypesLimit) {
    struct Case {
        unsigned type;
        time_t age;  // seconds before now; -1: creation time never set
        bool dropped;
    };
    const Case cases[] = {
        {ZORV_GET_DEV_NET_CFG_REQ, 30, true},
        {ZORV_GET_DEV_NET_CFG_REQ, 28, false},
        {ZORV_START_STREAM_REQ, 10, true},
        {ZORV_START_STREAM_REQ, 8, false},
        {ZORV_STOP_STREAM_REQ, 1000, false},
        {ZORV_ADD_MAIN_DEV_REQ, 1000, false},
        {ZORV_SEND_DEVICE_REQ, 1000, false},
        {ZORV_DEL_MAIN_DEV_REQ, 1000, false},
        // The ten-second limit goes by the two bits 0x0500, not by range.
        {ZORV_SET_AUTO_TRACE_PARAM_REQ, 10, true},
        {ZORV_ALARM_CONTRON_REQ, 10, true},
        {ZORV_CLUSTER_FIND_MAIN_DEV_BATCH_RSP, 10, true},
        {ZORV_START_RECORD_REQ, 10, true},
        {ZORV_GET_RECORD_PLAN_REQ, 28, false},
        {ZORV_GET_RECORD_PLAN_REQ, 30, true},
        // "fff" occurs in the exempt "0xffff".
        {0x0FFF, 1000, false},
        {ZORV_GET_DEV_NET_CFG_REQ, -1, false},
    };
    for (const Case& c : cases) {
        const time_t created = c.age < 0 ? 0 : kNow() - c.age;
        ASSERT_EQ(0, PushType(c.type, "D", created, "t"));
        int ret = -1;
        std::pair<unsigned, std::string> out = Pop(&ret);
        EXPECT_EQ(c.dropped ? 1 : 0, ret) << std::hex << c.type << std::dec << " age " << c.age;
        if (!c.dropped) {
            EXPECT_EQ(c.type, out.first);
        }
        EXPECT_EQ(0u, m_reactor.GetQueueSize());
    }
}

TEST_F(VuzHeldReactor, WaitingLimitsComeFromTheConfigurationAtEachTakeOut) {
    const time_t old = kNow() - 100000;
    m_config.Set("OTHERS_ZORV_TIMEOUT", "0");
    m_config.Set("MU_ZORV_TIMEOUT", "0");
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "D", old));
    ASSERT_EQ(0, PushType(ZORV_START_STREAM_REQ, "D", old));
    EXPECT_EQ(static_cast<unsigned>(ZORV_GET_DEV_NET_CFG_REQ), Pop().first);
    EXPECT_EQ(static_cast<unsigned>(ZORV_START_STREAM_REQ), Pop().first);

    // A change takes effect at the next take-out; the exemption list too.
    m_config.Set("OTHERS_ZORV_TIMEOUT", "5");
    m_config.Set("NEVER_TIMEOUT_MESSAGE_TYPE", "0x015c");
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "D", kNow() - 6));
    ASSERT_EQ(0, PushType(ZORV_ADD_MAIN_DEV_REQ, "D", kNow() - 6));
    EXPECT_EQ(static_cast<unsigned>(ZORV_GET_DEV_NET_CFG_REQ), Pop().first);
    int ret = 0;
    Pop(&ret);
    EXPECT_EQ(1, ret) << "the add request is no longer exempt";

    // A negative limit reads as a huge count of seconds: nothing is dropped.
    m_config.Set("OTHERS_ZORV_TIMEOUT", "-5");
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_TIME_CFG_REQ, "D", old));
    EXPECT_EQ(static_cast<unsigned>(ZORV_GET_DEV_TIME_CFG_REQ), Pop().first);
}

TEST_F(VuzHeldReactor, DroppedCommandsAreFreedAndTheirNotificationsFindNothing) {
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "D", kNow() - 100));
    ASSERT_EQ(0, PushType(ZORV_GET_DEV_NET_CFG_REQ, "E", 0, "e1"));
    ASSERT_EQ(0, PushType(ZORV_DEL_MAIN_DEV_REQ, "E"));
    EXPECT_EQ(static_cast<unsigned>(ZORV_DEL_MAIN_DEV_REQ), Pop().first);  // drops e1
    int ret = 0;
    Pop(&ret);
    EXPECT_EQ(1, ret);  // D waited too long
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX));

    // The loop then works off three notifications with an empty queue.
    LoopMarker marker;
    ASSERT_EQ(0, m_reactor.notify(&marker, ACE_Event_Handler::EXCEPT_MASK));
    m_gate.Open();
    ASSERT_TRUE(WaitFor([&] { return marker.Count() == 1; }));
}

namespace {

// A running reactor, answers captured on an element type of its own.
class VuzRunningReactor : public ::testing::Test {
protected:
    static constexpr int kElem = 990101;
    void SetUp() override { m_capture.Take(); }

    int PushReq(unsigned type, const std::string& dev, const std::string& trans, unsigned seq = 7,
                const std::string& link = "SCU#0001") {
        CmdFields shape;
        shape.type = type;
        shape.elemType = kElem;
        shape.transId = trans;
        shape.seqId = seq;
        shape.linkId = link;
        return Push(m_reactor, MakeCmd(shape), dev);
    }
    // Waits until every queued command has been handled: the queue is empty
    // and a marker posted afterwards has been dispatched.
    void Drain() {
        for (;;) {
            ASSERT_TRUE(WaitFor([&] { return m_reactor.GetQueueSize() == 0; }));
            LoopMarker marker;
            ASSERT_EQ(0, m_reactor.notify(&marker, ACE_Event_Handler::EXCEPT_MASK));
            ASSERT_TRUE(WaitFor([&] { return marker.Count() == 1; }));
            if (m_reactor.GetQueueSize() == 0) return;
        }
    }

    ConfigScope m_config;
    SendCapture& m_capture = SendCapture::ForElement(kElem);
    CVuzReactor m_reactor;
};

}  // namespace

TEST_F(VuzRunningReactor, UnservedRequestsAreAnsweredNotSupportedAndOtherCommandsAreNot) {
    ASSERT_EQ(0, PushReq(ZORV_GET_DEV_NET_CFG_REQ, "D1", "TRANS-1", 41));
    ASSERT_EQ(0, PushReq(ZORV_DEV_STATUS_REPORT_RSP, "D1", "TRANS-2"));        // an answer: nobody to answer
    ASSERT_EQ(0, PushReq(ZORV_ALARM_CONTRON_REQ, "D1", "TRANS-3", 7, ""));     // injected inside the process
    ASSERT_EQ(0, PushReq(ZORV_DELETE_EXTERN_SYS_REQ, "D9", "TRANS-4"));        // in no list: no session
    ASSERT_EQ(0, PushReq(ZORV_BIND_SUB_DEV_ID_AND_REACTOR, "D1", "TRANS-5"));  // in no list
    ASSERT_EQ(0, PushReq(ZORV_GET_DEV_LIST_IN_GRP_REQ, "D1", "TRANS-6"));      // catalogue type in no list
    ASSERT_EQ(0, PushReq(ZORV_START_STREAM_REQ, "D1", "TRANS-7", 42, "MU#0001"));
    {
        // Answers without a whole header are handled with an empty response device.
        CmdFields shape;
        shape.type = ZORV_DEV_STATUS_REPORT_RSP;
        shape.withBlock = false;
        ASSERT_EQ(0, Push(m_reactor, MakeCmd(shape), "D1"));
        BP::CCmd* shortAnswer = MakeCmd(shape);
        shortAnswer->CopyMsgBlockData("short", 5);
        ASSERT_EQ(0, Push(m_reactor, shortAnswer, "D1"));
    }
    Drain();

    std::vector<SendCapture::Sent> sent = m_capture.Take();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(ZORV_GET_DEV_NET_CFG_REQ + 0x9000u, sent[0].type);
    EXPECT_EQ("SCU#0001", sent[0].linkId);
    EXPECT_EQ("TRANS-1", sent[0].transId);
    EXPECT_EQ(ZORV_GET_DEV_NET_CFG_REQ + 0x9000u, sent[0].header.usiMsgType);
    EXPECT_EQ(static_cast<uint32_t>(KEP_NOT_SUPPORT_MSG), sent[0].header.uiRspCode);
    EXPECT_EQ(41u, sent[0].header.uiSeqID);
    EXPECT_EQ(ZORV_HEADER_LENGTH, sent[0].header.uiPacketLength);
    EXPECT_STREQ("TRANS-1", sent[0].header.szTransactionNo);
    EXPECT_EQ(ZORV_START_STREAM_REQ + 0x9000u, sent[1].type);
    EXPECT_EQ("MU#0001", sent[1].linkId);
    EXPECT_EQ(42u, sent[1].header.uiSeqID);
    EXPECT_EQ(0u, m_reactor.GetQueueSize());
}

TEST_F(VuzRunningReactor, ABacklogOfAFullQueueIsAcceptedAndWorkedOffInOrder) {
    {
        LoopGate gate;
        ASSERT_TRUE(gate.Close(m_reactor));
        for (unsigned i = 0; i <= MAX_CMD_CNT_PER_DEVICE; ++i) {
            ASSERT_EQ(0, PushReq(ZORV_GET_DEV_TIME_CFG_REQ, "D1", std::to_string(i), i)) << i;
        }
    }
    std::vector<SendCapture::Sent> sent;
    ASSERT_TRUE(WaitFor([&] {
        std::vector<SendCapture::Sent> more = m_capture.Take();
        sent.insert(sent.end(), more.begin(), more.end());
        return sent.size() >= MAX_CMD_CNT_PER_DEVICE + 1;
    }));
    ASSERT_EQ(MAX_CMD_CNT_PER_DEVICE + 1, sent.size());
    for (unsigned i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(i, sent[i].header.uiSeqID);
    }
}

// Registry of the test: counts the adapter events it is given.
class EventRegistry : public IVuzDeviceRegistry {
public:
    std::string GetReqDevID(int) override { return std::string(); }
    void ProcessSdkException(const ACE_Message_Block* pMb) override {
        ADAPTER_COMMON_MESSAGE message;
        if (pMb == nullptr || pMb->length() < sizeof(message)) return;
        std::memcpy(&message, pMb->rd_ptr(), sizeof(message));
        std::lock_guard<std::mutex> guard(m_mutex);
        m_events.push_back(std::string(message.chDevId) + "/" + std::to_string(message.ExceptionType) + "/" +
                           std::to_string(message.ExceptionTime));
    }
    std::string GetMainDevIP(const std::string&) override { return std::string(); }
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_events;
};

TEST_F(VuzRunningReactor, AdapterEventsReachTheDeviceRegistryWithoutASession) {
    EventRegistry registry;
    VuzSetDeviceRegistry(&registry);
    ASSERT_EQ(0, Push(m_reactor, MakeExceptionCmd(22, "EVDEV0000000000000001"), "EVDEV0000000000000001"));
    ASSERT_EQ(0, Push(m_reactor, MakeExceptionCmd(9, "UNKNOWN"), "UNKNOWN"));
    Drain();
    VuzSetDeviceRegistry(nullptr);
    const std::vector<std::string> expected = {"EVDEV0000000000000001/22/1700000000", "UNKNOWN/9/1700000000"};
    EXPECT_EQ(expected, registry.Events());
    EXPECT_TRUE(m_capture.Take().empty());
}

TEST(VuzReactorPool, RequestsOfManyDevicesRunInOrderPerDevice) {
    const int kElem = 990102;
    SendCapture& capture = SendCapture::ForElement(kElem);
    capture.Take();
    ConfigScope config;
    CVuzDevReactorMgr pool;
    ASSERT_EQ(0u, pool.ReactorPoolInit(INIT_REACTOR_POOL_SIZE));

    const int kDevices = 100;
    const int kPerDevice = 20;
    std::map<std::string, CVuzReactor*> reactorOf;
    for (int round = 0; round < kPerDevice; ++round) {
        for (int d = 0; d < kDevices; ++d) {
            const std::string dev = "DEV" + std::to_string(d);
            CVuzReactor* reactor = pool.ScheduleReactor(dev);
            ASSERT_NE(nullptr, reactor);
            if (round == 0) reactorOf[dev] = reactor;
            ASSERT_EQ(reactorOf[dev], reactor) << "a bound device keeps its reactor";
            CmdFields shape;
            shape.type = (round % 2 == 0) ? ZORV_GET_DEV_NET_CFG_REQ : ZORV_PTZ_CONTROL_REQ;
            shape.elemType = kElem;
            shape.transId = dev + ":" + std::to_string(round);
            ASSERT_EQ(0, Push(*reactor, MakeCmd(shape), dev));
        }
    }
    std::set<CVuzReactor*> used;
    for (const auto& entry : reactorOf) used.insert(entry.second);
    EXPECT_GT(used.size(), 16u) << "the pool grew and spread the devices";

    const unsigned total = kDevices * kPerDevice;
    std::vector<SendCapture::Sent> sent;
    ASSERT_TRUE(WaitFor([&] {
        std::vector<SendCapture::Sent> more = capture.Take();
        sent.insert(sent.end(), more.begin(), more.end());
        return sent.size() >= total;
    }));
    ASSERT_EQ(total, sent.size());
    std::map<std::string, int> next;
    for (const SendCapture::Sent& s : sent) {
        const size_t colon = s.transId.find(':');
        ASSERT_NE(std::string::npos, colon);
        const std::string dev = s.transId.substr(0, colon);
        const int round = std::stoi(s.transId.substr(colon + 1));
        EXPECT_EQ(next[dev], round) << dev;
        next[dev] = round + 1;
    }
    EXPECT_EQ(static_cast<size_t>(kDevices), next.size());
}

TEST(VuzReactorLifecycle, StoppingRightAfterStartingNeitherHangsNorLeaks) {
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    for (int i = 0; i < 50; ++i) {
        CVuzReactor reactor(262144, "quick");
        EXPECT_TRUE(reactor.IsRunning());
    }
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX));
}

TEST(VuzReactorLifecycle, QueuedCommandsAreFreedWhenTheReactorGoes) {
    ConfigScope config;
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    {
        CVuzReactor reactor;
        LoopGate gate;
        ASSERT_TRUE(gate.Close(reactor));
        for (int i = 0; i < 10; ++i) {
            CmdFields shape;
            shape.type = ZORV_GET_DEV_NET_CFG_REQ;
            ASSERT_EQ(0, Push(reactor, MakeCmd(shape), "D"));
        }
        EXPECT_EQ(10u, reactor.GetQueueSize());
        gate.Open();  // the loop may take some out before it stops; the rest are freed
    }
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX));
}

TEST(VuzReactorLifecycle, CommandsWithoutCommandOrLoopAreRefused) {
    CVuzReactor reactor;
    BP::CVuzZorvCmd empty;
    EXPECT_EQ(1, reactor.PushMessage(empty));
    reactor.UnInit();
    EXPECT_FALSE(reactor.IsRunning());
    CmdFields shape;
    shape.type = ZORV_GET_DEV_NET_CFG_REQ;
    EXPECT_EQ(1, Push(reactor, MakeCmd(shape), "D"));
    EXPECT_EQ(0u, reactor.GetQueueSize());
    EXPECT_EQ(-1, reactor.notify(nullptr, ACE_Event_Handler::EXCEPT_MASK));
    EXPECT_EQ(-1, reactor.RegistTimer(&reactor, nullptr, ACE_Time_Value(1), ACE_Time_Value::zero));
    EXPECT_EQ(1, reactor.RegistHandle(&reactor, ACE_Event_Handler::READ_MASK));
}

namespace {

class TimerProbe : public ACE_Event_Handler {
public:
    int handle_timeout(const ACE_Time_Value&, const void* arg) override {
        m_arg.store(arg);
        m_thread.store(ACE_OS::thr_self());
        m_fired.fetch_add(1);
        return 0;
    }
    std::atomic<int> m_fired{0};
    std::atomic<const void*> m_arg{nullptr};
    std::atomic<ACE_thread_t> m_thread{ACE_thread_t()};
};

class PipeReader : public ACE_Event_Handler {
public:
    PipeReader() { m_pipe.open(); }
    ~PipeReader() override { m_pipe.close(); }
    ACE_HANDLE get_handle() const override { return m_pipe.read_handle(); }
    int handle_input(ACE_HANDLE) override {
        char buf[16];
        (void)ACE_OS::read(m_pipe.read_handle(), buf, sizeof(buf));
        m_reads.fetch_add(1);
        return 0;
    }
    ACE_Pipe m_pipe;
    std::atomic<int> m_reads{0};
};

}  // namespace

TEST(VuzReactorEvents, TimersRunOnTheReactorsThreadAndCancelByTheirId) {
    CVuzReactor reactor;
    TimerProbe probe;
    int token = 0;
    long id = reactor.RegistTimer(&probe, &token, ACE_Time_Value(0, 1000), ACE_Time_Value::zero);
    ASSERT_NE(-1, id);
    EXPECT_EQ(static_cast<ACE_Reactor*>(reactor.GetEventLoop()), probe.reactor());
    ASSERT_TRUE(WaitFor([&] { return probe.m_fired.load() == 1; }));
    EXPECT_EQ(&token, probe.m_arg.load());
    EXPECT_TRUE(ACE_OS::thr_equal(reactor.GetLoopThreadId(), probe.m_thread.load()));

    long later = reactor.RegistTimer(&probe, nullptr, ACE_Time_Value(3600), ACE_Time_Value::zero);
    ASSERT_NE(-1, later);
    EXPECT_EQ(0, reactor.UnRegistTimer(later, 1));
    EXPECT_EQ(1, reactor.UnRegistTimer(later, 1)) << "already cancelled";
    EXPECT_EQ(1, reactor.UnRegistTimer(-1, 1));
}

TEST(VuzReactorEvents, HandlersAreRemovedFromTheLoopTheyAreRegisteredWith) {
    CVuzReactor first;
    CVuzReactor second;
    PipeReader reader;
    ASSERT_EQ(0, first.RegistHandle(&reader, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(static_cast<ACE_Reactor*>(first.GetEventLoop()), reader.reactor());
    ASSERT_EQ(1, ACE_OS::write(reader.m_pipe.write_handle(), "x", 1));
    ASSERT_TRUE(WaitFor([&] { return reader.m_reads.load() == 1; }));

    const size_t before = first.GetEventLoop()->GetHandlerCount();
    EXPECT_EQ(0, second.UnRegistHandle(&reader, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(before - 1, first.GetEventLoop()->GetHandlerCount());

    PipeReader loose;
    EXPECT_EQ(1, first.UnRegistHandle(&loose, ACE_Event_Handler::READ_MASK)) << "a handler with no loop";
    EXPECT_EQ(1, first.UnRegistHandle(nullptr, ACE_Event_Handler::READ_MASK));
    EXPECT_EQ(1, first.RegistHandle(nullptr, ACE_Event_Handler::READ_MASK));
}
