// Flow-controlled work queue.
#include "VuzQfc.h"

#include <sys/time.h>

#include <ace/Guard_T.h>
#include <ace/OS_NS_sys_time.h>
#include <ace/OS_NS_Thread.h>
#include <ace/Thread.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include "BPMemStat.h"
#include "BPOSTime.h"
#include "KepLogLine.h"
#include "QfcDefaults.h"
#include "VuzUtility.h"

const char* szFlowControlDescription[QFC_ALARM_TYPE_MAX] = {"queue full", "over time", "speed limit exceeded"};

namespace {

const ACE_UINT32 iMaxFlowControlThreadNum = 32;
const int KEP_VUZ_ONVIF_APP_OBJECT_INVALID = 189108041;

IQfcAlarmSink* g_qfcAlarmSink = 0;
IQfcTimerSource* g_qfcTimerSource = 0;
ACE_Recursive_Thread_Mutex g_qfcSeamMutex;

// The alarm sink set by SetAlarmSink, else the default one; null when the lock fails.
IQfcAlarmSink* currentAlarmSink() {
    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, seam, g_qfcSeamMutex, 0);
    return g_qfcAlarmSink != 0 ? g_qfcAlarmSink : QfcDefaultAlarmSink();
}

// Queues whose alarm timer may fire, with the number of timer callbacks
// running for each. A queue leaves the set only when none runs, so a late
// callback never touches a stopped (or destroyed) queue.
std::mutex g_qfcLiveMutex;
std::condition_variable g_qfcLiveCv;
std::map<const CQueueFlowControl*, int>& liveQueues() {
    static std::map<const CQueueFlowControl*, int> queues;
    return queues;
}

void setLive(const CQueueFlowControl* queue, bool live) {
    std::unique_lock<std::mutex> lock(g_qfcLiveMutex);
    if (live) {
        liveQueues().insert(std::make_pair(queue, 0));
        return;
    }
    std::map<const CQueueFlowControl*, int>::iterator it = liveQueues().find(queue);
    if (it == liveQueues().end()) {
        return;
    }
    g_qfcLiveCv.wait(lock, [queue] { return liveQueues()[queue] == 0; });
    liveQueues().erase(queue);
}

bool enterCallback(const CQueueFlowControl* queue) {
    std::lock_guard<std::mutex> lock(g_qfcLiveMutex);
    std::map<const CQueueFlowControl*, int>::iterator it = liveQueues().find(queue);
    if (it == liveQueues().end()) {
        return false;
    }
    ++it->second;
    return true;
}

void leaveCallback(const CQueueFlowControl* queue) {
    std::lock_guard<std::mutex> lock(g_qfcLiveMutex);
    std::map<const CQueueFlowControl*, int>::iterator it = liveQueues().find(queue);
    if (it != liveQueues().end() && it->second > 0) {
        --it->second;
    }
    g_qfcLiveCv.notify_all();
}

// The queue whose worker loop runs on this thread, if any.
thread_local const CQueueFlowControl* t_workerOf = 0;

}  // namespace

CQfcAlarmTimer::~CQfcAlarmTimer() {}

int CQfcAlarmTimer::handle_timeout(const ACE_Time_Value&, const void* arg) {
    if (arg == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_APP_OBJECT_INVALID, "Qfc alarm resume timer handle timeout.",
                          "Input arg is null.");
        return -1;
    }
    CQueueFlowControl* queue = static_cast<CQueueFlowControl*>(const_cast<void*>(arg));
    if (!enterCallback(queue)) {
        return 0;
    }
    queue->sendFlowContolAlarmResume(QFC_ALARM_TYPE_QUEUE_FULL);
    queue->sendFlowContolAlarmResume(QFC_ALARM_TYPE_TIME_OUT);
    queue->sendFlowContolAlarmResume(QFC_ALARM_TYPE_SPEED_LIMIT);
    queue->printMsgStatToString();
    leaveCallback(queue);
    return 0;
}

