// Notification channel of the epoll reactor.
#include <fcntl.h>

#include <cerrno>

#include <ace/ACE.h>
#include <ace/Flag_Manip.h>
#include <ace/Guard_T.h>
#include <ace/Log_Msg.h>
#include <ace/OS_NS_errno.h>
#include <ace/OS_NS_fcntl.h>
#include <ace/OS_NS_unistd.h>

#include "KepLogLine.h"
#include "VuzNvrReactor.h"

NVR_Reactor_Notify::NVR_Reactor_Notify() : m_reactor(0), m_maxNotifyIterations(-1) {}

NVR_Reactor_Notify::~NVR_Reactor_Notify() {
    m_notificationQueue.reset();
    m_notificationPipe.close();
}

int NVR_Reactor_Notify::open(ACE_Reactor_Impl*, ACE_Timer_Queue*, int disable_notify_pipe) {
    if (disable_notify_pipe != 0) {
        return 0;
    }
    // An implementation object is never the reactor this channel serves.
    KEP_LOGLINE_ERROR(1, "NVR_Reactor_Notify open", ":openEx,failed to open m_notificationPipe.");
    return -1;
}

int NVR_Reactor_Notify::openEx(NVR_Reactor* r, ACE_Timer_Heap*, int disable_notify_pipe) {
    if (disable_notify_pipe != 0) {
        return 0;
    }
    if (r == 0) {
        KEP_LOGLINE_ERROR(1, "NVR_Reactor_Notify openEx", "failed to tie this->m_reactor[%p],NVR_Reactor*", (void*)r);
        return -1;
    }
    if (m_notificationPipe.open(65535) == -1) {
        KEP_LOGLINE_ERROR(1, "NVR_Reactor_Notify openEx", "failed to open m_notificationPipe.");
        return -1;
    }
    (void)ACE_OS::fcntl(m_notificationPipe.read_handle(), F_SETFD, FD_CLOEXEC);
    (void)ACE_OS::fcntl(m_notificationPipe.write_handle(), F_SETFD, FD_CLOEXEC);
    if (m_notificationQueue.open() == -1) {
        KEP_LOGLINE_ERROR(1, "NVR_Reactor_Notify openEx", "failed to init m_notificationQueue.");
        m_notificationPipe.close();
        return -1;
    }
    if (ACE::set_flags(m_notificationPipe.write_handle(), ACE_NONBLOCK) == -1) {
        KEP_LOGLINE_ERROR(1, "NVR_Reactor_Notify openEx",
                          "failed to open set_flags. m_notificationPipe.write_handle ()");
        m_notificationPipe.close();
        return -1;
    }
    if (ACE::set_flags(m_notificationPipe.read_handle(), ACE_NONBLOCK) == -1) {
        KEP_LOGLINE_ERROR(1, "NVR_Reactor_Notify openEx",
                          "failed to open set_flags. m_notificationPipe.read_handle ()");
        m_notificationPipe.close();
        return -1;
    }
    m_reactor = r;
    return 0;
}

int NVR_Reactor_Notify::close() {
    m_notificationQueue.reset();
    m_notificationPipe.close();
    m_reactor = 0;
    return 0;
}

int NVR_Reactor_Notify::notify(ACE_Event_Handler* eh, ACE_Reactor_Mask mask, ACE_Time_Value*) {
    if (m_reactor == 0) {
        KEP_LOGLINE_INFO("NVR_Reactor_Notify notify", "this->m_reactor is null.");
        return 0;
    }
    ACE_GUARD_RETURN(ACE_Thread_Mutex, guard, m_mutex, -1);
    // A queued notification holds a reference to a reference-counted handler
    // until it is dispatched or purged.
    if (eh != 0) {
        eh->add_reference();
    }
    ACE_Notification_Buffer buffer(eh, mask);
    if (m_notificationQueue.push_new_notification(buffer) == -1) {
        if (eh != 0) {
            eh->remove_reference();
        }
        KEP_LOGLINE_ERROR(
            1, "NVR_Reactor_Notify notify",
            "failed to push notification buffer                [eventHandler %p, eventMask %lu] into quene.", (void*)eh,
            (unsigned long)mask);
        return -1;
    }
    const char byte = 0;
    if (ACE_OS::write(m_notificationPipe.write_handle(), &byte, 1) != 1) {
        KEP_LOGLINE_ERROR(1, "NVR_Reactor_Notify notify",
                          "failed to write notification buffer            [eventHandler %p, eventMask %lu] into pipe.",
                          (void*)eh, (unsigned long)mask);
        return -1;
    }
    return 0;
}

