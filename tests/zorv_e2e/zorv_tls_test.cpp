// The pair's link inside TLS: certificates made with the openssl command
// line, the client's check of the server certificate, and real TLS peers
// (openssl s_client) against the serving process.
#include "pair_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace {

const char* const kPassPhrase = "tls-pass-phrase-4711";

struct Pki {
    std::string caCert;
    std::string otherCaCert;  // a CA that signed nothing of the server's
    std::string serverKey;    // encrypted with kPassPhrase
    std::string serverCert;
};

bool Openssl(const std::vector<std::string>& args, std::string& log) {
    std::vector<std::string> argv{"openssl"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::string output;
    const int status = kep::test::runCommand(argv, &output);
    if (status != 0) {
        log += "openssl " + args[0] + " failed: " + output + "\n";
    }
    return status == 0;
}

bool MakePki(const std::string& dir, Pki& pki, std::string& log) {
    const std::string pass = dir + "/pass.txt";
    kep::test::writeFile(pass, std::string(kPassPhrase) + "\n");
    kep::test::writeFile(dir + "/server.ext",
                         "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n"
                         "keyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n");
    pki.caCert = dir + "/ca.pem";
    pki.otherCaCert = dir + "/other-ca.pem";
    pki.serverKey = dir + "/server.key";
    pki.serverCert = dir + "/server.pem";
    return Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/ca.key", "-out", pki.caCert,
                    "-days", "2", "-subj", "/CN=e2e test CA"},
                   log) &&
           Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", dir + "/other-ca.key", "-out",
                    pki.otherCaCert, "-days", "2", "-subj", "/CN=e2e test CA"},
                   log) &&
           Openssl({"genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-aes-256-cbc", "-pass",
                    "file:" + pass, "-out", pki.serverKey},
                   log) &&
           Openssl({"req", "-new", "-key", pki.serverKey, "-passin", "file:" + pass, "-subj", "/CN=127.0.0.1", "-out",
                    dir + "/server.csr"},
                   log) &&
           Openssl({"x509", "-req", "-in", dir + "/server.csr", "-CA", pki.caCert, "-CAkey", dir + "/ca.key",
                    "-set_serial", "4711", "-days", "2", "-extfile", dir + "/server.ext", "-out", pki.serverCert},
                   log);
}

class TlsPairTest : public PairTest {
protected:
    static void SetUpTestSuite() {
        PairTest::SetUpTestSuite();
        s_dir.reset(new kep::test::TempDir("zorv-e2e-pki"));
        s_pki.reset(new Pki());
        if (!MakePki(s_dir->path(), *s_pki, s_error)) {
            s_pki.reset();
        }
    }
    static void TearDownTestSuite() {
        s_pki.reset();
        s_dir.reset();
    }

    void SetUp() override { ASSERT_TRUE(s_pki != nullptr) << s_error; }

    // b serves inside TLS from the files of its bin folder; a's client
    // element speaks TLS and checks b's certificate against `clientCa`.
    void EnableTls(const std::string& clientCa) {
        kep::test::writeFile(m_b.Path("bin/cacer_kep.cer"),
                             kep::test::readFile(s_pki->serverCert) + kep::test::readFile(s_pki->caCert));
        kep::test::writeFile(m_b.Path("bin/PrivateKey_kep.pem"), kep::test::readFile(s_pki->serverKey));
        const std::string stored = m_b.StoreKey("BP_SslKey", kPassPhrase);
        ASSERT_FALSE(stored.empty());
        ASSERT_TRUE(
            m_b.Edit("net.xml", "<PriPemFileKey></PriPemFileKey>", "<PriPemFileKey>" + stored + "</PriPemFileKey>"));
        for (UnitHome* home : {&m_a, &m_b}) {
            ASSERT_TRUE(
                home->Edit("net.xml", "<SecuritySocket>0</SecuritySocket>", "<SecuritySocket>1</SecuritySocket>"));
        }
        kep::test::writeFile(m_a.Path("config/keproot.pem"), kep::test::readFile(clientCa));
    }

    RelayResult Echo(const std::string& text) {
        ZorvPeer control;
        Control(control);
        return Relay(control, kPeerElementType, kServerLinkId, kEchoReq, text);
    }

