#include "MediaSecurity.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DBInterface.h"

namespace {

// One canned row: protocol, encrypted transfer, algorithm text, switch, algorithm.
struct Row {
    int protocol;
    int encTrans;
    std::string algorithms;
    int security;
    int algorithm;
};

class FakeResultSet : public IDBResultSet {
public:
    explicit FakeResultSet(std::vector<Row> rows) : m_rows(std::move(rows)) {}
    void Close() override {}
    bool HasNext() override {
        m_column = 0;
        return ++m_index < static_cast<int>(m_rows.size());
    }
    int GetInt() override {
        const Row& r = m_rows[static_cast<size_t>(m_index)];
        switch (m_column++) {
            case 0:
                return r.protocol;
            case 1:
                return r.encTrans;
            case 3:
                return r.security;
            case 4:
                return r.algorithm;
            default:
                throw std::runtime_error("column is not an integer");
        }
    }
    std::string GetString() override {
        if (m_column++ != 2) {
            throw std::runtime_error("column is not a text");
        }
        return m_rows[static_cast<size_t>(m_index)].algorithms;
    }
    float GetFloat() override { return 0; }
    double GetBignum() override { return 0; }
    long long GetInt64() override { return 0; }
    std::string GetLob() override { return {}; }
    long GetRpc() override { return 0; }
    int GetRowCount() override { return static_cast<int>(m_rows.size()); }

private:
    std::vector<Row> m_rows;
    int m_index = -1;
    int m_column = 0;
};

class FakeConnection : public IDBConnect {
public:
    IDBResultSet* Execute(const char* sql, CDBParam* params, int count) override {
        lastSql = sql;
        lastParam = count == 1 ? params[0].AsString() : "";
        if (throwOnExecute) {
            throw std::runtime_error("connection lost");
        }
        if (noAnswer) {
            return nullptr;
        }
        m_rs.reset(new FakeResultSet(rows));
        return m_rs.get();
    }
    int Connect(const char*, const char*, const char*) override { return 0; }
    int ReConnect(const char*, const char*, const char*) override { return 0; }
    int SEQNextVal(const char*) override { return 0; }
    int Commit() override { return 0; }
    int Rollback() override { return 0; }
    int DisConnect() override { return 0; }
    bool IsConnected() override { return true; }
    int getDbType() override { return 1; }
    void setDbType(int) override {}
    int getPoolVersion() override { return 0; }
    void setPoolVersion(int) override {}
    void setAutoCommit(int) override {}
    void Clear() override {}

    std::vector<Row> rows;
    bool noAnswer = false;
    bool throwOnExecute = false;
    std::string lastSql;
    std::string lastParam;

private:
    std::unique_ptr<FakeResultSet> m_rs;
};

TEST(MediaSecurityTest, StrategyFromCatalogueRow) {
    struct Case {
        const char* name;
        Row row;
        uint32_t keyBefore;
        uint32_t strategy;
        uint32_t key;
    };
    const std::vector<Case> cases = {
        {"security off", {2, 1, "1111111111", 0, 1}, 7, 0, 7},
        {"AES, CBC device on own protocol", {2, 1, "1111111111", 1, 1}, 0, 5, 1},
        {"AES, CBC device on another protocol", {1, 1, "1111111111", 1, 1}, 0, 2, 1},
        {"AES-256 without CBC", {2, 1, "1101111111", 1, 1}, 0, 1, 1},
        {"short text: no key flag", {2, 1, "111", 1, 1}, 9, 5, 0},
        {"empty text: no flags", {2, 1, "", 1, 1}, 9, 2, 0},
        {"XOR device", {2, 1, "1", 1, 0}, 9, 3, 9},
        {"XOR without device support", {2, 1, "0", 1, 0}, 9, 4, 9},
        {"XOR without encrypted transfer", {2, 0, "1111111111", 1, 0}, 9, 4, 9},
        {"AES without encrypted transfer", {2, 0, "", 1, 1}, 0, 2, 1},
        {"unknown algorithm", {2, 1, "1111111111", 1, 5}, 3, 77, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeConnection db;
        db.rows = {c.row};
        _ST_MEDIA_SECURITY_INFO info = {77, 0, 0, c.keyBefore};
        ASSERT_EQ(0, CMediaSecurity::instance().getMediaSecurity(&db, "34020000001320000001", info));
        EXPECT_EQ(c.strategy, info.mediaStrategy);
        EXPECT_EQ(c.key, info.mediaSecurityKey);
        EXPECT_EQ("34020000001320000001", db.lastParam) << "camera code bound as a parameter";
        EXPECT_EQ(std::string::npos, db.lastSql.find("34020000001320000001"));
    }
}

TEST(MediaSecurityTest, FailuresLeaveStrategyUnfilled) {
    _ST_MEDIA_SECURITY_INFO info = {42, 0, 0, 0};
    FakeConnection none;
    EXPECT_EQ(1, CMediaSecurity::instance().getMediaSecurity(&none, "cam", info)) << "no row";
    FakeConnection noAnswer;
    noAnswer.noAnswer = true;
    EXPECT_EQ(1, CMediaSecurity::instance().getMediaSecurity(&noAnswer, "cam", info));
    FakeConnection throwing;
    throwing.throwOnExecute = true;
    EXPECT_EQ(1, CMediaSecurity::instance().getMediaSecurity(&throwing, "cam", info));
    EXPECT_EQ(1, CMediaSecurity::instance().getMediaSecurity(nullptr, "cam", info));
    // No database pool set up in this program: no pooled connection.
    EXPECT_EQ(1, CMediaSecurity::instance().getMediaSecurity("cam", info));
    EXPECT_EQ(42u, info.mediaStrategy);
}

TEST(MediaSecurityTest, PeerVersionRaisesToPartialOfb) {
    struct Case {
        uint32_t strategy;
        uint32_t version;
        uint32_t live;
        uint32_t playback;
    };
    const std::vector<Case> cases = {{1, 1, 1, 6}, {2, 1, 6, 6}, {5, 1, 5, 6}, {3, 1, 3, 3},
                                     {2, 0, 2, 2}, {1, 0, 1, 1}, {0, 7, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.strategy * 10 + c.version);
        _ST_MEDIA_SECURITY_INFO live = {c.strategy, 1, 1, 0};
        CMediaSecurity::instance().fillMediaSecurityVersion(c.version, live);
        EXPECT_EQ(c.live, live.mediaStrategy);
        _ST_MEDIA_SECURITY_INFO playback = {c.strategy, 1, 1, 0};
        CMediaSecurity::instance().fillPlayBackMediaSecurityVersion(c.version, playback);
        EXPECT_EQ(c.playback, playback.mediaStrategy);
    }
}

}  // namespace
