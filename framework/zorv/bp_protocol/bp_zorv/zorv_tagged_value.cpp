#include "zorv_tagged_value.h"

#include <arpa/inet.h>

#include <cstring>
#include <new>

#include <ace/Message_Block.h>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "zorv_memstat.h"

namespace BP {
namespace zorvbody {

CTaggedValue::CTaggedValue(const CTaggedValue& other) : m_iMemKind(other.m_iMemKind) {
    if (other.m_pszData != nullptr) {
        (void)Replace(other.m_pszData, other.m_uiLength);
    } else {
        m_uiLength = other.m_uiLength;
    }
}

CTaggedValue& CTaggedValue::operator=(const CTaggedValue& other) {
    if (this != &other) {
        if (other.m_pszData != nullptr) {
            (void)Replace(other.m_pszData, other.m_uiLength);
        } else {
            Free();
            m_uiLength = other.m_uiLength;
        }
    }
    return *this;
}

CTaggedValue::~CTaggedValue() { Free(); }

void CTaggedValue::Free() {
    if (m_pszData != nullptr) {
        delete[] m_pszData;
        m_pszData = nullptr;
        zorvmem::Sub(m_iMemKind);
    }
}

bool CTaggedValue::Replace(const char* pValue, uint32_t uiLen) {
    char* pNew = new (std::nothrow) char[static_cast<size_t>(uiLen) + 1];
    if (pNew == nullptr) {
        return false;
    }
    zorvmem::Add(m_iMemKind);
    std::memcpy(pNew, pValue, uiLen);
    pNew[uiLen] = '\0';
    Free();
    m_pszData = pNew;
    m_uiLength = uiLen;
    return true;
}

void CTaggedValue::Set(const char* pValue, uint32_t uiLen) {
    if (pValue == nullptr || uiLen == 0) {
        return;
    }
    if (uiLen > 0xFFFFFFFFU - ZORV_TAGGED_BODY_MIN_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "new buff failed.", "value length=%u", uiLen);
        return;
    }
    if (!Replace(pValue, uiLen)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "new buff failed.", "value=null");
    }
}

uint32_t Decode(const char* pBuf, int iLen, uint16_t usiTagMin, uint16_t usiTagMax, CTaggedValue& value,
                const TaggedTexts& texts) {
    // The header decoder has checked pBuf and iLen >= 116.
    if (iLen < static_cast<int>(ZORV_TAGGED_BODY_MIN_LENGTH)) {
        return ZORV_CODEC_SUCCESS;
    }
    uint16_t usiTag;
    uint32_t uiLen;
    std::memcpy(&usiTag, pBuf + ZORV_HEADER_LENGTH, sizeof(usiTag));
    std::memcpy(&uiLen, pBuf + ZORV_HEADER_LENGTH + 2, sizeof(uiLen));
    usiTag = ntohs(usiTag);
    uiLen = ntohl(uiLen);
    if (usiTag < usiTagMin || usiTag > usiTagMax) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, texts.pszBadTag, "$tag=0x%04x", usiTag);
        return ZORV_CODEC_UNEXPECTED_TAG;
    }
    uint32_t uiAvail = static_cast<uint32_t>(iLen) - ZORV_TAGGED_BODY_MIN_LENGTH;
    if (uiLen > uiAvail) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, texts.pszTooLong, texts.pszTooLongFmt, static_cast<int>(uiLen), iLen);
        return ZORV_CODEC_LENGTH_INVALID;
    }
    if (uiLen == 0) {
        value.Free();
        value.SetLength(0);
        return ZORV_CODEC_SUCCESS;
    }
    if (!value.Replace(pBuf + ZORV_TAGGED_BODY_MIN_LENGTH, uiLen)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "new buff failed.", "value=null");
        return ZORV_CODEC_INTERNAL_ERROR;
    }
    return ZORV_CODEC_SUCCESS;
}

uint32_t Encode(ACE_Message_Block* pBlock, uint32_t uiMsgLength, uint16_t usiTag, const CTaggedValue& value) {
    size_t uiTotal = pBlock->total_size();
    if (uiTotal < uiMsgLength) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "massage buff length < real size.", "$massage length=%d,$real size=%d",
                          static_cast<int>(uiTotal), static_cast<int>(uiMsgLength));
        return ZORV_CODEC_LENGTH_INVALID;
    }
    char* pszContent = CZorvMsgBase::GetContentBuff(pBlock);
    if (pszContent == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get content buff failed.", "pszcontent is null");
        return ZORV_CODEC_INTERNAL_ERROR;
    }
    uint32_t uiLen = value.Data() != nullptr ? value.Length() : 0;
    uint16_t usiNetTag = htons(usiTag);
    uint32_t uiNetLen = htonl(uiLen);
    std::memcpy(pszContent, &usiNetTag, sizeof(usiNetTag));
    std::memcpy(pszContent + 2, &uiNetLen, sizeof(uiNetLen));
    if (uiLen > 0) {
        std::memcpy(pszContent + ZORV_TAG_LENGTH_SIZE, value.Data(), uiLen);
    }
    pBlock->wr_ptr(ZORV_TAG_LENGTH_SIZE + uiLen);
    return ZORV_CODEC_SUCCESS;
}

CTaggedMsg::CTaggedMsg(uint16_t usiTag, const TaggedKind& kind)
    : m_usiTag(usiTag), m_pKind(&kind), m_value(kind.iMemKind) {}

CTaggedMsg::CTaggedMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                       uint32_t uiTraceID, uint16_t usiTag, const TaggedKind& kind)
    : CZorvMsgBase(usiMsgType, uiSeqID, pszTransNo, uiRspCode, uiTraceID),
      m_usiTag(usiTag),
      m_pKind(&kind),
      m_value(kind.iMemKind) {}

uint32_t CTaggedMsg::decodeStream(const char* pBuf, int iLen) {
    uint32_t uiRet = CZorvMsgBase::decodeStream(pBuf, iLen);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "decode failed.", "stream error");
        return uiRet;
    }
    return Decode(pBuf, iLen, m_pKind->usiTagMin, m_pKind->usiTagMax, m_value, m_pKind->texts);
}

uint32_t CTaggedMsg::encode(ACE_Message_Block* pBlock) {
    uint32_t uiRet = CZorvMsgBase::encode(pBlock);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "encode failed.", "msgblock error");
        return uiRet;
    }
    return Encode(pBlock, GetMsgLength(), m_usiTag, m_value);
}

uint32_t CTaggedMsg::GetMsgLength() { return ZORV_TAGGED_BODY_MIN_LENGTH + GetTaggedLength(); }

}  // namespace zorvbody
}  // namespace BP
