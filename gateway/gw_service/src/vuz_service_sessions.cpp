// Service-level sessions: the O&M requests, which name no device, run in an
// O&M session made in the service thread.
#include <new>

#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzService.h"
#include "VuzSessionBase.h"
#include "VuzSessionTable.h"
#include "VuzUtility.h"

namespace BP {

ISession* CVuzService::CreatSession(const CCmd* pCmd) {
    if (pCmd == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pCmd is null.", "%s", "Make sure there is something wrong");
        return nullptr;
    }
    const unsigned seqId = CVuzUtility::Instance().CreatSeqID();
    const std::string transId = CMKTransID::Instance().GenerateTransID();
    KEP_LOGLINE_INFO("Vuz service create session.", "Create session as req id[0x%04x], seq id[%u], trans id[%s]",
                     pCmd->GetReqID(), seqId, transId.c_str());
    const enVuzSessionKind kind = GetVuzSessionKind(pCmd->GetReqID());
    if (kind == VUZ_SESSION_NONE) {
        KEP_LOGLINE_INFO("Vuz service create session.", "Not support this message type with seq id[%u]", seqId);
    }
    CVuzSessionBase* session = NewVuzSession(kind);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pSession is null.", "%s", "Make sure there is something wrong");
        return nullptr;
    }
    session->SetCmd(pCmd);
    session->SetSessionID(transId);
    return session;
}

int CVuzService::HandleOmuReq(CCmd* pCmd) {
    ISession* session = CreatSession(pCmd);
    CVuzSessionBase* vuzSession = dynamic_cast<CVuzSessionBase*>(session);
    if (vuzSession == nullptr) {
        delete session;
        return 1;
    }
    const int result = vuzSession->HandleCmd(pCmd);
    DeleteVuzSession(vuzSession);
    return result;
}

}  // namespace BP
