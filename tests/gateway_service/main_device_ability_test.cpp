// Main device abilities, channel codes, ability reports, channel alarms,
// visual areas and mobile positions, against the scriptable test adapter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "VuzLensDevice.h"
#include "ZorvMsgType.h"
#include "kep_test_util.h"
#include "main_device_test_util.h"

using devtest::Adapter;
using devtest::ValueAt;
using devtest::XmlOf;

namespace {

const char* const kCode = "34020000001310000001";
// Offsets of the alarm record's fields in the sent message (after the 116-byte header).
const size_t kAlarmInCodeAt = 116;
const size_t kAlarmTypeAt = 116 + 64 + 32;
const size_t kAlarmIdAt = 116 + 64 + 32 + 64 + 20 + 20 + 4;
const size_t kNvrCodeAt = kAlarmIdAt + 32 + 4;

class MainDeviceAbilityTest : public devtest::MainDeviceFixture {
protected:
    // Alarm type texts of the channel alarms sent, "<channel alarm id>:<type>".
    static std::vector<std::string> Alarms() {
        std::vector<std::string> out;
        for (const linktest::Seen& seen : SentOfType(ZORV_ALARM_REPORT_REQ)) {
            out.push_back(seen.Text(kAlarmIdAt, 32) + ":" + seen.Text(kAlarmTypeAt, 64));
        }
        return out;
    }
    static void SetChannels(VUZ_DEVICE_ABILITY_INFO& info, const std::vector<int>& states) {
        VUZ_DEVICE_ABILITY_INFO fresh;
        fresh.VideoInputChannelNum = static_cast<uint16_t>(states.size());
        if (!states.empty()) {
            fresh.VideoChannelInfo = new VIDEO_CHANNEL_INFO[states.size()];
            std::memset(fresh.VideoChannelInfo, 0, sizeof(VIDEO_CHANNEL_INFO) * states.size());
            for (size_t i = 0; i < states.size(); ++i) {
                fresh.VideoChannelInfo[i].VideoChannelState = static_cast<char>(states[i]);
                std::snprintf(fresh.VideoChannelInfo[i].aucCameraCode, 33, "CAM%02zu", i + 1);
            }
        }
        ASSERT_EQ(0, info.Replace(fresh));
    }
};

TEST_F(MainDeviceAbilityTest, ChannelCodesFollowTheProtocolRules) {
    struct Case {
        const char* what;
        const char* code;
        int protocol;
        int solution;
        unsigned index;
        const char* expected;
    };
    const Case cases[] = {
        {"GB/T 28181, solution 0, first", "34020000001320000001", DEV_PROTOCOL_TYPE_T28181, 0, 0,
         "34020000001310000001"},
        {"GB/T 28181, solution 0, third", "34020000001320000001", DEV_PROTOCOL_TYPE_T28181, 0, 2,
         "34020000001310000003"},
        {"GB/T 28181, other solution", "34020000001320000001", DEV_PROTOCOL_TYPE_T28181, 1, 2, "34020000001320000103"},
        {"ONVIF first", "34020000001320000001", DEV_PROTOCOL_TYPE_ONVIF, 0, 0, "34020000001320000101"},
        {"ONVIF hundredth", "34020000001320000001", DEV_PROTOCOL_TYPE_ONVIF, 0, 99, "340200000013200001100"},
        {"DHSDK 99th", "34020000001320000001", DEV_PROTOCOL_TYPE_DHSDK, 0, 98, "34020000001320000199"},
        {"DHSDK hundredth", "34020000001320000001", DEV_PROTOCOL_TYPE_DHSDK, 0, 99, "34020000001320009100"},
        {"HIKSDK 120th", "34020000001320000001", DEV_PROTOCOL_TYPE_HIKSDK, 0, 119, "34020000001320009120"},
        {"short code used whole", "ABC", DEV_PROTOCOL_TYPE_ONVIF, 0, 0, "ABC0101"},
        {"GB code without a type field", "340200000013", DEV_PROTOCOL_TYPE_T28181, 0, 0, ""},
        {"code over 32 characters", "1234567890123456789012345678901234", DEV_PROTOCOL_TYPE_ONVIF, 0, 0, ""},
    };
    for (const Case& c : cases) {
        BP::CMainDevice device;
        device.SetDevID(c.code);
        device.SetDevProtocolType(c.protocol);
        device.setCodeSolutionType(c.solution);
        EXPECT_EQ(c.expected, device.MakeChannelCode(c.index)) << c.what;
    }
}

TEST_F(MainDeviceAbilityTest, AbilitiesAreNormalisedAndFallBackToTheConfiguration) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{
        "34020000001310000001":{"ability":{"serial":"ABC/123/4","audio":5,"talkbackOut":4,
            "video":[{"state":1},{"state":1}]}},
        "34020000001310000002":{"abilityResult":189108033}}})"));
    BP::CMainDevice* device = MakeDevice(kCode);
    VUZ_DEVICE_ABILITY_INFO info;
    ASSERT_EQ(0, device->GetMainDeviceAbilities(info));
    EXPECT_EQ(2, info.AudioInputChannelNum) << "above twice the video count";
    EXPECT_EQ(4, info.TalkbackOutputNum) << "twice the video count is kept";
    EXPECT_STREQ("123/4", info.SerialNumber);
    EXPECT_STREQ("34020000001310000102", info.VideoChannelInfo[1].aucCameraCode);

    // A device that cannot tell its abilities: the configured ones, or a clear failure.
    BP::CMainDevice* failing = MakeDevice("34020000001310000002");
    const std::string abilityFile = Config().File("config/other/device_ability.xml");
    std::remove(abilityFile.c_str());
    VUZ_DEVICE_ABILITY_INFO none;
    EXPECT_NE(0, failing->GetMainDeviceAbilities(none)) << "an unreadable configuration is a failure";
    EXPECT_EQ(0, none.VideoInputChannelNum) << "and leaves no made-up record";
    kep::test::makeDirs(Config().File("config/other"));
    kep::test::writeFile(abilityFile,
                         "<?xml version=\"1.0\"?><DeviceList><Device Id=\"OTHER\" VideoInNum=\"4\" AudioInNum=\"0\" "
                         "AlarmInNum=\"0\" AlarmOutNum=\"0\" TalkbackInNum=\"0\" TalkbackOutNum=\"0\" "
                         "SerialPortNum=\"0\" NetworkCardNum=\"0\" HardDiskNum=\"0\" PTZNum=\"0\"/></DeviceList>");
    VUZ_DEVICE_ABILITY_INFO configured;
    ASSERT_EQ(0, failing->GetMainDeviceAbilities(configured));
    EXPECT_EQ(1, configured.VideoInputChannelNum);
    EXPECT_EQ(1, configured.AudioInputChannelNum);
    EXPECT_EQ(3, configured.IMGTyp);
    EXPECT_EQ(-1, configured.IsSupportCache);
    EXPECT_STREQ("101", configured.VideoChannelInfo[0].VideoChannelName);
    EXPECT_EQ(1, configured.VideoChannelInfo[0].VideoChannelState);
    std::remove(abilityFile.c_str());
}

