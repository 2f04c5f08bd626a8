// GB 35114 security operations of a REGISTER exchange: capability texts and
// their negotiation, the Random1 freshness, and certificates, VKEKs, Sign1
// and Sign2 through small CA, KMS and SVS servers on loopback TCP (SM2 keys,
// SM3 digests) that speak the mediator's wire form.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BPOSTime.h"
#include "Base64.h"
#include "SipStack/SipGb35114Signer.h"
#include "gb35114_module.h"
#include "kep_test_util.h"
#include "vuz_t28181_gb35114.h"

using KepVesk::SipStack::SipGb35114Signer;

namespace {

typedef std::vector<std::string> Fields;

std::string Netstrings(const Fields& fields) {
    std::string out;
    for (const std::string& f : fields) out += std::to_string(f.size()) + ":" + f + ",";
    return out;
}

Fields ParseNetstrings(const std::string& text) {
    Fields out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t colon = text.find(':', at);
        if (colon == std::string::npos) break;
        const size_t n = std::stoul(text.substr(at, colon - at));
        out.push_back(text.substr(colon + 1, n));
        at = colon + 2 + n;
    }
    return out;
}

// One server on a loopback port the system picks: each connection is one
// request (netstrings until the client stops sending) and one answer.
class TestServer {
public:
    typedef std::function<std::string(const Fields&)> Handler;  // the answer's bytes

    explicit TestServer(Handler handler) : m_handler(handler) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(a);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        ::listen(m_fd, 8);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~TestServer() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    int Port() const { return m_port; }
    std::vector<std::string> Calls() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    void Serve() {
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) != 1) continue;
            const int c = ::accept(m_fd, nullptr, nullptr);
            if (c < 0) continue;
            std::string in;
            char buf[4096];
            for (ssize_t n; (n = ::recv(c, buf, sizeof(buf), 0)) > 0;) in.append(buf, static_cast<size_t>(n));
            const Fields request = ParseNetstrings(in);
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_calls.push_back(request.empty() ? std::string() : request[0]);
            }
            const std::string answer = m_handler(request);
            ::send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
            ::close(c);
        }
    }
    Handler m_handler;
    int m_fd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

void KeyPair(std::string& privatePem, std::string& publicPem) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2");
    ASSERT_NE(nullptr, key);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    privatePem.assign(data, static_cast<size_t>(n));
    BIO_free(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    n = BIO_get_mem_data(bio, &data);
    publicPem.assign(data, static_cast<size_t>(n));
    BIO_free(bio);
    EVP_PKEY_free(key);
}

std::string FromBase64(const std::string& text) {
    std::vector<unsigned char> out(
        static_cast<size_t>(VESK::CBase64::GetDecodeBinarySize(static_cast<int>(text.size()))) + 1);
    int n = static_cast<int>(out.size());
    if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                                     out.data(), n)) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

std::string ToBase64(const std::string& bytes) {
    std::vector<unsigned char> out(
        static_cast<size_t>(VESK::CBase64::GetEncodeBinarySize(static_cast<int>(bytes.size()))) + 1);
    int n = static_cast<int>(out.size());
    VESK::CBase64::EncodeBinary(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                out.data(), n);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

const char kDevice[] = "34020000001320000001";
const char kPlatform[] = "34020000002000000001";

// CA, KMS and SVS of a test: certificates are public-key PEM texts.
class Gb35114Servers : public ::testing::Test {
protected:
    void SetUp() override {
        KeyPair(m_devicePrivate, m_devicePublic);
        KeyPair(m_platformPrivate, m_platformPublic);
        m_ca.reset(new TestServer([this](const Fields& r) {
            if (r.size() == 2 && r[0] == "caQueryCert" && r[1] == kDevice) {
                return Netstrings({"0", m_devicePublic, m_devicePublic});
            }
            return Netstrings({"2001"});
        }));
        m_kms.reset(new TestServer([this](const Fields& r) {
            std::lock_guard<std::mutex> lock(m_kmsMutex);
            if (r[0] == "kmsRegistDev" && r.size() == 4) {
                m_registered[r[1]] = r[2];
                return Netstrings({"0"});
            }
            if (r[0] == "kmsGenVKEK" && r.size() == 3) {
                const std::string key = r[1] + "/" + r[2];
                if (m_vkeks.count(key) != 0) return Netstrings({"10021006"});
                m_vkeks[key] = "VKEK(" + key + ")";
                return Netstrings({"0", m_vkeks[key]});
            }
            if (r[0] == "kmsQueryVKEK" && r.size() == 4 && m_vkeks.count(r[1] + "/" + r[2]) != 0) {
                return Netstrings({"0", m_vkeks[r[1] + "/" + r[2]] + "@" + r[3]});
            }
            return Netstrings({"10021007"});
        }));
        m_svs.reset(new TestServer([this](const Fields& r) {
            if (r[0] == "svsGetCapability") return Netstrings({"0", m_capability});
            if (r[0] == "svsGenRandom") return Netstrings({"0", std::string(std::stoul(r[1]), 'r')});
            if (r[0] == "svsSignData" && r.size() == 3) {
                std::string b64;
                if (SipGb35114Signer::Sign(m_platformPrivate, "SM3", r[2], b64) != 0) return Netstrings({"3001"});
                return Netstrings({"0", FromBase64(b64)});
            }
            if (r[0] == "svsVerifyData" && r.size() == 4) {
                return Netstrings({SipGb35114Signer::Verify(r[1], "SM3", r[2], ToBase64(r[3])) == 0 ? "0" : "3004"});
            }
            if (r[0] == "svsTransEncryptVKEK" && r.size() == 5) return Netstrings({"0", "T[" + r[3] + "]" + r[2]});
            return std::string("garbage");
        }));
        Configure(m_ca->Port(), m_kms->Port(), m_svs->Port());
    }
    void TearDown() override { clearConnectionInfo(); }
    void Configure(int ca, int kms, int svs) {
        const std::string xml = "<Content><CaIp>127.0.0.1</CaIp><CaPort>" + std::to_string(ca) +
                                "</CaPort><KmsIp>127.0.0.1</KmsIp><KmsPort>" + std::to_string(kms) +
                                "</KmsPort><SvsIp>127.0.0.1</SvsIp><SvsPort>" + std::to_string(svs) +
                                "</SvsPort></Content>";
        ASSERT_EQ(0, setConnectionInfo(m_dir.path().c_str(), xml.c_str()));
    }
    std::string Sign(const std::string& privatePem, const std::string& data) {
        std::string b64;
        EXPECT_EQ(0, SipGb35114Signer::Sign(privatePem, "SM3", data, b64));
        return b64;
    }

    kep::test::TempDir m_dir{"gb35114"};
    std::string m_devicePrivate, m_devicePublic, m_platformPrivate, m_platformPublic;
    std::string m_capability = "A:SM1,SM4;H:SM3;S:SM2;SI:SM2_SM3";
    std::mutex m_kmsMutex;
    std::map<std::string, std::string> m_registered, m_vkeks;
    std::unique_ptr<TestServer> m_ca, m_kms, m_svs;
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
