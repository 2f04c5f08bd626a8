// Bounded formatting and scanning.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "boundsafe.h"

namespace {

struct PrintCase {
    const char* name;
    size_t destMax;
    size_t count;
    const char* text;  // printed with "%s"
    int expect;
    const char* result;
};

const PrintCase kSnprintfCases[] = {
    {"fits", 8, 7, "abc", 3, "abc"},
    {"fills_exactly", 8, 7, "abcdefg", 7, "abcdefg"},
    {"cut_to_count", 8, 7, "abcdefghij", -1, "abcdefg"},
    {"cut_to_small_count", 8, 3, "abcdefghij", -1, "abc"},
    {"count_at_size_too_long_empties", 8, 8, "abcdefgh", -1, ""},
    {"count_above_size_too_long_empties", 8, 100, "abcdefghij", -1, ""},
    {"count_above_size_fits", 8, 100, "abcdefg", 7, "abcdefg"},
    {"count_zero_empty_text", 8, 0, "", 0, ""},
    {"count_zero_text_cut", 8, 0, "a", -1, ""},
};

class SnprintfTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(SnprintfTest, CutsOrEmpties) {
    const PrintCase& c = GetParam();
    char buf[32];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(c.expect, snprintf_s(buf, c.destMax, c.count, "%s", c.text));
    EXPECT_STREQ(c.result, buf);
    for (size_t i = c.destMax; i < sizeof buf; ++i) {
        EXPECT_EQ('x', buf[i]) << "written past the size at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SnprintfTest, ::testing::ValuesIn(kSnprintfCases),
                         [](const testing::TestParamInfo<PrintCase>& i) { return std::string(i.param.name); });

TEST(Sprintf, WholeTextOrNothing) {
    char buf[8];
    EXPECT_EQ(7, sprintf_s(buf, sizeof buf, "%d-%s", 12, "abcd"));
    EXPECT_STREQ("12-abcd", buf);
    EXPECT_EQ(-1, sprintf_s(buf, sizeof buf, "%d-%s", 123, "abcd"));
    EXPECT_STREQ("", buf);
}

TEST(Format, BadArgumentsFailWithoutWriting) {
    char buf[8] = "keep";
    EXPECT_EQ(-1, snprintf_s(nullptr, 8, 7, "%d", 1));
    EXPECT_EQ(-1, snprintf_s(buf, 0, 0, "%d", 1));
    EXPECT_EQ(-1, sprintf_s(buf, BOUNDSAFE_RSIZE_MAX + 1, "%d", 1));
    EXPECT_STREQ("keep", buf);
    const char* noFormat = nullptr;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-security"
    EXPECT_EQ(-1, sprintf_s(buf, sizeof buf, noFormat));
#pragma GCC diagnostic pop
    EXPECT_STREQ("", buf);
}

TEST(Format, WriteBackConversionIsRefused) {
    char buf[16] = "keep";
    int n = -7;
    const char* fmts[] = {"ab%n", "%5n", "%%%hhn", "%1$n"};
    for (const char* f : fmts) {
        std::strcpy(buf, "keep");
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wformat-extra-args"
        EXPECT_EQ(-1, snprintf_s(buf, sizeof buf, sizeof buf - 1, f, &n)) << f;
#pragma GCC diagnostic pop
        EXPECT_STREQ("", buf) << f;
    }
    EXPECT_EQ(-7, n);
    EXPECT_EQ(3, snprintf_s(buf, sizeof buf, sizeof buf - 1, "%%n%d", 5));
    EXPECT_STREQ("%n5", buf);
}

// ---- sscanf_s ----

TEST(Scan, TextConversionsTakeASizeAfterThePointer) {
    char word[8];
    char ch[3];
    char set[8];
    int n = 0;
    unsigned x = 0;
    const int r = sscanf_s("  hello 42 xyzabc-rest 0x1F", "%s %d %2c%[a-z]%*[-]%*s %x", word, (unsigned)sizeof word, &n,
                           ch, 3u, set, sizeof set, &x);
    EXPECT_EQ(5, r);
    EXPECT_STREQ("hello", word);
    EXPECT_EQ(42, n);
    EXPECT_EQ(0, std::memcmp(ch, "xy", 2));
    EXPECT_STREQ("zabc", set);
    EXPECT_EQ(0x1Fu, x);
}

struct ScanCase {
    const char* name;
    const char* input;
    const char* format;  // one text conversion into an 8-byte buffer, then %d
    int expect;
    const char* text;  // buffer afterwards
};

const ScanCase kScanCases[] = {
    {"fits", "abcdefg 5", "%s %d", 2, "abcdefg"},
    {"too_long_empties_and_stops", "abcdefgh 5", "%s %d", 0, ""},
    {"width_limits_field", "abcdefghij5", "%7s%*s", 1, "abcdefg"},
    {"set_too_long", "aaaaaaaaa 5", "%[a] %d", 0, ""},
    {"set_no_match", "bbb 5", "%[a] %d", 0, "unset"},
    {"negated_set", "ab:cd 7", "%[^:]:%*s %d", 2, "ab"},
    {"bracket_first_in_set", "]]x 3", "%[]] %*s %d", 2, "]]"},
    {"range", "Ab9_ 1", "%[A-Za-z0-9] %*s %d", 2, "Ab9"},
    {"empty_input_is_eof", "", "%s %d", -1, "unset"},
    {"blank_input_is_eof", "   ", "%s %d", -1, "unset"},
    {"literal_mismatch", "x=abc 1", "y=%s %d", 0, "unset"},
    {"literal_match", "x=abc 1", "x=%s %d", 2, "abc"},
    {"percent_literal", "50% abc 1", "50%% %s %d", 2, "abc"},
};

class ScanTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanTest, BoundsTextFields) {
    const ScanCase& c = GetParam();
    char buf[16];
    std::memset(buf, 'x', sizeof buf);
    std::strcpy(buf, "unset");
    int n = -1;
    EXPECT_EQ(c.expect, sscanf_s(c.input, c.format, buf, 8u, &n));
    EXPECT_STREQ(c.text, buf);
    for (size_t i = 8; i < sizeof buf; ++i) {
        EXPECT_EQ('x', buf[i]) << "written past the size at " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScanTest, ::testing::ValuesIn(kScanCases),
                         [](const testing::TestParamInfo<ScanCase>& i) { return std::string(i.param.name); });

TEST(Scan, CharsNeedRoomForTheWholeWidth) {
    char c4[4] = {'.', '.', '.', '.'};
    EXPECT_EQ(0, sscanf_s("abcdef", "%5c", c4, 4u));
    EXPECT_EQ('\0', c4[0]);
    EXPECT_EQ(1, sscanf_s("abcdef", "%4c", c4, 4u));
    EXPECT_EQ(0, std::memcmp(c4, "abcd", 4));
    EXPECT_EQ(-1, sscanf_s("ab", "%4c", c4, 4u));  // input ends first
}

TEST(Scan, NumbersAndCounts) {
    int year = 0, mon = 0, day = 0, hh = 0, mm = 0, ss = 0;
    EXPECT_EQ(6, sscanf_s("20240229T235960Z", "%4d%2d%2dT%2d%2d%2dZ", &year, &mon, &day, &hh, &mm, &ss));
    EXPECT_EQ(2024, year);
    EXPECT_EQ(60, ss);
    // "-0" is read as 0 and "2" as 2; the input ends before the literal.
    EXPECT_EQ(3, sscanf_s("2024-02", "%4d%2d%2dT", &year, &mon, &day));
    EXPECT_EQ(2, day);
    long long big = 0;
    double d = 0;
    int pos = 0;
    short spos = 0;
    EXPECT_EQ(2, sscanf_s("9000000000 2.5e3 tail", "%lld %lf %n%hn", &big, &d, &pos, &spos));
    EXPECT_EQ(9000000000LL, big);
    EXPECT_DOUBLE_EQ(2500.0, d);
    EXPECT_EQ(17, pos);
    EXPECT_EQ(17, spos);
    unsigned v = 7;
    EXPECT_EQ(0, sscanf_s("zz", "%x", &v));
    EXPECT_EQ(7u, v);
    EXPECT_EQ(1, sscanf_s("12 zz", "%u %x", &v, &v));
    EXPECT_EQ(12u, v);
}

TEST(Scan, BadArgumentsAndFormats) {
    char buf[8];
    int n;
    EXPECT_EQ(-1, sscanf_s(nullptr, "%d", &n));
    EXPECT_EQ(-1, sscanf_s("1", nullptr));
    EXPECT_EQ(-1, sscanf_s("abc", "%ls", buf, 8u));
    EXPECT_EQ(-1, sscanf_s("abc", "%[abc", buf, 8u));
    EXPECT_EQ(-1, sscanf_s("abc", "%", buf, 8u));
    EXPECT_EQ(-1, sscanf_s("abc", "%ms", buf, 8u));
    EXPECT_EQ(0, sscanf_s("abc", "%s", buf, 0u));  // no room at all
}

}  // namespace
