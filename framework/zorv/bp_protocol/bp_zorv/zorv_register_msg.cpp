#include "zorv_register_msg.h"

#include <cstring>

#include <ace/Message_Block.h>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace BP {

CZorvRegisterMsg::CZorvRegisterMsg() {
    std::memset(m_szDeviceCode, 0, sizeof(m_szDeviceCode));
    std::memset(m_szDigest, 0, sizeof(m_szDigest));
}

CZorvRegisterMsg::CZorvRegisterMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                                   uint32_t uiTraceID)
    : CZorvMsgBase(usiMsgType, uiSeqID, pszTransNo, uiRspCode, uiTraceID) {
    std::memset(m_szDeviceCode, 0, sizeof(m_szDeviceCode));
    std::memset(m_szDigest, 0, sizeof(m_szDigest));
}

CZorvRegisterMsg::~CZorvRegisterMsg() = default;

void CZorvRegisterMsg::SetDeviceCode(const char* pszCode) {
    std::memset(m_szDeviceCode, 0, sizeof(m_szDeviceCode));
    if (pszCode != nullptr) {
        std::memcpy(m_szDeviceCode, pszCode, strnlen(pszCode, ZORV_REGISTER_DEVCODE_LENGTH));
    }
}

void CZorvRegisterMsg::SetDigest(const char* pszDigest, uint32_t uiLen) {
    if (pszDigest == nullptr || uiLen > ZORV_REGISTER_DIGEST_MAX) {
        return;
    }
    std::memset(m_szDigest, 0, sizeof(m_szDigest));
    std::memcpy(m_szDigest, pszDigest, strnlen(pszDigest, uiLen));
    m_uiDigestLength = uiLen;
}

uint32_t CZorvRegisterMsg::GetMsgLength() { return ZORV_REGISTER_MIN_LENGTH + m_uiDigestLength; }

uint32_t CZorvRegisterMsg::decodeStream(const char* pBuf, int iLen) {
    uint32_t uiRet = CZorvMsgBase::decodeStream(pBuf, iLen);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "decode failed.", "stream error");
        return uiRet;
    }
    if (iLen < static_cast<int>(ZORV_REGISTER_MIN_LENGTH)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "failed Message content length < min length.",
                          "$message length=%d,min length=%d", iLen, static_cast<int>(ZORV_REGISTER_MIN_LENGTH));
        return ZORV_CODEC_LENGTH_INVALID;
    }
    std::memset(m_szDeviceCode, 0, sizeof(m_szDeviceCode));
    std::memcpy(m_szDeviceCode, pBuf + ZORV_HEADER_LENGTH, ZORV_REGISTER_DEVCODE_LENGTH);
    std::memset(m_szDigest, 0, sizeof(m_szDigest));
    m_uiDigestLength = 0;

    uint32_t uiPacketLength = m_tHeader.uiPacketLength;
    if (uiPacketLength == ZORV_REGISTER_MIN_LENGTH) {
        return ZORV_CODEC_SUCCESS;
    }
    // Digest length as the header announces it (wraps for a packet length below 156).
    uint32_t uiDigestLen = uiPacketLength - ZORV_REGISTER_MIN_LENGTH;
    if (uiPacketLength > ZORV_REGISTER_MIN_LENGTH && uiDigestLen <= ZORV_REGISTER_DIGEST_MAX &&
        static_cast<uint32_t>(iLen) >= uiPacketLength) {
        std::memcpy(m_szDigest, pBuf + ZORV_REGISTER_MIN_LENGTH, uiDigestLen);
        m_uiDigestLength = uiDigestLen;
        return ZORV_CODEC_SUCCESS;
    }
    KEP_LOGLINE_WARN("failed register digest", "$digest len=%d, max len=%u, msg len=%d.", static_cast<int>(uiDigestLen),
                     ZORV_REGISTER_DIGEST_MAX, iLen);
    return ZORV_CODEC_SUCCESS;
}

uint32_t CZorvRegisterMsg::encode(ACE_Message_Block* pBlock) {
    uint32_t uiRet = CZorvMsgBase::encode(pBlock);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "encode failed.", "msgblock error");
        return uiRet;
    }
    uint32_t uiMsgLength = GetMsgLength();
    size_t uiTotal = pBlock->total_size();
    if (uiTotal < uiMsgLength) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "massage buff length < real size.", "$buff length=%d,$real size=%d",
                          static_cast<int>(uiTotal), static_cast<int>(uiMsgLength));
        return ZORV_CODEC_LENGTH_INVALID;
    }
    char* pszContent = GetContentBuff(pBlock);
    if (pszContent == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get content buff failed.", "pszcontent is null");
        return ZORV_CODEC_INTERNAL_ERROR;
    }
    std::memcpy(pszContent, m_szDeviceCode, ZORV_REGISTER_DEVCODE_LENGTH);
    if (m_uiDigestLength > 0) {
        std::memcpy(pszContent + ZORV_REGISTER_DEVCODE_LENGTH, m_szDigest, m_uiDigestLength);
    }
    pBlock->wr_ptr(ZORV_REGISTER_DEVCODE_LENGTH + m_uiDigestLength);
    return ZORV_CODEC_SUCCESS;
}

}  // namespace BP
