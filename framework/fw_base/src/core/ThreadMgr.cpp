#include "ThreadMgr.h"

#include "CapabilityMgr.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "Dispatcher.h"
#include "FluxControl.h"
#include "TransactionMgr.h"

#include <ace/Guard_T.h>

#include <iterator>

namespace BP {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RGuard;

#define THREADMGR_LOCK_OR_RETURN(guard, value)                        \
    RGuard guard(m_mutex);                                            \
    if (!guard.locked()) {                                            \
        KEP_LOGLINE_WARN("in ThreadMgr", "%s", "acquire mutex fail"); \
        return value;                                                 \
    }

CThreadMgr& CThreadMgr::MakeInstance() {
    // The tables the threads use are made first, so that they outlive the
    // threads at process exit.
    CTransactionMgr::instance();
    CCapabilityMgr::instance();
    CFluxControl::Instance();
    CMKTransID::Instance();
    CDispatcher::instance();
    CNetElemenThreadMgr::instance();
    static CThreadMgr mgr;
    return mgr;
}

CThreadMgr& CThreadMgr::instance() {
    static CThreadMgr& mgr = MakeInstance();  // the order above is settled once
    return mgr;
}

CThreadMgr::~CThreadMgr() { close(); }

int CThreadMgr::AddThread(CThread* thread) {
    THREADMGR_LOCK_OR_RETURN(guard, -1);
    if (thread == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "check param", "thread is null");
        return 1;
    }
    const unsigned long threadId = static_cast<unsigned long>(thread->GetThreadID());
    if (m_mapThread.find(threadId) != m_mapThread.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add thread", "thread_id=[0x%0lX]", threadId);
        return 1;
    }
    // Refused only once the map holds more than the limit.
    if (m_mapThread.size() > MAX_THREAD_NUM) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Exceed default protected queue max size", "thread_map_size=%d",
                          static_cast<int>(MAX_THREAD_NUM));
        return 1;
    }
    m_mapThread.insert(std::make_pair(threadId, thread));
    return 0;
}

int CThreadMgr::DelThread(unsigned long threadId) {
    THREADMGR_LOCK_OR_RETURN(guard, -1);
    if (m_mapThread.erase(threadId) == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread is not exist", "thread_id = [0x%0lX]", threadId);
        return 1;
    }
    return 0;
}

CThread* CThreadMgr::GetThread(unsigned long threadId) {
    THREADMGR_LOCK_OR_RETURN(guard, nullptr);
    ThreadMap::iterator it = m_mapThread.find(threadId);
    if (it == m_mapThread.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread is not exist", "thread_id = [0x%0lX]", threadId);
        return nullptr;
    }
    return it->second;
}

CThread* CThreadMgr::GetThreadByName(const std::string& name) {
    THREADMGR_LOCK_OR_RETURN(guard, nullptr);
    for (ThreadMap::iterator it = m_mapThread.begin(); it != m_mapThread.end(); ++it) {
        if (it->second != nullptr && it->second->GetThreadName() == name) {
            return it->second;
        }
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread is not exist", "thread_name = %s", name.c_str());
    return nullptr;
}

int CThreadMgr::GetPayLoad(unsigned long threadId, unsigned& payload) {
    THREADMGR_LOCK_OR_RETURN(guard, -1);
    ThreadMap::iterator it = m_mapThread.find(threadId);
    if (it == m_mapThread.end()) {
        payload = 0;
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread is not exist", "thread_id = [0x%0lX]", threadId);
        return 1;
    }
    if (it->second == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pThread is null.");
        return 1;
    }
    payload = it->second->GetThreadPayload();
    return 0;
}

int CThreadMgr::Notify(unsigned long threadId, CCmd* cmd) {
    THREADMGR_LOCK_OR_RETURN(guard, -1);
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return 1;
    }
    ThreadMap::iterator it = m_mapThread.find(threadId);
    if (it == m_mapThread.end() || it->second == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread not exist", "thread_id = [0x%0lX]", threadId);
        return 1;
    }
    return it->second->Notify(cmd);
}

int CThreadMgr::TryNotify(unsigned long threadId, CCmd* cmd) {
    THREADMGR_LOCK_OR_RETURN(guard, -1);
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return 1;
    }
    ThreadMap::iterator it = m_mapThread.find(threadId);
    if (it == m_mapThread.end() || it->second == nullptr) {
        return NOTIFY_NO_THREAD;
    }
    return it->second->Notify(cmd);
}

bool CThreadMgr::HasThread(unsigned long threadId) {
    THREADMGR_LOCK_OR_RETURN(guard, false);
    ThreadMap::iterator it = m_mapThread.find(threadId);
    return it != m_mapThread.end() && it->second != nullptr;
}

int CThreadMgr::NotifyEx(unsigned long threadId, CCmd* cmd, long arg) {
    THREADMGR_LOCK_OR_RETURN(guard, -1);
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return 1;
    }
    ThreadMap::iterator it = m_mapThread.find(threadId);
    if (it == m_mapThread.end() || it->second == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread not exist", "thread_id = [0x%0lX]", threadId);
        return 1;
    }
    return it->second->NotifyEx(cmd, arg);
}

