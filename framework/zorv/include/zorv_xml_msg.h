// zorv message with an XML body (tag ZORV_TAG_XML_CONTENT).
#pragma once

#include "zorv_msg_header.h"
#include "zorv_tagged_value.h"

namespace BP {

class CZorvXMLMsg : public zorvbody::CTaggedMsg {
public:
    CZorvXMLMsg();
    CZorvXMLMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode, uint32_t uiTraceID);
    CZorvXMLMsg(const CZorvXMLMsg& other);
    CZorvXMLMsg& operator=(const CZorvXMLMsg& other);
    ~CZorvXMLMsg() override;

    // Keeps a zero-terminated copy; null or 0 keeps the text held before.
    void SetXML(const char* pszXml, uint32_t uiLen) { SetTaggedValue(pszXml, uiLen); }
    const char* GetXML() const { return GetTaggedValue(); }
    uint32_t GetXMLLength() const { return GetTaggedLength(); }
};

}  // namespace BP
