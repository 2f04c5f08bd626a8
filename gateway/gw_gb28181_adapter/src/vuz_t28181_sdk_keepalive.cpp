// CT28181SDK: keep-alive, device information and media status.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <ace/Guard_T.h>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

using KepVesk::SipStack::SipStackAgentMsg;

namespace {

const char kKeepaliveTitle[] = "T28181 sdk handle keep alive msg from pu failed.";
const char kDevInfoTitle[] = "T28181 sdk handle device info msg from pu failed.";
const char kParseDevInfoTitle[] = "T28181 sdk parse device info msg from pu failed.";

// Copies a value that fits its field with the terminator; false otherwise.
bool CopyField(char* field, size_t size, const char* value) {
    size_t n = std::strlen(value);
    if (n >= size) return false;
    std::memcpy(field, value, n + 1);
    return true;
}

uint32_t LeadingNumber(const char* text) { return static_cast<uint32_t>(std::strtoul(text, nullptr, 10)); }

}  // namespace

int CT28181SDK::parseKeepaliveInfo(const std::string& body, std::string& deviceId) {
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(1, kKeepaliveTitle, "%s", "Parse xml msg failed.");
        return 1;
    }
    if (!xml.FindElemEx("Notify/DeviceID")) {
        KEP_LOGLINE_ERROR(1, kKeepaliveTitle, "%s", "Find element DeviceID failed.");
        return 1;
    }
    const char* value = xml.GetElemValue();
    if (value == nullptr || value[0] == '\0') {
        KEP_LOGLINE_ERROR(1, kKeepaliveTitle, "%s", "Get element value of DeviceID failed.");
        return 1;
    }
    deviceId = value;
    return 0;
}

int CT28181SDK::handleKeepalive(SipStackAgentMsg* msg) {
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, kKeepaliveTitle, "%s", "The msg pointer is null or msg body is empty.");
        return KEP_PARA_INVALID;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    std::string deviceId;
    if (parseKeepaliveInfo(msg->GetBody(), deviceId) != 0) {
        KEP_LOGLINE_ERROR(1, kKeepaliveTitle, "Find t28181 device[%s] parse keepalive msg failed.[reply 403_ERR]",
                          msg->GetFrom().c_str());
        connector->sendKeepAliveRespMsg(msg, 403);
        return 1;
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_T28181DevMapMutex);
    if (!guard.locked()) return 1;
    auto it = m_T28181DevMap.find(deviceId);
    if (it == m_T28181DevMap.end() || it->second == nullptr) {
        KEP_LOGLINE_ERROR(1, kKeepaliveTitle, "Find t28181 device[%s] in device map failed.[reply 403_ERR]",
                          deviceId.c_str());
        connector->sendKeepAliveRespMsg(msg, 403);
        return 1;
    }
    CT28181Dev* dev = it->second;
    if (dev->GetLoginStatus() || dev->GetNeedSendDeviceInfo()) {
        if (!connector->sendKeepAliveRespMsg(msg, 200)) {
            KEP_LOGLINE_ERROR(1, kKeepaliveTitle, "Send device[%s] keep alive 200ok reponse failed.", deviceId.c_str());
            return 1;
        }
        dev->updateKeepaliveTime();
        // Only a digest-authenticated REGISTER moves the device's address: a
        // keep-alive names the device by its body, which any host can forge.
        if (!msg->GetIP().empty() && msg->GetIP() != dev->GetIP()) {
            KEP_LOGLINE_WARN("T28181 keep alive.",
                             "keep alive of device %s from %s, registered address %s; address kept.", deviceId.c_str(),
                             msg->GetIP().c_str(), dev->GetIP().c_str());
        }
        return 0;
    }
    KEP_LOGLINE_ERROR(1, kKeepaliveTitle, "T28181 device[%s|%s] is offline,[reply 403_ERR].",
                      dev->GetMainDevID().c_str(), deviceId.c_str());
    if (dev->GetGuardStatus() && !dev->IsSendUnguard()) {
        dev->SetAlarmGuard(false);
        dev->SetSendUnGuard(true);
    }
    connector->sendKeepAliveRespMsg(msg, 403);
    return 1;
}

