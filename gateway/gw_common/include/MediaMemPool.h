// Levelled pool of fixed 2,048-byte ACE message blocks for media. Level L
// (0..4) is one slab of 32,768 x 2^L block buffers with its message blocks on
// a lock-free stack. Takes come from the current level; past 90 % of it in use
// the pool builds the next, twice as large level and moves there; under 30 %
// it moves back down, and a level above 0 that is no longer current is
// destroyed when its last block comes back.
//
// Ownership: the pool owns slabs, blocks and stacks; a holder borrows a block
// and gives it back only through Free or free_1mb, never destroys it.
// Thread: Alloc, Free, free_1mb from any number of threads; Init / UnInit
// while no block is out. Level decisions, building and destroying levels run
// under m_spinLock; the in-use counters are atomic.
#pragma once

#include <pthread.h>

#include <atomic>

#include <boost/lockfree/stack.hpp>

class ACE_Message_Block;

struct Spinlock {
    pthread_mutex_t mutex;
};
void spinlock_init(Spinlock* lock);
void spinlock_lock(Spinlock* lock);
void spinlock_unlock(Spinlock* lock);
void spinlock_destroy(Spinlock* lock);

class MediaMemPool {
public:
    enum { MAX_LEVEL = 5, BLOCK_SIZE = 2048, LEVEL0_BLOCKS = 32768, MB_MARK = 0x2000 };
    typedef boost::lockfree::stack<ACE_Message_Block*> BlockStack;

    // level0Blocks: blocks of level 0 (the gateway uses LEVEL0_BLOCKS; tests use small pools).
    explicit MediaMemPool(unsigned int level0Blocks = LEVEL0_BLOCKS);
    ~MediaMemPool();

    // Creates the stacks and builds level 0; false when either fails.
    bool Init();
    void UnInit();

    // One free block of the current level, or null when it has none (or the
    // pool cannot be initialised). The first take initialises the pool.
    ACE_Message_Block* Alloc(const char* file, int line);
    // Gives back mb and every block chained behind it; 1 for null, else 0.
    int Free(ACE_Message_Block* mb, const char* file, int line);
    // Cuts mb's continuation and gives back mb alone; 1 for null, else 0.
    int free_1mb(ACE_Message_Block* mb, const char* file, int line);
    bool Isfull();
    // No reference counting: 1 for null, else 0.
    int AddRef(ACE_Message_Block* mb);
    unsigned int GetRTPBufferCount() const;
    void ShowDebugInfo();

    // Inspection for tests and diagnostics.
    unsigned int GetLevel() const { return m_level.load(); }
    unsigned int GetUsedCount() const { return m_usedPacketSize.load(); }
    unsigned int GetLevelUsedCount(unsigned int level) const {
        return level < MAX_LEVEL ? m_memStackSize[level].load() : 0;
    }
    bool LevelExists(unsigned int level) const { return level < MAX_LEVEL && m_memory[level] != nullptr; }

    unsigned int GetPacketSize(unsigned int level) const { return m_level0Blocks << level; }

private:
    MediaMemPool(const MediaMemPool&) = delete;
    MediaMemPool& operator=(const MediaMemPool&) = delete;

    bool CreateMem(unsigned int level);
    void DestroyMem(unsigned int level);
    void TryIncLevel();
    void TryDecLevel();
    bool HighWaterLevel(unsigned int level) const;
    bool LowWaterLevel(unsigned int level) const;
    bool EmptyWaterLevel(unsigned int level) const;
    // Gives back one block (continuation already cut); 0, or 1 for a bad mark.
    int FreeOne(ACE_Message_Block* mb);
    // The level's in-use count drops by one; under the lock, lowers the level
    // and destroys a drained level that is not current.
    void Release(unsigned int level);

    const unsigned int m_level0Blocks;
    char* m_memory[MAX_LEVEL];
    ACE_Message_Block* m_mbArray[MAX_LEVEL];
    BlockStack* m_memoryStack[MAX_LEVEL];
    std::atomic<unsigned int> m_memStackSize[MAX_LEVEL];
    std::atomic<unsigned int> m_usedPacketSize;
    std::atomic<unsigned int> m_level;
    bool m_timeToDecLevel;
    std::atomic<bool> m_inited;  // set under m_spinLock
    Spinlock m_spinLock;
};
