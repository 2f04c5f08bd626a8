#include "Dispatcher.h"

#include "BPOSTime.h"
#include "CapabilityMgr.h"
#include "KepLogLine.h"
#include "KepErrorCode.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"

#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_Thread.h>
#include <ace/Time_Value.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace BP {

namespace {

const unsigned kResponseBase = 0x8fff;  // types above are responses
const unsigned kSyncMinTimeout = 45;

std::atomic<uint32_t> s_traceCounter{0};

struct TraceOrigin {
    const char* prefix;
    size_t length;
    uint32_t origin;
};

const TraceOrigin kTraceOrigins[] = {
    {"SCU#", 4, SUBSYS_SCU},   {"SMU#", 4, SUBSYS_SMU},   {"MU#", 3, SUBSYS_MU},
    {"VUZ#", 4, SUBSYS_VUZ},   {"PCG#", 4, SUBSYS_PCG},   {"OMU#", 4, SUBSYS_OMU},
    {"IMGU#", 5, SUBSYS_IMGU}, {"MAUS#", 5, SUBSYS_MAUS}, {"TVU#", 4, SUBSYS_TVU},
};
const uint32_t kTraceOriginOther = SUBSYS_OTHER;

const char* Text(const char* text) { return text == nullptr ? "" : text; }

// A new command of the given kind wrapping `block` (taken over); null when
// memory is short (the block is then deleted).
CCmd* WrapBlock(enCmdType type, unsigned msgType, const char* transId, ACE_Message_Block*& block) {
    CCmd* cmd = new (std::nothrow) CCmd();
    if (cmd == nullptr) {
        DeleteMsgBlock(block);
        return nullptr;
    }
    cmd->SetCmdType(type);
    cmd->SetReqID(msgType);
    cmd->SetTransID(Text(transId));
    cmd->SetMsgBlock(block);
    block = nullptr;
    cmd->SetTimestamp(OSTime::Now());
    return cmd;
}

void Drop(CCmd*& cmd) {
    delete cmd;
    cmd = nullptr;
}

void RemoveTransactionOf(const std::string& transId) {
    if (!transId.empty()) {
        CTransactionMgr::instance().RemoveTransaction(transId);
    }
}

// Time-out of a synchronous transaction: long enough that the sweep never
// removes it while its caller still waits (timeout + 1 s).
unsigned SyncTransactionTimeout(unsigned timeout) {
    unsigned long long wanted = static_cast<unsigned long long>(timeout) + 2;
    if (wanted < kSyncMinTimeout) {
        wanted = kSyncMinTimeout;
    }
    return wanted > 0xffffffffULL ? 0xffffffffU : static_cast<unsigned>(wanted);
}

ACE_Time_Value Deadline(unsigned timeout) {
    return ACE_OS::gettimeofday() + ACE_Time_Value(static_cast<time_t>(timeout) + 1);
}

}  // namespace

CDispatcher& CDispatcher::instance() {
    static CDispatcher oDispatcher;
    return oDispatcher;
}

unsigned CDispatcher::NewTraceID(const std::string& linkId) {
    uint32_t origin = kTraceOriginOther;
    for (size_t i = 0; i < sizeof(kTraceOrigins) / sizeof(kTraceOrigins[0]); ++i) {
        if (linkId.compare(0, kTraceOrigins[i].length, kTraceOrigins[i].prefix) == 0) {
            origin = kTraceOrigins[i].origin;
            break;
        }
    }
    const uint32_t counter = (s_traceCounter.fetch_add(1, std::memory_order_relaxed) + 1) & 0xffffffU;
    return (origin << 24) | counter;
}

// ---------------------------------------------------------------- inbound

