// Transactions (open requests awaiting an answer) and transaction numbers.
#pragma once

#include "Cmd.h"

#include <ace/Auto_Event.h>
#include <ace/OS_NS_Thread.h>
#include <ace/Thread_Mutex.h>

#include <ctime>
#include <map>
#include <memory>
#include <string>

namespace BP {

class ITransaction {
public:
    ITransaction() = default;
    ITransaction(const ITransaction&) = default;
    ITransaction& operator=(const ITransaction&) = default;
    virtual ~ITransaction();

    const std::string& GetTransID() const { return m_strTransID; }
    void SetTransID(const std::string& transId) { m_strTransID = transId; }
    ACE_thread_t GetThreadId() const { return m_threadID; }
    void SetThreadID(const unsigned long& threadId) { m_threadID = threadId; }
    const std::string& GetNetLinkID() const { return m_strNetLinkID; }
    void SetNetLinkID(const std::string& linkId) { m_strNetLinkID = linkId; }
    unsigned GetServiceID() const { return m_uiServiceID; }
    void SetServiceID(unsigned id) { m_uiServiceID = id; }
    unsigned GetTimeout() const { return m_uiTimeout; }
    void SetTimeout(unsigned seconds) { m_uiTimeout = seconds; }
    time_t GetUpdateTime() const { return m_tUpdateTime; }
    void SetUpdateTime(time_t t) { m_tUpdateTime = t; }
    // Last update time := now.
    void UpdateTime();
    bool IsTimeout(time_t now) const { return now - m_tUpdateTime >= static_cast<time_t>(m_uiTimeout); }
    bool isSync() const { return m_bSync; }
    void setSync(bool sync) { m_bSync = sync; }
    // Creates the event (auto-reset, not signalled); false when memory is short.
    bool initSync();
    ACE_Auto_Event* getSyncLock() const { return m_pSyncEvent.get(); }
    // The event, kept alive for as long as the caller holds the copy.
    std::shared_ptr<ACE_Auto_Event> getSyncLockShared() const { return m_pSyncEvent; }
    CCmd* getCmd() const { return m_pCmd; }
    void setCmd(CCmd* cmd) { m_pCmd = cmd; }
    unsigned GetTraceID() const { return m_uiTraceID; }
    void SetTraceID(unsigned traceId) { m_uiTraceID = traceId; }

private:
    std::string m_strTransID;
    ACE_thread_t m_threadID = 0;
    std::string m_strNetLinkID;
    unsigned m_uiServiceID = 0;
    unsigned m_uiTimeout = 45;
    time_t m_tUpdateTime = 0;
    bool m_bSync = false;
    std::shared_ptr<ACE_Auto_Event> m_pSyncEvent;
    CCmd* m_pCmd = nullptr;
    unsigned m_uiTraceID = 0;
};

class CBPTransaction : public ITransaction {
public:
    CBPTransaction();
    ~CBPTransaction() override;
    // Null when memory is short.
    static CBPTransaction* NewInstance();
};

// A transaction whose requester waits for the answer on the event. Deleting it
// forgets the response without deleting it (the waiting caller owns it).
class CBPSyncTransaction : public CBPTransaction {
public:
    CBPSyncTransaction() = default;
    ~CBPSyncTransaction() override;
    CBPSyncTransaction(const CBPSyncTransaction&) = delete;
    CBPSyncTransaction& operator=(const CBPSyncTransaction&) = delete;
    // Null when memory is short.
    static CBPSyncTransaction* NewInstance();
};

// Copy of a transaction handed to the dispatcher.
struct TrasactionStaticAttr {
    std::string szTransID;
    ACE_thread_t iThreadID = 0;
    std::string szNetLinkID;
    unsigned uiServiceID = 0;
    bool bIsSync = false;
    unsigned uiTraceID = 0;
};

// Where the answers of a transaction go: the part of TrasactionStaticAttr the
// dispatcher routes by, without copies of the ids.
struct TransactionRoute {
    ACE_thread_t threadId = 0;
    unsigned serviceId = 0;
    bool isSync = false;
    unsigned traceId = 0;
};

class CTransactionMgr {
public:
    static constexpr unsigned DEFAULT_MAX_SIZE = 2000000;

