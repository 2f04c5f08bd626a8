// Bodies of the device configuration session: the first byte chooses the
// reader, the rest is the XML text (or, for 16, the binary import body).
// Each record that a reader accepts is also written back as an answer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <string>

#include "VuzDeviceConfigXml.h"
#include "Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0] % 17;
    if (selector == 16) {
        std::string code;
        const unsigned char* payload = nullptr;
        uint32_t length = 0;
        if (BP::ParseDevCfgImport(data + 1, size - 1, code, payload, length) == 0) {
            // The data must lie inside the input.
            if (payload < data + 1 || payload + length > data + size) __builtin_trap();
        }
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    VESK::CXml xml;
    if (!xml.Parse(text.c_str())) return 0;
    VESK::CXml answer;
    switch (selector) {
        case 0: {
            PU_SERIAL_CONF_STRU conf;
            std::memset(&conf, 0, sizeof(conf));
            if (BP::ParseSerialParamFromXml(xml, conf) == 0) BP::BuildSerialParamXml(answer, conf);
            break;
        }
        case 1: {
            PU_TIME_CONF_STRU conf;
            std::memset(&conf, 0, sizeof(conf));
            if (BP::ParseTimeParamFromXml(xml, conf) == 0) BP::BuildTimeParamXml(answer, "DEV", conf);
            break;
        }
        case 2: {
            PU_NET_CONF_STRU conf;
            std::memset(&conf, 0, sizeof(conf));
            if (BP::ParseNetCfgParamFromXML(xml, conf) == 0) BP::BuildNetParamXml(answer, "DEV", conf);
            break;
        }
        case 3: {
            VUZ_PU_AUDIO_INFO info;
            std::memset(&info, 0, sizeof(info));
            if (BP::ParseAudioParamFromXML(xml, info) == 0) BP::CreateAudioParamXml(answer, info);
            break;
        }
        case 4: {
            PU_VUZ_LOG_INFO info;
            std::memset(&info, 0, sizeof(info));
            if (BP::ParseLogQueryFromXml(xml, info) == 0) {
                (void)BP::IsLogDate(info.chStartDate);
                BP::BuildLogInfoXml(answer, info, std::list<std::string>{info.chDevCode});
            }
            break;
        }
        case 5: {
            UPGRADE_PARAM param;
            std::memset(&param, 0, sizeof(param));
            if (BP::ParseUpgradeDevCode(xml, param) == 0) (void)BP::ParseUpgradeRest(xml, param);
            break;
        }
        case 6: {
            PU_Fec_CONF_INFO info;
            std::memset(&info, 0, sizeof(info));
            if (BP::ParseFecParamFromXml(xml, info) == 0) (void)BP::BuildFecParamXml(answer, "CAM", info);
            break;
        }
        case 7: {
            PU_EXTENDED_IMAGE_PARAM_CONFIG conf;
            std::memset(&conf, 0, sizeof(conf));
            if (BP::ParseExtImageParamFromXml(xml, conf) == 0) BP::CreateExtImageParamXml(answer, conf);
            break;
        }
        case 8: {
            PU_IMAGE_PARAM_CONFIG conf;
            std::memset(&conf, 0, sizeof(conf));
            if (BP::ParseImageParamFromXml(xml, conf) == 0) BP::CreateImageParamXml(answer, conf);
            break;
        }
        case 9: {
            VisualAreaInfo info;
            std::memset(&info, 0, sizeof(info));
            if (BP::ParseVisualAreaInfoFromXML(xml, info) == 0) BP::BuildVisualAreaInfo(answer, info, "CAM");
            break;
        }
        case 11: {
            PU_CAMERA_STREAM_CONFIG conf;
            std::memset(&conf, 0, sizeof(conf));
            if (BP::ParseCameraStreamFromXml(xml, conf) == 0) BP::CreateCameraStreamParamXml(answer, conf);
            break;
        }
        case 12: {
            VIDEO_ENCODE_OPTIONS options;
            std::memset(&options, 0, sizeof(options));
            const std::string resolutions = text.substr(0, 256);
            std::memcpy(options.stVideoOptions[0].stVideoEncodeOptionsUnit[0].szResolutionAvailable,
                        resolutions.c_str(), resolutions.size());
            options.uiStreamNum = static_cast<uint32_t>(text.size());
            options.stVideoOptions[0].uiVideoOptionsNum = 7;
            BP::CreateVideoEncodeAbilitiesXml(answer, options);
            break;
        }
        case 13: {
            PU_OSD_CONF_STRU conf{};
            if (BP::parseOsdTimeParamFromXML(xml, conf) == 0 && BP::parseOsdNameParamFromXML(xml, conf) == 0) {
                BP::BuildOsdParamXml(answer, conf);
            }
            break;
        }
        case 14: {
            PU_OSD_CONF_STRU conf{};
            if (BP::parseOsdNameParamFromExDomainXML(xml, conf) == 0) BP::BuildOsdParamExDomainXml(answer, conf);
            break;
        }
        default: {
            uint32_t value = 0;
            (void)BP::ParseUnsignedText(text.c_str(), value);
            break;
        }
    }
    unsigned int length = 0;
    (void)answer.GetXMLStream(length);
    return 0;
}
