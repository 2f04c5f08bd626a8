// A bounded queue of 8-byte items in a fixed ring, on the heap or in System V
// shared memory (0660), in which each side claims its index with one
// compare-and-swap; and CLockFreeQueue, its wrapper for pointer items.
// Items must not be 0 (the empty mark). Diagnostics go to standard output.
// Results: 0 success; -1 full/empty/no memory; -2 bad argument.
// Thread notes: any number of producers and consumers (threads or processes).
#pragma once

#include <cstddef>

typedef void* lf_queue;

extern "C" {
int lf_queue_init(lf_queue* queue, int key, int unitSize, int maxUnitNum);
int lf_queue_push(lf_queue queue, void* item);
int lf_queue_pop(lf_queue queue, void* item);
long lf_queue_len(lf_queue queue);
bool lf_queue_empty(lf_queue queue);
bool lf_queue_full(lf_queue queue);
int lf_queue_destroy(lf_queue queue, int key);
void* get_shm(int key, size_t size, int flags);
}

class __attribute__((visibility("default"))) CLockFreeQueue {
public:
    CLockFreeQueue() : m_ptrQueueHead(nullptr), m_bInitFlag(false) {}
    ~CLockFreeQueue();
    CLockFreeQueue(const CLockFreeQueue&) = delete;
    CLockFreeQueue& operator=(const CLockFreeQueue&) = delete;

    int init(int slots);
    // 0, or 1 (null item, queue full or error).
    int enqueue_tail(char* item);
    // 0 and the item, or 1 (empty or error).
    int dequeue_head(char*& item);
    size_t queue_len();

private:
    lf_queue m_ptrQueueHead;
    bool m_bInitFlag;
};
