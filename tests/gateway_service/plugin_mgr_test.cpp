// The plug-in list and module information, installing adapters, the messages
// to the gateway main service, and admitting main devices through them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "kep_test_util.h"
#include "AdapterDevBase.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "VuzClockSync.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzLinkHooks.h"
#include "VuzMainDevice.h"
#include "VuzPluginInfo.h"
#include "VuzService.h"
#include "gw_plug_test_util.h"
#include "gw_reactor_test_util.h"
#include "gw_service_test_util.h"
#include "zorv_msg_body.h"

using gwplugtest::PlugHome;
using gwplugtest::PlugInEntry;
using gwplugtest::PlugInList;

namespace {

const int kMainServiceElem = 40105;

// The JSON text of a captured message.
std::string JsonBody(const gwtest::SendCapture::Sent& sent) {
    BP::CZorvMsgBody body(7);
    if (body.decodeStream(sent.bytes.data(), static_cast<int>(sent.bytes.size())) != 0 || body.GetValue() == nullptr) {
        return "<undecodable>";
    }
    return std::string(body.GetValue(), body.GetValueLength());
}

// The link to the gateway main service, open for the test's lifetime.
class MainServiceLink {
public:
    MainServiceLink() {
        CVuzConnectionMgr::Instance().OnLinkOpened("VUZ", kMainServiceElem, "VUZ#0001", "127.0.0.1", 1);
    }
    ~MainServiceLink() {
        CVuzConnectionMgr::Instance().OnLinkClosed("VUZ", kMainServiceElem, "VUZ#0001", "127.0.0.1", 1);
    }
};

}  // namespace

TEST(PluginMgrConfig, PluginListEntriesAndTheirChecks) {
    struct Case {
        const char* what;
        std::string xml;
        int result;
        size_t configured;
    };
    const std::string good1 = PlugInEntry(1, "onvif", "1", 80);
    const std::string good2 = PlugInEntry(4, "t28181", "0", 5060);
    const Case cases[] = {
        {"two entries", PlugInList(good1 + good2), 0, 2},
        {"any element after the first PlugIn is an entry",
         PlugInList("<Other/>" + good1 + "<Another><ProtocolType>5</ProtocolType><DllName>dh</DllName></Another>"), 0,
         2},
        {"no ProtocolType is protocol 0", PlugInList("<PlugIn><DllName>q</DllName></PlugIn>"), 0, 1},
        {"empty PlugIn ends the parse, earlier entries stay", PlugInList(good1 + "<PlugIn/>" + good2), 1, 1},
        {"a protocol twice", PlugInList(good1 + PlugInEntry(1, "again")), 1, 1},
        {"bad device port", PlugInList("<PlugIn><DevicePort>80a</DevicePort><DllName>x</DllName></PlugIn>"), 1, 0},
        {"bad protocol", PlugInList("<PlugIn><ProtocolType>-1</ProtocolType><DllName>x</DllName></PlugIn>"), 1, 0},
        {"empty dll name", PlugInList("<PlugIn><ProtocolType>2</ProtocolType><DllName></DllName></PlugIn>"), 1, 0},
        {"dll name of 128 characters",
         PlugInList("<PlugIn><ProtocolType>2</ProtocolType><DllName>" + std::string(128, 'd') + "</DllName></PlugIn>"),
         1, 0},
        {"keep-alive of 9 characters",
         PlugInList("<PlugIn><DllName>x</DllName><KeepAliveTime>123456789</KeepAliveTime></PlugIn>"), 0, 1},
        {"keep-alive of 10 characters",
         PlugInList("<PlugIn><DllName>x</DllName><KeepAliveTime>1234567890</KeepAliveTime></PlugIn>"), 1, 0},
        {"empty keep-alive", PlugInList("<PlugIn><DllName>x</DllName><KeepAliveTime></KeepAliveTime></PlugIn>"), 1, 0},
        {"wrong root", "<PlugIns>" + good1 + "</PlugIns>", 1, 0},
        {"list without children", "<PlugInList/>", 1, 0},
        {"no PlugIn child", PlugInList("<Other><DllName>x</DllName></Other>"), 1, 0},
        {"not XML", "<PlugInList><PlugIn>", 1, 0},
    };
    for (const Case& c : cases) {
        PlugHome home;
        home.WritePluginList(c.xml);
        EXPECT_EQ(kep::test::Val(c.result), CPluginMgr::Instance()->ParseVuzPluginCfg()) << c.what;
        EXPECT_EQ(kep::test::Val(c.configured), CPluginMgr::Instance()->GetConfiguredCount()) << c.what;
    }
    PlugHome none;
    EXPECT_EQ(1, CPluginMgr::Instance()->ParseVuzPluginCfg()) << "no file";
}

