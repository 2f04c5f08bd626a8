// CT28181Dev: alarm subscription, guard, the alarm source's platform code,
// device control and the position and sensor subscriptions.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "VuzSecurityMgr.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

std::string CT28181Dev::GetTimeString(int64_t years, int64_t months, int64_t days, int64_t hours, int64_t minutes,
                                      int64_t seconds) {
    const time_t when = static_cast<time_t>(BP::OSTime::Time() + years * 31536000 + months * 2592000 + days * 86400 +
                                            hours * 3600 + minutes * 60 + seconds);
    struct tm local;
    char text[32] = {0};
    if (localtime_r(&when, &local) == nullptr || std::strftime(text, sizeof(text), "%Y-%m-%dT%H:%M:%S", &local) == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "CT28181Dev::GetTimeString", "%s", "The localtime_r result is empty.");
        return "2013-01-01T00:00:00";
    }
    return text;
}

std::string CT28181Dev::buildAlarmSubscribeXml(const _MSG_ALARM_SUBSCRIBE& info, const std::string& strCmdType) {
    CMsgTrans::Elements e = {{"CmdType", strCmdType},
                             {"SN", CT28181SDK::GetT28181CmdSn()},
                             {"DeviceID", info.deviceID},
                             {"StartAlarmPriority", std::to_string(info.startAlarmPriority)},
                             {"EndAlarmPriority", std::to_string(info.endAlarmPriority)},
                             {"AlarmMethod", std::to_string(info.alarmMethod)},
                             {"StartTime", info.startTime},
                             {"EndTime", info.endTime}};
    if (info.alarmRecvIp[0] != '\0') {
        e.emplace_back("Interval", std::to_string(info.uiInterval));
        e.emplace_back("IP", info.alarmRecvIp);
        e.emplace_back("Port", info.alarmRecvPort);
    }
    return CMsgTrans::BuildBody("UTF-8", "Query", e);
}

std::string CT28181Dev::buildAlarmSubscribeXml(const _MSG_MOBILEDEVICEPOSITION_SUBSCRIBE& info,
                                               const std::string& strCmdType) {
    return CMsgTrans::BuildBody("UTF-8", "Query",
                                {{"CmdType", strCmdType},
                                 {"SN", CT28181SDK::GetT28181CmdSn()},
                                 {"DeviceID", info.deviceID},
                                 {"Interval", std::to_string(info.interval)},
                                 {"StartAlarmPriority", std::to_string(info.startAlarmPriority)},
                                 {"EndAlarmPriority", std::to_string(info.endAlarmPriority)},
                                 {"AlarmMethod", std::to_string(info.alarmMethod)},
                                 {"StartTime", info.startTime},
                                 {"EndTime", info.endTime},
                                 {"IP", info.alarmRecvIp},
                                 {"Port", info.alarmRecvPort}});
}

bool CT28181Dev::parseAlarmSubscribeRespXml(const std::string&, _MSG_ALARM_SUBSCRIBE_RESP&) { return false; }

namespace {

// Sends a SUBSCRIBE by the signalling kind; 0 accepted, 1 refused or unknown kind.
int SubscribeByKind(CT28181Dev* dev, const std::string& body, const char* t28181Fail, const char* t35114Fail,
                    const char* t35114Ok, const std::string& target) {
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    const int kind = dev->GetDevSipProtocolType();
    if (connector == nullptr) return KEP_FAIL;
    if (kind == DEV_SIP_PROTOCOL_TYPE_T28181) {
        if (connector->sendSubscribeEventDirReq(body, dev->GetDevID(), dev->GetIP(), dev->GetPort())) return 0;
        KEP_LOGLINE_ERROR(KEP_FAIL, t28181Fail, "Main device[%s], device[%s].", dev->GetMainDevID().c_str(),
                          target.c_str());
        return KEP_FAIL;
    }
    if (kind == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        if (connector->send35114SubscribeEventDirReq(body, dev->GetDevID(), dev->GetIP(), dev->GetPort(),
                                                     dev->getGB35114MsgHeader())) {
            KEP_LOGLINE_INFO(t35114Ok, "Main device[%s], device[%s].", dev->GetMainDevID().c_str(), target.c_str());
            return 0;
        }
        KEP_LOGLINE_ERROR(KEP_FAIL, t35114Fail, "Main device[%s], device[%s].", dev->GetMainDevID().c_str(),
                          target.c_str());
        return KEP_FAIL;
    }
    return KEP_FAIL;
}

}  // namespace

