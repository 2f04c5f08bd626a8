// A whole main control run in a thread of the test: services loaded from
// service.xml answer requests, flux control refuses and resumes, the notices
// reach the hooks, and a stop request ends the loop with everything closed.
#include "AlarmMsgStorage.h"
#include "BPOSTime.h"
#include "CapabilityMgr.h"
#include "ConfigAlarm.h"
#include "DBExceptionAlarm.h"
#include "Dispatcher.h"
#include "FrameworkProcess.h"
#include "KepErrorCode.h"
#include "MainCtrl.h"
#include "TestBusinessService.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"
#include "main_test_support.h"
#include "test_main_ctrl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

using namespace BP;
using fwmain_test::RecordingMainCtrl;

namespace {

bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

std::string TransId() { return CMKTransID::Instance().GenerateTransID(); }

ACE_Message_Block* Block(const std::string& text) {
    ACE_Message_Block* block = NewMsgBlock(text.size());
    std::memcpy(block->wr_ptr(), text.data(), text.size());
    block->wr_ptr(text.size());
    return block;
}

const char* const kFluxXml =
    "<LoadLimitList><LoadLimit><LimitLevel>1</LimitLevel><MsgQueueLimit>0</MsgQueueLimit>"
    "<MsgTypeList><MsgTypeSegment Begin=\"0x6F10\" End=\"0x6F10\"/></MsgTypeList></LoadLimit></LoadLimitList>";

// One communication thread with a zorv server element on `port`.
std::string NetXml(int port) {
    return "<Net><Threads><CommuThread><ThreadName>CommuThread</ThreadName><RunNetElementList>"
           "<NetElementName>Srv</NetElementName></RunNetElementList></CommuThread></Threads>"
           "<NetElements><NetElement><NetElementName>Srv</NetElementName><NetElementType>40105</NetElementType>"
           "<ServiceType>Server</ServiceType><Protocol><ProtocolName>zorv</ProtocolName>"
           "<TransProtocol>TCP</TransProtocol></Protocol><Server><ListenPort>" +
           std::to_string(port) +
           "</ListenPort><LocalIP>127.0.0.1</LocalIP><NetElementID>VUZ#0001</NetElementID></Server>"
           "</NetElement></NetElements>"
           "<Protocols><Protocol><ProtocolName>zorv</ProtocolName><DllName>zorv</DllName></Protocol></Protocols>"
           "</Net>";
}

class MainRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home.reset(new fwmain_test::TestHome());
        m_home->WriteConfig("service.xml", fwmain_test::ServiceXml(
                                               fwmain_test::ThreadEntry("EchoThread", "<RunService>Echo</RunService>"),
                                               fwmain_test::ServiceEntry("Echo",
                                                                         "<Command id=\"6F01\">Echo</Command>"
                                                                         "<Command id=\"6F02\">Slow</Command>"
                                                                         "<Command id=\"6F10\">Limited</Command>")));
        m_home->WriteConfig("fluxControl.xml", kFluxXml);
        m_home->WriteConfig("net.xml", NetXml(kep::test::freeTcpPort()));
    }
    void TearDown() override {
        if (m_runner.joinable()) {
            CMainCtrl::RequestStop();
            m_runner.join();
        }
        CMainCtrl::ClearStopRequest();
    }

    // Starts the main loop in its own thread; false when it does not come up.
    bool Start(RecordingMainCtrl* ctrl) {
        m_ctrl = ctrl;
        char* argv[] = {const_cast<char*>("/units/vuz/bin/kep_vuz"), nullptr};
        ctrl->SetParam(1, argv);
        m_runner = std::thread([this, ctrl] {
            m_result = RunMainCtrl(ctrl);
            m_finished = true;
        });
        WaitFor([this] { return CMainCtrl::GetMainCtrl() != nullptr || m_finished; });
        return CMainCtrl::GetMainCtrl() != nullptr;
    }
    int Stop() {
        CMainCtrl::RequestStop();
        m_runner.join();
        return m_result;
    }

    std::unique_ptr<fwmain_test::TestHome> m_home;
    RecordingMainCtrl* m_ctrl = nullptr;  // owned by the run
    std::thread m_runner;
    std::atomic<int> m_result{99};
    std::atomic<bool> m_finished{false};
};