TEST(PluginMgrConfig, EntryFieldsAsRead) {
    PlugHome home;
    home.WritePluginList(PlugInList(
        PlugInEntry(1, "onvif", "1", 70080) +
        "<PlugIn><ProtocolType>4</ProtocolType><DllName>t28181</DllName><IsLoadOnStart>yes</IsLoadOnStart>"
        "<StreamTransType>1</StreamTransType><RegisterType>client</RegisterType><KeepAliveTime>30</KeepAliveTime>"
        "</PlugIn><PlugIn><ProtocolType>5</ProtocolType><DllName>dh</DllName><RegisterType>Client</RegisterType>"
        "</PlugIn>"));
    ASSERT_EQ(0, CPluginMgr::Instance()->ParseVuzPluginCfg());
    PLUGIN_CONF_INFO info;
    ASSERT_EQ(0, CPluginMgr::Instance()->GetPluginBaseInfo(1, info));
    EXPECT_STREQ("onvif", info.chDllName);
    EXPECT_TRUE(info.bIsLoadOnStart);
    EXPECT_EQ(70080 & 0xFFFF, static_cast<int>(info.nDevicePort)) << "cut to 16 bits";
    EXPECT_EQ(BP::enDevice_As_Server, kep::test::Val(info.enDevRegType));
    EXPECT_STREQ("60", info.chKeepAliveTime);
    ASSERT_EQ(0, CPluginMgr::Instance()->GetPluginBaseInfo(4, info));
    EXPECT_FALSE(info.bIsLoadOnStart) << "\"yes\" is taken as 0";
    EXPECT_EQ(STREAM_REDIRECT, kep::test::Val(info.enStreamTrans));
    EXPECT_EQ(BP::enDevice_As_Server, kep::test::Val(info.enDevRegType)) << "\"client\" is not \"Client\"";
    ASSERT_EQ(0, CPluginMgr::Instance()->GetPluginBaseInfo(5, info));
    EXPECT_EQ(BP::enDevice_As_Client, kep::test::Val(info.enDevRegType));
    EXPECT_EQ(STREAM_FORWARDING, kep::test::Val(info.enStreamTrans));
    EXPECT_EQ(1, CPluginMgr::Instance()->GetPluginBaseInfo(2, info));
    EXPECT_TRUE(CPluginMgr::Instance()->IsPluginTypeValid(4));
    EXPECT_FALSE(CPluginMgr::Instance()->IsPluginTypeValid(2));
}

TEST(PluginMgrConfig, ModuleInformation) {
    struct Case {
        const char* what;
        std::string xml;
        int result;
        const char* id;
    };
    const Case cases[] = {
        {"identity", "<ModuleInfo><ModuleDesc><ModuleID>GW-PLUG-7</ModuleID></ModuleDesc></ModuleInfo>", 0,
         "GW-PLUG-7"},
        {"empty identity", "<ModuleInfo><ModuleDesc><ModuleID/><Other>1</Other></ModuleDesc></ModuleInfo>", 0, ""},
        {"wrong root", "<Module><ModuleDesc><ModuleID>x</ModuleID></ModuleDesc></Module>", 1, "old"},
        {"root without children", "<ModuleInfo/>", 1, "old"},
        {"no ModuleDesc", "<ModuleInfo><Desc/></ModuleInfo>", 1, "old"},
        {"ModuleDesc without children", "<ModuleInfo><ModuleDesc/></ModuleInfo>", 1, "old"},
        {"no ModuleID", "<ModuleInfo><ModuleDesc><ID>x</ID></ModuleDesc></ModuleInfo>", 1, "old"},
    };
    for (const Case& c : cases) {
        PlugHome home;
        home.WriteModuleInfo(c.xml);
        std::string id = "old";
        EXPECT_EQ(kep::test::Val(c.result), CPluginMgr::Instance()->ParseModuleInfoCfg(id)) << c.what;
        EXPECT_EQ(kep::test::Val(c.id), id) << c.what;
    }
    PlugHome none;
    std::string id = "old";
    EXPECT_EQ(1, CPluginMgr::Instance()->ParseModuleInfoCfg(id)) << "no file";
}

