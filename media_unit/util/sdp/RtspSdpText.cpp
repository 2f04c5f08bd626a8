// Text operations shared by both SDP decoders, and the track decoder.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "RtspSdp.h"

namespace {

char* SkipBlanks(char* p) {
    while (p != nullptr && (*p == ' ' || *p == '\t')) {
        ++p;
    }
    return p;
}

// Copies at most 256 characters into a field of 257.
void CopyText(char* field, const char* text) {
    size_t n = strlen(text);
    if (n > SDP_MAX_TEXT_LEN) {
        n = SDP_MAX_TEXT_LEN;
    }
    memcpy(field, text, n);
    field[n] = '\0';
}

}  // namespace

bool CRtspSdp::getNextLine(const std::string& strSdpMsg, uint32_t& nNextStart, std::string& strBuff) {
    if (nNextStart >= strSdpMsg.size()) {
        return false;
    }
    const size_t end = strSdpMsg.find_first_of("\r\n", nNextStart);
    if (end == std::string::npos) {
        return false;  // a last line without line end is not read
    }
    strBuff = strSdpMsg.substr(nNextStart, end - nNextStart);
    nNextStart = static_cast<uint32_t>(end + 1);
    return true;
}

char* CRtspSdp::strsep(char** stringp, const char* delim) {
    if (stringp == nullptr || *stringp == nullptr) {
        return nullptr;
    }
    char* word = *stringp;
    char* end = strpbrk(word, delim);
    if (end == nullptr) {
        *stringp = nullptr;
    } else {
        *end = '\0';
        *stringp = end + 1;
    }
    return word;
}

uint32_t CRtspSdp::AddrChar2Uint(const char* name) {
    if (name == nullptr) {
        return 0;
    }
    uint32_t groups[4] = {0, 0, 0, 0};
    int index = 0;
    for (const char* p = name; *p != '\0'; ++p) {
        if (*p == '.') {
            if (++index > 3) {
                return 0;
            }
        } else if (isdigit(static_cast<unsigned char>(*p))) {
            groups[index] = groups[index] * 10 + static_cast<uint32_t>(*p - '0');
        } else {
            return 0;
        }
    }
    return (groups[0] << 24) + (groups[1] << 16) + (groups[2] << 8) + groups[3];
}

int CRtspSdp::AddrUint2Char(uint32_t name, std::string& addr) {
    char text[32];
    snprintf(text, sizeof(text), "%u.%u.%u.%u", (name >> 24) & 0xFF, (name >> 16) & 0xFF, (name >> 8) & 0xFF,
             name & 0xFF);
    addr += text;
    return 0;
}