TEST_F(MainDeviceAbilityTest, ALoginWithADifferentChannelCountRemakesTheChannels) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"ability":{"video":[
        {"state":1,"connect":"a"},{"state":1,"connect":"b"}]}}}})"));
    BP::CMainDevice* device = MakeDevice(kCode);
    Tick(device);
    ASSERT_EQ(BP::PU_ONLINE, device->GetDevStatus());
    EXPECT_EQ(2, Count(kCode, "CreateLens"));
    // A second reading with the same inputs makes nothing new.
    VUZ_DEVICE_ABILITY_INFO same;
    ASSERT_EQ(0, device->GetMainDeviceAbilities(same));
    device->DynamicCreateLens(same);
    EXPECT_EQ(2, Count(kCode, "CreateLens"));
    // A new channel number and a connect code that only extends the stored one.
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"ability":{"video":[
        {"state":1,"connect":"a-extended","realChannelID":7},{"state":1,"connect":"z"},{"state":1}]}}}})"));
    VUZ_DEVICE_ABILITY_INFO changed;
    ASSERT_EQ(0, device->GetMainDeviceAbilities(changed));
    BP::CLensDevice* first = BP::CDeviceMgr::Instance().FindSubDevice("34020000001310000101");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(7, first->GetChannelNo());
    EXPECT_EQ("a", first->GetConnectLensID()) << "a code that begins with the stored one keeps it";
    EXPECT_EQ("z", BP::CDeviceMgr::Instance().FindSubDevice("34020000001310000102")->GetConnectLensID());
    // The accepted online status reports (and stores) 3 inputs, making the third channel.
    VESK::CXml answer;
    device->HandleDevStatusRespFromSCU(answer, 0, "SCU#0001");
    EXPECT_EQ(3, Count(kCode, "CreateLens"));
    // A login that finds 4 inputs where 3 were stored destroys the channels and makes 4.
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"ability":{"video":[
        {"state":1},{"state":1},{"state":1},{"state":1}]}}}})"));
    device->SetMainDeviceStatus(BP::enMainDeviceStatus_Login);
    Tick(device);
    EXPECT_EQ(7, Count(kCode, "CreateLens"));
    EXPECT_TRUE(BP::CDeviceMgr::Instance().IsSubDevExist("34020000001310000104"));
    EXPECT_TRUE(BP::CDeviceMgr::Instance().IsSubDevExist("34020000001310000103"));
}

