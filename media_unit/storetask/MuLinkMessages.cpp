#include "MuLinkMessages.h"

#include "KepLogLine.h"
#include "MuMsgFactory.h"
#include "NetServerManager.h"
#include "StoreService.h"

#include <cstring>
#include <new>

int CMuServerRegisterRsp::create(unsigned int unLength, const char* pTransNo, unsigned int unTraceFlag,
                                 unsigned int unSeqID, int nSocketQ) {
    const int rc = CMuZorvMessage::create(unLength, pTransNo, unTraceFlag, unSeqID, nSocketQ);
    if (rc == 0) m_pMsgData = m_pBinaryData;
    return rc;
}

int CMuServerRegisterRsp::initMsgBody(unsigned int respCode, const char* idOrNonce) {
    if (m_pMsgData == nullptr || idOrNonce == nullptr || m_unMsgLength < MU_REGISTER_RSP_LENGTH) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterRsp", "Init server register respond message failed.");
        return 0x10000000;
    }
    m_pMsgHeader->RspCode = respCode;
    char* field = m_pMsgData + ZORV_HDR_LEN;
    std::memset(field, 0, 40);
    std::memcpy(field, idOrNonce, strnlen(idOrNonce, 40));
    return 0;
}

int CMuServerRegisterRsp::handleMessage() {
    SendMsg(m_pBinaryData, m_unMsgLength, m_nSocketQ, false);
    return 0;
}

int CMuServerRegisterRsp::checkMessage() {
    const int rc = CMuZorvMessage::checkMessage();
    if (rc != 0) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterRsp",
                          "Check ServerRegister Response message fail, message header is incorrect, iRet[0x%x].", rc);
        return rc;
    }
    if (m_pMsgData == nullptr) {
        KEP_LOGLINE_ERROR(0, "CMuServerRegisterRsp",
                          "Check ServerRegister Response message fail, geturl info is null.");
        return 0x10000000;
    }
    return 0;
}

void CMuServerRegisterRsp::dump() const {
    if (m_pMsgData != nullptr) KEP_LOGLINE_INFO("CMuServerRegisterRsp", "ServerDevCode: %.40s.\n", m_pMsgData + 116);
}

int CMuKeepAliveReq::create(char* pMsgData, unsigned int unLength) {
    if (pMsgData == nullptr) {
        KEP_LOGLINE_ERROR(0, "CMuKeepAliveReq:", " create GetUrl request fail, pMsgData is NULL.");
        return -1;
    }
    const int rc = CMuZorvMessage::create(pMsgData, unLength);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(0, "CMuKeepAliveReq:", " Create GetUrl request message fail, create zorv message fail.");
    }
    return rc;
}

int CMuKeepAliveReq::checkMessage() {
    // A keep-alive is a bare header: the body-element check of the base does not apply.
    if (m_pMsgHeader == nullptr || m_pMsgHeader->ProtocolVersion != MU_ZORV_VERSION ||
        static_cast<unsigned long>(m_pMsgHeader->PacketLength) + ZORV_PREFIX_LEN != m_unMsgLength) {
        KEP_LOGLINE_ERROR(0, "CMuKeepAliveReq: Check GetUrl request message fail, message header is incorrect",
                          "iRet[0x%x].", 2);
        return 2;
    }
    if (m_unMsgLength <= ZORV_PREFIX_LEN + ZORV_HDR_LEN - 1) {
        KEP_LOGLINE_ERROR(0, "CMuKeepAliveReq: Check GetUrl request message fail", " msg len [%u] is incorrect.",
                          m_unMsgLength);
        return -1;
    }
    return 0;
}

int CMuKeepAliveReq::handleMessage() {
    CNet_Server_Manager* mgr = CStore_Service::instance()->server_manager();
    if (mgr == nullptr || !mgr->receive_heartbeat(m_pBinaryData)) {
        KEP_LOGLINE_WARN("the heartbeat source is invalid", "dismiss it");
        return 0;
    }
    CMuCommonRsp* rsp = new (std::nothrow) CMuCommonRsp(ZORV_KEEPALIVE_RSP);
    if (rsp == nullptr) {
        KEP_LOGLINE_ERROR(0, "create keep alive respond message failed:", " pMessage is NULL");
        return -1;
    }
    if (rsp->create(ZORV_HDR_LEN, getTransactionNo(), getTraceFlag(), getSeqID(), m_nSocketQ) != 0) {
        delete rsp;
        KEP_LOGLINE_ERROR(0, "create keep alive respond message ", "failed.");
        return -1;
    }
    rsp->setMsgRspCode(ZORV_KEEPALIVE_RSP, 0);
    KEP_LOGLINE_DEBUG("sending keep alive respond message.");
    const int rc = rsp->handleMessage();
    delete rsp;
    if (rc != 0) {
        KEP_LOGLINE_ERROR(0, "handle keep alive respond message ", "failed.");
        return -1;
    }
    return 0;
}
