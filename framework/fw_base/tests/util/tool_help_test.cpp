#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "BPToolHelp.h"

using BP::CToolHelp;

namespace {

struct IntCheckCase {
    const char* text;
    int expected;  // 0 legal, 1 illegal
};

TEST(ToolHelpTest, IsLegalParamAndInt) {
    EXPECT_EQ(0, CToolHelp::IsLegalParam("abc", 3));
    EXPECT_EQ(0, CToolHelp::IsLegalParam("", 0));
    EXPECT_EQ(1, CToolHelp::IsLegalParam("abcd", 3));
    EXPECT_EQ(1, CToolHelp::IsLegalParam(nullptr, 10));

    const struct {
        const char* text;
        int limit;
        int expected;
    } cases[] = {
        {"0", 1, 0},
        {"99", 100, 0},
        {"100", 100, 1},
        {"", 1, 0},
        {"", 0, 1},
        {"12a", 100, 1},
        {"-1", 100, 1},
        {"2147483647", 5, 0},
        {"2147483646", INT_MAX, 0},
        {"2147483648", INT_MAX, 1},
        {"99999999999999999999999", INT_MAX, 1},
        {"0002147483647", INT_MAX, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, CToolHelp::IsLegalInt(c.text, c.limit)) << c.text << " < " << c.limit;
    }
    EXPECT_EQ(1, CToolHelp::IsLegalInt(nullptr, 10));
}

TEST(ToolHelpTest, IsLegalUIntR) {
    const struct {
        const char* text;
        unsigned max;
        unsigned min;
        bool expected;
        unsigned value;
    } cases[] = {
        {"4294967295", 4294967295u, 0, true, 4294967295u},
        {"0000000007", 10, 0, true, 7},
        {"5", 10, 5, true, 5},
        {"4", 10, 5, false, 4},
        {"11", 10, 0, false, 11},
        {"4294967296", 4294967295u, 0, false, 0},
        {"10000000000", 4294967295u, 0, false, 0},
        {"", 10, 0, false, 0},
        {"-1", 10, 0, false, 0},
        {"1 ", 10, 0, false, 0},
    };
    for (const auto& c : cases) {
        unsigned value = 0;
        EXPECT_EQ(c.expected, CToolHelp::IsLegalUIntR(value, c.text, c.max, c.min)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
    unsigned value = 0;
    EXPECT_FALSE(CToolHelp::IsLegalUIntR(value, nullptr, 10, 0));
}

TEST(ToolHelpTest, IsLegalSIntR) {
    const struct {
        const char* text;
        int max;
        int min;
        bool expected;
        int value;
    } cases[] = {
        {"-2147483648", INT_MAX, INT_MIN, true, INT_MIN},
        {"2147483647", INT_MAX, INT_MIN, true, INT_MAX},
        {"-2147483648", INT_MAX, -10, false, INT_MIN},
        {"2147483648", INT_MAX, INT_MIN, false, 0},
        {"-2147483649", INT_MAX, INT_MIN, false, 0},
        {"-5", 0, -10, true, -5},
        {"-0", 0, 0, true, 0},
        {"-", 10, -10, false, 0},
        {"--1", 10, -10, false, 0},
        {"+1", 10, -10, false, 0},
        {"12345678901", INT_MAX, INT_MIN, false, 0},
    };
    for (const auto& c : cases) {
        int value = 0;
        EXPECT_EQ(c.expected, CToolHelp::IsLegalSIntR(value, c.text, c.max, c.min)) << c.text;
        EXPECT_EQ(c.value, value) << c.text;
    }
}

TEST(ToolHelpTest, IsLegalEnum) {
    const struct {
        const char* text;
        int min;
        int max;
        int expected;
    } cases[] = {
        {"0", 0, 3, 0},
        {"3", 0, 3, 0},
        {"4", 0, 3, 1},
        {"", 0, 3, 0},
        {"", 1, 3, 1},
        {"x", 0, 3, 1},
        {"2147483647", 0, INT_MAX, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, CToolHelp::IsLegalEnum(c.text, c.min, c.max)) << c.text;
    }
}

TEST(ToolHelpTest, DateAndTimeTexts) {
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ::tzset();
    const IntCheckCase dates[] = {
        {"20240229", 0}, {"20230229", 1}, {"20000229", 0}, {"19000229", 1}, {"20241231", 0},  {"20241301", 1},
        {"20240100", 1}, {"20240431", 1}, {"20240310", 0}, {"2024031", 1},  {"202403100", 1}, {"2024-3-1", 1},
    };
    for (const auto& c : dates) {
        EXPECT_EQ(c.expected, CToolHelp::IsLegalDate(c.text)) << c.text;
    }
    const IntCheckCase times[] = {
        {"000000", 0}, {"235959", 0}, {"240000", 1}, {"236000", 1}, {"235960", 1}, {"12000", 1}, {"12:000", 1},
    };
    for (const auto& c : times) {
        EXPECT_EQ(c.expected, CToolHelp::IsLegalTime(c.text)) << c.text;
    }
    const IntCheckCase dateTimes[] = {
        {"20240229235959", 0},
        {"20240229240000", 1},
        {"20230229120000", 1},
        {"2024022912000", 1},
        {"202402291200000", 1},
        {"2024", 1},
        {"", 1},
    };
    for (const auto& c : dateTimes) {
        EXPECT_EQ(c.expected, CToolHelp::IsLegalDateTime(c.text)) << c.text;
    }
    const IntCheckCase dateTimeMs[] = {
        {"20240229235959.000", 0}, {"20240229235959.999", 0}, {"20240229235959,999", 1},
        {"20240229235959.99", 1},  {"20240229245959.999", 1}, {"20240229235959.9a9", 1},
    };
    for (const auto& c : dateTimeMs) {
        EXPECT_EQ(c.expected, CToolHelp::IsLegalDateTimeMs(c.text)) << c.text;
    }
    for (auto fn : {&CToolHelp::IsLegalDate, &CToolHelp::IsLegalTime, &CToolHelp::IsLegalDateTime,
                    &CToolHelp::IsLegalDateTimeMs, &CToolHelp::IsLegalNVRCode}) {
        EXPECT_EQ(1, fn(nullptr));
    }
    ::unsetenv("TZ");
    ::tzset();
}

TEST(ToolHelpTest, IsLegalNVRCode) {
    const IntCheckCase cases[] = {
        {"0123456789abcdefABCDEF0123456789", 0},
        {"0123456789abcdefABCDEF012345678", 1},
        {"0123456789abcdefABCDEF01234567890", 1},
        {"0123456789abcdefABCDEF012345678_", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, CToolHelp::IsLegalNVRCode(c.text)) << c.text;
    }
}

TEST(ToolHelpTest, NumberTexts) {
    EXPECT_EQ("255", CToolHelp::IntToStr(255));
    EXPECT_EQ("ff", CToolHelp::IntToStr(255, true));
    EXPECT_EQ("-7", CToolHelp::IntToStr(-7));
    EXPECT_EQ(255, CToolHelp::StrToInt("255"));
    EXPECT_EQ(255, CToolHelp::StrToInt("ff", true));
    EXPECT_EQ(0x8005, CToolHelp::StrToInt("0x8005", true));
    EXPECT_EQ(-3, CToolHelp::StrToInt("-3abc"));
    EXPECT_EQ(0, CToolHelp::StrToInt("abc"));
    EXPECT_EQ(0, CToolHelp::StrToInt(""));
}

TEST(ToolHelpTest, BrokenDownTimes) {
    ::setenv("TZ", "UTC0", 1);
    ::tzset();
    struct tm t = CToolHelp::ymdhmsToTime("20240229235958");
    EXPECT_EQ(124, t.tm_year);
    EXPECT_EQ(1, t.tm_mon);
    EXPECT_EQ(29, t.tm_mday);
    EXPECT_EQ(23, t.tm_hour);
    EXPECT_EQ(58, t.tm_sec);
    EXPECT_EQ(1709251198, CToolHelp::ymdhmsToTime_t("20240229235958"));

    struct tm shortText = CToolHelp::ymdhmsToTime("2024");
    EXPECT_EQ(0, shortText.tm_year);
    EXPECT_EQ(0, shortText.tm_mon);
    EXPECT_EQ(1, shortText.tm_mday);
    EXPECT_EQ(0, shortText.tm_hour);

    const struct {
        int unit;
        int n;
        int mon;
        int mday;
        int hour;
        int min;
        int sec;
    } adds[] = {
        {0, 1, 2, 1, 23, 59, 58}, {1, 1, 2, 1, 0, 59, 58},     {2, 2, 2, 1, 0, 1, 58},
        {4, 3, 2, 1, 0, 0, 1},    {0, -29, 0, 31, 23, 59, 58}, {3, 100, 1, 29, 23, 59, 58},
    };
    for (const auto& a : adds) {
        struct tm value = CToolHelp::ymdhmsToTime("20240229235958");
        CToolHelp::timeadd(value, a.unit, a.n);
        EXPECT_EQ(a.mon, value.tm_mon) << a.unit << " " << a.n;
        EXPECT_EQ(a.mday, value.tm_mday) << a.unit << " " << a.n;
        EXPECT_EQ(a.hour, value.tm_hour) << a.unit << " " << a.n;
        EXPECT_EQ(a.min, value.tm_min) << a.unit << " " << a.n;
        EXPECT_EQ(a.sec, value.tm_sec) << a.unit << " " << a.n;
    }
    ::unsetenv("TZ");
    ::tzset();
}

TEST(ToolHelpTest, TrimAndCase) {
    std::string text = " \t a b \r\n";
    const std::string copy = CToolHelp::Trim(text);
    EXPECT_EQ("a b", text);
    EXPECT_EQ("a b", copy);
    std::string left = "  x ";
    CToolHelp::LTrim(left);
    EXPECT_EQ("x ", left);
    std::string right = "  x ";
    CToolHelp::RTrim(right);
    EXPECT_EQ("  x", right);
    std::string blank = " \t";
    EXPECT_EQ("", CToolHelp::Trim(blank));
    EXPECT_EQ("ABC-1X", CToolHelp::ToUpper("abC-1x"));
}

TEST(ToolHelpTest, SplitString) {
    const struct {
        const char* text;
        const char* separator;
        std::vector<std::string> expected;
    } cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {"a::b::", "::", {"a", "b", ""}},
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {"abc", "", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces = {"stale"};
        CToolHelp::SplitString(std::string(c.text), std::string(c.separator), pieces);
        EXPECT_EQ(c.expected, pieces) << c.text;
        pieces = {"stale"};
        CToolHelp::SplitString(c.text, c.separator, pieces);
        EXPECT_EQ(c.expected, pieces) << c.text;
    }
    std::vector<std::string> pieces = {"stale"};
    CToolHelp::SplitString(static_cast<const char*>(nullptr), ",", pieces);
    EXPECT_TRUE(pieces.empty());
}

TEST(ToolHelpTest, ReadKeppHeader) {
    BP::KeppNodeMap map;
    const char* full =
        "<VERSION>1.0</VERSION><MSG_TYPE>0x0500</MSG_TYPE><MSG_SEQ>7</MSG_SEQ><MSG_TransID>T1</MSG_TransID>";
    EXPECT_EQ(0, CToolHelp::ReadKeppHeader(std::string(full), map));
    EXPECT_EQ((BP::KeppNodeMap{{"VERSION", "1.0"}, {"MSG_TYPE", "0x0500"}, {"MSG_SEQ", "7"}, {"MSG_TransID", "T1"}}),
              map);

    // Missing VERSION: the rest is read from the start.
    map.clear();
    EXPECT_EQ(0,
              CToolHelp::ReadKeppHeader("<MSG_TYPE>1</MSG_TYPE><MSG_SEQ>2</MSG_SEQ><MSG_TransID>3</MSG_TransID>", map));
    EXPECT_EQ(3u, map.size());
    EXPECT_EQ(0u, map.count("VERSION"));

    // Tags are read in order: a MSG_SEQ before MSG_TYPE is not found after it.
    map.clear();
    EXPECT_EQ(1, CToolHelp::ReadKeppHeader("<MSG_SEQ>2</MSG_SEQ><MSG_TYPE>1</MSG_TYPE>", map));
    EXPECT_EQ((BP::KeppNodeMap{{"MSG_TYPE", "1"}}), map);

    // An existing name keeps its value; a missing end tag stops.
    map = {{"MSG_TYPE", "old"}};
    EXPECT_EQ(1, CToolHelp::ReadKeppHeader("<MSG_TYPE>new</MSG_TYPE><MSG_SEQ>2", map));
    EXPECT_EQ("old", map["MSG_TYPE"]);
    EXPECT_EQ(0u, map.count("MSG_SEQ"));

    EXPECT_EQ(1, CToolHelp::ReadKeppHeader(static_cast<const char*>(nullptr), map));

    std::string value = "keep";
    CToolHelp::GetValueFromMap(map, "absent", value);
    EXPECT_EQ("keep", value);
    CToolHelp::GetValueFromMap(map, "MSG_TYPE", value);
    EXPECT_EQ("old", value);

    const char* text = "<A>1</A>rest";
    EXPECT_STREQ("rest", CToolHelp::ReadNextXmlNode(text, "<A>", "</A>", "A", map));
    EXPECT_EQ(nullptr, CToolHelp::ReadNextXmlNode(text, "<B>", "</B>", "B", map));
}

TEST(ToolHelpTest, EraseStringSecurityZeroesTheBuffer) {
    std::string secret(64, 'k');
    const char* buffer = secret.data();
    const size_t length = secret.size();
    CToolHelp::EraseStringSecurity(secret);
    EXPECT_TRUE(secret.empty());
    ASSERT_EQ(buffer, secret.data());
    for (size_t i = 0; i < length; ++i) {
        EXPECT_EQ('\0', buffer[i]) << i;
    }
}

}  // namespace
