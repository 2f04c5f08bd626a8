// The adapter against SIPp playing a GB/T 28181 device on loopback: digest
// registration, lock after three wrong passwords, keep-alive online and a
// missed keep-alive taking the device offline.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "BPDirectory.h"
#include "BPOSTime.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "VuzSecurityMgr.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "vuz_t28181_dev.h"
#include "t28181_test_fixture.h"
#include "vuz_t28181_sdk.h"

namespace {

uint16_t FreeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class SippDeviceTest : public T28181AdapterTest {
protected:
    void SetUp() override {
        if (std::string(GB_SIPP_PROGRAM).find("NOTFOUND") != std::string::npos || GB_SIPP_PROGRAM[0] == '\0') {
            KEP_TEST_SKIP("sipp is not installed (Debian package sip-tester)");
        }
        T28181AdapterTest::SetUp();
    }

    // Runs one SIPp scenario as the device; its exit status.
    int RunSipp(const std::string& scenario, const std::string& password, int calls = 1,
                const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"127.0.0.1:" + std::to_string(m_port),
                                         "-sf",
                                         std::string(GB_SIPP_DIR) + "/" + scenario,
                                         "-s",
                                         kDevice,
                                         "-au",
                                         kDevice,
                                         "-ap",
                                         password,
                                         "-i",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(m_sippPort),
                                         "-m",
                                         std::to_string(calls),
                                         "-l",
                                         "1",
                                         "-recv_timeout",
                                         "8000",
                                         "-timeout",
                                         "30s",
                                         "-nostdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        kep::test::ChildProcess sipp(GB_SIPP_PROGRAM, args);
        int status = sipp.Wait(40);
        if (status != 0) ADD_FAILURE() << scenario << " output:\n" << sipp.Output();
        return status;
    }

    uint16_t m_sippPort = FreeUdpPort();
};

}  // namespace

TEST_F(SippDeviceTest, DigestRegistrationKeepAliveAndTimeOut) {
    ASSERT_EQ(0, RunSipp("register_online.xml", kPassword));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_dev->GetLoginStatus(); }, 5))
        << "the DeviceInfo answer logs it in";
    EXPECT_FALSE(m_dev->GetNeedSendDeviceInfo());
    EXPECT_EQ("127.0.0.1", m_dev->GetIP());
    EXPECT_EQ(m_sippPort, m_dev->GetPort());
    EXPECT_EQ(std::string(kDevice) + "@3402000000", m_dev->GetUserName());
    EXPECT_EQ(4u, m_dev->GetVideoChannelMaxAbilityNum());
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));
    EXPECT_STREQ("Maker", ability.Fac);
    EXPECT_EQ(4, ability.VideoInputChannelNum);

    // Keep-alives keep it online.
    m_dev->SetKeepaliveTime(static_cast<time_t>(BP::OSTime::Time() - 150));
    ASSERT_EQ(0, RunSipp("keepalive_ok.xml", kPassword));
    EXPECT_TRUE(kep::test::Eventually([&] { return BP::OSTime::Time() - m_dev->GetKeepaliveTime() < 10; }, 5));
    EXPECT_EQ(0, m_dev->SendHeartbeat());
    EXPECT_TRUE(m_dev->GetLoginStatus());

    // A missed keep-alive (more than twice the heartbeat time) takes it offline,
    // and its next keep-alive is refused until it registers again.
    m_dev->SetKeepaliveTime(static_cast<time_t>(BP::OSTime::Time() - 2 * CT28181SDK::GetHeartBeatTime() - 1));
    EXPECT_EQ(1, m_dev->SendHeartbeat());
    EXPECT_FALSE(m_dev->GetLoginStatus());
    ASSERT_EQ(0, RunSipp("keepalive_refused.xml", kPassword));
}

TEST_F(SippDeviceTest, ThreeWrongPasswordsLockTheDevice) {
    ASSERT_EQ(0, RunSipp("register_refused.xml", "wrong-password", 3));
    EXPECT_EQ(3, m_dev->GetRegFailCount());
    EXPECT_EQ(1, m_dev->CheckLockState());
    // Locked: even the right password gets no answer.
    ASSERT_EQ(0, RunSipp("register_locked.xml", kPassword));
    EXPECT_FALSE(m_dev->GetLoginStatus());
    EXPECT_FALSE(m_dev->GetNeedSendDeviceInfo());
}

TEST_F(SippDeviceTest, ThousandDevicesFromACsvFileRegister) {
    const int count = 1000;
    std::string csv = "SEQUENTIAL\n";
    std::vector<CT28181Dev*> devices;
    char stored[129] = {0};
    ASSERT_EQ(0, CSecurityMgr::Instance().EncryptString(kPassword, stored, sizeof(stored)));
    for (int i = 0; i < count; ++i) {
        char code[21];
        std::snprintf(code, sizeof(code), "3402000000132%07d", 1000 + i);
        csv += std::string(code) + ";" + kPassword + "\n";
        MainDeviceInfo info;
        std::memset(&info, 0, sizeof(info));
        std::snprintf(info.szDevID, sizeof(info.szDevID), "MAIN%d", i);
        std::strcpy(info.szConnectID, code);
        std::strcpy(info.szRegPassword, stored);
        CAdapterDevBase* dev = nullptr;
        ASSERT_EQ(0, m_sdk->CreateDevice(info, dev));
        devices.push_back(dynamic_cast<CT28181Dev*>(dev));
    }
    const std::string csvPath = m_home.path() + "/devices.csv";
    kep::test::writeFile(csvPath, csv);
    EXPECT_EQ(0, RunSipp("register_csv.xml", kPassword, count, {"-inf", csvPath, "-r", "200", "-l", "50"}));
    int registered = 0;
    for (CT28181Dev* dev : devices) registered += dev->GetNeedSendDeviceInfo() ? 1 : 0;
    EXPECT_EQ(count, registered);
    for (CT28181Dev* dev : devices) {
        dev->ClearAdapterInfo();
        delete dev;
    }
}

TEST_F(SippDeviceTest, RegistrationOverTcp) {
    ASSERT_EQ(0, RunSipp("register_online.xml", kPassword, 1, {"-t", "t1"}));
    EXPECT_TRUE(kep::test::Eventually([&] { return m_dev->GetLoginStatus(); }, 5));
    EXPECT_EQ(std::string(kDevice) + "@3402000000", m_dev->GetUserName());
}
