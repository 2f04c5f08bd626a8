#include <gtest/gtest.h>

#include "VtFrame.h"

using vtproto::VtFrame;
using vtproto::VtFrameDecoder;
using vtproto::VtFrameType;

namespace {

std::string Encode(const VtFrame& f) {
    std::string out;
    EXPECT_TRUE(vtproto::EncodeFrame(f, out));
    return out;
}

VtFrame Sample(uint32_t seq) {
    VtFrame f;
    f.type = VtFrameType::Request;
    f.seq = seq;
    f.fields["op"] = "json";
    f.fields["json"] = vtproto::EscapeValue("{\"a\":\n\"b\\\\c\"}");
    return f;
}

}  // namespace

TEST(VtFrameTest, RoundTripThroughCutAndJoinedStream) {
    std::string stream = Encode(Sample(1)) + Encode(Sample(2)) + Encode(Sample(3));
    // Every cut position: frames come out whole, in order, whatever the chunking.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        VtFrameDecoder d;
        std::vector<uint32_t> seqs;
        VtFrame f;
        d.Append(stream.data(), cut);
        while (d.Next(f) == vtproto::kVtOk) seqs.push_back(f.seq);
        d.Append(stream.data() + cut, stream.size() - cut);
        int rc;
        while ((rc = d.Next(f)) == vtproto::kVtOk) {
            seqs.push_back(f.seq);
            std::string raw;
            ASSERT_TRUE(vtproto::UnescapeValue(f.Get("json"), raw));
            EXPECT_EQ("{\"a\":\n\"b\\\\c\"}", raw);
        }
        EXPECT_EQ(vtproto::kVtNeedMore, rc);
        EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), seqs) << "cut at " << cut;
        EXPECT_EQ(0u, d.Buffered());
    }
}

TEST(VtFrameTest, MalformedStreamsAreRefused) {
    std::string good = Encode(Sample(7));
    struct Case {
        const char* name;
        std::string bytes;
        int expected;
    };
    std::string badVersion = good;
    badVersion[2] = 9;
    std::string badType = good;
    badType[3] = 42;
    std::string tooLong = good.substr(0, 8) + std::string("\x00\x01\x00\x01", 4);
    std::string head = good.substr(0, 8);
    auto withBody = [&](const std::string& body) {
        std::string len = {0, 0, static_cast<char>(body.size() >> 8), static_cast<char>(body.size() & 255)};
        return head + len + body;
    };
    const Case cases[] = {
        {"bad magic first byte", "X", vtproto::kVtBadMagic},
        {"bad magic second byte", "VX" + good.substr(2), vtproto::kVtBadMagic},
        {"unknown version", badVersion, vtproto::kVtBadVersion},
        {"unknown type", badType, vtproto::kVtBadType},
        {"body over the limit", tooLong, vtproto::kVtTooLong},
        {"field without equals", withBody("abc\n"), vtproto::kVtBadBody},
        {"field without newline", withBody("a=b"), vtproto::kVtBadBody},
        {"repeated key", withBody("a=1\na=2\n"), vtproto::kVtBadBody},
        {"bad key character", withBody("a-b=1\n"), vtproto::kVtBadBody},
        {"empty key", withBody("=1\n"), vtproto::kVtBadBody},
    };
    for (const Case& c : cases) {
        VtFrameDecoder d;
        d.Append(c.bytes.data(), c.bytes.size());
        VtFrame f;
        EXPECT_EQ(c.expected, d.Next(f)) << c.name;
        // The error sticks: later good bytes are not taken.
        d.Append(good.data(), good.size());
        EXPECT_EQ(c.expected, d.Next(f)) << c.name;
    }
}

TEST(VtFrameTest, EncoderRefusesWhatCannotBeDecoded) {
    const std::pair<const char*, std::pair<std::string, std::string>> cases[] = {
        {"newline in value", {"k", "a\nb"}},
        {"nul in value", {"k", std::string("a\0b", 3)}},
        {"bad key", {"k=y", "v"}},
        {"empty key", {"", "v"}},
    };
    for (const auto& c : cases) {
        VtFrame f;
        f.fields[c.second.first] = c.second.second;
        std::string out = "unchanged";
        EXPECT_FALSE(vtproto::EncodeFrame(f, out)) << c.first;
        EXPECT_EQ("unchanged", out) << c.first;
    }
    VtFrame big;
    big.fields["k"] = std::string(vtproto::kVtMaxBody, 'x');
    std::string out;
    EXPECT_FALSE(vtproto::EncodeFrame(big, out));
}

TEST(VtFrameTest, NumbersAndEscapes) {
    VtFrame f;
    f.fields = {{"n", "18446744073709551615"}, {"over", "18446744073709551616"}, {"neg", "-1"}, {"empty", ""}};
    EXPECT_EQ(18446744073709551615ull, f.GetU64("n"));
    EXPECT_EQ(7u, f.GetU64("over", 7));
    EXPECT_EQ(7u, f.GetU64("neg", 7));
    EXPECT_EQ(7u, f.GetU64("empty", 7));
    EXPECT_EQ(7u, f.GetU64("absent", 7));
    std::string raw = "keep";
    EXPECT_FALSE(vtproto::UnescapeValue("a\\", raw));
    EXPECT_FALSE(vtproto::UnescapeValue("a\\x", raw));
    EXPECT_EQ("keep", raw);
}
