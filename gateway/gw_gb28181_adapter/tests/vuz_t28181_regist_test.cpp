// REGISTER and keep-alive handling with a device played over raw UDP: SHA-256
// digest with qop, expiry 0, refused codes, and a keep-alive from another
// host that must not move the device's address.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <ace/Guard_T.h>

#include "KepSecurity.h"
#include "SipTestPeer.h"
#include "kep_process_test_util.h"
#include "t28181_test_fixture.h"
#include "vuz_t28181_dev_tables.h"

namespace {

std::string Register(const kep::test::SipTestPeer& peer, const std::string& from, int cseq, long expires,
                     const std::string& auth) {
    const std::string addr = peer.ip() + ":" + std::to_string(peer.port());
    return "REGISTER sip:34020000002000000001@3402000000 SIP/2.0\r\n"
           "Via: SIP/2.0/UDP " +
           addr + ";rport;branch=z9hG4bKr" + std::to_string(cseq) + "x" + std::to_string(expires) +
           "\r\nFrom: <sip:" + from + "@3402000000>;tag=r1\r\nTo: <sip:" + from +
           "@3402000000>\r\n"
           "Call-ID: reg-" +
           from + "\r\nCSeq: " + std::to_string(cseq) +
           " REGISTER\r\n"
           "Contact: <sip:" +
           from + "@" + addr + ">\r\nMax-Forwards: 70\r\nExpires: " + std::to_string(expires) + "\r\n" + auth +
           "Content-Length: 0\r\n\r\n";
}

std::string Keepalive(const kep::test::SipTestPeer& peer, const std::string& from, const std::string& deviceId, int n) {
    const std::string body = "<?xml version=\"1.0\"?>\r\n<Notify>\r\n<CmdType>Keepalive</CmdType>\r\n<SN>" +
                             std::to_string(n) + "</SN>\r\n<DeviceID>" + deviceId +
                             "</DeviceID>\r\n<Status>OK</Status>\r\n</Notify>\r\n";
    return "MESSAGE sip:34020000002000000001@3402000000 SIP/2.0\r\n"
           "Via: SIP/2.0/UDP " +
           peer.ip() + ":" + std::to_string(peer.port()) + ";rport;branch=z9hG4bKk" + std::to_string(n) +
           "\r\nFrom: <sip:" + from +
           "@3402000000>;tag=k1\r\n"
           "To: <sip:34020000002000000001@3402000000>\r\nCall-ID: ka-" +
           std::to_string(n) + "\r\nCSeq: " + std::to_string(n) +
           " MESSAGE\r\nContent-Type: Application/MANSCDP+xml\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Param(const std::string& text, const std::string& name) {
    size_t b = text.find(name + "=\"");
    if (b == std::string::npos) return std::string();
    b += name.size() + 2;
    return text.substr(b, text.find('"', b) - b);
}

bool ProtocolTypeFiled(const std::string& code) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(g_Dev_SipProTypeMutex);
    return g_Dev_SipProTypeMap.count(code) != 0;
}

int Status(const std::string& answer) { return answer.size() > 12 ? std::stoi(answer.substr(8, 3)) : 0; }

// The Authorization header for the nonce of a 401, with the given algorithm.
std::string Authorization(const std::string& challenge, const char* algorithm, const char* password,
                          int digestSha = -1) {
    const std::string nonce = Param(challenge, "nonce");
    const std::string uri = "sip:34020000002000000001@3402000000";
    const bool sha = digestSha < 0 ? std::string(algorithm) == "SHA-256" : digestSha == 1;
    char ha1[65] = {0};
    char response[65] = {0};
    if (sha) {
        KEP_Security_Http_SHA256_DigestCalcHA1("", T28181AdapterTest::kDevice, "3402000000", password, nonce.c_str(),
                                               "cn1", ha1);
        KEP_Security_Http_SHA256_DigestCalcResponse(ha1, nonce.c_str(), "00000001", "cn1", "auth", "REGISTER",
                                                    uri.c_str(), "", response);
    } else {
        KEP_Security_Http_MD5_DigestCalcHA1("", T28181AdapterTest::kDevice, "3402000000", password, nonce.c_str(),
                                            "cn1", ha1);
        KEP_Security_Http_MD5_DigestCalcResponse(ha1, nonce.c_str(), "00000001", "cn1", "auth", "REGISTER", uri.c_str(),
                                                 "", response);
    }
    return "Authorization: Digest username=\"" + std::string(T28181AdapterTest::kDevice) +
           "\", realm=\"3402000000\", nonce=\"" + nonce + "\", uri=\"" + uri + "\", response=\"" + response +
           "\", algorithm=" + algorithm + ", qop=auth, nc=00000001, cnonce=\"cn1\"\r\n";
}

