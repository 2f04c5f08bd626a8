// GB 35114 REGISTER steps of the SDK object with a device's header as the
// stack hands it over: the capability step's Random1 and key version, the
// bidirectional step's checks (server ID, Random1, certificate, Sign1, VKEK),
// the platform VKEK kept for signed messages, and a failed step that must
// neither unlock nor move the device.
#include <gtest/gtest.h>

#include <ace/Guard_T.h>

#include <string>

#include "BPOSTime.h"
#include "SipStack/SipMessageParser.h"
#include "gb35114_test_servers.h"
#include "t28181_test_fixture.h"
#include "vuz_t28181_dev_tables.h"

namespace {

using KepVesk::SipStack::SipMessageParser;
using KepVesk::SipStack::SipParsedMessage;
using KepVesk::SipStack::SipStackAgentMsg;

std::string FiledVkek(const std::string& code) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(g_GB35114_VkekMutex);
    auto it = g_GB35114_VkekMap.find(code);
    return it == g_GB35114_VkekMap.end() ? "<none>" : it->second;
}

class Gb35114RegistTest : public T28181AdapterTest, public gb35114test::Gb35114Servers {
protected:
    void PrepareConfig() override {
        CVuzConfigMgr::Instance()->SetConfValue("GB35114_SERVER_ID", gb35114test::kPlatform);
    }
    void SetUp() override {
        T28181AdapterTest::SetUp();
        Start();
        UnBindVkekMap(kDevice);  // the table is process-wide
        ASSERT_EQ(0, m_dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_GB35114));
    }
    // A REGISTER of the device from ip:port with the scheme, as the stack delivers it.
    std::unique_ptr<SipStackAgentMsg> Register(const std::string& scheme, const std::string& ip, uint16_t port) {
        const std::string text = std::string(
                                     "REGISTER sip:34020000002000000001@3402000000 SIP/2.0\r\n"
                                     "Via: SIP/2.0/UDP ") +
                                 ip + ":" + std::to_string(port) + ";branch=z9hG4bKg1\r\nFrom: <sip:" + kDevice +
                                 "@3402000000>;tag=g1\r\nTo: <sip:" + kDevice +
                                 "@3402000000>\r\nCall-ID: g35114\r\nCSeq: 1 REGISTER\r\nAuthorization: " + scheme +
                                 " realm=\"x\"\r\nExpires: 3600\r\nContent-Length: 0\r\n\r\n";
        SipParsedMessage parsed;
        EXPECT_EQ(SipMessageParser::kOk, SipMessageParser::Parse(text.data(), text.size(), parsed));
        return std::unique_ptr<SipStackAgentMsg>(
            new SipStackAgentMsg(parsed, KepVesk::SipStack::SIP_STACK_TYPE_REGISTER, 0, ip, port));
    }
    // Step 1, then the header of a proper step 2.
    GB35114_HEADER Challenge() {
        GB35114_HEADER header;
        header.strAuthorizationValue = "Capability";
        header.strCapabilityAlgorithm = "A:SM4;H:SM3;S:SM2;SI:SM2_SM3";
        header.strKeyVersion = "20261218T0200";
        auto msg = Register("Capability", "127.0.0.1", 5070);
        EXPECT_EQ(0, m_sdk->handleGB35114Capability(m_dev, msg.get(), header));
        GB35114_HEADER second;
        second.strAuthorizationValue = "Bidirection";
        second.strRandom1 = m_dev->getRandom1();
        second.strRandom2 = "device-random-2";
        second.strDeviceID = gb35114test::kDevice;
        second.strServerID = gb35114test::kPlatform;
        second.strSign1 = Sign(m_devicePrivate, second.strRandom2 + second.strRandom1 + second.strServerID);
        return second;
    }
};

}  // namespace

