// scripts/run.sh as a user runs it: the pair and kep_mu against the
// script's own PostgreSQL; kep_mu logs on to b's plain listener, the check
// reports it, and Ctrl-C stops everything, the database server included.
#include "kep_process_test_util.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

namespace {

const int kSeconds = 120;

TEST(RunScriptMediaUnitTest, MediaUnitStartsLogsOnAndStopsWithThePair) {
    kep::test::TempDir dir("run-mu");
    const std::string run = dir.file("run");
    std::vector<std::string> ports;
    for (int i = 0; i < 4; ++i) ports.push_back(std::to_string(kep::test::freeTcpPort()));
    const std::vector<std::string> common = {RUN_SCRIPT, "--build-dir", RUN_BUILD_DIR, "--run-dir", run,     "--ports",
                                             ports[0],   ports[1],      "--mu-ports",  ports[2],    ports[3]};
    kep::test::ChildProcess script("/bin/bash", common);
    ASSERT_TRUE(script.WaitForOutput("All run;", kSeconds)) << script.Output();
    const std::string started = script.Output();
    EXPECT_NE(std::string::npos, started.find("kep_mu: logged on to b as MU#0001")) << started;
    EXPECT_NE(std::string::npos, started.find("database kep_mu")) << started;

    // kep_mu's own listener and its log-on as b saw it.
    std::string check;
    std::vector<std::string> argv = {"bash"};
    argv.insert(argv.end(), common.begin(), common.end());
    argv.push_back("--check");
    EXPECT_EQ(0, kep::test::runCommand(argv, &check)) << check;
    EXPECT_NE(std::string::npos, check.find("kep_mu: logged on to b as MU#0001")) << check;
    const std::string conf = kep::test::readFile(run + "/mu/config/MU.conf");
    EXPECT_NE(std::string::npos, conf.find("LocalPort=" + ports[3])) << conf;
    EXPECT_EQ(std::string::npos, conf.find("\nkey=\n[MU_MEDIA]")) << conf;  // the link key is stored
    const std::string pgPort = kep::test::readFile(run + "/pg/pg.port");
    ASSERT_FALSE(pgPort.empty());

    ASSERT_EQ(0, ::kill(script.Pid(), SIGINT));
    EXPECT_EQ(0, script.Wait(kSeconds)) << script.Output();
    const std::string stopped = script.Output();
    EXPECT_NE(std::string::npos, stopped.find("stopping kep_mu")) << stopped;
    // The database server is gone with its data folder.
    std::ifstream datadir(run + "/pg/pg.datadir");
    EXPECT_FALSE(datadir.good());
}

}  // namespace
