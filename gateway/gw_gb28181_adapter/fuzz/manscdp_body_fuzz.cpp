// Fuzz target: the MANSCDP body readers of the adapter (keep-alive, device
// information, catalog with the channel tables built from it, alarm and its
// platform code, mobile position, record list), and the GB 35114
// capability text of a REGISTER.
#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "vuz_t28181_dev.h"
#include "vuz_t28181_gb35114.h"
#include "vuz_t28181_record_session.h"
#include "vuz_t28181_sdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CT28181SDK* sdk = new CT28181SDK();
    static uint16_t port = 5060;
    // A fresh device per input: what one input leaves behind never hides in the next.
    CT28181Dev device("127.0.0.1", port, "", "", "", "34020000001320000001", "MAIN");
    CT28181Dev* dev = &device;
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::string id;
    sdk->parseKeepaliveInfo(body, id);
    VUZ_DEVICE_ABILITY_INFO ability;
    sdk->parseDeviceInfo(body, id, ability);
    sdk->ParseSipCatalogAndSendXml(body, dev, size % 2 == 0);
    // The channel tables rebuilt from whatever the catalog left behind.
    VUZ_DEVICE_ABILITY_INFO tables;
    dev->GetDeviceAbility(tables);
    T28181_ALARM_STRU alarm;
    if (sdk->ParseSipAlarmXml(body, &alarm, id) == 0) {
        std::string code = alarm.DeviceID;
        dev->getPlatformAlarmCode(alarm.DeviceID, code);
    }
    _VUZ_PU_MOBILE_POS_INFO_STRU pos;
    sdk->parseMobilePos(body, "x", pos);
    // A device's GB 35114 capability text against the platform's.
    std::string agreed;
    checkWithCapability("A:SM1,SM4;H:SM3;S:SM2;SI:SM2_SM3", body, agreed);
    RecordSession session("cam", "1");
    int sum = 0;
    std::list<_GET_PU_RECORD_DATA_LIST> items;
    session.ParseSipRecordListXml(body, sum, items);
    return 0;
}
