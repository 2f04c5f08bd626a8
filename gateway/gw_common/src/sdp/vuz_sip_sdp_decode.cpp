// The SDP readers of CServiceSDP: a device's answer and a device's talk offer.
// Only o=, c=, t=, m= and a= lines are read; inside them only the tokens
// named here. Lines of 1024 characters or more fail.
#include <arpa/inet.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "KepLogLine.h"
#include "vuz_sdp_internal.h"
#include "vuz_sip_sdp.h"

namespace {

using namespace vuzsdp;

const size_t MAX_LINE = 1024;

// Walks one line: skip runs of a character, find the next space, take tokens.
class LineScanner {
public:
    bool Load(const std::string& line) {
        if (line.size() >= MAX_LINE) return false;
        m_text = line;
        if (!m_text.empty()) m_text[0] = static_cast<char>(tolower(static_cast<unsigned char>(m_text[0])));
        return true;
    }
    const std::string& Text() const { return m_text; }
    void Skip(char c) {
        while (m_pos < m_text.size() && m_text[m_pos] == c) ++m_pos;
    }
    // Skips the type letter, spaces, "=" and spaces.
    void SkipPrefix() {
        Skip(m_text.empty() ? ' ' : m_text[0]);
        Skip(' ');
        Skip('=');
        Skip(' ');
    }
    // The text up to the next space (or the end, which clears ok); the
    // cursor moves past the space.
    std::string Token(bool& followedBySpace) {
        size_t start = m_pos;
        while (m_pos < m_text.size() && m_text[m_pos] != ' ') ++m_pos;
        followedBySpace = m_pos < m_text.size();
        std::string tok = m_text.substr(start, m_pos - start);
        if (followedBySpace) ++m_pos;
        return tok;
    }

private:
    std::string m_text;
    size_t m_pos = 0;
};

bool LoadLine(LineScanner& s, const std::string& line, const char* title) {
    if (!s.Load(line)) {
        KEP_LOGLINE_ERROR(1, title, "strncpy_s szData failed!");
        return false;
    }
    KEP_LOGLINE_DEBUG("%s", s.Text().c_str());
    return true;
}

int Fail(const char* description) {
    KEP_LOGLINE_ERROR(1, description, "%s", "");
    return 1;
}

int DecodeOriginator(const std::string& line, SdpStreamFields* p) {
    if (p == nullptr) return KEP_LOGLINE_ERROR(1, "decode originator", "stream param is NULL!"), 1;
    LineScanner s;
    if (!LoadLine(s, line, " CServiceSDP::DecodeOriginator. ")) return 1;
    s.SkipPrefix();
    bool sp = false;
    s.Token(sp);
    if (!sp) return Fail("decode originator - username - end");
    s.Skip(' ');
    std::string sessId = s.Token(sp);
    if (p->m_nDstTransProtocol == RTP_OVER_TCP && p->m_nRecvStreamMode == 1) p->m_strSessionID = sessId;
    if (!sp) return Fail("decode originator - sess id - end");
    s.Skip(' ');
    static const char* const steps[] = {"decode originator - sess version - end", "decode originator - nettype - end",
                                        "decode originator - addrtype - end"};
    for (const char* step : steps) {
        s.Token(sp);
        if (!sp) return Fail(step);
    }
    s.Skip(' ');
    s.Token(sp);
    if (sp) return Fail("decode originator - unicast address - end");
    return 0;
}

int DecodeConnection(const std::string& line, SdpStreamFields* p) {
    if (p == nullptr) return KEP_LOGLINE_ERROR(1, "decode connection", "stream param is NULL!"), 1;
    LineScanner s;
    if (!LoadLine(s, line, " CServiceSDP::DecodeConnection. ")) return 1;
    s.SkipPrefix();
    bool sp = false;
    s.Token(sp);
    if (!sp) return Fail("decode connection - nettype - end");
    s.Skip(' ');
    s.Token(sp);
    if (!sp) return Fail("decode connection - addrtype - end");
    s.Skip(' ');
    std::string address = s.Token(sp);
    uint32_t ip = inet_addr(address.c_str());
    p->m_nSrcRtpVideoIp = ip;
    p->m_nSrcRtpAudioIp = ip;
    return 0;
}

int DecodeActiveTime(const std::string& line) {
    LineScanner s;
    if (!LoadLine(s, line, " CServiceSDP::DecodeActiveTime. ")) return 1;
    return 0;
}

int DecodeMedia(const std::string& line, uint32_t& nMedia, SdpStreamFields* p) {
    if (p == nullptr) return KEP_LOGLINE_ERROR(1, "decode media", "stream param is NULL!"), 1;
    LineScanner s;
    if (!LoadLine(s, line, " CServiceSDP::DecodeMedia. ")) return 1;
    s.SkipPrefix();
    bool sp = false;
    std::string media = s.Token(sp);
    if (!sp) return Fail("decode media - media - end");
    nMedia = VUZ_SDP_MEDIA_INVALID;
    if (media == "video") {
        nMedia = VUZ_SDP_MEDIA_VIDEO;
    } else if (media == "audio") {
        nMedia = VUZ_SDP_MEDIA_AUDIO;
    } else if (media == "application") {
        nMedia = VUZ_SDP_MEDIA_APP;
        KEP_LOGLINE_WARN("decode media - this media is application - unused media.", "%s", "");
    } else {
        KEP_LOGLINE_WARN("decode media", "unknow media - media[%s].", media.c_str());
        return 0;
    }
    s.Skip(' ');
    std::string portText = s.Token(sp);
    if (!sp) return Fail("decode media - port - end");
    uint32_t port = static_cast<uint16_t>(atoi(portText.c_str()));
    if (nMedia == VUZ_SDP_MEDIA_VIDEO) {
        if (p->m_nSrcRtpVideoPort != 0) return 0;
        p->m_nSrcRtpVideoPort = port;
        KEP_LOGLINE_DEBUG("decode media - m_nSrcRtpVideoPort=%u.", port);
    } else if (nMedia == VUZ_SDP_MEDIA_AUDIO) {
        if (p->m_nSrcRtpAudioPort != 0) return 0;
        p->m_nSrcRtpAudioPort = port;
        KEP_LOGLINE_DEBUG("decode media - m_nSrcRtpAudioPort=%u.", port);
    } else {
        p->m_nSrcRtpVideoPort = port;
        p->m_nSrcRtpAudioPort = port;
        KEP_LOGLINE_DEBUG("decode media - m_nSrcRtpVideoPort=%u - m_nSrcRtpAudioPort=%u.", port, port);
    }
    s.Skip(' ');
    std::string proto = s.Token(sp);
    if (!sp) return Fail("decode media - proto - end");
    if (proto == "RTP/AVP") {
        p->m_nSrcTransProtocol = RTP_OVER_UDP;
    } else if (proto == "RTP/AVP/TCP" || proto == "TCP" || proto == "TCP/RTP/AVP") {
        p->m_nSrcTransProtocol = RTP_OVER_TCP;
    } else {
        return Fail("decode media - unsupported media protocol");
    }
    // The first format is read over and not kept.
    return 0;
}

int DecodeAttribute(const std::string& line, SdpStreamFields* p) {
    if (p == nullptr) return KEP_LOGLINE_ERROR(1, "decode attribute", "stream param is NULL!"), 1;
    size_t at = line.find("rtpmap:");
    if (at == std::string::npos) return 0;
    size_t from = at + 7;
    size_t space = line.find(' ');
    if (space != std::string::npos && space < from) return 0;
    std::string number = line.substr(from, space == std::string::npos ? std::string::npos : space - from);
    if (line.find("H264") != std::string::npos || line.find("PS") != std::string::npos) {
        p->m_nVideoPayLoadType = static_cast<uint32_t>(atoi(number.c_str()));
    } else if (line.find("PCM") != std::string::npos) {
        p->m_nAudioPayLoadType = static_cast<uint32_t>(atoi(number.c_str()));
    }
    return 0;
}

int DecodeLine(const std::string& line, uint32_t& nMedia, SdpStreamFields* p) {
    if (p == nullptr) return KEP_LOGLINE_ERROR(1, "decode line", "stream param is NULL!"), 1;
    if (line.empty()) {
        KEP_LOGLINE_WARN("decode line - this line is emtpy.", "%s", "");
        return 0;
    }
    switch (tolower(static_cast<unsigned char>(line[0]))) {
        case 'a':
            return DecodeAttribute(line, p);
        case 'c':
            return DecodeConnection(line, p);
        case 'm':
            return DecodeMedia(line, nMedia, p);
        case 'o':
            return DecodeOriginator(line, p);
        case 't':
            return DecodeActiveTime(line);
        default:
            return 0;
    }
}

void LogFailedLine(const std::string& line, int result) {
    KEP_LOGLINE_ERROR(result, "decode sdp - failure to decode line", "Line_Data=%s.", WithoutCryptoKeys(line).c_str());
}

// One talk a= line into the scratch values.
int DecodeAttributeEx(const std::string& line, SdpStreamFields& scratch, bool& sendOnly) {
    KEP_LOGLINE_DEBUG("decode media - [%s]", WithoutCryptoKeys(line).c_str());
    bool h264 = line.find("H264") != std::string::npos;
    if (h264 || line.find("PCM") != std::string::npos) {
        char head[64] = {};
        char word[64] = {};
        int pt = 0;
        if (sscanf(line.c_str(), "%63[^:]:%d %63s", head, &pt, word) != 3) return 1;
        (h264 ? scratch.m_nVideoPayLoadType : scratch.m_nAudioPayLoadType) = static_cast<uint32_t>(pt);
        return 0;
    }
    if (line.find("sendonly") != std::string::npos) sendOnly = true;
    return 0;
}

// One talk media section from its m= line; `used` counts the characters read.
int DecodeSingleTalkMedia(const std::string& text, uint32_t& nMedia, SdpStreamFields* p, int& used) {
    if (p == nullptr) return KEP_LOGLINE_ERROR(1, "decode media", "stream param is NULL!"), 1;
    used = 0;
    if (text.empty()) {
        KEP_LOGLINE_WARN("decode single media - this data is emtpy.", "%s", "");
        return 1;
    }
    SdpStreamFields scratch;  // ports 0, transport 1, payload types 0
    bool sendOnly = false;
    size_t pos = 0;
    bool first = true;
    for (;;) {
        size_t crlf = text.find(SDP_LINE_TERMINAL_TAG, pos);
        if (crlf == std::string::npos) break;
        std::string line = text.substr(pos, crlf - pos);
        if (line.empty()) {
            KEP_LOGLINE_WARN("decode single media - this line is emtpy.", "%s", "");
            return 1;
        }
        char kind = static_cast<char>(tolower(static_cast<unsigned char>(line[0])));
        int rc;
        if (first && kind == 'm') {
            rc = DecodeMedia(line, nMedia, &scratch);
        } else if (!first && kind == 'a') {
            rc = DecodeAttributeEx(line, scratch, sendOnly);
        } else {
            break;
        }
        if (rc != 0) {
            LogFailedLine(line, rc);
            return rc;
        }
        first = false;
        used += static_cast<int>(line.size()) + 2;
        pos = crlf + 2;
    }
    if (!sendOnly) {
        p->m_nSrcRtpAudioPort = scratch.m_nSrcRtpAudioPort;
        p->m_nSrcTransProtocol = scratch.m_nSrcTransProtocol;
        p->m_nAudioPayLoadType = scratch.m_nAudioPayLoadType;
    }
    return 0;
}

}  // namespace

