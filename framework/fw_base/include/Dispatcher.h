// Dispatcher: moves every command of a framework process to the thread that
// must handle it, inbound (by open transaction or by capability) and outbound
// (to the communication thread of the message's network element).
//
// Every operation that takes a command or a message block by reference takes
// ownership: on success the pointer is handed on, on failure the command or
// block is deleted; in both cases the caller's variable is set to null.
#pragma once

#include "Cmd.h"

#include <ace/Auto_Event.h>
#include <ace/Message_Block.h>

#include <map>
#include <memory>
#include <string>

namespace BP {

class CThread;

// Peer kinds of the framework; also the origin byte of a trace id (by the
// prefix of the peer's link id).
enum enSubsysType {
    SUBSYS_SCU = 1,
    SUBSYS_SMU = 2,
    SUBSYS_MU = 3,
    SUBSYS_VUZ = 4,
    SUBSYS_PCG = 5,
    SUBSYS_OMU = 6,
    SUBSYS_OTHER = 8,
    SUBSYS_IMGU = 10,
    SUBSYS_MAUS = 16,
    SUBSYS_TVU = 25
};

class CDispatcher {
public:
    // Service id of the communication service.
    static constexpr unsigned COMMU_SERVICE_ID = 1;

    static CDispatcher& instance();
    CDispatcher* operator->() { return this; }
    virtual ~CDispatcher() = default;

    // Inbound.
    int dispatcherInWithoutTransaction(int elemType, const char* linkId, unsigned short msgType, const char* transId,
                                       ACE_Message_Block*& block, unsigned traceId);
    int dispatcherInWithTransaction(int elemType, const char* linkId, unsigned short msgType, const char* transId,
                                    ACE_Message_Block*& block, unsigned timeout);
    int dispatcherMsgBetweenService(unsigned serviceId, unsigned short msgType, const char* transId,
                                    ACE_Message_Block*& block);
    int dispatcherMsgIn(CCmd*& cmd, bool openTransaction, unsigned timeout, bool ownerIsCaller);
    // The command belongs to the dispatcher from the call (deleted on failure).
    int dispatcherMsgInByServiceId(CCmd* cmd);

    // Outbound.
    int dispatcherOutWithTransaction(unsigned serviceId, int elemType, const char* linkId, const char* transId,
                                     unsigned msgType, ACE_Message_Block*& block, unsigned timeout, bool compress);
    int dispatcherOutWithoutTransaction(int elemType, const char* linkId, const char* transId, unsigned msgType,
                                        ACE_Message_Block*& block, bool compress, unsigned traceId);
    int dispatcherMsgOut(CCmd*& cmd, bool withTransaction, unsigned timeout);

    // Synchronous: the answer command (the caller owns it) or null; the wait
    // lasts at most timeout + 1 seconds. A service thread must not address a
    // synchronous request to a service of its own thread.
    CCmd* dispatcherSyncMsgIn(CCmd*& cmd, unsigned timeout);
    CCmd* dispatcherSyncMsgIn(unsigned serviceId, unsigned short msgType, const char* transId,
                              ACE_Message_Block*& block, unsigned timeout);
    CCmd* dispatcherSyncMsgOut(CCmd*& cmd, unsigned timeout);
    CCmd* dispatcherSyncMsgOut(unsigned serviceId, int elemType, const char* linkId, const char* transId,
                               unsigned msgType, ACE_Message_Block*& block, bool compress, unsigned timeout);
    // cmds keyed by transaction number; afterwards each entry holds its answer
    // (owned by the caller) or null. 0 when all were sent and answered in time.
    int dispatcherSyncMsgOutBatch(std::map<std::string, CCmd*>& cmds, unsigned timeout);

    // Trace id of a new request chain: origin byte (from the link id) and a
    // process-wide 24-bit counter.
    unsigned NewTraceID(const std::string& linkId);

protected:
    int HandleSyncRespond(CCmd& cmd);
    int NewTransaction(const std::string& transId, const std::string& linkId, unsigned serviceId,
                       const unsigned long& threadId, unsigned timeout, unsigned traceId);

private:
    CDispatcher() = default;
    CDispatcher(const CDispatcher&) = delete;
    CDispatcher& operator=(const CDispatcher&) = delete;

    // Titles of the error lines of one synchronous form.
    struct SyncLogTitles {
        const char* addFailed;   // the transaction could not be made or filed
        const char* lockFailed;  // the transaction has no event
        const char* pushFailed;  // the thread refused the command
    };

    // Files a synchronous transaction owned by the caller and queues the
    // command on the communication thread of *elemType, or without element on
    // the thread of its thread id; false when that fails (the command is then
    // deleted).
    bool StartSync(CCmd*& cmd, unsigned timeout, const int* elemType, unsigned senderServiceId,
                   const SyncLogTitles& titles, std::string& transId, std::shared_ptr<ACE_Auto_Event>& event);
    // Step 3 of the inbound routing: no registration of the command's type.
    // Deletes the command; 1 for a response, KEP_BP_NOT_SUPPORT for a request.
    int RefuseUnregistered(CCmd*& cmd);
};

}  // namespace BP
