// Control-unit bodies of the device-management session: the first byte
// chooses the reader, the rest is the XML text. 0: search IP ranges; 1: the
// role answer; 2: an external system's device tree, then its report answer;
// 3: a one-device body of an external system.
#include <cstddef>
#include <cstdint>
#include <string>

#include "DiscoveryDeviceInfo.h"
#include "VuzDeviceManageSession.h"
#include "Xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0] % 4;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    VESK::CXml xml;
    if (!xml.Parse(text.c_str())) return 0;
    xml.GetRootPos();
    if (selector == 0) {
        CDiscoveryDeviceInfo task;
        (void)BP::CDeviceManageSession::ReadSearchIpRanges(xml, &task, "FUZZ");
    } else if (selector == 1) {
        int type = 0;
        std::string floatIp;
        (void)BP::ParseFloatGateWayParamFromXML(xml, type, floatIp);
    } else if (selector == 2) {
        if (xml.FindElemEx("Content/ExternDevList")) {
            EXT_DEVICE_P_MAP levels[3];
            if (BP::CDeviceManageSession::ReadExtDevTree(xml, levels[0], levels[1], levels[2], "two", "one") == 0) {
                EXT_DEVICE_MAP copies[3];
                for (int i = 0; i < 3; ++i) {
                    for (const auto& entry : levels[i]) copies[i][entry.first] = *entry.second;
                    BP::CDeviceManageSession::ClearMap(levels[i]);
                }
                VESK::CXml report;
                BP::CDeviceManageSession::CreateSipassDevListXml(report, "FUZZ", copies[0], copies[1], copies[2]);
            }
        }
    } else {
        CExtDevInfo dev;
        std::string sysCode;
        (void)BP::CDeviceManageSession::ReadExtDevBody(xml, &dev, sysCode);
    }
    return 0;
}
