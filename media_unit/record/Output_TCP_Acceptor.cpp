#include "Output_TCP_Acceptor.h"

#include "GeConfig.h"
#include "KepLogLine.h"
#include "Media_Client_Base.h"
#include "Output_Port.h"

#include <ace/Reactor.h>
#include <ace/SOCK_Stream.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <new>

COutput_TCP_Acceptor::COutput_TCP_Acceptor()
    : nPort_(0), Ip_{}, m_Status(NETWORK_HANDLE_STATUS_INIT), p_media_client_(nullptr), m_registered(false) {}

COutput_TCP_Acceptor::~COutput_TCP_Acceptor() {
    unregister();
    acceptor_.close();
    if (pOutputPort) {
        pOutputPort->stop_working();
        pOutputPort.reset();
    }
}

int COutput_TCP_Acceptor::init(uint16_t nPort, ACE_Reactor* pReactor, ACE_Message_Queue<ACE_MT_SYNCH>* /*queue*/) {
    if (pReactor == nullptr) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to init due to invalid input param", "port[%u]", nPort);
        return -1;
    }
    nPort_ = nPort;
    if (CGE_Config::instance()->get("MU_MEDIA", "InternalMediaIp", Ip_, sizeof(Ip_)) != 0 || Ip_[0] == '\0') {
        KEP_LOGLINE_ERROR(0, "Get InternalMediaIp failed.", "%s", "");
        return -1;
    }
    reactor(pReactor);
    std::lock_guard<std::mutex> lock(mutex_);
    pOutputPort.reset(new (std::nothrow) COutput_Port());
    if (!pOutputPort) {
        errno = ENOMEM;
        return -1;
    }
    if (pOutputPort->init(nullptr, pReactor, nPort_) != 0) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to init due to bind input port failed", "port[%u]", nPort_);
        return -1;
    }
    m_Status = NETWORK_HANDLE_STATUS_INIT;
    return 0;
}

int COutput_TCP_Acceptor::OpenAcceptor() {
    ACE_INET_Addr addr(nPort_, Ip_);
    if (acceptor_.open(addr, 1, PF_INET, 256) != 0) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to init due to open client listen port failed",
                          "port[%u] errno[%d]", nPort_, errno);
        acceptor_.close();
        return -1;
    }
    if (acceptor_.enable(ACE_NONBLOCK) != 0) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to init due to set up listening SOCKET failed",
                          "port[%u] errno[%d]", nPort_, errno);
        acceptor_.close();
        return -1;
    }
    KEP_LOGLINE_INFO("Output tcp acceptor", "output tcp acceptor open client listen port success, port[%d]", nPort_);
    return 0;
}

void COutput_TCP_Acceptor::set_expected_peer(const std::string& ip) {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_peer_ = ip;
}

bool COutput_TCP_Acceptor::peer_allowed(const std::string& peerIp) const {
    char text[16] = {0};
    if (CGE_Config::instance()->get("MU_MEDIA", "CheckMediaPeer", text, sizeof(text)) == 0 && text[0] != '\0' &&
        std::atoi(text) == 0) {
        return true;
    }
    return !expected_peer_.empty() && expected_peer_ == peerIp;
}

void COutput_TCP_Acceptor::unregister() {
    if (m_registered && reactor() != nullptr) {
        if (reactor()->remove_handler(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL) != 0) {
            KEP_LOGLINE_ERROR(0, "Fail to remove handler error.", "port = %d", nPort_);
        }
    }
    m_registered = false;
}

int COutput_TCP_Acceptor::startAcceptor(CMedia_Client_Base* pClient, bool bIsActive) {
    if (reactor() == nullptr || m_Status != NETWORK_HANDLE_STATUS_INIT) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to start output acceptor, as status is not inited",
                          "port[%u] status[%d]", nPort_, static_cast<int>(m_Status));
        return -1;
    }
    if (p_media_client_ != nullptr) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to start output acceptor", "a client is bound port[%u]", nPort_);
        return -1;
    }
    p_media_client_ = pClient;
    if (bIsActive) {
        if (!pOutputPort) {
            KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to start working due to invalid pOutputPort param",
                              "port[%u]", nPort_);
            return -1;
        }
        if (pClient == nullptr || pClient->client_registers(pOutputPort.get()) != 0) {
            KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to register client", "port[%u]", nPort_);
            return -1;
        }
    } else {
        if (acceptor_.get_handle() == ACE_INVALID_HANDLE && OpenAcceptor() != 0) return -1;
        m_Status = NETWORK_HANDLE_STATUS_OPEN;
        if (reactor()->register_handler(this, ACE_Event_Handler::ACCEPT_MASK) != 0) {
            m_Status = NETWORK_HANDLE_STATUS_INIT;
            KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to register download acceptor", "port[%u]", nPort_);
            return -1;
        }
        m_registered = true;
    }
    m_Status = NETWORK_HANDLE_STATUS_OPEN;
    KEP_LOGLINE_INFO("Output tcp acceptor", "Output tcp acceptor start client listen success port[%d]", nPort_);
    return 0;
}

