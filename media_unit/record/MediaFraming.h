// Plain decoding of what arrives on a media socket, without sockets or state:
// the RTP fixed header into the receive header's packet record, and the
// framing of a TCP media byte stream (interleaved "$" frames, 2-byte length
// prefixes, RTSP text). Used by the receive handlers and driven directly by
// tests and the fuzz target.
#pragma once

#include "RecvMediaBuf.h"

#include <cstddef>
#include <cstdint>

// Parses the RTP packet of `len` bytes at `packet` into `info` (pointers into
// the packet). With `padding` the trailing padding is cut from PacketLen.
// 0, or -1 for a packet that is not RTP version 2 or is cut short.
int ParseRtpPacket(char* packet, uint32_t len, bool padding, RTP_PACK_INFO& info);

inline uint16_t RtpSeq(const char* fixedHead) {
    return static_cast<uint16_t>((static_cast<uint8_t>(fixedHead[2]) << 8) | static_cast<uint8_t>(fixedHead[3]));
}
inline uint32_t RtpTimestamp(const char* h) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(h) + 4;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline uint32_t RtpSsrc(const char* h) {
    const uint8_t* p = reinterpret_cast<const uint8_t*>(h) + 8;
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
inline int RtpPayloadType(const char* h) { return static_cast<uint8_t>(h[1]) & 0x7F; }
inline bool RtpMarker(const char* h) { return (static_cast<uint8_t>(h[1]) & 0x80) != 0; }

enum _enINNER_MSG_TYPE { INNER_MSG_RTP = 1, INNER_MSG_RTSP = 2, INNER_MSG_RTCP = 3 };

// How the TCP byte stream of a stream is framed.
struct TcpFramingRule {
    bool lengthPrefixed;  // 2-byte big-endian length before every frame (cross-domain streams)
    bool gbDevice;        // RTP over TCP from a GB/T 28181 device: RFC 4571 length prefixes
};

// One frame found at the start of the data.
struct TcpFrame {
    unsigned kind;        // _enINNER_MSG_TYPE
    uint32_t dataOffset;  // framing header length: 0, 2 or 4
    uint32_t size;        // payload (or whole RTSP message) length
    uint8_t channel;      // interleave channel, 0 when none
};

// Results of CutTcpFrame.
enum TcpCutResult { TCP_FRAME_COMPLETE = 1, TCP_FRAME_INCOMPLETE = 0, TCP_FRAME_INVALID = -1 };

// Looks at the first frame of `data` (`len` held bytes). COMPLETE fills
// `frame` (the frame takes dataOffset + size bytes); INCOMPLETE when more
// bytes are needed; INVALID when the bytes cannot start a frame (RTSP text
// that is not a request or response, a bad Content-Length, a header longer
// than `maxRtsp`).
int CutTcpFrame(const char* data, size_t len, const TcpFramingRule& rule, size_t maxRtsp, TcpFrame& frame);

// The first position holding "$" followed by a channel 0 to 5; `len` when none.
size_t SearchInterleaveFlag(const char* data, size_t len);
