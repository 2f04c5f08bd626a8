// Arbitrary bytes as a TCP media byte stream: the first byte picks the
// framing rule and the chunk size, the rest is cut into frames on its own
// and fed, chunk by chunk, through a TCP receive handler bound to a stream
// transfer, whose queued packets are drained and returned to the pool; the
// same bytes also go in as one RTSP-client media frame and as camera RTCP.
#include "Input_Port.h"
#include "Live_Media_Queue.h"
#include "MediaFraming.h"
#include "RecvMediaBuf.h"
#include "Recv_Tcp_Data.h"
#include "Stream_Transfer.h"

#include <ace/Reactor.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Harness {
    Harness() {
        g_RecvMediaBuffer.Init();
        queue.init(4096);
        handler.init(&reactor, 20000, &queue, &parent);
    }
    ACE_Reactor reactor;
    CLive_Media_Queue queue;
    CInput_Port parent;
    CRecv_Tcp_Data handler;
    CStream_Transfer transfer;
};

void Drain(CLive_Media_Queue& queue) {
    ACE_Message_Block* mb = nullptr;
    while (queue.dequeue_head(mb) == 0) g_RecvMediaBuffer.Free(mb, __FILE__, __LINE__);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness* h = new Harness();
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const size_t len = size - 1;

    TcpFramingRule rule{(mode & 1) != 0, (mode & 2) != 0};
    size_t at = 0;
    while (at < len) {
        TcpFrame frame{};
        const int cut = CutTcpFrame(bytes + at, len - at, rule, 2048, frame);
        if (cut != TCP_FRAME_COMPLETE) break;
        const size_t whole = static_cast<size_t>(frame.dataOffset) + frame.size;
        if (whole == 0 || whole > len - at) __builtin_trap();
        RTP_PACK_INFO info;
        std::vector<char> packet(bytes + at + frame.dataOffset, bytes + at + whole);
        ParseRtpPacket(packet.data(), static_cast<uint32_t>(packet.size()), (mode & 4) != 0, info);
        if (info.FixedHead != nullptr && info.HeadLen > packet.size()) __builtin_trap();
        at += whole;
    }
    SearchInterleaveFlag(bytes, len);

    Stream_Trans_Info streamInfo{};
    std::strcpy(streamInfo.str_lens_id, "FUZZ");
    streamInfo.unProtocol = (mode & 2) ? TRANS_PROTOCAL_RTP_TCP : TRANS_PROTOCAL_RTP_UDP;
    streamInfo.lens_info.ProtocolType = (mode & 2) ? 4 : 0;
    h->transfer.reset();
    h->transfer.set_stream_trans_info(streamInfo);
    h->transfer.set_service_type(KEP_SERVICE_TYPE_REALVIDEO);
    h->transfer.set_unExDomain(mode & 1);
    h->handler.reset();
    h->handler.set_stream_transfer(&h->transfer, NET_HANDLE_RTP);
    const size_t chunk = 1 + (mode >> 3) * 37;
    for (size_t fed = 0; fed < len;) {
        const size_t n = len - fed < chunk ? len - fed : chunk;
        h->handler.feed(bytes + fed, n);
        fed += n;
        Drain(h->queue);
    }
    // The same bytes as one RTSP-client media frame and as RTCP from the camera.
    std::vector<char> frame(bytes, bytes + len);
    h->handler.set_stream_transfer(&h->transfer, NET_HANDLE_RTP);
    const MediaInfo channels{static_cast<unsigned>(mode & 7), 2, 4};
    h->handler.handleRtspCallbackMedia(frame.data(), frame.size(), channels);
    h->handler.handleRTCPData(bytes, static_cast<unsigned>(len));
    h->handler.reset();
    Drain(h->queue);
    return 0;
}
