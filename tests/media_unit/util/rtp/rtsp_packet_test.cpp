#include "RtspPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

int Parse(CRtspPacket& pkt, const std::string& text) {
    return pkt.parse(text.data(), static_cast<uint32_t>(text.size()));
}

TEST(RtspPacketTest, CheckRtspFramesMessages) {
    struct Case {
        const char* name;
        std::string buffer;
        int result;
        uint32_t msgLen;
    };
    const std::string play = "PLAY rtsp://10.1.1.1/x RTSP/1.0\r\nCSeq: 3\r\n\r\n";
    const std::vector<Case> cases = {
        {"whole request", play, 0, 44},
        {"request followed by more bytes", play + "OPTIONS", 0, 44},
        {"no blank line yet", "RECORD rtsp://a/b RTSP/1.0\r\n" + std::string(72, 'a'), 0, 0},
        {"no blank line in 2048 bytes", "RECORD " + std::string(2041, 'a'), -2, 0},
        {"not RTSP", "GET / HTTP/1.1\r\n\r\n", -1, 0},
        {"body counted", "RTSP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", 0, 49},
        {"body with blanks before the number", "RTSP/1.0 200 OK\r\nContent-Length:    3\r\n\r\nabc", 0, 44},
        {"a later message's length is not ours", play + "ANNOUNCE x RTSP/1.0\r\nContent-Length: 9\r\n\r\n", 0, 44},
        {"length past 32 bits", "RTSP/1.0 200 OK\r\nContent-Length: 4294967295\r\n\r\n", -3, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> buf(c.buffer.begin(), c.buffer.end());
        uint32_t len = 77;
        EXPECT_EQ(c.result, CRtspPacket::checkRtsp(buf.data(), static_cast<uint32_t>(buf.size()), len));
        EXPECT_EQ(c.msgLen, len);
    }
    std::string lower = "RTSP/1.0 200 OK\r\nContent-length: 10\r\n\r\n0123456789";
    uint32_t len = 0;
    ASSERT_EQ(0, CRtspPacket::checkRtsp(&lower[0], static_cast<uint32_t>(lower.size()), len));
    EXPECT_EQ(49u, len);
    EXPECT_NE(std::string::npos, lower.find("Content-Length: 10")) << "rewritten in the buffer";
}

TEST(RtspPacketTest, ParsesStartLineAndHeaders) {
    CRtspPacket pkt;
    ASSERT_EQ(0, Parse(pkt,
                       "RECORD rtsp://10.0.0.1:8554/abc.sdp RTSP/1.0\r\n"
                       "CSeq: 010\r\n"
                       "session: 77;timeout=60\r\n"
                       "X-Unknown: whatever\r\n"
                       "Range: npt=100-200\r\n"
                       "Speed: 2.5\r\n"
                       "Scale: -1\r\n"
                       "RTP-Info: url=rtsp://a/b;seq=5\r\n"
                       "x-NAT-Info: type=RTCP;local_addr=192.168.1.5;local_port=6000\r\n"
                       "X-PLAYINFO: BOS EOS\r\n"
                       "\r\n"));
    EXPECT_EQ(static_cast<uint32_t>(RtspRecordMethod), pkt.getMethodIndex());
    EXPECT_FALSE(pkt.isResponse());
    EXPECT_EQ("rtsp://10.0.0.1:8554/abc.sdp", pkt.getRtspUrl());
    EXPECT_EQ(8u, pkt.getCseq()) << "leading 0 reads as octal";
    EXPECT_EQ("77;timeout=60", pkt.getSessionID());
    EXPECT_DOUBLE_EQ(2.5, pkt.getSpeed());
    EXPECT_DOUBLE_EQ(-1, pkt.getScale());
    EXPECT_EQ("url=rtsp://a/b;seq=5", pkt.getRtpInfo());
    EXPECT_EQ(RTSP_XPLAYINFO_TYPE_EOS, pkt.getXPlayInfoType());
    ASSERT_TRUE(pkt.hasNetInfo());
    RTSP_NAT_INFO nat;
    pkt.getNatInfo(nat);
    EXPECT_EQ(RTSP_NAT_TYPE_RTCP, nat.NatType);
    EXPECT_EQ(0xC0A80105u, nat.LocalIp);
    EXPECT_EQ(6000, nat.LocalPort);
    uint32_t type = 9, start = 9, stop = 9;
    EXPECT_EQ(0, pkt.getRangeTime(type, start, stop));
    EXPECT_EQ(static_cast<uint32_t>(RELATIVE_TIME), type);
    EXPECT_EQ(100u, start);
    EXPECT_EQ(200u, stop);
    RTSP_URL_INFO url;
    ASSERT_EQ(0, pkt.parseRtspUrl(pkt.getRtspUrl(), url));
    EXPECT_EQ(0x0A000001u, url.Ip);
    EXPECT_EQ(8554, url.Port);
    EXPECT_EQ("abc", url.ContentId);
}

TEST(RtspPacketTest, ResponsesAndStatusIndex) {
    struct Case {
        const char* line;
        uint32_t status;
    };
    const std::vector<Case> cases = {{"RTSP/1.0 200 OK", 0},
                                     {"RTSP/1.0 404 Not Found", 4},
                                     {"RTSP/1.0 201 Created", 7},
                                     {"RTSP/1.0 500 Internal", 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CRtspPacket pkt;
        ASSERT_EQ(0, Parse(pkt, std::string(c.line) + "\r\nCSeq: 0x10\r\n\r\n"));
        EXPECT_TRUE(pkt.isResponse());
        EXPECT_EQ(c.status, pkt.getRtspStatusCode());
        EXPECT_EQ(16u, pkt.getCseq());
    }
}

TEST(RtspPacketTest, RejectsMalformedRequests) {
    const std::string url512 = "rtsp://1.2.3.4/" + std::string(512 - 15, 'u');
    const std::string url513 = url512 + "u";
    struct Case {
        const char* name;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"unknown method", "GET / RTSP/1.0\r\n\r\n"},
        {"no version", "PLAY rtsp://1.2.3.4/a\r\n\r\n"},
        {"start line without line end", "PLAY rtsp://1.2.3.4/a RTSP/1.0"},
        {"header without line end", "PLAY rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq: 1"},
        {"URL of 513 characters", "PLAY " + url513 + " RTSP/1.0\r\n\r\n"},
        {"CSeq without colon", "PLAY rtsp://1.2.3.4/a RTSP/1.0\r\nCSeq 1\r\n\r\n"},
        {"empty RTP-Info", "PLAY rtsp://1.2.3.4/a RTSP/1.0\r\nRTP-Info:   \r\n\r\n"},
        {"empty x-NAT-Info", "RECORD rtsp://1.2.3.4/a RTSP/1.0\r\nx-NAT-Info:\r\n\r\n"},
        {"NAT port 0", "RECORD rtsp://1.2.3.4/a RTSP/1.0\r\nx-NAT-Info: type=RTP;local_port=0\r\n\r\n"},
        {"NAT address 0", "RECORD rtsp://1.2.3.4/a RTSP/1.0\r\nx-NAT-Info: type=RTP;local_addr=0.0.0.0\r\n\r\n"},
        {"NAT unknown type", "RECORD rtsp://1.2.3.4/a RTSP/1.0\r\nx-NAT-Info: type=SCTP\r\n\r\n"},
        {"NAT unknown key", "RECORD rtsp://1.2.3.4/a RTSP/1.0\r\nx-NAT-Info: type=RTP;mtu=5\r\n\r\n"},
        {"NAT item without =", "RECORD rtsp://1.2.3.4/a RTSP/1.0\r\nx-NAT-Info: type=RTP;junk\r\n\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRtspPacket pkt;
        EXPECT_EQ(-1, Parse(pkt, c.text));
    }
    CRtspPacket longUrl;
    ASSERT_EQ(0, Parse(longUrl, "PLAY " + url512 + " RTSP/1.0\r\n\r\n"));
    EXPECT_EQ(url512.substr(0, 511), longUrl.getRtspUrl());
    CRtspPacket none;
    EXPECT_EQ(-1, none.parse(nullptr, 10));
}

TEST(RtspPacketTest, UrlRangeAndPlayInfoReaders) {
    CRtspPacket pkt;
    struct UrlCase {
        const char* url;
        int result;
        uint16_t port;
        const char* content;
    };
    const std::vector<UrlCase> urls = {
        {"rtsp://10.0.0.1:8554/abc.sdp", 0, 8554, "abc"},
        {"rtsp://10.0.0.1/live/main", 0, 554, "live/main"},
        {"rtsp://10.0.0.1", -1, 0, ""},
        {"rtsp://0.0.0.0/a", -1, 0, ""},
        {"rtsp://10.0.0.1:0/a", -1, 0, ""},
        {"http://10.0.0.1/a", -1, 0, ""},
        {"rtsp://10.0.0.1/0123456789012345678901234567890123.sdp", -1, 0, ""},
    };
    for (const auto& c : urls) {
        SCOPED_TRACE(c.url);
        RTSP_URL_INFO info;
        ASSERT_EQ(c.result, pkt.parseRtspUrl(c.url, info));
        if (c.result == 0) {
            EXPECT_EQ(c.port, info.Port);
            EXPECT_EQ(c.content, info.ContentId);
        }
    }

    struct RangeCase {
        const char* range;
        int result;
        uint32_t type;
        uint32_t start;
        uint32_t stop;
    };
    const std::vector<RangeCase> ranges = {
        {"npt=100-200", 0, 1, 100, 200}, {"npt=now-", 0, 1, 0, 0}, {"npt=5", -1, 0, 0, 0}, {"smpte=1-2", -1, 0, 0, 0}};
    for (const auto& c : ranges) {
        SCOPED_TRACE(c.range);
        CRtspPacket r;
        ASSERT_EQ(0, Parse(r, std::string("PLAY rtsp://1.2.3.4/a RTSP/1.0\r\nRange: ") + c.range + "\r\n\r\n"));
        uint32_t type = 0, start = 0, stop = 0;
        ASSERT_EQ(c.result, r.getRangeTime(type, start, stop));
        if (c.result == 0) {
            EXPECT_EQ(c.type, type);
            EXPECT_EQ(c.start, start);
            EXPECT_EQ(c.stop, stop);
        }
    }
    // A clock range written by setRangeTime reads back as the same seconds.
    const uint32_t from = 1700000000, to = 1700003600;
    CRtspPacket gen;
    gen.setRangeTime(ABSOLUTE_TIME, from, to);
    std::string text;
    gen.setMethodIndex(RtspPlayMethod);
    gen.setRtspUrl("rtsp://1.2.3.4/a");
    ASSERT_EQ(0, gen.generateRtspReq(text));
    CRtspPacket back;
    ASSERT_EQ(0, Parse(back, text));
    uint32_t type = 9, start = 0, stop = 0;
    ASSERT_EQ(0, back.getRangeTime(type, start, stop));
    EXPECT_EQ(0u, type);
    struct tm probe;
    time_t t = from;
    localtime_r(&t, &probe);
    const uint32_t dstShift = probe.tm_isdst > 0 ? 3600 : 0;  // read back as standard time
    EXPECT_EQ(from + dstShift, start);
    EXPECT_EQ(to + dstShift, stop);
    CRtspPacket empty;
    EXPECT_EQ(1, empty.getRangeTime(type, start, stop));
    EXPECT_EQ(RTSP_XPLAYINFO_INVALID_TYPE, empty.getXPlayInfoType());
    empty.setXPlayInfo("CLOSE EOS");
    EXPECT_EQ(RTSP_XPLAYINFO_TYPE_CLOSE, empty.getXPlayInfoType());
    empty.setXPlayInfo("BOS");
    EXPECT_EQ(RTSP_XPLAYINFO_TYPE_BOS, empty.getXPlayInfoType());
    empty.setXPlayInfo("none");
    EXPECT_EQ(RTSP_XPLAYINFO_INVALID_TYPE, empty.getXPlayInfoType());
}

const std::string kAgent = "User-Agent:" MU_RTSP_AGENT_TEXT MU_VERSION_DESIGNATION "\r\n";

TEST(RtspPacketTest, GeneratesExactText) {
    CRtspPacket fresh;
    fresh.setRtspStatusCode(RtspStatus_200);
    fresh.setCseq(7);
    std::string text = "stale";
    ASSERT_EQ(0, fresh.generateRtspResp(text));
    EXPECT_EQ("RTSP/1.0 200 OK\r\nSession:\r\nCSeq:7\r\n" + kAgent + "\r\n", text);

    CRtspPacket unknown;
    EXPECT_EQ(-1, unknown.generateRtspResp(text)) << "status index 7 has no text";
    EXPECT_EQ(-1, unknown.generateRtspRecordResp(text));
    EXPECT_EQ(-1, unknown.generateRtspReq(text)) << "method index 12 has no text";

    CRtspPacket req;
    req.setMethodIndex(RtspSetParameterMethod);
    req.setRtspUrl("rtsp://1.2.3.4/a");
    req.setSessionID("0123456789012345678901234567890123456789");
    req.setCseq(3);
    req.setRangeTime(RELATIVE_TIME, 30, 90);
    req.setSpeed(2);
    req.setXPlayCtrl("PAUSE");
    req.setXPlayInfo("EOS");
    RTSP_NAT_INFO nat = {RTSP_NAT_TYPE_RTCP, 0x0A000005, 6001, 0, 0};
    req.setNatInfo(nat);
    ASSERT_EQ(0, req.generateRtspReq(text));
    EXPECT_EQ(
        "SET_PARAMETER rtsp://1.2.3.4/a RTSP/1.0\r\n"
        "Session:01234567890123456789012345678901\r\n"
        "CSeq:3\r\n"
        "Range:npt=30-90\r\n" +
            kAgent +
            "Speed:2.000000\r\n"
            "x-NAT-Info:type=RTCP;local_addr=10.0.0.5;local_port=6001;\r\n"
            "X-PLAYCTRL:PAUSE\r\n"
            "X-PLAYINFO:EOS\r\n"
            "\r\n",
        text);
    req.setMethodIndex(RtspPlayMethod);
    ASSERT_EQ(0, req.generateRtspReq(text));
    EXPECT_EQ(std::string::npos, text.find("X-PLAY")) << "only in SET_PARAMETER";
    req.setMethodIndex(RtspResponseMethod);
    ASSERT_EQ(0, req.generateRtspReq(text));
    EXPECT_EQ(0u, text.find("RTSP/1.0 rtsp://1.2.3.4/a RTSP/1.0\r\n"));

    CRtspPacket rec;
    rec.setRtspStatusCode(RtspStatus_404);
    rec.setCseq(4);
    rec.setSessionID("s1");
    rec.setRangeTime(RELATIVE_TIME, 0, 0);
    rec.setRtpInfo("rtsp://a/b", 5, 9);
    ASSERT_EQ(0, rec.generateRtspRecordResp(text));
    EXPECT_EQ(
        "RTSP/1.0 404 Not Found\r\nCSeq: 4\r\nRange: npt=now-\r\nSession: s1\r\n"
        "RTP-Info:rtsp://a/b;seq=5;rtptime=9\r\n\r\n",
        text);

    // Generated text parses back to the same fields.
    CRtspPacket back;
    ASSERT_EQ(0, Parse(back, text));
    EXPECT_EQ(4u, back.getRtspStatusCode());
    EXPECT_EQ("s1", back.getSessionID());
    EXPECT_EQ("rtsp://a/b;seq=5;rtptime=9", back.getRtpInfo());
}

}  // namespace
