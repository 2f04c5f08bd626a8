// Receives one socket's share of a camera stream over UDP (video or audio,
// RTP or RTCP). Reads up to StreamLoopCount datagrams per reactor upcall in
// one batch straight into pool buffers, keeps only datagrams from the
// camera's address once that address is known (the first valid datagram
// fixes it; MU_MEDIA/LockMediaSource 0 keeps the older rule that checks the
// source only with AntiInterference on), and hands RTP to the media queue.
// Ownership: the socket is the handler's between begin_recv_data and end_recv_data.
// Thread notes: handle_input on the reactor thread; begin/end/send under mutex_ from stream threads.
#pragma once

#include "Recv_Data_Base.h"

class CRecv_Udp_Data : public CRecv_Data_Base {
public:
    CRecv_Udp_Data();
    ~CRecv_Udp_Data() override;

    // Group and interface address, network order.
    void setMultiAddr(uint32_t multiAddr, uint32_t localAddr);
    void set_pu_address(const sockaddr_in& addr);
    sockaddr_in pu_address() const { return pu_addr_; }

    // ---- CRecv_Data_Base ----
    int begin_recv_data(int handle, _enRTP_HANDLE_TYPE type, _enSIGNAL_INTERACT_MODE mode, bool multicast) override;
    int end_recv_data() override;
    int send_data(const char* buf, int len) override;
    int sendIPCApp() override;
    bool isAudioHandle() const override { return m_enRTPHandleType == AUDIO_RTP_HANDLE; }
    void reset() override;
    int handle_input(ACE_HANDLE handle) override;

    // One received datagram in a pool buffer (packet at MEDIA_PACKET_OFFSET); always consumes the buffer.
    int handleMedia(ACE_Message_Block* mb, uint32_t len, const sockaddr_in& source);
    // The same for bytes of the caller's (copied into a pool buffer first):
    // 0, or KEP_MU_BUFFER_NOT_ENOUGH when no buffer is free.
    int handleMedia(const char* bytes, uint32_t len, const sockaddr_in& source);

    bool IsNotVideoFromPu(const sockaddr_in& source) const;
    bool IsNotPayloadForHandle(int payloadType) const;
    uint64_t refusedCount() const { return m_refused; }

private:
    int init_socket(_enRTP_HANDLE_TYPE type);
    bool source_refused(const sockaddr_in& source);
    void LogPkgFromWrongSrc(const sockaddr_in& source);

    bool bMultiBroast;
    uint32_t multi_addr_;
    uint32_t local_addr_;
    _enRTP_HANDLE_TYPE m_enRTPHandleType;
    int m_iAntiInterferenceCount;
    bool bNetPackAnalyse;
    bool m_lockSource;  // read at begin_recv_data
    bool m_puKnown;     // pu_addr_ holds the camera's address
    uint64_t m_refused;
};
