// Recycling store of ACE message blocks for media: a thread-safe free queue
// from which receiving paths take a block (or a chain of blocks linked by
// continuation) and into which sending paths give it back. One process-wide
// instance, CMediaBlockBuffer::instance(). Beside it, CDataUnit: a small byte
// accumulator whose capacity is the configuration item MEDIA_BUFF_SIZE.
//
// Ownership: an entry in the queue belongs to the buffer; a taken entry
// belongs to its taker until it is given back or destroyed.
// Thread: take and give back from any thread; init and close run while no
// other thread uses the buffer.
#pragma once

#include <ace/Message_Block.h>
#include <ace/Message_Queue_T.h>
#include <ace/Synch.h>
#include <ace/Synch_Traits.h>
#include <ace/Time_Policy.h>

class CMediaBlockBuffer {
public:
    CMediaBlockBuffer();
    virtual ~CMediaBlockBuffer();

    static CMediaBlockBuffer* instance();

    // Fills the queue with unBlockCount entries, each a chain of
    // unBalanceCoeff blocks of unBlockSize bytes; water marks at the total
    // bytes. 0; 1 for a count or coefficient of 0, a block that cannot be
    // made or queued (entries queued before stay); the open's result when the
    // queue cannot be reopened.
    int init(unsigned int unBlockSize, unsigned int unBlockCount, unsigned int unBalanceCoeff);
    // Destroys every queued entry and deactivates the queue.
    void close();

    // The head entry within 100 ms, or null (counted in getFailureTimes()).
    ACE_Message_Block* allocMediaBlock();
    // Queues the entry (with its chain) within 1.1 s, else destroys it; the
    // caller's pointer is cleared in every case. Null does nothing.
    void freeMediaBlock(ACE_Message_Block*& pMb);

    unsigned int getMaxBlockNum() const { return m_unCount; }
    unsigned int getRemainBlockNum();
    unsigned int getFailureTimes() const { return m_AllocTimes; }
    unsigned int getFreeFailureTimes() const { return m_FreeTimes; }
    unsigned int getBlockSize() const { return m_unSize; }

    // A new block owning a fresh buffer of that size, or null.
    ACE_Message_Block* createMediaBlock(unsigned int unBlockSize) const;

private:
    CMediaBlockBuffer(const CMediaBlockBuffer&) = delete;
    CMediaBlockBuffer& operator=(const CMediaBlockBuffer&) = delete;

    static CMediaBlockBuffer g_MediaBuffer;

    ACE_Message_Queue<ACE_MT_SYNCH, ACE_System_Time_Policy> m_MediaQueue;
    unsigned int m_unSize;
    unsigned int m_unCount;
    unsigned int m_AllocTimes;  // statistics, unlocked
    unsigned int m_FreeTimes;   // statistics, unlocked
};

// Fixed-capacity byte accumulator; not shared between threads.
class CDataUnit {
public:
    CDataUnit();
    ~CDataUnit();

    // Bytes taken: min(datalen, room left); 0 without buffer or data, or when
    // datalen exceeds the whole capacity.
    unsigned int append(const char* data, unsigned int datalen);
    void reset();
    unsigned int length() const { return m_offset; }
    char* base() const { return m_buffer; }
    unsigned int capacity() const { return m_buffSize; }

private:
    CDataUnit(const CDataUnit&) = delete;
    CDataUnit& operator=(const CDataUnit&) = delete;

    char* m_buffer;
    unsigned int m_offset;
    unsigned int m_buffSize;
};
