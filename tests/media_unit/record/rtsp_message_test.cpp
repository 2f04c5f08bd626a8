#include "RtspMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int Decode(CRtspMessage& msg, const std::string& text) {
    return msg.decodeMessage(text.data(), static_cast<uint32_t>(text.size()));
}

TEST(RtspMessageTest, DecodesBaseFields) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        const char* url;
        uint32_t cseq;
        const char* session;
    };
    const std::vector<Case> cases = {
        {"request with session", "PAUSE rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq: 12\r\nSession: abc \r\n\r\n", RET_OK,
         "rtsp://1.2.3.4/a", 12, "abc "},
        {"blanks around URL", "PAUSE    rtsp://1.2.3.4/a    RTSP/1.0\r\nCSeq: 3\r\n\r\n", RET_OK, "rtsp://1.2.3.4/a", 3,
         "kept"},
        {"no CSeq", "PAUSE rtsp://1.2.3.4/a RTSP/1.0\r\nSession: 1\r\n\r\n", RET_FAIL, "", 0, "kept"},
        {"CSeq without blank", "PAUSE rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq:4\r\n\r\n", RET_FAIL, "", 0, "kept"},
        {"no version", "PAUSE rtsp://1.2.3.4/a\r\nCSeq: 4\r\n\r\n", RET_FAIL, "", 0, "kept"},
        {"session without line end", "PAUSE rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq: 4\r\nSession: x", RET_FAIL, "", 0,
         "kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRtspPauseMessage msg;
        msg.setSession("kept");
        ASSERT_EQ(c.result, Decode(msg, c.text));
        if (c.result == RET_OK) {
            EXPECT_EQ(c.url, msg.getRtspUrl());
            EXPECT_EQ(c.cseq, msg.getCSeq());
            EXPECT_EQ(c.session, msg.getSession());
        }
    }
    CRtspMessage base;
    EXPECT_EQ(RET_FAIL, base.decodeMessage(nullptr, 4));

    // A response object reads CSeq and Session from a status line without URL.
    CRtspPauseMessage resp;
    resp.setMsgType(1);
    resp.setRtspUrl("rtsp://kept/a");
    ASSERT_EQ(RET_OK, Decode(resp, "RTSP/1.0 200 OK\r\nCSeq: 6\r\nSession: 5\r\n\r\n"));
    EXPECT_EQ(6u, resp.getCSeq());
    EXPECT_EQ("5", resp.getSession());
    EXPECT_EQ("rtsp://kept/a", resp.getRtspUrl());
    CRtspPauseMessage notResp;
    EXPECT_EQ(RET_FAIL, Decode(notResp, "RTSP/1.0 200 OK\r\nCSeq: 6\r\n\r\n")) << "a request needs its URL";
}

TEST(RtspMessageTest, EncodesResponsesAndRequests) {
    CRtspPauseMessage pause;
    pause.setMsgType(1);
    pause.setStatusCode(RTSP_SUCCESS_OK);
    pause.setCSeq(5);
    pause.setSession("s9");
    std::string text = "stale";
    ASSERT_EQ(RET_OK, pause.encodeMessage(text));
    ASSERT_EQ(0u, text.find("RTSP/1.0 200 OK\r\nCSeq: 5\r\nSession: s9\r\nDate: ")) << text;
    const size_t date = text.find("Date: ");
    EXPECT_NE(std::string::npos, text.find(" GMT\r\nServer: " MU_RTSP_PRODUCT_TEXT "\r\n\r\n", date)) << text;
    EXPECT_EQ(text.size() - 4, text.find("\r\n\r\n"));

    pause.setStatusCode(RTSP_CLIENT_CPU_HIGH);
    ASSERT_EQ(RET_OK, pause.encodeMessage(text));
    EXPECT_EQ(0u, text.find("RTSP/1.0 511 Cpu High More Than Ninety\r\n"));
    pause.setStatusCode(RTSP_STATUS_CODES_BUTT);
    EXPECT_EQ(RET_FAIL, pause.encodeMessage(text));

    CRtspPauseMessage req;
    req.setRtspUrl("rtsp://1.2.3.4/a");
    req.setCSeq(2);
    ASSERT_EQ(RET_OK, req.encodeMessage(text));
    EXPECT_EQ("PAUSE rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq: 2\r\nUser-Agent: " MU_RTSP_PRODUCT_TEXT "\r\n\r\n", text);

    CRtspMessage invalid;
    std::string out;
    EXPECT_EQ(RET_FAIL, invalid.encodeMessage(out)) << "no method";

    std::string bare = "unchanged";
    CRtspMessage::encodeCommonResp(RTSP_CLIENT_SESSION_NOTFOUND, 7, "", bare);
    EXPECT_EQ("RTSP/1.0 454 Session Not Found\r\nCSeq: 7\r\n\r\n", bare);
    CRtspMessage::encodeCommonResp(RTSP_SUCCESS_OK, 8, "x", bare);
    EXPECT_EQ("RTSP/1.0 200 OK\r\nCSeq: 8\r\nSession: x\r\n\r\n", bare);
    CRtspMessage::encodeCommonResp(49, 9, "x", bare);
    EXPECT_EQ("RTSP/1.0 200 OK\r\nCSeq: 8\r\nSession: x\r\n\r\n", bare) << "left as it was";
}

TEST(RtspMessageTest, TextHelpers) {
    CRtspMessage m;
    std::string out = "keep";
    EXPECT_EQ(RET_FAIL, m.substrString("abc", "x", "c", out));
    EXPECT_EQ("keep", out);
    EXPECT_EQ(RET_FAIL, m.substrString("abc", nullptr, "c", out));
    EXPECT_EQ(RET_OK, m.substrString("a[b]c[d]", "[", "]", out));
    EXPECT_EQ("b", out);
    std::string blanks = "   ";
    m.trimString(blanks);
    EXPECT_EQ("", blanks);
    std::string tabs = "\t x \t";
    m.trimString(tabs);
    EXPECT_EQ("\t x \t", tabs);
    EXPECT_FALSE(m.rtspHeadIsSet("abc", nullptr));
    EXPECT_TRUE(m.rtspHeadIsSet("CSeq: 1", "CSeq: "));
}

}  // namespace
