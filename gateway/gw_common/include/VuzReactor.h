// Device reactor of the gateway: one worker thread running an epoll event loop
// (NVR_Reactor) and a bounded queue of the zorv commands of the devices bound
// to it. While the queue holds commands one notification of the reactor is
// posted on its loop; each dispatch of it (handle_exception) takes one command
// out, applies the drop rules, posts the next notification when commands
// remain, makes the command's session and lets it handle the command. Also
// usable as a plain event reactor for socket handlers and timers.
#pragma once

#include <atomic>
#include <cstddef>
#include <ctime>
#include <deque>
#include <mutex>
#include <string>

#include <ace/Event_Handler.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Task_T.h>
#include <ace/Thread_Mutex.h>
#include <ace/Thread_Semaphore.h>
#include <ace/Time_Value.h>

#include "Cmd.h"
#include "ISession.h"
#include "VuzInternalMsgType.h"

class NVR_Reactor;

const unsigned int MAX_CMD_CNT_PER_DEVICE = 512;
// Hard bound of a queue: stop-stream requests and device exceptions, which
// pass MAX_CMD_CNT_PER_DEVICE, are refused too once a queue holds this many.
const unsigned int MAX_CMD_CNT_HARD_PER_DEVICE = 2 * MAX_CMD_CNT_PER_DEVICE;
const unsigned int EXPAND_REACTOR_POOL_SIZE = 8;
const unsigned int INIT_REACTOR_POOL_SIZE = 16;

namespace BP {

// One queued command. Copies share the command pointer; whoever holds the
// record in a queue owns the command.
struct CVuzZorvCmd_ {
    CVuzZorvCmd_() : m_pCmd(nullptr), m_tRecvTime(0) {}
    BP::CCmd* m_pCmd;
    time_t m_tRecvTime;   // when the gateway service received the command
    std::string m_devID;  // key of the device (main-device or channel code)
};
typedef CVuzZorvCmd_ CVuzZorvCmd;

}  // namespace BP

typedef std::deque<BP::CVuzZorvCmd_> CCmdQueue;

class CVuzReactor : public ACE_Task<ACE_MT_SYNCH> {
public:
    // Each constructor starts the reactor (Init); a failed start is logged and
    // leaves an object without a working loop.
    CVuzReactor();
    explicit CVuzReactor(size_t unStackSize);
    CVuzReactor(size_t unStackSize, const char* pThreadName);
    // Stops the loop thread; queued commands that remain are deleted unhandled.
    virtual ~CVuzReactor();

    // 0 started, 1 failed.
    int Init();
    // Stops and joins the loop thread and frees the event loop. Also run by
    // ACE's shutdown (ACE::fini or process exit), before ACE frees its
    // per-thread state, for a reactor still running then; a second call does nothing.
    void UnInit();

    // Queues a clone of cmd.m_pCmd (the caller keeps its command). 0 queued;
    // 1 refused (lock, full queue, no running loop, clone failed); other
    // non-zero: the loop could not be notified and the command was taken back.
    int PushMessage(const BP::CVuzZorvCmd& cmd);
    // Takes the front command out and applies the drop rules. 0: `cmd` holds it
    // and the caller owns it; 1: nothing to process; 2: the entry had no command.
    int PopMessage(BP::CVuzZorvCmd& cmd);

    int RegistHandle(ACE_Event_Handler* pHandle, unsigned long mask);
    int UnRegistHandle(const ACE_Event_Handler* pHandle, unsigned long mask);
    long RegistTimer(ACE_Event_Handler* pHandle, const void* arg, const ACE_Time_Value& delay,
                     const ACE_Time_Value& interval);
    int UnRegistTimer(long timer_id, int dont_call_handle_close);
    // Posts a notification to the loop (-1 without a loop).
    int notify(ACE_Event_Handler* event_handler, ACE_Reactor_Mask masks);

    int GetEventHandleNum() { return m_iEventHandleNum.load(std::memory_order_relaxed); }
    int GetHistoryTrackNum() { return m_historyTrackNum.load(std::memory_order_relaxed); }
    void AttachReactor();
    void DetachReactor();
    void IncreaseHistoryTrackNum();
    void DecreaseHistoryTrackNum();

    int createResources();
    int createServiceThreads();

    // Processes one queued command on the loop thread.
    virtual int handle_exception(ACE_HANDLE fd);
    virtual int close(u_long flags = 0);
    virtual int svc();

    // Inspection.
    size_t GetQueueSize();
    const char* GetThreadName() const { return m_aucThreadName; }
    NVR_Reactor* GetEventLoop() const { return m_pReactor; }
    bool IsRunning() const { return m_bRunFlag.load(); }
    ACE_thread_t GetLoopThreadId() const { return m_threadId; }

protected:
    // The session for the command by the request-to-session table, prepared
    // with the command, a new session id and the device key; null when none.
    BP::ISession* CreatSession(const BP::CCmd* pCmd, const std::string& deviceID);

private:
    CVuzReactor(const CVuzReactor&) = delete;
    CVuzReactor& operator=(const CVuzReactor&) = delete;

    void classMemberInit();
    void SetThreadName(const char* pThreadName);
    // 0 when a command may be queued on a full queue, 1 when it is refused.
    int PushMsgWhenQueueFull(const BP::CVuzZorvCmd& cmd);
    void DiscardCmdAfterDelDev(const BP::CVuzZorvCmd& cmd);
    bool DiscardTimeoutCmd(BP::CVuzZorvCmd& cmd);
    // After a take-out: posts the next notification while commands remain.
    void RepostCmdNotify();
    static void* ThreadEntry(void* arg);
    // ACE's shutdown hook of a running reactor.
    static void StopAtAceExit(void* object, void* param);

    std::atomic<bool> m_bRunFlag;
    NVR_Reactor* m_pReactor;
    ACE_Thread_Semaphore* m_pReactorEventThreadSemaphore;
    std::atomic<int> m_iEventHandleNum;
    std::atomic<int> m_historyTrackNum;
    size_t m_unStackSize;
    ACE_Thread_Mutex m_EventHdMutex;
    char m_aucThreadName[16];
    CCmdQueue m_queueCmd;
    ACE_Recursive_Thread_Mutex m_mutexCmd;
    // A notification for the queue is posted and not dispatched yet (under m_mutexCmd).
    bool m_bCmdNotifyPosted;
    unsigned int m_iMaxCmdCnt;
    // The loop thread is a joinable thread of its own (not ACE-managed), so
    // joining it depends on nothing ACE may already have shut down.
    bool m_bThreadStarted;
    ACE_thread_t m_threadId;
    ACE_hthread_t m_threadHandle;
    // Serialises UnInit (owner and ACE's shutdown hook); m_bExitHookSet under it.
    std::mutex m_unInitMutex;
    bool m_bExitHookSet;
};