// A main control that loads the services as a unit's own control does.
class LoadingMainCtrl : public RecordingMainCtrl {
public:
    int Init() override {
        int result = CMainCtrl::Init();
        if (result == 0) result = LoadBusinessService(true);
        if (result == 0) result = LoadNetService();
        return result;
    }
};

TEST_F(MainRunTest, ServesRequestsRaisesAndClearsNoticesAndStopsInOrder) {
    // Raised before start-up: waits in the alarm storage until the services are loaded.
    ConfigCallBack(CONFIG_ALARM_ITEM_INVALID, "/units/vuz/config/log.xml", "Log/NodeCode", "NA", "NA");
    ASSERT_TRUE(Start(new LoadingMainCtrl()));
    EXPECT_NE(nullptr, CThreadMgr::instance().GetThreadByName("CommuThread"));
    ASSERT_TRUE(WaitFor([this] { return !m_ctrl->EventsOf("Config").empty(); }));
    EXPECT_EQ("Log/NodeCode", m_ctrl->EventsOf("Config")[0].text);

    // A request is dispatched to the plug-in service and answered.
    ACE_Message_Block* request = Block("hello");
    std::unique_ptr<CCmd> answer(
        CDispatcher::instance().dispatcherSyncMsgIn(0, TEST_SERVICE_ECHO_REQ, TransId().c_str(), request, 5));
    ASSERT_NE(nullptr, answer.get());
    EXPECT_EQ(static_cast<unsigned>(TEST_SERVICE_ECHO_REQ + 0x9000), answer->GetReqID());
    ASSERT_NE(nullptr, answer->GetMsgBlock());
    EXPECT_EQ("hello", std::string(answer->GetMsgBlock()->rd_ptr(), answer->GetMsgBlock()->length()));

    // A type of level 1 with limit 0 is refused; levels 0 and 1 raise a warning each.
    ACE_Message_Block* limited = Block("x");
    EXPECT_EQ(static_cast<int>(KEP_BP_THREAD_BUSY),
              CDispatcher::instance().dispatcherInWithoutTransaction(0, "SCU#1", TEST_SERVICE_LIMIT_REQ,
                                                                     TransId().c_str(), limited, 0));
    EXPECT_EQ(nullptr, limited);
    ASSERT_TRUE(WaitFor([this] { return m_ctrl->EventsOf("FluxWarn").size() == 2; }));
    for (const RecordingMainCtrl::Event& e : m_ctrl->EventsOf("FluxWarn")) {
        EXPECT_EQ("EchoThread", e.text);
    }
    // The next command taken from the emptied queue clears both.
    request = Block("again");
    answer.reset(CDispatcher::instance().dispatcherSyncMsgIn(0, TEST_SERVICE_ECHO_REQ, TransId().c_str(), request, 5));
    ASSERT_NE(nullptr, answer.get());
    ASSERT_TRUE(WaitFor([this] { return m_ctrl->EventsOf("FluxResume").size() == 2; }));

    // Database, log and link notices from other threads.
    EXPECT_TRUE(DBCallBack(DB_ALARM_CONNECT_FAIL, "kep", "127.0.0.1"));
    EXPECT_TRUE(DBCallBack(DB_ALARM_CONNECT_RESUME, "kep", "127.0.0.1"));
    EXPECT_TRUE(CMainCtrl::LogAlarmCallback(2, "/units/vuz/log/BP_Run.log"));
    tagLinkStatusReportInfo report = fwmain_test::LinkReport(LSTATE_OPEN, "SCU#0001");
    CCmd* link = fwmain_test::NewNotice(BP_NOTICE_LINK_STATUS, &report, sizeof(report));
    link->SetNetElemType(10105);
    ASSERT_EQ(0, CDispatcher::instance().dispatcherMsgIn(link, false, 0, false));
    ASSERT_TRUE(WaitFor([this] {
        return m_ctrl->EventsOf("DB").size() == 2 && !m_ctrl->EventsOf("Log").empty() &&
               !m_ctrl->EventsOf("WarnOpen").empty();
    }));
    EXPECT_EQ(static_cast<unsigned>(DB_ALARM_CONNECT_FAIL), m_ctrl->EventsOf("DB")[0].value);
    EXPECT_EQ(static_cast<unsigned>(DB_ALARM_CONNECT_RESUME), m_ctrl->EventsOf("DB")[1].value);
    EXPECT_EQ("/units/vuz/log/|BP_Run.log", m_ctrl->EventsOf("Log")[0].text);
    EXPECT_EQ("SCU#0001|127.0.0.1:5060|", m_ctrl->EventsOf("OpenedText").at(0).text);
    EXPECT_EQ(10105u, m_ctrl->EventsOf("WarnOpen")[0].value);

    EXPECT_EQ("pid=" + std::to_string(::getpid()) + "\n", kep::test::readFile(m_home->Path("bin/kep_vuz.pid")));

    EXPECT_EQ(0, Stop());
    EXPECT_EQ(nullptr, CMainCtrl::GetMainCtrl());
    EXPECT_EQ(nullptr, CThread::GetMainThread());
    EXPECT_TRUE(CThreadMgr::instance().GetThreadMap()->empty());
    std::vector<stCapabilityInfo> regs;
    CCapabilityMgr::instance().GetCapabilityAll(TEST_SERVICE_ECHO_REQ, regs);
    EXPECT_TRUE(regs.empty());
    EXPECT_EQ(0u, CTransactionMgr::instance().GetTransactionCount());
    EXPECT_FALSE(CAlarmMsgStorage::GetInstance().IsStoring());
}

