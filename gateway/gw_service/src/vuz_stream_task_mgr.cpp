#include "VuzStreamTaskMgr.h"

#include "FunctionLogBeginEnd.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzStreamTask.h"

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RegistryGuard;

CStreamTaskMgr& CStreamTaskMgr::Instance() {
    static CStreamTaskMgr instance;
    return instance;
}

CStreamTaskMgr::CStreamTaskMgr() : m_ThreadRunFlag(false) {}

CStreamTaskMgr::~CStreamTaskMgr() {}

int CStreamTaskMgr::Init() {
    KEP_LOGLINE_INFO("Stream task mgr.", "%s", "Stream task mgr init.");
    return 0;
}

int CStreamTaskMgr::Uninit() {
    KEP_LOGLINE_INFO("Stream task mgr.", "%s", "Stream task mgr uninit.");
    m_ThreadRunFlag = false;
    return 0;
}

int CStreamTaskMgr::AddStreamTask(CVuzStreamTask* pTask, const BP::CLensDevice* pLens) {
    if (pTask == nullptr || pLens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Add stream task.", "Add stream task, param is null. pTask[%p], pLens[%p].",
                          static_cast<void*>(pTask), static_cast<const void*>(pLens));
        return KEP_NULL_POINTER;
    }
    const std::string serviceId = pTask->GetServiceID();
    CFunction_Log_Begin_End log("guard stream task list when adding a task", serviceId.c_str());
    RegistryGuard guard(m_TaskListMutex);
    if (!guard.locked()) {
        return 1;
    }
    m_listTask.push_back(pTask);
    (void)BindServiceIdAndLens(serviceId, pLens);
    return 0;
}

int CStreamTaskMgr::DeleteStreamTask(CVuzStreamTask* pTask) {
    if (pTask == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Point pTask is null.", "%s", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    const std::string serviceId = pTask->GetServiceID();
    CFunction_Log_Begin_End log("guard stream task list when deleting a task", serviceId.c_str());
    RegistryGuard guard(m_TaskListMutex);
    if (!guard.locked()) {
        return 1;
    }
    for (auto it = m_listTask.begin(); it != m_listTask.end(); ++it) {
        if (*it == pTask) {
            m_listTask.erase(it);
            break;
        }
    }
    (void)UnBindServiceIdAndLends(serviceId);
    return 0;
}

int CStreamTaskMgr::BindServiceIdAndLens(const std::string& serviceId, const BP::CLensDevice* pLens) {
    if (pLens == nullptr) {
        return KEP_PARA_INVALID;
    }
    CFunction_Log_Begin_End log("guard stream task list when binding a service id", serviceId.c_str());
    RegistryGuard guard(m_TaskListMutex);
    if (!guard.locked()) {
        return 1;
    }
    m_mapStreamIdAndLens.insert(std::make_pair(serviceId, pLens));
    return 0;
}

int CStreamTaskMgr::UnBindServiceIdAndLends(const std::string& serviceId) {
    if (serviceId.empty()) {
        return KEP_PARA_INVALID;
    }
    CFunction_Log_Begin_End log("guard stream task list when unbinding a service id", serviceId.c_str());
    RegistryGuard guard(m_TaskListMutex);
    if (!guard.locked()) {
        return 1;
    }
    m_mapStreamIdAndLens.erase(serviceId);
    return 0;
}

const BP::CLensDevice* CStreamTaskMgr::FindLensByStreamID(const std::string& serviceId) {
    CFunction_Log_Begin_End log("guard stream task list when finding a channel", serviceId.c_str());
    RegistryGuard guard(m_TaskListMutex);
    if (!guard.locked()) {
        return nullptr;
    }
    auto it = m_mapStreamIdAndLens.find(serviceId);
    return it == m_mapStreamIdAndLens.end() ? nullptr : it->second;
}

size_t CStreamTaskMgr::TaskCount() {
    RegistryGuard guard(m_TaskListMutex);
    return m_listTask.size();
}
