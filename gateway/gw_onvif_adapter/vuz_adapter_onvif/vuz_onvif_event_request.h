// Framing of the one HTTP request a camera posts on a notification
// connection: where the header ends, the Content-Length, and the limits on
// both. No I/O; the connection object feeds it what it has collected.
#pragma once

#include <cstddef>
#include <string>

struct OnvifNotifyFrame {
    bool headerDone = false;
    size_t contentLen = 0;  // valid once headerDone
    size_t bodyStart = 0;   // offset of the body in the text, valid once headerDone
};

enum OnvifFrameResult {
    ONVIF_FRAME_MORE = 0,              // wait for more bytes
    ONVIF_FRAME_DONE = 1,              // header and contentLen body bytes are there
    ONVIF_FRAME_HEADER_TOO_LONG = -1,  // header over maxHeader
    ONVIF_FRAME_NO_LENGTH = -2,        // a complete header without "Content-Length:"
    ONVIF_FRAME_BODY_TOO_LONG = -3,    // Content-Length over maxBody
};

// Examines `text` from offset `from` (the request's first byte); `frame`
// carries what was learnt between calls on the growing text.
OnvifFrameResult OnvifExamineRequest(const std::string& text, size_t from, size_t maxHeader, size_t maxBody,
                                     OnvifNotifyFrame& frame);
