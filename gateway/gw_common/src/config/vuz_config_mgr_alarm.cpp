// Alarm mapping and description tables, the device ability table, and the
// completion of device alarm reports.
#include <strings.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "BPDirectory.h"
#include "BPMemStat.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "Xml.h"

namespace {

const char* const kMapTitle = "VUZ config manager load alarm Info mappings config.";
const char* const kDescTitle = "Onvif config manager load alarm info description config.";
const char* const kAbilityTitle = "Onvif config manager load onvif device ability config.";
const char* const kReportTitle = "Vuz config mgr";
const char* const VUZ_ALARM_ACTION_DEFAULT = "VUZ_ALARM_ACTION_DEFAULT";

// Copies an element's text into a field of `size` bytes; false when it does not fit.
bool CopyText(char* field, size_t size, const char* text) {
    const size_t length = std::strlen(text);
    if (length >= size) return false;
    std::memcpy(field, text, length + 1);
    return true;
}

// The text of the entry's child `name` (looked up among all children), or null.
const char* ChildText(VESK::CXml& xml, const char* name) {
    if (!xml.FindElem(name)) return nullptr;
    const char* value = xml.GetElemValue();
    return value != nullptr ? value : "";
}

// Leading decimal number as atoi reads it, cut to 16 bits.
uint16_t Count16(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    if (value > 2147483647LL) value = 2147483647LL;
    if (value < -2147483648LL) value = -2147483648LL;
    return static_cast<uint16_t>(static_cast<uint32_t>(static_cast<int32_t>(value)));
}

template <typename T>
T* NewRecord() {
    T* record = new (std::nothrow) T;
    if (record != nullptr) {
        std::memset(record, 0, sizeof(T));
        BP_MemInc(BP_MEM_ID_MAX);
    }
    return record;
}

template <typename T>
void FreeRecord(T*& record) {
    if (record != nullptr) {
        delete record;
        record = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

bool OneOf(const std::string& text, std::initializer_list<const char*> list) {
    for (const char* item : list) {
        if (text == item) return true;
    }
    return false;
}

// One text child of the current entry copied into a fixed field.
struct Field {
    const char* element;
    char* target;
    size_t size;
    const char* failure;  // logged when the text does not fit
};

// Copies the children that are present; false (logged under title) at the first that does not fit.
bool CopyFields(VESK::CXml& xml, const Field* fields, size_t count, const char* title) {
    for (size_t i = 0; i < count; ++i) {
        const char* text = ChildText(xml, fields[i].element);
        if (text != nullptr && !CopyText(fields[i].target, fields[i].size, text)) {
            KEP_LOGLINE_ERROR(1, title, "%s", fields[i].failure);
            return false;
        }
    }
    return true;
}

}  // namespace

void CVuzConfigMgr::AlarmFileFault(const std::string& location, const char* raisedTitle, const char* raisedText,
                                   const char* recordedTitle, const char* recordedText) {
    if (RaiseReadAlarmOnce(location)) {
        KEP_LOGLINE_ERROR(1, raisedTitle, "%s", raisedText);
    } else {
        KEP_LOGLINE_ERROR(1, recordedTitle, "%s", recordedText);
    }
}

int CVuzConfigMgr::LoadAlarmMappingsConfig(const char* chFilePath, DEVICE_ALARM_INFO_MAP& AlarmInfoMap) {
    if (chFilePath == nullptr) {
        KEP_LOGLINE_NULLPTR("Point chFilePath is null.");
        return KEP_NULL_POINTER;
    }
    KEP_LOGLINE_INFO(kMapTitle, "Config path[%s].", chFilePath);
    VESK::CXml xml;
    if (!xml.Load(chFilePath)) {
        const std::string text = std::string("net xml load failed[") + chFilePath + "]";
        AlarmFileFault(std::string("Location=") + chFilePath + ",ParaName=###", "Load alarm info cfg failed.",
                       text.c_str(), "Load alarm info cfg.", "Alarm info xml load file fail");
        return 1;
    }
    return LoadAlarmMappingsFromXml(xml, chFilePath, AlarmInfoMap);
}

int CVuzConfigMgr::LoadAlarmMappingsFromXml(VESK::CXml& xml, const std::string& path,
                                            DEVICE_ALARM_INFO_MAP& AlarmInfoMap) {
    const std::string location = "Location=" + path;
    const char* const raised = "Load alarm info cfg failed.";
    const char* const recorded = "Load alarm info cfg.";
    xml.GetRootPos();
    if (!xml.FindElem("AlarmInfoList")) {
        AlarmFileFault(location + ",ParaName=AlarmInfoList", raised, "Can not find alarm info list node.", recorded,
                       "Find elem alarm info list fail.");
        return 1;
    }
    if (!xml.IntoElem()) {
        AlarmFileFault(location + ",ParaName=###", raised, "Alarm info list do not have children.", recorded,
                       "Into elem fail.");
        return 1;
    }
    if (!xml.FindElem("AlarmInfo")) {
        AlarmFileFault(location + ",ParaName=AlarmInfo", raised, "Can not find alarm info node.", recorded,
                       "Alarm info xml find AlarmInfo fail.");
        return 1;
    }
    std::string code;
    for (;;) {
        if (!xml.IntoElem()) {
            AlarmFileFault(location + ",ParaName=###", raised, "Process do not have children.", recorded,
                           "Alarm info xml into elem fail.");
            return 1;
        }
        VUZ_DEVICE_ALARM_INFO_MAPPINGS* info = NewRecord<VUZ_DEVICE_ALARM_INFO_MAPPINGS>();
        if (info == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pAlarmInfo is null.");
            return 1;
        }
        const char* codeText = ChildText(xml, "AlarmCode");
        if (codeText != nullptr && *codeText == '\0') {
            FreeRecord(info);
            if (RaiseReadAlarmOnce(location + ",ParaName=AlarmCode")) {
                KEP_LOGLINE_ERROR(1, raised, "%s", "Alarm code is null.");
                xml.OutOfElem();
                if (!xml.NextElem()) return 0;
                continue;
            }
            KEP_LOGLINE_ERROR(1, recorded, "%s", "Alarm code is null.");
            return 1;
        }
        if (codeText != nullptr) code = codeText;

        const Field fields[] = {
            {"AlarmType", info->chAlarmType, sizeof(info->chAlarmType), "strncpy_s pAlarmInfo->chAlarmType failed!"},
            {"AlarmDetailEn", info->chAlarmDesc, sizeof(info->chAlarmDesc),
             "strncpy_s pAlarmInfo->chAlarmDesc failed!"},
            {"ExtParam", info->chExtParam, sizeof(info->chExtParam), "strncpy_s pAlarmInfo->chExtParam failed!"},
            {"AlarmSubDevType", info->chAlarmSubDevType, sizeof(info->chAlarmSubDevType),
             "strncpy_s pAlarmInfo->chAlarmSubDevType failed!"},
        };
        bool ok = CopyFields(xml, fields, sizeof(fields) / sizeof(fields[0]), kMapTitle);
        if (ok && xml.FindElem("ACTION") && xml.IntoElem()) {
            const char* active = ChildText(xml, "ACTIVE");
            if (active != nullptr &&
                !CopyText(info->stAlarmAction.chActive, sizeof(info->stAlarmAction.chActive), active)) {
                KEP_LOGLINE_ERROR(1, kMapTitle, "%s", "strncpy_s pAlarmInfo->stAlarmAction.chActive failed!");
                ok = false;
            }
            const char* inactive = ok ? ChildText(xml, "INACTIVE") : nullptr;
            if (inactive != nullptr &&
                !CopyText(info->stAlarmAction.chInactive, sizeof(info->stAlarmAction.chInactive), inactive)) {
                KEP_LOGLINE_ERROR(1, kMapTitle, "%s", "strncpy_s pAlarmInfo->stAlarmAction.chInactive failed!");
                ok = false;
            }
            xml.OutOfElem();
        }
        if (!ok) {
            FreeRecord(info);
            return 1;
        }
        if (AlarmInfoMap.bind(code, info) != 0) {
            KEP_LOGLINE_ERROR(1, "Load alarm info cfg failed.", "error:%d.", errno);
            FreeRecord(info);
            return 1;
        }
        xml.OutOfElem();
        if (!xml.NextElem()) return 0;
    }
}

void CVuzConfigMgr::FreeAlarmMappings(DEVICE_ALARM_INFO_MAP& AlarmInfoMap) {
    AlarmInfoMap.for_each([](const std::string&, VUZ_DEVICE_ALARM_INFO_MAPPINGS*& info) { FreeRecord(info); });
    AlarmInfoMap.unbind_all();
}

void CVuzConfigMgr::ClearAlarmInfoDesccription() {
    m_alarmDescMap.for_each([](const std::string&, VUZ_DEVICE_ALARM_INFO_DESCRIPTION*& info) { FreeRecord(info); });
    m_alarmDescMap.unbind_all();
}

int CVuzConfigMgr::LoadAlarmDescriptionConfig(const char* chFilePath) {
    if (chFilePath == nullptr) {
        KEP_LOGLINE_NULLPTR("Point chFilePath is null.");
        return KEP_NULL_POINTER;
    }
    KEP_LOGLINE_INFO(kDescTitle, "Config path[%s].", chFilePath);
    VESK::CXml xml;
    if (!xml.Load(chFilePath)) {
        const std::string text = std::string("Xml load failed[") + chFilePath + "]";
        AlarmFileFault(std::string("Location=") + chFilePath + ",ParaName=###", kDescTitle, text.c_str(), kDescTitle,
                       "Alarm info xml load file fail");
        return 1;
    }
    return LoadAlarmDescriptionFromXml(xml, chFilePath);
}

int CVuzConfigMgr::LoadAlarmDescriptionFromXml(VESK::CXml& xml, const std::string& path) {
    const std::string location = "Location=" + path;
    xml.GetRootPos();
    if (!xml.FindElem("AlarmInfoList")) {
        AlarmFileFault(location + ",ParaName=AlarmInfoList", kDescTitle, "Can not find <AlarmInfoList> node.",
                       kDescTitle, "Can not find <AlarmInfoList> node.");
        return 1;
    }
    if (!xml.IntoElem()) {
        AlarmFileFault(location + ",ParaName=###", kDescTitle, "<AlarmInfoList> do not have children.", kDescTitle,
                       "<AlarmInfoList> do not have children.");
        return 1;
    }
    if (!xml.FindElem("AlarmInfo")) {
        AlarmFileFault(location + ",ParaName=AlarmInfo", kDescTitle, "Find <AlarmInfo> failed.", kDescTitle,
                       "Find <AlarmInfo> failed.");
        return 1;
    }
    for (;;) {
        if (!xml.IntoElem()) {
            AlarmFileFault(location + ",ParaName=###", kDescTitle, "<AlarmInfo> do not have children.", kDescTitle,
                           "<AlarmInfo> do not have children.");
            return 1;
        }
        VUZ_DEVICE_ALARM_INFO_DESCRIPTION* info = NewRecord<VUZ_DEVICE_ALARM_INFO_DESCRIPTION>();
        if (info == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pAlarmInfoDesc is null.");
            return 1;
        }
        const Field fields[] = {
            {"AlarmType", info->chAlarmType, sizeof(info->chAlarmType),
             "strncpy_s pAlarmInfoDesc->chAlarmType failed!"},
            {"AlarmDetailEn", info->chAlarmDesc, sizeof(info->chAlarmDesc),
             "strncpy_s pAlarmInfoDesc->chAlarmDesc failed!"},
            {"ExtParam", info->chExtParam, sizeof(info->chExtParam), "strncpy_s pAlarmInfoDesc->chExtParam failed!"},
            {"AlarmSubDevType", info->chAlarmSubDevType, sizeof(info->chAlarmSubDevType),
             "strncpy_s pAlarmInfoDesc->chAlarmSubDevType failed!"},
        };
        bool ok = CopyFields(xml, fields, sizeof(fields) / sizeof(fields[0]), kDescTitle);
        if (!ok) {
            FreeRecord(info);
            return 1;
        }
        const char* mode = ChildText(xml, "AlarmMode");
        info->enAlarmMode = enAlarmMode_Defalut;
        if (mode != nullptr && std::strcmp(mode, "Business") == 0) info->enAlarmMode = enAlarmMode_Business;
        if (mode != nullptr && std::strcmp(mode, "Device") == 0) info->enAlarmMode = enAlarmMode_Device;
        if (m_alarmDescMap.bind(info->chAlarmType, info) != 0) {
            KEP_LOGLINE_ERROR(1, kDescTitle, "error:%d.", errno);
            FreeRecord(info);
            return 1;
        }
        xml.OutOfElem();
        if (!xml.NextElem()) return 0;
    }
}

int CVuzConfigMgr::GetAlarmDescription(const std::string strAlarmType, VUZ_DEVICE_ALARM_INFO_DESCRIPTION*& pAlarmDesc) {
    VUZ_DEVICE_ALARM_INFO_DESCRIPTION* found = nullptr;
    if (m_alarmDescMap.find(strAlarmType, found) != 0) return 1;
    pAlarmDesc = found;
    return 0;
}

int CVuzConfigMgr::LoadDeviceAbility(DEVICE_ABILITY_MAP& DeiceAbilityMap) {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(1, kAbilityTitle, "%s", "CVuzConfigMgr get config directory failed");
        return 1;
    }
    VESK::CXml xml;
    if (!xml.Load((dir + "/other/device_ability.xml").c_str())) {
        KEP_LOGLINE_ERROR(1, kAbilityTitle, "%s", "Load config failed.");
        return 1;
    }
    return LoadDeviceAbilityFromXml(xml, DeiceAbilityMap);
}

int CVuzConfigMgr::LoadDeviceAbilityFromXml(VESK::CXml& xml, DEVICE_ABILITY_MAP& DeiceAbilityMap) {
    xml.GetRootPos();
    if (!xml.FindElem("DeviceList")) {
        KEP_LOGLINE_ERROR(1, kAbilityTitle, "%s", "Failed to find elem[DeviceList].");
        return 1;
    }
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, kAbilityTitle, "%s", "Failed to into elem.");
        return 1;
    }
    if (!xml.FindElem("Device")) {
        KEP_LOGLINE_ERROR(1, kAbilityTitle, "%s", "Failed to find elem.");
        return 1;
    }
    for (;;) {
        DEVICE_ABILITY ability;
        std::memset(&ability, 0, sizeof(ability));
        const char* id = xml.GetAttributeValue("Id");
        if (id == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pValue is null.");
            return 1;
        }
        const std::string deviceId = id;
        struct Count {
            const char* attribute;
            uint16_t* target;
        };
        const Count counts[] = {
            {"VideoInNum", &ability.VideoInputChannelNum}, {"AudioInNum", &ability.AudioInputChannelNum},
            {"AlarmInNum", &ability.AlarmDINum},           {"AlarmOutNum", &ability.AlarmDONum},
            {"TalkbackInNum", &ability.TalkbackInputNum},  {"TalkbackOutNum", &ability.TalkbackOutputNum},
            {"SerialPortNum", &ability.SerialPortNum},     {"NetworkCardNum", &ability.NetworkCardNum},
            {"HardDiskNum", &ability.HardDiskNum},         {"PTZNum", &ability.PTZNum},
        };
        for (const Count& count : counts) {
            const char* value = xml.GetAttributeValue(count.attribute);
            if (value == nullptr) {
                KEP_LOGLINE_NULLPTR("Point pValue is null.");
                return 1;
            }
            *count.target = Count16(value);
        }
        DeiceAbilityMap.rebind(deviceId, ability);
        if (!xml.NextElem()) return 0;
    }
}

