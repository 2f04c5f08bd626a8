#include "RtspPlayMessage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SSUtilities.h"

namespace {

const char kUtcFormat[] = "YYYYMMDDThhmmssZ";

std::string UtcText(uint32_t seconds) {
    time_t t = static_cast<time_t>(seconds);
    struct tm utc;
    if (gmtime_r(&t, &utc) == nullptr) {
        return std::string();
    }
    char text[64];
    snprintf(text, sizeof(text), "%04d%02d%02dT%02d%02d%02dZ", utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday,
             utc.tm_hour, utc.tm_min, utc.tm_sec);
    return text;
}

std::string General(double v) {
    char text[64];
    snprintf(text, sizeof(text), "%g", v);
    return text;
}

}  // namespace

CRtspPlayMessage::CRtspPlayMessage() : m_dSpeed(0), m_dScale(0), m_bHasRange(false) {
    m_unMethodType = RTSP_METHOD_PLAY;
    m_stRange.enRangeType = RANGE_TYPE_UTC;
    m_stRange.MediaBeginOffset = MEDIA_RANGE_NOW;
    m_stRange.MediaEndOffset = MEDIA_RANGE_END;
}

std::string CRtspPlayMessage::maskToken(const std::string& text) {
    std::string out = text;
    size_t pos = out.find("Token");
    while (pos != std::string::npos) {
        out.replace(pos, 50, "*****");
        pos = out.find("Token", pos + 5);
    }
    return out;
}

int CRtspPlayMessage::decodeMessage(const char* pMsgData, uint32_t unDataLen) {
    if (CRtspMessage::decodeMessage(pMsgData, unDataLen) != RET_OK) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Decode rtsp play message fail", "%s", " ");
        return RET_FAIL;
    }
    const std::string text(pMsgData, unDataLen);
    KEP_LOGLINE_DEBUG(" play request str: %s", maskToken(text).c_str());
    std::string value;
    if (rtspHeadIsSet(text, "Scale: ")) {
        if (substrString(text, "Scale: ", "\r\n", value) != RET_OK) {
            return RET_FAIL;
        }
        m_dScale = atof(value.c_str());
    }
    if (rtspHeadIsSet(text, "Speed: ")) {
        if (substrString(text, "Speed: ", "\r\n", value) != RET_OK) {
            return RET_FAIL;
        }
        m_dSpeed = atof(value.c_str());
    }
    if (rtspHeadIsSet(text, "Range: ")) {
        if (substrString(text, "Range: ", "\r\n", value) != RET_OK) {
            return RET_FAIL;
        }
        if (parseRangeField(value) != 0) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Decode rtsp play message fail", " parse range field fail");
            return RET_FAIL;
        }
    } else if (static_cast<long>(m_dScale) < 0) {
        // Reverse play without a range: from now, backwards.
        m_stRange.MediaBeginOffset = MEDIA_RANGE_NOW;
        m_stRange.MediaEndOffset = MEDIA_RANGE_REVERSE;
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "------->Decode rtsp play message fail",
                          "iScale;%d, parse range field,m_dScale:%f, m_stRange.MediaBeginOffset:%d, "
                          "m_stRange.MediaEndOffset :%d",
                          static_cast<int>(m_dScale), m_dScale, static_cast<int>(m_stRange.MediaBeginOffset),
                          static_cast<int>(m_stRange.MediaEndOffset));
    }
    return RET_OK;
}

