// Driver manager and PostgreSQL driver against the test server.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BPMemStat.h"
#include "DBDriverManager.h"
#include "OMAdapter.h"
#include "logdbkey_env.h"

using logdbkey_test::KeyEnv;
using logdbkey_test::PgDatabase;

namespace {

std::mutex g_mutex;
std::vector<int> g_codes;
bool capture(int code, const char*, const char*) {
    std::lock_guard<std::mutex> g(g_mutex);
    g_codes.push_back(code);
    return true;
}
std::vector<int> codes() {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_codes;
}
int countOf(int code) {
    int n = 0;
    for (int c : codes()) n += c == code;
    return n;
}

class DbPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!db.have) KEP_TEST_SKIP("no PostgreSQL test server");
        ASSERT_TRUE(env.ready);
        logdbkey_test::enterBinFolder();
        FW_LOG_CONF conf;
        memset(&conf, 0, sizeof(conf));
        snprintf(conf.Path, sizeof(conf.Path), "%s/log", env.home.c_str());
        snprintf(conf.ModuleType, sizeof(conf.ModuleType), "UT");
        for (auto& i : conf.LogInfo) {
            i.Size = 1 << 22;
            i.Number = 1;
            i.Level = 6;
        }
        KEP_LogInit(&conf, nullptr);
        {
            std::lock_guard<std::mutex> g(g_mutex);
            g_codes.clear();
        }
        baseline = BP_MemGet(BP_MEM_DBCONN);
    }
    void TearDown() override {
        CDBDriverManager::Instance(0).Fini();
        CDBDriverManager::Instance(1).Fini();
        KEP_LogClean();
    }
    CDBDriverManager& mgr() { return CDBDriverManager::Instance(0); }
    std::string runLog() { return kep::test::readFile(env.home + "/log/UT_Run.log"); }
    // The server process id behind a connection.
    static int backendPid(IDBConnect* c) {
        IDBResultSet* rs = c->Execute("select pg_backend_pid()", nullptr, 0);
        if (rs == nullptr || !rs->HasNext()) return -1;
        int pid = rs->GetInt();
        c->Commit();
        return pid;
    }
    bool kill(int pid) { return db.exec("select pg_terminate_backend(" + std::to_string(pid) + ")"); }

    KeyEnv env;
    PgDatabase db;
    int baseline = 0;
};

TEST_F(DbPoolTest, PoolAndThreadConnections) {
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>2</poolsize>"));
    ASSERT_EQ(mgr().Init(&capture), 0);
    EXPECT_EQ(mgr().Init(&capture), 0);  // already initialised
    EXPECT_EQ(BP_MemGet(BP_MEM_DBCONN) - baseline, 2);
    EXPECT_EQ(countOf(602), 1);  // the first successful log-on clears once

    IDBConnect* a = mgr().GetConnection();
    IDBConnect* b = mgr().GetConnection();
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(backendPid(a), backendPid(b));
    EXPECT_EQ(mgr().GetIdleCount(), 0);
    mgr().PutConnToPool(a);
    mgr().PutConnToPool(b);
    EXPECT_EQ(mgr().GetIdleCount(), 2);

    EXPECT_EQ(mgr().GetThreadDBConnection(), nullptr);
    EXPECT_FALSE(mgr().RefreshThreadConn());
    IDBConnect* seen[2] = {nullptr, nullptr};
    std::thread t1([&] {
        ASSERT_EQ(mgr().OpenThreadDBConnection(), 0);
        ASSERT_EQ(mgr().OpenThreadDBConnection(), 0);  // keeps the first one
        seen[0] = mgr().GetThreadDBConnection();
        EXPECT_GT(backendPid(seen[0]), 0);
    });
    std::thread t2([&] {
        ASSERT_EQ(mgr().OpenThreadDBConnection(), 0);
        seen[1] = mgr().GetThreadDBConnection();
    });
    t1.join();
    t2.join();
    ASSERT_NE(seen[0], nullptr);
    ASSERT_NE(seen[1], nullptr);
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(BP_MemGet(BP_MEM_DBCONN) - baseline, 4);
    EXPECT_EQ(mgr().Fini(), 0);
    EXPECT_EQ(BP_MemGet(BP_MEM_DBCONN), baseline);
    EXPECT_EQ(mgr().GetConnection(), nullptr);
}

