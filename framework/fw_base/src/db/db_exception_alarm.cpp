#include "DBExceptionAlarm.h"

#include <ace/Guard_T.h>

#include <cstring>

#include "AlarmMsgStorage.h"
#include "BPOSTime.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {

int64_t frameworkClock() { return BP::OSTime::Instance()->Time(); }

void copyText(char* dst, size_t size, const char* src) {
    size_t n = strnlen(src, size - 1);
    memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

CDBExceptionAlarm::CDBExceptionAlarm() : m_pfnCallBack(nullptr), m_pfnClock(&frameworkClock) {}

void CDBExceptionAlarm::SetExceptionCallBack(DB_EXCEPTION_CALLBACK callback) {
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    m_pfnCallBack = callback;
}

void CDBExceptionAlarm::SetUser(const std::string& user, int center) {
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    state(center).user = user;
}

void CDBExceptionAlarm::SetServer(const std::string& server, int center) {
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    state(center).server = server;
}

void CDBExceptionAlarm::SetAlarmCheckTimes(int times, int center) {
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    state(center).checkTimes = times;
}

void CDBExceptionAlarm::SetClock(ClockFn clock) {
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    m_pfnClock = clock != nullptr ? clock : &frameworkClock;
}

void CDBExceptionAlarm::DBConnectFailAlarm(int center) {
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    if (m_pfnCallBack == nullptr) return;
    DbState& s = state(center);
    if (s.connectState == 1) return;
    KEP_LOGLINE_ERROR(
        KEP_BP_ERROR, "DBConnectFailAlarm",
        center != 0 ? ",pszUser=%s,pszServer=%s,alarmCheckTimes:%d." : ",pszUser=%s,pszServer=%s, alarmCheckTimes:%d.",
        s.user.c_str(), s.server.c_str(), s.checkTimes);
    int64_t now = m_pfnClock();
    s.failTimes.push_back(now);
    while (!s.failTimes.empty()) {
        int64_t t = s.failTimes.front();
        if (t > now || now - t < 60) break;
        s.failTimes.pop_front();
    }
    if (static_cast<int>(s.failTimes.size()) >= s.checkTimes) {
        if (m_pfnCallBack(DB_ALARM_CONNECT_FAIL, s.user.c_str(), s.server.c_str())) s.connectState = 1;
    }
}

void CDBExceptionAlarm::DBConnectResumeAlarm(int center) {
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    if (m_pfnCallBack == nullptr) return;
    DbState& s = state(center);
    s.failTimes.clear();
    if (s.connectState != 2) {
        if (m_pfnCallBack(DB_ALARM_CONNECT_RESUME, s.user.c_str(), s.server.c_str())) s.connectState = 2;
    }
}

void CDBExceptionAlarm::DBExceptionFailAlarm(int errorCode, bool force, int center) {
    if (!force && errorCode != 10057 && errorCode != 10060 && errorCode != 5) return;
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    if (m_pfnCallBack == nullptr) return;
    DbState& s = state(center);
    if (s.exceptionState != 1) {
        if (m_pfnCallBack(DB_ALARM_EXCEPTION, s.user.c_str(), s.server.c_str())) s.exceptionState = 1;
    }
}

void CDBExceptionAlarm::DBExceptionResumeAlarm(int center) {
    ACE_Guard<ACE_Thread_Mutex> g(m_mutex);
    if (m_pfnCallBack == nullptr) return;
    DbState& s = state(center);
    if (s.exceptionState != 2) {
        if (m_pfnCallBack(DB_ALARM_EXCEPTION_RESUME, s.user.c_str(), s.server.c_str())) s.exceptionState = 2;
    }
}

bool DBCallBack(int code, const char* user, const char* server) {
    if (user == nullptr || server == nullptr) return false;
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "DBExceptionCallBack_DBCallBack", " iErrCode=%d,pszUser=%s,pszServer=%s.", code,
                      user, server);

    ACE_Message_Block* block = BP::NewMsgBlock(sizeof(DBAlarmInfo));
    BP::CCmd* cmd = block != nullptr ? BP::CCmd::NewInstance() : nullptr;
    if (block == nullptr || cmd == nullptr) {
        if (block != nullptr) BP::DeleteMsgBlock(block);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "DBExceptionCallBack fail", "%s", "VT_NEW fail");
        return false;
    }
    DBAlarmInfo info;
    memset(&info, 0, sizeof(info));
    info.uiErrorCode = static_cast<uint32_t>(code);
    copyText(info.szUser, sizeof(info.szUser), user);
    copyText(info.szServer, sizeof(info.szServer), server);
    memset(block->wr_ptr(), 0, sizeof(info));
    memcpy(block->wr_ptr(), &info, sizeof(info));
    block->wr_ptr(sizeof(info));
    cmd->SetCmdType(BP::CMD_RECEIVE);
    cmd->SetReqID(BP_DB_ALARM_MSG);
    cmd->SetMsgBlock(block);

    if (CAlarmMsgStorage::GetInstance().TryStoreAlarmMsg(cmd)) {
        if (cmd != nullptr) delete cmd;
        return true;
    }
    if (BP::CDispatcher::instance().dispatcherMsgIn(cmd, false, 0, false) == 0) return true;
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "DBExceptionCallBack fail", "%s", "dispatcherMsgIn fail");
    return false;
}
