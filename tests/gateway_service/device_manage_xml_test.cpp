// Device-management bodies read and written without I/O: search ranges,
// role answers, external-system device trees and their report answer.
#include <gtest/gtest.h>

#include <string>

#include "kep_test_util.h"
#include "DiscoveryDeviceInfo.h"
#include "KepErrorCode.h"
#include "VuzDeviceManageSession.h"
#include "Xml.h"

namespace {

using BP::CDeviceManageSession;

std::string SearchXml(const std::string& ipList) {
    return "<Content><SearchInfo><ProtocolType>ONVIF</ProtocolType>" + ipList + "</SearchInfo></Content>";
}

std::string Range(const char* from, const char* to, const char* port) {
    return std::string("<IPInfo><DevIPFrom>") + from + "</DevIPFrom><DevIPTo>" + to + "</DevIPTo><DevPort>" + port +
           "</DevPort></IPInfo>";
}

TEST(DeviceManageXml, SearchRangesAreCheckedEntryByEntry) {
    struct Case {
        const char* name;
        std::string body;
        int result;
        size_t ranges;
    };
    const Case cases[] = {
        {"no list", SearchXml(""), 0, 0},
        {"empty list", SearchXml("<IPList/>"), 0, 0},
        {"two ranges",
         SearchXml("<IPList>" + Range("127.0.0.1", "127.0.0.9", "80") + Range("127.0.1.1", "127.0.1.2", "8080") +
                   "</IPList>"),
         0, 2},
        {"children in any order",
         SearchXml("<IPList><IPInfo><DevPort>554</DevPort><DevIPTo>127.0.0.3</DevIPTo>"
                   "<DevIPFrom>127.0.0.2</DevIPFrom></IPInfo></IPList>"),
         0, 1},
        {"entry without children", SearchXml("<IPList><IPInfo/></IPList>"), 0, 1},
        {"last part above 255", SearchXml("<IPList>" + Range("10.1.2.3", "10.1.2.300", "80") + "</IPList>"),
         KEP_IP_INVALID, 0},
        {"leading zero", SearchXml("<IPList>" + Range("10.1.02.3", "10.1.2.4", "80") + "</IPList>"), KEP_IP_INVALID, 0},
        {"empty from", SearchXml("<IPList>" + Range("", "10.1.2.4", "80") + "</IPList>"), KEP_IP_INVALID, 0},
        {"port missing",
         SearchXml("<IPList><IPInfo><DevIPFrom>127.0.0.1</DevIPFrom><DevIPTo>127.0.0.2</DevIPTo></IPInfo></IPList>"),
         KEP_XML_INVALID, 0},
        {"port not digits", SearchXml("<IPList>" + Range("127.0.0.1", "127.0.0.2", "8a") + "</IPList>"),
         KEP_PORT_INVALID, 0},
        {"port above 65535", SearchXml("<IPList>" + Range("127.0.0.1", "127.0.0.2", "70000") + "</IPList>"),
         KEP_PORT_INVALID, 0},
        {"port 0", SearchXml("<IPList>" + Range("127.0.0.1", "127.0.0.2", "0") + "</IPList>"), KEP_PORT_INVALID, 0},
        {"second entry bad",
         SearchXml("<IPList>" + Range("127.0.0.1", "127.0.0.2", "80") + Range("127.0.0.1", "x", "80") + "</IPList>"),
         KEP_IP_INVALID, 1},
    };
    for (const Case& c : cases) {
        VESK::CXml xml;
        ASSERT_TRUE(xml.Parse(c.body.c_str())) << c.name;
        CDiscoveryDeviceInfo task;
        EXPECT_EQ(kep::test::Val(c.result), CDeviceManageSession::ReadSearchIpRanges(xml, &task, "T1")) << c.name;
        EXPECT_EQ(kep::test::Val(c.ranges), task.DiscDevIpRangeList.size()) << c.name;
    }
    VESK::CXml xml;
    ASSERT_TRUE(xml.Parse(SearchXml("<IPList>" + Range("127.0.0.1", "127.0.0.20", "8000") + "</IPList>").c_str()));
    CDiscoveryDeviceInfo task;
    ASSERT_EQ(0, CDeviceManageSession::ReadSearchIpRanges(xml, &task, "T1"));
    EXPECT_STREQ("127.0.0.1", task.DiscDevIpRangeList.front().strStartIp);
    EXPECT_STREQ("127.0.0.20", task.DiscDevIpRangeList.front().strEndIp);
    EXPECT_EQ(8000, kep::test::Val(task.DiscDevIpRangeList.front().iPort));
}

TEST(DeviceManageXml, PortTextsAreWholeNumbersOfOneTo65535) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"1", true},   {"65535", true}, {"65536", false}, {"0", false},     {"", false},
                 {"-5", false}, {"80 ", false},  {"0080", true},   {nullptr, false}, {"99999999999999999999", false}};
    for (const auto& c : cases) {
        EXPECT_EQ(kep::test::Val(c.valid), BP::IsValidPortText(c.text)) << (c.text != nullptr ? c.text : "(null)");
    }
}

