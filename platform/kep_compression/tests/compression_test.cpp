#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "KepCompression.h"

using VESK::CCompression;

namespace {

std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) {
        c = static_cast<char>(gen() & 0xFF);
    }
    return s;
}

std::vector<char> ZipAll(const std::string& in, int level = CCompression::DEFAULT_LEVEL) {
    uint32_t need = 0;
    EXPECT_TRUE(CCompression::GetZipBufferLength(in.data(), static_cast<uint32_t>(in.size()), need, level));
    std::vector<char> out(need);
    uint32_t written = need;
    EXPECT_TRUE(CCompression::Zip(in.data(), static_cast<uint32_t>(in.size()), out.data(), written, level));
    EXPECT_EQ(written, need);
    return out;
}

struct RoundTripCase {
    const char* name;
    std::string input;
    int level;
};

}  // namespace

TEST(KepCompression, RoundTripKeepsBytesAndReportsExactLengths) {
    const std::vector<RoundTripCase> cases = {
        {"empty", "", -1},
        {"one byte", "x", -1},
        {"xml text", std::string(5000, 'a') + "<Content><CameraCode>12</CameraCode></Content>", -1},
        {"random 64 KiB", RandomBytes(65536, 7), -1},
        {"level 0", RandomBytes(3000, 9), 0},
        {"level 9", std::string(100000, 'z'), 9},
        {"binary zeros", std::string(4096, '\0'), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> packed = ZipAll(c.input, c.level);
        uint32_t announced = 0;
        ASSERT_TRUE(CCompression::GetUnZipBufferLength(packed.data(), static_cast<uint32_t>(packed.size()), announced));
        EXPECT_EQ(announced, c.input.size());
        std::vector<char> plain(announced + 1);
        uint32_t written = announced;
        ASSERT_TRUE(CCompression::UnZip(packed.data(), static_cast<uint32_t>(packed.size()), plain.data(), written));
        EXPECT_EQ(written, c.input.size());
        EXPECT_EQ(std::string(plain.data(), written), c.input);
    }
}

TEST(KepCompression, LengthHoldsWhenAnotherBodyIsZippedInBetween) {
    const std::string a(20000, 'a');
    const std::string b = RandomBytes(20000, 3);
    uint32_t lenA = 0;
    uint32_t lenB = 0;
    ASSERT_TRUE(CCompression::GetZipBufferLength(a.data(), 20000, lenA));
    ASSERT_TRUE(CCompression::GetZipBufferLength(b.data(), 20000, lenB));
    std::vector<char> out(lenA);
    uint32_t written = lenA;
    ASSERT_TRUE(CCompression::Zip(a.data(), 20000, out.data(), written));
    EXPECT_EQ(written, lenA);
}

TEST(KepCompression, RefusesBadInputs) {
    const std::string text(1000, 'q');
    std::vector<char> packed = ZipAll(text);
    uint32_t n = 0;
    std::vector<char> out(2000);

    // Zip into a buffer that is too small, bad levels, null pointers.
    uint32_t small = static_cast<uint32_t>(packed.size()) - 1;
    EXPECT_FALSE(CCompression::Zip(text.data(), 1000, out.data(), small));
    EXPECT_FALSE(CCompression::GetZipBufferLength(text.data(), 1000, n, 10));
    EXPECT_FALSE(CCompression::GetZipBufferLength(text.data(), 1000, n, -2));
    EXPECT_FALSE(CCompression::GetZipBufferLength(nullptr, 5, n));
    EXPECT_FALSE(CCompression::GetUnZipBufferLength(packed.data(), 3, n));
    EXPECT_FALSE(CCompression::GetUnZipBufferLength(nullptr, 10, n));

    struct Damage {
        const char* name;
        std::vector<char> body;
        uint32_t capacity;
    };
    std::vector<char> longer = packed;
    longer[3] = static_cast<char>(longer[3] + 1);  // announces one byte more than it holds
    std::vector<char> shorter = packed;
    shorter[3] = static_cast<char>(shorter[3] - 1);  // inflates beyond what it announces
    std::vector<char> broken = packed;
    broken[6] = static_cast<char>(broken[6] ^ 0x5A);
    std::vector<char> truncated(packed.begin(), packed.end() - 3);
    std::vector<char> trailing = packed;
    trailing.push_back('x');
    const std::vector<Damage> cases = {
        {"announces more", longer, 2000},   {"inflates beyond its announced length", shorter, 2000},
        {"damaged stream", broken, 2000},   {"truncated stream", truncated, 2000},
        {"trailing bytes", trailing, 2000}, {"output too small", packed, 999},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t cap = c.capacity;
        EXPECT_FALSE(CCompression::UnZip(c.body.data(), static_cast<uint32_t>(c.body.size()), out.data(), cap));
    }
}

TEST(KepCompression, InflationStaysWithinTheAnnouncedLength) {
    // A body that inflates to 1 MiB while announcing 10 bytes must not write past 10 bytes.
    const std::string big(1 << 20, 'A');
    std::vector<char> packed = ZipAll(big);
    packed[0] = packed[1] = packed[2] = 0;
    packed[3] = 10;
    std::vector<char> out(64, '#');
    uint32_t cap = 10;
    EXPECT_FALSE(CCompression::UnZip(packed.data(), static_cast<uint32_t>(packed.size()), out.data(), cap));
    for (size_t i = 10; i < out.size(); ++i) {
        ASSERT_EQ(out[i], '#') << i;
    }
}

TEST(KepCompression, AnnouncedLengthMustBeReachableFromTheBodySize) {
    // The densest bodies zlib makes pass: 16 MiB of one byte at every level.
    for (int level : {1, CCompression::DEFAULT_LEVEL, 9}) {
        SCOPED_TRACE(level);
        const std::string zeros(16 << 20, '\0');
        std::vector<char> packed = ZipAll(zeros, level);
        uint32_t announced = 0;
        ASSERT_TRUE(CCompression::GetUnZipBufferLength(packed.data(), static_cast<uint32_t>(packed.size()), announced));
        EXPECT_EQ(announced, zeros.size());
    }
    // A small body announcing far more than deflate can pack into it is refused
    // before anything is allocated for it.
    std::vector<char> tiny = ZipAll(std::string(100, 'x'));
    tiny.resize(125, '\0');
    const uint32_t cases[] = {104857599, 16777216, 200000};
    for (uint32_t claim : cases) {
        SCOPED_TRACE(claim);
        tiny[0] = static_cast<char>(claim >> 24);
        tiny[1] = static_cast<char>(claim >> 16);
        tiny[2] = static_cast<char>(claim >> 8);
        tiny[3] = static_cast<char>(claim);
        uint32_t n = 0;
        EXPECT_FALSE(CCompression::GetUnZipBufferLength(tiny.data(), static_cast<uint32_t>(tiny.size()), n));
    }
}