int NVR_Reactor_Notify::dispatch_notifications(int&, ACE_Handle_Set&) {
    errno = EOPNOTSUPP;
    return -1;
}

ACE_HANDLE NVR_Reactor_Notify::notify_handle() { return m_notificationPipe.read_handle(); }

int NVR_Reactor_Notify::is_dispatchable(ACE_Notification_Buffer&) { return -1; }

int NVR_Reactor_Notify::dequeue_one(ACE_Notification_Buffer& buffer) {
    buffer.eh_ = 0;
    buffer.mask_ = 0;
    return read_notify_pipe(notify_handle(), buffer);
}

int NVR_Reactor_Notify::read_notify_pipe(ACE_HANDLE handle, ACE_Notification_Buffer& buffer) {
    char drain[1024];
    (void)ACE_OS::read(handle, drain, sizeof(drain));

    bool more = false;
    for (;;) {
        ACE_Notification_Buffer next;
        ACE_Notification_Buffer current;
        more = false;
        const int popped = m_notificationQueue.pop_next_notification(current, more, next);
        if (popped == -1) {
            KEP_LOGLINE_ERROR(1, "NVR_Reactor_Notify read_notify_pipe",
                              "failed to pop next notification from m_notificationQueue.");
            return -1;
        }
        if (popped == 0) {
            more = false;
            break;
        }
        if (current.eh_ != 0) {
            buffer = current;
            break;
        }
        // A wake-up without handler: nothing to call.
        if (!more) {
            break;
        }
    }
    if (more) {
        const char byte = 0;
        (void)ACE_OS::write(m_notificationPipe.write_handle(), &byte, 1);
    }
    return 1;
}

int NVR_Reactor_Notify::dispatch_notify(ACE_Notification_Buffer& buffer) {
    ACE_Event_Handler* eh = buffer.eh_;
    if (eh == 0) {
        return 1;
    }
    // Read before the upcall: handle_close may delete a handler that is not reference counted.
    const bool counted =
        eh->reference_counting_policy().value() == ACE_Event_Handler::Reference_Counting_Policy::ENABLED;
    int result = 0;
    switch (buffer.mask_) {
        case ACE_Event_Handler::READ_MASK:
        case ACE_Event_Handler::ACCEPT_MASK:
            result = eh->handle_input(ACE_INVALID_HANDLE);
            break;
        case ACE_Event_Handler::WRITE_MASK:
            result = eh->handle_output(ACE_INVALID_HANDLE);
            break;
        case ACE_Event_Handler::EXCEPT_MASK:
            result = eh->handle_exception(ACE_INVALID_HANDLE);
            break;
        default:
            ACE_ERROR((LM_ERROR, ACE_TEXT("dispatch_notify invalid mask = %d\n"), (int)buffer.mask_));
            result = 0;
            break;
    }
    if (result == -1) {
        (void)eh->handle_close(ACE_INVALID_HANDLE, buffer.mask_);
    }
    // Drops the reference taken when the notification was posted.
    if (counted) {
        eh->remove_reference();
    }
    return 1;
}

void NVR_Reactor_Notify::max_notify_iterations(int n) { m_maxNotifyIterations = (n == 0) ? 1 : n; }

int NVR_Reactor_Notify::max_notify_iterations() { return m_maxNotifyIterations; }

int NVR_Reactor_Notify::purge_pending_notifications(ACE_Event_Handler* eh, ACE_Reactor_Mask mask) {
    KEP_LOGLINE_DEBUG("purge pending notifications handler[%p] mask[%lu]", (void*)eh, (unsigned long)mask);
    return m_notificationQueue.purge_pending_notifications(eh, mask);
}

void NVR_Reactor_Notify::dump() const {}
