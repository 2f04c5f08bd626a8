#include "VuzConfigMgr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>

#include <ace/Guard_T.h>

#include "BPDirectory.h"
#include "KepLogLine.h"
#include "VuzConfig.h"
#include "VuzEmergencyProtection.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "kep_netmode.h"
#include "kep_syspath.h"

namespace {

const char* const CONFIG_FILE_NAME = "/kep_vuz.conf";
const char* const NAT_FILE_NAME = "/kep_vuz_nat.conf";
const char* const NET_FILE_NAME = "/net.xml";
const char* const ALARM_DESC_FILE_NAME = "/alarm/vuz_nvt_alarm_description.xml";
const char* const CLOUD_CONFIG_FILE_PATH = "/home/kep_common/cloudconfig.xml";
const char* const DCGCONFIG_OMU_COMMON_CONFIG_PATH = "/home/kep_common/config/common.xml";
const char* const kTitle = "CVuzConfigMgr";
const char* const DEFAULT_NET_ELEMENT_ID = "VUZ#001";
const char* const ALARM_VUZ_CONFIG_READ_FAIL_TYPE = "ALARM_VUZ_CONFIG_READ_FAIL";
const char* const CONFIG_ALARM_IN_TYPE = "12";
const size_t MAX_PATH_LEN = 4096;

bool IsSpaceTab(char c) { return c == ' ' || c == '\t'; }
bool IsLineBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Leading decimal integer as atoi reads it, kept within the int range.
long long LeadingNumber(const std::string& text) {
    long long value = std::strtoll(text.c_str(), nullptr, 10);
    if (value > 2147483647LL) return 2147483647LL;
    if (value < -2147483648LL) return -2147483648LL;
    return value;
}

// One flat-read line: comment cut at ';' (when `semicolonComment`), blanks
// trimmed, "key=value" split. False when the line holds no item.
bool SplitItemLine(std::string line, bool semicolonComment, std::string& key, std::string& value) {
    if (semicolonComment) {
        size_t semi = line.find(';');
        if (semi != std::string::npos) line.erase(semi);
    }
    size_t begin = 0;
    while (begin < line.size() && IsSpaceTab(line[begin])) ++begin;
    size_t end = line.size();
    while (end > begin && IsLineBlank(line[end - 1])) --end;
    line = line.substr(begin, end - begin);
    if (line.empty()) return false;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return false;
    key = line.substr(0, eq);
    while (!key.empty() && IsLineBlank(key.back())) key.pop_back();
    size_t vb = eq + 1;
    while (vb < line.size() && IsSpaceTab(line[vb])) ++vb;
    value = line.substr(vb);
    return true;
}

struct RangeRule {
    const char* name;
    int low;
    int high;
    const char* replacement;
};

const RangeRule kRangeRules[] = {
    {"MAX_CAPS", 1, 300, "128"},
    {"BAND_WIDTH", 100, 600, "256"},
    {"VUZ_SIP_SERVER_PORT", 1, 65535, "5080"},
    {"SIP_QUEUE_SIZE", 1000, 65535, "1000"},
    {"ALARM_KEEP_TIME", 60, 3600, "1800"},
    {"VUZ_SDK_SYNC_TIME_INTERVAL", 3600, 86400, "3600"},
    {"GB35114_DATE_INTERNAL", 5, 3600, "600"},
    {"SUPPORT_AREA_TYPE", 0, 3, "0"},
};

const char* const kIpItems[] = {"VUZ_MESSAGE_IP", "VUZ_MEDIA_IP", "ONVIF_LOCAL_IP", "ONVIF_MEDIA_IP", "SeverIP"};

const char* const kDigitItems[] = {"ALARM_INFO_LIFECYCLE",
                                   "ALARM_RESERVE_TIME",
                                   "TRACE_KEEP_TIME",
                                   "MSG_QUEUE_LIFECYCLE",
                                   "VUZ_SIP_HEARTBEAT_TIME",
                                   "ONVIF_SERVICE_CAPACITY",
                                   "ONVIF_DETECT_CAPACITY",
                                   "ONVIF_DETECT_PERIOD",
                                   "ONVIF_ALARM_RENEW",
                                   "ONVIF_ALARM_DURATION",
                                   "ONVIF_PULLPOINT_PERIOD",
                                   "ONVIF_ALARM_LISTENER_PORT",
                                   "LogFileSize",
                                   "LogBackupCount",
                                   "LogLevel",
                                   "securityLogFileSize",
                                   "securityLogBackupCount",
                                   "securityLogLevel",
                                   "operationLogFileSize",
                                   "operationLogBackupCount",
                                   "operationLogLevel",
                                   "runLogFileSize",
                                   "runLogBackupCount",
                                   "runLogLevel",
                                   "userLogFileSize",
                                   "userLogBackupCount",
                                   "userLogLevel",
                                   "debugLogFileSize",
                                   "debugLogBackupCount",
                                   "DebugLogSwitch",
                                   "UploadLogSwitch",
                                   "VUZ_TRACE_LOG_SIZE",
                                   "VUZ_TRACE_LOG_COUNT",
                                   "NODE_CODE",
                                   "SCU_SIP_PORT",
                                   "CONGWEN_LIMIT",
                                   "SOCKET_BUFFER_SIZE"};

const char* const kSwitchItems[] = {
    "VUZ_SDK_SYNC_TIME_SWITCH", "VUZ_SIP_LOG_SWITCH",     "VUZ_HIKSDK_LOG_SWITCH",         "VUZ_DHSDK_LOG_SWITCH",
    "DEVICE_VSP_ENABLE",        "EXTSYSTEM_BOSCH_ENABLE", "EXTSYSTEM_CONGWEN_ENABLE",      "EXTSYSTEM_HONEYWELL_ENABLE",
    "EXTSYSTEM_SIEMENS_ENABLE", "IS_SUPPORT_VSP",         "MOTION_DETECTION_ALARM_SWITCH", "REPORT_CAMERA_NAME",
    "VT_INIT_FORBID_RSA_SWITCH"};

template <size_t N>
bool InList(const char* const (&list)[N], const std::string& name) {
    for (const char* item : list) {
        if (name == item) return true;
    }
    return false;
}

enum CheckKind {
    CHECK_NONE,
    CHECK_IP,
    CHECK_DIGITS,
    CHECK_RANGE,
    CHECK_VIDEO_FORMAT,
    CHECK_SWITCH,
    CHECK_35114_LEVEL,
    CHECK_KEYLABEL,
    CHECK_SERVER_ID
};

}  // namespace

