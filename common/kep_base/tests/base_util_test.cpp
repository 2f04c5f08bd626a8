#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "KepBaseUtil.h"
#include "kep_test_util.h"

namespace {

const std::string kUpper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
const std::string kLower = "abcdefghijklmnopqrstuvwxyz";
const std::string kDigit = "0123456789";
const std::string kSpecial = "`~!@#$%^&*()-_=+\\|[{}];:'\",<.>/?";
const std::string kRandomAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-";

bool AllIn(const std::string& text, const std::string& set) { return text.find_first_not_of(set) == std::string::npos; }

TEST(KepSnprintf, BoundsAndResult) {
    struct Case {
        size_t size;
        size_t count;
        const char* arg;
        const char* expected;
        int result;
    } const cases[] = {
        {8, 100, "0123456789", "0123456", -1},
        {16, 100, "0123456789", "0123456789", 10},
        {16, 4, "0123456789", "0123", -1},
        {11, 10, "0123456789", "0123456789", 10},
        {16, 0, "0123456789", "", -1},
        {16, 0, "", "", 0},
        {1, 100, "x", "", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + "/" + std::to_string(c.count));
        char buffer[32];
        std::memset(buffer, 'Z', sizeof(buffer));
        EXPECT_EQ(KEP_SNPRINTF(buffer, c.size, c.count, "%s", c.arg), c.result);
        EXPECT_STREQ(buffer, c.expected);
        EXPECT_EQ(buffer[c.size], 'Z');  // nothing past the given size
    }
    char one = 'Z';
    EXPECT_EQ(KEP_SNPRINTF(&one, 0, 10, "%d", 1), -1);
    EXPECT_EQ(one, 'Z');
    EXPECT_EQ(KEP_SNPRINTF(nullptr, 10, 10, "%d", 1), -1);
}

TEST(StringChecks, NormalNumberAndLength) {
    EXPECT_EQ(CheckNormalString("", nullptr), 0);
    EXPECT_EQ(CheckNormalString("Abc_09-z", nullptr), 0);
    EXPECT_EQ(CheckNormalString("a b", nullptr), 1);
    EXPECT_EQ(CheckNormalString("a b", " "), 0);
    EXPECT_EQ(CheckNormalString("a.b", " "), 1);
    EXPECT_EQ(CheckNormalString("caf\xc3\xa9", nullptr), 1);
    EXPECT_EQ(CheckNormalString(nullptr, nullptr), 1);

    struct NumberCase {
        const char* text;
        const char* setA;
        const char* setB;
        int result;
    } const numbers[] = {
        {"1.5E-3", ",", ".0123456789+E-e", 0},
        {"1,2", ",", ".0123456789+E-e", 0},
        {"", ",", ".0123456789+E-e", 1},
        {"12a", ",", ".0123456789+E-e", 1},
        {"12", nullptr, "0123456789", 0},
        {"12", "0123456789", nullptr, 0},
        {"12", nullptr, nullptr, 1},
        {"12", "", "", 1},
        {nullptr, "0", "1", 1},
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        EXPECT_EQ(CheckNumberString(c.text, c.setA, c.setB), c.result);
    }

    const std::string s32(32, 'x');
    const std::string s33(33, 'x');
    EXPECT_EQ(CheckStringLength("x", 32, 1), 0);
    EXPECT_EQ(CheckStringLength(s32.c_str(), 32, 1), 0);
    EXPECT_EQ(CheckStringLength(s33.c_str(), 32, 1), 1);
    EXPECT_EQ(CheckStringLength("", 32, 1), 1);
    EXPECT_EQ(CheckStringLength("", 32, 0), 0);
    EXPECT_EQ(CheckStringLength(nullptr, 32, 0), 1);
}

TEST(StringChecks, SpecialStrings) {
    const std::vector<std::string> ignoreDashes = {"--"};
    const std::vector<std::string> ignoreApostrophe = {"it's"};
    struct Case {
        const char* text;
        const std::vector<std::string>* ignore;
        const std::vector<std::string>* invalid;
        int result;
    } const cases[] = {
        {"abc", &s_aDefaultIgnoreStringSet, &s_aDefaultInvalidStringSet, 0},
        {"", &s_aDefaultIgnoreStringSet, &s_aDefaultInvalidStringSet, 0},
        {"a--b", &s_aDefaultIgnoreStringSet, &s_aDefaultInvalidStringSet, 1},
        {"it's", &s_aDefaultIgnoreStringSet, &s_aDefaultInvalidStringSet, 1},
        {"100%", &s_aDefaultIgnoreStringSet, &s_aDefaultInvalidStringSet, 1},
        {"a@b", &s_aDefaultIgnoreStringSet, &s_aDefaultInvalidStringSet, 1},
        {"<script>", &s_aDefaultIgnoreStringSet, &s_aDefaultInvalidStringSet, 1},
        {"a-b", &s_aDefaultIgnoreStringSet, &s_aDefaultInvalidStringSet, 0},
        {"a--b", &ignoreDashes, &s_aDefaultInvalidStringSet, 0},
        {"a-b;", &ignoreDashes, &s_aDefaultInvalidStringSet, 1},
        // An ignore entry that covers the forbidden fragment excuses it, nowhere else.
        {"it's fine", &ignoreApostrophe, &s_aDefaultInvalidStringSet, 0},
        {"it's Bob's", &ignoreApostrophe, &s_aDefaultInvalidStringSet, 1},
        {"'it's", &ignoreApostrophe, &s_aDefaultInvalidStringSet, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CheckSpecialString(c.text, *c.ignore, *c.invalid), c.result);
    }
    EXPECT_EQ(CheckSpecialString(nullptr, s_aDefaultIgnoreStringSet, s_aDefaultInvalidStringSet), 1);
    ASSERT_EQ(s_aDefaultInvalidStringSet.size(), 12U);
    EXPECT_EQ(s_aDefaultInvalidStringSet[1], "\\'");
    EXPECT_EQ(s_aDefaultInvalidStringSet[11], "--");
}

TEST(Passwords, CheckPasswordRules) {
    struct Case {
        const char* password;
        unsigned int flags;
        int minLen;
        int maxLen;
        int result;
    } const cases[] = {
        {"Abcdef1!", 15, 8, 16, 0},
        {"Abcdef12", 15, 8, 16, 1},           // no special character
        {"Abc def1", 15, 8, 16, 1},           // a blank belongs to no class
        {"Abcde1!", 15, 8, 16, 1},            // too short
        {"Abcdef1!Abcdef1!x", 15, 8, 16, 1},  // too long
        {"Abcdef1!Abcdef1!x", 15, 8, -1, 0},  // no maximum
        {"abcdefgh", 4, 8, 16, 0},
        {"abcdefgh", 4 | 16, 8, 16, 0},  // other bits are ignored
        {"", 0, 0, -1, 0},
        {"", 1, 0, -1, 1},
        {"Abcdef1\xc3\xa9", 0, 0, -1, 1},
        {nullptr, 0, 0, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password != nullptr ? c.password : "(null)");
        EXPECT_EQ(CheckPassword(c.password, c.flags, c.minLen, c.maxLen), c.result);
    }
}

TEST(Passwords, Reliability) {
    struct Case {
        const char* password;
        int result;
    } const cases[] = {
        {"abc1234", 1}, {"abcd1234", 2}, {"Abc1234", 2},  {"Abcd1234", 3}, {"abcdefgh", 0}, {"Ab1!", 0},
        {"Ab1!xy", 0},  {"Ab1!xyz", 2},  {"ab cdefg", 0}, {"", 0},         {nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password != nullptr ? c.password : "(null)");
        EXPECT_EQ(GetPasswordReliability(c.password), c.result);
    }
}

TEST(Passwords, GeneratedPasswordsMeetTheRules) {
    struct Flags {
        unsigned int flags;
        std::string allowed;
    } const flagCases[] = {
        {15, kUpper + kLower + kDigit + kSpecial},
        {8, kUpper},
        {4, kLower},
        {2, kDigit},
        {1, kSpecial},
        {12, kUpper + kLower},
        {3, kDigit + kSpecial},
        {15 | 32, kUpper + kLower + kDigit + kSpecial},
    };
    for (const Flags& f : flagCases) {
        for (int length : {7, 8, 17, 65}) {
            SCOPED_TRACE(std::to_string(f.flags) + "/" + std::to_string(length));
            std::vector<char> buffer(length + 8, 'Z');
            ASSERT_EQ(GeneratePassword(buffer.data(), length, f.flags), 0);
            const std::string password(buffer.data());
            EXPECT_EQ(password.size(), static_cast<size_t>(length - 1));
            EXPECT_TRUE(AllIn(password, f.allowed)) << password;
            EXPECT_EQ(CheckPassword(password.c_str(), f.flags, length - 1, length - 1), 0) << password;
            for (size_t i = length; i < buffer.size(); ++i) {
                EXPECT_EQ(buffer[i], 'Z');
            }
        }
    }
}

TEST(Passwords, GenerationFailuresLeaveEmptyText) {
    struct Case {
        int length;
        unsigned int flags;
    } const cases[] = {{6, 15}, {0, 15}, {-1, 15}, {7, 0}, {7, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + "/" + std::to_string(c.flags));
        char buffer[16];
        std::memset(buffer, 'Z', sizeof(buffer));
        EXPECT_EQ(GeneratePassword(buffer, c.length, c.flags), 1);
        // Empty text, and nothing written for a buffer of no length.
        EXPECT_EQ(buffer[0], c.length > 0 ? '\0' : 'Z');
    }
    EXPECT_EQ(GeneratePassword(nullptr, 8, 15), 1);
}

TEST(Passwords, GuaranteedCharactersAreShuffledAndPasswordsDiffer) {
    std::set<std::string> seen;
    int upperFirst = 0;
    const int rounds = 400;
    for (int i = 0; i < rounds; ++i) {
        char buffer[8];
        ASSERT_EQ(GeneratePassword(buffer, sizeof(buffer), 15), 0);
        seen.insert(buffer);
        upperFirst += kUpper.find(buffer[0]) != std::string::npos ? 1 : 0;
    }
    // One per call: equal passwords within the same second would mean a time-seeded source.
    EXPECT_GT(seen.size(), static_cast<size_t>(rounds - 2));
    // The upper-case character placed first must be moved by the shuffle.
    EXPECT_LT(upperFirst, rounds - 50);
}

TEST(RandomValues, BytesAndCharacters) {
    std::vector<unsigned char> a(64 + 4, 0xAB), b(64, 0);
    ASSERT_EQ(GenerateRandom(a.data(), 64), 0);
    ASSERT_EQ(GenerateRandom(b.data(), 64), 0);
    EXPECT_NE(std::memcmp(a.data(), b.data(), 64), 0);
    EXPECT_EQ(a[64], 0xAB);

    std::vector<unsigned char> chars(40 + 1, 0);
    ASSERT_EQ(GenerateRandomChars(chars.data(), 40), 0);
    EXPECT_EQ(chars[40], 0);  // no terminator written past the length
    const std::string text(reinterpret_cast<const char*>(chars.data()));
    EXPECT_EQ(text.size(), 40U);
    EXPECT_TRUE(AllIn(text, kRandomAlphabet)) << text;

    unsigned char one = 0;
    struct Case {
        int (*fn)(unsigned char*, int);
        const char* name;
    } const fns[] = {
        {GenerateRandom, "GenerateRandom"},       {GenerateRandomChars, "GenerateRandomChars"},
        {MakeRandomFromSys, "MakeRandomFromSys"}, {MakeRandomCharsFromSys, "MakeRandomCharsFromSys"},
        {MakeRandomFromLib, "MakeRandomFromLib"}, {MakeRandomCharsFromLib, "MakeRandomCharsFromLib"},
    };
    for (const Case& c : fns) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.fn(nullptr, 4), 1);
        EXPECT_EQ(c.fn(&one, 0), 1);
        EXPECT_EQ(c.fn(&one, -3), 1);
    }
}

