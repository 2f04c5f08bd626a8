// zorv message with a JSON body (tag ZORV_TAG_JSON_CONTENT).
#pragma once

#include "zorv_msg_header.h"
#include "zorv_tagged_value.h"

namespace BP {

class CZorvJsonMsg : public zorvbody::CTaggedMsg {
public:
    CZorvJsonMsg();
    CZorvJsonMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode, uint32_t uiTraceID);
    CZorvJsonMsg(const CZorvJsonMsg& other);
    CZorvJsonMsg& operator=(const CZorvJsonMsg& other);
    ~CZorvJsonMsg() override;

    // Keeps a zero-terminated copy; null or 0 keeps the text held before.
    void SetJson(const char* pszJson, uint32_t uiLen) { SetTaggedValue(pszJson, uiLen); }
    const char* GetJson() const { return GetTaggedValue(); }
    uint32_t GetJsonLength() const { return GetTaggedLength(); }
};

}  // namespace BP
