// The adapters' callbacks: device notices queued to the device's reactor,
// link notices, alarm times and switches, discovered devices, media status.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "kep_test_util.h"
#include "KepErrorCode.h"
#include "VuzClockSync.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzPluginInfo.h"
#include "Xml.h"
#include "gw_plug_test_util.h"
#include "gw_reactor_test_util.h"
#include "gw_service_test_util.h"
#include "test_adapter_objects.h"
#include "zorv_xml_msg.h"

using gwplugtest::PlugHome;
using gwplugtest::PlugInEntry;
using gwplugtest::PlugInList;

namespace {

const int kMainServiceElem = 40105;

ADAPTER_COMMON_MESSAGE Notice(uint16_t type, const std::string& devId, int netEle = 0, const std::string& linkId = "") {
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    message.ExceptionType = type;
    std::memcpy(message.chDevId, devId.c_str(), devId.size());
    std::memcpy(message.chNetEleLinkId, linkId.c_str(), linkId.size());
    message.eLinkCloseNetEle = netEle;
    return message;
}

std::string SentText(const gwtest::SendCapture::Sent& sent) {
    BP::CZorvXMLMsg message;
    if (message.decodeStream(sent.bytes.data(), static_cast<int>(sent.bytes.size())) != 0 ||
        message.GetXML() == nullptr) {
        return std::string();
    }
    return message.GetXML();
}

}  // namespace

TEST(PluginCallbacks, DeviceNoticesRunOnTheDevicesReactor) {
    gwsvctest::EnsureReactorPool();
    BP::CMainDevice* device = new BP::CMainDevice("34020000001320000031", "127.0.0.1");
    device->SetReactor(CVuzDevReactorMgr::Instance().ScheduleReactor(device->GetDevID()));
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(device));

    ADAPTER_COMMON_MESSAGE offline = Notice(3, "34020000001320000031");
    offline.ExceptionTime = 5;
    CPluginMgr::AdapterCommonMessageCallback(offline);
    EXPECT_GT(kep::test::Val(offline.ExceptionTime), 5) << "the notice carries the gateway's time";
    ASSERT_TRUE(gwtest::WaitFor([&] { return device->GetSdkExceptionCount() == 1; }, 10));
    EXPECT_EQ(3u, device->GetLastExceptionType());

    // Dropped: unknown device of another type, empty device code.
    ADAPTER_COMMON_MESSAGE unknown = Notice(3, "UNKNOWN-DEVICE");
    CPluginMgr::AdapterCommonMessageCallback(unknown);
    ADAPTER_COMMON_MESSAGE omu = Notice(3, "", NET_ELE_OMU);
    CPluginMgr::AdapterCommonMessageCallback(omu);
    // Types 9 and 22 of an unknown device are passed on at once (and find nothing).
    ADAPTER_COMMON_MESSAGE late = Notice(9, "UNKNOWN-DEVICE");
    CPluginMgr::AdapterCommonMessageCallback(late);
    ADAPTER_COMMON_MESSAGE again = Notice(22, "34020000001320000031");
    CPluginMgr::AdapterCommonMessageCallback(again);
    ASSERT_TRUE(gwtest::WaitFor([&] { return device->GetSdkExceptionCount() == 2; }, 10));
    EXPECT_EQ(22u, device->GetLastExceptionType());

    // A visual-area record is freed by the handler, also for an unknown device.
    ADAPTER_COMMON_MESSAGE area = Notice(20, "UNKNOWN-DEVICE");
    area.m_pExtend = new stVisualAreaInfo();
    CPluginMgr::AdapterCommonMessageCallback(area);
    EXPECT_EQ(nullptr, kep::test::Val(area.m_pExtend));
    EXPECT_EQ(2u, device->GetSdkExceptionCount());
    (void)CVuzClockSync::Settle();
    BP::CDeviceMgr::Instance().Uninit();
}