void CVuzConfigAlarmSink::ItemAlarm(const std::string& alarmType, const std::string& alarmInType,
                                    const std::string& location, const std::string& description) {
    KEP_LOGLINE_WARN("Vuz config alarm", "type[%s] inType[%s] %s %s", alarmType.c_str(), alarmInType.c_str(),
                     location.c_str(), description.c_str());
}

void CVuzConfigAlarmSink::ReadAlarm(const std::string& location, const std::string& description) {
    KEP_LOGLINE_WARN("Vuz config alarm", "Congfig file alarm %s %s", location.c_str(), description.c_str());
}

bool CVuzConfigAlarmSink::ReadAlarmRecorded() {
    return CEmergencyProtection::Instance().IsAlarmStatusItemExist(ALARM_VUZ_CONFIG_READ_FAIL, "") == 0;
}

void CVuzConfigAlarmSink::RecordReadAlarm() {
    (void)CEmergencyProtection::Instance().AddAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, "");
}

CVuzConfigMgr::CVuzConfigMgr()
    : m_bCfgErr(false),
      m_bIsOnline(false),
      m_iRunMode(RunMode_BOX),
      m_uiSyncTimeSwitch(0),
      m_uiSyncTimeInterval(0),
      m_pSink(nullptr),
      m_pServices(nullptr) {}

