// The rewrite decoder and the encoder of the system's normalized SDP.
#include "RtspSdp.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {

const char* SkipBlanks(const char* p) {
    while (*p == ' ' || *p == '\t') {
        ++p;
    }
    return p;
}

enum { VIDEO_H264 = 1, VIDEO_MJPEG = 2, VIDEO_H265 = 6, VIDEO_SVAC = 7 };
enum { AUDIO_G711A = 1, AUDIO_G711U = 2 };

}  // namespace

CRtspSdp::CRtspSdp() : m_uiSsrc(0), m_ulStartTime(0), m_ulEndTime(0), m_enParseStatus(SDP_GLOBAL_INFO) {
    m_stVideoInfo.ucPayloadType = 255;
    m_stAudioInfo.ucPayloadType = 255;
}

CRtspSdp::~CRtspSdp() = default;

namespace {

void CopyOut(const SDP_MEDIA_INFO& from, const std::string& url, SDP_MEDIA_INFO& to) {
    to.ucPayloadType = from.ucPayloadType;
    to.strRtpmap = from.strRtpmap;
    to.strFmtp = from.strFmtp;
    to.strControl = from.strControl.empty() ? url : from.strControl;
    to.strControlDecoderType = from.strControlDecoderType;
    to.strCrypto = from.strCrypto;
}

void CopyIn(const SDP_MEDIA_INFO& from, SDP_MEDIA_INFO& to) {
    to.ucPayloadType = from.ucPayloadType;
    to.strRtpmap = from.strRtpmap;
    to.strFmtp = from.strFmtp;
    to.strControl = from.strControl;
    to.strControlDecoderType = from.strControlDecoderType;
    to.strCrypto = from.strCrypto;
}

}  // namespace

void CRtspSdp::getVideoInfo(SDP_MEDIA_INFO& info) const { CopyOut(m_stVideoInfo, m_strUrl, info); }

void CRtspSdp::getAudioInfo(SDP_MEDIA_INFO& info) const { CopyOut(m_stAudioInfo, m_strUrl, info); }

void CRtspSdp::setVideoInfo(const SDP_MEDIA_INFO& info) {
    CopyIn(info, m_stVideoInfo);
    if (m_stVideoInfo.strRtpmap.empty()) {
        m_stVideoInfo.strRtpmap = "H264/90000";
    }
}

void CRtspSdp::setAudioInfo(const SDP_MEDIA_INFO& info) {
    CopyIn(info, m_stAudioInfo);
    if (m_stAudioInfo.strRtpmap.empty()) {
        if (info.ucPayloadType == 0) {
            m_stAudioInfo.strRtpmap = "PCMU/8000";
        } else if (info.ucPayloadType == 8) {
            m_stAudioInfo.strRtpmap = "PCMA/8000";
        }
    }
}

void CRtspSdp::setCrypto(const std::string& strCrypto) {
    m_stVideoInfo.strCrypto = strCrypto;
    m_stAudioInfo.strCrypto = strCrypto;
}

void CRtspSdp::setSessionID(const std::string& strSessionID) {
    m_stVideoInfo.strSessionID = strSessionID;
    m_stAudioInfo.strSessionID = strSessionID;
}

void CRtspSdp::getRecordTime(uint64_t& ulStartTime, uint64_t& ulEndTime) const {
    ulStartTime = m_ulStartTime;
    ulEndTime = m_ulEndTime;
}

int CRtspSdp::updateVideoRtpmap(uint32_t encodeMode) {
    switch (encodeMode) {
        case VIDEO_MJPEG:
            m_stVideoInfo.strRtpmap = "JPEG/90000";
            return 0;
        case VIDEO_H264:
            m_stVideoInfo.strRtpmap = "H264/90000";
            return 0;
        case VIDEO_H265:
            m_stVideoInfo.strRtpmap = "H265/90000";
            return 0;
        default:
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtsp sdp update video rtpmap",
                              "fail to match videoMediaFormat[%u]", encodeMode);
            return 1;
    }
}

int CRtspSdp::updateAudioRtpmap(uint32_t encodeMode) {
    switch (encodeMode) {
        case AUDIO_G711U:
            m_stAudioInfo.strRtpmap = "PCMU/8000";
            return 0;
        case AUDIO_G711A:
            m_stAudioInfo.strRtpmap = "PCMA/8000";
            return 0;
        default:
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Rtsp sdp update audio rtpmap",
                              "fail to match audioMediaFormat[%u]", encodeMode);
            return 1;
    }
}

