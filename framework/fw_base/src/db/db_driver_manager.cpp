#include "DBDriverManager.h"

#include <dlfcn.h>
#include <openssl/crypto.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "BPDirectory.h"
#include "BPKeyConfig.h"
#include "BPMemStat.h"
#include "DBExceptionAlarm.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "OMAdapter.h"

namespace {

Logger* logger() { return OMAdapter::getInstance()->getLogger(); }

const char* stateName(int s) {
    switch (s) {
        case 0:
            return "released";
        case 1:
            return "connected";
        case 2:
            return "refresh";
        default:
            return "other";
    }
}

const int kBorrowWaitSeconds = 5;
const int kReportPeriod = 300;
const int kMaxAgedRenewals = 5;

}  // namespace

int CDBDriverManager::m_iRefreshTime = 0;
CDBDriverManager CDBDriverManager::m_Mgr[2] = {CDBDriverManager(0), CDBDriverManager(1)};

// ---- counting semaphore -------------------------------------------------------

void CDBDriverManager::CountSem::open() {
    std::lock_guard<std::mutex> g(m_mutex);
    m_count = 0;
    m_open = true;
}

void CDBDriverManager::CountSem::close() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        m_open = false;
        m_count = 0;
    }
    m_cond.notify_all();
}

bool CDBDriverManager::CountSem::isOpen() {
    std::lock_guard<std::mutex> g(m_mutex);
    return m_open;
}

void CDBDriverManager::CountSem::release() {
    {
        std::lock_guard<std::mutex> g(m_mutex);
        if (!m_open || m_count >= 2147483647L) return;
        ++m_count;
    }
    m_cond.notify_one();
}

bool CDBDriverManager::CountSem::acquireUntil(const std::chrono::steady_clock::time_point& deadline) {
    std::unique_lock<std::mutex> g(m_mutex);
    if (!m_cond.wait_until(g, deadline, [this] { return !m_open || m_count > 0; })) return false;
    if (!m_open) return false;
    --m_count;
    return true;
}

bool CDBDriverManager::CountSem::tryAcquire() {
    std::lock_guard<std::mutex> g(m_mutex);
    if (!m_open || m_count <= 0) return false;
    --m_count;
    return true;
}

// ---- manager ------------------------------------------------------------------

CDBDriverManager& CDBDriverManager::Instance(int index) { return m_Mgr[index == 1 ? 1 : 0]; }

CDBDriverManager::CDBDriverManager(int dbClass)
    : m_hDriver(nullptr),
      m_pfnCreateDBConnect(nullptr),
      m_bInited(false),
      m_pfnCallBack(nullptr),
      m_iPoolSize(0),
      m_iDbClass(dbClass),
      m_iPoolVersion(0),
      m_tLastReport(time(nullptr)),
      m_iLiveConns(0) {}

CDBDriverManager::~CDBDriverManager() { Fini(); }

void CDBDriverManager::ResetConfig() { m_oConfig = BP::CDatabaseConnectionConfig(); }

bool CDBDriverManager::IsInited() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    return m_bInited;
}

int CDBDriverManager::GetIdleCount() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    return static_cast<int>(m_pool.size());
}

DB_CONNECT_TYPE CDBDriverManager::GetDbType() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    return m_oConfig.GetDBType();
}

std::string CDBDriverManager::GetServiceIp() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    return m_oConfig.GetServiceIp();
}

void CDBDriverManager::SetServiceIp(const std::string& ip) {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    m_oConfig.SetServiceIp(ip);
}

int CDBDriverManager::Init(ExceptionCallBack callback) {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    if (m_bInited) {
        logger()->logRun(4, "Init", __FILE__, __LINE__, __FUNCTION__, "db has already inited, dbType=%d", m_iDbClass);
        return 0;
    }
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Init", "%s", "Get DB config directory fail");
        return -1;
    }
    return InitLocked(dir + "/db.xml", callback);
}

