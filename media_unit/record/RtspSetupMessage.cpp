#include "RtspSetupMessage.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

#include "GeConfig.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {

uint16_t Port(const std::string& text) { return static_cast<uint16_t>(atoi(text.c_str())); }

uint32_t HostIp(const std::string& text) { return ntohl(inet_addr(text.c_str())); }

std::string Dotted(uint32_t hostIp) {
    struct in_addr addr;
    addr.s_addr = htonl(hostIp);
    char text[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &addr, text, sizeof(text));
    return text;
}

std::string Pair(uint16_t first) { return std::to_string(first) + "-" + std::to_string(first + 1U); }

}  // namespace

CRtspSetupMessage::CRtspSetupMessage()
    : m_unTransType(TRANS_PROTOCAL_TCP),
      m_unInterleaveNum(0),
      m_usClientVedioPort(0),
      m_usClientAudioPort(0),
      m_usClientMetaPort(0),
      m_unDestIp(0xFFFFFFFF),
      m_usServerPort(0),
      m_usServerAudioPort(0),
      m_usServerMetaPort(0),
      m_unSrcIp(0xFFFFFFFF),
      bIntelport(false) {
    m_unMethodType = RTSP_METHOD_SETUP;
}

int CRtspSetupMessage::decodeMessage(const char* pMsgData, uint32_t unDataLen) {
    int ret = CRtspMessage::decodeMessage(pMsgData, unDataLen);
    if (ret != RET_OK) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Decode rtsp setup message fail", "nRet[%d]", ret);
        return RET_FAIL;
    }
    const std::string text(pMsgData, unDataLen);
    if (!rtspHeadIsSet(text, "Transport: ")) {
        if (m_unMsgType == 1 && m_unStatusCode != RTSP_SUCCESS_OK) {
            return RET_OK;
        }
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Decode rtsp setup message fail", "no transport field.");
        return RET_FAIL;
    }
    std::string transport;
    if (substrString(text, "Transport: ", "\r\n", transport) != RET_OK) {
        return RET_FAIL;
    }
    std::string mf;
    bIntelport = substrString(text, "x-mf: ", "\r\n", mf) == RET_OK;
    KEP_LOGLINE_DEBUG("substrString. %s = %d", bIntelport ? "true" : "false", bIntelport ? 1 : 0);
    m_unTransType = TRANS_PROTOCAL_UDP;
    if (transport.find("TCP") != std::string::npos) {
        if (parseTcpTransParam(transport) != RET_OK) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Decode rtsp setup message fail",
                              "parse tcp trans param fail.%s", transport.c_str());
            return RET_FAIL;
        }
    } else if (parseUdpTransParam(transport) != RET_OK) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Decode rtsp setup message fail", "parse udp trans param fail.%s",
                          transport.c_str());
        return RET_FAIL;
    }
    return RET_OK;
}

int CRtspSetupMessage::parseTcpTransParam(const std::string& strTransport) {
    m_unTransType = TRANS_PROTOCAL_TCP;
    const size_t pos = strTransport.find("interleaved=");
    if (pos == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Decode rtsp setup message fail", "no interleave param");
        return RET_FAIL;
    }
    m_unInterleaveNum = static_cast<uint32_t>(atoi(strTransport.c_str() + pos + strlen("interleaved=")));
    m_unDestIp = 0;
    std::string dest;
    if (parseIp(strTransport, "destination=", dest) == RET_OK && !dest.empty()) {
        m_unDestIp = HostIp(dest);
        KEP_LOGLINE_INFO("Parse destination ip success", "destination IP=%s", dest.c_str());
    }
    const size_t client = strTransport.find("client_port=");
    m_usClientVedioPort = client == std::string::npos ? 0 : Port(strTransport.substr(client + strlen("client_port=")));
    return RET_OK;
}

int CRtspSetupMessage::parseUdpTransParam(const std::string& strTransport) {
    KEP_LOGLINE_INFO("Print transport info success", "strTransport=%s", strTransport.c_str());
    std::string value;
    if (parsePort(strTransport, "client_port=", "-", value) != RET_OK) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Get client_video_port fail", "%s", strTransport.c_str());
        return RET_FAIL;
    }
    m_usClientVedioPort = Port(value);
    const size_t comma = strTransport.find(',');
    if (comma != std::string::npos) {
        const std::string afterFirst = strTransport.substr(comma + 1);
        m_usClientAudioPort = Port(afterFirst.substr(0, afterFirst.find('-')));
        if (bIntelport) {
            const size_t second = afterFirst.find(',');
            if (second != std::string::npos) {
                const std::string afterSecond = afterFirst.substr(second + 1);
                m_usClientMetaPort = Port(afterSecond.substr(0, afterSecond.find('-')));
            }
            KEP_LOGLINE_INFO("Print transport info success", "m_usClientMetaPort=%u",
                             static_cast<unsigned>(m_usClientMetaPort));
        } else {
            m_usClientMetaPort = 0;
            KEP_LOGLINE_INFO("Print transport info false", "m_usClientMetaPort=%u",
                             static_cast<unsigned>(m_usClientMetaPort));
        }
        KEP_LOGLINE_INFO("Print transport info success", "m_usClientMetaPort=%u m_usClientAudioPort=%u",
                         static_cast<unsigned>(m_usClientMetaPort), static_cast<unsigned>(m_usClientAudioPort));
    }
    m_unDestIp = 0;
    std::string dest;
    if (parseIp(strTransport, "destination=", dest) != RET_OK) {
        KEP_LOGLINE_INFO("Find destination ip fail", "no destination ip in transport.");
    } else if (!dest.empty()) {
        m_unDestIp = HostIp(dest);
    }
    if (m_unMsgType != 0) {
        std::string server;
        if (parsePort(strTransport, "server_port=", "-", server) != RET_OK) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Get server port fail", "%s", strTransport.c_str());
            return RET_FAIL;
        }
        m_usServerPort = Port(server);
        KEP_LOGLINE_INFO("Print server port success", "server port=%d", static_cast<int>(m_usServerPort));
        m_unSrcIp = 0;
        std::string source;
        if (parseIp(strTransport, "source=", source) != RET_OK) {
            KEP_LOGLINE_INFO("Find source ip fail", "no source ip in transport.");
        } else if (!source.empty()) {
            m_unSrcIp = HostIp(source);
            KEP_LOGLINE_INFO("Print source ip success", "source ip=%s", source.c_str());
        }
    }
    return RET_OK;
}