CVuzConfigMgr::~CVuzConfigMgr() {
    {
        ACE_Write_Guard<ACE_RW_Thread_Mutex> guard(m_mapMutex);
        m_MapCfgKeyValue.clear();
    }
    ClearAlarmInfoDesccription();
}

CVuzConfigMgr* CVuzConfigMgr::Instance() { return &m_instance; }
CVuzConfigMgr* VuzConfigMgr() { return CVuzConfigMgr::Instance(); }

void CVuzConfigMgr::SetAlarmSink(CVuzConfigAlarmSink* sink) { m_pSink.store(sink); }
void CVuzConfigMgr::SetServices(IVuzConfigServices* services) { m_pServices.store(services); }

CVuzConfigAlarmSink* CVuzConfigMgr::Sink() {
    CVuzConfigAlarmSink* sink = m_pSink.load();
    return sink != nullptr ? sink : &m_defaultSink;
}

IVuzConfigServices* CVuzConfigMgr::Services() { return m_pServices.load(); }

bool CVuzConfigMgr::RaiseReadAlarmOnce(const std::string& location) {
    CVuzConfigAlarmSink* sink = Sink();
    if (sink->ReadAlarmRecorded()) return false;
    sink->ReadAlarm(location, "");
    sink->RecordReadAlarm();
    return true;
}

int CVuzConfigMgr::Init() {
    if (LoadLocalIPFromXml() != 0) {
        // Alarms, traces and peer links carry the element id: do not start without it.
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Failed to read the network element id from net.xml");
        return 1;
    }
    ClearConfValues();
    ClearAlarmInfoDesccription();

    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CVuzConfigMgr get config directory failed");
        return 1;
    }
    const std::string descPath = dir + ALARM_DESC_FILE_NAME;
    if (LoadAlarmDescriptionConfig(descPath.c_str()) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Load alarm description config failed.");
        return 1;
    }

    const std::string confPath = dir + CONFIG_FILE_NAME;
    const std::string backPath = confPath + ".bak";
    if (backPath.size() > MAX_PATH_LEN) {
        KEP_LOGLINE_ERROR(1, kTitle, "BackFile name is too long:%d.", static_cast<int>(backPath.size()));
        return 1;
    }
    {
        std::ifstream back(backPath.c_str());
        if (back.is_open()) {
            back.close();
            KEP_LOGLINE_INFO(kTitle, "Exist a backfile of kep_vuz.conf:[%s], delete it for better.", backPath.c_str());
            std::remove(backPath.c_str());
        }
    }

    int ret = LoadKEPVuzConfig(confPath);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, kTitle, "%s", "Failed to load kep vuz config");
        return ret;
    }

    m_bIsOnline = false;
    SetLocalIPValue(GetConfValue("VUZ_MESSAGE_IP", "127.0.0.1"));

    const std::string noValue = "\x01";
    std::string syncSwitch = GetConfValue("VUZ_SDK_SYNC_TIME_SWITCH", noValue);
    if (syncSwitch != noValue) {
        m_uiSyncTimeSwitch = static_cast<unsigned int>(LeadingNumber(syncSwitch));
    }
    unsigned int interval = 0;
    std::string syncInterval = GetConfValue("VUZ_SDK_SYNC_TIME_INTERVAL", noValue);
    if (syncInterval != noValue) {
        interval = static_cast<unsigned int>(LeadingNumber(syncInterval));
    }
    if (interval < 3600) {
        interval = 3600;
    } else if (interval > 86400) {
        interval = 86400;
    }
    m_uiSyncTimeInterval = interval;

    UpdateIPAddressFromOmuConfig(VESK::SystemPath(DCGCONFIG_OMU_COMMON_CONFIG_PATH));
    LoadCloudConf();

    KEP_LOGLINE_INFO(kTitle, "Local ip is %s, Message ip is %s, Media ip is %s", GetLocalIP().c_str(),
                     GetConfValue("VUZ_MESSAGE_IP", "0.0.0.0").c_str(),
                     GetConfValue("VUZ_MEDIA_IP", "0.0.0.0").c_str());
    return 0;
}

