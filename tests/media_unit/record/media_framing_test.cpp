// Decoding what arrives on a media socket: the RTP header record and the
// framing of TCP media byte streams.
#include "MediaFraming.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Interleaved(uint8_t channel, const std::string& payload) {
    std::string s = "$";
    s += static_cast<char>(channel);
    s += static_cast<char>(payload.size() >> 8);
    s += static_cast<char>(payload.size() & 0xFF);
    return s + payload;
}

std::string Prefixed(const std::string& payload) {
    std::string s;
    s += static_cast<char>(payload.size() >> 8);
    s += static_cast<char>(payload.size() & 0xFF);
    return s + payload;
}

struct CutCase {
    const char* name;
    std::string data;
    TcpFramingRule rule;
    int result;
    unsigned kind;
    uint32_t offset;
    uint32_t size;
};

TEST(TcpFramingTest, FramesOfEveryKind) {
    const std::string rtp(20, '\x80');
    const std::string options = "OPTIONS rtsp://x RTSP/1.0\r\nCSeq: 2\r\n\r\n";
    const std::string withBody = "SET_PARAMETER rtsp://x RTSP/1.0\r\nContent-Length: 4\r\n\r\nabcd";
    const CutCase cases[] = {
        {"interleaved video", Interleaved(0, rtp), {false, false}, TCP_FRAME_COMPLETE, INNER_MSG_RTP, 4, 20},
        {"interleaved audio", Interleaved(2, rtp), {false, false}, TCP_FRAME_COMPLETE, INNER_MSG_RTP, 4, 20},
        {"interleaved rtcp", Interleaved(1, rtp), {false, false}, TCP_FRAME_COMPLETE, INNER_MSG_RTCP, 4, 20},
        {"interleaved cut",
         Interleaved(0, rtp).substr(0, 10),
         {false, false},
         TCP_FRAME_INCOMPLETE,
         INNER_MSG_RTP,
         4,
         20},
        {"header cut", "$", {false, false}, TCP_FRAME_INCOMPLETE, INNER_MSG_RTP, 0, 0},
        {"cross-domain prefix", Prefixed(rtp), {true, false}, TCP_FRAME_COMPLETE, INNER_MSG_RTP, 2, 20},
        {"gb rtp", Prefixed(rtp), {false, true}, TCP_FRAME_COMPLETE, INNER_MSG_RTP, 2, 20},
        {"gb rtcp",
         Prefixed(std::string("\x80\xC8", 2) + std::string(26, '\0')),
         {false, true},
         TCP_FRAME_COMPLETE,
         INNER_MSG_RTCP,
         2,
         28},
        {"rtsp", options, {false, false}, TCP_FRAME_COMPLETE, INNER_MSG_RTSP, 0, static_cast<uint32_t>(options.size())},
        {"rtsp with body",
         withBody,
         {false, false},
         TCP_FRAME_COMPLETE,
         INNER_MSG_RTSP,
         0,
         static_cast<uint32_t>(withBody.size())},
        {"rtsp body cut",
         withBody.substr(0, withBody.size() - 1),
         {false, false},
         TCP_FRAME_INCOMPLETE,
         INNER_MSG_RTP,
         0,
         0},
        {"rtsp head cut", options.substr(0, 12), {false, false}, TCP_FRAME_INCOMPLETE, INNER_MSG_RTP, 0, 0},
        {"garbage", std::string("\x01\x02\x03", 3), {false, false}, TCP_FRAME_INVALID, INNER_MSG_RTP, 0, 0},
        {"bad length",
         "PLAY x RTSP/1.0\r\nContent-Length: z\r\n\r\n",
         {false, false},
         TCP_FRAME_INVALID,
         INNER_MSG_RTP,
         0,
         0},
        {"huge body",
         "PLAY x RTSP/1.0\r\nContent-Length: 999999\r\n\r\n",
         {false, false},
         TCP_FRAME_INVALID,
         INNER_MSG_RTP,
         0,
         0},
        {"endless header", "PLAY " + std::string(300, 'a'), {false, false}, TCP_FRAME_INVALID, INNER_MSG_RTP, 0, 0},
    };
    for (const CutCase& c : cases) {
        TcpFrame frame{};
        EXPECT_EQ(c.result, CutTcpFrame(c.data.data(), c.data.size(), c.rule, 256, frame)) << c.name;
        if (c.result != TCP_FRAME_COMPLETE) continue;
        EXPECT_EQ(c.kind, frame.kind) << c.name;
        EXPECT_EQ(c.offset, frame.dataOffset) << c.name;
        EXPECT_EQ(c.size, frame.size) << c.name;
    }
    const std::string junk = std::string("ab$\x09$") + '\x02' + "cd";
    EXPECT_EQ(4u, SearchInterleaveFlag(junk.data(), junk.size()));
    EXPECT_EQ(3u, SearchInterleaveFlag("abc", 3));
}

TEST(RtpParseTest, HeaderLengthsExtensionsAndPadding) {
    std::vector<char> plain = {'\x80', '\x60', 0, 1, 0, 0, 0, 9, 0, 0, 0, 7, 'p', 'q'};
    RTP_PACK_INFO info;
    ASSERT_EQ(0, ParseRtpPacket(plain.data(), static_cast<uint32_t>(plain.size()), false, info));
    EXPECT_EQ(12u, info.HeadLen);
    EXPECT_EQ(14u, info.PacketLen);
    EXPECT_EQ(nullptr, kep::test::Val(info.ExtHead));
    EXPECT_EQ(1, RtpSeq(plain.data()));
    EXPECT_EQ(9u, RtpTimestamp(plain.data()));
    EXPECT_EQ(96, RtpPayloadType(plain.data()));

    // Profile 0x5654 with two words: the 8-byte private data.
    std::vector<char> ext = {'\x90', '\x60', 0, 1, 0, 0, 0, 9, 0, 0, 0, 7,  0x56,
                             0x54,   0,      2, 1, 2, 3, 4, 5, 6, 7, 8, 'x'};
    ASSERT_EQ(0, ParseRtpPacket(ext.data(), static_cast<uint32_t>(ext.size()), false, info));
    EXPECT_EQ(24u, info.HeadLen);
    EXPECT_EQ(ext.data() + 16, kep::test::Val(info.ExtData));
    EXPECT_EQ(nullptr, kep::test::Val(info.MuExtData));

    // Padding is cut only when asked.
    std::vector<char> padded = {'\xA0', '\x60', 0, 1, 0, 0, 0, 9, 0, 0, 0, 7, 'd', 0, 0, 3};
    ASSERT_EQ(0, ParseRtpPacket(padded.data(), static_cast<uint32_t>(padded.size()), true, info));
    EXPECT_EQ(13u, info.PacketLen);
    ASSERT_EQ(0, ParseRtpPacket(padded.data(), static_cast<uint32_t>(padded.size()), false, info));
    EXPECT_EQ(16u, info.PacketLen);

    const struct {
        const char* name;
        std::vector<char> data;
    } bad[] = {
        {"short", {'\x80', 0, 0}},
        {"version 1", {'\x40', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"csrc past end", {'\x83', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"extension past end", {'\x90', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x56, 0x54, 0, 9}},
        {"padding past header", {'\xA0', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40}},
    };
    for (const auto& b : bad) {
        std::vector<char> copy = b.data;
        EXPECT_EQ(-1, ParseRtpPacket(copy.data(), static_cast<uint32_t>(copy.size()), true, info)) << b.name;
    }
}

}  // namespace
