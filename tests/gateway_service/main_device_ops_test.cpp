// Operations that sessions pass through the main device to its adapter
// device: the guards, network and password changes, image uploads and the
// device's descriptive strings.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "KepErrorCode.h"
#include "VuzSecurityMgr.h"
#include "ZorvMsgType.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "main_device_test_util.h"

using devtest::Adapter;
using devtest::ValueAt;
using devtest::XmlOf;

namespace {

const char* const kCode = "34020000001310000001";
const int kInvalid = static_cast<int>(KEP_VUZ_VENDOR_DEV_INVALID);

class MainDeviceOpsTest : public devtest::MainDeviceFixture {};

TEST_F(MainDeviceOpsTest, OperationsReachTheAdapterOnlyWhenTheirGuardHolds) {
    struct Case {
        const char* op;  // the adapter operation counted
        bool needsOnline;
        std::function<int(BP::CMainDevice&)> call;
    };
    PU_TIME_CONF_STRU time;
    PU_ALARM_SWITCH_INFO alarm;
    PU_SERIAL_CONF_STRU serial;
    IPCA_RULE rule;
    std::memset(&time, 0, sizeof(time));
    std::memset(&alarm, 0, sizeof(alarm));
    std::memset(&serial, 0, sizeof(serial));
    std::memset(&rule, 0, sizeof(rule));
    const Case cases[] = {
        {"SetTimePara", true, [&](BP::CMainDevice& d) { return d.SetTimePara(time); }},
        {"GetTimePara", true, [&](BP::CMainDevice& d) { return d.GetTimePara(time); }},
        {"SetAlarmInParam", true, [&](BP::CMainDevice& d) { return d.SetAlarmInParam(alarm); }},
        {"SetAlarmOutState", true, [&](BP::CMainDevice& d) { return d.SetAlarmOutState(alarm); }},
        {"GetSerialInfo", true, [&](BP::CMainDevice& d) { return d.GetSerialParam(serial); }},
        {"SetAlarmGuard", true, [&](BP::CMainDevice& d) { return d.SetAlarmGuard(true); }},
        {"SetIPCA", true, [&](BP::CMainDevice& d) { return d.SetIPCA(rule); }},
        {"SendJsonMessage2IPC", false,
         [&](BP::CMainDevice& d) {
             char json[] = "{}";
             return d.HandleSendJsonMessage2IPC(json, "NOHitJson");
         }},
        {"ClearAdapterInfo", false, [&](BP::CMainDevice& d) { return d.ClearAdapterInfo(); }},
    };
    BP::CMainDevice bare;
    bare.SetDevID("BARE");
    bare.SetDevStatus(BP::PU_ONLINE);
    BP::CMainDevice* offline = MakeDevice("34020000001310000002");
    offline->SetDevStatus(BP::PU_OFFLINE);
    BP::CMainDevice* online = MakeDevice(kCode);
    online->SetDevStatus(BP::PU_ONLINE);
    for (const Case& c : cases) {
        EXPECT_EQ(kInvalid, c.call(bare)) << c.op << ": no adapter device";
        const int before = Adapter().count("*", c.op);
        EXPECT_EQ(c.needsOnline ? kInvalid : 0, c.call(*offline)) << c.op << ": offline";
        EXPECT_EQ(before + (c.needsOnline ? 0 : 1), Adapter().count("*", c.op)) << c.op;
        EXPECT_EQ(0, c.call(*online)) << c.op << ": online";
        EXPECT_EQ(before + (c.needsOnline ? 1 : 2), Adapter().count("*", c.op)) << c.op;
    }
}

TEST_F(MainDeviceOpsTest, AFailedUpgradeIsReportedAsAnUpgradeError) {
    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"opResult":5}}})"));
    BP::CMainDevice* device = MakeDevice(kCode);
    device->SetDevStatus(BP::PU_ONLINE);
    UPGRADE_PARAM param;
    std::memset(&param, 0, sizeof(param));
    EXPECT_EQ(static_cast<int>(KEP_VUZ_DEV_UPDATE_ERROR), device->Upgrade(param));
    PU_TIME_CONF_STRU time;
    EXPECT_EQ(5, device->GetTimePara(time)) << "other operations hand the adapter's code on";
}

