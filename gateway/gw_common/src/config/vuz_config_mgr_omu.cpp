// Configuration exchange with the O&M unit and configuration edits at run time.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <ace/Message_Block.h>

#include "BPDirectory.h"
#include "BPLogConfig.h"
#include "KepLogLine.h"
#include "VuzConfig.h"
#include "VuzConfigCenter.h"
#include "VuzConfigMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "boundsafe.h"
#include "zorv_msg_body.h"

namespace {

const char* const kTitle = "CVuzConfigMgr";
const char* const CONFIG_FILE_NAME = "/kep_vuz.conf";
const char* const NAT_FILE_NAME = "/kep_vuz_nat.conf";
const char* const DEFAULT_LOG_XML_NAME = "/log.xml";
const char* const DCGCONFIG_OMU_LOCALIP_XPATH = "Content/IpConfig/IpConfigInfo/SignalIpAddress";
const char* const DCGCONFIG_OMU_MEDIAIP_XPATH = "Content/IpConfig/IpConfigInfo/MediaIpAddress";

const DCGCONF_CONFIG_INFO g_omuUnifiedConfigRelationTable[] = {
    {"SERVICE_CAPACITY", "MAX_CAPS"},
    {"SERVICE_CAPACITY", "BAND_WIDTH"},
    {"SERVICE_CAPACITY", "IS_SUPPORT_VSP"},
    {"SERVICE_CAPACITY", "REPORT_CAMERA_NAME"},
    {"MEDIA", "VUZ_MEDIA_IP"},
    {"MESSAGE", "VUZ_MESSAGE_IP"},
    {"SIF_CFG", "VUZ_SIP_SERVER_PORT"},
    {"SIF_CFG", "SIP_QUEUE_SIZE"},
    {"SIF_CFG", "VUZ_SIP_LOG_SWITCH"},
    {"SIF_CFG", "SUPPORT_AREA_TYPE"},
    {"SIF_CFG", "T28181_VIDEO_FORMAT_ABILITY"},
    {"ALARM_CFG", "ALARM_KEEP_TIME"},
    {"SECURITY_CFG", "EXTSYSTEM_HONEYWELL_ENABLE"},
    {"SECURITY_CFG", "EXTSYSTEM_CONGWEN_ENABLE"},
    {"SECURITY_CFG", "EXTSYSTEM_BOSCH_ENABLE"},
    {"SECURITY_CFG", "EXTSYSTEM_SIEMENS_ENABLE"},
    {"SECURITY_CFG", "DEVICE_VSP_ENABLE"},
    {"SECURITY_CFG", "DEVICE_VSP_IP_WHITELIST"},
    {"SECURITY_CFG", "EXTSYSTEM_CONGWEN_IP_WHITELIST"},
    {"TIME_SYNCHRONIZATION", "VUZ_SDK_SYNC_TIME_SWITCH"},
    {"TIME_SYNCHRONIZATION", "VUZ_SDK_SYNC_TIME_INTERVAL"},
};

// The leading decimal number as atoi reads it.
int Number(const char* text) { return std::atoi(text); }

bool InRange(const char* text, int low, int high) {
    const int n = Number(text);
    return n >= low && n <= high;
}

bool NameIn(const std::string& name, std::initializer_list<const char*> list) {
    for (const char* item : list) {
        if (name == item) return true;
    }
    return false;
}

// Copies text into a fixed field; false when it does not fit (the field is emptied).
bool PutField(char* field, size_t size, const std::string& text) {
    if (text.size() >= size) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

void ClearSftp(FW_LOG_SFTP_INFO& info) { (void)memset_s(&info, sizeof(info), 0, sizeof(info)); }

}  // namespace

int CVuzConfigMgr::GetVuzConfig(VESK::CXml& VuzConfigXml, const char* pConfigType) {
    if (pConfigType == nullptr) {
        KEP_LOGLINE_ERROR(1, "Vuz config mgr get vuz config fail.", "%s", "pConfigType is NULL");
        return 1;
    }
    COMUUnifiedConfigList configs;
    const std::string type = pConfigType;
    AppendCommonCfgUnifiedConfigs(type, configs);
    if (type.empty() || type == "LOG_CFG") {
        if (AppendLogCfgUnifiedConfigs(configs) != 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "Failed to append log cfg to unified config");
        }
    }
    BuildUnifiedConfigXml(configs, VuzConfigXml);
    return 0;
}

