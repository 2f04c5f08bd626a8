#include "RecvMediaBuf.h"

#include "KepLogLine.h"

#include <sched.h>

#include <new>

RecvMediaBuf g_RecvMediaBuffer;

namespace {
const unsigned long kPoolFlag = 0x2000;
}

unsigned GetPacketSize(unsigned level) { return 32768u << level; }

RecvMediaBuf::RecvMediaBuf()
    : m_memory{},
      m_mbArray{},
      m_memoryStack{},
      m_usedPacketSize(0),
      m_level(0),
      m_timeToDecLevel(true),
      m_allocsInFlight(0),
      m_bufferSize(0) {
    for (auto& c : m_memStackSize) c = 0;
}

RecvMediaBuf::~RecvMediaBuf() { UnInit(); }

bool RecvMediaBuf::Init() {
    std::lock_guard<std::mutex> lock(m_spinLock);
    if (m_memory[0] != nullptr) return true;  // already set up
    m_bufferSize = static_cast<size_t>(g_iRtpPacketMaxBytes);
    for (unsigned n = 0; n < kLevels; ++n) {
        m_memory[n] = nullptr;
        m_mbArray[n] = nullptr;
        m_memStackSize[n] = 0;
        if (m_memoryStack[n] != nullptr) continue;
        m_memoryStack[n] = new (std::nothrow) MbStack(GetPacketSize(n) / 5 * 6);
        if (m_memoryStack[n] == nullptr) return false;
    }
    m_level = 0;
    m_usedPacketSize = 0;
    return CreateMem(0);
}

void RecvMediaBuf::UnInit() {
    std::lock_guard<std::mutex> lock(m_spinLock);
    for (unsigned n = 0; n < kLevels; ++n) {
        if (m_memoryStack[n] == nullptr) continue;
        DestroyMem(n);
        delete m_memoryStack[n];
        m_memoryStack[n] = nullptr;
    }
}

bool RecvMediaBuf::HighWaterLevel(unsigned level) const {
    return static_cast<double>(m_usedPacketSize) > 0.9 * GetPacketSize(level);
}

bool RecvMediaBuf::LowWaterLevel(unsigned level) const {
    return 0.3 * GetPacketSize(level) > static_cast<double>(m_usedPacketSize);
}

bool RecvMediaBuf::EmptyWaterLevel(unsigned level) const { return m_memStackSize[level] == 0; }

void RecvMediaBuf::TryIncLevel() {
    if (m_level <= 3 && HighWaterLevel(m_level)) {
        ++m_level;
        if (!CreateMem(m_level)) --m_level;
    }
}

void RecvMediaBuf::TryDecLevel() {
    if (m_level != 0 && LowWaterLevel(m_level) && m_timeToDecLevel) {
        --m_level;
        if (!CreateMem(m_level)) ++m_level;
        m_timeToDecLevel = false;
    }
}

ACE_Message_Block* RecvMediaBuf::Alloc(const char* /*file*/, int /*line*/) {
    unsigned level;
    {
        std::lock_guard<std::mutex> lock(m_spinLock);
        if (m_memoryStack[0] == nullptr) return nullptr;
        TryIncLevel();
        level = m_level;
        // Counted under the lock, so a level is never released between this read and the pop.
        ++m_allocsInFlight;
    }
    ACE_Message_Block* mb = nullptr;
    const bool got = m_memoryStack[level]->pop(mb);
    if (got) {
        ++m_memStackSize[level];
        ++m_usedPacketSize;
    }
    --m_allocsInFlight;
    if (!got) return nullptr;
    mb->cont(nullptr);
    mb->reset();
    NRU_MEDIA_RECV_HDR* hdr = RecvHeader(mb);
    hdr->RecordCnt = 0;
    hdr->MagicNum = MEDIA_BUF_MAGIC;
    return mb;
}

int RecvMediaBuf::AddRef(ACE_Message_Block* mb) {
    if (mb == nullptr) return 1;
    __atomic_add_fetch(&RecvHeader(mb)->RecordCnt, 1, __ATOMIC_SEQ_CST);
    return 0;
}

int RecvMediaBuf::free_1mb(ACE_Message_Block* mb, const char* file, int line) {
    if (mb == nullptr) return 1;
    mb->cont(nullptr);
    return Free(mb, file, line);
}