int CVuzConfigMgr::MatchAlarmTypeAndAction(const std::string& strAlarmCode, const std::string& strAlarmAction,
                                           KEP_ALARM_REPORT& stAlarmReportInfo,
                                           const DEVICE_ALARM_INFO_MAP& AlarmInfoMap) {
    VUZ_DEVICE_ALARM_INFO_MAPPINGS* info = nullptr;
    if (AlarmInfoMap.find(strAlarmCode, info) != 0) {
        KEP_LOGLINE_DEBUG(
            "Vuz config mgr match alarm type and action, Failed to find alarm information with alarm code[%s].",
            strAlarmCode.c_str());
        return 1;
    }
    if (info == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kReportTitle, "%s", "Alarm info is null.");
        return 1;
    }
    if (info->chAlarmType[0] == '\0') {
        KEP_LOGLINE_ERROR(1, kReportTitle, "%s", "Alarm type is null.");
        return 1;
    }
    if (!CopyText(stAlarmReportInfo.cAlarmType, sizeof(stAlarmReportInfo.cAlarmType), info->chAlarmType)) {
        stAlarmReportInfo.cAlarmType[0] = '\0';
        KEP_LOGLINE_ERROR(1, kReportTitle, "%s", "strncpy_s stAlarmReportInfo.cAlarmType failed!");
        return 1;
    }
    if (strAlarmAction == VUZ_ALARM_ACTION_DEFAULT) return 0;
    const size_t n = strAlarmAction.size();
    const char* action = strAlarmAction.c_str();
    if (strncasecmp(action, info->stAlarmAction.chActive, n) == 0 || strncasecmp(action, "true", n) == 0) {
        stAlarmReportInfo.bAction = 1;
    } else if (strncasecmp(action, info->stAlarmAction.chInactive, n) == 0 || strncasecmp(action, "false", n) == 0) {
        stAlarmReportInfo.bAction = 0;
    } else {
        KEP_LOGLINE_WARN(kReportTitle, "Action[%s] is not found in the config with active[%s] and inactive[%s].",
                         action, info->stAlarmAction.chActive, info->stAlarmAction.chInactive);
    }
    return 0;
}

