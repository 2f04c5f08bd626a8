#include "vuz_onvif_config_mgr.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "KepBaseUtil.h"
#include "KepLogLine.h"
#include "Xml.h"

COnvifConfigManager* COnvifConfigManager::m_pInstance = nullptr;

namespace {

std::mutex g_instanceMutex;

const char* const kTitle = "Onvif config manager load special case.";

void CopyField(char* dst, size_t size, const char* text) {
    memset(dst, 0, size);
    if (text != nullptr) {
        KEP_SNPRINTF(dst, size, size - 1, "%s", text);
    }
}

// Enters the current element and finds `name` among its children.
bool IntoAndFind(VESK::CXml& xml, const char* name) {
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, kTitle, "Failed to into elem.");
        return false;
    }
    if (!xml.FindElem(name)) {
        KEP_LOGLINE_ERROR(1, kTitle, "Failed to find elem.");
        return false;
    }
    return true;
}

void ReadValues(VESK::CXml& xml, _OnvifVendorSpecialCaseInfo& rec) {
    static const struct {
        const char* elem;
        size_t offset;
        size_t size;
    } kFields[] = {
        {"TestMessage", offsetof(_OnvifVendorSpecialCaseInfo, chTestMessage), 32},
        {"OnvifKeepAliveMessage", offsetof(_OnvifVendorSpecialCaseInfo, chKeepAlive), 32},
        {"OnvifKeepAliveTime", offsetof(_OnvifVendorSpecialCaseInfo, chKeepAliveTime), 16},
        {"RTSPKeepAliveMessage", offsetof(_OnvifVendorSpecialCaseInfo, chRtspKeepAlive), 32},
        {"RTSPKeepAliveTime", offsetof(_OnvifVendorSpecialCaseInfo, chRtspKeepAliveTime), 16},
        {"EventReportType", offsetof(_OnvifVendorSpecialCaseInfo, chEventReportType), 32},
        {"EventReportTime", offsetof(_OnvifVendorSpecialCaseInfo, chEventReportTime), 16},
    };
    if (!xml.IntoElem()) {
        return;  // no values: every field stays empty
    }
    do {
        const char* name = xml.GetElem();
        if (name == nullptr) {
            continue;
        }
        for (const auto& f : kFields) {
            if (strcmp(name, f.elem) == 0) {
                CopyField(reinterpret_cast<char*>(&rec) + f.offset, f.size, xml.GetElemValue());
            }
        }
        if (strcmp(name, "AddSPSAndPPS") == 0) {
            const char* v = xml.GetElemValue();
            rec.bAddSPSAndPPS = v != nullptr && strcmp(v, "True") == 0;
        }
    } while (xml.NextElem());
    xml.OutOfElem();
}

}  // namespace

COnvifConfigManager* COnvifConfigManager::Instance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (m_pInstance == nullptr) {
        m_pInstance = new (std::nothrow) COnvifConfigManager();
    }
    return m_pInstance;
}

void COnvifConfigManager::Destroy() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete m_pInstance;
    m_pInstance = nullptr;
}

int COnvifConfigManager::LoadOnvifVendorSpecialCaseConfig(const char* chFilePath) {
    if (chFilePath == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "Point chFilePath is null.");
        return 1;
    }
    VESK::CXml xml;
    if (!xml.Load(chFilePath)) {
        KEP_LOGLINE_ERROR(1, kTitle, "Load[%s] failed.", chFilePath);
        return 1;
    }
    if (!xml.FindElem("DeviceInfoList") || !IntoAndFind(xml, "ProtocolConfig") || !IntoAndFind(xml, "Manufacturer")) {
        KEP_LOGLINE_ERROR(1, kTitle, "Failed to find elem.");
        return 1;
    }
    do {
        auto rec = std::make_unique<_OnvifVendorSpecialCaseInfo>();
        memset(rec.get(), 0, sizeof(*rec));
        const char* brand = xml.GetAttributeValue("name");
        if (brand == nullptr) {
            KEP_LOGLINE_ERROR(1, kTitle, "Get Attribute Value fail.");
            return 1;
        }
        CopyField(rec->chDeviceBrand, sizeof(rec->chDeviceBrand), brand);
        KEP_LOGLINE_INFO("Load config", "DeviceBrand[%s]", rec->chDeviceBrand);
        std::string manufacturer = brand;
        if (!IntoAndFind(xml, "Model")) {
            return 1;
        }
        const char* model = xml.GetAttributeValue("name");
        if (model == nullptr) {
            KEP_LOGLINE_ERROR(1, kTitle, "Get Attribute Value fail.");
            return 1;
        }
        std::string modelName = model;
        if (!IntoAndFind(xml, "FirmwareVersion")) {
            return 1;
        }
        const char* firmware = xml.GetAttributeValue("name");
        if (firmware == nullptr) {
            KEP_LOGLINE_ERROR(1, kTitle, "Get Attribute Value fail.");
            return 1;
        }
        std::string firmwareName = firmware;
        ReadValues(xml, *rec);

        std::string key;
        if (manufacturer == "Default") {
            key = "Default";
        } else if (firmwareName != "Default") {
            key = firmwareName;
        } else if (modelName == "Default") {
            key = manufacturer;
        } else {
            key = modelName;
        }
        if (m_mapVendorSpecialCase.count(key) != 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "Vendor special case[%s] is given twice.", key.c_str());
            return 1;
        }
        m_mapVendorSpecialCase[key] = std::move(rec);
        xml.OutOfElem();
        xml.OutOfElem();
    } while (xml.NextElem());
    return 0;
}

