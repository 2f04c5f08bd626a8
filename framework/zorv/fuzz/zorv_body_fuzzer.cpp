// Tagged body decoders (generic, XML, JSON) over arbitrary bytes; the first byte picks the class.
#include <cstdint>
#include <cstring>
#include <memory>

#include <ace/Message_Block.h>

#include "zorv_json_msg.h"
#include "zorv_msg_body.h"
#include "zorv_xml_msg.h"

namespace {

template <typename Msg, typename GetV, typename GetL>
void Check(const char* buf, int len, GetV getValue, GetL getLength) {
    Msg msg;
    uint32_t ret = msg.decodeStream(buf, len);
    if (ret != 0 && ret != 1000 && ret != 1002 && ret != 999) {
        __builtin_trap();
    }
    if (ret != 0) {
        return;
    }
    uint32_t n = getLength(msg);
    const char* v = getValue(msg);
    if (v != nullptr && (n > static_cast<uint32_t>(len) - 122 || v[n] != '\0')) {
        __builtin_trap();
    }
    ACE_Message_Block mb;
    if (msg.encode(&mb) != 0 || mb.length() != 122 + (v != nullptr ? n : 0)) {
        __builtin_trap();
    }
    Msg again;
    if (again.decode(&mb) != 0 || getLength(again) != (v != nullptr ? n : 0)) {
        __builtin_trap();
    }
    if (v != nullptr && std::memcmp(getValue(again), v, n) != 0) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const char* buf = reinterpret_cast<const char*>(data + 1);
    int len = static_cast<int>(size - 1 > 0x7fffffff ? 0x7fffffff : size - 1);
    switch (data[0] % 3) {
        case 0:
            Check<BP::CZorvXMLMsg>(
                buf, len, [](BP::CZorvXMLMsg& m) { return m.GetXML(); },
                [](BP::CZorvXMLMsg& m) { return m.GetXMLLength(); });
            break;
        case 1:
            Check<BP::CZorvJsonMsg>(
                buf, len, [](BP::CZorvJsonMsg& m) { return m.GetJson(); },
                [](BP::CZorvJsonMsg& m) { return m.GetJsonLength(); });
            break;
        default:
            Check<BP::CZorvMsgBody>(
                buf, len, [](BP::CZorvMsgBody& m) { return m.GetValue(); },
                [](BP::CZorvMsgBody& m) { return m.GetValueLength(); });
            break;
    }
    return 0;
}
