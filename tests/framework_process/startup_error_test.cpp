// kep_fwproc start-up failures as an operator meets them: each broken
// configuration ends the process with its exit code and one line on stderr
// (and in the run log) that names the file and the cause. Also --help, and a
// stop signal while the start-up waits for a taken port.
#include "fwproc_home.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

using Child = kep::test::ChildProcess;
using fwproc_test::UnitHome;

const int kStartSeconds = 30;
// The start-up tries a taken port ten times, three seconds apart.
const int kTakenPortSeconds = 60;

// A listening socket on 127.0.0.1:port for the lifetime of the object.
class PortHolder {
public:
    explicit PortHolder(int port) {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = {};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok =
            m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0 && ::listen(m_fd, 4) == 0;
    }
    ~PortHolder() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Ok() const { return m_ok; }

private:
    int m_fd = -1;
    bool m_ok = false;
};

// The lines the process wrote to stderr for the operator ("kep_fwproc: ...").
std::vector<std::string> ConsoleLines(const std::string& output) {
    std::vector<std::string> lines;
    std::istringstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("kep_fwproc: ", 0) == 0) lines.push_back(line);
    }
    return lines;
}

std::string RunLogs(const UnitHome& home) {
    std::string all;
    for (const auto& entry : fs::recursive_directory_iterator(home.Path("log"))) {
        if (entry.is_regular_file()) all += kep::test::readFile(entry.path().string());
    }
    return all;
}

// A PEM block of the certificate type (its content is not looked at).
const char* const kPemCertificate = "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n";

enum class Break {
    Remove,    // the file is deleted
    Edit,      // `from` becomes `to`
    Cut,       // the file ends after its first 300 bytes
    HoldPort,  // something else listens on the element's port
};

struct BrokenConfig {
    const char* label;
    Break how;
    const char* file;
    const char* from;
    const char* to;
    int exitCode;
    std::vector<const char*> named;  // what the stderr line must name
    bool inRunLog;                   // the run log holds the same line
    // Files written below the home first (path, text).
    std::vector<std::pair<const char*, const char*>> writes = {};
};

void PrintTo(const BrokenConfig& c, std::ostream* os) { *os << c.label; }

class BrokenConfigTest : public ::testing::TestWithParam<BrokenConfig> {
protected:
    kep::test::ScopedSystemRoot m_root;
    UnitHome m_home;
};

TEST_P(BrokenConfigTest, EndsWithItsExitCodeAndOneLineNamingTheFileAndTheCause) {
    const BrokenConfig& c = GetParam();
    const std::string file = m_home.Path(std::string("config/") + c.file);
    for (const auto& write : c.writes) {
        kep::test::writeFile(m_home.Path(write.first), write.second);
    }
    switch (c.how) {
        case Break::Remove:
            fs::remove(file);
            break;
        case Break::Edit:
            m_home.EditConfig(c.file, c.from, c.to);
            break;
        case Break::Cut:
            m_home.SetConfig(c.file, m_home.Config(c.file).substr(0, 300));
            break;
        case Break::HoldPort:
            break;
    }
    PortHolder holder(m_home.Port());
    if (c.how == Break::HoldPort) {
        ASSERT_TRUE(holder.Ok());
    }

    Child child(m_home.Program(), {});
    EXPECT_EQ(c.exitCode, child.Wait(c.how == Break::HoldPort ? kTakenPortSeconds : kStartSeconds)) << child.Output();
    const std::string output = child.Output();
    EXPECT_EQ(std::string::npos, output.find("Service Runing....")) << output;
    const std::vector<std::string> lines = ConsoleLines(output);
    ASSERT_EQ(1u, lines.size()) << output;
    for (const char* text : c.named) {
        EXPECT_NE(std::string::npos, lines[0].find(text)) << "missing \"" << text << "\" in: " << lines[0];
    }
    if (c.inRunLog) {
        const std::string cause = lines[0].substr(std::string("kep_fwproc: ").size());
        const std::string logs = RunLogs(m_home);
        EXPECT_NE(std::string::npos, logs.find("Start-up failed")) << logs;
        EXPECT_NE(std::string::npos, logs.find(cause)) << cause;
    }
}

