#include "KepByteOrder.h"
#include "zorv_msg_header.h"

#include <arpa/inet.h>

#include <cstring>

#include <ace/Message_Block.h>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace BP {

namespace {

void CopyTransNo(char* pszDst, const char* pszSrc) {
    if (pszSrc == nullptr) {
        return;
    }
    size_t uiLen = strnlen(pszSrc, ZORV_TRANSNO_MAX_CHARS);
    std::memcpy(pszDst, pszSrc, uiLen);
    pszDst[uiLen] = '\0';
}

bool PeekCheck(const char* pBuf, int iLen) {
    if (pBuf == nullptr || iLen < static_cast<int>(ZORV_HEADER_LENGTH)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "massage buff is null or length < head length",
                          "$massagelength=%d,$headlength=%d", iLen, static_cast<int>(ZORV_HEADER_LENGTH));
        return false;
    }
    return true;
}

}  // namespace

CZorvMsgBase::CZorvMsgBase() { std::memset(&m_tHeader, 0, sizeof(m_tHeader)); }

CZorvMsgBase::CZorvMsgBase(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                           uint32_t uiTraceID) {
    std::memset(&m_tHeader, 0, sizeof(m_tHeader));
    m_tHeader.usiProtocolVersion = ZORV_PROTOCOL_VERSION;
    m_tHeader.usiMsgType = usiMsgType;
    m_tHeader.uiSeqID = uiSeqID;
    m_tHeader.uiTraceID = uiTraceID;
    m_tHeader.uiRspCode = uiRspCode;
    CopyTransNo(m_tHeader.szTransactionNo, pszTransNo);
}

CZorvMsgBase::~CZorvMsgBase() = default;

void CZorvMsgBase::HeaderToNet(const ZorvMsgHeader& tHost, char* pOut) {
    ZorvMsgHeader tNet = tHost;
    tNet.usiProtocolVersion = htons(tHost.usiProtocolVersion);
    tNet.usiMsgType = htons(tHost.usiMsgType);
    tNet.uiSeqID = htonl(tHost.uiSeqID);
    tNet.uiTraceID = htonl(tHost.uiTraceID);
    tNet.uiRspCode = htonl(tHost.uiRspCode);
    tNet.uiPacketLength = htonl(tHost.uiPacketLength);
    std::memcpy(pOut, &tNet, sizeof(tNet));
}

void CZorvMsgBase::HeaderFromNet(const char* pIn, ZorvMsgHeader& tHost) {
    std::memcpy(&tHost, pIn, sizeof(tHost));
    tHost.usiProtocolVersion = ntohs(tHost.usiProtocolVersion);
    tHost.usiMsgType = ntohs(tHost.usiMsgType);
    tHost.uiSeqID = ntohl(tHost.uiSeqID);
    tHost.uiTraceID = ntohl(tHost.uiTraceID);
    tHost.uiRspCode = ntohl(tHost.uiRspCode);
    tHost.uiPacketLength = ntohl(tHost.uiPacketLength);
}

uint32_t CZorvMsgBase::decodeStream(const char* pBuf, int iLen) {
    if (pBuf == nullptr || iLen < static_cast<int>(ZORV_HEADER_LENGTH)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "massage buff is null or length < head length",
                          "$massagelength=%d,$headlength=%d", iLen, static_cast<int>(ZORV_HEADER_LENGTH));
        return ZORV_CODEC_LENGTH_INVALID;
    }
    HeaderFromNet(pBuf, m_tHeader);
    return ZORV_CODEC_SUCCESS;
}

