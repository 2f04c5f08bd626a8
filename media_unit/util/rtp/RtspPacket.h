// Short RTSP messages of the media ports: recognising a whole message in a
// byte stream (checkRtsp), parsing the start line and the headers the media
// unit understands, and generating request and response text. No bodies, no
// log lines: every outcome is a result code.
//
// Threads: an object is used by one thread at a time; the tables are
// read-only after start-up.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "MuProductText.h"

enum _enRtspMethods {
    RtspDescribeMethod = 0,
    RtspSetupMethod,
    RtspTeardownMethod,
    RtspPlayMethod,
    RtspPauseMethod,
    RtspOptionsMethod,
    RtspAnnounceMethod,
    RtspGetParameterMethod,
    RtspSetParameterMethod,
    RtspRedirectMethod,
    RtspRecordMethod,
    RtspResponseMethod,
    RtspIllegalMethod,
};

enum _enRtspHeaders {
    RtspCseqHeader = 0,
    RtspUserAgentHeader,
    RtspSessionHeader,
    RtspRangeHeader,
    RtspScaleHeader,
    RtspSpeedHeader,
    RtspContentLengthHeader,
    RtspRtpInfoHeader,
    RtspXNatInfoHeader,
    RtspXPlayInfoHeader,
    RtspXPlayCtrl,
    RtspNotAcceptedHeader,
};

enum _enRtspStatusCode {
    RtspStatus_200 = 0,
    RtspStatus_300,
    RtspStatus_400,
    RtspStatus_401,
    RtspStatus_404,
    RtspStatus_406,
    RtspStatus_500,
    RtspNotAcceptedStatus,
};

enum _enRTSP_LENGTH_DEFINE {
    RTSP_MAX_DEVID_LENGTH = 33,
    RTSP_MSG_LENGTH = 2048,
    RTSP_MAX_URL_LENGTH = 512,
    RTSP_SESSION_LENGTH = 32,
    RTSP_STATUS_CODE_LENGTH = 3,
};

typedef enum _enRTSP_NAT_TYPE {
    RTSP_NAT_TYPE_RTP = 0,
    RTSP_NAT_TYPE_RTCP = 1,
    RTSP_INVALID_NAT_TYPE = 2,
} RTSP_NAT_TYPE;

typedef enum _enRTSP_XPLAYINFO_TYPE {
    RTSP_XPLAYINFO_TYPE_EOS = 0,
    RTSP_XPLAYINFO_TYPE_BOS = 1,
    RTSP_XPLAYINFO_TYPE_CLOSE = 2,
    RTSP_XPLAYINFO_INVALID_TYPE = 3,
} RTSP_XPLAYINFO_TYPE;

enum _enPLAY_TIME_TYPE {
    ABSOLUTE_TIME = 0,  // clock=
    RELATIVE_TIME = 1,  // npt=
};

typedef struct _stRtspCommonInfo {
    uint32_t MethodIndex;
    char RtspUrl[RTSP_MAX_URL_LENGTH];
    char SessionID[RTSP_SESSION_LENGTH + 1];
    uint32_t Cseq;
    uint32_t StatusCodeIndex;
} RTSP_COMMON_INFO;

// Addresses in host order.
typedef struct _stRtspNatInfo {
    RTSP_NAT_TYPE NatType;
    uint32_t LocalIp;
    uint16_t LocalPort;
    uint32_t SrcIp;
    uint16_t SrcPort;
} RTSP_NAT_INFO;

typedef struct _stRtspUrlInfo {
    uint32_t Ip;  // host order
    uint16_t Port;
    std::string ContentId;
} RTSP_URL_INFO;

class CRtspPacket {
public:
    CRtspPacket();
    virtual ~CRtspPacket();

