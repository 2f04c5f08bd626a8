// The gateway's utility object: text, numbers, character sets, hashes, time
// texts, addresses, white lists, RTSP URLs, checks and XML lookups.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <list>
#include <set>
#include <string>
#include <vector>

#include "VuzUtility.h"
#include "Xml.h"
#include "kep_test_util.h"

namespace {

CVuzUtility& U() { return VuzUtility(); }

// Sets TZ for the lifetime of the object.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) {
        const char* old = std::getenv("TZ");
        m_had = old != nullptr;
        if (m_had) m_old = old;
        setenv("TZ", tz, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_had)
            setenv("TZ", m_old.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_had;
    std::string m_old;
};

}  // namespace

TEST(VuzUtilityText, SplittingAppendsAndKeepsOrEmptiesPieces) {
    std::vector<std::string> v;
    U().split("", ',', v);
    EXPECT_EQ(std::vector<std::string>{""}, v);
    U().split("a,,b", ',', v);
    EXPECT_EQ((std::vector<std::string>{"", "a", "", "b"}), v) << "appends";
    v.clear();
    U().splitTrim(" a , ,b ", ',', v);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), v);
    v.clear();
    U().splitTrim_EX("a,,b", ',', v);
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), v);
    v.clear();
    U().split("a;b,c", ";,", v);
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), v);
    std::set<std::string> s;
    U().split("x,y,x", ',', s);
    EXPECT_EQ((std::set<std::string>{"x", "y"}), s);
    s.clear();
    U().splitTrim(" x ; y ;", ";", s);
    EXPECT_EQ((std::set<std::string>{"x", "y"}), s);

    std::string t = "\t";
    EXPECT_EQ("", U().trimRight(t));
    t = "  x ";
    EXPECT_EQ("x ", U().trimLeft(t));
    EXPECT_TRUE(U().endWith("file.xml", ".xml"));
    EXPECT_FALSE(U().endWith("xml.file", ".xml"));
    EXPECT_TRUE(U().endWith("a", ""));
}

TEST(VuzUtilityText, ReplacingSearchingAndCutting) {
    std::string s = "a&lt;b&lt;";
    EXPECT_EQ("a<b<", U().strReplace(s, "&lt;", "<"));
    s = "aa";
    EXPECT_EQ("aaaa", U().strReplaceStep(s, "a", "aa"));
    s = "x";
    EXPECT_EQ("x", U().strReplace(s, "", "y"));
    s = "a";
    EXPECT_GE(U().strReplace(s, "a", "aa").size(), 1024u * 1024u) << "a never-ending replacement stops";

    EXPECT_EQ(26, U().hex2Dec("1a"));
    EXPECT_EQ(-1, U().hex2Dec("1g"));
    EXPECT_EQ(-1, U().hex2Dec(""));
    EXPECT_EQ("ff", U().hexToStr(255));
    EXPECT_EQ("ffffffff", U().hexToStr(-1));
    EXPECT_EQ(0u, U().GetIntergerByHexString(""));
    EXPECT_EQ(255u, U().GetIntergerByHexString("ff"));
    EXPECT_EQ(31u, U().GetIntergerByHexString("0x1F"));
    EXPECT_EQ(0u, U().GetIntergerByHexString("0XFF"));
    EXPECT_EQ(1u, U().lengthOfInt(0));
    EXPECT_EQ(3u, U().lengthOfInt(100));

    const char* header = "Content-LENGTH: 5";
    EXPECT_EQ(header + 8, U().strcasestr(header, "length"));
    EXPECT_EQ(nullptr, U().strcasestr(header, ""));
    const unsigned char bytes[] = {0, 0, 0, 1};
    const unsigned char start[] = {0, 0, 1};
    EXPECT_EQ(bytes + 1, U().BytesCompare(bytes, 4, start, 3));
    EXPECT_EQ(nullptr, U().BytesCompare(bytes, 2, start, 3));

    std::string digest = "Digest realm=\"r1\", nonce=\"n1\"";
    std::string value;
    ASSERT_EQ(0, U().parseStr(digest, "realm=\"", "\"", value));
    EXPECT_EQ("r1", value);
    EXPECT_EQ(", nonce=\"n1\"", digest);
    ASSERT_EQ(0, U().parseStr(digest, "nonce=\"", "\"", value));
    EXPECT_EQ("n1", value);
    EXPECT_EQ(1, U().parseStr(digest, "realm=\"", "\"", value));

    char ascii[4];
    const char mixed[] = {'a', 'b', '\xE4', '\xB8', 'c', 'd', '\0'};
    U().AsciiString(ascii, sizeof(ascii), mixed);
    EXPECT_STREQ("abc", ascii);
    U().AsciiString(nullptr, 4, mixed);
}

