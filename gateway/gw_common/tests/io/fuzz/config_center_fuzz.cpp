// Reads arbitrary bodies into every configuration-centre and port record.
#include <cstddef>
#include <cstdint>

#include "VuzConfigCenter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Json::Value json;
    if (!VuzConfigCenterParse(reinterpret_cast<const char*>(data), size, json)) {
        return 0;
    }
    CONFIG_MANAGER_DATA_JSON item;
    CONFIG_35114_MODIFY_INFO info;
    PLUGIN_APPLY_PORT_REQ_DATA req;
    PLUGIN_APPLY_PORT_RSP_DATA rsp;
    PLUGIN_SEND_PORT_DATA used;
    VuzConfigCenterFromJson(json, item);
    VuzConfigCenterFromJson(json, info);
    VuzConfigCenterFromJson(json, req);
    VuzConfigCenterFromJson(json, rsp);
    VuzConfigCenterFromJson(json, used);
    (void)VuzConfigCenterWrite(VuzConfigCenterToJson(rsp));
    (void)VuzConfigCenterWrite(VuzConfigCenterToJson(used));
    (void)VuzConfigCenterWrite(VuzConfigCenterToJson(info));
    return 0;
}
