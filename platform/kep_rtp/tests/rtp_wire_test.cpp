#include "KepRtpWire.h"

#include <gtest/gtest.h>

using namespace kep::rtp;

TEST(RtpWire, HeaderRoundTrip) {
    uint8_t buf[20] = {};
    WriteRtpHeader(buf, 96, true, 0xBEEF, 0x01020304, 0xA1B2C3D4);
    EXPECT_EQ(0x80, buf[0]);
    EXPECT_EQ(0x80 | 96, buf[1]);
    RtpHeader h;
    ASSERT_TRUE(ParseRtpHeader(buf, sizeof(buf), h));
    EXPECT_EQ(96, h.payloadType);
    EXPECT_TRUE(h.marker);
    EXPECT_EQ(0xBEEF, h.sequence);
    EXPECT_EQ(0x01020304u, h.timestamp);
    EXPECT_EQ(0xA1B2C3D4u, h.ssrc);
    EXPECT_EQ(12u, h.payloadOffset);
    EXPECT_EQ(8u, h.payloadLength);
}

TEST(RtpWire, HeaderRefusals) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"short", {0x80, 0x60, 0, 1}},
        {"version 1", {0x40, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"rtcp sr", {0x80, 200, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"csrc past end", {0x81, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"extension past end", {0x90, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}},
        {"padding too long", {0xA0, 0x60, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 9}},
    };
    for (const auto& c : cases) {
        RtpHeader h;
        EXPECT_FALSE(ParseRtpHeader(c.bytes.data(), c.bytes.size(), h)) << c.name;
    }
}

TEST(RtpWire, ExtensionAndPaddingSkipped) {
    std::vector<uint8_t> p = {0xB0, 0x08, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3,  // header, X and P set
                              0x56, 0x54, 0, 1, 9, 9, 9, 9,              // one extension word
                              0x11, 0x22, 0, 2};                         // payload, 2 padding bytes
    RtpHeader h;
    ASSERT_TRUE(ParseRtpHeader(p.data(), p.size(), h));
    EXPECT_EQ(20u, h.payloadOffset);
    EXPECT_EQ(2u, h.payloadLength);
}

TEST(RtpWire, RtcpReportRoundTrip) {
    RtcpSenderInfo si;
    si.ntpSeconds = 1;
    si.ntpFraction = 2;
    si.rtpTimestamp = 3;
    si.packetCount = 4;
    si.octetCount = 5;
    RtcpReportBlock b;
    b.ssrc = 77;
    b.fractionLost = 12;
    b.cumulativeLost = -3;
    b.highestSequence = 70000;
    b.jitter = 9;
    b.lastSr = 10;
    b.delaySinceLastSr = 11;
    std::vector<uint8_t> out;
    AppendRtcpReport(out, 0x1234, &si, {b}, "me@host");
    AppendRtcpBye(out, 0x1234);
    ASSERT_EQ(0u, out.size() % 4);
    RtcpCompound c;
    ASSERT_TRUE(ParseRtcpCompound(out.data(), out.size(), c));
    EXPECT_TRUE(c.hasSr);
    EXPECT_EQ(0x1234u, c.senderSsrc);
    EXPECT_EQ(4u, c.senderInfo.packetCount);
    ASSERT_EQ(1u, c.reports.size());
    EXPECT_EQ(-3, c.reports[0].cumulativeLost);
    EXPECT_EQ(70000u, c.reports[0].highestSequence);
    EXPECT_EQ("me@host", c.cname);
    ASSERT_EQ(1u, c.byeSources.size());

    std::vector<uint8_t> rr;
    AppendRtcpReport(rr, 5, nullptr, {}, "x");
    RtcpCompound c2;
    ASSERT_TRUE(ParseRtcpCompound(rr.data(), rr.size(), c2));
    EXPECT_TRUE(c2.hasRr);
    EXPECT_FALSE(c2.hasSr);
    rr[3] += 10;  // length past the end
    RtcpCompound c3;
    EXPECT_FALSE(ParseRtcpCompound(rr.data(), rr.size(), c3));
}
