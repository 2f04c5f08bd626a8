#include "MainCtrl.h"

#include "AlarmMsgStorage.h"
#include "BPDirectory.h"
#include "BPDllLoad.h"
#include "BPLogConfig.h"
#include "BPOSTime.h"
#include "CapabilityMgr.h"
#include "Dispatcher.h"
#include "FluxControl.h"
#include "KepErrorCode.h"
#include "LoadNetServcieByConfig.h"
#include "OMAdapter.h"
#include "ServiceConfig.h"
#include "StartupReport.h"
#include "ThreadMgr.h"
#include "ThreadMonitor.h"
#include "TransactionMgr.h"

#include "KepLogLine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <new>

namespace BP {

std::atomic<CMainCtrl*> CMainCtrl::s_pMainCtrl{nullptr};
volatile std::sig_atomic_t CMainCtrl::s_bStopRequested = 0;

namespace {

const time_t kTransSweepSeconds = 10;
const time_t kPidFileSeconds = 5;
const time_t kStatSeconds = 60;
const size_t kMaxLogPath = 767;
const size_t kMaxPidPath = 255;

struct NoticeReg {
    unsigned type;
    const char* failure;
};

const NoticeReg kNotices[] = {
    {BP_NOTICE_LINK_STATUS, "Reg link status report cmd failed."},
    {BP_NOTICE_FLUX_CONTROL, "Reg FLUX CONTROL WANR cmd failed."},
    {BP_NOTICE_LOG, "Reg log warn cmd failed."},
    {BP_NOTICE_DB, "Reg db warn cmd failed."},
    {BP_NOTICE_CONFIG, "Reg config warn cmd failed."},
};

void CopyText(char* field, size_t size, const std::string& text) {
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

CMainCtrl::CMainCtrl()
    : m_iArgc(0),
      m_ppArgv(nullptr),
      m_tLastPidFileTime(0),
      m_pMemOutput(nullptr),
      m_tLastTransCheckTime(0),
      m_bIsMonitor(false),
      m_tFirstStatTime(0) {}

CMainCtrl* CMainCtrl::GetMainCtrl() { return s_pMainCtrl.load(); }

void CMainCtrl::SetMainCtrl(CMainCtrl* pMainCtrl) { s_pMainCtrl.store(pMainCtrl); }

void CMainCtrl::RequestStop() { s_bStopRequested = 1; }

bool CMainCtrl::IsStopRequested() { return s_bStopRequested != 0; }

void CMainCtrl::ClearStopRequest() { s_bStopRequested = 0; }

void CMainCtrl::SetParam(int argc, char* const* argv) {
    m_iArgc = argc;
    m_ppArgv = argv;
    if (argv == nullptr || argc <= 0 || argv[0] == nullptr) {
        m_strProcessName = "BP";
        return;
    }
    const std::string path = argv[0];
    const size_t cut = path.find_last_of("\\/");
    m_strProcessName = cut == std::string::npos ? path : path.substr(cut + 1);
    if (m_strProcessName.empty()) {
        m_strProcessName = "BP";
    }
}

int CMainCtrl::Init() {
    CAlarmMsgStorage::GetInstance().Init();
    CMsgFlowStatistic::GetInstance().Init();
    CFluxControl::Instance().Init();
    const int result = InitMon();
    if (result != 0) {
        return result;
    }
    return LoadDBMonitorService();
}

int CMainCtrl::InitMon() {
    CThreadMon& monitor = CThreadMon::Instance();
    monitor.SetThreadMgr(&CThreadMgr::instance());
    CThreadEventHandle* handle = new (std::nothrow) CThreadEventHandle();
    if (handle == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Thread event handle failed.", "%s", "");
        return 1;
    }
    monitor.SetEventHandle(handle);
    return 0;
}

int CMainCtrl::InitLog(const char* pszLogPath) {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get log config directory failed.", "get log name=%s", dir.c_str());
        return 1;
    }
    const std::string file = dir + "/log.xml";
    FW_LOG_CONF conf;
    std::memset(&conf, 0, sizeof(conf));
    if (!read_log_config(file.c_str(), &conf)) {
        CStartupReport::FailBeforeLog("%s: %s", file.c_str(), CStartupReport::DescribeXmlFailure(file).c_str());
        return 1;
    }
    if (pszLogPath != nullptr) {
        CopyText(conf.Path, kMaxLogPath + 1, pszLogPath);
    }
    if (m_bIsMonitor) {
        CopyText(conf.ModuleType, sizeof(conf.ModuleType), "Monitor");
        conf.NodeCode[0] = '\0';
        conf.BackupOperationLog = false;
        conf.BackupSecurityLog = false;
        conf.SftpInfo.szWorkSpace[0] = '\0';
    }
    errno = 0;
    if (KEP_LogInit(&conf, &CMainCtrl::LogAlarmCallback) != 0) {
        const int error = errno;
        CStartupReport::FailBeforeLog("%s: logging could not start with Log/LogBasePath \"%s\"%s%s", file.c_str(),
                                      conf.Path, error != 0 ? ": " : "", error != 0 ? std::strerror(error) : "");
        std::printf("Init Log Fail!\n");
        std::fflush(stdout);
        return 1;
    }
    (void)LoadLogDbService(conf.BackupOperationLog, conf.BackupSecurityLog);
    KEP_LOGLINE_INFO("Init Log", "%s", "success");
    return 0;
}

bool CMainCtrl::LogAlarmCallback(int iErrorCode, const char* pszPath) {
    if (pszPath == nullptr) {
        return false;
    }
    LogAlarmInfo info;
    std::memset(&info, 0, sizeof(info));
    info.uiErrorCode = static_cast<uint32_t>(iErrorCode);
    const std::string path = pszPath;
    const size_t cut = path.find_last_of("\\/");
    const std::string folder = cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
    const std::string name = cut == std::string::npos ? path : path.substr(cut + 1);
    CopyText(info.szPathname, sizeof(info.szPathname), folder);
    CopyText(info.szFilename, sizeof(info.szFilename), name);

    ACE_Message_Block* block = NewMsgBlock(sizeof(info));
    if (block == nullptr) {
        return false;
    }
    std::memcpy(block->wr_ptr(), &info, sizeof(info));
    block->wr_ptr(sizeof(info));
    CCmd* cmd = new (std::nothrow) CCmd();
    if (cmd == nullptr) {
        DeleteMsgBlock(block);
        return false;
    }
    cmd->SetCmdType(CMD_RECEIVE);
    cmd->SetReqID(BP_NOTICE_LOG);
    cmd->SetMsgBlock(block);
    cmd->SetTimestamp(OSTime::Now());
    if (CAlarmMsgStorage::GetInstance().TryStoreAlarmMsg(cmd)) {
        delete cmd;  // null once the storage holds it
        return true;
    }
    return CDispatcher::instance().dispatcherMsgIn(cmd, false, 0, false) == 0;
}

int CMainCtrl::LoadBusinessService(bool bLoad) {
    CLoadServiceByConfig loader;
    SetServiceID(loader.GetNextServiceID());

    CThread* mainThread = CThread::GetMainThread();
    if (mainThread == nullptr) {
        KEP_LOGLINE_NULLPTR("Point main thread is null.");
        return 1;
    }
    const unsigned long mainThreadId = static_cast<unsigned long>(mainThread->GetThreadID());
    for (size_t i = 0; i < sizeof(kNotices) / sizeof(kNotices[0]); ++i) {
        const int result = CCapabilityMgr::instance().RegCapability(kNotices[i].type, GetServiceID(), mainThreadId, 0);
        if (result != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, kNotices[i].failure, "msgType=0x%04x", kNotices[i].type);
            return result;
        }
    }
    if (!bLoad) {
        return 0;
    }
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get service config directory failed.", "%s", "");
        return 1;
    }
    const std::string file = dir + "/service.xml";
    const unsigned reported = CStartupReport::FailCount();
    int result = loader.Init(file);
    if (result == 0) {
        result = loader.CreateAllService();
        if (result != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create all service failed.", "result=%d", result);
        }
    } else {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Init load business service failed.", "file=%s/service.xml", dir.c_str());
    }
    if (result != 0) {
        // A fault that the loader did not name itself is the last one it noted.
        if (CStartupReport::FailCount() == reported) {
            CStartupReport::Fail(
                "%s: %s", file.c_str(),
                loader.GetLastFault().empty() ? "the services could not be started" : loader.GetLastFault().c_str());
        }
        return result;
    }
    loader.ClearServiceInfo();
    CleanAlarmMsgStorage();
    return 0;
}