CQueueFlowControl::CQueueFlowControl(std::string strQueName, std::string strProtocal)
    : m_strQueName(strQueName),
      m_strProtocal(strProtocal),
      m_ulDiscardCnt(0),
      m_ulRecvCnt(0),
      m_lastRecordTime(0),
      m_ulMsgTimeOutMs(2, 0),
      m_ulMaxMsgCnt(1024),
      m_ulMaxRateCnt(4294967295U),
      m_ulMaxIntervalSec(60),
      m_ThreadNum(1),
      m_ulEnterQueCnt(0),
      m_evWait(0),
      m_ulTotoalEnQueCnt(0),
      m_ulReachRatelimitDiscardCnt(0),
      m_ulRejectQueFullCnt(0),
      m_ulProcTimeOutCnt(0),
      m_ulProcSuccedCnt(0),
      m_ulLastTotoalEnQueCnt(0),
      m_ulLastReachRatelimitDiscardCnt(0),
      m_ulLastRejectQueFullCnt(0),
      m_ulLastProcTimeOutCnt(0),
      m_ulLastProcSuccedCnt(0),
      m_init_b(false),
      m_work_b(false),
      m_lQfcAlarmTimerID(-1),
      m_timerSource(0) {
    for (int i = 0; i < QFC_ALARM_TYPE_MAX; ++i) {
        m_szbAlarmQueStatus[i] = false;
        m_szLastAlarmTime[i] = ACE_Time_Value::zero;
    }
}

CQueueFlowControl::~CQueueFlowControl() { Fini(); }

void CQueueFlowControl::SetAlarmSink(IQfcAlarmSink* sink) {
    ACE_GUARD(ACE_Recursive_Thread_Mutex, guard, g_qfcSeamMutex);
    g_qfcAlarmSink = sink;
}

void CQueueFlowControl::SetTimerSource(IQfcTimerSource* source) {
    ACE_GUARD(ACE_Recursive_Thread_Mutex, guard, g_qfcSeamMutex);
    g_qfcTimerSource = source;
}

void CQueueFlowControl::SetClock(std::function<ACE_Time_Value()> clock) { m_clock = clock; }

time_t CQueueFlowControl::nowSeconds() const {
    if (m_clock) {
        return m_clock().sec();
    }
    return (time_t)BP::OSTime::Time();
}

ACE_Time_Value CQueueFlowControl::nowWallClock() const {
    if (m_clock) {
        return m_clock();
    }
    return ACE_OS::gettimeofday();
}

void CQueueFlowControl::SetMaxQueMsgCount(ACE_UINT32 ulMaxMsgCnt) { m_ulMaxMsgCnt = ulMaxMsgCnt; }

void CQueueFlowControl::SetMaxTimeOutSec(ACE_UINT32 ulTimeoutMs) {
    m_ulMsgTimeOutMs.set((time_t)(ulTimeoutMs / 1000), (suseconds_t)((ulTimeoutMs % 1000) * 1000));
}

void CQueueFlowControl::SetMaxEnQueRate(ACE_UINT32 ulMaxRateCnt) { m_ulMaxRateCnt = ulMaxRateCnt; }

void CQueueFlowControl::SetMaxMsgProcThreadNum(ACE_UINT32 ulThreadNum) {
    m_ThreadNum = ulThreadNum < iMaxFlowControlThreadNum ? ulThreadNum : iMaxFlowControlThreadNum;
}

void CQueueFlowControl::SetMaxAlarmIntervalSec(ACE_UINT32 ulIntervalSec) { m_ulMaxIntervalSec = ulIntervalSec; }

bool CQueueFlowControl::initAllMaxValue(ACE_UINT32 ulMaxMsgCnt, ACE_UINT32 ulTimeoutMs, ACE_UINT32 ulMaxRateCnt,
                                        ACE_UINT32 ulThreadNum, ACE_UINT32 ulIntervalSec) {
    SetMaxQueMsgCount(ulMaxMsgCnt);
    SetMaxTimeOutSec(ulTimeoutMs);
    SetMaxEnQueRate(ulMaxRateCnt);
    SetMaxMsgProcThreadNum(ulThreadNum);
    SetMaxAlarmIntervalSec(ulIntervalSec);
    return Init();
}

