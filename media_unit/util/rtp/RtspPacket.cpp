#include "RtspPacket.h"

#include <arpa/inet.h>
#include <strings.h>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

const char* const CRtspPacket::m_strRtspMethods[RtspIllegalMethod] = {
    "DESCRIBE", "SETUP",         "TEARDOWN",      "PLAY",     "PAUSE",  "OPTIONS",
    "ANNOUNCE", "GET_PARAMETER", "SET_PARAMETER", "REDIRECT", "RECORD", "RTSP/1.0"};

const char* const CRtspPacket::m_strRtspHeaders[RtspNotAcceptedHeader] = {
    "CSeq",           "User-Agent", "Session",    "Range",      "Scale",     "Speed",
    "Content-Length", "RTP-Info",   "x-NAT-Info", "X-PLAYINFO", "X-PLAYCTRL"};

const char* const CRtspPacket::m_strRtspStatusCode[RtspNotAcceptedStatus + 1] = {
    "200 OK",        "300 Multiple Choices", "400 Bad Request",           "401 Unauthorized",
    "404 Not Found", "406 Not Acceptable",   "500 Internal Server Error", "Unknown"};

uint32_t CRtspPacket::m_unRtspCseq = 1;

namespace {

const char kCrlf[] = "\r\n";

// A decimal port, kept in 16 bits.
uint16_t ReadPort(const std::string& text) { return static_cast<uint16_t>(atol(text.c_str())); }

}  // namespace

CRtspPacket::CRtspPacket() : m_dSpeed(0), m_dScale(0) {
    memset(&m_RtspCommonInfo, 0, sizeof(m_RtspCommonInfo));
    m_RtspCommonInfo.MethodIndex = RtspIllegalMethod;
    m_RtspCommonInfo.StatusCodeIndex = RtspNotAcceptedStatus;
    memset(&m_RtspNatInfo, 0, sizeof(m_RtspNatInfo));
    m_RtspNatInfo.NatType = RTSP_INVALID_NAT_TYPE;
}

CRtspPacket::~CRtspPacket() = default;

int CRtspPacket::checkRtsp(const char* pszRtsp, uint32_t unRtspSize, uint32_t& unMsgLen) {
    unMsgLen = 0;
    if (pszRtsp == nullptr || unRtspSize == 0) {
        return -1;
    }
    bool known = false;
    for (const char* method : m_strRtspMethods) {
        size_t len = strlen(method);
        if (len <= unRtspSize && memcmp(pszRtsp, method, len) == 0) {
            known = true;
            break;
        }
    }
    if (!known) {
        return -1;
    }
    const std::string text(pszRtsp, unRtspSize);
    const size_t blank = text.find("\r\n\r\n");
    if (blank == std::string::npos) {
        return unRtspSize < RTSP_MSG_LENGTH ? 0 : -2;
    }
    const uint64_t headLen = blank + 4;
    // Only this message's own headers (up to its blank line) are searched.
    const std::string head = text.substr(0, blank + 2);
    size_t pos = head.find("Content-Length:");
    if (pos == std::string::npos) {
        pos = head.find("Content-length:");
        if (pos == std::string::npos) {
            unMsgLen = static_cast<uint32_t>(headLen);
            return 0;
        }
        const_cast<char*>(pszRtsp)[pos + strlen("Content-")] = 'L';
    }
    const size_t valueStart = pos + strlen("Content-Length:");
    const size_t lineEnd = head.find(kCrlf, valueStart);
    if (lineEnd == std::string::npos) {
        return -3;
    }
    std::string value = trimString(head.substr(valueStart, lineEnd - valueStart));
    uint64_t bodyLen = 0;
    for (char c : value) {
        if (c < '0' || c > '9') {
            break;
        }
        bodyLen = bodyLen * 10 + static_cast<uint64_t>(c - '0');
        if (bodyLen > UINT32_MAX) {
            return -3;
        }
    }
    if (headLen + bodyLen > UINT32_MAX) {
        return -3;
    }
    unMsgLen = static_cast<uint32_t>(headLen + bodyLen);
    return 0;
}

