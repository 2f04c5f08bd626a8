#include "ThreadMonitor.h"

#include "BPOSTime.h"
#include "Thread.h"
#include "ThreadMgr.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <unistd.h>

#include <chrono>
#include <thread>

namespace BP {

namespace {

const unsigned kDefaultCheckInterval = 10;
const unsigned kJumpIntervals = 10;
const int kExitStuckThread = 11;
const unsigned kExitDelayMs = 2000;

}  // namespace

// Made when the library is loaded.
CThreadMon CThreadMon::m_instance;

CThreadMon& CThreadMon::Instance() { return m_instance; }

CThreadMon::CThreadMon()
    : m_tLastCheckTime(static_cast<time_t>(OSTime::Time())),
      m_uiCheckInterval(kDefaultCheckInterval),
      m_pThreadMgr(nullptr),
      m_pEventHandle(nullptr) {}

CThreadMon::~CThreadMon() {
    delete m_pEventHandle;
    m_pEventHandle = nullptr;
}

void CThreadMon::SetEventHandle(CThreadEventHandle* handle) {
    if (handle == nullptr) {
        return;
    }
    if (m_pEventHandle != handle) {
        delete m_pEventHandle;
    }
    m_pEventHandle = handle;
}

int CThreadMon::CheckMonitor() {
    const time_t now = static_cast<time_t>(OSTime::Instance().Time());
    time_t elapsed = now - m_tLastCheckTime;
    if (now < m_tLastCheckTime || elapsed > static_cast<time_t>(kJumpIntervals) * m_uiCheckInterval) {
        // The clock went back or jumped forward: start counting again from now.
        m_tLastCheckTime = now;
        elapsed = 0;
    }
    if (elapsed < static_cast<time_t>(m_uiCheckInterval)) {
        return 0;
    }
    if (m_pThreadMgr == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Check Monitor the thread manager is null", "%s", "Thread Manager is null");
        return 1;
    }
    CThreadMgr::ThreadMap* threads = m_pThreadMgr->GetThreadMap();
    if (threads == nullptr) {
        return 1;
    }
    for (CThreadMgr::ThreadMap::iterator it = threads->begin(); it != threads->end(); ++it) {
        CThread* thread = it->second;
        if (thread == nullptr) {
            continue;
        }
        if (!thread->IsTimeout(static_cast<int64_t>(now))) {
            continue;
        }
        KEP_LOGLINE_DEBUG("thread timeout is %ld", static_cast<long>(now - thread->GetUpdateTime()));
        if (m_pEventHandle != nullptr) {
            m_pEventHandle->OnThreadTimeOut(thread);
        }
    }
    m_tLastCheckTime = now;
    return 0;
}

void CThreadEventHandle::OnThreadTimeOut(CThread*& pThread) {
    if (pThread == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "The input param is null", "%s", "");
        return;
    }
    const std::string name = pThread->GetThreadName();
    const unsigned long id = static_cast<unsigned long>(pThread->GetThreadID());
    KEP_LOGLINE_INFO("OnThreadTimeOut, The thread is time out, restart process.", "threadname=%s, thread_id=0x%0lX",
                     name.c_str(), id);
    WriteProcessDump(name, id);
    std::this_thread::sleep_for(std::chrono::milliseconds(kExitDelayMs));
    ::_exit(kExitStuckThread);
}

}  // namespace BP
