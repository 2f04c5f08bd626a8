// SDP parser over arbitrary text, then every lookup the DESCRIBE method makes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "VuzCommonSession.h"
#include "VuzSdp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CCommonSdp* sdp = [] {
        CCommonSdp* p = new CCommonSdp();
        p->Init();
        return p;
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (sdp->InitSdpPack(text.c_str(), static_cast<int>(size)) != 0) return 0;
    if (sdp->ParseSdp() != 0) return 0;
    char out[1024];
    (void)sdp->GetSessionElementA("range", out, sizeof(out));
    for (const std::string& name : *sdp->GetMediaNameList()) {
        CCommonSession session;
        if (sdp->GetMediaElement(name.c_str(), 'm', 128, out)) (void)session.SetMediaType(out);
        (void)sdp->GetMediaElementA(name.c_str(), "control", session.m_szCtrlPath, sizeof(session.m_szCtrlPath));
    }
    return 0;
}