int CT28181Dev::SendAlarmSubscribe(const std::string& strDeviceId, T28181_ALARM_METHOD_ENUM enAlarmMethod,
                                   const std::string& strCmdType, const std::string& strAlarmRecvIp,
                                   const std::string& strAlarmRecvPort, unsigned int uiDays, unsigned int uiInterval) {
    const char title[] = "T28181 device send alarm subscribe failed.";
    _MSG_ALARM_SUBSCRIBE info;
    T28181CopyField(info.cmdType, sizeof(info.cmdType), "Alarm");
    if (!T28181CopyField(info.deviceID, sizeof(info.deviceID), strDeviceId)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s alarmSubscribeInfo.deviceID failed!");
        return KEP_FAIL;
    }
    info.startAlarmPriority = 1;
    info.endAlarmPriority = 4;
    info.alarmMethod = static_cast<uint32_t>(enAlarmMethod);
    info.uiInterval = uiInterval;
    if (!T28181CopyField(info.startTime, sizeof(info.startTime), GetTimeString(0, 0, 0, 0, 0, 0))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s alarmSubscribeInfo.startTime failed!");
        return KEP_FAIL;
    }
    const std::string end = uiDays > 0 ? GetTimeString(0, 0, uiDays, 0, 0, 0) : GetTimeString(0, 1, 0, 0, 0, 0);
    if (!T28181CopyField(info.endTime, sizeof(info.endTime), end)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s alarmSubscribeInfo.endTime failed!");
        return KEP_FAIL;
    }
    if (!strAlarmRecvIp.empty()) {
        if (!T28181CopyField(info.alarmRecvIp, sizeof(info.alarmRecvIp), strAlarmRecvIp)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s alarmSubscribeInfo.alarmRecvIp failed!");
            return KEP_FAIL;
        }
        if (!T28181CopyField(info.alarmRecvPort, sizeof(info.alarmRecvPort), strAlarmRecvPort)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s alarmSubscribeInfo.alarmRecvPort failed!");
            return KEP_FAIL;
        }
    }
    return SubscribeByKind(this, buildAlarmSubscribeXml(info, strCmdType), "T28181 device send alarm subscribe failed.",
                           "T35114 device send alarm subscribe failed.", "T35114 device send alarm subscribe succeed.",
                           strDeviceId);
}

int CT28181Dev::SendAlarmSubscribe(const std::string& strDeviceId, T28181_ALARM_METHOD_ENUM enAlarmMethod,
                                   const std::string& strCmdType, unsigned int uiInterval,
                                   const std::string& strIsCancel, unsigned int subDays, const std::string& alarmRecvIp,
                                   const std::string& alarmRecvPort) {
    const char title[] = "T28181 device send gps subscribe failed.";
    _MSG_MOBILEDEVICEPOSITION_SUBSCRIBE info;
    T28181CopyField(info.cmdType, sizeof(info.cmdType), "Alarm");
    if (!T28181CopyField(info.deviceID, sizeof(info.deviceID), strDeviceId)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s gpsSubscribeInfo.deviceID failed!");
        return KEP_FAIL;
    }
    info.interval = uiInterval;
    if (!T28181CopyField(info.isCancel, sizeof(info.isCancel), strIsCancel)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s gpsSubscribeInfo.isCancel failed!");
        return KEP_FAIL;
    }
    info.startAlarmPriority = 1;
    info.endAlarmPriority = 4;
    info.alarmMethod = static_cast<uint32_t>(enAlarmMethod);
    if (!alarmRecvIp.empty() && (!T28181CopyField(info.alarmRecvIp, sizeof(info.alarmRecvIp), alarmRecvIp) ||
                                 !T28181CopyField(info.alarmRecvPort, sizeof(info.alarmRecvPort), alarmRecvPort))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "cpy failed.");
        return KEP_FAIL;
    }
    const std::string start = GetTimeString(0, 0, 0, 0, 0, 0);
    if (!T28181CopyField(info.startTime, sizeof(info.startTime), start)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "GetTime[%s] cpy failed.", start.c_str());
        return KEP_FAIL;
    }
    const std::string end = subDays > 0 ? GetTimeString(0, 0, subDays, 0, 0, 0) : GetTimeString(0, 1, 0, 0, 0, 0);
    if (!T28181CopyField(info.endTime, sizeof(info.endTime), end)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "cpy failed.");
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("T28181 device send alarm subscribe begin.", "Main device[%s], device[%s], cancel[%s].",
                     m_strMainDevID.c_str(), strDeviceId.c_str(), strIsCancel.c_str());
    const int result = SubscribeByKind(
        this, buildAlarmSubscribeXml(info, strCmdType), "T28181 device send gps subscribe failed.",
        "T35114 device send gps subscribe failed.", "T35114 device send gps subscribe succeed.", strDeviceId);
    if (result == 0 && GetDevSipProtocolType() == DEV_SIP_PROTOCOL_TYPE_T28181) {
        KEP_LOGLINE_INFO("T28181 device send gps subscribe succeed.", "Main device[%s].", m_strMainDevID.c_str());
    }
    return result;
}

