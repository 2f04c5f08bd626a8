// Main device against the scriptable test adapter: login, retries and the
// password lock, heartbeat loss and adapter exceptions, abilities and
// channels, the reports that reach the control unit, and the operations
// passed to the adapter device.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "VuzLensDevice.h"
#include "ZorvMsgType.h"
#include "VuzClockSync.h"
#include "VuzDevReactorMgr.h"
#include "VuzUtility.h"
#include "gw_service_test_util.h"
#include "main_device_test_util.h"

using devtest::Adapter;
using devtest::ValueAt;
using devtest::XmlOf;

namespace {

const char* const kCode = "34020000001310000001";

class MainDeviceTest : public devtest::MainDeviceFixture {};

TEST_F(MainDeviceTest, LoginReadsAbilitiesMakesChannelsAndReportsOnline) {
    ASSERT_TRUE(Adapter().Ok());
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"ability":{"video":[
        {"state":1,"connect":"c1"},{"state":2},{"state":1,"connect":"c3"}]}}}})"));
    BP::CMainDevice* device = MakeDevice(kCode);
    Tick(device);
    EXPECT_EQ(1, Count(kCode, "Init")) << "the login state starts with its counter at 5: the first tick logs in";
    EXPECT_EQ(BP::PU_ONLINE, device->GetDevStatus());
    EXPECT_EQ(BP::enMainDeviceStatus_Wait_Main_Device_Status_Resp, device->GetMainDeviceStatus());
    EXPECT_EQ(1, Adapter().lastStatus(kCode)) << "the new status reaches the adapter device";
    // Channels for the inputs that have a signal; the signal-lost one keeps its number.
    EXPECT_TRUE(BP::CDeviceMgr::Instance().IsSubDevExist("34020000001310000101"));
    EXPECT_FALSE(BP::CDeviceMgr::Instance().IsSubDevExist("34020000001310000102"));
    BP::CLensDevice* third = BP::CDeviceMgr::Instance().FindSubDevice("34020000001310000103");
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(2, third->GetChannelNo());
    EXPECT_EQ("c3", third->GetConnectLensID());
    EXPECT_EQ(kCode, third->GetMainDevID());

    const auto reports = SentOfType(ZORV_DEV_STATUS_REPORT_REQ);
    ASSERT_EQ(1u, reports.size());
    const std::string xml = XmlOf(reports[0]);
    EXPECT_EQ(kCode, ValueAt(xml, "Content/DevInfo/DevCode"));
    EXPECT_EQ("1", ValueAt(xml, "Content/DevInfo/Status"));
    EXPECT_EQ("1", ValueAt(xml, "Content/DevInfo/DevProtocolType"));
    EXPECT_EQ("1", ValueAt(xml, "Content/DevInfo/ReportDevAbility")) << "first online period";
    EXPECT_EQ("0", ValueAt(xml, "Content/DevInfo/RegisterErr"));

    // The control unit accepts: running, and the abilities follow.
    VESK::CXml answer;
    EXPECT_EQ(0, device->HandleDevStatusRespFromSCU(answer, 0, "SCU#0001"));
    EXPECT_EQ(BP::enMainDeviceStatus_Running, device->GetMainDeviceStatus());
    const auto abilities = SentOfType(ZORV_MAIN_DEV_ABILITY_NOTIFY_REQ);
    ASSERT_EQ(1u, abilities.size());
    const std::string report = XmlOf(abilities[0]);
    EXPECT_EQ("3", ValueAt(report, "Content/MainDevAbilityInfo/VideoInputChannelNum"));
    EXPECT_EQ("34020000001310000101",
              ValueAt(report, "Content/MainDevAbilityInfo/VideoChannelList/VideoChannelInfo/CameraCode"));
    EXPECT_EQ("127.0.0.2", ValueAt(report, "Content/MainDevAbilityInfo/DevIP"));
    EXPECT_EQ("<none>", ValueAt(report, "Content/IsManualSynChannel")) << "an ONVIF report is no manual sync";
    EXPECT_FALSE(device->GetDevAbilitySyncSuccess());
    EXPECT_EQ(3, device->GetDevAbilityInfo().VideoInputChannelNum);
}