int CRtspPacket::readRtspLine(const char* pszRtsp, uint32_t unSize, uint32_t& unOffset, std::string& strLine) const {
    if (unOffset >= unSize) {
        return -1;
    }
    const char* start = pszRtsp + unOffset;
    const uint32_t left = unSize - unOffset;
    for (uint32_t i = 0; i + 1 < left; ++i) {
        if (start[i] == '\r' && start[i + 1] == '\n') {
            strLine.assign(start, i);
            unOffset += i + 2;
            return 0;
        }
    }
    return -1;
}

int CRtspPacket::parse(const char* pszRtsp, uint32_t unRtspSize) {
    if (pszRtsp == nullptr || unRtspSize == 0) {
        return -1;
    }
    uint32_t offset = 0;
    std::string line;
    if (readRtspLine(pszRtsp, unRtspSize, offset, line) != 0) {
        return -1;
    }
    if (parseRtspMethodLine(line) != 0) {
        return -1;
    }
    while (offset < unRtspSize) {
        if (readRtspLine(pszRtsp, unRtspSize, offset, line) != 0) {
            return -1;
        }
        if (line.empty()) {
            return 0;
        }
        const uint32_t index = parseRtspHeaderIndex(line);
        if (index == RtspNotAcceptedHeader) {
            continue;
        }
        if (parseRtspHeaderValue(index, line) != 0) {
            return -1;
        }
    }
    return 0;
}

int CRtspPacket::parseRtspMethodLine(const std::string& strLine) {
    uint32_t index = RtspIllegalMethod;
    for (uint32_t i = 0; i < RtspIllegalMethod; ++i) {
        if (strLine.compare(0, strlen(m_strRtspMethods[i]), m_strRtspMethods[i]) == 0) {
            index = i;
            break;
        }
    }
    m_RtspCommonInfo.MethodIndex = index;
    if (index == RtspIllegalMethod) {
        return -1;
    }
    const size_t skip = strlen(m_strRtspMethods[index]) + 1;
    const std::string rest = trimString(skip < strLine.size() ? strLine.substr(skip) : std::string());
    if (index == RtspResponseMethod) {
        m_RtspCommonInfo.StatusCodeIndex = RtspNotAcceptedStatus;
        for (uint32_t i = 0; i < RtspNotAcceptedStatus; ++i) {
            if (rest.size() >= RTSP_STATUS_CODE_LENGTH &&
                rest.compare(0, RTSP_STATUS_CODE_LENGTH, m_strRtspStatusCode[i], RTSP_STATUS_CODE_LENGTH) == 0) {
                m_RtspCommonInfo.StatusCodeIndex = i;
                break;
            }
        }
        return 0;
    }
    const size_t ver = rest.find("RTSP/1.0");
    if (ver == std::string::npos) {
        return -1;
    }
    const std::string url = trimString(rest.substr(0, ver));
    if (url.size() > RTSP_MAX_URL_LENGTH) {
        return -1;
    }
    const size_t keep = url.size() < RTSP_MAX_URL_LENGTH ? url.size() : RTSP_MAX_URL_LENGTH - 1;
    memcpy(m_RtspCommonInfo.RtspUrl, url.data(), keep);
    m_RtspCommonInfo.RtspUrl[keep] = '\0';
    return 0;
}

uint32_t CRtspPacket::parseRtspHeaderIndex(const std::string& strLine) const {
    for (uint32_t i = 0; i < RtspNotAcceptedHeader; ++i) {
        const size_t len = strlen(m_strRtspHeaders[i]);
        if (strLine.size() >= len && strncasecmp(strLine.c_str(), m_strRtspHeaders[i], len) == 0) {
            return i;
        }
    }
    return RtspNotAcceptedHeader;
}