TEST_F(DbPoolTest, BoundValuesStayDataAndGettersReadThem) {
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>1</poolsize>"));
    ASSERT_EQ(mgr().Init(&capture), 0);
    IDBConnect* c = mgr().GetConnection();
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->Execute("create table t_vals (i int, f real, s varchar(64), l text, b double precision, "
                         "ch char(1), i64 bigint, n int)",
                         nullptr, 0),
              nullptr);
    ASSERT_EQ(c->Commit(), 0);

    const std::string nasty[] = {"x'); drop table t_vals; --", "O'Brien; \"q\" :notabind $1 ::text"};
    int id = 0;
    for (const std::string& s : nasty) {
        CDBParam p[7];
        p[0].SetInt(-42 - id);
        p[1].SetFloat(1.5f);
        p[2].SetAsString(s);
        p[3].SetLob(std::string(5000, 'L'));
        p[4].SetBignum(12345678.125);
        p[5].SetChar('Y');
        p[6].SetInt64(9000000000LL + id);
        IDBResultSet* rs = c->Insert(
            "insert into t_vals (i, f, s, l, b, ch, i64) values (:i<int>, :f<float>, :s<char[64]>, :l<lob>, "
            ":b<double>, :ch<char>, :i64<int64>);",
            p, 7);
        ASSERT_NE(rs, nullptr) << s;
        EXPECT_EQ(rs->GetRpc(), 1);
        ++id;
    }
    ASSERT_EQ(c->Commit(), 0);

    for (int k = 0; k < 2; ++k) {
        CDBParam key;
        key.SetAsString(nasty[k]);
        IDBResultSet* rs =
            c->Select("select i, f, s, l, b, ch, i64, n, 'it''s :x' from t_vals where s = :s<char[64]>", &key, 1);
        ASSERT_NE(rs, nullptr);
        EXPECT_EQ(rs->GetRowCount(), 1);
        ASSERT_TRUE(rs->HasNext());
        EXPECT_EQ(rs->GetInt(), -42 - k);
        EXPECT_FLOAT_EQ(rs->GetFloat(), 1.5f);
        EXPECT_EQ(rs->GetString(), nasty[k]);
        EXPECT_EQ(rs->AsLongString(), std::string(5000, 'L'));
        EXPECT_DOUBLE_EQ(rs->GetBignum(), 12345678.125);
        EXPECT_EQ(rs->GetString(), "Y");
        EXPECT_EQ(rs->GetInt64(), 9000000000LL + k);
        EXPECT_EQ(rs->GetInt(), 0);  // NULL
        EXPECT_EQ(rs->GetString(), "it's :x");
        EXPECT_EQ(rs->GetString(), "");  // past the last column
        EXPECT_FALSE(rs->HasNext());
    }
    IDBResultSet* all = c->Select("select count(*) from t_vals", nullptr, 0);
    ASSERT_NE(all, nullptr);
    ASSERT_TRUE(all->HasNext());
    EXPECT_EQ(all->GetInt(), 2);

    // A failed statement gives null; after a rollback the connection works again.
    CDBParam one;
    one.SetInt(1);
    EXPECT_EQ(c->Execute("select :a, :b", &one, 1), nullptr);
    EXPECT_EQ(c->Execute("selec 1", nullptr, 0), nullptr);
    EXPECT_EQ(c->Rollback(), 0);
    CDBParam zero;
    zero.SetAsString(std::string("a\0b", 3));
    EXPECT_EQ(c->Execute("select :z", &zero, 1), nullptr);

    // Rollback discards, Commit keeps; giving back commits.
    c->Execute("insert into t_vals (i) values (100)", nullptr, 0);
    c->Rollback();
    c->Execute("insert into t_vals (i) values (101)", nullptr, 0);
    mgr().PutConnToPool(c);
    c = mgr().GetConnection();
    ASSERT_NE(c, nullptr);
    IDBResultSet* rs = c->Select("select count(*) from t_vals where i in (100, 101)", nullptr, 0);
    ASSERT_TRUE(rs != nullptr && rs->HasNext());
    EXPECT_EQ(rs->GetInt(), 1);

    ASSERT_NE(c->Execute("create sequence seq_ut", nullptr, 0), nullptr);
    c->Commit();
    EXPECT_EQ(c->SEQNextVal("seq_ut"), 1);
    EXPECT_EQ(c->SEQNextVal("seq_ut"), 2);
    EXPECT_EQ(c->SEQNextVal("seq_ut; drop table t_vals"), -1);
    c->Rollback();
    rs = c->Select("select count(*) from t_vals", nullptr, 0);
    ASSERT_TRUE(rs != nullptr && rs->HasNext());
    EXPECT_EQ(rs->GetInt(), 3);
    mgr().PutConnToPool(c);
}

