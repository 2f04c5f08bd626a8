// Levelled media block pool.
#include "MediaMemPool.h"

#include <cstring>
#include <new>

#include <ace/Message_Block.h>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

void spinlock_init(Spinlock* lock) { pthread_mutex_init(&lock->mutex, nullptr); }
void spinlock_lock(Spinlock* lock) { pthread_mutex_lock(&lock->mutex); }
void spinlock_unlock(Spinlock* lock) { pthread_mutex_unlock(&lock->mutex); }
void spinlock_destroy(Spinlock* lock) { pthread_mutex_destroy(&lock->mutex); }

namespace {
class SpinGuard {
public:
    explicit SpinGuard(Spinlock& lock) : m_lock(lock) { spinlock_lock(&m_lock); }
    ~SpinGuard() { spinlock_unlock(&m_lock); }

private:
    Spinlock& m_lock;
};

unsigned int LevelOf(const ACE_Message_Block* mb) { return (mb->self_flags() >> 8) & 0x0F; }
}  // namespace

MediaMemPool::MediaMemPool(unsigned int level0Blocks)
    : m_level0Blocks(level0Blocks == 0 ? 1 : level0Blocks),
      m_usedPacketSize(0),
      m_level(0),
      m_timeToDecLevel(true),
      m_inited(false) {
    for (int i = 0; i < MAX_LEVEL; ++i) {
        m_memory[i] = nullptr;
        m_mbArray[i] = nullptr;
        m_memoryStack[i] = nullptr;
        m_memStackSize[i] = 0;
    }
    spinlock_init(&m_spinLock);
}

MediaMemPool::~MediaMemPool() {
    UnInit();
    spinlock_destroy(&m_spinLock);
}

bool MediaMemPool::Init() {
    SpinGuard guard(m_spinLock);
    if (m_inited) return true;
    for (unsigned int i = 0; i < MAX_LEVEL; ++i) {
        if (m_memoryStack[i] != nullptr) continue;
        const size_t room = static_cast<size_t>(GetPacketSize(i) * 1.2);
        m_memoryStack[i] = new (std::nothrow) BlockStack(room);
        if (m_memoryStack[i] == nullptr) return false;
        BP_MemInc(BP_MEM_ID_MAX);
    }
    if (!CreateMem(m_level.load())) return false;
    m_inited = true;
    return true;
}

void MediaMemPool::UnInit() {
    SpinGuard guard(m_spinLock);
    for (unsigned int i = 0; i < MAX_LEVEL; ++i) {
        if (m_memory[i] != nullptr || m_mbArray[i] != nullptr) DestroyMem(i);
        if (m_memoryStack[i] != nullptr) {
            delete m_memoryStack[i];
            m_memoryStack[i] = nullptr;
            BP_MemDec(BP_MEM_ID_MAX);
        }
        m_memStackSize[i] = 0;
    }
    m_usedPacketSize = 0;
    m_level = 0;
    m_inited = false;
}

bool MediaMemPool::CreateMem(unsigned int level) {
    if (m_memory[level] != nullptr || m_mbArray[level] != nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "MediaMemPool CreateMem", "failed, old level[%u] is exist", level);
        return false;
    }
    const unsigned int count = GetPacketSize(level);
    char* slab = new (std::nothrow) char[static_cast<size_t>(count) * BLOCK_SIZE];
    ACE_Message_Block* blocks = new (std::nothrow) ACE_Message_Block[count];
    if (slab == nullptr || blocks == nullptr) {
        delete[] slab;
        delete[] blocks;
        return false;
    }
    m_memory[level] = slab;
    m_mbArray[level] = blocks;
    BP_MemInc(BP_MEM_ID_MAX);
    BP_MemInc(BP_MEM_ID_MAX);
    for (unsigned int i = 0; i < count; ++i) {
        ACE_Message_Block& mb = blocks[i];
        if (mb.init(slab + static_cast<size_t>(i) * BLOCK_SIZE, BLOCK_SIZE) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "MediaMemPool", "mb init failed");
            DestroyMem(level);
            return false;
        }
        mb.clr_self_flags(~0UL);
        mb.set_self_flags((level << 8) | MB_MARK);
        mb.next(nullptr);
        mb.prev(nullptr);
        mb.cont(nullptr);
        if (!m_memoryStack[level]->bounded_push(&mb)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "MediaMemPool", "stack push failed, level[%u]", level);
            DestroyMem(level);
            return false;
        }
    }
    KEP_LOGLINE_INFO("MediaMemPool CreateMem", "success, level[%u]", level);
    return true;
}

