#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "DBDriverManager.h"
#include "LogDbService.h"
#include "OMAdapter.h"
#include "logdbkey_env.h"

namespace {

TEST(MemOutput, RecordsAreCutQueuedInOrderAndOnlyForReadQueues) {
    BP::CMemOutput out;
    // No service reads the queues yet: nothing is kept.
    EXPECT_EQ(out.OperationOutput("a", "", 6, "", "", "", "", "", "", 0, "", "", ""), 0);
    EXPECT_EQ(out.OperationCount(), 0u);
    out.SetOperationReader(true);
    out.SetSecurityReader(true);

    std::string longAccount(40, 'a');
    // 1023 ASCII bytes then a 3-byte character: the character does not fit and is not split.
    std::string info = std::string(1023, 'x') + "\xE4\xB8\xAD" + "tail";
    EXPECT_EQ(out.OperationOutput(longAccount.c_str(), "10.1.1.1", 6, "svc", "SCU", "node", "0101", nullptr,
                                  "20240101T000000Z", 480, "successful", "", info.c_str()),
              1);
    EXPECT_EQ(out.OperationOutput("second", nullptr, 3, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
                                  nullptr, nullptr, nullptr),
              2);
    EXPECT_EQ(out.SecurityOutput("sec", "10.1.1.2", 3, "", "", "", "0202", "", 0, "failed", "109", "x"), 0);

    MemLogRecord r;
    ASSERT_EQ(out.PopOperationLog(r), 0);
    EXPECT_EQ(std::string(r.account), std::string(32, 'a'));
    EXPECT_STREQ(r.client_ip, "10.1.1.1");
    EXPECT_EQ(+r.grade, 6);
    EXPECT_EQ(+r.utc_offset, 480);
    EXPECT_STREQ(r.operated_object_code, "");
    EXPECT_EQ(std::string(r.additional_info), std::string(1023, 'x'));
    // A record put back comes first again.
    out.RequeueOperationLog(r);
    MemLogRecord again;
    ASSERT_EQ(out.PopOperationLog(again), 0);
    EXPECT_EQ(memcmp(&again, &r, sizeof(r)), 0);
    ASSERT_EQ(out.PopOperationLog(r), 0);
    EXPECT_STREQ(r.account, "second");
    EXPECT_EQ(out.PopOperationLog(r), -1);
    ASSERT_EQ(out.PopSecurityLog(r), 0);
    EXPECT_STREQ(r.err_code, "109");
    EXPECT_EQ(out.PopSecurityLog(r), -1);
}

class LogServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!db.have) KEP_TEST_SKIP("no PostgreSQL test server");
        ASSERT_TRUE(env.ready);
        logdbkey_test::enterBinFolder();
        const char* cols =
            "(id serial, account varchar(33), client_ip varchar(16), grade int, service_code varchar(25), "
            "module_type varchar(25), node_code varchar(33), operation_code varchar(7), %s occur_time varchar(18), "
            "utc_offset int, err_code varchar(10), result varchar(3), additional_info varchar(1025))";
        char sql[1024];
        snprintf(sql, sizeof(sql), cols, "operated_object_code varchar(1025),");
        ASSERT_TRUE(db.exec(std::string("create table tbl_operation_log ") + sql));
        snprintf(sql, sizeof(sql), cols, "");
        ASSERT_TRUE(db.exec(std::string("create table tbl_security_log ") + sql));
        ASSERT_TRUE(logdbkey_test::writeDbXml(env, db.pg, db.name, "<poolsize>1</poolsize>"));
        ASSERT_EQ(CDBDriverManager::Instance(0).Init([](int, const char*, const char*) { return true; }), 0);
        ASSERT_EQ(KEP_LogInitOutput(&out), 0);
    }
    void TearDown() override {
        KEP_LogCleanOutput();
        CDBDriverManager::Instance(0).Fini();
    }
    // Rows of a table as "account|result|err_code" in insertion order.
    std::string rows(const char* table) {
        IDBConnect* c = CDBDriverManager::Instance(0).GetConnection();
        if (c == nullptr) return "<no connection>";
        std::string sql = std::string("select account, result, err_code from ") + table + " order by id";
        IDBResultSet* rs = c->Execute(sql.c_str(), nullptr, 0);
        std::string s;
        while (rs != nullptr && rs->HasNext()) {
            std::string a = rs->GetString();
            std::string r = rs->GetString();
            std::string e = rs->GetString();
            s += a + "|" + r + "|" + e + ";";
        }
        CDBDriverManager::Instance(0).PutConnToPool(c);
        return s;
    }
    static void drain(BP::IService& svc) {
        for (int i = 0; i < 100 && svc.Routing() == 1;) ++i;
    }

    logdbkey_test::KeyEnv env;
    logdbkey_test::PgDatabase db;
    BP::CMemOutput out;
};

