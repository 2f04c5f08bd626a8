// Device search from 127.0.0.x sources and device validation.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <arpa/inet.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>

#include "kep_test_util.h"
#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "kep_process_test_util.h"
#include "vtsdk_adapter_fixture.h"
#include "vuz_vantor_sdk.h"

extern "C" int CreateSDK(CAdapterSdkBase** pSdkBase);

namespace {

using vtsdk_test::AdapterFixture;

std::mutex g_mutex;
std::set<std::string> g_found;
int g_percent = 0;

void Collect(CDiscoveryDeviceInfo* info) {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (const auto& d : info->DiscDevInfoList) {
        g_found.insert(d.szIp);
        EXPECT_EQ(6060, kep::test::Val(d.uiPort));
        EXPECT_EQ(DEV_PROTOCOL_TYPE_VTSDK, kep::test::Val(d.enProtocol));
    }
    g_percent = info->iPercent;
}

TEST(VantorDiscoveryAnswer, OnlyTheAnswerFormCounts) {
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    } cases[] = {
        {"regular answer", vtsim::VtSimDevice::DiscoveryAnswer(), true},
        {"without declaration", "<MESSAGE Version=\"1.0\"><RESPONSE Type=\"DEVICE_INFOMATION_RSP\"/></MESSAGE>", true},
        {"a request echoed", "<MESSAGE Version=\"1.0\"><REQUEST Type=\"DEVICE_INFOMATION_REQ\"/></MESSAGE>", false},
        {"other type", "<MESSAGE Version=\"1.0\"><RESPONSE Type=\"X\"/></MESSAGE>", false},
        {"other version", "<MESSAGE Version=\"2.0\"><RESPONSE Type=\"DEVICE_INFOMATION_RSP\"/></MESSAGE>", false},
        {"not xml", "hello", false},
        {"empty", "", false},
        {"embedded nul", std::string("<MESSAGE\0", 9), false},
        {"longer than a datagram we read", std::string(200, ' ') + vtsim::VtSimDevice::DiscoveryAnswer(), false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ok, CVantorSDK::IsDiscoveryAnswer(c.text.data(), c.text.size())) << c.name;
}

class VantorDiscoveryTest : public AdapterFixture {
protected:
    void SetUp() override {
        AdapterFixture::SetUp();
        if (HasFatalFailure()) return;
        CAdapterSdkBase* base = nullptr;
        ASSERT_EQ(0, CreateSDK(&base));
        m_sdk = static_cast<CVantorSDK*>(base);
        ASSERT_TRUE(m_sdk->Init(""));
    }
    CVantorSDK* m_sdk = nullptr;
};

TEST_F(VantorDiscoveryTest, OnlyWellFormedAnswersFromProbedAddressesAreFound) {
    uint16_t discoveryPort = static_cast<uint16_t>(kep::test::freeTcpPort());
    VuzConfigMgr()->SetConfValue("VUZ_MEDIA_IP", "127.0.0.1");
    VuzConfigMgr()->SetConfValue("VANTOR_PROBE_LISTEN", std::to_string(discoveryPort));
    // A loopback /24 of its own, so that runs on the same host do not share the probe port's addresses.
    std::string net = "127." + std::to_string(1 + getpid() % 250) + "." + std::to_string(1 + time(nullptr) % 250) + ".";
    vtsim::VtSimConfig good = Device();
    good.discoveryIp = net + "2";
    vtsim::VtSimConfig rogue = Device();
    rogue.discoveryIp = net + "3";
    rogue.discoveryAnswer = "I am a camera, trust me";
    vtsim::VtSimDevice goodDev(good);
    vtsim::VtSimDevice rogueDev(rogue);
    std::string err;
    ASSERT_TRUE(goodDev.Start(err)) << err;
    ASSERT_TRUE(rogueDev.Start(err)) << err;

    m_sdk->SetDiscoveryDeviceCallback(Collect);
    CDiscoveryDeviceInfo request;
    _DISCOVERY_IP_INFO range;
    memset(&range, 0, sizeof(range));
    snprintf(range.strStartIp, sizeof(range.strStartIp), "%s2", net.c_str());
    snprintf(range.strEndIp, sizeof(range.strEndIp), "%s5", net.c_str());
    request.DiscDevIpRangeList.push_back(range);
    request.enProtocolType = DEV_PROTOCOL_TYPE_VTSDK;
    ASSERT_EQ(0, m_sdk->StartSearchDevice(&request));

    // An unprobed sender with a well-formed answer, straight to the discovery port.
    ASSERT_TRUE(kep::test::Eventually([&] { return goodDev.ProbesAnswered() == 1; }, 10));
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    struct sockaddr_in src;
    memset(&src, 0, sizeof(src));
    src.sin_family = AF_INET;
    inet_pton(AF_INET, (net + "9").c_str(), &src.sin_addr);
    ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&src), sizeof(src)));
    struct sockaddr_in dst = src;
    inet_pton(AF_INET, "127.0.0.1", &dst.sin_addr);
    dst.sin_port = htons(discoveryPort);
    std::string answer = vtsim::VtSimDevice::DiscoveryAnswer();
    sendto(fd, answer.data(), answer.size(), 0, reinterpret_cast<sockaddr*>(&dst), sizeof(dst));
    close(fd);

    ASSERT_TRUE(kep::test::Eventually(
        [&] {
            std::lock_guard<std::mutex> lock(g_mutex);
            return g_percent == 100;
        },
        30));
    EXPECT_EQ(1, rogueDev.ProbesAnswered()) << "the rogue was probed and answered";
    std::lock_guard<std::mutex> lock(g_mutex);
    EXPECT_EQ(std::set<std::string>{net + "2"}, g_found);
}

TEST_F(VantorDiscoveryTest, ValidateDeviceLogsInOnce) {
    vtsim::VtSimDevice dev(Device());
    std::string err;
    ASSERT_TRUE(dev.Start(err)) << err;
    VALIDATE_DEVICE_INFO info;
    memset(&info, 0, sizeof(info));
    strcpy(info.DevIp, "127.0.0.1");
    strcpy(info.DevUserName, "admin");
    strncpy(info.DevPwd, Stored("wrong").c_str(), sizeof(info.DevPwd) - 1);
    info.uiPort = dev.Port();
    strcpy(info.Fac, "keep");
    EXPECT_EQ(KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR, m_sdk->ValidateDevice(info));
    EXPECT_STREQ("keep", info.Fac);
    strncpy(info.DevPwd, Stored(m_devicePassword).c_str(), sizeof(info.DevPwd) - 1);
    EXPECT_EQ(0, m_sdk->ValidateDevice(info));
    EXPECT_STREQ("VANTOR", info.Fac);
    EXPECT_STREQ("SN-0001", info.SN);
    EXPECT_STREQ("IPC", info.Type);
    EXPECT_TRUE(kep::test::Eventually([&] { return dev.LoggedIn() == 0; }, 10)) << "logged out again";
}

}  // namespace