TEST(PluginMgrConfig, ProtocolNamesAndNumbers) {
    struct Case {
        const char* name;
        int number;
    };
    const Case cases[] = {{"QUORV", 0},  {"ONVIF", 1}, {"VTSDK", 2},  {"HIKSDK", 3},
                          {"T28181", 4}, {"DHSDK", 5}, {"GB35114", 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(kep::test::Val(c.number), CPluginMgr::ConvertDevProtocolType(std::string(c.name))) << c.name;
        EXPECT_EQ(kep::test::Val(c.name), CPluginMgr::ConvertDevProtocolType(static_cast<enDevProtocolType>(c.number)))
            << c.name;
    }
    EXPECT_EQ(DEV_PROTOCOL_TYPE_MAX, CPluginMgr::ConvertDevProtocolType(std::string("onvif")));
    EXPECT_EQ(DEV_PROTOCOL_TYPE_MAX, CPluginMgr::ConvertDevProtocolType(std::string("")));
    EXPECT_EQ("", CPluginMgr::ConvertDevProtocolType(DEV_PROTOCOL_TYPE_VSP));
    EXPECT_EQ("", CPluginMgr::ConvertDevProtocolType(DEV_PROTOCOL_TYPE_MAX));
}

TEST(PluginMgrInstall, PreloadInstallsOnceAndUninstalls) {
    PlugHome home;
    home.AddPlugin(GW_PLUG_GOOD, "good");
    home.AddPlugin(GW_PLUG_SDK_FAIL, "sdkfail");
    home.WritePluginList(
        PlugInList(PlugInEntry(1, "good", "1") + PlugInEntry(3, "sdkfail", "1") + PlugInEntry(4, "good", "0")));
    CVuzConfigMgr::Instance()->SetConfValue("VUZ_MESSAGE_IP", "127.0.0.5");
    ASSERT_EQ(0, CPluginMgr::Instance()->PreLoadPlugin());
    EXPECT_TRUE(CPluginMgr::Instance()->GetPreLoadStatus());
    ASSERT_NE(nullptr, CPluginMgr::Instance()->SearchPlugin(1));
    EXPECT_EQ(nullptr, CPluginMgr::Instance()->SearchPlugin(3)) << "a failing library is not kept";
    EXPECT_EQ(nullptr, CPluginMgr::Instance()->SearchPlugin(4)) << "not loaded at start";
    EXPECT_TRUE(CPluginMgr::Instance()->IsPluginInstallSuccess()) << "CreateSDK failing is no init failure";
    CPluginInfo* first = CPluginMgr::Instance()->InstallPlugin(4, "10.2.2.2");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, CPluginMgr::Instance()->InstallPlugin(4, nullptr)) << "loaded once";
    EXPECT_EQ("10.2.2.2", first->GetListenedIP()) << "a listening protocol gets its address";
    EXPECT_EQ(first, CPluginMgr::Instance()->GetPlugin(4));
    EXPECT_EQ(nullptr, CPluginMgr::Instance()->InstallPlugin(2, nullptr)) << "not configured";
    EXPECT_EQ(0, CPluginMgr::Instance()->UninstallPlugin(4));
    EXPECT_EQ(1, CPluginMgr::Instance()->UninstallPlugin(4));
    EXPECT_EQ(nullptr, CPluginMgr::Instance()->SearchPlugin(4));
    CPluginMgr::Instance()->UninstallAllPlugin();
    EXPECT_EQ(nullptr, CPluginMgr::Instance()->SearchPlugin(1));

    PlugHome broken;
    broken.WritePluginList(PlugInList(PlugInEntry(1, "good", "1") + PlugInEntry(1, "good", "1")));
    EXPECT_EQ(1, CPluginMgr::Instance()->PreLoadPlugin());
    EXPECT_FALSE(CPluginMgr::Instance()->GetPreLoadStatus());
    EXPECT_EQ(nullptr, CPluginMgr::Instance()->SearchPlugin(1)) << "nothing loaded after a failed parse";
}