TEST_F(MainDeviceTest, AFailingLoginIsReportedOnceAndRetriedEveryFifthTick) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"login":[189108013,189108061,189108061,0]}}})"));
    BP::CMainDevice* device = MakeDevice(kCode);
    Tick(device);
    EXPECT_EQ(1, Count(kCode, "Init"));
    auto reports = SentOfType(ZORV_DEV_STATUS_REPORT_REQ);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("0", ValueAt(XmlOf(reports[0]), "Content/DevInfo/Status"));
    EXPECT_EQ("189108013", ValueAt(XmlOf(reports[0]), "Content/DevInfo/RegisterErr"));
    EXPECT_EQ("<none>", ValueAt(XmlOf(reports[0]), "Content/DevInfo/ReportDevAbility"));
    Tick(device, 4);
    EXPECT_EQ(1, Count(kCode, "Init")) << "no attempt before the fifth tick";
    Tick(device);
    EXPECT_EQ(2, Count(kCode, "Init"));
    Tick(device, 5);
    EXPECT_EQ(3, Count(kCode, "Init"));
    EXPECT_TRUE(SentOfType(ZORV_DEV_STATUS_REPORT_REQ).empty()) << "later failures are not reported again";
    EXPECT_EQ(BP::enMainDeviceStatus_Login, device->GetMainDeviceStatus());
    Tick(device, 5);
    EXPECT_EQ(4, Count(kCode, "Init"));
    EXPECT_EQ(BP::PU_ONLINE, device->GetDevStatus());
    reports = SentOfType(ZORV_DEV_STATUS_REPORT_REQ);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("1", ValueAt(XmlOf(reports[0]), "Content/DevInfo/Status"));
}

TEST_F(MainDeviceTest, ARefusedPasswordLeavesTheDeviceAloneForTheLockPeriod) {
    CVuzConfigMgr::Instance()->SetConfValue("DEV_PASSWD_LOCK_TIMEOUT", "1800");
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"login":[189108014,189108061,0]}}})"));
    BP::OSTime::SetManual(0);
    BP::CMainDevice* device = MakeDevice(kCode);
    Tick(device);
    EXPECT_EQ(1, Count(kCode, "Init"));
    EXPECT_EQ(BP::OSTime::Now(), device->GetLastLockTime());
    device->SetLastUpdateTime(BP::OSTime::Now() - 3600);
    EXPECT_FALSE(device->IsMainDeviceThreadTimeout()) << "the watchdog leaves a locked device alone";
    BP::OSTime::AdvanceSeconds(1799);
    Tick(device, 10);
    EXPECT_EQ(1, Count(kCode, "Init")) << "locked: no attempt";
    BP::OSTime::AdvanceSeconds(1);
    Tick(device, 5);
    EXPECT_EQ(2, Count(kCode, "Init")) << "after the lock period the next attempt runs";
    EXPECT_EQ(BP::OSTime::Now(), device->GetLastLockTime()) << "that attempt renews the lock time";
    Tick(device, 10);
    EXPECT_EQ(2, Count(kCode, "Init")) << "a second failure of any kind waits another full period";
    BP::OSTime::AdvanceSeconds(1800);
    Tick(device, 5);
    EXPECT_EQ(3, Count(kCode, "Init"));
    EXPECT_EQ(0, device->GetLastLockTime()) << "a successful login clears the lock";
    EXPECT_EQ(BP::PU_ONLINE, device->GetDevStatus());
    BP::OSTime::SetReal();
}

TEST_F(MainDeviceTest, TheTimerOnTheDevicesReactorDrivesTheLogin) {
    gwsvctest::EnsureReactorPool();
    BP::OSTime::SetManual(0);
    BP::CMainDevice* device = MakeDevice(kCode);
    device->SetReactor(CVuzDevReactorMgr::Instance().GetPoolReactor(0));
    ASSERT_EQ(0, device->StartLoginTimer());
    ASSERT_TRUE(CVuzClockSync::AdvanceAndSettle(1)) << "the first expiry comes within a second";
    EXPECT_EQ(1, Count(kCode, "Init"));
    EXPECT_EQ(BP::PU_ONLINE, device->GetDevStatus());
    // Unanswered, the status report is repeated after 15 ticks of 5 s.
    Sent();
    for (int i = 0; i < 14; ++i) ASSERT_TRUE(CVuzClockSync::AdvanceAndSettle(5));
    EXPECT_TRUE(SentOfType(ZORV_DEV_STATUS_REPORT_REQ).empty());
    ASSERT_TRUE(CVuzClockSync::AdvanceAndSettle(5));
    EXPECT_EQ(1u, SentOfType(ZORV_DEV_STATUS_REPORT_REQ).size());
    EXPECT_EQ(0, device->StopLoginTimer());
    ASSERT_TRUE(CVuzClockSync::Settle());
    BP::OSTime::SetReal();
}

