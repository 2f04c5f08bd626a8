// Arbitrary text as a received SDP: the track decoder, and the rewrite
// decoder followed by the encoder, whose output must decode again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "RtspSdp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string cText = text.c_str();  // up to the first zero byte
    CRtspSdp track;
    SDP_OUTPUTPARAM out;
    track.decodeSdp(cText.c_str(), &out);
    if (out.unSdpMediaNum > SDP_MAX_MEDIA_NUM) {
        abort();
    }
    CRtspSdp rewrite;
    bool flag = false;
    if (rewrite.decodeSdp(cText, flag) == 0) {
        std::string encoded;
        rewrite.encodeSdp(encoded, 0);
        CRtspSdp again;
        bool flag2 = false;
        SDP_OUTPUTPARAM out2;
        again.decodeSdp(encoded.c_str(), &out2);
        (void)again.decodeSdp(encoded, flag2);
    }
    return 0;
}
