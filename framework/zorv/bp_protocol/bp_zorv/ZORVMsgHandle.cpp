#include "ZORVMsgHandle.h"

#include <cstring>

#include "Cmd.h"
#include "Dispatcher.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "zorv_msg_header.h"

namespace BP {

void CZORVMsgHandle::HandlePkg(const std::string& /*strText*/, int iElementType, const std::string& strLinkId,
                               const char* pPkgData, unsigned int uiLen) {
    if (pPkgData == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point pPkgData is null.", "Make sure there is something wrong");
        return;
    }
    ACE_Message_Block* pBlock = NewMsgBlock(uiLen);
    if (pBlock == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point pMsgBlock is null.", "Make sure there is something wrong");
        return;
    }
    if (uiLen > 0) {
        std::memcpy(pBlock->wr_ptr(), pPkgData, uiLen);
        pBlock->wr_ptr(uiLen);
    }
    CCmd* pCmd = CCmd::NewInstance();
    if (pCmd == nullptr) {
        DeleteMsgBlock(pBlock);
        return;
    }
    pCmd->SetCmdType(CMD_RECEIVE);
    pCmd->SetNetElemType(iElementType);
    pCmd->SetNetLinkID(strLinkId);
    pCmd->SetMsgBlock(pBlock);
    // The transaction number and type are read only when the package holds a whole header.
    if (uiLen >= ZORV_HEADER_LENGTH) {
        pCmd->SetTransID(std::string(pPkgData + 12, strnlen(pPkgData + 12, ZORV_TRANSNO_LENGTH)));
        uint16_t usiType = 0;
        std::memcpy(&usiType, pPkgData + 2, sizeof(usiType));
        pCmd->SetReqID(usiType);
    }
    if (CDispatcher::instance().dispatcherMsgIn(pCmd, false, 0, false) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "dispatcher cmd", "failed");
        if (pCmd != nullptr) {
            delete pCmd;
        }
    }
}

}  // namespace BP
