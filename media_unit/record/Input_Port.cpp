#include "Input_Port.h"

#include "KepLogLine.h"
#include "Recv_Tcp_Data.h"
#include "Recv_Udp_Data.h"
#include "SSUtilities.h"

#include <cerrno>
#include <new>

CInput_Port::CInput_Port() : p_recv_data_base_(nullptr), port_(0), alloc_time_(0), is_alloc_to_transfer(false) {}

CInput_Port::~CInput_Port() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (p_recv_data_base_ != nullptr) p_recv_data_base_->end_recv_data();
    p_recv_data_base_ = nullptr;
    p_recv_tcp_data_.reset();
    p_recv_udp_data_.reset();
}

int CInput_Port::init(unsigned short nPort, ACE_Reactor* pReactor, CLive_Media_Queue* pmedia_queue_,
                      TRANS_PROTOCOL protocol) {
    if (pReactor == nullptr || pmedia_queue_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input paramter is NULL.", "%s", "");
        return -1;
    }
    port_ = nPort;
    if (protocol == TRANS_PROTOCAL_RTP_TCP || protocol == TRANS_PROTOCAL_TCP) {
        p_recv_tcp_data_.reset(new (std::nothrow) CRecv_Tcp_Data());
        if (!p_recv_tcp_data_) {
            errno = ENOMEM;
            KEP_LOGLINE_ERROR(0, "Failure to allocate memory.", "%s", "");
            return -1;
        }
        if (p_recv_tcp_data_->init(pReactor, nPort, pmedia_queue_, this) != 0) {
            p_recv_tcp_data_.reset();
            KEP_LOGLINE_ERROR(0, "Failure to init tcp data receiver.", "%s", "");
            return -1;
        }
        return 0;
    }
    if (protocol == TRANS_PROTOCAL_RTP_UDP || protocol == TRANS_PROTOCAL_UDP) {
        p_recv_udp_data_.reset(new (std::nothrow) CRecv_Udp_Data());
        if (!p_recv_udp_data_) {
            errno = ENOMEM;
            KEP_LOGLINE_ERROR(0, "Failure to allocate memory.", "%s", "");
            return -1;
        }
        if (p_recv_udp_data_->init(pReactor, nPort, pmedia_queue_, this) != 0) {
            p_recv_udp_data_.reset();
            KEP_LOGLINE_ERROR(0, "Failure to init udp data receiver.", "%s", "");
            return -1;
        }
        return 0;
    }
    KEP_LOGLINE_ERROR(0, "Failure to init data receiver", "invalid protocol[%d] port_[%d]", static_cast<int>(protocol),
                      port_);
    return -1;
}

int CInput_Port::begin_recv_data(int handle, int protocol, _enRTP_HANDLE_TYPE enRTPHandleType,
                                 _enSIGNAL_INTERACT_MODE enSignalInteractMode, bool bIsMultiBroast) {
    CRecv_Data_Base* chosen = nullptr;
    if (protocol == TRANS_PROTOCAL_RTP_UDP || protocol == TRANS_PROTOCAL_UDP) chosen = p_recv_udp_data_.get();
    if (protocol == TRANS_PROTOCAL_RTP_TCP || protocol == TRANS_PROTOCAL_TCP) chosen = p_recv_tcp_data_.get();
    std::lock_guard<std::mutex> lock(mutex_);
    p_recv_data_base_ = chosen;
    if (p_recv_data_base_ == nullptr) {
        KEP_LOGLINE_ERROR(0, "p_recv_data_base_ is NULL.", "%s", "");
        return -1;
    }
    if (p_recv_data_base_->begin_recv_data(handle, enRTPHandleType, enSignalInteractMode, bIsMultiBroast) != 0) {
        KEP_LOGLINE_ERROR(0, "begin to receive data error..", "port[%u]", port_);
        return -1;
    }
    return 0;
}

int CInput_Port::end_recv_data() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (p_recv_data_base_ != nullptr) {
        p_recv_data_base_->end_recv_data();
        p_recv_data_base_ = nullptr;
        set_alloc_state(false);
        alloc_time_ = 0;
    }
    return 0;
}

int CInput_Port::begin_active_connect(int& handle, unsigned short nPort, const _ADDR_INFO& peer) {
    if (!p_recv_tcp_data_) {
        KEP_LOGLINE_ERROR(0, "receive tcp data is NULL.", "%s", "");
        return -1;
    }
    if (p_recv_tcp_data_->begin_active_connect(handle, nPort, peer) != 0) return -1;
    return begin_recv_data(handle, TRANS_PROTOCAL_RTP_TCP, HANDLE_TYPE_MAX, SIGNAL_OVER_ZORV, false);
}

int CInput_Port::set_stream_transfer(CStream_Transfer* pStreamTransfer, _enNET_HANDLE_TYPE type) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (p_recv_data_base_ == nullptr) return -1;
    p_recv_data_base_->set_stream_transfer(pStreamTransfer, type);
    return 0;
}

time_t CInput_Port::get_last_recv_time() {
    std::lock_guard<std::mutex> lock(mutex_);
    return p_recv_data_base_ != nullptr ? p_recv_data_base_->get_last_recv_time() : 0;
}

uint32_t CInput_Port::get_cur_stream_rate() {
    std::lock_guard<std::mutex> lock(mutex_);
    return p_recv_data_base_ != nullptr ? p_recv_data_base_->get_stream_rate() : 0;
}

int CInput_Port::send_audio_stream(const char* buf, int len) {
    if (buf == nullptr) {
        KEP_LOGLINE_ERROR(0, "invalid parameter.", "%s", "");
        return -1;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (p_recv_data_base_ == nullptr) return 0;
    return p_recv_data_base_->send_data(buf, len);
}

int CInput_Port::set_multi_addr(unsigned int multiAddr, unsigned int localAddr) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!p_recv_udp_data_) {
        KEP_LOGLINE_ERROR(0, "p_recv_data_base_ is NULL.", "%s", "");
        return -1;
    }
    p_recv_udp_data_->setMultiAddr(multiAddr, localAddr);
    return 0;
}

int CInput_Port::set_peer_addr(const sockaddr_in& addr) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!p_recv_udp_data_) return -1;
    p_recv_udp_data_->set_pu_address(addr);
    return 0;
}

int CInput_Port::set_alloc_state(bool allocated) {
    std::lock_guard<std::mutex> lock(alloc_state_mutex_);
    is_alloc_to_transfer = allocated;
    return 0;
}

bool CInput_Port::get_alloc_state() {
    std::lock_guard<std::mutex> lock(alloc_state_mutex_);
    return is_alloc_to_transfer;
}

int CInput_Port::set_alloc_time(long allocTime) {
    alloc_time_ = static_cast<time_t>(allocTime);
    return 0;
}

bool CInput_Port::judge_timeout() {
    std::lock_guard<std::mutex> lock(alloc_state_mutex_);
    if (is_alloc_to_transfer) return false;
    if (ZORV_SS_UTILITIES::TimeNowSByFD() - alloc_time_ > 60) {
        KEP_LOGLINE_ERROR(0, "input port resource time out", "port[%u]", port_);
        return true;
    }
    return false;
}

bool CInput_Port::receiving() {
    std::lock_guard<std::mutex> lock(mutex_);
    return p_recv_data_base_ != nullptr;
}