int CRtspSetupMessage::parsePort(const std::string& srcStr, const std::string& strName, const char* endStr,
                                 std::string& strValue) const {
    const size_t pos = srcStr.find(strName);
    if (pos == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Find in string fail", "value=%s, string=%s.", strName.c_str(),
                          srcStr.c_str());
        return RET_FAIL;
    }
    strValue = srcStr.substr(pos + strName.size());
    if (endStr != nullptr) {
        const size_t end = strValue.find(endStr);
        if (end != std::string::npos) {
            strValue.erase(end);
        }
    }
    return RET_OK;
}

int CRtspSetupMessage::parseIp(const std::string& srcStr, const std::string& strName, std::string& strValue) const {
    const size_t pos = srcStr.find(strName);
    if (pos == std::string::npos) {
        return RET_OK;
    }
    std::string value = srcStr.substr(pos + strName.size());
    const size_t end = value.find(';');
    if (end != std::string::npos) {
        value.erase(end);
    }
    strValue = value;
    if (inet_addr(value.c_str()) == 0) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "parse ip fail", "ip=%s, invalid value param=%s.", value.c_str(),
                          strName.c_str());
        return RET_FAIL;
    }
    return RET_OK;
}

int CRtspSetupMessage::encodeMessage(std::string& strMessage) {
    strMessage.clear();
    if (CRtspMessage::encodeMessage(strMessage) != RET_OK) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Encode rtsp setup message message fail", "%s", " ");
        return RET_FAIL;
    }
    strMessage += "Transport: RTP/AVP";
    if (m_unTransType == TRANS_PROTOCAL_TCP) {
        strMessage += "/TCP";
    }
    strMessage += ";";
    if (m_unTransType == TRANS_PROTOCAL_TCP) {
        strMessage += "interleaved=" + std::to_string(m_unInterleaveNum) + "-" +
                      std::to_string(static_cast<uint64_t>(m_unInterleaveNum) + 1);
        if (m_unDestIp != 0) {
            strMessage += ";unicast;destination=" + Dotted(m_unDestIp) +
                          ";client_port=" + std::to_string(m_usClientVedioPort) + ";source=" + Dotted(m_unSrcIp) +
                          ";server_port=" + std::to_string(m_usServerPort);
        }
    } else {
        strMessage += "unicast;destination=" + Dotted(m_unDestIp) + ";client_port=" + Pair(m_usClientVedioPort);
        if (m_usClientAudioPort != 0) {
            strMessage += "," + Pair(m_usClientAudioPort);
            if (m_usClientMetaPort != 0) {
                strMessage += "," + Pair(m_usClientMetaPort);
            }
        }
        if (m_unMsgType == 1) {
            strMessage += ";source=" + Dotted(m_unSrcIp) + ";server_port=" + Pair(m_usServerPort);
            if (m_usClientAudioPort != 0) {
                strMessage += "," + Pair(m_usServerAudioPort);
                if (m_usClientMetaPort != 0) {
                    strMessage += "," + Pair(m_usServerMetaPort);
                }
            }
        }
    }
    strMessage += "\r\n\r\n";
    return RET_OK;
}

void CRtspSetupMessage::CloneUrlPara(const CRtspSetupMessage* srcMessage) {
    if (srcMessage == nullptr) {
        return;
    }
    m_strRtspUrl = srcMessage->m_strRtspUrl;
    m_unCSeq = srcMessage->m_unCSeq;
    m_strSession = srcMessage->m_strSession;
    m_unTransType = srcMessage->m_unTransType;
    m_unInterleaveNum = srcMessage->m_unInterleaveNum;
    m_usClientVedioPort = srcMessage->m_usClientVedioPort;
    m_usClientAudioPort = srcMessage->m_usClientAudioPort;
    m_usClientMetaPort = srcMessage->m_usClientMetaPort;
    m_unDestIp = srcMessage->m_unDestIp;
}
