// Epoll event loop of the gateway's reactor threads.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include <ace/Guard_T.h>

#include "BPMemStat.h"
#include "KepLogLine.h"
#include "VuzClockSync.h"
#include "VuzNvrReactor.h"

namespace {

const char* const kTitle = "NVR Reactor";

int toWaitMs(const ACE_Time_Value* tv) {
    if (tv == 0) {
        return -1;
    }
    if (*tv <= ACE_Time_Value::zero) {
        return 0;
    }
    // Round up so that the wait never ends before the timer is due.
    const long long usec = (long long)tv->sec() * 1000000LL + tv->usec();
    const long long ms = (usec + 999) / 1000;
    return ms > INT_MAX ? INT_MAX : (int)ms;
}

}  // namespace

NVR_Reactor::NVR_Reactor() : NVR_Reactor(BP_New<RdlReactor>(BP_MEM_ID_MAX), true) {}

NVR_Reactor::NVR_Reactor(ACE_Reactor_Impl* impl, bool delete_impl)
    : ACE_Reactor(impl, delete_impl),
      m_epfd(-1),
      m_timerQueue(0),
      m_deleteTimerQueue(false),
      m_notifyHandler(0),
      m_deletNotifyHandler(false),
      m_hasPendingEvent(false) {
    std::memset(&m_pendingEvent, 0, sizeof(m_pendingEvent));
    (void)init();
}

NVR_Reactor::~NVR_Reactor() {
    CVuzClockSync::Leave(this);
    // Owners normally close() first; an epoll set still open is released here
    // so that no descriptor outlives the reactor.
    if (m_epfd != -1) {
        (void)::close(m_epfd);
        m_epfd = -1;
    }
    releaseResources();
}

int NVR_Reactor::init() {
    (void)ClearHandleMap();
    m_timerQueue = 0;
    m_notifyHandler = 0;
    m_deleteTimerQueue = false;
    m_deletNotifyHandler = false;

    m_epfd = ::epoll_create(1024);
    if (m_epfd == -1) {
        KEP_LOGLINE_ERROR(1, kTitle, "NVR Reactor fail to init");
        return -1;
    }
    (void)::fcntl(m_epfd, F_SETFD, FD_CLOEXEC);
    if (initEx(0, 0, 0) == -1) {
        KEP_LOGLINE_ERROR(1, kTitle, "NVR Reactor fail to initEx");
        return -1;
    }
    CVuzClockSync::Join(this);
    return 0;
}

int NVR_Reactor::initEx(ACE_Timer_Heap* tq, int disable_notify_pipe, ACE_Reactor_Notify* notify) {
    int result = 0;
    m_timerQueue = tq;
    m_notifyHandler = notify;

    if (m_timerQueue == 0) {
        m_timerQueue = BP_New<ACE_Timer_Heap>(BP_MEM_ID_MAX);
        if (m_timerQueue == 0) {
            result = -1;
        } else {
            m_deleteTimerQueue = true;
        }
    }
    if (m_timerQueue != 0) {
        // Timers run on the process clock, which tests can move.
        m_timerQueue->gettimeofday(&CVuzClockSync::TimeOfDay);
    }
    if (result != -1 && m_notifyHandler == 0) {
        m_notifyHandler = BP_New<NVR_Reactor_Notify>(BP_MEM_ID_MAX);
        if (m_notifyHandler == 0) {
            result = -1;
        } else {
            m_deletNotifyHandler = true;
        }
    }
    if (result != -1) {
        if (m_notifyHandler != 0) {
            NVR_Reactor_Notify* n = dynamic_cast<NVR_Reactor_Notify*>(m_notifyHandler);
            if (n == 0) {
                KEP_LOGLINE_ERROR(1, kTitle, "failed to dynamic_cast m_notifyHandler ");
                result = -1;
            } else if (n->openEx(this, 0, disable_notify_pipe) == -1) {
                KEP_LOGLINE_ERROR(1, kTitle, "failed to open m_notifyHandler ");
                result = -1;
            } else if (disable_notify_pipe == 0 &&
                       register_handler(n->notify_handle(), n, ACE_Event_Handler::READ_MASK) == -1) {
                KEP_LOGLINE_ERROR(1, kTitle, "failed to register m_notifyHandler");
                result = -1;
            }
        } else {
            KEP_LOGLINE_ERROR(1, kTitle, "failed to register m_notifyHandler");
            result = -1;
        }
    }
    if (result == -1) {
        KEP_LOGLINE_ERROR(1, kTitle, "NVR Reactor initEx failed, the reactor is closed.");
        (void)close();
        return -1;
    }
    return 0;
}

