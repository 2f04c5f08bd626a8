// Service thread: one OS thread with a command queue and a set of services.
#pragma once

#include "Cmd.h"
#include "IService.h"

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Synch_Traits.h>
#include <ace/Task_T.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

namespace BP {

// Body of the flux-control notice (message type 0x8002), native byte order.
// The carrying block has room for the record, the name and one more byte.
struct fluxControlWarnInfo {
    uint32_t uiThreadID;
    bool bIsFluxControlWarn;  // true: warning raised; false: resumed
    uint32_t uiLevel;
    uint32_t uiNameLength;
    char pThreadName[1];  // thread name, zero-terminated, runs past the record
};
typedef fluxControlWarnInfo FLUX_CONTROL_WARN_INFO;

// Internal notice types handled by the main control.
enum enBPNoticeType {
    BP_NOTICE_LINK_STATUS = 0x8001,
    BP_NOTICE_FLUX_CONTROL = 0x8002,
    BP_NOTICE_LOG = 0x8003,
    BP_NOTICE_DB = 0x8004,
    BP_NOTICE_CONFIG = 0x8005
};

class CThread : public ACE_Task<ACE_MT_SYNCH> {
public:
    static constexpr unsigned MAX_CMDS_PER_ROUND = 64;
    static constexpr unsigned FLUX_LEVEL_NUM = 4;

    CThread();
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // name (a char text, may be null) becomes the thread name. spawn: start an
    // OS thread; otherwise the calling thread becomes this thread and runs
    // svc() itself. 0 on success, 1 on failure.
    virtual int open(const void* name, bool spawn);
    virtual int NotifyEx(CCmd* cmd, long arg);
    int svc() override;

    // Clears the running flag and waits for the thread (kills it when hung).
    int close();
    int kill();

    // 0: queued, the thread owns the command; KEP_BP_THREAD_BUSY: refused by
    // flux control (the caller keeps it); 1: null command. Count, flux
    // decision and append take the queue lock once; the first command after
    // the loop went idle wakes it. Any thread.
    int Notify(CCmd* cmd);
    // Handles one command at once in the calling thread; the command stays the
    // caller's. 1 for an unknown service.
    int ProcessSyncCmd(CCmd& cmd);

    int AddService(IService* service) { return m_serviceSet.AddService(service); }
    int DelService(IService*& service) { return m_serviceSet.DelService(service); }
    IService* FindService(unsigned id) { return m_serviceSet.FindService(id); }
    unsigned GetSessionCount() { return m_serviceSet.GetSessionCount(); }
    CServiceSet& GetServiceSet() { return m_serviceSet; }

    unsigned GetCmdCount();
    // Sum of the services' payloads, or the queue length when that sum is 0.
    unsigned GetThreadPayload();
    // True when the watchdog time is older than the watchdog time-out (if set).
    bool IsTimeout(int64_t now) const;

    void setTimeout(unsigned seconds) { m_uiTimeout = seconds; }
    unsigned getTimeout() const { return m_uiTimeout; }
    int64_t GetUpdateTime() const { return m_llUpdateTime.load(std::memory_order_relaxed); }
    void SetUpdateTime(int64_t t) { m_llUpdateTime.store(t, std::memory_order_relaxed); }
    ACE_thread_t GetThreadID() const { return m_threadID; }
    ACE_hthread_t GetThreadHandle() const { return m_threadHandle; }
    std::string GetThreadName() const { return m_strThreadName; }
    void SetThreadName(const std::string& name) { m_strThreadName = name; }
    void SetThreadStackSize(int size) { m_iStackSize = size; }
    int GetThreadStackSize() const { return m_iStackSize; }
    bool IsRunning() const { return m_bRunning.load(); }
    void SetIdleMode(bool idle) { m_bIdleMode = idle; }
    bool GetIdleMode() const { return m_bIdleMode; }
    void SetCmdQueueLength(unsigned capacity) { m_uiCmdQueueLength = capacity; }
    unsigned GetCmdQueueLength() const { return m_uiCmdQueueLength; }
    void SetConnectDatabase(bool connect) { m_bConnectDb = connect; }
    bool GetConnectDatabase() const { return m_bConnectDb; }
    void SetIsCommuThread(bool commu) { m_bIsCommuThread = commu; }
    bool IsCommuThread() const { return m_bIsCommuThread; }
    bool IsRtpThread() const { return m_bRtpName; }
    void SetIdleTime(unsigned ms) { m_uiIdleTime = ms; }
    unsigned GetIdleTime() const { return m_uiIdleTime; }
    // Readable while a wake-up is pending for the idle wait (an eventfd); -1
    // when none could be made (the idle wait then sleeps its full time).
    int GetWakeHandle() const { return m_iWakeFd; }
    // Whether a flux-control warning of `level` (0..3) is outstanding.
    bool IsFluxWarnRaised(unsigned level) const;

    static void SetMainThread(CThread* thread);
    static CThread* GetMainThread();

protected:
    // Handles up to 64 queued commands; how many were handled.
    virtual unsigned ProcessCmd();
    // Front command of the queue or null; sends resume notices when due.
    CCmd* GetQueueCmd();
    // Up to `max` commands from the front of the queue, oldest first, in one
    // lock; how many. Sends resume notices when due.
    unsigned TakeQueueCmds(CCmd** cmds, unsigned max);
    void NotifyUpdateTime();
    // One attempt to open the thread's database connection (20 s rule).
    void ConnectDb();

private:
    // The task's own hooks, kept as ACE defines them (ACE calls close(0) when
    // svc() returns); the thread is driven by open(name, spawn) and close().
    int open(void* args) override { return ACE_Task<ACE_MT_SYNCH>::open(args); }
    int close(u_long flags) override { return ACE_Task<ACE_MT_SYNCH>::close(flags); }

    void SendFluxControlWarn(bool warn, unsigned short level);
    // Ends the idle wait now or, when none runs, the next one at once.
    void Wake();
    // Waits up to IdleTime ms for a command, or for the handles of a service.
    void IdleWait();
    void SendResumeNotices(int left);
    void WarnLevelsUpTo(unsigned short level, int capacity, int count);

    unsigned m_uiTimeout = 0;
    std::atomic<int64_t> m_llUpdateTime{0};
    ACE_thread_t m_threadID = 0;
    ACE_hthread_t m_threadHandle;
    std::string m_strThreadName;
    int m_iStackSize = 131072;
    std::atomic<bool> m_bRunning{true};
    bool m_bIdleMode = false;
    CServiceSet m_serviceSet;
    std::deque<CCmd*> m_cmdQueue;
    unsigned m_uiCmdQueueLength = 3000;
    ACE_Recursive_Thread_Mutex m_queueMutex;
    int m_iWakeFd = -1;
    std::atomic<bool> m_bWaiting{false};      // the loop is (about to be) asleep
    std::atomic<bool> m_bWakePending{false};  // the wake handle holds a count
    int64_t m_llLastDbFailTime = -1;
    bool m_bConnectDb = false;
    std::atomic<bool> m_bFluxWarn[FLUX_LEVEL_NUM];
    bool m_bIsCommuThread = false;
    bool m_bRtpName = false;
    unsigned m_uiIdleTime = 5;
    bool m_bSpawned = false;
    bool m_bJoined = false;
};

}  // namespace BP

// Copies the trace id of the command being handled by the calling thread;
// whether it is non-zero.
extern "C" bool getThreadTraceID(unsigned* traceId);
