#include "GeConfig.h"

#include "BPDirectory.h"
#include "KepLogLine.h"
#include "MuInfo.h"
#include "SSUtilities.h"
#include "Xml.h"
#include "kep_syspath.h"

#include <tinyxml2.h>

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sstream>
#include <thread>

int g_StreamSmoothCoeffi = 4;
int g_StreamSmoothCoeffiStream = 10;
bool g_StreamSmoothCoeffiStreamFlag = false;
int g_StreamSmoothRation = 10;
int g_StreamSmoothInterval = 5;
int g_StreamLoopCount = 5;
bool g_bAntiInterference = false;
bool g_bStaticUrlSupport = false;
bool g_bSendRtcp = false;

std::string mu_config_dir() {
    std::string dir;
    if (get_config_directory(dir) != 0) return VESK::SystemPath("/home/kep_mu/config");
    return dir;
}

std::string mu_conf_file() { return mu_config_dir() + "/MU.conf"; }

CGE_Config* CGE_Config::instance() {
    static CGE_Config* g_cgeConfig = new CGE_Config();
    return g_cgeConfig;
}

int CGE_Config::init(const char* fileName) {
    if (fileName == nullptr) return 1;
    try {
        std::thread([this] { reloadLoop(); }).detach();
    } catch (...) {
        KEP_LOGLINE_ERROR(0, "Failed to create thread. ", "errno = %d", errno);
        return 1;
    }
    if (load(fileName) != 0) return 1;
    RefreshGloabls();
    return 0;
}

int CGE_Config::load(const char* fileName) {
    if (fileName == nullptr) {
        KEP_LOGLINE_ERROR(0, "Point iniFilename is null.", "Make sure there is something wrong");
        return 1;
    }
    char resolved[PATH_MAX];
    if (std::strlen(fileName) > 4096 || realpath(fileName, resolved) == nullptr) {
        KEP_LOGLINE_ERROR(0, "Point iniFilename is null.", "path:%s, length:%d", fileName,
                          static_cast<int>(std::strlen(fileName)));
        return -1;
    }
    std::lock_guard<std::recursive_mutex> g(m_ListMutex);
    m_strIniFilename = resolved;
    return loadLocked(resolved);
}

