// Device-management session in process: requests decoded from zorv messages,
// devices added through the registry onto the scriptable test adapter, the
// answers captured on the link manager's main-service link.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BPDirectory.h"
#include "BPOSTime.h"
#include "Cmd.h"
#include "KepErrorCode.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceManageSession.h"
#include "VuzDeviceMgr.h"
#include "VuzExtAlarmSys.h"
#include "VuzMainDevice.h"
#include "VuzPluginInfo.h"
#include "VuzPluginMgr.h"
#include "VuzSecurityMgr.h"
#include "SecurityClient.h"
#include "ZorvMsgType.h"
#include "VuzT28181MainDevice.h"
#include "gw_service_test_util.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "security_loopback.h"
#include "main_device_test_util.h"
#include "zorv_xml_msg.h"

namespace {

const char* const kScu = "SCU#0001";

std::string PluginEntry(int protocol) {
    return "<PlugIn><ProtocolType>" + std::to_string(protocol) +
           "</ProtocolType><DllName>kep_test_adapter</DllName><IsLoadOnStart>0</IsLoadOnStart>"
           "<DevicePort>80</DevicePort><RegisterType>Server</RegisterType></PlugIn>";
}

// The unit home of the tests (made by the build, with the test adapter in
// lib/adapters): the plug-in list maps ONVIF (1), GB/T 28181 (4) and the
// external-system kind 100 to the test adapter.
void PrepareHome() {
    const std::string list = "<?xml version=\"1.0\"?><PlugInList>" + PluginEntry(1) + PluginEntry(4) +
                             PluginEntry(100) + PluginEntry(101) + "</PlugInList>";
    const std::string file = std::string(MGMT_TEST_HOME) + "/config/vuz_plugin_config.xml";
    const std::string temp = file + "." + std::to_string(::getpid());
    kep::test::writeFile(temp, list);
    ASSERT_EQ(0, std::rename(temp.c_str(), file.c_str()));
    set_home_directory(MGMT_TEST_HOME);
}

class DeviceManageSessionTest : public devtest::MainDeviceFixture {
protected:
    DeviceManageSessionTest() {
        gwsvctest::EnsureReactorPool();
        PrepareHome();
        CPluginMgr::Instance()->Reset();
        CPluginMgr::Instance()->PreLoadPlugin();
    }
    ~DeviceManageSessionTest() override {
        for (const std::string& code : m_added) {
            BP::CDeviceMgr::Instance().DelDevice(code);
        }
        CPluginMgr::Instance()->Reset();
    }

    // Runs one command in a new session, on the reactor of `devCode`, and
    // returns the session's result; the answer (if any) is in `answer`.
    int Run(unsigned type, const std::string& xml, const std::string& devCode = "", const std::string& linkId = kScu,
            const std::string& transId = "TRANS00000000000000000000000001", uint32_t rspCode = 0) {
        BP::CZorvXMLMsg message(static_cast<uint16_t>(type), 1, transId.c_str(), rspCode, 0);
        message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
        ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
        EXPECT_EQ(0u, message.encode(block));
        BP::CCmd cmd;
        cmd.SetReqID(type);
        cmd.SetTransID(transId);
        cmd.SetNetLinkID(linkId);
        cmd.SetMsgBlock(block);
        BP::CDeviceManageSession session;
        session.SetCmd(&cmd);
        session.SetRespDevID(devCode);
        if (!devCode.empty()) {
            session.SetReactor(CVuzDevReactorMgr::Instance().ScheduleReactor(devCode));
        }
        const int result = session.HandleCmd(&cmd);
        const std::vector<linktest::Seen> answers = SentOfType(type + 0x9000);
        answered = !answers.empty();
        answerCode = answered ? answers.back().Header().uiRspCode : 0xFFFFFFFF;
        answerXml = answered ? devtest::XmlOf(answers.back()) : std::string();
        return result;
    }

