// The reactors' timers on the process clock: a manual clock moved by the test
// fires due timers at once, without waiting in real time.
#include <gtest/gtest.h>

#include <atomic>

#include <ace/Event_Handler.h>
#include <ace/Time_Value.h>

#include "BPOSTime.h"
#include "VuzClockSync.h"
#include "VuzReactor.h"

namespace {

class CountingHandler : public ACE_Event_Handler {
public:
    int handle_timeout(const ACE_Time_Value&, const void*) override {
        ++fired;
        return 0;
    }
    std::atomic<int> fired{0};
};

class ManualClock : public ::testing::Test {
protected:
    void SetUp() override { BP::OSTime::SetManual(1700000000LL * 1000000); }
    void TearDown() override { BP::OSTime::SetReal(); }
};

}  // namespace

TEST_F(ManualClock, TheClockStandsStillAndMovesOnlyForward) {
    EXPECT_TRUE(BP::OSTime::IsManual());
    EXPECT_EQ(1700000000, BP::OSTime::Time());
    EXPECT_EQ(1700000000LL * 1000000, BP::OSTime::NowMicros());
    EXPECT_FALSE(BP::OSTime::AdvanceSeconds(-1));
    EXPECT_TRUE(BP::OSTime::AdvanceMicros(1500000));
    EXPECT_EQ(1700000001, BP::OSTime::Time());
    EXPECT_EQ(1700000001, CVuzClockSync::TimeOfDay().sec());
    EXPECT_EQ(500000, CVuzClockSync::TimeOfDay().usec());
    BP::OSTime::SetReal();
    EXPECT_FALSE(BP::OSTime::AdvanceSeconds(1)) << "only a manual clock is advanced";
    EXPECT_GT(BP::OSTime::Time(), 1700000001);
}

TEST_F(ManualClock, PeriodicReactorTimersFireWhenTheClockIsAdvanced) {
    CVuzReactor reactor;
    ASSERT_TRUE(reactor.IsRunning());
    CountingHandler handler;
    const long id = reactor.RegistTimer(&handler, nullptr, ACE_Time_Value(5), ACE_Time_Value(5));
    ASSERT_NE(-1, id);
    struct Step {
        int seconds;
        int fired;
        const char* what;
    };
    const Step steps[] = {
        {4, 0, "not due yet"},
        {1, 1, "first expiry"},
        {5, 2, "one interval later"},
        {60, 3, "a long step fires once and catches up"},
        {4, 3, "next due 5 s after the catch-up"},
        {1, 4, "due again"},
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(CVuzClockSync::AdvanceAndSettle(step.seconds)) << step.what;
        EXPECT_EQ(step.fired, handler.fired.load()) << step.what;
    }
    EXPECT_EQ(0, reactor.UnRegistTimer(id, 1));
}

TEST_F(ManualClock, OpenReactorsJoinAndClosedOnesLeave) {
    const size_t before = CVuzClockSync::ReactorCount();
    {
        CVuzReactor reactor;
        EXPECT_EQ(before + 1, CVuzClockSync::ReactorCount());
        EXPECT_TRUE(CVuzClockSync::Settle());
    }
    EXPECT_EQ(before, CVuzClockSync::ReactorCount());
}