TEST(RandomValues, KernelIdentifierSource) {
    std::vector<unsigned char> buffer(21, 0);
    ASSERT_EQ(MakeRandomFromLib(buffer.data(), 20), 0);
    const std::string text(reinterpret_cast<const char*>(buffer.data()));
    EXPECT_EQ(text.size(), 20U);
    EXPECT_TRUE(AllIn(text, "0123456789abcdef")) << text;
    ASSERT_EQ(MakeRandomCharsFromLib(buffer.data(), 20), 0);
    EXPECT_TRUE(AllIn(std::string(reinterpret_cast<const char*>(buffer.data())), kRandomAlphabet));
}

TEST(Conversions, BinaryToChars) {
    unsigned char bytes[] = {0, 9, 10, 35, 36, 61, 62, 63, 64, 255};
    KEP_BinaryToChars(bytes, sizeof(bytes));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), sizeof(bytes)), "09AZaz+-0-");
    KEP_BinaryToChars(nullptr, 3);
}

TEST(Conversions, Hexes) {
    unsigned char all[256];
    for (int i = 0; i < 256; ++i) {
        all[i] = static_cast<unsigned char>(i);
    }
    char hex[513];
    hex[512] = 'Z';
    KEP_BinaryToHexes(all, 256, hex);
    EXPECT_EQ(hex[512], 'Z');
    EXPECT_EQ(std::string(hex, 6), "000102");
    EXPECT_EQ(std::string(hex + 506, 6), "fdfeff");
    unsigned char back[256] = {};
    ASSERT_EQ(KEP_HexesToBinary(hex, 512, back), 0);
    EXPECT_EQ(std::memcmp(all, back, 256), 0);

    struct Case {
        const char* hex;
        int length;
        int result;
        std::vector<unsigned char> bytes;
    } const cases[] = {
        {"0aff", 4, 0, {0x0a, 0xff}},
        {"0aFF", 4, 1, {}},
        {"0a1", 3, 1, {}},
        {"zz", 2, 1, {}},
        {"0g", 2, 1, {}},
        {"", 0, 0, {}},
        {"ab", -2, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hex);
        unsigned char out[8] = {};
        EXPECT_EQ(KEP_HexesToBinary(c.hex, c.length, out), c.result);
        if (c.result == 0) {
            EXPECT_EQ(std::vector<unsigned char>(out, out + c.bytes.size()), c.bytes);
        }
    }
    unsigned char byte = 0;
    EXPECT_EQ(KEP_HexesToBinary(nullptr, 2, &byte), 1);
    EXPECT_EQ(KEP_HexesToUChar(nullptr, &byte), 1);
    EXPECT_EQ(KEP_HexesToUChar("7f", &byte), 0);
    EXPECT_EQ(byte, 0x7f);
    char two[3] = {'Z', 'Z', 'Z'};
    KEP_UCharToHexes(0xa5, two);
    EXPECT_EQ(std::string(two, 3), "a5Z");
}

