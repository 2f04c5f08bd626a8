#include "TransactionMgr.h"

#include "BPOSTime.h"
#include "CapabilityMgr.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "ThreadMgr.h"

#include <ace/Guard_T.h>
#include <ace/Recursive_Thread_Mutex.h>

#include <cstdio>
#include <cstring>
#include <list>
#include <set>

namespace BP {

typedef ACE_Guard<ACE_Thread_Mutex> Guard;

namespace {

// Commands with 4096-byte blocks for Begin(), made in batches and reused.
class CCmdPool {
public:
    static const size_t kMaxFree = 40960;
    static const size_t kLowWater = 4096;
    static const size_t kRefill = 50;
    static const size_t kBlockSize = 4096;

    static CCmdPool& Instance() {
        static CCmdPool pool;
        return pool;
    }
    ~CCmdPool() { Clear(); }

    CCmd* Take(size_t size) {
        if (size > kBlockSize) {
            return MakeCmd(size);
        }
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        if (m_free.size() < kLowWater) {
            Add(kRefill);
        }
        if (m_free.empty()) {
            return nullptr;
        }
        CCmd* cmd = m_free.front();
        m_free.pop_front();
        m_used.insert(cmd);
        return cmd;
    }

    void GiveBack(CCmd* cmd) {
        if (cmd == nullptr) {
            return;
        }
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        std::set<CCmd*>::iterator it = m_used.find(cmd);
        if (it != m_used.end()) {
            m_used.erase(it);
            ACE_Message_Block* block = cmd->GetMsgBlock();
            if (m_free.size() < kMaxFree && block != nullptr && block->size() >= kBlockSize) {
                block->reset();
                Clean(*cmd);
                m_free.push_back(cmd);
                return;
            }
        }
        delete cmd;
    }

    // The command now belongs to whoever handles it.
    void Forget(CCmd* cmd) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        m_used.erase(cmd);
    }

    void Add(size_t count) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        for (size_t i = 0; i < count; ++i) {
            CCmd* cmd = MakeCmd(kBlockSize);
            if (cmd == nullptr) {
                break;
            }
            m_free.push_back(cmd);
        }
    }

    void Clear() {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutex);
        for (std::list<CCmd*>::iterator it = m_free.begin(); it != m_free.end(); ++it) {
            delete *it;
        }
        m_free.clear();
        for (std::set<CCmd*>::iterator it = m_used.begin(); it != m_used.end(); ++it) {
            delete *it;
        }
        m_used.clear();
    }

private:
    CCmdPool() = default;

    static CCmd* MakeCmd(size_t size) {
        CCmd* cmd = new (std::nothrow) CCmd();
        if (cmd == nullptr) {
            return nullptr;
        }
        ACE_Message_Block* block = NewMsgBlock(size);
        if (block == nullptr) {
            delete cmd;
            return nullptr;
        }
        cmd->SetMsgBlock(block);
        return cmd;
    }

    static void Clean(CCmd& cmd) {
        cmd.SetReqID(0);
        cmd.SetThreadID(0);
        cmd.SetServiceID(0);
        cmd.SetCmdType(CMD_UNDEF);
        cmd.SetNetElemType(0);
        cmd.SetNetLinkID(std::string());
        cmd.SetTransID(std::string());
        cmd.SetTraceID(0);
    }

    std::list<CCmd*> m_free;
    std::set<CCmd*> m_used;
    ACE_Recursive_Thread_Mutex m_mutex;
};

std::string FitText(const std::string& text, size_t width) {
    if (text.size() >= width) {
        return text.substr(text.size() - width);
    }
    return std::string(width - text.size(), '0') + text;
}

}  // namespace

// ---------------------------------------------------------------- transactions

ITransaction::~ITransaction() {}

void ITransaction::UpdateTime() { m_tUpdateTime = OSTime::Now(); }

bool ITransaction::initSync() {
    ACE_Auto_Event* event = new (std::nothrow) ACE_Auto_Event(0);
    if (event == nullptr) {
        return false;
    }
    try {
        m_pSyncEvent.reset(event);
    } catch (...) {
        delete event;
        return false;
    }
    return true;
}

CBPTransaction::CBPTransaction() { CountFrameworkObject(1); }

CBPTransaction::~CBPTransaction() { CountFrameworkObject(-1); }

