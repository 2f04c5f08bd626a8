// The test-only clock driver of the gateway process: off without its
// environment variable; with it, the clock follows the seconds a test writes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <ace/Event_Handler.h>

#include "BPOSTime.h"
#include "VuzReactor.h"
#include "VuzTestClock.h"
#include "gw_reactor_test_util.h"
#include "kep_test_util.h"

namespace {

class Ticks : public ACE_Event_Handler {
public:
    int handle_timeout(const ACE_Time_Value&, const void*) override {
        ++count;
        return 0;
    }
    std::atomic<int> count{0};
};

std::string Applied(const std::string& file) {
    std::string text;
    try {
        text = kep::test::readFile(file + ".applied");
    } catch (...) {
        return std::string();
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

}  // namespace

TEST(VuzTestClock, OffWithoutItsSettingAndDrivenByTheFileWithIt) {
    unsetenv("KEP_VUZ_TEST_CLOCK_FILE");
    BP::StartVuzTestClockIfAsked();
    EXPECT_FALSE(BP::OSTime::IsManual()) << "production never moves the clock";
    BP::StopVuzTestClock();

    kep::test::TempDir dir("gwclock");
    const std::string file = dir.file("clock");
    kep::test::writeFile(file, "0\n");
    setenv("KEP_VUZ_TEST_CLOCK_FILE", file.c_str(), 1);
    BP::StartVuzTestClockIfAsked();
    unsetenv("KEP_VUZ_TEST_CLOCK_FILE");
    ASSERT_TRUE(BP::OSTime::IsManual());
    const int64_t start = BP::OSTime::Time();
    Ticks ticks;  // outlives the reactor, which still holds its timer when it closes
    CVuzReactor reactor;
    ASSERT_NE(-1, reactor.RegistTimer(&ticks, nullptr, ACE_Time_Value(5), ACE_Time_Value(5)));
    ASSERT_TRUE(gwtest::WaitFor([&] { return Applied(file) == "0"; }, 10));

    kep::test::writeFile(file, "12\n");
    ASSERT_TRUE(gwtest::WaitFor([&] { return Applied(file) == "12"; }, 10));
    EXPECT_EQ(start + 12, BP::OSTime::Time());
    // The last due timer may still be running on the reactor when the step is written.
    gwtest::WaitFor([&] { return ticks.count.load() >= 2; }, 10);
    EXPECT_EQ(2, ticks.count.load()) << "steps of at most 5 s: the 5 s timer ran at 5 and 10";
    kep::test::writeFile(file, "300\n");
    ASSERT_TRUE(gwtest::WaitFor([&] { return Applied(file) == "300"; }, 20));
    gwtest::WaitFor([&] { return ticks.count.load() >= 60; }, 10);
    EXPECT_EQ(60, ticks.count.load()) << "every tick of five minutes";
    kep::test::writeFile(file, "100\n");
    BP::StopVuzTestClock();
    EXPECT_EQ(start + 300, BP::OSTime::Time()) << "the clock never goes back";
    BP::OSTime::SetReal();
}