int CRtspSdp::decodeSdp(const std::string& strSdp, bool& isSdpOrMedia) {
    if (strSdp.empty()) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "decode sdp fail", " sdp is null");
        return 1;
    }
    uint32_t next = 0;
    std::string line;
    bool first = true;
    int result = 0;
    while (result == 0 && getNextLine(strSdp, next, line)) {
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        char* p = buf.data();
        while (*p == ' ' || *p == '\t') {
            ++p;
        }
        if (*p == '\0') {
            continue;
        }
        const char letter = static_cast<char>(tolower(static_cast<unsigned char>(p[0])));
        char* q = p + 1;
        while (*q == ' ' || *q == '\t') {
            ++q;
        }
        if (*q != '=') {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Parse sdp fail", " invalid line=%s.", line.c_str());
            return 1;
        }
        ++q;
        while (*q == ' ' || *q == '\t') {
            ++q;
        }
        if (first && letter != 'v') {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Check sdp info fail", " version is not the first statement");
            return 1;
        }
        first = false;
        result = paraseSdpInfo(letter, q, isSdpOrMedia);
    }
    if (m_stVideoInfo.ucPayloadType == 255 && m_stAudioInfo.ucPayloadType == 255) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Parse sdp fail", " no video/audio info.");
        return 1;
    }
    return result;
}

int CRtspSdp::paraseSdpInfo(char letter, char* pszValue, bool& isSdpOrMedia) {
    switch (letter) {
        case 'a':
            return parseAttributes(pszValue, isSdpOrMedia);
        case 'm':
            return parseMediaDesc(pszValue);
        case 'o':
            m_strSession = pszValue;
            return 0;
        case 't':
            return parseTime(pszValue);
        case 'u':
            m_strUrl = pszValue;
            return 0;
        default:
            return 0;
    }
}

int CRtspSdp::parseMediaDesc(char* pszBuff) {
    if (pszBuff == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Parse sdp media info fail",
                          " input param for decoding sdp media is null.");
        return RET_FAIL;
    }
    if (strncmp(pszBuff, "application", strlen("application")) == 0 ||
        (pszBuff[0] != '\0' && tolower(static_cast<unsigned char>(pszBuff[1])) == 'p')) {
        m_enParseStatus = SDP_GLOBAL_INFO;
        return 0;
    }
    const char kind = static_cast<char>(tolower(static_cast<unsigned char>(pszBuff[0])));
    if (kind != 'v' && kind != 'a') {
        m_enParseStatus = SDP_GLOBAL_INFO;
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Not accepted media info fail", " media info: %s.", pszBuff);
        return 0;
    }
    const char* missing[] = {" no media type.", " no port.", " no RTP/AVP field."};
    const char* p = pszBuff;
    for (const char* what : missing) {
        const char* blank = strchr(p, ' ');
        if (blank == nullptr) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "parse sdp media info fail", "%s", what);
            return RET_FAIL;
        }
        p = SkipBlanks(blank);
    }
    if (*p == '\0') {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "parse sdp media info fail", " no payload field.");
        return RET_FAIL;
    }
    const uint8_t pt = static_cast<uint8_t>(atoi(p));
    if (kind == 'v') {
        m_stVideoInfo.ucPayloadType = pt;
        m_enParseStatus = SDP_VIDEO_INFO;
    } else {
        m_stAudioInfo.ucPayloadType = pt;
        m_enParseStatus = SDP_AUDIO_INFO;
    }
    return 0;
}

int CRtspSdp::parseAttributes(const char* pszBuff, bool& isSdpOrMedia) {
    SDP_MEDIA_INFO* info = nullptr;
    if (m_enParseStatus == SDP_VIDEO_INFO) {
        info = &m_stVideoInfo;
    } else if (m_enParseStatus == SDP_AUDIO_INFO) {
        info = &m_stAudioInfo;
    } else {
        return 0;
    }
    const size_t len = strlen(pszBuff);
    if (len > 7 && strncmp(pszBuff, "rtpmap:", 7) == 0) {
        const char* blank = strchr(pszBuff, ' ');
        if (blank == nullptr) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Point pszProfile is null.",
                              "Make sure there is something wrong");
            return 1;
        }
        info->strRtpmap = SkipBlanks(blank);
        KEP_LOGLINE_DEBUG("sdp section %u rtpmap %s", m_enParseStatus, info->strRtpmap.c_str());
        return 0;
    }
    if (len > 5 && strncmp(pszBuff, "fmtp:", 5) == 0) {
        const char* blank = strchr(pszBuff, ' ');
        if (blank == nullptr) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Point pszProfile is null.",
                              "Make sure there is something wrong");
            return 1;
        }
        info->strFmtp = SkipBlanks(blank);
        return 0;
    }
    const char kDecoder[] = "control:decoder-type=";
    if (len > 8 && strncmp(pszBuff, "control:", 8) == 0) {
        if (len > strlen(kDecoder) && strncmp(pszBuff, kDecoder, strlen(kDecoder)) == 0) {
            info->strControlDecoderType = pszBuff + strlen(kDecoder);
        } else {
            info->strControl = pszBuff + 8;
        }
        return 0;
    }
    if (len > 7 && strncmp(pszBuff, "crypto:", 7) == 0) {
        info->strCrypto = pszBuff + 7;
        return 0;
    }
    if (len > 6 && strncmp(pszBuff, "encode", 6) == 0) {
        const char* blank = strchr(pszBuff, ' ');
        if (blank == nullptr) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Point pszMediaDesc is null.",
                              "Make sure there is something wrong");
            return 1;
        }
        const char* value = SkipBlanks(blank);
        if (*value != '\0' && atoi(value) == 1) {
            isSdpOrMedia = true;
            KEP_LOGLINE_INFO("parseAttributes",
                             " isSdpOrMedia is[%d],The exdomain is older,the media will not use Pre-solution", 1);
        }
        return 0;
    }
    return 0;
}

