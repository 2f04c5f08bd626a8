// The device object against the simulated device: log-in by address and by
// registration, errors, re-login after a device restart, alarms through the
// alarm queue.
#include <cstring>
#include <memory>
#include <thread>

#include "kep_test_util.h"
#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "kep_process_test_util.h"
#include "vtpusdk.h"
#include "vtsdk_adapter_fixture.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

extern "C" int CreateSDK(CAdapterSdkBase** pSdkBase);

namespace {

using vtsdk_test::AdapterFixture;
using vtsdk_test::Seen;

class VantorDevTest : public AdapterFixture {
protected:
    void SetUp() override {
        AdapterFixture::SetUp();
        if (HasFatalFailure()) return;
        CAdapterSdkBase* base = nullptr;
        ASSERT_EQ(0, CreateSDK(&base));
        m_sdk = static_cast<CVantorSDK*>(base);
        m_sdk->SetCommonMessageCallback(vtsdk_test::RecordMessage);
        m_sdk->SetAlarmMessageCallback(vtsdk_test::RecordAlarm);
        ASSERT_TRUE(m_sdk->Init(""));
    }
    std::unique_ptr<CVantorDev> MakeDev(uint16_t port, const std::string& password, const std::string& id) {
        MainDeviceInfo info;
        memset(&info, 0, sizeof(info));
        strncpy(info.szIP, "127.0.0.1", sizeof(info.szIP) - 1);
        info.nPort = port;
        strncpy(info.szUserName, "admin", sizeof(info.szUserName) - 1);
        strncpy(info.szPassword, Stored(password).c_str(), sizeof(info.szPassword) - 1);
        strncpy(info.szDevID, id.c_str(), sizeof(info.szDevID) - 1);
        strncpy(info.szConnectID, id.c_str(), sizeof(info.szConnectID) - 1);
        CAdapterDevBase* dev = nullptr;
        EXPECT_EQ(0, m_sdk->CreateDevice(info, dev));
        return std::unique_ptr<CVantorDev>(static_cast<CVantorDev*>(dev));
    }
    CVantorSDK* m_sdk = nullptr;
};

TEST_F(VantorDevTest, LoginByAddressAndItsErrors) {
    vtsim::VtSimDevice dev(Device());
    std::string err;
    ASSERT_TRUE(dev.Start(err)) << err;
    vtsim::VtSimConfig lockedCfg = Device();
    lockedCfg.loginError = PU_ERROR_CODE_USER_LOCKED;
    vtsim::VtSimDevice locked(lockedCfg);
    ASSERT_TRUE(locked.Start(err)) << err;
    uint16_t nobody = static_cast<uint16_t>(kep::test::freeTcpPort());

    struct Case {
        const char* name;
        uint16_t port;
        std::string password;
        int expected;
    } cases[] = {
        {"wrong password", dev.Port(), "wrong", KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR},
        {"user locked", locked.Port(), m_devicePassword, KEP_VUZ_DEV_LOGIN_USER_LOCKED},
        {"nobody listening", nobody, m_devicePassword, KEP_VUZ_DEV_NET_CONNECT_ERROR},
    };
    for (const Case& c : cases) {
        auto d = MakeDev(c.port, c.password, "34020000001320000001");
        EXPECT_EQ(c.expected, d->Init()) << c.name;
        EXPECT_FALSE(d->GetLoginStatus()) << c.name;
        EXPECT_EQ(0u, d->GetHandle()) << c.name;
        EXPECT_FALSE(d->GetRegType()) << c.name;
    }

    auto d = MakeDev(dev.Port(), m_devicePassword, "34020000001320000001");
    ASSERT_EQ(0, d->Init());
    EXPECT_TRUE(d->GetLoginStatus());
    CVantorDev* found = nullptr;
    ASSERT_EQ(0, m_sdk->GetDevInfo(d->GetHandle(), found));
    EXPECT_EQ(d.get(), found);
    EXPECT_EQ(0, d->Login()) << "already logged in";
    EXPECT_TRUE(kep::test::Eventually([&] { return dev.GuardState() == 0; }, 10)) << "the guard thread arms alarms";
    EXPECT_EQ(0, d->SetAlarmGuard(false));
    EXPECT_EQ(1, dev.GuardState());
    EXPECT_EQ(0, d->ReBoot(0));
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, d->GetDeviceAbility(ability));
    EXPECT_EQ(1, ability.VideoInputChannelNum);
    EXPECT_EQ(2, ability.AlarmDINum);
    EXPECT_EQ(1, ability.IsSupportCache);
    EXPECT_STREQ("VANTOR", ability.Fac) << "the maker text is fixed";
    EXPECT_STREQ("SN-0001", ability.SerialNumber);
    EXPECT_STREQ("V1.2.3", ability.SoftVersion);
    EXPECT_STREQ("127.0.0.1", ability.DevIp);

