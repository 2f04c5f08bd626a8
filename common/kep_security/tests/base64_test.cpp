// Base64 codec: RFC 4648 vectors, capacity rules, the line-broken form
// against the openssl command, and the unchecked coders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base64.h"
#include "kep_test_util.h"
#include "security_test_util.h"

using sectest::U;
using VESK::CBase64;

namespace {

struct Vector {
    const char* plain;
    const char* text;
};

const Vector kRfc4648[] = {
    {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

TEST(Base64, Rfc4648VectorsWithEveryCoder) {
    for (const Vector& v : kRfc4648) {
        SCOPED_TRACE(v.plain);
        const int n = static_cast<int>(std::strlen(v.plain));
        const int textLen = static_cast<int>(std::strlen(v.text));

        unsigned char enc[32];
        std::memset(enc, 'x', sizeof enc);
        int encLen = CBase64::GetEncodeBinarySize(n);
        ASSERT_TRUE(CBase64::EncodeBinary(U(v.plain), n, enc, encLen));
        EXPECT_EQ(textLen, encLen);
        EXPECT_STREQ(v.text, reinterpret_cast<char*>(enc));

        std::memset(enc, 'x', sizeof enc);
        EXPECT_EQ(textLen, CBase64::base64_encode(U(v.plain), n, enc));
        EXPECT_STREQ(v.text, reinterpret_cast<char*>(enc));

        unsigned char dec[32];
        int decLen = CBase64::GetDecodeBinarySize(textLen);
        ASSERT_TRUE(CBase64::DecodeBinary(U(v.text), textLen, dec, decLen));
        EXPECT_EQ(n, decLen);
        EXPECT_EQ(0, std::memcmp(dec, v.plain, static_cast<size_t>(n)));

        std::memset(dec, 'x', sizeof dec);
        CBase64::base64_decode(U(v.text), static_cast<unsigned>(textLen), dec);
        EXPECT_EQ(0, std::memcmp(dec, v.plain, static_cast<size_t>(n)));

        char s[32];
        ASSERT_TRUE(CBase64::EncodeString(v.plain, s, sizeof s));
        EXPECT_STREQ(v.text, s);
        ASSERT_TRUE(CBase64::DecodeString(v.text, s, sizeof s));
        EXPECT_STREQ(v.plain, s);
    }
}

TEST(Base64, CapacityAndInputRules) {
    const unsigned char data[5] = {1, 2, 3, 4, 5};
    unsigned char out[64];

    int cap = ((5 + 2) / 3) * 4;  // no room for the terminator
    EXPECT_FALSE(CBase64::EncodeBinary(data, 5, out, cap));
    cap += 1;
    EXPECT_TRUE(CBase64::EncodeBinary(data, 5, out, cap));
    EXPECT_EQ(8, cap);

    cap = 64;
    EXPECT_FALSE(CBase64::EncodeBinary(nullptr, 5, out, cap));
    EXPECT_FALSE(CBase64::EncodeBinary(data, 0, out, cap));
    EXPECT_FALSE(CBase64::EncodeBinary(data, 5, nullptr, cap));

    struct Bad {
        const char* text;
        int capacity;
    };
    const Bad bad[] = {
        {"Zm9vY", 64},    // length not a multiple of 4
        {"Zm9*Ym", 64},   // bad character and length
        {"Zm9*", 64},     // bad character
        {"Zm9vYmFy", 6},  // capacity below ((8 + 3) / 4) * 3 + 1
        {"Z===", 64},     // more padding than a group allows
    };
    for (const Bad& b : bad) {
        int c = b.capacity;
        EXPECT_FALSE(CBase64::DecodeBinary(U(b.text), static_cast<int>(std::strlen(b.text)), out, c)) << b.text;
    }
    cap = 7;  // exactly ((8 + 3) / 4) * 3 + 1
    EXPECT_TRUE(CBase64::DecodeBinary(U(std::string("Zm9vYmFy")), 8, out, cap));
    cap = 64;
    EXPECT_TRUE(CBase64::DecodeBinary(U(std::string("  Zm8=\n")), 7, out, cap));
    EXPECT_EQ(2, cap);
}

TEST(Base64, SizesAndStringForms) {
    EXPECT_EQ(25, CBase64::GetEncodeBinarySize(16));
    EXPECT_EQ(1, CBase64::GetEncodeBinarySize(0));
    EXPECT_EQ(13, CBase64::GetDecodeBinarySize(16));
    EXPECT_EQ(0, CBase64::GetEncodeBinarySize(-1));
    EXPECT_EQ(0, CBase64::GetEncodeBinarySize(2147483647));  // beyond int: refused, not wrapped
    EXPECT_EQ(0, CBase64::GetEncodeStringSize(nullptr));
    EXPECT_EQ(0, CBase64::GetDecodeStringSize(nullptr));
    EXPECT_EQ(10, CBase64::GetEncodeStringSize("abcd"));
    EXPECT_EQ(5, CBase64::GetDecodeStringSize("abcd"));

    char out[8] = "keep";
    EXPECT_FALSE(CBase64::EncodeString(nullptr, out, sizeof out));
    EXPECT_FALSE(CBase64::EncodeString("abc", out, 0));
    EXPECT_TRUE(CBase64::EncodeString("", out, sizeof out));
    EXPECT_STREQ("", out);
    EXPECT_FALSE(CBase64::EncodeString("abcdef", out, sizeof out));  // 8 characters need 9
    EXPECT_STREQ("", out);
    EXPECT_FALSE(CBase64::DecodeString("Zm9*", out, sizeof out));
    EXPECT_STREQ("", out);
}

TEST(Base64, UncheckedDecoderRules) {
    unsigned char out[8];
    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(2, CBase64::base64_decode(U(std::string("QQ==")), 4, out));
    EXPECT_EQ('A', out[0]);
    EXPECT_EQ(0, out[1]);
    EXPECT_EQ(0, out[2]);
    EXPECT_EQ('x', out[3]);

    std::memset(out, 'x', sizeof out);
    EXPECT_EQ(0, CBase64::base64_decode(U(std::string("==")), 2, out));
    EXPECT_EQ(0, out[0]);
    EXPECT_EQ('x', out[1]);

    EXPECT_EQ(64, CBase64::find_pos('='));
    EXPECT_EQ(0, CBase64::find_pos('A'));
    EXPECT_EQ(63, CBase64::find_pos('/'));
    EXPECT_EQ(0, CBase64::find_pos('*'));
    EXPECT_EQ(0, CBase64::find_pos('\0'));
}

std::string Bytes(size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    }
    return s;
}

TEST(Base64, LineBrokenFormMatchesOpensslAndRoundTrips) {
    kep::test::TempDir dir("b64");
    for (size_t n : {1u, 47u, 48u, 49u, 95u, 96u, 200u}) {
        SCOPED_TRACE(n);
        const std::string data = Bytes(n);
        const int len = static_cast<int>(n);
        std::vector<unsigned char> text(static_cast<size_t>(((len + 2) / 3) * 4 + (len / 48) * 2 + 83));
        int textLen = static_cast<int>(text.size());
        ASSERT_TRUE(CBase64::EncodeBinaryFormat(U(data), len, text.data(), textLen));
        const std::string mine(reinterpret_cast<char*>(text.data()), static_cast<size_t>(textLen));

        const std::string in = dir.file("in" + std::to_string(n));
        const std::string out = dir.file("out" + std::to_string(n));
        kep::test::writeFile(in, data);
        ASSERT_EQ(0, kep::test::runCommand({"openssl", "base64", "-e", "-in", in, "-out", out}));
        EXPECT_EQ(kep::test::readFile(out), mine);

        std::vector<unsigned char> back(static_cast<size_t>(((textLen + 3) / 4) * 3 + 81));
        int backLen = static_cast<int>(back.size());
        ASSERT_TRUE(CBase64::DecodeBinaryFormat(text.data(), textLen, back.data(), backLen));
        EXPECT_EQ(data, std::string(reinterpret_cast<char*>(back.data()), static_cast<size_t>(backLen)));
    }
}

TEST(Base64, LineBrokenFormRules) {
    const unsigned char data[4] = {1, 2, 3, 4};
    unsigned char out[128];
    int cap = ((4 + 2) / 3) * 4 + 82;  // one below the rule
    EXPECT_FALSE(CBase64::EncodeBinaryFormat(data, 4, out, cap));
    cap = 128;
    EXPECT_FALSE(CBase64::EncodeBinaryFormat(data, 0, out, cap));

    const std::string bad = "Zm9v*mFy\n";
    cap = 128;
    out[0] = 'x';
    EXPECT_FALSE(CBase64::DecodeBinaryFormat(U(bad), static_cast<int>(bad.size()), out, cap));
    EXPECT_EQ(0, out[0]);
    cap = ((9 + 3) / 4) * 3 + 80;
    EXPECT_FALSE(CBase64::DecodeBinaryFormat(U(std::string("Zm9vYmFy\n")), 9, out, cap));
}

}  // namespace