void CThreadMgr::PrintCmdQueueStatInfo() {
    RGuard guard(m_mutex);
    for (ThreadMap::iterator it = m_mapThread.begin(); it != m_mapThread.end(); ++it) {
        if (it->second == nullptr) {
            continue;
        }
        KEP_LOGLINE_INFO("Stat  ", "Thread(Id: 0x%x, name: %s) Cmd queue Count: %u", static_cast<unsigned>(it->first),
                         it->second->GetThreadName().c_str(), it->second->GetCmdCount());
    }
}

void CThreadMgr::PrintSessionStatInfo() {
    RGuard guard(m_mutex);
    for (ThreadMap::iterator it = m_mapThread.begin(); it != m_mapThread.end(); ++it) {
        if (it->second == nullptr) {
            continue;
        }
        KEP_LOGLINE_INFO("Stat  ", "Thread(Id: 0x%x, name: %s) Session Count: %u", static_cast<unsigned>(it->first),
                         it->second->GetThreadName().c_str(), it->second->GetSessionCount());
    }
}

void CThreadMgr::close() { CloseOthers(nullptr); }

void CThreadMgr::CloseOthers(const CThread* kept) {
    // Each thread leaves the map before it is closed, so that a thread still
    // handling a command can reach the manager while it is awaited.
    for (;;) {
        CThread* thread = nullptr;
        {
            RGuard guard(m_mutex);
            ThreadMap::iterator it = m_mapThread.begin();
            while (it != m_mapThread.end() && kept != nullptr && it->second == kept) {
                ++it;
            }
            if (it == m_mapThread.end()) {
                break;
            }
            thread = it->second;
            m_mapThread.erase(it);
        }
        try {
            if (thread != nullptr) {
                CNetElemenThreadMgr::instance().Forget(thread);
                thread->close();
                delete thread;
            }
        } catch (...) {
        }
    }
}

}  // namespace BP

// ---------------------------------------------------------------- element types

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> ElemGuard;

CNetElemenThreadMgr& CNetElemenThreadMgr::instance() {
    static CNetElemenThreadMgr mgr;
    return mgr;
}

int CNetElemenThreadMgr::addToMap(int elementType, BP::CThread* thread) {
    if (thread == nullptr) {
        return -1;
    }
    ElemGuard guard(m_mutex);
    if (!guard.locked()) {
        return -1;
    }
    m_mapElemThread.insert(std::make_pair(elementType, thread));
    return 0;
}

int CNetElemenThreadMgr::addNetElemType(int elementType, BP::CThread*& thread) {
    ElemGuard guard(m_mutex);
    if (!guard.locked()) {
        return -1;
    }
    ElemThreadMap::iterator found = m_mapElemThread.find(elementType);
    if (found != m_mapElemThread.end()) {
        thread = found->second;
        return 0;
    }
    if (m_mapElemThread.empty()) {
        KEP_LOGLINE_INFO("Get comm thread", "%s", "no thread");
        return -1;
    }
    if (m_cursor == m_mapElemThread.end()) {
        m_cursor = m_mapElemThread.begin();
    } else {
        ++m_cursor;
        if (m_cursor == m_mapElemThread.end()) {
            m_cursor = m_mapElemThread.begin();
        }
    }
    thread = m_cursor->second;
    m_mapElemThread.insert(std::make_pair(elementType, thread));
    return 0;
}

BP::CThread* CNetElemenThreadMgr::getFromMap(int elementType) {
    ElemGuard guard(m_mutex);
    ElemThreadMap::iterator it = m_mapElemThread.find(elementType);
    return it == m_mapElemThread.end() ? nullptr : it->second;
}

int CNetElemenThreadMgr::getThreadIdFromMap(int elementType, unsigned long& threadId) {
    ElemGuard guard(m_mutex);
    ElemThreadMap::iterator it = m_mapElemThread.find(elementType);
    if (it == m_mapElemThread.end() || it->second == nullptr) {
        return -1;
    }
    threadId = static_cast<unsigned long>(it->second->GetThreadID());
    return 0;
}

int CNetElemenThreadMgr::NotifyBound(int elementType, BP::CCmd* cmd) {
    // Communication threads are never flux-controlled, so their Notify takes
    // only the queue lock: the order is this table, then the queue.
    ElemGuard guard(m_mutex);
    ElemThreadMap::iterator it = m_mapElemThread.find(elementType);
    if (it == m_mapElemThread.end() || it->second == nullptr) {
        return -1;
    }
    return it->second->Notify(cmd);
}

void CNetElemenThreadMgr::Forget(const BP::CThread* thread) {
    ElemGuard guard(m_mutex);
    for (ElemThreadMap::iterator it = m_mapElemThread.begin(); it != m_mapElemThread.end();) {
        if (it->second != thread) {
            ++it;
            continue;
        }
        if (m_cursor == it) {
            m_cursor = it == m_mapElemThread.begin() ? m_mapElemThread.end() : std::prev(it);
        }
        it = m_mapElemThread.erase(it);
    }
}

void CNetElemenThreadMgr::Close() {
    ElemGuard guard(m_mutex);
    m_mapElemThread.clear();
    m_cursor = m_mapElemThread.end();
}
