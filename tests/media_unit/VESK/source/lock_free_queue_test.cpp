// The lock-free ring: bounds, item rules, shared memory, many threads.
#include "LockFreeQueue.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

namespace {

TEST(LockFreeQueue, FullEmptyAndItemRules) {
    lf_queue q = nullptr;
    ASSERT_EQ(-2, lf_queue_init(nullptr, 0, 8, 4));
    ASSERT_EQ(-2, lf_queue_init(&q, 0, 8, 0));
    ASSERT_EQ(0, lf_queue_init(&q, 0, 8, 4));
    int64_t v = 0;
    EXPECT_EQ(-2, lf_queue_push(q, &v));
    EXPECT_EQ(-1, lf_queue_pop(q, &v));
    for (int64_t i = 1; i <= 4; ++i) EXPECT_EQ(0, lf_queue_push(q, &i));
    EXPECT_TRUE(lf_queue_full(q));
    int64_t five = 5;
    EXPECT_EQ(-1, lf_queue_push(q, &five));
    EXPECT_EQ(4, lf_queue_len(q));
    ASSERT_EQ(0, lf_queue_pop(q, &v));
    EXPECT_EQ(1, v);
    EXPECT_EQ(0, lf_queue_push(q, &five));
    for (int64_t want : {2, 3, 4, 5}) {
        ASSERT_EQ(0, lf_queue_pop(q, &v));
        EXPECT_EQ(want, v);
    }
    EXPECT_TRUE(lf_queue_empty(q));
    EXPECT_EQ(-2, lf_queue_len(nullptr));
    EXPECT_EQ(0, lf_queue_destroy(q, 0));
}

TEST(LockFreeQueue, TwoQueuesOnOneKeyShareItemsAndTheSecondKeepsTheHeader) {
    const int key = 0x4D550000 + (::getpid() & 0xFFFF);
    lf_queue a = nullptr;
    lf_queue b = nullptr;
    ASSERT_EQ(0, lf_queue_init(&a, key, 8, 8));
    int64_t v = 42;
    ASSERT_EQ(0, lf_queue_push(a, &v));
    ASSERT_EQ(0, lf_queue_init(&b, key, 8, 8));
    EXPECT_EQ(1, lf_queue_len(b));
    int64_t out = 0;
    ASSERT_EQ(0, lf_queue_pop(b, &out));
    EXPECT_EQ(42, out);
    EXPECT_EQ(0, lf_queue_destroy(a, key));
    EXPECT_EQ(0, lf_queue_destroy(b, key));
    const int id = shmget(key, 0, 0);
    if (id != -1) shmctl(id, IPC_RMID, nullptr);
}

TEST(LockFreeQueue, ManyProducersAndConsumersLoseAndDuplicateNothing) {
    CLockFreeQueue q;
    ASSERT_EQ(0, q.init(64));
    const int kPerProducer = 20000;
    std::vector<std::thread> threads;
    std::atomic<int> taken{0};
    std::vector<std::vector<uintptr_t>> seen(4);
    for (int p = 0; p < 4; ++p) {
        threads.emplace_back([&, p] {
            for (int i = 1; i <= kPerProducer; ++i) {
                char* item = reinterpret_cast<char*>(static_cast<uintptr_t>(p * kPerProducer + i));
                while (q.enqueue_tail(item) != 0) std::this_thread::yield();
            }
        });
    }
    for (int c = 0; c < 4; ++c) {
        threads.emplace_back([&, c] {
            while (taken.load() < 4 * kPerProducer) {
                char* item = nullptr;
                if (q.dequeue_head(item) == 0) {
                    seen[c].push_back(reinterpret_cast<uintptr_t>(item));
                    ++taken;
                } else {
                    std::this_thread::yield();
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    std::set<uintptr_t> all;
    for (const auto& s : seen) all.insert(s.begin(), s.end());
    EXPECT_EQ(static_cast<size_t>(4 * kPerProducer), all.size());
    EXPECT_EQ(0u, q.queue_len());
}

}  // namespace