int CDispatcher::dispatcherInWithoutTransaction(int elemType, const char* linkId, unsigned short msgType,
                                                const char* transId, ACE_Message_Block*& block, unsigned traceId) {
    CCmd* cmd = WrapBlock(CMD_RECEIVE, msgType, transId, block);
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatch inputing message", "new cmd fail,cmd is null");
        return 1;
    }
    cmd->SetNetElemType(elemType);
    cmd->SetNetLinkID(Text(linkId));
    cmd->SetTraceID(traceId);
    return dispatcherMsgIn(cmd, false, 0, false);
}

int CDispatcher::dispatcherInWithTransaction(int elemType, const char* linkId, unsigned short msgType,
                                             const char* transId, ACE_Message_Block*& block, unsigned timeout) {
    CCmd* cmd = WrapBlock(CMD_RECEIVE, msgType, transId, block);
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatch inputing message", "new cmd fail,cmd is null");
        return 1;
    }
    cmd->SetNetElemType(elemType);
    cmd->SetNetLinkID(Text(linkId));
    return dispatcherMsgIn(cmd, true, timeout, false);
}

int CDispatcher::dispatcherMsgBetweenService(unsigned serviceId, unsigned short msgType, const char* transId,
                                             ACE_Message_Block*& block) {
    CCmd* cmd = WrapBlock(CMD_RECEIVE, msgType, transId, block);
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatch inputing message", "new cmd fail,cmd is null");
        return 1;
    }
    cmd->SetServiceID(serviceId);
    cmd->SetThreadID(ACE_OS::thr_self());
    return dispatcherMsgIn(cmd, true, 0, true);
}

int CDispatcher::dispatcherMsgIn(CCmd*& cmd, bool openTransaction, unsigned timeout, bool ownerIsCaller) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatch inputing message", "argument is NULL.");
        return 1;
    }
    const unsigned msgType = cmd->GetReqID();
    TransactionRoute route;
    CTransactionMgr::instance().GetTransactionRoute(cmd->GetTransID(), route);
    // Set when the only registration of the type was chosen without asking
    // the thread manager: a missing thread then counts as no registration.
    bool unchecked = false;
    if (route.threadId != 0) {
        if (route.isSync) {
            const int result = HandleSyncRespond(*cmd);
            if (result == 0) {
                cmd = nullptr;
            } else {
                Drop(cmd);
            }
            return result;
        }
        cmd->SetThreadID(route.threadId);
        cmd->SetServiceID(route.serviceId);
        cmd->SetTraceID(route.traceId);
        KEP_LOGLINE_DEBUG("Dispatch inputing message ok, Msgtype[0x%04x], transactionId[%s]", msgType,
                          cmd->GetTransID().c_str());
    } else {
        stCapabilityInfo info;
        if (CCapabilityMgr::instance().ChooseByLoad(msgType, info, unchecked) != 0) {
            return RefuseUnregistered(cmd);
        }
        const unsigned traceId = cmd->GetTraceID() != 0 ? cmd->GetTraceID() : NewTraceID(cmd->GetNetLinkID());
        if (openTransaction) {
            const unsigned long ownerThread = ownerIsCaller ? static_cast<unsigned long>(ACE_OS::thr_self())
                                                            : static_cast<unsigned long>(info.threadID);
            const unsigned ownerService = ownerIsCaller ? cmd->GetServiceID() : info.uiServiceID;
            const int result =
                NewTransaction(cmd->GetTransID(), cmd->GetNetLinkID(), ownerService, ownerThread, timeout, traceId);
            if (result != 0) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Msg In failed",
                                  "NewTransaction failed: Msgtype[0x%04x], transactionId[%s]", msgType,
                                  cmd->GetTransID().c_str());
                Drop(cmd);
                return result;
            }
        }
        cmd->SetTraceID(traceId);
        cmd->SetServiceID(info.uiServiceID);
        cmd->SetThreadID(info.threadID);
    }

    // Look-up and queueing in one step under the thread manager's lock.
    const unsigned long threadId = cmd->GetThreadID();
    int result = CThreadMgr::instance().TryNotify(threadId, cmd);
    if (result == 0) {
        cmd = nullptr;
        return 0;
    }
    if (result == CThreadMgr::NOTIFY_NO_THREAD) {
        RemoveTransactionOf(cmd->GetTransID());
        if (unchecked) {
            CCapabilityMgr::LogUncheckedThreadMissing(msgType, threadId);
            return RefuseUnregistered(cmd);
        }
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread is not exist", "thread_id = [0x%0lX]", threadId);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatch inputing message failed",
                          "get thread from map failed, Msgtype[0x%04x], transactionId[%s]", msgType,
                          cmd->GetTransID().c_str());
        Drop(cmd);
        return 1;
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher Msg In", "push cmd into thread fail,error code:%d", result);
    RemoveTransactionOf(cmd->GetTransID());
    Drop(cmd);
    return result;
}

