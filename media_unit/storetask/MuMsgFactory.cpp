#include "MuMsgFactory.h"

#include "KepLogLine.h"
#include "MuLinkMessages.h"
#include "MuServerRegisterReq.h"

#include <new>

namespace {

// Response types answered with a header-only common response object.
const unsigned int kCommonRspTypes[] = {0x9134, 0x92B5, 0x9320, 0x9321, 0x950B, 0x9A0D, 0x9A0E, 0x9A10, 0x9A16,
                                        0x9A19, 0x9A1C, 0x9A1E, 0x9A21, 0x9A22, 0x9A23, 0x9A2A, 0x9A2B, 0x9A2C,
                                        0x9A2D, 0x9A31, 0x9A35, 0x9A38, 0x9A3A, 0x9A49, 0x9A51, 0x9A9B, 0x9A9C,
                                        0x9C35, 0xA033, 0xA039, 0xA040, 0xA045, 0xA049, 0xA080};

}  // namespace

int CMuCommonRsp::handleMessage() {
    SendMsg(this);
    return 0;
}

int CMuCommonRsp::checkMessage() {
    const int rc = CMuZorvMessage::checkMessage();
    if (rc != 0) KEP_LOGLINE_ERROR(0, "CMuCommonRsp::checkMessage", " iRet[0x%x]", rc);
    return rc;
}

void CMuCommonRsp::setMsgRspCode(unsigned short usMsgType, unsigned int unRespCode) {
    if (m_pBinaryData == nullptr) {
        KEP_LOGLINE_ERROR(0, "CMuCommonRsp::setMsgRspCode",
                          "set common respond message failed: MsgType[0x%04x], RspCode[%d].", usMsgType,
                          static_cast<int>(unRespCode));
        return;
    }
    _ZORV_HEADER* hdr = reinterpret_cast<_ZORV_HEADER*>(m_pBinaryData);
    hdr->MsgType = usMsgType;
    hdr->RspCode = unRespCode;
}

CMuMsgFactory* CMuMsgFactory::instance() {
    static CMuMsgFactory* g_mduMsgFactoy = new (std::nothrow) CMuMsgFactory();
    return g_mduMsgFactoy;
}

CMuZorvMessage* CMuMsgFactory::createReqMsg(unsigned int type) const {
    switch (type) {
        case ZORV_BP_REGISTER_REQ:
            return new (std::nothrow) CMuServerRegisterReq();
        case ZORV_KEEPALIVE_REQ:
            return new (std::nothrow) CMuKeepAliveReq();
        default:
            return nullptr;
    }
}

CMuZorvMessage* CMuMsgFactory::createRespMsg(unsigned int type) const {
    if (type == ZORV_BP_REGISTER_RSP) return new (std::nothrow) CMuServerRegisterRsp();
    for (unsigned int t : kCommonRspTypes) {
        if (t == type) return new (std::nothrow) CMuCommonRsp(type);
    }
    if (type == 0x9A15) KEP_LOGLINE_ERROR(0, "No such msg type, DO NOTHING !!!!!", " ");
    return nullptr;
}

CMuZorvMessage* CMuMsgFactory::createZorvMsgByType(unsigned int unMsgType) const {
    CMuZorvMessage* m = createReqMsg(unMsgType);
    return m != nullptr ? m : createRespMsg(unMsgType);
}

int CMuMsgFactory::createZorvMsg(const char* pMsg, unsigned int unMsgLength, CMuZorvMessage*& pMessage) const {
    if (pMsg == nullptr || unMsgLength <= ZORV_PREFIX_LEN + ZORV_HDR_LEN - 1) {
        KEP_LOGLINE_ERROR(0, "CMduMsgFactory: Create zorv message fail", "msg len[%u] is too short.", unMsgLength);
        return -1;
    }
    const _ZORV_HEADER* hdr = GetCommonHdr(pMsg);
    KEP_LOGLINE_DEBUG("CMduMsgFactory: ZORV msg [0x%04x], len[%u] will be created", hdr->MsgType, hdr->PacketLength);
    pMessage = createZorvMsgByType(hdr->MsgType);
    if (pMessage == nullptr) {
        KEP_LOGLINE_ERROR(0, "CMduMsgFactory: Create zorv message fail", "msg type[0x%x] has no handler.",
                          hdr->MsgType);
        return -1;
    }
    return pMessage->create(const_cast<char*>(pMsg), unMsgLength);
}

int CMuMsgFactory::createZorvMsg(unsigned int unMsgType, unsigned int unMsgLength, const char* pTransNo,
                                 unsigned int unTraceFlag, unsigned int unSeqID, int nSocketQ,
                                 CMuZorvMessage*& pMessage) const {
    if (unMsgLength <= ZORV_HDR_LEN + ZORV_XML_ELEMENT_HEAD) {
        KEP_LOGLINE_ERROR(0, "CMduMsgFactory: Mdu Message Factory::create Zorv Message fail",
                          " msg len [%u] is invalid, msg type[0x%x]", unMsgLength, unMsgType);
        return 1;
    }
    CMuZorvMessage* m = createZorvMsgByType(unMsgType);
    if (m == nullptr) {
        KEP_LOGLINE_ERROR(0, "CMduMsgFactory: Mdu Message Factory::create Zorv Message fail", "msg type[0x%x].",
                          unMsgType);
        return 1;
    }
    pMessage = m;
    return m->create(unMsgLength, pTransNo, unTraceFlag, unSeqID, nSocketQ);
}

int CMuMsgFactory::muCommonRsp(unsigned short usMsgType, const char* pTransNo, unsigned int unTraceFlag,
                               unsigned int unSeqID, unsigned int unRespCode, int nSocketQ) const {
    CMuCommonRsp* rsp = new (std::nothrow) CMuCommonRsp();
    if (rsp == nullptr) {
        KEP_LOGLINE_ERROR(0, "Mu Message Factory::create Zorv Message failed", "msg type[0x%x]", usMsgType);
        return 1;
    }
    if (rsp->create(ZORV_HDR_LEN, pTransNo, unTraceFlag, unSeqID, nSocketQ) != 0) {
        delete rsp;
        KEP_LOGLINE_ERROR(0, "CMduMsgFactory: create respond message failed", "msg type[0x%x].", usMsgType);
        return 1;
    }
    rsp->setMsgRspCode(usMsgType, unRespCode);
    KEP_LOGLINE_DEBUG("send respond message msg type[0x%x], rsp code[%u]", usMsgType, unRespCode);
    rsp->handleMessage();
    delete rsp;
    return 0;
}

void CMuMsgFactory::destroyZorvMsg(CMuZorvMessage*& pMessage) const {
    delete pMessage;
    pMessage = nullptr;
}

unsigned int CMuMsgFactory::getReqSeqID() {
    std::lock_guard<std::mutex> g(m_SeqIDMutex);
    // Requests keep the top bit clear (it marks a response id).
    m_unSeqID = (m_unSeqID + 1) & 0x7FFFFFFFu;
    return m_unSeqID;
}

int CMuMsgFactory::SetCloudStorageFlag(bool alloc, bool right) {
    m_bCloudStorageAlloc = alloc;
    m_bCloudStorageAllocRight = right;
    return 0;
}

int CMuMsgFactory::GetCloudStorageFlag(bool& alloc, bool& right) {
    alloc = m_bCloudStorageAlloc;
    right = m_bCloudStorageAllocRight;
    return 0;
}
