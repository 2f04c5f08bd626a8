// Register message decoder over arbitrary bytes; a decoded message re-encodes and decodes the same.
#include <cstdint>
#include <cstring>

#include <ace/Message_Block.h>

#include "zorv_register_msg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* buf = reinterpret_cast<const char*>(data);
    int len = size > 0x7fffffff ? 0x7fffffff : static_cast<int>(size);
    BP::CZorvRegisterMsg msg;
    uint32_t ret = msg.decodeStream(buf, len);
    if ((ret == 0) != (size >= 156) || (ret != 0 && ret != 1000)) {
        __builtin_trap();
    }
    if (ret != 0) {
        return 0;
    }
    if (std::strlen(msg.GetDeviceCode()) > 40 || msg.GetDigestLength() > 256) {
        __builtin_trap();
    }
    ACE_Message_Block mb;
    if (msg.encode(&mb) != 0 || mb.length() != 156 + msg.GetDigestLength()) {
        __builtin_trap();
    }
    BP::CZorvRegisterMsg again;
    if (again.decode(&mb) != 0 || std::strcmp(again.GetDeviceCode(), msg.GetDeviceCode()) != 0 ||
        again.GetDigestLength() != msg.GetDigestLength() ||
        std::memcmp(again.GetDigest(), msg.GetDigest(), msg.GetDigestLength()) != 0) {
        __builtin_trap();
    }
    return 0;
}
