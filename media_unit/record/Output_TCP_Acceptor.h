// An outbound TCP media port: a listening socket on one port and one output
// port with the same number. In passive mode the client connects and its
// connection becomes the output port's socket; in active mode the port
// connects out to the peer. One client at a time, and only a connection from
// the expected peer (set_expected_peer) is taken; MU_MEDIA/CheckMediaPeer 0
// takes any peer, as older units did.
// Ownership: the output port is the acceptor's; the client is borrowed.
// Thread notes: handle_input/handle_close on the send reactor thread; starts
// and stops from the client's thread; mutex_ covers the port creation, the
// accept path and stopAcceptor.
#pragma once

#include "MediaTypes.h"

#include <ace/Event_Handler.h>
#include <ace/INET_Addr.h>
#include <ace/Message_Queue.h>
#include <ace/SOCK_Acceptor.h>

#include <memory>
#include <mutex>
#include <string>

class COutput_Port;
class CMedia_Client_Base;

class COutput_TCP_Acceptor : public ACE_Event_Handler {
public:
    COutput_TCP_Acceptor();
    ~COutput_TCP_Acceptor() override;
    COutput_TCP_Acceptor(const COutput_TCP_Acceptor&) = delete;
    COutput_TCP_Acceptor& operator=(const COutput_TCP_Acceptor&) = delete;

    int init(uint16_t nPort, ACE_Reactor* pReactor, ACE_Message_Queue<ACE_MT_SYNCH>* queue);
    int OpenAcceptor();
    int startAcceptor(CMedia_Client_Base* pClient, bool bIsActive);
    int startAcceptorDecode(CMedia_Client_Base* pClient);
    int setOutputHandle(const ACE_INET_Addr& peerAddr, const ACE_INET_Addr& localAddr);
    int stopAcceptor();
    int reset();
    // The only address whose connection is taken (dotted IPv4).
    void set_expected_peer(const std::string& ip);
    uint16_t get_port() const { return nPort_; }
    void setStatus(NETWORK_HANDLE_STATUS status) { m_Status = status; }
    NETWORK_HANDLE_STATUS getStatus() const { return m_Status; }
    COutput_Port* output_port() const { return pOutputPort.get(); }

    // ---- ACE_Event_Handler ----
    ACE_HANDLE get_handle() const override { return acceptor_.get_handle(); }
    int handle_input(ACE_HANDLE handle) override;
    int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

private:
    bool peer_allowed(const std::string& peerIp) const;
    void unregister();

    ACE_SOCK_Acceptor acceptor_;
    uint16_t nPort_;
    char Ip_[128];
    volatile NETWORK_HANDLE_STATUS m_Status;
    CMedia_Client_Base* p_media_client_;
    std::mutex mutex_;
    std::unique_ptr<COutput_Port> pOutputPort;
    std::string expected_peer_;
    bool m_registered;
};
