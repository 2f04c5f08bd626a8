// Signalling connection handlers: the common base (connection index,
// connection time, the write path) and the handler of connections the unit
// opens itself (receive framing, close and reconnect event).
//
// Ownership: send_msg takes the block over and releases it in every case.
// A received message goes to the signal queue as one block of
// PacketLength + 21 bytes: local prefix, header in host order, body, a zero.
// Thread notes: handle_input/handle_close/reconnect run in the signalling
// reactor's thread; send_msg in the send-queue threads under the handler-table
// lock; connect_time_ is guarded by its own mutex.
#pragma once

#include <ace/Message_Queue.h>
#include <ace/Reactor.h>
#include <ace/SOCK_Stream.h>
#include <ace/Svc_Handler.h>
#include <ace/Synch_Traits.h>
#include <ace/Time_Value.h>

#include <cstdint>
#include <mutex>

typedef ACE_Message_Queue<ACE_MT_SYNCH> MU_MSG_QUEUE;

// Reconnect event (20 bytes), posted on the event queue when a link closes.
#pragma pack(push, 1)
struct ZORV_EVENT_HEADER {
    uint16_t Event;
};
struct _RECONNECT_EVENT_MSG {
    ZORV_EVENT_HEADER Hdr;
    uint16_t Dummy;
    void* Object;
    int64_t DisconnectTime;
    void InitMsg(void* object);
};
typedef _RECONNECT_EVENT_MSG RECONNECT_EVENT_MSG;
#pragma pack(pop)
static_assert(sizeof(_RECONNECT_EVENT_MSG) == 20, "reconnect event is 20 bytes");

enum MONITOR_EVENT_TYPE { MONITOR_EVENT_RECONNECT = 0 };

class CSvc_Handler_Base : public ACE_Svc_Handler<ACE_SOCK_Stream, ACE_MT_SYNCH> {
public:
    CSvc_Handler_Base();
    explicit CSvc_Handler_Base(ACE_Reactor* reactor);
    ~CSvc_Handler_Base() override;

    // Sets the index once; a second call logs and keeps the first.
    void object_index(int index);
    int object_index() const { return object_index_; }
    static bool is_keep_alive(uint16_t type);
    // Writes one queued message (read position at the header) unless it was
    // queued before the current connection began or the socket is closed.
    // Always 0; the block is released.
    virtual int send_msg(ACE_Message_Block* mb, ACE_Time_Value& time);

    ACE_Time_Value connect_time();
    void connect_time(const ACE_Time_Value& t);

protected:
    // Reads one framed message into a new block for `queue`: 0 (also when the
    // block cannot be allocated or the queue refuses), -1 when the connection
    // must close (short read, bad header, oversized length, short body).
    int recv_message(MU_MSG_QUEUE* queue);

    int object_index_;

private:
    std::mutex connect_time_mutex_;
    ACE_Time_Value connect_time_;
};

// Handler of a connection the unit opens itself (server links).
class CGE_Client_Handler : public CSvc_Handler_Base {
public:
    CGE_Client_Handler();
    CGE_Client_Handler(ACE_Reactor* reactor, MU_MSG_QUEUE* signalQueue, MU_MSG_QUEUE* eventQueue, void* owner);
    ~CGE_Client_Handler() override;

    int open(void* arg) override;
    int handle_input(ACE_HANDLE handle) override;
    int handle_output(ACE_HANDLE handle) override;
    int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;
    int svc() override;

    // Closes the connection and posts a reconnect event: 0, -1 without a block.
    int reconnect();
    // Queues a block the owner read itself; -1 when refused within 10 s (the
    // caller keeps the block).
    int enqueue_signal(ACE_Message_Block* mb);

protected:
    void* p_owner_;
    MU_MSG_QUEUE* p_signal_queue_;
    MU_MSG_QUEUE* p_event_queue_;
};
