#include <gtest/gtest.h>

#include <ctime>

#include "BPOSTime.h"

namespace {

TEST(OSTimeTest, WallClockSecondsThroughEveryForm) {
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    const int64_t viaStatic = BP::OSTime::Time();
    const int64_t viaReference = BP::OSTime::Instance().Time();
    const int64_t viaArrow = BP::OSTime::Instance()->Time();
    const int64_t after = static_cast<int64_t>(std::time(nullptr));
    for (int64_t t : {viaStatic, viaReference, viaArrow}) {
        EXPECT_LE(before, t);
        EXPECT_GE(after, t);
    }
}

}  // namespace
