// Text generation of CRtspPacket: requests and responses of the media ports.
#include <arpa/inet.h>

#include <cmath>
#include <cstdio>
#include <ctime>

#include "RtspPacket.h"

namespace {

const char kCrlf[] = "\r\n";

std::string DottedIp(uint32_t hostOrderIp) {
    struct in_addr addr;
    addr.s_addr = htonl(hostOrderIp);
    char text[INET_ADDRSTRLEN] = {0};
    if (inet_ntop(AF_INET, &addr, text, sizeof(text)) == nullptr) {
        return std::string();
    }
    return text;
}

std::string LocalTimeText(uint32_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm lt;
    if (localtime_r(&t, &lt) == nullptr) {
        return std::string();
    }
    char text[80];
    snprintf(text, sizeof(text), "%04d%02d%02dT%02d%02d%02dZ", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday, lt.tm_hour,
             lt.tm_min, lt.tm_sec);
    return text;
}

}  // namespace

std::string CRtspPacket::uint32ToStr(uint32_t num) const {
    char text[16];
    snprintf(text, sizeof(text), "%u", num);
    return text;
}

std::string CRtspPacket::uint64ToStr(uint64_t num) const {
    char text[32];
    snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(num));
    return text;
}

std::string CRtspPacket::double2Str(double num) const {
    char text[17];
    snprintf(text, sizeof(text), "%6.6f", num);
    return text;
}

void CRtspPacket::generateCommonHeader(std::string& strRtsp) {
    strRtsp += "Session:";
    strRtsp += m_RtspCommonInfo.SessionID;
    strRtsp += kCrlf;
    strRtsp += "CSeq:" + uint32ToStr(m_RtspCommonInfo.Cseq) + kCrlf;
    if (!m_strRange.empty()) {
        strRtsp += "Range:" + m_strRange + kCrlf;
    }
    strRtsp += "User-Agent:" MU_RTSP_AGENT_TEXT MU_VERSION_DESIGNATION;
    strRtsp += kCrlf;
}

void CRtspPacket::generateAcceptedHeader(std::string& strRtsp) {
    if (m_dSpeed != 0 || std::isnan(m_dSpeed)) {
        strRtsp += "Speed:" + double2Str(m_dSpeed) + kCrlf;
    }
    if (m_dScale != 0 || std::isnan(m_dScale)) {
        strRtsp += "Scale:" + double2Str(m_dScale) + kCrlf;
    }
}

void CRtspPacket::generateNatInfo(std::string& strRtsp) {
    if (m_RtspNatInfo.NatType == RTSP_INVALID_NAT_TYPE) {
        return;
    }
    char line[RTSP_MSG_LENGTH];
    int used = snprintf(line, sizeof(line), "x-NAT-Info:type=%s;local_addr=%s;local_port=%d;",
                        m_RtspNatInfo.NatType == RTSP_NAT_TYPE_RTP ? "RTP" : "RTCP",
                        DottedIp(m_RtspNatInfo.LocalIp).c_str(), static_cast<int>(m_RtspNatInfo.LocalPort));
    if (m_RtspNatInfo.SrcIp != 0 && m_RtspNatInfo.SrcPort != 0 && used > 0 && used < static_cast<int>(sizeof(line))) {
        snprintf(line + used, sizeof(line) - static_cast<size_t>(used), "src_addr=%s;src_port=%d",
                 DottedIp(m_RtspNatInfo.SrcIp).c_str(), static_cast<int>(m_RtspNatInfo.SrcPort));
    }
    strRtsp += line;
    strRtsp += kCrlf;
}

int CRtspPacket::generateRtspResp(std::string& strResp) {
    if (m_RtspCommonInfo.StatusCodeIndex >= RtspNotAcceptedStatus) {
        return -1;
    }
    strResp.clear();
    strResp += "RTSP/1.0 ";
    strResp += m_strRtspStatusCode[m_RtspCommonInfo.StatusCodeIndex];
    strResp += kCrlf;
    generateCommonHeader(strResp);
    generateAcceptedHeader(strResp);
    generateNatInfo(strResp);
    if (!m_strRtpInfo.empty()) {
        strResp += "RTP-Info:" + m_strRtpInfo + kCrlf;
    }
    strResp += kCrlf;
    return 0;
}

int CRtspPacket::generateRtspReq(std::string& strReq) {
    if (m_RtspCommonInfo.MethodIndex >= RtspIllegalMethod) {
        return -1;
    }
    strReq.clear();
    strReq += m_strRtspMethods[m_RtspCommonInfo.MethodIndex];
    strReq += " ";
    strReq += m_RtspCommonInfo.RtspUrl;
    strReq += " RTSP/1.0";
    strReq += kCrlf;
    generateCommonHeader(strReq);
    generateAcceptedHeader(strReq);
    generateNatInfo(strReq);
    if (m_RtspCommonInfo.MethodIndex == RtspSetParameterMethod) {
        if (!m_strXPlayCtrl.empty()) {
            strReq += std::string(m_strRtspHeaders[RtspXPlayCtrl]) + ":" + m_strXPlayCtrl + kCrlf;
        }
        if (!m_strXPlayInfo.empty()) {
            strReq += std::string(m_strRtspHeaders[RtspXPlayInfoHeader]) + ":" + m_strXPlayInfo + kCrlf;
        }
    }
    strReq += kCrlf;
    return 0;
}

int CRtspPacket::generateRtspRecordResp(std::string& strResp) {
    if (m_RtspCommonInfo.StatusCodeIndex >= RtspNotAcceptedStatus) {
        return -1;
    }
    strResp.clear();
    strResp += "RTSP/1.0 ";
    strResp += m_strRtspStatusCode[m_RtspCommonInfo.StatusCodeIndex];
    strResp += kCrlf;
    strResp += "CSeq: " + uint32ToStr(m_RtspCommonInfo.Cseq) + kCrlf;
    if (!m_strRange.empty()) {
        strResp += "Range: " + m_strRange + kCrlf;
    }
    strResp += "Session: ";
    strResp += m_RtspCommonInfo.SessionID;
    strResp += kCrlf;
    generateNatInfo(strResp);
    if (!m_strRtpInfo.empty()) {
        strResp += "RTP-Info:" + m_strRtpInfo + kCrlf;
    }
    strResp += kCrlf;
    return 0;
}

void CRtspPacket::setRangeTime(uint32_t unTimeType, uint32_t unStartTime, uint32_t unStopTime) {
    if (unTimeType != ABSOLUTE_TIME) {
        m_strRange = "npt=";
        m_strRange += unStartTime == 0 ? std::string("now") : uint32ToStr(unStartTime);
        m_strRange += "-";
        if (unStopTime != 0) {
            m_strRange += uint32ToStr(unStopTime);
        }
        return;
    }
    m_strRange = "clock=" + LocalTimeText(unStartTime) + "-";
    if (unStopTime != 0) {
        m_strRange += LocalTimeText(unStopTime);
    }
}

void CRtspPacket::setRtpInfo(const std::string& strRtpInfoUrl, uint32_t unSeq, uint32_t unTimestamp) {
    m_strRtpInfo = strRtpInfoUrl + ";seq=" + uint32ToStr(unSeq) + ";rtptime=" + uint32ToStr(unTimestamp);
}
