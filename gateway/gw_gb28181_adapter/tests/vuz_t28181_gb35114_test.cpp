// GB 35114 security operations of a REGISTER exchange: capability texts and
// their negotiation, the Random1 freshness, and certificates, VKEKs, Sign1
// and Sign2 through small CA, KMS and SVS servers on loopback TCP (SM2 keys,
// SM3 digests) that speak the mediator's wire form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BPOSTime.h"
#include "gb35114_test_servers.h"
#include "vuz_t28181_gb35114.h"

namespace {

using gb35114test::Fields;
using gb35114test::kDevice;
using gb35114test::kPlatform;
using gb35114test::Netstrings;
using gb35114test::TestServer;
using KepVesk::SipStack::SipGb35114Signer;

class Gb35114Servers : public ::testing::Test, public gb35114test::Gb35114Servers {
protected:
    void SetUp() override { Start(); }
};

}  // namespace

TEST(Gb35114Capability, SplittingAndNegotiation) {
    struct Case {
        const char* name;
        const char* platform;
        const char* device;
        int result;
        const char* answer;
    };
    const Case cases[] = {
        {"same order", "A:p1,p2;H:h1;S:s1;SI:i1", "A:p1,p2;H:h1;S:s1;SI:i1", 0, "A:p1;H:h1;S:s1;SI:i1"},
        {"device groups reversed", "A:p1;H:h1;S:s1;SI:i1", "SI:i1;S:s1;H:h1;A:p1", 0, "A:p1;H:h1;S:s1;SI:i1"},
        {"platform order decides", "A:p1,p2;H:h1;S:s1;SI:i1", "A:p2,p1;H:h1;S:s1;SI:i1", 0, "A:p1;H:h1;S:s1;SI:i1"},
        {"no common H", "A:p1;H:h1;S:s1;SI:i1", "A:p1;H:h9;S:s1;SI:i1", 0, "A:p1;H:;S:s1;SI:i1"},
        {"commas and empty pieces", "A,p1;;H:h1;S:s1;SI:i1", "A:p1;H,h1;S:s1;SI:i1", 0, "A:p1;H:h1;S:s1;SI:i1"},
        {"three groups", "A:p1;H:h1;S:s1", "A:p1;H:h1;S:s1;SI:i1", 1, ""},
        {"a tag without a name", "A:p1;H:h1;S:s1;SI:i1", "A:p1;H;S:s1;SI:i1", 1, ""},
        {"an unknown tag", "A:p1;H:h1;S:s1;X:i1", "A:p1;H:h1;S:s1;SI:i1", 1, ""},
        {"empty", "", "A:p1;H:h1;S:s1;SI:i1", 1, ""},
    };
    for (const Case& c : cases) {
        std::string answer = "unchanged";
        EXPECT_EQ(c.result, checkWithCapability(c.platform, c.device, answer)) << c.name;
        EXPECT_EQ(c.result == 0 ? std::string(c.answer) : "unchanged", answer) << c.name;
    }
    CAPABILITYALGORITHM twice;
    ASSERT_EQ(0, splitCapabilityAlgorithm("A:a1;A:a2;H:h1;S:s1", twice)) << "a repeated tag adds to its list";
    EXPECT_EQ((std::vector<std::string>{"a1", "a2"}), twice.vecAlgorithmA);
    EXPECT_TRUE(twice.vecAlgorithmSI.empty());
}

TEST(Gb35114Capability, Random1IsFreshForAtMost180Seconds) {
    const int64_t now = BP::OSTime::Time();
    EXPECT_EQ(0, checkWithBidirection(now, "r1", "r1"));
    EXPECT_EQ(0, checkWithBidirection(now - 179, "r1", "r1"));
    EXPECT_EQ(1, checkWithBidirection(now - 182, "r1", "r1"));
    EXPECT_EQ(1, checkWithBidirection(now, "r1", "r2"));
}