TEST_F(MainDeviceOpsTest, APasswordChangeStoresOnlyTheEncryptedFormAndLogsInAgain) {
    kep::test::ScopedSystemRoot root;
    kep::test::makeDirs(root.path() + "/home/lib");
    ASSERT_TRUE(CSecurityMgr::Instance().IsInitialised());
    BP::CMainDevice* device = MakeDevice(kCode);
    BringOnline(device);
    PU_MOD_PASSWORD_STRU password;
    std::memset(&password, 0, sizeof(password));
    std::strcpy(password.chNewPassWord, "n3w-Secret");
    EXPECT_EQ(0, device->ModPassWord(password));
    EXPECT_EQ(1, Count(kCode, "ModPassWord"));
    const std::string stored = device->GetDevPasswd();
    EXPECT_FALSE(stored.empty());
    EXPECT_EQ(std::string::npos, stored.find("n3w-Secret")) << "never kept in the clear";
    char plain[256] = {0};
    ASSERT_EQ(0, CSecurityMgr::Instance().DecryptString(stored.c_str(), plain, sizeof(plain)));
    EXPECT_STREQ("n3w-Secret", plain);
    EXPECT_TRUE(device->GetDevRegPasswd().empty()) << "an empty registration password is not stored";
    EXPECT_EQ(BP::PU_OFFLINE, device->GetDevStatus());
    EXPECT_EQ(BP::enMainDeviceStatus_Login, device->GetMainDeviceStatus());
    EXPECT_EQ(1, Count(kCode, "ResetLogin"));
    EXPECT_EQ(1u, SentOfType(ZORV_DEV_STATUS_REPORT_REQ).size()) << "reported offline";

    ASSERT_EQ(0, Adapter().setScript(R"({"devices":{"*":{"modPasswordResult":189108014}}})"));
    std::strcpy(password.chNewPassWord, "other");
    EXPECT_EQ(189108014, device->ModPassWord(password));
    EXPECT_EQ(stored, device->GetDevPasswd()) << "a refused change stores nothing";
}

TEST_F(MainDeviceOpsTest, ANetworkChangeOfARunningDeviceAnswersAndLogsInAgain) {
    BP::CMainDevice* device = MakeDevice(kCode);
    BringOnline(device);
    PU_NET_CONF_STRU conf;
    std::memset(&conf, 0, sizeof(conf));
    std::strcpy(conf.czDevIP, "127.0.0.2");
    std::strcpy(conf.czDevGWIP, "127.0.0.1");
    std::strcpy(conf.czSubNetMask, "255.0.0.0");
    conf.nDevPort = 80;
    conf.nRTSPPort = 8554;
    bool answered = false;
    // Same address, only a new RTSP port: stored, the device is not called.
    EXPECT_EQ(0, device->SetNetPara(conf, nullptr, answered));
    EXPECT_FALSE(answered);
    EXPECT_EQ(8554, device->GetRTSPPort());
    EXPECT_EQ(0, Count(kCode, "SetNetPara"));
    // A bad gateway on a running device is refused before the device is called.
    std::strcpy(conf.czDevIP, "127.0.0.5");
    std::strcpy(conf.czDevGWIP, "not-an-ip");
    EXPECT_EQ(static_cast<int>(KEP_IP_INVALID), device->SetNetPara(conf, nullptr, answered));
    EXPECT_EQ(0, Count(kCode, "SetNetPara"));
    EXPECT_EQ("127.0.0.2", device->GetDevIP());
    // A new address: the adapter is called, the login reset, the device relogs with the new address.
    std::strcpy(conf.czDevGWIP, "127.0.0.1");
    EXPECT_EQ(0, device->SetNetPara(conf, nullptr, answered));
    EXPECT_TRUE(answered);
    EXPECT_EQ(1, Count(kCode, "SetNetPara"));
    EXPECT_EQ(1, Count(kCode, "ResetLogin"));
    EXPECT_EQ("127.0.0.5", device->GetDevIP());
    EXPECT_EQ("127.0.0.5", device->GetAdapterDev()->GetIP());
    EXPECT_EQ(BP::enMainDeviceStatus_Login, device->GetMainDeviceStatus());
    EXPECT_EQ(BP::PU_OFFLINE, device->GetDevStatus());
}

TEST_F(MainDeviceOpsTest, ImageUploadRequestsNameThePicture) {
    BP::CMainDevice* device = MakeDevice(kCode);
    PU_UPLOAD_IMAGE_REQ request;
    std::memset(&request, 0, sizeof(request));
    std::strcpy(request.stCameraCode, "CAM1");
    std::strcpy(request.stContentId, "dir/Snapshot_1.jpg");
    request.enSnapType = ALARM_SNAP;
    device->AsynImageUploadUrlQst(request);
    request.sessionId = 77;
    std::strcpy(request.stContentId, "dir/snapshot_2.jpg");
    device->AsynImageUploadUrlQst(request);
    const auto sent = SentOfType(ZORV_GET_FILE_UPLOAD_URL_REQ);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ("<none>", ValueAt(XmlOf(sent[0]), "Content/SnapInfo/AlarmEventID"));
    EXPECT_EQ("dir/Snapshot_1.jpg", ValueAt(XmlOf(sent[0]), "Content/SnapInfo/PicFullName"));
    EXPECT_EQ("77", ValueAt(XmlOf(sent[1]), "Content/SnapInfo/AlarmEventID"));
    EXPECT_EQ("<none>", ValueAt(XmlOf(sent[1]), "Content/SnapInfo/PicFullName")) << "the name test is case-sensitive";
    device->AsynImageUploadCompNotify(12345);
    const auto done = SentOfType(ZORV_IMAGE_UPLOAD_COMPLETE_REQ);
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ("12345", ValueAt(XmlOf(done[0]), "Content/SnapInfo/SessionID"));
    EXPECT_EQ(kCode, ValueAt(XmlOf(done[0]), "Content/SnapInfo/DevCode"));
}

