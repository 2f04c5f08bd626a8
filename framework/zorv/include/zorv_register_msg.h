// Register message: 40-byte device code and an optional digest (at most 256 bytes) behind the header.
#pragma once

#include "zorv_msg_header.h"

const uint32_t ZORV_REGISTER_DEVCODE_LENGTH = 40;
const uint32_t ZORV_REGISTER_DIGEST_MAX = 256;
const uint32_t ZORV_REGISTER_MIN_LENGTH = 156;  // header + device code
const uint32_t ZORV_REGISTER_MAX_LENGTH = ZORV_REGISTER_MIN_LENGTH + ZORV_REGISTER_DIGEST_MAX;
// Largest register message a link takes before log-on: one digest byte over the
// limit still decodes (with an empty digest and a warning) and logs the link on.
const uint32_t ZORV_REGISTER_FRAME_MAX = ZORV_REGISTER_MAX_LENGTH + 1;

namespace BP {

class CZorvRegisterMsg : public CZorvMsgBase {
public:
    CZorvRegisterMsg();
    CZorvRegisterMsg(uint16_t usiMsgType, uint32_t uiSeqID, const char* pszTransNo, uint32_t uiRspCode,
                     uint32_t uiTraceID);
    ~CZorvRegisterMsg() override;

    uint32_t decodeStream(const char* pBuf, int iLen) override;
    uint32_t encode(ACE_Message_Block* pBlock) override;
    uint32_t GetMsgLength() override;

    // Clears the field and copies at most 40 characters.
    void SetDeviceCode(const char* pszCode);
    // Only for a digest of at most 256 bytes: copies the text and sets the length.
    void SetDigest(const char* pszDigest, uint32_t uiLen);
    const char* GetDeviceCode() const { return m_szDeviceCode; }
    const char* GetDigest() const { return m_szDigest; }
    uint32_t GetDigestLength() const { return m_uiDigestLength; }

private:
    char m_szDeviceCode[ZORV_REGISTER_DEVCODE_LENGTH + 1];
    char m_szDigest[ZORV_REGISTER_DIGEST_MAX + 1];
    uint32_t m_uiDigestLength = 0;
};

}  // namespace BP
