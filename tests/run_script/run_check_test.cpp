// scripts/run.sh --check: one request through a running pair (a's local
// port, a, zorv over TLS, b's echo service and back), its answer printed.
#include "e2e_support.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace e2e {
namespace {

const int kSeconds = 30;

int RunScript(const std::vector<std::string>& args, std::string& output) {
    std::vector<std::string> argv = {"bash", RUN_SCRIPT, "--build-dir", RUN_BUILD_DIR};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv, &output);
}

TEST(RunScriptCheckTest, RequestGoesThroughTheRunningPairAndFailsWithoutB) {
    kep::test::TempDir dir("run-check");
    const std::string run = dir.file("run");
    const std::string portB = std::to_string(kep::test::freeTcpPort());
    const std::string portA = std::to_string(kep::test::freeTcpPort());
    std::string output;
    ASSERT_EQ(0, RunScript({"--run-dir", run, "--ports", portB, portA, "--layout-only"}, output)) << output;
    const UnitHome a = UnitHome::Existing(run + "/a", run + "/root");
    const UnitHome b = UnitHome::Existing(run + "/b", run + "/root");

    std::unique_ptr<Process> pb(new Process(b));
    ASSERT_TRUE(pb->WaitForOutput(kRunning, kSeconds)) << pb->Output();
    Process pa(a);
    ASSERT_TRUE(pa.WaitForOutput(kRunning, kSeconds)) << pa.Output();
    ASSERT_TRUE(WaitUntil([&] { return a.LogCount("peer linkID=VUZ#0001") >= 1; }, kSeconds)) << a.Logs();

    ASSERT_EQ(0, RunScript({"--run-dir", run, "--ports", portB, portA, "--check"}, output)) << output;
    EXPECT_NE(std::string::npos, output.find("answer:  \"hello from kep_fwcheck at ")) << output;
    EXPECT_NE(std::string::npos, output.find("request: 127.0.0.1:" + portA)) << output;

    // Without b the request cannot go through, and the check says so.
    EXPECT_EQ(0, pb->Stop(SIGTERM, kSeconds));
    pb.reset();
    EXPECT_NE(0, RunScript({"--run-dir", run, "--ports", portB, portA, "--check"}, output)) << output;
    EXPECT_NE(std::string::npos, output.find("run.sh: the request through the pair failed")) << output;
    EXPECT_EQ(0, pa.Stop(SIGTERM, kSeconds));
}

TEST(RunScriptCheckTest, CheckWithoutALaidOutPairSaysSo) {
    kep::test::TempDir dir("run-check-empty");
    std::string output;
    EXPECT_EQ(1, RunScript({"--run-dir", dir.file("none"), "--check"}, output)) << output;
    EXPECT_NE(std::string::npos, output.find("no pair laid out")) << output;
}

// A UDP port on loopback that nothing holds now.
int FreeUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
                       ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0;
    ::close(fd);
    return bound ? ntohs(address.sin_port) : 0;
}

// The run command with everything it starts: the pair, then the gateway with
// its control-unit double and the simulated GB/T 28181 device, which comes
// online; stopping the command stops them all.
TEST(RunScriptGatewayTest, TheGatewayAndItsSimulatedDeviceComeOnlineAndStopWithTheRun) {
    if (std::system("command -v sipp >/dev/null 2>&1") != 0) {
        KEP_TEST_SKIP("sipp is not installed (Debian package sip-tester)");
    }
    kep::test::TempDir dir("run-gateway");
    const std::string run = dir.file("run");
    const std::string scuPort = std::to_string(kep::test::freeTcpPort());
    const std::string gwPorts = std::to_string(kep::test::freeTcpPort()) + " " + scuPort + " " +
                                std::to_string(kep::test::freeTcpPort()) + " " + std::to_string(FreeUdpPort()) + " " +
                                std::to_string(FreeUdpPort()) + " " + std::to_string(FreeUdpPort());
    ::setenv("KEP_RUN_GW_PORTS", gwPorts.c_str(), 1);
    kep::test::ChildProcess script(
        "/bin/bash", {RUN_SCRIPT, "--build-dir", RUN_BUILD_DIR, "--run-dir", run, "--ports",
                      std::to_string(kep::test::freeTcpPort()), std::to_string(kep::test::freeTcpPort())});
    ::unsetenv("KEP_RUN_GW_PORTS");
    // Whatever happens below, the script is stopped by its signal, so that
    // it stops what it started.
    struct StopOnExit {
        kep::test::ChildProcess& child;
        bool ended;
        ~StopOnExit() {
            if (ended) return;
            ::kill(child.Pid(), SIGTERM);
            child.Wait(60);
        }
    } stop{script, false};

    const bool online = script.WaitForOutput("registered and is online", 90);
    ASSERT_TRUE(online) << script.Output() << ReadFile(run + "/gw/log/control_unit.txt")
                        << ReadFile(run + "/gw/log/stdout.txt");
    const std::string reports = ReadFile(run + "/gw/log/control_unit.txt");
    EXPECT_NE(std::string::npos, reports.find("status report: device 34020000001320000001 online")) << reports;
    EXPECT_TRUE(script.WaitForOutput("status and ability reports: " + run + "/gw/log/control_unit.txt", 10))
        << script.Output();
    // The device's password was drawn for this start and its files are gone
    // once the device registered.
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::string root = run + "/root";
            return std::system(("test -z \"$(find " + root + " -name 'register.xml' -o -name password)\"").c_str()) ==
                   0;
        },
        5));

    ASSERT_EQ(0, ::kill(script.Pid(), SIGTERM));
    EXPECT_EQ(0, script.Wait(60)) << script.Output();
    stop.ended = true;
    for (const char* line : {"stopping simulated device", "stopping control-unit double", "stopping gateway"}) {
        EXPECT_NE(std::string::npos, script.Output().find(line)) << line << "\n" << script.Output();
    }
    // Nothing the script started still holds the gateway's control-unit port.
    EXPECT_NE(0, std::system(("ss -Htln 'sport = :" + scuPort + "' | grep -q .").c_str()));
}

}  // namespace
}  // namespace e2e
