// CT28181SDK: alarm and mobile-position notices, and the answers to the
// adapter's device queries.
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <ace/Guard_T.h>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzUtility.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

using KepVesk::SipStack::SipStackAgentMsg;

namespace {

const char kAlarmParseTitle[] = "T28181 sdk parse sip alarm xml msg failed.";
const char kAlarmTitle[] = "T28181 sdk handle alarm notify from pu failed.";
const char kMobileTitle[] = "T28181 sdk handle mobile position info msg from pu failed.";
const char kMobileParseTitle[] = "T28181 sdk parse mobile position info xml msg failed.";

bool CopyText(char* field, size_t size, const std::string& value) {
    if (value.size() >= size) return false;
    std::memcpy(field, value.c_str(), value.size() + 1);
    return true;
}

// Sends a MANSCDP body to the device the way its SIP protocol type asks.
void SendToDevice(CT28181Dev* dev, const std::string& body) {
    const int type = dev->GetDevSipProtocolType();
    if (type == DEV_SIP_PROTOCOL_TYPE_T28181) {
        CT28181PuConnector::GetInstance()->sendMessageReq(body, dev->GetIP(), dev->GetPort(), dev->GetDevID());
    } else if (type == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        CT28181PuConnector::GetInstance()->send35114MessageReq(body, dev->GetIP(), dev->GetPort(),
                                                               dev->getGB35114MsgHeader(), dev->GetDevID());
    }
}

}  // namespace

bool CT28181SDK::GetXmlElemValue(VESK::CXml& xml, const std::string& path, char* value, unsigned int size) {
    const char* text = xml.GetElemValueEx(path.c_str());
    if (text == nullptr || text[0] == '\0' || std::strlen(text) >= size) return false;
    std::memcpy(value, text, std::strlen(text) + 1);
    return true;
}

int CT28181SDK::ParseSipAlarmXml(std::string body, T28181_ALARM_STRU* info, std::string& strAlarmID) {
    if (info == nullptr || body.empty()) {
        KEP_LOGLINE_ERROR(1, kAlarmParseTitle, "%s", "The param is invalid.");
        return 1;
    }
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(1, kAlarmParseTitle, "%s", "Parse xml msg failed.");
        return 1;
    }
    struct Field {
        const char* path;
        char* target;
        unsigned int size;
        bool required;
    };
    const Field fields[] = {
        {"Notify/CmdType", info->CmdType, sizeof(info->CmdType), true},
        {"Notify/SN", info->AlarmSN, sizeof(info->AlarmSN), true},
        {"Notify/DeviceID", info->DeviceID, sizeof(info->DeviceID), true},
        {"Notify/AlarmTime", info->AlarmTime, sizeof(info->AlarmTime), true},
        {"Notify/AlarmMethod", info->AlarmMethod, sizeof(info->AlarmMethod), true},
        {"Notify/Info/AlarmType", info->AlarmType, sizeof(info->AlarmType), false},
        {"Notify/Info/AlarmTypeParam/EventType", info->AlarmTypeParam, sizeof(info->AlarmTypeParam), false}};
    for (const Field& f : fields) {
        if (!GetXmlElemValue(xml, f.path, f.target, f.size) && f.required) {
            KEP_LOGLINE_DEBUG("the result of GetXmlElemValue(xml, \"%s\") is wrong.", f.path);
            return 1;
        }
        if (f.target == info->DeviceID) strAlarmID = info->DeviceID;
    }
    std::string id = info->DeviceID;
    if (id.size() <= 19) {
        KEP_LOGLINE_ERROR(1, kAlarmParseTitle, "%s", "The device id from alarm notify is invalid.");
        return 1;
    }
    if (id.compare(10, 3, "132") == 0) {
        id.replace(10, 3, "131");
        id[19] = '1';
        std::memcpy(info->DeviceID, id.c_str(), id.size() + 1);
    }
    return 0;
}