void CVuzConfigMgr::AppendCommonCfgUnifiedConfigs(const std::string& configType,
                                                  COMUUnifiedConfigList& unifiedConfigs) {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CVuzConfigMgr get config directory failed");
        return;
    }
    VUZ_Config config((dir + CONFIG_FILE_NAME).c_str());
    for (const DCGCONF_CONFIG_INFO& row : g_omuUnifiedConfigRelationTable) {
        if (!configType.empty() && configType != row.configType) continue;
        char value[32] = {0};
        const int ret = config.get(row.configType, row.configName, value, 31);
        if (ret != 0) {
            KEP_LOGLINE_ERROR(ret, kTitle, "type=%s, name=%s", row.configType, row.configName);
            continue;
        }
        unifiedConfigs.push_back(COMUUnifiedConfig(row.configType, row.configName, value));
    }
}

int CVuzConfigMgr::AppendLogCfgUnifiedConfigs(COMUUnifiedConfigList& unifiedConfigs) {
    FW_LOG_SFTP_INFO info;
    ClearSftp(info);
    if (!read_log_sftp_conf(&info)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_LOG_SFTP_CONF_ERROR, "Failed to read sftp log config", "%s", "error");
        ClearSftp(info);
        return KEP_VUZ_GET_LOG_SFTP_CONF_ERROR;
    }
    char port[16] = {0};
    const int n = std::snprintf(port, sizeof(port), "%u", static_cast<unsigned>(info.usPort));
    if (n < 0 || static_cast<size_t>(n) >= sizeof(port)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "snprintf_s portStr failed");
        ClearSftp(info);
        return 1;
    }
    const std::string type = "LOG_CFG";
    unifiedConfigs.push_back(COMUUnifiedConfig(
        type, "WorkSpace", std::string(info.szWorkSpace, strnlen(info.szWorkSpace, sizeof(info.szWorkSpace)))));
    unifiedConfigs.push_back(COMUUnifiedConfig(
        type, "ServerAddr", std::string(info.szRemoteAddr, strnlen(info.szRemoteAddr, sizeof(info.szRemoteAddr)))));
    unifiedConfigs.push_back(COMUUnifiedConfig(type, "ServerPort", port));
    unifiedConfigs.push_back(COMUUnifiedConfig(
        type, "Username", std::string(info.szUsername, strnlen(info.szUsername, sizeof(info.szUsername)))));
    // The stored password never leaves the gateway, not even as cipher text.
    unifiedConfigs.push_back(COMUUnifiedConfig(type, "Password", ""));
    ClearSftp(info);
    return 0;
}

