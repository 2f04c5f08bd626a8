#include "ZORVLinkCreater.h"

#include <new>

#include "ZORVMsgHandle.h"
#include "ZORVP.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "zorv_memstat.h"

namespace BP {

IMsgHandle* CZORVLinkCreater::BuildMsgHandle() {
    KEP_LOGLINE_DEBUG("ZORV Link Creater Build Msg Handle");
    CZORVMsgHandle* pHandle = new (std::nothrow) CZORVMsgHandle();
    if (pHandle != nullptr) {
        zorvmem::AddGeneral();
    }
    return pHandle;
}

IProtocol* CZORVLinkCreater::BuildProtocol() {
    KEP_LOGLINE_DEBUG("ZORV Link Creater Build Protocol start");
    CZORVP* pProtocol = new (std::nothrow) CZORVP();
    if (pProtocol == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "build zorv protocol stack obj failed.", "%s", "");
        return nullptr;
    }
    zorvmem::AddGeneral();
    pProtocol->SetHeartbeatInterval(m_uiHeartBeat);
    pProtocol->SetTimeout(m_uiTimeout);
    pProtocol->SetBufferSize(m_uiBufferSize);
    pProtocol->SetMaxBodySize(m_uiMaxBodySize);
    pProtocol->SetAuthType(m_enAuthType);
    pProtocol->SetAuthKey(m_strAuthKey);
    pProtocol->SetAuthKeyIv(m_strAuthKeyIv);
    pProtocol->SetAuthMessageList(m_lstAuthMessage);
    KEP_LOGLINE_DEBUG("ZORV Link Creater Build Protocol end");
    return pProtocol;
}

}  // namespace BP

extern "C" BP::ILinkCreater* CreateLinkCreater() {
    KEP_LOGLINE_DEBUG("Link Creater  Create Link Creater start");
    BP::CZORVLinkCreater* pCreater = new (std::nothrow) BP::CZORVLinkCreater();
    if (pCreater == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create zorv link creater obj failed", "%s", "");
        return nullptr;
    }
    BP::zorvmem::AddGeneral();
    KEP_LOGLINE_DEBUG("Link Creater  Create Link Creater end");
    return pCreater;
}
