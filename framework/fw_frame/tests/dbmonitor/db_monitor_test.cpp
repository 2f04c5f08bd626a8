#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "DBDriverManager.h"
#include "DBMonitorService.h"
#include "logdbkey_env.h"

namespace {

int pidOf(IDBConnect* c) {
    IDBResultSet* rs = c->Execute("select pg_backend_pid()", nullptr, 0);
    int pid = rs != nullptr && rs->HasNext() ? rs->GetInt() : -1;
    c->Commit();
    return pid;
}

TEST(DBMonitor, RefreshesEveryHalfMinuteAndWaitsForASetBackClock) {
    logdbkey_test::KeyEnv env;
    logdbkey_test::PgDatabase db;
    CDBMonitorService svc;
    EXPECT_EQ(svc.HandleCmd(nullptr), 0);
    EXPECT_LE(svc.GetLastRefresh(), time(nullptr));
    if (!db.have) KEP_TEST_SKIP("no PostgreSQL test server");
    ASSERT_TRUE(env.ready);
    logdbkey_test::enterBinFolder();
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>1</poolsize>"));
    CDBDriverManager& mgr = CDBDriverManager::Instance(0);
    ASSERT_EQ(mgr.Init([](int, const char*, const char*) { return true; }), 0);

    IDBConnect* c = mgr.GetConnection();
    int pid = pidOf(c);
    mgr.PutConnToPool(c);
    ASSERT_TRUE(db.exec("select pg_terminate_backend(" + std::to_string(pid) + ")"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));

    struct Case {
        const char* name;
        long offset;  // last refresh relative to now
        bool refreshed;
    } cases[] = {
        {"30 s ago: not yet", -30, false},
        {"clock set back an hour", 3600, false},
        {"31 s ago: refresh", -31, true},
    };
    for (const Case& k : cases) {
        time_t last = time(nullptr) + k.offset;
        svc.SetLastRefresh(last);
        EXPECT_EQ(svc.Routing(), 0u) << k.name;
        if (k.refreshed) {
            EXPECT_GE(svc.GetLastRefresh(), last + 31) << k.name;
        } else {
            EXPECT_EQ(svc.GetLastRefresh(), last) << k.name;
        }
    }
    // The killed connection was renewed by the one refresh.
    c = mgr.GetConnection();
    ASSERT_NE(c, nullptr);
    int fresh = pidOf(c);
    EXPECT_GT(fresh, 0);
    EXPECT_NE(fresh, pid);
    mgr.PutConnToPool(c);
    mgr.Fini();
}

}  // namespace