int CDBDriverManager::Init_qelt(const std::string& file, ExceptionCallBack callback) {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    if (m_bInited) {
        logger()->logRun(4, "Init", __FILE__, __LINE__, __FUNCTION__, "db has already inited, dbType=%d", m_iDbClass);
        return 0;
    }
    return InitLocked(file, callback);
}

int CDBDriverManager::InitLocked(const std::string& file, ExceptionCallBack callback) {
    m_sem.open();
    m_pfnCallBack = callback != nullptr ? callback : &DBCallBack;
    BP::CLoadDatabaseConnectionConfig loader;
    int rc = loader.LoadConfigFile(file, m_iDbClass == 1);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Init", "%s", "Load DB config file fail");
        m_sem.close();
        return rc;
    }
    m_oConfig = loader.GetDatabaseConnectionConfig();
    m_iRefreshTime = m_oConfig.GetRefreshTime();
    if (CreateConnPool(m_oConfig.GetDBType(), m_oConfig.GetServer(), m_oConfig.GetUser(), m_oConfig.GetPassword(),
                       m_oConfig.GetIv(), m_oConfig.GetPoolSize()) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Init fail", "Create connection pool fail[size=%d], dbType=%d",
                          m_oConfig.GetPoolSize(), m_iDbClass);
        m_sem.close();
        return -1;
    }
    m_bInited = true;
    return 0;
}

int CDBDriverManager::loadDBConnectionConfig() {
    std::string dir;
    if (get_config_directory(dir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "loadDBConnectionConfig", "%s", "Get DB config directory fail");
        return -1;
    }
    BP::CLoadDatabaseConnectionConfig loader;
    if (loader.LoadConfigFile(dir + "/db.xml", m_iDbClass == 1) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "loadDBConnectionConfig", "%s", "Load DB config file fail");
        return -1;
    }
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    m_oConfig = loader.GetDatabaseConnectionConfig();
    m_iRefreshTime = m_oConfig.GetRefreshTime();
    return 0;
}

bool CDBDriverManager::GetDBFcn(const char* libName) {
    if (libName == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "DB dlopen failed", "%s", "dllname is null");
        return false;
    }
    // "../lib/" relative to the working folder, with the platform's prefix and suffix.
    char path[64];
    snprintf(path, sizeof(path), "../lib/lib%s.so", libName);
    void* h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (h == nullptr) {
        snprintf(path, sizeof(path), "../lib/%s.so", libName);
        h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    }
    if (h == nullptr) {
        const char* why = dlerror();
        if (strcmp(libName, "db_oracle") == 0) {
            KEP_LOGLINE_ERROR(
                KEP_BP_ERROR, "DB dlopen failed",
                "load %s fail: the Oracle driver is not part of this installation (%s); use database type pgsql",
                libName, why != nullptr ? why : "");
        } else {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "DB dlopen failed", "load %s fail: %s", libName, why != nullptr ? why : "");
        }
        return false;
    }
    PFN_InitDBContext init = reinterpret_cast<PFN_InitDBContext>(dlsym(h, "InitDBContext"));
    if (init == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Init DB Context Handle", "%s", "Init DB Context is null");
        dlclose(h);
        return false;
    }
    init(m_pfnCallBack);
    PFN_CreateDBConnect create = reinterpret_cast<PFN_CreateDBConnect>(dlsym(h, "CreateDBConnect"));
    if (create == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Try to Get Proc Address", "%s", "Create DB Handle is null");
        dlclose(h);
        return false;
    }
    m_hDriver = h;
    m_pfnCreateDBConnect = create;
    return true;
}

void CDBDriverManager::UnloadDriver() {
    if (m_hDriver != nullptr) {
        // The library's code is still needed while any of its connections lives.
        if (m_iLiveConns > 0) {
            m_pendingClose.push_back(m_hDriver);
        } else {
            dlclose(m_hDriver);
        }
    }
    m_hDriver = nullptr;
    m_pfnCreateDBConnect = nullptr;
}

