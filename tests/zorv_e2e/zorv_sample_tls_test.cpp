// The pair exactly as scripts/run.sh lays it out from the sample
// configuration: its link runs inside TLS with the server certificate
// checked against the installed CA, and a client holding another CA refuses
// the server.
#include "e2e_support.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace {

namespace fs = std::filesystem;

const int kSeconds = 30;
const char* const kClientVerified = "Client verify Server certificate success";
const char* const kClientRefused = "Client verify Server certificate fail";
const char* const kServerTls = "CreateServerSSL successful";
const char* const kClientLoggedOn = "peer linkID=VUZ#0001";
const char* const kServerLoggedOn = "peer LinkId = SCU#0001.";

class SampleTlsPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_run = m_dir.file("run");
        m_portB = kep::test::freeTcpPort();
        m_portA = kep::test::freeTcpPort();
        std::string output;
        const int status = e2e::Run({"bash", E2E_RUN_SCRIPT, "--layout-only", "--build-dir", E2E_BUILD_DIR, "--run-dir",
                                     m_run, "--ports", std::to_string(m_portB), std::to_string(m_portA)},
                                    &output);
        ASSERT_EQ(0, status) << output;
        m_a.reset(new UnitHome(UnitHome::Existing(m_run + "/a", m_run + "/root")));
        m_b.reset(new UnitHome(UnitHome::Existing(m_run + "/b", m_run + "/root")));
    }

    void StartPair() {
        m_pb.reset(new Process(*m_b));
        ASSERT_TRUE(m_pb->WaitForOutput(kRunning, kSeconds)) << m_pb->Output();
        m_pa.reset(new Process(*m_a));
        ASSERT_TRUE(m_pa->WaitForOutput(kRunning, kSeconds)) << m_pa->Output();
    }

    static bool Mode(const std::string& path, mode_t& mode) {
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) {
            return false;
        }
        mode = st.st_mode & 0777;
        return true;
    }

    kep::test::TempDir m_dir{"zorv-e2e-sample"};
    std::string m_run;
    int m_portA = 0;
    int m_portB = 0;
    std::unique_ptr<UnitHome> m_a;
    std::unique_ptr<UnitHome> m_b;
    std::unique_ptr<Process> m_pb;
    std::unique_ptr<Process> m_pa;
};

TEST_F(SampleTlsPairTest, LogsOnOverTlsWithTheServerCertificateVerified) {
    // TLS comes from the sample itself, with the key's pass phrase stored
    // encrypted and no secret or CA key left in the clear.
    const std::string netB = m_b->Config("net.xml");
    EXPECT_NE(std::string::npos, netB.find("<SecuritySocket>1</SecuritySocket>")) << netB;
    EXPECT_EQ(std::string::npos, netB.find("<PriPemFileKey></PriPemFileKey>")) << netB;
    EXPECT_NE(std::string::npos, m_a->Config("net.xml").find("<SecuritySocket>1</SecuritySocket>"));
    EXPECT_NE(std::string::npos, m_a->Config("keproot.pem").find("BEGIN CERTIFICATE"));
    EXPECT_NE(std::string::npos, ReadFile(m_b->Path("bin/PrivateKey_kep.pem")).find("BEGIN ENCRYPTED PRIVATE KEY"));
    mode_t mode = 0;
    ASSERT_TRUE(Mode(m_b->Path("bin/PrivateKey_kep.pem"), mode));
    EXPECT_EQ(0600u, mode);
    for (const auto& entry : fs::recursive_directory_iterator(m_run)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.rfind(".value", 0) == 0 || name.rfind(".pki", 0) == 0 || name == "ca.key") << entry.path();
        const bool program = name == "kep_fwproc" || entry.path().extension() == ".so";
        if (entry.is_regular_file() && !program && name != "PrivateKey_kep.pem") {
            EXPECT_EQ(std::string::npos, ReadFile(entry.path().string()).find("PRIVATE KEY-----")) << entry.path();
        }
    }

    ASSERT_NO_FATAL_FAILURE(StartPair());
    ASSERT_TRUE(
        WaitUntil([&] { return m_a->LogCount(kClientLoggedOn) >= 1 && m_b->LogCount(kServerLoggedOn) >= 1; }, kSeconds))
        << m_a->Logs() << m_b->Logs();
    EXPECT_GE(m_a->LogCount(kClientVerified), 1u) << m_a->Logs();
    EXPECT_EQ(0u, m_a->LogCount(kClientRefused));
    EXPECT_GE(m_b->LogCount(kServerTls), 1u) << m_b->Logs();
    EXPECT_EQ(0, m_pa->Stop(SIGTERM, kSeconds));
    EXPECT_EQ(0, m_pb->Stop(SIGTERM, kSeconds));
}

TEST_F(SampleTlsPairTest, ClientHoldingAnotherCaRefusesTheServer) {
    // Another CA under the same name: only its key tells it apart.
    const std::string ca = m_a->Path("config/keproot.pem");
    std::string subject;
    ASSERT_EQ(
        0, kep::test::runCommand({"openssl", "x509", "-in", ca, "-noout", "-subject", "-nameopt", "compat"}, &subject));
    ASSERT_EQ(0u, subject.rfind("subject=", 0)) << subject;
    subject = subject.substr(8);
    while (!subject.empty() && (subject.back() == '\n' || subject.back() == '\r')) {
        subject.pop_back();
    }
    std::string output;
    ASSERT_EQ(0, kep::test::runCommand({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout",
                                        m_dir.file("other-ca.key"), "-out", ca, "-days", "2", "-subj", subject},
                                       &output))
        << output;

    ASSERT_NO_FATAL_FAILURE(StartPair());
    // Refused at the first attempt and again after reconnecting.
    EXPECT_TRUE(WaitUntil([&] { return m_a->LogCount(kClientRefused) >= 2; }, kSeconds)) << m_a->Logs();
    EXPECT_EQ(0u, m_a->LogCount(kClientVerified));
    EXPECT_EQ(0u, m_a->LogCount(kClientLoggedOn));
    EXPECT_EQ(0u, m_b->LogCount(kServerLoggedOn));
}

}  // namespace
}  // namespace e2e
