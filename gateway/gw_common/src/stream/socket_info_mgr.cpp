#include "SocketInfoMgr.h"

#include <cstdlib>
#include <new>
#include <string>

#include <ace/Guard_T.h>

#include "BPMemStat.h"
#include "FunctionLogBeginEnd.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SocketInfo.h"
#include "VuzConfigMgr.h"

CSocketInfoMgr CSocketInfoMgr::m_instance;

CSocketInfoMgr& CSocketInfoMgr::Instance() { return m_instance; }

CSocketInfoMgr::CSocketInfoMgr() {}

CSocketInfoMgr::~CSocketInfoMgr() { UnInit(); }

int CSocketInfoMgr::Init() {
    const int count = atoi(VuzConfigMgr()->GetConfValue("MAX_SOCKET_SIZE", "1000").c_str());
    for (int i = 0; i < count; ++i) {
        SOCKET_INFO* info = new (std::nothrow) SOCKET_INFO();
        if (info == nullptr) {
            KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "[LOADING]CSocketInfoMgr::Init", "%s",
                              "fail to alloc memory for SOCKET_INFO ");
            return 1;
        }
        BP_MemInc(BP_MEM_ID_MAX);
        m_SocketQueue.push_back(info);
    }
    return 0;
}

void CSocketInfoMgr::UnInit() {
    while (!m_SocketQueue.empty()) {
        SOCKET_INFO* info = m_SocketQueue.front();
        m_SocketQueue.pop_front();
        if (info != nullptr) {
            delete info;
            BP_MemDec(BP_MEM_ID_MAX);
        }
    }
}

int CSocketInfoMgr::PopSocketQueue(SOCKET_INFO*& out_pSocketInfo) {
    CFunction_Log_Begin_End scope("guard MutexSocketInfo  queue mutex when pop socket queue ", "");
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MutexSocketInfo);
    if (!guard.locked()) return 1;
    KEP_LOGLINE_DEBUG("SocketInfo manager befor pop, queue size[%d]", static_cast<int>(m_SocketQueue.size()));
    if (m_SocketQueue.empty()) {
        KEP_LOGLINE_ERROR(1, "CSocketInfoMgr::PopSocketQueue", "%s", "Queue size is 0.");
        return 1;
    }
    SOCKET_INFO* info = m_SocketQueue.front();
    m_SocketQueue.pop_front();
    if (info == nullptr) {
        KEP_LOGLINE_ERROR(1, "CSocketInfoMgr::PopSocketQueue", "%s", "SOCKET_INFO is NULL");
        return 1;
    }
    out_pSocketInfo = info;
    return 0;
}

int CSocketInfoMgr::PushSocketQueue(SOCKET_INFO* inSocketInfo) {
    if (inSocketInfo == nullptr) {
        KEP_LOGLINE_ERROR(1, "CSocketInfoMgr::PushSocketQueue", "%s", "Socket Info is NULL");
        return 1;
    }
    KEP_LOGLINE_INFO("CSocketInfoMgr::PushSocketQueue", "Socket info before push is [%p],service id is [%s].",
                     static_cast<void*>(inSocketInfo), inSocketInfo->chServiceID);
    CFunction_Log_Begin_End scope("guard MutexSocketInfo  queue mutex when push socket queue ", "");
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MutexSocketInfo);
    if (!guard.locked()) return 1;
    m_SocketQueue.push_back(inSocketInfo);
    KEP_LOGLINE_DEBUG("SocketInfo manager after push, queue size[%lu]",
                      static_cast<unsigned long>(m_SocketQueue.size()));
    return 0;
}

size_t CSocketInfoMgr::Size() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MutexSocketInfo);
    return m_SocketQueue.size();
}