// -1 from main is the exit status 255; logging that cannot start gives 1.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenConfigTest,
    ::testing::Values(
        BrokenConfig{"missing_net_xml",
                     Break::Remove,
                     "net.xml",
                     "",
                     "",
                     255,
                     {"config/net.xml", "cannot read it", "No such file or directory"},
                     true},
        BrokenConfig{"garbled_net_xml",
                     Break::Edit,
                     "net.xml",
                     "<NetElements>",
                     "<NetElements><Garbled>",
                     255,
                     {"config/net.xml", "not well-formed XML at line 15", "XML_ERROR_MISMATCHED_ELEMENT"},
                     true},
        BrokenConfig{
            "cut_net_xml", Break::Cut, "net.xml", "", "", 255, {"config/net.xml", "not well-formed XML at line"}, true},
        BrokenConfig{"bad_listen_port",
                     Break::Edit,
                     "net.xml",
                     "<ListenPort>",
                     "<ListenPort>7",
                     255,
                     {"config/net.xml", "Net/NetElements/NetElement/Server/ListenPort", "invalid value \"7",
                      "NetElement ZorvServer"},
                     true},
        BrokenConfig{"missing_protocol_plugin",
                     Break::Edit,
                     "net.xml",
                     "<DllName>zorv</DllName>",
                     "<DllName>no_such_protocol</DllName>",
                     255,
                     {"config/net.xml", "NetElement ZorvServer", "\"no_such_protocol\"",
                      "libno_such_protocol.so: cannot open shared object file: No such file or directory",
                      "folders searched: ", "/bin/../lib"},
                     true},
        BrokenConfig{"missing_service_plugin",
                     Break::Edit,
                     "service.xml",
                     "<DllName>fw_test_service</DllName>",
                     "<DllName>no_such_service</DllName>",
                     255,
                     {"service.xml", "Service Echo", "lib/services/libno_such_service.so",
                      "cannot open shared object file: No such file or directory", "folder searched: "},
                     true},
        BrokenConfig{"undeclared_service",
                     Break::Edit,
                     "service.xml",
                     "<RunService>Echo</RunService>",
                     "<RunService>Nobody</RunService>",
                     255,
                     {"config/service.xml", "RunService \"Nobody\" names no declared Service"},
                     true},
        BrokenConfig{"service_without_name",
                     Break::Edit,
                     "service.xml",
                     "<ServiceName>Echo</ServiceName>",
                     "",
                     255,
                     {"config/service.xml", "ServiceConfig/Services/Service/ServiceName is missing"},
                     true},
        BrokenConfig{
            "taken_port",
            Break::HoldPort,
            "net.xml",
            "",
            "",
            255,
            {"config/net.xml", "NetElement ZorvServer", "cannot listen on 127.0.0.1:", "Address already in use"},
            true},
        BrokenConfig{
            "missing_certificate",
            Break::Edit,
            "net.xml",
            "<TransProtocol>TCP</TransProtocol>",
            "<SecuritySocket>1</SecuritySocket><PriPemFileKey>x</PriPemFileKey>"
            "<TransProtocol>TCP</TransProtocol>",
            255,
            {"config/net.xml", "NetElement ZorvServer runs TLS", "bin/cacer_kep.cer", "No such file or directory"},
            true},
        BrokenConfig{"certificate_not_pem",
                     Break::Edit,
                     "net.xml",
                     "<TransProtocol>TCP</TransProtocol>",
                     "<SecuritySocket>1</SecuritySocket><PriPemFileKey>x</PriPemFileKey>"
                     "<TransProtocol>TCP</TransProtocol>",
                     255,
                     {"NetElement ZorvServer runs TLS", "certificate chain is not usable",
                      "bin/cacer_kep.cer: no PEM block in it"},
                     true,
                     {{"bin/cacer_kep.cer", "not a certificate\n"}, {"bin/PrivateKey_kep.pem", "not a key\n"}}},
        BrokenConfig{"key_file_holds_a_certificate",
                     Break::Edit,
                     "net.xml",
                     "<TransProtocol>TCP</TransProtocol>",
                     "<SecuritySocket>1</SecuritySocket><PriPemFileKey>x</PriPemFileKey>"
                     "<TransProtocol>TCP</TransProtocol>",
                     255,
                     {"private key is not usable", "bin/PrivateKey_kep.pem: its first PEM block is \"CERTIFICATE\""},
                     true,
                     {{"bin/cacer_kep.cer", kPemCertificate}, {"bin/PrivateKey_kep.pem", kPemCertificate}}},
        BrokenConfig{"missing_log_xml",
                     Break::Remove,
                     "log.xml",
                     "",
                     "",
                     1,
                     {"config/log.xml", "cannot read it", "No such file or directory"},
                     false}),
    [](const ::testing::TestParamInfo<BrokenConfig>& info) { return std::string(info.param.label); });

class StartupConsoleTest : public ::testing::Test {
protected:
    kep::test::ScopedSystemRoot m_root;
    UnitHome m_home;
};

TEST_F(StartupConsoleTest, HelpPrintsUsageAndEndsWithZeroBeforeStarting) {
    for (const char* flag : {"--help", "-h"}) {
        Child child(m_home.Program(), {flag});
        EXPECT_EQ(0, child.Wait(kStartSeconds)) << flag;
        const std::string output = child.Output();
        EXPECT_EQ(0u, output.find("Usage: kep_fwproc")) << output;
        EXPECT_NE(std::string::npos, output.find("config/net.xml")) << output;
        EXPECT_EQ(std::string::npos, output.find("Service Start to Run....")) << output;
        EXPECT_TRUE(fs::is_empty(m_home.Path("log"))) << flag;
    }
}

TEST_F(StartupConsoleTest, StopSignalDuringTheRetriesForATakenPortEndsTheProcessAtOnce) {
    PortHolder holder(m_home.Port());
    ASSERT_TRUE(holder.Ok());
    Child child(m_home.Program(), {});
    // The first attempt has failed: the start-up now waits between attempts.
    ASSERT_TRUE(kep::test::Eventually([&] { return RunLogs(m_home).find("sock open fail") != std::string::npos; },
                                      kStartSeconds))
        << child.Output();
    ASSERT_EQ(0, ::kill(child.Pid(), SIGTERM));
    // Without the signal the attempts would go on for about 27 s more.
    EXPECT_EQ(255, child.Wait(5)) << child.Output();
    const std::vector<std::string> lines = ConsoleLines(child.Output());
    ASSERT_EQ(1u, lines.size()) << child.Output();
    EXPECT_NE(std::string::npos, lines[0].find("start-up stopped by a stop signal")) << lines[0];
    EXPECT_NE(std::string::npos, lines[0].find("NetElement ZorvServer")) << lines[0];
}

}  // namespace