IDBConnect* CDBDriverManager::NewConnection(DB_CONNECT_TYPE type) {
    if (m_pfnCreateDBConnect == nullptr) {
        const char* name = type == DB_PGSQL ? "db_pgsql" : "db_oracle";
        if (!GetDBFcn(name)) return nullptr;
    }
    IDBConnect* conn = m_pfnCreateDBConnect();
    if (conn != nullptr) {
        BP_MemInc(BP_MEM_DBCONN);
        ++m_iLiveConns;
    }
    return conn;
}

void CDBDriverManager::DeleteConnection(IDBConnect*& conn, bool disconnect) {
    if (conn == nullptr) return;
    if (disconnect) conn->DisConnect();
    m_connStates.erase(conn);
    delete conn;
    conn = nullptr;
    BP_MemDec(BP_MEM_DBCONN);
    if (--m_iLiveConns <= 0) {
        m_iLiveConns = 0;
        for (void* h : m_pendingClose) dlclose(h);
        m_pendingClose.clear();
    }
}

IDBConnect* CDBDriverManager::GetConnection(DB_CONNECT_TYPE type, const std::string& server, const std::string& user,
                                            const std::string& password, const std::string& iv, int* responseMs) {
    if (server.empty() || user.empty() || password.empty() || iv.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get DB Connection fail", "parameter is invalid, dbTpye=%d", m_iDbClass);
        return nullptr;
    }
    IDBConnect* conn = NewConnection(type);
    if (conn == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "New DB Connection fail", "Fail to create DB Hand, dbType=%d. enType=%d",
                          m_iDbClass, static_cast<int>(type));
        return nullptr;
    }
    unsigned char plain[CQELT::MAX_KEY_LEN + 1];
    memset(plain, 0, sizeof(plain));
    CQELT qelt;
    if (!qelt.getKey(reinterpret_cast<const unsigned char*>(password.c_str()), plain)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get DB Connection fail", "%s", "KEP_QELT_DecryptKey fail");
        DeleteConnection(conn, false);
        OPENSSL_cleanse(plain, sizeof(plain));
        return nullptr;
    }
    if (plain[0] == '\0') {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get DB Connection fail", "decrypt password fail, dbTpye=%d.", m_iDbClass);
        DeleteConnection(conn, false);
        OPENSSL_cleanse(plain, sizeof(plain));
        return nullptr;
    }
    conn->setDbType(m_iDbClass);
    if (IDBConnectTarget* target = dynamic_cast<IDBConnectTarget*>(conn)) {
        target->SetTarget(m_oConfig.GetServiceIp().c_str(), m_oConfig.GetPort().c_str());
    }
    auto start = std::chrono::steady_clock::now();
    int rc = conn->Connect(server.c_str(), user.c_str(), reinterpret_cast<const char*>(plain));
    OPENSSL_cleanse(plain, sizeof(plain));
    int ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    if (responseMs != nullptr) *responseMs = ms;
    if (rc == -1) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get DB Connection fail",
                          "Connect DB fail, SrvName: %s, UserName: %s, dbType=%d", server.c_str(), user.c_str(),
                          m_iDbClass);
        DeleteConnection(conn, false);
        return nullptr;
    }
    return conn;
}

