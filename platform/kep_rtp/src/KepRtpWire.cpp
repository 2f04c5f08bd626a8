#include "KepRtpWire.h"

namespace kep {
namespace rtp {

namespace {

void Put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t Get32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

// Writes the length field (32-bit words minus one) of the sub-packet that starts at `start`.
void CloseSubPacket(std::vector<uint8_t>& out, size_t start) {
    while ((out.size() - start) % 4 != 0) out.push_back(0);
    uint16_t words = static_cast<uint16_t>((out.size() - start) / 4 - 1);
    out[start + 2] = static_cast<uint8_t>(words >> 8);
    out[start + 3] = static_cast<uint8_t>(words);
}

void ReadReports(const uint8_t* p, unsigned count, std::vector<RtcpReportBlock>& out) {
    for (unsigned i = 0; i < count; ++i, p += 24) {
        RtcpReportBlock b;
        b.ssrc = Get32(p);
        b.fractionLost = p[4];
        uint32_t lost = (static_cast<uint32_t>(p[5]) << 16) | (static_cast<uint32_t>(p[6]) << 8) | p[7];
        b.cumulativeLost = (lost & 0x800000u) ? static_cast<int32_t>(lost | 0xFF000000u) : static_cast<int32_t>(lost);
        b.highestSequence = Get32(p + 8);
        b.jitter = Get32(p + 12);
        b.lastSr = Get32(p + 16);
        b.delaySinceLastSr = Get32(p + 20);
        out.push_back(b);
    }
}

}  // namespace

void WriteRtpHeader(uint8_t* out, uint8_t payloadType, bool marker, uint16_t sequence, uint32_t timestamp,
                    uint32_t ssrc) {
    out[0] = 0x80;
    out[1] = static_cast<uint8_t>((marker ? 0x80 : 0) | (payloadType & 0x7F));
    out[2] = static_cast<uint8_t>(sequence >> 8);
    out[3] = static_cast<uint8_t>(sequence);
    out[4] = static_cast<uint8_t>(timestamp >> 24);
    out[5] = static_cast<uint8_t>(timestamp >> 16);
    out[6] = static_cast<uint8_t>(timestamp >> 8);
    out[7] = static_cast<uint8_t>(timestamp);
    out[8] = static_cast<uint8_t>(ssrc >> 24);
    out[9] = static_cast<uint8_t>(ssrc >> 16);
    out[10] = static_cast<uint8_t>(ssrc >> 8);
    out[11] = static_cast<uint8_t>(ssrc);
}

bool ParseRtpHeader(const uint8_t* data, size_t len, RtpHeader& out) {
    if (data == nullptr || len < RTP_HEADER_LEN || (data[0] >> 6) != 2) return false;
    uint8_t pt = data[1] & 0x7F;
    if (pt >= 72 && pt <= 76) return false;  // RTCP SR..APP with the marker bit
    size_t offset = RTP_HEADER_LEN + 4u * (data[0] & 0x0F);
    if (offset > len) return false;
    if (data[0] & 0x10) {
        if (offset + 4 > len) return false;
        offset += 4 + 4u * Get16(data + offset + 2);
        if (offset > len) return false;
    }
    size_t end = len;
    if (data[0] & 0x20) {
        uint8_t pad = data[len - 1];
        if (pad == 0 || pad > end - offset) return false;
        end -= pad;
    }
    out.payloadType = pt;
    out.marker = (data[1] & 0x80) != 0;
    out.sequence = Get16(data + 2);
    out.timestamp = Get32(data + 4);
    out.ssrc = Get32(data + 8);
    out.payloadOffset = offset;
    out.payloadLength = end - offset;
    return true;
}

void AppendRtcpReport(std::vector<uint8_t>& out, uint32_t ssrc, const RtcpSenderInfo* senderInfo,
                      const std::vector<RtcpReportBlock>& reports, const std::string& cname) {
    size_t count = reports.size() > 31 ? 31 : reports.size();
    size_t start = out.size();
    out.push_back(static_cast<uint8_t>(0x80 | count));
    out.push_back(senderInfo != nullptr ? RTCP_PT_SR : RTCP_PT_RR);
    Put16(out, 0);
    Put32(out, ssrc);
    if (senderInfo != nullptr) {
        Put32(out, senderInfo->ntpSeconds);
        Put32(out, senderInfo->ntpFraction);
        Put32(out, senderInfo->rtpTimestamp);
        Put32(out, senderInfo->packetCount);
        Put32(out, senderInfo->octetCount);
    }
    for (size_t i = 0; i < count; ++i) {
        const RtcpReportBlock& b = reports[i];
        Put32(out, b.ssrc);
        uint32_t lost = static_cast<uint32_t>(b.cumulativeLost) & 0xFFFFFFu;
        Put32(out, (static_cast<uint32_t>(b.fractionLost) << 24) | lost);
        Put32(out, b.highestSequence);
        Put32(out, b.jitter);
        Put32(out, b.lastSr);
        Put32(out, b.delaySinceLastSr);
    }
    CloseSubPacket(out, start);

    start = out.size();
    out.push_back(0x81);
    out.push_back(RTCP_PT_SDES);
    Put16(out, 0);
    Put32(out, ssrc);
    size_t nameLen = cname.size() > 255 ? 255 : cname.size();
    out.push_back(1);
    out.push_back(static_cast<uint8_t>(nameLen));
    out.insert(out.end(), cname.begin(), cname.begin() + static_cast<std::ptrdiff_t>(nameLen));
    out.push_back(0);  // end of the item list, then padding to a word
    CloseSubPacket(out, start);
}

void AppendRtcpBye(std::vector<uint8_t>& out, uint32_t ssrc) {
    size_t start = out.size();
    out.push_back(0x81);
    out.push_back(RTCP_PT_BYE);
    Put16(out, 0);
    Put32(out, ssrc);
    CloseSubPacket(out, start);
}

bool ParseRtcpCompound(const uint8_t* data, size_t len, RtcpCompound& out) {
    if (data == nullptr || len < 4) return false;
    size_t pos = 0;
    while (pos < len) {
        if (len - pos < 4) return false;
        const uint8_t* p = data + pos;
        if ((p[0] >> 6) != 2) return false;
        size_t size = 4u * (static_cast<size_t>(Get16(p + 2)) + 1);
        if (size > len - pos) return false;
        unsigned count = p[0] & 0x1F;
        switch (p[1]) {
            case RTCP_PT_SR:
                if (size < 28 + 24u * count) return false;
                out.hasSr = true;
                out.senderSsrc = Get32(p + 4);
                out.senderInfo.ntpSeconds = Get32(p + 8);
                out.senderInfo.ntpFraction = Get32(p + 12);
                out.senderInfo.rtpTimestamp = Get32(p + 16);
                out.senderInfo.packetCount = Get32(p + 20);
                out.senderInfo.octetCount = Get32(p + 24);
                ReadReports(p + 28, count, out.reports);
                break;
            case RTCP_PT_RR:
                if (size < 8 + 24u * count) return false;
                out.hasRr = true;
                out.senderSsrc = Get32(p + 4);
                ReadReports(p + 8, count, out.reports);
                break;
            case RTCP_PT_SDES: {
                // First chunk only: its CNAME item.
                size_t i = 8;
                while (count > 0 && i + 2 <= size && p[i] != 0) {
                    size_t itemLen = p[i + 1];
                    if (i + 2 + itemLen > size) return false;
                    if (p[i] == 1) out.cname.assign(reinterpret_cast<const char*>(p + i + 2), itemLen);
                    i += 2 + itemLen;
                }
                break;
            }
            case RTCP_PT_BYE:
                if (size < 4 + 4u * count) return false;
                for (unsigned i = 0; i < count; ++i) out.byeSources.push_back(Get32(p + 4 + 4 * i));
                break;
            default:
                break;  // APP and unknown kinds are skipped
        }
        pos += size;
    }
    return true;
}

}  // namespace rtp
}  // namespace kep