_OnvifVendorSpecialCaseInfo* COnvifConfigManager::GetVendorSpecialCase(const std::string& key) {
    auto it = m_mapVendorSpecialCase.find(key);
    if (it == m_mapVendorSpecialCase.end()) {
        it = m_mapVendorSpecialCase.find("Default");
    }
    return it == m_mapVendorSpecialCase.end() ? nullptr : it->second.get();
}

int COnvifConfigManager::LoadOnvifTimeZoneConfig(const char* chFilePath, const std::string& strVendor) {
    const char* title = "Onvif config manager load time zone.";
    if (chFilePath == nullptr) {
        KEP_LOGLINE_ERROR(1, title, "Point chFilePath is null.");
        return 1;
    }
    KEP_LOGLINE_INFO(title, "Load config path[%s], Vendor[%s].", chFilePath, strVendor.c_str());
    VESK::CXml xml;
    if (!xml.Load(chFilePath)) {
        KEP_LOGLINE_ERROR(1, title, "Load config failed.");
        return 1;
    }
    if (!xml.FindElem("OnvifTimeZoneList") || !xml.IntoElem() || !xml.FindElem("FirmwareVersion")) {
        KEP_LOGLINE_ERROR(1, title, "Failed to find elem.");
        return 1;
    }
    std::map<std::string, OnvifTimeZone> models;
    do {
        const char* firmware = xml.GetAttributeValue("name");
        if (firmware == nullptr) {
            KEP_LOGLINE_ERROR(1, title, "Failed to get attribute value name.");
            return 1;
        }
        std::string firmwareName = firmware;
        if (!xml.IntoElem()) {
            KEP_LOGLINE_ERROR(1, title, "Failed to into elem.");
            return 1;
        }
        if (!xml.FindElem("OnvifTimeZone")) {
            KEP_LOGLINE_ERROR(1, title, "Failed to find elem.");
            return 1;
        }
        OnvifTimeZone zones;
        std::string lastName;
        do {
            const char* elem = xml.GetElem();
            if (elem == nullptr || strcmp(elem, "OnvifTimeZone") != 0) {
                continue;
            }
            _OnvifVendorTimeZoneInfo info;
            memset(&info, 0, sizeof(info));
            const char* name = xml.GetAttributeValue("name");
            if (name != nullptr) {
                lastName = name;
            }
            CopyField(info.chDayLightSavings, sizeof(info.chDayLightSavings), xml.GetAttributeValue("DaylightSavings"));
            CopyField(info.chNormal, sizeof(info.chNormal), xml.GetElemValue());
            const char* v = xml.GetAttributeValue("MaxSec");
            if (v != nullptr) {
                info.iMaxSec = atoi(v);
            }
            v = xml.GetAttributeValue("MinSec");
            if (v != nullptr) {
                info.iMinSec = atoi(v);
            }
            v = xml.GetAttributeValue("OffsetSec");
            if (v != nullptr) {
                info.iOffsetSec = atoi(v);
            }
            for (const auto& z : zones) {
                if (z.first == lastName) {
                    KEP_LOGLINE_WARN(title, "Bind timezone[%s], time name[%s].", strVendor.c_str(), lastName.c_str());
                    return 1;
                }
            }
            zones.insert(zones.begin(), std::make_pair(lastName, info));
        } while (xml.NextElem());
        xml.OutOfElem();
        models.emplace(firmwareName, std::move(zones));  // a second table of one name is dropped
    } while (xml.NextElem());
    m_mapVendorTimeZone[strVendor] = std::move(models);
    return 0;
}

const OnvifTimeZone* COnvifConfigManager::GetVendorTimeZoneInfo(const std::string& strVendor,
                                                                const std::string& strFirmware) const {
    auto vendor = m_mapVendorTimeZone.find(strVendor);
    if (vendor == m_mapVendorTimeZone.end()) {
        return nullptr;
    }
    auto table = vendor->second.find(strFirmware);
    return table == vendor->second.end() ? nullptr : &table->second;
}