void CVuzConfigMgr::BuildUnifiedConfigXml(const COMUUnifiedConfigList& unifiedConfigs, VESK::CXml& VuzConfigXml) {
    VuzConfigXml.AddDeclaration("1.0", "UTF-8", "");
    VuzConfigXml.AddElem("Content");
    VuzConfigXml.AddChildElem("ConfigNumber");
    VuzConfigXml.IntoElem();
    char number[16] = {0};
    const int n = std::snprintf(number, sizeof(number), "%u", static_cast<unsigned>(unifiedConfigs.size()));
    if (n < 0 || static_cast<size_t>(n) >= sizeof(number)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "snprintf_s numberBuffer failed");
    } else {
        VuzConfigXml.SetElemValue(number);
    }
    VuzConfigXml.AddElem("ModuleName");
    VuzConfigXml.SetElemValue("VUZ");
    VuzConfigXml.AddElem("ConfigList");
    COMUUnifiedConfigList all = unifiedConfigs;
    all.push_back(COMUUnifiedConfig("SIF_CFG", "VUZ_SIP_LOG_SWITCH", "0"));
    // IntoElem enters the first child: later items are added as siblings.
    bool first = true;
    for (const COMUUnifiedConfig& item : all) {
        if (first) {
            VuzConfigXml.AddChildElem("ConfigInfo");
            VuzConfigXml.IntoElem();
            first = false;
        } else {
            VuzConfigXml.AddElem("ConfigInfo");
        }
        VuzConfigXml.AddChildElem("ConfigName");
        VuzConfigXml.IntoElem();
        VuzConfigXml.SetElemValue(item.GetConfigName().c_str());
        VuzConfigXml.AddElem("ConfigType");
        VuzConfigXml.SetElemValue(item.GetConfigType().c_str());
        VuzConfigXml.AddElem("ConfigValue");
        VuzConfigXml.SetElemValue(item.GetConfigValue().c_str());
        VuzConfigXml.OutOfElem();
    }
    VuzConfigXml.OutOfElem();
}

bool CVuzConfigMgr::CheckSetValue(const CONFIG_INFO& stVuzConfigEdit) {
    const std::string name(stVuzConfigEdit.chConfigName,
                           strnlen(stVuzConfigEdit.chConfigName, sizeof(stVuzConfigEdit.chConfigName)));
    const std::string valueText(stVuzConfigEdit.chConfigValue,
                                strnlen(stVuzConfigEdit.chConfigValue, sizeof(stVuzConfigEdit.chConfigValue)));
    const char* value = valueText.c_str();
    CVuzUtility& util = VuzUtility();
    if (NameIn(name, {"VUZ_MESSAGE_IP", "VUZ_MEDIA_IP"})) return util.IsIPv4(value);
    if (name == "MAX_CAPS") return InRange(value, 1, 150);
    if (name == "BAND_WIDTH") return InRange(value, 100, 300);
    if (name == "VUZ_SIP_SERVER_PORT") return InRange(value, 1, 65535);
    if (name == "SIP_QUEUE_SIZE") return InRange(value, 1000, 65535);
    if (name == "ALARM_KEEP_TIME") return InRange(value, 60, 3600);
    if (name == "VUZ_SDK_SYNC_TIME_INTERVAL") return InRange(value, 3600, 86400);
    if (name == "GB35114_DATE_INTERNAL") return InRange(value, 5, 3600);
    if (name == "SUPPORT_AREA_TYPE") return InRange(value, 0, 3);
    if (name == "T28181_VIDEO_FORMAT_ABILITY") {
        const int n = Number(value);
        return n == 0 || n == 2 || n == 5;
    }
    if (NameIn(name, {"VUZ_SIP_LOG_SWITCH", "IS_SUPPORT_VSP", "REPORT_CAMERA_NAME", "VUZ_SDK_SYNC_TIME_SWITCH",
                      "MOTION_DETECTION_ALARM_SWITCH", "DI_ALARM_SWITCH", "ARTIFICIAL_VIDEO_ALARM_SWITCH",
                      "VUZ_DHSDK_LOG_SWITCH", "VUZ_HIKSDK_LOG_SWITCH", "VUZ_PLUGIN_DEBUG_LOG_SWITCH",
                      "VT_INIT_FORBID_RSA_SWITCH"})) {
        return InRange(value, 0, 1);
    }
    if (name == "GB35114_SECURITY_LEVEL") return util.Check35114Level(valueText, 1);
    if (name == "GB35114_KEYLABEL") return util.CheckKeyLabel(valueText, 3, 32);
    if (NameIn(name, {"GB35114_SERVER_ID", "VUZ_SIP_SERVER_ID"})) return util.CheckServerID(valueText, 20);
    return NameIn(name, {"SUBNET_NAT_IP_LIST", "VUZ_MEDIA_SEND_TCP", "VUZ_MEDIA_SEND_UDP", "T28181_DIGEST_ALGORITHM"});
}