TEST(Conversions, Xor) {
    char buffer[] = {0, 0, 0, 0, 0};
    ASSERT_EQ(KEP_XOR(buffer, 5, "ab", 2), 0);
    EXPECT_EQ(std::string(buffer, 5), "ababa");

    std::string data = "some secret payload";
    const std::string original = data;
    const char key[] = {'\x13', '\x00', '\x7f', '\xff'};
    ASSERT_EQ(KEP_XOR(&data[0], static_cast<int>(data.size()), key, 4), 0);
    EXPECT_NE(data, original);
    ASSERT_EQ(KEP_XOR(&data[0], static_cast<int>(data.size()), key, 4), 0);
    EXPECT_EQ(data, original);

    EXPECT_EQ(KEP_XOR(nullptr, 1, "a", 1), 1);
    EXPECT_EQ(KEP_XOR(buffer, 1, nullptr, 1), 1);
    EXPECT_EQ(KEP_XOR(buffer, 0, "a", 1), 1);
    EXPECT_EQ(KEP_XOR(buffer, 1, "a", 0), 1);
}

TEST(WorkMode, ReadFromCloudConfig) {
    const char* const kMain = "/home/kep_common/cloudconfig.xml";
    const char* const kFallback = "/usr/local/Pilox/config/cloudconfig.xml";
    struct Case {
        const char* name;
        const char* file;  // nullptr: none written
        const char* content;
        int result;
        const char* mode;
    } const cases[] = {
        {"missing", nullptr, nullptr, 1, ""},
        {"main", kMain, "<CloudConfig><WorkMode><WorkMode>edge</WorkMode></WorkMode></CloudConfig>", 0, "edge"},
        {"fallback", kFallback, "<CloudConfig><WorkMode><WorkMode>cloud</WorkMode></WorkMode></CloudConfig>", 0,
         "cloud"},
        {"empty", kMain, "<CloudConfig><WorkMode><WorkMode/></WorkMode></CloudConfig>", 0, ""},
        {"no element", kMain, "<CloudConfig><RunMode>1</RunMode></CloudConfig>", 109100027, ""},
        {"malformed", kMain, "<CloudConfig>", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kep::test::ScopedSystemRoot root;
        if (c.file != nullptr) {
            root.writeFile(c.file, c.content);
        }
        std::string mode;
        testing::internal::CaptureStdout();
        EXPECT_EQ(KEP_GetWorkMode(mode), c.result);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(mode, c.mode);
        EXPECT_EQ(out, c.result == 1 ? "open config file failed\n" : "");
    }
}

TEST(NetworkInterface, LoopbackAddress) {
    char address[16];
    std::memset(address, 'Z', sizeof(address));
    ASSERT_EQ(KEP_GetIpByNetworkface("lo", address), 0);
    EXPECT_STREQ(address, "127.0.0.1");
    EXPECT_EQ(KEP_GetIpByNetworkface("no-such-if0", address), 1);
    EXPECT_STREQ(address, "");
    EXPECT_EQ(KEP_GetIpByNetworkface(nullptr, address), 1);
    EXPECT_EQ(KEP_GetIpByNetworkface("lo", nullptr), 1);
}

}  // namespace
