#include "MuZorvMessage.h"

#include "KepByteOrder.h"
#include "KepLogLine.h"
#include "SendSignalQueue.h"

#include <ace/Message_Block.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <new>

CMuZorvMessage::CMuZorvMessage()
    : m_pBinaryData(nullptr),
      m_pMsgHeader(nullptr),
      m_unMsgLength(0),
      m_nSocketQ(0),
      m_bDeleteBuffer(false),
      m_bMemsetWhenCreate(true) {}

CMuZorvMessage::~CMuZorvMessage() {
    if (m_bDeleteBuffer) delete[] m_pBinaryData;
    m_pBinaryData = nullptr;
    m_pMsgHeader = nullptr;
    m_unMsgLength = 0;
    m_nSocketQ = 0;
    m_bDeleteBuffer = false;
    m_bMemsetWhenCreate = true;
}

int CMuZorvMessage::create(char* pMsgData, unsigned int unLength) {
    if (pMsgData == nullptr) {
        KEP_LOGLINE_ERROR(0, "CMuZorvMessage: Mdu Zorv Message::create failed", "msg is null.");
        return 2;
    }
    if (unLength <= ZORV_PREFIX_LEN + ZORV_HDR_LEN - 1) {
        KEP_LOGLINE_ERROR(0, "CMuZorvMessage: Mdu Zorv Message::create failed", "msg len [%u] is too short.", unLength);
        return 2;
    }
    m_nSocketQ = byte2int(pMsgData);
    m_pBinaryData = pMsgData;
    m_pMsgHeader = reinterpret_cast<ZORV_MSG_HEADER*>(pMsgData + ZORV_PREFIX_LEN);
    m_unMsgLength = unLength;
    m_bDeleteBuffer = false;
    return 0;
}

int CMuZorvMessage::create(unsigned int unLength, const char* pTransNo, unsigned int unTraceFlag, unsigned int unSeqID,
                           int nSocketQ) {
    if (unLength < ZORV_HDR_LEN) {
        KEP_LOGLINE_ERROR(0, "CMuZorvMessage: create failed", " len [%u] is invalid.", unLength);
        return 2;
    }
    KEP_LOGLINE_DEBUG("CMuZorvMessage: create msg, length[%u], SeqID[%u].", unLength, unSeqID);
    char* buffer = new (std::nothrow) char[static_cast<size_t>(unLength) + 1];
    if (buffer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR_CODE, "CMuZorvMessage: ", "allocate Buffer failed.");
        return static_cast<int>(KEP_ALLOC_MEMORY_ERROR_CODE);
    }
    std::memset(buffer, 0, m_bMemsetWhenCreate ? static_cast<size_t>(unLength) + 1 : ZORV_HDR_LEN);
    if (m_bDeleteBuffer) delete[] m_pBinaryData;
    m_nSocketQ = nSocketQ;
    m_pBinaryData = buffer;
    m_pMsgHeader = reinterpret_cast<ZORV_MSG_HEADER*>(buffer);
    m_unMsgLength = unLength;
    m_bDeleteBuffer = true;
    return initHeader(pTransNo, unTraceFlag, unSeqID);
}

int CMuZorvMessage::handleMessage(CThread_Stat_Reporter& /*reporter*/) { return 0; }

int CMuZorvMessage::initHeader(const char* pTransNo, unsigned int unTraceFlag, unsigned int unSeqID) {
    if (m_pMsgHeader == nullptr) return 2;
    m_pMsgHeader->RspCode = 0;
    m_pMsgHeader->ProtocolVersion = MU_ZORV_VERSION;
    m_pMsgHeader->MsgType = static_cast<uint16_t>(getMsgType());
    m_pMsgHeader->SeqID = unSeqID;
    m_pMsgHeader->TraceID = unTraceFlag;
    m_pMsgHeader->PacketLength = m_unMsgLength;
    if (pTransNo != nullptr) {
        std::memcpy(m_pMsgHeader->TransactionNo, pTransNo, strnlen(pTransNo, sizeof(m_pMsgHeader->TransactionNo)));
    }
    return 0;
}

int CMuZorvMessage::initMsgBody(const char* pXmlData, unsigned int unXmlLen) {
    if (m_pBinaryData == nullptr || pXmlData == nullptr || unXmlLen == 0) {
        KEP_LOGLINE_ERROR(0, "init msg body failed, xml data is null.", "%s", "");
        return 1;
    }
    KEP_LOGLINE_DEBUG("init msg body xml data len[%u]", unXmlLen);
    // Never past the buffer: the creator sized it as 122 + the text length.
    if (static_cast<unsigned long>(ZORV_HDR_LEN) + ZORV_XML_ELEMENT_HEAD + unXmlLen > m_unMsgLength) {
        KEP_LOGLINE_ERROR(0, "init msg body failed, xml data is null.", "xml len[%u] exceeds msg len[%u]", unXmlLen,
                          m_unMsgLength);
        return 1;
    }
    char* at = m_pBinaryData + ZORV_HDR_LEN;
    KEP_PutBE16(at, 1);
    KEP_PutBE32(at + 2, unXmlLen);
    std::memcpy(at + ZORV_XML_ELEMENT_HEAD, pXmlData, unXmlLen);
    return 0;
}