class RegistTest : public T28181AdapterTest {
protected:
    // Challenge, then the authenticated REGISTER; the final answer's status.
    // digestSha: -1 the digest the algorithm names, 0 MD5, 1 SHA-256.
    int RegisterWith(const kep::test::SipTestPeer& peer, const char* algorithm, const char* password, long expires,
                     int cseq, int digestSha = -1) {
        peer.Send(Register(peer, kDevice, cseq, expires, ""), m_port);
        const std::string challenge = peer.RecvAnswer();
        if (Status(challenge) != 401) return Status(challenge);
        peer.Send(Register(peer, kDevice, cseq + 1, expires, Authorization(challenge, algorithm, password, digestSha)),
                  m_port);
        return Status(peer.RecvAnswer());
    }
};

}  // namespace

TEST_F(RegistTest, DigestAlgorithmsAndExpiryZero) {
    kep::test::SipTestPeer peer;
    struct Case {
        const char* name;
        const char* algorithm;
        const char* password;
        int status;
    };
    const Case cases[] = {{"SHA-256 right", "SHA-256", kPassword, 200},
                          {"MD5 right", "MD5", kPassword, 200},
                          {"SHA-256 wrong", "SHA-256", "nope", 403},
                          {"MD5 wrong", "MD5", "nope", 403}};
    int cseq = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, RegisterWith(peer, c.algorithm, c.password, 3600, cseq)) << c.name;
        cseq += 2;
    }
    EXPECT_EQ(2, m_dev->GetRegFailCount()) << "the two refusals count";
    EXPECT_TRUE(m_dev->GetNeedSendDeviceInfo());
    EXPECT_EQ(peer.port(), m_dev->GetPort());

    EXPECT_TRUE(ProtocolTypeFiled(kDevice)) << "a registration files the protocol type";
    m_dev->SetLoginStatus(true);
    EXPECT_EQ(200, RegisterWith(peer, "MD5", kPassword, 0, cseq));
    EXPECT_TRUE(kep::test::Eventually([] { return !ProtocolTypeFiled(kDevice); }, 5))
        << "the end of the registration removes it";
    EXPECT_TRUE(kep::test::Eventually([&] { return !m_dev->GetLoginStatus(); }, 5)) << "expiry 0 logs it out";
    EXPECT_EQ(0, m_dev->GetRegFailCount()) << "a success clears the failures";
}

TEST_F(RegistTest, KeepAliveFromAnotherHostDoesNotMoveTheDevice) {
    kep::test::SipTestPeer device("127.0.0.1");
    ASSERT_EQ(200, RegisterWith(device, "MD5", kPassword, 3600, 1));
    ASSERT_EQ("127.0.0.1", m_dev->GetIP());

    device.Send(Keepalive(device, kDevice, kDevice, 1), m_port);
    EXPECT_EQ(200, Status(device.RecvAnswer())) << "accepted while the device information is pending";

    kep::test::SipTestPeer other("127.0.0.2");
    other.Send(Keepalive(other, kDevice, kDevice, 2), m_port);
    EXPECT_EQ(200, Status(other.RecvAnswer()));
    EXPECT_EQ("127.0.0.1", m_dev->GetIP()) << "only an authenticated REGISTER moves the address";
    EXPECT_EQ(device.port(), m_dev->GetPort());

    // A keep-alive naming a code the gateway never added.
    device.Send(Keepalive(device, kDevice, "34020000001320000999", 3), m_port);
    EXPECT_EQ(403, Status(device.RecvAnswer()));
}

TEST_F(RegistTest, UnknownCodesAndDuplicateDevices) {
    kep::test::SipTestPeer peer;
    const std::string stranger = "34020000001320000777";
    peer.Send(Register(peer, stranger, 1, 3600, ""), m_port);
    const std::string challenge = peer.RecvAnswer();
    ASSERT_EQ(401, Status(challenge));
    peer.Send(Register(peer, stranger, 2, 3600, Authorization(challenge, "MD5", kPassword)), m_port);
    EXPECT_EQ(403, Status(peer.RecvAnswer())) << "a code the gateway did not add is refused";

    MainDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.szConnectID, kDevice);
    CAdapterDevBase* dev = nullptr;
    EXPECT_EQ(1, m_sdk->CreateDevice(info, dev)) << "a connect ID is filed once";
    CT28181Dev* filed = nullptr;
    ASSERT_EQ(0, m_sdk->GetDevInfo(kDevice, filed));
    EXPECT_EQ(m_dev, filed);
    EXPECT_EQ("MAINDEV001", m_sdk->getDevIdByConnectId(kDevice));
}

