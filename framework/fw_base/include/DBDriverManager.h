// Database driver manager: one per database (0 local, 1 center). Each reads
// its section of db.xml, loads the driver library of the database type, keeps
// a pool of connections any thread may borrow, dedicated per-thread
// connections, renews dead or aged connections and reports their state.
#pragma once

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <pthread.h>

#include "ConfigAlarm.h"
#include "DBInterface.h"
#include "Xml.h"

namespace BP {

// One database's settings from db.xml.
class CDatabaseConnectionConfig {
public:
    CDatabaseConnectionConfig();
    virtual ~CDatabaseConnectionConfig() {}

    DB_CONNECT_TYPE GetDBType() const { return m_enDBType; }
    void SetDBType(DB_CONNECT_TYPE t) { m_enDBType = t; }
    // What Connect receives as the server: the name for PostgreSQL, "ip:port/name" for Oracle.
    const std::string& GetServer() const { return m_strServer; }
    void SetServer(const std::string& s) { m_strServer = s; }
    const std::string& GetServiceIp() const { return m_strServiceIp; }
    void SetServiceIp(const std::string& s) { m_strServiceIp = s; }
    const std::string& GetPort() const { return m_strPort; }
    void SetPort(const std::string& s) { m_strPort = s; }
    const std::string& GetUser() const { return m_strUser; }
    void SetUser(const std::string& s) { m_strUser = s; }
    // Base64 cipher text as stored.
    const std::string& GetPassword() const { return m_strPassword; }
    void SetPassword(const std::string& s) { m_strPassword = s; }
    const std::string& GetIv() const { return m_strIv; }
    void SetIv(const std::string& s) { m_strIv = s; }
    int GetPoolSize() const { return m_iPoolSize; }
    void SetPoolSize(int v) { m_iPoolSize = v; }
    int GetRefreshTime() const { return m_iRefreshTime; }
    void SetRefreshTime(int v) { m_iRefreshTime = v; }
    int GetRetryTimes() const { return m_iRetryTimes; }
    void SetRetryTimes(int v) { m_iRetryTimes = v; }
    int GetRetryInterval() const { return m_iRetryInterval; }
    void SetRetryInterval(int v) { m_iRetryInterval = v; }
    int GetCheckTimes() const { return m_iCheckTimes; }
    void SetCheckTimes(int v) { m_iCheckTimes = v; }

private:
    DB_CONNECT_TYPE m_enDBType;
    std::string m_strServer;
    std::string m_strServiceIp;
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strIv;
    int m_iPoolSize;
    int m_iRefreshTime;
    int m_iRetryTimes;
    int m_iRetryInterval;
    int m_iCheckTimes;
    std::string m_strPort;
};

// Reads the `database` (center false) or `center` (center true) section of db.xml.
class CLoadDatabaseConnectionConfig : public CConfigAlarmer {
public:
    CLoadDatabaseConnectionConfig() {}
    virtual ~CLoadDatabaseConnectionConfig() {}

    // 0, or -1 when the file or a mandatory setting is missing or invalid.
    int LoadConfigFile(const std::string& file, bool center);
    const CDatabaseConnectionConfig& GetDatabaseConnectionConfig() const { return m_oConfig; }

protected:
    int LoadDatabaseNodeConfig(const std::string& section);

private:
    VESK::CXml m_oXml;
    CDatabaseConnectionConfig m_oConfig;
};

}  // namespace BP

class CDBDriverManager {
public:
    typedef bool (*ExceptionCallBack)(int code, const char* user, const char* server);
    typedef int (*FiniCallBack)(const std::string& text);

    // Index 0 (local database) or 1 (center database).
    static CDBDriverManager& Instance(int index);

    virtual ~CDBDriverManager();

    // Builds the pool from the configuration folder's db.xml; a null callback
    // selects the framework's own. 0 on success or when already initialised.
    int Init(ExceptionCallBack callback);
    // The same with an explicit path of the configuration file.
    int Init_qelt(const std::string& file, ExceptionCallBack callback);
    // Reads this manager's section again (the pool stays as it is). 0 or -1.
    int loadDBConnectionConfig();