TEST(PluginCallbacks, AControlUnitLinkLearnsTheGatewayType) {
    gwtest::SendCapture& capture = gwtest::SendCapture::ForElement(kMainServiceElem);
    PlugHome home;
    kep::test::writeFile(home.Path() + "/config/net.xml",
                         "<Net><NetElements><NetElement><Server><NetElementID>VUZ_SELF</NetElementID></Server>"
                         "<ClientList><Client><NetElementID>VUZ_NODE0002</NetElementID></Client></ClientList>"
                         "</NetElement></NetElements></Net>");
    ASSERT_EQ(0, CVuzConfigMgr::Instance()->LoadLocalIPFromXml());
    CVuzConfigMgr::Instance()->SetConfValue("VUZ_MESSAGE_IP", "127.0.0.5");
    home.AddPlugin(GW_PLUG_GOOD, "good");
    home.WritePluginList(PlugInList(PlugInEntry(DEV_PROTOCOL_TYPE_QUORV, "good")));
    ASSERT_EQ(0, CPluginMgr::Instance()->ParseVuzPluginCfg());
    capture.Take();
    struct Step {
        const char* what;
        const char* listenIp;  // null: no listening adapter loaded
        const char* type;
    };
    const Step steps[] = {
        {"no listening adapter", nullptr, "local"},
        {"listening on the message address", "127.0.0.5", "local"},
        {"listening on another address", "10.7.7.7", "cloud"},
    };
    for (const Step& step : steps) {
        if (step.listenIp != nullptr) {
            ASSERT_NE(nullptr, CPluginMgr::Instance()->InstallPlugin(DEV_PROTOCOL_TYPE_QUORV, step.listenIp));
        }
        ADAPTER_COMMON_MESSAGE open = Notice(0, "", NET_ELE_SCU_OPEN, "SCU#0003");
        CPluginMgr::AdapterCommonMessageCallback(open);
        std::vector<gwtest::SendCapture::Sent> sent = capture.Take();
        ASSERT_EQ(1u, sent.size()) << step.what;
        EXPECT_EQ(0x0E29u, kep::test::Val(sent[0].type)) << step.what;
        VESK::CXml xml;
        ASSERT_TRUE(xml.Parse(SentText(sent[0]).c_str())) << step.what;
        EXPECT_STREQ(step.type, xml.GetElemValueEx("Content/CGInfo/Type")) << step.what;
        EXPECT_STREQ("NODE0002", xml.GetElemValueEx("Content/CGInfo/NVRCode")) << step.what;
        CPluginMgr::Instance()->UninstallAllPlugin();
    }
    ADAPTER_COMMON_MESSAGE closed = Notice(0, "", NET_ELE_SCU_CLOSE, "SCU#0003");
    CPluginMgr::AdapterCommonMessageCallback(closed);
    EXPECT_TRUE(capture.Take().empty());
}

TEST(PluginCallbacks, AlarmTimesAndSwitches) {
    PlugHome home;
    struct Case {
        const char* what;
        const char* type;
        const char* motionSwitch;
        bool drop;
        bool occurKept;
    };
    const Case cases[] = {
        {"motion alarm, switch on", "ALARM_TYPE_MOVE_DECTION", "1", false, false},
        {"motion alarm, switch off", "ALARM_TYPE_MOVE_DECTION_EX", "0", true, false},
        {"motion alarm, switch not a number", "ALARM_TYPE_MOVE_DECTION", "off", true, false},
        {"other alarm, motion switch off", "ALARM_TYPE_DISK_FULL", "0", false, false},
        {"wifi online keeps its occurrence time", "ALARM_WIFI_ONLINE", "1", false, true},
        {"wifi offline keeps its occurrence time", "ALARM_WIFI_OFFLINE_2", "1", false, true},
    };
    for (const Case& c : cases) {
        CVuzConfigMgr::Instance()->SetConfValue("MOTION_DETECTION_ALARM_SWITCH", c.motionSwitch);
        KEP_ALARM_REPORT report;
        std::memset(&report, 0, sizeof(report));
        std::strncpy(report.cAlarmType, c.type, sizeof(report.cAlarmType) - 1);
        std::strncpy(report.cOccurTime, "19990101000000", sizeof(report.cOccurTime) - 1);
        bool drop = !c.drop;
        CPluginMgr::AdapterAlarmMessageCallbackAux(report, drop);
        EXPECT_EQ(kep::test::Val(c.drop), drop) << c.what;
        EXPECT_EQ(14u, std::strlen(report.cReportTime)) << c.what;
        EXPECT_EQ(kep::test::Val(c.occurKept), std::string("19990101000000") == report.cOccurTime) << c.what;
    }
    CVuzConfigMgr::Instance()->SetConfValue("DI_ALARM_SWITCH", "0");
    KEP_ALARM_REPORT di;
    std::memset(&di, 0, sizeof(di));
    std::strncpy(di.cAlarmType, "ALARM_TYPE_DI", sizeof(di.cAlarmType) - 1);
    bool drop = false;
    CPluginMgr::AdapterAlarmMessageCallbackAux(di, drop);
    EXPECT_TRUE(drop);
}