TEST_F(DbPoolTest, KilledConnectionsRaiseAlarmsAndAreReplaced) {
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>2</poolsize>"));
    ASSERT_EQ(mgr().Init(&capture), 0);
    IDBConnect* a = mgr().GetConnection();
    IDBConnect* b = mgr().GetConnection();
    ASSERT_TRUE(a != nullptr && b != nullptr);
    int pidA = backendPid(a);
    int pidB = backendPid(b);
    ASSERT_GT(pidA, 0);

    // A statement on a connection killed by the server fails and raises 601.
    ASSERT_TRUE(kill(pidA));
    for (int i = 0; i < 200 && a->IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(a->IsConnected());
    EXPECT_EQ(a->Execute("select 1", nullptr, 0), nullptr);
    EXPECT_EQ(countOf(601), 1);
    mgr().PutConnToPool(a);
    mgr().PutConnToPool(b);  // pool: a (dead), b

    // The refresh replaces the dead one (at the front) and keeps the live one.
    mgr().RefreshConn();
    EXPECT_EQ(mgr().GetIdleCount(), 2);
    IDBConnect* first = mgr().GetConnection();
    IDBConnect* second = mgr().GetConnection();
    ASSERT_TRUE(first != nullptr && second != nullptr);
    EXPECT_EQ(backendPid(first), pidB);
    int fresh = backendPid(second);
    EXPECT_GT(fresh, 0);
    EXPECT_NE(fresh, pidA);
    // Statements work again: one clearance after the alarm.
    std::vector<int> all = codes();
    auto alarmAt = std::find(all.begin(), all.end(), 601);
    ASSERT_NE(alarmAt, all.end());
    EXPECT_EQ(std::count(alarmAt, all.end(), 603), 1);
    mgr().PutConnToPool(first);
    mgr().PutConnToPool(second);

    // A dead thread connection is replaced on request.
    ASSERT_EQ(mgr().OpenThreadDBConnection(), 0);
    EXPECT_FALSE(mgr().RefreshThreadConn());  // alive: nothing to do
    int pidT = backendPid(mgr().GetThreadDBConnection());
    ASSERT_TRUE(kill(pidT));
    bool replaced = false;
    for (int i = 0; i < 200 && !replaced; ++i) {
        replaced = mgr().RefreshThreadConn();
        if (!replaced) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(replaced);
    int pidT2 = backendPid(mgr().GetThreadDBConnection());
    EXPECT_GT(pidT2, 0);
    EXPECT_NE(pidT2, pidT);
    EXPECT_EQ(mgr().CloseThreadDBConnection(), 0);
}

TEST_F(DbPoolTest, StatementOnAConnectionLostUnnoticedLogsTheConnectionsReason) {
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>1</poolsize>"));
    ASSERT_EQ(mgr().Init(&capture), 0);
    IDBConnect* c = mgr().GetConnection();
    ASSERT_NE(c, nullptr);
    int pid = backendPid(c);
    ASSERT_GT(pid, 0);
    // Waits until the server process is gone; the connection is not asked meanwhile.
    ASSERT_TRUE(db.exec("select pg_terminate_backend(" + std::to_string(pid) + ", 5000)"));
    EXPECT_EQ(c->Execute("select 1", nullptr, 0), nullptr);
    mgr().PutConnToPool(c);
    const std::string log = runLog();
    const size_t at = log.find("begin transaction: ");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string line = log.substr(at, log.find('\n', at) - at);
    EXPECT_EQ(line.find("[] "), std::string::npos) << line;
    EXPECT_NE(line.find("terminating connection"), std::string::npos) << line;
}

TEST_F(DbPoolTest, LogOnFailuresLeaveNothingOpen) {
    // A database that does not exist refuses every log-on: 600 after retry-times attempts.
    ASSERT_TRUE(
        logdbkey_test::writeDbXml(env, db.pg, db.name + "_missing",
                                  "<poolsize>2</poolsize><retrytime>2</retrytime><intervaltime>5</intervaltime>"));
    EXPECT_EQ(mgr().Init(&capture), -1);
    EXPECT_FALSE(mgr().IsInited());
    EXPECT_EQ(BP_MemGet(BP_MEM_DBCONN), baseline);
    EXPECT_EQ(countOf(600), 1);
    EXPECT_NE(runLog().find("Connect DB fail"), std::string::npos);

    // A role that may open two connections cannot fill a pool of three.
    std::string role = "kep_lim_" + std::to_string(getpid());
    db.exec("drop role if exists " + role);
    ASSERT_TRUE(db.exec("create role " + role + " login connection limit 2"));
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>3</poolsize>", role));
    EXPECT_EQ(mgr().Init(&capture), -1);
    EXPECT_EQ(BP_MemGet(BP_MEM_DBCONN), baseline);
    // Both connections made were closed: the role can log on twice again.
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>2</poolsize>", role));
    bool ok = false;
    for (int i = 0; i < 100 && !ok; ++i) {
        ok = mgr().Init(&capture) == 0;
        if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ok);
    mgr().Fini();
    db.exec("drop role if exists " + role);

    // The Oracle driver is not part of this build: a clear error line, no pool.
    std::string xml = kep::test::readFile(env.config + "/db.xml");
    xml.replace(xml.find("pgsql"), 5, "oracle");
    kep::test::writeFile(env.config + "/db.xml", xml);
    EXPECT_EQ(mgr().Init(&capture), -1);
    EXPECT_NE(runLog().find("the Oracle driver is not part of this installation"), std::string::npos);
}

TEST_F(DbPoolTest, BorrowedConnectionOutlivesFiniAndIsDeletedOnReturn) {
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>1</poolsize>"));
    ASSERT_EQ(mgr().Init(&capture), 0);
    IDBConnect* c = mgr().GetConnection();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(mgr().GetConnection(), nullptr);  // none comes back within 5 s

    ASSERT_EQ(mgr().Fini(), 0);
    // The driver's code stays loaded while a connection of it lives.
    EXPECT_GT(backendPid(c), 0);
    ASSERT_EQ(mgr().Init(&capture), 0);
    EXPECT_EQ(BP_MemGet(BP_MEM_DBCONN) - baseline, 2);
    mgr().PutConnToPool(c);  // of an earlier pool: deleted
    EXPECT_EQ(BP_MemGet(BP_MEM_DBCONN) - baseline, 1);
    EXPECT_EQ(mgr().GetIdleCount(), 1);

    // The center manager is independent of the local one.
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>1</poolsize>", "", "center"));
    CDBDriverManager& center = CDBDriverManager::Instance(1);
    ASSERT_EQ(center.Init(&capture), 0);
    IDBConnect* cc = center.GetConnection();
    ASSERT_NE(cc, nullptr);
    EXPECT_EQ(cc->getDbType(), 1);
    mgr().PutConnToPool(cc);  // wrong class: deleted, not pooled by the local manager
    EXPECT_EQ(mgr().GetIdleCount(), 1);
    EXPECT_EQ(center.GetIdleCount(), 0);
}

TEST_F(DbPoolTest, RefreshSwitchAndAge) {
    ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>1</poolsize><refreshtime>7</refreshtime>"));
    ASSERT_EQ(mgr().Init(&capture), 0);
    EXPECT_TRUE(CDBDriverManager::IsNeedRefreshDBConn());
    EXPECT_EQ(CDBDriverManager::m_iRefreshTime, 7);
    CDBDriverManager::EnableRefreshConn();
    EXPECT_EQ(CDBDriverManager::m_iRefreshTime, 5);
    // A fresh connection is neither dead nor old: the refresh keeps it.
    IDBConnect* c = mgr().GetConnection();
    int pid = backendPid(c);
    mgr().PutConnToPool(c);
    CDBDriverManager::RefreshAllConn();
    c = mgr().GetConnection();
    EXPECT_EQ(backendPid(c), pid);
    mgr().PutConnToPool(c);
    EXPECT_EQ(mgr().loadDBConnectionConfig(), 0);
    EXPECT_EQ(CDBDriverManager::m_iRefreshTime, 7);
}

}  // namespace
