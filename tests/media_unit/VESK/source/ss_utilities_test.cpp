// Text and program helpers.
#include "SSUtilities.h"
#include "kep_test_util.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace {

TEST(SSUtilities, DigitAndPathChecks) {
    EXPECT_EQ(0, digit_check(""));
    EXPECT_EQ(0, digit_check("0123"));
    EXPECT_EQ(-1, digit_check("12a"));
    EXPECT_EQ(-1, digit_check(nullptr));
    EXPECT_EQ(0, float_check("1.5"));
    EXPECT_EQ(1, float_check("1,5"));
    EXPECT_EQ(0, ZORV_SS_UTILITIES::checCmdPath("/home/keptool/bin/backup_recordlock.sh"));
    EXPECT_EQ(1, ZORV_SS_UTILITIES::checCmdPath("/bin/sh; rm -rf /"));
    std::string s = "  a b \t ";
    trimString(s);
    EXPECT_EQ("a b \t", s);
    char id[22];
    ASSERT_NE(nullptr, get_devid_for_bsm(id, "12345678901234567890EXTRA", true));
    EXPECT_STREQ("12345678901234567890h", id);
    EXPECT_EQ(32u, ZORV_SS_UTILITIES::getLocalSessionIndex().size());
}

TEST(SSUtilities, RunsAProgramWithArgumentsAndNoShell) {
    kep::test::TempDir dir("mu-run");
    const std::string script = dir.file("tool.sh");
    kep::test::writeFile(script, "#!/bin/sh\nexit $#\n");
    ::chmod(script.c_str(), 0755);
    // Shell characters in an argument stay one argument.
    EXPECT_EQ(2, ZORV_SS_UTILITIES::run_program(script, {"a; exit 9", "$(b)"}));
    EXPECT_EQ(-1, ZORV_SS_UTILITIES::run_program(dir.file("missing"), {}));
    EXPECT_EQ(-1, ZORV_SS_UTILITIES::run_program("relative/tool", {}));
}

}  // namespace