void CMainCtrl::CleanAlarmMsgStorage() {
    CAlarmMsgStorage& storage = CAlarmMsgStorage::GetInstance();
    storage.StopStoreAlarmMsg();
    std::list<CCmd*> stored;
    storage.GetAlarmMsg(stored);
    for (std::list<CCmd*>::iterator it = stored.begin(); it != stored.end(); ++it) {
        HandleCmd(*it);
        delete *it;
    }
}

int CMainCtrl::LoadNetService() {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get net config directory failed.", "%s", "");
        return 1;
    }
    // A missing net.xml fails like a broken one.
    const std::string file = dir + "/net.xml";
    // The loader lives for the start only; the threads, elements and links
    // it starts stay.
    CLoadNetServcieByConfig loader;
    const unsigned reported = CStartupReport::FailCount();
    if (!loader.LoadService(file)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Load net service failed.", "file=%s", file.c_str());
        if (CStartupReport::FailCount() == reported) {
            CStartupReport::Fail("%s: the network could not be started", file.c_str());
        }
        return 1;
    }
    return 0;
}

int CMainCtrl::HandleCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(1, "main ctrl handle cmd", "%s", "cmd is null");
        return 1;
    }
    switch (cmd->GetReqID()) {
        case BP_NOTICE_LINK_STATUS:
            LinkStatusReport(cmd);
            return 0;
        case BP_NOTICE_FLUX_CONTROL:
            FluxControlWarn(cmd);
            return 0;
        case BP_NOTICE_LOG:
            LogWarn(cmd);
            return 0;
        case BP_NOTICE_DB:
            DBWarn(cmd);
            return 0;
        case BP_NOTICE_CONFIG:
            ConfigWarn(cmd);
            return 0;
        default:
            KEP_LOGLINE_DEBUG("main ctrl handle commod fail,message type not regisiter,msgType[0x%04x]",
                              cmd->GetReqID());
            return 1;
    }
}