TEST_F(MainDeviceTest, ALostHeartbeatTakesTheDeviceOfflineAndTheNextTicksBringItBack) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"heartbeat":[0,1,0]}}})"));
    BP::CMainDevice* device = MakeDevice(kCode);
    BringOnline(device);
    // The heartbeat runs on one tick in five, at the device's own phase.
    int ticks = 0;
    while (Count(kCode, "SendHeartbeat") < 2 && ticks < 12) {
        Tick(device);
        ++ticks;
    }
    ASSERT_EQ(2, Count(kCode, "SendHeartbeat"));
    EXPECT_GE(ticks, 6) << "heartbeats come five ticks apart";
    EXPECT_EQ(BP::PU_OFFLINE, device->GetDevStatus());
    EXPECT_EQ(0, Adapter().lastStatus(kCode));
    EXPECT_EQ(BP::enMainDeviceStatus_Wait_Main_Device_Status_Resp, device->GetMainDeviceStatus());
    EXPECT_GE(Count(kCode, "LensUninit"), 1) << "the channels' adapter side is released";
    auto reports = SentOfType(ZORV_DEV_STATUS_REPORT_REQ);
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("0", ValueAt(XmlOf(reports[0]), "Content/DevInfo/Status"));
    // The answer to the offline report resets the login; the next tick logs in again.
    VESK::CXml answer;
    device->HandleDevStatusRespFromSCU(answer, 0, "SCU#0001");
    EXPECT_EQ(1, Count(kCode, "ResetLogin"));
    EXPECT_EQ(BP::enMainDeviceStatus_Login, device->GetMainDeviceStatus());
    Tick(device);
    EXPECT_EQ(2, Count(kCode, "Init"));
    EXPECT_EQ(BP::PU_ONLINE, device->GetDevStatus());
}

TEST_F(MainDeviceTest, AnUnansweredStatusReportIsSentAgainAfterFifteenTicks) {
    BP::CMainDevice* device = MakeDevice(kCode);
    Tick(device);
    EXPECT_EQ(1u, SentOfType(ZORV_DEV_STATUS_REPORT_REQ).size());
    Tick(device, 14);
    EXPECT_TRUE(SentOfType(ZORV_DEV_STATUS_REPORT_REQ).empty());
    Tick(device);
    EXPECT_EQ(1u, SentOfType(ZORV_DEV_STATUS_REPORT_REQ).size());
    // A refused online answer leaves the device waiting.
    VESK::CXml answer;
    device->HandleDevStatusRespFromSCU(answer, 5, "SCU#0001");
    EXPECT_EQ(BP::enMainDeviceStatus_Wait_Main_Device_Status_Resp, device->GetMainDeviceStatus());
}

TEST_F(MainDeviceTest, AdapterExceptionsTakeTheDeviceOfflineOrAreIgnored) {
    struct Case {
        const char* what;
        int type;
        long timeOffset;  // exception time relative to the login time
        int result;
        bool offline;
    };
    const Case cases[] = {
        {"device fault after the login", 1, 1, 0, true},
        {"device fault from before the login", 1, -10, 0, false},
        {"device offline", 16, 0, 0, true},
        {"logout", 19, -10, 0, true},
        {"stream exception without channel", 2, 0, 0, false},
        {"unknown type", 9, 0, 1, false},
        {"type above the known ones", 40, 0, 1, false},
    };
    for (const Case& c : cases) {
        const std::string code =
            std::string("3402000000131000") + std::to_string(1000 + c.type * 10 + (c.timeOffset < 0));
        BP::CMainDevice* device = MakeDevice(code);
        BringOnline(device);
        ADAPTER_COMMON_MESSAGE message;
        std::memset(&message, 0, sizeof(message));
        message.ExceptionType = static_cast<uint16_t>(c.type);
        const long when = static_cast<long>(device->GetAdapterDevLoginTime()) + c.timeOffset;
        EXPECT_EQ(c.result, device->SdkException(when, &message)) << c.what;
        EXPECT_EQ(c.offline ? BP::PU_OFFLINE : BP::PU_ONLINE, device->GetDevStatus()) << c.what;
        EXPECT_EQ(c.offline ? BP::enMainDeviceStatus_Wait_Main_Device_Status_Resp : BP::enMainDeviceStatus_Running,
                  device->GetMainDeviceStatus())
            << c.what;
        const auto reports = SentOfType(ZORV_DEV_STATUS_REPORT_REQ);
        EXPECT_EQ(c.offline ? 1u : 0u, reports.size()) << c.what;
    }
    BP::CMainDevice* device = MakeDevice("34020000001310009999");
    EXPECT_EQ(2, device->SdkException(0, nullptr));
}

