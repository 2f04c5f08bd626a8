#include "Input_TCP_Acceptor.h"

#include "GeConfig.h"
#include "Input_Port.h"
#include "KepLogLine.h"
#include "Stream_Transfer.h"
#include "ZorvDaemonThread.h"

#include <ace/INET_Addr.h>
#include <ace/SOCK_Stream.h>
#include <arpa/inet.h>

#include <cerrno>
#include <cstring>
#include <new>

CInput_TCP_Acceptor::CInput_TCP_Acceptor()
    : nPort_(0),
      Ip_{},
      m_Status(NETWORK_HANDLE_STATUS_INIT),
      m_pmedia_queue_(nullptr),
      p_stream_transfer_(nullptr),
      m_registered(false) {}

CInput_TCP_Acceptor::~CInput_TCP_Acceptor() {
    if (reactor() != nullptr && m_registered) {
        reactor()->remove_handler(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL);
    }
    acceptor_.close();
    std::lock_guard<std::mutex> lock(mutex_);
    if (p_inputPort_) p_inputPort_->end_recv_data();
    p_inputPort_.reset();
}

int CInput_TCP_Acceptor::init(unsigned short nPort, ACE_Reactor* pReactor, CLive_Media_Queue* pmedia_queue_) {
    if (pReactor == nullptr || pmedia_queue_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    nPort_ = nPort;
    m_pmedia_queue_ = pmedia_queue_;
    reactor(pReactor);
    if (CGE_Config::instance()->get("MU_MEDIA", "InternalMediaIp", Ip_, sizeof(Ip_)) != 0 || Ip_[0] == '\0') {
        KEP_LOGLINE_ERROR(0, "Get InternalMediaIp failed.", "%s", "");
        return -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    p_inputPort_.reset(new (std::nothrow) CInput_Port());
    if (!p_inputPort_) {
        errno = ENOMEM;
        return -1;
    }
    if (p_inputPort_->init(nPort_, pReactor, pmedia_queue_, TRANS_PROTOCAL_RTP_TCP) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to bind input port", " errno: %d.", errno);
        p_inputPort_.reset();
        return -1;
    }
    m_Status = NETWORK_HANDLE_STATUS_INIT;
    return 0;
}

int CInput_TCP_Acceptor::reopenAcceptor() {
    ACE_INET_Addr addr(nPort_, Ip_);
    if (acceptor_.open(addr, 1, PF_INET, 256) != 0) {
        KEP_LOGLINE_ERROR(0, "Input tcp acceptor reopen client listen port fail", "nPort[%u] errno[%d]", nPort_, errno);
        acceptor_.close();
        return -1;
    }
    if (acceptor_.enable(ACE_NONBLOCK) != 0) {
        acceptor_.close();
        KEP_LOGLINE_ERROR(0, "Input tcp acceptor reset listening SOCKET failed", "nPort[%u] errno[%d]", nPort_, errno);
        return -1;
    }
    KEP_LOGLINE_DEBUG("Input tcp acceptor reopen client listen port success, port[%d]", nPort_);
    return 0;
}

void CInput_TCP_Acceptor::set_expected_peer(const std::string& ip) {
    std::lock_guard<std::mutex> lock(mutex_);
    expected_peer_ = ip;
}

bool CInput_TCP_Acceptor::peer_allowed(const std::string& peerIp) {
    char text[16] = {0};
    if (CGE_Config::instance()->get("MU_MEDIA", "CheckMediaPeer", text, sizeof(text)) == 0 && text[0] != '\0' &&
        std::atoi(text) == 0) {
        return true;
    }
    std::string expected = expected_peer_;
    if (expected.empty() && p_stream_transfer_ != nullptr) {
        const Stream_Trans_Info info = p_stream_transfer_->get_stream_trans_info();
        expected.assign(info.lens_info.dev_ip, strnlen(info.lens_info.dev_ip, sizeof(info.lens_info.dev_ip)));
    }
    return !expected.empty() && expected == peerIp;
}

int CInput_TCP_Acceptor::startAcceptor(CStream_Transfer* transfer, _enSIGNAL_INTERACT_MODE mode) {
    if (transfer == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    if (reactor() == nullptr || m_Status != NETWORK_HANDLE_STATUS_INIT) {
        KEP_LOGLINE_ERROR(0, "Start acceptor failed, as status is not inited", "status = %d",
                          static_cast<int>(m_Status));
        return -1;
    }
    if (p_stream_transfer_ != nullptr) {
        KEP_LOGLINE_ERROR(0, "fail", "to start acceptor, as the old stream_transfer is not null");
        return -1;
    }
    if (acceptor_.get_handle() == ACE_INVALID_HANDLE && reopenAcceptor() != 0) return -1;
    p_stream_transfer_ = transfer;
    if (mode == SIGNAL_OVER_ZORV) {
        if (reactor()->register_handler(this, ACE_Event_Handler::ACCEPT_MASK) != 0) {
            KEP_LOGLINE_ERROR(0, "Failed to", "register download acceptor, errno: %d.", errno);
            return -1;
        }
        m_registered = true;
        m_Status = NETWORK_HANDLE_STATUS_OPEN;
    } else {
        if (!p_inputPort_) return 0;
        if (p_inputPort_->begin_recv_data(-1, TRANS_PROTOCAL_RTP_TCP, VIDEO_RTP_HANDLE, mode, false) != 0) {
            KEP_LOGLINE_ERROR(0, "Failure to bind input port", "errno: %d.", errno);
            p_inputPort_->end_recv_data();
            return 0;
        }
        if (p_inputPort_->set_stream_transfer(transfer, NET_HANDLE_RTP) != 0) {
            KEP_LOGLINE_ERROR(0, "Failure to bind input port as set transfer error. ", "%s", "");
            p_inputPort_->end_recv_data();
            return 0;
        }
        if (transfer->add_input(p_inputPort_.get(), VIDEO_RTP_HANDLE) != 0) {
            KEP_LOGLINE_ERROR(0, "add input port failed.", "%s", "");
            appexit();
        }
        m_Status = NETWORK_HANDLE_STATUS_START;
    }
    KEP_LOGLINE_WARN("test| ", "success to start Acceptor listen port[%d]", nPort_);
    return 0;
}

int CInput_TCP_Acceptor::handle_input(ACE_HANDLE /*handle*/) {
    std::lock_guard<std::mutex> lock(mutex_);
    ACE_SOCK_Stream stream;
    ACE_INET_Addr peer;
    if (acceptor_.accept(stream, &peer, nullptr, 1) != 0) {
        KEP_LOGLINE_ERROR(0, "Accept connection failed! ", "errno = %d.", errno);
        return 0;
    }
    char peerIp[INET_ADDRSTRLEN] = {0};
    peer.get_host_addr(peerIp, sizeof(peerIp));
    KEP_LOGLINE_WARN("Recv input connection info", "peer=%s:%d local port[%u]", peerIp, peer.get_port_number(), nPort_);
    if (m_Status != NETWORK_HANDLE_STATUS_OPEN) {
        KEP_LOGLINE_ERROR(0, "check status failed, close peer connection! ", "status = %d, peer=%s:%d, errno = %d.",
                          static_cast<int>(m_Status), peerIp, peer.get_port_number(), errno);
        stream.close();
        return 0;
    }
    if (!peer_allowed(peerIp)) {
        KEP_LOGLINE_ERROR(0, "unexpected peer, close peer connection! ", "peer=%s:%d local port[%u]", peerIp,
                          peer.get_port_number(), nPort_);
        stream.close();
        return 0;
    }
    if (p_stream_transfer_ != nullptr) {
        KEP_LOGLINE_DEBUG("set src port to stream transfer, src port = %d", peer.get_port_number());
        p_stream_transfer_->setAlarmSrcPort(peer.get_port_number());
    }
    if (stream.enable(ACE_NONBLOCK) != 0) {
        KEP_LOGLINE_ERROR(0, "Failed to set I/O as ACE_NONBLOCK ", " errno: %d.", errno);
        stream.close();
        return 0;
    }
    if (!p_inputPort_) {
        stream.close();
        return 0;
    }
    if (p_inputPort_->begin_recv_data(stream.get_handle(), TRANS_PROTOCAL_RTP_TCP, HANDLE_TYPE_MAX, SIGNAL_OVER_ZORV,
                                      false) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to bind input port", "errno: %d.", errno);
        p_inputPort_->end_recv_data();
        stream.close();
        return 0;
    }
    // The handler owns the descriptor from here on.
    stream.set_handle(ACE_INVALID_HANDLE);
    if (p_stream_transfer_ == nullptr || p_inputPort_->set_stream_transfer(p_stream_transfer_, NET_HANDLE_RTP) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to bind input port as set transfer error. ", "errno: %d.", errno);
        p_inputPort_->end_recv_data();
        return 0;
    }
    if (p_stream_transfer_->add_input(p_inputPort_.get(), VIDEO_RTP_HANDLE) != 0) {
        KEP_LOGLINE_ERROR(0, "add input port failed.", "%s", "");
        appexit();
    }
    m_Status = NETWORK_HANDLE_STATUS_START;
    return 0;
}

int CInput_TCP_Acceptor::startActiveConnect(const _ADDR_INFO& peer, CStream_Transfer* transfer) {
    if (m_Status != NETWORK_HANDLE_STATUS_INIT) {
        KEP_LOGLINE_ERROR(0, "Start active connect failed, as status is not inited", "status = %d",
                          static_cast<int>(m_Status));
        return -1;
    }
    if (p_stream_transfer_ != nullptr) {
        KEP_LOGLINE_ERROR(0, "fail", "to start acceptor, as the old stream_transfer is not null");
        return -1;
    }
    p_stream_transfer_ = transfer;
    if (!p_inputPort_) {
        KEP_LOGLINE_ERROR(0, "Start active connect failed", "as input port is NULL");
        return -1;
    }
    if (acceptor_.get_handle() != ACE_INVALID_HANDLE) acceptor_.close();
    int handle = -1;
    if (p_inputPort_->begin_active_connect(handle, nPort_, peer) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to connect peer", "errno: %d.", errno);
        p_inputPort_->end_recv_data();
        return 0;
    }
    if (p_inputPort_->set_stream_transfer(transfer, NET_HANDLE_RTP) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to bind input port as set transfer error. ", "%s", "");
        p_inputPort_->end_recv_data();
        return 0;
    }
    if (transfer != nullptr && transfer->add_input(p_inputPort_.get(), VIDEO_RTP_HANDLE) != 0) {
        KEP_LOGLINE_ERROR(0, "add input port failed.", "%s", "");
        appexit();
    }
    m_Status = NETWORK_HANDLE_STATUS_START;
    return 0;
}

int CInput_TCP_Acceptor::handle_close(ACE_HANDLE /*handle*/, ACE_Reactor_Mask /*mask*/) {
    if (reactor() == nullptr) {
        KEP_LOGLINE_ERROR(0, "Fail to close tcp acceptor as reactor is null.", "port = %d", nPort_);
        return -1;
    }
    if (m_registered &&
        reactor()->remove_handler(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL) != 0) {
        KEP_LOGLINE_ERROR(0, "Fail to close tcp acceptor as remove handler error.", "port = %d", nPort_);
        return -1;
    }
    m_registered = false;
    acceptor_.close();
    return 0;
}

int CInput_TCP_Acceptor::stopAcceptor() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (m_Status != NETWORK_HANDLE_STATUS_INIT && p_stream_transfer_ != nullptr) {
        if (p_inputPort_) p_inputPort_->end_recv_data();
        reset();
        KEP_LOGLINE_WARN("test ", "success to stop stream tcp handle");
    } else {
        KEP_LOGLINE_ERROR(0, "TCP_Acceptor status is not NETWORK_HANDLE_STATUS_START!", "%s", "");
        reset();
    }
    return 0;
}

int CInput_TCP_Acceptor::reset() {
    if (reactor() != nullptr && m_registered) {
        if (reactor()->remove_handler(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL) != 0) {
            KEP_LOGLINE_ERROR(0, "Fail to remove handler error.", "port = %d", nPort_);
        }
        m_registered = false;
    }
    if (acceptor_.get_handle() != ACE_INVALID_HANDLE) acceptor_.close();
    m_Status = NETWORK_HANDLE_STATUS_INIT;
    p_stream_transfer_ = nullptr;
    expected_peer_.clear();
    return 0;
}

time_t CInput_TCP_Acceptor::get_last_recv_time() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (p_stream_transfer_ == nullptr || !p_inputPort_) {
        KEP_LOGLINE_WARN("Acceptor not started, p_stream_transfer_ never assigned", "p_stream_transfer_ is NULL");
        return 0;
    }
    return p_inputPort_->get_last_recv_time();
}