TEST_F(Gb35114RegistTest, CapabilityThenBidirectionRegistersTheDevice) {
    const GB35114_HEADER second = Challenge();
    EXPECT_EQ(std::string(16, 'r'), m_dev->getRandom1()) << "Random1 from the SVS kept for the device";
    EXPECT_EQ("20261218T0200", m_dev->getKeyVersion());
    EXPECT_GE(m_dev->getGenRandom1Time(), static_cast<time_t>(BP::OSTime::Time() - 5));

    auto msg = Register("Bidirection", "127.0.0.9", 5071);
    ASSERT_EQ(0, m_sdk->handleGB35114Bidirection(m_dev, msg.get(), second));
    EXPECT_EQ("127.0.0.9", m_dev->GetIP()) << "the checked device's address";
    EXPECT_EQ(5071, m_dev->GetPort());
    const std::string platformVkek =
        "T[VKEK(" + std::string(kDevice) + "/20261218T0200)@" + gb35114test::kPlatform + "]1";
    EXPECT_EQ(platformVkek, m_dev->getPlatVKEK()) << "queried in the clear, then sealed by the SVS";
    EXPECT_EQ(platformVkek, m_dev->getGB35114MsgHeader().strVKEK);
    EXPECT_EQ("SM3", m_dev->getGB35114MsgHeader().strAlgorithm);
    EXPECT_EQ(platformVkek, FiledVkek(kDevice));
    EXPECT_EQ(0, m_sdk->AfterRegistered(m_dev, msg.get()));
    EXPECT_TRUE(m_dev->GetNeedSendDeviceInfo());
}

TEST_F(Gb35114RegistTest, FailedChecksRefuseAndLeaveLockAndAddress) {
    GB35114_HEADER second = Challenge();
    struct Case {
        const char* name;
        void (*change)(GB35114_HEADER&);
    };
    const Case cases[] = {
        {"another server", [](GB35114_HEADER& h) { h.strServerID = "34020000002000000009"; }},
        {"Sign1 over other data", [](GB35114_HEADER& h) { h.strRandom2 = "changed"; }},
        {"a device the CA does not know", [](GB35114_HEADER& h) { h.strDeviceID = "34020000001320000099"; }},
        {"another Random1", [](GB35114_HEADER& h) { h.strRandom1 = "not-issued"; }},
    };
    // A stranger at 127.0.0.66 has locked its address.
    for (unsigned int i = 0; i < ulT28181RegMaxinumToLock; ++i) m_dev->AddAuthFailedCount("127.0.0.66");
    ASSERT_TRUE(m_dev->CheckLockState("127.0.0.66"));
    for (const Case& c : cases) {
        GB35114_HEADER h = second;
        c.change(h);
        auto msg = Register("Bidirection", "127.0.0.66", 5072);
        EXPECT_EQ(1, m_sdk->handleGB35114Bidirection(m_dev, msg.get(), h)) << c.name;
        EXPECT_TRUE(m_dev->CheckLockState("127.0.0.66")) << c.name << ": a failed step unlocks nothing";
        EXPECT_EQ("127.0.0.1", m_dev->GetIP()) << c.name << ": and moves nothing";
    }
    EXPECT_EQ("", m_dev->getRandom1()) << "a wrong Random1 withdraws the issued one";
    EXPECT_EQ("<none>", FiledVkek(kDevice));
}

TEST_F(Gb35114RegistTest, PlatformVkekFailureStillRegisters) {
    m_platformCertKnown = false;
    const GB35114_HEADER second = Challenge();
    auto msg = Register("Bidirection", "127.0.0.1", 5073);
    EXPECT_EQ(0, m_sdk->handleGB35114Bidirection(m_dev, msg.get(), second));
    EXPECT_EQ("", m_dev->getPlatVKEK());
    EXPECT_EQ(5073, m_dev->GetPort());
}

TEST_F(Gb35114RegistTest, PlainDeviceMayNotUseGb35114) {
    ASSERT_EQ(0, m_dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_T28181));
    auto msg = Register("Capability", "127.0.0.1", 5074);
    EXPECT_EQ(1, m_sdk->handleRegist(msg.get()));
    EXPECT_EQ("", m_dev->getRandom1()) << "no challenge for a plain device under level B";
    EXPECT_EQ(0, m_dev->GetRegFailCount()) << "and no failure counted";
}
