#include "vuz_onvif_event_request.h"

#include <cstdlib>

namespace {
const char kContentLength[] = "Content-Length:";
}  // namespace

OnvifFrameResult OnvifExamineRequest(const std::string& text, size_t from, size_t maxHeader, size_t maxBody,
                                     OnvifNotifyFrame& frame) {
    if (from > text.size()) return ONVIF_FRAME_MORE;
    if (!frame.headerDone) {
        const size_t end = text.find("\r\n\r\n", from);
        const size_t headerLen = (end == std::string::npos ? text.size() : end) - from;
        if (headerLen > maxHeader) return ONVIF_FRAME_HEADER_TOO_LONG;
        if (end == std::string::npos) return ONVIF_FRAME_MORE;
        const size_t cl = text.find(kContentLength, from);
        if (cl == std::string::npos || cl >= end) return ONVIF_FRAME_NO_LENGTH;
        // strtoul stops at the CR that ends the line; a sign or garbage gives
        // a huge value or 0, both handled by the checks below.
        const unsigned long len = std::strtoul(text.c_str() + cl + sizeof(kContentLength) - 1, nullptr, 10);
        if (len > maxBody) return ONVIF_FRAME_BODY_TOO_LONG;
        frame.headerDone = true;
        frame.contentLen = len;
        frame.bodyStart = end + 4;
    }
    return text.size() - frame.bodyStart >= frame.contentLen ? ONVIF_FRAME_DONE : ONVIF_FRAME_MORE;
}