TEST(PluginMgrMessages, RegistrationReportAndRestartReachTheMainService) {
    gwtest::SendCapture& capture = gwtest::SendCapture::ForElement(kMainServiceElem);
    PlugHome home;
    MainServiceLink link;
    capture.Take();
    home.AddPlugin(GW_PLUG_INIT_FAIL, "initfail");
    home.WriteModuleInfo("<ModuleInfo><ModuleDesc><ModuleID>GW-7</ModuleID></ModuleDesc></ModuleInfo>");
    home.WritePluginList(PlugInList(PlugInEntry(1, "initfail", "0")));
    ASSERT_EQ(0, CPluginMgr::Instance()->ParseVuzPluginCfg());

    EXPECT_EQ(0, CPluginMgr::Instance()->ReportPluginStatus());
    EXPECT_EQ(0, CPluginMgr::Instance()->RegisterPlugin());
    EXPECT_EQ(0, CPluginMgr::Instance()->ReportPluginStatus());
    EXPECT_EQ(0, CPluginMgr::Instance()->SendRebootPluginMsg());
    std::vector<gwtest::SendCapture::Sent> sent = capture.Take();
    ASSERT_EQ(4u, sent.size());
    const unsigned types[] = {0x0FBE, 0xDC10, 0x0FBE, 0xFFF9};
    const char* bodies[] = {"{\"pluginID\":\"\"}\n", "{\"pluginID\":\"GW-7\"}\n", "{\"pluginID\":\"GW-7\"}\n",
                            "{\"pluginID\":\"GW-7\"}\n"};
    for (size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(types[i], kep::test::Val(sent[i].type)) << i;
        EXPECT_EQ("VUZ#0001", kep::test::Val(sent[i].linkId)) << i;
        EXPECT_EQ(bodies[i], JsonBody(sent[i])) << i;
        EXPECT_EQ(32u, sent[i].transId.size()) << "a new transaction number";
    }

    EXPECT_EQ(nullptr, CPluginMgr::Instance()->InstallPlugin(1, nullptr));
    EXPECT_FALSE(CPluginMgr::Instance()->IsPluginInstallSuccess());
    EXPECT_EQ(1, CPluginMgr::Instance()->ReportPluginStatus()) << "no report once an adapter failed its init";
    EXPECT_EQ(0, CPluginMgr::Instance()->SendRebootPluginMsg());
    sent = capture.Take();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(0xFFF9u, kep::test::Val(sent[0].type));

    PlugHome withoutModuleInfo;
    EXPECT_EQ(1, CPluginMgr::Instance()->RegisterPlugin());
    EXPECT_TRUE(capture.Take().empty()) << "no registration without module information";
}

TEST(PluginMgrMessages, TheMainServiceLinkOpeningRegistersThePlugin) {
    gwtest::SendCapture& capture = gwtest::SendCapture::ForElement(kMainServiceElem);
    PlugHome home;
    home.WriteModuleInfo("<ModuleInfo><ModuleDesc><ModuleID>GW-8</ModuleID></ModuleDesc></ModuleInfo>");
    BP::InstallVuzLinkHooks();
    capture.Take();
    {
        MainServiceLink link;
        std::vector<gwtest::SendCapture::Sent> registrations;
        for (const gwtest::SendCapture::Sent& sent : capture.Take()) {
            if (sent.type == 0xDC10) {
                registrations.push_back(sent);
            }
        }
        ASSERT_EQ(1u, registrations.size());
        EXPECT_EQ("{\"pluginID\":\"GW-8\"}\n", JsonBody(registrations[0]));
        EXPECT_EQ("GW-8", CPluginMgr::Instance()->GetPluginID());
    }
    CVuzConnectionMgr::Instance().SetLinkHooks(CVuzLinkHooks());
}

namespace {

// A device added through the good adapter plug-in configured for protocols
// 1 (ONVIF, default port 8080) and 7 (VSP).
class Admission : public ::testing::Test {
protected:
    void SetUp() override {
        gwsvctest::EnsureReactorPool();
        m_home.AddPlugin(GW_PLUG_GOOD, "good");
        m_home.WritePluginList(PlugInList(PlugInEntry(1, "good", "0", 8080) + PlugInEntry(7, "good", "0", 9000)));
        ASSERT_EQ(0, CPluginMgr::Instance()->ParseVuzPluginCfg());
    }
    void TearDown() override {
        // Work queued on the reactors ends before the registry goes.
        (void)CVuzClockSync::Settle();
        BP::CDeviceMgr::Instance().Uninit();
    }