TEST_F(MainDeviceOpsTest, ProtocolNamesAndTheTextDump) {
    struct Case {
        int protocol;
        int sip;
        const char* name;
    };
    const Case cases[] = {{0, 0, "QUORV"}, {4, 0, "T28181"},    {4, 2, "GB35114"}, {6, 0, "AXISSDK"},
                          {8, 0, "8"},     {101, 0, "SIEMENS"}, {105, 0, "BOSCH"}, {104, 0, "104"}};
    for (const Case& c : cases) {
        BP::CMainDevice device;
        device.SetDevProtocolType(c.protocol);
        device.SetDevSipProtocolType(c.sip);
        EXPECT_EQ(c.name, device.getDevProtocalTypeString()) << c.protocol;
    }
    BP::CMainDevice device("D1", "127.0.0.1");
    device.SetDevProtocolType(1);
    device.SetDevPort(80);
    const std::string text = device.toString();
    EXPECT_NE(std::string::npos, text.find("DeviceID: D1 ConnectID:  ParentCode: CodeSolutionType: 0\r\n"));
    EXPECT_NE(std::string::npos, text.find("DevProtocal: ONVIF"));
    EXPECT_NE(std::string::npos, text.find("IP(port): 127.0.0.1(80) "));
}

TEST_F(MainDeviceOpsTest, TheTransparentParameterReachesTheAdapter) {
    BP::CMainDevice* device = MakeDevice(kCode);
    device->SetDevTransPara(0xAB);
    EXPECT_EQ(0xABu, device->GetDevTransPara());
    EXPECT_EQ(0xABu, device->GetAdapterDev()->GetDevTransPara());
}

TEST_F(MainDeviceOpsTest, ANetworkChangeOfADeviceNotRunningOnlyStoresTheValues) {
    BP::CMainDevice* device = MakeDevice(kCode);
    PU_NET_CONF_STRU conf;
    std::memset(&conf, 0, sizeof(conf));
    std::strcpy(conf.czDevIP, "127.0.0.7");
    conf.nDevPort = 8000;
    conf.bMediaRTSPEnable = true;
    conf.nRTSPPort = 1554;
    bool answered = false;
    EXPECT_EQ(0, device->SetNetPara(conf, nullptr, answered));
    EXPECT_FALSE(answered) << "the caller answers";
    EXPECT_EQ(0, Count(kCode, "SetNetPara"));
    EXPECT_EQ("127.0.0.7", device->GetDevIP());
    EXPECT_EQ(8000, device->GetDevPort());
    EXPECT_EQ(8000, device->GetAdapterDev()->GetPort());
    EXPECT_TRUE(device->GetMediaRTSPEnable());
    EXPECT_EQ(1554, device->GetRTSPPort());
    EXPECT_EQ(BP::enMainDeviceStatus_Login, device->GetMainDeviceStatus());
}

TEST_F(MainDeviceOpsTest, APasswordChangeWithoutPasswordsStillLogsInAgain) {
    BP::CMainDevice* device = MakeDevice(kCode);
    device->SetDevPwd("stored-form");
    device->SetLastLockTime(12345);
    PU_MOD_PASSWORD_STRU password;
    std::memset(&password, 0, sizeof(password));
    EXPECT_EQ(0, device->ModPassWord(password));
    EXPECT_EQ("stored-form", device->GetDevPasswd()) << "an empty login password stores nothing";
    EXPECT_EQ(1, Count(kCode, "ResetLogin"));
    EXPECT_EQ(0, device->GetLastLockTime()) << "the lock is cleared";
    EXPECT_TRUE(SentOfType(ZORV_DEV_STATUS_REPORT_REQ).empty()) << "a device that was not online is not reported";
    BP::CMainDevice bare;
    EXPECT_EQ(kInvalid, bare.ModPassWord(password));
}

}  // namespace