    static std::string AddXml(const std::string& code, int protocol, const std::string& extra = "",
                              const std::string& nvrIp = "127.0.0.1", const std::string& devIp = "127.0.0.2") {
        return "<Content><NVRCode>0001</NVRCode><NVRIP>" + nvrIp + "</NVRIP><DevInfo><DevCode>" + code +
               "</DevCode><SN>SN1</SN><DevFormType>1</DevFormType><DevVendorType>test</DevVendorType>"
               "<DevProtocolType>" +
               std::to_string(protocol) + "</DevProtocolType><DevIP>" + devIp +
               "</DevIP><DevPort>80</DevPort><DevUser>admin</DevUser>" + extra + "</DevInfo></Content>";
    }
    static std::string Passwords() { return "<DevPWD></DevPWD><DevRegPWD></DevRegPWD>"; }

    BP::CMainDevice* Added(const std::string& code) {
        m_added.push_back(code);
        return dynamic_cast<BP::CMainDevice*>(BP::CDeviceMgr::Instance().FindMainDevice(code));
    }

    bool answered = false;
    uint32_t answerCode = 0;
    std::string answerXml;
    std::vector<std::string> m_added;
};

TEST_F(DeviceManageSessionTest, AddRequestsAreCheckedBeforeAnythingIsMade) {
    struct Case {
        const char* name;
        std::string xml;
    };
    const std::string code = "34020000001320000401";
    const Case cases[] = {
        {"no registration password", AddXml(code, 1, "<DevPWD></DevPWD>")},
        {"three-part NVR address", AddXml(code, 1, Passwords(), "10.1.1")},
        {"device address out of range", AddXml(code, 1, Passwords(), "127.0.0.1", "127.0.0.300")},
        {"device address with a path", AddXml(code, 1, Passwords(), "127.0.0.1", "../127.0.0.1")},
        {"password under no agreed key", AddXml(code, 1, "<DevPWD>c2VjcmV0</DevPWD><DevRegPWD></DevRegPWD>")},
        {"no protocol type", "<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DevInfo><DevCode>" + code +
                                 "</DevCode></DevInfo></Content>"},
        {"ability block without counts", AddXml(code, 1, Passwords() + "<DevAbilityInfo><X>1</X></DevAbilityInfo>")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(0x0109, c.xml, code)) << c.name;
        EXPECT_TRUE(answered) << c.name;
        EXPECT_EQ(KEP_XML_INVALID, answerCode) << c.name;
        EXPECT_EQ(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(code)) << c.name;
    }
    EXPECT_EQ(0, Count(code, "Init"));
}

TEST_F(DeviceManageSessionTest, AddMakesTheDeviceOfTheProtocolAndReAddKeepsIt) {
    const std::string onvif = "34020000001320000411";
    const std::string gb = "34020000001320000412";
    ASSERT_EQ(0, Run(0x0109, AddXml(onvif, 1, Passwords() + "<DecisionVerNum>5</DecisionVerNum>"), onvif));
    EXPECT_EQ(0u, answerCode);
    BP::CMainDevice* device = Added(onvif);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(nullptr, dynamic_cast<T28181MainDevice*>(device));
    EXPECT_NE(nullptr, device->GetAdapterDev());
    EXPECT_EQ("127.0.0.2", device->GetDevIP());
    EXPECT_EQ(5u, device->GetDevVersionNum());
    ASSERT_EQ(0, Run(0x0109, AddXml(gb, 4, Passwords()), gb));
    EXPECT_NE(nullptr, dynamic_cast<T28181MainDevice*>(Added(gb)));

    // The same code again: the registered object stays; an older version changes nothing.
    const std::string again = AddXml(onvif, 1, Passwords() + "<DecisionVerNum>3</DecisionVerNum>", "127.0.0.7");
    ASSERT_EQ(0, Run(0x0109, again, onvif));
    EXPECT_EQ(device, BP::CDeviceMgr::Instance().FindMainDevice(onvif));
    EXPECT_EQ("127.0.0.1", device->GetDevNVRIP());
    const std::string newer = AddXml(onvif, 1, Passwords() + "<DecisionVerNum>9</DecisionVerNum>", "127.0.0.8");
    ASSERT_EQ(0, Run(0x0109, newer, onvif));
    EXPECT_EQ(device, BP::CDeviceMgr::Instance().FindMainDevice(onvif));
    EXPECT_EQ("127.0.0.8", device->GetDevNVRIP());
    EXPECT_EQ(9u, device->GetDevVersionNum());
}

TEST_F(DeviceManageSessionTest, ModifyReplacesOnlyWhatMatters) {
    const std::string code = "34020000001320000421";
    ASSERT_EQ(0, Run(0x0109, AddXml(code, 1, Passwords()), code));
    BP::CMainDevice* first = Added(code);
    ASSERT_NE(nullptr, first);
    const auto mod = [&](const std::string& user, int protocol, const std::string& ip = "127.0.0.2") {
        return "<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DevInfo><DevCode>" + code +
               "</DevCode><DevProtocolType>" + std::to_string(protocol) + "</DevProtocolType><DevUser>" + user +
               "</DevUser><DevIP>" + ip +
               "</DevIP><DevPWD></DevPWD><DevRegPWD></DevRegPWD><SN>SN2</SN></DevInfo>"
               "</Content>";
    };
    // Same protocol and user: nothing to do, the device stays.
    EXPECT_EQ(0, Run(0x0151, mod("admin", 1), code));
    EXPECT_EQ(first, BP::CDeviceMgr::Instance().FindMainDevice(code));
    // A protocol without configured adapter is refused.
    EXPECT_EQ(static_cast<int>(KEP_VUZ_UN_SUPPORT_PROTOCOL), Run(0x0151, mod("admin", 3), code));
    EXPECT_EQ(KEP_VUZ_UN_SUPPORT_PROTOCOL, answerCode);
    EXPECT_EQ(first, BP::CDeviceMgr::Instance().FindMainDevice(code));
    // A bad address is refused before the device is touched.
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(0x0151, mod("operator", 1, "127.0.0.256"), code));
    EXPECT_EQ(first, BP::CDeviceMgr::Instance().FindMainDevice(code));
    // A new user replaces the device by a new object with the new data.
    EXPECT_EQ(0, Run(0x0151, mod("operator", 1, "127.0.0.3"), code));
    BP::CMainDevice* second = dynamic_cast<BP::CMainDevice*>(BP::CDeviceMgr::Instance().FindMainDevice(code));
    ASSERT_NE(nullptr, second);
    EXPECT_EQ("operator", second->GetDevUser());
    EXPECT_EQ("127.0.0.3", second->GetDevIP());
    EXPECT_EQ("SN2", second->GetDevSN());
    // Unknown devices.
    const std::string unknown =
        "<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DevInfo><DevCode>NONE"
        "</DevCode><DevUser>x</DevUser></DevInfo></Content>";
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_MAIN_DEV_ERROR), Run(0x0151, unknown, "NONE"));
    // An eNVR whose registration password stays the same is left as it is, even with a new user.
    const std::string envr = "34020000001180000481";
    std::string envrAdd = AddXml(envr, 1, Passwords());
    envrAdd.replace(envrAdd.find("<DevFormType>1"), 14, "<DevFormType>4");
    ASSERT_EQ(0, Run(0x0109, envrAdd, envr));
    BP::CMainDevice* held = Added(envr);
    ASSERT_NE(nullptr, held);
    ASSERT_EQ(PU_eNVR, held->GetDevFormType());
    std::string envrMod = mod("operator", 1);
    envrMod.replace(envrMod.find(code), code.size(), envr);
    EXPECT_EQ(0, Run(0x0151, envrMod, envr));
    EXPECT_EQ(held, BP::CDeviceMgr::Instance().FindMainDevice(envr));
    EXPECT_EQ("admin", held->GetDevUser());
}

