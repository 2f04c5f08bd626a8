// The media queue between the receive handlers and a media send thread: a
// lock-free ring of message-block pointers. enqueue_tail appends a block and
// every block linked behind it through next(), one by one (their next links
// are cleared); blocks linked through cont() travel with their head.
// Ownership: a queued block belongs to the queue until dequeued.
// Thread notes: any producers, one consumer (its send thread); never waits.
#pragma once

#include "LockFreeQueue.h"

#include <ace/Message_Block.h>
#include <ace/Time_Value.h>

class CLive_Media_Queue {
public:
    CLive_Media_Queue() = default;
    CLive_Media_Queue(const CLive_Media_Queue&) = delete;
    CLive_Media_Queue& operator=(const CLive_Media_Queue&) = delete;

    // 0, or -1 when the ring cannot be made.
    int init(unsigned capacity);
    // 0; -1 for a null block or when a block is refused (full). The refused
    // block and those behind it stay the caller's.
    int enqueue_tail(ACE_Message_Block* mb, ACE_Time_Value* timeout = nullptr);
    // As enqueue_tail; on -1 `rest` points at the first refused block (it and
    // those behind it are the caller's), on 0 it is null.
    int enqueue_chain(ACE_Message_Block*& rest);
    // 0 and the oldest block; -1 when empty.
    int dequeue_head(ACE_Message_Block*& mb, ACE_Time_Value* timeout = nullptr);
    size_t message_count() { return m_queue.queue_len(); }
    int close() { return 0; }

private:
    CLockFreeQueue m_queue;
};