TEST_F(MainDeviceAbilityTest, AChannelWithoutProfilesRaisesItsAlarm) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"ability":{"video":[
        {"state":1},{"state":1,"profileEmpty":true}]}}}})"));
    BP::CMainDevice* device = MakeDevice(kCode);
    Tick(device);
    const std::vector<std::string> alarms = Alarms();
    ASSERT_EQ(1u, alarms.size());
    EXPECT_EQ("0102:ALARM_IPC_PROFILE_ABNORMAL_ON", alarms[0]);
}

TEST_F(MainDeviceAbilityTest, TheAbilityReportCarriesTheRecord) {
    CVuzConfigMgr::Instance()->SetConfValue("REPORT_CAMERA_NAME", "1");
    BP::CMainDevice* device = MakeDevice(kCode, DEV_PROTOCOL_TYPE_HIKSDK, PU_IPC);
    VUZ_DEVICE_ABILITY_INFO info;
    info.VideoInputChannelNum = 3;
    info.AlarmDINum = 1;
    info.AlarmDONum = 1;
    std::strcpy(info.stAlarmInChannelInfo[0].aucAlarmCode, "IN1");
    std::strcpy(info.stAlarmInChannelInfo[0].aucConnectCode, "C-IN1");
    std::strcpy(info.stAlarmOutChannelInfo[0].aucAlarmCode, "OUT1");
    info.VideoChannelInfo = new VIDEO_CHANNEL_INFO[3];
    std::memset(info.VideoChannelInfo, 0, sizeof(VIDEO_CHANNEL_INFO) * 3);
    std::strcpy(info.VideoChannelInfo[0].aucCameraCode, "CAM1");
    std::strcpy(info.VideoChannelInfo[0].VideoChannelName, "front");
    std::strcpy(info.VideoChannelInfo[0].longitude, "120.5");
    std::strcpy(info.VideoChannelInfo[0].latitude, "30.25");
    info.VideoChannelInfo[0].realChannelID = 2032;
    info.VideoChannelInfo[1].VideoChannelState = 2;
    std::strcpy(info.VideoChannelInfo[2].aucCameraCode, "CAM3");
    std::strcpy(info.VideoChannelInfo[2].longitude, "-73.9");
    std::strcpy(info.VideoChannelInfo[2].latitude, "40.7");
    info.VideoChannelInfo[2].realChannelID = 1999;
    ASSERT_EQ(0, device->SendDevAbilityToSCU(info, "TRANS-1"));
    const auto sent = SentOfType(ZORV_MAIN_DEV_ABILITY_NOTIFY_REQ);
    ASSERT_EQ(1u, sent.size());
    const std::string xml = XmlOf(sent[0]);
    // The whole channel list, in input order: the signal-lost input has only empty fields.
    std::string squashed;
    for (char ch : xml) {
        if (ch != '\n' && ch != '\r' && ch != '\t' && !(ch == ' ' && !squashed.empty() && squashed.back() == '>')) {
            squashed += ch;
        }
    }
    const size_t from = squashed.find("<VideoChannelList>");
    const size_t to = squashed.find("</VideoChannelList>");
    ASSERT_NE(std::string::npos, from);
    ASSERT_NE(std::string::npos, to);
    EXPECT_EQ(
        "<VideoChannelList><VideoChannelInfo><CameraCode>CAM1</CameraCode><CameraName>front</CameraName>"
        "<CameraStatus>4</CameraStatus><CameraIMGType>0</CameraIMGType><CameraIP></CameraIP>"
        "<Longitude>120.5</Longitude><Latitude>30.25</Latitude><CameraPtzType>2</CameraPtzType></VideoChannelInfo>"
        "<VideoChannelInfo><CameraCode></CameraCode><CameraName></CameraName><CameraStatus></CameraStatus>"
        "</VideoChannelInfo><VideoChannelInfo><CameraCode>CAM3</CameraCode><CameraName></CameraName>"
        "<CameraStatus>4</CameraStatus><CameraIMGType>0</CameraIMGType><CameraIP></CameraIP></VideoChannelInfo>",
        squashed.substr(from, to - from));
    EXPECT_EQ("IN1", ValueAt(xml, "Content/MainDevAbilityInfo/AlarmInChannelList/AlarmInChannelInfo/AlarmInCode"));
    EXPECT_EQ("C-IN1", ValueAt(xml, "Content/MainDevAbilityInfo/AlarmInChannelList/AlarmInChannelInfo/ConnectCode"));
    EXPECT_EQ("<none>", ValueAt(xml, "Content/MainDevAbilityInfo/AlarmOutChannelList/AlarmOutChannelInfo/ConnectCode"));
    EXPECT_EQ("1", ValueAt(xml, "Content/IsManualSynChannel")) << "a re-sync under a transaction";
}