int CRtspPacket::parseRtspHeaderValue(uint32_t unHeaderIndex, const std::string& strLine) {
    const size_t nameLen = strlen(m_strRtspHeaders[unHeaderIndex]);
    const size_t colon = strLine.find(':', nameLen);
    if (colon == std::string::npos) {
        return -1;
    }
    const std::string value = trimString(strLine.substr(colon + 1));
    switch (unHeaderIndex) {
        case RtspCseqHeader:
            m_RtspCommonInfo.Cseq = static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0));
            break;
        case RtspSessionHeader: {
            const size_t keep =
                value.size() < RTSP_SESSION_LENGTH ? value.size() : static_cast<size_t>(RTSP_SESSION_LENGTH);
            memcpy(m_RtspCommonInfo.SessionID, value.data(), keep);
            m_RtspCommonInfo.SessionID[keep] = '\0';
            break;
        }
        case RtspRangeHeader:
            m_strRange = value;
            break;
        case RtspScaleHeader:
            m_dScale = strtod(value.c_str(), nullptr);
            break;
        case RtspSpeedHeader:
            m_dSpeed = strtod(value.c_str(), nullptr);
            break;
        case RtspRtpInfoHeader:
            if (value.empty()) {
                return -1;
            }
            m_strRtpInfo = value;
            break;
        case RtspXNatInfoHeader:
            if (value.empty()) {
                return -1;
            }
            return parseNatInfo(value);
        case RtspXPlayInfoHeader:
            m_strXPlayInfo = value;
            break;
        default:
            break;
    }
    return 0;
}

int CRtspPacket::parseNatInfo(const std::string& strValue) {
    std::string list = strValue;
    if (list.back() != ';') {
        list += ';';
    }
    size_t start = 0;
    while (start < list.size()) {
        const size_t end = list.find(';', start);
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        const size_t eq = item.find('=');
        if (eq == std::string::npos) {
            return -1;
        }
        const std::string key = trimString(item.substr(0, eq));
        const std::string value = trimString(item.substr(eq + 1));
        if (strcasecmp(key.c_str(), "type") == 0) {
            if (strcasecmp(value.c_str(), "RTP") == 0) {
                m_RtspNatInfo.NatType = RTSP_NAT_TYPE_RTP;
            } else if (strcasecmp(value.c_str(), "RTCP") == 0) {
                m_RtspNatInfo.NatType = RTSP_NAT_TYPE_RTCP;
            } else {
                return -1;
            }
        } else if (strcasecmp(key.c_str(), "local_addr") == 0 || strcasecmp(key.c_str(), "src_addr") == 0) {
            struct in_addr addr;
            if (inet_aton(value.c_str(), &addr) == 0 || addr.s_addr == 0) {
                return -1;
            }
            (tolower(key[0]) == 'l' ? m_RtspNatInfo.LocalIp : m_RtspNatInfo.SrcIp) = ntohl(addr.s_addr);
        } else if (strcasecmp(key.c_str(), "local_port") == 0 || strcasecmp(key.c_str(), "src_port") == 0) {
            const uint16_t port = ReadPort(value);
            if (port == 0) {
                return -1;
            }
            (tolower(key[0]) == 'l' ? m_RtspNatInfo.LocalPort : m_RtspNatInfo.SrcPort) = port;
        } else {
            return -1;
        }
    }
    return 0;
}