TEST_F(DeviceManageSessionTest, DeleteAndRebootNameTheirDevice) {
    const std::string code = "34020000001320000431";
    ASSERT_EQ(0, Run(0x0109, AddXml(code, 1, Passwords()), code));
    ASSERT_NE(nullptr, Added(code));
    const auto reboot = [](const std::string& dev, const std::string& type) {
        return "<Content><DevInfo><DevCode>" + dev + "</DevCode><RebootType>" + type +
               "</RebootType></DevInfo></Content>";
    };
    struct Case {
        const char* name;
        std::string dev;
        std::string type;
        int result;
    };
    const Case cases[] = {
        {"unknown device", "NONE", "0", KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"type out of range", code, "2", KEP_PARA_INVALID},
        {"type not a number", code, "1; reboot", KEP_PARA_INVALID},
        {"no type", code, "", KEP_PARA_INVALID},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, Run(0x012E, reboot(c.dev, c.type), c.dev)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.result), answerCode) << c.name;
    }
    EXPECT_EQ(0, Count(code, "ReBoot"));
    Run(0x012E, reboot(code, "1"), code);
    EXPECT_TRUE(answered);

    const std::string del = "<Content><DevInfo><DevCode>" + code + "</DevCode></DevInfo></Content>";
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), Run(0x0110, del, code, "abc"));
    EXPECT_NE(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(code));
    EXPECT_EQ(0, Run(0x0110, del, code));
    EXPECT_EQ(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(code));
    EXPECT_EQ(0, Run(0x0110, "<Content><DevInfo><DevCode>NONE</DevCode></DevInfo></Content>", "NONE"));
    EXPECT_EQ(0u, answerCode);
    // A type outside the session's table is not answered.
    EXPECT_EQ(1, Run(0x0777, "<Content/>", code));
    EXPECT_FALSE(answered);
}

