#include "zorv_msg_body.h"

#include "zorv_log.h"
#include "zorv_memstat.h"

namespace BP {

namespace {
const zorvbody::TaggedTexts kTexts = {
    "failed, the tag is not xml content tag.",
    "failed  xml length > total length.",
    "xml length=%d,total length=%d"};
}

CZorvMsgBody::CZorvMsgBody() : m_usiTag(ZORV_TAG_JSON_CONTENT), m_value(MEMID_XMLBUFF) {}

CZorvMsgBody::CZorvMsgBody(uint16_t usiTag) : m_usiTag(usiTag), m_value(MEMID_XMLBUFF) {}

CZorvMsgBody::CZorvMsgBody(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                           uint32_t uiTraceID, uint16_t usiTag)
    : CZorvMsgBase(usiMsgType, uiSeqID, pszTransNo, uiRspCode, uiTraceID), m_usiTag(usiTag), m_value(MEMID_XMLBUFF)
{
}

CZorvMsgBody::CZorvMsgBody(const CZorvMsgBody& other) = default;
CZorvMsgBody& CZorvMsgBody::operator=(const CZorvMsgBody& other) = default;
CZorvMsgBody::~CZorvMsgBody() = default;

uint32_t CZorvMsgBody::decodeStream(const char* pBuf, int iLen)
{
    uint32_t uiRet = CZorvMsgBase::decodeStream(pBuf, iLen);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        ZORV_LOG_ERR("decode failed.",
    "stream error");
        return uiRet;
    }
    return zorvbody::Decode(pBuf, iLen, ZORV_TAG_XML_CONTENT, ZORV_TAG_JSON_CONTENT, m_value, kTexts);
}

uint32_t CZorvMsgBody::encode(ACE_Message_Block* pBlock)
{
    uint32_t uiRet = CZorvMsgBase::encode(pBlock);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        ZORV_LOG_ERR("encode failed.",
    "msgblock error");
        return uiRet;
    }
    return zorvbody::Encode(pBlock, GetMsgLength(), m_usiTag, m_value);
}

uint32_t CZorvMsgBody::GetMsgLength()
{
    return ZORV_TAGGED_BODY_MIN_LENGTH + GetValueLength();
}

void CZorvMsgBody::SetValue(const char* pValue, uint32_t uiLen)
{
    m_value.Set(pValue, uiLen);
}

const char* CZorvMsgBody::GetValue() const
{
    return m_value.Data();
}

uint32_t CZorvMsgBody::GetValueLength() const
{
    return m_value.Data() != nullptr ? m_value.Length() : 0;
}

}  // namespace BP