TEST_F(MainDeviceTest, AnAddressChangeIsStoredAndLogsInAtOnce) {
    BP::CMainDevice* device = MakeDevice(kCode);
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    message.ExceptionType = 8;
    message.Port = 1111;
    message.iVuzListenPort = 8080;
    std::memcpy(message.Ip, "127.0.0.9", 9);
    EXPECT_EQ(0, device->SdkException(0, &message));
    EXPECT_EQ("127.0.0.9", device->GetDevIP());
    EXPECT_EQ(8080, device->GetDevPort()) << "the new port comes from the listen-port field";
    EXPECT_EQ("127.0.0.9", device->GetAdapterDev()->GetIP());
    EXPECT_EQ(1, Count(kCode, "Init"));
    EXPECT_EQ(BP::PU_ONLINE, device->GetDevStatus());
}

TEST_F(MainDeviceTest, ARebootReportsOfflineAndARefusedOneKeepsTheDeviceOnline) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"34020000001310000002":{"rebootResult":7}}})"));
    BP::CMainDevice* refused = MakeDevice("34020000001310000002");
    BringOnline(refused);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_REBOOT_MAIN_DEV_ERROR),
              refused->RebootAdapterDev(BP::VUZ_PU_REBOOT_TYPE_DIRECT));
    EXPECT_EQ(BP::PU_ONLINE, refused->GetDevStatus());
    BP::CMainDevice* device = MakeDevice(kCode);
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), device->RebootAdapterDev(0)) << "not online";
    BringOnline(device);
    EXPECT_EQ(0, device->RebootAdapterDev(0));
    EXPECT_EQ(BP::PU_OFFLINE, device->GetDevStatus());
    EXPECT_EQ(BP::enMainDeviceStatus_Wait_Main_Device_Status_Resp, device->GetMainDeviceStatus());
    EXPECT_EQ(1u, SentOfType(ZORV_DEV_STATUS_REPORT_REQ).size());
}

TEST_F(MainDeviceTest, TheWatchdogJudgesOnlyAPastUpdateTime) {
    BP::CMainDevice* device = MakeDevice(kCode);
    const time_t now = BP::OSTime::Now();
    struct Case {
        time_t last;
        bool blocked;
    };
    const Case cases[] = {{0, false}, {now + 100, false}, {now - 599, false}, {now - 600, true}, {now - 5000, true}};
    for (const Case& c : cases) {
        device->SetLastUpdateTime(c.last);
        EXPECT_EQ(c.blocked, device->IsMainDeviceThreadTimeout()) << c.last - now;
    }
    Tick(device);
    EXPECT_FALSE(device->IsMainDeviceThreadTimeout()) << "a tick refreshes the time";
    auto alive = std::make_shared<VuzMessage>();
    alive->SetMessageTye(EN_VUZ_MESSAGE_TYPE_THREAD_ALIVE);
    device->SetLastUpdateTime(now - 5000);
    device->GetAdapterDev()->Notify(alive);
    EXPECT_FALSE(device->IsMainDeviceThreadTimeout()) << "the adapter's thread-alive message refreshes it too";
}