TEST(VuzUtilityText, CharacterSetsHashesAndChecksums) {
    std::string out;
    EXPECT_EQ(0, U().ConvertCharacterSet("UTF-8", "abc", 3, "UTF-8", out, 0));
    EXPECT_EQ("abc", out);
    const std::string utf8 = "\xE4\xB8\xAD\xE6\x96\x87";  // two Chinese characters
    ASSERT_EQ(0, U().ConvertCharacterSet("UTF-8", utf8.c_str(), 6, "GB2312", out, 0));
    EXPECT_EQ("\xD6\xD0\xCE\xC4", out);
    std::string back;
    ASSERT_EQ(0, U().ConvertCharacterSet("GB2312", out.c_str(), 4, "UTF-8", back, 0));
    EXPECT_EQ(utf8, back);
    // Latin-1 bytes take two UTF-8 bytes each, UTF-16 four from one: more than twice the input.
    EXPECT_EQ(1, U().ConvertCharacterSet("UTF-8", "ab", 2, "UTF-32", out, 0));
    EXPECT_EQ(1, U().ConvertCharacterSet("UTF-8", "\xFF\xFE", 2, "GB2312", out, 0)) << "invalid input";
    EXPECT_EQ(1, U().ConvertCharacterSet("NO-SUCH-SET", "a", 1, "UTF-8", out, 0));
    EXPECT_EQ(1, U().ConvertCharacterSet("UTF-8", "", 0, "GB2312", out, 0));
    std::wstring wide;
    EXPECT_EQ(1, U().ConvertMultiByteCharacterSetToWide("a", wide, "UTF-8"));

    EXPECT_EQ(339u, U().RotatingHash("abc", 1000));
    EXPECT_EQ(0x31C3, U().CalcCRCXModem("123456789", 9));
    EXPECT_EQ(0, U().CalcCRCXModem("", 0));
    EXPECT_EQ(1, U().CalcCRCXModem(nullptr, 3));
    EXPECT_DOUBLE_EQ(1.0, U().GetValueInValidRange(0.5, 1.0, 2.0));
}

TEST(VuzUtilityTime, ConversionsBetweenUtcAndLocalTexts) {
    ScopedTimeZone tz("CST-8");
    char local[30] = {0};
    EXPECT_FALSE(U().TransUTCFormatToLocal(local, "20240102030405", "YYYYMMDDhhmmss"));
    EXPECT_STREQ("20240102110405", local);
    char utc[30] = {0};
    U().TransLocalFormatToUTC(utc, local, "YYYYMMDDhhmmss");
    EXPECT_STREQ("20240102030405", utc);
    U().TransUTCFormatToLocal(local, "2024-01-02 03:04:05", "YYYYMMDDThhmmssZ");
    EXPECT_STREQ("2024-01-02 11:04:05", local) << "the Z form reads and writes the display pattern";
    U().TransUTCFormatToLocalEx(local, "2024-01-02T03:04:05", "%04d-%02d-%02dT%02d:%02d:%02d",
                                "%04d%02d%02d%02d%02d%02d");
    EXPECT_STREQ("20240102110405", local);
    time_t t = 0;
    U().TransLocalFormatToGMTUTC(t, "20240102110405", "YYYYMMDDhhmmss");
    EXPECT_EQ(1704164645, t);
    U().TransLocalFormatToGMTUTC(t, "2024", "YYYYMMDDhhmmss");
    EXPECT_NE(0, t) << "missing fields do not leave garbage";

    std::string text;
    EXPECT_EQ(0, U().TransISOUTCFormatToString(text, "2024-01-02T03:04:05Z"));
    EXPECT_EQ("20240102030405", text);
    EXPECT_EQ(1, U().TransISOUTCFormatToString(text, "2024-01-02 03:04:05"));
    EXPECT_EQ(1, U().TransISOUTCFormatToString(text, nullptr));
    U().ParseGLUTCTimeToLocalTime(1704164645, text, "YYYYMMDDThhmmssZ");
    EXPECT_EQ("20240102T110405Z", text);
    U().GetCurrentUtcTime(text, "YYYYMMDDThhmmssZ");
    EXPECT_EQ(16u, text.size());
    U().GetCurrentUtcTime(text, "other");
    EXPECT_EQ(19u, text.size());
}