unsigned CMainCtrl::Routing() {
    if (s_bStopRequested != 0) {
        CThread* mainThread = CThread::GetMainThread();
        if (mainThread != nullptr && mainThread->IsRunning() &&
            ACE_OS::thr_equal(mainThread->GetThreadID(), ACE_OS::thr_self())) {
            KEP_LOGLINE_INFO("Stop requested", "%s", "the main loop ends");
            mainThread->close();
        }
    }
    CThreadMon::Instance().CheckMonitor();
    ProcessStat();
    ProcessLinkStatusAlarm();
    const time_t now = OSTime::Now();
    if (now - m_tLastTransCheckTime >= kTransSweepSeconds) {
        CTransactionMgr::instance().CheckTimeout(now);
        m_tLastTransCheckTime = now;
    }
    return 0;
}

void CMainCtrl::ProcessStat() {
    const time_t now = OSTime::Now();
    if (now - m_tLastPidFileTime <= kPidFileSeconds) {
        return;
    }
    std::string bin;
    if (get_bin_directory(bin) == 0) {
        const std::string path = bin + "/" + m_strProcessName + ".pid";
        if (path.size() <= kMaxPidPath) {
            FILE* file = std::fopen(path.c_str(), "w+");
            if (file != nullptr) {
                std::fprintf(file, "pid=%d\n", static_cast<int>(::getpid()));
                std::fclose(file);
            }
        }
    }
    m_tLastPidFileTime = now;
}

void CMainCtrl::PrintStatInfo() {
    const time_t now = OSTime::Now();
    if (m_tFirstStatTime == 0) {
        m_tFirstStatTime = now;
        return;
    }
    if (now - m_tFirstStatTime < kStatSeconds) {
        return;
    }
    KEP_LOGLINE_INFO("Stat  ", "Transaction Count: %u", CTransactionMgr::instance().GetTransactionCount());
    CThreadMgr::instance().PrintSessionStatInfo();
    m_tFirstStatTime = now;
}

void CMainCtrl::UnInit() {
    KEP_LogCleanOutput();
    CNetElemenThreadMgr::instance().Close();
    // The main thread holds this control as its service: it stays filed while
    // the other threads close, so that the link notices they send on the way
    // down are queued to it (and go with it), then leaves the table so that
    // closing does not destroy the control while it shuts down (its entry
    // destroys it afterwards).
    CThread* mainThread = CThread::GetMainThread();
    CThreadMgr::instance().CloseOthers(mainThread);
    if (mainThread != nullptr) {
        const unsigned long mainId = static_cast<unsigned long>(mainThread->GetThreadID());
        if (CThreadMgr::instance().GetThread(mainId) == mainThread) {
            CThreadMgr::instance().DelThread(mainId);
        }
    }
    CThreadMgr::instance().close();
    CCapabilityMgr::instance().close();
    CTransactionMgr::instance().close();
    CDllLoadMgr::Instance().UnloadAllDlls();
    CFluxControl::Instance().Uninit();
    CLinkStatusAlarmMgr::Instance().Clear();
    CAlarmMsgStorage::GetInstance().Release();
    KEP_LogClean();
}

}  // namespace BP