CBPTransaction* CBPTransaction::NewInstance() { return new (std::nothrow) CBPTransaction(); }

CBPSyncTransaction::~CBPSyncTransaction() {
    // The response belongs to the waiting caller.
    setCmd(nullptr);
}

CBPSyncTransaction* CBPSyncTransaction::NewInstance() {
    CBPSyncTransaction* transaction = new (std::nothrow) CBPSyncTransaction();
    if (transaction == nullptr) {
        return nullptr;
    }
    transaction->setSync(true);
    if (!transaction->initSync()) {
        delete transaction;
        return nullptr;
    }
    return transaction;
}

// ---------------------------------------------------------------- table

CTransactionMgr& CTransactionMgr::instance() {
    static CTransactionMgr mgr;
    return mgr;
}

CTransactionMgr::~CTransactionMgr() { close(); }

ITransaction* CTransactionMgr::FindAndTouch(const std::string& transId) {
    TransactionMap::iterator it = m_mapTransaction.find(transId);
    if (it == m_mapTransaction.end() || it->second == nullptr) {
        return nullptr;
    }
    it->second->UpdateTime();
    return it->second;
}

int CTransactionMgr::AddTransaction(const std::string& transId, ITransaction* transaction) {
    if (transId.empty() || transaction == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add transaction", "transaction id is is empty or pTransation is null");
        return 1;
    }
    Guard guard(m_mutex);
    if (m_mapTransaction.find(transId) != m_mapTransaction.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "transaction already exist", "transaction id = %s", transId.c_str());
        return 1;
    }
    // Refused only once the table holds more than its size.
    if (m_mapTransaction.size() > m_uiTranMapMaxSize) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "exceed max queue protected size!!", " transid = %s ", transId.c_str());
        return 1;
    }
    m_mapTransaction.insert(std::make_pair(transId, transaction));
    KEP_LOGLINE_DEBUG("Add Transaction,transID:%s  serviceID:%u", transId.c_str(), transaction->GetServiceID());
    return 0;
}

void CTransactionMgr::RemoveTransaction(const std::string& transId) {
    if (transId.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "check param", "%s", "transaction id is empty");
        return;
    }
    ITransaction* transaction = nullptr;
    {
        Guard guard(m_mutex);
        TransactionMap::iterator it = m_mapTransaction.find(transId);
        if (it == m_mapTransaction.end()) {
            KEP_LOGLINE_DEBUG("in remove, transaction not exist, transaction_id=%s", transId.c_str());
            return;
        }
        transaction = it->second;
        m_mapTransaction.erase(it);
    }
    delete transaction;
}

int CTransactionMgr::End(const char* transId) {
    if (transId == nullptr) {
        return 1;
    }
    RemoveTransaction(transId);
    return 0;
}

unsigned long CTransactionMgr::GetThreadID(const std::string& transId) {
    if (!transId.empty()) {
        Guard guard(m_mutex);
        ITransaction* transaction = FindAndTouch(transId);
        if (transaction != nullptr) {
            return transaction->GetThreadId();
        }
    }
    KEP_LOGLINE_DEBUG("find transaction failed, transaction not exist, transaction id = %s", transId.c_str());
    return 0;
}

unsigned CTransactionMgr::GetServiceID(const std::string& transId) {
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    return transaction == nullptr ? 0 : transaction->GetServiceID();
}

std::string CTransactionMgr::GetLinkID(const std::string& transId) {
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    if (transaction == nullptr) {
        KEP_LOGLINE_DEBUG("transaction is null, in get linkid");
        return std::string();
    }
    return transaction->GetNetLinkID();
}

void CTransactionMgr::GetTransActionAttr(const std::string& transId, TrasactionStaticAttr& attr) {
    if (transId.empty()) {
        KEP_LOGLINE_DEBUG("GetTrans ActionAttr fail");
        return;
    }
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    if (transaction == nullptr) {
        KEP_LOGLINE_DEBUG("in get attr, transaction not exist, strTransationID=%s", transId.c_str());
        return;
    }
    attr.szTransID = transaction->GetTransID();
    attr.iThreadID = transaction->GetThreadId();
    attr.szNetLinkID = transaction->GetNetLinkID();
    attr.uiServiceID = transaction->GetServiceID();
    attr.bIsSync = transaction->isSync();
    attr.uiTraceID = transaction->GetTraceID();
}

