// kep_fwproc as a real process: start-up from the sample configuration, stop
// on signals, exit codes of the start-up paths and of the thread watchdog.
#include "fwproc_home.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "zorv_register_msg.h"
#include "zorv_xml_msg.h"

#include <ace/Message_Block.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <thread>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using fwproc_test::UnitHome;
using Child = kep::test::ChildProcess;

const int kStartSeconds = 30;

class FrameworkProcessTest : public ::testing::Test {
protected:
    // Key store and single-instance locks go below a root of this test.
    kep::test::ScopedSystemRoot m_root;
    UnitHome m_home;
};

struct StopCase {
    int signal;
    const char* printed;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << strsignal(c.signal); }

class StopSignalTest : public FrameworkProcessTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopSignalTest, StartsFromTheSampleConfigurationAndStopsInOrder) {
    Child child(m_home.Program(), {});
    ASSERT_TRUE(child.WaitForOutput("Service Runing....", kStartSeconds)) << child.Output();
    const std::string started = child.Output();
    EXPECT_NE(std::string::npos, started.find("Service Start to Run...."));
    // The plug-in service of the sample configuration was created with id 1.
    EXPECT_NE(std::string::npos, started.find("test service Echo init, id=1"));
    EXPECT_LT(started.find("test service Echo init"), started.find("Service Runing...."));

    // The first pass of the main loop writes the process-id file.
    const std::string pidFile = m_home.Path("bin/kep_fwproc.pid");
    const std::string expected = "pid=" + std::to_string(child.Pid()) + "\n";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kStartSeconds);
    while ((!fs::exists(pidFile) || kep::test::readFile(pidFile) != expected) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(expected, kep::test::readFile(pidFile));

    ASSERT_EQ(0, ::kill(child.Pid(), GetParam().signal));
    EXPECT_EQ(0, child.Wait(kStartSeconds)) << child.Output();
    const std::string out = child.Output();
    EXPECT_NE(std::string::npos, out.find(GetParam().printed)) << out;
    EXPECT_NE(std::string::npos, out.find("Service Close....")) << out;
    EXPECT_LT(out.find(GetParam().printed), out.find("Service Close...."));
    // Logging went to the home's log folder ("../log/" from bin).
    EXPECT_FALSE(fs::is_empty(m_home.Path("log")));
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignalTest,
                         ::testing::Values(StopCase{SIGTERM, "----in CTRL_SHUTDOWN_EVENT"},
                                           StopCase{SIGINT, "----in CTRL_C_EVENT"}),
                         [](const ::testing::TestParamInfo<StopCase>& info) {
                             return info.param.signal == SIGTERM ? std::string("SIGTERM") : std::string("SIGINT");
                         });

TEST_F(FrameworkProcessTest, VersionFlagEndsWithZeroBeforeStarting) {
    for (const char* flag : {"-v", "-V"}) {
        Child child(m_home.Program(), {flag});
        EXPECT_EQ(0, child.Wait(kStartSeconds)) << flag;
        EXPECT_EQ(std::string::npos, child.Output().find("Service Runing....")) << child.Output();
        EXPECT_EQ(std::string::npos, child.Output().find("test service")) << child.Output();
    }
}

TEST_F(FrameworkProcessTest, SecondInstanceEndsWithZeroAndTheFirstRunsOn) {
    Child first(m_home.Program(), {});
    ASSERT_TRUE(first.WaitForOutput("Service Runing....", kStartSeconds)) << first.Output();
    Child second(m_home.Program(), {});
    EXPECT_EQ(0, second.Wait(kStartSeconds));
    EXPECT_EQ(std::string::npos, second.Output().find("Service Runing....")) << second.Output();
    EXPECT_EQ(0, ::kill(first.Pid(), 0));  // still there
    ASSERT_EQ(0, ::kill(first.Pid(), SIGTERM));
    EXPECT_EQ(0, first.Wait(kStartSeconds)) << first.Output();
}

struct StartFailure {
    const char* label;
    const char* file;
    const char* from;  // empty: the file is removed
    const char* to;
    int exitCode;
};

void PrintTo(const StartFailure& c, std::ostream* os) { *os << c.label; }

