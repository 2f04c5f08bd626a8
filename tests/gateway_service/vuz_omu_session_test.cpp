// O&M session: IPCA rules from their requests, the devices they need, and
// the SDK security table of configuration edits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <ace/Message_Block.h>

#include "kep_test_util.h"
#include "KepErrorCode.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzOmuSession.h"
#include "Xml.h"
#include "zorv_xml_msg.h"

namespace {

ACE_Message_Block* XmlBlock(unsigned type, const std::string& xml) {
    BP::CZorvXMLMsg message(static_cast<uint16_t>(type), 1, "T", 0, 0);
    message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
    EXPECT_EQ(0u, message.encode(block));
    return block;
}

std::string StartXml(const std::string& node, const std::string& srcIp, const std::string& protocol) {
    return "<Content><IpcNodeCode>" + node +
           "</IpcNodeCode><MCPIP>10.0.0.9</MCPIP><MCPPort>70001</MCPPort><TLPID>7</TLPID><Period>30</Period>"
           "<TaskID>12345678901</TaskID><SrcIP>" +
           srcIp + "</SrcIP><SrcPort>5000</SrcPort><DstIP>10.0.0.10</DstIP><DstPort>6000</DstPort><Protocol>" +
           protocol + "</Protocol></Content>";
}

}  // namespace

TEST(VuzOmuIpca, RulesAreReadFromTheRequest) {
    struct Case {
        const char* protocol;
        int expected;
    };
    const Case cases[] = {{"udp", 0}, {"UDP", 0}, {"Udp", 0}, {"tcp", 1}, {"sctp", 1}};
    for (const Case& c : cases) {
        VESK::CXml xml;
        ASSERT_TRUE(xml.Parse(StartXml("D", "10.0.0.1", c.protocol).c_str()));
        IPCA_RULE rule;
        ASSERT_EQ(0, BP::CVuzOmuSession::IpcaRuleFromXml(xml, rule));
        EXPECT_EQ(c.expected, kep::test::Val(rule.ucProtocol)) << c.protocol;
        EXPECT_EQ(1, kep::test::Val(rule.unEnable));
        EXPECT_STREQ("10.0.0.9", rule.szMcpIp);
        EXPECT_EQ(70001 & 0xFFFF, kep::test::Val(rule.uiMcpPort)) << "a port above 65535 keeps its low 16 bits";
        EXPECT_EQ(12345678901ull, kep::test::Val(rule.ulTaskId));
        EXPECT_EQ(5000, kep::test::Val(rule.uiSrcPort));
    }
    VESK::CXml longIp;
    ASSERT_TRUE(longIp.Parse(StartXml("D", "100.100.100.10000", "udp").c_str()));
    IPCA_RULE rule;
    ASSERT_EQ(0, BP::CVuzOmuSession::IpcaRuleFromXml(longIp, rule));
    EXPECT_STREQ("", rule.szSrcIp) << "17 characters do not fit";
    EXPECT_STREQ("10.0.0.10", rule.szDstIp);
    VESK::CXml missing;
    ASSERT_TRUE(missing.Parse("<Content><MCPIP>1.1.1.1</MCPIP></Content>"));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), BP::CVuzOmuSession::IpcaRuleFromXml(missing, rule));
}

TEST(VuzOmuIpca, RulesNeedARegisteredDeviceWithAnAdapterOnline) {
    BP::CMainDevice* device = new BP::CMainDevice("IPC-1");
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(device));
    BP::CVuzOmuSession session;
    struct Case {
        const char* what;
        bool start;
        std::string xml;
        int result;
    };
    const Case cases[] = {
        {"unknown device, elements missing", true, "<Content><IpcNodeCode>NONE</IpcNodeCode></Content>",
         KEP_XML_INVALID},
        {"registered, no adapter", true, StartXml("IPC-1", "10.0.0.1", "udp"), KEP_VUZ_VENDOR_DEV_INVALID},
        {"stop without task id", false, "<Content><IpcNodeCode>IPC-1</IpcNodeCode></Content>", KEP_XML_INVALID},
        {"stop, no adapter", false, "<Content><IpcNodeCode>IPC-1</IpcNodeCode><TaskID>5</TaskID></Content>",
         KEP_VUZ_VENDOR_DEV_INVALID},
    };
    for (const Case& c : cases) {
        ACE_Message_Block* block = XmlBlock(c.start ? 0x0256 : 0x0257, c.xml);
        EXPECT_EQ(c.result, c.start ? session.HandleStartIPCA(block) : session.HandleStopIPCA(block)) << c.what;
        block->release();
    }
    BP::CDeviceMgr::Instance().Uninit();
}

TEST(VuzOmuConfig, SdkSecurityItemsBelongToTheirPlugins) {
    struct Case {
        const char* name;
        bool found;
        int protocol;
    };
    const Case cases[] = {{"DEVICE_VSP_ENABLE", true, 7},
                          {"EXTSYSTEM_CONGWEN_IP_WHITELIST", true, 100},
                          {"EXTSYSTEM_BOSCH_ENABLE", true, 105},
                          {"device_vsp_enable", false, 106},
                          {"MAX_CAPS", false, 106}};
    for (const Case& c : cases) {
        int protocol = -1;
        EXPECT_EQ(c.found, BP::CVuzOmuSession::GetSDKSecurityCfgProtoType(c.name, protocol)) << c.name;
        EXPECT_EQ(c.protocol, protocol) << c.name;
    }
}
