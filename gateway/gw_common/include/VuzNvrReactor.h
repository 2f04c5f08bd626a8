// Epoll event loop of the gateway's reactor threads.
//
// NVR_Reactor is an ACE_Reactor whose own operations wait on one epoll set,
// dispatch one event per handle_events() call, run timers from an ACE timer
// heap (timers go first) and deliver cross-thread notifications through a
// pipe. The implementation object behind the ACE_Reactor base (RdlReactor)
// does nothing: hold the NVR_Reactor type to register, remove and purge.
//
// Handlers other than the notification pipe are registered one-shot and are
// re-armed only after an input upcall that returned 0.
#pragma once

#include <sys/epoll.h>

#include <map>

#include <ace/Event_Handler.h>
#include <ace/Lock.h>
#include <ace/Notification_Queue.h>
#include <ace/Pipe.h>
#include <ace/Reactor.h>
#include <ace/Reactor_Impl.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>
#include <ace/Time_Value.h>
#include <ace/Timer_Heap.h>

class NVR_Reactor;

// One registration: the handler (not owned) and the mask it was registered with.
struct HandlerAndMask {
    HandlerAndMask(ACE_Event_Handler* eh, ACE_Reactor_Mask m) : event_handler(eh), mask(m) {}
    ACE_Event_Handler* event_handler;
    ACE_Reactor_Mask mask;
};

// Notification channel of an NVR_Reactor: an in-memory queue of (handler, mask)
// and a pipe whose bytes only wake the loop.
class NVR_Reactor_Notify : public ACE_Reactor_Notify {
public:
    NVR_Reactor_Notify();
    virtual ~NVR_Reactor_Notify();

    // Always -1: an ACE_Reactor_Impl is never an NVR_Reactor. Use openEx.
    virtual int open(ACE_Reactor_Impl* impl, ACE_Timer_Queue* timer_queue = 0, int disable_notify_pipe = 0);
    virtual int close();
    // Queues (eh, mask) and writes one byte to the pipe. 0 posted, -1 failed
    // (a failed pipe write leaves the notification queued); 0 without a reactor.
    virtual int notify(ACE_Event_Handler* eh = 0, ACE_Reactor_Mask mask = ACE_Event_Handler::EXCEPT_MASK,
                       ACE_Time_Value* timeout = 0);
    virtual int dispatch_notifications(int& number_of_active_handles, ACE_Handle_Set& rd_mask);
    virtual ACE_HANDLE notify_handle();
    virtual int is_dispatchable(ACE_Notification_Buffer& buffer);
    virtual int dispatch_notify(ACE_Notification_Buffer& buffer);
    virtual int read_notify_pipe(ACE_HANDLE handle, ACE_Notification_Buffer& buffer);
    virtual void max_notify_iterations(int n);
    virtual int max_notify_iterations();
    virtual int purge_pending_notifications(ACE_Event_Handler* eh = 0,
                                            ACE_Reactor_Mask mask = ACE_Event_Handler::ALL_EVENTS_MASK);
    virtual void dump() const;
    virtual int openEx(NVR_Reactor* r, ACE_Timer_Heap* heap, int disable_notify_pipe);

    // Takes the next notification with a handler (wake-ups are dropped); 1, or -1 on a queue error.
    int dequeue_one(ACE_Notification_Buffer& buffer);

private:
    NVR_Reactor* m_reactor;
    ACE_Pipe m_notificationPipe;
    ACE_Notification_Queue m_notificationQueue;
    int m_maxNotifyIterations;
    ACE_Thread_Mutex m_mutex;
};

// Do-nothing reactor implementation behind NVR_Reactor.
class RdlReactor : public ACE_Reactor_Impl {
public:
    // A lock that never blocks.
    class MyLock : public ACE_Lock {
    public:
        virtual ~MyLock() {}
        virtual int remove() { return 0; }
        virtual int acquire() { return 0; }
        virtual int tryacquire() { return 0; }
        virtual int release() { return 0; }
        virtual int acquire_read() { return 0; }
        virtual int acquire_write() { return 0; }
        virtual int tryacquire_read() { return 0; }
        virtual int tryacquire_write() { return 0; }
        virtual int tryacquire_write_upgrade() { return 0; }
    };

    RdlReactor();
    virtual ~RdlReactor();

