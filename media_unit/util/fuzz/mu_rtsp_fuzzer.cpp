// Arbitrary bytes as buffered RTSP input of a media port: framing check, then
// the parser on the framed message, the URL, range and NAT readers, and the
// text generators over what was parsed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "RtspPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> buf(data, data + size);
    uint32_t msgLen = 0;
    const char* p = buf.empty() ? nullptr : buf.data();
    int rc = CRtspPacket::checkRtsp(p, static_cast<uint32_t>(size), msgLen);
    if (rc == 0 && msgLen > 0 && msgLen <= size) {
        CRtspPacket pkt;
        if (pkt.parse(p, msgLen) == 0) {
            RTSP_URL_INFO url;
            pkt.parseRtspUrl(pkt.getRtspUrl(), url);
            uint32_t type = 0, start = 0, stop = 0;
            pkt.getRangeTime(type, start, stop);
            (void)pkt.getXPlayInfoType();
            if (pkt.getSessionID().size() > RTSP_SESSION_LENGTH || pkt.getRtspUrl().size() >= RTSP_MAX_URL_LENGTH) {
                abort();
            }
            std::string text;
            pkt.generateRtspResp(text);
            pkt.generateRtspReq(text);
            pkt.generateRtspRecordResp(text);
        }
    }
    CRtspPacket whole;
    whole.parse(p, static_cast<uint32_t>(size));
    return 0;
}
