// Database alarms: the debouncer used by the driver libraries and the
// framework's exception callback that turns an alarm into the 0x8004 notice.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include <ace/Thread_Mutex.h>

#include "DBInterface.h"

// Alarm codes handed to the exception callback.
enum {
    DB_ALARM_CONNECT_FAIL = 600,
    DB_ALARM_EXCEPTION = 601,
    DB_ALARM_CONNECT_RESUME = 602,
    DB_ALARM_EXCEPTION_RESUME = 603
};

// Request id of the database notice.
#define BP_DB_ALARM_MSG 0x8004

// Body of the 0x8004 notice (292 bytes, zero-filled).
typedef struct DBAlarmInfo {
    uint32_t uiErrorCode;
    char szUser[32];
    char szServer[256];
} DB_ALARM_INFO;

static_assert(sizeof(DBAlarmInfo) == 292, "DBAlarmInfo is 292 bytes");

// The framework's exception callback: builds the 0x8004 notice and hands it to
// the alarm storage while it stores, else to the dispatcher.
bool DBCallBack(int code, const char* user, const char* server);

// Decides when a database alarm or its clearance is due. `center` selects the
// database: 0 the local one, non-zero the center one.
class CDBExceptionAlarm {
public:
    CDBExceptionAlarm();

    void SetExceptionCallBack(DB_EXCEPTION_CALLBACK callback);
    void SetUser(const std::string& user, int center);
    void SetServer(const std::string& server, int center);
    void SetAlarmCheckTimes(int times, int center);

    // One failed log-on: alarm 600 once check-times failures fall within 60 s.
    void DBConnectFailAlarm(int center);
    // A successful log-on: clearance 602 unless one was sent last.
    void DBConnectResumeAlarm(int center);
    // One failed statement: alarm 601 for the codes 10057, 10060 and 5, or any code when forced.
    void DBExceptionFailAlarm(int errorCode, bool force, int center);
    // Statements work again: clearance 603 unless one was sent last.
    void DBExceptionResumeAlarm(int center);

    // The clock in seconds (the framework's time source by default).
    typedef int64_t (*ClockFn)();
    void SetClock(ClockFn clock);

private:
    struct DbState {
        std::string user;
        std::string server;
        int connectState = 0;  // 0 nothing sent, 1 alarm sent, 2 clearance sent
        int exceptionState = 0;
        std::deque<int64_t> failTimes;
        int checkTimes = 1;
    };
    DbState& state(int center) { return center != 0 ? m_center : m_local; }

    DB_EXCEPTION_CALLBACK m_pfnCallBack;
    DbState m_local;
    DbState m_center;
    ClockFn m_pfnClock;
    ACE_Thread_Mutex m_mutex;
};