TEST_F(MainDeviceAbilityTest, TheRealChannelIdMarksPtzCameras) {
    struct Case {
        uint64_t id;
        bool ptz;
    };
    const Case cases[] = {{2000, true},  {2001, true}, {2032, true}, {4048, true},
                          {1999, false}, {0, false},   {6096, false}};
    BP::CMainDevice* device = MakeDevice(kCode);
    for (const Case& c : cases) {
        VUZ_DEVICE_ABILITY_INFO info;
        SetChannels(info, {1});
        info.VideoChannelInfo[0].realChannelID = c.id;
        VESK::CXml xml;
        device->CreateDevAbilityXml(info, xml, "");
        unsigned length = 0;
        const std::string text = xml.GetXMLStream(length);
        EXPECT_EQ(c.ptz ? "2" : "<none>",
                  ValueAt(text, "Content/MainDevAbilityInfo/VideoChannelList/VideoChannelInfo/CameraPtzType"))
            << c.id;
    }
}

TEST_F(MainDeviceAbilityTest, AReportIsDueUnlessAConfirmedDeviceReconnectsSoonToTheSameLink) {
    BP::CMainDevice* device = MakeDevice(kCode);
    BringOnline(device);
    device->SetDevAbilitySyncSuccess(true);
    EXPECT_TRUE(device->CheckForOfflineConfig("SCU#0001")) << "first online period";
    device->SaveDevOnlineTime();
    EXPECT_FALSE(device->IsNeedReportAbility("SCU#0001"));
    EXPECT_TRUE(device->IsNeedReportAbility("SCU#0002")) << "another control unit";
    device->SetDevAbilitySyncSuccess(false);
    EXPECT_TRUE(device->IsNeedReportAbility("SCU#0001")) << "last report unconfirmed";
}