bool CQueueFlowControl::Init() {
    if (m_init_b) {
        return true;
    }
    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_init_mutex, false);
    if (m_init_b) {
        return true;
    }
    if (m_ThreadNum > iMaxFlowControlThreadNum) {
        m_ThreadNum = iMaxFlowControlThreadNum;
    }
    if (m_ThreadNum == 0) {
        KEP_LOGLINE_ERROR(1, "Init flow control queue.", "[QueName: %s , Protocal :%s]The worker thread count is 0.",
                          m_strQueName.c_str(), m_strProtocal.c_str());
        return false;
    }
    if (thr_count() > 0) {
        // Workers of an earlier run that stopped itself from a worker are still leaving.
        KEP_LOGLINE_ERROR(1, "Init flow control queue.",
                          "[QueName: %s , Protocal :%s]Workers of the last run are still active.", m_strQueName.c_str(),
                          m_strProtocal.c_str());
        return false;
    }
    m_work_b = true;

    IQfcTimerSource* source = 0;
    {
        ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, seam, g_qfcSeamMutex, false);
        source = g_qfcTimerSource;
    }
    if (source == 0) {
        source = QfcDefaultTimerSource();
    }
    m_lQfcAlarmTimerID = -1;
    setLive(this, true);
    if (source != 0) {
        m_lQfcAlarmTimerID = source->RegistTimer(&m_QfcAlarmTimer, this, ACE_Time_Value::zero, ACE_Time_Value(30, 0));
    }
    m_timerSource = source;
    if (m_lQfcAlarmTimerID == -1) {
        KEP_LOGLINE_ERROR(1, "Init flow control queue.",
                          "[QueName: %s , Protocal :%s]Failed to register the alarm timer.", m_strQueName.c_str(),
                          m_strProtocal.c_str());
        setLive(this, false);
        m_work_b = false;
        return false;
    }

    ACE_thread_t threadIds[iMaxFlowControlThreadNum];
    for (ACE_UINT32 i = 0; i < iMaxFlowControlThreadNum; ++i) {
        threadIds[i] = ACE_OS::NULL_thread;
    }
    // Joinable workers, so that Fini can wait until every one has fully left.
    if (activate(THR_NEW_LWP | THR_JOINABLE, (int)m_ThreadNum, 0, ACE_DEFAULT_THREAD_PRIORITY, -1, 0, 0, 0, 0,
                 threadIds) != 0) {
        KEP_LOGLINE_ERROR(1, "Init flow control queue.",
                          "[QueName: %s , Protocal :%s]Failed to start %u worker threads.", m_strQueName.c_str(),
                          m_strProtocal.c_str(), m_ThreadNum);
        m_work_b = false;
        return false;
    }
    for (ACE_UINT32 i = 0; i < m_ThreadNum; ++i) {
        VuzUtility().pthreadSetThreadname((unsigned long)threadIds[i], m_strQueName.c_str());
    }
    m_init_b = true;
    return true;
}

void CQueueFlowControl::Fini() {
    {
        ACE_GUARD(ACE_Recursive_Thread_Mutex, guard, m_post_to_app_mutex);
        size_t pending = m_FlowControlQue.size();
        while (pending-- > 0 && !m_FlowControlQue.empty()) {
            FLOW_CONGTROL_MSG* msg = m_FlowControlQue.front();
            m_FlowControlQue.pop_front();
            if (m_ulEnterQueCnt > 0) {
                --m_ulEnterQueCnt;
            }
            if (msg == 0) {
                continue;
            }
            if (msg->pData != 0) {
                QFC_MsgFree(msg->pData);
            }
            BP_Delete(msg, BP_MEM_ID_MAX);
        }
    }

    setLive(this, false);
    {
        ACE_GUARD(ACE_Recursive_Thread_Mutex, guard, m_init_mutex);
        if (m_lQfcAlarmTimerID != -1) {
            if (m_timerSource != 0) {
                (void)m_timerSource->UnRegistTimer(m_lQfcAlarmTimerID, 1);
            }
            m_lQfcAlarmTimerID = -1;
        }
        m_init_b = false;
        m_work_b = false;
    }

    // Wake the workers until all have left their loop, then join them.
    const size_t self = (t_workerOf == this) ? 1 : 0;
    while (thr_count() > self) {
        m_evWait.signal();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (self == 0) {
        (void)wait();
    }
}

ACE_UINT32 CQueueFlowControl::GetQueuedCount() {
    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_post_to_app_mutex, 0);
    return m_ulEnterQueCnt;
}