int CDBDriverManager::CreateConnPool(DB_CONNECT_TYPE type, const std::string& server, const std::string& user,
                                     const std::string& password, const std::string& iv, int size) {
    ++m_iPoolVersion;
    m_iPoolSize = size;
    if (size <= 0) return 0;
    int retries = m_oConfig.GetRetryTimes() > 0 ? m_oConfig.GetRetryTimes() : 1;
    for (int i = 0; i < size; ++i) {
        IDBConnect* conn = nullptr;
        int ms = 0;
        int attempt = 0;
        while (attempt < retries && conn == nullptr) {
            ++attempt;
            conn = GetConnection(type, server, user, password, iv, &ms);
            if (conn == nullptr && m_oConfig.GetRetryInterval() > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(m_oConfig.GetRetryInterval()));
            }
        }
        if (conn != nullptr) {
            logger()->logRun(3, "Create DB Connection", __FILE__, __LINE__, __FUNCTION__, "retry succ, retryTimes = %d",
                             attempt);
        }
        if (conn == nullptr || !m_sem.isOpen()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create DB Connection Pool fail or semaphore is null",
                              "Get DB Connection fail[Total=%d Current=%d], dbTpe=%d", size, i, m_iDbClass);
            DeleteConnection(conn, true);
            while (!m_pool.empty()) {
                IDBConnect* c = m_pool.front();
                m_pool.pop_front();
                DeleteConnection(c, true);
                m_sem.tryAcquire();
            }
            m_connStates.clear();
            return -1;
        }
        conn->setDbType(m_iDbClass);
        conn->setPoolVersion(m_iPoolVersion);
        m_sem.release();
        m_pool.push_back(conn);
        logger()->logRun(6, "Create DB Connection", __FILE__, __LINE__, __FUNCTION__,
                         "pConn[%p] size[%lu] dbType[%d] version[%d], srv[%s], ip[%s]", static_cast<void*>(conn),
                         static_cast<unsigned long>(m_pool.size()), m_iDbClass, m_iPoolVersion, server.c_str(),
                         m_oConfig.GetServiceIp().c_str());
        m_connStates[conn] = ConnState{0, ms, conn->GetCreateTime()};
        if (ms > 1000) {
            logger()->logRun(6, "Create DB Connection Interface takes longer than 1S ", __FILE__, __LINE__,
                             __FUNCTION__, "iGapS=%d", ms / 1000);
        }
    }
    return 0;
}

IDBConnect* CDBDriverManager::GetConnection() {
    {
        std::lock_guard<std::recursive_mutex> g(m_mutex);
        if (!m_bInited) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get DB Connection from Pool", "%s", "Connection Pool is uninitiated.");
            return nullptr;
        }
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kBorrowWaitSeconds);
    if (!m_sem.acquireUntil(deadline)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get DB Connection from Pool",
                          "wait time out(5 seconds) or Semaphore is null, dbType=%d", m_iDbClass);
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    if (m_pool.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get DB Connection from Pool fail", "pool is empty, dbType=%d", m_iDbClass);
        return nullptr;
    }
    IDBConnect* conn = m_pool.front();
    m_pool.pop_front();
    ConnState& st = m_connStates[conn];
    logger()->logDebug(__FILE__, __LINE__, __FUNCTION__,
                       "GetConnFromPool Interface pConn:%p, origin state:%u changed to connected",
                       static_cast<void*>(conn), static_cast<unsigned>(st.state));
    st.state = 1;
    return conn;
}

void CDBDriverManager::PutConnToPool(IDBConnect* conn) {
    if (conn == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Push DB Connection back to Pool fail pConn is NULL", "dbTpye=%d", m_iDbClass);
        return;
    }
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    conn->Commit();
    if (m_bInited && conn->getPoolVersion() == m_iPoolVersion && conn->getDbType() == m_iDbClass) {
        conn->Clear();
        m_pool.push_back(conn);
        ConnState& st = m_connStates[conn];
        logger()->logDebug(__FILE__, __LINE__, __FUNCTION__,
                           "PutConnToPool Interface pConn:%p, origin state:%u changed to released",
                           static_cast<void*>(conn), static_cast<unsigned>(st.state));
        st.state = 0;
        if (!m_sem.isOpen()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Push DB Connection back to Pool, and try to notify",
                              "notify fail, dbType=%d", m_iDbClass);
        }
        m_sem.release();
        return;
    }
    logger()->logRun(6, "Push DB Connection back to Pool fail", __FILE__, __LINE__, __FUNCTION__,
                     "pConn=%p, conTag=%d, poolVersion=%d, conn type=%d, dbTpye=%d", static_cast<void*>(conn),
                     conn->getPoolVersion(), m_iPoolVersion, conn->getDbType(), m_iDbClass);
    DeleteConnection(conn, true);
}

