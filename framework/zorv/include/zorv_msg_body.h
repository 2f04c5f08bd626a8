// zorv message with one tagged body (any tag 1..7).
#pragma once

#include "zorv_msg_header.h"
#include "zorv_tagged_value.h"

namespace BP {

class CZorvMsgBody : public zorvbody::CTaggedMsg {
public:
    CZorvMsgBody();  // tag ZORV_TAG_JSON_CONTENT
    explicit CZorvMsgBody(uint16_t usiTag);
    CZorvMsgBody(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode, uint32_t uiTraceID,
                 uint16_t usiTag);
    CZorvMsgBody(const CZorvMsgBody& other);
    CZorvMsgBody& operator=(const CZorvMsgBody& other);
    ~CZorvMsgBody() override;

    // Keeps a zero-terminated copy; null or 0 keeps the value held before.
    void SetValue(const char* pValue, uint32_t uiLen) { SetTaggedValue(pValue, uiLen); }
    const char* GetValue() const { return GetTaggedValue(); }
    uint32_t GetValueLength() const { return GetTaggedLength(); }
};

}  // namespace BP
