#include "VuzStreamTransmission.h"

#include <pthread.h>
#include <sys/socket.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <new>

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_unistd.h>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "SocketInfo.h"
#include "VuzConfigMgr.h"
#include "VuzMediaBlockBuffer.h"
#include "VuzUtility.h"

namespace {

const size_t kQueueWaterMark = 157286400;  // 150 MiB
const size_t kThreadStackSize = 8388608;   // 8 MiB
const uint32_t kMaxThreads = 64;
const long kDequeueWaitUsec = 50000;
const char* const kThreadTitle = "Stream transfer thread ";

uint32_t ConfNumber(const char* name, const char* byDefault) {
    return static_cast<uint32_t>(atoi(VuzConfigMgr()->GetConfValue(name, byDefault).c_str()));
}

}  // namespace

CMediaBlockBuffer* CStreamTransmission::s_pMediaBlockBuff = nullptr;

CStreamTransmission::CStreamTransmission()
    : m_bRunning(false),
      m_ulBalanceCoeff(0),
      m_ulSendFixedNum(0),
      m_ulMediaSendInterval(0),
      m_pStreamTransSmp(nullptr),
      m_SendTimeout(0, 2000),
      m_bThreadStarted(false),
      m_ulSentMessages(0),
      m_ulCycles(0),
      m_ulPauses(0) {
    Init();
}

CStreamTransmission::~CStreamTransmission() { UnInit(); }

int CStreamTransmission::Init() {
    if (m_bThreadStarted) return 0;
    m_StreamQueue.close();
    if (m_StreamQueue.open(kQueueWaterMark, kQueueWaterMark) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Init stream transmission", "open stream queue failed, errno %d", errno);
        return 1;
    }
    msg_queue(&m_StreamQueue);
    s_pMediaBlockBuff = CMediaBlockBuffer::instance();
    m_ulBalanceCoeff = ConfNumber("STREAM_SMOOTH_COEFF", "0");
    m_ulSendFixedNum = ConfNumber("MEDIA_SEND_FIXED_NUM", "10");
    m_ulMediaSendInterval = ConfNumber("MEDIA_SEND_INTERVAL", "5");

    // Made here rather than by the thread, so that UnInit never races the
    // thread for the pointer.
    if (m_pStreamTransSmp == nullptr) {
        m_pStreamTransSmp = new (std::nothrow) ACE_Thread_Semaphore(0, nullptr, nullptr, 2147483647);
        if (m_pStreamTransSmp == nullptr) {
            KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Point m_pStreamTransSmp is null.", "%s",
                              "Make sure there is something wrong");
            return 1;
        }
        BP_MemInc(BP_MEM_ID_MAX);
    }

    m_bRunning = true;
    size_t stackSize[1] = {kThreadStackSize};
    ACE_thread_t ids[1];
    // Joinable: ACE's thread wrapper still uses the task after svc() returns,
    // so UnInit joins the thread before the object goes.
    if (activate(THR_NEW_LWP | THR_JOINABLE, 1, 0, ACE_DEFAULT_THREAD_PRIORITY, -1, nullptr, nullptr, nullptr,
                 stackSize, ids) != 0) {
        m_bRunning = false;
        KEP_LOGLINE_ERROR(KEP_FAIL, "Init stream transmission", "activate stream thread failed, errno %d", errno);
        return 1;
    }
    m_bThreadStarted = true;
    CVuzUtility::Instance().pthreadSetThreadname(static_cast<unsigned long>(ids[0]), "StreamTrans");
    return 0;
}

void CStreamTransmission::UnInit() {
    m_bRunning = false;
    if (m_bThreadStarted) {
        KEP_LOGLINE_INFO(kThreadTitle, "%s", "Begin to uninit...");
        m_pStreamTransSmp->acquire();
        wait();
        m_bThreadStarted = false;
    }
    if (m_pStreamTransSmp != nullptr) {
        delete m_pStreamTransSmp;
        m_pStreamTransSmp = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
    }
    m_StreamQueue.close();
}

uint32_t CStreamTransmission::BurstSize(int32_t queued, uint32_t balanceCoeff, uint32_t sendFixedNum) {
    if (balanceCoeff == 0 || queued <= 0) return 0;
    const uint32_t n = static_cast<uint32_t>(queued);
    const uint64_t burst = static_cast<uint64_t>(n / balanceCoeff) + sendFixedNum;
    return burst > n ? n : static_cast<uint32_t>(burst);
}

