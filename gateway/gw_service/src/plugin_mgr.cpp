#include "VuzPluginMgr.h"

#include <json/json.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include <ace/Guard_T.h>

#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzEmergencyProtection.h"
#include "VuzPluginInfo.h"
#include "Xml.h"

namespace {

const char* const kTitle = "CPluginMgr";

struct ProtocolName {
    const char* name;
    int number;
};

const ProtocolName kProtocolNames[] = {
    {"QUORV", DEV_PROTOCOL_TYPE_QUORV},     {"ONVIF", DEV_PROTOCOL_TYPE_ONVIF},   {"VTSDK", DEV_PROTOCOL_TYPE_VTSDK},
    {"HIKSDK", DEV_PROTOCOL_TYPE_HIKSDK},   {"T28181", DEV_PROTOCOL_TYPE_T28181}, {"DHSDK", DEV_PROTOCOL_TYPE_DHSDK},
    {"GB35114", DEV_PROTOCOL_TYPE_GB35114},
};

bool IsDigits(const std::string& text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

bool IsListeningProtocol(int protocol) {
    return protocol == DEV_PROTOCOL_TYPE_T28181 || protocol == DEV_PROTOCOL_TYPE_QUORV ||
           protocol == DEV_PROTOCOL_TYPE_VTSDK || protocol == DEV_PROTOCOL_TYPE_VSP;
}

void ConfigAlarm(const std::string& file, const std::string& paraName, const std::string& description) {
    CEmergencyProtection::Instance().OnConfigReadAlarm("Location=" + file + ",ParaName=" + paraName, description);
}

// The text of a child element of the current entry, "" when it has none;
// false when the entry has no such child.
bool EntryValue(VESK::CXml& xml, const char* name, std::string& value) {
    if (!xml.FindElem(name)) {
        return false;
    }
    const char* text = xml.GetElemValue();
    value = text != nullptr ? text : "";
    return true;
}

}  // namespace

CPluginMgr CPluginMgr::m_instance;

CPluginMgr* CPluginMgr::Instance() { return &m_instance; }

CPluginMgr::CPluginMgr() : m_bIsPreLoadComplete(false), m_IsPluginInstallSuccess(true) {}

CPluginMgr::~CPluginMgr() {
    // At process exit, possibly after the logger: unload quietly.
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_PluginMapMutex);
    for (PLUGIN_NAME_MAP::iterator it = m_PluginMap.begin(); it != m_PluginMap.end(); ++it) {
        delete it->second;
    }
    m_PluginMap.clear();
    m_SupportPluginInfoMap.clear();
}

void CPluginMgr::Reset() {
    UninstallAllPlugin();
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_PluginMapMutex);
    m_SupportPluginInfoMap.clear();
    m_bIsPreLoadComplete = false;
    m_IsPluginInstallSuccess = true;
    m_pluginID.clear();
}

std::string CPluginMgr::GetPluginID() const {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(const_cast<ACE_Recursive_Thread_Mutex&>(m_PluginMapMutex));
    return m_pluginID;
}

int CPluginMgr::PreLoadPlugin() {
    if (ParseVuzPluginCfg() != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Failure to prase the vuz plugin config.");
        return 1;
    }
    for (SUPPORT_PLUGIN_MAP::const_iterator it = m_SupportPluginInfoMap.begin(); it != m_SupportPluginInfoMap.end();
         ++it) {
        if (!it->second.bIsLoadOnStart) {
            continue;
        }
        if (InstallPlugin(it->first, nullptr) == nullptr) {
            KEP_LOGLINE_ERROR(1, kTitle, "Failure to load plugin with protocol[%d].", it->first);
            continue;
        }
        KEP_LOGLINE_INFO(kTitle, "Success to load plugin[%s].", it->second.chDllName);
    }
    m_bIsPreLoadComplete = true;
    return 0;
}