TEST(PluginCallbacks, DiscoveredDevicesBody) {
    struct Case {
        const char* what;
        int percent;
        size_t devices;
        const char* percentText;
    };
    const Case cases[] = {
        {"empty list", 40, 0, "40"}, {"two devices", 100, 2, "100"}, {"percent cut", 12345, 1, "123"}};
    for (const Case& c : cases) {
        CDiscoveryDeviceInfo task;
        task.iPercent = c.percent;
        task.strServerCode = "SERVER-1";
        for (size_t i = 0; i < c.devices; ++i) {
            _DeviceDiscoveryInfo found;
            std::memset(&found, 0, sizeof(found));
            const std::string ip = "127.0.0." + std::to_string(i + 1);
            std::memcpy(found.szIp, ip.c_str(), ip.size());
            std::memcpy(found.szFac, "maker", 5);
            found.uiPort = static_cast<uint16_t>(80 + i);
            found.enProtocol = i == 0 ? DEV_PROTOCOL_TYPE_ONVIF : DEV_PROTOCOL_TYPE_VSP;
            task.DiscDevInfoList.push_back(found);
        }
        VESK::CXml xml;
        ASSERT_EQ(0, CPluginMgr::BuildDiscDevXml(xml, &task)) << c.what;
        unsigned length = 0;
        VESK::CXml parsed;
        ASSERT_TRUE(parsed.Parse(xml.GetXMLStream(length))) << c.what;
        EXPECT_STREQ(c.percentText, parsed.GetElemValueEx("Content/Percent")) << c.what;
        EXPECT_STREQ("SERVER-1", parsed.GetElemValueEx("Content/ServerCode")) << c.what;
        ASSERT_TRUE(parsed.FindElemEx("Content/DevList")) << c.what;
        const std::string text = xml.GetXMLStream(length);
        size_t count = 0;
        for (size_t at = text.find("<DevInfo>"); at != std::string::npos; at = text.find("<DevInfo>", at + 1)) {
            ++count;
        }
        EXPECT_EQ(kep::test::Val(c.devices), count) << c.what << "\n" << text;
        if (c.devices == 2) {
            EXPECT_NE(std::string::npos,
                      text.find("<DevProtocolType>ONVIF</DevProtocolType><DevIP>127.0.0.1</DevIP><DevPort>80</DevPort>"
                                "<DevVendor>maker</DevVendor>"))
                << text;
            EXPECT_NE(std::string::npos, text.find("<DevProtocolType></DevProtocolType><DevIP>127.0.0.2"))
                << "protocol 7 has no name\n"
                << text;
        }
    }
    VESK::CXml unused;
    EXPECT_EQ(KEP_PARA_INVALID, CPluginMgr::BuildDiscDevXml(unused, nullptr));
}

