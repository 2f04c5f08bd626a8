#include "LockFreeQueue.h"

#include <sched.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct queue_head {
    int32_t unit_size;
    int32_t max_unit_num;
    int64_t h;
    int64_t t;
    int64_t len;
};
static_assert(sizeof(queue_head) == 32, "queue head is 32 bytes");

int64_t* Slots(queue_head* q) { return reinterpret_cast<int64_t*>(reinterpret_cast<char*>(q) + sizeof(queue_head)); }

// Claims an index (h or t) by swapping it to -1; yields while the other side of the same kind holds it.
int64_t Claim(int64_t* index) {
    for (;;) {
        int64_t v = __atomic_load_n(index, __ATOMIC_ACQUIRE);
        if (v != -1 && __atomic_compare_exchange_n(index, &v, -1, false, __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) return v;
        sched_yield();
    }
}

void Release(int64_t* index, int64_t value) { __atomic_store_n(index, value < 0 ? 0 : value, __ATOMIC_RELEASE); }

}  // namespace

extern "C" {

void* get_shm(int key, size_t size, int flags) {
    const int id = shmget(static_cast<key_t>(key), size, flags);
    if (id == -1) return nullptr;
    void* p = shmat(id, nullptr, 0);
    return p == reinterpret_cast<void*>(-1) ? nullptr : p;
}

int lf_queue_init(lf_queue* queue, int key, int unitSize, int maxUnitNum) {
    if (queue == nullptr || unitSize < 1 || maxUnitNum < 1) return -2;
    // Room for 8-byte slots whatever unit size is given.
    const size_t slot = unitSize < 8 ? 8 : static_cast<size_t>(unitSize);
    const size_t size = slot * static_cast<size_t>(maxUnitNum) + sizeof(queue_head);
    bool made = false;
    void* region = nullptr;
    if (key != 0) {
        region = get_shm(key, size, 0660);
        if (region == nullptr) {
            region = get_shm(key, size, IPC_CREAT | 0660);
            made = region != nullptr;
        }
    } else {
        region = std::calloc(1, size);
        made = region != nullptr;
    }
    if (region == nullptr) return -1;
    if (made) {
        queue_head* q = static_cast<queue_head*>(region);
        q->unit_size = unitSize;
        q->max_unit_num = maxUnitNum;
    }
    *queue = region;
    return 0;
}

int lf_queue_push(lf_queue queue, void* item) {
    if (queue == nullptr || item == nullptr) return -2;
    int64_t value;
    std::memcpy(&value, item, sizeof(value));
    if (value == 0) return -2;
    queue_head* q = static_cast<queue_head*>(queue);
    const int64_t h = Claim(&q->h);
    int64_t* slot = &Slots(q)[h % q->max_unit_num];
    if (__atomic_load_n(slot, __ATOMIC_ACQUIRE) != 0) {
        Release(&q->h, h);
        return -1;
    }
    __atomic_store_n(slot, value, __ATOMIC_RELEASE);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Release(&q->h, h + 1);
    __atomic_add_fetch(&q->len, 1, __ATOMIC_ACQ_REL);
    return 0;
}

int lf_queue_pop(lf_queue queue, void* item) {
    if (queue == nullptr || item == nullptr) return -2;
    queue_head* q = static_cast<queue_head*>(queue);
    const int64_t t = Claim(&q->t);
    int64_t* slot = &Slots(q)[t % q->max_unit_num];
    const int64_t value = __atomic_load_n(slot, __ATOMIC_ACQUIRE);
    if (value == 0) {
        Release(&q->t, t);
        return -1;
    }
    __atomic_store_n(slot, 0, __ATOMIC_RELEASE);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    Release(&q->t, t + 1);
    __atomic_sub_fetch(&q->len, 1, __ATOMIC_ACQ_REL);
    std::memcpy(item, &value, sizeof(value));
    return 0;
}

long lf_queue_len(lf_queue queue) {
    if (queue == nullptr) return -2;
    return static_cast<long>(__atomic_load_n(&static_cast<queue_head*>(queue)->len, __ATOMIC_ACQUIRE));
}

bool lf_queue_empty(lf_queue queue) { return queue != nullptr && lf_queue_len(queue) == 0; }

bool lf_queue_full(lf_queue queue) {
    return queue != nullptr && lf_queue_len(queue) == static_cast<queue_head*>(queue)->max_unit_num;
}

int lf_queue_destroy(lf_queue queue, int key) {
    if (queue == nullptr) return 0;
    if (key != 0) return shmdt(queue) == 0 ? 0 : -1;
    std::free(queue);
    return 0;
}
}

CLockFreeQueue::~CLockFreeQueue() {
    if (m_bInitFlag) lf_queue_destroy(m_ptrQueueHead, 0);
}

int CLockFreeQueue::init(int slots) {
    if (m_bInitFlag) {
        std::printf("CLockFreeQueue has already been initialized\n");
        return 0;
    }
    if (lf_queue_init(&m_ptrQueueHead, 0, 8, slots) != 0) {
        std::printf("CLockFreeQueue, lf_queue_init failed\n");
        return -1;
    }
    m_bInitFlag = true;
    return 0;
}

int CLockFreeQueue::enqueue_tail(char* item) {
    if (item == nullptr) return 1;
    const int rc = lf_queue_push(m_ptrQueueHead, &item);
    if (rc != 0) {
        std::printf("enqueue_tail failed, ret = %d\n", rc);
        return 1;
    }
    return 0;
}

int CLockFreeQueue::dequeue_head(char*& item) {
    const int rc = lf_queue_pop(m_ptrQueueHead, &item);
    if (rc == 0) return 0;
    if (rc != -1) std::printf("dequeue_head failed, ret = %d\n", rc);
    return 1;
}

size_t CLockFreeQueue::queue_len() { return static_cast<size_t>(lf_queue_len(m_ptrQueueHead)); }