int CGE_Config::loadLocked(const char* fileName) {
    m_secList.clear();
    std::ifstream in(fileName, std::ios::binary);
    if (!in) {
        KEP_LOGLINE_ERROR(0, "Point fd is null.", "Make sure there is something wrong");
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    m_secList = ParseMuConf(text.str());
    loadCommonConfig();
    LoadOnvifVendorSpecialCaseConfig(mu_config_dir() + "/onvif/onvif_vendor_special_case_config.xml");
    return 0;
}

void CGE_Config::loadCommonConfig() {
    VESK::CXml common;
    if (common.Load(VESK::SystemPath("/home/kep_common/config/common.xml").c_str())) {
        const char* ip = common.GetElemValueEx("Content/IpConfig/IpConfigInfo/SignalIpAddress");
        const std::string signalIp = ip != nullptr ? ip : "";
        const char* code = common.GetElemValueEx("Content/NvrConfig/NvrConfigInfo/NvrCode");
        const std::string nodeCode = code != nullptr ? code : "";
        if (!signalIp.empty() && set("MU_MEDIA", "InternalMediaIp", signalIp.c_str()) != 0) {
            KEP_LOGLINE_WARN("localip from common.xml set failed, ", "get it but set failed");
        }
        if (!nodeCode.empty() && set("KEP_MU", "ID", ("MU#" + nodeCode.substr(0, 32)).c_str()) != 0) {
            KEP_LOGLINE_WARN("nvrcode from common.xml set failed, ", "get it but set failed");
        }
    }
    int runMode = 3;
    VESK::CXml cloud;
    if (cloud.Load(VESK::SystemPath("/home/kep_common/cloudconfig.xml").c_str())) {
        const char* mode = cloud.GetElemValueEx("CloudConfig/RunMode");
        if (mode != nullptr) runMode = std::atoi(mode);
    }
    char storeType[2] = {0};
    get("KEP_MU", "StoreType", storeType, sizeof(storeType));
    CMUInfo::instance().setStoreType(std::atoi(storeType));
    CMUInfo::instance().setRunMode(runMode);
}

int CGE_Config::get(const char* section, const char* key, char* buffer, int size) {
    if (section == nullptr || key == nullptr || buffer == nullptr || size <= 0) return 1;
    std::lock_guard<std::recursive_mutex> g(m_ListMutex);
    for (const _stSecionItem& s : m_secList) {
        if (s.Section != section) continue;
        for (const _stKeyValueItem& kv : s.KvList) {
            if (kv.Key != key) continue;
            if (kv.Value.size() >= static_cast<size_t>(size)) {
                buffer[0] = '\0';
            } else {
                std::memcpy(buffer, kv.Value.c_str(), kv.Value.size() + 1);
            }
            return 0;
        }
        return 1;
    }
    return 1;
}

std::string CGE_Config::GetConfig(const std::string& section, const std::string& key) {
    char buffer[255] = {0};
    if (instance()->get(section.c_str(), key.c_str(), buffer, sizeof(buffer)) != 0) return std::string();
    return buffer;
}

int CGE_Config::get(const std::string& section, std::vector<std::map<std::string, std::string>>& items) {
    std::lock_guard<std::recursive_mutex> g(m_ListMutex);
    for (const _stSecionItem& s : m_secList) {
        if (s.Section != section) continue;
        for (const _stKeyValueItem& kv : s.KvList) items.push_back({{kv.Key, kv.Value}});
        return 0;
    }
    return 1;
}

int CGE_Config::set(const char* section, const char* key, const char* value) {
    if (section == nullptr || key == nullptr || value == nullptr) return 1;
    std::lock_guard<std::recursive_mutex> g(m_ListMutex);
    for (_stSecionItem& s : m_secList) {
        if (s.Section != section) continue;
        for (_stKeyValueItem& kv : s.KvList) {
            if (kv.Key != key) continue;
            const std::string old = kv.Value;
            kv.Value = value;
            if (save() != 0) {
                kv.Value = old;
                return 1;
            }
            return 0;
        }
        return 1;
    }
    return 1;
}

int CGE_Config::save() {
    std::lock_guard<std::recursive_mutex> g(m_ListMutex);
    if (m_strIniFilename.empty()) return 1;
    const std::string backup = m_strIniFilename + ".bak_ekep";
    if (std::rename(m_strIniFilename.c_str(), backup.c_str()) != 0) return 1;
    std::ofstream out(m_strIniFilename, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "save::fopen %s\n", std::strerror(errno));
        std::rename(backup.c_str(), m_strIniFilename.c_str());
        return 1;
    }
    out << DumpMuConf(m_secList);
    out.close();
    if (!out) {
        std::rename(backup.c_str(), m_strIniFilename.c_str());
        return 1;
    }
    std::remove(backup.c_str());
    return 0;
}

void CGE_Config::getSocketBuffer(TRANS_PROTOCOL protocol, int defaultSize, int& size) {
    const char* key = nullptr;
    if (protocol == TRANS_PROTOCAL_RTP_UDP || protocol == TRANS_PROTOCAL_UDP) key = "UDPBuffer";
    if (protocol == TRANS_PROTOCAL_RTP_TCP || protocol == TRANS_PROTOCAL_TCP) key = "TCPBuffer";
    size = defaultSize;
    char value[63] = {0};
    if (key != nullptr && get("MU_SOCKET_BUFFER", key, value, sizeof(value)) == 0 && digit_check(value) == 0) {
        size = std::atoi(value) * 1024;
    }
}

int CGE_Config::get_product_conf(const std::string& key, std::string& value) {
    std::ifstream in(VESK::SystemPath("/home/kep_common/product.config"));
    if (!in) {
        KEP_LOGLINE_ERROR(0, "/home/kep_common/product.config is not exist!", "%s", "");
        return 1;
    }
    std::string line;
    while (std::getline(in, line)) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos || eq == 0 || eq > 127) continue;
        const std::string v = line.substr(eq + 1);
        if (v.empty() || v.size() > 127) continue;
        if (line.compare(0, eq, key) == 0 && eq == key.size()) {
            value = v;
            KEP_LOGLINE_INFO("get_product_conf", "get iterm:%s success", key.c_str());
            return 0;
        }
    }
    return 1;
}

bool CGE_Config::reload_check() {
    struct stat st;
    std::string file;
    {
        std::lock_guard<std::recursive_mutex> g(m_ListMutex);
        file = m_strIniFilename;
    }
    if (::stat(file.c_str(), &st) != 0) {
        KEP_LOGLINE_ERROR(0, "state fail. ", "filepath = %s", file.c_str());
    } else if (st.st_mtime == m_LastModifyTime) {
        return false;
    } else {
        KEP_LOGLINE_INFO("IniFileName modify time changed. ", "lastModifyTime = %ld latestModiftTime = %ld",
                         static_cast<long>(m_LastModifyTime), static_cast<long>(st.st_mtime));
        m_LastModifyTime = st.st_mtime;
    }
    if (load(mu_conf_file().c_str()) == 0) {
        RefreshGloabls();
        return true;
    }
    KEP_LOGLINE_ERROR(0, "Failed to read configfile. ", "filepath = %s", file.c_str());
    return false;
}