int CVuzConfigMgr::LoadKEPVuzConfig(const std::string& filename) {
    std::ifstream confFile(filename.c_str(), std::ios::in);
    if (!confFile.is_open()) {
        Sink()->ReadAlarm("Location=" + filename + ",ParaName=###", "");
        KEP_LOGLINE_ERROR(1, kTitle, "open file error [%s]", filename.c_str());
        return 1;
    }

    std::string line;
    while (std::getline(confFile, line)) {
        std::string key;
        std::string value;
        if (!SplitItemLine(line, true, key, value)) {
            continue;
        }
        {
            ACE_Write_Guard<ACE_RW_Thread_Mutex> guard(m_mapMutex);
            m_MapCfgKeyValue.insert(std::make_pair(key, value));
        }
        std::string checked = value;
        if (!CheckConfValue(key, checked)) {
            Sink()->ItemAlarm(ALARM_VUZ_CONFIG_READ_FAIL_TYPE, CONFIG_ALARM_IN_TYPE,
                              "Location=" + filename + ",ParaName=" + key,
                              "CurrentValue=" + value + ",DefaultValue=" + checked);
            m_bCfgErr = true;
            m_strCfgName = key;
        }
    }
    confFile.close();
    return LoadNatConfig();
}

int CVuzConfigMgr::LoadNatConfig() {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CVuzConfigMgr get config directory failed");
        return 1;
    }
    const std::string natPath = dir + NAT_FILE_NAME;
    std::ifstream natFile(natPath.c_str(), std::ios::in);
    if (!natFile.is_open()) {
        Sink()->ReadAlarm("Location=" + natPath, "");
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "open file error");
        return 1;
    }
    KEP_LOGLINE_INFO(kTitle, "%s", "start to parse private IP list");
    std::string line;
    while (std::getline(natFile, line)) {
        KEP_LOGLINE_INFO(kTitle, "linedDataMsg:%s", line.c_str());
        std::string key;
        std::string value;
        if (!SplitItemLine(line, false, key, value)) {
            continue;
        }
        KEP_LOGLINE_INFO(kTitle, "left_value:%s, right_value:%s", key.c_str(), value.c_str());
        if (key == "SUBNET_NAT_IP_LIST") {
            KEP_LOGLINE_INFO(kTitle, "%s", "start to parse private net list");
            m_strSubnetNatIPList = value;
            std::string list = value;
            if (ParsePrivateIpList(list) != 0) {
                // A partial list would send media of some private networks the wrong way.
                Sink()->ReadAlarm("Location=" + natPath + ",ParaName=SUBNET_NAT_IP_LIST", "");
                KEP_LOGLINE_ERROR(1, kTitle, "SUBNET_NAT_IP_LIST[%s] of %s is not a valid private network list",
                                  value.c_str(), natPath.c_str());
                return 1;
            }
        }
    }
    return 0;
}

bool CVuzConfigMgr::CheckConfValue(const std::string& strConfName, std::string& strConfValue) {
    CVuzUtility& util = VuzUtility();
    if (InList(kIpItems, strConfName)) {
        return util.IsIPv4(strConfValue.c_str());
    }
    if (InList(kDigitItems, strConfName)) {
        if (util.isNum(strConfValue)) return true;
        strConfValue.clear();
        return false;
    }
    for (const RangeRule& rule : kRangeRules) {
        if (strConfName == rule.name) {
            long long n = LeadingNumber(strConfValue);
            if (n >= rule.low && n <= rule.high) return true;
            strConfValue = rule.replacement;
            return false;
        }
    }
    if (strConfName == "T28181_VIDEO_FORMAT_ABILITY") {
        long long n = LeadingNumber(strConfValue);
        if (n == 0 || n == 2 || n == 5) return true;
        strConfValue = "0";
        return false;
    }
    if (InList(kSwitchItems, strConfName)) {
        long long n = LeadingNumber(strConfValue);
        if (strConfValue.size() == 1 && (n == 0 || n == 1)) return true;
        strConfValue = "0";
        return false;
    }
    if (strConfName == "GB35114_SECURITY_LEVEL") {
        return util.Check35114Level(strConfValue, 1);
    }
    if (strConfName == "GB35114_KEYLABEL") {
        return util.CheckKeyLabel(strConfValue, 3, 32);
    }
    if (strConfName == "GB35114_SERVER_ID" || strConfName == "VUZ_SIP_SERVER_ID") {
        return util.CheckServerID(strConfValue, 20);
    }
    return true;
}