int CQueueFlowControl::enqueue_tail(void* pData) {
    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_post_to_app_mutex, 1);
    ++m_ulTotoalEnQueCnt;

    if (QFC_CheckQueueRate() != 0) {
        ++m_ulReachRatelimitDiscardCnt;
        sendFlowContolAlarm(QFC_ALARM_TYPE_SPEED_LIMIT);
        return 1;
    }
    if (m_ulEnterQueCnt >= m_ulMaxMsgCnt) {
        sendFlowContolAlarm(QFC_ALARM_TYPE_QUEUE_FULL);
        ++m_ulRejectQueFullCnt;
        KEP_LOGLINE_ERROR(1, "Enqueue message.",
                          "[QueName: %s , Protocal :%s]The message count is reached the upper limit %u, discarded: %u",
                          m_strQueName.c_str(), m_strProtocal.c_str(), m_ulMaxMsgCnt, m_ulRejectQueFullCnt);
        return 1;
    }
    FLOW_CONGTROL_MSG* msg = BP_New<FLOW_CONGTROL_MSG>(BP_MEM_ID_MAX);
    if (msg == 0) {
        KEP_LOGLINE_ERROR(1, "Point pMsgEnQue is null.", "Make sure there is something wrong");
        return 1;
    }
    msg->EnQueueTime = ACE_Time_Value(nowSeconds(), 0);
    msg->pData = pData;
    try {
        m_FlowControlQue.push_back(msg);
    } catch (const std::bad_alloc&) {
        BP_Delete(msg, BP_MEM_ID_MAX);
        KEP_LOGLINE_ERROR(1, "Point pMsgEnQue is null.", "Make sure there is something wrong");
        return 1;
    }
    ++m_ulEnterQueCnt;
    m_evWait.signal();
    KEP_LOGLINE_DEBUG("[QueName: %s , Protocal :%s]The queue message count is %u", m_strQueName.c_str(),
                      m_strProtocal.c_str(), m_ulEnterQueCnt);
    return 0;
}

int CQueueFlowControl::QFC_CheckQueueRate() {
    const time_t now = nowSeconds();
    if (m_lastRecordTime > now || now - m_lastRecordTime > 1) {
        KEP_LOGLINE_DEBUG("[QFC] Discard received message. DiscardCnt :%u, RecvCnt:%u, lastTime:%ld , Cur:%ld ",
                          m_ulDiscardCnt, m_ulRecvCnt, (long)m_lastRecordTime, (long)now);
        m_ulDiscardCnt = 0;
        m_lastRecordTime = now;
        m_ulRecvCnt = 1;
        return 0;
    }
    ++m_ulRecvCnt;
    if (m_ulRecvCnt <= m_ulMaxRateCnt) {
        return 0;
    }
    ++m_ulDiscardCnt;
    return 1;
}

int CQueueFlowControl::svc() {
    t_workerOf = this;
    bool timedOut = false;
    bool succeeded = false;
    while (m_work_b) {
        FLOW_CONGTROL_MSG* msg = 0;
        {
            ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_post_to_app_mutex, 0);
            if (timedOut) {
                ++m_ulProcTimeOutCnt;
            }
            if (succeeded) {
                ++m_ulProcSuccedCnt;
            }
            timedOut = false;
            succeeded = false;
            if (!m_FlowControlQue.empty()) {
                msg = m_FlowControlQue.front();
                m_FlowControlQue.pop_front();
                if (m_ulEnterQueCnt > 0) {
                    --m_ulEnterQueCnt;
                }
            }
        }
        if (msg == 0) {
            m_evWait.wait();
            continue;
        }
        const ACE_Time_Value now(nowSeconds(), 0);
        if (now > msg->EnQueueTime + m_ulMsgTimeOutMs) {
            QFC_MsgFree(msg->pData);
            BP_Delete(msg, BP_MEM_ID_MAX);
            timedOut = true;
            sendFlowContolAlarm(QFC_ALARM_TYPE_TIME_OUT);
            KEP_LOGLINE_ERROR(1, "Process msg.", "[QueName: %s , Protocal :%s]The message process timeout.",
                              m_strQueName.c_str(), m_strProtocal.c_str());
        } else {
            if (QFC_MsgProc(msg->pData) == 0) {
                succeeded = true;
            }
            QFC_MsgFree(msg->pData);
            BP_Delete(msg, BP_MEM_ID_MAX);
        }
    }
    // Outcomes of the last pass still count.
    {
        ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_post_to_app_mutex, 0);
        if (timedOut) {
            ++m_ulProcTimeOutCnt;
        }
        if (succeeded) {
            ++m_ulProcSuccedCnt;
        }
    }
    t_workerOf = 0;
    return 0;
}