int RecvMediaBuf::Free(ACE_Message_Block* mb, const char* /*file*/, int /*line*/) {
    if (mb == nullptr) return 1;
    NRU_MEDIA_RECV_HDR* hdr = RecvHeader(mb);
    if (hdr->MagicNum != MEDIA_BUF_MAGIC) {
        KEP_LOGLINE_WARN("invalid rtp buf magic", "signal buf remix with media buf");
        mb->release();
        return 0;
    }
    int32_t old = __atomic_load_n(&hdr->RecordCnt, __ATOMIC_SEQ_CST);
    bool first = true;
    while (!__atomic_compare_exchange_n(&hdr->RecordCnt, &old, old - 1, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST)) {
        if (!first) sched_yield();
        first = false;
    }
    if (old > 0) return 0;
    if (old < 0) {
        KEP_LOGLINE_WARN("Free", "repeat free mb:%p oldRecordCnt:%d", static_cast<void*>(mb), old);
        return 0;
    }
    ACE_Message_Block* cur = mb;
    while (cur != nullptr) {
        const unsigned n = static_cast<unsigned>((cur->flags() & 0xFF0) >> 8);
        ACE_Message_Block* next = cur->cont();
        if (n >= kLevels || (cur->flags() & kPoolFlag) == 0) {
            KEP_LOGLINE_WARN("invlaid mb flag", "level[%u] maxLevel[%u]", n, kLevels);
            cur = next;
            continue;
        }
        cur->cont(nullptr);
        if (m_memoryStack[n]->push(cur)) {
            --m_memStackSize[n];
            --m_usedPacketSize;
            if (n != 0) {
                std::lock_guard<std::mutex> lock(m_spinLock);
                TryDecLevel();
                if (EmptyWaterLevel(n) && n != m_level && m_allocsInFlight == 0) DestroyMem(n);
            }
        }
        cur = next;
    }
    return 0;
}

bool RecvMediaBuf::Isfull() {
    const unsigned level = m_level;
    return m_memoryStack[level] == nullptr || m_memoryStack[level]->empty();
}

unsigned RecvMediaBuf::GetRTPBufferCount() const {
    unsigned total = 0;
    for (unsigned n = 0; n < kLevels; ++n) total += GetPacketSize(n);
    return total;
}

bool RecvMediaBuf::CreateMem(unsigned level) {
    if (m_memory[level] != nullptr || m_mbArray[level] != nullptr) {
        KEP_LOGLINE_WARN("RecvMediaBuf CreateMem", "failed, old level[%u] is exist", level);
        return true;
    }
    const size_t count = GetPacketSize(level);
    char* data = new (std::nothrow) char[count * m_bufferSize];
    ACE_Message_Block* blocks = new (std::nothrow) ACE_Message_Block[count];
    if (data == nullptr || blocks == nullptr) {
        delete[] data;
        delete[] blocks;
        KEP_LOGLINE_ERROR(1, "RecvMediaBuf", "cannot alloc memory, level[%u]", level);
        return false;
    }
    m_memory[level] = data;
    m_mbArray[level] = blocks;
    for (size_t i = 0; i < count; ++i) {
        ACE_Message_Block& mb = blocks[i];
        if (mb.init(data + i * m_bufferSize, m_bufferSize) != 0) {
            KEP_LOGLINE_ERROR(1, "RecvMediaBuf", "mb init failed, current level[%u]", level);
            DestroyMem(level);
            return false;
        }
        mb.set_flags(level * 256 + kPoolFlag);
        mb.cont(nullptr);
        mb.next(nullptr);
        mb.prev(nullptr);
        if (!m_memoryStack[level]->push(&mb)) {
            KEP_LOGLINE_ERROR(1, "RecvMediaBuf", "memory stack push failed, current level[%u]", level);
            DestroyMem(level);
            return false;
        }
    }
    KEP_LOGLINE_INFO("RecvMediaBuf CreateMem", "success, level[%u]", level);
    return true;
}

void RecvMediaBuf::DestroyMem(unsigned level) {
    ACE_Message_Block* mb = nullptr;
    while (m_memoryStack[level] != nullptr && m_memoryStack[level]->pop(mb)) {
    }
    delete[] m_mbArray[level];
    delete[] m_memory[level];
    m_mbArray[level] = nullptr;
    m_memory[level] = nullptr;
    KEP_LOGLINE_INFO("RecvMediaBuf DestroyMem", "success, level[%u]", level);
}

void RecvMediaBuf::ShowDebugInfo() {
    KEP_LOGLINE_INFO("RecvMediaBuf MEDIABUF STATUS", "current level[%u]", m_level.load());
    for (unsigned i = 0; i < kLevels; ++i) {
        KEP_LOGLINE_INFO("RecvMediaBuf MEDIABUF STATUS", "i:[%u %p %p %p %u]", i, static_cast<void*>(m_memory[i]),
                         static_cast<void*>(m_mbArray[i]), static_cast<void*>(m_memoryStack[i]),
                         m_memStackSize[i].load());
    }
}
