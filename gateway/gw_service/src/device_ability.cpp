#include "VuzDeviceAbility.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzMainDevice.h"
#include "Xml.h"

namespace {

const uint16_t kFixedChannels = 10;

VIDEO_CHANNEL_INFO* NewChannels(uint16_t count) {
    VIDEO_CHANNEL_INFO* array = new (std::nothrow) VIDEO_CHANNEL_INFO[count];
    if (array != nullptr) {
        BP_MemInc(BP_MEM_ID_MAX);
    }
    return array;
}

bool ReadCount(VESK::CXml& xml, const char* name, uint16_t& value) {
    // The counts are children of DevAbilityInfo in any order.
    if (!xml.FindElem(name)) {
        KEP_LOGLINE_ERROR(1, "ParseDevAbility", "can not find %s element", name);
        return false;
    }
    const char* text = xml.GetElemValue();
    value = static_cast<uint16_t>(std::strtol(text != nullptr ? text : "", nullptr, 10));
    return true;
}

}  // namespace

int ParseDevAbility2(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability) {
    if (!ReadCount(xml, "AlarmDONum", ability.AlarmDONum) || !ReadCount(xml, "SerialPortNum", ability.SerialPortNum) ||
        !ReadCount(xml, "TalkbackOutputNum", ability.TalkbackOutputNum)) {
        return KEP_XML_INVALID;
    }
    return 0;
}

int ParseDevAbility(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability) {
    if (!ReadCount(xml, "VideoInputChannelNum", ability.VideoInputChannelNum) ||
        !ReadCount(xml, "AudioInputChannelNum", ability.AudioInputChannelNum) ||
        !ReadCount(xml, "AlarmDINum", ability.AlarmDINum)) {
        return KEP_XML_INVALID;
    }
    return ParseDevAbility2(xml, ability);
}

int ParseVideoChannelAbility(VESK::CXml& xml, VUZ_DEVICE_ABILITY_INFO& ability) {
    if (!xml.IntoElem() || !xml.FindElem("VideoChannelInfo")) {
        KEP_LOGLINE_ERROR(1, "ParseVideoChannelAbility", "%s", "find element VideoChannelInfo failed");
        return KEP_XML_INVALID;
    }
    for (uint16_t i = 0; i < ability.VideoInputChannelNum; ++i) {
        VIDEO_CHANNEL_INFO& entry = ability.VideoChannelInfo[i];
        if (!xml.IntoElem()) {
            KEP_LOGLINE_ERROR(1, "ParseVideoChannelAbility", "%s", "can not find CameraCode element");
            return KEP_XML_INVALID;
        }
        if (!xml.FindElem("CameraCode")) {
            KEP_LOGLINE_ERROR(1, "ParseVideoChannelAbility", "%s", "can not find CameraCode element");
            return KEP_XML_INVALID;
        }
        const char* code = xml.GetElemValue();
        const std::string codeText = code != nullptr ? code : "";
        if (codeText.size() >= sizeof(entry.aucCameraCode)) {
            KEP_LOGLINE_ERROR(1, "ParseVideoChannelAbility", "%s", "strncpy_s failed");
            return 1;
        }
        std::memcpy(entry.aucCameraCode, codeText.c_str(), codeText.size() + 1);
        if (!xml.FindElem("CameraStatus")) {
            KEP_LOGLINE_ERROR(1, "ParseVideoChannelAbility", "%s", "can not find CameraStatus element");
            return KEP_XML_INVALID;
        }
        const char* status = xml.GetElemValue();
        entry.VideoChannelState = static_cast<signed char>(std::strtol(status != nullptr ? status : "", nullptr, 10));
        xml.OutOfElem();
        if (!xml.NextElem()) {
            break;
        }
    }
    xml.OutOfElem();
    return 0;
}

int ParseDevAbility(VESK::CXml& xml, BP::CMainDevice* pDevice) {
    if (pDevice == nullptr) {
        return 1;
    }
    VUZ_DEVICE_ABILITY_INFO ability;
    if (!xml.IntoElem()) {
        KEP_LOGLINE_ERROR(1, "ParseDevAbility", "%s", "can not find VideoInputChannelNum element");
        return 1;
    }
    int result = ParseDevAbility(xml, ability);
    if (result != 0) {
        xml.OutOfElem();
        return 1;
    }
    if (ability.VideoInputChannelNum != 0 && xml.FindElem("VideoChannelList")) {
        // The record's own array; the fixed-buffer path of small counts gives the same result.
        (void)kFixedChannels;
        ability.VideoChannelInfo = NewChannels(ability.VideoInputChannelNum);
        if (ability.VideoChannelInfo == nullptr) {
            KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "ParseDevAbility", "%s", "alloc memory failed");
            xml.OutOfElem();
            return KEP_ALLOC_MEMORY_ERROR;
        }
        std::memset(static_cast<void*>(ability.VideoChannelInfo), 0,
                    sizeof(VIDEO_CHANNEL_INFO) * ability.VideoInputChannelNum);
        if (ParseVideoChannelAbility(xml, ability) != 0) {
            xml.OutOfElem();
            return 1;
        }
    }
    if (pDevice->UpdateDevAbility(ability) != 0) {
        KEP_LOGLINE_ERROR(1, "ParseDevAbility", "%s", "UpdateDevAbility failed");
        xml.OutOfElem();
        return 1;
    }
    xml.OutOfElem();
    return 0;
}

void AppendDevAbilityInfoToXml(const BP::CMainDevice* pDevice, VESK::CXml& xml) {
    if (pDevice == nullptr) {
        return;
    }
    const VUZ_DEVICE_ABILITY_INFO& ability = pDevice->GetDevAbilityInfo();
    xml.AddElem("DevAbilityInfo");
    const struct {
        const char* name;
        uint16_t value;
    } counts[] = {{"VideoInputChannelNum", ability.VideoInputChannelNum},
                  {"AudioInputChannelNum", ability.AudioInputChannelNum},
                  {"AlarmDINum", ability.AlarmDINum},
                  {"AlarmDONum", ability.AlarmDONum},
                  {"SerialPortNum", ability.SerialPortNum},
                  {"TalkbackOutputNum", ability.TalkbackOutputNum}};
    xml.AddChildElem(counts[0].name);
    xml.IntoElem();
    xml.SetElemValue(std::to_string(counts[0].value).c_str());
    for (size_t i = 1; i < sizeof(counts) / sizeof(counts[0]); ++i) {
        xml.AddElem(counts[i].name);
        xml.SetElemValue(std::to_string(counts[i].value).c_str());
    }
    if (ability.VideoInputChannelNum != 0 && ability.VideoChannelInfo != nullptr) {
        xml.AddElem("VideoChannelList");
        for (uint16_t i = 0; i < ability.VideoInputChannelNum; ++i) {
            const VIDEO_CHANNEL_INFO& entry = ability.VideoChannelInfo[i];
            if (i == 0) {
                xml.AddChildElem("VideoChannelInfo");
                xml.IntoElem();
            } else {
                xml.AddElem("VideoChannelInfo");
            }
            xml.AddChildElem("CameraCode");
            xml.IntoElem();
            xml.SetElemValue(std::string(entry.aucCameraCode, strnlen(entry.aucCameraCode, 32)).c_str());
            xml.AddElem("CameraStatus");
            xml.SetElemValue(std::to_string(static_cast<int>(entry.VideoChannelState)).c_str());
            xml.OutOfElem();
        }
        xml.OutOfElem();
    }
    xml.OutOfElem();
}