TEST_F(DeviceManageSessionTest, DeviceListAddsRepointsAndDeletes) {
    const std::string kept = "34020000001320000441";
    const std::string dropped = "34020000001320000442";
    const std::string fresh = "34020000001320000443";
    for (const std::string& code : {kept, dropped}) {
        ASSERT_EQ(0, Run(0x0109, AddXml(code, 1, Passwords() + "<DecisionVerNum>7</DecisionVerNum>"), code));
        ASSERT_NE(nullptr, Added(code));
    }
    const auto list = [](const std::string& nvrIp, const std::string& entries) {
        return "<Content><NVRCode>0001</NVRCode><NVRIP>" + nvrIp + "</NVRIP><DeviceList>" + entries +
               "</DeviceList></Content>";
    };
    const auto entry = [](const std::string& code, const std::string& extra) {
        return "<DevInfo><DevCode>" + code + "</DevCode><DevNVRCode>0001</DevNVRCode>" + extra + "</DevInfo>";
    };
    // A leading zero in the node address: refused, nothing changes.
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(0x0A14, list("192.168.001.1", entry(kept, "")), kept));
    EXPECT_NE(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(dropped));
    // An empty vendor type fails the whole request before anything is added.
    EXPECT_EQ(
        static_cast<int>(KEP_FAIL),
        Run(0x0A14,
            list("127.0.0.1", entry(fresh, "<DevProtocolType>1</DevProtocolType><DevVendorType></DevVendorType>")),
            fresh));
    EXPECT_EQ(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(fresh));
    EXPECT_NE(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(dropped));

    const std::string body =
        list("127.0.0.9",
             entry(kept, "<DecisionVerNum>7</DecisionVerNum>") +
                 entry(fresh,
                       "<DevProtocolType>1</DevProtocolType><DevFormType>1</DevFormType><DevIP>127.0.0.4</DevIP>"
                       "<TransparentParameter>1F</TransparentParameter>"));
    EXPECT_EQ(0, Run(0x0A14, body, fresh));
    EXPECT_EQ(0u, answerCode);
    EXPECT_EQ(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(dropped));
    BP::CMainDevice* held = dynamic_cast<BP::CMainDevice*>(BP::CDeviceMgr::Instance().FindMainDevice(kept));
    ASSERT_NE(nullptr, held);
    EXPECT_EQ("127.0.0.9", held->GetDevNVRIP()) << "equal versions update";
    BP::CMainDevice* added = Added(fresh);
    ASSERT_NE(nullptr, added);
    EXPECT_EQ(31u, added->GetDevTransPara());
    EXPECT_EQ("127.0.0.4", added->GetDevIP());
}