int CDBDriverManager::OpenThreadDBConnection() {
    int rc = Init(nullptr);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Open Thread DB Connection fail", "%s", "Init fail");
        return rc;
    }
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    IDBConnect* conn = GetConnection(m_oConfig.GetDBType(), m_oConfig.GetServer(), m_oConfig.GetUser(),
                                     m_oConfig.GetPassword(), m_oConfig.GetIv(), nullptr);
    if (conn == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Open Thread DB Connection fail", "%s", "Get DB Connection fail");
        return -1;
    }
    conn->setPoolVersion(m_iPoolVersion);
    pthread_t self = pthread_self();
    auto it = m_threadConns.find(self);
    if (it != m_threadConns.end() && it->second != nullptr) {
        DeleteConnection(conn, true);  // the thread keeps the one it has
    } else {
        m_threadConns[self] = conn;
    }
    logger()->logRun(6, "Open Thread DB Connection success", __FILE__, __LINE__, __FUNCTION__, "Thread=[0x%04lx]",
                     static_cast<unsigned long>(self));
    return 0;
}

IDBConnect* CDBDriverManager::GetThreadDBConnection() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    auto it = m_threadConns.find(pthread_self());
    return it != m_threadConns.end() ? it->second : nullptr;
}

int CDBDriverManager::CloseThreadDBConnection() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    auto it = m_threadConns.find(pthread_self());
    if (it == m_threadConns.end()) return -1;
    IDBConnect* conn = it->second;
    m_threadConns.erase(it);
    DeleteConnection(conn, true);
    return 0;
}

bool CDBDriverManager::RefreshThreadConn() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    pthread_t self = pthread_self();
    auto it = m_threadConns.find(self);
    if (it == m_threadConns.end() || it->second == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get Thread DB Connection fail",
                          "Get DB Connection from Map[ThreadID=%lu CurrentSize=%d] fail",
                          static_cast<unsigned long>(self), static_cast<int>(m_threadConns.size()));
        return false;
    }
    if (it->second->IsConnected()) {
        logger()->logRun(6, "refresh thread Conn end", __FILE__, __LINE__, __FUNCTION__, "connection is alive");
        return false;
    }
    IDBConnect* fresh = GetConnection(m_oConfig.GetDBType(), m_oConfig.GetServer(), m_oConfig.GetUser(),
                                      m_oConfig.GetPassword(), m_oConfig.GetIv(), nullptr);
    if (fresh == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get new threadconnection", "%s", "Get DB Connection fail");
        logger()->logRun(6, "refresh thread Conn end", __FILE__, __LINE__, __FUNCTION__, "no new connection");
        return false;
    }
    IDBConnect* old = it->second;
    fresh->setDbType(old->getDbType());
    fresh->setPoolVersion(old->getPoolVersion());
    it->second = fresh;
    DeleteConnection(old, true);
    logger()->logRun(6, "refresh thread Conn", __FILE__, __LINE__, __FUNCTION__, "get new connection successfully");
    return true;
}

