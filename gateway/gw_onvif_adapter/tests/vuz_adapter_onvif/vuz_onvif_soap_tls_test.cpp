// Log-on over HTTPS: the device's certificate is checked against the trust
// anchor the gateway configuration names.
#include "KepErrorCode.h"
#include "VuzConfigMgr.h"
#include "onvif_session_fixture.h"

namespace {

// Runs openssl with the arguments; true when it exits with 0.
bool OpenSsl(const std::vector<std::string>& args) {
    kep::test::ChildProcess child("/usr/bin/openssl", args);
    return child.Wait(60) == 0;
}

// A CA (ca.pem, ca.key) and a server key and certificate for 127.0.0.1
// signed by it, in one PEM file (server.pem) as the simulator reads it.
bool MakeCa(const kep::test::TempDir& dir, const std::string& name) {
    std::string ca = dir.file(name);
    return OpenSsl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca + ".key", "-out", ca + ".pem",
                    "-days", "2", "-subj", "/CN=" + name});
}

bool MakeServer(const kep::test::TempDir& dir, const std::string& caName) {
    std::string ca = dir.file(caName);
    kep::test::writeFile(dir.file("san.ext"), "subjectAltName=IP:127.0.0.1\n");
    if (!OpenSsl({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", dir.file("server.key"), "-out",
                  dir.file("server.csr"), "-subj", "/CN=127.0.0.1"}) ||
        !OpenSsl({"x509", "-req", "-in", dir.file("server.csr"), "-CA", ca + ".pem", "-CAkey", ca + ".key",
                  "-CAcreateserial", "-out", dir.file("server.crt"), "-days", "2", "-extfile", dir.file("san.ext")})) {
        return false;
    }
    kep::test::writeFile(dir.file("server.pem"),
                         kep::test::readFile(dir.file("server.key")) + kep::test::readFile(dir.file("server.crt")));
    return true;
}

class OnvifTlsTest : public OnvifSessionTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(MakeCa(m_dir, "good_ca"));
        ASSERT_TRUE(MakeCa(m_dir, "other_ca"));
        ASSERT_TRUE(MakeServer(m_dir, "good_ca"));
    }
    int LogOnTls(const std::string& trustedCa) {
        VuzConfigMgr()->SetConfValue("ONVIF_TLS_CA_FILE", m_dir.file(trustedCa));
        m_sim = std::make_unique<onvif_test::SimProcess>(R"({"auth":"digest","tls_keyfile":")" +
                                                         m_dir.file("server.pem") + R"("})");
        m_dev = std::make_unique<onvif_test::TestOnvifDev>("127.0.0.1", static_cast<uint16_t>(m_sim->Port()));
        m_soap = std::make_unique<COnvifSoap>();
        std::string stored = m_passwords.Store("admin");
        std::string url = "https://127.0.0.1:" + std::to_string(m_sim->Port()) + "/onvif/device_service";
        return m_soap->Init(url.c_str(), "127.0.0.1", static_cast<uint16_t>(m_sim->Port()), "admin", stored.c_str(),
                            true, m_dev.get());
    }
    kep::test::TempDir m_dir{"onvif-tls"};
};

}  // namespace

TEST_F(OnvifTlsTest, DeviceCertificateFromTheTrustedCaIsAccepted) {
    ASSERT_EQ(0, LogOnTls("good_ca.pem"));
    EXPECT_EQ(enAuthType_Http_Digest, m_soap->GetAuthorizeType());
    _OnvifCapabilities caps;
    m_soap->GetCapabilities(caps);
    EXPECT_EQ(0, std::string(caps.Media.XAddr).rfind("https://127.0.0.1:", 0)) << caps.Media.XAddr;
    _OnvifDeviceInfo info;
    EXPECT_EQ(0, m_soap->GetDeviceInformation(info));
}

TEST_F(OnvifTlsTest, CertificateFromAnotherCaIsRefused) {
    EXPECT_NE(0, LogOnTls("other_ca.pem"));
    _OnvifDeviceInfo info;
    EXPECT_NE(0, m_soap->GetDeviceInformation(info));
}