int CRtspPacket::parseRtspUrl(const std::string& strUrl, RTSP_URL_INFO& urlInfo) const {
    const std::string prefix = "rtsp://";
    if (strUrl.find(prefix) == std::string::npos || strUrl.size() < prefix.size()) {
        return -1;
    }
    const std::string rest = strUrl.substr(prefix.size());
    const size_t slash = rest.find('/');
    if (slash == std::string::npos) {
        return -1;
    }
    const std::string host = rest.substr(0, slash);
    std::string addr = host;
    uint16_t port = 554;
    const size_t colon = host.find(':');
    if (colon != std::string::npos) {
        addr = host.substr(0, colon);
        port = ReadPort(host.substr(colon + 1));
    }
    const uint32_t ip = ntohl(inet_addr(addr.c_str()));
    if (ip == 0 || port == 0) {
        return -1;
    }
    const std::string content = rest.substr(slash + 1);
    const size_t dot = content.find('.');
    if (dot == std::string::npos) {
        urlInfo.ContentId = content;
    } else {
        if (dot >= RTSP_MAX_DEVID_LENGTH) {
            return -1;
        }
        urlInfo.ContentId = content.substr(0, dot);
    }
    urlInfo.Ip = ip;
    urlInfo.Port = port;
    return 0;
}

int CRtspPacket::getRangeTime(uint32_t& unTimeType, uint32_t& unStartTime, uint32_t& unStopTime) const {
    if (m_strRange.empty()) {
        unTimeType = RELATIVE_TIME;
        unStartTime = 0;
        unStopTime = 0;
        return 1;
    }
    size_t pos = m_strRange.find("clock=");
    if (pos != std::string::npos) {
        const size_t dash = m_strRange.find('-', pos);
        if (dash == std::string::npos) {
            return -1;
        }
        const size_t from = pos + strlen("clock=");
        const std::string start = trimString(m_strRange.substr(from, dash - from));
        const std::string stop = trimString(m_strRange.substr(dash + 1));
        unTimeType = ABSOLUTE_TIME;
        unStartTime = static_cast<uint32_t>(str2time(start.c_str(), "YYYYMMDDThhmmssZ"));
        unStopTime = stop.empty() ? 0 : static_cast<uint32_t>(str2time(stop.c_str(), "YYYYMMDDThhmmssZ"));
        return 0;
    }
    pos = m_strRange.find("npt=");
    if (pos == std::string::npos) {
        return -1;
    }
    const size_t dash = m_strRange.find('-', pos);
    if (dash == std::string::npos) {
        return -1;
    }
    const size_t from = pos + strlen("npt=");
    const std::string start = trimString(m_strRange.substr(from, dash - from));
    const std::string stop = trimString(m_strRange.substr(dash + 1));
    unTimeType = RELATIVE_TIME;
    unStartTime = static_cast<uint32_t>(strtoul(start.c_str(), nullptr, 10));
    unStopTime = stop.empty() ? 0 : static_cast<uint32_t>(strtoul(stop.c_str(), nullptr, 10));
    return 0;
}

RTSP_XPLAYINFO_TYPE CRtspPacket::getXPlayInfoType() const {
    if (m_strXPlayInfo.empty()) {
        return RTSP_XPLAYINFO_INVALID_TYPE;
    }
    if (m_strXPlayInfo.find("CLOSE") != std::string::npos) {
        return RTSP_XPLAYINFO_TYPE_CLOSE;
    }
    if (m_strXPlayInfo.find("EOS") != std::string::npos) {
        return RTSP_XPLAYINFO_TYPE_EOS;
    }
    if (m_strXPlayInfo.find("BOS") != std::string::npos) {
        return RTSP_XPLAYINFO_TYPE_BOS;
    }
    return RTSP_XPLAYINFO_INVALID_TYPE;
}

std::string CRtspPacket::trimString(const std::string& str) {
    const size_t first = str.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = str.find_last_not_of(' ');
    return str.substr(first, last - first + 1);
}

time_t CRtspPacket::str2time(const char* pStr, const char* pFormat) {
    if (pStr == nullptr || pFormat == nullptr || strlen(pStr) != strlen(pFormat)) {
        return 0;
    }
    auto field = [&](char key, size_t width) -> int {
        const char* at = strchr(pFormat, key);
        if (at == nullptr) {
            return -1;
        }
        return atoi(std::string(pStr + (at - pFormat), width).c_str());
    };
    struct tm t;
    memset(&t, 0, sizeof(t));
    const int year = field('Y', 4);
    const int month = field('M', 2);
    const int day = field('D', 2);
    const int hour = field('h', 2);
    const int minute = field('m', 2);
    const int second = field('s', 2);
    if (year < 1900 || month == 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) {
        return 0;
    }
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = 0;
    const time_t result = mktime(&t);
    return result == static_cast<time_t>(-1) ? 0 : result;
}