std::string CVuzConfigMgr::GetConfValue(const std::string& strConfName, const std::string& strConfDefaultValue) {
    ACE_Read_Guard<ACE_RW_Thread_Mutex> guard(m_mapMutex);
    MapCfgKeyValue::const_iterator it = m_MapCfgKeyValue.find(strConfName);
    return it == m_MapCfgKeyValue.end() ? strConfDefaultValue : it->second;
}

bool CVuzConfigMgr::GetBoolConfValue(const std::string& confName, bool defaultValue) {
    return GetConfValue(confName, defaultValue ? "1" : "0") != "0";
}

void CVuzConfigMgr::SetConfValue(const std::string& strConfName, const std::string& strConfValue) {
    ACE_Write_Guard<ACE_RW_Thread_Mutex> guard(m_mapMutex);
    m_MapCfgKeyValue[strConfName] = strConfValue;
}

void CVuzConfigMgr::ClearConfValues() {
    ACE_Write_Guard<ACE_RW_Thread_Mutex> guard(m_mapMutex);
    m_MapCfgKeyValue.clear();
}

std::string CVuzConfigMgr::GetLocalIP() {
    std::lock_guard<std::mutex> guard(m_localIpMutex);
    return m_strLocalIP;
}

void CVuzConfigMgr::SetLocalIPValue(const std::string& ip) {
    std::lock_guard<std::mutex> guard(m_localIpMutex);
    m_strLocalIP = ip;
}

int CVuzConfigMgr::LoadLocalIPFromXml() {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CVuzConfigMgr get config directory failed");
        return 1;
    }
    const std::string netPath = dir + NET_FILE_NAME;
    VESK::CXml xml;
    if (!xml.Load(netPath.c_str())) {
        if (RaiseReadAlarmOnce("Location=" + netPath + ",ParaName=###")) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "can not load net.xml");
        } else {
            KEP_LOGLINE_ERROR(1, "Can not load net.xml.", "%s", "Alarm status item exist fail.");
        }
        return 1;
    }
    if (!xml.FindElemEx("Net/NetElements/NetElement/Server/NetElementID") ||
        !xml.FindElemEx("Net/NetElements/NetElement/ClientList/Client/NetElementID")) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "can not find NetElementID from net.xml");
        return 1;
    }
    const char* value = xml.GetElemValue();
    std::string id = value != nullptr ? value : "";
    if (id.empty()) {
        // An empty id is never used: the gateway reports under the default one
        // (the alarm itself is raised once).
        CVuzConfigAlarmSink* sink = Sink();
        if (!sink->ReadAlarmRecorded()) {
            sink->ReadAlarm("Location=" + netPath + ",ParaName=NetElementID",
                            "CurrentValue=" + id + ",DefaultValue=" + DEFAULT_NET_ELEMENT_ID);
            sink->RecordReadAlarm();
        }
        id = DEFAULT_NET_ELEMENT_ID;
    }
    m_strNetElementID = id;
    return 0;
}

