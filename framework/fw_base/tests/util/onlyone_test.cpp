#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "BPOnlyOneProcess.h"
#include "kep_test_util.h"

namespace {

// Runs onlyone(key) in a child process; the child's answer.
bool OnlyoneInChild(const std::string& key) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::_exit(BP::Onlyone_Process::onlyone(key.c_str()) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string UniqueKey(const char* tag) { return std::string("/opt/kep/bin/") + tag + "_" + std::to_string(::getpid()); }

class OnlyoneTest : public ::testing::Test {
protected:
    kep::test::ScopedSystemRoot m_root;  // lock files below a temporary root
};

TEST_F(OnlyoneTest, SecondClaimFailsInThisAndOtherProcesses) {
    const std::string key = UniqueKey("prog");
    EXPECT_TRUE(OnlyoneInChild(key));  // the child's claim ends with the child
    ASSERT_TRUE(BP::Onlyone_Process::onlyone(key.c_str()));
    EXPECT_FALSE(BP::Onlyone_Process::onlyone(key.c_str()));
    EXPECT_FALSE(OnlyoneInChild(key));
    EXPECT_TRUE(OnlyoneInChild(key + "_other"));
    EXPECT_FALSE(BP::Onlyone_Process::onlyone(nullptr));
}

TEST_F(OnlyoneTest, ClaimHeldByRunningChildBlocksParentUntilItEnds) {
    const std::string key = UniqueKey("child");
    int ready[2];
    int release[2];
    ASSERT_EQ(0, ::pipe(ready));
    ASSERT_EQ(0, ::pipe(release));
    const pid_t pid = ::fork();
    if (pid == 0) {
        const char answer = BP::Onlyone_Process::onlyone(key.c_str()) ? 'y' : 'n';
        (void)!::write(ready[1], &answer, 1);
        char go = 0;
        (void)!::read(release[0], &go, 1);
        ::_exit(0);
    }
    char answer = 0;
    ASSERT_EQ(1, ::read(ready[0], &answer, 1));
    EXPECT_EQ('y', answer);
    EXPECT_FALSE(OnlyoneInChild(key));
    const char go = 'g';
    ASSERT_EQ(1, ::write(release[1], &go, 1));
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(BP::Onlyone_Process::onlyone(key.c_str()));
    for (int fd : {ready[0], ready[1], release[0], release[1]}) {
        ::close(fd);
    }
}

TEST_F(OnlyoneTest, KeyIsTheTextAfterTheLastBackslash) {
    const std::string name = "svc_" + std::to_string(::getpid()) + ".exe";
    ASSERT_TRUE(BP::Onlyone_Process::onlyone(("C:\\kep\\bin\\" + name).c_str()));
    EXPECT_FALSE(OnlyoneInChild("D:\\other\\" + name));
    EXPECT_FALSE(OnlyoneInChild(name));

    // Without a backslash the whole text is the key: same name, other folder.
    const std::string base = "tool_" + std::to_string(::getpid());
    ASSERT_TRUE(BP::Onlyone_Process::onlyone(("/opt/a/" + base).c_str()));
    EXPECT_TRUE(OnlyoneInChild("/opt/b/" + base));
}

}  // namespace