uint32_t CRtspPacket::getMethodIndex() const { return m_RtspCommonInfo.MethodIndex; }
void CRtspPacket::setMethodIndex(uint32_t unMethodIndex) { m_RtspCommonInfo.MethodIndex = unMethodIndex; }
uint32_t CRtspPacket::getRtspStatusCode() const { return m_RtspCommonInfo.StatusCodeIndex; }
void CRtspPacket::setRtspStatusCode(uint32_t unStatusCodeIndex) {
    if (unStatusCodeIndex < RtspNotAcceptedStatus) {
        m_RtspCommonInfo.StatusCodeIndex = unStatusCodeIndex;
    }
}
uint32_t CRtspPacket::getCseq() const { return m_RtspCommonInfo.Cseq; }
void CRtspPacket::setCseq(uint32_t unCseq) { m_RtspCommonInfo.Cseq = unCseq; }
double CRtspPacket::getSpeed() const { return m_dSpeed; }
void CRtspPacket::setSpeed(double dSpeed) { m_dSpeed = dSpeed; }
double CRtspPacket::getScale() const { return m_dScale; }
void CRtspPacket::setScale(double dScale) { m_dScale = dScale; }
std::string CRtspPacket::getRtspUrl() const { return m_RtspCommonInfo.RtspUrl; }
void CRtspPacket::setRtspUrl(const std::string& strUrl) {
    memset(m_RtspCommonInfo.RtspUrl, 0, sizeof(m_RtspCommonInfo.RtspUrl));
    if (strUrl.size() < RTSP_MAX_URL_LENGTH) {
        memcpy(m_RtspCommonInfo.RtspUrl, strUrl.data(), strUrl.size());
    }
}
std::string CRtspPacket::getSessionID() const { return m_RtspCommonInfo.SessionID; }
void CRtspPacket::setSessionID(const std::string& strSessionID) {
    const size_t keep =
        strSessionID.size() < RTSP_SESSION_LENGTH ? strSessionID.size() : static_cast<size_t>(RTSP_SESSION_LENGTH);
    memcpy(m_RtspCommonInfo.SessionID, strSessionID.data(), keep);
    m_RtspCommonInfo.SessionID[keep] = '\0';
}
void CRtspPacket::setXPlayCtrl(const std::string& strPlayCtrl) { m_strXPlayCtrl = strPlayCtrl; }
void CRtspPacket::setXPlayInfo(const std::string& strPlayInfo) { m_strXPlayInfo = strPlayInfo; }
std::string CRtspPacket::getRtpInfo() const { return m_strRtpInfo; }
void CRtspPacket::setRtpInfo(const std::string& strRtpInfo) { m_strRtpInfo = strRtpInfo; }
std::string CRtspPacket::getRange() const { return m_strRange; }
bool CRtspPacket::isResponse() const { return m_RtspCommonInfo.MethodIndex == RtspResponseMethod; }
bool CRtspPacket::hasNetInfo() const { return m_RtspNatInfo.NatType != RTSP_INVALID_NAT_TYPE; }
void CRtspPacket::getNatInfo(RTSP_NAT_INFO& info) const { info = m_RtspNatInfo; }
void CRtspPacket::setNatInfo(const RTSP_NAT_INFO& info) { m_RtspNatInfo = info; }
void CRtspPacket::clearNatInfo() { m_RtspNatInfo.NatType = RTSP_INVALID_NAT_TYPE; }
uint32_t CRtspPacket::getRtspCseqNo() { return m_unRtspCseq++; }