CPluginInfo* CPluginMgr::InstallPlugin(int enProtocol, const char* pchIP) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_PluginMapMutex);
    if (!guard.locked()) {
        return nullptr;
    }
    PLUGIN_NAME_MAP::iterator loaded = m_PluginMap.find(enProtocol);
    if (loaded != m_PluginMap.end()) {
        return loaded->second;
    }
    SUPPORT_PLUGIN_MAP::const_iterator conf = m_SupportPluginInfoMap.find(enProtocol);
    if (conf == m_SupportPluginInfoMap.end()) {
        return nullptr;
    }
    CPluginInfo* plugin = new (std::nothrow) CPluginInfo();
    if (plugin == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, kTitle, "Failure to new plugin info of protocol[%d].", enProtocol);
        return nullptr;
    }
    const int loadedResult = plugin->LoadLibrary(conf->second.chDllName);
    if (loadedResult != 0) {
        if (loadedResult == KEP_VUZ_SDK_INIT_ERROR) {
            m_IsPluginInstallSuccess = false;
        }
        delete plugin;
        KEP_LOGLINE_ERROR(loadedResult, kTitle, "Fail to load library[%d], errno[%d].", enProtocol, errno);
        return nullptr;
    }
    if (IsListeningProtocol(enProtocol)) {
        const std::string ip =
            pchIP != nullptr ? std::string(pchIP) : CVuzConfigMgr::Instance()->GetIPToLisetenWhenNoFloatIP();
        (void)plugin->SetListenedIP(ip, true);
        KEP_LOGLINE_INFO(kTitle, "SetListenedIP[%s].", ip.c_str());
    }
    SetPluginCallback(plugin);
    if (!m_PluginMap.insert(std::make_pair(enProtocol, plugin)).second) {
        delete plugin;
        KEP_LOGLINE_ERROR(1, kTitle, "Failure to bind plugin[%d], errno[%d].", enProtocol, errno);
        return nullptr;
    }
    KEP_LOGLINE_INFO(kTitle, "Success to bind plugin[%d].", enProtocol);
    return plugin;
}

CPluginInfo* CPluginMgr::SearchPlugin(int enProtocol) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_PluginMapMutex);
    PLUGIN_NAME_MAP::iterator it = m_PluginMap.find(enProtocol);
    return it != m_PluginMap.end() ? it->second : nullptr;
}

CPluginInfo* CPluginMgr::GetPlugin(int enProtocol) {
    CPluginInfo* plugin = SearchPlugin(enProtocol);
    if (plugin != nullptr) {
        KEP_LOGLINE_INFO(kTitle, "Success to find plugin[%d].", enProtocol);
    }
    return plugin;
}

void CPluginMgr::SetPluginCallback(CPluginInfo* pPluginInfo) {
    if (pPluginInfo == nullptr || pPluginInfo->GetAdapterSdk() == nullptr) {
        return;
    }
    pPluginInfo->SetCommonMessageCallback(&CPluginMgr::AdapterCommonMessageCallback);
    pPluginInfo->SetAlarmMessageCallback(&CPluginMgr::AdapterAlarmMessageCallback);
    pPluginInfo->SetSipMessageCallback(&CPluginMgr::AdapterSipMessageCallback);
    pPluginInfo->SetExtSysMessageCallback(&CPluginMgr::AdapterExtSysMessageCallbak);
    pPluginInfo->SetDiscoveryDeviceCallback(&CPluginMgr::AdapterDiscoveryDeviceCallback);
    pPluginInfo->SetMediaStutusMessageCallback(&CPluginMgr::AdapterMedisStatusMessageCallback);
}

int CPluginMgr::UninstallPlugin(int enProtocol) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_PluginMapMutex);
    PLUGIN_NAME_MAP::iterator it = m_PluginMap.find(enProtocol);
    if (it == m_PluginMap.end()) {
        KEP_LOGLINE_ERROR(1, kTitle, "Fail to find plugin[%d].", enProtocol);
        return 1;
    }
    delete it->second;
    m_PluginMap.erase(it);
    KEP_LOGLINE_INFO(kTitle, "uninstall plugin[%d] success.", enProtocol);
    return 0;
}

void CPluginMgr::UninstallAllPlugin() {
    KEP_LOGLINE_INFO(kTitle, "%s", "begin uninstall.");
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_PluginMapMutex);
        for (PLUGIN_NAME_MAP::iterator it = m_PluginMap.begin(); it != m_PluginMap.end(); ++it) {
            delete it->second;
        }
        m_PluginMap.clear();
    }
    KEP_LOGLINE_INFO(kTitle, "%s", "end uninstall.");
}

int CPluginMgr::GetPluginBaseInfo(int enProtocol, PLUGIN_CONF_INFO& stPluginInfo) {
    KEP_LOGLINE_DEBUG("Plugin mgr get  base type=%d", enProtocol);
    SUPPORT_PLUGIN_MAP::const_iterator it = m_SupportPluginInfoMap.find(enProtocol);
    if (it == m_SupportPluginInfoMap.end()) {
        KEP_LOGLINE_ERROR(1, kTitle, "Failure to find device type[%d], errno[%d].", enProtocol, errno);
        return 1;
    }
    stPluginInfo = it->second;
    return 0;
}

