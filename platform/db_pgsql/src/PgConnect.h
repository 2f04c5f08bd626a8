// PostgreSQL driver over libpq: the connection and result-set classes.
#pragma once

#include <libpq-fe.h>

#include <string>

#include "DBInterface.h"

class CDBExceptionAlarm;

namespace kep_pg {

class PgResultSet : public IDBResultSet {
public:
    PgResultSet() {}
    ~PgResultSet() override { Close(); }
    PgResultSet(const PgResultSet&) = delete;
    PgResultSet& operator=(const PgResultSet&) = delete;

    void Reset(PGresult* res);
    void Close() override;
    bool HasNext() override;
    int GetInt() override;
    float GetFloat() override;
    double GetBignum() override;
    long long GetInt64() override;
    std::string GetString() override;
    std::string GetLob() override;
    long GetRpc() override;
    int GetRowCount() override;

private:
    // The next column of the current row; null for SQL NULL or past the end.
    const char* NextValue();

    PGresult* m_res = nullptr;
    int m_row = -1;
    int m_col = 0;
};

class PgConnect : public IDBConnect, public IDBConnectTarget {
public:
    PgConnect();
    ~PgConnect() override;

    void SetTarget(const char* host, const char* port) override;

    int Connect(const char* server, const char* user, const char* password) override;
    int ReConnect(const char* server, const char* user, const char* password) override;
    IDBResultSet* Execute(const char* sql, CDBParam* params, int count) override;
    int SEQNextVal(const char* sequence) override;
    int Commit() override;
    int Rollback() override;
    int DisConnect() override;
    bool IsConnected() override;
    int getDbType() override { return m_iDbType; }
    void setDbType(int type) override { m_iDbType = type; }
    int getPoolVersion() override { return m_iPoolVersion; }
    void setPoolVersion(int version) override { m_iPoolVersion = version; }
    void setAutoCommit(int on) override { m_bAutoCommit = on != 0; }
    void Clear() override;

private:
    bool EndTransaction(const char* command);
    void ReportFailure(PGresult* res, const char* what);

    PGconn* m_conn = nullptr;
    std::string m_strHost;
    std::string m_strPort;
    int m_iDbType = 0;
    int m_iPoolVersion = 0;
    bool m_bAutoCommit = false;
    PgResultSet m_result;
};

// The driver's alarm debouncer (callback from InitDBContext).
CDBExceptionAlarm& DriverAlarm();

}  // namespace kep_pg
