// The signalling task: the receive queue of every signalling connection, the
// monitor queue of reconnect events, the signalling reactor (acceptor and all
// links), the timer reactor (heartbeat check and keep-alive every 10 s, memory
// trim), and its threads by fixed index: 0 signalling reactor, 1 timers,
// 2 monitor (server log-on), 3 signalling send loop, 4 alarm send loop,
// 21.. message threads. Indexes 5 to 20 belong to the recording, storage and
// stream subsystems and are started by them once they are built.
// Thread notes: each reactor is run by exactly one thread; queues are the
// thread-safe ACE queues.
#pragma once

#include "SvcHandlerBase.h"

#include <ace/Reactor.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

class CThread_Stat_Reporter;

#pragma pack(push, 1)
struct StoreTaskArgStruct {
    int32_t ThreadNum;
    bool BlockRestartSwitch;
};
#pragma pack(pop)

enum THREAD_ID {
    RECV_SIGNAL_THREAD = 0,
    TIMER_THREAD = 1,
    MONITORING_THREAD = 2,
    SEND_SIGNAL_THREAD = 3,
    SEND_ALARM_THREAD = 4,
    MAX_TTHREAD = 21
};

class CStore_Task {
public:
    CStore_Task();
    ~CStore_Task();

    // Builds the reactors, timers and listener and starts the threads: 0, or -1/1.
    int open(void* arg);
    void stop();
    void release();
    MU_MSG_QUEUE* msg_queue() { return &recv_queue_; }
    MU_MSG_QUEUE* event_queue() { return &monitor_queue_; }
    ACE_Reactor* signal_reactor() { return p_signal_reactor_; }
    // Dispatches one received block (prefix, host-order header, body, zero): always 0.
    int handle_message(ACE_Message_Block* mb, CThread_Stat_Reporter* reporter);
    // The 10-second heartbeat step: counts time-outs and sends keep-alives.
    void check_heartbeat_keep_alive();
    // The port the listener is bound to.
    unsigned short listen_port() const;
    // Watchdog reporters of the running message threads, by kernel thread id:
    // long handlers refresh their thread's report through update_zorv_report.
    void insert_zorv_report(CThread_Stat_Reporter* reporter);
    void delete_zorv_report();
    void update_zorv_report();
    size_t zorv_report_count();

private:
    void run_thread(int index);
    void recv_signal_loop();
    void timer_loop();
    void monitor_loop();
    void message_loop();
    int open_listener();

    MU_MSG_QUEUE recv_queue_;
    MU_MSG_QUEUE monitor_queue_;
    std::atomic<bool> brunning_;
    ACE_Reactor* p_signal_reactor_;
    ACE_Reactor* p_timer_reactor_;
    int msg_threads_;
    std::atomic<int> live_threads_;
    std::mutex map_mutex_;
    std::map<int32_t, CThread_Stat_Reporter*> zorv_report_map;
};