int CDispatcher::RefuseUnregistered(CCmd*& cmd) {
    const unsigned msgType = cmd->GetReqID();
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "New Transaction failed",
                      "find capability info failed: Msgtype[0x%04x], transactionId[%s]", msgType,
                      cmd->GetTransID().c_str());
    Drop(cmd);
    if (msgType > kResponseBase) {
        return 1;
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Send message not support back", "Msgtype[0x%04x]", msgType);
    return KEP_BP_NOT_SUPPORT;
}

int CDispatcher::dispatcherMsgInByServiceId(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatch in msg by serviceid", "argument is NULL.");
        return 1;
    }
    std::vector<stCapabilityInfo> all;
    if (CCapabilityMgr::instance().GetCapabilityAll(cmd->GetReqID(), all) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatch in msg by serviceid",
                          "find capability info failed: Msgtype[0x%04x], transactionId[%s]", cmd->GetReqID(),
                          cmd->GetTransID().c_str());
        delete cmd;
        return 1;
    }
    const stCapabilityInfo* chosen = nullptr;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i].uiServiceID == cmd->GetServiceID()) {
            chosen = &all[i];
            break;
        }
    }
    if (chosen == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatch in msg by serviceid", "Get capablityinfo fail, service id = %u",
                          cmd->GetServiceID());
        delete cmd;
        return 1;
    }
    cmd->SetThreadID(chosen->threadID);
    const int result = CThreadMgr::instance().TryNotify(chosen->threadID, cmd);
    if (result == CThreadMgr::NOTIFY_NO_THREAD) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread is not exist", "thread_id = [0x%0lX]",
                          static_cast<unsigned long>(chosen->threadID));
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatch in msg by serviceid",
                          "get thread from map failed, thread_id = [0x%0lX]",
                          static_cast<unsigned long>(chosen->threadID));
        delete cmd;
        return 1;
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher Msg In by serviceid ", "push cmd into thread fail,error code:%d",
                          result);
        delete cmd;
    }
    return result;
}

int CDispatcher::HandleSyncRespond(CCmd& cmd) {
    KEP_LOGLINE_DEBUG("CDispatcher::HandleSyncRespond Msgtype[0x%04x], transactionId[%s]", cmd.GetReqID(),
                      cmd.GetTransID().c_str());
    const int delivered = CTransactionMgr::instance().DeliverSyncResponse(cmd.GetTransID(), &cmd);
    if (delivered == CTransactionMgr::SYNC_NO_EVENT) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CDispatcher::HandleSyncRespond failed",
                          "find transaction lock failed: Msgtype[0x%04x], transactionId[%s]", cmd.GetReqID(),
                          cmd.GetTransID().c_str());
        return 1;
    }
    if (delivered != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CDispatcher::HandleSyncRespond failed",
                          "set transaction resp failed: Msgtype[0x%04x], transactionId[%s]", cmd.GetReqID(),
                          cmd.GetTransID().c_str());
        return 1;
    }
    return 0;
}

