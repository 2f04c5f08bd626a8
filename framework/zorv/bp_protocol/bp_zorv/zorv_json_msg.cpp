#include "zorv_json_msg.h"

#include "zorv_log.h"
#include "zorv_memstat.h"

namespace BP {

namespace {
const zorvbody::TaggedTexts kTexts = {
    "failed, the tag is not json content tag.",
    "failed  Json length > total length.",
    "json length=%d,total length=%d"};
}

CZorvJsonMsg::CZorvJsonMsg() : m_value(MEMID_JSONBUFF) {}

CZorvJsonMsg::CZorvJsonMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                           uint32_t uiTraceID)
    : CZorvMsgBase(usiMsgType, uiSeqID, pszTransNo, uiRspCode, uiTraceID), m_value(MEMID_JSONBUFF)
{
}

CZorvJsonMsg::CZorvJsonMsg(const CZorvJsonMsg& other) = default;
CZorvJsonMsg& CZorvJsonMsg::operator=(const CZorvJsonMsg& other) = default;
CZorvJsonMsg::~CZorvJsonMsg() = default;

uint32_t CZorvJsonMsg::decodeStream(const char* pBuf, int iLen)
{
    uint32_t uiRet = CZorvMsgBase::decodeStream(pBuf, iLen);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        ZORV_LOG_ERR("decode failed.",
    "stream error");
        return uiRet;
    }
    return zorvbody::Decode(pBuf, iLen, ZORV_TAG_JSON_CONTENT, ZORV_TAG_JSON_CONTENT, m_value, kTexts);
}

uint32_t CZorvJsonMsg::encode(ACE_Message_Block* pBlock)
{
    uint32_t uiRet = CZorvMsgBase::encode(pBlock);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        ZORV_LOG_ERR("encode failed.",
    "msgblock error");
        return uiRet;
    }
    return zorvbody::Encode(pBlock, GetMsgLength(), m_usiTag, m_value);
}

uint32_t CZorvJsonMsg::GetMsgLength()
{
    return ZORV_TAGGED_BODY_MIN_LENGTH + GetJsonLength();
}

void CZorvJsonMsg::SetJson(const char* pValue, uint32_t uiLen)
{
    m_value.Set(pValue, uiLen);
}

const char* CZorvJsonMsg::GetJson() const
{
    return m_value.Data();
}

uint32_t CZorvJsonMsg::GetJsonLength() const
{
    return m_value.Data() != nullptr ? m_value.Length() : 0;
}

}  // namespace BP