int CVuzConfigMgr::SetLocalIP(const char* pLocalIP) {
    KEP_LOGLINE_INFO(kTitle, "%s", "CVuzConfigMgr::SetLocalIP in");
    if (pLocalIP == nullptr || !VuzUtility().IsIPv4(pLocalIP)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "pLocalIP is wrong");
        return 1;
    }
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CVuzConfigMgr get config directory failed");
        return 1;
    }
    const std::string netPath = dir + NET_FILE_NAME;
    VESK::CXml xml;
    if (!xml.Load(netPath.c_str())) {
        (void)RaiseReadAlarmOnce("Location=" + netPath + ",ParaName=###");
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "can not load net.xml");
        return 1;
    }
    if (!xml.FindElemEx("Net/NetElements")) {
        (void)RaiseReadAlarmOnce("Location=" + netPath + ",ParaName=NetElements");
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Can not find NetElements node");
        return 1;
    }
    TraversingXMLToSetLocalIP(xml, pLocalIP, -1);
    if (!xml.Save(netPath.c_str())) {
        (void)RaiseReadAlarmOnce("Location=" + netPath + ",ParaName=LocalIP");
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Save net config xml to net.xml fail.");
        return 1;
    }
    SetLocalIPValue(pLocalIP);
    KEP_LOGLINE_INFO(kTitle, "%s", "Vuz config mgr set local IP out.");
    return 0;
}

void CVuzConfigMgr::TraversingXMLToSetLocalIP(VESK::CXml& xTargetXML, const char* cpLocalIP, int iIntoCount) {
    if (iIntoCount == 0) return;
    if (cpLocalIP == nullptr) return;
    // Depth of the current element below the root; the walk ends back at the root.
    int depth = 0;
    xTargetXML.GetRootPos();
    if (xTargetXML.GetElem() == nullptr) return;
    for (;;) {
        const char* name = xTargetXML.GetElem();
        if (name != nullptr && std::string(name) == "LocalIP") {
            xTargetXML.ModifyElemValue(cpLocalIP);
        }
        if (xTargetXML.IntoElem()) {
            ++depth;
            continue;
        }
        if (depth > 0 && xTargetXML.NextElem()) continue;
        bool moved = false;
        while (depth > 0) {
            xTargetXML.OutOfElem();
            --depth;
            if (depth > 0 && xTargetXML.NextElem()) {
                moved = true;
                break;
            }
        }
        if (!moved) return;
    }
}

int CVuzConfigMgr::EditKepVuzConfIP(const char*& pLocalIP, const char*& pMediaIP) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Vuz config mgr edit vuz conf IP in.");
    if (pLocalIP == nullptr || pMediaIP == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "LocalIP is NULL or MediaIP is NULL.");
        return 1;
    }
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CVuzConfigMgr get config directory failed");
        return 1;
    }
    VUZ_Config config((dir + CONFIG_FILE_NAME).c_str());
    if (config.set("MEDIA", "VUZ_MEDIA_IP", pMediaIP) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "Set media ip error medieip:%s", pMediaIP);
        return 1;
    }
    if (config.set("MESSAGE", "VUZ_MESSAGE_IP", pLocalIP) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "Set local ip error medieip:%s", pLocalIP);
        return 1;
    }
    KEP_LOGLINE_INFO(kTitle, "%s", "Vuz config mgr edit vuz conf IP out.");
    return 0;
}

int CVuzConfigMgr::EditKepVuzConfPort(const std::string& sectionName, const std::string& itemName,
                                      const std::string& port) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Vuz config mgr edit vuz conf port in.");
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "CVuzConfigMgr get config directory failed");
        return 1;
    }
    VUZ_Config config((dir + CONFIG_FILE_NAME).c_str());
    if (config.set(sectionName.c_str(), itemName.c_str(), port.c_str()) != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "Set [%s] failed", itemName.c_str());
        return 1;
    }
    KEP_LOGLINE_INFO(kTitle, "set all [%s] success", itemName.c_str());
    return 0;
}

bool CVuzConfigMgr::CheckIpAvailable(std::string ipString) {
    if (ipString.empty()) {
        return false;
    }
    size_t slash = ipString.find('/');
    if (slash == std::string::npos) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "can't find '/'");
        return false;
    }
    const std::string ip = ipString.substr(0, slash);
    const std::string len = ipString.substr(slash + 1);
    if (ip.empty() || len.empty()) {
        return false;
    }
    return VuzUtility().IsIPv4(ip.c_str()) && VuzUtility().IsNetMask(len.c_str());
}

