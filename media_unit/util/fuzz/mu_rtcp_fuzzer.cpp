// Arbitrary statistics, buffer size and CNAME address into the report
// builder: every report stays inside its buffer and keeps its word length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KepByteOrder.h"
#include "RtcpPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < sizeof(RTCP_RR_PACKET) + 8) {
        return 0;
    }
    RTCP_RR_PACKET rr;
    memcpy(&rr, data, sizeof(rr));
    const uint32_t maxLen = KEP_GetBE16(data + sizeof(rr)) % 256;
    CRtcpPacket builder;
    builder.setLocalSSRC(KEP_GetBE32(data + sizeof(rr) + 2));
    if (data[sizeof(rr) + 6] & 1) {
        builder.setLocalIp(KEP_GetBE32(data + sizeof(rr) + 2));
    }
    // A guard zone behind the buffer must stay untouched.
    std::vector<char> buf(maxLen + 64, 0x77);
    uint32_t written = 0;
    int rc = (data[sizeof(rr) + 7] & 1) ? builder.createReceiverReport(buf.data(), maxLen, written, rr)
                                        : builder.createSenderReport(buf.data(), maxLen, written);
    if (rc == 0) {
        if (written == 0 || written > maxLen || written % 4 != 0) {
            abort();
        }
        // Each packet's length field covers exactly the bytes up to the next one.
        uint32_t at = 0;
        while (at < written) {
            at += (KEP_GetBE16(buf.data() + at + 2) + 1U) * 4U;
        }
        if (at != written) {
            abort();
        }
    } else if (written != 0) {
        abort();
    }
    for (size_t i = maxLen; i < buf.size(); ++i) {
        if (buf[i] != 0x77) {
            abort();
        }
    }
    return 0;
}