    uint64_t h = d->GetHandle();
    EXPECT_EQ(0, d->ResetLogin());
    EXPECT_FALSE(d->GetLoginStatus());
    EXPECT_EQ(1, m_sdk->GetDevInfo(h, found)) << "the handle left the registry";
    EXPECT_EQ(KEP_FAIL, d->SetAlarmGuard(false)) << "no handle: refused before the device";
    EXPECT_EQ(KEP_VUZ_DEV_GET_ABILITY_ERROR, d->GetDeviceAbility(ability)) << "no handle";
    d->ClearAdapterInfo();
}

TEST_F(VantorDevTest, DeletingADeviceRightAfterInitLeavesItsGuardThreadHarmless) {
    vtsim::VtSimDevice sim(Device());
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;
    for (int i = 0; i < 20; ++i) {
        auto d = MakeDev(sim.Port(), m_devicePassword, "34020000001320000009");
        ASSERT_EQ(0, d->Init());
        d->ClearAdapterInfo();
        d.reset();  // the guard thread may not have run yet
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(kep::test::Eventually([&] { return sim.LoggedIn() == 0; }, 10)) << "every device logged out";
}

TEST_F(VantorDevTest, ReloginAfterTheDeviceRestarts) {
    auto cfg = Device();
    auto sim = std::make_unique<vtsim::VtSimDevice>(cfg);
    std::string err;
    ASSERT_TRUE(sim->Start(err)) << err;
    uint16_t port = sim->Port();
    auto d = MakeDev(port, m_devicePassword, "34020000001320000002");
    ASSERT_EQ(0, d->Init());
    uint64_t first = d->GetHandle();

    sim.reset();  // the device goes away
    ASSERT_TRUE(kep::test::Eventually([&] { return MessagesOfType(1) == 1; }, 10));
    {
        std::lock_guard<std::mutex> lock(Seen().mutex);
        EXPECT_STREQ("34020000001320000002", Seen().messages.back().chDevId);
        EXPECT_STREQ("127.0.0.1", Seen().messages.back().Ip);
    }
    // The gateway's device model resets and logs in again once the device is back.
    EXPECT_EQ(0, d->ResetLogin());
    EXPECT_EQ(KEP_VUZ_DEV_NET_CONNECT_ERROR, d->Init());
    cfg.port = port;
    sim = std::make_unique<vtsim::VtSimDevice>(cfg);
    ASSERT_TRUE(sim->Start(err)) << err;
    ASSERT_EQ(0, d->Init());
    EXPECT_NE(first, d->GetHandle());
    EXPECT_TRUE(d->GetLoginStatus());
    d->ClearAdapterInfo();
}

TEST_F(VantorDevTest, RegisteredDeviceIsAnsweredThroughTheQueueAndLogsInById) {
    uint16_t tlsPort = static_cast<uint16_t>(kep::test::freeTcpPort());
    VuzConfigMgr()->SetConfValue("VT_INIT_TLS_PORT", std::to_string(tlsPort));
    ASSERT_EQ(0, m_sdk->ModifyListenIp("127.0.0.1"));
    // The gateway's record of a device that registers by itself: its port is a registration port.
    auto d = MakeDev(tlsPort, m_devicePassword, "34020000001320000003");
    EXPECT_TRUE(d->GetRegType());
    EXPECT_EQ(KEP_PARA_INVALID, d->Init()) << "no registration yet";

    vtsim::VtSimConfig cfg = Device();
    cfg.certFile.clear();
    cfg.deviceId = "34020000001320000003";
    cfg.registerIp = "127.0.0.1";
    cfg.registerPort = tlsPort;
    cfg.registerCaFile = m_pki.caCert;
    cfg.platformIp = "127.0.0.1";
    vtsim::VtSimDevice sim(cfg);
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;
    std::string redirect;
    int code = -2;
    std::thread reg([&] { code = sim.RegisterOnce(redirect); });
    ASSERT_TRUE(kep::test::Eventually([&] { return MessagesOfType(8) == 1; }, 10));
    reg.join();
    EXPECT_EQ(0, code) << "the queue accepted the registration";
    ADAPTER_COMMON_MESSAGE msg;
    {
        std::lock_guard<std::mutex> lock(Seen().mutex);
        msg = Seen().messages.back();
    }
    EXPECT_STREQ("34020000001320000003", msg.chDevId);
    EXPECT_STREQ("127.0.0.1", msg.Ip);
    EXPECT_EQ(sim.Port(), kep::test::Val(msg.iVuzListenPort));
    EXPECT_EQ(kep::test::Val(msg.ulIdentifyID), d->GetTemporaryHandle());

    ASSERT_EQ(0, d->Init());
    EXPECT_EQ(kep::test::Val(msg.ulIdentifyID), d->GetHandle());
    EXPECT_EQ("127.0.0.1", d->GetPlatformIp());
    EXPECT_EQ(1, d->SetTemporaryHandle(12345)) << "refused while logged in";
    EXPECT_EQ(KEP_PARA_INVALID, d->SetTemporaryHandle(0));
    d->ClearAdapterInfo();
}

TEST_F(VantorDevTest, AlarmStormGoesThroughTheAlarmQueue) {
    std::string cfgDir = m_home + "/config";
    kep::test::writeFile(cfgDir + "/desc.xml",
                         "<AlarmInfoList><AlarmInfo><AlarmType>ALARM_MOTION</AlarmType><AlarmMode>Device</AlarmMode>"
                         "<AlarmDetailEn>motion</AlarmDetailEn></AlarmInfo></AlarmInfoList>");
    ASSERT_EQ(0, VuzConfigMgr()->LoadAlarmDescriptionConfig((cfgDir + "/desc.xml").c_str()));
    kep::test::writeFile(cfgDir + "/map.xml",
                         "<AlarmInfoList><AlarmInfo><AlarmCode>4</AlarmCode><AlarmType>ALARM_MOTION</AlarmType>"
                         "<ACTION><ACTIVE>on</ACTIVE><INACTIVE>off</INACTIVE></ACTION></AlarmInfo></AlarmInfoList>");
    ASSERT_EQ(0,
              VuzConfigMgr()->LoadAlarmMappingsConfig((cfgDir + "/map.xml").c_str(), CVantorSDK::m_VantorAlarmInfoMap));

    vtsim::VtSimConfig cfg = Device();
    cfg.deviceType = "NVR";
    cfg.channels = 8;
    vtsim::VtSimDevice sim(cfg);
    std::string err;
    ASSERT_TRUE(sim.Start(err)) << err;
    auto d = MakeDev(sim.Port(), m_devicePassword, "34020000001320000004");
    d->SetSCULinkID("SCU#control-unit-1");
    ASSERT_EQ(0, d->Init());
    ASSERT_TRUE(kep::test::Eventually([&] { return sim.GuardState() == 0; }, 10)) << "callback set, guard armed";

    const int kAlarms = 300;
    for (int i = 0; i < kAlarms; ++i) ASSERT_EQ(1, sim.PushAlarm(1 + i % 8, 4, PU_ALARM_ACTION_HAPPEN));
    sim.PushAlarm(2, 99, PU_ALARM_ACTION_HAPPEN);  // no mapping: not reported
    ASSERT_TRUE(kep::test::Eventually(
        [&] {
            std::lock_guard<std::mutex> lock(Seen().mutex);
            return Seen().alarms.size() >= static_cast<size_t>(kAlarms);
        },
        20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard<std::mutex> lock(Seen().mutex);
    EXPECT_EQ(static_cast<size_t>(kAlarms), Seen().alarms.size());
    const KEP_ALARM_REPORT& first = Seen().alarms.front();
    EXPECT_STREQ("34020000001320000001", first.cAlarmInCode) << "17 characters of the code and the channel";
    EXPECT_STREQ("control-unit-1", first.cNvrCode);
    EXPECT_EQ(14u, strlen(first.cOccurTime));
    EXPECT_EQ(1, first.bAction);
    EXPECT_STREQ("ALARM_IPC_MOTION_ON", first.cAlarmType) << "a camera-kind device by default";
    CVuzConfigMgr::FreeAlarmMappings(CVantorSDK::m_VantorAlarmInfoMap);
}

}  // namespace