int CDispatcher::NewTransaction(const std::string& transId, const std::string& linkId, unsigned serviceId,
                                const unsigned long& threadId, unsigned timeout, unsigned traceId) {
    if (transId.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "New Transaction failed", "Transaction ID is empty");
        return 1;
    }
    CBPTransaction* transaction = CBPTransaction::NewInstance();
    if (transaction == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pTransaction is null.");
        return 1;
    }
    transaction->SetTransID(transId);
    transaction->SetNetLinkID(linkId);
    transaction->SetServiceID(serviceId);
    transaction->SetThreadID(threadId);
    transaction->UpdateTime();
    transaction->SetTimeout(timeout);
    transaction->SetTraceID(traceId);
    if (CTransactionMgr::instance().AddTransaction(transId, transaction) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "New Transaction failed",
                          "register transaction to map failed, transactionId[%s].", transId.c_str());
        delete transaction;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- outbound

int CDispatcher::dispatcherOutWithTransaction(unsigned serviceId, int elemType, const char* linkId, const char* transId,
                                              unsigned msgType, ACE_Message_Block*& block, unsigned timeout,
                                              bool compress) {
    CCmd* cmd = WrapBlock(CMD_SEND, msgType, transId, block);
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Msg Out", " New cmd failed.");
        return 1;
    }
    cmd->SetThreadID(ACE_OS::thr_self());
    cmd->SetServiceID(serviceId);
    cmd->SetNetElemType(elemType);
    cmd->SetNetLinkID(Text(linkId));
    cmd->Compress(compress);
    return dispatcherMsgOut(cmd, true, timeout);
}

int CDispatcher::dispatcherOutWithoutTransaction(int elemType, const char* linkId, const char* transId,
                                                 unsigned msgType, ACE_Message_Block*& block, bool compress,
                                                 unsigned traceId) {
    CCmd* cmd = WrapBlock(CMD_SEND, msgType, transId, block);
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Msg Out", " New cmd failed.");
        return 1;
    }
    cmd->SetThreadID(ACE_OS::thr_self());
    cmd->SetServiceID(0);
    cmd->SetNetElemType(elemType);
    cmd->SetNetLinkID(Text(linkId));
    cmd->Compress(compress);
    cmd->SetTraceID(traceId);
    return dispatcherMsgOut(cmd, false, 0);
}

int CDispatcher::dispatcherMsgOut(CCmd*& cmd, bool withTransaction, unsigned timeout) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Msg Out", "parameter is NULL");
        return 1;
    }
    const unsigned msgType = cmd->GetReqID();
    const int elemType = cmd->GetNetElemType();
    if (cmd->GetTransID().empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Msg Out", "strTransID is empty, Msgtype[0x%04x], netElemType[%d].",
                          msgType, elemType);
        Drop(cmd);
        return 1;
    }
    unsigned long commuId = 0;
    if (CNetElemenThreadMgr::instance().getThreadIdFromMap(elemType, commuId) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Msg Out",
                          "get thread from map failed, Msgtype[0x%04x], netElemType[%d].", msgType, elemType);
        Drop(cmd);
        return 1;
    }
    const unsigned senderService = cmd->GetServiceID();
    cmd->SetServiceID(COMMU_SERVICE_ID);
    cmd->SetThreadID(static_cast<ACE_thread_t>(commuId));
    // Read only while the command is still ours (before it is queued).
    const std::string& transId = cmd->GetTransID();

    if (withTransaction) {
        TransactionRoute route;
        CTransactionMgr::instance().GetTransactionRoute(transId, route);
        if (route.threadId != 0) {
            cmd->SetTraceID(route.traceId);
        } else {
            CBPTransaction* transaction = CBPTransaction::NewInstance();
            if (transaction == nullptr) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Msg Out, add transaction failed",
                                  "Msgtype[0x%04x], transactionId[%s].", msgType, transId.c_str());
                Drop(cmd);
                return 1;
            }
            if (cmd->GetTraceID() == 0) {
                cmd->SetTraceID(NewTraceID(cmd->GetNetLinkID()));
            }
            transaction->SetTransID(transId);
            transaction->SetThreadID(static_cast<unsigned long>(ACE_OS::thr_self()));
            transaction->SetServiceID(senderService);
            transaction->SetTraceID(cmd->GetTraceID());
            transaction->SetNetLinkID(cmd->GetNetLinkID());
            transaction->UpdateTime();
            transaction->SetTimeout(timeout);
            if (CTransactionMgr::instance().AddTransaction(transId, transaction) != 0) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Msg Out failed",
                                  "register transaction to map failed, Msgtype[0x%04x], transactionId[%s].", msgType,
                                  transId.c_str());
                delete transaction;
                Drop(cmd);
                return 1;
            }
        }
    }

    KEP_LOGLINE_DEBUG(
        "dispatcherMsgOut ok, notify cmd to thread, thread_id[0x%0lX], Msgtype[0x%04x], netElemType[%d], "
        "TransID:%s.",
        commuId, msgType, elemType, transId.c_str());
    // Queued under the element table's lock: a thread being closed has left
    // the table before it is deleted.
    int result = CNetElemenThreadMgr::instance().NotifyBound(elemType, cmd);
    if (result == 0) {
        cmd = nullptr;
        return 0;
    }
    if (result < 0) {
        result = 1;  // the thread was closed meanwhile
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher Msg Out", "push cmd into thread fail,error code:%d", result);
    RemoveTransactionOf(transId);
    Drop(cmd);
    return result;
}

