// The main control driven directly (no main loop): arguments, notices,
// link-status alarms, periodic chores, logging start-up.
#include "AlarmMsgStorage.h"
#include "BPDllLoad.h"
#include "CapabilityMgr.h"
#include "ConfigAlarm.h"
#include "DBDriverManager.h"
#include "DBExceptionAlarm.h"
#include "DBMonitorService.h"
#include "Dispatcher.h"
#include "LogDbService.h"
#include "MainCtrl.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "ThreadMonitor.h"
#include "TransactionMgr.h"
#include "main_test_support.h"
#include "test_main_ctrl.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace BP;
using fwmain_test::LinkReport;
using fwmain_test::NewNotice;
using fwmain_test::RecordingMainCtrl;

namespace {

class MainCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_home.reset(new fwmain_test::TestHome());
        // Relative paths of the configuration ("../log/") are meant from bin.
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(m_home->Path("bin"));
        m_mainThread = new CThread();
        CThread::SetMainThread(m_mainThread);
        ASSERT_EQ(0, m_mainThread->open("main", false));
        ASSERT_EQ(0, CThreadMgr::instance().AddThread(m_mainThread));
        m_ctrl.reset(new RecordingMainCtrl());
        char* argv[] = {const_cast<char*>("/opt/kep/bin/kep_unit"), nullptr};
        m_ctrl->SetParam(1, argv);
    }
    void TearDown() override {
        CThreadMgr::instance().close();
        CThread::SetMainThread(nullptr);
        CCapabilityMgr::instance().close();
        CTransactionMgr::instance().close();
        CLinkStatusAlarmMgr::Instance().Clear();
        CAlarmMsgStorage::GetInstance().CleanAlarmMsg();
        CDllLoadMgr::Instance().UnloadAllDlls();
        m_ctrl.reset();
        std::filesystem::current_path(m_oldCwd);
        m_home.reset();
    }

    int Handle(unsigned type, const void* data, size_t length) {
        std::unique_ptr<CCmd> cmd(NewNotice(type, data, length));
        return m_ctrl->HandleCmd(cmd.get());
    }
    int HandleLink(int status, const std::string& linkId, int elementType = 40105) {
        tagLinkStatusReportInfo report = LinkReport(status, linkId);
        std::unique_ptr<CCmd> cmd(NewNotice(BP_NOTICE_LINK_STATUS, &report, sizeof(report)));
        cmd->SetNetElemType(elementType);
        return m_ctrl->HandleCmd(cmd.get());
    }

    std::unique_ptr<fwmain_test::TestHome> m_home;
    std::filesystem::path m_oldCwd;
    CThread* m_mainThread = nullptr;
    std::unique_ptr<RecordingMainCtrl> m_ctrl;
};

struct NameCase {
    const char* argv0;  // null: no arguments at all
    const char* name;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

class ProcessNameTest : public MainCtrlTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ProcessNameTest, NameComesFromArgv0AndNamesThePidFile) {
    RecordingMainCtrl ctrl;
    char* argv[] = {const_cast<char*>(GetParam().argv0), nullptr};
    ctrl.SetParam(GetParam().argv0 == nullptr ? 0 : 1, GetParam().argv0 == nullptr ? nullptr : argv);
    EXPECT_EQ(GetParam().name, ctrl.GetProcessName());

    ctrl.Routing();
    const std::string pidFile = m_home->Path(std::string("bin/") + GetParam().name + ".pid");
    EXPECT_EQ("pid=" + std::to_string(::getpid()) + "\n", kep::test::readFile(pidFile));
}