int CMuZorvMessage::initMsgBody(unsigned int respCode, const char* pXmlData, unsigned int unXmlLen) {
    KEP_LOGLINE_DEBUG("init msg body respCode[0x%04x], xml data len[%u]", respCode, unXmlLen);
    if (m_pBinaryData == nullptr || m_pMsgHeader == nullptr) {
        KEP_LOGLINE_ERROR(0, "init msg body failed, msg data is null.", "%s", "");
        return 1;
    }
    m_pMsgHeader->RspCode = respCode;
    return initMsgBody(pXmlData, unXmlLen);
}

int CMuZorvMessage::checkMessage() {
    if (m_pMsgHeader == nullptr) {
        KEP_LOGLINE_ERROR(0, "check zorv message:", " message header is NULL.");
        return 2;
    }
    if (m_pMsgHeader->ProtocolVersion != MU_ZORV_VERSION) {
        KEP_LOGLINE_ERROR(0, "check zorv message:", " protocol version[0x%04x] is invalid.",
                          m_pMsgHeader->ProtocolVersion);
        return 2;
    }
    if (static_cast<unsigned long>(m_pMsgHeader->PacketLength) + ZORV_PREFIX_LEN != m_unMsgLength) {
        KEP_LOGLINE_ERROR(0, "check zorv message:", " packet length [%d] is invalid.",
                          static_cast<int>(m_pMsgHeader->PacketLength));
        return 2;
    }
    if (m_unMsgLength <= ZORV_PREFIX_LEN + ZORV_HDR_LEN + ZORV_XML_ELEMENT_HEAD - 1) {
        KEP_LOGLINE_ERROR(0, "Check zorv message fail", " msg len [%u] is incorrect.", m_unMsgLength);
        return -1;
    }
    return 0;
}

void CMuZorvMessage::dump() const {}

void CMuZorvMessage::SendMsg(const char* pMsg, unsigned int nMsgLen, int nSocketQ, bool bAlarm) const {
    if (pMsg == nullptr || nMsgLen == 0) {
        KEP_LOGLINE_ERROR(0, "CMuZorvMessage::SendMsg", "message info is NULL or len is 0.");
        return;
    }
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(static_cast<size_t>(nMsgLen) + ZORV_PREFIX_LEN);
    if (mb == nullptr || mb->base() == nullptr) {
        delete mb;
        errno = ENOMEM;
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR_CODE, "CMuZorvMessage::SendMsg", "new message fail");
        return;
    }
    recv_msg_hdr(mb, nSocketQ);
    std::memcpy(mb->wr_ptr(), pMsg, nMsgLen);
    mb->wr_ptr(nMsgLen);
    const _ZORV_HEADER* hdr = GetCommonHdr(mb->rd_ptr());
    const _ZORV_LOCAL_PREFIX* prefix = reinterpret_cast<const _ZORV_LOCAL_PREFIX*>(mb->rd_ptr());
    if (nMsgLen < ZORV_HDR_LEN) {
        mb->release();
        KEP_LOGLINE_ERROR(0, "CMuZorvMessage::SendMsg", "message len[%u] shorter than a header.", nMsgLen);
        return;
    }
    KEP_LOGLINE_DEBUG(
        "sending message: \nProtocolVersion: 0x%04x\nMsgType: 0x%04x\nSeqID: %u\nTraceID: 0x%04x\nTransactionNo: "
        "%.64s\nRspCode: 0x%04x\nPacketLength : %u\nTime: %ld.%ld\nSocketIndex: %d.",
        hdr->ProtocolVersion, hdr->MsgType, hdr->SeqID, hdr->TraceID, hdr->TransactionNo, hdr->RspCode,
        hdr->PacketLength, static_cast<long>(prefix->Seconds), static_cast<long>(prefix->Microseconds), nSocketQ);
    const bool prior = IsPriorMsg(hdr->MsgType);
    if (bAlarm) {
        if (prior) {
            CSend_Alarm_Queue::instance()->send_prior_alarm_msg(nSocketQ, mb);
        } else {
            CSend_Alarm_Queue::instance()->send_alarm_msg(nSocketQ, mb);
        }
    } else if (prior) {
        CSend_Signal_Queue::instance()->send_prior_msg(nSocketQ, mb);
    } else {
        CSend_Signal_Queue::instance()->send_msg(nSocketQ, mb);
    }
}

void CMuZorvMessage::SendMsg(const CMuZorvMessage* pMsg) const {
    if (pMsg == nullptr) return;
    pMsg->dump();
    SendMsg(pMsg->getBinaryData(), pMsg->getLength(), pMsg->getSendSocket(), false);
}
