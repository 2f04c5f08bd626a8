#include "zorv_xml_msg.h"

#include "zorv_memstat.h"

namespace BP {

namespace {
const zorvbody::TaggedKind kXmlKind = {
    ZORV_TAG_XML_CONTENT,
    ZORV_TAG_XML_CONTENT,
    MEMID_XMLBUFF,
    {"failed, the tag is not xml content tag.", "failed  xml length > total length.", "xml length=%d,total length=%d"}};
}

CZorvXMLMsg::CZorvXMLMsg() : CTaggedMsg(ZORV_TAG_XML_CONTENT, kXmlKind) {}

CZorvXMLMsg::CZorvXMLMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                         uint32_t uiTraceID)
    : CTaggedMsg(usiMsgType, uiSeqID, pszTransNo, uiRspCode, uiTraceID, ZORV_TAG_XML_CONTENT, kXmlKind) {}

CZorvXMLMsg::CZorvXMLMsg(const CZorvXMLMsg& other) = default;
CZorvXMLMsg& CZorvXMLMsg::operator=(const CZorvXMLMsg& other) = default;
CZorvXMLMsg::~CZorvXMLMsg() = default;

}  // namespace BP
