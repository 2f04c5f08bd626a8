#include "CmdMemoryPool.h"

#include "Cmd.h"

#include <atomic>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KEP_CMD_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KEP_CMD_POOL_OFF 1
#endif
#endif

namespace BP {

namespace {

// Free blocks shared by all threads, in whole batches.
struct Depot {
    std::mutex mutex;
    std::vector<void*> blocks;  // guarded by mutex
    // blocks.size(), readable without the lock: an empty depot is passed by
    // without locking it.
    std::atomic<size_t> available{0};
};

Depot& TheDepot() {
    // Never destroyed: commands are deleted from static destructors too.
    static Depot* depot = new Depot();
    return *depot;
}

// One thread's free blocks. Plain data so that it stays readable while the
// thread ends; `closed` sends the thread's later calls to the heap.
struct Cache {
    void* blocks[2 * CCmdMemoryPool::BATCH];
    unsigned count;
    bool registered;  // the closer of this thread exists
    bool closed;
};
thread_local Cache t_cache = {{}, 0, false, false};

void FreeBlock(void* block) { ::operator delete(block); }

// Moves the newest BATCH blocks of the cache to the depot (or the heap).
void SpillBatch(Cache& cache) {
    const unsigned from = cache.count - CCmdMemoryPool::BATCH;
    Depot& depot = TheDepot();
    {
        std::lock_guard<std::mutex> guard(depot.mutex);
        if (depot.blocks.size() + CCmdMemoryPool::BATCH <= CCmdMemoryPool::DEPOT_MAX_BLOCKS) {
            depot.blocks.insert(depot.blocks.end(), cache.blocks + from, cache.blocks + cache.count);
            depot.available.store(depot.blocks.size(), std::memory_order_relaxed);
            cache.count = from;
            return;
        }
    }
    for (unsigned i = from; i < cache.count; ++i) {
        FreeBlock(cache.blocks[i]);
    }
    cache.count = from;
}

// Fills an empty cache with up to BATCH blocks from the depot; false when the
// depot is empty.
bool RefillBatch(Cache& cache) {
    Depot& depot = TheDepot();
    if (depot.available.load(std::memory_order_relaxed) == 0) {
        return false;
    }
    std::lock_guard<std::mutex> guard(depot.mutex);
    if (depot.blocks.empty()) {
        return false;
    }
    unsigned n = 0;
    while (n < CCmdMemoryPool::BATCH && !depot.blocks.empty()) {
        cache.blocks[cache.count++] = depot.blocks.back();
        depot.blocks.pop_back();
        ++n;
    }
    depot.available.store(depot.blocks.size(), std::memory_order_relaxed);
    return true;
}

// Gives the cache of an ending thread to the depot.
struct CacheCloser {
    ~CacheCloser() {
        Cache& cache = t_cache;
        while (cache.count >= CCmdMemoryPool::BATCH) {
            SpillBatch(cache);
        }
        for (unsigned i = 0; i < cache.count; ++i) {
            FreeBlock(cache.blocks[i]);
        }
        cache.count = 0;
        cache.closed = true;
    }
};

// Makes the closer of the calling thread once.
void RegisterCloser(Cache& cache) {
    if (!cache.registered) {
        cache.registered = true;
        static thread_local CacheCloser closer;
        (void)closer;
    }
}

bool Pooled(std::size_t size) {
#if defined(KEP_CMD_POOL_OFF)
    (void)size;
    return false;
#else
    return size == sizeof(CCmd);
#endif
}

void* TakeCached() {
    Cache& cache = t_cache;
    if (cache.closed) {
        return nullptr;
    }
    RegisterCloser(cache);
    if (cache.count == 0 && !RefillBatch(cache)) {
        return nullptr;
    }
    return cache.blocks[--cache.count];
}

}  // namespace

void* CCmdMemoryPool::Allocate(std::size_t size) {
    if (Pooled(size)) {
        void* block = TakeCached();
        if (block != nullptr) {
            return block;
        }
    }
    return ::operator new(size);
}

void* CCmdMemoryPool::AllocateNoThrow(std::size_t size) noexcept {
    if (Pooled(size)) {
        void* block = TakeCached();
        if (block != nullptr) {
            return block;
        }
    }
    return ::operator new(size, std::nothrow);
}

void CCmdMemoryPool::Release(void* block, std::size_t size) noexcept {
    if (block == nullptr) {
        return;
    }
    Cache& cache = t_cache;
    if (!Pooled(size) || cache.closed) {
        FreeBlock(block);
        return;
    }
    RegisterCloser(cache);
    cache.blocks[cache.count++] = block;
    if (cache.count == 2 * BATCH) {
        SpillBatch(cache);
    }
}

bool CCmdMemoryPool::Enabled() { return Pooled(sizeof(CCmd)); }

unsigned CCmdMemoryPool::DepotBlocks() {
    Depot& depot = TheDepot();
    std::lock_guard<std::mutex> guard(depot.mutex);
    return static_cast<unsigned>(depot.blocks.size());
}

}  // namespace BP