void CT28181SDK::HandleAlarmNotify(SipStackAgentMsg* msg) {
    if (msg == nullptr) {
        KEP_LOGLINE_ERROR(2, kAlarmTitle, "%s", "The param is invalid.");
        return;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_T28181DevMapMutex);
    T28181_ALARM_STRU info;
    std::string alarmId;
    auto it = m_T28181DevMap.find(msg->GetFrom());
    if (it == m_T28181DevMap.end() || it->second == nullptr) {
        KEP_LOGLINE_ERROR(1, kAlarmTitle, "Find device[%s] in device map failed, alarm device[%s].",
                          msg->GetFrom().c_str(), alarmId.c_str());
        CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
        connector->sendMessageReq(CAlarmTrans::AlarmNotifyResp(alarmId, info, 1), msg->GetIP(), msg->GetPort(),
                                  msg->GetFrom());
        connector->sendMessageReq(CAlarmTrans::buildAlarmResetXml(alarmId, info), msg->GetIP(), msg->GetPort(),
                                  msg->GetFrom());
        return;
    }
    CT28181Dev* dev = it->second;
    bool accepted = false;
    if (!msg->GetFrom().empty() && !msg->GetBody().empty()) {
        accepted = ParseSipAlarmXml(msg->GetBody(), &info, alarmId) == 0 && info.DeviceID[0] != '\0' &&
                   info.AlarmSN[0] != '\0';
    }
    SendToDevice(dev, CAlarmTrans::AlarmNotifyResp(alarmId, info, accepted ? 0 : 1));
    SendToDevice(dev, CAlarmTrans::buildAlarmResetXml(alarmId, info));
    if (!accepted) {
        KEP_LOGLINE_DEBUG("Parse alarm notify msg [%s] failed.", msg->GetBody().c_str());
        return;
    }
    if (!dev->GetLoginStatus() || !dev->GetGuardStatus()) {
        KEP_LOGLINE_WARN(kAlarmTitle, "The device[%s] is logout or is not guard, alarm device[%s].",
                         dev->idToString().c_str(), alarmId.c_str());
        return;
    }
    std::unique_ptr<KEP_ALARM_REPORT> report(new (std::nothrow) KEP_ALARM_REPORT);
    if (!report) return;
    std::memset(report.get(), 0, sizeof(KEP_ALARM_REPORT));
    if (ConvertAlarmToKEP(dev, info, *report) != 0) {
        KEP_LOGLINE_DEBUG(
            "T28181 sdk handle alarm notify from pu failed, Convert device[%s] alarm to kep failed, alarm device[%s].",
            dev->idToString().c_str(), alarmId.c_str());
        return;
    }
    const std::string& link = dev->GetSCULinkID();
    const std::string nvr = link.size() > 4 ? link.substr(4) : std::string();
    if (!CopyText(report->cNvrCode, sizeof(report->cNvrCode), nvr)) {
        KEP_LOGLINE_ERROR(1, kAlarmTitle, "%s", "memcpy_s failed!");
        report->cNvrCode[0] = '\0';
    }
    if (m_pAlarmCallback != nullptr) m_pAlarmCallback(*report);
}

int CT28181SDK::ConvertAlarmToKEP(CT28181Dev* dev, const T28181_ALARM_STRU& info, KEP_ALARM_REPORT& report) {
    if (dev == nullptr || info.DeviceID[0] == '\0') {
        KEP_LOGLINE_ERROR(2, kAlarmTitle, "%s", "The param is invalid.");
        return 2;
    }
    const std::string key = info.AlarmType[0] == '\0' ? std::string(info.AlarmMethod)
                                                      : std::string(info.AlarmMethod) + "_" + info.AlarmType;
    report.bAction = 1;
    // Unmapped (no channel data yet): the source's own code stays.
    std::string code = info.DeviceID;
    dev->getPlatformAlarmCode(info.DeviceID, code);
    if (!CopyText(report.cAlarmInCode, sizeof(report.cAlarmInCode), code)) {
        KEP_LOGLINE_ERROR(1, kAlarmTitle, "%s", "memcpy_s failed stKepAlarmReport.cAlarmInCode");
        return 1;
    }
    if (!CopyText(report.cAlarmID, sizeof(report.cAlarmID), info.AlarmSN)) {
        KEP_LOGLINE_ERROR(1, kAlarmTitle, "%s", "memcpy_s failed stKepAlarmReport.cAlarmID");
        return 1;
    }
    std::string when;
    if (CVuzUtility::Instance().TransISOUTCFormatToString(when, info.AlarmTime) != 0) when.clear();
    if (!CopyText(report.cOccurTime, sizeof(report.cOccurTime), when) ||
        !CopyText(report.cReportTime, sizeof(report.cReportTime), when)) {
        KEP_LOGLINE_ERROR(1, kAlarmTitle, "%s", "memcpy_s failed stKepAlarmReport.cOccurTime");
        return 1;
    }
    int rc = CVuzConfigMgr::Instance()->MatchAlarmTypeAndAction(key, "VUZ_ALARM_ACTION_DEFAULT", report,
                                                                m_T28181AlarmInfoMap);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(1, kAlarmTitle,
                          "Failed to match alarm type and action,             t28181 device[ %s], alarm device[ %s], "
                          "alarm type[ %s].",
                          dev->idToString().c_str(), info.DeviceID, key.c_str());
        return rc;
    }
    rc = CVuzConfigMgr::Instance()->BuildAlarmInfoForNVT(report, dev->GetDevFromType());
    if (rc != 0) {
        KEP_LOGLINE_ERROR(1, kAlarmTitle,
                          "Failed to build alarm info, t28181 device[%s], alarm device[%s], alarm type[%s].",
                          dev->idToString().c_str(), info.DeviceID, key.c_str());
        return rc;
    }
    if (key == "5_6") {
        const std::string param = info.AlarmTypeParam;
        const char* extra = param == "1" ? "(Enter)" : param == "2" ? "(Leave)" : "";
        const std::string desc = std::string(report.cAlarmDesc) + extra;
        if (!CopyText(report.cAlarmDesc, sizeof(report.cAlarmDesc), desc)) {
            KEP_LOGLINE_ERROR(1, kAlarmTitle, "%s", "strncpy_s stKepAlarmReport.cAlarmDesc failed!");
            return 1;
        }
    }
    return 0;
}