    virtual int open(size_t size, bool restart = false, ACE_Sig_Handler* = 0, ACE_Timer_Queue* = 0,
                     int disable_notify_pipe = 0, ACE_Reactor_Notify* = 0);
    virtual int current_info(ACE_HANDLE, size_t&);
    virtual int set_sig_handler(ACE_Sig_Handler* signal_handler);
    virtual int timer_queue(ACE_Timer_Queue* tq);
    virtual ACE_Timer_Queue* timer_queue() const;
    virtual int close();
    virtual int work_pending(const ACE_Time_Value& max_wait_time = ACE_Time_Value::zero);
    virtual int handle_events(ACE_Time_Value* max_wait_time = 0);
    virtual int alertable_handle_events(ACE_Time_Value* max_wait_time = 0);
    virtual int handle_events(ACE_Time_Value& max_wait_time);
    virtual int alertable_handle_events(ACE_Time_Value& max_wait_time);
    virtual int deactivated();
    virtual void deactivate(int do_stop);
    virtual int register_handler(ACE_Event_Handler* event_handler, ACE_Reactor_Mask mask);
    virtual int register_handler(ACE_HANDLE io_handle, ACE_Event_Handler* event_handler, ACE_Reactor_Mask mask);
    virtual int register_handler(ACE_HANDLE event_handle, ACE_HANDLE io_handle, ACE_Event_Handler* event_handler,
                                 ACE_Reactor_Mask mask);
    virtual int register_handler(const ACE_Handle_Set& handles, ACE_Event_Handler* event_handler,
                                 ACE_Reactor_Mask mask);
    virtual int register_handler(int signum, ACE_Event_Handler* new_sh, ACE_Sig_Action* new_disp = 0,
                                 ACE_Event_Handler** old_sh = 0, ACE_Sig_Action* old_disp = 0);
    virtual int register_handler(const ACE_Sig_Set& sigset, ACE_Event_Handler* new_sh, ACE_Sig_Action* new_disp = 0);
    virtual int remove_handler(ACE_Event_Handler* event_handler, ACE_Reactor_Mask mask);
    virtual int remove_handler(ACE_HANDLE handle, ACE_Reactor_Mask mask);
    virtual int remove_handler(const ACE_Handle_Set& handle_set, ACE_Reactor_Mask mask);
    virtual int remove_handler(int signum, ACE_Sig_Action* new_disp, ACE_Sig_Action* old_disp = 0, int sigkey = -1);
    virtual int remove_handler(const ACE_Sig_Set& sigset);
    virtual int suspend_handler(ACE_Event_Handler* event_handler);
    virtual int suspend_handler(ACE_HANDLE handle);
    virtual int suspend_handler(const ACE_Handle_Set& handles);
    virtual int suspend_handlers();
    virtual int resume_handler(ACE_Event_Handler* event_handler);
    virtual int resume_handler(ACE_HANDLE handle);
    virtual int resume_handler(const ACE_Handle_Set& handles);
    virtual int resume_handlers();
    virtual int resumable_handler();
    virtual bool uses_event_associations();
    virtual long schedule_timer(ACE_Event_Handler* event_handler, const void* arg, const ACE_Time_Value& delay,
                                const ACE_Time_Value& interval = ACE_Time_Value::zero);
    virtual int reset_timer_interval(long timer_id, const ACE_Time_Value& interval);
    virtual int cancel_timer(ACE_Event_Handler* event_handler, int dont_call_handle_close = 1);
    virtual int cancel_timer(long timer_id, const void** arg = 0, int dont_call_handle_close = 1);
    virtual int schedule_wakeup(ACE_Event_Handler* event_handler, ACE_Reactor_Mask masks_to_be_added);
    virtual int schedule_wakeup(ACE_HANDLE handle, ACE_Reactor_Mask masks_to_be_added);
    virtual int cancel_wakeup(ACE_Event_Handler* event_handler, ACE_Reactor_Mask masks_to_be_cleared);
    virtual int cancel_wakeup(ACE_HANDLE handle, ACE_Reactor_Mask masks_to_be_cleared);
    virtual int notify(ACE_Event_Handler* event_handler = 0, ACE_Reactor_Mask mask = ACE_Event_Handler::EXCEPT_MASK,
                       ACE_Time_Value* = 0);
    virtual void max_notify_iterations(int);
    virtual int max_notify_iterations();
    virtual int purge_pending_notifications(ACE_Event_Handler* = 0,
                                            ACE_Reactor_Mask = ACE_Event_Handler::ALL_EVENTS_MASK);
    virtual ACE_Event_Handler* find_handler(ACE_HANDLE handle);
    virtual int handler(ACE_HANDLE handle, ACE_Reactor_Mask mask, ACE_Event_Handler** event_handler = 0);
    virtual int handler(int signum, ACE_Event_Handler** = 0);
    virtual bool initialized();
    virtual size_t size() const;
    virtual ACE_Lock& lock();
    virtual void wakeup_all_threads();
    virtual int owner(ACE_thread_t new_owner, ACE_thread_t* old_owner = 0);
    virtual int owner(ACE_thread_t* owner);
    virtual bool restart();
    virtual bool restart(bool r);
    virtual void requeue_position(int);
    virtual int requeue_position();
    virtual int mask_ops(ACE_Event_Handler* event_handler, ACE_Reactor_Mask mask, int ops);
    virtual int mask_ops(ACE_HANDLE handle, ACE_Reactor_Mask mask, int ops);
    virtual int ready_ops(ACE_Event_Handler* event_handler, ACE_Reactor_Mask mask, int ops);
    virtual int ready_ops(ACE_HANDLE handle, ACE_Reactor_Mask, int ops);
    virtual void dump() const;

private:
    RdlReactor(const RdlReactor&) = delete;
    RdlReactor& operator=(const RdlReactor&) = delete;