TEST(VuzUtilityAddress, AddressChecks) {
    struct Case {
        const char* text;
        bool v4, v6;
    };
    const Case cases[] = {
        {"192.168.1.1", true, false}, {"00.1.2.3", true, false}, {"01.1.2.3", false, false},
        {"256.1.1.1", false, false},  {"1.2.3", false, false},   {"1.2.3.4.", false, false},
        {"1..2.3", false, false},     {".1.2.3", false, false},  {" 1.2.3.4", false, false},
        {"::1", false, true},         {"fe80::1", false, true},  {"1:2", false, true},
        {":1:2", false, false},       {"1::2::3", false, false}, {":::", false, false},
        {"12345::1", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v4, U().IsIPv4(c.text)) << c.text;
        EXPECT_EQ(c.v6, U().IsIPv6(c.text)) << c.text;
    }
    struct Domain {
        std::string name;
        bool valid;
    };
    const Domain domains[] = {{"camera-1.example.com", true},
                              {"example.COM", false},
                              {"example.io", false},
                              {"com", true},
                              {"a..com", false},
                              {"-a.com", false},
                              {"a-.com", false},
                              {std::string(64, 'a') + ".com", false}};
    for (const Domain& d : domains) EXPECT_EQ(d.valid, U().IsValidDomainName(d.name)) << d.name;

    EXPECT_TRUE(U().IsNetMask("24"));
    EXPECT_FALSE(U().IsNetMask("33"));
    EXPECT_TRUE(U().IsNetMask(""));
    EXPECT_FALSE(U().IsNetMask("2a"));
    unsigned int prefix = 99;
    EXPECT_EQ(0, U().ConvertNetMaskFromStringToNum("255.255.255.0", prefix));
    EXPECT_EQ(24u, prefix);
    EXPECT_EQ(1, U().ConvertNetMaskFromStringToNum("255.0.255.0", prefix));
    EXPECT_EQ(0, U().ConvertNetMaskFromStringToNum("0.0.0.0", prefix));
    EXPECT_EQ(0u, prefix);
    char mask[16];
    EXPECT_EQ(0, U().ConvertNetMaskFromNumToString(20, mask, sizeof(mask)));
    EXPECT_STREQ("255.255.240.0", mask);
    EXPECT_EQ(1, U().ConvertNetMaskFromNumToString(33, mask, sizeof(mask)));
    EXPECT_EQ(1, U().ConvertNetMaskFromNumToString(32, mask, 8));
    EXPECT_TRUE(U().IsPort(std::string()));
    EXPECT_TRUE(U().IsPort(std::string("70000")));
    EXPECT_FALSE(U().IsPort(65536u));
    std::string ip = "ip=";
    U().AddrUint2Char(0xC0A80102, ip);
    EXPECT_EQ("ip=192.168.1.2", ip);
}

TEST(VuzUtilityAddress, WhiteListsAndRtspUrls) {
    typedef std::list<std::pair<unsigned int, unsigned int>> Ranges;
    struct Case {
        const char* text;
        int result;
        Ranges ranges;
    };
    const Case cases[] = {
        {"192.168.1.10", 0, {{0xC0A8010A, 0xC0A8010A}}},
        {"10.0.0.0;172.16.0.0;192.168.1.0",
         0,
         {{0x0A000000, 0x0AFFFFFF}, {0xAC100000, 0xAC10FFFF}, {0xC0A80100, 0xC0A801FF}}},
        {"1.1.1.1,1.1.1.9;*.*.*.*", 0, {{0x01010101, 0x01010109}, {0, 0xFFFFFFFF}}},
        {"0.0.0.0", 0, {{0, 0}}},
        {"1.1.1.1;bad", 2, {{0x01010101, 0x01010101}}},
        {"", 2, {}},
    };
    for (const Case& c : cases) {
        Ranges ranges;
        EXPECT_EQ(c.result, U().AnalysisWhitelist(c.text, ranges)) << c.text;
        EXPECT_EQ(c.ranges, ranges) << c.text;
    }
    struct Url {
        const char* url;
        int result;
        const char* host;
        uint16_t port;
        const char* rest;
    };
    const Url urls[] = {
        {"RTSP://10.0.0.5:8554/live/1", 0, "10.0.0.5", 8554, "/live/1"},
        {"rtsp://admin:p@ss@10.0.0.5:8554/live/1", 0, "10.0.0.5", 8554, "/live/1"},
        {"rtsp://10.0.0.5", 0, "10.0.0.5", 554, ""},
        {"rtsp://10.0.0.5:0/a", 1, "", 0, ""},
        {"rtsp://10.0.0.5:/a", 1, "", 0, ""},
        {"rtsp://10.0.0.5:99999999999/a", 1, "", 0, ""},
        {"rtp://10.0.0.5", 1, "", 0, ""},
    };
    for (const Url& u : urls) {
        std::string host, rest;
        uint16_t port = 0;
        EXPECT_EQ(u.result, U().ParseRtspUrl(u.url, host, port, rest)) << u.url;
        if (u.result == 0) {
            EXPECT_EQ(u.host, host) << u.url;
            EXPECT_EQ(u.port, port) << u.url;
            EXPECT_EQ(u.rest, rest) << u.url;
        }
    }
    std::string host, rest;
    uint16_t port = 0;
    EXPECT_EQ(1, U().ParseRtspUrl("rtsp://" + std::string(128, 'h'), host, port, rest));
}

