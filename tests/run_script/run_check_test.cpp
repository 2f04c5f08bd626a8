// scripts/run.sh --check: one request through a running pair (a's local
// port, a, zorv over TLS, b's echo service and back), its answer printed.
#include "e2e_support.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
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

}  // namespace
}  // namespace e2e
