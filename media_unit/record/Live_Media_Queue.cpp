#include "Live_Media_Queue.h"

#include "KepLogLine.h"

int CLive_Media_Queue::init(unsigned capacity) { return m_queue.init(static_cast<int>(capacity)) == 0 ? 0 : -1; }

int CLive_Media_Queue::enqueue_tail(ACE_Message_Block* mb, ACE_Time_Value* /*timeout*/) {
    ACE_Message_Block* rest = mb;
    return enqueue_chain(rest);
}

int CLive_Media_Queue::enqueue_chain(ACE_Message_Block*& rest) {
    if (rest == nullptr) return -1;
    ACE_Message_Block*& cur = rest;
    while (cur != nullptr) {
        ACE_Message_Block* next = cur->next();
        // Unlinked before it is visible to the consumer.
        cur->next(nullptr);
        if (m_queue.enqueue_tail(reinterpret_cast<char*>(cur)) != 0) {
            // What is left (this block and those behind it) stays linked for the caller.
            cur->next(next);
            return -1;
        }
        cur = next;
    }
    return 0;
}

int CLive_Media_Queue::dequeue_head(ACE_Message_Block*& mb, ACE_Time_Value* /*timeout*/) {
    char* item = nullptr;
    if (m_queue.dequeue_head(item) != 0) return -1;
    mb = reinterpret_cast<ACE_Message_Block*>(item);
    return 0;
}
