// Flow-controlled work queue: bounded, rate-limited, with its own worker
// threads, a per-item age limit, flow-control alarms and a statistics line
// every period.
//
// A derived class supplies QFC_MsgProc (process one item) and QFC_MsgFree
// (release it); producers call enqueue_tail from any thread. An item belongs
// to the queue once enqueue_tail returned 0 and is released exactly once
// through QFC_MsgFree; on 1 the caller keeps it.
//
// A derived class must call Fini() in its own destructor: the base destructor
// runs after the derived hooks are gone.
#pragma once

#include <atomic>
#include <functional>
#include <list>
#include <string>

#include <ace/Auto_Event.h>
#include <ace/Event_Handler.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Synch_Traits.h>
#include <ace/Task.h>
#include <ace/Time_Value.h>

// One queued item.
typedef struct _FLOW_CONGTROL_MSG {
    ACE_Time_Value EnQueueTime;  // whole seconds when queued
    void* pData;                 // the producer's item
} FLOW_CONGTROL_MSG;

typedef std::list<FLOW_CONGTROL_MSG*> FlowControl_Q;

enum EN_QFC_ALARM_TYPE {
    QFC_ALARM_TYPE_QUEUE_FULL = 0,
    QFC_ALARM_TYPE_TIME_OUT = 1,
    QFC_ALARM_TYPE_SPEED_LIMIT = 2,
    QFC_ALARM_TYPE_MAX = 3
};

// Reason texts, indexed by EN_QFC_ALARM_TYPE.
extern const char* szFlowControlDescription[QFC_ALARM_TYPE_MAX];

// Receives the flow-control alarms of every queue (the gateway's emergency
// protection). Calls arrive with the queue's alarm lock held.
class IQfcAlarmSink {
public:
    virtual ~IQfcAlarmSink() {}
    virtual void OnFluxControlWarn(std::string& strProtocal, std::string& strQueName, std::string& strReason) = 0;
    virtual void OnFluxControlResume(std::string& strProtocal, std::string& strQueName, std::string& strReason) = 0;
};

// Runs the queues' periodic alarm timers (by default the gateway's shared reactor).
class IQfcTimerSource {
public:
    virtual ~IQfcTimerSource() {}
    // Timer id, or -1.
    virtual long RegistTimer(ACE_Event_Handler* handler, const void* arg, const ACE_Time_Value& delay,
                             const ACE_Time_Value& interval) = 0;
    virtual int UnRegistTimer(long timer_id, int dont_call_handle_close) = 0;
};

// Periodic alarm check of one queue; `arg` is the queue.
class CQfcAlarmTimer : public ACE_Event_Handler {
public:
    virtual ~CQfcAlarmTimer();
    virtual int handle_timeout(const ACE_Time_Value& current_time, const void* arg);
};

class CQueueFlowControl : public ACE_Task<ACE_MT_SYNCH> {
public:
    CQueueFlowControl(std::string strQueName, std::string strProtocal);
    virtual ~CQueueFlowControl();

    void SetMaxQueMsgCount(ACE_UINT32 ulMaxMsgCnt);
    // Milliseconds.
    void SetMaxTimeOutSec(ACE_UINT32 ulTimeoutMs);
    void SetMaxEnQueRate(ACE_UINT32 ulMaxRateCnt);
    // At most 32.
    void SetMaxMsgProcThreadNum(ACE_UINT32 ulThreadNum);
    void SetMaxAlarmIntervalSec(ACE_UINT32 ulIntervalSec);

    // Applies the five limits (count, time-out ms, rate, threads, alarm interval) and starts the queue.
    bool initAllMaxValue(ACE_UINT32 ulMaxMsgCnt, ACE_UINT32 ulTimeoutMs, ACE_UINT32 ulMaxRateCnt,
                         ACE_UINT32 ulThreadNum, ACE_UINT32 ulIntervalSec);
    // Registers the 30 s alarm timer and starts the workers; true when running
    // (also when already running). A worker count of 0 is refused.
    bool Init();
    // Releases every queued item, cancels the timer and waits for the workers
    // to leave (a worker calling it does not wait for itself).
    void Fini();

    // 0 queued (the queue owns the item), 1 refused (the caller keeps it).
    int enqueue_tail(void* pData);

    virtual int svc();
    virtual int QFC_MsgProc(void* pData);
    virtual void QFC_MsgFree(void* pData);
    // Non-zero refuses the item.
    virtual int QFC_CheckQueueRate();

    void sendFlowContolAlarm(EN_QFC_ALARM_TYPE type);
    void sendFlowContolAlarmResume(EN_QFC_ALARM_TYPE type);
    void printMsgStatToString();

    const std::string& GetQueName() const { return m_strQueName; }
    const std::string& GetProtocal() const { return m_strProtocal; }
    ACE_UINT32 GetQueuedCount();

    // Process-wide seams: where alarms go (null: the gateway's emergency
    // protection) and which reactor runs the alarm timers (null: the
    // gateway's shared reactor).
    static void SetAlarmSink(IQfcAlarmSink* sink);
    static void SetTimerSource(IQfcTimerSource* source);
    // Time source of this queue (whole seconds are used); empty: the framework
    // clock for item times and the wall clock for alarm times. Set before Init.
    void SetClock(std::function<ACE_Time_Value()> clock);

protected:
    std::string m_strQueName;
    std::string m_strProtocal;
    ACE_UINT32 m_ulDiscardCnt;
    ACE_UINT32 m_ulRecvCnt;
    time_t m_lastRecordTime;
    ACE_Time_Value m_ulMsgTimeOutMs;
    ACE_UINT32 m_ulMaxMsgCnt;
    ACE_UINT32 m_ulMaxRateCnt;
    ACE_UINT32 m_ulMaxIntervalSec;
    ACE_UINT32 m_ThreadNum;
    ACE_Recursive_Thread_Mutex m_post_to_app_mutex;
    FlowControl_Q m_FlowControlQue;
    ACE_UINT32 m_ulEnterQueCnt;
    ACE_Auto_Event m_evWait;
    ACE_UINT32 m_ulTotoalEnQueCnt;
    ACE_UINT32 m_ulReachRatelimitDiscardCnt;
    ACE_UINT32 m_ulRejectQueFullCnt;
    ACE_UINT32 m_ulProcTimeOutCnt;
    ACE_UINT32 m_ulProcSuccedCnt;
    ACE_UINT32 m_ulLastTotoalEnQueCnt;
    ACE_UINT32 m_ulLastReachRatelimitDiscardCnt;
    ACE_UINT32 m_ulLastRejectQueFullCnt;
    ACE_UINT32 m_ulLastProcTimeOutCnt;
    ACE_UINT32 m_ulLastProcSuccedCnt;
    std::atomic<bool> m_init_b;
    std::atomic<bool> m_work_b;
    ACE_Recursive_Thread_Mutex m_init_mutex;
    bool m_szbAlarmQueStatus[QFC_ALARM_TYPE_MAX];
    ACE_Time_Value m_szLastAlarmTime[QFC_ALARM_TYPE_MAX];
    CQfcAlarmTimer m_QfcAlarmTimer;
    long m_lQfcAlarmTimerID;

    // Framework seconds (or the injected clock).
    time_t nowSeconds() const;
    // Wall clock (or the injected clock).
    ACE_Time_Value nowWallClock() const;

private:
    CQueueFlowControl(const CQueueFlowControl&) = delete;
    CQueueFlowControl& operator=(const CQueueFlowControl&) = delete;

    std::function<ACE_Time_Value()> m_clock;
    IQfcTimerSource* m_timerSource;  // the source the running timer came from
};
