// Per-device command execution: one session per queued command, chosen by
// the command's type from the gateway's request-to-session table.
#include <arpa/inet.h>

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceInfo.h"
#include "VuzDeviceSessions.h"
#include "VuzDeviceMgr.h"
#include "VuzSessionBase.h"
#include "VuzSessionTable.h"
#include "VuzUtility.h"

namespace BP {

namespace {
const unsigned kFirstResponseType = 0x9000;
const size_t kZorvHeaderLength = 116;
}  // namespace

ISession* CDeviceInfo::CreatSession(const CCmd* pCmd, const std::string& deviceID) {
    if (pCmd == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pCmd is null.", "%s", "Make sure there is something wrong");
        return nullptr;
    }
    const unsigned seqId = CVuzUtility::Instance().CreatSeqID();
    const unsigned type = pCmd->GetReqID();
    KEP_LOGLINE_INFO("Vuz service create session.", "Create session as req id[0x%04x], dev id[%s]", type,
                     deviceID.c_str());
    const enVuzSessionKind kind = GetVuzSessionKind(type);
    if (kind == VUZ_SESSION_NONE) {
        KEP_LOGLINE_INFO("Vuz service create session.", "Not support this message type with seq id[%u]", seqId);
    }
    CVuzSessionBase* session = NewVuzSession(kind);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pSession is null.", "%s", "Make sure there is something wrong");
        return nullptr;
    }
    if (kind == VUZ_SESSION_MANAGE) {
        // The device's commands run on the reactor bound to its code.
        static_cast<CReactorBoundSession*>(session)->SetReactor(CVuzDevReactorMgr::Instance().FindReactor(deviceID));
    }
    session->SetCmd(pCmd);
    session->SetRespDevID(deviceID);
    return session;
}

int CDeviceInfo::HandleSessionCmd(CCmd* cmd, const std::string& deviceID) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point cmd is null.", "%s", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    ISession* session = CreatSession(cmd, deviceID);
    if (session == nullptr) {
        KEP_LOGLINE_ERROR(1, "Vuz service handle cmd.", "Failed to create session with cmdid=%u, devid=%s",
                          cmd->GetReqID(), deviceID.c_str());
        return 1;
    }
    CVuzSessionBase* vuzSession = dynamic_cast<CVuzSessionBase*>(session);
    if (vuzSession == nullptr) {
        KEP_LOGLINE_ERROR(1, "Vuz service handle cmd.", "Failed to dynamic_cast to CVuzSessionBase, cmdid=%u, devid=%s",
                          cmd->GetReqID(), deviceID.c_str());
        delete session;
        return 1;
    }
    if (cmd->GetReqID() >= kFirstResponseType) {
        unsigned char header[kZorvHeaderLength];
        std::memset(header, 0, sizeof(header));
        const ACE_Message_Block* block = cmd->GetMsgBlock();
        if (block != nullptr && block->rd_ptr() != nullptr && block->length() >= sizeof(header)) {
            std::memcpy(header, block->rd_ptr(), sizeof(header));
        } else {
            KEP_LOGLINE_ERROR(1, "HandleSessionCmd", "%s", "memcpy_s failed!");
        }
        uint32_t seqNet = 0;
        std::memcpy(&seqNet, header + 4, sizeof(seqNet));
        vuzSession->SetRespDevID(CDeviceMgr::Instance().GetReqDevID(static_cast<int>(ntohl(seqNet))));
    }
    const int result = vuzSession->HandleCmd(cmd);
    DeleteVuzSession(vuzSession);
    return result;
}

}  // namespace BP
