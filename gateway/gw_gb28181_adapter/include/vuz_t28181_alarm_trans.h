// CAlarmTrans: MANSCDP bodies the adapter sends back for a device's alarm
// notice (the answer and the alarm reset command). Stateless; any thread.
#pragma once

#include <string>

// A device's alarm notice as read from its MANSCDP body (texts zero-terminated).
struct T28181_ALARM_STRU {
    char DeviceID[50] = {0};
    char CmdType[20] = {0};
    char AlarmSN[32] = {0};
    char AlarmTime[20] = {0};
    char AlarmMethod[64] = {0};
    char AlarmType[64] = {0};
    char AlarmTypeParam[64] = {0};
};

class CAlarmTrans {
public:
    // Response/CmdType, SN, DeviceID (alarmId) and Result ("OK" for 0, else "ERROR").
    static std::string AlarmNotifyResp(const std::string& alarmId, const T28181_ALARM_STRU& info, int result);
    // Control: DeviceControl with AlarmCmd "ResetAlarm" and Info/AlarmMethod.
    static std::string buildAlarmResetXml(const std::string& alarmId, const T28181_ALARM_STRU& info);
};
