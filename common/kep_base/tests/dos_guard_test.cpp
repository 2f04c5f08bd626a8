#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "DosGuard.h"

namespace {

using VESK::CAvoidDoSAttack;

// The guard is one object per process: each test uses its own addresses.
CAvoidDoSAttack& Guard() { return CAvoidDoSAttack::GetInstance(); }

int Allowed(uint32_t address, int64_t now, int calls) {
    int allowed = 0;
    for (int i = 0; i < calls; ++i) {
        allowed += Guard().Check(address, now) == 0 ? 1 : 0;
    }
    return allowed;
}

TEST(DosGuard, LimitPerSliceAndNewSliceAfterFiveSeconds) {
    ASSERT_EQ(CAvoidDoSAttack::LOCK_UP_TIME_SLICE, 5U);
    ASSERT_EQ(CAvoidDoSAttack::MAX_ACCESS_TIMES_PER_TIME_SLICE, 384U);
    const uint32_t addr = 0x0A000001;
    const int64_t t0 = 1700000000;
    EXPECT_EQ(Allowed(addr, t0, 384), 384);
    EXPECT_EQ(Guard().Check(addr, t0), 1);
    EXPECT_EQ(Guard().Check(addr, t0 + 4), 1);
    // Exactly five seconds after the slice start a new slice begins with count 1.
    EXPECT_EQ(Guard().Check(addr, t0 + 5), 0);
    EXPECT_EQ(Allowed(addr, t0 + 9, 383), 383);
    EXPECT_EQ(Guard().Check(addr, t0 + 9), 1);
    // The slice starts at the first access after the previous one ended.
    EXPECT_EQ(Guard().Check(addr, t0 + 10), 0);
}

TEST(DosGuard, SourcesAreCountedIndependently) {
    const int64_t t0 = 1700000100;
    const uint32_t a = 0x0A000101;
    const uint32_t b = 0x0A000102;
    EXPECT_EQ(Allowed(a, t0, 400), 384);
    EXPECT_EQ(Guard().Check(b, t0), 0);
    EXPECT_EQ(Allowed(b, t0 + 1, 383), 383);
    EXPECT_EQ(Guard().Check(b, t0 + 1), 1);
    EXPECT_EQ(Guard().Check(a, t0 + 1), 1);
}

TEST(DosGuard, ClockSetBackDoesNotLockSourceOut) {
    const uint32_t addr = 0x0A000201;
    const int64_t t0 = 1700000200;
    EXPECT_EQ(Allowed(addr, t0, 385), 384);
    EXPECT_EQ(Guard().Check(addr, t0 - 3600), 0);
    EXPECT_EQ(Allowed(addr, t0 - 3600, 383), 383);
    EXPECT_EQ(Guard().Check(addr, t0 - 3600), 1);
}

TEST(DosGuard, ConcurrentCallsNeverExceedLimit) {
    const uint32_t addr = 0x0A000301;
    const int64_t t0 = 1700000300;
    std::atomic<int> allowed(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] { allowed += Allowed(addr, t0, 100); });
    }
    for (std::thread& th : threads) {
        th.join();
    }
    EXPECT_EQ(allowed.load(), 384);
}

TEST(DosGuard, FinishedSlicesDoNotAccumulate) {
    const int64_t t0 = 1700000400;
    const uint32_t base = 0x0B000000;
    for (uint32_t i = 0; i < 6000; ++i) {
        ASSERT_EQ(Guard().Check(base + i, t0), 0);
    }
    EXPECT_GE(Guard().SourceCount(), 6000U);
    // A newcomer after the slices ended drops the finished records...
    EXPECT_EQ(Guard().Check(base + 7000, t0 + 6), 0);
    EXPECT_LT(Guard().SourceCount(), 6000U);
    // ...and a dropped source is treated exactly as one whose slice is over.
    EXPECT_EQ(Allowed(base, t0 + 6, 385), 384);
}

TEST(DosGuard, CurrentTimeCheck) {
    const uint32_t addr = 0x0A000401;
    EXPECT_EQ(Guard().Check(addr), 0);
    EXPECT_EQ(&CAvoidDoSAttack::GetInstance(), &Guard());
}

}  // namespace