TEST_F(MainDeviceAbilityTest, AbilityEqualityLooksAtCountsAndNamedChannels) {
    VUZ_DEVICE_ABILITY_INFO base;
    SetChannels(base, {1, 1});
    struct Case {
        const char* what;
        void (*change)(VUZ_DEVICE_ABILITY_INFO&);
        bool equal;
    };
    const Case cases[] = {
        {"talkback inputs do not count", [](VUZ_DEVICE_ABILITY_INFO& a) { a.TalkbackInputNum = 7; }, true},
        {"names do not count", [](VUZ_DEVICE_ABILITY_INFO& a) { std::strcpy(a.DeviceName, "x"); }, true},
        {"audio inputs count", [](VUZ_DEVICE_ABILITY_INFO& a) { a.AudioInputChannelNum = 3; }, false},
        {"serial ports count", [](VUZ_DEVICE_ABILITY_INFO& a) { a.SerialPortNum = 1; }, false},
        {"a channel state counts", [](VUZ_DEVICE_ABILITY_INFO& a) { a.VideoChannelInfo[1].VideoChannelState = 4; },
         false},
        {"a channel code counts",
         [](VUZ_DEVICE_ABILITY_INFO& a) { std::strcpy(a.VideoChannelInfo[0].aucCameraCode, "Q"); }, false},
        {"a missing list differs",
         [](VUZ_DEVICE_ABILITY_INFO& a) {
             delete[] a.VideoChannelInfo;
             a.VideoChannelInfo = nullptr;
         },
         false},
    };
    for (const Case& c : cases) {
        VUZ_DEVICE_ABILITY_INFO other;
        ASSERT_EQ(0, other.Replace(base));
        c.change(other);
        EXPECT_EQ(c.equal, base == other) << c.what;
        EXPECT_EQ(!c.equal, base != other) << c.what;
    }
}

TEST_F(MainDeviceAbilityTest, ChannelAlarmsFollowTheChangeOfTheChannelList) {
    struct Case {
        const char* what;
        std::vector<int> stored;
        std::vector<int> fresh;
        std::vector<std::string> alarms;
    };
    const Case cases[] = {
        {"fewer channels: the missing ones go offline", {1, 1, 1}, {1, 1}, {"0103:ALARM_CHANNEL_OFFLINE"}},
        {"more channels: only the common ones compared", {1}, {4, 1}, {"0101:ALARM_CHANNEL_OFFLINE"}},
        {"no channels any more", {1, 1}, {}, {"0101:ALARM_CHANNEL_OFFLINE", "0102:ALARM_CHANNEL_OFFLINE"}},
        {"first abilities raise nothing", {}, {1, 1}, {}},
        {"signal loss to normal comes online, normal to signal loss raises nothing",
         {2, 1},
         {1, 2},
         {"0101:ALARM_CHANNEL_ONLINE"}},
    };
    BP::CMainDevice* device = MakeDevice(kCode);
    for (const Case& c : cases) {
        VUZ_DEVICE_ABILITY_INFO stored;
        SetChannels(stored, c.stored);
        device->UpdateDevAbility(stored);
        VUZ_DEVICE_ABILITY_INFO fresh;
        SetChannels(fresh, c.fresh);
        EXPECT_EQ(0, device->CheckVideoChannelAlarm(fresh)) << c.what;
        EXPECT_EQ(c.alarms, Alarms()) << c.what;
    }
    VUZ_DEVICE_ABILITY_INFO broken;
    broken.VideoInputChannelNum = 2;
    EXPECT_EQ(static_cast<int>(KEP_FAIL), device->CheckVideoChannelAlarm(broken)) << "a count without a list";
}

TEST_F(MainDeviceAbilityTest, AChannelAlarmNamesTheChannelAndTheControlUnit) {
    BP::CMainDevice* device = MakeDevice(kCode);
    device->SendChannelAlarmReportToSCU(3, "ALARM_CHANNEL_ONLINE");
    device->SendChannelAlarmReportToSCU(123, "ALARM_CHANNEL_OFFLINE");
    const auto sent = SentOfType(ZORV_ALARM_REPORT_REQ);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(
        "3402000000131000"
        "0103",
        sent[0].Text(kAlarmInCodeAt, 64));
    EXPECT_EQ("0103", sent[0].Text(kAlarmIdAt, 32));
    EXPECT_EQ("0001", sent[0].Text(kNvrCodeAt, 32)) << "the control unit's link id without its prefix";
    EXPECT_EQ(
        "3402000000131000"
        "01123",
        sent[1].Text(kAlarmInCodeAt, 64));
}