    BP::CMainDevice* NewDevice(const std::string& code, int protocol, uint16_t port) {
        BP::CMainDevice* device = new BP::CMainDevice(code, "127.0.0.1");
        device->SetDevProtocolType(protocol);
        device->SetDevPort(port);
        device->SetDevFormType(PU_IPC);
        device->SetReactor(CVuzDevReactorMgr::Instance().ScheduleReactor(code));
        return device;
    }

    PlugHome m_home;
};

}  // namespace

TEST_F(Admission, ADeviceIsRegisteredWithItsAdapterDeviceAndLoginTimer) {
    BP::CMainDevice* device = NewDevice("34020000001320000011", DEV_PROTOCOL_TYPE_ONVIF, 0);
    device->SetDevTransPara(0x21);
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().HandleAddMainDevice(device, "SCU#0007"));
    EXPECT_EQ(device, BP::CDeviceMgr::Instance().FindMainDevice("34020000001320000011"));
    ASSERT_NE(nullptr, device->GetAdapterDev());
    EXPECT_EQ(8080, device->GetDevPort()) << "port 0 takes the plug-in's port";
    EXPECT_EQ("SCU#0007", device->GetAdapterDev()->GetSCULinkID());
    EXPECT_EQ(BP::enMainDeviceStatus_Login, device->GetMainDeviceStatus());
    EXPECT_NE(-1, device->GetLoginTimerID());
    EXPECT_EQ(BP::DEV_SIP_PROTOCOL_TYPE_NOTSIP, device->GetDevSipProtocolType());
    EXPECT_NE(nullptr, CPluginMgr::Instance()->SearchPlugin(DEV_PROTOCOL_TYPE_ONVIF)) << "installed on demand";

    BP::CMainDevice* ownPort = NewDevice("34020000001320000012", DEV_PROTOCOL_TYPE_ONVIF, 554);
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().HandleAddMainDevice(ownPort, ""));
    EXPECT_EQ(554, ownPort->GetDevPort()) << "a port of its own is kept";
}

TEST_F(Admission, RefusedDevicesStayWithTheCaller) {
    struct Case {
        const char* what;
        int protocol;
        bool withReactor;
        const char* vsp;
        int result;
    };
    const Case cases[] = {
        {"protocol 107", 107, true, "0", KEP_VUZ_ADD_MAIN_DEV_ERROR},
        {"protocol 106 passes the range check, no plug-in", 106, true, "0", KEP_VUZ_LOAD_PLUGIN_ERROR},
        {"VSP not enabled", DEV_PROTOCOL_TYPE_VSP, true, "0", KEP_VUZ_UN_SUPPORT_PROTOCOL},
        {"VSP enabled", DEV_PROTOCOL_TYPE_VSP, true, "1", 0},
        {"no plug-in configured", DEV_PROTOCOL_TYPE_HIKSDK, true, "0", KEP_VUZ_LOAD_PLUGIN_ERROR},
        {"no reactor for the login timer", DEV_PROTOCOL_TYPE_ONVIF, false, "0", 1},
    };
    int index = 0;
    for (const Case& c : cases) {
        CVuzConfigMgr::Instance()->SetConfValue("IS_SUPPORT_VSP", c.vsp);
        const std::string code = "3402000000132000010" + std::to_string(index++);
        BP::CMainDevice* device = NewDevice(code, c.protocol, 0);
        if (!c.withReactor) {
            device->SetReactor(nullptr);
        }
        EXPECT_EQ(kep::test::Val(c.result), BP::CDeviceMgr::Instance().HandleAddMainDevice(device, "")) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(code)) << c.what;
            delete device;
        }
    }
    EXPECT_EQ(KEP_NULL_POINTER, BP::CDeviceMgr::Instance().HandleAddMainDevice(nullptr, ""));
}

TEST_F(Admission, AGb35114DeviceIsServedAsGbT28181) {
    BP::CMainDevice* device = NewDevice("34020000001320000021", DEV_PROTOCOL_TYPE_GB35114, 0);
    const int result = BP::CDeviceMgr::Instance().HandleAddMainDevice(device, "");
    EXPECT_EQ(DEV_PROTOCOL_TYPE_T28181, device->GetDevProtocolType());
    EXPECT_EQ(BP::DEV_SIP_PROTOCOL_TYPE_GB35114, device->GetDevSipProtocolType());
    EXPECT_NE(0, result) << "the mediator is not ready in a test, or no GB/T 28181 plug-in";
    delete device;
}