uint64_t CRtspSdp::stringToTime(const char* pszBuffer) {
    if (pszBuffer == nullptr) {
        return 0;
    }
    uint64_t value = 0;
    for (const char* p = pszBuffer; *p != '\0'; ++p) {
        if (!isdigit(static_cast<unsigned char>(*p))) {
            return 0;
        }
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    return value;
}

int CRtspSdp::decodeSdp(const char* pszSdp, SDP_OUTPUTPARAM* pOutputParam) {
    if (pszSdp == nullptr || pOutputParam == nullptr) {
        return -1;
    }
    memset(pOutputParam, 0, sizeof(*pOutputParam));
    uint32_t status = SDP_GLOBAL_INFO_EX;
    const std::string sdp(pszSdp);
    uint32_t next = 0;
    std::string line;
    bool first = true;
    while (getNextLine(sdp, next, line)) {
        std::vector<char> buf(line.begin(), line.end());
        buf.push_back('\0');
        char* p = SkipBlanks(buf.data());
        if (*p == '\0') {
            continue;
        }
        if (strlen(p) <= 2) {
            return 1;
        }
        const char letter = p[0];
        char* q = SkipBlanks(p + 1);
        if (*q != '=') {
            return 1;
        }
        q = SkipBlanks(q + 1);
        if (first && tolower(static_cast<unsigned char>(letter)) != 'v') {
            return 1;
        }
        first = false;
        if (parseInfos(q, status, pOutputParam) != 0) {
            return 1;
        }
    }
    return 0;
}

int CRtspSdp::parseInfos(char* pszTmp, uint32_t& enParseStatus, SDP_OUTPUTPARAM* pOutputParam) {
    // The letter two places before the value: lines with blanks around "=" carry nothing.
    switch (tolower(static_cast<unsigned char>(pszTmp[-2]))) {
        case 'a':
            return parseAttributes(enParseStatus, pszTmp, pOutputParam);
        case 'c':
            return enParseStatus == SDP_GLOBAL_INFO_EX ? parseServerIP(pszTmp, pOutputParam->unServerIP) : 0;
        case 'm':
            return parseMediaDesc(enParseStatus, pszTmp, pOutputParam);
        case 'o':
            return parseBussnissInfo(pszTmp, pOutputParam->unLocalIP, pOutputParam->szSessionID);
        case 't':
            return parseTimeInfo(pszTmp, pOutputParam->stSdpTimeInfo);
        default:
            return 0;
    }
}

int CRtspSdp::parseBussnissInfo(char* pszBuff, uint32_t& unLocalIp, char* psSessionId) {
    char* cursor = pszBuff;
    strsep(&cursor, " ");  // user name
    if (cursor == nullptr || *cursor == '\0') {
        return 1;
    }
    cursor = SkipBlanks(cursor);
    const char* end = strchr(cursor, ' ');
    if (end == nullptr) {
        return 1;
    }
    // A longer session id is cut to the field's 32 characters.
    size_t idLen = static_cast<size_t>(end - cursor);
    if (idLen > 32) {
        idLen = 32;
    }
    memcpy(psSessionId, cursor, idLen);
    psSessionId[idLen] = '\0';
    for (int i = 0; i < 4; ++i) {  // session id, version, network type, address type
        strsep(&cursor, " ");
        if (cursor == nullptr || *cursor == '\0') {
            return 1;
        }
        cursor = SkipBlanks(cursor);
    }
    unLocalIp = AddrChar2Uint(cursor);
    return 0;
}

int CRtspSdp::parseServerIP(char* pszBuff, uint32_t& unServerIp) {
    char* cursor = pszBuff;
    for (int i = 0; i < 2; ++i) {  // network type, address type
        strsep(&cursor, " ");
        if (cursor == nullptr || *cursor == '\0') {
            return 1;
        }
        cursor = SkipBlanks(cursor);
    }
    unServerIp = AddrChar2Uint(cursor);
    return 0;
}

int CRtspSdp::parseTimeInfo(char* pszBuff, SDP_TIME_INFO& stTimeInfo) {
    char* cursor = pszBuff;
    char* start = strsep(&cursor, " ");
    if (cursor == nullptr) {
        return 1;
    }
    cursor = SkipBlanks(cursor);
    stTimeInfo.unStartTime = stringToTime(start);
    stTimeInfo.unEndTime = stringToTime(cursor);
    return 0;
}

int CRtspSdp::parseMediaDesc(uint32_t& unStatus, char* pszBuff, SDP_OUTPUTPARAM* out) {
    if (strncmp(pszBuff, "application", strlen("application")) == 0) {
        unStatus = SDP_APPILCATION_INFO_EX;
        return 0;
    }
    const bool video = tolower(static_cast<unsigned char>(pszBuff[0])) == 'v';
    char* cursor = pszBuff;
    char* media = strsep(&cursor, " ");
    if (media == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Point pszMediaDesc is null.",
                          "Make sure there is something wrong");
        return 1;
    }
    if (cursor == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Point pszBuff is null.", "Make sure there is something wrong");
        return 1;
    }
    cursor = SkipBlanks(cursor);
    char* port = strsep(&cursor, " ");
    if (cursor == nullptr) {
        return 1;
    }
    if (out->unSdpMediaNum >= SDP_MAX_MEDIA_NUM) {
        return 1;
    }
    _strSDP_MEDIA_INFO_EX& entry = out->stSdpMediaInfo[out->unSdpMediaNum];
    entry.unServerMediaPort = static_cast<uint16_t>(atoi(port));
    ++out->unSdpMediaNum;
    cursor = SkipBlanks(cursor);
    char* transport = strsep(&cursor, " ");
    if (transport == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Point pszMediaDesc is null.",
                          "Make sure there is something wrong");
        return 1;
    }
    if (cursor == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Point pszBuff is null.", "Make sure there is something wrong");
        return 1;
    }
    if (strcmp(transport, "RTP/AVP/TCP") == 0) {
        out->unTransType = TRANS_TYPE_TCP;
    } else if (strcmp(transport, "RTP/AVP") == 0) {
        out->unTransType = TRANS_TYPE_UDP;
    }
    const int count = parsePayloadType(cursor, entry.szSdpMediaPt);
    const int maxCount = video ? 5 : 6;
    if (count < 1 || count > maxCount) {
        return 1;
    }
    entry.unSdpMediaPtLen = static_cast<uint32_t>(count);
    entry.unSdpMediaType = video ? SDP_MEDIA_VIDEO : SDP_MEDIA_AUDIO_OUT;
    unStatus = video ? SDP_VIDEO_INFO_EX : SDP_AUDIO_INFO_EX;
    return 0;
}