int CRtspPlayMessage::parseRangeField(const std::string& strRange) {
    m_bHasRange = true;
    m_strRange = strRange.substr(0, strRange.find("\r\n"));
    KEP_LOGLINE_DEBUG(" play message  range-----------: %s", m_strRange.c_str());
    size_t pos = strRange.find("clock=");
    if (pos != std::string::npos) {
        m_stRange.enRangeType = RANGE_TYPE_UTC;
        const size_t dash = strRange.find('-', pos);
        if (dash == std::string::npos) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Get range time fail", "no \"-\" field. rang=%s",
                              strRange.c_str());
            return -1;
        }
        const size_t from = pos + strlen("clock=");
        const std::string start = strRange.substr(from, dash - from);
        const std::string stop = strRange.substr(dash + 1);
        const time_t begin = ZORV_SS_UTILITIES::utcstr2time(start.c_str(), kUtcFormat);
        m_stRange.MediaBeginOffset = begin == 0 ? MEDIA_RANGE_NOW : static_cast<uint32_t>(begin);
        m_stRange.MediaEndOffset = static_cast<uint32_t>(ZORV_SS_UTILITIES::utcstr2time(stop.c_str(), kUtcFormat));
        return 0;
    }
    pos = strRange.find("npt=");
    if (pos == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Get range fail", "time type not accepted. rang=%s",
                          strRange.c_str());
        return RET_FAIL;
    }
    m_stRange.enRangeType = RANGE_TYPE_NPT;
    const std::string npt = strRange.substr(pos + strlen("npt="));
    size_t sep = std::string::npos;
    if (!npt.empty()) {
        sep = npt[0] == '-' ? npt.find('-', 1) : npt.find('-');
    }
    if (sep == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Get range start time fail", "no \"-\" field. rang=%s",
                          strRange.c_str());
        return RET_FAIL;
    }
    const std::string start = npt.substr(0, sep);
    const std::string stop = npt.substr(sep + 1);
    if (start == "now") {
        m_stRange.MediaBeginOffset = MEDIA_RANGE_NOW;
    } else if (start == "beginning") {
        m_stRange.MediaBeginOffset = 0;
    } else if (start == "end") {
        m_stRange.MediaBeginOffset = MEDIA_RANGE_END;
    } else {
        m_stRange.MediaBeginOffset = static_cast<uint32_t>(atoi(start.c_str()));
    }
    if (!stop.empty()) {
        m_stRange.MediaEndOffset = static_cast<uint32_t>(atoi(stop.c_str()));
    }
    return 0;
}

int CRtspPlayMessage::encodeRangeField(std::string& strMessage) {
    strMessage += "Range: ";
    if (m_stRange.enRangeType == RANGE_TYPE_UTC) {
        strMessage += "clock=" + UtcText(m_stRange.MediaBeginOffset) + "-";
        if (m_stRange.MediaEndOffset != MEDIA_RANGE_END) {
            strMessage += UtcText(m_stRange.MediaEndOffset);
        }
    } else {
        const uint32_t begin = m_stRange.MediaBeginOffset;
        strMessage += "npt=";
        strMessage +=
            (begin == MEDIA_RANGE_NOW || begin == MEDIA_RANGE_REVERSE) ? std::string("0") : std::to_string(begin);
        strMessage += "-";
        if (m_stRange.MediaEndOffset != MEDIA_RANGE_END) {
            strMessage += std::to_string(m_stRange.MediaEndOffset);
        }
    }
    strMessage += "\r\n";
    return 0;
}

int CRtspPlayMessage::encodeMessage(std::string& strMessage) {
    if (CRtspMessage::encodeMessage(strMessage) != RET_OK) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Encode rtsp play message fail", "%s", " ");
        return RET_FAIL;
    }
    if (m_unMsgType != 0) {
        if (!m_strRtpInfo.empty()) {
            strMessage += "RTP-Info: " + m_strRtpInfo + "\r\n";
        }
    } else {
        if (m_dScale != 0) {
            strMessage += "Scale: " + General(m_dScale) + "\r\n";
        }
        if (m_dSpeed != 0) {
            strMessage += "Speed: " + General(m_dSpeed) + "\r\n";
        }
        if (m_bHasRange) {
            encodeRangeField(strMessage);
        }
    }
    strMessage += "\r\n";
    return RET_OK;
}