TEST_F(Admission, ListeningAdaptersMoveToTheFloatAddressAndBack) {
    gwtest::SendCapture& capture = gwtest::SendCapture::ForElement(kMainServiceElem);
    CVuzConfigMgr::Instance()->SetConfValue("VUZ_MESSAGE_IP", "127.0.0.5");
    kep::test::writeFile(m_home.Path() + "/config/net.xml",
                         "<Net><NetElements><NetElement><Server><NetElementID>VUZ_SELF</NetElementID></Server>"
                         "<ClientList><Client><NetElementID>VUZ_NODE0001</NetElementID></Client></ClientList>"
                         "</NetElement></NetElements></Net>");
    ASSERT_EQ(0, CVuzConfigMgr::Instance()->LoadLocalIPFromXml());
    // The type goes to every control-unit link.
    CVuzConnectionMgr::Instance().OnLinkOpened("SCU", 10105, "SCU#0011", "127.0.0.1", 1);
    capture.Take();
    auto typeReports = [&capture] {
        size_t count = 0;
        for (const gwtest::SendCapture::Sent& sent : capture.Take()) {
            count += sent.type == 0x0E29 ? 1 : 0;
        }
        return count;
    };
    // No listening adapter installed: "cloud" all the same.
    EXPECT_EQ(0, BP::CDeviceMgr::Instance().HandleClusterTaskShiftIn(1, "10.8.8.8"));
    EXPECT_EQ(1u, typeReports());
    // VSP (listening) installed.
    m_home.WritePluginList(PlugInList(PlugInEntry(7, "good", "0")));
    CPluginMgr::Instance()->Reset();
    ASSERT_EQ(0, CPluginMgr::Instance()->ParseVuzPluginCfg());
    CPluginInfo* vsp = CPluginMgr::Instance()->InstallPlugin(DEV_PROTOCOL_TYPE_VSP, nullptr);
    ASSERT_NE(nullptr, vsp);
    EXPECT_EQ("", vsp->GetListenedIP()) << "the own message address is stored empty";
    EXPECT_EQ(0, BP::CDeviceMgr::Instance().ChangeT28181FloatIp(1, "10.8.8.8"));
    EXPECT_EQ("10.8.8.8", vsp->GetListenedIP());
    EXPECT_EQ(1u, typeReports()) << "cloud";
    EXPECT_EQ(0, BP::CDeviceMgr::Instance().ChangeT28181FloatIp(1, "10.8.8.8"));
    EXPECT_EQ(0u, typeReports()) << "already there and nothing after it: no report";
    EXPECT_EQ(1, BP::CDeviceMgr::Instance().ChangeT28181FloatIp(1, "203.0.113.9")) << "the adapter refuses";
    EXPECT_EQ("10.8.8.8", vsp->GetListenedIP());
    EXPECT_EQ(0u, typeReports());
    EXPECT_EQ(0, BP::CDeviceMgr::Instance().HandleClusterTaskShiftIn(0, ""));
    EXPECT_EQ("", vsp->GetListenedIP()) << "back on the local address";
    EXPECT_EQ(1u, typeReports()) << "local";
    EXPECT_EQ(0, BP::CDeviceMgr::Instance().HandleClusterDisable());
    EXPECT_EQ(0u, typeReports()) << "nothing to move, nothing reported";
    CVuzConnectionMgr::Instance().OnLinkClosed("SCU", 10105, "SCU#0011", "127.0.0.1", 1);
}

TEST(PluginMgrMessages, TheServiceReportsRunningWhenMoreThanFourSecondsPassed) {
    gwtest::SendCapture& capture = gwtest::SendCapture::ForElement(kMainServiceElem);
    PlugHome home;
    MainServiceLink link;
    BP::OSTime::SetManual(0);
    BP::CVuzService service;
    capture.Take();
    struct Step {
        int seconds;
        size_t reports;
    };
    const Step steps[] = {{4, 0}, {1, 1}, {3, 0}, {1, 0}, {1, 1}, {0, 0}};
    for (const Step& step : steps) {
        ASSERT_TRUE(BP::OSTime::AdvanceSeconds(step.seconds));
        service.Routing();
        size_t reports = 0;
        for (const gwtest::SendCapture::Sent& sent : capture.Take()) {
            reports += sent.type == 0x0FBE ? 1 : 0;
        }
        EXPECT_EQ(kep::test::Val(step.reports), reports) << "after " << step.seconds << " s more";
    }
    BP::OSTime::SetReal();
}