void NVR_Reactor::releaseResources() {
    if (m_timerQueue != 0) {
        if (m_deleteTimerQueue) {
            BP_Delete(m_timerQueue, BP_MEM_ID_MAX);
        } else {
            (void)m_timerQueue->close();
        }
        m_timerQueue = 0;
        m_deleteTimerQueue = false;
    }
    if (m_notifyHandler != 0) {
        (void)m_notifyHandler->close();
        if (m_deletNotifyHandler) {
            BP_Delete(m_notifyHandler, BP_MEM_ID_MAX);
        }
        m_notifyHandler = 0;
        m_deletNotifyHandler = false;
    }
    m_hasPendingEvent = false;
    (void)ClearHandleMap();
}

int NVR_Reactor::close() {
    KEP_LOGLINE_INFO(kTitle, "NVR Reactor close, epoll fd[%d].", m_epfd);
    CVuzClockSync::Leave(this);
    int result = 0;
    if (m_epfd != -1) {
        result = ::close(m_epfd);
        m_epfd = -1;
    }
    releaseResources();
    return result;
}

short NVR_Reactor::reactor_mask_to_poll_event(ACE_Reactor_Mask mask) {
    if (mask == ACE_Event_Handler::NULL_MASK) {
        KEP_LOGLINE_INFO(kTitle, "mask is ACE_Event_Handler::NULL_MASK.");
        return EPOLLPRI;
    }
    short events = 0;
    if ((mask & (ACE_Event_Handler::READ_MASK | ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::CONNECT_MASK)) !=
        0) {
        events |= EPOLLIN;
    }
    if ((mask & (ACE_Event_Handler::WRITE_MASK | ACE_Event_Handler::CONNECT_MASK)) != 0) {
        events |= EPOLLOUT;
    }
    if ((mask & ACE_Event_Handler::EXCEPT_MASK) != 0) {
        events |= EPOLLPRI;
    }
    return events;
}

int NVR_Reactor::register_handler(ACE_Event_Handler* eh, ACE_Reactor_Mask mask) {
    if (eh == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "handler is NULL.");
        return -1;
    }
    return register_handler(eh->get_handle(), eh, mask);
}