    static std::unique_ptr<kep::test::TempDir> s_dir;
    static std::unique_ptr<Pki> s_pki;
    static std::string s_error;
};

std::unique_ptr<kep::test::TempDir> TlsPairTest::s_dir;
std::unique_ptr<Pki> TlsPairTest::s_pki;
std::string TlsPairTest::s_error;

TEST_F(TlsPairTest, LinkRunsInsideTlsAndCarriesRequests) {
    ASSERT_NO_FATAL_FAILURE(SetKeys());
    ASSERT_NO_FATAL_FAILURE(EnableTls(s_pki->caCert));
    ASSERT_NO_FATAL_FAILURE(StartB());
    ASSERT_NO_FATAL_FAILURE(StartA());
    ASSERT_TRUE(WaitLinked()) << m_a.Logs() << m_b.Logs();
    EXPECT_GE(m_a.LogCount("Client verify Server certificate success"), 1u);
    EXPECT_GE(m_b.LogCount("CreateServerSSL successful"), 1u);
    const RelayResult r = Echo("inside tls");
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(0u, r.rspCode);
    EXPECT_EQ(HexOf(XmlItem("inside tls")), r.bodyHex);
}

TEST_F(TlsPairTest, ClientRefusesAServerCertificateItsCaDidNotSign) {
    ASSERT_NO_FATAL_FAILURE(SetKeys());
    ASSERT_NO_FATAL_FAILURE(EnableTls(s_pki->otherCaCert));
    ASSERT_NO_FATAL_FAILURE(StartB());
    ASSERT_NO_FATAL_FAILURE(StartA());
    EXPECT_TRUE(WaitUntil([&] { return m_a.LogCount("Client verify Server certificate fail") >= 2; }, kStartSeconds))
        << m_a.Logs();
    EXPECT_EQ(0u, m_a.LogCount(kClientLoggedOn));
    EXPECT_EQ(0u, m_b.LogCount("peer LinkId = SCU#0001."));
}

struct TlsPeerCase {
    const char* label;
    std::vector<std::string> options;
    bool accepted;
};

TEST_F(TlsPairTest, ServerTakesTls12OnlyAndServesOnAfterRefusals) {
    ASSERT_NO_FATAL_FAILURE(SetKeys());
    ASSERT_NO_FATAL_FAILURE(EnableTls(s_pki->caCert));
    ASSERT_NO_FATAL_FAILURE(StartB());

    const std::string connect = "127.0.0.1:" + std::to_string(m_portB);
    const TlsPeerCase cases[] = {
        {"tls1_2", {"-tls1_2"}, true},
        // The client must offer TLS 1.1 at all: lower its own security level.
        {"tls1_1", {"-tls1_1", "-cipher", "DEFAULT:@SECLEVEL=0"}, false},
        {"tls1_3", {"-tls1_3"}, false},
    };
    for (const TlsPeerCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> argv{
            "openssl",    "s_client", "-connect", connect, "-CAfile", s_pki->caCert, "-verify_return_error",
            "-verify_ip", "127.0.0.1"};
        argv.insert(argv.end(), c.options.begin(), c.options.end());
        std::string output;
        const int status = kep::test::runCommand(argv, &output);
        EXPECT_EQ(std::string::npos, output.find("no protocols available")) << output;
        if (c.accepted) {
            EXPECT_EQ(0, status) << output;
            EXPECT_NE(std::string::npos, output.find("Protocol  : TLSv1.2")) << output;
            EXPECT_NE(std::string::npos, output.find("Verify return code: 0 (ok)")) << output;
        } else {
            EXPECT_NE(0, status) << output;
            EXPECT_NE(std::string::npos, output.find("alert protocol version")) << output;
        }
    }
    {
        // A plain peer on the TLS listener is dropped.
        ZorvPeer plain;
        ASSERT_TRUE(plain.Connect(m_portB));
        EXPECT_FALSE(plain.LogOn("SCU#plain", kLinkKey, 10).answered);
        EXPECT_TRUE(plain.WaitClosed(10));
    }
    // The framework's own TLS client still links up and is served.
    ASSERT_NO_FATAL_FAILURE(StartA());
    ASSERT_TRUE(WaitLinked()) << m_a.Logs() << m_b.Logs();
    EXPECT_EQ(0u, Echo("after the refusals").rspCode);
}

}  // namespace
}  // namespace e2e
