#include "zorv_xml_msg.h"

#include "zorv_log.h"
#include "zorv_memstat.h"

namespace BP {

namespace {
const zorvbody::TaggedTexts kTexts = {
    "failed, the tag is not xml content tag.",
    "failed  xml length > total length.",
    "xml length=%d,total length=%d"};
}

CZorvXMLMsg::CZorvXMLMsg() : m_value(MEMID_XMLBUFF) {}

CZorvXMLMsg::CZorvXMLMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                         uint32_t uiTraceID)
    : CZorvMsgBase(usiMsgType, uiSeqID, pszTransNo, uiRspCode, uiTraceID), m_value(MEMID_XMLBUFF)
{
}

CZorvXMLMsg::CZorvXMLMsg(const CZorvXMLMsg& other) = default;
CZorvXMLMsg& CZorvXMLMsg::operator=(const CZorvXMLMsg& other) = default;
CZorvXMLMsg::~CZorvXMLMsg() = default;

uint32_t CZorvXMLMsg::decodeStream(const char* pBuf, int iLen)
{
    uint32_t uiRet = CZorvMsgBase::decodeStream(pBuf, iLen);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        ZORV_LOG_ERR("decode failed.",
    "stream error");
        return uiRet;
    }
    return zorvbody::Decode(pBuf, iLen, ZORV_TAG_XML_CONTENT, ZORV_TAG_XML_CONTENT, m_value, kTexts);
}

uint32_t CZorvXMLMsg::encode(ACE_Message_Block* pBlock)
{
    uint32_t uiRet = CZorvMsgBase::encode(pBlock);
    if (uiRet != ZORV_CODEC_SUCCESS) {
        ZORV_LOG_ERR("encode failed.",
    "msgblock error");
        return uiRet;
    }
    return zorvbody::Encode(pBlock, GetMsgLength(), m_usiTag, m_value);
}

uint32_t CZorvXMLMsg::GetMsgLength()
{
    return ZORV_TAGGED_BODY_MIN_LENGTH + GetXMLLength();
}

void CZorvXMLMsg::SetXML(const char* pValue, uint32_t uiLen)
{
    m_value.Set(pValue, uiLen);
}

const char* CZorvXMLMsg::GetXML() const
{
    return m_value.Data();
}

uint32_t CZorvXMLMsg::GetXMLLength() const
{
    return m_value.Data() != nullptr ? m_value.Length() : 0;
}

}  // namespace BP
