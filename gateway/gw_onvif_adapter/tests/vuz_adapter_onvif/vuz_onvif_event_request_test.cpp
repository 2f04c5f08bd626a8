// Request framing on the notification port: complete requests, the limits on
// header and body, and the same answer whether the bytes come at once or one
// by one.
#include <string>

#include <gtest/gtest.h>

#include "vuz_onvif_event_request.h"

namespace {

const std::string kSource = "Data from[http://127.0.0.2:5000\r\n";

std::string Post(const std::string& headers, const std::string& body) {
    return "POST /onvif_notify_server/ HTTP/1.1\r\nHost: x\r\n" + headers + "\r\n" + body;
}

TEST(OnvifEventRequest, FramingTable) {
    const struct {
        const char* name;
        std::string request;
        int result;
        size_t contentLen;
    } cases[] = {
        {"complete", Post("Content-Length: 5\r\n", "<a/>x"), ONVIF_FRAME_DONE, 5},
        {"body still coming", Post("Content-Length: 10\r\n", "<a/>x"), ONVIF_FRAME_MORE, 10},
        {"extra bytes after the body", Post("Content-Length: 2\r\n", "abcdef"), ONVIF_FRAME_DONE, 2},
        {"zero length", Post("Content-Length: 0\r\n", ""), ONVIF_FRAME_DONE, 0},
        {"not a number counts as zero", Post("Content-Length: x\r\n", ""), ONVIF_FRAME_DONE, 0},
        {"header not finished", "POST / HTTP/1.1\r\nContent-Length: 5\r\n", ONVIF_FRAME_MORE, 0},
        {"no length", Post("Transfer-Encoding: chunked\r\n", "5\r\nabcde\r\n0\r\n\r\n"), ONVIF_FRAME_NO_LENGTH, 0},
        {"length only in the body", Post("", "Content-Length: 3\r\n"), ONVIF_FRAME_NO_LENGTH, 0},
        {"lower-case name is not the header", Post("content-length: 3\r\n", "abc"), ONVIF_FRAME_NO_LENGTH, 0},
        {"body over the limit", Post("Content-Length: 1001\r\n", ""), ONVIF_FRAME_BODY_TOO_LONG, 0},
        {"negative length", Post("Content-Length: -1\r\n", ""), ONVIF_FRAME_BODY_TOO_LONG, 0},
        {"header over the limit", Post("X-Pad: " + std::string(600, 'p') + "\r\nContent-Length: 1\r\n", "a"),
         ONVIF_FRAME_HEADER_TOO_LONG, 0},
        {"unfinished header over the limit", "POST / HTTP/1.1\r\nX: " + std::string(600, 'p'),
         ONVIF_FRAME_HEADER_TOO_LONG, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = kSource + c.request;
        OnvifNotifyFrame whole;
        EXPECT_EQ(c.result, OnvifExamineRequest(text, kSource.size(), 512, 1000, whole));
        if (c.result == ONVIF_FRAME_DONE || (c.result == ONVIF_FRAME_MORE && whole.headerDone)) {
            EXPECT_EQ(c.contentLen, whole.contentLen);
            EXPECT_EQ(text.find("\r\n\r\n", kSource.size()) + 4, whole.bodyStart);
        }
        // Byte by byte: the first final answer is the same.
        OnvifNotifyFrame grown;
        std::string partial = kSource;
        int result = ONVIF_FRAME_MORE;
        for (size_t i = kSource.size(); i < text.size() && result == ONVIF_FRAME_MORE; ++i) {
            partial += text[i];
            result = OnvifExamineRequest(partial, kSource.size(), 512, 1000, grown);
        }
        EXPECT_EQ(c.result, result);
    }
}

}  // namespace