int CT28181SDK::parseDeviceInfo(const std::string& body, std::string& deviceId, VUZ_DEVICE_ABILITY_INFO& ability) {
    VESK::CXml xml;
    if (!xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "%s", "Parse device info msg failed.");
        return 1;
    }
    const char* v = xml.FindElemEx("Response/CmdType") ? xml.GetElemValue() : nullptr;
    if (v == nullptr || std::strncmp(v, "DeviceInfo", 10) != 0) {
        KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "%s", "Get element value of CmdType failed.");
        return 1;
    }
    v = xml.FindElemEx("Response/SN") ? xml.GetElemValue() : nullptr;
    if (v == nullptr) {
        KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "%s", "Get element value of SN failed.");
        return 1;
    }
    if (!CopyField(ability.SerialNumber, sizeof(ability.SerialNumber), v)) {
        KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "%s", "strncpy_s stDevAbility.SerialNumber failed!");
        return 1;
    }
    v = xml.FindElemEx("Response/DeviceID") ? xml.GetElemValue() : nullptr;
    if (v == nullptr) {
        KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "%s", "Get element value of DeviceID failed.");
        return 1;
    }
    deviceId = v;
    v = xml.FindElemEx("Response/Manufacturer") ? xml.GetElemValue() : nullptr;
    if (v != nullptr) {
        if (!CopyField(ability.Fac, sizeof(ability.Fac), v)) {
            KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "%s", "strncpy_s stDevAbility.Fac failed!");
            return 1;
        }
    } else {
        KEP_LOGLINE_WARN(kParseDevInfoTitle,
                         "Can not get element value of Manufacturer, the element is not necessary, t28181 device[%s].",
                         deviceId.c_str());
    }
    v = xml.FindElemEx("Response/Model") ? xml.GetElemValue() : nullptr;
    if (v != nullptr) {
        CVuzUtility::Instance().AsciiString(ability.Type, sizeof(ability.Type), v);
    } else {
        KEP_LOGLINE_WARN(kParseDevInfoTitle,
                         "Can not get element value of Model, the element is not necessary, t28181 device[%s].",
                         deviceId.c_str());
    }
    v = xml.FindElemEx("Response/Firmware") ? xml.GetElemValue() : nullptr;
    if (v != nullptr) {
        if (!CopyField(ability.SoftVersion, sizeof(ability.SoftVersion), v)) {
            KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "%s", "strncpy_s stDevAbility.SoftVersion failed!");
            return 1;
        }
    } else {
        KEP_LOGLINE_WARN(kParseDevInfoTitle,
                         "Can not get element value of Firmware, the element is not necessary, t28181 device[%s].",
                         deviceId.c_str());
    }
    ability.VideoInputChannelNum = 1;
    ability.AudioInputChannelNum = 1;
    ability.AlarmDINum = 1;
    ability.AlarmDONum = 1;
    uint32_t limit = 256;
    const char* channel = xml.FindElemEx("Response/Channel") ? xml.GetElemValue() : nullptr;
    if (channel != nullptr) {
        uint32_t n = LeadingNumber(channel);
        ability.VideoInputChannelNum = ability.AudioInputChannelNum = ability.AlarmDINum = ability.AlarmDONum =
            static_cast<uint16_t>(n);
        limit = n;
    }
    v = xml.FindElemEx("Response/MaxCamera") ? xml.GetElemValue() : nullptr;
    if (v != nullptr) {
        uint32_t n = LeadingNumber(v);
        ability.VideoInputChannelNum = ability.AudioInputChannelNum = static_cast<uint16_t>(n);
        limit = n;
    } else if (channel == nullptr) {
        KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "Get element value of MaxCamera failed, t28181 device[%s].",
                          deviceId.c_str());
    }
    CT28181Dev* dev = nullptr;
    if (GetDevInfo(deviceId.c_str(), dev) == 0 && dev != nullptr) dev->SetVideoChannelMaxAbilityNum(limit);
    v = xml.FindElemEx("Response/MaxAlarm") ? xml.GetElemValue() : nullptr;
    if (v != nullptr) {
        ability.AlarmDINum = ability.AlarmDONum = static_cast<uint16_t>(LeadingNumber(v));
    } else if (channel == nullptr) {
        KEP_LOGLINE_ERROR(1, kParseDevInfoTitle, "Get element value of MaxAlarm failed, t28181 device[%s].",
                          deviceId.c_str());
    }
    KEP_LOGLINE_INFO("T28181 sdk parse device info msg from pu succeed.", "T28181 device is [%s].", deviceId.c_str());
    return 0;
}