int CRtspSdp::parseTime(const char* pszBuff) {
    if (pszBuff == nullptr) {
        return RET_FAIL;
    }
    const char* blank = strchr(pszBuff, ' ');
    if (blank == nullptr) {
        return RET_FAIL;
    }
    const std::string start(pszBuff, static_cast<size_t>(blank - pszBuff));
    const std::string end(blank + 1);
    if (start.size() > 20 || end.size() > 20) {
        return RET_FAIL;
    }
    // Signed 32-bit numbers, widened.
    m_ulStartTime =
        static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(strtoll(start.c_str(), nullptr, 10))));
    m_ulEndTime = static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(strtoll(end.c_str(), nullptr, 10))));
    return 0;
}

uint8_t CRtspSdp::MapIntToRtpEncode(int encode) {
    switch (encode) {
        case VIDEO_H264:
            return 99;
        case VIDEO_H265:
            return 108;
        case VIDEO_SVAC:
            return 104;
        default:
            return 0;
    }
}

void CRtspSdp::ChangeStrRtpmap(int encode, std::string& strRtpmap) {
    switch (encode) {
        case VIDEO_H264:
            strRtpmap = "H264/90000";
            break;
        case VIDEO_H265:
            strRtpmap = "H265/90000";
            break;
        case VIDEO_SVAC:
            strRtpmap = "SVAC/90000";
            break;
        default:
            break;
    }
}

void CRtspSdp::encodeMediaDesc(std::string& strSdp, uint32_t unStatus, int currEncode) {
    SDP_MEDIA_INFO& info = unStatus == SDP_VIDEO_INFO ? m_stVideoInfo : m_stAudioInfo;
    strSdp += unStatus == SDP_VIDEO_INFO ? "m=video 0 " : "m=audio 0 ";
    strSdp += "RTP/AVP";
    if (info.strRtpmap == "H265/90000") {
        info.ucPayloadType = 108;
    }
    if (unStatus == SDP_VIDEO_INFO) {
        const uint8_t pt = MapIntToRtpEncode(currEncode);
        if (pt > 0 && pt != info.ucPayloadType) {
            info.ucPayloadType = pt;
            ChangeStrRtpmap(currEncode, info.strRtpmap);
        }
    }
    const std::string pt = std::to_string(info.ucPayloadType);
    strSdp += " " + pt + SDP_END_TAG;
    strSdp += "a=rtpmap:" + pt + " " + info.strRtpmap + SDP_END_TAG;
    if (!info.strFmtp.empty()) {
        strSdp += "a=fmtp:" + pt + " " + info.strFmtp + SDP_END_TAG;
    }
    if (!info.strControl.empty()) {
        strSdp += "a=control:" + info.strControl + SDP_END_TAG;
    } else if (!m_strUrl.empty()) {
        strSdp += "a=control:" + m_strUrl + SDP_END_TAG;
    }
    if (!info.strControlDecoderType.empty()) {
        strSdp += "a=control:decoder-type=" + info.strControlDecoderType + SDP_END_TAG;
    }
    if (!info.strCrypto.empty()) {
        strSdp += "a=crypto:1 " + info.strCrypto;
        if (!info.strSessionID.empty()) {
            strSdp += "SessionID:" + info.strSessionID;
        }
        strSdp += SDP_END_TAG;
    }
}

int CRtspSdp::encodeSdp(std::string& strSdp, int currEncode) {
    strSdp = "v=0" SDP_END_TAG;
    strSdp += "o=" + m_strSession + SDP_END_TAG;
    strSdp += "s=Unnamed" SDP_END_TAG "t=0 0" SDP_END_TAG "c=IN IP4 127.0.0.1" SDP_END_TAG;
    if (m_stVideoInfo.ucPayloadType != 255) {
        encodeMediaDesc(strSdp, SDP_VIDEO_INFO, currEncode);
    }
    if (m_stAudioInfo.ucPayloadType != 255) {
        encodeMediaDesc(strSdp, SDP_AUDIO_INFO, currEncode);
    }
    if (m_uiSsrc != 0) {
        strSdp += "y=" + std::to_string(m_uiSsrc) + SDP_END_TAG;
    }
    strSdp += SDP_END_TAG;
    return 0;
}