int CT28181SDK::parseMobilePos(const std::string& body, const std::string& devId, _VUZ_PU_MOBILE_POS_INFO_STRU& pos) {
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) return 1;
    const char* v = xml.GetElemValueEx("Notify/CmdType");
    if (v == nullptr || std::strncmp(v, "MobilePosition", 14) != 0) {
        KEP_LOGLINE_ERROR(1, kMobileParseTitle, "%s", "Get element value of CmdType failed.");
        return 1;
    }
    v = xml.GetElemValueEx("Notify/SN");
    if (v == nullptr) {
        KEP_LOGLINE_ERROR(1, kMobileParseTitle, "%s", "Get element value of SN failed.");
    } else {
        pos.SN = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
    }
    v = xml.GetElemValueEx("Notify/Time");
    if (v == nullptr) {
        KEP_LOGLINE_ERROR(1, kMobileParseTitle, "Get element value of Time failed, t28181 device[%s].", devId.c_str());
        return 1;
    }
    if (!CopyText(pos.NotifyTime, sizeof(pos.NotifyTime), v)) {
        KEP_LOGLINE_ERROR(1, kMobileParseTitle, "%s", "strncpy_s stDevMobilePos.NotifyTime failed!");
        return 1;
    }
    // The record is packed: its doubles are written byte-wise at their offsets.
    struct Number {
        const char* path;
        size_t offset;
        bool required;
        const char* missing;
    };
    typedef _VUZ_PU_MOBILE_POS_INFO_STRU Pos;
    const Number numbers[] = {
        {"Notify/Longitude", offsetof(Pos, Longitude), true, "Get element value of Longitude failed, t28181 device"},
        {"Notify/Latitude", offsetof(Pos, Latitude), true, "Get element value of Latitude failed, t28181 device"},
        {"Notify/Speed", offsetof(Pos, Speed), false,
         "Can not get element value of Speed, the element is not necessary, t28181 device"},
        {"Notify/Direction", offsetof(Pos, Direction), false,
         "Can not get element value of Direction, the element is not necessary, t28181 device"},
        {"Notify/Altitude", offsetof(Pos, Altitude), false,
         "Can not get element value of Altitude, the element is not necessary, t28181 device"}};
    for (const Number& n : numbers) {
        v = xml.GetElemValueEx(n.path);
        if (v == nullptr) {
            if (n.required) {
                KEP_LOGLINE_ERROR(1, kMobileParseTitle, "%s[%s].", n.missing, devId.c_str());
                return 1;
            }
            KEP_LOGLINE_WARN(kMobileParseTitle, "%s[%s].", n.missing, devId.c_str());
            continue;
        }
        const double value = std::atof(v);
        std::memcpy(reinterpret_cast<char*>(&pos) + n.offset, &value, sizeof(value));
    }
    KEP_LOGLINE_DEBUG("T28181 sdk parse mobile position succeed, t28181 device[%s].", devId.c_str());
    return 0;
}