void CDBDriverManager::RefreshConn() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    if (!m_bInited) return;
    size_t passes = m_pool.size();
    int aged = 0;
    for (size_t i = 0; i < passes && !m_pool.empty(); ++i) {
        IDBConnect* front = m_pool.front();
        bool dead = !front->IsConnected();
        bool old =
            m_iRefreshTime > 0 && time(nullptr) - front->GetCreateTime() > static_cast<time_t>(m_iRefreshTime) * 60;
        if (!dead && !old) break;
        if (!dead && aged >= kMaxAgedRenewals) break;
        int ms = 0;
        IDBConnect* fresh = GetConnection(m_oConfig.GetDBType(), m_oConfig.GetServer(), m_oConfig.GetUser(),
                                          m_oConfig.GetPassword(), m_oConfig.GetIv(), &ms);
        if (fresh == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "refresh db conn fail", "%s", "connect db conn fail");
            break;
        }
        m_connStates[fresh] = ConnState{0, ms, fresh->GetCreateTime()};
        fresh->setDbType(front->getDbType());
        fresh->setPoolVersion(front->getPoolVersion());
        m_pool.push_back(fresh);
        m_pool.pop_front();
        DeleteConnection(front, true);
        if (!dead) ++aged;
    }
}

void CDBDriverManager::RefreshAllConn() {
    m_Mgr[0].RefreshConn();
    m_Mgr[1].RefreshConn();
}

void CDBDriverManager::EnableRefreshConn() {
    m_iRefreshTime = 5;
    logger()->logRun(6, "EnableRefreshConn", __FILE__, __LINE__, __FUNCTION__, " enable refresh connect");
}

bool CDBDriverManager::IsNeedRefreshDBConn() { return m_iRefreshTime != 0; }

void CDBDriverManager::ReportDBConnectState() {
    time_t now = time(nullptr);
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    if (now - m_tLastReport <= kReportPeriod) return;
    int count = 0;
    for (const auto& entry : m_connStates) {
        ++count;
        logger()->logDebug(__FILE__, __LINE__, __FUNCTION__, "Report DB Connection Pool state: cone=[%p]",
                           static_cast<void*>(entry.first));
        logger()->logDebug(__FILE__, __LINE__, __FUNCTION__,
                           "DBConnectState iCount[%d]: DBClass[%d]: DBType[%u]: destIP:%s", count, m_iDbClass,
                           static_cast<unsigned>(m_oConfig.GetDBType()), GetOdbcServiceIp().c_str());
        struct tm tmv;
        time_t created = entry.second.createTime;
        if (localtime_r(&created, &tmv) == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Point p is null.", "%s", "Make sure there is something wrong");
            break;
        }
        logger()->logDebug(
            __FILE__, __LINE__, __FUNCTION__,
            "DBConnectState ====createTime:%4d-%02d-%02d %02d:%02d:%02d====responseTime:%d MS====", tmv.tm_year + 1900,
            tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec, entry.second.responseTime);
        logger()->logDebug(__FILE__, __LINE__, __FUNCTION__,
                           "DBConnectState ================state:%s===================", stateName(entry.second.state));
    }
    m_tLastReport = now;
}

void CDBDriverManager::ReportAllDBConnectState() {
    m_Mgr[0].ReportDBConnectState();
    m_Mgr[1].ReportDBConnectState();
}

int CDBDriverManager::FiniLocked() {
    if (!m_bInited) return 0;
    int freed = 0;
    while (!m_pool.empty()) {
        IDBConnect* c = m_pool.front();
        m_pool.pop_front();
        DeleteConnection(c, true);
        ++freed;
    }
    m_connStates.clear();
    for (auto& entry : m_threadConns) {
        IDBConnect* c = entry.second;
        DeleteConnection(c, true);
    }
    m_threadConns.clear();
    m_iPoolSize = 0;
    m_bInited = false;
    logger()->logRun(6, "db connection pool finish success", __FILE__, __LINE__, __FUNCTION__,
                     "dbType=%d, freed %d conn", m_iDbClass, freed);
    m_sem.close();
    UnloadDriver();
    ResetConfig();
    return 0;
}

int CDBDriverManager::Fini() {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    return FiniLocked();
}

int CDBDriverManager::Fini(const std::string& text, FiniCallBack fn) {
    std::lock_guard<std::recursive_mutex> g(m_mutex);
    FiniLocked();
    return fn != nullptr ? fn(text) : 0;
}