class StartFailureTest : public FrameworkProcessTest, public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailureTest, EndsWithItsExitCodeAndNeverRuns) {
    const StartFailure& c = GetParam();
    if (std::string(c.from).empty()) {
        fs::remove(m_home.Path(std::string("config/") + c.file));
    } else {
        m_home.EditConfig(c.file, c.from, c.to);
    }
    Child child(m_home.Program(), {});
    EXPECT_EQ(c.exitCode, child.Wait(kStartSeconds)) << child.Output();
    EXPECT_EQ(std::string::npos, child.Output().find("Service Runing....")) << child.Output();
    EXPECT_EQ(std::string::npos, child.Output().find("Service Close....")) << child.Output();
}

// -1 from main is the exit status 255.
INSTANTIATE_TEST_SUITE_P(
    Table, StartFailureTest,
    ::testing::Values(StartFailure{"service_init_fails", "service.xml", "<ServiceName>Echo</ServiceName>",
                                   "<ServiceName>FailInit</ServiceName>", 255},
                      StartFailure{"undeclared_service", "service.xml", "<RunService>Echo</RunService>",
                                   "<RunService>Nobody</RunService>", 255},
                      StartFailure{"missing_plugin", "service.xml", "<DllName>fw_test_service</DllName>",
                                   "<DllName>no_such_service</DllName>", 255},
                      StartFailure{"no_service_xml", "service.xml", "", "", 255},
                      StartFailure{"no_log_xml", "log.xml", "", "", 1},
                      StartFailure{"no_net_xml", "net.xml", "", "", 255}),
    [](const ::testing::TestParamInfo<StartFailure>& info) { return std::string(info.param.label); });

TEST_F(FrameworkProcessTest, KeyManagementFailureEndsWithMinusOneBeforeAnythingElse) {
    // A file where the key-store folder should be.
    m_root.writeFile("/home/kep_common/keystore", "not a folder");
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-v"}}) {
        Child child(m_home.Program(), args);
        EXPECT_EQ(255, child.Wait(kStartSeconds)) << child.Output();
        EXPECT_EQ(std::string::npos, child.Output().find("Service Runing....")) << child.Output();
    }
}

TEST_F(FrameworkProcessTest, BrokenNetConfigFailsTheStart) {
    m_home.SetConfig("net.xml", "<Net><Threads>");
    Child child(m_home.Program(), {});
    EXPECT_EQ(255, child.Wait(kStartSeconds)) << child.Output();
}

TEST_F(FrameworkProcessTest, StuckServiceThreadEndsTheProcessWithElevenAndADump) {
    // A thread with a one-second watchdog whose service never returns.
    m_home.EditConfig("service.xml", "<ThreadMonitorTimeout>60</ThreadMonitorTimeout>",
                      "<ThreadMonitorTimeout>1</ThreadMonitorTimeout>");
    m_home.EditConfig("service.xml", "<ThreadName>EchoThread</ThreadName>", "<ThreadName>HangThread</ThreadName>");
    m_home.EditConfig("service.xml", "<RunService>Echo</RunService>", "<RunService>Hang</RunService>");
    m_home.EditConfig("service.xml", "<ServiceName>Echo</ServiceName>", "<ServiceName>Hang</ServiceName>");
    Child child(m_home.Program(), {});
    ASSERT_TRUE(child.WaitForOutput("Service Runing....", kStartSeconds)) << child.Output();
    // The watchdog looks every 10 s, then waits 2 s after the dump.
    EXPECT_EQ(11, child.Wait(60)) << child.Output();
    EXPECT_EQ(std::string::npos, child.Output().find("Service Close...."));

    std::vector<fs::path> dumps;
    for (const auto& entry : fs::directory_iterator(m_home.Path("bin/Bug"))) {
        dumps.push_back(entry.path());
    }
    ASSERT_EQ(1u, dumps.size());
    // YYYYMMDDhhmmss-pid-tid.dmp
    const std::string name = dumps[0].filename().string();
    const std::string pidPart = "-" + std::to_string(child.Pid()) + "-";
    EXPECT_EQ(14u, name.find(pidPart)) << name;
    EXPECT_EQ(std::string::npos, name.substr(0, 14).find_first_not_of("0123456789")) << name;
    EXPECT_EQ(".dmp", name.substr(name.size() - 4)) << name;
    EXPECT_NE(std::string::npos, kep::test::readFile(dumps[0].string()).find("stuck thread: HangThread"));
}