int CVuzConfigMgr::SetVuzConfigEdit(CONFIG_INFO& stVuzConfigEdit) {
    // The fields are fixed-size: never read past them.
    stVuzConfigEdit.chConfigName[sizeof(stVuzConfigEdit.chConfigName) - 1] = '\0';
    stVuzConfigEdit.chConfigType[sizeof(stVuzConfigEdit.chConfigType) - 1] = '\0';
    stVuzConfigEdit.chConfigValue[sizeof(stVuzConfigEdit.chConfigValue) - 1] = '\0';
    const std::string name = stVuzConfigEdit.chConfigName;
    const std::string type = stVuzConfigEdit.chConfigType;
    const std::string value = stVuzConfigEdit.chConfigValue;
    KEP_LOGLINE_INFO(kTitle, "ConfigName[%s] ConfigType[%s] ConfigValue[%s] ", name.c_str(), type.c_str(),
                     value.c_str());
    if (!CheckSetValue(stVuzConfigEdit)) {
        KEP_LOGLINE_ERROR(1, kTitle, "ItemName[%s], value[%s],si out of range", name.c_str(), value.c_str());
        return 1;
    }
    const unsigned int number = static_cast<unsigned int>(Number(value.c_str()));
    if (name == "VUZ_SIP_LOG_SWITCH") return setSipStackLogSwitch(number);
    if (name == "VUZ_SDK_SYNC_TIME_SWITCH") setSdkSyncTimeSwitch(number);
    if (name == "VUZ_SDK_SYNC_TIME_INTERVAL") setSdkSyncTimeInterval(number);
    if (NameIn(name, {"VUZ_HIKSDK_LOG_SWITCH", "VUZ_DHSDK_LOG_SWITCH", "VUZ_PLUGIN_DEBUG_LOG_SWITCH"})) {
        (void)SetHikAndDahuaSDKSwitch(name, number);
    }
    return SetVUZConfigValue(type, name, value);
}

int CVuzConfigMgr::SetLogSFTPConf(const char* pName, const char* pValue) {
    if (pName == nullptr || pValue == nullptr) {
        KEP_LOGLINE_ERROR(2, kTitle, "%s", "pName or pValue is NULL.");
        return 2;
    }
    KEP_LOGLINE_INFO(kTitle, "%s", "Start to handle set log SFTP conf.");
    FW_LOG_SFTP_INFO info;
    ClearSftp(info);
    if (!read_log_sftp_conf(&info)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_LOG_SFTP_CONF_ERROR, kTitle, "%s", "error");
        ClearSftp(info);
        return KEP_VUZ_GET_LOG_SFTP_CONF_ERROR;
    }
    // The record holds the stored password as cipher text; writing it back
    // would encrypt it a second time. An empty password keeps the stored one.
    (void)memset_s(info.szPassword, sizeof(info.szPassword), 0, sizeof(info.szPassword));
    const std::string name = pName;
    bool fits = true;
    const char* failure = nullptr;
    if (name == "WorkSpace") {
        fits = PutField(info.szWorkSpace, sizeof(info.szWorkSpace), pValue);
        failure = "strncpy_s stLogSftpINfo.szWorkSpace failed!";
    } else if (name == "ServerAddr") {
        fits = PutField(info.szRemoteAddr, sizeof(info.szRemoteAddr), pValue);
        failure = "strncpy_s stLogSftpINfo.szRemoteAddr failed!";
    } else if (name == "ServerPort") {
        info.usPort = static_cast<uint16_t>(static_cast<unsigned int>(std::atoi(pValue)));
    } else if (name == "Username") {
        fits = PutField(info.szUsername, sizeof(info.szUsername), pValue);
        failure = "strncpy_s stLogSftpINfo.szUsername failed!";
    } else if (name == "Password") {
        fits = PutField(info.szPassword, sizeof(info.szPassword), pValue);
        failure = "strncpy_s stLogSftpINfo.szPassword failed!";
    } else {
        KEP_LOGLINE_WARN(kTitle, "name is [%s]", pName);
    }
    if (!fits) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", failure);
        ClearSftp(info);
        return 1;
    }
    const bool written = write_log_sftp_conf(&info);
    ClearSftp(info);
    if (!written) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_LOG_SFTP_CONF_ERROR, kTitle, "error, pName[%s]", pName);
        return KEP_VUZ_SET_LOG_SFTP_CONF_ERROR;
    }
    return 0;
}