int NVR_Reactor::register_handler(ACE_HANDLE fd, ACE_Event_Handler* eh, ACE_Reactor_Mask mask) {
    if (fd == ACE_INVALID_HANDLE || mask == 0 || eh == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "invalid handle[%d] or mask[%p].]", fd, (void*)(uintptr_t)mask);
        return -1;
    }
    epoll_event ev;
    std::memset(&ev, 0, sizeof(ev));
    ev.events = (uint32_t)(unsigned short)reactor_mask_to_poll_event(mask);
    if (eh != m_notifyHandler) {
        ev.events |= EPOLLONESHOT;
    }
    ev.data.fd = fd;

    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_mutex, -1);
    std::map<int, HandlerAndMask*>::iterator it = m_handleMap.find(fd);
    if (::epoll_ctl(m_epfd, EPOLL_CTL_ADD, fd, &ev) != 0) {
        // A partial removal leaves the descriptor in the epoll set without an
        // entry; a new registration takes it over.
        if (!(errno == EEXIST && it == m_handleMap.end() && ::epoll_ctl(m_epfd, EPOLL_CTL_MOD, fd, &ev) == 0)) {
            KEP_LOGLINE_ERROR(1, kTitle, "epoll_ctl add failed, handle[%d] epfd[%d] errno[%d].", fd, m_epfd, errno);
            return -1;
        }
    }
    if (it == m_handleMap.end()) {
        HandlerAndMask* record = BP_New<HandlerAndMask>(BP_MEM_ID_MAX, eh, mask);
        if (record == 0) {
            (void)::epoll_ctl(m_epfd, EPOLL_CTL_DEL, fd, &ev);
            KEP_LOGLINE_ERROR(1, kTitle, "Make sure there is something wrong");
            return -1;
        }
        m_handleMap[fd] = record;
    } else if (it->second == 0) {
        it->second = BP_New<HandlerAndMask>(BP_MEM_ID_MAX, eh, mask);
    } else {
        // The descriptor was closed without removal and its number reused:
        // the old entry is stale and must not receive the new events.
        KEP_LOGLINE_WARN(kTitle, "replace stale handler[%p] of handle[%d] with handler[%p].",
                         (void*)it->second->event_handler, fd, (void*)eh);
        it->second->event_handler = eh;
        it->second->mask = mask;
    }
    return 0;
}

int NVR_Reactor::remove_handler(ACE_Event_Handler* eh, ACE_Reactor_Mask mask) {
    if (eh == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "handler is NULL.");
        return -1;
    }
    return remove_handler(eh->get_handle(), mask);
}

int NVR_Reactor::remove_handler(ACE_HANDLE fd, ACE_Reactor_Mask mask) {
    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_mutex, -1);
    std::map<int, HandlerAndMask*>::iterator it = m_handleMap.find(fd);
    if (it == m_handleMap.end()) {
        KEP_LOGLINE_ERROR(1, kTitle, "cannot find handle[%d] in m_handleMap m_epfd[%d]", fd, m_epfd);
        return -1;
    }
    if (it->second == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "HandlerMask is NULL %p.", (void*)it->second);
        m_handleMap.erase(it);
        return -1;
    }
    const ACE_Reactor_Mask remaining = it->second->mask & ~mask;
    int rc = 0;
    epoll_event ev;
    std::memset(&ev, 0, sizeof(ev));
    if (remaining == 0) {
        rc = ::epoll_ctl(m_epfd, EPOLL_CTL_DEL, fd, &ev);
    } else {
        ev.events = (uint32_t)(unsigned short)reactor_mask_to_poll_event(remaining) | EPOLLONESHOT;
        ev.data.fd = fd;
        rc = ::epoll_ctl(m_epfd, EPOLL_CTL_MOD, fd, &ev);
    }
    HandlerAndMask* record = it->second;
    m_handleMap.erase(it);
    BP_Delete(record, BP_MEM_ID_MAX);
    if (rc != 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "epoll_ctl remove failed, handle[%d] epfd[%d] errno[%d].", fd, m_epfd, errno);
        return -1;
    }
    return 0;
}

long NVR_Reactor::schedule_timer(ACE_Event_Handler* eh, const void* arg, const ACE_Time_Value& delay,
                                 const ACE_Time_Value& interval) {
    if (m_timerQueue == 0 || eh == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "schedule timer failed, timer queue[%p] handler[%p].", (void*)m_timerQueue,
                          (void*)eh);
        return -1;
    }
    const ACE_Time_Value first = m_timerQueue->gettimeofday() + delay;
    const long id = m_timerQueue->schedule(eh, arg, first, interval);
    WakeUpTimer();
    return id;
}

int NVR_Reactor::cancel_timer(long timer_id, const void** arg, int dont_call_handle_close) {
    if (m_timerQueue == 0) {
        return 0;
    }
    return m_timerQueue->cancel(timer_id, arg, dont_call_handle_close);
}

