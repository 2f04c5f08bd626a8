// RTP packet view over arbitrary bytes: parse, read every field, and rewrite
// the fields of a copy in place.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "VuzRtpPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CRtpPacket packet;
    const int ret = packet.ParsePacket(reinterpret_cast<const char*>(data), static_cast<unsigned int>(size));
    if (ret == 0) {
        if (packet.GetHeadLen() > size) __builtin_trap();
        (void)packet.GetSeqNum();
        (void)packet.GetTimeStamp();
        (void)packet.GetPayloadType();
        (void)packet.GetMarker();
        (void)packet.GetSSRC();
        std::vector<char> copy(data, data + size);
        CRtpPacket writer;
        if (writer.ParsePacket(copy.data(), static_cast<unsigned int>(copy.size())) == 0) {
            writer.SetSeqNum(1);
            writer.SetMarker(true);
            writer.SetPayloadType(0x7F);
            if (writer.GetPayloadType() != 0x7F || !writer.GetMarker()) __builtin_trap();
        }
    }
    return 0;
}