INSTANTIATE_TEST_SUITE_P(Table, ProcessNameTest,
                         ::testing::Values(NameCase{"C:\\kep\\scu\\bin\\scu.exe", "scu.exe"},
                                           NameCase{"/opt/kep/vuz/bin/kep_fwproc", "kep_fwproc"},
                                           NameCase{"plain", "plain"}, NameCase{nullptr, "BP"}),
                         [](const ::testing::TestParamInfo<NameCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST_F(MainCtrlTest, PidFileIsRewrittenOnlyAfterFiveSeconds) {
    m_ctrl->Routing();
    const std::string pidFile = m_home->Path("bin/kep_unit.pid");
    ASSERT_TRUE(std::filesystem::exists(pidFile));
    std::filesystem::remove(pidFile);
    m_ctrl->Routing();
    EXPECT_FALSE(std::filesystem::exists(pidFile));
}

TEST_F(MainCtrlTest, LoadBusinessServiceWithoutLoadingRegistersTheNoticesForTheMainThread) {
    ASSERT_EQ(0, m_ctrl->LoadBusinessService(false));  // no service.xml in the home folder
    EXPECT_EQ(0u, m_ctrl->GetServiceID());
    for (unsigned type = 0x8001; type <= 0x8005; ++type) {
        std::vector<stCapabilityInfo> regs;
        CCapabilityMgr::instance().GetCapabilityAll(type, regs);
        ASSERT_EQ(1u, regs.size()) << std::hex << type;
        EXPECT_EQ(0u, regs[0].uiServiceID);
        EXPECT_TRUE(ACE_OS::thr_equal(m_mainThread->GetThreadID(), regs[0].threadID));
    }
    std::vector<stCapabilityInfo> none;
    CCapabilityMgr::instance().GetCapabilityAll(0x8006, none);
    EXPECT_TRUE(none.empty());
}

// A link closing while its thread goes down reports to the main control; at
// shut-down that notice is queued to the main thread, not refused with errors.
class NoticeOnCloseService : public IService {
public:
    int HandleCmd(CCmd*) override { return 0; }
    unsigned Routing() override { return 0; }
    ~NoticeOnCloseService() override {
        tagLinkStatusReportInfo report = LinkReport(LSTATE_COMPLETE, "SCU#0009");
        CCmd* notice = NewNotice(BP_NOTICE_LINK_STATUS, &report, sizeof(report));
        notice->SetNetElemType(10105);
        s_result = CDispatcher::instance().dispatcherMsgIn(notice, false, 0, false);
    }
    static int s_result;
};
int NoticeOnCloseService::s_result = -1;

TEST_F(MainCtrlTest, UnInitKeepsTheMainThreadFiledWhileTheOtherThreadsGoDown) {
    fwmain_test::CaptureLogger log;
    ASSERT_EQ(0, m_ctrl->LoadBusinessService(false));
    CThread* worker = new CThread();
    NoticeOnCloseService* service = new NoticeOnCloseService();
    service->SetServiceID(7);
    worker->AddService(service);
    ASSERT_EQ(0, worker->open("LinkThread", true));
    ASSERT_EQ(0, CThreadMgr::instance().AddThread(worker));

    m_ctrl->UnInit();
    EXPECT_EQ(0, NoticeOnCloseService::s_result);
    EXPECT_EQ(1u, m_mainThread->GetCmdCount());  // goes with the main thread
    EXPECT_FALSE(CThreadMgr::instance().HasThread(static_cast<unsigned long>(m_mainThread->GetThreadID())));
    EXPECT_FALSE(log.Contains("find capability info failed"));
    EXPECT_FALSE(log.Contains("|ERR|")) << log.Lines().size();
    // UnInit took the main thread out of the table: the test deletes it.
    CThread::SetMainThread(nullptr);
    delete m_mainThread;
    m_mainThread = nullptr;
}

TEST_F(MainCtrlTest, LoadBusinessServiceFailsWithoutServiceXml) { EXPECT_NE(0, m_ctrl->LoadBusinessService(true)); }

struct NoticeCase {
    const char* label;
    unsigned type;
    std::vector<char> body;  // empty: no message block
    int result;
    const char* hook;  // "" when no hook runs
};

std::vector<char> Bytes(const void* data, size_t length) {
    const char* p = static_cast<const char*>(data);
    return std::vector<char>(p, p + length);
}

std::vector<char> FluxBody(bool warn, unsigned level) {
    std::vector<char> body(sizeof(fluxControlWarnInfo) + 8, 0);
    fluxControlWarnInfo info;
    std::memset(&info, 0, sizeof(info));
    info.bIsFluxControlWarn = warn;
    info.uiLevel = level;
    info.uiNameLength = 3;
    std::memcpy(body.data(), &info, sizeof(info));
    std::memcpy(body.data() + offsetof(fluxControlWarnInfo, pThreadName), "Biz", 3);
    return body;
}

std::vector<char> DbBody(unsigned code) {
    DBAlarmInfo info;
    std::memset(&info, 0, sizeof(info));
    info.uiErrorCode = code;
    std::strcpy(info.szUser, "kep");
    std::strcpy(info.szServer, "127.0.0.1");
    return Bytes(&info, sizeof(info));
}

std::vector<char> ConfigBody() {
    ConfigAlarmInfo info;
    std::memset(&info, 0, sizeof(info));
    info.uiErrorCode = 701;
    std::strcpy(info.szItem, "Log/ModuleType");
    return Bytes(&info, sizeof(info));
}

std::vector<char> LogBody() {
    LogAlarmInfo info;
    std::memset(&info, 0, sizeof(info));
    info.uiErrorCode = 2;
    std::strcpy(info.szPathname, "/log/");
    std::strcpy(info.szFilename, "a.log");
    return Bytes(&info, sizeof(info));
}

void PrintTo(const NoticeCase& c, std::ostream* os) { *os << c.label; }

class NoticeTest : public MainCtrlTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(NoticeTest, EachNoticeReachesItsHook) {
    const NoticeCase& c = GetParam();
    EXPECT_EQ(c.result, Handle(c.type, c.body.empty() ? nullptr : c.body.data(), c.body.size()));
    const std::vector<RecordingMainCtrl::Event> events = m_ctrl->Events();
    if (std::string(c.hook).empty()) {
        EXPECT_TRUE(events.empty());
    } else {
        ASSERT_EQ(1u, events.size());
        EXPECT_EQ(c.hook, events[0].hook);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NoticeTest,
                         ::testing::Values(NoticeCase{"unknown type", 0x8006, {}, 1, ""},
                                           NoticeCase{"flux warn", 0x8002, FluxBody(true, 1), 0, "FluxWarn"},
                                           NoticeCase{"flux resume", 0x8002, FluxBody(false, 1), 0, "FluxResume"},
                                           NoticeCase{"flux without block", 0x8002, {}, 0, ""},
                                           NoticeCase{"log", 0x8003, LogBody(), 0, "Log"},
                                           NoticeCase{"log without block", 0x8003, {}, 0, ""},
                                           NoticeCase{"db", 0x8004, DbBody(600), 0, "DB"},
                                           NoticeCase{"db record cut short", 0x8004, std::vector<char>(10, 'x'), 0, ""},
                                           NoticeCase{"config", 0x8005, ConfigBody(), 0, "Config"},
                                           NoticeCase{"link without block", 0x8001, {}, 0, ""},
                                           NoticeCase{"link record cut short", 0x8001, std::vector<char>(100, 'x'), 0,
                                                      ""}),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) {
                             std::string name = info.param.label;
                             for (char& ch : name) {
                                 if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

TEST_F(MainCtrlTest, NullCommandAndUnknownTypeAreRefusedWithTheirLines) {
    fwmain_test::CaptureLogger logger;
    KEP_SetLogConf(TYPE_DBG, KEP_LOG_DEBUG, nullptr, nullptr);
    EXPECT_EQ(1, m_ctrl->HandleCmd(nullptr));
    EXPECT_EQ(1, Handle(0x8006, nullptr, 0));
    EXPECT_TRUE(logger.Contains("cmd is null"));
    EXPECT_TRUE(logger.Contains("message type not regisiter,msgType[0x8006]"));
    KEP_SetLogConf(TYPE_DBG, 0, nullptr, nullptr);
}

struct LinkCase {
    int status;
    std::vector<std::string> hooks;
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << "state " << c.status; }

class LinkReportTest : public MainCtrlTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkReportTest, StateSelectsTheHooks) {
    fwmain_test::CaptureLogger logger;
    EXPECT_EQ(0, HandleLink(GetParam().status, "VUZ#0001"));
    std::vector<std::string> hooks;
    for (const RecordingMainCtrl::Event& e : m_ctrl->Events()) {
        hooks.push_back(e.hook);
        EXPECT_EQ(40105u, e.value);
    }
    EXPECT_EQ(GetParam().hooks, hooks);
    if (GetParam().hooks.empty()) {
        EXPECT_TRUE(logger.Contains("Link status is invalid"));
        EXPECT_TRUE(logger.Contains("Link=" + std::to_string(GetParam().status)));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, LinkReportTest,
                         ::testing::Values(LinkCase{LSTATE_OPEN, {"OpenedText", "Opened"}},
                                           LinkCase{LSTATE_COMPLETE, {"ClosedText", "Closed"}},
                                           LinkCase{LSTATE_TIMEOUT, {"TimeoutText", "Timeout"}},
                                           LinkCase{LSTATE_DELAY, {}}, LinkCase{LSTATE_INIT, {}}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                             return "state" + std::to_string(info.param.status);
                         });

TEST_F(MainCtrlTest, LinkReportTextFormCarriesIdPeerAndNameAndAFullLengthIdStaysBounded) {
    const std::string longId(40, 'L');
    tagLinkStatusReportInfo report = LinkReport(LSTATE_OPEN, longId, "10.1.2.3", 7000);
    // The peer's name starts at DevName and runs to the first zero byte.
    std::vector<char> block(sizeof(report) + 8, 0);
    std::memcpy(block.data(), &report, sizeof(report));
    std::memcpy(block.data() + offsetof(tagLinkStatusReportInfo, DevName), "p", 1);
    std::memset(block.data() + offsetof(tagLinkStatusReportInfo, VersionInfo), 0, 4);
    std::unique_ptr<CCmd> cmd(NewNotice(BP_NOTICE_LINK_STATUS, block.data(), block.size()));
    cmd->SetNetElemType(10105);
    ASSERT_EQ(0, m_ctrl->HandleCmd(cmd.get()));
    const std::vector<RecordingMainCtrl::Event> text = m_ctrl->EventsOf("OpenedText");
    ASSERT_EQ(1u, text.size());
    EXPECT_EQ(longId + "|10.1.2.3:7000|p", text[0].text);
    EXPECT_EQ(10105u, text[0].value);
}

TEST_F(MainCtrlTest, OpenIsReportedOnTheNextPassAndACloseIsHeld) {
    HandleLink(LSTATE_OPEN, "SCU#1");
    HandleLink(LSTATE_OPEN, "SCU#1", 10105);  // same id, other element: its own key
    HandleLink(LSTATE_COMPLETE, "SCU#2");
    HandleLink(LSTATE_COMPLETE, "SCU#2");  // a second close keeps the first
    m_ctrl->Forget();
    m_ctrl->ProcessLinkStatusAlarm();
    const std::vector<RecordingMainCtrl::Event> warns = m_ctrl->EventsOf("WarnOpen");
    ASSERT_EQ(2u, warns.size());
    EXPECT_EQ(10105u, warns[0].value);  // keys in order: "10105SCU#1" < "40105SCU#1"
    EXPECT_EQ(40105u, warns[1].value);
    EXPECT_TRUE(m_ctrl->EventsOf("WarnClose").empty());
    EXPECT_EQ(0u, CLinkStatusAlarmMgr::Instance().GetOpenCount());
    EXPECT_EQ(1u, CLinkStatusAlarmMgr::Instance().GetCloseCount());

    m_ctrl->Forget();
    m_ctrl->ProcessLinkStatusAlarm();
    EXPECT_TRUE(m_ctrl->Events().empty());
}

TEST_F(MainCtrlTest, LinkThatClosesAndReopensRaisesNoAlarm) {
    HandleLink(LSTATE_COMPLETE, "OMU#9");
    HandleLink(LSTATE_OPEN, "OMU#9");
    EXPECT_EQ(2u, m_ctrl->EventsOf("ClosedText").size() + m_ctrl->EventsOf("OpenedText").size());
    m_ctrl->Forget();
    m_ctrl->Routing();
    EXPECT_TRUE(m_ctrl->Events().empty());
    EXPECT_EQ(0u, CLinkStatusAlarmMgr::Instance().GetOpenCount());
    EXPECT_EQ(0u, CLinkStatusAlarmMgr::Instance().GetCloseCount());
}

TEST_F(MainCtrlTest, FirstPassSweepsTransactionsAndTheNextOneWithinTenSecondsDoesNot) {
    auto add = [](const std::string& id, unsigned timeout) {
        CBPTransaction* transaction = CBPTransaction::NewInstance();
        transaction->SetTransID(id);
        transaction->SetThreadID(1);
        transaction->SetTimeout(timeout);
        transaction->UpdateTime();
        ASSERT_EQ(0, CTransactionMgr::instance().AddTransaction(id, transaction));
    };
    add("expired-1", 0);
    add("alive", 45);
    m_ctrl->Routing();
    EXPECT_EQ(0u, CTransactionMgr::instance().GetThreadID("expired-1"));
    EXPECT_EQ(1u, CTransactionMgr::instance().GetThreadID("alive"));
    add("expired-2", 0);
    m_ctrl->Routing();
    EXPECT_EQ(1u, CTransactionMgr::instance().GetThreadID("expired-2"));
    EXPECT_EQ(2u, CTransactionMgr::instance().GetTransactionCount());
}

TEST_F(MainCtrlTest, LogAlarmCallbackSplitsThePathAndWaitsInTheStorageUntilServicesAreLoaded) {
    CAlarmMsgStorage::GetInstance().Init();
    EXPECT_FALSE(CMainCtrl::LogAlarmCallback(1, nullptr));
    const std::string longName(120, 'n');
    EXPECT_TRUE(CMainCtrl::LogAlarmCallback(2, "/var/log/kep/BP_Run.log"));
    EXPECT_TRUE(CMainCtrl::LogAlarmCallback(1, ("rel/" + longName).c_str()));
    EXPECT_TRUE(m_ctrl->Events().empty());

    m_ctrl->CleanAlarmMsgStorage();
    const std::vector<RecordingMainCtrl::Event> logs = m_ctrl->EventsOf("Log");
    ASSERT_EQ(2u, logs.size());
    EXPECT_EQ("/var/log/kep/|BP_Run.log", logs[0].text);
    EXPECT_EQ(2u, logs[0].value);
    EXPECT_EQ("rel/|" + longName.substr(0, 95), logs[1].text);
    EXPECT_FALSE(CAlarmMsgStorage::GetInstance().IsStoring());
}

const char* const kLogXmlHead = "<?xml version=\"1.0\"?><Log><LogBasePath>";
std::string LogXml(const std::string& basePath, const std::string& moduleType, const std::string& operationSwitch,
                   const std::string& securitySwitch = "False") {
    return kLogXmlHead + basePath + "</LogBasePath>" + moduleType +
           "<NodeCode>N1</NodeCode><LogBufferEnable>False</LogBufferEnable><IsBufferDebugLog>False</IsBufferDebugLog>"
           "<BufferNumber>100</BufferNumber><RunLog><LogLevel>INFO</LogLevel></RunLog>"
           "<DebugLog><DebugLogSwitch>False</DebugLogSwitch></DebugLog>"
           "<OperationLog><OperationLogSwitch>" +
           operationSwitch + "</OperationLogSwitch></OperationLog><SecurityLog><SecurityLogSwitch>" + securitySwitch +
           "</SecurityLogSwitch></SecurityLog></Log>";
}

struct LogStartCase {
    const char* label;
    bool monitor;
    const char* operationSwitch;
    const char* securitySwitch;
    // Services of "LogDbServiceThread" by id ("" when there is no such thread).
    const char* services;
};

void PrintTo(const LogStartCase& c, std::ostream* os) { *os << c.label; }

class InitLogTest : public MainCtrlTest, public ::testing::WithParamInterface<LogStartCase> {};

TEST_P(InitLogTest, LogDatabaseThreadFollowsTheSwitchUnlessMonitoring) {
    m_home->WriteConfig("log.xml", LogXml("../log/", "<ModuleType>BP</ModuleType>", GetParam().operationSwitch,
                                          GetParam().securitySwitch));
    m_ctrl->SetIsMonitor(GetParam().monitor);
    ASSERT_EQ(0, m_ctrl->InitLog(nullptr));
    CThread* thread = CThreadMgr::instance().GetThreadByName("LogDbServiceThread");
    std::string services;
    for (unsigned id = 0; thread != nullptr && id < 3; ++id) {
        IService* service = thread->GetServiceSet().FindService(id);
        if (dynamic_cast<COperLogService*>(service) != nullptr) services += std::to_string(id) + "=oper ";
        if (dynamic_cast<CSecLogService*>(service) != nullptr) services += std::to_string(id) + "=sec ";
    }
    EXPECT_EQ(GetParam().services, services);
    if (thread != nullptr) {
        EXPECT_TRUE(thread->GetConnectDatabase());
    }
    CThreadMgr::instance().close();
    KEP_LogCleanOutput();
    KEP_LogClean();
}

INSTANTIATE_TEST_SUITE_P(Table, InitLogTest,
                         ::testing::Values(LogStartCase{"switched_off", false, "False", "False", ""},
                                           LogStartCase{"both", false, "True", "True", "0=oper 1=sec "},
                                           LogStartCase{"security_only", false, "False", "True", "0=sec "},
                                           LogStartCase{"monitor", true, "True", "True", ""}),
                         [](const ::testing::TestParamInfo<LogStartCase>& info) { return info.param.label; });

TEST_F(MainCtrlTest, InitLogWritesIntoTheGivenFolderAndItsConfigAlarmsWaitForTheServices) {
    CAlarmMsgStorage::GetInstance().Init();
    m_home->WriteConfig("log.xml", LogXml("../log/", "", "False"));  // ModuleType missing
    const std::string other = m_home->Path("otherlog");
    kep::test::makeDirs(other);
    ASSERT_EQ(0, m_ctrl->InitLog(other.c_str()));
    m_ctrl->CleanAlarmMsgStorage();
    KEP_LogClean();
    bool written = false;
    for (const auto& entry : std::filesystem::directory_iterator(other)) {
        written = written || entry.is_regular_file();
    }
    EXPECT_TRUE(written);
    const std::vector<RecordingMainCtrl::Event> config = m_ctrl->EventsOf("Config");
    ASSERT_EQ(1u, config.size());
    EXPECT_EQ("Log/ModuleType", config[0].text);
    EXPECT_EQ(701u, config[0].value);
    EXPECT_TRUE(std::filesystem::is_empty(m_home->Path("log")));
}

TEST_F(MainCtrlTest, InitLogFailsWithoutLogXml) { EXPECT_EQ(1, m_ctrl->InitLog(nullptr)); }

TEST_F(MainCtrlTest, LoadNetServiceFailsWithoutNetXmlAsOnABrokenOne) {
    for (const char* text : {"", "<Net><Threads>"}) {
        SCOPED_TRACE(text);
        if (*text != '\0') {
            m_home->WriteConfig("net.xml", text);
        }
        fwmain_test::CaptureLogger logger;
        EXPECT_EQ(1, m_ctrl->LoadNetService());
        EXPECT_TRUE(logger.Contains("load net xml failed"));
        EXPECT_TRUE(logger.Contains("Load net service failed."));
    }
}

TEST_F(MainCtrlTest, InitConnectsTheWatchdogAndStartsNoDatabaseMonitorWithoutRefresh) {
    ASSERT_EQ(0, m_ctrl->Init());
    EXPECT_EQ(&CThreadMgr::instance(), CThreadMon::Instance().GetThreadMgr());
    EXPECT_NE(nullptr, CThreadMon::Instance().GetEventHandle());
    EXPECT_EQ(nullptr, CThreadMgr::instance().GetThreadByName("DBMonitorThread"));
    EXPECT_TRUE(CAlarmMsgStorage::GetInstance().IsStoring());
}

TEST_F(MainCtrlTest, InitStartsTheDatabaseMonitorWhenPooledConnectionsAreRefreshed) {
    CDBDriverManager::EnableRefreshConn();
    ASSERT_EQ(0, m_ctrl->Init());
    CThread* thread = CThreadMgr::instance().GetThreadByName("DBMonitorThread");
    ASSERT_NE(nullptr, thread);
    EXPECT_FALSE(thread->GetConnectDatabase());
    EXPECT_NE(nullptr, dynamic_cast<CDBMonitorService*>(thread->GetServiceSet().FindService(0xffff)));
}

TEST(MsgFlowStatisticTest, ThousandMessagesInASecondAreNoOverloadTheNextOneIs) {
    fwmain_test::CaptureLogger logger;
    CMsgFlowStatistic& stat = CMsgFlowStatistic::GetInstance();
    ASSERT_EQ(1000u, stat.GetMaxMsgCntPerSec());
    stat.Init();
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Start right after a second begins, so that all calls fall into it.
        const time_t start = ::time(nullptr);
        while (::time(nullptr) == start) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const time_t second = ::time(nullptr);
        int overloads = 0;
        for (int i = 0; i < 1000; ++i) {
            overloads += stat.IsOverload(i % 2 == 0) ? 1 : 0;  // input and output count together
        }
        const bool next = stat.IsLocusOverLoad(0x0101, true);
        if (::time(nullptr) != second) {
            continue;  // the second ended during the calls: try again
        }
        EXPECT_EQ(0, overloads);
        EXPECT_TRUE(next);
        EXPECT_TRUE(logger.Contains("discard this message: msg_id = 0x0101"));
        while (::time(nullptr) == second) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_FALSE(stat.IsOverload(false));  // a new second starts from 0
        return;
    }
    FAIL() << "no second was long enough";
}

}  // namespace
