// The SDK object without devices: entry, identifiers, start-up settings,
// log switch and the process-wide device tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <regex>
#include <string>

#include "SipStack/SipStackAgentCfg.h"
#include "VuzConfigMgr.h"
#include "vuz_t28181_dev_tables.h"
#include "vuz_t28181_sdk.h"

namespace {

class SdkTest : public ::testing::Test {
protected:
    void TearDown() override {
        CVuzConfigMgr::Instance()->ClearConfValues();
        delete CT28181SDK::Instance();
    }
};

}  // namespace

TEST_F(SdkTest, CreateSdkHandsOutOneObject) {
    CAdapterSdkBase* first = nullptr;
    CAdapterSdkBase* second = nullptr;
    ASSERT_EQ(0, CreateSDK(&first));
    ASSERT_EQ(0, CreateSDK(&second));
    EXPECT_NE(nullptr, first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first, CT28181SDK::Instance());
    EXPECT_EQ(1, CT28181SDK::Instance()->setSipStackLogSwitch(2));
    EXPECT_EQ(0, CT28181SDK::Instance()->setSipStackLogSwitch(1));
    CT28181Dev* dev = nullptr;
    EXPECT_EQ(1, CT28181SDK::Instance()->GetDevInfo("", dev));
    EXPECT_EQ(1, CT28181SDK::Instance()->GetDevInfo("34020000001320000001", dev));
    EXPECT_EQ("34020000001320000001", CT28181SDK::Instance()->getDevIdByConnectId("34020000001320000001"));
}

TEST_F(SdkTest, HeartbeatTimeIsNeverBelowNinety) {
    struct Case {
        const char* value;
        int64_t expected;
    };
    const Case cases[] = {{"60", 90}, {"120", 120}, {nullptr, 90}, {"-5", 4294967291LL}};
    for (const Case& c : cases) {
        CVuzConfigMgr::Instance()->ClearConfValues();
        if (c.value) CVuzConfigMgr::Instance()->SetConfValue("VUZ_SIP_HEARTBEAT_TIME", c.value);
        CT28181SDK sdk;
        EXPECT_EQ(c.expected, CT28181SDK::GetHeartBeatTime()) << (c.value ? c.value : "absent");
    }
}

TEST_F(SdkTest, CommandSnCyclesBelowTheConfiguredCount) {
    CVuzConfigMgr::Instance()->SetConfValue("T28181_SN_MAX_ALLOT_COUNT", "3");
    EXPECT_EQ("1", CT28181SDK::GetT28181CmdSn());
    EXPECT_EQ("2", CT28181SDK::GetT28181CmdSn());
    EXPECT_EQ("0", CT28181SDK::GetT28181CmdSn());
    CVuzConfigMgr::Instance()->SetConfValue("T28181_SN_MAX_ALLOT_COUNT", "1");
    EXPECT_EQ("0", CT28181SDK::GetT28181CmdSn());
    CVuzConfigMgr::Instance()->ClearConfValues();
    CVuzConfigMgr::Instance()->SetConfValue("T28181_SN_MAX_ALLOT_COUNT", "abc");
    EXPECT_EQ("0", CT28181SDK::GetT28181CmdSn()) << "an invalid count leaves the SN unchanged";
}

TEST_F(SdkTest, RecordSearchSnWrapsWithinSixDigits) {
    std::string last;
    for (int i = 0; i < 100000; ++i) last = CT28181SDK::GetT28181RecordSearchSn();
    EXPECT_EQ("100000", last) << "after 199999 comes 100000";
    EXPECT_EQ("100001", CT28181SDK::GetT28181RecordSearchSn());
}

TEST_F(SdkTest, CallIdIsUtcTimeSnAndMessageIp) {
    CVuzConfigMgr::Instance()->SetConfValue("VUZ_MESSAGE_IP", "10.1.2.3");
    const std::string id = CT28181SDK::getT28181CallId();
    EXPECT_TRUE(std::regex_match(id, std::regex("20[0-9]{12}[0-9]+@10\\.1\\.2\\.3"))) << id;
}

TEST_F(SdkTest, StartupSettingsRefuseABadQueueSize) {
    struct Case {
        const char* queue;
        int result;
        uint64_t length;
    };
    const Case cases[] = {{nullptr, 0, 1000}, {"5", 0, 5}, {"-1", 1, 0},
                          {"abc", 1, 0},      {"0", 1, 0}, {"99999999", 1, 0}};
    CT28181SDK sdk;
    for (const Case& c : cases) {
        CVuzConfigMgr::Instance()->ClearConfValues();
        if (c.queue) CVuzConfigMgr::Instance()->SetConfValue("SIP_QUEUE_SIZE", c.queue);
        KepVesk::SipStack::SipStackAgentCfg cfg;
        uint64_t length = 0;
        EXPECT_EQ(c.result, sdk.ParseT28181SipInitCfg(cfg, length, "")) << (c.queue ? c.queue : "absent");
        if (c.result == 0) {
            EXPECT_EQ(c.length, length);
        }
        EXPECT_EQ("127.0.0.1", cfg.m_strLocalIP);
        EXPECT_EQ("5080", cfg.m_strLocalPort);
        EXPECT_EQ("22335990000000000001", cfg.m_strServerID);
    }
    CVuzConfigMgr::Instance()->ClearConfValues();
    KepVesk::SipStack::SipStackAgentCfg cfg;
    uint64_t length = 0;
    EXPECT_EQ(0, sdk.ParseT28181SipInitCfg(cfg, length, "192.168.1.9"));
    EXPECT_EQ("192.168.1.9", cfg.m_strLocalIP);
    EXPECT_EQ("192.168.1.9", cfg.m_strContactIP);
}

TEST_F(SdkTest, DeviceTablesKeepTheLatestValue) {
    BindDevSipPRoTypeMap("dev1", 1);
    BindDevSipPRoTypeMap("dev1", 2);
    EXPECT_EQ(2, g_Dev_SipProTypeMap.at("dev1"));
    BindVkekMap("dev1", "v1");
    UnBindVkekMap("dev1");
    UnBindVkekMap("dev2");
    EXPECT_EQ(0u, g_GB35114_VkekMap.count("dev1"));
    UnBindDevSipPRoTypeMap("dev1");
    EXPECT_EQ(0u, g_Dev_SipProTypeMap.count("dev1"));
}
