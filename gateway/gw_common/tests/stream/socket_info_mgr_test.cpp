// The pool of socket records: its size from "MAX_SOCKET_SIZE" (a table of
// settings), first-in-first-out order, exhaustion without waiting, null
// records refused, foreign records accepted, every record counted, and
// concurrent takers and givers.
#include "SocketInfoMgr.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "../io/gwio_test_util.h"
#include "BPMemStat.h"
#include "SocketInfo.h"
#include "VuzConfigMgr.h"

namespace {

using gwio_test::CaptureLog;

struct SizeCase {
    const char* name;
    const char* setting;  // null: item absent
    size_t records;
};

const SizeCase kSizeCases[] = {
    {"two", "2", 2},       {"not a number", "abc", 0},  {"zero", "0", 0},
    {"negative", "-3", 0}, {"leading digits", "7x", 7}, {"absent: 1000", nullptr, 1000},
};

TEST(SocketInfoMgr, InitMakesTheConfiguredNumberOfRecords) {
    CSocketInfoMgr& pool = CSocketInfoMgr::Instance();
    for (const SizeCase& c : kSizeCases) {
        SCOPED_TRACE(c.name);
        VuzConfigMgr()->ClearConfValues();
        if (c.setting != nullptr) VuzConfigMgr()->SetConfValue("MAX_SOCKET_SIZE", c.setting);
        const int live = BP_MemGet(BP_MEM_ID_MAX);
        EXPECT_EQ(0, pool.Init());
        EXPECT_EQ(c.records, pool.Size());
        EXPECT_EQ(live + static_cast<int>(c.records), BP_MemGet(BP_MEM_ID_MAX));
        pool.UnInit();
        EXPECT_EQ(0u, pool.Size());
        EXPECT_EQ(live, BP_MemGet(BP_MEM_ID_MAX));
    }
}

TEST(SocketInfoMgr, RecordsComeOutInTheOrderTheyWentIn) {
    CSocketInfoMgr& pool = CSocketInfoMgr::Instance();
    VuzConfigMgr()->SetConfValue("MAX_SOCKET_SIZE", "2");
    ASSERT_EQ(0, pool.Init());
    CaptureLog& log = CaptureLog::capture();

    SOCKET_INFO* a = nullptr;
    SOCKET_INFO* b = nullptr;
    SOCKET_INFO* none = nullptr;
    ASSERT_EQ(0, pool.PopSocketQueue(a));
    ASSERT_EQ(0, pool.PopSocketQueue(b));
    ASSERT_NE(a, b);
    EXPECT_EQ(1, pool.PopSocketQueue(none));
    EXPECT_EQ(nullptr, none);
    EXPECT_EQ(1u, log.count("Queue size is 0."));

    // b goes back first, so it comes out before a; a foreign record is
    // accepted and queued behind them.
    SOCKET_INFO foreign;
    ASSERT_EQ(0, pool.PushSocketQueue(b));
    ASSERT_EQ(0, pool.PushSocketQueue(a));
    ASSERT_EQ(0, pool.PushSocketQueue(&foreign));
    SOCKET_INFO* out = nullptr;
    ASSERT_EQ(0, pool.PopSocketQueue(out));
    EXPECT_EQ(b, out);
    ASSERT_EQ(0, pool.PopSocketQueue(out));
    EXPECT_EQ(a, out);
    ASSERT_EQ(0, pool.PopSocketQueue(out));
    EXPECT_EQ(&foreign, out);

    EXPECT_EQ(1, pool.PushSocketQueue(nullptr));
    EXPECT_EQ(1u, log.count("Socket Info is NULL"));
    EXPECT_EQ(0u, pool.Size());

    ASSERT_EQ(0, pool.PushSocketQueue(a));
    ASSERT_EQ(0, pool.PushSocketQueue(b));
    pool.UnInit();
}

TEST(SocketInfoMgr, PushWritesTheRecordAndItsServiceId) {
    CSocketInfoMgr& pool = CSocketInfoMgr::Instance();
    CaptureLog& log = CaptureLog::capture();
    SOCKET_INFO* info = new SOCKET_INFO();
    BP_MemInc(BP_MEM_ID_MAX);  // the pool's UnInit counts it out
    strcpy(info->chServiceID, "svc-42");
    ASSERT_EQ(0, pool.PushSocketQueue(info));
    EXPECT_EQ(1u, log.count("service id is [svc-42]."));
    pool.UnInit();
}

TEST(SocketInfoMgr, ConcurrentTakersAndGiversKeepEveryRecord) {
    CSocketInfoMgr& pool = CSocketInfoMgr::Instance();
    CaptureLog::capture();  // keeps the push lines off stderr
    VuzConfigMgr()->SetConfValue("MAX_SOCKET_SIZE", "64");
    ASSERT_EQ(0, pool.Init());
    std::vector<std::thread> workers;
    for (int t = 0; t < 8; ++t) {
        workers.emplace_back([&pool] {
            for (int i = 0; i < 2000; ++i) {
                SOCKET_INFO* info = nullptr;
                if (pool.PopSocketQueue(info) == 0) pool.PushSocketQueue(info);
            }
        });
    }
    for (auto& w : workers) w.join();
    ASSERT_EQ(64u, pool.Size());
    std::set<SOCKET_INFO*> seen;
    SOCKET_INFO* info = nullptr;
    std::vector<SOCKET_INFO*> taken;
    while (pool.PopSocketQueue(info) == 0) {
        EXPECT_TRUE(seen.insert(info).second);
        taken.push_back(info);
    }
    EXPECT_EQ(64u, seen.size());
    for (SOCKET_INFO* i : taken) pool.PushSocketQueue(i);
    pool.UnInit();
}

}  // namespace