// ---------------------------------------------------------------- synchronous

bool CDispatcher::StartSync(CCmd*& cmd, unsigned timeout, const int* elemType, unsigned senderServiceId,
                            const SyncLogTitles& titles, std::string& transId, std::shared_ptr<ACE_Auto_Event>& event) {
    const unsigned msgType = cmd->GetReqID();
    transId = cmd->GetTransID();
    CBPSyncTransaction* transaction = CBPSyncTransaction::NewInstance();
    if (transaction == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, titles.addFailed,
                          "get new transaction instance failed, MsgType: [0x%04x], TransID: %s.", msgType,
                          transId.c_str());
        Drop(cmd);
        return false;
    }
    if (cmd->GetTraceID() == 0) {
        cmd->SetTraceID(NewTraceID(cmd->GetNetLinkID()));
    }
    transaction->SetTransID(transId);
    transaction->SetThreadID(static_cast<unsigned long>(ACE_OS::thr_self()));
    transaction->SetServiceID(senderServiceId);
    transaction->SetTraceID(cmd->GetTraceID());
    transaction->SetNetLinkID(cmd->GetNetLinkID());
    transaction->SetTimeout(SyncTransactionTimeout(timeout));
    transaction->UpdateTime();
    event = transaction->getSyncLockShared();
    if (CTransactionMgr::instance().AddTransaction(transId, transaction) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, titles.addFailed,
                          "register transaction to map failed, MsgType: [0x%04x], transactionId[%s].", msgType,
                          transId.c_str());
        delete transaction;
        event.reset();
        Drop(cmd);
        return false;
    }
    if (!event) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, titles.lockFailed,
                          "get sync lock failed, MsgType: [0x%04x], transactionId[%s].", msgType, transId.c_str());
        RemoveTransactionOf(transId);
        Drop(cmd);
        return false;
    }
    int result = elemType != nullptr ? CNetElemenThreadMgr::instance().NotifyBound(*elemType, cmd)
                                     : CThreadMgr::instance().TryNotify(cmd->GetThreadID(), cmd);
    if (result == CThreadMgr::NOTIFY_NO_THREAD && elemType == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread not exist", "thread_id = [0x%0lX]",
                          static_cast<unsigned long>(cmd->GetThreadID()));
    }
    if (result < 0 || result == CThreadMgr::NOTIFY_NO_THREAD) {
        result = 1;  // the thread was closed meanwhile
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, titles.pushFailed, "push cmd into thread fail,error code:%d", result);
        RemoveTransactionOf(transId);
        event.reset();
        Drop(cmd);
        return false;
    }
    cmd = nullptr;
    return true;
}

