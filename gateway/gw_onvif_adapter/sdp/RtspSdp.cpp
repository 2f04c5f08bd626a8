#include "RtspSdp.h"

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char* SkipBlank(char* p) {
    while (p != nullptr && IsBlank(*p)) ++p;
    return p;
}

// The next space-separated token; fails (null) unless more text follows it
// once white space is skipped. `p` then points at that text.
char* TokenWithMore(char*& p) {
    char* token = CRtspSdp::strsep(&p, " ");
    if (token == nullptr || p == nullptr) return nullptr;
    p = SkipBlank(p);
    if (*p == '\0') return nullptr;
    return token;
}

// Leading decimal digits, wrapping like an unsigned counter.
uint32_t LeadingDecimal(const char* p) {
    uint32_t v = 0;
    while (*p >= '0' && *p <= '9') v = v * 10 + static_cast<uint32_t>(*p++ - '0');
    return v;
}

void CopyCut(char* to, size_t capacity, const char* from) {
    size_t n = std::strlen(from);
    if (n > capacity - 1) n = capacity - 1;
    std::memcpy(to, from, n);
    to[n] = '\0';
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

const std::map<unsigned, const char*>& AudioRtpmap() {
    static const std::map<unsigned, const char*> table = {
        {0, " PCMU/8000"}, {4, " G723/8000"}, {8, " PCMA/8000"},
        {9, " G722/8000"}, {97, " AMR"},      {101, " mpa-robust/90000"},
    };
    return table;
}

const std::map<unsigned, const char*>& VideoRtpmap() {
    static const std::map<unsigned, const char*> table = {
        {24, " JPEG/90000"}, {98, " MP4V-ES"}, {99, " H264/90000"}, {100, " AVSM"}, {102, " 3gpp-tt"},
    };
    return table;
}

}  // namespace

char* CRtspSdp::strsep(char** pp, const char* delimiters) {
    if (pp == nullptr || delimiters == nullptr || *pp == nullptr) return nullptr;
    char* token = *pp;
    char* end = std::strpbrk(token, delimiters);
    if (end == nullptr) {
        *pp = nullptr;
    } else {
        *end = '\0';
        *pp = end + 1;
    }
    return token;
}

uint32_t CRtspSdp::AddrChar2Uint(const char* text) {
    if (text == nullptr) return 0;
    uint32_t result = 0;
    const char* p = text;
    for (int octet = 0; octet < 4; ++octet) {
        result <<= 8;
        if (*p == '\0') continue;
        uint32_t value = 0;
        while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<uint32_t>(*p++ - '0');
        if (*p != '.' && *p != '\0') return 0;
        result |= value;
        if (*p == '.') ++p;
    }
    return result;
}

int CRtspSdp::AddrUint2Char(uint32_t address, std::string& text) {
    text += std::to_string(address >> 24) + "." + std::to_string((address >> 16) & 0xFF) + "." +
            std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
    return 0;
}

uint64_t CRtspSdp::stringToTime(const char* text) {
    if (text == nullptr) return 0;
    uint64_t v = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        v = v * 10 + static_cast<uint64_t>(*p - '0');
    }
    return v;
}

int CRtspSdp::decodeSdp(const char* text, _stSDP_OUTPUTPARAM* out) {
    if (text == nullptr || out == nullptr) return -1;
    *out = _stSDP_OUTPUTPARAM{};
    uint32_t level = SDP_GLOBAL_INFO;
    bool firstLine = true;
    std::vector<char> line;
    const char* pos = text;
    for (;;) {
        const char* end = std::strpbrk(pos, "\r\n");
        if (end == nullptr) break;  // a last line without a line break is not read
        line.assign(pos, end);
        line.push_back('\0');
        pos = end + 1;

        char* p = SkipBlank(line.data());
        if (*p == '\0') continue;
        if (std::strlen(p) <= 2) return 1;
        const char type = p[0];
        char* q = SkipBlank(p + 1);
        if (*q != '=') return 1;
        char* value = SkipBlank(q + 1);
        if (firstLine && type != 'v' && type != 'V') return 1;
        if (out->unSdpMediaNum >= SDP_MAX_MEDIA_NUM) return 1;
        // With white space around "=" the character two before the value is
        // not the type letter: such a line is taken and has no effect.
        char handler = value[-2];
        if (handler >= 'A' && handler <= 'Z') handler = static_cast<char>(handler - 'A' + 'a');
        if (decodeLine(handler, value, out, level) != 0) return 1;
        firstLine = false;
    }
    return 0;
}