int CVuzConfigMgr::ParsePrivateIpList(std::string& configValueString) {
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutexToList);
        if (!guard.locked()) return 1;
        m_ListPrivateNatIP.clear();
    }
    for (;;) {
        size_t semi = configValueString.find(';');
        std::string entry;
        bool last = false;
        if (semi == std::string::npos) {
            if (configValueString.empty()) break;
            entry = configValueString;
            last = true;
            if (!CheckIpAvailable(entry)) return 1;
        } else {
            entry = configValueString.substr(0, semi);
        }
        KEP_LOGLINE_INFO(kTitle, "IpString:%s", entry.c_str());
        if (!CheckIpAvailable(entry)) {
            KEP_LOGLINE_ERROR(1, kTitle, "IpString[%s] is error", entry.c_str());
            return 1;
        }
        {
            ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutexToList);
            if (!guard.locked()) return 1;
            m_ListPrivateNatIP.push_back(entry);
        }
        if (last) break;
        configValueString.erase(0, semi + 1);
    }
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutexToList);
    for (const std::string& ip : m_ListPrivateNatIP) {
        KEP_LOGLINE_INFO(kTitle, "ip:%s", ip.c_str());
    }
    KEP_LOGLINE_INFO(kTitle, "ipNum:%lu", static_cast<unsigned long>(m_ListPrivateNatIP.size()));
    return 0;
}

void CVuzConfigMgr::GetPrivateIpList(std::list<std::string>& out) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutexToList);
    if (!guard.locked()) return;
    out = m_ListPrivateNatIP;
}

void CVuzConfigMgr::LoadCloudConf() {
    KEP_LOGLINE_INFO(kTitle, "%s", "[CloudConfig] ---Begin init CCloudConfig");
    const std::string path = VESK::SystemPath(CLOUD_CONFIG_FILE_PATH);
    VESK::CXml xml;
    if (!xml.Load(path.c_str())) {
        KEP_LOGLINE_ERROR(1, "[CloudConfig] ---End init CCloudConfig", "file(%s) is not exist", path.c_str());
        return;
    }
    if (xml.FindElemEx("CloudConfig/RunMode")) {
        const char* value = xml.GetElemValue();
        std::string text = value != nullptr ? value : "";
        m_iRunMode = static_cast<int>(LeadingNumber(text));
        KEP_LOGLINE_INFO(kTitle, "run mode is %s", text.c_str());
    } else {
        m_iRunMode = RunMode_BOX;
    }
}

NetWorkMode CVuzConfigMgr::GetNetWorkMode() const {
    char text[64] = {0};
    if (KEP_GetNetworkMode(text, sizeof(text)) != 0) {
        KEP_LOGLINE_ERROR(1, "GetNetWorkMode", "%s", "unKnown Network mode");
        return NetWorkModeError;
    }
    const size_t n = std::strlen(text);
    if (std::strncmp(text, "compatible", n) == 0 && n <= std::strlen("compatible")) return NetWorkModeCompatible;
    if (std::strncmp(text, "standard", n) == 0 && n <= std::strlen("standard")) return NetWorkModeStandard;
    if (std::strncmp(text, "simplify", n) == 0 && n <= std::strlen("simplify")) return NetWorkModeSimplify;
    KEP_LOGLINE_ERROR(1, "GetNetWorkMode", "%s", "unKnown Network mode");
    return NetWorkModeError;
}

std::string CVuzConfigMgr::GetIPToLisetenWhenNoFloatIP() {
    if (m_iRunMode != RunMode_CLOUDEDGE || GetNetWorkMode() == NetWorkModeCompatible) {
        return GetConfValue("VUZ_MESSAGE_IP", "127.0.0.1");
    }
    return std::string();
}
