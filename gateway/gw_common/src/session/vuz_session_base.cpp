#include "VuzSessionBase.h"

#include <cstring>
#include <string>

#include <ace/Message_Block.h>

#include "Dispatcher.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "zorv_msg_header.h"

namespace BP {

namespace {
const unsigned int RESPONSE_TYPE_OFFSET = 0x9000;
}

CVuzSessionBase::CVuzSessionBase() : m_pCmd(nullptr) {}

CVuzSessionBase::~CVuzSessionBase() { m_pCmd = nullptr; }

int CVuzSessionBase::SetCmd(const CCmd* pCmd) {
    m_pCmd = pCmd;
    return 0;
}

int CVuzSessionBase::SendHeaderOnlyResp(const CCmd* pCmd, unsigned int uiRspCode) {
    if (pCmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return 1;
    }
    const unsigned int reqType = pCmd->GetReqID();
    if (reqType >= RESPONSE_TYPE_OFFSET || pCmd->GetNetLinkID().empty()) {
        return 1;  // an answer, or a command injected inside the process: nobody to answer
    }
    uint32_t seqId = 0;
    ACE_Message_Block* reqBlock = pCmd->GetMsgBlock();
    if (reqBlock != nullptr && reqBlock->length() >= ZORV_HEADER_LENGTH) {
        ZorvMsgHeader reqHeader;
        CZorvMsgBase::HeaderFromNet(reqBlock->rd_ptr(), reqHeader);
        seqId = reqHeader.uiSeqID;
    }
    const unsigned int rspType = reqType + RESPONSE_TYPE_OFFSET;
    CZorvMsgBase rsp(static_cast<uint16_t>(rspType), seqId, pCmd->GetTransID().c_str(), uiRspCode, pCmd->GetTraceID());
    ACE_Message_Block* block = NewMsgBlock(ZORV_HEADER_LENGTH);
    if (block == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pMsgBlock is null.");
        return 1;
    }
    if (rsp.encode(block) != 0) {
        KEP_LOGLINE_ERROR(1, "Send response", "encode response[0x%04x] failed", rspType);
        DeleteMsgBlock(block);
        return 1;
    }
    int ret = CDispatcher::instance().dispatcherOutWithoutTransaction(
        pCmd->GetNetElemType(), pCmd->GetNetLinkID().c_str(), pCmd->GetTransID().c_str(), rspType, block, false,
        pCmd->GetTraceID());
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "Send response", "send response[0x%04x] to link[%s] failed", rspType,
                          pCmd->GetNetLinkID().c_str());
        return 1;
    }
    return 0;
}

int CVuzSessionBase::HandleUnsupportedCmd(CCmd* pCmd) {
    SetStatus(0);
    if (pCmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return KEP_PARA_INVALID;
    }
    const unsigned int type = pCmd->GetReqID();
    if (type < RESPONSE_TYPE_OFFSET && !pCmd->GetNetLinkID().empty()) {
        KEP_LOGLINE_WARN(GetSessionName(), "cmd[0x%04x] of dev[%s] is not supported yet, answered with code[%d]", type,
                         m_strRespDevID.c_str(), static_cast<int>(KEP_NOT_SUPPORT_MSG));
        (void)SendHeaderOnlyResp(pCmd, KEP_NOT_SUPPORT_MSG);
    } else {
        KEP_LOGLINE_DEBUG("%s: cmd[0x%04x] of dev[%s] is not supported yet, not answered", GetSessionName(), type,
                          m_strRespDevID.c_str());
    }
    return KEP_NOT_SUPPORT_MSG;
}

int CVuzSessionBase::GetRspCode(const ACE_Message_Block* pMb, ZorvMsgHeader& header) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr || pMb->length() < sizeof(header)) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "CVuzSessionBase", "%s", ".Get rsp code fail: pMb is null.");
        return KEP_NULL_POINTER;
    }
    std::memcpy(&header, pMb->rd_ptr(), sizeof(header));
    return 0;
}

}  // namespace BP