int CStreamTransmission::svc() {
    // Only this thread: the process's own handlers (SIGINT ends the process)
    // stay as they are.
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGPIPE);
    sigaddset(&blocked, SIGINT);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);

    while (m_bRunning) {
        const int32_t queued = static_cast<int32_t>(m_StreamQueue.message_count());
        const uint32_t burst = BurstSize(queued, m_ulBalanceCoeff, m_ulSendFixedNum);
        uint32_t handled = 0;
        do {
            ACE_Message_Block* chain = nullptr;
            ACE_Time_Value deadline = ACE_OS::gettimeofday() + ACE_Time_Value(0, kDequeueWaitUsec);
            if (m_StreamQueue.dequeue_head(chain, &deadline) == -1) {
                const int err = errno;
                if (err != EWOULDBLOCK && err != ETIME) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, kThreadTitle, "stream queue dequeue error: %d", err);
                }
                break;
            }
            SendChain(chain);
            ++handled;
            ++m_ulSentMessages;
        } while (handled < burst);
        if (burst != 0) {
            ++m_ulPauses;
            ACE_OS::sleep(ACE_Time_Value(0, static_cast<suseconds_t>(m_ulMediaSendInterval) * 1000));
        }
        ++m_ulCycles;
    }
    m_pStreamTransSmp->release();
    KEP_LOGLINE_INFO(kThreadTitle, "%s", "End...");
    return 0;
}

void CStreamTransmission::SendChain(ACE_Message_Block* chain) {
    for (ACE_Message_Block* mb = chain; mb != nullptr; mb = mb->cont()) {
        SOCKET_INFO* record = nullptr;
        if (mb->length() < sizeof(record)) {
            DoSendVideoFrame(nullptr, nullptr, 0);  // too short to name its record
            continue;
        }
        memcpy(&record, mb->rd_ptr(), sizeof(record));
        DoSendVideoFrame(&record, mb->rd_ptr() + sizeof(record), static_cast<unsigned>(mb->length() - sizeof(record)));
    }
    s_pMediaBlockBuff->freeMediaBlock(chain);
}

int CStreamTransmission::DoSendVideoFrame(SOCKET_INFO** pSocketInfo, const char* pRtpBuf, unsigned iRtpSize) {
    if (pSocketInfo == nullptr || *pSocketInfo == nullptr || pRtpBuf == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "DoSendVideoFrame", "%s", "Socket info is null");
        return 1;
    }
    SOCKET_INFO* info = *pSocketInfo;
    size_t sent = 0;
    while (sent < iRtpSize) {
        ssize_t n = -1;
        if (info->protocol == RTP_OVER_UDP) {
            if (info->videoSockDgram.get_handle() == ACE_INVALID_HANDLE ||
                info->audioSockDgram.get_handle() == ACE_INVALID_HANDLE) {
                return 0;
            }
            if (info->bVideoStream) {
                n = info->videoSockDgram.send(pRtpBuf + sent, iRtpSize - sent, info->videoDstAddr);
            } else {
                n = info->audioSockDgram.send(pRtpBuf + sent, iRtpSize - sent, info->audioDstAddr);
            }
        } else if (info->protocol == RTP_OVER_TCP) {
            if (info->videoSockStream.get_handle() == ACE_INVALID_HANDLE) return 0;
            // A time-out after part of the packet drops the rest of it.
            n = info->videoSockStream.send_n(pRtpBuf + sent, iRtpSize - sent, MSG_NOSIGNAL, &m_SendTimeout);
        } else {
            return 0;
        }
        if (n == -1) {
            KEP_LOGLINE_DEBUG("Send media over socket failed send error.Sservice id:[%s], errno: %d.",
                              info->chServiceID, errno);
            return 0;
        }
        sent += static_cast<size_t>(n);
    }
    return 0;
}

CStreamTransMgr CStreamTransMgr::m_instance;

CStreamTransMgr& CStreamTransMgr::Instance() { return m_instance; }

CStreamTransMgr::CStreamTransMgr() : m_index(0), m_unTransThreadNum(0) {}

CStreamTransMgr::~CStreamTransMgr() {}

int CStreamTransMgr::Init() {
    m_unTransThreadNum = ConfNumber("TRANSMISSION_THREAD_NUM", "5");
    if (m_unTransThreadNum > kMaxThreads) m_unTransThreadNum = kMaxThreads;
    for (uint32_t i = 0; i < m_unTransThreadNum; ++i) {
        CStreamTransmission* thread = new (std::nothrow) CStreamTransmission();
        if (thread == nullptr) {
            KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Init stream transmission manage", "%s",
                              " fail to alloc stream transmission thread");
            return 1;
        }
        BP_MemInc(BP_MEM_ID_MAX);
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MutexQueueNum);
        m_StreamTransVct.push_back(thread);
    }
    return 0;
}

void CStreamTransMgr::UnInit() {
    std::vector<CStreamTransmission*> threads;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MutexQueueNum);
        threads.swap(m_StreamTransVct);
        m_index = 0;
    }
    // All stop together; each destructor then only waits for its own.
    for (CStreamTransmission* thread : threads) thread->RequestStop();
    for (CStreamTransmission* thread : threads) {
        delete thread;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}

ACE_Message_Queue<ACE_MT_SYNCH>* CStreamTransMgr::GetMediaQueue() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MutexQueueNum);
    if (m_StreamTransVct.empty()) return nullptr;
    if (m_index >= m_StreamTransVct.size()) m_index = 0;
    return m_StreamTransVct[m_index++]->GetQueue();
}

size_t CStreamTransMgr::GetThreadNum() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_MutexQueueNum);
    return m_StreamTransVct.size();
}