CCmd* CDispatcher::dispatcherSyncMsgIn(CCmd*& cmd, unsigned timeout) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Sync Msg In failed", "parameter is NULL.");
        return nullptr;
    }
    if (cmd->GetTransID().empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatch sync msg In failed", "trans id is empty, MsgType: 0x%04x).",
                          cmd->GetReqID());
        Drop(cmd);
        return nullptr;
    }
    stCapabilityInfo info;
    if (CCapabilityMgr::instance().GetCapabiltybyLoad(cmd->GetReqID(), info) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "New Transaction failed",
                          "find capability info failed: Msgtype[0x%04x], transactionId[%s]", cmd->GetReqID(),
                          cmd->GetTransID().c_str());
        Drop(cmd);
        return nullptr;
    }
    if (CThreadMgr::instance().GetThread(info.threadID) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Sync Msg In failed",
                          "get thread from map failed, thread_id = [0x%0lX]",
                          static_cast<unsigned long>(info.threadID));
        Drop(cmd);
        return nullptr;
    }
    const unsigned senderService = cmd->GetServiceID();
    cmd->SetServiceID(info.uiServiceID);
    cmd->SetThreadID(info.threadID);
    std::string transId;
    std::shared_ptr<ACE_Auto_Event> event;
    const SyncLogTitles titles = {"Dispatcher Sync Msg In add transaction failed", "Dispatcher Sync Msg In failed",
                                  "dispatcher Sync Msg In"};
    if (!StartSync(cmd, timeout, nullptr, senderService, titles, transId, event)) {
        return nullptr;
    }
    ACE_Time_Value deadline = Deadline(timeout);
    event->wait(&deadline, 1);
    return CTransactionMgr::instance().TakeSyncResponseAndRemove(transId);
}

CCmd* CDispatcher::dispatcherSyncMsgIn(unsigned serviceId, unsigned short msgType, const char* transId,
                                       ACE_Message_Block*& block, unsigned timeout) {
    CCmd* cmd = WrapBlock(CMD_RECEIVE, msgType, transId, block);
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Sync Msg In failed", "new cmd fail,cmd is null");
        return nullptr;
    }
    cmd->SetServiceID(serviceId);
    return dispatcherSyncMsgIn(cmd, timeout);
}

CCmd* CDispatcher::dispatcherSyncMsgOut(CCmd*& cmd, unsigned timeout) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Sync Msg Out failed", "parameter is NULL.");
        return nullptr;
    }
    if (cmd->GetTransID().empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatch sync msg out failed", "trans id is empty, MsgType: 0x%04x).",
                          cmd->GetReqID());
        Drop(cmd);
        return nullptr;
    }
    unsigned long commuId = 0;
    if (CNetElemenThreadMgr::instance().getThreadIdFromMap(cmd->GetNetElemType(), commuId) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcherSyncMsgOut failed",
                          "get thread from map failed, MsgType: [0x%04x], netElemType[%u], TransID: %s.",
                          cmd->GetReqID(), static_cast<unsigned>(cmd->GetNetElemType()), cmd->GetTransID().c_str());
        Drop(cmd);
        return nullptr;
    }
    const unsigned senderService = cmd->GetServiceID();
    cmd->SetServiceID(COMMU_SERVICE_ID);
    cmd->SetThreadID(static_cast<ACE_thread_t>(commuId));
    std::string transId;
    std::shared_ptr<ACE_Auto_Event> event;
    const SyncLogTitles titles = {"Dispatcher Sync Msg Out add transaction failed", "Dispatcher Sync Msg Out failed",
                                  "dispatcher Sync Msg Out"};
    const int elemType = cmd->GetNetElemType();
    if (!StartSync(cmd, timeout, &elemType, senderService, titles, transId, event)) {
        return nullptr;
    }
    ACE_Time_Value deadline = Deadline(timeout);
    event->wait(&deadline, 1);
    return CTransactionMgr::instance().TakeSyncResponseAndRemove(transId);
}

