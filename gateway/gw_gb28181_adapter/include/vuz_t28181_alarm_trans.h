// CAlarmTrans: MANSCDP bodies the adapter sends back for a device's alarm
// notice (the answer and the alarm reset command), and the plain records of
// alarm notices, subscriptions and guard commands. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>

#include "vuz_t28181_msg_trans.h"

// The AlarmMethod number of a subscription.
enum T28181_ALARM_METHOD_ENUM {
    T28181_ALARM_METHOD_ALL = 0,
    T28181_ALARM_METHOD_PHONE = 1,
    T28181_ALARM_METHOD_DEVICE = 2,
    T28181_ALARM_METHOD_SMS = 3,
    T28181_ALARM_METHOD_GPS = 4,
    T28181_ALARM_METHOD_VIDEO = 5,
    T28181_ALARM_METHOD_DEVICE_MALFUNCTION = 6,
    T28181_ALARM_METHOD_OTHERS = 7,
};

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

// Records of subscriptions and guard commands; zero-filled texts, a value
// that does not fit its field with the terminator is refused.
struct _MSG_ALARM_SUBSCRIBE {
    char cmdType[20] = {0};
    uint32_t sn = 0;
    char deviceID[50] = {0};
    uint32_t startAlarmPriority = 0;
    uint32_t endAlarmPriority = 0;
    uint32_t alarmMethod = 0;
    char startTime[20] = {0};
    char endTime[20] = {0};
    char alarmRecvIp[16] = {0};
    char alarmRecvPort[6] = {0};
    uint32_t uiInterval = 0;
};

struct _MSG_MOBILEDEVICEPOSITION_SUBSCRIBE {
    char cmdType[20] = {0};
    uint32_t sn = 0;
    char deviceID[50] = {0};
    uint32_t interval = 0;
    uint32_t startAlarmPriority = 0;
    uint32_t endAlarmPriority = 0;
    uint32_t alarmMethod = 0;
    char startTime[20] = {0};
    char endTime[20] = {0};
    char alarmRecvIp[16] = {0};
    char alarmRecvPort[6] = {0};
    char isCancel[10] = {0};
};

struct _MSG_ALARM_SUBSCRIBE_RESP {
    char cmdType[20] = {0};
    uint32_t sn = 0;
    char deviceID[50] = {0};
    char result[10] = {0};
};

struct _MSG_DEVICE_CONTROL_GUARD_INFO {
    char chCmdType[32] = {0};
    uint32_t sn = 0;
    char chDeviceID[32] = {0};
    char chGuardCmd[32] = {0};
};

// Copies value into a zero-terminated field of `size` bytes; false (field
// untouched) when it does not fit.
bool T28181CopyField(char* field, size_t size, const std::string& value);

class CAlarmTrans : public CMsgTrans {
public:
    // Response/CmdType, SN, DeviceID (alarmId) and Result ("OK" for 0, else "ERROR").
    static std::string AlarmNotifyResp(const std::string& alarmId, const T28181_ALARM_STRU& info, int result);
    // Control: DeviceControl with the notice's SN, AlarmCmd "ResetAlarm" and Info/AlarmMethod.
    static std::string buildAlarmResetXml(const std::string& alarmId, const T28181_ALARM_STRU& info);
    // True when the text holds both "<Response>" and "</Response>".
    bool IsResponseMsg(const std::string& text) override;
};