int NVR_Reactor::notify(ACE_Event_Handler* eh, ACE_Reactor_Mask mask, ACE_Time_Value* timeout) {
    if (m_notifyHandler == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, " failed to notify:m_notifyHandler is NULL.");
        return 1;
    }
    return m_notifyHandler->notify(eh, mask, timeout);
}

int NVR_Reactor::purge_pending_notifications(ACE_Event_Handler* eh, ACE_Reactor_Mask mask) {
    if (m_notifyHandler == 0) {
        return 0;
    }
    return m_notifyHandler->purge_pending_notifications(eh, mask);
}

void NVR_Reactor::WakeUpTimer() {
    ACE_Time_Value zero = ACE_Time_Value::zero;
    if (notify(0, ACE_Event_Handler::EXCEPT_MASK, &zero) != 0) {
        KEP_LOGLINE_INFO(kTitle, "failed to excute WakeUpTimer.[%p].", (void*)this);
    }
}

int NVR_Reactor::ClearHandleMap() {
    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_mutex, -1);
    if (!m_handleMap.empty()) {
        KEP_LOGLINE_DEBUG("clear handle map, size[%lu].", (unsigned long)m_handleMap.size());
    }
    for (std::map<int, HandlerAndMask*>::iterator it = m_handleMap.begin(); it != m_handleMap.end(); ++it) {
        BP_Delete(it->second, BP_MEM_ID_MAX);
    }
    m_handleMap.clear();
    return 0;
}

size_t NVR_Reactor::GetHandlerCount() {
    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_mutex, 0);
    return m_handleMap.size();
}

int NVR_Reactor::handle_events(ACE_Time_Value* max_wait_time) {
    if (m_timerQueue == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "m_timerQueue is NULL.");
        return -1;
    }
    epoll_event event;
    std::memset(&event, 0, sizeof(event));
    int count = 0;

    if (m_hasPendingEvent) {
        // An event kept back by a call that ran a timer: no new wait.
        event = m_pendingEvent;
        m_hasPendingEvent = false;
        count = 1;
    } else {
        for (;;) {
            ACE_Time_Value* wait = m_timerQueue->calculate_timeout(max_wait_time);
            const int ms = toWaitMs(wait);
            count = ::epoll_wait(m_epfd, &event, 1, ms);
            if (count >= 0) {
                break;
            }
            if (errno != EINTR) {
                KEP_LOGLINE_ERROR(1, kTitle, "epoll_wait failed, epfd[%d] errno[%d].", m_epfd, errno);
                return -1;
            }
        }
    }

    const int timer = DispatchTimerHandler();
    if (timer != 0) {
        if (count > 0) {
            m_pendingEvent = event;
            m_hasPendingEvent = true;
        }
        return timer;
    }
    return DispatchIoEvent(&event, count);
}

int NVR_Reactor::DispatchTimerHandler() {
    if (m_timerQueue == 0) {
        return 0;
    }
    {
        // Other threads schedule and cancel timers under the queue's lock.
        ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_timerQueue->mutex(), 0);
        if (m_timerQueue->is_empty()) {
            return 0;
        }
    }
    const ACE_Time_Value now = m_timerQueue->gettimeofday() + m_timerQueue->timer_skew();
    ACE_Timer_Node_Dispatch_Info_T<ACE_Event_Handler*> info;
    if (m_timerQueue->dispatch_info(now, info) == 0) {
        return 0;
    }
    const void* act = 0;
    m_timerQueue->preinvoke(info, now, act);
    m_timerQueue->upcall(info, now);
    m_timerQueue->postinvoke(info, now, act);
    return 1;
}

int NVR_Reactor::upcall(ACE_Event_Handler* eh, int (ACE_Event_Handler::*callback)(ACE_HANDLE), ACE_HANDLE handle) {
    int status = 0;
    do {
        status = (eh->*callback)(handle);
    } while (status > 0);
    return status;
}

