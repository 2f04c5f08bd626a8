// MediaMemPool: fixed 2048-byte ACE message blocks carved from preallocated
// slabs in up to five levels (level L holds base << L blocks); the pool moves
// up a level when more than 90 % of the current level is in use and down when
// less than 30 % is, and frees a level above 0 once it is no longer current
// and its last block has come back. The gateway library has one instance,
// g_mediaPool (MemHandler.cpp), initialised on first use.
//
// Threads: any thread may take and give back blocks. One mutex (m_spinLock)
// guards the level decisions, the free stacks and the in-use counts, so a
// level is never freed while a taker is about to pop from it.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include <ace/Message_Block.h>

class MediaMemPool {
public:
    static const uint32_t MAX_LEVEL = 5;
    static const uint32_t BLOCK_SIZE = 2048;
    static const uint32_t LEVEL0_BLOCKS = 32768;

    // level0Blocks: blocks of level 0 (the gateway uses LEVEL0_BLOCKS; tests
    // use small pools).
    explicit MediaMemPool(uint32_t level0Blocks = LEVEL0_BLOCKS);
    ~MediaMemPool();

    // Builds level 0; true when ready (also when already initialised).
    bool Init();
    // Frees every level; blocks still held become invalid.
    void UnInit();
    // One free block of the current level (initialising the pool on first
    // use), its pointers as the last holder left them; null when none is free.
    ACE_Message_Block* Alloc(const char* file, int line);
    // Gives back the block and every block chained behind it; 1 for null, else 0.
    int Free(ACE_Message_Block* mb, const char* file, int line);
    // Cuts the block's continuation and gives back the block alone; 1 for null, else 0.
    int free_1mb(ACE_Message_Block* mb, const char* file, int line);
    // True when the current level has no free block.
    bool Isfull();
    // No reference counting: 1 for null, else 0.
    int AddRef(ACE_Message_Block* mb);
    // Blocks of all five levels together.
    uint32_t GetRTPBufferCount() const;
    // Writes the pool's state to the run log.
    void ShowDebugInfo();

    uint32_t GetPacketSize(uint32_t level) const { return m_level0Blocks << level; }
    uint32_t GetLevel();
    uint32_t GetUsedCount();

private:
    MediaMemPool(const MediaMemPool&) = delete;
    MediaMemPool& operator=(const MediaMemPool&) = delete;

    // All below run with m_spinLock held.
    bool InitLocked();
    bool CreateMem(uint32_t level);
    void DestroyMem(uint32_t level);
    void TryIncLevel();
    void TryDecLevel();
    bool HighWaterLevel(uint32_t level) const;
    bool LowWaterLevel(uint32_t level) const;
    bool EmptyWaterLevel(uint32_t level) const;
    void GiveBack(ACE_Message_Block* mb);

    const uint32_t m_level0Blocks;
    char* m_memory[MAX_LEVEL];                                 // slab of each level
    ACE_Message_Block* m_mbArray[MAX_LEVEL];                   // blocks of each level
    std::vector<ACE_Message_Block*> m_memoryStack[MAX_LEVEL];  // free blocks of each level
    uint32_t m_memStackSize[MAX_LEVEL];                        // blocks of each level in use
    uint32_t m_usedPacketSize;                                 // blocks of all levels in use
    uint32_t m_level;                                          // current level
    bool m_timeToDecLevel;
    bool m_inited;
    std::mutex m_spinLock;
};