CCmd* CDispatcher::dispatcherSyncMsgOut(unsigned serviceId, int elemType, const char* linkId, const char* transId,
                                        unsigned msgType, ACE_Message_Block*& block, bool compress, unsigned timeout) {
    CCmd* cmd = WrapBlock(CMD_SEND, msgType, transId, block);
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Dispatcher Sync Msg Out failed", "new cmd fail,cmd is null");
        return nullptr;
    }
    cmd->SetThreadID(ACE_OS::thr_self());
    cmd->SetServiceID(serviceId);
    cmd->SetNetElemType(elemType);
    cmd->SetNetLinkID(Text(linkId));
    cmd->Compress(compress);
    return dispatcherSyncMsgOut(cmd, timeout);
}

int CDispatcher::dispatcherSyncMsgOutBatch(std::map<std::string, CCmd*>& cmds, unsigned timeout) {
    if (cmds.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher sync msg out batch fail", "cmd list is empty");
        return 1;
    }
    KEP_LOGLINE_DEBUG("Dispatch batch sync msg out start");
    struct Waiting {
        std::string transId;
        std::shared_ptr<ACE_Auto_Event> event;
    };
    const SyncLogTitles titles = {"Dispatcher batch Sync Msg Out add transaction failed",
                                  "Dispatcher batch Sync Msg Out add transaction failed",
                                  "dispatcher batch Sync Msg Out"};
    std::vector<Waiting> waiting;
    bool allDone = true;
    for (std::map<std::string, CCmd*>::iterator it = cmds.begin(); it != cmds.end(); ++it) {
        CCmd* cmd = it->second;
        it->second = nullptr;
        if (cmd == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher batch Sync Msg Out", "cmd is null");
            allDone = false;
            continue;
        }
        if (cmd->GetTransID().empty()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher batch Sync Msg Out", "trans id is empty, MsgType: [0x%04x].",
                              cmd->GetReqID());
            Drop(cmd);
            allDone = false;
            continue;
        }
        unsigned long commuId = 0;
        if (CNetElemenThreadMgr::instance().getThreadIdFromMap(cmd->GetNetElemType(), commuId) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher batch Sync Msg Out",
                              "get thread from map failed, MsgType: [0x%04x], netElemType[%d], TransID: %s.",
                              cmd->GetReqID(), cmd->GetNetElemType(), cmd->GetTransID().c_str());
            Drop(cmd);
            allDone = false;
            continue;
        }
        const unsigned senderService = cmd->GetServiceID();
        cmd->SetServiceID(COMMU_SERVICE_ID);
        cmd->SetThreadID(static_cast<ACE_thread_t>(commuId));
        Waiting entry;
        const int elemType = cmd->GetNetElemType();
        if (!StartSync(cmd, timeout, &elemType, senderService, titles, entry.transId, entry.event)) {
            allDone = false;
            continue;
        }
        waiting.push_back(entry);
    }
    std::sort(waiting.begin(), waiting.end(), [](const Waiting& a, const Waiting& b) { return a.transId < b.transId; });
    ACE_Time_Value deadline = Deadline(timeout);
    for (size_t i = 0; i < waiting.size(); ++i) {
        waiting[i].event->wait(&deadline, 1);
        CCmd* response = CTransactionMgr::instance().TakeSyncResponseAndRemove(waiting[i].transId);
        if (response == nullptr) {
            allDone = false;
            continue;
        }
        CCmd*& slot = cmds[waiting[i].transId];
        delete slot;  // null unless two requests shared a number
        slot = response;
    }
    KEP_LOGLINE_DEBUG("Dispatch batch sync msg out end");
    return allDone ? 0 : 1;
}

}  // namespace BP