bool CPluginMgr::IsPluginTypeValid(int enProtocol) {
    return m_SupportPluginInfoMap.find(enProtocol) != m_SupportPluginInfoMap.end();
}

int CPluginMgr::ConvertDevProtocolType(const std::string& strProtocol) {
    for (const ProtocolName& entry : kProtocolNames) {
        if (strProtocol == entry.name) {
            return entry.number;
        }
    }
    return DEV_PROTOCOL_TYPE_MAX;
}

std::string CPluginMgr::ConvertDevProtocolType(enDevProtocolType enProtocol) {
    for (const ProtocolName& entry : kProtocolNames) {
        if (static_cast<int>(enProtocol) == entry.number) {
            return entry.name;
        }
    }
    return std::string();
}

int CPluginMgr::RegisterPlugin() {
    std::string pluginId;
    if (ParseModuleInfoCfg(pluginId) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Register plugin: the module information could not be read.");
        return 1;
    }
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_PluginMapMutex);
        m_pluginID = pluginId;
    }
    return SendPluginMsg(ZORV_VUZ_PLUGIN_REGISTER_REQ_TYPE);
}

int CPluginMgr::ReportPluginStatus() {
    if (!m_IsPluginInstallSuccess.load()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "plugin install fail");
        return 1;
    }
    return SendPluginMsg(ZORV_CLUSTER_VUZ_PLUGIN_RUNNING_MODE_NOTIFY_REQ_TYPE);
}

int CPluginMgr::SendRebootPluginMsg() { return SendPluginMsg(ZORV_VUZ_RESTART_MSG_TYPE); }

int CPluginMgr::SendPluginMsg(unsigned int msgType) {
    Json::Value root;
    root["pluginID"] = GetPluginID();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    const std::string body = Json::writeString(builder, root) + "\n";
    uint32_t elemType = 0;
    std::string linkId;
    (void)CVuzConnectionMgr::Instance().GetLinkInfoByType(BP::SUBSYS_VUZ, elemType, linkId);
    (void)CVuzConnectionMgr::Instance().SendRetMsgWithJson(static_cast<uint16_t>(msgType), body,
                                                           static_cast<int>(elemType), linkId, std::string());
    return 0;
}

int CPluginMgr::ParseVuzPluginCfg() {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CPluginMgr get config directory failed");
        return 1;
    }
    const std::string file = dir + VUZ_PLUGIN_CFG_NAME;
    VESK::CXml xml;
    if (!xml.Load(file.c_str())) {
        KEP_LOGLINE_ERROR(1, kTitle, "Net xml load failed[%s]", file.c_str());
        ConfigAlarm(file, "###", "");
        return 1;
    }
    xml.GetRootPos();
    const char* root = xml.GetElem();
    if (root == nullptr || std::strcmp(root, "PlugInList") != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Can not find plugin list node.");
        ConfigAlarm(file, "PlugInList", "");
        return 1;
    }
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Plugin list have no children element.");
        ConfigAlarm(file, "###", "");
        return 1;
    }
    if (!xml.FindElem("PlugIn")) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Can not find plugin node.");
        ConfigAlarm(file, "PlugIn", "");
        return 1;
    }
    do {
        if (ParsePluginEntry(xml, file) != 0) {
            return 1;
        }
    } while (xml.NextElem());
    return 0;
}