int CVuzConfigMgr::BuildAlarmInfoForNVT(KEP_ALARM_REPORT& stAlarmReportInfo, enPuDevFormType ePuDevFormType) {
    stAlarmReportInfo.uiOccurNumber = 1;
    if (std::memchr(stAlarmReportInfo.cAlarmType, '\0', sizeof(stAlarmReportInfo.cAlarmType)) == nullptr) {
        KEP_LOGLINE_ERROR(1, kReportTitle, "%s", "strncpy_s szAlarmTypeTmp, sizeof(szAlarmTypeTmp) failed!");
        return 1;
    }
    const std::string received = stAlarmReportInfo.cAlarmType;
    std::string lookup = received;
    std::string prefix;
    switch (static_cast<int>(ePuDevFormType)) {
        case 1:
            prefix = "IPC_";
            break;
        case 2:
            prefix = "DVS_";
            break;
        case 3:
            prefix = "DVR_";
            break;
        case 4:
            prefix = "eNVR_";
            break;
        default:
            KEP_LOGLINE_WARN(kReportTitle, "ePuDevFormType is default: %d", static_cast<int>(ePuDevFormType));
            prefix = "IPC_";
            break;
    }
    if (prefix == "IPC_" && received == "ALARM_DISK_FAULT") lookup = "ALARM_SD_CARD_FAULT";

    VUZ_DEVICE_ALARM_INFO_DESCRIPTION* desc = nullptr;
    if (GetAlarmDescription(lookup, desc) != 0 || desc == nullptr) return 1;

    if (desc->enAlarmMode == enAlarmMode_Device ||
        OneOf(received, {"ALARM_TYPE_DI", "ALARM_SD_CARD_FAULT", "ALARM_DISK_FULL", "ALARM_SHIELD"})) {
        std::string renamed = lookup;
        if (!OneOf(received, {"ALARM_DEVICE_REMOVE", "ALARM_IPC_HIGH_TEMPERATURE_ON", "ALARM_IPC_LOW_TEMPERATURE_ON",
                              "ALARM_STORAGE_DEVICE_FAN_FAULT_ON"})) {
            const size_t underscore = renamed.find('_');
            if (underscore != std::string::npos) renamed.insert(underscore + 1, prefix);
            renamed += stAlarmReportInfo.bAction != 0 ? "_ON" : "_OFF";
        }
        if (renamed.empty() ||
            !CopyText(stAlarmReportInfo.cAlarmType, sizeof(stAlarmReportInfo.cAlarmType), renamed.c_str())) {
            KEP_LOGLINE_ERROR(1, kReportTitle, "%s", "snprintf_s cAlarmType failed");
            return 1;
        }
    }
    if (desc->chAlarmDesc[0] == '\0' ||
        !CopyText(stAlarmReportInfo.cAlarmDesc, sizeof(stAlarmReportInfo.cAlarmDesc), desc->chAlarmDesc)) {
        KEP_LOGLINE_ERROR(1, kReportTitle, "%s", "snprintf_s cAlarmDesc failed");
        return 1;
    }
    if (stAlarmReportInfo.cExtParam[0] == '\0' &&
        !CopyText(stAlarmReportInfo.cExtParam, sizeof(stAlarmReportInfo.cExtParam), desc->chExtParam)) {
        stAlarmReportInfo.cExtParam[0] = '\0';
        KEP_LOGLINE_ERROR(1, kReportTitle, "%s", "snprintf_s cExtParam failed");
        return 1;
    }
    return 0;
}