int CVuzConfigMgr::SetHikAndDahuaSDKSwitch(const std::string& switchName, unsigned sdkLogSwitch) {
    int protocol = 0;
    if (switchName == "VUZ_HIKSDK_LOG_SWITCH") {
        protocol = VUZ_PROTOCOL_HIKSDK;
    } else if (switchName == "VUZ_DHSDK_LOG_SWITCH") {
        protocol = VUZ_PROTOCOL_DHSDK;
    } else if (switchName == "VUZ_PLUGIN_DEBUG_LOG_SWITCH") {
        protocol = VUZ_PROTOCOL_ONVIF;
    } else {
        KEP_LOGLINE_ERROR(1, kTitle, "Unsupporetd switch name! switchName[%s]", switchName.c_str());
        return 1;
    }
    IVuzConfigServices* services = Services();
    if (services == nullptr || !services->InstallPlugin(protocol)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, kTitle, "InstallPlugin failed! DevProtocol[%d]", protocol);
        return 1;
    }
    if (services->SetSDKLogSwitch(protocol, sdkLogSwitch) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Set SDK Log failed!");
        return 1;
    }
    return 0;
}

int CVuzConfigMgr::setSipStackLogSwitch(unsigned uiSipstackLogSwitch) {
    KEP_LOGLINE_INFO(kTitle, "Set T28181 sipstack logswitch to [%u].", uiSipstackLogSwitch);
    struct Target {
        int protocol;
        const char* failure;
    };
    const Target targets[] = {{VUZ_PROTOCOL_T28181, "Set T28181 sipstack logswitch to [%d] failed."},
                              {VUZ_PROTOCOL_QUORV, "Set Quorv sipstack logswitch to [%d] failed."}};
    IVuzConfigServices* services = Services();
    for (const Target& target : targets) {
        if (services == nullptr || !services->InstallPlugin(target.protocol)) {
            KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, kTitle, "InstallPlugin failed! DevProtocol[%d]",
                              target.protocol);
            return 1;
        }
        if (services->SetSipStackLogSwitch(target.protocol, uiSipstackLogSwitch) != 0) {
            KEP_LOGLINE_ERROR(1, kTitle, target.failure, static_cast<int>(uiSipstackLogSwitch));
            return 1;
        }
    }
    return 0;
}