std::string CT28181Dev::buildGuardXml(const _MSG_DEVICE_CONTROL_GUARD_INFO& info) {
    return CMsgTrans::BuildBody("UTF-8", "Control",
                                {{"CmdType", "DeviceControl"},
                                 {"SN", CT28181SDK::GetT28181CmdSn()},
                                 {"DeviceID", info.chDeviceID},
                                 {"GuardCmd", info.chGuardCmd}});
}

bool CT28181Dev::SendGuardCmd(_MSG_DEVICE_CONTROL_GUARD_INFO& info) {
    const int kind = GetDevSipProtocolType();
    if (kind != DEV_SIP_PROTOCOL_TYPE_T28181 && kind != DEV_SIP_PROTOCOL_TYPE_GB35114) return true;
    const bool t28181 = kind == DEV_SIP_PROTOCOL_TYPE_T28181;
    if (SendMessageByKind(buildGuardXml(info), kind)) {
        KEP_LOGLINE_INFO(t28181 ? "T28181 device send guard command XML msg succeed."
                                : "T35114 device send guard command XML msg succeed.",
                         "device[%s] %s", info.chDeviceID, info.chGuardCmd);
        return true;
    }
    KEP_LOGLINE_ERROR(KEP_FAIL,
                      t28181 ? "T28181 device send guard command XML msg failed."
                             : "T35114 device send guard command XML msg failed.",
                      "device[%s] %s", info.chDeviceID, info.chGuardCmd);
    return false;
}

void CT28181Dev::SendGuardCmdToPu(const char* code, bool bGuard) {
    if (code == nullptr) return;
    _MSG_DEVICE_CONTROL_GUARD_INFO info;
    T28181CopyField(info.chCmdType, sizeof(info.chCmdType), "DeviceControl");
    if (!T28181CopyField(info.chDeviceID, sizeof(info.chDeviceID), code)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 device send guard command failed.", "%s",
                          "strncpy_s guardCmd.chDeviceID failed!");
        return;
    }
    T28181CopyField(info.chGuardCmd, sizeof(info.chGuardCmd), bGuard ? "SetGuard" : "ResetGuard");
    SendGuardCmd(info);
    if (bGuard) SendAlarmSubscribe(code, T28181_ALARM_METHOD_ALL, "Alarm", "", "", 0, 0);
}

int CT28181Dev::SetAlarmGuard(bool bGuard) {
    KEP_LOGLINE_INFO("T28181 device set guard begin.", "device[%s] guard[%d]", m_strMainDevID.c_str(), bGuard ? 1 : 0);
    m_bGuard = bGuard;
    {
        std::lock_guard<std::mutex> lock(m_mutexVecStrT28181DevID);
        if (!m_vecStrT28181DevID.empty()) {
            for (const CatalogInfo& entry : m_vecStrT28181DevID)
                SendGuardCmdToPu(entry.getConnectCode().c_str(), bGuard);
            KEP_LOGLINE_INFO("T28181 device set guard.", "T28181 device[%s] set guard to [%s] succeed.",
                             m_strMainDevID.c_str(), bGuard ? "Guard" : "UnGuard");
            return 0;
        }
    }
    if (m_strT28181DevID.size() != 20) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 device set guard failed.", "%s", "The setalarm devcode is invalid.");
        VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
        const int len = static_cast<int>(m_strT28181DevID.size());
        if (mgr != nullptr) {
            mgr->reportError(m_strMainDevID.c_str(), "", KEP_FAIL, "T28181SDK: Set Guard: Set Alarm Guard.",
                             "errorMsg[Alarm Code or Len Code is invalid], param is LenCode[%d], AlarmCode[%d].", len,
                             len);
        }
        return KEP_FAIL;
    }
    std::string camera = m_strT28181DevID;
    camera.replace(10, 3, "131");
    camera[19] = '1';
    std::string alarm = m_strT28181DevID;
    alarm.replace(10, 3, "134");
    alarm[19] = '1';
    SendGuardCmdToPu(camera.c_str(), bGuard);
    SendGuardCmdToPu(alarm.c_str(), bGuard);
    return 0;
}