// A plain TCP peer that speaks whole zorv messages.
class ZorvPeer {
public:
    ~ZorvPeer() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Connect(int port, int seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in addr;
            std::memset(&addr, 0, sizeof(addr));
            addr.sin_family = AF_INET;
            addr.sin_port = htons(static_cast<uint16_t>(port));
            addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
                return true;
            }
            ::close(m_fd);
            m_fd = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool Send(BP::CZorvMsgBase& message) {
        ACE_Message_Block block(message.GetMsgLength());
        if (message.encode(&block) != 0) return false;
        return ::send(m_fd, block.rd_ptr(), block.length(), MSG_NOSIGNAL) == static_cast<ssize_t>(block.length());
    }
    // One whole message (empty on time-out or a closed link).
    std::string Receive(int seconds) {
        std::string message;
        if (!ReadExactly(ZORV_HEADER_LENGTH, message, seconds)) return std::string();
        ZorvMsgHeader header;
        BP::CZorvMsgBase::HeaderFromNet(message.data(), header);
        if (header.uiPacketLength < ZORV_HEADER_LENGTH ||
            !ReadExactly(header.uiPacketLength - ZORV_HEADER_LENGTH, message, seconds)) {
            return std::string();
        }
        return message;
    }

private:
    bool ReadExactly(size_t count, std::string& into, int seconds) {
        return kep::test::readExactly(m_fd, count, into, seconds);
    }

    int m_fd = -1;
};

ZorvMsgHeader HeaderOf(const std::string& message) {
    ZorvMsgHeader header;
    std::memset(&header, 0, sizeof(header));
    if (message.size() >= ZORV_HEADER_LENGTH) {
        BP::CZorvMsgBase::HeaderFromNet(message.data(), header);
    }
    return header;
}

TEST_F(FrameworkProcessTest, AnswersARequestThatArrivesOverALink) {
    const int port = m_home.Port();  // the sample's zorv server element
    Child child(m_home.Program(), {});
    ASSERT_TRUE(child.WaitForOutput("Service Runing....", kStartSeconds)) << child.Output();

    ZorvPeer peer;
    ASSERT_TRUE(peer.Connect(port, kStartSeconds));
    BP::CZorvRegisterMsg reg(0x0000, 1, "SCU00000000020261217000000000001", 0, 0);
    reg.GetHeader().usiProtocolVersion = ZORV_PROTOCOL_VERSION_NONCE;
    reg.GetHeader().szReserve[ZORV_RESERVE_LINK_VERSION_BYTE] = 1;
    reg.SetDeviceCode("SCU#fwproc-test");
    ASSERT_TRUE(peer.Send(reg));
    const std::string registered = peer.Receive(kStartSeconds);
    ASSERT_FALSE(registered.empty()) << child.Output();
    EXPECT_EQ(0x9000, HeaderOf(registered).usiMsgType);
    EXPECT_EQ(0u, HeaderOf(registered).uiRspCode);

    const char* const transId = "SCU00000000020261217000000000002";
    const std::string xml = "<Content><Text>hello</Text></Content>";
    BP::CZorvXMLMsg request(0x6F01, 2, transId, 0, 0);
    request.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size()));
    ASSERT_TRUE(peer.Send(request));
    const std::string answer = peer.Receive(kStartSeconds);
    ASSERT_FALSE(answer.empty()) << child.Output();
    EXPECT_EQ(0x6F01 + 0x9000, HeaderOf(answer).usiMsgType);
    EXPECT_EQ(std::string(transId), std::string(HeaderOf(answer).szTransactionNo));
    BP::CZorvXMLMsg decoded;
    ASSERT_EQ(0u, decoded.decodeStream(answer.data(), static_cast<int>(answer.size())));
    EXPECT_EQ(xml, std::string(decoded.GetXML(), decoded.GetXMLLength()));

    ASSERT_EQ(0, ::kill(child.Pid(), SIGTERM));
    EXPECT_EQ(0, child.Wait(kStartSeconds)) << child.Output();
}

}  // namespace