TEST_F(MainDeviceTest, ATickDoesNothingWhileTheServiceStops) {
    BP::CMainDevice* device = MakeDevice(kCode);
    g_isRunning = false;
    EXPECT_EQ(1, device->handle_timeout(ACE_Time_Value::zero, nullptr));
    g_isRunning = true;
    EXPECT_EQ(0, Count(kCode, "Init"));
    BP::CMainDevice noAdapter;
    noAdapter.SetDevID("NOADAPTER");
    noAdapter.SetMainDeviceStatus(BP::enMainDeviceStatus_Login);
    EXPECT_EQ(1, noAdapter.handle_timeout(ACE_Time_Value::zero, nullptr));
}

TEST_F(MainDeviceTest, AVirtualGbDeviceGoesOnlineWithoutLogin) {
    BP::CMainDevice* device = MakeDevice(kCode, DEV_PROTOCOL_TYPE_T28181);
    device->SetModelType("VIRTUAL_CAM");
    EXPECT_EQ(0, device->handle_timeout(ACE_Time_Value::zero, nullptr));
    EXPECT_EQ(0, Count(kCode, "Init"));
    EXPECT_EQ(BP::PU_ONLINE, device->GetDevStatus());
    EXPECT_EQ(BP::enMainDeviceStatus_Wait_Main_Device_Status_Resp, device->GetMainDeviceStatus());
    EXPECT_EQ(1u, SentOfType(ZORV_DEV_STATUS_REPORT_REQ).size());
}

TEST_F(MainDeviceTest, StatusReportEdgeCases) {
    BP::CMainDevice* collected = MakeDevice("34020000001310000002");
    collected->SetCollectionDevType("2");
    EXPECT_EQ(0, collected->SendDevStatusToSCU(BP::PU_ONLINE, 0));
    EXPECT_EQ(0, collected->SendDevStatusToSCU(BP::PU_OFFLINE, 0));
    EXPECT_TRUE(SentOfType(ZORV_DEV_STATUS_REPORT_REQ).empty()) << "collection type 2 reports nothing";

    BP::CMainDevice bare;
    bare.SetDevID("BARE");
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), bare.SendDevStatusToSCU(BP::PU_ONLINE, 0));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID), bare.GetGuardInfoXml());

    BP::CMainDevice* device = MakeDevice(kCode);
    struct Case {
        int status;
        int seen;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {-1, 3}, {4, 3}};
    device->SetDevStatus(BP::PU_DELETE);
    for (const Case& c : cases) {
        device->notifyDevStatusToAdapter(static_cast<BP::_PU_STATUS>(c.status));
        EXPECT_EQ(c.seen, Adapter().lastStatus(kCode)) << c.status << ": values outside 0..3 are refused";
    }
    EXPECT_EQ(0, device->GetGuardInfoXml());
    const auto guard = SentOfType(ZORV_GET_GUARD_INFO_REQ);
    ASSERT_EQ(1u, guard.size());
    EXPECT_EQ("34020000001310000101", ValueAt(XmlOf(guard[0]), "Content/VideoInChannelInfo/CameraCode"));
}

TEST_F(MainDeviceTest, JsonForTheCameraIsPassedOnAndItsBlockReleased) {
    BP::CMainDevice* device = MakeDevice(kCode);
    ADAPTER_COMMON_MESSAGE message;
    std::memset(&message, 0, sizeof(message));
    message.ExceptionType = 23;
    ACE_Message_Block* block = new ACE_Message_Block(16);
    block->copy("{\"a\":1}", 7);
    message.m_pExtend = block;
    EXPECT_EQ(0, device->SdkException(0, &message));
    EXPECT_EQ(1, Count(kCode, "SendJsonMessage2IPC"));
    EXPECT_EQ(nullptr, message.m_pExtend) << "the block is released and the record no longer names it";
}

TEST_F(MainDeviceTest, ACameraBehindAnOfflineEnvrKeepsItsHeartbeat) {
    BP::CMainDevice* camera = MakeDevice(kCode);
    camera->SetParentCode("34020000001180000001");
    camera->SetMainDeviceStatus(BP::enMainDeviceStatus_Running);
    camera->SetDevStatus(BP::PU_ONLINE);
    EXPECT_EQ(0, camera->SendHeartBeat()) << "no eNVR registered";
    EXPECT_EQ(0, Count(kCode, "SendHeartbeat")) << "the camera's own adapter is not asked";
    EXPECT_EQ(BP::PU_ONLINE, camera->GetDevStatus());
}