uint32_t CZorvMsgBase::encode(ACE_Message_Block* pBlock) {
    if (pBlock == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "encode failed, the the block pointer is null.", "$massageblock=null");
        return ZORV_CODEC_INTERNAL_ERROR;
    }
    m_tHeader.uiPacketLength = GetMsgLength();
    // A message always starts at the beginning of the block's buffer.
    pBlock->reset();
    if (pBlock->size(m_tHeader.uiPacketLength) != 0 || pBlock->space() < ZORV_HEADER_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "encode failed, the the block pointer is null.", "resize block to %u failed",
                          m_tHeader.uiPacketLength);
        return ZORV_CODEC_INTERNAL_ERROR;
    }
    HeaderToNet(m_tHeader, pBlock->wr_ptr());
    pBlock->wr_ptr(ZORV_HEADER_LENGTH);
    return ZORV_CODEC_SUCCESS;
}

uint32_t CZorvMsgBase::GetMsgLength() { return ZORV_HEADER_LENGTH; }

uint32_t CZorvMsgBase::decode(ACE_Message_Block* pBlock) {
    if (pBlock == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "decode failed", "the the block pointer is null");
        return ZORV_CODEC_LENGTH_INVALID;
    }
    size_t uiSize = pBlock->total_size();
    if (uiSize < ZORV_HEADER_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "decode failed", "msg block size < zorv head length, size=%d",
                          static_cast<int>(uiSize));
        return ZORV_CODEC_LENGTH_INVALID;
    }
    // A block is one message; its size fits the protocol's limit, far below INT_MAX.
    int iLen = uiSize > 0x7fffffffU ? 0x7fffffff : static_cast<int>(uiSize);
    return decodeStream(pBlock->base(), iLen);
}

char* CZorvMsgBase::GetContentBuff(ACE_Message_Block* pBlock) {
    if (pBlock == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get Content Buff, the the block pointer is null.", "$massageblock=null");
        return nullptr;
    }
    size_t uiSize = pBlock->total_size();
    if (uiSize <= ZORV_HEADER_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get Content Buff, msg Block size < zorv head length.", "size=%d",
                          static_cast<int>(uiSize));
        return nullptr;
    }
    return pBlock->base() + ZORV_HEADER_LENGTH;
}

int CZorvMsgBase::GetContentLength(ACE_Message_Block* pBlock) {
    if (pBlock == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get content length, the the block pointer is null.", "$massageblock=null");
        return -1;
    }
    size_t uiSize = pBlock->total_size();
    if (uiSize < ZORV_HEADER_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get content length, msg Block size < zorv head length.", "size=%d",
                          static_cast<int>(uiSize));
        return -1;
    }
    return static_cast<int>(uiSize - ZORV_HEADER_LENGTH);
}

bool CZorvMsgBase::DecodeMsgType(const char* pBuf, int iLen, uint16_t* pusiMsgType) {
    if (!PeekCheck(pBuf, iLen) || pusiMsgType == nullptr) {
        return false;
    }
    *pusiMsgType = KEP_GetBE16(pBuf + 2);
    return true;
}

bool CZorvMsgBase::DecodeTraceID(const char* pBuf, int iLen, uint32_t* puiTraceID) {
    if (!PeekCheck(pBuf, iLen) || puiTraceID == nullptr) {
        return false;
    }
    *puiTraceID = KEP_GetBE32(pBuf + 8);
    return true;
}

bool CZorvMsgBase::DecodeRspCode(const char* pBuf, int iLen, uint32_t* puiRspCode) {
    if (!PeekCheck(pBuf, iLen) || puiRspCode == nullptr) {
        return false;
    }
    *puiRspCode = KEP_GetBE32(pBuf + 76);
    return true;
}

bool CZorvMsgBase::DecodePacketLength(const char* pBuf, int iLen, uint32_t* puiPacketLength) {
    if (!PeekCheck(pBuf, iLen) || puiPacketLength == nullptr) {
        return false;
    }
    *puiPacketLength = KEP_GetBE32(pBuf + 112);
    return true;
}

bool CZorvMsgBase::DecodeTransactionNo(const char* pBuf, int iLen, char* pszTransNo) {
    if (!PeekCheck(pBuf, iLen) || pszTransNo == nullptr) {
        return false;
    }
    std::memcpy(pszTransNo, pBuf + 12, ZORV_TRANSNO_LENGTH);
    return true;
}

}  // namespace BP