TEST_F(MainDeviceAbilityTest, RecordersRaiseChannelAlarmsWhenTheyGoOfflineAndOnline) {
    ASSERT_EQ(0,
              Adapter().setScript(R"({"devices":{"*":{"ability":{"video":[{"state":1},{"state":4},{"state":1}]}}}})"));
    BP::CMainDevice* dvr = MakeDevice(kCode, DEV_PROTOCOL_TYPE_DHSDK, PU_DVR);
    Tick(dvr);
    Sent();
    VESK::CXml answer;
    dvr->HandleDevStatusRespFromSCU(answer, 0, "SCU#0001");
    EXPECT_EQ((std::vector<std::string>{"0101:ALARM_CHANNEL_ONLINE", "0103:ALARM_CHANNEL_ONLINE"}), Alarms());
    dvr->HandleLogoutMainDevice();
    EXPECT_EQ((std::vector<std::string>{"0101:ALARM_CHANNEL_OFFLINE", "0103:ALARM_CHANNEL_OFFLINE"}), Alarms());
    BP::CMainDevice* ipc = MakeDevice("34020000001310000002", DEV_PROTOCOL_TYPE_DHSDK, PU_IPC);
    BringOnline(ipc);
    ipc->HandleLogoutMainDevice();
    EXPECT_TRUE(Alarms().empty()) << "a camera raises no channel alarms";
}

TEST_F(MainDeviceAbilityTest, AnUnansweredAbilityReportIsRepeatedWithAGrowingWait) {
    CVuzConfigMgr::Instance()->SetConfValue("DEV_ABILITY_REPORT_TIMES", "12");
    BP::CMainDevice* device = MakeDevice(kCode);
    BringOnline(device);
    const time_t now = BP::OSTime::Now();
    const uint8_t step = device->GetDevAbilityFailTimes();
    EXPECT_EQ(2, step) << "each login sets the step from the setting";
    EXPECT_FALSE(device->ReSendDevAbility(now + 5 * step - 1));
    EXPECT_TRUE(device->ReSendDevAbility(now + 5 * step));
    EXPECT_EQ(1u, SentOfType(ZORV_MAIN_DEV_ABILITY_NOTIFY_REQ).size());
    EXPECT_EQ(step + 1, device->GetDevAbilityFailTimes());
    device->SetDevAbilitySyncSuccess(true);
    EXPECT_FALSE(device->ReSendDevAbility(now + 10000)) << "a confirmed report is not repeated";
    CVuzConfigMgr::Instance()->SetConfValue("DEV_ABILITY_REPORT_TIMES", "4");
    device->SetDevAbilitySyncSuccess(true);
    EXPECT_EQ(0, device->GetDevAbilityFailTimes());
}

TEST_F(MainDeviceAbilityTest, AVisualAreaIsSentWhenItChangesAndTrimmed) {
    BP::CMainDevice* device = MakeDevice(kCode);
    VisualAreaInfo area;
    std::memset(&area, 0, sizeof(area));
    std::strcpy(area.sAzimuth, "  12.5\t");
    std::strcpy(area.sLongitude, "120.1");
    area.iHeight = static_cast<uint32_t>(-3);
    device->SendVisualAreaToScu("CAM1", &area);
    auto sent = SentOfType(ZORV_VISUAL_AREA_INFO_NORITY_REQ);
    ASSERT_EQ(1u, sent.size());
    const std::string xml = XmlOf(sent[0]);
    EXPECT_EQ("CAM1", ValueAt(xml, "Content/CameraCode"));
    EXPECT_EQ("12.5", ValueAt(xml, "Content/VisualAreaInfo/Azimuth"));
    EXPECT_EQ("120.1", ValueAt(xml, "Content/VisualAreaInfo/Longitude"));
    EXPECT_EQ("-3", ValueAt(xml, "Content/VisualAreaInfo/Height"));
    area.channelID = 9;
    device->SendVisualAreaToScu("CAM1", &area);
    EXPECT_TRUE(SentOfType(ZORV_VISUAL_AREA_INFO_NORITY_REQ).empty()) << "only the channel id differs";
    std::strcpy(area.sPitch, "1");
    device->SendVisualAreaToScu("CAM1", &area);
    EXPECT_EQ(1u, SentOfType(ZORV_VISUAL_AREA_INFO_NORITY_REQ).size());
}

