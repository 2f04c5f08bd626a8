// Header decoder and raw peeks over arbitrary bytes; a decoded header re-encodes to the same fields.
#include <cstdint>
#include <cstring>

#include <ace/Message_Block.h>

#include "zorv_msg_header.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* buf = reinterpret_cast<const char*>(data);
    int len = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
    uint16_t type = 0;
    uint32_t v = 0;
    char trans[64];
    bool ok = BP::CZorvMsgBase::DecodeMsgType(buf, len, &type);
    ok = BP::CZorvMsgBase::DecodeTraceID(buf, len, &v) && ok;
    ok = BP::CZorvMsgBase::DecodeRspCode(buf, len, &v) && ok;
    ok = BP::CZorvMsgBase::DecodePacketLength(buf, len, &v) && ok;
    ok = BP::CZorvMsgBase::DecodeTransactionNo(buf, len, trans) && ok;

    BP::CZorvMsgBase msg;
    uint32_t ret = msg.decodeStream(buf, len);
    if ((ret == 0) != (size >= 116) || ok != (size >= 116)) {
        __builtin_trap();
    }
    if (ret != 0) {
        return 0;
    }
    if (msg.GetHeader().usiMsgType != type || std::memcmp(msg.GetHeader().szTransactionNo, trans, 64) != 0) {
        __builtin_trap();
    }
    ACE_Message_Block mb;
    if (msg.encode(&mb) != 0 || mb.length() != 116) {
        __builtin_trap();
    }
    // Everything but the packet length (set to 116 by encode) comes back unchanged.
    if (std::memcmp(mb.base(), buf, 112) != 0) {
        __builtin_trap();
    }
    return 0;
}