TEST_F(LogServiceTest, RecordsReachTheTablesOldestFirst) {
    BP::COperLogService oper(&out);
    BP::CSecLogService sec(&out);
    Logger* log = OMAdapter::getInstance()->getLogger();
    struct Case {
        const char* user;
        const char* result;
    } cases[] = {{"u1", "successful"}, {"u2", "Successful"}, {"u3", "successful "}, {"u4", "failed"}};
    for (const Case& c : cases) {
        log->logOperation(6, c.user, "10.0.0.1", "cam", "0101", "edit", c.result, __FILE__, __LINE__, __FUNCTION__,
                          1234, "%s", "text; it's ' quoted");
    }
    log->logSecurity(3, "s1", "10.0.0.2", "0202", "login", "failed", __FILE__, __LINE__, __FUNCTION__, 5678, "x");

    // No thread connection yet: nothing is written, nothing is lost.
    EXPECT_EQ(oper.Routing(), 0u);
    EXPECT_EQ(out.OperationCount(), 4u);

    ASSERT_EQ(CDBDriverManager::Instance(0).OpenThreadDBConnection(), 0);
    EXPECT_EQ(oper.Routing(), 1u);  // one record per pass
    EXPECT_EQ(out.OperationCount(), 3u);
    drain(oper);
    drain(sec);
    EXPECT_EQ(oper.Routing(), 0u);
    EXPECT_EQ(rows("tbl_operation_log"), "u1|0|;u2|1|1234;u3|1|1234;u4|1|1234;");
    EXPECT_EQ(rows("tbl_security_log"), "s1|1|5678;");
    EXPECT_EQ(oper.HandleCmd(nullptr), 0);
    CDBDriverManager::Instance(0).CloseThreadDBConnection();
}

TEST_F(LogServiceTest, LostConnectionKeepsTheRecordRefusedRecordIsDropped) {
    BP::COperLogService oper(&out);
    ASSERT_EQ(CDBDriverManager::Instance(0).OpenThreadDBConnection(), 0);
    IDBConnect* c = CDBDriverManager::Instance(0).GetThreadDBConnection();
    IDBResultSet* rs = c->Execute("select pg_backend_pid()", nullptr, 0);
    ASSERT_TRUE(rs != nullptr && rs->HasNext());
    int pid = rs->GetInt();
    c->Commit();

    out.OperationOutput("kept", "", 6, "", "", "", "", "", "", 0, "successful", "", "");
    ASSERT_TRUE(db.exec("select pg_terminate_backend(" + std::to_string(pid) + ")"));
    for (int i = 0; i < 200 && c->IsConnected(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(oper.Routing(), 0u);  // the insert fails, the connection is renewed
    EXPECT_EQ(out.OperationCount(), 1u);
    EXPECT_EQ(oper.Routing(), 1u);
    EXPECT_EQ(rows("tbl_operation_log"), "kept|0|;");

    // A record the database refuses (while connected) is not tried forever.
    ASSERT_TRUE(db.exec("alter table tbl_operation_log rename to tbl_operation_log_x"));
    out.OperationOutput("refused", "", 6, "", "", "", "", "", "", 0, "successful", "", "");
    EXPECT_EQ(oper.Routing(), 0u);
    EXPECT_EQ(out.OperationCount(), 0u);
    ASSERT_TRUE(db.exec("alter table tbl_operation_log_x rename to tbl_operation_log"));
    out.OperationOutput("after", "", 6, "", "", "", "", "", "", 0, "successful", "", "");
    EXPECT_EQ(oper.Routing(), 1u);
    EXPECT_EQ(rows("tbl_operation_log"), "kept|0|;after|0|;");
    CDBDriverManager::Instance(0).CloseThreadDBConnection();
}

TEST_F(LogServiceTest, FailedCommitIsAFailedInsert) {
    BP::COperLogService oper(&out);
    ASSERT_EQ(CDBDriverManager::Instance(0).OpenThreadDBConnection(), 0);
    // Checked only at commit: "refused" is refused, "killed" ends the connection's server process.
    ASSERT_TRUE(
        db.exec("create function fail_at_commit() returns trigger language plpgsql as $$ begin "
                "if new.account = 'killed' then perform pg_terminate_backend(pg_backend_pid()); end if; "
                "if new.account = 'refused' then raise exception 'refused at commit'; end if; "
                "return null; end $$"));
    ASSERT_TRUE(
        db.exec("create constraint trigger fail_at_commit after insert on tbl_operation_log "
                "deferrable initially deferred for each row execute function fail_at_commit()"));

    out.OperationOutput("refused", "", 6, "", "", "", "", "", "", 0, "successful", "", "");
    EXPECT_EQ(oper.Routing(), 0u);        // not counted as written
    EXPECT_EQ(out.OperationCount(), 0u);  // the database refused it: dropped

    out.OperationOutput("killed", "", 6, "", "", "", "", "", "", 0, "successful", "", "");
    EXPECT_EQ(oper.Routing(), 0u);
    EXPECT_EQ(out.OperationCount(), 1u);  // lost with its connection: kept for the renewed one
    ASSERT_TRUE(db.exec("drop trigger fail_at_commit on tbl_operation_log"));
    EXPECT_EQ(oper.Routing(), 1u);
    EXPECT_EQ(out.OperationCount(), 0u);
    EXPECT_EQ(rows("tbl_operation_log"), "killed|0|;");
    CDBDriverManager::Instance(0).CloseThreadDBConnection();
}

TEST_F(LogServiceTest, OnlyTheSecurityCopy) {
    BP::CSecLogService sec(&out);
    Logger* log = OMAdapter::getInstance()->getLogger();
    log->logOperation(6, "op", "", "", "", "", "successful", __FILE__, __LINE__, __FUNCTION__, 1, "x");
    log->logSecurity(6, "sec", "", "", "", "successful", __FILE__, __LINE__, __FUNCTION__, 1, "x");
    EXPECT_EQ(out.OperationCount(), 0u);
    EXPECT_EQ(out.SecurityCount(), 1u);
}

}  // namespace