int CRtspSdp::decodeLine(char type, char* value, _stSDP_OUTPUTPARAM* out, uint32_t& level) {
    switch (type) {
        case 'o':
            return decodeOrigin(value, out);
        case 'c':
            return level == SDP_GLOBAL_INFO ? decodeConnection(value, out) : 0;
        case 't':
            return decodeTime(value, out);
        case 'm':
            return decodeMedia(value, out, level);
        case 'a':
            return decodeAttribute(value, out, level);
        default:
            return 0;
    }
}

int CRtspSdp::decodeOrigin(char* value, _stSDP_OUTPUTPARAM* out) {
    char* p = value;
    if (TokenWithMore(p) == nullptr) return 1;  // user name
    const char* space = std::strchr(p, ' ');
    if (space == nullptr) return 1;
    size_t n = static_cast<size_t>(space - p);
    if (n > SDP_MAX_SESSION_ID_LEN) n = SDP_MAX_SESSION_ID_LEN;
    std::memcpy(out->szSessionID, p, n);
    out->szSessionID[n] = '\0';
    for (int i = 0; i < 4; ++i) {  // session id, version, network type, address type
        if (TokenWithMore(p) == nullptr) return 1;
    }
    out->unLocalIP = AddrChar2Uint(p);
    return 0;
}

int CRtspSdp::decodeConnection(char* value, _stSDP_OUTPUTPARAM* out) {
    char* p = value;
    for (int i = 0; i < 2; ++i) {  // network type, address type
        if (TokenWithMore(p) == nullptr) return 1;
    }
    out->unServerIP = AddrChar2Uint(p);
    return 0;
}

int CRtspSdp::decodeTime(char* value, _stSDP_OUTPUTPARAM* out) {
    char* p = value;
    char* start = TokenWithMore(p);
    if (start == nullptr) return 1;
    out->stSdpTimeInfo.unStartTime = stringToTime(start);
    out->stSdpTimeInfo.unEndTime = stringToTime(p);
    return 0;
}

int CRtspSdp::decodeMedia(char* value, _stSDP_OUTPUTPARAM* out, uint32_t& level) {
    if (StartsWith(value, "application")) {
        level = SDP_APPILCATION_INFO;
        return 0;
    }
    const bool video = value[0] == 'v' || value[0] == 'V';
    char* p = value;
    if (TokenWithMore(p) == nullptr) return 1;  // media name
    char* port = TokenWithMore(p);
    if (port == nullptr) return 1;
    _strSDP_MEDIA_INFO& media = out->stSdpMediaInfo[out->unSdpMediaNum];
    media.unServerMediaPort = static_cast<uint16_t>(LeadingDecimal(port));
    ++out->unSdpMediaNum;
    char* proto = TokenWithMore(p);
    if (proto == nullptr) return 1;
    if (std::strcmp(proto, "RTP/AVP/TCP") == 0) {
        out->unTransType = TRANS_TYPE_TCP;
    } else if (std::strcmp(proto, "RTP/AVP") == 0) {
        out->unTransType = TRANS_TYPE_UDP;
    }
    const uint32_t most = video ? 5 : 6;
    uint32_t count = 0;
    while (char* pt = strsep(&p, " ")) {
        if (count < sizeof(media.szSdpMediaPt)) {
            media.szSdpMediaPt[count] = static_cast<char>(LeadingDecimal(pt) & 0xFF);
        }
        ++count;
    }
    if (count < 1 || count > most) return 1;
    media.unSdpMediaPtLen = count;
    media.unSdpMediaType = video ? SDP_MEDIA_VIDEO : SDP_MEDIA_AUDIO_OUT;
    level = video ? SDP_VIDEO_INFO : SDP_AUDIO_INFO;
    return 0;
}