int CVuzConfigMgr::SetEditConfigFromFrame(ACE_Message_Block* pMb) {
    const char* const title = "[ZORV_SET_CHANGED_CONFIG_REQ]";
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "The input param of pMb is NULL");
        return KEP_PARA_INVALID;
    }
    BP::CZorvMsgBody body;
    const uint32_t ret = body.decode(pMb);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(static_cast<int>(ret), "json msg decode failed", "ret=%d", static_cast<int>(ret));
        return static_cast<int>(ret);
    }
    if (body.GetValue() == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "%s", "jsonMsg is null");
        return 1;
    }
    const std::string text(body.GetValue(), body.GetValueLength());
    KEP_LOGLINE_INFO(title, "[ZORV_SET_CHANGED_CONFIG_REQ] the json data is %s", text.c_str());
    Json::Value json;
    CONFIG_MANAGER_DATA_JSON data;
    if (!VuzConfigCenterParse(text.c_str(), text.size(), json) || !VuzConfigCenterFromJson(json, data)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "parse json faild.");
        return 1;
    }
    CONFIG_INFO edit;
    std::memset(&edit, 0, sizeof(edit));
    if (!PutField(edit.chConfigName, sizeof(edit.chConfigName), data.configName)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s vuzConfigEdit.chConfigName failed!");
        return 1;
    }
    if (!PutField(edit.chConfigType, sizeof(edit.chConfigType), data.configSection)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s vuzConfigEdit.chConfigType failed!");
        return 1;
    }
    if (!PutField(edit.chConfigValue, sizeof(edit.chConfigValue), data.configValue)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s vuzConfigEdit.chConfigValue failed!");
        return 1;
    }
    const int result = SetVuzConfigEdit(edit);
    if (result == 1) {
        KEP_LOGLINE_ERROR(1, title, "%s", "[ZORV_SET_CHANGED_CONFIG_REQ]SetVuzConfigEdit failed.");
    }
    return result;
}

int CVuzConfigMgr::SetVUZConfigValue(const std::string& section, const std::string& key, const std::string& newValue) {
    KEP_LOGLINE_INFO(kTitle, "Set Config section[%s], key[%s], newValue[%s]", section.c_str(), key.c_str(),
                     newValue.c_str());
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CVuzConfigMgr get config directory failed");
        return 1;
    }
    if (key == "SUBNET_NAT_IP_LIST") {
        if (newValue == m_strSubnetNatIPList) {
            KEP_LOGLINE_INFO(kTitle, "oldValue is [%s]", newValue.c_str());
            return 0;
        }
        std::string parsed = newValue;
        if (ParsePrivateIpList(parsed) != 0) {
            std::string old = m_strSubnetNatIPList;
            (void)ParsePrivateIpList(old);
            KEP_LOGLINE_ERROR(1, "Set vuz Subnet Nat IP List Failed", "section=%s, key=%s, value=%s", section.c_str(),
                              key.c_str(), newValue.c_str());
            return 1;
        }
        VUZ_Config nat((dir + NAT_FILE_NAME).c_str());
        if (nat.set(section.c_str(), key.c_str(), newValue.c_str()) != 0) {
            std::string old = m_strSubnetNatIPList;
            (void)ParsePrivateIpList(old);
            KEP_LOGLINE_ERROR(1, "Set vuz config value Failed", "section=%s, key=%s, value=%s", section.c_str(),
                              key.c_str(), newValue.c_str());
            return 1;
        }
        m_strSubnetNatIPList = newValue;
        return 0;
    }
    if (key == "VUZ_PLUGIN_DEBUG_LOG_SWITCH") {
        const std::string path = dir + DEFAULT_LOG_XML_NAME;
        VESK::CXml xml;
        if (!xml.Load(path.c_str())) {
            KEP_LOGLINE_ERROR(1, "Load Log.xml File failed!", "$filepath=%s", path.c_str());
            return 1;
        }
        int result = ModXmlElemValue(xml, "Log/DebugLog/DebugLogSwitch", newValue == "1" ? "True" : "False");
        if (result != 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "Set VUZ Plugin DebugLogSwitch Failed.");
            result = 1;
        }
        if (!xml.Save(path.c_str())) {
            KEP_LOGLINE_ERROR(KEP_WRITE_FILE_ERROR, kTitle, "%s", "save to log.xml failed.");
            return KEP_WRITE_FILE_ERROR;
        }
        return result;
    }
    const std::string noValue = "\x01";
    const std::string oldValue = GetConfValue(key, noValue);
    if (oldValue == noValue) {
        KEP_LOGLINE_ERROR(1, kTitle, "Not found key %s in map", key.c_str());
        return 1;
    }
    KEP_LOGLINE_INFO(kTitle, "secion=%s, key=%s, oldValue=%s, newValue=%s", section.c_str(), key.c_str(),
                     oldValue.c_str(), newValue.c_str());
    if (oldValue == newValue) return 0;
    VUZ_Config config((dir + CONFIG_FILE_NAME).c_str());
    if (config.set(section.c_str(), key.c_str(), newValue.c_str()) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "Failed to set vuz config, section=%s, key=%s, value=%s", section.c_str(),
                          key.c_str(), newValue.c_str());
        return 1;
    }
    SetConfValue(key, newValue);
    if (key == "VT_INIT_FORBID_RSA_SWITCH") {
        IVuzConfigServices* services = Services();
        if (services == nullptr || services->SendRebootPluginMsg() != 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "Failed to send the reboot plug-in notice");
        }
    }
    return 0;
}