int COutput_TCP_Acceptor::startAcceptorDecode(CMedia_Client_Base* pClient) {
    if (p_media_client_ != nullptr) {
        KEP_LOGLINE_ERROR(0, "startAcceptorDecode", "a client is bound port[%u]", nPort_);
        return -1;
    }
    p_media_client_ = pClient;
    if (acceptor_.get_handle() == ACE_INVALID_HANDLE && OpenAcceptor() != 0) return -1;
    if (reactor() == nullptr || reactor()->register_handler(this, ACE_Event_Handler::ACCEPT_MASK) != 0) {
        KEP_LOGLINE_ERROR(0, "startAcceptorDecode fail to register download acceptor", "port[%u]", nPort_);
        return -1;
    }
    m_registered = true;
    m_Status = NETWORK_HANDLE_STATUS_OPEN;
    KEP_LOGLINE_INFO("Output tcp acceptor", "Output tcp acceptor start decode client listen success port[%d]", nPort_);
    return 0;
}

int COutput_TCP_Acceptor::setOutputHandle(const ACE_INET_Addr& peerAddr, const ACE_INET_Addr& localAddr) {
    if (!pOutputPort) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to start working due to invalid pOutputPort param", "port[%u]",
                          nPort_);
        return -1;
    }
    pOutputPort->set_addr(peerAddr, localAddr);
    ::sleep(1);
    pOutputPort->active_connect();
    return 0;
}

int COutput_TCP_Acceptor::handle_input(ACE_HANDLE /*handle*/) {
    std::lock_guard<std::mutex> lock(mutex_);
    ACE_SOCK_Stream stream;
    ACE_INET_Addr peer;
    if (acceptor_.accept(stream, &peer, nullptr, 1) != 0) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to accept connection ", "port[%u] errno[%d]", nPort_, errno);
        return 0;
    }
    char peerIp[INET_ADDRSTRLEN] = {0};
    peer.get_host_addr(peerIp, sizeof(peerIp));
    KEP_LOGLINE_INFO("Recv output connection info", "peer=%s:%d local port[%u]", peerIp, peer.get_port_number(),
                     nPort_);
    if (m_Status != NETWORK_HANDLE_STATUS_OPEN) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to check status, close peer connection!", "status[%d] port[%u]",
                          static_cast<int>(m_Status), nPort_);
        stream.close();
        return 0;
    }
    if (!peer_allowed(peerIp)) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor refuses an unexpected peer, close peer connection!",
                          "peer=%s:%d port[%u]", peerIp, peer.get_port_number(), nPort_);
        stream.close();
        return 0;
    }
    if (stream.enable(ACE_NONBLOCK) != 0) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to set I/O as ACE_NONBLOCK", "port[%u]", nPort_);
        stream.close();
        return 0;
    }
    if (!pOutputPort) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to start working due to invalid pOutputPort param", "port[%u]",
                          nPort_);
        stream.close();
        return 0;
    }
    if (pOutputPort->start_working(TRANS_PROTOCAL_RTP_TCP, stream.get_handle(), HANDLE_TYPE_MAX, false) != 0) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to start working", "port[%u]", nPort_);
        pOutputPort->stop_working();
        return 0;
    }
    stream.set_handle(ACE_INVALID_HANDLE);  // the output port owns the socket now
    if (p_media_client_ == nullptr || p_media_client_->client_registers(pOutputPort.get()) != 0) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to register client", "port[%u]", nPort_);
        pOutputPort->stop_working();
        return 0;
    }
    pOutputPort->notice_run();
    m_Status = NETWORK_HANDLE_STATUS_START;
    return 0;
}

int COutput_TCP_Acceptor::stopAcceptor() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (m_Status != NETWORK_HANDLE_STATUS_INIT && p_media_client_ != nullptr) {
        if (pOutputPort) {
            pOutputPort->stop_working();
        } else {
            KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to stop acceptor due to invalid output acceptor", "port[%u]",
                              nPort_);
        }
        reset();
        KEP_LOGLINE_WARN("Output tcp acceptor stop stream output tcp handle success", "port[%u]", nPort_);
    } else {
        KEP_LOGLINE_ERROR(0,
                          "Output tcp acceptor fail to stop acceptor due to status is not NETWORK_HANDLE_STATUS_START!",
                          "port[%u]", nPort_);
        reset();
    }
    return 0;
}

int COutput_TCP_Acceptor::reset() {
    m_Status = NETWORK_HANDLE_STATUS_INIT;
    p_media_client_ = nullptr;
    expected_peer_.clear();
    unregister();
    if (acceptor_.get_handle() != ACE_INVALID_HANDLE) acceptor_.close();
    return 0;
}

int COutput_TCP_Acceptor::handle_close(ACE_HANDLE /*handle*/, ACE_Reactor_Mask /*mask*/) {
    if (reactor() == nullptr) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor",
                          "Output tcp acceptor fail to close output tcp acceptor[%u] as reactor is null", nPort_);
        return -1;
    }
    if (m_registered &&
        reactor()->remove_handler(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL) != 0) {
        KEP_LOGLINE_ERROR(0, "Output tcp acceptor fail to close socket as remove handler failed", "port[%u]", nPort_);
        return -1;
    }
    m_registered = false;
    acceptor_.close();
    KEP_LOGLINE_INFO("Output tcp acceptor", "Output tcp acceptor close socket success local port[%u]", nPort_);
    return 0;
}