    static CTransactionMgr& instance();
    CTransactionMgr* operator->() { return this; }
    ~CTransactionMgr();

    // 0 when filed (the table owns it). 1 without taking ownership for an
    // empty number, null, a present number or a full table.
    int AddTransaction(const std::string& transId, ITransaction* transaction);
    void RemoveTransaction(const std::string& transId);
    int End(const char* transId);
    unsigned long GetThreadID(const std::string& transId);
    unsigned GetServiceID(const std::string& transId);
    // Copy of the link id (empty when absent).
    std::string GetLinkID(const std::string& transId);
    void GetTransActionAttr(const std::string& transId, TrasactionStaticAttr& attr);
    // Same lookup (update time refreshed, same lines) filling only the route.
    void GetTransactionRoute(const std::string& transId, TransactionRoute& route);
    bool ifSync(const std::string& transId);
    ACE_Auto_Event* getTransactionSyncLock(const std::string& transId);
    std::shared_ptr<ACE_Auto_Event> getTransactionSyncLockShared(const std::string& transId);
    int setSyncTransactionResp(const std::string& transId, CCmd* cmd);
    CCmd* getSyncTransactionResp(const std::string& transId);
    // Hands `cmd` to the waiting synchronous transaction and signals its event,
    // in one step: 0 (the transaction now holds it), SYNC_NO_EVENT when it has
    // no event, 1 when it is gone, not synchronous or holds an answer already.
    enum { SYNC_NO_EVENT = 2 };
    int DeliverSyncResponse(const std::string& transId, CCmd* cmd);
    // Takes the stored answer (null when none) and removes the transaction,
    // in one step.
    CCmd* TakeSyncResponseAndRemove(const std::string& transId);
    unsigned GetTransactionCount();
    void SetTranMapMaxSize(unsigned size);
    unsigned GetTranMapMaxSize();
    // Drops every transaction whose time-out has passed at `now`.
    void CheckTimeout(time_t now);
    void close();
    // Hands a message to the thread owning `transId`, opening the transaction
    // (by least-loaded registration of msgType) when there is none.
    int Begin(const char* transId, unsigned msgType, int elemType, const std::string& linkId, const char* data,
              unsigned length);

private:
    typedef std::map<std::string, ITransaction*> TransactionMap;

    CTransactionMgr() = default;
    CTransactionMgr(const CTransactionMgr&) = delete;
    CTransactionMgr& operator=(const CTransactionMgr&) = delete;
    ITransaction* FindAndTouch(const std::string& transId);

    TransactionMap m_mapTransaction;
    ACE_Thread_Mutex m_mutex;
    unsigned m_uiTranMapMaxSize = DEFAULT_MAX_SIZE;
};

// Generator of the 32-character transaction numbers: module name (8), device
// id (4), local time "YYYYMMDDhhmmss" and a six-digit counter.
class CMKTransID {
public:
    static CMKTransID& Instance();
    CMKTransID* operator->() { return this; }
    virtual ~CMKTransID() = default;

    // Module name fitted to 8 characters, device id to 4 ("0" in front, or
    // the last characters kept).
    void SetTransParam(const std::string& moduleName, const std::string& devId);
    std::string GenerateTransID();

private:
    CMKTransID() = default;
    CMKTransID(const CMKTransID&) = delete;
    CMKTransID& operator=(const CMKTransID&) = delete;

    ACE_Thread_Mutex m_mutex;
    unsigned long m_ulTransIDNumFeed = 0;
    std::string m_strModuleName = "000000BP";
    std::string m_strDevId = "0000";
};

}  // namespace BP