int CVuzConfigMgr::ModXmlElemValue(VESK::CXml& oCXml, const std::string& elemKey, const std::string& elemValue) {
    oCXml.GetRootPos();
    if (!oCXml.FindElemEx(elemKey.c_str())) return 1;
    oCXml.ModifyElemValue(elemValue.c_str());
    return 0;
}

int CVuzConfigMgr::SetVUZLocalIP(const std::string& newIPAddress) {
    if (!VuzUtility().IsIPv4(newIPAddress.c_str())) {
        KEP_LOGLINE_ERROR(KEP_IP_INVALID, "Set vuz local ip", "Invalid ip address, ip=%s", newIPAddress.c_str());
        return KEP_IP_INVALID;
    }
    const int ret = SetVUZConfigValue("MESSAGE", "VUZ_MESSAGE_IP", newIPAddress);
    if (ret != 0) return ret;
    SetLocalIPValue(newIPAddress);
    return 0;
}

int CVuzConfigMgr::SetVUZMediaIP(const std::string& newIPAddress) {
    if (!VuzUtility().IsIPv4(newIPAddress.c_str())) {
        KEP_LOGLINE_ERROR(KEP_IP_INVALID, "Set vuz media ip", "Invalid ip address, ip=%s", newIPAddress.c_str());
        return KEP_IP_INVALID;
    }
    return SetVUZConfigValue("MEDIA", "VUZ_MEDIA_IP", newIPAddress);
}

void CVuzConfigMgr::UpdateIPAddressFromOmuConfig(const std::string& filename) {
    const char* const title = "Update ip address from omu config Failed";
    VESK::CXml xml;
    if (!xml.Load(filename.c_str())) {
        KEP_LOGLINE_ERROR(KEP_OPEN_FILE_ERROR, title, "filename=%s, errdesc=%d", filename.c_str(), errno);
        return;
    }
    const char* local = xml.GetElemValueEx(DCGCONFIG_OMU_LOCALIP_XPATH);
    if (local != nullptr && *local != '\0') {
        const std::string ip = local;
        const int ret = SetVUZLocalIP(ip);
        if (ret != 0) {
            KEP_LOGLINE_ERROR(ret, title, "ipaddr=%s", ip.c_str());
            return;
        }
    } else {
        KEP_LOGLINE_INFO(kTitle, "%s", "The tag of local ip address is not found or empty");
    }
    xml.GetRootPos();
    const char* media = xml.GetElemValueEx(DCGCONFIG_OMU_MEDIAIP_XPATH);
    if (media != nullptr && *media != '\0') {
        const std::string ip = media;
        const int ret = SetVUZMediaIP(ip);
        if (ret != 0) KEP_LOGLINE_ERROR(ret, title, "ipaddr=%s", ip.c_str());
    } else {
        KEP_LOGLINE_INFO(kTitle, "%s", "The tag of media ip address is not found or empty");
    }
}

std::string CVuzConfigMgr::GetDevPwdByProtocolType(int /*protocolType*/) { return std::string(); }
