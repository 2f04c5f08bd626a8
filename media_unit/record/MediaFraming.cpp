#include "MediaFraming.h"

#include <cstdlib>
#include <cstring>
#include <strings.h>

int ParseRtpPacket(char* packet, uint32_t len, bool padding, RTP_PACK_INFO& info) {
    std::memset(&info, 0, sizeof(info));
    if (packet == nullptr || len < 12) return -1;
    const uint8_t b0 = static_cast<uint8_t>(packet[0]);
    if ((b0 >> 6) != 2) return -1;
    const uint32_t fixedLen = 12 + 4 * (b0 & 0x0F);
    if (fixedLen > len) return -1;
    uint32_t headLen = fixedLen;
    info.FixedHead = packet;
    if (b0 & 0x10) {
        if (fixedLen + 4 > len) return -1;
        const uint8_t* ext = reinterpret_cast<const uint8_t*>(packet + fixedLen);
        const uint32_t words = (uint32_t(ext[2]) << 8) | ext[3];
        headLen = fixedLen + 4 + words * 4;
        if (headLen > len) return -1;
        info.ExtHead = packet + fixedLen;
        const uint16_t profile = static_cast<uint16_t>((uint32_t(ext[0]) << 8) | ext[1]);
        char* data = packet + fixedLen + 4;
        if (profile == 0x5654 || profile == 0x484B) {
            if (words == 2) info.ExtData = data;
            if (words == 3) info.ExtDataHaveFillIn = data;
            if (words == 5) info.ExtData = info.ExtDataHaveFillIn = info.MuExtData = data;
        }
    }
    uint32_t packetLen = len;
    if (padding && (b0 & 0x20)) {
        const uint8_t pad = static_cast<uint8_t>(packet[len - 1]);
        if (pad == 0 || headLen + pad > len) return -1;
        packetLen = len - pad;
    }
    info.PacketLen = packetLen;
    info.HeadLen = headLen;
    info.FixedHeadLen = fixedLen;
    return 0;
}

namespace {

uint16_t Be16(const char* p) {
    return static_cast<uint16_t>((static_cast<uint8_t>(p[0]) << 8) | static_cast<uint8_t>(p[1]));
}

// RTSP text: "RTSP/1.0 " responses or "<METHOD> " requests of capital letters.
bool LooksLikeRtsp(const char* data, size_t len) {
    if (len >= 5 && std::memcmp(data, "RTSP/", 5) == 0) return true;
    size_t i = 0;
    while (i < len && i < 32 && data[i] >= 'A' && data[i] <= 'Z') ++i;
    if (i == 0) return false;
    if (i == len) return true;  // the method may still be arriving
    return data[i] == '_' || data[i] == ' ';
}

int CutRtsp(const char* data, size_t len, size_t maxRtsp, TcpFrame& frame) {
    if (!LooksLikeRtsp(data, len)) return TCP_FRAME_INVALID;
    const size_t limit = len < maxRtsp ? len : maxRtsp;
    size_t headEnd = 0;
    for (size_t i = 0; i + 3 < limit; ++i) {
        if (data[i] == '\r' && data[i + 1] == '\n' && data[i + 2] == '\r' && data[i + 3] == '\n') {
            headEnd = i + 4;
            break;
        }
    }
    if (headEnd == 0) return len >= maxRtsp ? TCP_FRAME_INVALID : TCP_FRAME_INCOMPLETE;
    size_t body = 0;
    const char* key = "\r\ncontent-length:";
    const size_t keyLen = std::strlen(key);
    for (size_t i = 0; i + keyLen <= headEnd; ++i) {
        if (strncasecmp(data + i, key, keyLen) != 0) continue;
        size_t j = i + keyLen;
        while (j < headEnd && data[j] == ' ') ++j;
        if (j >= headEnd || data[j] < '0' || data[j] > '9') return TCP_FRAME_INVALID;
        while (j < headEnd && data[j] >= '0' && data[j] <= '9') {
            body = body * 10 + static_cast<size_t>(data[j] - '0');
            if (body > maxRtsp) return TCP_FRAME_INVALID;
            ++j;
        }
        break;
    }
    if (headEnd + body > maxRtsp) return TCP_FRAME_INVALID;
    if (headEnd + body > len) return TCP_FRAME_INCOMPLETE;
    frame.kind = INNER_MSG_RTSP;
    frame.dataOffset = 0;
    frame.size = static_cast<uint32_t>(headEnd + body);
    return TCP_FRAME_COMPLETE;
}

}  // namespace

int CutTcpFrame(const char* data, size_t len, const TcpFramingRule& rule, size_t maxRtsp, TcpFrame& frame) {
    frame = TcpFrame{INNER_MSG_RTP, 0, 0, 0};
    if (data == nullptr || len == 0) return TCP_FRAME_INCOMPLETE;
    if (rule.lengthPrefixed) {
        if (len < 2) return TCP_FRAME_INCOMPLETE;
        frame.dataOffset = 2;
        frame.size = Be16(data);
        return len >= 2u + frame.size ? TCP_FRAME_COMPLETE : TCP_FRAME_INCOMPLETE;
    }
    if (data[0] == '$') {
        if (len < 4) return TCP_FRAME_INCOMPLETE;
        frame.channel = static_cast<uint8_t>(data[1]);
        frame.dataOffset = 4;
        frame.size = Be16(data + 2);
        frame.kind = (frame.channel == 0 || frame.channel == 2 || frame.channel == 4) ? INNER_MSG_RTP : INNER_MSG_RTCP;
        return len >= 4u + frame.size ? TCP_FRAME_COMPLETE : TCP_FRAME_INCOMPLETE;
    }
    if (rule.gbDevice) {
        if (len < 2) return TCP_FRAME_INCOMPLETE;
        frame.dataOffset = 2;
        frame.size = Be16(data);
        if (len < 2u + frame.size) return TCP_FRAME_INCOMPLETE;
        if (frame.size >= 2 && static_cast<uint8_t>(data[2]) == 0x80 && static_cast<uint8_t>(data[3]) >= 200 &&
            static_cast<uint8_t>(data[3]) <= 204) {
            frame.kind = INNER_MSG_RTCP;
        }
        return TCP_FRAME_COMPLETE;
    }
    return CutRtsp(data, len, maxRtsp, frame);
}

size_t SearchInterleaveFlag(const char* data, size_t len) {
    for (size_t i = 0; i + 1 < len; ++i) {
        if (data[i] == '$' && static_cast<uint8_t>(data[i + 1]) <= 5) return i;
    }
    return len;
}
