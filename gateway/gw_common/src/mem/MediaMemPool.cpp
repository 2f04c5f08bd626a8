#include "MediaMemPool.h"

#include <new>

#include "BPMemStat.h"
#include "KepLogLine.h"

namespace {
const unsigned long FLAG_POOL_MARK = 0x2000;
const uint32_t FLAG_LEVEL_SHIFT = 8;
const uint32_t FLAG_LEVEL_MASK = 0xF;

uint32_t LevelOf(const ACE_Message_Block* mb) {
    return static_cast<uint32_t>((mb->flags() >> FLAG_LEVEL_SHIFT) & FLAG_LEVEL_MASK);
}
}  // namespace

MediaMemPool::MediaMemPool(uint32_t level0Blocks)
    : m_level0Blocks(level0Blocks == 0 ? 1 : level0Blocks),
      m_usedPacketSize(0),
      m_level(0),
      m_timeToDecLevel(true),
      m_inited(false) {
    for (uint32_t i = 0; i < MAX_LEVEL; ++i) {
        m_memory[i] = nullptr;
        m_mbArray[i] = nullptr;
        m_memStackSize[i] = 0;
    }
}

MediaMemPool::~MediaMemPool() { UnInit(); }

bool MediaMemPool::Init() {
    std::lock_guard<std::mutex> lock(m_spinLock);
    return InitLocked();
}

bool MediaMemPool::InitLocked() {
    if (m_inited) return true;
    for (uint32_t i = 0; i < MAX_LEVEL; ++i) m_memoryStack[i].clear();
    if (!CreateMem(m_level)) return false;
    m_inited = true;
    return true;
}

void MediaMemPool::UnInit() {
    std::lock_guard<std::mutex> lock(m_spinLock);
    for (uint32_t i = 0; i < MAX_LEVEL; ++i) {
        if (m_memory[i] != nullptr || m_mbArray[i] != nullptr) DestroyMem(i);
        std::vector<ACE_Message_Block*>().swap(m_memoryStack[i]);
        m_memStackSize[i] = 0;
    }
    m_usedPacketSize = 0;
    m_level = 0;
    m_inited = false;
}

