#include "ZorvDaemonThread.h"

#include "GeConfig.h"
#include "KepLogLine.h"
#include "SSUtilities.h"

#include <pthread.h>
#include <thread>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

void appexit() {
    KEP_LOGLINE_WARN("appexit", "System Calling Error ,exit");
    ::sleep(30);
    std::abort();
}

CThread_Stat_Reporter::CThread_Stat_Reporter(const char* name, THREAD_TYPE type, int tid)
    : m_nThreadIndex(-1), m_lastSec(0), m_lastUsec(0), m_ulProcessNum(0), m_enThreadType(type) {
    m_nThreadIndex = CZORV_Daemon_Thread::instance()->RegistThread(this, name, tid);
}

CThread_Stat_Reporter::~CThread_Stat_Reporter() {
    try {
        CZORV_Daemon_Thread::instance()->UnregistThread(m_nThreadIndex);
        KEP_LOGLINE_DEBUG("Thread stat reporter unregist success,index=%d enThreadType=%d.", m_nThreadIndex,
                          static_cast<int>(m_enThreadType));
    } catch (...) {
    }
}

void CThread_Stat_Reporter::ReportStat(const timeval& now, unsigned long count) {
    m_lastSec = now.tv_sec;
    m_lastUsec = now.tv_usec;
    m_ulProcessNum += count;
}

timeval CThread_Stat_Reporter::getLastReportTime() const {
    timeval tv;
    tv.tv_sec = m_lastSec;
    tv.tv_usec = m_lastUsec;
    return tv;
}

CZORV_Daemon_Thread::CZORV_Daemon_Thread()
    : m_nThreadFlag(false),
      m_ulMaxThreadCheckInterval(30),
      m_ulRestartServer(0),
      m_ulCoreDump(0),
      m_tvLastCheckTime(0),
      m_RegisteredThreadNum(0),
      m_iRecordRestartThreshold(1) {
    std::memset(m_ThreadArray, 0, sizeof(m_ThreadArray));
}

CZORV_Daemon_Thread* CZORV_Daemon_Thread::instance() {
    static CZORV_Daemon_Thread daemon;
    return &daemon;
}

void CZORV_Daemon_Thread::Reset(unsigned long checkInterval, int recordRestartThreshold) {
    m_ulMaxThreadCheckInterval = (checkInterval < 300 || checkInterval > 600) ? 600 : checkInterval;
    m_iRecordRestartThreshold =
        (recordRestartThreshold < 1 || recordRestartThreshold > 500) ? 1 : recordRestartThreshold;
    std::lock_guard<std::recursive_mutex> g(m_ThreadArrayMutex);
    std::memset(m_ThreadArray, 0, sizeof(m_ThreadArray));
    m_FreeIndexList.clear();
    for (int i = 0; i < kSlots; ++i) m_FreeIndexList.push_back(i);
    m_RegisteredThreadNum = 0;
    m_tvLastCheckTime = 0;
}

int CZORV_Daemon_Thread::Init(unsigned long checkInterval, unsigned long restart, unsigned long coreDump) {
    m_nThreadFlag = false;
    m_ulRestartServer = restart;
    m_ulCoreDump = coreDump;
    char value[63] = {0};
    int threshold = 1;
    if (CGE_Config::instance()->get("MU_PROCESS_RESTART_THRESHOLD", "RecordRestartThreshold", value, sizeof(value)) ==
            0 &&
        value[0] != '\0' && digit_check(value) == 0) {
        threshold = std::atoi(value);
    }
    Reset(checkInterval, threshold);
    try {
        std::thread([this] { svc(); }).detach();
    } catch (...) {
        KEP_LOGLINE_ERROR(0, "Open deamon thread fail", "%s", "");
        KEP_LOGLINE_ERROR(0, "Init ZORV_Daemon_Thread fail", "%s", "");
        return -1;
    }
    KEP_LOGLINE_DEBUG("Init ZORV_Daemon_Thread success");
    return 0;
}

int CZORV_Daemon_Thread::RegistThread(CThread_Stat_Reporter* reporter, const char* name, int tid) {
    if (reporter == nullptr || name == nullptr) {
        KEP_LOGLINE_ERROR(0, "Thread Regist to Daemon fail",
                          "The parameter is invalid, pReporter[%p], pszThreadName[%p]", static_cast<void*>(reporter),
                          static_cast<const void*>(name));
        return -1;
    }
    std::lock_guard<std::recursive_mutex> g(m_ThreadArrayMutex);
    if (m_FreeIndexList.empty()) {
        KEP_LOGLINE_ERROR(0, "m_FreeIndexList is empty", "%s", "");
        return -1;
    }
    ++m_RegisteredThreadNum;
    const int index = m_FreeIndexList.front();
    m_FreeIndexList.pop_front();
    tagThreadInfo& slot = m_ThreadArray[index];
    slot.m_ulThreadID = static_cast<unsigned long>(pthread_self());
    slot.m_nThreadIndex = index;
    slot.m_nTID = tid;
    slot.m_ulProcessNum = 0;
    std::strncpy(slot.m_szThreadName, name, 64);
    slot.m_szThreadName[64] = '\0';
    timeval now;
    ::gettimeofday(&now, nullptr);
    slot.m_tvStartTime = now.tv_sec;
    slot.m_tvAliveTime = now.tv_sec;
    slot.m_pReporter = reporter;
    return index;
}

