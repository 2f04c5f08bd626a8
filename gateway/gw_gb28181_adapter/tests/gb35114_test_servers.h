// Small CA, KMS and SVS servers on loopback TCP for GB 35114 tests: each
// connection is one request in the mediator's wire form (netstrings) and one
// answer. Certificates are public-key PEM texts; signatures are SM2 with SM3.
// Gb35114Servers starts the three and hands their addresses to the crypto
// module's settings; GB35114_SERVER_ID is the platform code below.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base64.h"
#include "SipStack/SipGb35114Signer.h"
#include "gb35114_module.h"
#include "kep_test_util.h"

namespace gb35114test {

using KepVesk::SipStack::SipGb35114Signer;

typedef std::vector<std::string> Fields;

inline std::string Netstrings(const Fields& fields) {
    std::string out;
    for (const std::string& f : fields) out += std::to_string(f.size()) + ":" + f + ",";
    return out;
}

inline Fields ParseNetstrings(const std::string& text) {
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

inline void KeyPair(std::string& privatePem, std::string& publicPem) {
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

inline std::string FromBase64(const std::string& text) {
    std::vector<unsigned char> out(
        static_cast<size_t>(VESK::CBase64::GetDecodeBinarySize(static_cast<int>(text.size()))) + 1);
    int n = static_cast<int>(out.size());
    if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()),
                                     out.data(), n)) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

inline std::string ToBase64(const std::string& bytes) {
    std::vector<unsigned char> out(
        static_cast<size_t>(VESK::CBase64::GetEncodeBinarySize(static_cast<int>(bytes.size()))) + 1);
    int n = static_cast<int>(out.size());
    VESK::CBase64::EncodeBinary(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()),
                                out.data(), n);
    return std::string(reinterpret_cast<const char*>(out.data()), static_cast<size_t>(n));
}

constexpr char kDevice[] = "34020000001320000001";
constexpr char kPlatform[] = "34020000002000000001";

// CA, KMS and SVS of a test: certificates are public-key PEM texts.
class Gb35114Servers {
public:
    void Start() {
        KeyPair(m_devicePrivate, m_devicePublic);
        KeyPair(m_platformPrivate, m_platformPublic);
        m_ca.reset(new TestServer([this](const Fields& r) {
            if (r.size() == 2 && r[0] == "caQueryCert" && r[1] == kDevice) {
                return Netstrings({"0", m_devicePublic, m_devicePublic});
            }
            if (r.size() == 2 && r[0] == "caQueryCert" && r[1] == kPlatform && m_platformCertKnown) {
                return Netstrings({"0", m_platformPublic, m_platformPublic});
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
    ~Gb35114Servers() { clearConnectionInfo(); }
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
    bool m_platformCertKnown = true;
    std::string m_capability = "A:SM1,SM4;H:SM3;S:SM2;SI:SM2_SM3";
    std::mutex m_kmsMutex;
    std::map<std::string, std::string> m_registered, m_vkeks;
    std::unique_ptr<TestServer> m_ca, m_kms, m_svs;
};

}  // namespace gb35114test