TEST(PluginCallbacks, ACameraBehindAnEnvrBecomesADeviceOfItsOwn) {
    gwsvctest::EnsureReactorPool();
    PlugHome home;
    home.AddPlugin(GW_PLUG_GOOD, "good");
    home.WritePluginList(PlugInList(PlugInEntry(DEV_PROTOCOL_TYPE_QUORV, "good", "0", 6060)));
    ASSERT_EQ(0, CPluginMgr::Instance()->ParseVuzPluginCfg());
    // The eNVR's code: the camera code's first 7 characters, then "0000", "00000", "0000".
    const std::string envrCode =
        "3402000"
        "0000"
        "00000"
        "0000";
    const std::string cameraCode =
        "3402000"
        "0005"
        "00001"
        "0001";
    BP::CMainDevice* envr = new BP::CMainDevice(envrCode, "10.0.0.1");
    envr->SetDevFormType(PU_eNVR);
    envr->SetDevPort(7070);
    envr->SetDevSN("SN-ENVR");
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(envr));

    LENS_ABILITY_INFO ability;
    std::memset(&ability, 0, sizeof(ability));
    std::memcpy(ability.chSubDevID, cameraCode.c_str(), cameraCode.size());
    std::memcpy(ability.chDevIp, "10.0.0.55", 9);
    std::memcpy(ability.chCamVender, "maker", 5);
    ability.uIsOnline = 1;
    CPluginMgr::AdapterSipMessageCallback(cameraCode.c_str(), SIP_MSG_CAMERA_ABILITY, &ability);
    BP::CMainDevice* camera = dynamic_cast<BP::CMainDevice*>(BP::CDeviceMgr::Instance().FindMainDevice(cameraCode));
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(envrCode, camera->GetParentCode());
    EXPECT_EQ("10.0.0.55", camera->GetDevIP());
    EXPECT_EQ(7070, camera->GetDevPort()) << "the eNVR's port";
    EXPECT_EQ("SN-ENVR", camera->GetDevSN());
    EXPECT_EQ(DEV_PROTOCOL_TYPE_QUORV, camera->GetDevProtocolType());
    EXPECT_EQ(PU_IPC, camera->GetDevFormType());
    EXPECT_EQ(BP::enMainDeviceStatus_Running, camera->GetMainDeviceStatus()) << "behind an eNVR: running at once";
    BP::CLensDevice* lens = BP::CDeviceMgr::Instance().FindSubDevice(cameraCode.substr(0, 16) + "0101");
    ASSERT_NE(nullptr, lens) << "its one channel";
    EXPECT_EQ(4, lens->GetChannelNo()) << "characters 7 to 10 (0005) minus 1";

    // Reported again: the address is refreshed, no second device.
    std::memcpy(ability.chDevIp, "10.0.0.56", 9);
    CPluginMgr::AdapterSipMessageCallback(cameraCode.c_str(), SIP_MSG_CAMERA_ABILITY, &ability);
    EXPECT_EQ(camera, BP::CDeviceMgr::Instance().FindMainDevice(cameraCode));
    EXPECT_EQ("10.0.0.56", camera->GetDevIP());

    const uint16_t port = 8554;
    CPluginMgr::AdapterSipMessageCallback(cameraCode.c_str(), SIP_MSG_UPDATE_DEVPORT, &port);
    EXPECT_EQ(8554, camera->GetDevPort());
    CPluginMgr::AdapterSipMessageCallback(nullptr, SIP_MSG_UPDATE_DEVPORT, &port);
    CPluginMgr::AdapterSipMessageCallback(cameraCode.c_str(), SIP_MSG_UPDATE_DEVPORT, nullptr);
    EXPECT_EQ(8554, camera->GetDevPort());

    // Behind a device that is no eNVR: refused, nothing created.
    envr->SetDevFormType(PU_DVR);
    const std::string other =
        "3402000"
        "0007"
        "00001"
        "0001";
    std::memcpy(ability.chSubDevID, other.c_str(), other.size());
    CPluginMgr::AdapterSipMessageCallback(other.c_str(), SIP_MSG_CAMERA_ABILITY, &ability);
    EXPECT_EQ(nullptr, BP::CDeviceMgr::Instance().FindMainDevice(other));
    (void)CVuzClockSync::Settle();
    BP::CDeviceMgr::Instance().Uninit();
}

