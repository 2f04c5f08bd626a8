// RTP and RTCP wire formats (RFC 3550): plain encode and decode functions with
// no sockets, used by the RTP session and driven directly by tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kep {
namespace rtp {

enum {
    RTP_HEADER_LEN = 12,
    RTCP_PT_SR = 200,
    RTCP_PT_RR = 201,
    RTCP_PT_SDES = 202,
    RTCP_PT_BYE = 203,
};

// The fixed RTP header fields, with the extension and CSRC list skipped.
struct RtpHeader {
    uint8_t payloadType = 0;
    bool marker = false;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    uint32_t ssrc = 0;
    size_t payloadOffset = 0;  // first payload byte
    size_t payloadLength = 0;  // padding removed
};

// Writes the 12-byte header into `out` (at least RTP_HEADER_LEN bytes).
void WriteRtpHeader(uint8_t* out, uint8_t payloadType, bool marker, uint16_t sequence, uint32_t timestamp,
                    uint32_t ssrc);
// Reads a datagram as RTP: version 2, CSRC list, extension and padding inside
// the length. False for anything else (RTCP payload types 200..204 included).
bool ParseRtpHeader(const uint8_t* data, size_t len, RtpHeader& out);

// One report block of an SR or RR.
struct RtcpReportBlock {
    uint32_t ssrc = 0;
    uint8_t fractionLost = 0;
    int32_t cumulativeLost = 0;  // 24 bits, signed
    uint32_t highestSequence = 0;
    uint32_t jitter = 0;
    uint32_t lastSr = 0;
    uint32_t delaySinceLastSr = 0;
};

struct RtcpSenderInfo {
    uint32_t ntpSeconds = 0;
    uint32_t ntpFraction = 0;
    uint32_t rtpTimestamp = 0;
    uint32_t packetCount = 0;
    uint32_t octetCount = 0;
};

// What one compound RTCP packet said.
struct RtcpCompound {
    bool hasSr = false;
    bool hasRr = false;
    uint32_t senderSsrc = 0;  // of the SR or RR
    RtcpSenderInfo senderInfo;
    std::vector<RtcpReportBlock> reports;
    std::string cname;
    std::vector<uint32_t> byeSources;
};

// Appends an SR (with sender info) or an RR (without) and an SDES CNAME item.
void AppendRtcpReport(std::vector<uint8_t>& out, uint32_t ssrc, const RtcpSenderInfo* senderInfo,
                      const std::vector<RtcpReportBlock>& reports, const std::string& cname);
// Appends a BYE for one source.
void AppendRtcpBye(std::vector<uint8_t>& out, uint32_t ssrc);
// Reads a compound packet; false when a sub-packet's header or length is wrong.
bool ParseRtcpCompound(const uint8_t* data, size_t len, RtcpCompound& out);

}  // namespace rtp
}  // namespace kep