TEST_F(DeviceManageSessionTest, SearchIsBoundToItsTransaction) {
    const auto start = [](const std::string& protocol, const std::string& ranges) {
        return "<Content><SearchInfo><ProtocolType>" + protocol + "</ProtocolType><IPList>" + ranges +
               "</IPList></SearchInfo></Content>";
    };
    const std::string range =
        "<IPInfo><DevIPFrom>127.0.0.1</DevIPFrom><DevIPTo>127.0.0.3</DevIPTo><DevPort>80</DevPort></IPInfo>";
    EXPECT_EQ(static_cast<int>(KEP_PARA_INVALID), Run(0x0163, "<Content><SearchInfo/></Content>"));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(0x0163, start("", range)));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_UN_SUPPORT_PROTOCOL), Run(0x0163, start("onvif", range)));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_LOAD_PLUGIN_ERROR), Run(0x0163, start("VTSDK", range)));
    // A bad range is refused, but the transaction stays bound until its stop.
    const std::string badRange =
        "<IPInfo><DevIPFrom>127.0.0.1</DevIPFrom><DevIPTo>127.0.0.300</DevIPTo><DevPort>80</DevPort></IPInfo>";
    EXPECT_EQ(static_cast<int>(KEP_IP_INVALID), Run(0x0163, start("ONVIF", badRange), "", kScu, "SEARCH-A"));
    EXPECT_EQ(0, Run(0x0163, start("ONVIF", range), "", kScu, "SEARCH-A")) << "bound already: nothing started";
    EXPECT_EQ(0, Run(0x0164, "<Content/>", "", kScu, "SEARCH-A"));
    EXPECT_EQ(static_cast<int>(KEP_FAIL), Run(0x0164, "<Content/>", "", kScu, "SEARCH-A")) << "taken by the stop";
    EXPECT_EQ(0, Run(0x0163, start("ONVIF", range), "", kScu, "SEARCH-B"));
    EXPECT_EQ(0u, answerCode);
    EXPECT_EQ(0, Run(0x0164, "<Content/>", "", kScu, "SEARCH-B"));
}

TEST_F(DeviceManageSessionTest, ValidationChecksItsFieldsAndAsksTheAdapter) {
    const auto validate = [](const std::string& protocol, const std::string& fields) {
        return "<Content><ValidateInfo><ProtocolType>" + protocol + "</ProtocolType>" + fields +
               "</ValidateInfo></Content>";
    };
    struct Case {
        const char* name;
        std::string xml;
        int result;
    };
    const Case cases[] = {
        {"no protocol", "<Content><ValidateInfo/></Content>", KEP_PARA_INVALID},
        {"protocol name of 65 characters", validate(std::string(65, 'A'), ""), KEP_PARA_INVALID},
        {"unknown protocol", validate("FOO", "<DevIP>127.0.0.2</DevIP><DevPort>80</DevPort>"),
         KEP_VUZ_UN_SUPPORT_PROTOCOL},
        {"no address", validate("ONVIF", "<DevPort>80</DevPort>"), KEP_XML_INVALID},
        {"GB/T 28181 without user", validate("T28181", "<DevIP>127.0.0.2</DevIP><DevPort>80</DevPort>"),
         KEP_XML_INVALID},
        {"port out of range", validate("ONVIF", "<DevIP>127.0.0.2</DevIP><DevPort>70000</DevPort>"), KEP_PORT_INVALID},
        {"user of 31 characters",
         validate("T28181", "<DevIP>127.0.0.2</DevIP><DevPort>80</DevPort><DevUser>" + std::string(31, 'u') +
                                "</DevUser><DevPWD></DevPWD>"),
         KEP_FAIL},
        {"password under no agreed key",
         validate("T28181",
                  "<DevIP>127.0.0.2</DevIP><DevPort>80</DevPort><DevUser>u</DevUser><DevPWD>c2VjcmV0</DevPWD>"),
         KEP_FAIL},
        // The test adapter does not validate: its code comes back, without body.
        {"ONVIF without credentials", validate("ONVIF", "<DevIP>127.0.0.2</DevIP><DevPort>80</DevPort>"),
         KEP_VUZ_DEV_UN_SUPPORT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, Run(0x0166, c.xml)) << c.name;
        EXPECT_EQ(static_cast<uint32_t>(c.result), answerCode) << c.name;
        EXPECT_TRUE(answerXml.empty()) << c.name;
    }
}