    ACE_Timer_Queue* timer_queue_;
    bool delete_timer_queue_;
    MyLock* m_myLock;
};

class NVR_Reactor : public ACE_Reactor {
public:
    // Uses a new RdlReactor that it owns.
    NVR_Reactor();
    // `impl` is normally a new RdlReactor; with `delete_impl` the reactor deletes it.
    NVR_Reactor(ACE_Reactor_Impl* impl, bool delete_impl);
    virtual ~NVR_Reactor();

    // Timer on the heap, first after `delay`, then every `interval` (zero: once).
    // The timer id, or -1 without a timer heap.
    virtual long schedule_timer(ACE_Event_Handler* eh, const void* arg, const ACE_Time_Value& delay,
                                const ACE_Time_Value& interval = ACE_Time_Value::zero);
    // 1 cancelled, 0 not found (or no timer heap).
    virtual int cancel_timer(long timer_id, const void** arg = 0, int dont_call_handle_close = 1);
    using ACE_Reactor::cancel_timer;
    // 0 posted, -1 failed, 1 without a notification handler.
    virtual int notify(ACE_Event_Handler* eh = 0, ACE_Reactor_Mask mask = ACE_Event_Handler::EXCEPT_MASK,
                       ACE_Time_Value* timeout = 0);

    // One wait and at most one dispatch (a timer, a notification or an I/O
    // event). Negative on failure; 0 when the wait ended with nothing to do.
    virtual int handle_events(ACE_Time_Value* max_wait_time = 0);
    virtual int DispatchTimerHandler();
    virtual int DispatchIoEvent(epoll_event* events, const int& count);
    // Releases the epoll set, the timer heap, the notification channel and the
    // handler table. Returns the result of closing the epoll descriptor.
    virtual int close();

    int register_handler(ACE_Event_Handler* eh, ACE_Reactor_Mask mask);
    int register_handler(ACE_HANDLE fd, ACE_Event_Handler* eh, ACE_Reactor_Mask mask);
    // Never calls handle_close. 0, or -1 when `fd` is not registered or epoll refuses.
    int remove_handler(ACE_Event_Handler* eh, ACE_Reactor_Mask mask);
    int remove_handler(ACE_HANDLE fd, ACE_Reactor_Mask mask);
    short reactor_mask_to_poll_event(ACE_Reactor_Mask mask);
    int purge_pending_notifications(ACE_Event_Handler* eh, ACE_Reactor_Mask mask = ACE_Event_Handler::ALL_EVENTS_MASK);
    int ClearHandleMap();
    void WakeUpTimer();
    int init();
    int initEx(ACE_Timer_Heap* tq, int disable_notify_pipe, ACE_Reactor_Notify* notify);
    int upcall(ACE_Event_Handler* eh, int (ACE_Event_Handler::*callback)(ACE_HANDLE), ACE_HANDLE handle);
    int upcallWithMask(ACE_Event_Handler* eh, int (ACE_Event_Handler::*callback)(ACE_HANDLE, ACE_Reactor_Mask),
                       ACE_HANDLE handle, ACE_Reactor_Mask mask);

    // Inspection helpers.
    int GetEpollFd() const { return m_epfd; }
    ACE_Timer_Heap* GetTimerHeap() const { return m_timerQueue; }
    ACE_Reactor_Notify* GetNotifyHandler() const { return m_notifyHandler; }
    size_t GetHandlerCount();

private:
    NVR_Reactor(const NVR_Reactor&) = delete;
    NVR_Reactor& operator=(const NVR_Reactor&) = delete;
    void releaseResources();

    std::map<int, HandlerAndMask*> m_handleMap;
    int m_epfd;
    ACE_Timer_Heap* m_timerQueue;
    bool m_deleteTimerQueue;
    ACE_Reactor_Notify* m_notifyHandler;
    bool m_deletNotifyHandler;
    ACE_Recursive_Thread_Mutex m_mutex;

    // An I/O event fetched in a call that dispatched a timer instead; served first next time.
    epoll_event m_pendingEvent;
    bool m_hasPendingEvent;
};
