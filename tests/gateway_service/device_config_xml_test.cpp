// Readers of the device configuration bodies, on their own: number and date
// formats, and the bounds of the binary import body.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kep_test_util.h"
#include "KepErrorCode.h"
#include "VuzDeviceConfigXml.h"

namespace {

TEST(DeviceConfigXml, UnsignedTextAcceptsOnlyPlainDecimalsThatFit) {
    struct Case {
        const char* text;
        bool ok;
        uint32_t value;
    };
    const Case cases[] = {
        {"0", true, 0},           {"4294967295", true, 4294967295u},
        {"4294967296", false, 0}, {"", false, 0},
        {"-1", false, 0},         {"+1", false, 0},
        {" 1", false, 0},         {"1 ", false, 0},
        {"0x10", false, 0},       {"007", true, 7},
    };
    for (const Case& c : cases) {
        uint32_t value = 0;
        EXPECT_EQ(kep::test::Val(c.ok), BP::ParseUnsignedText(c.text, value)) << c.text;
        if (c.ok) {
            EXPECT_EQ(kep::test::Val(c.value), value) << c.text;
        }
    }
    uint32_t value = 0;
    EXPECT_FALSE(BP::ParseUnsignedText(nullptr, value));
}

TEST(DeviceConfigXml, LogDatesAreFourteenDigitsOfARealTime) {
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"20261217235959", true},   {"20260101000000", true},  {"2026121723595", false},  {"202612172359590", false},
        {"2026-1217235959", false}, {"20261317000000", false}, {"20261200000000", false}, {"20261232000000", false},
        {"20261217240000", false},  {"20261217236000", false}, {"20261217235960", false}, {"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kep::test::Val(c.ok), BP::IsLogDate(c.text)) << c.text;
    }
}

std::string Body(const std::string& code, const std::string& length, const std::string& data) {
    std::string body(70, '\0');
    std::memcpy(&body[32], code.data(), code.size() < 32 ? code.size() : 32);
    std::memcpy(&body[66], length.data(), length.size() < 4 ? length.size() : 4);
    return body + data;
}

TEST(DeviceConfigXml, ImportBodyStaysInsideItsFieldsAndTheMessage) {
    struct Case {
        const char* name;
        std::string body;
        int code;
        std::string devCode;
        std::string data;
    };
    const std::string full(32, 'A');
    const Case cases[] = {
        {"plain", Body("DEV-1_a", "3", "abcdef"), 0, "DEV-1_a", "abc"},
        {"code filling its field", Body(full, "1", "z"), 0, full, "z"},
        {"no digits", Body("DEV", "x", ""), 0, "DEV", ""},
        {"empty code", Body("", "1", "z"), KEP_FAIL, "", ""},
        {"code with a slash", Body("a/b", "1", "z"), KEP_FAIL, "", ""},
        {"code with dots", Body("..", "1", "z"), KEP_FAIL, "", ""},
        {"data past the end", Body("DEV", "7", "abc"), KEP_FAIL, "", ""},
        {"negative", Body("DEV", "-5", "abc"), KEP_FAIL, "", ""},
        {"short header", std::string(40, '\0'), KEP_FAIL, "", ""},
    };
    for (const Case& c : cases) {
        std::string code;
        const unsigned char* data = nullptr;
        uint32_t length = 0;
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(c.body.data());
        EXPECT_EQ(kep::test::Val(c.code), BP::ParseDevCfgImport(bytes, c.body.size(), code, data, length)) << c.name;
        if (c.code == 0) {
            EXPECT_EQ(kep::test::Val(c.devCode), code) << c.name;
            EXPECT_EQ(kep::test::Val(c.data), std::string(reinterpret_cast<const char*>(data), length)) << c.name;
        }
    }
    // The length text is read up to its zero, never past 255 characters.
    std::string body = Body("DEV", "0000", "");
    body += std::string(300, '0');
    std::string code;
    const unsigned char* data = nullptr;
    uint32_t length = 99;
    EXPECT_EQ(
        0, BP::ParseDevCfgImport(reinterpret_cast<const unsigned char*>(body.data()), body.size(), code, data, length));
    EXPECT_EQ(0u, length);
}

}  // namespace
