// CRecvRtcpHandle: reads and drops what a receiver sends back on a stream's
// TCP connection (RTCP reports and the like); leaves its reactor when the
// peer closes. Does not own the socket (the stream's socket record does).
// Thread: the reactor loop of the stream's device.
#pragma once

#include <ace/Event_Handler.h>
#include <ace/INET_Addr.h>

namespace BP {

class CRecvRtcpHandle : public ACE_Event_Handler {
public:
    CRecvRtcpHandle();
    // Purges the reactor's notifications for the handler.
    ~CRecvRtcpHandle() override;

    void SetSocketHandle(int handle) { m_RecvRtcpHandle = handle; }
    ACE_HANDLE get_handle() const override { return m_RecvRtcpHandle; }
    // 0 to stay registered, -1 when the peer closed or the read failed.
    int handle_input(ACE_HANDLE handle) override;
    // Leaves the reactor (read events, without a further call); 0.
    int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

    static const int RECV_BUFFER_SIZE = 1500;

private:
    CRecvRtcpHandle(const CRecvRtcpHandle&) = delete;
    CRecvRtcpHandle& operator=(const CRecvRtcpHandle&) = delete;

    ACE_HANDLE m_RecvRtcpHandle;
    char m_szRecvMsg[RECV_BUFFER_SIZE];
    ACE_INET_Addr m_stMediaDstAddr;
};

}  // namespace BP