KEP_INT32 CT28181Dev::getPlatformAlarmCode(const std::string& strAlarmConnectCode, std::string& strOutAlarmCode) {
    if (strAlarmConnectCode.size() < 20) {
        strOutAlarmCode = strAlarmConnectCode;
        KEP_LOGLINE_WARN("CT28181Dev::getPlatformAlarmCode", "strAlarmConnectCode.length()[%d] < 20",
                         static_cast<int>(strAlarmConnectCode.size()));
        return 1;
    }
    std::lock_guard<std::mutex> lock(m_abilityMutex);
    VUZ_DEVICE_ABILITY_INFO& ab = m_MainDeviceAbilities;
    VIDEO_CHANNEL_INFO* video = GetVideoChannelInfo(ab);
    if (video == nullptr) {
        KEP_LOGLINE_WARN("CT28181Dev::getPlatformAlarmCode", "videoInputChannelNum[%d], return NULL",
                         static_cast<int>(ab.VideoInputChannelNum));
        return 1;
    }
    const std::string type = strAlarmConnectCode.substr(10, 3);
    if (type == "131") {
        for (unsigned int i = 0; i < ab.VideoInputChannelNum && i < 256; ++i) {
            if (strAlarmConnectCode == video[i].aucConnectCode) {
                strOutAlarmCode = video[i].aucCameraCode;
                return 0;
            }
        }
    } else if (type == "134") {
        for (unsigned int i = 0; i < ab.AlarmDINum && i < 16; ++i) {
            if (strAlarmConnectCode == ab.stAlarmInChannelInfo[i].aucConnectCode) {
                strOutAlarmCode = ab.stAlarmInChannelInfo[i].aucAlarmCode;
                return 0;
            }
        }
    }
    if (ab.VideoInputChannelNum != 0) {
        strOutAlarmCode = video[0].aucCameraCode;
    } else if (ab.AlarmDINum != 0) {
        strOutAlarmCode = ab.stAlarmInChannelInfo[0].aucAlarmCode;
    } else {
        strOutAlarmCode = strAlarmConnectCode;
    }
    return 0;
}

int CT28181Dev::ReBoot(int) {
    const int kind = GetDevSipProtocolType();
    if (kind != DEV_SIP_PROTOCOL_TYPE_T28181 && kind != DEV_SIP_PROTOCOL_TYPE_GB35114) return KEP_FAIL;
    SendMessageByKind(CMsgTrans::BuildBody("UTF-8", "Control",
                                           {{"CmdType", "DeviceControl"},
                                            {"SN", CT28181SDK::GetT28181CmdSn()},
                                            {"DeviceID", m_strT28181DevID},
                                            {"TeleBoot", "Boot"}}),
                      kind);
    return 0;
}

int CT28181Dev::ModPassWord(const PU_MOD_PASSWORD_STRU& req) {
    const std::string plain(req.chDevRegPWD, strnlen(req.chDevRegPWD, sizeof(req.chDevRegPWD)));
    if (plain.empty()) return KEP_FAIL;
    char stored[256] = {0};
    if (CSecurityMgr::Instance().EncryptString(plain.c_str(), stored, sizeof(stored)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Main device change password.", "%s", "Encrypt register password fail.");
        return KEP_FAIL;
    }
    setRegPasswd(stored);
    return 0;
}

void CT28181Dev::SetGpsPositionSbuscribeDomainCode(const std::string& code) {
    if (code.empty()) return;
    std::lock_guard<std::mutex> lock(m_valueMutex);
    m_strDomainCode = code;
}

std::string CT28181Dev::GetGpsPositionSbuscribeDomainCode() {
    std::lock_guard<std::mutex> lock(m_valueMutex);
    return m_strDomainCode;
}

int CT28181Dev::SendGpsPositionSubscribe(unsigned int subDays, const std::string& pIsCancel,
                                         const std::string& pDomainCode, KEP_UINT32 uiInterval,
                                         const std::string& alarmRecvIp, const std::string& alarmRecvPort) {
    KEP_LOGLINE_INFO("T28181 device send gps position subscribe start.",
                     "Main device[%s],Interval[%u],IsCancel[%s], DomainCode[%s].", m_strMainDevID.c_str(),
                     static_cast<unsigned>(uiInterval), pIsCancel.c_str(), pDomainCode.c_str());
    if (pDomainCode.empty()) {
        KEP_LOGLINE_WARN("T28181 device send gps position subscribe failed.", "Main device[%s],DomainCode[%s].",
                         m_strMainDevID.c_str(), pDomainCode.c_str());
    }
    SetGpsPositionSbuscribeDomainCode(pDomainCode);
    return SendAlarmSubscribe(m_strT28181DevID, T28181_ALARM_METHOD_GPS, "MobilePosition", uiInterval, pIsCancel,
                              subDays, alarmRecvIp, alarmRecvPort);
}

int CT28181Dev::SendSensorInfoSubscribe(const std::string& strAlarmRecvIp, const std::string& strAlarmRecvPort,
                                        unsigned int uiDays, unsigned int uiInterval) {
    return SendAlarmSubscribe(m_strT28181DevID, T28181_ALARM_METHOD_DEVICE, "SensorInfo", strAlarmRecvIp,
                              strAlarmRecvPort, uiDays, uiInterval);
}