TEST_F(MainRunTest, UnansweredRequestTimesOutAndItsTransactionIsGone) {
    ASSERT_TRUE(Start(new LoadingMainCtrl()));
    // The service answers after 1.5 s; the requester gives up after 1 s.
    ACE_Message_Block* request = Block("1500");
    const std::string transId = TransId();
    std::unique_ptr<CCmd> answer(
        CDispatcher::instance().dispatcherSyncMsgIn(0, TEST_SERVICE_SLOW_REQ, transId.c_str(), request, 0));
    EXPECT_EQ(nullptr, answer.get());
    EXPECT_EQ(0u, CTransactionMgr::instance().GetThreadID(transId));
    EXPECT_EQ(0, Stop());
}

TEST_F(MainRunTest, FailedInitEndsTheRunWithMinusOneAndClosesWhatWasStarted) {
    m_home->WriteConfig("service.xml", fwmain_test::ServiceXml(
                                           fwmain_test::ThreadEntry("Biz", "<RunService>Echo</RunService>") +
                                               fwmain_test::ThreadEntry("Bad", "<RunService>FailInit</RunService>"),
                                           fwmain_test::ServiceEntry("Echo", "<Command id=\"6F01\">Echo</Command>") +
                                               fwmain_test::ServiceEntry("FailInit", "")));
    LoadingMainCtrl* ctrl = new LoadingMainCtrl();
    char* argv[] = {const_cast<char*>("unit"), nullptr};
    ctrl->SetParam(1, argv);
    EXPECT_EQ(-1, RunMainCtrl(ctrl));
    EXPECT_TRUE(CThreadMgr::instance().GetThreadMap()->empty());
    EXPECT_EQ(nullptr, CThread::GetMainThread());
    std::vector<stCapabilityInfo> regs;
    CCapabilityMgr::instance().GetCapabilityAll(TEST_SERVICE_ECHO_REQ, regs);
    EXPECT_TRUE(regs.empty());
}

TEST_F(MainRunTest, MissingNetXmlEndsTheRunWithMinusOneAfterTheServicesWereLoaded) {
    std::filesystem::remove(m_home->Path("config/net.xml"));
    fwmain_test::CaptureLogger logger;
    LoadingMainCtrl* ctrl = new LoadingMainCtrl();
    char* argv[] = {const_cast<char*>("unit"), nullptr};
    ctrl->SetParam(1, argv);
    CMainCtrl::RequestStop();  // a run that started anyway ends at once
    EXPECT_EQ(-1, RunMainCtrl(ctrl));
    EXPECT_TRUE(logger.Contains("Load net service failed."));
    EXPECT_TRUE(CThreadMgr::instance().GetThreadMap()->empty());
    std::vector<stCapabilityInfo> regs;
    CCapabilityMgr::instance().GetCapabilityAll(TEST_SERVICE_ECHO_REQ, regs);
    EXPECT_TRUE(regs.empty());
}

}  // namespace