int CT28181SDK::handleDeviceInfo(SipStackAgentMsg* msg) {
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, kDevInfoTitle, "%s", "The sip msg pointer is null or sip msg body is empty.");
        return 1;
    }
    std::unique_ptr<VUZ_DEVICE_ABILITY_INFO> ability(new (std::nothrow) VUZ_DEVICE_ABILITY_INFO());
    if (!ability) {
        KEP_LOGLINE_NULLPTR("Point pstDevAbility is null.");
        return 1;
    }
    std::string deviceId;
    if (parseDeviceInfo(msg->GetBody(), deviceId, *ability) != 0) {
        KEP_LOGLINE_ERROR(1, kDevInfoTitle, "Parse device info msg failed, t28181 device[%s].", msg->GetFrom().c_str());
        return 1;
    }
    CT28181Dev* dev = nullptr;
    if (GetDevInfo(deviceId.c_str(), dev) != 0 || dev == nullptr) {
        KEP_LOGLINE_ERROR(1, kDevInfoTitle, "Find t28181 device[%s] in device map failed.", deviceId.c_str());
        return 1;
    }
    if (!CopyField(ability->DevIp, sizeof(ability->DevIp), dev->GetIP().c_str())) {
        KEP_LOGLINE_ERROR(1, kDevInfoTitle, "%s", "snprintf_s pstDevAbility->DevIp failed");
        return 1;
    }
    ability->IsSupportCache = -1;
    if (!dev->GetLoginStatus() && dev->GetNeedSendDeviceInfo()) {
        dev->updateKeepaliveTime();
        dev->SetMainDeviceAbilities(*ability);
        dev->GetCataLogSumNumber() = 0;
        const bool sent = dev->GetCatalogFromPu() == 0;
        dev->SetLoginStatus(true);
        if (sent) {
            dev->sendCatalogSubscribe();
            KEP_LOGLINE_INFO("T28181 sdk handle device info.", "Update device status to TRUE, t28181 device[%s].",
                             deviceId.c_str());
            dev->SetNeedSendDeviceInfo(false);
            return 0;
        }
        KEP_LOGLINE_ERROR(1, kDevInfoTitle, "Send catalog request msg failed, t28181 device[%s].", deviceId.c_str());
        return 1;
    }
    dev->SetNeedSendDeviceInfo(false);
    return 1;
}

int CT28181SDK::handleMediaStutus(SipStackAgentMsg* msg) {
    if (msg == nullptr || msg->GetBody().empty()) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk handle handleMediaStutus msg from pu failed.", "%s",
                          "The msg pointer is null or msg body is empty.");
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    if (!xml.Parse(msg->GetBody().c_str())) {
        KEP_LOGLINE_ERROR(1, "T28181 sdk parse sip alarm xml msg failed.", "%s", "Parse xml msg failed.");
        return 1;
    }
    const char* type = xml.FindElemEx("Notify/NotifyType") ? xml.GetElemValue() : nullptr;
    if (type == nullptr || type[0] == '\0' || std::strlen(type) >= 10) {
        KEP_LOGLINE_DEBUG("%s",
                          "the result of GetXmlElemValue(xml, \"Notify/NotifyType\", strNotifyType, "
                          "sizeof(strNotifyType)) is wrong.");
        return 1;
    }
    const std::string notifyType = type;
    const char* device = xml.FindElemEx("Notify/DeviceID") ? xml.GetElemValue() : nullptr;
    if (device == nullptr || device[0] == '\0' || std::strlen(device) >= 50) {
        KEP_LOGLINE_DEBUG(
            "%s",
            "the result of GetXmlElemValue(xml, \"Notify/DeviceID\", strDeviceID, sizeof(strDeviceID)) is wrong.");
        return 1;
    }
    const std::string& callId = msg->GetCallID();
    const std::string serviceId = callId.substr(0, callId.find('@'));
    KEP_LOGLINE_INFO("handleMediaStutus callId and notifyType is ", " [%s].[%s]", serviceId.c_str(),
                     notifyType.c_str());
    if (m_pMedisStatusCallback != nullptr) m_pMedisStatusCallback(serviceId, device);
    return 0;
}
