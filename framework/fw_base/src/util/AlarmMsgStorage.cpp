#include "AlarmMsgStorage.h"

#include <ace/Guard_T.h>

CAlarmMsgStorage& CAlarmMsgStorage::GetInstance() {
    static CAlarmMsgStorage instance;
    return instance;
}

CAlarmMsgStorage::~CAlarmMsgStorage() {
    m_bStoring = false;
    CleanAlarmMsg();
}

bool CAlarmMsgStorage::TryStoreAlarmMsg(BP::CCmd*& cmd) {
    if (!m_bStoring.load()) {
        return false;
    }
    ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
    // Storing may have ended meanwhile: a notice kept now would never be taken.
    if (!m_bStoring.load()) {
        return false;
    }
    if (cmd != nullptr) {
        m_lstCmd.push_back(cmd);
        cmd = nullptr;
    }
    return true;
}

void CAlarmMsgStorage::StopStoreAlarmMsg() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
    m_bStoring = false;
}

void CAlarmMsgStorage::GetAlarmMsg(std::list<BP::CCmd*>& out) {
    ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
    out.splice(out.end(), m_lstCmd);
}

void CAlarmMsgStorage::CleanAlarmMsg() {
    std::list<BP::CCmd*> held;
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
        held.swap(m_lstCmd);
    }
    for (BP::CCmd* cmd : held) {
        delete cmd;
    }
}

void CAlarmMsgStorage::Init() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_mutex);
    m_bStoring = true;
}

void CAlarmMsgStorage::Release() {
    StopStoreAlarmMsg();
    CleanAlarmMsg();
}