TEST_F(MainDeviceAbilityTest, AMobilePositionIsSentWithSixDecimals) {
    BP::CMainDevice* device = MakeDevice(kCode);
    VUZ_PU_MOBILE_POS_INFO_STRU position;
    std::strcpy(position.DeviceID, "MOBILE1");
    position.Longitude = 120.5;
    position.Latitude = -30.25;
    EXPECT_EQ(0, device->SendMobilePosToSCU(position));
    const auto sent = SentOfType(ZORV_MOBILE_POSITION_NOTIFY_REQ);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("120.500000", ValueAt(XmlOf(sent[0]), "Content/Longitude"));
    EXPECT_EQ("-30.250000", ValueAt(XmlOf(sent[0]), "Content/Latitude"));
    EXPECT_EQ("MOBILE1", ValueAt(XmlOf(sent[0]), "Content/DeviceID"));
}

TEST_F(MainDeviceAbilityTest, ACameraBehindAnEnvrFollowsItsParent) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"subAbility":{"online":1,"streams":2,"name":"cam"}}}})"));
    BP::CMainDevice* nvr = MakeDevice("34020000001180000001", DEV_PROTOCOL_TYPE_QUORV, PU_eNVR);
    BringOnline(nvr);
    BP::CMainDevice* camera = MakeDevice("34020000001310000077");
    camera->SetParentCode("34020000001180000001");
    camera->SetDevStatus(BP::PU_OFFLINE);
    // The camera's heartbeat looks its eNVR up in the registry.
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().AddMainDevice(nvr));
    EXPECT_EQ(0, camera->SendHeartBeat());
    EXPECT_EQ(BP::PU_ONLINE, camera->GetDevStatus());
    const auto sent = SentOfType(ZORV_VIDEO_ABILITY_NOTIFY_REQ);
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ("cam", ValueAt(XmlOf(sent[0]), "Content/CameraAbilityInfo/CameraList/CameraName"));
    EXPECT_EQ("1", ValueAt(XmlOf(sent[0]), "Content/CameraAbilityInfo/CameraList/IsOnline"));
    EXPECT_EQ(0, camera->SendHeartBeat());
    EXPECT_TRUE(SentOfType(ZORV_VIDEO_ABILITY_NOTIFY_REQ).empty()) << "an unchanged status sends nothing";
    EXPECT_EQ(nvr, BP::CDeviceMgr::Instance().FindMainDeviceAndUnbind("34020000001180000001"));
}

TEST_F(MainDeviceAbilityTest, AChannelReachesItsAdapterChannelAndItsMainDevice) {
    BP::CLensDevice bare;
    PU_Guard_State state;
    std::memset(&state, 0, sizeof(state));
    VUZ_DEVICE_ABILITY_INFO ability;
    EXPECT_EQ(static_cast<int>(KEP_NULL_POINTER), bare.GetPuGuardState(state));
    EXPECT_EQ(static_cast<int>(KEP_NULL_POINTER), bare.SetPresetInfo("p"));
    EXPECT_EQ(static_cast<int>(KEP_NULL_POINTER), bare.GetParentDeviceAbilities(ability));
    EXPECT_EQ(static_cast<int>(KEP_NULL_POINTER), bare.Init());
    BP::CMainDevice* device = MakeDevice(kCode);
    BP::CLensDevice* lens = device->CreateLens("34020000001310000101", "c1", 0);
    ASSERT_NE(nullptr, lens);
    EXPECT_EQ(kCode, lens->GetMainDevID());
    EXPECT_EQ(static_cast<int>(KEP_VUZ_DEV_UN_SUPPORT), lens->GetPuGuardState(state)) << "the adapter's answer";
    EXPECT_EQ(static_cast<int>(KEP_VUZ_DEV_UN_SUPPORT), lens->SetHomePositionInfo("h"));
    EXPECT_EQ(0, lens->GetParentDeviceAbilities(ability));
    EXPECT_EQ(1, ability.VideoInputChannelNum);
    EXPECT_EQ(nullptr, device->CreateLens("34020000001310000101", "c1", 0)) << "a registered code is refused";
    EXPECT_EQ(nullptr, device->CreateLens(nullptr, "c1", 0));
}

}  // namespace