int CRtspSdp::decodeAttribute(char* value, _stSDP_OUTPUTPARAM* out, uint32_t level) {
    if (level != SDP_VIDEO_INFO && level != SDP_AUDIO_INFO) return 0;  // session level or application
    _strSDP_MEDIA_INFO& media = out->stSdpMediaInfo[out->unSdpMediaNum - 1];
    if (StartsWith(value, "recvonly")) {
        media.unSdpMediaType = level == SDP_VIDEO_INFO ? SDP_MEDIA_VIDEO : SDP_MEDIA_AUDIO_OUT;
    } else if (StartsWith(value, "sendonly")) {
        media.unSdpMediaType = SDP_MEDIA_AUDIO_IN;
    } else if (StartsWith(value, "control:") && value[8] != '\0') {
        const char* url = std::strchr(value, ':') + 1;
        CopyCut(media.szSdpMediaCtrolURL, sizeof(media.szSdpMediaCtrolURL), url);
        media.bFullTrackInfo = StartsWith(url, "rtsp://");
    } else if (StartsWith(value, "fmtp:")) {
        return decodeFmtp(value, out, media);
    }
    return 0;
}

int CRtspSdp::decodeFmtp(char* value, _stSDP_OUTPUTPARAM* out, _strSDP_MEDIA_INFO& media) {
    char* p = std::strchr(value, ' ');
    if (p == nullptr) return 0;  // a format without parameters
    p = SkipBlank(p);
    for (const char* key : {"packetization-mode", "profile-level-id"}) {
        if (!StartsWith(p, key)) continue;
        p += std::strlen(key);
        if (*p != '=') return 1;
        char* semi = std::strchr(p, ';');
        p = semi == nullptr ? p + std::strlen(p) : semi + 1;
        p = SkipBlank(p);
    }
    static const char kSprop[] = "sprop-parameter-sets";
    if (StartsWith(p, kSprop)) {
        p += sizeof(kSprop) - 1;
        if (*p != '=') return 1;
        CopyCut(media.szSdpMediaSpropPara, sizeof(media.szSdpMediaSpropPara), p + 1);
    }
    out->bSupportSprop = true;
    return 0;
}

void CRtspSdp::encodeMediaDesc(const unsigned char* payloadTypes, const _stSDP_INPUTPARAM* in, std::string& sdp,
                               uint32_t level) {
    if (in == nullptr || in->unServerIP == 0 || level < 1 || level > 3) return;
    if (level == 1) {
        sdp += "m=application " + std::to_string(in->unServiceType) +
               (in->unTransType != 0 ? " TCP vss_rtsp" : " UDP vss_rtsp") + "\r\n";
        sdp += "c=IN IP4 ";
        AddrUint2Char(in->unServerIP, sdp);
        sdp += "\r\na=setup:passive\r\na=connection:new\r\n";
        return;
    }
    if (payloadTypes == nullptr) return;
    const bool video = level == 2;
    // No more payload types than the record's own arrays hold.
    uint32_t count = video ? in->unSdpVideoPtLen : in->unSdpAudioPtLen;
    const uint32_t most = video ? sizeof(in->szSdpVideoPt) : sizeof(in->szSdpAudioPt);
    if (count > most) count = most;
    const auto& rtpmap = video ? VideoRtpmap() : AudioRtpmap();
    sdp += video ? "m=video " : "m=audio ";
    sdp += std::to_string(video ? in->unServerVideoPort : in->unServerAudioPort);
    sdp += in->unTransType != 0 ? " RTP/AVP/TCP" : " RTP/AVP";
    for (uint32_t i = 0; i < count; ++i) sdp += " " + std::to_string(payloadTypes[i]);
    sdp += "\r\n";
    for (uint32_t i = 0; i < count; ++i) {
        auto it = rtpmap.find(payloadTypes[i]);
        if (it != rtpmap.end()) sdp += "a=rtpmap:" + std::to_string(payloadTypes[i]) + it->second + "\r\n";
    }
    const char* url = video ? in->szSdpVideoCtrolURL : in->szSdpAudioCtrolURL;
    sdp += "a=control:";
    sdp.append(url, strnlen(url, sizeof(in->szSdpVideoCtrolURL)));
    sdp += "\r\n";
}

void CRtspSdp::encodeVideoDesc(std::string& sdp, const _stSDP_INPUTPARAM* in, const unsigned char* payloadTypes) {
    encodeMediaDesc(payloadTypes, in, sdp, 2);
}