TEST(VuzUtilityChecks, FilesCommandsValuesXmlAndDefaults) {
    kep::test::TempDir dir("vuzutil");
    kep::test::writeFile(dir.file("f"), "x");
    EXPECT_TRUE(U().fileExist("  " + dir.file("f") + "\t"));
    EXPECT_FALSE(U().fileExist("  "));
    EXPECT_FALSE(U().fileExist(dir.file("none")));
    std::vector<std::string> lines{" a "};
    EXPECT_TRUE(U().fileReadlinesTrim("x", lines));
    EXPECT_EQ(std::vector<std::string>{"a"}, lines);
    EXPECT_FALSE(U().fileReadlinesTrim("", lines));
    EXPECT_TRUE(U().fileClear("x"));
    EXPECT_FALSE(U().fileWrite(" ", "t"));

    EXPECT_EQ(0, U().checkCmdPath("/usr/bin/ls -l"));
    EXPECT_EQ(2, U().checkCmdPath("ls;rm"));
    EXPECT_EQ(2, U().checkCmdPath(nullptr));
    EXPECT_EQ(1, U().FilePathJuge("a b"));
    EXPECT_EQ(0, U().FilePathJuge("/a/b"));
    EXPECT_EQ(1, U().FilePathJuge("a`b"));

    EXPECT_FALSE(U().checkPassword(std::string(32, 'a'), 32));
    EXPECT_TRUE(U().checkPassword(std::string(31, 'a') + "1", 32));
    EXPECT_FALSE(U().checkPassword(std::string(32, 'a') + "B", 32));
    EXPECT_TRUE(U().Check35114Level("B", 1));
    EXPECT_FALSE(U().Check35114Level("b", 1));
    EXPECT_FALSE(U().CheckKeyLabel("ab", 3, 32));
    EXPECT_FALSE(U().CheckKeyLabel("ab_c", 3, 32));
    EXPECT_TRUE(U().CheckServerID("12345678901234567890", 20));

    const char* xml = "<Req><DevCode>1</DevCode><Sub><CameraCode>2</CameraCode></Sub><Code/></Req>";
    std::string value;
    ASSERT_TRUE(U().GetXmlElmValue(xml, "Code", value));
    EXPECT_EQ("1", value);
    std::list<std::string> values;
    EXPECT_TRUE(U().GetXmlElmValues(xml, "Code", values));
    EXPECT_EQ((std::list<std::string>{"1", "2"}), values);
    EXPECT_FALSE(U().GetXmlElmValue(xml, "Missing", value));
    EXPECT_FALSE(U().GetXmlElmValue("<broken", "Code", value));
    EXPECT_FALSE(U().GetXmlElmValue(nullptr, "Code", value));
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<a>";
    EXPECT_FALSE(U().GetXmlElmValue(deep.c_str(), "a", value)) << "deep input neither crashes nor matches";

    struct LogQuery {
        const char* xml;
        bool found;
        const char* code;
    };
    const LogQuery queries[] = {
        {"<Content><PageInfo><QueryCond><QueryField><Field>DevCode</Field><Value>D1</Value>"
         "</QueryField></QueryCond></PageInfo></Content>",
         true, "D1"},
        {"<Content><PageInfo><QueryCond><QueryField><Field>DevCode</Field><Value/>"
         "</QueryField></QueryCond></PageInfo></Content>",
         false, ""},
        {"<Content><PageInfo><QueryCond><QueryField><Field>Other</Field><Value>D1</Value>"
         "</QueryField></QueryCond></PageInfo></Content>",
         false, ""},
        {"<Content><PageInfo><QueryCond><QueryField><Field>DevCode</Field>"
         "</QueryField></QueryCond></PageInfo></Content>",
         false, ""},
    };
    for (const LogQuery& q : queries) {
        VESK::CXml req;
        ASSERT_TRUE(req.Parse(q.xml));
        std::string code;
        EXPECT_EQ(q.found, U().GetDevCodeFromGetLogMsg(req, code)) << q.xml;
        EXPECT_EQ(q.code, code) << q.xml;
    }

    int rate = 0;
    U().GetDefaultBitRateByResolution("1920*1080", rate);
    EXPECT_EQ(4096, rate);
    U().GetDefaultBitRateByResolution("1920x1080", rate);
    EXPECT_EQ(2048, rate);
    U().GetDefaultBitRateByResolution("", rate);
    EXPECT_EQ(2048, rate);
}