TEST_F(MainDeviceTest, EventsTheAdapterRaisesReachTheDeviceOnItsReactor) {
    gwsvctest::EnsureReactorPool();
    ASSERT_TRUE(devtest::RegisterGatewayCallbacks());
    BP::CMainDevice* device = MakeDevice(kCode);
    device->SetReactor(CVuzDevReactorMgr::Instance().GetPoolReactor(0));
    BringOnline(device);
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(device));
    // A device-offline exception, queued on the device's reactor by the gateway's callback.
    EXPECT_EQ(0, Adapter().raise(kCode, 16, ""));
    EXPECT_TRUE(linktest::WaitFor([&] { return device->GetDevStatus() == BP::PU_OFFLINE; }, 5));
    EXPECT_TRUE(linktest::WaitFor([&] { return !linktest::OfType(Sent(), ZORV_DEV_STATUS_REPORT_REQ).empty(); }, 5))
        << "reported offline";
    // The control unit's answer resets the login; the next tick brings the device back.
    VESK::CXml answer;
    device->HandleDevStatusRespFromSCU(answer, 0, "SCU#0001");
    EXPECT_EQ(BP::enMainDeviceStatus_Login, device->GetMainDeviceStatus());
    Tick(device);
    EXPECT_EQ(BP::PU_ONLINE, device->GetDevStatus());
    EXPECT_EQ(2, Count(kCode, "Init"));
    // A device alarm goes to the control unit.
    EXPECT_EQ(0, Adapter().raiseAlarm(kCode, "ALARM_MOTION_DETECT", "34020000001310000101", 1));
    std::vector<linktest::Seen> alarms;
    EXPECT_TRUE(linktest::WaitFor(
        [&] {
            for (const linktest::Seen& seen : linktest::OfType(Sent(), ZORV_ALARM_REPORT_REQ)) alarms.push_back(seen);
            return !alarms.empty();
        },
        5));
    ASSERT_FALSE(alarms.empty());
    EXPECT_EQ("34020000001310000101", alarms[0].Text(116, 64));
    EXPECT_EQ(device, BP::CDeviceMgr::Instance().FindMainDeviceAndUnbind(kCode));
}

TEST_F(MainDeviceTest, HeartbeatsRunAtTheDevicesOwnPhase) {
    struct Case {
        const char* code;
        int protocol;
    };
    const Case cases[] = {{"34020000001310000011", DEV_PROTOCOL_TYPE_ONVIF},
                          {"34020000001310000012", DEV_PROTOCOL_TYPE_ONVIF},
                          {"34020000001310000013", DEV_PROTOCOL_TYPE_ONVIF},
                          {"34020000001310000014", DEV_PROTOCOL_TYPE_AXISADK}};
    for (const Case& c : cases) {
        const std::string code = c.code;
        BP::CMainDevice* device = MakeDevice(code, c.protocol);
        BringOnline(device);
        device->SetDevAbilitySyncSuccess(true);
        const unsigned phase =
            CVuzUtility::Instance().CalcCRCXModem(code.c_str(), static_cast<unsigned>(code.size())) % 5;
        EXPECT_EQ(phase, device->GetLoginTimerExecuteTime()) << code;
        std::vector<unsigned> beats;
        for (int i = 0; i < 10; ++i) {
            const int before = Count(code, "SendHeartbeat");
            Tick(device);
            if (Count(code, "SendHeartbeat") != before) beats.push_back(device->GetLoginTimerExecuteCount() % 5);
        }
        if (c.protocol == DEV_PROTOCOL_TYPE_AXISADK) {
            EXPECT_GE(beats.size(), 5u) << code << ": every second tick";
        } else {
            EXPECT_EQ((std::vector<unsigned>{phase, phase}), beats) << code << ": one tick in five, at its phase";
        }
    }
}

TEST_F(MainDeviceTest, AnAdapterWithoutItsServiceAddressIsLoggedInEveryTick) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"serviceAddr":false,"needSendDeviceInfo":true,
        "login":[189108061]}}})"));
    BP::CMainDevice* device = MakeDevice(kCode);
    Tick(device, 3);
    EXPECT_EQ(6, Count(kCode, "Init")) << "a device-info login and an attempt on each tick";
    EXPECT_EQ(BP::enMainDeviceStatus_Login, device->GetMainDeviceStatus());
}

}  // namespace
