// zorv message with an XML body (tag ZORV_TAG_XML_CONTENT).
#pragma once

#include "zorv_msg_header.h"
#include "zorv_tagged_value.h"

namespace BP {

class CZorvXMLMsg : public CZorvMsgBase {
public:
    CZorvXMLMsg();
    CZorvXMLMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                uint32_t uiTraceID);
    CZorvXMLMsg(const CZorvXMLMsg& other);
    CZorvXMLMsg& operator=(const CZorvXMLMsg& other);
    ~CZorvXMLMsg() override;

    uint32_t decodeStream(const char* pBuf, int iLen) override;
    uint32_t encode(ACE_Message_Block* pBlock) override;
    uint32_t GetMsgLength() override;

    // Keeps a zero-terminated copy; null or 0 keeps the text held before.
    void SetXML(const char* pszXml, uint32_t uiLen);
    const char* GetXML() const;
    uint32_t GetXMLLength() const;

private:
    uint16_t m_usiTag = ZORV_TAG_XML_CONTENT;
    zorvbody::CTaggedValue m_value;
};

}  // namespace BP
