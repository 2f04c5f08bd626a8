// Base of the RTSP method messages of the media unit's RTSP server: the fields
// every message has (method, request or response, CSeq, session, URL, status),
// decoded from one complete request text and encoded as the first line and the
// common headers. Framing is not done here.
//
// Threads: one thread at a time; the tables are constant.
#pragma once

#include <cstdint>
#include <string>

#include "MuProductText.h"
#include "MuRetCode.h"

enum _enRtspMethodType {
    RTSP_METHOD_OPTIONS = 0,
    RTSP_METHOD_DESCRIBE = 1,
    RTSP_METHOD_SETUP = 2,
    RTSP_METHOD_PLAY = 3,
    RTSP_METHOD_RECORD = 4,
    RTSP_METHOD_PAUSE = 5,
    RTSP_METHOD_TEARDOWN = 6,
    RTSP_METHOD_ANNOUNCE = 7,
    RTSP_METHOD_HEARTBEAT = 8,
    RTSP_REQ_METHOD_NUM = 9,
    RTSP_INVALID_MSG = RTSP_REQ_METHOD_NUM,
};

typedef enum {
    RTSP_CONTINUE = 0,
    RTSP_SUCCESS_OK,
    RTSP_SUCCESS_CREATED,
    RTSP_SUCCESS_ACCEPTED,
    RTSP_SUCCESS_NOCONTENT,
    RTSP_SUCCESS_PARTIALCONTENT,
    RTSP_SUCCESS_LOWONSTORAGE,
    RTSP_MULTIPLE_CHOICES,
    RTSP_REDIRECT_PERMMOVED,
    RTSP_REDIRECT_TEMPMOVED,
    RTSP_REDIRECT_SEEOTHER,
    RTSP_REDIRECT_NOTMODIFIED,
    RTSP_USEPROXY,
    RTSP_CLIENT_BAD_REQUEST,
    RTSP_CLIENT_UNAUTHORIZED,
    RTSP_PAYMENT_REQUIRED,
    RTSP_CLIENT_FORBIDDEN,
    RTSP_CLIENT_NOTFOUND,
    RTSP_CLIENT_METHOD_NOTALLOWED,
    RTSP_NOTACCEPTABLE,
    RTSP_PROXY_AUTHENTICATION_REQUIRED,
    RTSP_REQUEST_TIMEOUT,
    RTSP_CLIENT_CONFLICT,
    RTSP_GONE,
    RTSP_LENGTH_REQUIRED,
    RTSP_PRECONDITION_FAILED,
    RTSP_REQUEST_ENTITY_TOO_LARGE,
    RTSP_REQUEST_URI_TOO_LARGE,
    RTSP_UNSUPPORTED_MEDIA_TYPE,
    RTSP_CLIENT_PARAMETER_NOTUNDERSTOOD,
    RTSP_CLIENT_CONFERENCE_NOTFOUND,
    RTSP_CLIENT_NOTENOUGH_BANDWIDTH,
    RTSP_CLIENT_SESSION_NOTFOUND,
    RTSP_CLIENT_METHOD_NOTVALID_INSTATE,
    RTSP_CLIENT_HEADER_FIELD_NOTVALID,
    RTSP_CLIENT_INVALID_RANGE,
    RTSP_CLIENT_READONLY_PARAMETER,
    RTSP_CLIENT_AGGREGATE_OPTION_NOTALLOWED,
    RTSP_CLIENT_AGGREGATE_OPTION_ALLOWED,
    RTSP_CLIENT_UNSUPPORTED_TRANSPORT,
    RTSP_CLIENT_DESTINATION_UNREACHABLE,
    RTSP_SERVER_INTERNAL,
    RTSP_SERVER_NOTIMPLEMENTED,
    RTSP_SERVER_BAD_GATEWAY,
    RTSP_SERVICE_UNAVAILABLE,
    RTSP_SERVER_GATEWAY_TIMEOUT,
    RTSP_RTSP_VERSION_NOTSUPPORTED,
    RTSP_SERVER_OPTION_NOTSUPPORTED,
    RTSP_CLIENT_CPU_HIGH,
    RTSP_STATUS_CODES_BUTT,
} RTSP_STATUS_CODE_E;

class CRtspMessage {
public:
    CRtspMessage();
    virtual ~CRtspMessage();

    // RET_OK or RET_FAIL. Reads URL, CSeq and Session of a complete message;
    // fields the text does not carry keep their values. A response object
    // (message type 1) needs no URL.
    virtual int decodeMessage(const char* pMsgData, uint32_t unDataLen);
    // First line and common headers; no terminating blank line (the method
    // classes add theirs). RET_FAIL for a status above 48 or a method above 8.
    virtual int encodeMessage(std::string& strMessage);

    uint32_t getMethodType() const { return m_unMethodType; }
    void setMsgType(uint32_t unMsgType) { m_unMsgType = unMsgType; }
    uint32_t getMsgType() const { return m_unMsgType; }
    void setCSeq(uint32_t unCSeq) { m_unCSeq = unCSeq; }
    uint32_t getCSeq() const { return m_unCSeq; }
    void setStatusCode(uint32_t unStatusCode) { m_unStatusCode = unStatusCode; }
    uint32_t getStatusCode() const { return m_unStatusCode; }
    void setSession(const std::string& strSession) { m_strSession = strSession; }
    std::string getSession() const { return m_strSession; }
    void setRtspUrl(const std::string& strUrl) { m_strRtspUrl = strUrl; }
    std::string getRtspUrl() const { return m_strRtspUrl; }

    // A bare response (status line, CSeq, Session when given, blank line);
    // strMsg unchanged for a status above 48.
    static void encodeCommonResp(uint32_t unStatusCode, uint32_t unCseq, const std::string& strSession,
                                 std::string& strMsg);

    bool rtspHeadIsSet(const std::string& strMessage, const char* headBit) const;
    // The text between the first pBeginStr and the next pEndStr behind it.
    int substrString(const std::string& strSrc, const char* pBeginStr, const char* pEndStr, std::string& strRet) const;
    void trimString(std::string& srcString) const;

    static const char* const m_strRtspMethod[RTSP_REQ_METHOD_NUM];
    static const char* const m_RtspCode[RTSP_STATUS_CODES_BUTT];

protected:
    uint32_t m_unMethodType;
    uint32_t m_unMsgType;
    uint32_t m_unCSeq;
    std::string m_strSession;
    uint32_t m_unStatusCode;
    std::string m_strRtspUrl;
};

class CRtspPauseMessage : public CRtspMessage {
public:
    CRtspPauseMessage();
    ~CRtspPauseMessage() override = default;
    int encodeMessage(std::string& strMessage) override;
};