int CRtspSdp::parsePayloadType(char* pszBuff, char* szSdpPt) {
    int count = 0;
    char* cursor = pszBuff;
    while (cursor != nullptr) {
        char* word = strsep(&cursor, " ");
        if (count < static_cast<int>(SDP_MAX_PT_NUM)) {
            szSdpPt[count] = static_cast<char>(atoi(word));
        }
        ++count;
    }
    return count;
}

int CRtspSdp::parseAttributes(uint32_t unStatus, char* pszBuff, SDP_OUTPUTPARAM* out) {
    if (unStatus == SDP_APPILCATION_INFO_EX || out->unSdpMediaNum == 0) {
        return 0;
    }
    _strSDP_MEDIA_INFO_EX& entry = out->stSdpMediaInfo[out->unSdpMediaNum - 1];
    const size_t len = strlen(pszBuff);
    if (len >= 8 && strncmp(pszBuff, "recvonly", 8) == 0) {
        entry.unSdpMediaType = unStatus == SDP_VIDEO_INFO_EX ? SDP_MEDIA_VIDEO : SDP_MEDIA_AUDIO_OUT;
        return 0;
    }
    if (len >= 8 && strncmp(pszBuff, "sendonly", 8) == 0) {
        entry.unSdpMediaType = SDP_MEDIA_AUDIO_IN;
        return 0;
    }
    if (len > 8 && strncmp(pszBuff, "control:", 8) == 0) {
        const char* value = strchr(pszBuff, ':') + 1;
        CopyText(entry.szSdpMediaCtrolURL, value);
        entry.bFullTrackInfo = strncmp(value, "rtsp://", 7) == 0;
        return 0;
    }
    if (len > 7 && strncmp(pszBuff, "rtpmap:", 7) == 0) {
        char* blank = strchr(pszBuff, ' ');
        if (blank == nullptr) {
            KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Point pszProfile is null.",
                              "Make sure there is something wrong");
            return 1;
        }
        CopyText(entry.strRtpmap, SkipBlanks(blank));
        return 0;
    }
    if (strncmp(pszBuff, "fmtp:", 5) == 0) {
        return parseMediaNAL(pszBuff, out);
    }
    return 0;
}

int CRtspSdp::parseMediaNAL(char* pszBuff, SDP_OUTPUTPARAM* out) {
    char* cursor = pszBuff;
    strsep(&cursor, " ");
    if (cursor == nullptr || *cursor == '\0') {
        return 0;
    }
    const char* sprop = strstr(cursor, "sprop-parameter-sets");
    if (sprop != nullptr) {
        const char* eq = strchr(sprop, '=');
        if (eq == nullptr) {
            return 1;
        }
        CopyText(out->stSdpMediaInfo[out->unSdpMediaNum - 1].szSdpMediaSpropPara, eq + 1);
        KEP_LOGLINE_INFO("parse media NAL info", "success, Sdp Media Sprop Para");
    } else {
        KEP_LOGLINE_INFO("parse media NAL info", "fail to match [%s]", "sprop-parameter-sets");
    }
    out->bSupportSprop = true;
    return 0;
}
