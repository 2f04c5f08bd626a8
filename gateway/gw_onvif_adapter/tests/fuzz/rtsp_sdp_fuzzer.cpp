// A camera's DESCRIBE answer through the SDP decoder: no crash, and the
// record keeps its bounds (media count, terminated texts, payload counts).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "RtspSdp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    _stSDP_OUTPUTPARAM out;
    const int rc = CRtspSdp().decodeSdp(text.c_str(), &out);
    if (rc != 0 && rc != 1) abort();
    if (out.unSdpMediaNum > SDP_MAX_MEDIA_NUM) abort();
    if (std::memchr(out.szSessionID, 0, sizeof(out.szSessionID)) == nullptr) abort();
    for (uint32_t i = 0; i < out.unSdpMediaNum; ++i) {
        const _strSDP_MEDIA_INFO& m = out.stSdpMediaInfo[i];
        if (m.unSdpMediaPtLen > sizeof(m.szSdpMediaPt)) abort();
        if (std::memchr(m.szSdpMediaCtrolURL, 0, sizeof(m.szSdpMediaCtrolURL)) == nullptr) abort();
        if (std::memchr(m.szSdpMediaSpropPara, 0, sizeof(m.szSdpMediaSpropPara)) == nullptr) abort();
        if (m.unSdpMediaType > SDP_MEDIA_AUDIO_IN) abort();
    }
    return 0;
}
