#include "ISession.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"

#include <ace/Guard_T.h>

namespace BP {

typedef ACE_Guard<ACE_Thread_Mutex> Guard;

CSessionMgr::~CSessionMgr() {
    Guard guard(m_mutex);
    for (SessionMap::iterator it = m_SessionMap.begin(); it != m_SessionMap.end(); ++it) {
        delete it->second;
    }
    m_SessionMap.clear();
}

int CSessionMgr::AddSession(const char* transId, ISession* session) {
    Guard guard(m_mutex);
    time_t now = time(nullptr);
    if (now - m_lastPrintTime > 60) {
        KEP_LOGLINE_INFO("Stat  ", "the size of session map is [%lu]", static_cast<unsigned long>(m_SessionMap.size()));
        m_lastPrintTime = now;
    }
    if (session == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pSession is null.");
        return -1;
    }
    const std::string key = transId == nullptr ? std::string() : std::string(transId);
    SessionMap::iterator it = m_SessionMap.find(key);
    if (it != m_SessionMap.end()) {
        if (it->second == session) {
            return 0;  // filed already
        }
        // The number has its session: keep it, the new one is not filed.
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add session failed", "session already exist, transaction id = %s",
                          key.c_str());
        delete session;
        return -1;
    }
    if (m_SessionMap.size() >= m_uiSessionMapMaxSize) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add session failed", "session map is full, size = %u, transaction id = %s",
                          m_uiSessionMapMaxSize, key.c_str());
        delete session;
        return -1;
    }
    m_SessionMap.insert(std::make_pair(key, session));
    return 0;
}

ISession* CSessionMgr::GetSession(const char* transId) {
    if (transId == nullptr) {
        return nullptr;
    }
    Guard guard(m_mutex);
    SessionMap::iterator it = m_SessionMap.find(transId);
    return it == m_SessionMap.end() ? nullptr : it->second;
}

int CSessionMgr::RemoveSession(const char* transId) {
    if (transId == nullptr) {
        return -1;
    }
    ISession* session = nullptr;
    {
        Guard guard(m_mutex);
        SessionMap::iterator it = m_SessionMap.find(transId);
        if (it == m_SessionMap.end()) {
            return -1;
        }
        session = it->second;
        m_SessionMap.erase(it);
    }
    delete session;
    return 0;
}

int CSessionMgr::CheckTimeout() {
    Guard guard(m_mutex);
    time_t now = time(nullptr);
    for (SessionMap::iterator it = m_SessionMap.begin(); it != m_SessionMap.end();) {
        ISession* session = it->second;
        if (session == nullptr) {
            it = m_SessionMap.erase(it);
            continue;
        }
        if (now - session->GetLastCmdTime() >= session->GetTimeout()) {
            session->Timeout();
        }
        if (session->GetStatus() == 0) {
            if (!it->first.empty()) {
                CTransactionMgr::instance().RemoveTransaction(it->first);
            }
            delete session;
            it = m_SessionMap.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

int CSessionMgr::RoutingAll() {
    Guard guard(m_mutex);
    for (SessionMap::iterator it = m_SessionMap.begin(); it != m_SessionMap.end(); ++it) {
        if (it->second != nullptr) {
            it->second->Routing();
        }
    }
    return 0;
}

unsigned CSessionMgr::GetSessionCount() {
    Guard guard(m_mutex);
    return static_cast<unsigned>(m_SessionMap.size());
}

}  // namespace BP