TEST_F(DeviceManageSessionTest, ClusterAnswersAreCheckedBeforeTheAddressMoves) {
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              Run(0x2003, "<Content><CGInfo><NVRCode>0001</NVRCode><FloatIP>10.0.0.256</FloatIP></CGInfo></Content>"));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              Run(0x2003, "<Content><CGInfo><NVRCode></NVRCode><FloatIP>10.0.0.5</FloatIP></CGInfo></Content>"));
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID),
              Run(0x2003, "<Content><CGInfo><NVRCode>0001</NVRCode></CGInfo></Content>"));
    EXPECT_EQ(0, Run(0x2005, "<Content/>"));
    EXPECT_EQ(0u, answerCode);
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(0x9E30, "<Content><Type>1</Type></Content>"));
    EXPECT_FALSE(answered) << "answers are not answered";
    EXPECT_EQ(0, Run(0x9E30, "<Content><Type>0</Type></Content>"));
    // A batch answer without location is accepted; one for a device with no held registration fails.
    EXPECT_EQ(0, Run(0x9F52, "<Content/>"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_MAIN_DEV_ERROR),
              Run(0x9F52,
                  "<Content><LocationList><LocationInfo><CameraInfo><CameraCode>NONE</CameraCode></CameraInfo>"
                  "<NVRInfo><NVRIP>127.0.0.1</NVRIP></NVRInfo></LocationInfo></LocationList></Content>",
                  "NONE"));
    // A held registration is answered once: the handle is taken by the first answer.
    CPluginInfo* plugin = CPluginMgr::Instance()->InstallPlugin(1, nullptr);
    ASSERT_NE(nullptr, plugin);
    BP::DEV_SDK_HANDLE handle;
    handle.m_pAdapterSdk = plugin->GetAdapterSdk();
    handle.m_nHandle = 42;
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().BindDevBatchIDMap("34020000001320000471", handle));
    const std::string located =
        "<Content><LocationList><LocationInfo><CameraInfo><CameraCode>34020000001320000471</CameraCode></CameraInfo>"
        "<NVRInfo><NVRIP>127.0.0.7</NVRIP></NVRInfo></LocationInfo></LocationList></Content>";
    EXPECT_EQ(0, Run(0x9F52, located, "34020000001320000471"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_MAIN_DEV_ERROR), Run(0x9F52, located, "34020000001320000471"));
    EXPECT_FALSE(answered);
}

std::string ExtSysXml(const std::string& code, int type, const std::string& rcvPort, const std::string& pwd) {
    return "<Content><ExternSysInfo><NVRCode>0001</NVRCode><SysCode>" + code +
           "</SysCode><SysName>alarm</SysName>"
           "<SysType>" +
           std::to_string(type) + "</SysType><UniqueCode>U-" + code +
           "</UniqueCode><SysIP>127.0.0.5</SysIP><SysPort>70000</SysPort><RcvPort>" + rcvPort +
           "</RcvPort><LoginUser>op</LoginUser><LoginPWD>" + pwd +
           "</LoginPWD><BlanceSupport>10</BlanceSupport></ExternSysInfo></Content>";
}

