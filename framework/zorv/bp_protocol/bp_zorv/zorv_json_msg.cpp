#include "zorv_json_msg.h"

#include "zorv_memstat.h"

namespace BP {

namespace {
const zorvbody::TaggedKind kJsonKind = {ZORV_TAG_JSON_CONTENT,
                                        ZORV_TAG_JSON_CONTENT,
                                        MEMID_JSONBUFF,
                                        {"failed, the tag is not json content tag.",
                                         "failed  Json length > total length.", "json length=%d,total length=%d"}};
}

CZorvJsonMsg::CZorvJsonMsg() : CTaggedMsg(ZORV_TAG_JSON_CONTENT, kJsonKind) {}

CZorvJsonMsg::CZorvJsonMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                           uint32_t uiTraceID)
    : CTaggedMsg(usiMsgType, uiSeqID, pszTransNo, uiRspCode, uiTraceID, ZORV_TAG_JSON_CONTENT, kJsonKind) {}

CZorvJsonMsg::CZorvJsonMsg(const CZorvJsonMsg& other) = default;
CZorvJsonMsg& CZorvJsonMsg::operator=(const CZorvJsonMsg& other) = default;
CZorvJsonMsg::~CZorvJsonMsg() = default;

}  // namespace BP