int NVR_Reactor::upcallWithMask(ACE_Event_Handler* eh, int (ACE_Event_Handler::*callback)(ACE_HANDLE, ACE_Reactor_Mask),
                                ACE_HANDLE handle, ACE_Reactor_Mask mask) {
    int status = 0;
    do {
        status = (eh->*callback)(handle, mask);
    } while (status > 0);
    return status;
}

int NVR_Reactor::DispatchIoEvent(epoll_event* events, const int& count) {
    if (events == 0) {
        KEP_LOGLINE_ERROR(1, kTitle, "failed to disptach io event events is NULL %p.", (void*)events);
        return -1;
    }
    ACE_GUARD_RETURN(ACE_Recursive_Thread_Mutex, guard, m_mutex, -1);
    for (int i = 0; i < count; ++i) {
        const int fd = events[i].data.fd;
        const uint32_t returned = events[i].events;
        std::map<int, HandlerAndMask*>::iterator it = m_handleMap.find(fd);
        if (it == m_handleMap.end()) {
            continue;
        }
        if (it->second == 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "it->second is NULL");
            continue;
        }
        ACE_Event_Handler* eh = it->second->event_handler;

        int (ACE_Event_Handler::*callback)(ACE_HANDLE) = 0;
        ACE_Reactor_Mask dispatchMask = 0;
        if ((returned & EPOLLOUT) != 0) {
            callback = &ACE_Event_Handler::handle_output;
            dispatchMask = ACE_Event_Handler::WRITE_MASK;
        } else if ((returned & EPOLLPRI) != 0) {
            callback = &ACE_Event_Handler::handle_exception;
            dispatchMask = ACE_Event_Handler::EXCEPT_MASK;
        } else if ((returned & EPOLLIN) != 0) {
            callback = &ACE_Event_Handler::handle_input;
            dispatchMask = ACE_Event_Handler::READ_MASK;
        } else if ((returned & (EPOLLERR | EPOLLHUP)) != 0) {
            (void)remove_handler(fd, ACE_Event_Handler::ALL_EVENTS_MASK);
            continue;
        } else {
            KEP_LOGLINE_ERROR(1, kTitle, "dispatch_io h[%u] unknown events 0x%x", (unsigned)fd, returned);
            continue;
        }

        if (eh == m_notifyHandler) {
            NVR_Reactor_Notify* n = static_cast<NVR_Reactor_Notify*>(m_notifyHandler);
            ACE_Notification_Buffer buffer;
            if (n->dequeue_one(buffer) != -1) {
                return n->dispatch_notify(buffer);
            }
            KEP_LOGLINE_ERROR(1, kTitle, "failed to dequeue a notification, handle[%d].", fd);
            continue;
        }

        const int status = upcall(eh, callback, fd);
        if (status == 0 && dispatchMask == ACE_Event_Handler::READ_MASK) {
            // Re-arm only a registration that the upcall left in place.
            std::map<int, HandlerAndMask*>::iterator again = m_handleMap.find(fd);
            if (again != m_handleMap.end() && again->second != 0 && again->second->event_handler == eh) {
                epoll_event ev;
                std::memset(&ev, 0, sizeof(ev));
                ev.events = returned | EPOLLONESHOT;
                ev.data.fd = fd;
                if (::epoll_ctl(m_epfd, EPOLL_CTL_MOD, fd, &ev) != 0) {
                    KEP_LOGLINE_ERROR(1, kTitle,
                                      "epoll_ctl: listen_sock pReactor[%p] eventHandler[%p] io_handle[%u] events[0x%x]",
                                      (void*)this, (void*)eh, (unsigned)fd, ev.events);
                }
            }
        } else if (status == -1) {
            const int closed = upcallWithMask(eh, &ACE_Event_Handler::handle_close, fd, dispatchMask);
            KEP_LOGLINE_INFO(kTitle,
                             "handler closed, pReactor[%p] eventHandler[%p] io_handle[%u] events[0x%x] status[%d]",
                             (void*)this, (void*)eh, (unsigned)fd, returned, closed);
        }
    }
    return 0;
}