void CTransactionMgr::GetTransactionRoute(const std::string& transId, TransactionRoute& route) {
    if (transId.empty()) {
        KEP_LOGLINE_DEBUG("GetTrans ActionAttr fail");
        return;
    }
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    if (transaction == nullptr) {
        KEP_LOGLINE_DEBUG("in get attr, transaction not exist, strTransationID=%s", transId.c_str());
        return;
    }
    route.threadId = transaction->GetThreadId();
    route.serviceId = transaction->GetServiceID();
    route.isSync = transaction->isSync();
    route.traceId = transaction->GetTraceID();
}

bool CTransactionMgr::ifSync(const std::string& transId) {
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    return transaction != nullptr && transaction->isSync();
}

ACE_Auto_Event* CTransactionMgr::getTransactionSyncLock(const std::string& transId) {
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    return transaction == nullptr ? nullptr : transaction->getSyncLock();
}

std::shared_ptr<ACE_Auto_Event> CTransactionMgr::getTransactionSyncLockShared(const std::string& transId) {
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    return transaction == nullptr ? std::shared_ptr<ACE_Auto_Event>() : transaction->getSyncLockShared();
}

int CTransactionMgr::setSyncTransactionResp(const std::string& transId, CCmd* cmd) {
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    if (transaction == nullptr) {
        KEP_LOGLINE_DEBUG("transaction is null, in set sync resp");
        return 1;
    }
    transaction->setCmd(cmd);
    return 0;
}

CCmd* CTransactionMgr::getSyncTransactionResp(const std::string& transId) {
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    return transaction == nullptr ? nullptr : transaction->getCmd();
}

int CTransactionMgr::DeliverSyncResponse(const std::string& transId, CCmd* cmd) {
    Guard guard(m_mutex);
    ITransaction* transaction = FindAndTouch(transId);
    if (transaction == nullptr || !transaction->isSync() || transaction->getCmd() != nullptr) {
        return 1;
    }
    if (transaction->getSyncLock() == nullptr) {
        return SYNC_NO_EVENT;
    }
    transaction->setCmd(cmd);
    transaction->getSyncLock()->signal();
    return 0;
}

CCmd* CTransactionMgr::TakeSyncResponseAndRemove(const std::string& transId) {
    ITransaction* transaction = nullptr;
    CCmd* response = nullptr;
    {
        Guard guard(m_mutex);
        TransactionMap::iterator it = m_mapTransaction.find(transId);
        if (it == m_mapTransaction.end()) {
            return nullptr;
        }
        transaction = it->second;
        m_mapTransaction.erase(it);
        if (transaction != nullptr) {
            response = transaction->getCmd();
            transaction->setCmd(nullptr);
        }
    }
    delete transaction;
    return response;
}

unsigned CTransactionMgr::GetTransactionCount() {
    Guard guard(m_mutex);
    return static_cast<unsigned>(m_mapTransaction.size());
}

void CTransactionMgr::SetTranMapMaxSize(unsigned size) {
    Guard guard(m_mutex);
    m_uiTranMapMaxSize = size;
}

unsigned CTransactionMgr::GetTranMapMaxSize() {
    Guard guard(m_mutex);
    return m_uiTranMapMaxSize;
}

void CTransactionMgr::CheckTimeout(time_t now) {
    std::list<ITransaction*> expired;
    {
        Guard guard(m_mutex);
        for (TransactionMap::iterator it = m_mapTransaction.begin(); it != m_mapTransaction.end();) {
            ITransaction* transaction = it->second;
            if (transaction == nullptr) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "transaction invalid", "transaction id = %s", it->first.c_str());
                it = m_mapTransaction.erase(it);
                continue;
            }
            uint32_t age = static_cast<uint32_t>(now) - static_cast<uint32_t>(transaction->GetUpdateTime());
            if (age >= static_cast<uint32_t>(transaction->GetTimeout())) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "transaction timeout", "transaction id = %s", it->first.c_str());
                expired.push_back(transaction);
                it = m_mapTransaction.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (std::list<ITransaction*>::iterator it = expired.begin(); it != expired.end(); ++it) {
        delete *it;
    }
}