TEST_F(RegistTest, UnansweredDeviceInfoQueriesFallBackToDefaultAbilities) {
    kep::test::SipTestPeer peer;
    ASSERT_EQ(200, RegisterWith(peer, "MD5", kPassword, 3600, 1));
    ASSERT_TRUE(kep::test::Eventually([&] { return m_dev->GetNeedSendDeviceInfo(); }, 5)) << "set after the 200";
    for (int query = 0; query < 2; ++query) {
        EXPECT_EQ(189108062, m_dev->Init()) << "not logged in yet";
        const std::string sent = peer.Recv();
        EXPECT_NE(std::string::npos, sent.find("<CmdType>DeviceInfo</CmdType>")) << sent;
    }
    // After two unanswered queries the defaults log it in; without a catalog
    // the first check gives 1 and the next 0.
    EXPECT_EQ(1, m_dev->Init());
    EXPECT_TRUE(m_dev->GetLoginStatus());
    bool catalogQuery = false, thirdQuery = false;
    for (std::string sent = peer.Recv(); !sent.empty(); sent = peer.Recv(300)) {
        catalogQuery |= sent.find("<CmdType>Catalog</CmdType>") != std::string::npos;
        thirdQuery |= sent.find("<CmdType>DeviceInfo</CmdType>") != std::string::npos;
    }
    EXPECT_TRUE(catalogQuery) << "the defaults ask for the catalog";
    EXPECT_TRUE(thirdQuery) << "a third DeviceInfo query still goes out";
    EXPECT_EQ(0, m_dev->Init());
    VUZ_DEVICE_ABILITY_INFO ability;
    ASSERT_EQ(0, m_dev->GetDeviceAbility(ability));
    EXPECT_EQ(1, ability.VideoInputChannelNum);
    EXPECT_EQ(1, ability.AudioInputChannelNum);
    EXPECT_EQ(-1, ability.IsSupportCache);
}

TEST_F(RegistTest, StrangerWithWrongPasswordsLocksOnlyItsOwnAddress) {
    kep::test::SipTestPeer stranger("127.0.0.2");
    kep::test::SipTestPeer device;
    int cseq = 1;
    for (int i = 0; i < 3; ++i, cseq += 2) {
        EXPECT_EQ(403, RegisterWith(stranger, "MD5", "guess", 3600, cseq)) << i;
    }
    ASSERT_TRUE(kep::test::Eventually([&] { return m_dev->CheckLockState("127.0.0.2"); }, 5));
    EXPECT_NE(200, RegisterWith(stranger, "MD5", kPassword, 3600, cseq)) << "locked, even with the right password";
    cseq += 2;
    EXPECT_EQ(200, RegisterWith(device, "MD5", kPassword, 3600, cseq)) << "the real device is not locked out";
    EXPECT_EQ(device.port(), m_dev->GetPort());
}

TEST_F(RegistTest, ChangedRegistrationPasswordIsTheOneChecked) {
    kep::test::SipTestPeer peer;
    PU_MOD_PASSWORD_STRU change;
    std::memset(&change, 0, sizeof(change));
    std::strcpy(change.chDevRegPWD, "n3w-secret");
    ASSERT_EQ(0, m_dev->ModPassWord(change));
    EXPECT_EQ(403, RegisterWith(peer, "MD5", kPassword, 3600, 1)) << "the old password no longer passes";
    EXPECT_EQ(200, RegisterWith(peer, "SHA-256", "n3w-secret", 3600, 3));
}

TEST_F(RegistTest, OnlyTheFourSha256SpellingsSelectSha256) {
    kep::test::SipTestPeer peer;
    struct Case {
        const char* algorithm;
        int digestSha;  // what the device computed
        int status;
    };
    // Any other text falls back to MD5 (devices rely on it).
    const Case cases[] = {{"sha256", 1, 200},  {"SHA256", 1, 200},  {"sha-256", 1, 200},
                          {"Sha-256", 1, 403}, {"Sha-256", 0, 200}, {"MD5", 0, 200}};
    int cseq = 1;
    for (const Case& c : cases) {
        EXPECT_EQ(c.status, RegisterWith(peer, c.algorithm, kPassword, 3600, cseq, c.digestSha))
            << c.algorithm << " " << c.digestSha;
        cseq += 2;
    }
}
