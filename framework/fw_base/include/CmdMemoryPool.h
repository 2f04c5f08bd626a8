// Recycled memory for command objects (BP::CCmd allocates through it).
//
// Commands are made by one thread and deleted by another (the dispatcher's
// caller makes them, the service thread deletes them), so each thread keeps a
// small cache of free blocks and whole batches move between threads through
// one shared depot: one lock per batch instead of a heap call per command.
// Only blocks of the command's size are kept; others pass straight to the heap, and so does everything
// while the address sanitizer is on (it must see every use after free).
//
// Threads: every call may run in any thread. The depot is guarded by its
// mutex; each thread's cache is its own.
#pragma once

#include <cstddef>

namespace BP {

class CCmdMemoryPool {
public:
    // Blocks moved between a thread's cache and the depot at once.
    static constexpr unsigned BATCH = 32;
    // Free blocks the depot keeps at most; more go back to the heap.
    static constexpr unsigned DEPOT_MAX_BLOCKS = 4096;

    // A block of `size` bytes; throws std::bad_alloc like operator new.
    static void* Allocate(std::size_t size);
    // A block of `size` bytes or null when memory is short.
    static void* AllocateNoThrow(std::size_t size) noexcept;
    // Gives back a block that Allocate gave for the same size; null is ignored.
    static void Release(void* block, std::size_t size) noexcept;

    // Whether blocks are recycled (false under the address sanitizer).
    static bool Enabled();
    // Free blocks held by the depot (for tests).
    static unsigned DepotBlocks();
};

}  // namespace BP
