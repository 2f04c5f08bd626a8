// The two process-wide send queues of signalling: ordinary messages and the
// handler table (one entry per signalling connection, addressed by socket
// index), and a second queue for alarms and traces that uses the same table.
//
// Ownership: every queueing call takes the block over (released when refused).
// Results: queueing 0 or -1; add_handler the new socket index or -1.
// Thread notes: any thread may queue; one send thread empties each queue;
// the handler-table mutex is held during each socket write.
#pragma once

#include "SvcHandlerBase.h"

#include <ace/INET_Addr.h>
#include <ace/Message_Queue.h>

#include <mutex>
#include <vector>

const size_t MU_SEND_QUEUE_MARK = 5242880;

class CSend_Signal_Queue {
public:
    static CSend_Signal_Queue* instance();

    int init();
    int stop();
    int send_msg(int socketIndex, ACE_Message_Block* mb);
    int send_prior_msg(int socketIndex, ACE_Message_Block* mb);
    int add_handler(CSvc_Handler_Base* handler);
    int getHandlerSize();
    ACE_INET_Addr peer_addr(unsigned int nSocketIndex);
    // Hands the block to the handler at socketIndex, which takes it over.
    void handlerSendMsg(int socketIndex, ACE_Message_Block* mb, ACE_Time_Value time);
    // The send loop (task thread 3): 0 when the queue was stopped, -1 on a lock failure.
    int send_signal_thread();
    static bool IsThreadExit() { return m_bSendSignalThreadExitFlag; }

    // Checks and delivers one dequeued block (used by the loop): true when sent.
    bool deliver(ACE_Message_Block* mb);
    size_t queued_count() { return send_signal_queue_.message_count(); }
    // Takes the block at the head (waits until `deadline`, or without limit for null): 0 or -1.
    int take(ACE_Message_Block*& mb, ACE_Time_Value* deadline) {
        return send_signal_queue_.dequeue_head(mb, deadline) == -1 ? -1 : 0;
    }

private:
    CSend_Signal_Queue();
    int enqueue(ACE_Message_Block* mb, bool head);

    volatile bool brunning_;
    std::vector<CSvc_Handler_Base*> handler_vector_;
    ACE_Message_Queue<ACE_MT_SYNCH> send_signal_queue_;
    std::mutex m_ThreadHandlerMutex;
    static bool m_bSendSignalThreadExitFlag;
};

class CSend_Alarm_Queue {
public:
    static CSend_Alarm_Queue* instance();

    int init();
    int stop();
    int send_alarm_msg(int socketIndex, ACE_Message_Block* mb);
    int send_prior_alarm_msg(int socketIndex, ACE_Message_Block* mb);
    int send_alarm_thread();
    bool IsThreadExit() const { return m_bSendAlarmThreadExitFlag; }

private:
    CSend_Alarm_Queue();
    int enqueue(ACE_Message_Block* mb, bool head);

    volatile bool brunning_;
    ACE_Message_Queue<ACE_MT_SYNCH> send_alarm_queue_;
    static bool m_bSendAlarmThreadExitFlag;
};