    // Whether the buffer holds a whole message: 0 (unMsgLen = its length, or 0
    // when more bytes are needed), -1 not RTSP, -2 no blank line within 2048
    // bytes, -3 Content-Length without line end or not a usable number.
    // A "Content-length:" header of the message is rewritten in the buffer to
    // "Content-Length:" (the buffer must be writable).
    static int checkRtsp(const char* pszRtsp, uint32_t unRtspSize, uint32_t& unMsgLen);

    // 0 or -1; fields set before a failure stay set.
    int parse(const char* pszRtsp, uint32_t unRtspSize);
    int parseRtspUrl(const std::string& strUrl, RTSP_URL_INFO& urlInfo) const;
    // 0 read, 1 no Range (type 1, 0, 0), -1 not readable.
    int getRangeTime(uint32_t& unTimeType, uint32_t& unStartTime, uint32_t& unStopTime) const;
    RTSP_XPLAYINFO_TYPE getXPlayInfoType() const;

    uint32_t getMethodIndex() const;
    void setMethodIndex(uint32_t unMethodIndex);
    uint32_t getRtspStatusCode() const;
    void setRtspStatusCode(uint32_t unStatusCodeIndex);  // values above 6 ignored
    uint32_t getCseq() const;
    void setCseq(uint32_t unCseq);
    double getSpeed() const;
    void setSpeed(double dSpeed);
    double getScale() const;
    void setScale(double dScale);
    std::string getRtspUrl() const;
    void setRtspUrl(const std::string& strUrl);  // longer than 511: field cleared
    std::string getSessionID() const;
    void setSessionID(const std::string& strSessionID);  // at most 32 characters kept
    void setXPlayCtrl(const std::string& strPlayCtrl);
    void setXPlayInfo(const std::string& strPlayInfo);
    std::string getRtpInfo() const;
    void setRtpInfo(const std::string& strRtpInfo);
    std::string getRange() const;
    bool isResponse() const;
    bool hasNetInfo() const;
    void getNatInfo(RTSP_NAT_INFO& info) const;
    void setNatInfo(const RTSP_NAT_INFO& info);
    void clearNatInfo();
    static uint32_t getRtspCseqNo();

    // Text generation. 0, or -1 when the status (above 6) or method (above
    // 11) index has no text; the output is cleared first.
    int generateRtspResp(std::string& strResp);
    int generateRtspReq(std::string& strReq);
    int generateRtspRecordResp(std::string& strResp);
    void generateCommonHeader(std::string& strRtsp);
    void generateAcceptedHeader(std::string& strRtsp);
    void generateNatInfo(std::string& strRtsp);
    void setRangeTime(uint32_t unTimeType, uint32_t unStartTime, uint32_t unStopTime);
    void setRtpInfo(const std::string& strRtpInfoUrl, uint32_t unSeq, uint32_t unTimestamp);
    std::string uint32ToStr(uint32_t num) const;
    std::string uint64ToStr(uint64_t num) const;
    std::string double2Str(double num) const;

    static const char* const m_strRtspMethods[RtspIllegalMethod];
    static const char* const m_strRtspHeaders[RtspNotAcceptedHeader];
    static const char* const m_strRtspStatusCode[RtspNotAcceptedStatus + 1];

private:
    int readRtspLine(const char* pszRtsp, uint32_t unSize, uint32_t& unOffset, std::string& strLine) const;
    int parseRtspMethodLine(const std::string& strLine);
    uint32_t parseRtspHeaderIndex(const std::string& strLine) const;
    int parseRtspHeaderValue(uint32_t unHeaderIndex, const std::string& strLine);
    int parseNatInfo(const std::string& strValue);
    static std::string trimString(const std::string& str);
    static time_t str2time(const char* pStr, const char* pFormat);

    RTSP_COMMON_INFO m_RtspCommonInfo;
    std::string m_strRange;
    double m_dSpeed;
    double m_dScale;
    std::string m_strXPlayCtrl;
    std::string m_strXPlayInfo;
    RTSP_NAT_INFO m_RtspNatInfo;
    std::string m_strRtpInfo;

    static uint32_t m_unRtspCseq;
};