int CPluginMgr::ParsePluginEntry(VESK::CXml& xml, const std::string& file) {
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Process have no children element.");
        ConfigAlarm(file, "###", "");
        return 1;
    }
    PLUGIN_CONF_INFO info;
    std::memset(&info, 0, sizeof(info));
    info.enStreamTrans = STREAM_FORWARDING;
    info.enDevRegType = BP::enDevice_As_None;
    std::string value;
    int failed = 0;
    if (EntryValue(xml, "DevicePort", value) && !value.empty()) {
        if (!IsDigits(value)) {
            KEP_LOGLINE_ERROR(1, kTitle, "Device port[%s] is wrong", value.c_str());
            ConfigAlarm(file, "DevicePort", "CurrentValue=" + value);
            failed = 1;
        } else {
            info.nDevicePort = static_cast<uint16_t>(std::strtoull(value.c_str(), nullptr, 10) & 0xFFFF);
        }
    }
    if (failed == 0 && EntryValue(xml, "ProtocolType", value)) {
        if (!IsDigits(value)) {
            KEP_LOGLINE_ERROR(1, kTitle, "Protocol type[%s] is wrong", value.c_str());
            ConfigAlarm(file, "ProtocolType", "CurrentValue=" + value);
            failed = 1;
        } else {
            info.enProtocolType = value.empty() ? 0 : static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
        }
    }
    if (failed == 0 && EntryValue(xml, "DllName", value)) {
        if (value.empty()) {
            KEP_LOGLINE_ERROR(1, kTitle, "Dll name[%s] is wrong", value.c_str());
            ConfigAlarm(file, "DllName", "CurrentValue=" + value);
            failed = 1;
        } else if (value.size() >= sizeof(info.chDllName)) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s stPluginInfo.chDllName failed!");
            failed = 1;
        } else {
            std::memcpy(info.chDllName, value.c_str(), value.size() + 1);
        }
    }
    if (failed == 0 && EntryValue(xml, "IsLoadOnStart", value)) {
        if (value != "0" && value != "1") {
            KEP_LOGLINE_ERROR(1, kTitle, "IsLoadOnStart[%s] is wrong", value.c_str());
            ConfigAlarm(file, "IsLoadOnStart", "CurrentValue=" + value + ",DefaultValue=0");
            value = "0";
        }
        info.bIsLoadOnStart = value == "1";
    }
    if (failed == 0 && EntryValue(xml, "StreamTransType", value)) {
        info.enStreamTrans = value == "1" ? STREAM_REDIRECT : STREAM_FORWARDING;
    }
    if (failed == 0 && EntryValue(xml, "RegisterType", value)) {
        if (value == "Client") {
            info.enDevRegType = BP::enDevice_As_Client;
        } else if (value == "Server") {
            info.enDevRegType = BP::enDevice_As_Server;
        } else {
            KEP_LOGLINE_ERROR(1, kTitle, "Register type[%s] is wrong", value.c_str());
            // The value taken is Server, and the alarm says so.
            ConfigAlarm(file, "RegDirection", "CurrentValue=" + value + ",DefaultValue=Server");
            info.enDevRegType = BP::enDevice_As_Server;
        }
    }
    if (failed == 0 && EntryValue(xml, "KeepAliveTime", value)) {
        if (value.empty()) {
            KEP_LOGLINE_ERROR(1, kTitle, "KeepAliveTime [%s] is wrong", value.c_str());
            ConfigAlarm(file, "KeepAliveTime", "CurrentValue=" + value);
            failed = 1;
        } else if (value.size() >= sizeof(info.chKeepAliveTime)) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s stPluginInfo.chKeepAliveTime failed!");
            failed = 1;
        } else {
            std::memcpy(info.chKeepAliveTime, value.c_str(), value.size() + 1);
        }
    }
    xml.OutOfElem();
    if (failed != 0) {
        return 1;
    }
    if (!m_SupportPluginInfoMap.insert(std::make_pair(static_cast<int>(info.enProtocolType), info)).second) {
        KEP_LOGLINE_ERROR(1, kTitle, "Failure to bind plugin[%d], errno[%d].", info.enProtocolType, EEXIST);
        return 1;
    }
    return 0;
}

int CPluginMgr::ParseModuleInfoCfg(std::string& strPluginID) {
    std::string home;
    if (get_home_directory(home) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CPluginMgr get home directory failed");
        return 1;
    }
    const std::string file = home + MODULE_INFO_CFG_NAME;
    VESK::CXml xml;
    if (!xml.Load(file.c_str())) {
        KEP_LOGLINE_ERROR(1, kTitle, "Net xml load failed[%s]", file.c_str());
        ConfigAlarm(file, "###", "");
        return 1;
    }
    xml.GetRootPos();
    const char* root = xml.GetElem();
    if (root == nullptr || std::strcmp(root, "ModuleInfo") != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Can not find ModuleInfo node.");
        ConfigAlarm(file, "ModuleInfo", "");
        return 1;
    }
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "ModuleInfo have no children element.");
        ConfigAlarm(file, "###", "");
        return 1;
    }
    if (!xml.FindElem("ModuleDesc")) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Can not find ModuleDesc node.");
        ConfigAlarm(file, "ModuleDesc", "");
        return 1;
    }
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "ModuleDesc have no children element.");
        ConfigAlarm(file, "###", "");
        return 1;
    }
    if (!xml.FindElem("ModuleID")) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Can not find ModuleID node.");
        ConfigAlarm(file, "ModuleDesc", "");
        return 1;
    }
    const char* id = xml.GetElemValue();
    strPluginID = id != nullptr ? id : "";
    KEP_LOGLINE_INFO(kTitle, "Get plugin ID is [%s]", strPluginID.c_str());
    return 0;
}