void MediaMemPool::DestroyMem(unsigned int level) {
    ACE_Message_Block* mb = nullptr;
    if (m_memoryStack[level] != nullptr) {
        while (m_memoryStack[level]->pop(mb)) {
        }
    }
    if (m_memory[level] != nullptr) {
        delete[] m_memory[level];
        m_memory[level] = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    if (m_mbArray[level] != nullptr) {
        delete[] m_mbArray[level];
        m_mbArray[level] = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    KEP_LOGLINE_INFO("MediaMemPool DestroyMem", "success, level[%u]", level);
}

bool MediaMemPool::HighWaterLevel(unsigned int level) const {
    return static_cast<float>(m_memStackSize[level].load()) > 0.9f * static_cast<float>(GetPacketSize(level));
}

bool MediaMemPool::LowWaterLevel(unsigned int level) const {
    return 0.3f * static_cast<float>(GetPacketSize(level)) > static_cast<float>(m_memStackSize[level].load());
}

bool MediaMemPool::EmptyWaterLevel(unsigned int level) const { return m_memStackSize[level].load() == 0; }

void MediaMemPool::TryIncLevel() {
    const unsigned int level = m_level.load();
    if (level <= 3 && HighWaterLevel(level)) {
        m_level = level + 1;
        (void)CreateMem(level + 1);
    }
}

void MediaMemPool::TryDecLevel() {
    const unsigned int level = m_level.load();
    if (level > 0 && LowWaterLevel(level)) {
        m_level = level - 1;
        (void)CreateMem(level - 1);
        m_timeToDecLevel = false;
    }
}

ACE_Message_Block* MediaMemPool::Alloc(const char* file, int line) {
    (void)file;
    (void)line;
    if (!m_inited.load() && !Init()) return nullptr;
    unsigned int level = m_level.load();
    if (HighWaterLevel(level)) {
        SpinGuard guard(m_spinLock);
        TryIncLevel();
        level = m_level.load();
    }
    // Counted before the level is checked again and popped: a give-back
    // destroys a level only when it is not current and none of it is counted
    // (checked under the lock after the level moved), so a level that is
    // still current after the count stays alive until this block is back.
    ++m_memStackSize[level];
    ++m_usedPacketSize;
    if (level != m_level.load()) {
        Release(level);
        SpinGuard guard(m_spinLock);
        level = m_level.load();
        if (m_memory[level] == nullptr) return nullptr;
        ++m_memStackSize[level];
        ++m_usedPacketSize;
    }
    ACE_Message_Block* mb = nullptr;
    if (!m_memoryStack[level]->pop(mb)) {
        Release(level);
        return nullptr;
    }
    return mb;
}

void MediaMemPool::Release(unsigned int level) {
    --m_memStackSize[level];
    --m_usedPacketSize;
    // Level 0 is never lowered from nor destroyed: nothing to decide.
    if (level >= 1) {
        SpinGuard guard(m_spinLock);
        TryDecLevel();
        if (EmptyWaterLevel(level) && level != m_level.load() && m_memory[level] != nullptr) DestroyMem(level);
        KEP_LOGLINE_INFO("MediaMemPool::Free", "TryDecLevel, level[%u],TryDecLevel[%u]", level, m_level.load());
    }
}

int MediaMemPool::FreeOne(ACE_Message_Block* mb) {
    const unsigned int level = LevelOf(mb);
    if (level >= MAX_LEVEL || (mb->self_flags() & MB_MARK) == 0) {
        KEP_LOGLINE_WARN("invlaid mb flag", "level[%u] maxLevel[%u]", level, (unsigned int)MAX_LEVEL);
        return 1;
    }
    if (m_memoryStack[level] == nullptr || !m_memoryStack[level]->bounded_push(mb)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "MediaMemPool::Free", "push failed, level[%u]", level);
        return 1;
    }
    Release(level);
    return 0;
}

int MediaMemPool::Free(ACE_Message_Block* mb, const char* file, int line) {
    (void)file;
    (void)line;
    if (mb == nullptr) return 1;
    while (mb != nullptr) {
        ACE_Message_Block* next = mb->cont();
        const unsigned int level = LevelOf(mb);
        if (level < MAX_LEVEL && (mb->self_flags() & MB_MARK) != 0) mb->cont(nullptr);
        (void)FreeOne(mb);
        mb = next;
    }
    return 0;
}

int MediaMemPool::free_1mb(ACE_Message_Block* mb, const char* file, int line) {
    (void)file;
    (void)line;
    if (mb == nullptr) return 1;
    mb->cont(nullptr);
    (void)FreeOne(mb);
    return 0;
}

bool MediaMemPool::Isfull() {
    SpinGuard guard(m_spinLock);
    const unsigned int level = m_level.load();
    return m_memoryStack[level] == nullptr || m_memoryStack[level]->empty();
}

int MediaMemPool::AddRef(ACE_Message_Block* mb) { return mb == nullptr ? 1 : 0; }

unsigned int MediaMemPool::GetRTPBufferCount() const {
    unsigned int total = 0;
    for (unsigned int i = 0; i < MAX_LEVEL; ++i) total += GetPacketSize(i);
    return total;
}

void MediaMemPool::ShowDebugInfo() {
    SpinGuard guard(m_spinLock);
    KEP_LOGLINE_INFO("MediaMemPool MEDIABUF STATUS", "m_usedPacketSize:%u,m_level:%u", m_usedPacketSize.load(),
                     m_level.load());
    for (unsigned int i = 0; i < MAX_LEVEL; ++i) {
        KEP_LOGLINE_INFO("MediaMemPool MEDIABUF STATUS", "i:[%u %p %p %p %u]", i, (void*)m_memory[i],
                         (void*)m_mbArray[i], (void*)m_memoryStack[i], m_memStackSize[i].load());
    }
}