int CServiceSDP::DecodeSDP(const std::string& strSDP, SdpStreamFields* pStreamParam) {
    if (strSDP.empty() || pStreamParam == nullptr) {
        KEP_LOGLINE_ERROR(2, "decode sdp - invalid param", "SDP_Size=%d, Stream_Param=%p.",
                          static_cast<int>(strSDP.size()), static_cast<const void*>(pStreamParam));
        return 2;
    }
    uint32_t nMedia = VUZ_SDP_MEDIA_INVALID;
    size_t pos = 0;
    for (;;) {
        size_t nl = strSDP.find(SDP_LINE_TERMINAL_TAG_N, pos);
        if (nl == std::string::npos) return 0;
        size_t end = (nl > pos && strSDP[nl - 1] == '\r') ? nl - 1 : nl;
        std::string line = strSDP.substr(pos, end - pos);
        int rc = DecodeLine(line, nMedia, pStreamParam);
        if (rc != 0) {
            LogFailedLine(line, rc);
            return rc;
        }
        pos = nl + 1;
    }
}

int CServiceSDP::DecodeT28181TalkSDP(const std::string& strSDP, SdpStreamFields* pStreamParam) {
    if (strSDP.empty() || pStreamParam == nullptr) {
        KEP_LOGLINE_ERROR(2, "decode sdp - invalid param", "SDP_Size=%d, Stream_Param=%p.",
                          static_cast<int>(strSDP.size()), static_cast<const void*>(pStreamParam));
        return 2;
    }
    uint32_t nMedia = VUZ_SDP_MEDIA_INVALID;
    size_t pos = 0;
    for (;;) {
        size_t crlf = strSDP.find(SDP_LINE_TERMINAL_TAG, pos);
        if (crlf == std::string::npos) return 0;
        std::string line = strSDP.substr(pos, crlf - pos);
        if (line.empty()) {
            KEP_LOGLINE_WARN("decode sdp - this line is emtpy.", "%s", "");
            return 1;
        }
        int rc;
        if (tolower(static_cast<unsigned char>(line[0])) == 'm') {
            int used = 0;
            rc = DecodeSingleTalkMedia(strSDP.substr(pos), nMedia, pStreamParam, used);
            pos += static_cast<size_t>(used);
        } else {
            rc = DecodeLine(line, nMedia, pStreamParam);
            pos = crlf + 2;
        }
        if (rc != 0) {
            LogFailedLine(line, rc);
            return rc;
        }
    }
}
