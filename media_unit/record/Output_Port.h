// One local media send port: RTP datagrams to a client's address over UDP,
// or RTP interleaved in one TCP connection (with a one-block backlog for a
// write that would block). It is an event handler of one send reactor: the
// reactor delivers what the client sends back on the socket (RTCP marks the
// port as heard, RTP on an audio port is talk-back audio for the camera) and
// runs the 30-second check that decides whether the client went silent.
// Ownership: the socket is the port's from start_working to stop/reset; the
// backlog blocks are the port's; the stream transfer is borrowed.
// Thread notes: callbacks on the reactor thread; sends from stream threads.
// resouce_mutex_ guards the socket, backlog and client address; mutex_ the
// run status, the time-out judgement and TCP receive (mutex_ before resouce_mutex_).
// Send results: 0 sent or queued; 1 not sent (would block, tail pending, null
// data); -2 refused after an RTCP time-out; KEP_NET_SEND_ERROR broken connection.
#pragma once

#include "GeConfig.h"
#include "MediaFraming.h"
#include "MediaTypes.h"
#include "Static_PreAssign_Buffer.h"

#include <ace/Event_Handler.h>
#include <ace/INET_Addr.h>
#include <ace/Message_Block.h>
#include <ace/Message_Queue.h>
#include <ace/Time_Value.h>
#include <netinet/in.h>
#include <sys/uio.h>

#include <atomic>
#include <list>
#include <memory>
#include <mutex>

class CStream_Transfer;

const int KEP_NET_SEND_ERROR = 109100021;

enum RUNSTATUS { OUTPUT_PORT_INIT = 0, OUTPUT_PORT_SET = 1, OUTPUT_PORT_RUN = 2 };

class COutput_Port : public ACE_Event_Handler {
public:
    COutput_Port();
    ~COutput_Port() override;
    COutput_Port(const COutput_Port&) = delete;
    COutput_Port& operator=(const COutput_Port&) = delete;

    int init(ACE_Message_Queue<ACE_MT_SYNCH>* queue, ACE_Reactor* pReactor, uint16_t uPort);
    uint16_t port() const { return port_; }
    void setHandleType(NET_HANDLE_TYPE type) { m_enHandleType = type; }
    NET_HANDLE_TYPE handleType() const { return m_enHandleType; }
    void set_stream_transfer(CStream_Transfer* transfer) { pstream_transfer_ = transfer; }
    void set_addr(const ACE_INET_Addr& peerAddr, const ACE_INET_Addr& localAddr);
    void set_cu_addr(const sockaddr_in& paraAddr);
    sockaddr_in cu_addr();

    int start_working(char protocol, ACE_HANDLE handle, _enRTP_HANDLE_TYPE enRTPHandleType, bool chechOutputTimeout);
    int active_connect();
    int notice_run();
    int notice_register_success() { return notice_run(); }
    RUNSTATUS run_status() const { return run_status_; }
    int send_data(ACE_Message_Block* mb, const sockaddr_in& addr);
    int send_data(const iovec* pIovec, unsigned vecSize, unsigned total);
    int send_n(const char* pData, unsigned unDataSize, const ACE_Time_Value* timeout, const ACE_INET_Addr* remoteAddr);
    bool IsRecvTimeout() const { return recv_timeout && m_bRecvRtcp; }
    bool recvRtcp() const { return m_bRecvRtcp; }
    size_t backlogBytes();
    void stop_working();
    int reset();
    int close();
    // The time-out judgement of the periodic check at `now` (seconds).
    bool judge_timeout(time_t now);
    time_t last_heartbeat_time() const { return last_heartbeat_time_; }
    unsigned long talkbackCount() const { return m_talkback; }

    // ---- ACE_Event_Handler ----
    ACE_HANDLE get_handle() const override { return handle_; }
    int handle_input(ACE_HANDLE handle) override;
    int handle_timeout(const ACE_Time_Value& now, const void* arg) override;
    int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

    // Test hooks for the judgement: the times it compares.
    void set_times_for_test(time_t startWorking, time_t lastHeartbeat, time_t autoStop, bool useAuto);

private:
    int init_udp_socket(_enRTP_HANDLE_TYPE type);
    int init_tcp_socket();
    int sendLeastData();
    int handle_udp_client();
    int handle_tcp_client();
    int handleRecvedData(const char* data, unsigned size);

    uint16_t port_;
    ACE_HANDLE handle_;  // guarded by resouce_mutex_ for writes
    volatile time_t last_heartbeat_time_;
    char protocol_;
    CStream_Transfer* pstream_transfer_;
    sockaddr_in cu_addr_;  // guarded by resouce_mutex_
    volatile RUNSTATUS run_status_;
    time_t start_working_time_;
    std::mutex mutex_;
    std::mutex resouce_mutex_;
    std::list<ACE_Message_Block*> m_SendList;  // guarded by resouce_mutex_
    std::unique_ptr<Static_PreAssign_Buffer> m_pRecvBuffer;
    unsigned long m_ulBufFullTime;
    TcpFrame m_frame;
    std::atomic<bool> recv_timeout;
    long timer_id_;
    NET_HANDLE_TYPE m_enHandleType;
    std::atomic<bool> m_bRecvRtcp;
    bool m_bUseAutoTimeout;
    time_t m_auto_stop_time;
    ACE_INET_Addr m_peerAddr;
    ACE_INET_Addr m_localAddr;
    uint32_t m_logCount;
    bool m_registered;
    unsigned long m_talkback;
};