int CQueueFlowControl::QFC_MsgProc(void*) {
    KEP_LOGLINE_ERROR(1, "Process message.", "The message process must be overwrite.");
    return 0;
}

void CQueueFlowControl::QFC_MsgFree(void*) {}

void CQueueFlowControl::sendFlowContolAlarm(EN_QFC_ALARM_TYPE type) {
    if ((int)type < 0 || type >= QFC_ALARM_TYPE_MAX) {
        return;
    }
    ACE_GUARD(ACE_Recursive_Thread_Mutex, guard, m_init_mutex);
    const ACE_Time_Value now = nowWallClock();
    if (m_szbAlarmQueStatus[type]) {
        m_szLastAlarmTime[type] = now;
        return;
    }
    std::string reason = szFlowControlDescription[type];
    IQfcAlarmSink* sink = currentAlarmSink();
    if (sink == 0) {
        return;
    }
    sink->OnFluxControlWarn(m_strProtocal, m_strQueName, reason);
    m_szbAlarmQueStatus[type] = true;
    m_szLastAlarmTime[type] = now;
}

void CQueueFlowControl::sendFlowContolAlarmResume(EN_QFC_ALARM_TYPE type) {
    if ((int)type < 0 || type >= QFC_ALARM_TYPE_MAX) {
        return;
    }
    ACE_GUARD(ACE_Recursive_Thread_Mutex, guard, m_init_mutex);
    if (!m_szbAlarmQueStatus[type]) {
        return;
    }
    const ACE_Time_Value now = nowWallClock();
    if (now < m_szLastAlarmTime[type] + ACE_Time_Value((time_t)m_ulMaxIntervalSec, 0)) {
        return;
    }
    std::string reason = szFlowControlDescription[type];
    IQfcAlarmSink* sink = currentAlarmSink();
    if (sink == 0) {
        return;
    }
    sink->OnFluxControlResume(m_strProtocal, m_strQueName, reason);
    m_szbAlarmQueStatus[type] = false;
}

void CQueueFlowControl::printMsgStatToString() {
    ACE_UINT32 total = 0, rate = 0, full = 0, timeout = 0, succeed = 0;
    {
        ACE_GUARD(ACE_Recursive_Thread_Mutex, guard, m_post_to_app_mutex);
        if (m_ulTotoalEnQueCnt == m_ulLastTotoalEnQueCnt) {
            return;
        }
        total = m_ulTotoalEnQueCnt - m_ulLastTotoalEnQueCnt;
        rate = m_ulReachRatelimitDiscardCnt - m_ulLastReachRatelimitDiscardCnt;
        full = m_ulRejectQueFullCnt - m_ulLastRejectQueFullCnt;
        timeout = m_ulProcTimeOutCnt - m_ulLastProcTimeOutCnt;
        succeed = m_ulProcSuccedCnt - m_ulLastProcSuccedCnt;
        m_ulLastTotoalEnQueCnt = m_ulTotoalEnQueCnt;
        m_ulLastReachRatelimitDiscardCnt = m_ulReachRatelimitDiscardCnt;
        m_ulLastRejectQueFullCnt = m_ulRejectQueFullCnt;
        m_ulLastProcTimeOutCnt = m_ulProcTimeOutCnt;
        m_ulLastProcSuccedCnt = m_ulProcSuccedCnt;
    }
    KEP_LOGLINE_INFO(
        "Flow control message statistics in this period.",
        "[QueName: %s , Protocal :%s] Recieve total message : %u, discard: exceed rate limit : %u, queue full : "
        "%u, process timeout : %u, process succeed : %u.",
        m_strQueName.c_str(), m_strProtocal.c_str(), total, rate, full, timeout, succeed);
}