void CTransactionMgr::close() {
    TransactionMap all;
    {
        Guard guard(m_mutex);
        all.swap(m_mapTransaction);
    }
    for (TransactionMap::iterator it = all.begin(); it != all.end(); ++it) {
        try {
            delete it->second;
        } catch (...) {
            KEP_LOGLINE_DEBUG("delete map failed.");
        }
    }
}

int CTransactionMgr::Begin(const char* transId, unsigned msgType, int elemType, const std::string& linkId,
                           const char* data, unsigned length) {
    if (transId == nullptr || transId[0] == '\0') {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Thread manager notify service", "%s", "transaction id is empty");
        return 1;
    }
    CCmd* cmd = CCmdPool::Instance().Take(length);
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Thread manager notify service", "%s", "get command object fail");
        return 1;
    }
    unsigned long threadId = 0;
    unsigned serviceId = 0;
    {
        Guard guard(m_mutex);
        ITransaction* transaction = FindAndTouch(transId);
        if (transaction != nullptr) {
            threadId = transaction->GetThreadId();
            serviceId = transaction->GetServiceID();
        }
    }
    bool opened = false;
    if (threadId == 0) {
        stCapabilityInfo info;
        if (CCapabilityMgr::instance().GetCapabiltybyLoad(msgType, info) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Thread manager notify service",
                              "get capability info fail, Msgtype[0x%04x]", msgType);
            CCmdPool::Instance().GiveBack(cmd);
            return 1;
        }
        CBPTransaction* transaction = CBPTransaction::NewInstance();
        if (transaction == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pTransaction is null.");
            CCmdPool::Instance().GiveBack(cmd);
            return 1;
        }
        transaction->SetTransID(transId);
        transaction->SetNetLinkID(linkId);
        transaction->SetServiceID(info.uiServiceID);
        transaction->SetThreadID(info.threadID);
        transaction->UpdateTime();
        if (AddTransaction(transId, transaction) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Thread manager notify service",
                              "add transaction object fail, transaction id = %s", transId);
            delete transaction;
            CCmdPool::Instance().GiveBack(cmd);
            return 1;
        }
        opened = true;
        threadId = info.threadID;
        serviceId = info.uiServiceID;
    }
    cmd->SetThreadID(threadId);
    cmd->SetServiceID(serviceId);
    cmd->SetTransID(transId);
    cmd->SetReqID(msgType);
    cmd->SetCmdType(CMD_RECEIVE);
    cmd->SetNetElemType(elemType);
    cmd->SetNetLinkID(linkId);
    cmd->SetTimestamp(OSTime::Now());
    ACE_Message_Block* block = cmd->GetMsgBlock();
    if (data != nullptr && length != 0 && block != nullptr && block->space() >= length) {
        std::memcpy(block->wr_ptr(), data, length);
        block->wr_ptr(length);
    }
    CCmdPool::Instance().Forget(cmd);
    int result = CThreadMgr::instance().Notify(threadId, cmd);
    if (result != 0) {
        if (opened) {
            RemoveTransaction(transId);
        }
        delete cmd;
    }
    return result;
}

// ---------------------------------------------------------------- numbers

CMKTransID& CMKTransID::Instance() {
    static CMKTransID generator;
    return generator;
}

void CMKTransID::SetTransParam(const std::string& moduleName, const std::string& devId) {
    Guard guard(m_mutex);
    m_strModuleName = FitText(moduleName, 8);
    m_strDevId = FitText(devId, 4);
}

std::string CMKTransID::GenerateTransID() {
    Guard guard(m_mutex);
    if (m_strModuleName.empty() || m_strDevId.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "generate trans id ", "modename=%s, devid=%s", m_strModuleName.c_str(),
                          m_strDevId.c_str());
        return std::string();
    }
    if (m_ulTransIDNumFeed > 999998UL) {
        m_ulTransIDNumFeed = 0;
    }
    unsigned long number = m_ulTransIDNumFeed++;
    time_t now = OSTime::Now();
    struct tm local;
    memset(&local, 0, sizeof(local));
    localtime_r(&now, &local);
    char text[96] = {0};
    snprintf(text, sizeof(text), "%04d%02d%02d%02d%02d%02d%06lu", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
             local.tm_hour, local.tm_min, local.tm_sec, number);
    std::string result;
    result.reserve(32);
    result.append(m_strModuleName).append(m_strDevId).append(text);
    return result;
}

}  // namespace BP
