#include "RtspPlayMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Play(const std::string& headers) {
    return "PLAY rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq: 4\r\nSession: 9\r\n" + headers + "\r\n";
}

TEST(RtspPlayMessageTest, DecodesRanges) {
    const uint32_t y2020 = 1577836800;  // 2020-01-01 00:00:00 UTC
    struct Case {
        const char* name;
        std::string headers;
        int result;
        uint32_t kind, begin, end;
    };
    const std::vector<Case> cases = {
        {"npt from 0", "Range: npt=0-\r\n", RET_OK, RANGE_TYPE_NPT, 0, MEDIA_RANGE_END},
        {"npt now", "Range: npt=now-\r\n", RET_OK, RANGE_TYPE_NPT, MEDIA_RANGE_NOW, MEDIA_RANGE_END},
        {"npt beginning-30", "Range: npt=beginning-30\r\n", RET_OK, RANGE_TYPE_NPT, 0, 30},
        {"npt fractions dropped", "Range: npt=10.5-20.7\r\n", RET_OK, RANGE_TYPE_NPT, 10, 20},
        {"npt leading minus", "Range: npt=-20\r\n", RET_FAIL, 0, 0, 0},
        {"clock range", "Range: clock=20200101T000000Z-20200101T010000Z\r\n", RET_OK, RANGE_TYPE_UTC, y2020,
         y2020 + 3600},
        {"clock open end", "Range: clock=20200101T000000Z-\r\n", RET_OK, RANGE_TYPE_UTC, y2020, 0},
        {"clock without dash", "Range: clock=20200101T000000Z\r\n", RET_FAIL, 0, 0, 0},
        {"smpte", "Range: smpte=0:10:00-\r\n", RET_FAIL, 0, 0, 0},
        {"reverse without range", "Scale: -2\r\n", RET_OK, RANGE_TYPE_UTC, MEDIA_RANGE_NOW, MEDIA_RANGE_REVERSE},
        {"slow reverse keeps default", "Scale: -0.5\r\n", RET_OK, RANGE_TYPE_UTC, MEDIA_RANGE_NOW, MEDIA_RANGE_END},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRtspPlayMessage msg;
        const std::string text = Play(c.headers);
        ASSERT_EQ(c.result, msg.decodeMessage(text.data(), static_cast<uint32_t>(text.size())));
        if (c.result != RET_OK) {
            continue;
        }
        MEDIA_RANGE_S_EX r;
        msg.getRange(r);
        EXPECT_EQ(c.kind, r.enRangeType);
        EXPECT_EQ(c.begin, r.MediaBeginOffset);
        EXPECT_EQ(c.end, r.MediaEndOffset);
        EXPECT_EQ("9", msg.getSession());
    }
    CRtspPlayMessage rate;
    const std::string text = Play("Scale: 0.5\r\nSpeed: 2\r\n");
    ASSERT_EQ(RET_OK, rate.decodeMessage(text.data(), static_cast<uint32_t>(text.size())));
    EXPECT_DOUBLE_EQ(0.5, rate.getScale());
    EXPECT_DOUBLE_EQ(2, rate.getSpeed());
    EXPECT_FALSE(rate.hasRange());
}

TEST(RtspPlayMessageTest, EncodesRequestsAndResponses) {
    CRtspPlayMessage req;
    req.setRtspUrl("rtsp://1.2.3.4/a");
    req.setCSeq(2);
    std::string text;
    ASSERT_EQ(RET_OK, req.encodeMessage(text));
    EXPECT_EQ("PLAY rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq: 2\r\nUser-Agent: " MU_RTSP_PRODUCT_TEXT "\r\n\r\n", text);

    MEDIA_RANGE_S_EX npt = {MEDIA_RANGE_NOW, MEDIA_RANGE_END, RANGE_TYPE_NPT};
    req.setRange(npt);
    req.setScale(-2);
    req.setSpeed(0.5);
    text.clear();
    ASSERT_EQ(RET_OK, req.encodeMessage(text));
    EXPECT_NE(std::string::npos, text.find("Scale: -2\r\nSpeed: 0.5\r\nRange: npt=0-\r\n\r\n")) << text;

    CRtspPlayMessage utc;
    MEDIA_RANGE_S_EX clock = {1577836800, MEDIA_RANGE_END, RANGE_TYPE_UTC};
    utc.setRange(clock);
    utc.setRtspUrl("rtsp://1.2.3.4/a");
    text.clear();
    ASSERT_EQ(RET_OK, utc.encodeMessage(text));
    EXPECT_NE(std::string::npos, text.find("Range: clock=20200101T000000Z-\r\n\r\n")) << text;

    // What we write reads back the same.
    CRtspPlayMessage back;
    ASSERT_EQ(RET_OK, back.decodeMessage(text.data(), static_cast<uint32_t>(text.size())));
    MEDIA_RANGE_S_EX r;
    back.getRange(r);
    EXPECT_EQ(1577836800u, r.MediaBeginOffset);

    CRtspPlayMessage resp;
    resp.setMsgType(1);
    resp.setStatusCode(RTSP_SUCCESS_OK);
    resp.setScale(2);
    text.clear();
    ASSERT_EQ(RET_OK, resp.encodeMessage(text));
    EXPECT_EQ(std::string::npos, text.find("RTP-Info")) << "empty RTP-Info is not written";
    EXPECT_EQ(std::string::npos, text.find("Scale")) << "a response carries no Scale";
    resp.setRtpInfo("url=rtsp://1.2.3.4/a/track1;seq=1");
    text.clear();
    ASSERT_EQ(RET_OK, resp.encodeMessage(text));
    EXPECT_NE(std::string::npos, text.find("RTP-Info: url=rtsp://1.2.3.4/a/track1;seq=1\r\n\r\n"));
}

TEST(RtspPlayMessageTest, TokensNeverReachTheLogText) {
    const std::string secret = "Token=0123456789abcdef0123456789abcdef0123456789abcdefXYZ";
    const std::string masked =
        CRtspPlayMessage::maskToken("PLAY rtsp://h/a?" + secret + " RTSP/1.0\r\nX-Token: " + secret + "\r\n");
    EXPECT_EQ(std::string::npos, masked.find("0123456789abcdef")) << masked;
    EXPECT_NE(std::string::npos, masked.find("*****"));
}

}  // namespace
