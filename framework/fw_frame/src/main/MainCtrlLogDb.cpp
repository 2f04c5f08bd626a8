// The main control's database threads: the log database services and the
// database monitor.
#include "MainCtrl.h"

#include "DBDriverManager.h"
#include "OMAdapter.h"
#include "ThreadMgr.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <new>

#include "DBMonitorService.h"
#include "LogDbService.h"

namespace BP {

CMainCtrl::~CMainCtrl() {
    delete m_pMemOutput;
    m_pMemOutput = nullptr;
}

int CMainCtrl::LoadLogDbService(bool bOperationLog, bool bSecurityLog) {
    if (!bOperationLog && !bSecurityLog) {
        return 0;
    }
    if (m_pMemOutput == nullptr) {
        m_pMemOutput = new (std::nothrow) CMemOutput();
        if (m_pMemOutput == nullptr) {
            KEP_LOGLINE_NULLPTR("Point m_memOutput is null.");
            return -1;
        }
    }
    KEP_LogInitOutput(m_pMemOutput);

    CThread* thread = new (std::nothrow) CThread();
    if (thread == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pThread is null.");
        return -1;
    }
    unsigned serviceId = 0;
    if (bOperationLog) {
        COperLogService* service = new (std::nothrow) COperLogService(m_pMemOutput);
        if (service == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pOperLogService is null.");
            delete thread;
            return -1;
        }
        service->SetServiceID(serviceId++);
        thread->AddService(service);
    }
    if (bSecurityLog) {
        CSecLogService* service = new (std::nothrow) CSecLogService(m_pMemOutput);
        if (service == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pSecLogService is null.");
            delete thread;
            return -1;
        }
        service->SetServiceID(serviceId++);
        thread->AddService(service);
    }
    thread->SetConnectDatabase(true);
    thread->SetThreadName("LogDbServiceThread");
    if (thread->open("LogDbServiceThread", true) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Open log db service thread failed.", "%s", "");
        delete thread;
        return -1;
    }
    if (CThreadMgr::instance().AddThread(thread) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add log db service thread failed.", "%s", "");
        thread->close();
        delete thread;
        return -1;
    }
    return 0;
}

int CMainCtrl::LoadDBMonitorService() {
    if (!CDBDriverManager::IsNeedRefreshDBConn()) {
        KEP_LOGLINE_DEBUG("no need to refresh DB conn.");
        return 0;
    }
    CThread* thread = new (std::nothrow) CThread();
    if (thread == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pThread is null.");
        return -1;
    }
    CDBMonitorService* service = new (std::nothrow) CDBMonitorService();
    if (service == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pDBMonitorService is null.");
        delete thread;
        return -1;
    }
    service->SetServiceID(0xffff);
    thread->AddService(service);
    thread->SetConnectDatabase(false);
    thread->SetThreadName("DBMonitorService");
    if (thread->open("DBMonitorThread", true) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Open db monitor thread failed.", "%s", "");
        delete thread;
        return -1;
    }
    if (CThreadMgr::instance().AddThread(thread) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add db monitor thread failed.", "%s", "");
        thread->close();
        delete thread;
        return -1;
    }
    return 0;
}

}  // namespace BP
