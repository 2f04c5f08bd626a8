// Arbitrary bytes as a received RTP packet: both parsers, with and without
// kept padding, then every view is read within the packet's bounds.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "RtpPacket.h"

namespace {

void CheckInside(const void* view, size_t viewLen, const char* buf, size_t len) {
    if (view == nullptr) {
        return;
    }
    const char* p = static_cast<const char*>(view);
    if (p < buf || p + viewLen > buf + len) {
        abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> a(data, data + size);
    std::vector<char> b(data, data + size);
    const uint32_t len = static_cast<uint32_t>(size);

    CRtpPacket view;
    if (view.ParsePacket(a.empty() ? nullptr : a.data(), len, false) == 0) {
        if (view.GetHeadLen() >= view.GetPacketLen() || view.GetPacketLen() > len) {
            abort();
        }
        (void)view.GetSeqNum();
        (void)view.GetTimeStamp();
        (void)view.GetSSRC();
        CheckInside(view.GetExtHaveFillInData(), sizeof(RTP_EXTENSION_DATA_S_EX), a.data(), a.size());
        RTP_EXTENSION_DATA_S_EX fill;
        memset(&fill, 0x5A, sizeof(fill));
        view.SetExtHaveFillInData(fill);
    }
    for (bool keepPadding : {false, true}) {
        RTP_PACK_INFO info;
        if (CNomemRtpPacket::parse(info, b.empty() ? nullptr : b.data(), len, keepPadding) == 0) {
            if (info.HeadLen > info.PacketLen || info.PacketLen > len) {
                abort();
            }
            CheckInside(info.ExtHead, sizeof(RTP_EXTEND_HEADER), b.data(), b.size());
            CheckInside(info.ExtData, sizeof(RTP_EXTENSION_DATA_S), b.data(), b.size());
            CheckInside(info.ExtDataHaveFillIn, sizeof(RTP_EXTENSION_DATA_S_EX), b.data(), b.size());
            CheckInside(info.MuExtData, sizeof(RTP_EXTENSION_DATA_MU_S), b.data(), b.size());
        }
    }
    return 0;
}