TEST_F(DeviceManageSessionTest, ExternalSystemsAreAddedModifiedAndDeleted) {
    const std::string code = "EXTSYS-0001";
    m_added.push_back(code);
    EXPECT_EQ(static_cast<int>(KEP_XML_INVALID), Run(0x0C3E, ExtSysXml(code, 102, "7001", "a"), code))
        << "a kind without configured adapter";
    ASSERT_EQ(0, Run(0x0C3E, ExtSysXml(code, 100, "7001", "a"), code));
    BP::CExtAlarmSys* sys = dynamic_cast<BP::CExtAlarmSys*>(BP::CDeviceMgr::Instance().FindMainDevice(code));
    ASSERT_NE(nullptr, sys);
    EXPECT_EQ(BP::PU_CON_STATE_LOGIN, sys->GetStatus());
    EXPECT_EQ(4464, sys->GetDevPort()) << "70000 kept in 16 bits";
    EXPECT_TRUE(sys->GetBlanceSupport()) << "only the first character counts";
    EXPECT_EQ(PU_EXT_SYS, sys->GetDevFormType());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_MAIN_DEV_EXIST), Run(0x0C3E, ExtSysXml(code, 100, "7001", "a"), code));

    // Same address and ports: updated in place.
    ASSERT_EQ(0, Run(0x0C3F, ExtSysXml(code, 100, "7001", "b"), code));
    EXPECT_EQ(sys, BP::CDeviceMgr::Instance().FindMainDevice(code));
    EXPECT_EQ("b", sys->GetDevPasswd());
    // A new receive port: replaced by a new system.
    ASSERT_EQ(0, Run(0x0C3F, ExtSysXml(code, 100, "7002", "b"), code));
    BP::CExtAlarmSys* replaced = dynamic_cast<BP::CExtAlarmSys*>(BP::CDeviceMgr::Instance().FindMainDevice(code));
    ASSERT_NE(nullptr, replaced);
    EXPECT_EQ(7002, replaced->GetRcvPort());

    // A device of the system, and its report.
    const std::string dev = "<Content><ExternDevInfo><SysCode>" + code +
                            "</SysCode><DevCode>D1</DevCode><DevType>door</DevType><DevName>front</DevName>"
                            "<UniqueCode>u1</UniqueCode><Location>hall</Location><DevDesc></DevDesc>"
                            "<ParentDevCode></ParentDevCode></ExternDevInfo></Content>";
    EXPECT_EQ(0, Run(0x0C48, dev, code));
    EXPECT_EQ(0, Run(0x0C48,
                     "<Content><ExternDevInfo><SysCode>NONE</SysCode><DevCode>D</DevCode></ExternDevInfo>"
                     "</Content>",
                     "NONE"));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_MAIN_DEV_ERROR),
              Run(0x0C59, "<Content><SysCode>NONE</SysCode><ExternDevList/></Content>", "NONE"));
    EXPECT_EQ(0,
              Run(0x0C54, "<Content><ExternSysInfo><SysCode>" + code + "</SysCode></ExternSysInfo></Content>", code));
    EXPECT_EQ(0u, answerCode);
    EXPECT_EQ(code, devtest::ValueAt(answerXml, "Content/SysCode")) << answerXml;

    const int cleared = Count(code, "ClearAdapterInfo");
    EXPECT_EQ(0,
              Run(0x0C40, "<Content><ExternSysInfo><SysCode>" + code + "</SysCode></ExternSysInfo></Content>", code));
    EXPECT_EQ(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(code));
    EXPECT_EQ(cleared + 1, Count(code, "ClearAdapterInfo")) << "a deleted system clears its adapter data";
    EXPECT_EQ(0, Run(0x0C40, "<Content><ExternSysInfo><SysCode>NONE</SysCode></ExternSysInfo></Content>", "NONE"));
    // Modifying an unregistered system: the non-Siemens kinds answer 0.
    EXPECT_EQ(0, Run(0x0C3F, ExtSysXml(code, 100, "7001", "a"), code));
    EXPECT_EQ(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(code));
}

TEST_F(DeviceManageSessionTest, SiemensSystemIsModifiedInPlaceAndLogsInAgain) {
    const std::string code = "EXTSYS-0101";
    m_added.push_back(code);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_FIND_MAIN_DEV_ERROR), Run(0x0C3F, ExtSysXml(code, 101, "7001", "a"), code))
        << "an unregistered system of this kind";
    ASSERT_EQ(0, Run(0x0C3E, ExtSysXml(code, 101, "7001", "a"), code));
    BP::CExtAlarmSys* sys = dynamic_cast<BP::CExtAlarmSys*>(BP::CDeviceMgr::Instance().FindMainDevice(code));
    ASSERT_NE(nullptr, sys);
    ASSERT_EQ(0, sys->StatusTransfer(BP::PU_CON_STATE_RUNNING));
    const int resets = Count(code, "ResetLogin");
    // A new address: the same object and adapter device take it, and log in again.
    ASSERT_EQ(0, Run(0x0C3F, ExtSysXml(code, 101, "7005", "b"), code));
    EXPECT_EQ(sys, BP::CDeviceMgr::Instance().FindMainDevice(code));
    EXPECT_EQ(7005, sys->GetRcvPort());
    EXPECT_EQ("b", sys->GetDevPasswd());
    EXPECT_EQ(BP::PU_CON_STATE_LOGIN, sys->GetStatus());
    EXPECT_EQ(resets + 1, Count(code, "ResetLogin"));
    EXPECT_EQ(101, sys->GetDevProtocolType());
}