void CT28181SDK::HandleMobilePositionNotify(SipStackAgentMsg* msg) {
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, kMobileTitle, "%s",
                          "The sip msg pointer is null or sip msg body is empty.");
        return;
    }
    VESK::CXml xml;
    if (!xml.Parse(msg->GetBody().c_str())) {
        KEP_LOGLINE_ERROR(1, kMobileParseTitle, "%s", "Parse xml msg failed.");
        return;
    }
    const char* id = xml.GetElemValueEx("Notify/DeviceID");
    if (id == nullptr || id[0] == '\0') {
        KEP_LOGLINE_ERROR(1, kMobileParseTitle, "%s", "Find element DeviceID failed.");
        return;
    }
    const std::string deviceId = id;
    _VUZ_PU_MOBILE_POS_INFO_STRU pos;
    if (parseMobilePos(msg->GetBody(), deviceId, pos) != 0) {
        KEP_LOGLINE_ERROR(1, kMobileTitle, "%s", "Parse sip msg fail.");
        return;
    }
    CT28181Dev* dev = nullptr;
    if (GetDevInfo(deviceId.c_str(), dev) != 0 || dev == nullptr) {
        KEP_LOGLINE_ERROR(1, kMobileTitle, "%s", "Get dev domaincode fail.");
        return;
    }
    if (!CopyText(pos.DomainCode, sizeof(pos.DomainCode), dev->GetGpsPositionSbuscribeDomainCode())) {
        KEP_LOGLINE_ERROR(1, kMobileTitle, "%s", "strncpy_s stMobilePosReport.DomainCode failed!");
        return;
    }
    if (!CopyText(pos.DeviceID, sizeof(pos.DeviceID), dev->GetMainDevID())) {
        KEP_LOGLINE_ERROR(1, kMobileTitle, "%s", "strncpy_s stMobilePosReport.DeviceID failed!");
        return;
    }
    if (m_pMsgCallback == nullptr) {
        KEP_LOGLINE_ERROR(1, kMobileTitle, "%s", "Msg call back is null.");
        return;
    }
    m_pMsgCallback(dev->GetMainDevID().c_str(), SIP_MSG_MOBILE_POSITION_NOTIFY, &pos);
    KEP_LOGLINE_DEBUG("T28181 sdk handle  position info mgs from pu succeed, T28181 device[%s].", deviceId.c_str());
}

void CT28181SDK::handleDeviceControlResp(SipStackAgentMsg* msg) {
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk handle device control respond failed.", "%s", "The param is invalid.");
        return;
    }
    if (msg->GetBody().find("OK") == std::string::npos) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk handle device control respond failed.", "%s", "");
    }
}

namespace {

// The shared steps of the preset and home-position answers.
void PassQueryAnswer(SipStackAgentMsg* msg, SIP_MESSGE_TYPE type, const char* parseTitle, const char* handleTitle,
                     ADAPTER_SIP_MESSAGE_CALLBACK* callback) {
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, handleTitle, "%s",
                          "The sip msg pointer is null or sip msg body is empty.");
        return;
    }
    const bool acknowledged = CT28181PuConnector::GetInstance()->sendCommonResp(msg, 200);
    VESK::CXml xml;
    if (!xml.Parse(msg->GetBody().c_str())) {
        KEP_LOGLINE_ERROR(1, parseTitle, "%s", "Parse xml msg failed.");
        return;
    }
    if (!xml.FindElem("Response")) {
        KEP_LOGLINE_ERROR(1, parseTitle, "%s", "Find element Response failed.");
        return;
    }
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, parseTitle, "%s", "Into element Response failed.");
        return;
    }
    if (!xml.FindElem("DeviceID") || xml.GetElemValue()[0] == '\0') {
        KEP_LOGLINE_ERROR(1, parseTitle, "%s", "Find element DeviceID failed.");
        return;
    }
    const std::string deviceId = xml.GetElemValue();
    if (!acknowledged) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, handleTitle, "Send device[%s] common 200ok reponse failed.",
                          deviceId.c_str());
        return;
    }
    if (callback == nullptr) {
        KEP_LOGLINE_ERROR(1, handleTitle, "%s", "Msg call back is null.");
        return;
    }
    // The channel's platform code is the gateway's mapping; without it the
    // connect ID stands for itself.
    callback(deviceId.c_str(), type, msg->GetBody().c_str());
    KEP_LOGLINE_DEBUG("T28181 device[%s] Msg[%s].", deviceId.c_str(), msg->GetBody().c_str());
}

}  // namespace

void CT28181SDK::handlePresetQuery(SipStackAgentMsg* msg) {
    PassQueryAnswer(msg, SIP_MSG_PRESET_QUERY, "T28181 sdk parse preset info xml msg failed.",
                    "T28181 sdk handle preset info msg from pu failed.", m_pMsgCallback);
}

void CT28181SDK::handleHomePositionQuery(SipStackAgentMsg* msg) {
    PassQueryAnswer(msg, SIP_MSG_HOME_POSITION_QUERY, "T28181 sdk parse home position info xml msg failed.",
                    "T28181 sdk handle home position info msg from pu failed.", m_pMsgCallback);
}

void CT28181SDK::handleConfigDownload(SipStackAgentMsg* msg) {
    const char title[] = "T28181 sdk handle respond msg of config download request failed.";
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, title, "%s", "The param is invalid.");
        return;
    }
    CT28181Dev* dev = nullptr;
    if (GetDevInfo(msg->GetFrom().c_str(), dev) != 0 || dev == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "Find t28181 device[%s] in device map failed.", msg->GetFrom().c_str());
        return;
    }
    dev->ParseVideoParamFromSipMsg(msg->GetBody());
    KEP_LOGLINE_INFO("T28181 sdk handle respond msg of config download request succeed.", "T28181 device[%s].",
                     msg->GetFrom().c_str());
}
