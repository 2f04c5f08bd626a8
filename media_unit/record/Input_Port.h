// One local media receive port: owns the receive handler of its transport
// (UDP or TCP) and offers the port manager and the stream hub a locked
// interface to start and end reception, bind a stream transfer, connect
// actively and send back towards the camera.
// Ownership: the handler is the port's for its whole life.
// Thread notes: every call into the active handler runs under mutex_; the
// allocation state has its own lock (taken after mutex_), the allocation time none.
#pragma once

#include "GeConfig.h"
#include "MediaTypes.h"

#include <ace/Reactor.h>
#include <netinet/in.h>

#include <ctime>
#include <memory>
#include <mutex>

class CRecv_Data_Base;
class CRecv_Tcp_Data;
class CRecv_Udp_Data;
class CLive_Media_Queue;
class CStream_Transfer;

class CInput_Port {
public:
    CInput_Port();
    virtual ~CInput_Port();
    CInput_Port(const CInput_Port&) = delete;
    CInput_Port& operator=(const CInput_Port&) = delete;

    int init(unsigned short nPort, ACE_Reactor* pReactor, CLive_Media_Queue* pmedia_queue_, TRANS_PROTOCOL protocol);
    int begin_recv_data(int handle, int protocol, _enRTP_HANDLE_TYPE enRTPHandleType,
                        _enSIGNAL_INTERACT_MODE enSignalInteractMode, bool bIsMultiBroast);
    int end_recv_data();
    int begin_active_connect(int& handle, unsigned short nPort, const _ADDR_INFO& peer);
    int set_stream_transfer(CStream_Transfer* pStreamTransfer, _enNET_HANDLE_TYPE type);
    time_t get_last_recv_time();
    uint32_t get_cur_stream_rate();
    int send_audio_stream(const char* buf, int len);
    int set_multi_addr(unsigned int multiAddr, unsigned int localAddr);
    int set_peer_addr(const sockaddr_in& addr);
    int set_alloc_state(bool allocated);
    bool get_alloc_state();
    int set_alloc_time(long allocTime);
    // True when the port was handed out more than 60 s ago and no transfer took it.
    bool judge_timeout();
    unsigned short get_port() const { return port_; }
    bool receiving();
    // The UDP handler (tests and the stream hub's address checks); null for TCP ports.
    CRecv_Udp_Data* udp_handler() const { return p_recv_udp_data_.get(); }
    CRecv_Tcp_Data* tcp_handler() const { return p_recv_tcp_data_.get(); }

private:
    CRecv_Data_Base* p_recv_data_base_;  // guarded by mutex_
    unsigned short port_;
    std::unique_ptr<CRecv_Tcp_Data> p_recv_tcp_data_;
    std::unique_ptr<CRecv_Udp_Data> p_recv_udp_data_;
    std::mutex mutex_;
    std::mutex alloc_state_mutex_;
    volatile time_t alloc_time_;
    bool is_alloc_to_transfer;  // guarded by alloc_state_mutex_
};