void CGE_Config::reloadLoop() {
    pthread_setname_np(pthread_self(), "mu_config");
    while (CMUInfo::instance().getIsRunning()) {
        for (int i = 0; i < 30 && CMUInfo::instance().getIsRunning(); ++i) ::sleep(1);
        if (!CMUInfo::instance().getIsRunning()) break;
        reload_check();
    }
    KEP_LOGLINE_ERROR(0, " Timer thread exit!", "%s", "");
}

void GetDigitValue(const char* item, int& value) {
    char text[63] = {0};
    if (CGE_Config::instance()->get("MU_MEDIA", item, text, sizeof(text)) != 0) return;
    if (text[0] == '\0' || digit_check(text) != 0) return;
    const int v = std::atoi(text);
    if (v >= 1) value = v;
}

void GetSwitchValue(const char* item, bool& value) {
    int v = 0;
    GetDigitValue(item, v);
    value = v == 1;
}

void RefreshGloabls() {
    KEP_LOGLINE_INFO("Start Refresh Gloabls. ", "isConstantUrl %d.", g_bStaticUrlSupport ? 1 : 0);
    GetDigitValue("StreamSmoothCoefficient", g_StreamSmoothCoeffi);
    GetDigitValue("StreamSmoothCoefficientStream", g_StreamSmoothCoeffiStream);
    GetSwitchValue("StreamSmoothCoefficientStreamFlag", g_StreamSmoothCoeffiStreamFlag);
    GetDigitValue("StreamSmoothRation", g_StreamSmoothRation);
    GetDigitValue("StreamSmoothInterval", g_StreamSmoothInterval);
    GetDigitValue("StreamLoopCount", g_StreamLoopCount);
    GetSwitchValue("AntiInterference", g_bAntiInterference);
    GetSwitchValue("IsConstantUrl", g_bStaticUrlSupport);
    GetSwitchValue("bSendRtcp", g_bSendRtcp);
    KEP_LOGLINE_INFO("Finish Refresh Gloabls. ", "isConstantUrl %d.", g_bStaticUrlSupport ? 1 : 0);
}

namespace {

void CopyCut(char* dst, size_t size, const char* src) {
    std::memset(dst, 0, size);
    if (src != nullptr) std::strncpy(dst, src, size - 1);
}

const char* const kVendorTitle = "CGE config manager load onvif vendor special case config.";

}  // namespace

