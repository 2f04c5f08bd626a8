// PLAY of the RTSP method message family: Range (npt or clock), Scale and
// Speed of a request, RTP-Info of the response.
//
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "RtspMessage.h"

typedef enum {
    RANGE_TYPE_NPT = 0,
    RANGE_TYPE_UTC = 1,
    RANGE_TYPE_SMPTE = 2,
} MEDIA_RANGE_TYPE_E;

// Reserved offsets.
const uint32_t MEDIA_RANGE_NOW = 0xFFFFFFFE;
const uint32_t MEDIA_RANGE_END = 0xFFFFFFFF;
const uint32_t MEDIA_RANGE_REVERSE = 0xFFFFFFFD;

typedef struct {
    uint32_t MediaBeginOffset;
    uint32_t MediaEndOffset;
    uint32_t enRangeType;
} MEDIA_RANGE_S_EX;

class CRtspPlayMessage : public CRtspMessage {
public:
    CRtspPlayMessage();
    ~CRtspPlayMessage() override = default;

    // RET_OK or RET_FAIL (logged).
    int decodeMessage(const char* pMsgData, uint32_t unDataLen) override;
    // The output must be empty on entry.
    int encodeMessage(std::string& strMessage) override;

    // 0 read; RET_FAIL, or -1 for a clock range without "-".
    int parseRangeField(const std::string& strRange);
    int encodeRangeField(std::string& strMessage);

    void setSpeed(double nSpeed) { m_dSpeed = nSpeed; }
    double getSpeed() const { return m_dSpeed; }
    void setScale(double nScale) { m_dScale = nScale; }
    double getScale() const { return m_dScale; }
    bool hasRange() const { return m_bHasRange; }
    void setRange(const MEDIA_RANGE_S_EX& stRange) {
        m_stRange = stRange;
        m_bHasRange = true;
    }
    void getRange(MEDIA_RANGE_S_EX& stRange) const { stRange = m_stRange; }
    void getRange(std::string& strRange) const { strRange = m_strRange; }
    void setRtpInfo(const std::string& strRtpInfo) { m_strRtpInfo = strRtpInfo; }
    std::string getRtpInfo() const { return m_strRtpInfo; }

    // The text with the 50 characters from every "Token" on replaced by "*****".
    static std::string maskToken(const std::string& text);

private:
    double m_dSpeed;
    double m_dScale;
    bool m_bHasRange;
    std::string m_strRange;
    MEDIA_RANGE_S_EX m_stRange;
    std::string m_strRtpInfo;
};
