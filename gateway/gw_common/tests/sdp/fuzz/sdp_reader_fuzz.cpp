// Both SDP readers over arbitrary text, with both settings of the fields that
// steer the o= line; then the writers over whatever the readers stored.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vuz_sip_sdp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    CServiceSDP sdp;
    SdpStreamFields a;
    a.m_nDstTransProtocol = size % 2 == 0 ? 2 : 1;
    sdp.DecodeSDP(text, &a);
    SdpStreamFields b;
    sdp.DecodeT28181TalkSDP(text, &b);
    std::string out;
    sdp.EncodeSDPAt("lens", &a, out, true, 1700000000);
    sdp.EncodeT28181TalkSDPAt(6, "lens", &b, out, true, false, 1700000000);
    return 0;
}
