// Media block buffer and data unit.
#include "VuzMediaBlockBuffer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <ace/OS_NS_errno.h>
#include <ace/OS_NS_sys_time.h>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"

namespace {
const unsigned int kDefaultMark = 16384;
const unsigned int kLoggedBlockSize = 2012;

ACE_Time_Value Deadline(long sec, long usec) { return ACE_OS::gettimeofday() + ACE_Time_Value(sec, usec); }
}  // namespace

CMediaBlockBuffer CMediaBlockBuffer::g_MediaBuffer;

CMediaBlockBuffer::CMediaBlockBuffer()
    : m_MediaQueue(kDefaultMark, kDefaultMark), m_unSize(0), m_unCount(0), m_AllocTimes(0), m_FreeTimes(0) {}

CMediaBlockBuffer::~CMediaBlockBuffer() { close(); }

CMediaBlockBuffer* CMediaBlockBuffer::instance() { return &g_MediaBuffer; }

int CMediaBlockBuffer::init(unsigned int unBlockSize, unsigned int unBlockCount, unsigned int unBalanceCoeff) {
    if (unBlockCount == 0 || unBalanceCoeff == 0) return 1;
    const unsigned int total = unBlockCount * unBalanceCoeff;
    const size_t mark = static_cast<size_t>(static_cast<unsigned int>(total * unBlockSize));
    // Entries of an earlier fill are destroyed by the reopen.
    const int ret = m_MediaQueue.open(mark, mark);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "Media Block Buffer init fail", "init media queue fail.");
        return ret;
    }
    ACE_Message_Block* head = nullptr;
    ACE_Message_Block* tail = nullptr;
    for (unsigned int i = 1; i <= total; ++i) {
        ACE_Message_Block* mb = createMediaBlock(unBlockSize);
        if (mb == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Media Block Buffer init fail.", "Create mb fail, index[%u].", i);
            if (head != nullptr) head->release();
            return 1;
        }
        if (head == nullptr) {
            head = mb;
        } else {
            tail->cont(mb);
        }
        tail = mb;
        if (i % unBalanceCoeff == 0) {
            ACE_Time_Value deadline = Deadline(0, 100000);
            if (m_MediaQueue.enqueue_tail(head, &deadline) == -1) {
                KEP_LOGLINE_ERROR(-1, "Media Block Buffer init fail.", "Enqueue mb fail, index[%u].", i);
                head->release();
                return 1;
            }
            head = nullptr;
            tail = nullptr;
        }
    }
    KEP_LOGLINE_INFO("Media Block Buffer init success.",
                     "Block size[%u] block count[%u] queueCount[%lu].message_bytes[%lu], unBalanceCoeff[%u]",
                     unBlockSize, unBlockCount, (unsigned long)m_MediaQueue.message_count(),
                     (unsigned long)m_MediaQueue.message_bytes(), unBalanceCoeff);
    m_unSize = unBlockSize;
    m_unCount = unBlockCount;
    return 0;
}

void CMediaBlockBuffer::close() {
    if (m_MediaQueue.deactivated() && m_MediaQueue.is_empty()) return;
    KEP_LOGLINE_INFO("Media Block Buffer close, ", "block count:%lu.", (unsigned long)m_MediaQueue.message_count());
    ACE_Time_Value deadline = Deadline(0, 100000);
    while (!m_MediaQueue.is_empty()) {
        ACE_Message_Block* mb = nullptr;
        if (m_MediaQueue.dequeue_head(mb, &deadline) == -1) break;
        if (mb != nullptr) mb->release();
    }
    m_MediaQueue.close();
    KEP_LOGLINE_INFO("Media Block Buffer close success.", "%s", "");
}

ACE_Message_Block* CMediaBlockBuffer::allocMediaBlock() {
    if (m_MediaQueue.deactivated()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Alloc media block fail.", "Media queue state null.");
        return nullptr;
    }
    if (m_unSize == kLoggedBlockSize) {
        KEP_LOGLINE_DEBUG("allocMediaBlock, media block count = %lu", (unsigned long)m_MediaQueue.message_count());
    }
    ACE_Message_Block* mb = nullptr;
    ACE_Time_Value deadline = Deadline(0, 100000);
    if (m_MediaQueue.dequeue_head(mb, &deadline) == -1) {
        ++m_AllocTimes;
        return nullptr;
    }
    return mb;
}

void CMediaBlockBuffer::freeMediaBlock(ACE_Message_Block*& pMb) {
    if (pMb == nullptr) return;
    ACE_Time_Value deadline = Deadline(1, 100000);
    if (m_MediaQueue.enqueue_tail(pMb, &deadline) == -1) {
        const int err = ACE_OS::last_error();
        const int len = static_cast<int>(pMb->total_length());
        pMb->release();
        pMb = nullptr;
        KEP_LOGLINE_ERROR(KEP_FAIL, "Media Block Buffer freeMediaBlock fail, enqueue fail.",
                          "errno=%d, count %d, level %d~%d, message_bytes %d, message_length %d", err,
                          (int)m_MediaQueue.message_count(), (int)m_MediaQueue.low_water_mark(),
                          (int)m_MediaQueue.high_water_mark(), (int)m_MediaQueue.message_bytes(), len);
        ++m_FreeTimes;
        return;
    }
    pMb = nullptr;
    if (m_unSize == kLoggedBlockSize) {
        KEP_LOGLINE_DEBUG("freeMediaBlock after, media block count = %lu", (unsigned long)m_MediaQueue.message_count());
    }
}

unsigned int CMediaBlockBuffer::getRemainBlockNum() { return static_cast<unsigned int>(m_MediaQueue.message_count()); }

ACE_Message_Block* CMediaBlockBuffer::createMediaBlock(unsigned int unBlockSize) const {
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(unBlockSize);
    if (mb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Media Block Buffer create media block fail,",
                          "alloc message block fail.");
        return nullptr;
    }
    if (mb->data_block() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "create Mb fail.", "%s", "");
        mb->release();
        return nullptr;
    }
    if (mb->base() == nullptr && unBlockSize > 0) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Media Block Buffer create media block fail,", "data block is NULL.");
        mb->release();
        return nullptr;
    }
    return mb;
}

CDataUnit::CDataUnit() : m_buffer(nullptr), m_offset(0), m_buffSize(0) {
    const std::string value = VuzConfigMgr()->GetConfValue("MEDIA_BUFF_SIZE", "1500");
    const long size = std::atol(value.c_str());
    if (size < 1 || size > 65535) return;
    m_buffer = new (std::nothrow) char[size];
    if (m_buffer == nullptr) return;
    BP_MemInc(BP_MEM_ID_MAX);
    m_buffSize = static_cast<unsigned int>(size);
    std::memset(m_buffer, 0, m_buffSize);
}

CDataUnit::~CDataUnit() {
    if (m_buffer != nullptr) {
        delete[] m_buffer;
        m_buffer = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

unsigned int CDataUnit::append(const char* data, unsigned int datalen) {
    if (m_buffer == nullptr || data == nullptr || datalen > m_buffSize) return 0;
    const unsigned int room = m_buffSize - m_offset;
    const unsigned int n = datalen < room ? datalen : room;
    if (n > 0) std::memcpy(m_buffer + m_offset, data, n);
    m_offset += n;
    return n;
}

void CDataUnit::reset() {
    if (m_buffer != nullptr) std::memset(m_buffer, 0, m_buffSize);
    m_offset = 0;
}
