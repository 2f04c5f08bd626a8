// Receives one camera stream over a TCP connection: the accepted or actively
// connected socket is read on the media reactor into a linear buffer, cut
// into frames (interleaved "$", 2-byte length prefixes, RTSP text) and RTP
// frames become pool buffers for the stream's media queue.
// Ownership: the connected socket belongs to the handler from begin_recv_data to end/reset.
// Thread notes: handle_input on the reactor thread; begin/end/send under mutex_ from stream threads.
#pragma once

#include "MediaFraming.h"
#include "Recv_Data_Base.h"
#include "Static_PreAssign_Buffer.h"

#include <memory>

class CRecv_Tcp_Data : public CRecv_Data_Base {
public:
    CRecv_Tcp_Data();
    ~CRecv_Tcp_Data() override;

    // ---- CRecv_Data_Base ----
    int init(ACE_Reactor* reactor, uint16_t port, CLive_Media_Queue* queue, CInput_Port* parent) override;
    void reset() override;
    int begin_recv_data(int handle, _enRTP_HANDLE_TYPE type, _enSIGNAL_INTERACT_MODE mode, bool multicast) override;
    int end_recv_data() override;
    int send_data(const char* buf, int len) override;
    int sendIPCApp() override;
    int handle_input(ACE_HANDLE handle) override;

    // Connects from `localPort` to the peer (network-order address) within 1 s: 0 and the socket, or -1.
    int begin_active_connect(int& handle, unsigned short localPort, const _ADDR_INFO& peer);
    // Cuts and handles everything held in the receive buffer (what a read does after receiving).
    void handleBufferData();
    // Appends bytes as if read from the socket (RTSP client media and tests): bytes taken.
    size_t feed(const char* data, size_t len);
    // One complete interleaved frame from the RTSP client's callback; its
    // channel byte is rewritten in place (video 0, audio 2, metadata 4).
    // 1 when the frame is ignored (short, unknown channel, wrong length).
    int handleRtspCallbackMedia(char* frame, uint64_t length, const MediaInfo& info);
    struct CallbackFrame {
        char* data;
        uint64_t length;
    };
    int handleRtspCallbackMediaBatch(CallbackFrame* frames, size_t count, const MediaInfo& info);
    // One frame at `data`: bytes consumed, 0 for an incomplete frame, -1 for failure.
    int handleRecvedData(const char* data, uint32_t size);

private:
    int handleMediaData(const char* frame, uint32_t frameLength);
    int handleMilestoneData(const char* data, uint32_t size);
    TcpFramingRule framing_rule() const;

    std::unique_ptr<Static_PreAssign_Buffer> m_pRecvBuffer;
    TcpFrame m_frame;
    int m_iPrintsendrrFailCnt;
    int m_iRecvBuffFullCount;
    time_t m_LastestRecvFulltime;
    uint32_t m_logCount;
};