TEST(DeviceManageXml, RoleAnswerNeedsAnAddressOnlyForTheFloatRole) {
    struct Case {
        const char* body;
        int result;
        int type;
        const char* floatIp;
    };
    const Case cases[] = {
        {"<Content><Type>1</Type><FloatIP>10.0.0.5</FloatIP></Content>", 0, 1, "10.0.0.5"},
        {"<Content><FloatIP>10.0.0.5</FloatIP><Type>1</Type></Content>", 0, 1, "10.0.0.5"},
        {"<Content><Type>0</Type></Content>", 0, 0, ""},
        {"<Content><Type>1</Type></Content>", KEP_XML_INVALID, 1, ""},
        {"<Content><Type>1</Type><FloatIP>10.0.0.256</FloatIP></Content>", KEP_XML_INVALID, 1, ""},
        {"<Content><FloatIP>10.0.0.5</FloatIP></Content>", 1, -1, ""},
    };
    for (const Case& c : cases) {
        VESK::CXml xml;
        ASSERT_TRUE(xml.Parse(c.body));
        int type = -1;
        std::string floatIp = "unset";
        EXPECT_EQ(kep::test::Val(c.result), BP::ParseFloatGateWayParamFromXML(xml, type, floatIp)) << c.body;
        EXPECT_EQ(kep::test::Val(c.type), type) << c.body;
        if (c.result == 0) {
            EXPECT_EQ(kep::test::Val(c.floatIp), floatIp) << c.body;
        }
    }
}

std::string Dev(const std::string& code, const std::string& unique, const std::string& nested = "",
                const std::string& parent = "P") {
    return "<ExternDevInfo><DevCode>" + code + "</DevCode><DevType>t</DevType><DevName>n</DevName><UniqueCode>" +
           unique + "</UniqueCode><Location>l</Location><DevDesc>d</DevDesc><ParentDevCode>" + parent +
           "</ParentDevCode>" + nested + "</ExternDevInfo>";
}

struct Tree {
    ~Tree() {
        CDeviceManageSession::ClearMap(levels[0]);
        CDeviceManageSession::ClearMap(levels[1]);
        CDeviceManageSession::ClearMap(levels[2]);
    }
    int Read(const std::string& list) {
        const std::string body = "<Content><SysCode>S</SysCode><ExternDevList>" + list + "</ExternDevList></Content>";
        if (!xml.Parse(body.c_str()) || !xml.FindElemEx("Content/ExternDevList")) {
            return -1;
        }
        return CDeviceManageSession::ReadExtDevTree(xml, levels[0], levels[1], levels[2], "two", "one");
    }
    std::string Keys(int level) const {
        std::string keys;
        for (const auto& entry : levels[level]) {
            keys += entry.first + ",";
        }
        return keys;
    }
    VESK::CXml xml;
    EXT_DEVICE_P_MAP levels[3];
};

TEST(DeviceManageXml, DeviceTreeGoesIntoThreeLevelMaps) {
    struct Case {
        const char* name;
        std::string list;
        int result;
        const char* one;
        const char* two;
        const char* three;
    };
    const Case cases[] = {
        {"empty list", "", 0, "", "", ""},
        {"flat", Dev("A", "a") + Dev("B", "b"), 0, "a,b,", "", ""},
        {"two levels", Dev("A", "a", Dev("A1", "a1") + Dev("A2", "a2")) + Dev("B", "b", Dev("B1", "b1")), 0, "a,b,",
         "a1,a2,b1,", ""},
        {"three levels",
         Dev("A", "a", Dev("A1", "a1", Dev("A11", "a11") + Dev("A12", "a12")) + Dev("A2", "a2")) + Dev("B", "b"), 0,
         "a,b,", "a1,a2,", "a11,a12,"},
        {"same unique code keeps the later", Dev("A", "a") + Dev("A-again", "a"), 0, "a,", "", ""},
        {"field without value", "<ExternDevInfo><DevCode>A</DevCode><DevType></DevType></ExternDevInfo>",
         KEP_XML_INVALID, "", "", ""},
        {"fourth level refused", Dev("A", "a", Dev("A1", "a1", Dev("A11", "a11", Dev("A111", "a111")))),
         KEP_XML_INVALID, "", "", ""},
    };
    for (const Case& c : cases) {
        Tree tree;
        EXPECT_EQ(kep::test::Val(c.result), tree.Read(c.list)) << c.name;
        EXPECT_EQ(kep::test::Val(c.one), tree.Keys(0)) << c.name;
        EXPECT_EQ(kep::test::Val(c.two), tree.Keys(1)) << c.name;
        EXPECT_EQ(kep::test::Val(c.three), tree.Keys(2)) << c.name;
    }
    Tree later;
    ASSERT_EQ(0, later.Read(Dev("A", "a") + Dev("A-again", "a")));
    EXPECT_EQ("A-again", kep::test::Val(later.levels[0]["a"]->strDevCode));
}

