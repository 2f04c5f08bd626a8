// Main control: the first service of every framework process. It builds the
// process (alarm storage, flux control, thread watchdog, database monitor and
// log database threads, the service threads of service.xml, the network of
// net.xml), runs the process's periodic chores in the main thread and
// receives the internal notices 0x8001 to 0x8005. A unit may derive its own
// main control and override the virtual operations and notice hooks.
#pragma once

#include "Cmd.h"
#include "DBExceptionAlarm.h"
#include "ConfigAlarm.h"
#include "IService.h"
#include "MainCtrlNotice.h"
#include "Thread.h"

#include <atomic>
#include <csignal>
#include <ctime>
#include <string>

namespace BP {

class CMemOutput;

class CMainCtrl : public IService {
public:
    CMainCtrl();
    ~CMainCtrl() override;
    CMainCtrl(const CMainCtrl&) = delete;
    CMainCtrl& operator=(const CMainCtrl&) = delete;

    // Base start-up: alarm storage, flow statistics, flux control, watchdog,
    // database monitor thread. 0 or the first non-zero code.
    int Init() override;
    // Internal notices 0x8001..0x8005: 0 handled, 1 not.
    int HandleCmd(CCmd* cmd) override;
    // Periodic chores of the main thread; always 0.
    unsigned Routing() override;

    // Keeps the arguments; the process name is argv[0] after its last '\' or
    // '/', or "BP" without arguments.
    virtual void SetParam(int argc, char* const* argv);
    // Shut-down in a fixed order (network, threads, tables, libraries, flux
    // control, alarms, logging).
    virtual void UnInit();
    // Starts logging from log.xml; pszLogPath (may be null) replaces the log folder. 0 or 1.
    virtual int InitLog(const char* pszLogPath);
    // Connects the thread watchdog to the thread manager. 0 or 1.
    virtual int InitMon();
    // Starts the network of net.xml. 0 or 1.
    virtual int LoadNetService();
    // Registers the internal notices; with bLoad also loads service.xml.
    virtual int LoadBusinessService(bool bLoad);
    // Starts the log database thread for the operation and security log copies. 0 or -1.
    virtual int LoadLogDbService(bool bOperationLog, bool bSecurityLog);

    // Notice hooks (main thread). The text forms log the link; the others do nothing.
    virtual void OnLinkOpened(const std::string& strDevName, int iNetElementType, const std::string& strLinkID,
                              const std::string& strIP, int iPort);
    virtual void OnLinkClosed(const std::string& strDevName, int iNetElementType, const std::string& strLinkID,
                              const std::string& strIP, int iPort);
    virtual void OnLinkTimeout(const std::string& strDevName, int iNetElementType, const std::string& strLinkID,
                               const std::string& strIP, int iPort);
    virtual void OnLinkOpened(int iNetElementType, tagLinkStatusReportInfo* pInfo);
    virtual void OnLinkClosed(int iNetElementType, tagLinkStatusReportInfo* pInfo);
    virtual void OnLinkTimeout(int iNetElementType, tagLinkStatusReportInfo* pInfo);
    virtual void OnLinkStatusWarn(int iNetElementType, tagLinkStatusReportInfo* pInfo);
    virtual void OnFluxControlWarn(fluxControlWarnInfo* pInfo);
    virtual void OnFluxControlResume(fluxControlWarnInfo* pInfo);
    virtual void OnLogWarn(LogAlarmInfo* pLogAlarmInfo);
    virtual void OnDBWarn(DBAlarmInfo* pDBAlarmInfo);
    virtual void OnConfigWarn(ConfigAlarmInfo* pConfigAlarmInfo);

    void SetIsMonitor(bool bIsMonitor) { m_bIsMonitor = bIsMonitor; }
    bool GetIsMonitor() const { return m_bIsMonitor; }
    const std::string& GetProcessName() const { return m_strProcessName; }
    int GetArgc() const { return m_iArgc; }
    char* const* GetArgv() const { return m_ppArgv; }

    static CMainCtrl* GetMainCtrl();
    static void SetMainCtrl(CMainCtrl* pMainCtrl);

    // Asks the main loop to end (safe inside a signal handler); the next
    // Routing pass stops the main thread.
    static void RequestStop();
    static bool IsStopRequested();
    // Forgets a stop request (for a process that runs its main loop again).
    static void ClearStopRequest();

    // Called by the logging library when a log file cannot be written: hands
    // a 0x8003 notice to the alarm storage or the dispatcher.
    static bool LogAlarmCallback(int iErrorCode, const char* pszPath);

protected:
    int LoadDBMonitorService();
    void CleanAlarmMsgStorage();
    void ProcessStat();
    void PrintStatInfo();
    void ProcessLinkStatusAlarm();
    void LinkStatusReport(CCmd* cmd);
    void FluxControlWarn(CCmd* cmd);
    void LogWarn(CCmd* cmd);
    void DBWarn(CCmd* cmd);
    void ConfigWarn(CCmd* cmd);

    // The memory output of the log database services (null until they start).
    CMemOutput* GetMemOutput() const { return m_pMemOutput; }

private:
    int m_iArgc;
    char* const* m_ppArgv;
    time_t m_tLastPidFileTime;
    CMemOutput* m_pMemOutput;
    std::string m_strProcessName;
    time_t m_tLastTransCheckTime;
    bool m_bIsMonitor;
    time_t m_tFirstStatTime;

    static std::atomic<CMainCtrl*> s_pMainCtrl;
    static volatile std::sig_atomic_t s_bStopRequested;
};

}  // namespace BP