    // Borrows a pooled connection: null when not initialised, empty, or none comes back within 5 s.
    IDBConnect* GetConnection();
    // Gives a borrowed connection back (one of an earlier pool is deleted).
    void PutConnToPool(IDBConnect* conn);

    // A dedicated connection for the calling thread.
    int OpenThreadDBConnection();
    IDBConnect* GetThreadDBConnection();
    // Replaces the calling thread's connection when it is no longer connected.
    bool RefreshThreadConn();
    // Logs off and deletes the calling thread's connection. 0, or -1 when it had none.
    int CloseThreadDBConnection();

    // Renews dead pooled connections and up to five aged ones.
    void RefreshConn();
    static void RefreshAllConn();
    static void EnableRefreshConn();
    static bool IsNeedRefreshDBConn();

    // Debug report of every connection, at most every 300 s.
    void ReportDBConnectState();
    static void ReportAllDBConnectState();

    int Fini();
    // Shuts down, then (also when not initialised) calls fn(text) under the mutex.
    int Fini(const std::string& text, FiniCallBack fn);

    DB_CONNECT_TYPE GetDbType();
    std::string GetServiceIp();
    void SetServiceIp(const std::string& ip);
    std::string GetOdbcServiceIp() { return std::string(); }

    bool IsInited();
    // Idle pooled connections (for monitoring).
    int GetIdleCount();

    // Minutes after which an idle pooled connection is renewed (0: never).
    static int m_iRefreshTime;

private:
    struct ConnState {
        int state;         // 0 released, 1 connected, 2 refresh, 3 other
        int responseTime;  // ms the log-on took
        time_t createTime;
    };

    // Counting semaphore that outlives every waiter: "destroyed" means closed.
    class CountSem {
    public:
        void open();
        void close();
        bool isOpen();
        void release();
        bool acquireUntil(const std::chrono::steady_clock::time_point& deadline);
        bool tryAcquire();

    private:
        std::mutex m_mutex;
        std::condition_variable m_cond;
        long m_count = 0;
        bool m_open = false;
    };

    explicit CDBDriverManager(int dbClass);
    CDBDriverManager(const CDBDriverManager&) = delete;
    CDBDriverManager& operator=(const CDBDriverManager&) = delete;

    int InitLocked(const std::string& file, ExceptionCallBack callback);
    int CreateConnPool(DB_CONNECT_TYPE type, const std::string& server, const std::string& user,
                       const std::string& password, const std::string& iv, int size);
    // Logs on one new connection; null on failure. responseMs gets the log-on time.
    IDBConnect* GetConnection(DB_CONNECT_TYPE type, const std::string& server, const std::string& user,
                              const std::string& password, const std::string& iv, int* responseMs);
    IDBConnect* NewConnection(DB_CONNECT_TYPE type);
    bool GetDBFcn(const char* libName);
    void UnloadDriver();
    void DeleteConnection(IDBConnect*& conn, bool disconnect);
    int FiniLocked();
    void ResetConfig();

    void* m_hDriver;
    BP::CDatabaseConnectionConfig m_oConfig;
    PFN_CreateDBConnect m_pfnCreateDBConnect;
    std::deque<IDBConnect*> m_pool;
    bool m_bInited;
    ExceptionCallBack m_pfnCallBack;
    int m_iPoolSize;
    CountSem m_sem;
    std::recursive_mutex m_mutex;
    std::map<pthread_t, IDBConnect*> m_threadConns;
    int m_iDbClass;
    int m_iPoolVersion;
    std::map<IDBConnect*, ConnState> m_connStates;
    time_t m_tLastReport;
    // Connections of this manager still alive, and driver handles whose
    // closing waits for them (a borrowed connection may outlive Fini).
    int m_iLiveConns;
    std::vector<void*> m_pendingClose;

    static CDBDriverManager m_Mgr[2];
};

namespace BP {
using ::CDBDriverManager;
}  // namespace BP