int CVuzConfigMgr::BuildAlarmInfoForEAS(const std::string& strAlarmCode, const std::string& strAlarmAction,
                                        KEP_ALARM_REPORT& stAlarmReportInfo,
                                        const DEVICE_ALARM_INFO_MAP& AlarmInfoMap) {
    const char* const title = "Vuz config mgr build alarm info for EAS.";
    stAlarmReportInfo.uiOccurNumber = 1;
    VUZ_DEVICE_ALARM_INFO_MAPPINGS* info = nullptr;
    if (AlarmInfoMap.find(strAlarmCode, info) != 0) {
        KEP_LOGLINE_ERROR(1, title, "alarm code[%s].", strAlarmCode.c_str());
        return 1;
    }
    if (info == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "%s", "Alarm info is null.");
        return KEP_NULL_POINTER;
    }
    if (strAlarmAction != VUZ_ALARM_ACTION_DEFAULT) {
        if (strAlarmAction == info->stAlarmAction.chActive) {
            stAlarmReportInfo.bAction = 1;
        } else if (strAlarmAction == info->stAlarmAction.chInactive) {
            stAlarmReportInfo.bAction = 0;
        } else {
            KEP_LOGLINE_WARN("Vuz config mgr set alarm info.",
                             "Action[%s] is not found in the config with active[%s] and inactive[%s].",
                             strAlarmAction.c_str(), info->stAlarmAction.chActive, info->stAlarmAction.chInactive);
        }
    }
    if (info->chAlarmType[0] == '\0' ||
        !CopyText(stAlarmReportInfo.cAlarmType, sizeof(stAlarmReportInfo.cAlarmType), info->chAlarmType)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "snprintf_s cAlarmType failed");
        return 1;
    }
    if (info->chAlarmDesc[0] == '\0' ||
        !CopyText(stAlarmReportInfo.cAlarmDesc, sizeof(stAlarmReportInfo.cAlarmDesc), info->chAlarmDesc)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "snprintf_s cAlarmDesc failed");
        return 1;
    }
    if (stAlarmReportInfo.cExtParam[0] == '\0' &&
        (info->chExtParam[0] == '\0' ||
         !CopyText(stAlarmReportInfo.cExtParam, sizeof(stAlarmReportInfo.cExtParam), info->chExtParam))) {
        KEP_LOGLINE_ERROR(1, title, "%s", "snprintf_s cExtParam failed");
        return 1;
    }
    return 0;
}
