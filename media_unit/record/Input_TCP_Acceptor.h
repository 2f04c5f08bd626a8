// An inbound TCP media port: a listening socket on one local port and one
// TCP input port. It turns an accepted connection, an active connection to
// the camera or an RTSP-signalled stream into reception bound to one stream
// transfer. Only a connection from the expected peer is taken: the address
// given with set_expected_peer, else the camera address of the transfer
// (MU_MEDIA/CheckMediaPeer 0 takes any peer, as older units did).
// Ownership: the input port is the acceptor's; the transfer is borrowed.
// Thread notes: handle_input on the reactor thread and stopAcceptor take
// mutex_ (before the input port's own lock); starts come from the stream hub.
#pragma once

#include "MediaTypes.h"

#include <ace/Event_Handler.h>
#include <ace/SOCK_Acceptor.h>

#include <memory>
#include <mutex>
#include <string>

class CInput_Port;
class CLive_Media_Queue;
class CStream_Transfer;

class CInput_TCP_Acceptor : public ACE_Event_Handler {
public:
    CInput_TCP_Acceptor();
    ~CInput_TCP_Acceptor() override;
    CInput_TCP_Acceptor(const CInput_TCP_Acceptor&) = delete;
    CInput_TCP_Acceptor& operator=(const CInput_TCP_Acceptor&) = delete;

    int init(unsigned short nPort, ACE_Reactor* pReactor, CLive_Media_Queue* pmedia_queue_);
    int reopenAcceptor();
    int startAcceptor(CStream_Transfer* transfer, _enSIGNAL_INTERACT_MODE mode);
    int startActiveConnect(const _ADDR_INFO& peer, CStream_Transfer* transfer);
    int stopAcceptor();
    int reset();
    time_t get_last_recv_time();
    // The only address whose connection is taken (dotted IPv4); empty: the transfer's camera address.
    void set_expected_peer(const std::string& ip);
    void setStatus(NETWORK_HANDLE_STATUS status) { m_Status = status; }
    NETWORK_HANDLE_STATUS getStatus() const { return m_Status; }
    unsigned short get_port() const { return nPort_; }
    CInput_Port* input_port() const { return p_inputPort_.get(); }

    // ---- ACE_Event_Handler ----
    ACE_HANDLE get_handle() const override { return acceptor_.get_handle(); }
    int handle_input(ACE_HANDLE handle) override;
    int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

private:
    bool peer_allowed(const std::string& peerIp);

    ACE_SOCK_Acceptor acceptor_;
    unsigned short nPort_;
    char Ip_[128];
    volatile NETWORK_HANDLE_STATUS m_Status;
    std::mutex mutex_;
    std::unique_ptr<CInput_Port> p_inputPort_;
    CLive_Media_Queue* m_pmedia_queue_;
    CStream_Transfer* p_stream_transfer_;
    std::string expected_peer_;
    bool m_registered;  // the listening socket is registered with the reactor
};