bool MediaMemPool::CreateMem(uint32_t level) {
    if (m_memory[level] != nullptr || m_mbArray[level] != nullptr) {
        KEP_LOGLINE_ERROR(1, "MediaMemPool CreateMem", "failed, old level[%u] is exist", level);
        return false;
    }
    const uint32_t count = GetPacketSize(level);
    char* slab = new (std::nothrow) char[static_cast<size_t>(count) * BLOCK_SIZE];
    ACE_Message_Block* blocks = new (std::nothrow) ACE_Message_Block[count];
    if (slab == nullptr || blocks == nullptr) {
        delete[] slab;
        delete[] blocks;
        return false;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    BP_MemInc(BP_MEM_ID_MAX);
    m_memory[level] = slab;
    m_mbArray[level] = blocks;
    try {
        m_memoryStack[level].reserve(count);
    } catch (const std::bad_alloc&) {
        DestroyMem(level);
        return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
        ACE_Message_Block& mb = blocks[i];
        if (mb.init(slab + static_cast<size_t>(i) * BLOCK_SIZE, BLOCK_SIZE) != 0) {
            KEP_LOGLINE_ERROR(1, "MediaMemPool", "mb init failed");
            DestroyMem(level);
            return false;
        }
        mb.clr_flags(~0UL & ~static_cast<unsigned long>(ACE_Message_Block::DONT_DELETE));
        mb.set_flags((static_cast<unsigned long>(level) << FLAG_LEVEL_SHIFT) | FLAG_POOL_MARK);
        mb.next(nullptr);
        mb.prev(nullptr);
        mb.cont(nullptr);
        m_memoryStack[level].push_back(&mb);
    }
    KEP_LOGLINE_INFO("MediaMemPool CreateMem", "success, level[%u]", level);
    return true;
}

void MediaMemPool::DestroyMem(uint32_t level) {
    m_memoryStack[level].clear();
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

bool MediaMemPool::HighWaterLevel(uint32_t level) const {
    return static_cast<float>(m_memStackSize[level]) > 0.9f * static_cast<float>(GetPacketSize(level));
}

bool MediaMemPool::LowWaterLevel(uint32_t level) const {
    return 0.3f * static_cast<float>(GetPacketSize(level)) > static_cast<float>(m_memStackSize[level]);
}

bool MediaMemPool::EmptyWaterLevel(uint32_t level) const { return m_memStackSize[level] == 0; }

void MediaMemPool::TryIncLevel() {
    if (m_level <= 3 && HighWaterLevel(m_level)) {
        ++m_level;
        CreateMem(m_level);
    }
}

void MediaMemPool::TryDecLevel() {
    if (m_level > 0 && LowWaterLevel(m_level)) {
        --m_level;
        CreateMem(m_level);
        m_timeToDecLevel = false;
    }
}

ACE_Message_Block* MediaMemPool::Alloc(const char* /*file*/, int /*line*/) {
    std::lock_guard<std::mutex> lock(m_spinLock);
    if (!InitLocked()) return nullptr;
    TryIncLevel();
    std::vector<ACE_Message_Block*>& stack = m_memoryStack[m_level];
    if (stack.empty()) return nullptr;
    ACE_Message_Block* mb = stack.back();
    stack.pop_back();
    ++m_memStackSize[m_level];
    ++m_usedPacketSize;
    return mb;
}

void MediaMemPool::GiveBack(ACE_Message_Block* mb) {
    const uint32_t level = LevelOf(mb);
    mb->cont(nullptr);
    m_memoryStack[level].push_back(mb);
    if (m_memStackSize[level] > 0) --m_memStackSize[level];
    if (m_usedPacketSize > 0) --m_usedPacketSize;
    if (level >= 1) {
        TryDecLevel();
        if (EmptyWaterLevel(level) && level != m_level) DestroyMem(level);
        KEP_LOGLINE_INFO("MediaMemPool::Free", "TryDecLevel, level[%u],TryDecLevel[%u]", level, m_level);
    }
}

int MediaMemPool::Free(ACE_Message_Block* mb, const char* /*file*/, int /*line*/) {
    if (mb == nullptr) return 1;
    std::lock_guard<std::mutex> lock(m_spinLock);
    while (mb != nullptr) {
        ACE_Message_Block* next = mb->cont();
        const uint32_t level = LevelOf(mb);
        if (level >= MAX_LEVEL || (mb->flags() & FLAG_POOL_MARK) == 0 || m_mbArray[level] == nullptr) {
            KEP_LOGLINE_WARN("invlaid mb flag", "level[%u] maxLevel[%u]", level, MAX_LEVEL);
        } else {
            GiveBack(mb);
        }
        mb = next;
    }
    return 0;
}

int MediaMemPool::free_1mb(ACE_Message_Block* mb, const char* /*file*/, int /*line*/) {
    if (mb == nullptr) return 1;
    std::lock_guard<std::mutex> lock(m_spinLock);
    const uint32_t level = LevelOf(mb);
    if (level >= MAX_LEVEL || (mb->flags() & FLAG_POOL_MARK) == 0 || m_mbArray[level] == nullptr) {
        KEP_LOGLINE_WARN("invlaid mb flag", "level[%u] maxLevel[%u]", level, MAX_LEVEL);
        mb->cont(nullptr);
        return 0;
    }
    GiveBack(mb);
    return 0;
}

bool MediaMemPool::Isfull() {
    std::lock_guard<std::mutex> lock(m_spinLock);
    return !m_inited || m_memoryStack[m_level].empty();
}

int MediaMemPool::AddRef(ACE_Message_Block* mb) { return mb == nullptr ? 1 : 0; }

uint32_t MediaMemPool::GetRTPBufferCount() const {
    uint32_t total = 0;
    for (uint32_t i = 0; i < MAX_LEVEL; ++i) total += GetPacketSize(i);
    return total;
}

uint32_t MediaMemPool::GetLevel() {
    std::lock_guard<std::mutex> lock(m_spinLock);
    return m_level;
}

uint32_t MediaMemPool::GetUsedCount() {
    std::lock_guard<std::mutex> lock(m_spinLock);
    return m_usedPacketSize;
}

void MediaMemPool::ShowDebugInfo() {
    std::lock_guard<std::mutex> lock(m_spinLock);
    KEP_LOGLINE_INFO("MediaMemPool MEDIABUF STATUS", "m_usedPacketSize:%u,m_level:%u", m_usedPacketSize, m_level);
    for (uint32_t i = 0; i < MAX_LEVEL; ++i) {
        KEP_LOGLINE_INFO("MediaMemPool MEDIABUF STATUS", "i:[%u %p %p %p %u]", i, static_cast<void*>(m_memory[i]),
                         static_cast<void*>(m_mbArray[i]), static_cast<void*>(&m_memoryStack[i]), m_memStackSize[i]);
    }
}