TEST(PluginCallbacks, DiscoveryAndMediaStatusNoticesLeaveAsRequests) {
    gwtest::SendCapture& capture = gwtest::SendCapture::ForElement(kMainServiceElem);
    gwplugtest::EnsureVuzService();
    capture.Take();
    CDiscoveryDeviceInfo task;
    task.iPercent = 50;
    task.strServerCode = "SERVER-2";
    task.strTransID = "DISC0000000000000000000000000001";
    task.strSCULinkID = "SCU#0004";
    CPluginMgr::AdapterDiscoveryDeviceCallback(&task);
    CPluginMgr::AdapterDiscoveryDeviceCallback(nullptr);
    CPluginMgr::AdapterMedisStatusMessageCallback("SERVICE-9", "34020000001320000051");
    std::vector<gwtest::SendCapture::Sent> sent = capture.Take();
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(0x0165u, kep::test::Val(sent[0].type));
    EXPECT_EQ("DISC0000000000000000000000000001", kep::test::Val(sent[0].transId)) << "the discovery's own transaction";
    VESK::CXml discovery;
    ASSERT_TRUE(discovery.Parse(SentText(sent[0]).c_str()));
    EXPECT_STREQ("50", discovery.GetElemValueEx("Content/Percent"));
    EXPECT_STREQ("SERVER-2", discovery.GetElemValueEx("Content/ServerCode"));
    EXPECT_EQ(0x0514u, kep::test::Val(sent[1].type));
    EXPECT_EQ(32u, sent[1].transId.size()) << "a new transaction number";
    VESK::CXml status;
    ASSERT_TRUE(status.Parse(SentText(sent[1]).c_str()));
    EXPECT_STREQ("SERVICE-9", status.GetElemValueEx("Content/ServiceID"));
    EXPECT_STREQ("34020000001320000051", status.GetElemValueEx("Content/DeviceID"));
    EXPECT_STREQ("1", status.GetElemValueEx("Content/MedisStatus"));
}

TEST(PluginCallbacks, AlarmsOfDisarmedChannelsAreDropped) {
    gwtest::SendCapture& capture = gwtest::SendCapture::ForElement(kMainServiceElem);
    gwplugtest::EnsureVuzService();
    PlugHome home;
    gwsvctest::EnsureReactorPool();
    // A channel whose adapter channel cannot report its arming: it counts as
    // motion and tamper detection off.
    BP::CMainDevice* device = new BP::CMainDevice("34020000001320000061", "127.0.0.1");
    MainDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    device->SetAdapterDev(new adapter_test::TestDev(info));
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(device));
    ASSERT_NE(nullptr, device->CreateLens("34020000001310000061", "34020000001310000061", 0));
    capture.Take();
    struct Case {
        const char* what;
        const char* source;
        const char* type;
        const char* protocol;
        bool sent;
    };
    const Case cases[] = {
        {"ONVIF motion, disarmed channel", "34020000001310000061", "ALARM_TYPE_MOVE_DECTION", "ONVIF", false},
        {"ONVIF shield, disarmed channel", "34020000001310000061", "ALARM_TYPE_SHIELD_IPC", "ONVIF", false},
        {"ONVIF motion, unknown channel", "34020000001310000099", "ALARM_TYPE_MOVE_DECTION", "ONVIF", true},
        {"DHSDK motion, disarmed channel", "34020000001310000061", "ALARM_TYPE_MOVE_DECTION", "DHSDK", false},
        {"DHSDK other alarm", "34020000001310000061", "ALARM_TYPE_DISK_FULL", "DHSDK", true},
        {"other protocol", "34020000001310000061", "ALARM_TYPE_MOVE_DECTION", "T28181", true},
    };
    for (const Case& c : cases) {
        KEP_ALARM_REPORT report;
        std::memset(&report, 0, sizeof(report));
        std::strncpy(report.cAlarmInCode, c.source, sizeof(report.cAlarmInCode) - 1);
        std::strncpy(report.cAlarmType, c.type, sizeof(report.cAlarmType) - 1);
        std::strncpy(report.cReserve, c.protocol, sizeof(report.cReserve) - 1);
        CPluginMgr::AdapterAlarmMessageCallback(report);
        size_t toControlUnit = 0;
        for (const gwtest::SendCapture::Sent& sent : capture.Take()) {
            toControlUnit += sent.type == 0x0C00 ? 1 : 0;
        }
        EXPECT_EQ(c.sent ? 1u : 0u, toControlUnit) << c.what;
    }
    (void)CVuzClockSync::Settle();
    BP::CDeviceMgr::Instance().Uninit();
}
