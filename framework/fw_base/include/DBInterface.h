// The contract between the framework and the database driver libraries.
//
// SQL texts carry typed named binds (":devCode<char[33]>", ":id<int>"); the
// parameters of Execute are bound to them in array order and are always sent
// apart from the statement text.
#pragma once

#include <ctime>
#include <string>

enum DB_PARAM_TYPE {
    DB_PARAM_TYPE_INT = 0,
    DB_PARAM_TYPE_FLOAT = 1,
    DB_PARAM_TYPE_STRING = 2,
    DB_PARAM_TYPE_LOB = 3,
    DB_PARAM_TYPE_BIGNUM = 4,
    DB_PARAM_TYPE_CHAR = 5,
    DB_PARAM_TYPE_INT_64 = 6
};

enum DB_CONNECT_TYPE { DB_ORACLE = 0, DB_PGSQL = 1 };

// The exception callback of the driver context: (alarm code, user, server) -> handled.
typedef bool (*DB_EXCEPTION_CALLBACK)(int code, const char* user, const char* server);

// One typed bind value. Getters return the stored view without converting.
class CDBParam {
public:
    CDBParam();
    CDBParam(const CDBParam& other);
    CDBParam(CDBParam&& other) noexcept;
    CDBParam& operator=(const CDBParam& other);
    CDBParam& operator=(CDBParam&& other) noexcept;
    ~CDBParam();

    void SetInt(int value);
    void SetAsInt(int value);
    void SetInt64(long long value);
    void SetFloat(float value);
    void SetBignum(double value);
    void SetChar(char value);
    void SetString(std::string value);
    void SetAsString(std::string value);
    void SetLob(std::string value);
    void SetAsLongString(std::string value);

    DB_PARAM_TYPE GetType() const;
    int AsInt() const;
    long long AsInt64() const;
    float AsFloat() const;
    double AsBignum() const;
    char AsChar() const;
    std::string AsString() const;
    std::string AsLob() const;
    std::string AsLongString() const;

private:
    DB_PARAM_TYPE m_type;
    union {
        int i;
        long long i64;
        float f;
        double d;
    } u;
    std::string m_strValue;
    char m_cValue;
};

// A query answer read row by row; owned by the connection that produced it.
class IDBResultSet {
public:
    virtual ~IDBResultSet() {}
    virtual void Close() = 0;
    // Moves to the next row; false when there is none.
    virtual bool HasNext() = 0;
    // Each getter reads the current row's next column, left to right.
    virtual int GetInt() = 0;
    virtual float GetFloat() = 0;
    virtual double GetBignum() = 0;
    virtual long long GetInt64() = 0;
    virtual std::string GetString() = 0;
    virtual std::string GetLob() = 0;
    // Rows processed by the statement (rows changed, or rows returned).
    virtual long GetRpc() = 0;
    // Rows of the answer.
    virtual int GetRowCount() = 0;

    int AsInt() { return GetInt(); }
    std::string AsString() { return GetString(); }
    std::string AsLongString() { return GetLob(); }
};

// A database connection of a driver library.
class IDBConnect {
public:
    IDBConnect();
    IDBConnect(const IDBConnect& other);
    IDBConnect& operator=(const IDBConnect& other);
    virtual ~IDBConnect();

    // -1 is failure, anything else success. The password is plain text.
    virtual int Connect(const char* server, const char* user, const char* password) = 0;
    virtual int ReConnect(const char* server, const char* user, const char* password) = 0;
    // Runs one statement with params[0..count) bound in order; null on failure.
    virtual IDBResultSet* Execute(const char* sql, CDBParam* params, int count) = 0;
    virtual int SEQNextVal(const char* sequence) = 0;
    virtual int Commit() = 0;
    virtual int Rollback() = 0;
    virtual int DisConnect() = 0;
    virtual bool IsConnected() = 0;
    virtual int getDbType() = 0;
    virtual void setDbType(int type) = 0;
    virtual int getPoolVersion() = 0;
    virtual void setPoolVersion(int version) = 0;
    virtual void setAutoCommit(int on) = 0;
    virtual void Clear() = 0;

    IDBResultSet* Insert(const char* sql, CDBParam* params, int count);
    IDBResultSet* Delete(const char* sql, CDBParam* params, int count);
    IDBResultSet* Update(const char* sql, CDBParam* params, int count);
    IDBResultSet* Select(const char* sql, CDBParam* params, int count);
    time_t GetCreateTime() const;

protected:
    time_t m_tCreateTime;
};

// Optional second interface of a driver's connection: the network address of
// the server, set by the driver manager before Connect.
class IDBConnectTarget {
public:
    virtual ~IDBConnectTarget() {}
    virtual void SetTarget(const char* host, const char* port) = 0;
};

// Entry points of a driver library ("db_pgsql", "db_oracle").
extern "C" {
typedef void (*PFN_InitDBContext)(DB_EXCEPTION_CALLBACK callback);
typedef IDBConnect* (*PFN_CreateDBConnect)();
}