TEST_F(Gb35114Servers, DeviceRegistrationSteps) {
    std::string capability, random1;
    ASSERT_EQ(0, getCapabilityAlgorithm(capability));
    EXPECT_EQ(m_capability, capability);
    ASSERT_EQ(0, getRandom1(random1));
    EXPECT_EQ(std::string(16, 'r'), random1);

    std::string signCert, encCert;
    int signLen = 0, encLen = 0;
    ASSERT_EQ(0, get35114Cert(kDevice, signCert, signLen, encCert, encLen));
    EXPECT_EQ(m_devicePublic, signCert);
    EXPECT_EQ(static_cast<int>(m_devicePublic.size()), signLen);
    EXPECT_EQ(1, get35114Cert("34020000001320000099", signCert, signLen, encCert, encLen)) << "unknown to the CA";

    ASSERT_EQ(0, regist35114ObjCert(kDevice, GB35114_SYS_MODULE_TYPE_IPC, signCert, signLen, encCert, encLen));
    EXPECT_EQ(m_devicePublic, m_registered[kDevice]);
    const size_t calls = m_kms->Calls().size();
    EXPECT_EQ(0, regist35114ObjCert(kDevice, 2, signCert, signLen, encCert, encLen));
    EXPECT_EQ(calls, m_kms->Calls().size()) << "type 2 registers nothing";

    // The device's Sign1 over Random2 + Random1 + ServerID.
    GB35114_HEADER header;
    header.strRandom1 = random1;
    header.strRandom2 = "device-random-2";
    header.strDeviceID = kDevice;
    header.strServerID = kPlatform;
    header.strSign1 = Sign(m_devicePrivate, header.strRandom2 + header.strRandom1 + header.strServerID);
    EXPECT_EQ(0, getVerifyDataRes(header, signCert, signLen));
    GB35114_HEADER tampered = header;
    tampered.strServerID = "34020000002000000009";
    EXPECT_EQ(1, getVerifyDataRes(tampered, signCert, signLen)) << "signed for another server";
    tampered = header;
    tampered.strSign1 = "";
    EXPECT_EQ(1, getVerifyDataRes(tampered, signCert, signLen)) << "no Sign1";
    tampered.strSign1 = "!!not base64!!";
    EXPECT_EQ(1, getVerifyDataRes(tampered, signCert, signLen));

    std::string vkek;
    int vkekLen = 0;
    ASSERT_EQ(0, getVKEK(kDevice, "20261218", vkek, vkekLen));
    EXPECT_EQ("VKEK(" + std::string(kDevice) + "/20261218)", vkek);
    EXPECT_EQ(static_cast<int>(vkek.size()), vkekLen);
    std::string again = "unchanged";
    EXPECT_EQ(1, getVKEK(kDevice, "20261218", again, vkekLen)) << "the key version exists";
    EXPECT_EQ("unchanged", again);
    std::string platformVkek;
    ASSERT_EQ(0, queryVKEK(kDevice, "20261218", kPlatform, platformVkek, vkekLen));
    EXPECT_EQ(vkek + "@" + kPlatform, platformVkek);
    EXPECT_EQ(1, queryVKEK(kDevice, "19700101", kPlatform, platformVkek, vkekLen));

    // Sign2 over Random1 + Random2 + DeviceID + VKEK, checked with the platform's key.
    std::string sign2;
    ASSERT_EQ(0, getSign2DataRes(header, vkek, sign2));
    EXPECT_EQ(0, SipGb35114Signer::Verify(m_platformPublic, "SM3",
                                          header.strRandom1 + header.strRandom2 + header.strDeviceID + vkek, sign2));

    std::string resealed;
    int resealedLen = 0;
    ASSERT_EQ(0, transSvsEncryptVKEK("sm2001", 1, "cipher", 6, "cert", 4, resealed, resealedLen));
    EXPECT_EQ("T[cipher]1", resealed);
}

TEST_F(Gb35114Servers, UnreachableUnconfiguredAndGarbledServersFail) {
    std::string text = "unchanged";
    int len = 0;
    {
        TestServer garbled([](const Fields&) { return std::string("12:not-a-netstring"); });
        Configure(m_ca->Port(), m_kms->Port(), garbled.Port());
        EXPECT_EQ(1, getCapabilityAlgorithm(text)) << "an unreadable answer";
    }
    TestServer tooLong([](const Fields&) { return Netstrings({"0", std::string(300, 'v')}); });
    Configure(m_ca->Port(), tooLong.Port(), m_svs->Port());
    EXPECT_EQ(1, getVKEK(kDevice, "1", text, len)) << "a VKEK longer than its field";
    Configure(m_ca->Port(), m_kms->Port(), 1);
    EXPECT_EQ(1, getRandom1(text)) << "nothing listens on port 1";
    clearConnectionInfo();
    EXPECT_EQ(1, getCapabilityAlgorithm(text)) << "no server settings";
    EXPECT_EQ(1, get35114Cert(kDevice, text, len, text, len));
    EXPECT_EQ("unchanged", text);
}