TEST_F(DeviceManageSessionTest, AnswersAndInternalMessagesAreNeverAnswered) {
    const std::string code = "34020000001320000451";
    ASSERT_EQ(0, Run(0x0109, AddXml(code, 1, Passwords()), code));
    ASSERT_NE(nullptr, Added(code));
    const std::string T = "TRANS00000000000000000000000002";
    struct Case {
        const char* name;
        unsigned type;
        std::string xml;
        uint32_t rspCode;
        int result;
    };
    const Case cases[] = {
        {"ability answer refused by the control unit", 0x912C, "<Content/>", 5, 0},
        {"ability answer of an unknown device", 0x912C, "<Content><DevCode>NONE</DevCode></Content>", 0,
         KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"ability answer without code", 0x912C, "<Content/>", 0, KEP_XML_INVALID},
        {"camera ability answer refused", 0x9170, "<Content/>", 9, 0},
        {"status answer of an unknown device", 0x912D,
         "<Content><DevInfo><DevCode>NONE</DevCode><Status>1</Status></DevInfo></Content>", 0,
         KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"status answer without status", 0x912D,
         "<Content><DevInfo><DevCode>" + code + "</DevCode></DevInfo></Content>", 0, KEP_XML_INVALID},
        {"channel sync without code", 0x019A, "<Content/>", 0, KEP_XML_INVALID},
        {"channel sync with an empty code", 0x019A, "<Content><DevCode></DevCode></Content>", 0, KEP_XML_INVALID},
        {"channel sync of an unknown device", 0x019A, "<Content><DevCode>NONE</DevCode></Content>", 0,
         KEP_VUZ_FIND_MAIN_DEV_ERROR},
        {"release of an unknown channel", 0xFFFA, "34020000001310000999", 0, KEP_NULL_POINTER},
        {"role answer without type", 0x9E30, "<Content/>", 0, KEP_XML_INVALID},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, Run(c.type, c.xml, code, kScu, T, c.rspCode)) << c.name;
        EXPECT_TRUE(SentOfType(c.type + 0x9000).empty() && !answered) << c.name;
    }
}

TEST_F(DeviceManageSessionTest, TransitPasswordsAreStoredInTheGatewaysOwnForm) {
    gwsvctest::LoopbackToGateway channel;
    BP::CSecurityClient client;
    client.SetChannel(&channel);
    ASSERT_EQ(0, client.RequestExchangeKey(1, VUZ_ELEM_TYPE_VUZ, kScu, "", "", "SCU", "", "", BP::DOMAIN_NONE));
    const std::string transId = client.GetSecurityDataTransID();
    std::string transitPwd;
    std::string transitReg;
    ASSERT_TRUE(client.SecurityEncrypt("Dev1ce-Pw", 9, transitPwd));
    ASSERT_TRUE(client.SecurityEncrypt("Reg1ster-Pw", 11, transitReg));
    const std::string code = "34020000001320000461";
    const std::string xml =
        AddXml(code, 1, "<DevPWD>" + transitPwd + "</DevPWD><DevRegPWD>" + transitReg + "</DevRegPWD>");
    ASSERT_EQ(0, Run(0x0109, xml, code, kScu, transId));
    BP::CMainDevice* device = Added(code);
    ASSERT_NE(nullptr, device);
    EXPECT_EQ(std::string::npos, device->GetDevPasswd().find("Dev1ce-Pw"));
    char plain[256] = {0};
    ASSERT_EQ(0, CSecurityMgr::Instance().DecryptString(device->GetDevPasswd().c_str(), plain, sizeof(plain)));
    EXPECT_STREQ("Dev1ce-Pw", plain);
    ASSERT_EQ(0, CSecurityMgr::Instance().DecryptString(device->GetDevRegPasswd().c_str(), plain, sizeof(plain)));
    EXPECT_STREQ("Reg1ster-Pw", plain);
    // The same transit text under another transaction does not decrypt.
    EXPECT_EQ(
        static_cast<int>(KEP_XML_INVALID),
        Run(0x0109, AddXml("34020000001320000462", 1, "<DevPWD>" + transitPwd + "</DevPWD><DevRegPWD></DevRegPWD>"),
            "34020000001320000462", kScu, "OTHER-TRANSACTION"));
}

}  // namespace
