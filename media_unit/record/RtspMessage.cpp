#include "RtspMessage.h"

#include <cstdlib>
#include <ctime>

#include "KepErrorCode.h"
#include "KepLogLine.h"

const char* const CRtspMessage::m_strRtspMethod[RTSP_REQ_METHOD_NUM] = {
    "OPTIONS", "DESCRIBE", "SETUP", "PLAY", "RECORD", "PAUSE", "TEARDOWN", "ANNOUNCE", "HEARTBEAT"};

const char* const CRtspMessage::m_RtspCode[RTSP_STATUS_CODES_BUTT] = {
    "100 Continue",
    "200 OK",
    "201 Created",
    "202 Accepted",
    "204 No Content",
    "206 Partial Content",
    "250 Low on Storage Space",
    "300 Multiple Choices",
    "301 Moved Permanently",
    "302 Moved Temporarily",
    "303 See Other",
    "304 Not Modified",
    "305 Use Proxy",
    "400 Bad Request",
    "401 Unauthorized",
    "402 Payment Required",
    "403 Forbidden",
    "404 Not Found",
    "405 Method Not Allowed",
    "406 Not Acceptable",
    "407 Proxy Authentication Required",
    "408 Request Time-out",
    "409 Conflict",
    "410 Gone",
    "411 Length Required",
    "412 Precondition Failed",
    "413 Request Entity Too Large",
    "414 Request-URI Too Large",
    "415 Unsupported Media Type",
    "451 Parameter Not Understood",
    "452 Conference Not Found",
    "453 Not Enough Bandwidth",
    "454 Session Not Found",
    "455 Method Not Valid in this State",
    "456 Header Field Not Valid For Resource",
    "457 Invalid Range",
    "458 Parameter Is Read-Only",
    "459 Aggregate Option Not Allowed",
    "460 Only Aggregate Option Allowed",
    "461 Unsupported Transport",
    "462 Destination Unreachable",
    "500 Internal Server Error",
    "501 Not Implemented",
    "502 Bad Gateway",
    "503 Service Unavailable",
    "504 Gateway Timeout",
    "505 RTSP Version not supported",
    "551 Option Not Supported",
    "511 Cpu High More Than Ninety",
};

CRtspMessage::CRtspMessage()
    : m_unMethodType(RTSP_INVALID_MSG), m_unMsgType(0), m_unCSeq(0), m_unStatusCode(RTSP_STATUS_CODES_BUTT) {}

CRtspMessage::~CRtspMessage() = default;

bool CRtspMessage::rtspHeadIsSet(const std::string& strMessage, const char* headBit) const {
    return headBit != nullptr && strMessage.find(headBit) != std::string::npos;
}

int CRtspMessage::substrString(const std::string& strSrc, const char* pBeginStr, const char* pEndStr,
                               std::string& strRet) const {
    if (pBeginStr == nullptr || pEndStr == nullptr) {
        return RET_FAIL;
    }
    const size_t begin = strSrc.find(pBeginStr);
    if (begin == std::string::npos) {
        return RET_FAIL;
    }
    const size_t from = begin + std::string(pBeginStr).size();
    const size_t end = strSrc.find(pEndStr, from);
    if (end == std::string::npos) {
        return RET_FAIL;
    }
    strRet = strSrc.substr(from, end - from);
    return RET_OK;
}

void CRtspMessage::trimString(std::string& srcString) const {
    const size_t first = srcString.find_first_not_of(' ');
    if (first == std::string::npos) {
        srcString.clear();
        return;
    }
    const size_t last = srcString.find_last_not_of(' ');
    srcString = srcString.substr(first, last - first + 1);
}

int CRtspMessage::decodeMessage(const char* pMsgData, uint32_t unDataLen) {
    if (pMsgData == nullptr) {
        return RET_FAIL;
    }
    const std::string text(pMsgData, unDataLen);
    std::string url;
    if (substrString(text, " ", "RTSP/1.0", url) == RET_OK) {
        trimString(url);
        m_strRtspUrl = url;
    } else if (m_unMsgType == 0) {
        return RET_FAIL;
    }
    // A response's status line has no URL: the URL stays as it was.
    std::string cseq;
    if (substrString(text, "CSeq: ", "\r\n", cseq) != RET_OK) {
        return RET_FAIL;
    }
    trimString(cseq);
    m_unCSeq = static_cast<uint32_t>(atoi(cseq.c_str()));
    if (rtspHeadIsSet(text, "Session: ")) {
        std::string session;
        if (substrString(text, "Session: ", "\r\n", session) != RET_OK) {
            return RET_FAIL;
        }
        m_strSession = session;
    }
    return RET_OK;
}

int CRtspMessage::encodeMessage(std::string& strMessage) {
    if (m_unMsgType != 0) {
        if (m_unStatusCode >= RTSP_STATUS_CODES_BUTT) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Encode rtsp response fail", "statuscode=%u invalid",
                              m_unStatusCode);
            return RET_FAIL;
        }
        strMessage = std::string("RTSP/1.0 ") + m_RtspCode[m_unStatusCode];
    } else {
        if (m_unMethodType >= RTSP_REQ_METHOD_NUM) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Encode rtsp request fail", "methodtype=%u invalid",
                              m_unMethodType);
            return RET_FAIL;
        }
        strMessage += std::string(m_strRtspMethod[m_unMethodType]) + " " + m_strRtspUrl + " RTSP/1.0";
    }
    strMessage += "\r\nCSeq: " + std::to_string(m_unCSeq) + "\r\n";
    if (!m_strSession.empty()) {
        strMessage += "Session: " + m_strSession + "\r\n";
    }
    if (m_unMsgType != 0) {
        char date[64] = {0};
        time_t now = time(nullptr);
        struct tm utc;
        gmtime_r(&now, &utc);
        strftime(date, sizeof(date), "%a %b %d %H:%M:%S %Y GMT", &utc);
        strMessage += std::string("Date: ") + date + "\r\n";
        strMessage += "Server: " MU_RTSP_PRODUCT_TEXT "\r\n";
    } else {
        strMessage += "User-Agent: " MU_RTSP_PRODUCT_TEXT "\r\n";
    }
    return RET_OK;
}

void CRtspMessage::encodeCommonResp(uint32_t unStatusCode, uint32_t unCseq, const std::string& strSession,
                                    std::string& strMsg) {
    if (unStatusCode >= RTSP_STATUS_CODES_BUTT) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Encode rtsp common response fail", "statuscode=%u invalid",
                          unStatusCode);
        return;
    }
    strMsg = std::string("RTSP/1.0 ") + m_RtspCode[unStatusCode] + "\r\nCSeq: " + std::to_string(unCseq) + "\r\n";
    if (!strSession.empty()) {
        strMsg += "Session: " + strSession + "\r\n";
    }
    strMsg += "\r\n";
}

CRtspPauseMessage::CRtspPauseMessage() { m_unMethodType = RTSP_METHOD_PAUSE; }

int CRtspPauseMessage::encodeMessage(std::string& strMessage) {
    strMessage.clear();
    if (CRtspMessage::encodeMessage(strMessage) != RET_OK) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Encode rtsp pause message fail", "%s", " ");
        return RET_FAIL;
    }
    strMessage += "\r\n";
    return RET_OK;
}
