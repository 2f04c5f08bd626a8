#include <gtest/gtest.h>

#include <string>

#include "BPValueCheck.h"

namespace {

struct BoolCase {
    const char* text;
    bool expected;
};

TEST(ValueCheckTest, CheckHostName) {
    const BoolCase cases[] = {
        {"0.0.0.0", true},
        {"255.255.255.255", true},
        {"192.168.1.10", true},
        {"10.0.0.1", true},
        {"1.2.3", false},
        {"01.2.3.4", false},
        {"256.1.1.1", false},
        {"1.2.3.4.", false},
        {"1..2.3", false},
        {"1.2.3.4.5", false},
        {"", false},
        {" 1.2.3.4", false},
        {"1.2.3.4 ", false},
        {"a.b.c.d", false},
        {"1.2.3.-4", false},
        {"1.2.3.00", false},
        {"99999999999.1.1.1", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, CheckHostName(c.text)) << c.text;
    }
    EXPECT_FALSE(CheckHostName(nullptr));
}

TEST(ValueCheckTest, CheckHostPort) {
    const BoolCase cases[] = {
        {"1", true},    {"65535", true},  {"8080", true},    {"0", false},
        {"080", false}, {"65536", false}, {"12a", false},    {"", false},
        {"-1", false},  {"+80", false},   {"100000", false}, {"99999999999999999999", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, CheckHostPort(c.text)) << c.text;
    }
    EXPECT_FALSE(CheckHostPort(nullptr));
}

TEST(ValueCheckTest, IsUnsignedInteger) {
    const BoolCase cases[] = {
        {"0", true},   {"10", true},  {"4294967296000", true}, {"", false},    {"00", false},
        {"01", false}, {"-1", false}, {"1 ", false},           {"1.5", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, IsUnsignedInteger(c.text)) << c.text;
    }
    EXPECT_FALSE(IsUnsignedInteger(nullptr));
}

TEST(ValueCheckTest, GetFileNameWithoutPath) {
    const struct {
        const char* path;
        size_t offset;
    } cases[] = {
        {"log.xml", 0}, {"/a/b/log.xml", 5}, {"C:\\cfg\\log.xml", 7}, {"a/b\\c", 4}, {"dir/", 4}, {"", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.path + c.offset, GetFileNameWithoutPath(c.path)) << c.path;
    }
    EXPECT_EQ(nullptr, GetFileNameWithoutPath(nullptr));
}

TEST(ValueCheckTest, IsValidPathNameAsPath) {
    const BoolCase cases[] = {
        {"C:/data/log", true}, {"log/run", true},    {"a/../b", true},  {"../log/", true}, {"c:", true},
        {"Z:\\x", true},       {"./x", true},        {"a b/c", true},   {"/data", false},  {"\\data", false},
        {"A:/data", false},    {"B:/x", false},      {"C:data", false}, {"data:x", false}, {"a/ b", false},
        {"a /b", false},       {"a/.hidden", false}, {"a/...", false},  {" a", false},     {"", false},
        {"a*b", false},        {"a?b", false},       {"a|b", false},    {"a<b", false},    {"a>b", false},
        {"a\"b", false},       {"a\tb", false},      {"a\nb", false},   {"a\rb", false},   {"C:/x:y", false},
    };
    for (int mode : {0, 2}) {
        for (const auto& c : cases) {
            EXPECT_EQ(c.expected, IsValidPathName(c.text, mode)) << "mode " << mode << " [" << c.text << "]";
        }
    }
    EXPECT_FALSE(IsValidPathName(nullptr, 0));
}

TEST(ValueCheckTest, IsValidPathNameAsName) {
    const BoolCase cases[] = {
        {"name.txt", true}, {"/abs", true},   {".hidden", true}, {"a/b", true}, {"a:b", false}, {"a\\b", false},
        {"C:", false},      {" name", false}, {"name ", false},  {"", false},   {"a*", false},  {"a/ b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, IsValidPathName(c.text, 1)) << c.text;
    }
    EXPECT_FALSE(IsValidPathName(nullptr, 1));
}

}  // namespace
