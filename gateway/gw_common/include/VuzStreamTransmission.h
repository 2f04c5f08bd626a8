// Paced sending of queued RTP packets. CStreamTransMgr owns a pool of sender
// threads (CStreamTransmission), each with its own message queue; a producer
// gets a queue with GetMediaQueue() and enqueues messages. A thread sends a
// burst that grows with its backlog, then pauses:
//   burst = 0 when STREAM_SMOOTH_COEFF is 0 (one message per cycle, no pause),
//   else min(queued, queued / STREAM_SMOOTH_COEFF + MEDIA_SEND_FIXED_NUM),
//   followed by a pause of MEDIA_SEND_INTERVAL ms when the burst is not 0.
//
// Message: a chain of blocks from CMediaBlockBuffer (linked by cont()); the
// readable data of each block is an 8-byte native SOCKET_INFO* followed by
// one RTP packet (the rest of the block). Ownership of the chain passes to
// the thread, which gives it back to the media block buffer once sent. The
// SOCKET_INFO is not owned: it and its sockets must stay valid until every
// packet pointing to it is sent.
//
// Threads: producers enqueue from any thread; each queue has one consumer,
// its own thread, so one queue's packets leave in queue order. Init, UnInit
// and the destructors run on the controlling thread and wait for the sender
// threads.
#pragma once

#include <ace/Message_Queue_T.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Synch_Traits.h>
#include <ace/Task_T.h>
#include <ace/Thread_Semaphore.h>
#include <ace/Time_Value.h>

#include <atomic>
#include <cstdint>
#include <vector>

class CMediaBlockBuffer;
class SOCKET_INFO;

class CStreamTransmission : public ACE_Task<ACE_MT_SYNCH> {
public:
    // Starts the thread (through Init).
    CStreamTransmission();
    // Stops the thread (through UnInit).
    ~CStreamTransmission() override;

    // Opens the queue (150 MiB water marks), reads the pacing settings and
    // starts the thread; 0, or 1 when the queue, the completion semaphore or
    // the thread cannot be made. A call while the thread runs does nothing.
    int Init();
    // Stops the thread, waits for it and closes the queue (discarding what is
    // left). Nothing when the thread is not running.
    void UnInit();
    // Asks the thread to stop at the end of its cycle, without waiting.
    void RequestStop() { m_bRunning = false; }
    int svc() override;

    // Sends one packet on the record's sockets: RTP over UDP on the video or
    // audio datagram socket (only when both are open), RTP over TCP on the
    // video stream (2 ms limit); anything else is dropped. 1 for a null
    // record or buffer, else 0 (a failed send only loses the packet).
    int DoSendVideoFrame(SOCKET_INFO** pSocketInfo, const char* pRtpBuf, unsigned iRtpSize);

    // Messages to send in one cycle when `queued` wait (see the file note).
    static uint32_t BurstSize(int32_t queued, uint32_t balanceCoeff, uint32_t sendFixedNum);

    ACE_Message_Queue<ACE_MT_SYNCH>* GetQueue() { return &m_StreamQueue; }
    uint32_t GetBalanceCoeff() const { return m_ulBalanceCoeff; }
    uint32_t GetSendFixedNum() const { return m_ulSendFixedNum; }
    uint32_t GetMediaSendInterval() const { return m_ulMediaSendInterval; }
    // Counts since the start: messages taken off the queue and sent, send
    // cycles, and pauses after a burst.
    uint64_t GetSentMessages() const { return m_ulSentMessages.load(); }
    uint64_t GetCycles() const { return m_ulCycles.load(); }
    uint64_t GetPauses() const { return m_ulPauses.load(); }

private:
    CStreamTransmission(const CStreamTransmission&) = delete;
    CStreamTransmission& operator=(const CStreamTransmission&) = delete;

    // Sends every block of the chain, then gives the chain back.
    void SendChain(ACE_Message_Block* chain);

    std::atomic<bool> m_bRunning;
    uint32_t m_ulBalanceCoeff;
    uint32_t m_ulSendFixedNum;
    uint32_t m_ulMediaSendInterval;  // ms
    static CMediaBlockBuffer* s_pMediaBlockBuff;
    ACE_Message_Queue<ACE_MT_SYNCH> m_StreamQueue;
    ACE_Thread_Semaphore* m_pStreamTransSmp;  // made by the thread, signalled as it ends
    ACE_Time_Value m_SendTimeout;             // one TCP send
    bool m_bThreadStarted;                    // controlling thread only
    std::atomic<uint64_t> m_ulSentMessages;
    std::atomic<uint64_t> m_ulCycles;
    std::atomic<uint64_t> m_ulPauses;
};

class CStreamTransMgr {
public:
    static CStreamTransMgr& Instance();
    virtual ~CStreamTransMgr();

    // Adds "TRANSMISSION_THREAD_NUM" (default "5", atoi, at most 64; a
    // negative value gives 64) running threads; 0, or 1 when one cannot be
    // allocated (those made keep running).
    int Init();
    // Stops and destroys every thread.
    void UnInit();
    // The queue of one thread, in turn; null when there is no thread. The
    // queue lives until UnInit: producers stop using it before that.
    ACE_Message_Queue<ACE_MT_SYNCH>* GetMediaQueue();
    size_t GetThreadNum();

private:
    CStreamTransMgr();
    CStreamTransMgr(const CStreamTransMgr&) = delete;
    CStreamTransMgr& operator=(const CStreamTransMgr&) = delete;

    static CStreamTransMgr m_instance;

    std::vector<CStreamTransmission*> m_StreamTransVct;  // owned; guarded by m_MutexQueueNum
    uint32_t m_index;                                    // guarded by m_MutexQueueNum
    ACE_Recursive_Thread_Mutex m_MutexQueueNum;
    uint32_t m_unTransThreadNum;
};