TEST(DeviceManageXml, ShortDeviceRepeatsItsLastChild) {
    Tree tree;
    ASSERT_EQ(0, tree.Read("<ExternDevInfo><DevCode>A</DevCode><DevType>t</DevType><DevName>n</DevName>"
                           "<UniqueCode>u</UniqueCode></ExternDevInfo>"));
    ASSERT_EQ(1u, tree.levels[0].size());
    const CExtDevInfo& dev = *tree.levels[0]["u"];
    EXPECT_EQ("u", kep::test::Val(dev.strLocation));
    EXPECT_EQ("u", kep::test::Val(dev.strDevDesc));
    EXPECT_EQ("u", kep::test::Val(dev.strParentDevCode));
}

TEST(DeviceManageXml, ReportNestsEachEntryUnderEveryParentItBelongsTo) {
    EXT_DEVICE_MAP first;
    EXT_DEVICE_MAP second;
    EXT_DEVICE_MAP third;
    auto make = [](const char* code, const char* unique, const char* parentCode, const char* parentUnique) {
        CExtDevInfo dev;
        dev.strDevCode = code;
        dev.strUniqueCode = unique;
        dev.strParentDevCode = parentCode;
        dev.strParentUniqueCode = parentUnique;
        return dev;
    };
    first["b"] = make("B", "b", "", "");
    first["a"] = make("A", "a", "", "");
    second["x"] = make("X", "x", "", "a");     // under a by unique code
    second["y"] = make("Y", "y", "B", "");     // under b by device code
    second["z"] = make("Z", "z", "", "none");  // belongs nowhere: left out
    third["t"] = make("T", "t", "Y", "");
    VESK::CXml xml;
    CDeviceManageSession::CreateSipassDevListXml(xml, "SYS-1", first, second, third);
    unsigned length = 0;
    const std::string text = xml.GetXMLStream(length);
    EXPECT_NE(std::string::npos, text.find("<SysCode>SYS-1</SysCode>")) << text;
    const size_t a = text.find("<DevCode>A</DevCode>");
    const size_t b = text.find("<DevCode>B</DevCode>");
    const size_t x = text.find("<DevCode>X</DevCode>");
    const size_t y = text.find("<DevCode>Y</DevCode>");
    const size_t t = text.find("<DevCode>T</DevCode>");
    ASSERT_NE(std::string::npos, a);
    ASSERT_NE(std::string::npos, b);
    EXPECT_LT(a, x);
    EXPECT_LT(x, b);  // X is nested in A, which comes first by key
    EXPECT_LT(b, y);
    EXPECT_LT(y, t);
    EXPECT_EQ(std::string::npos, text.find("<DevCode>Z</DevCode>"));
    // Fields in order, and no parent unique code written.
    EXPECT_NE(std::string::npos, text.find("<DevCode>A</DevCode><DevType></DevType><DevName></DevName>"
                                           "<UniqueCode>a</UniqueCode><Location></Location><DevDesc></DevDesc>"
                                           "<ParentDevCode></ParentDevCode><ExternDevInfo>"))
        << text;
    VESK::CXml empty;
    EXT_DEVICE_MAP none;
    CDeviceManageSession::CreateSipassDevListXml(empty, "SYS-2", none, none, none);
    const std::string emptyText = empty.GetXMLStream(length);
    EXPECT_NE(std::string::npos, emptyText.find("<ExternDevList/>")) << emptyText;
}

TEST(DeviceManageXml, OneDeviceBodyNeedsEveryElementButAcceptsEmptyText) {
    const std::string full =
        "<Content><ExternDevInfo><SysCode>S</SysCode><DevCode>D</DevCode><DevType>t</DevType><DevName>n</DevName>"
        "<UniqueCode>u</UniqueCode><Location>l</Location><DevDesc></DevDesc><ParentDevCode>p</ParentDevCode>"
        "</ExternDevInfo></Content>";
    VESK::CXml xml;
    ASSERT_TRUE(xml.Parse(full.c_str()));
    CExtDevInfo dev;
    std::string sys;
    ASSERT_EQ(0, CDeviceManageSession::ReadExtDevBody(xml, &dev, sys));
    EXPECT_EQ("S", sys);
    EXPECT_EQ("D", kep::test::Val(dev.strDevCode));
    EXPECT_EQ("", kep::test::Val(dev.strDevDesc));
    EXPECT_EQ("p", kep::test::Val(dev.strParentDevCode));
    std::string missing = full;
    missing.erase(missing.find("<Location>"), std::string("<Location>l</Location>").size());
    VESK::CXml bad;
    ASSERT_TRUE(bad.Parse(missing.c_str()));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), CDeviceManageSession::ReadExtDevBody(bad, &dev, sys));
}

}  // namespace
