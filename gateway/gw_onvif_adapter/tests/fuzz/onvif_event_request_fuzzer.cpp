// Request framing fed in chunks: no crash, and a finished frame lies inside
// the text and within the limits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vuz_onvif_event_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t chunk = 1 + data[0] % 64;
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string source = "Data from[http://127.0.0.2:1\r\n";
    std::string text = source;
    OnvifNotifyFrame frame;
    for (size_t at = 0; at < input.size(); at += chunk) {
        text += input.substr(at, chunk);
        const OnvifFrameResult r = OnvifExamineRequest(text, source.size(), 256, 512, frame);
        if (r == ONVIF_FRAME_DONE) {
            if (!frame.headerDone || frame.contentLen > 512 || frame.bodyStart + frame.contentLen > text.size() ||
                frame.bodyStart - source.size() > 256 + 4) {
                abort();
            }
            break;
        }
        if (r != ONVIF_FRAME_MORE) break;
    }
    return 0;
}
