#include "zorv_msg_body.h"

#include "zorv_memstat.h"

namespace BP {

namespace {
// Any tag from XML to JSON content decodes; the error lines keep the XML wording.
const zorvbody::TaggedKind kBodyKind = {
    ZORV_TAG_XML_CONTENT,
    ZORV_TAG_JSON_CONTENT,
    MEMID_XMLBUFF,
    {"failed, the tag is not xml content tag.", "failed  xml length > total length.", "xml length=%d,total length=%d"}};
}  // namespace

CZorvMsgBody::CZorvMsgBody() : CTaggedMsg(ZORV_TAG_JSON_CONTENT, kBodyKind) {}

CZorvMsgBody::CZorvMsgBody(uint16_t usiTag) : CTaggedMsg(usiTag, kBodyKind) {}

CZorvMsgBody::CZorvMsgBody(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                           uint32_t uiTraceID, uint16_t usiTag)
    : CTaggedMsg(usiMsgType, uiSeqID, pszTransNo, uiRspCode, uiTraceID, usiTag, kBodyKind) {}

CZorvMsgBody::CZorvMsgBody(const CZorvMsgBody& other) = default;
CZorvMsgBody& CZorvMsgBody::operator=(const CZorvMsgBody& other) = default;
CZorvMsgBody::~CZorvMsgBody() = default;

}  // namespace BP
