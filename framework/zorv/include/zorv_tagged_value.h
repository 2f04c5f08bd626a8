// Tagged body shared by the body, XML and JSON messages: u16 tag, u32 length, bytes.
#pragma once

#include <cstdint>

#include "zorv_msg_header.h"

class ACE_Message_Block;

namespace BP {
namespace zorvbody {

// Texts of the error lines that differ between the message classes.
struct TaggedTexts {
    const char* pszBadTag;      // "failed, the tag is not xml content tag."
    const char* pszTooLong;     // "failed  xml length > total length."
    const char* pszTooLongFmt;  // "xml length=%d,total length=%d"
};

// An owned, zero-terminated value counted under a kind of the allocation counters.
class CTaggedValue {
public:
    explicit CTaggedValue(int iMemKind) : m_iMemKind(iMemKind) {}
    CTaggedValue(const CTaggedValue& other);
    CTaggedValue& operator=(const CTaggedValue& other);
    ~CTaggedValue();

    // Null or 0 keeps the value held before.
    void Set(const char* pValue, uint32_t uiLen);
    // Replaces the value by a copy of n bytes; false when no memory is left.
    bool Replace(const char* pValue, uint32_t uiLen);
    void Free();

    const char* Data() const { return m_pszData; }
    uint32_t Length() const { return m_uiLength; }
    void SetLength(uint32_t uiLen) { m_uiLength = uiLen; }

private:
    int m_iMemKind;
    uint32_t m_uiLength = 0;
    char* m_pszData = nullptr;
};

// Decodes the tagged body behind an already decoded header.
// Tags outside [usiTagMin, usiTagMax] give 1002.
uint32_t Decode(const char* pBuf, int iLen, uint16_t usiTagMin, uint16_t usiTagMax, CTaggedValue& value,
                const TaggedTexts& texts);
// Writes tag, length and value behind the header already in the block.
uint32_t Encode(ACE_Message_Block* pBlock, uint32_t uiMsgLength, uint16_t usiTag, const CTaggedValue& value);

// What a message class with one tagged body decodes and counts, and the texts of its error lines.
struct TaggedKind {
    uint16_t usiTagMin;  // tags decoded: [usiTagMin, usiTagMax]
    uint16_t usiTagMax;
    int iMemKind;  // allocation counter of the value
    TaggedTexts texts;
};

// Header and one tagged body: base of the body, XML and JSON messages.
class CTaggedMsg : public CZorvMsgBase {
public:
    uint32_t decodeStream(const char* pBuf, int iLen) override;
    uint32_t encode(ACE_Message_Block* pBlock) override;
    uint32_t GetMsgLength() override;
    // The tag written by encode.
    uint16_t GetTag() const { return m_usiTag; }

protected:
    // kind must outlive the message.
    CTaggedMsg(uint16_t usiTag, const TaggedKind& kind);
    CTaggedMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode, uint32_t uiTraceID,
               uint16_t usiTag, const TaggedKind& kind);
    CTaggedMsg(const CTaggedMsg& other) = default;
    CTaggedMsg& operator=(const CTaggedMsg& other) = default;
    ~CTaggedMsg() override = default;

    // Keeps a zero-terminated copy; null or 0 keeps the value held before.
    void SetTaggedValue(const char* pValue, uint32_t uiLen) { m_value.Set(pValue, uiLen); }
    const char* GetTaggedValue() const { return m_value.Data(); }
    uint32_t GetTaggedLength() const { return m_value.Data() != nullptr ? m_value.Length() : 0; }

private:
    uint16_t m_usiTag;
    const TaggedKind* m_pKind;
    CTaggedValue m_value;
};

}  // namespace zorvbody
}  // namespace BP
