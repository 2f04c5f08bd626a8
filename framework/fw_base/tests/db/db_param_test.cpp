#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "DBInterface.h"

namespace {

TEST(DBParam, SettersStoreTheirViewAndType) {
    CDBParam p;
    p.SetInt64(0x123456789LL);
    EXPECT_EQ(p.GetType(), DB_PARAM_TYPE_INT_64);
    EXPECT_EQ(p.AsInt64(), 0x123456789LL);
    EXPECT_EQ(p.AsInt(), 0x23456789);  // the low 32 bits of the same storage

    p.SetString("abc");
    p.SetChar('A');
    EXPECT_EQ(p.GetType(), DB_PARAM_TYPE_CHAR);
    EXPECT_EQ(p.AsChar(), 'A');
    EXPECT_EQ(p.AsString(), "abc");

    p.SetLob("long text");
    EXPECT_EQ(p.GetType(), DB_PARAM_TYPE_LOB);
    EXPECT_EQ(p.AsString(), "long text");
    EXPECT_EQ(p.AsLongString(), "long text");

    struct Case {
        void (*set)(CDBParam&);
        DB_PARAM_TYPE type;
    } cases[] = {
        {[](CDBParam& x) { x.SetInt(5); }, DB_PARAM_TYPE_INT},
        {[](CDBParam& x) { x.SetAsInt(5); }, DB_PARAM_TYPE_INT},
        {[](CDBParam& x) { x.SetFloat(1.5f); }, DB_PARAM_TYPE_FLOAT},
        {[](CDBParam& x) { x.SetBignum(2.25); }, DB_PARAM_TYPE_BIGNUM},
        {[](CDBParam& x) { x.SetAsString("s"); }, DB_PARAM_TYPE_STRING},
        {[](CDBParam& x) { x.SetAsLongString("s"); }, DB_PARAM_TYPE_LOB},
    };
    for (const Case& c : cases) {
        CDBParam q;
        c.set(q);
        EXPECT_EQ(q.GetType(), c.type);
    }
    CDBParam f;
    f.SetFloat(1.5f);
    EXPECT_EQ(f.AsFloat(), 1.5f);
    f.SetBignum(2.25);
    EXPECT_EQ(f.AsBignum(), 2.25);
}

TEST(DBParam, MoveEmptiesTheSourceStringOnly) {
    CDBParam a;
    a.SetString("payload");
    a.SetInt(7);
    CDBParam b(std::move(a));
    EXPECT_EQ(b.AsString(), "payload");
    EXPECT_EQ(b.GetType(), DB_PARAM_TYPE_INT);
    EXPECT_EQ(a.AsString(), "");
    EXPECT_EQ(a.GetType(), DB_PARAM_TYPE_INT);
    EXPECT_EQ(a.AsInt(), 7);
    CDBParam c;
    c = b;
    EXPECT_EQ(c.AsString(), "payload");
    EXPECT_EQ(b.AsString(), "payload");
}

class RecordingConnect : public IDBConnect {
public:
    int Connect(const char*, const char*, const char*) override { return 0; }
    int ReConnect(const char*, const char*, const char*) override { return 0; }
    IDBResultSet* Execute(const char* sql, CDBParam* params, int count) override {
        lastSql = sql;
        lastParams = params;
        lastCount = count;
        return nullptr;
    }
    int SEQNextVal(const char*) override { return 0; }
    int Commit() override { return 0; }
    int Rollback() override { return 0; }
    int DisConnect() override { return 0; }
    bool IsConnected() override { return true; }
    int getDbType() override { return 0; }
    void setDbType(int) override {}
    int getPoolVersion() override { return 0; }
    void setPoolVersion(int) override {}
    void setAutoCommit(int) override {}
    void Clear() override {}
    void setCreateTime(time_t t) { m_tCreateTime = t; }

    std::string lastSql;
    CDBParam* lastParams = nullptr;
    int lastCount = -1;
};

TEST(DBConnect, NamedForwardersAndCreateTime) {
    RecordingConnect c;
    EXPECT_LE(c.GetCreateTime(), time(nullptr));
    CDBParam params[2];
    using Fn = IDBResultSet* (IDBConnect::*)(const char*, CDBParam*, int);
    const Fn forwarders[] = {&IDBConnect::Insert, &IDBConnect::Delete, &IDBConnect::Update, &IDBConnect::Select};
    int n = 0;
    for (Fn f : forwarders) {
        std::string sql = "stmt " + std::to_string(n);
        EXPECT_EQ((c.*f)(sql.c_str(), params, n), nullptr);
        EXPECT_EQ(c.lastSql, sql);
        EXPECT_EQ(c.lastParams, params);
        EXPECT_EQ(c.lastCount, n);
        ++n;
    }
    c.setCreateTime(12345);
    RecordingConnect copy(c);
    EXPECT_EQ(copy.GetCreateTime(), 12345);
}

}  // namespace

#include "BPMemStat.h"
#include "DBDriverManager.h"

namespace {

TEST(MemStat, CountsKindsWithLiveObjects) {
    int saved[BP_MEM_STAT_COUNT];
    memcpy(saved, g_bp_memstat, sizeof(saved));
    memset(g_bp_memstat, 0, sizeof(g_bp_memstat));
    EXPECT_EQ(BP_CheckMemLeak(), 0);
    int* obj = BP_New<int>(BP_MEM_DBCONN, 5);
    BP_MemInc(BP_MEM_ID_MAX);
    BP_MemInc(BP_MEM_ID_MAX);
    EXPECT_EQ(BP_CheckMemLeak(), 2);
    BP_Delete(obj, BP_MEM_DBCONN);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(BP_CheckMemLeak(), 1);
    BP_MemInc(-1);  // out of range: ignored
    BP_MemInc(BP_MEM_STAT_COUNT);
    EXPECT_EQ(BP_CheckMemLeak(), 1);
    memcpy(g_bp_memstat, saved, sizeof(saved));
}

std::string g_finiText;
int finiCallback(const std::string& text) {
    g_finiText = text;
    return 7;
}

TEST(DBDriverManagerState, UninitialisedManager) {
    CDBDriverManager& m = CDBDriverManager::Instance(1);
    EXPECT_EQ(&CDBDriverManager::Instance(5), &CDBDriverManager::Instance(0));
    EXPECT_FALSE(m.IsInited());
    EXPECT_EQ(m.GetConnection(), nullptr);
    m.PutConnToPool(nullptr);
    EXPECT_EQ(m.GetThreadDBConnection(), nullptr);
    EXPECT_FALSE(m.RefreshThreadConn());
    EXPECT_EQ(m.CloseThreadDBConnection(), -1);
    // The function runs also when the manager was never initialised.
    EXPECT_EQ(m.Fini("10.0.0.7", &finiCallback), 7);
    EXPECT_EQ(g_finiText, "10.0.0.7");
    EXPECT_EQ(m.Fini("x", nullptr), 0);
    EXPECT_EQ(m.GetOdbcServiceIp(), "");
    m.SetServiceIp("10.0.0.8");
    EXPECT_EQ(m.GetServiceIp(), "10.0.0.8");
    EXPECT_EQ(m.GetDbType(), DB_PGSQL);
}

}  // namespace
