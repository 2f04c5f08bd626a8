// Snapshot request queue of the channel base: at most five waiting requests,
// worked off one by one on the channel's own thread, stale ones dropped, a
// configured pause after each successful snapshot.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include <ace/OS_NS_unistd.h>
#include <ace/Thread_Manager.h>

#include "AdapterLensBase.h"
#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzUtility.h"

namespace {

const size_t MAX_WAITING_SNAP_REQUESTS = 5;
const uint64_t MAX_SNAP_REQUEST_AGE_MS = 1000;
const size_t SNAP_THREAD_STACK_SIZE = 0x20000;

uint64_t NowMs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

}  // namespace

bool CAdapterLensBase::OnCheckSnapShotRequest(const PU_SNAP_CONF_REQ& snapReq) {
    // Unsigned difference: a request stamped in the future is dropped too.
    return NowMs() - snapReq.timeStamp <= MAX_SNAP_REQUEST_AGE_MS;
}

KEP_INT32 CAdapterLensBase::EnqueueSnapRequest(const PU_SNAP_CONF_REQ& snapReq) {
    if (m_snapQueueThreadHandle == 0 && StartSnapQueueThread() != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "EnqueueSnapRequest", "StartSnapQueueThread failed");
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    if (m_snapQueueMutex->acquire() != 0) return KEP_FAIL;
    size_t size = m_snapQueue->size();
    if (size < MAX_WAITING_SNAP_REQUESTS) {
        m_snapQueue->push_back(snapReq);
        m_snapQueueSema->release();
        m_snapQueueMutex->release();
        KEP_LOGLINE_INFO("EnqueueSnapRequest", "enqueue success");
        return KEP_SUCCEED;
    }
    m_snapQueueMutex->release();
    KEP_LOGLINE_ERROR(KEP_FAIL, "EnqueueSnapRequest", "snapshot queue is full, size:[%u]", static_cast<unsigned>(size));
    return KEP_VUZ_GET_SNAP_SHOT_ERROR;
}

KEP_INT32 CAdapterLensBase::StartSnapQueueThread() {
    m_snapQueueMutex = new (std::nothrow) ACE_Recursive_Thread_Mutex();
    if (m_snapQueueMutex == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "StartSnapQueueThread", "alloc ACE_Recursive_Thread_Mutex failed");
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    m_snapQueueSema = new (std::nothrow) ACE_Thread_Semaphore(0, nullptr, nullptr, 0x7FFFFFFF);
    if (m_snapQueueSema == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "StartSnapQueueThread", "alloc ACE_Thread_Semaphore failed");
        delete m_snapQueueMutex;
        m_snapQueueMutex = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    m_snapQueue = new (std::nothrow) std::deque<_ZORV_START_SNAP_SHOT_REQ>();
    if (m_snapQueue == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "StartSnapQueueThread", "alloc SnapShotQueue failed");
        delete m_snapQueueSema;
        m_snapQueueSema = nullptr;
        delete m_snapQueueMutex;
        m_snapQueueMutex = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
        BP_MemDec(BP_MEM_ID_MAX);
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    m_snapQueueExit = false;
    ACE_thread_t tid = 0;
    if (ACE_Thread_Manager::instance()->spawn(&CAdapterLensBase::ProcessSnapShotQueue, this, THR_NEW_LWP | THR_JOINABLE,
                                              &tid, nullptr, ACE_DEFAULT_THREAD_PRIORITY, 0, nullptr,
                                              SNAP_THREAD_STACK_SIZE) == -1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "StartSnapQueueThread", "fail to start snapshot handling thread");
        delete m_snapQueue;
        m_snapQueue = nullptr;
        delete m_snapQueueSema;
        m_snapQueueSema = nullptr;
        delete m_snapQueueMutex;
        m_snapQueueMutex = nullptr;
        BP_MemDec(BP_MEM_ID_MAX);
        BP_MemDec(BP_MEM_ID_MAX);
        BP_MemDec(BP_MEM_ID_MAX);
        return KEP_VUZ_GET_SNAP_SHOT_ERROR;
    }
    m_snapQueueThreadHandle = tid;
    VuzUtility().pthreadSetThreadname(static_cast<unsigned long>(tid), "AdapterSnapShotThread");
    return KEP_SUCCEED;
}

KEP_INT32 CAdapterLensBase::StopSnapQueueThread() {
    if (m_snapQueueThreadHandle == 0) return KEP_SUCCEED;
    if (m_snapQueueMutex->acquire() != 0) return KEP_FAIL;
    m_snapQueueExit = true;
    m_snapQueueMutex->release();
    m_snapQueueSema->release();
    ACE_Thread_Manager::instance()->join(m_snapQueueThreadHandle);
    delete m_snapQueue;
    m_snapQueue = nullptr;
    delete m_snapQueueSema;
    m_snapQueueSema = nullptr;
    delete m_snapQueueMutex;
    m_snapQueueMutex = nullptr;
    BP_MemDec(BP_MEM_ID_MAX);
    BP_MemDec(BP_MEM_ID_MAX);
    BP_MemDec(BP_MEM_ID_MAX);
    m_snapQueueThreadHandle = 0;
    return KEP_SUCCEED;
}

KEP_INT32 CAdapterLensBase::GetOneSnapRequest(PU_SNAP_CONF_REQ& snapReq, bool& queueExit) {
    m_snapQueueSema->acquire();
    if (m_snapQueueMutex->acquire() != 0) return KEP_FAIL;
    if (m_snapQueueExit) {
        m_snapQueueMutex->release();
        KEP_LOGLINE_INFO("GetOneSnapRequest", "snap queue is exiting");
        queueExit = true;
        return KEP_FAIL;
    }
    if (m_snapQueue->empty()) {
        m_snapQueueMutex->release();
        return KEP_FAIL;
    }
    memcpy(&snapReq, &m_snapQueue->front(), sizeof(snapReq));
    m_snapQueue->pop_front();
    m_snapQueueMutex->release();
    KEP_LOGLINE_INFO("GetOneSnapRequest", "get snapshot request from queue success");
    return KEP_SUCCEED;
}

ACE_THR_FUNC_RETURN CAdapterLensBase::ProcessSnapShotQueue(void* arg) {
    CAdapterLensBase* lens = static_cast<CAdapterLensBase*>(arg);
    for (;;) {
        PU_SNAP_CONF_REQ req;
        memset(&req, 0, sizeof(req));
        bool queueExit = false;
        if (lens->GetOneSnapRequest(req, queueExit) != KEP_SUCCEED) {
            if (queueExit) break;
            continue;
        }
        if (!lens->OnCheckSnapShotRequest(req)) {
            KEP_LOGLINE_WARN("ProcessSnapShotQueue", "snapshot request has delayed more than 1 second, drop it");
            continue;
        }
        if (lens->VcuSnapShotReqInfo(req) != KEP_SUCCEED) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "ProcessSnapShotQueue", "VcuSnapShotReqInfo failed");
            continue;
        }
        KEP_LOGLINE_INFO("ProcessSnapShotQueue", "VcuSnapShotReqInfo success");
        int pauseMs = atoi(VuzConfigMgr()->GetConfValue("EveryIPC_CapInterval", "300").c_str());
        if (pauseMs > 0) ACE_OS::sleep(ACE_Time_Value(pauseMs / 1000, (pauseMs % 1000) * 1000));
    }
    KEP_LOGLINE_WARN("ProcessSnapShotQueue", "snap queue thread will exit");
    return 0;
}
