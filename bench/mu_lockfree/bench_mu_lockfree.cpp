// The media unit's lock-free ring against Boost.Lockfree's bounded queue, and
// its memory pool against malloc/free, at 1 and 8 threads, in the same
// program. Each pair reports items (or alloc+free pairs) per second and the
// "x_reference" ratio: the project's time over the reference's time.
#include <benchmark/benchmark.h>
#include <boost/lockfree/queue.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <vector>

#include "LockFreeQueue.h"
#include "MemPool.h"

namespace {

const int kOpsPerThread = 200000;

template <typename F>
double RunThreads(int threads, F work) {
    std::vector<std::thread> pool;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; ++t) pool.emplace_back([&, t] { work(t); });
    for (auto& th : pool) th.join();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// Half the threads push, half pop (one thread: push then pop in turn).
void BM_LockFreeQueue(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    double projectNs = 0;
    double referenceNs = 0;
    for (auto _ : state) {
        lf_queue q = nullptr;
        lf_queue_init(&q, 0, 8, 4096);
        projectNs += RunThreads(threads, [&](int t) {
            for (int i = 1; i <= kOpsPerThread; ++i) {
                int64_t v = i;
                if (threads == 1 || t % 2 == 0) {
                    while (lf_queue_push(q, &v) != 0) std::this_thread::yield();
                }
                if (threads == 1 || t % 2 == 1) {
                    while (lf_queue_pop(q, &v) != 0) std::this_thread::yield();
                }
            }
        });
        lf_queue_destroy(q, 0);
        boost::lockfree::queue<int64_t, boost::lockfree::capacity<4096>> ref;
        referenceNs += RunThreads(threads, [&](int t) {
            for (int i = 1; i <= kOpsPerThread; ++i) {
                int64_t v = i;
                if (threads == 1 || t % 2 == 0) {
                    while (!ref.bounded_push(v)) std::this_thread::yield();
                }
                if (threads == 1 || t % 2 == 1) {
                    while (!ref.pop(v)) std::this_thread::yield();
                }
            }
        });
    }
    const double items = static_cast<double>(kOpsPerThread) * threads * static_cast<double>(state.iterations());
    state.counters["items_per_s"] = items / (projectNs / 1e9);
    state.counters["ref_items_per_s"] = items / (referenceNs / 1e9);
    state.counters["x_reference"] = projectNs / referenceNs;
}
BENCHMARK(BM_LockFreeQueue)->Arg(1)->Arg(8)->Iterations(3)->UseRealTime();

// Each thread allocates 16 blocks of 64..1024 bytes and frees them, over and over.
void BM_MemPool(benchmark::State& state) {
    const int threads = static_cast<int>(state.range(0));
    mem_pool_init();
    const int sid = mem_pool_create(64 * 1048576, 1024);
    double projectNs = 0;
    double referenceNs = 0;
    for (auto _ : state) {
        projectNs += RunThreads(threads, [&](int) {
            void* held[16];
            for (int i = 0; i < kOpsPerThread / 16; ++i) {
                for (int k = 0; k < 16; ++k) held[k] = __mem_pool_alloc(sid, 64 + 60 * k);
                for (int k = 0; k < 16; ++k) __mem_pool_free(sid, held[k]);
            }
        });
        referenceNs += RunThreads(threads, [&](int) {
            void* held[16];
            for (int i = 0; i < kOpsPerThread / 16; ++i) {
                for (int k = 0; k < 16; ++k) held[k] = std::malloc(64 + 60 * k);
                benchmark::DoNotOptimize(held[0]);
                for (int k = 0; k < 16; ++k) std::free(held[k]);
            }
        });
    }
    mem_pool_destroy();
    const double pairs =
        static_cast<double>(kOpsPerThread / 16 * 16) * threads * static_cast<double>(state.iterations());
    state.counters["pairs_per_s"] = pairs / (projectNs / 1e9);
    state.counters["ref_pairs_per_s"] = pairs / (referenceNs / 1e9);
    state.counters["x_reference"] = projectNs / referenceNs;
}
BENCHMARK(BM_MemPool)->Arg(1)->Arg(8)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
