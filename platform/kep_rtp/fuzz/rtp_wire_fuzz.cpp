// RTP header and RTCP compound readers over arbitrary datagrams; a report
// that was read is written again and must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "KepRtpWire.h"

using namespace kep::rtp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    RtpHeader h;
    if (ParseRtpHeader(data, size, h) && h.payloadOffset + h.payloadLength > size) std::abort();
    RtcpCompound c;
    if (ParseRtcpCompound(data, size, c) && (c.hasSr || c.hasRr)) {
        std::vector<uint8_t> out;
        AppendRtcpReport(out, c.senderSsrc, c.hasSr ? &c.senderInfo : nullptr, c.reports, c.cname);
        RtcpCompound again;
        if (!ParseRtcpCompound(out.data(), out.size(), again)) std::abort();
        size_t kept = c.reports.size() > 31 ? 31 : c.reports.size();
        if (again.senderSsrc != c.senderSsrc || again.reports.size() != kept) std::abort();
    }
    return 0;
}
