#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "BPDirectory.h"

namespace {

class DirectoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_home_directory("");
        ::unsetenv("BP_POTOCOL");
    }
    void TearDown() override {
        set_home_directory("");
        ::unsetenv("BP_POTOCOL");
    }
};

TEST_F(DirectoryTest, FoldersBelowTheHomeSetAtStartUp) {
    set_home_directory("/srv/kep/scu");
    const struct {
        int (*getter)(std::string&);
        const char* expected;
    } cases[] = {
        {&get_home_directory, "/srv/kep/scu"},
        {&get_bin_directory, "/srv/kep/scu/bin"},
        {&get_config_directory, "/srv/kep/scu/config"},
        {&get_lib_directory, "/srv/kep/scu/lib"},
        {&get_log_directory, "/srv/kep/scu/log"},
        {&get_service_directory, "/srv/kep/scu/lib/services"},
        {&get_protocol_directory, "/srv/kep/scu/lib/protocols"},
    };
    for (const auto& c : cases) {
        std::string dir = "stale";
        EXPECT_EQ(0, c.getter(dir));
        EXPECT_EQ(c.expected, dir);
    }
}

TEST_F(DirectoryTest, HomeIsTheParentOfTheExecutablesFolder) {
    char exe[1024] = {0};
    ASSERT_GT(::readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    std::string expected(exe);
    expected = expected.substr(0, expected.rfind('/'));
    expected = expected.substr(0, expected.rfind('/'));

    std::string home;
    ASSERT_EQ(0, get_home_directory(home));
    EXPECT_EQ(expected, home);
    std::string bin;
    ASSERT_EQ(0, get_bin_directory(bin));
    EXPECT_EQ(expected + "/bin", bin);
}

TEST_F(DirectoryTest, ProtocolFolderFromTheEnvironmentWhenSet) {
    set_home_directory("/srv/kep/vuz");
    std::string dir;
    ::setenv("BP_POTOCOL", "", 1);
    ASSERT_EQ(0, get_protocol_directory(dir));
    EXPECT_EQ("/srv/kep/vuz/lib/protocols", dir);
    ::setenv("BP_POTOCOL", "/opt/protocols", 1);
    ASSERT_EQ(0, get_protocol_directory(dir));
    EXPECT_EQ("/opt/protocols", dir);
}

TEST_F(DirectoryTest, OpenFilesLimit) {
    unsigned long limit = 0;
    ASSERT_EQ(0, get_open_files_limits(limit));
    ASSERT_GT(limit, 16ul);
    EXPECT_EQ(0, set_open_files_limits(limit - 1));
    unsigned long lowered = 0;
    ASSERT_EQ(0, get_open_files_limits(lowered));
    EXPECT_EQ(limit - 1, lowered);
    EXPECT_EQ(0, set_open_files_limits(limit));
}

}  // namespace