int CZORV_Daemon_Thread::UnregistThread(int index) {
    if (index < 0 || index >= kSlots) return -1;
    std::lock_guard<std::recursive_mutex> g(m_ThreadArrayMutex);
    tagThreadInfo& slot = m_ThreadArray[index];
    if (slot.m_nThreadIndex != index || slot.m_pReporter == nullptr) return -1;
    KEP_LOGLINE_DEBUG("Thread unregsiter success, thread=%s:%0lX, index=%d.", slot.m_szThreadName, slot.m_ulThreadID,
                      index);
    std::memset(&slot, 0, sizeof(slot));
    m_FreeIndexList.push_back(index);
    --m_RegisteredThreadNum;
    return 0;
}

int CZORV_Daemon_Thread::RegisteredCount() {
    std::lock_guard<std::recursive_mutex> g(m_ThreadArrayMutex);
    return m_RegisteredThreadNum;
}

CZORV_Daemon_Thread::SweepResult CZORV_Daemon_Thread::Sweep(long now) {
    if (now < m_tvLastCheckTime || now - m_tvLastCheckTime > static_cast<long>(m_ulMaxThreadCheckInterval)) {
        if (m_tvLastCheckTime != 0) KEP_LOGLINE_WARN("Check systime fail", "systime is abnormal.");
        m_tvLastCheckTime = now;
        return SWEEP_CLOCK_JUMP;
    }
    std::lock_guard<std::recursive_mutex> g(m_ThreadArrayMutex);
    int stuckRecord = 0;
    for (int i = 0; i < kSlots; ++i) {
        tagThreadInfo& slot = m_ThreadArray[i];
        if (slot.m_ulThreadID == 0 || slot.m_pReporter == nullptr) continue;
        slot.m_tvAliveTime = slot.m_pReporter->getLastReportTime().tv_sec;
        slot.m_ulProcessNum = slot.m_pReporter->getProcessNum();
        const long silent = now - slot.m_tvAliveTime;
        const int type = static_cast<int>(slot.m_pReporter->getThreadType());
        if (silent > 30) {
            KEP_LogRunLine(KEP_LOG_EMERG, 0, "Thread update status fail", __FILE__, __LINE__, __FUNCTION__,
                           "Thread=%s:%lX, TID=%d has not update stat 30s, last report=%ld ThreadType=%d.",
                           slot.m_szThreadName, slot.m_ulThreadID, slot.m_nTID, slot.m_tvAliveTime, type);
        }
        if (silent > static_cast<long>(m_ulMaxThreadCheckInterval) && slot.m_tvAliveTime != 0) {
            KEP_LogRunLine(KEP_LOG_EMERG, 0, "Thread update status fail", __FILE__, __LINE__, __FUNCTION__,
                           "thread=%s:%0lX, TID=%d has not update stat too long time, last report=%ld,restart "
                           "flag=%lu dump flag=%lu ThreadType=%d.",
                           slot.m_szThreadName, slot.m_ulThreadID, slot.m_nTID, slot.m_tvAliveTime, m_ulRestartServer,
                           m_ulCoreDump, type);
            if (type == REAL_RECORD_DAEMON) {
                ++stuckRecord;
                if (stuckRecord < m_iRecordRestartThreshold) continue;
            }
            KEP_LogRunLine(KEP_LOG_EMERG, 0, "The process is going to be killed.", __FILE__, __LINE__, __FUNCTION__,
                           "pid[%d]", static_cast<int>(::getpid()));
            return SWEEP_KILL;
        }
    }
    m_tvLastCheckTime = now;
    return SWEEP_OK;
}

void CZORV_Daemon_Thread::svc() {
    pthread_setname_np(pthread_self(), "mu_daemon");
    m_tvLastCheckTime = static_cast<long>(std::time(nullptr));
    while (!m_nThreadFlag) {
        for (int i = 0; i < 30; ++i) {
            ::sleep(1);
            if (m_nThreadFlag) return;
        }
        if (Sweep(static_cast<long>(std::time(nullptr))) == SWEEP_KILL) {
            // The table lock is taken again so that nothing registers while the process ends.
            std::lock_guard<std::recursive_mutex> g(m_ThreadArrayMutex);
            appexit();
        }
    }
}

void CZORV_Daemon_Thread::close() { m_nThreadFlag = true; }