void CGE_Config::LoadOnvifVendorSpecialCaseConfig(const std::string& path) {
    tinyxml2::XMLDocument doc;
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        KEP_LOGLINE_ERROR(0, kVendorTitle, "Load[%s] failed.", path.c_str());
        return;
    }
    const tinyxml2::XMLElement* list = doc.FirstChildElement("DeviceInfoList");
    if (list == nullptr) {
        KEP_LOGLINE_ERROR(0, kVendorTitle, "Failed to find DeviceInfoList elem.");
        return;
    }
    const tinyxml2::XMLElement* protocol = list->FirstChildElement("ProtocolConfig");
    if (protocol == nullptr) {
        KEP_LOGLINE_ERROR(0, kVendorTitle, "Failed to find ProtocolConfig elem.");
        return;
    }
    const tinyxml2::XMLElement* entry = protocol->FirstChildElement("Manufacturer");
    if (entry == nullptr) {
        KEP_LOGLINE_ERROR(0, kVendorTitle, "Failed to find Manufacturer elem.");
        return;
    }
    std::lock_guard<std::recursive_mutex> g(m_vendorMutex);
    for (; entry != nullptr; entry = entry->NextSiblingElement()) {
        const char* maker = entry->Attribute("name");
        const tinyxml2::XMLElement* model = entry->FirstChildElement("Model");
        if (maker == nullptr || entry->FirstChildElement() == nullptr) {
            KEP_LOGLINE_ERROR(0, kVendorTitle, "AlarmInfo List do not have children");
            return;
        }
        if (model == nullptr) {
            KEP_LOGLINE_ERROR(0, kVendorTitle, "Failed to find elem.");
            return;
        }
        const tinyxml2::XMLElement* firmware = model->FirstChildElement("FirmwareVersion");
        if (firmware == nullptr) {
            KEP_LOGLINE_ERROR(0, "Load device info config.", "Failed to find FirmwareVersion elem.");
            return;
        }
        if (firmware->FirstChildElement() == nullptr) {
            KEP_LOGLINE_ERROR(0, kVendorTitle, "Process do not have children");
            return;
        }
        _OnvifVendorSpecialCaseInfo* info = new (std::nothrow) _OnvifVendorSpecialCaseInfo();
        if (info == nullptr) {
            KEP_LOGLINE_ERROR(0, kVendorTitle, "Point DeviceInfo is null.");
            return;
        }
        std::memset(info, 0, sizeof(*info));
        const char* modelName = model->Attribute("name");
        const char* fwName = firmware->Attribute("name");
        CopyCut(info->chDeviceBrand, sizeof(info->chDeviceBrand), maker);
        CopyCut(info->chDeviceModel, sizeof(info->chDeviceModel), modelName);
        CopyCut(info->chDeviceFirewareVersion, sizeof(info->chDeviceFirewareVersion), fwName);
        struct Field {
            const char* element;
            char* dst;
            size_t size;
        };
        const Field fields[] = {{"TestMessage", info->chTestMessage, sizeof(info->chTestMessage)},
                                {"OnvifKeepAliveMessage", info->chKeepAlive, sizeof(info->chKeepAlive)},
                                {"OnvifKeepAliveTime", info->chKeepAliveTime, sizeof(info->chKeepAliveTime)},
                                {"RTSPKeepAliveMessage", info->chRtspKeepAlive, sizeof(info->chRtspKeepAlive)},
                                {"RTSPKeepAliveTime", info->chRtspKeepAliveTime, sizeof(info->chRtspKeepAliveTime)},
                                {"EventReportType", info->chEventReport, sizeof(info->chEventReport)},
                                {"EventReportTime", info->chEventReportTime, sizeof(info->chEventReportTime)}};
        for (const Field& f : fields) {
            const tinyxml2::XMLElement* e = firmware->FirstChildElement(f.element);
            if (e != nullptr) CopyCut(f.dst, f.size, e->GetText());
        }
        const tinyxml2::XMLElement* sps = firmware->FirstChildElement("AddSPSAndPPS");
        info->bAddSPSAndPPS = sps != nullptr && sps->GetText() != nullptr && std::strcmp(sps->GetText(), "True") == 0;
        std::string name = maker;
        if (name != "Default") {
            if (fwName != nullptr && std::strcmp(fwName, "Default") != 0) {
                name = fwName;
            } else if (modelName != nullptr && std::strcmp(modelName, "Default") != 0) {
                name = modelName;
            }
        }
        if (!m_mapVendorSpecialCase.emplace(name, info).second) {
            KEP_LOGLINE_ERROR(0, kVendorTitle, "Failure to bind alarm information, errno: %d, desc: %s.", EEXIST,
                              name.c_str());
            delete info;
            return;
        }
    }
}

const _OnvifVendorSpecialCaseInfo* CGE_Config::GetVendorSpecialCase(const std::string& name) {
    std::lock_guard<std::recursive_mutex> g(m_vendorMutex);
    auto it = m_mapVendorSpecialCase.find(name);
    if (it == m_mapVendorSpecialCase.end()) it = m_mapVendorSpecialCase.find("Default");
    if (it == m_mapVendorSpecialCase.end()) {
        KEP_LOGLINE_ERROR(0, "CGE config manager get vendor special case.",
                          "Failure to find vendor[%s], errno: %d, desc: %s.", name.c_str(), ENOENT, "not found");
        return nullptr;
    }
    return it->second;
}

void CGE_Config::getNodeCodeFromLogXml(std::string& nodeCode) {
    tinyxml2::XMLDocument doc;
    const std::string path = mu_config_dir() + "/log.xml";
    if (doc.LoadFile(path.c_str()) != tinyxml2::XML_SUCCESS) {
        KEP_LOGLINE_ERROR(0, "load xml", "fial.");
        return;
    }
    const tinyxml2::XMLElement* log = doc.FirstChildElement("Log");
    const tinyxml2::XMLElement* code = log != nullptr ? log->FirstChildElement("NodeCode") : nullptr;
    if (code == nullptr) {
        KEP_LOGLINE_ERROR(0, "get config directory fail", "the Elem is [%s],iRet[%d]", "Log/NodeCode", -1);
        return;
    }
    nodeCode = code->GetText() != nullptr ? code->GetText() : "";
}
