#include "NVR_Reactor.h"

#include "KepLogLine.h"
#include "ZorvDaemonThread.h"

#include <ace/ACE.h>
#include <ace/Guard_T.h>
#include <sys/epoll.h>
#include <unistd.h>

#include <cerrno>
#include <new>

NVR_Reactor::NVR_Reactor() : ACE_Reactor(), m_epfd(-1), m_pRecvBuffer(nullptr) { init(); }

NVR_Reactor::NVR_Reactor(ACE_Reactor_Impl* implementation, bool delete_implementation)
    : ACE_Reactor(implementation, delete_implementation), m_epfd(-1), m_pRecvBuffer(nullptr) {
    init();
}

NVR_Reactor::~NVR_Reactor() {
    if (m_epfd >= 0) ::close(m_epfd);
    m_epfd = -1;
    m_SocketRecvMap.clear();
    if (m_pRecvBuffer != nullptr) m_pRecvBuffer->release();
    m_pRecvBuffer = nullptr;
}

void NVR_Reactor::init() {
    m_SocketRecvMap.clear();
    m_epfd = epoll_create(ACE::max_handles() > 0 ? ACE::max_handles() : 1024);
    if (m_epfd < 0) {
        KEP_LOGLINE_CRIT(0, "NVR Reactor fail to init", "pReactor[%p]", static_cast<void*>(this));
        appexit();
    }
}

int NVR_Reactor::InitRecvBuffer() {
    if (m_pRecvBuffer != nullptr) return 0;
    m_pRecvBuffer = new (std::nothrow) ACE_Message_Block(1048576);
    if (m_pRecvBuffer == nullptr || m_pRecvBuffer->base() == nullptr) {
        delete m_pRecvBuffer;
        m_pRecvBuffer = nullptr;
        errno = ENOMEM;
        return 3;
    }
    return 0;
}

int NVR_Reactor::register_handler_direct(int io_handle, ACE_Event_Handler* handler, unsigned long /*mask*/) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutex_);
    if (!guard.locked()) appexit();
    epoll_event ev{};
    ev.events = EPOLLIN | EPOLLONESHOT;
    ev.data.fd = io_handle;
    if (epoll_ctl(m_epfd, EPOLL_CTL_ADD, io_handle, &ev) != 0) {
        KEP_LOGLINE_CRIT(0, "regist_handle", "pReactor[%p] m_epfd[%d] pRecv[%p] io_handle[%d]",
                         static_cast<void*>(this), m_epfd, static_cast<void*>(handler), io_handle);
        appexit();
    }
    if (!m_SocketRecvMap.emplace(io_handle, handler).second) {
        KEP_LOGLINE_CRIT(0, "regist_handle", "pReactor[%p] m_epfd[%d] pRecv[%p] io_handle[%d] already existed ",
                         static_cast<void*>(this), m_epfd, static_cast<void*>(handler), io_handle);
        appexit();
    }
    KEP_LOGLINE_INFO("regist_handle", "pReactor[%p] m_epfd[%d] pRecv[%p] io_handle[%d]", static_cast<void*>(this),
                     m_epfd, static_cast<void*>(handler), io_handle);
    return 0;
}

int NVR_Reactor::remove_handler_direct(int io_handle, unsigned long /*mask*/) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutex_);
    if (!guard.locked()) appexit();
    if (epoll_ctl(m_epfd, EPOLL_CTL_DEL, io_handle, nullptr) != 0) {
        KEP_LOGLINE_CRIT(0, "remove_handler", "pReactor[%p] m_epfd[%d] io_handle[%d]", static_cast<void*>(this), m_epfd,
                         io_handle);
    }
    const size_t erased = m_SocketRecvMap.erase(io_handle);
    KEP_LOGLINE_INFO("remove_handler", "io_handle[%d], ret[%u]", io_handle, static_cast<unsigned>(erased));
    return 0;
}

int NVR_Reactor::remove_all_handler_direct() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutex_);
    if (!guard.locked()) appexit();
    for (const auto& entry : m_SocketRecvMap) {
        if (epoll_ctl(m_epfd, EPOLL_CTL_DEL, entry.first, nullptr) != 0) {
            KEP_LOGLINE_CRIT(0, "remove_handler", "pReactor[%p] m_epfd[%d] io_handle[%d]", static_cast<void*>(this),
                             m_epfd, entry.first);
        }
        KEP_LOGLINE_INFO("remove_all_handler", "pReactor[%p] m_epfd[%d] io_handle[%d]", static_cast<void*>(this),
                         m_epfd, entry.first);
    }
    m_SocketRecvMap.clear();
    return 0;
}

size_t NVR_Reactor::directHandlerCount() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutex_);
    return m_SocketRecvMap.size();
}

int NVR_Reactor::upcall(ACE_Event_Handler* handler, int (ACE_Event_Handler::*method)(ACE_HANDLE), ACE_HANDLE handle) {
    int status;
    do {
        status = (handler->*method)(handle);
    } while (status > 0);
    return status;
}

int NVR_Reactor::handle_events_direct(int timeoutMs) {
    epoll_event events[10];
    const int nfds = epoll_wait(m_epfd, events, 10, timeoutMs);
    if (nfds <= 0) {
        KEP_LOGLINE_INFO("NVR_Reactor handle_events", "epoll_wait: pReactor[%p] nfds[%d]\n", static_cast<void*>(this),
                         nfds);
        return 0;
    }
    for (int i = 0; i < nfds; ++i) {
        const int fd = events[i].data.fd;
        const uint32_t bits = events[i].events;
        ACE_Event_Handler* handler = nullptr;
        {
            ACE_Guard<ACE_Recursive_Thread_Mutex> guard(mutex_);
            if (!guard.locked()) return 0;
            const auto it = m_SocketRecvMap.find(fd);
            if (it != m_SocketRecvMap.end()) handler = it->second;
        }
        if (handler == nullptr) {
            KEP_LOGLINE_CRIT(0, "NVR_Reactor handle events",
                             "fail to find event handler pReactor[%p] m_epfd[%d] io_handle[%d]",
                             static_cast<void*>(this), m_epfd, fd);
            continue;
        }
        int (ACE_Event_Handler::*method)(ACE_HANDLE) = nullptr;
        ACE_Reactor_Mask mask = 0;
        if (bits & EPOLLOUT) {
            method = &ACE_Event_Handler::handle_output;
            mask = ACE_Event_Handler::WRITE_MASK;
        } else if (bits & EPOLLPRI) {
            method = &ACE_Event_Handler::handle_exception;
            mask = ACE_Event_Handler::EXCEPT_MASK;
        } else if (bits & EPOLLIN) {
            method = &ACE_Event_Handler::handle_input;
            mask = ACE_Event_Handler::READ_MASK;
        } else if (bits & (EPOLLERR | EPOLLHUP)) {
            remove_handler_direct(fd, ACE_Event_Handler::ALL_EVENTS_MASK);
            continue;
        } else {
            KEP_LOGLINE_CRIT(0, "NVR_Reactor handle events", "dispatch_io h[%u] unknown events 0x%x\n",
                             static_cast<unsigned>(fd), bits);
            continue;
        }
        const int status = upcall(handler, method, fd);
        if (status == 0 && mask == ACE_Event_Handler::READ_MASK) {
            epoll_event ev{};
            ev.events = bits | EPOLLONESHOT;
            ev.data.fd = fd;
            if (epoll_ctl(m_epfd, EPOLL_CTL_MOD, fd, &ev) != 0) {
                KEP_LOGLINE_CRIT(0, "NVR_Reactor handle events",
                                 "epoll_ctl: listen_sock pReactor[%p] eventHandler[%p] io_handle[%u] events[0x%x]\n",
                                 static_cast<void*>(this), static_cast<void*>(handler), static_cast<unsigned>(fd),
                                 bits);
            }
        } else if (status == -1) {
            const int closed = handler->handle_close(fd, mask);
            KEP_LOGLINE_ERROR(0, "NVR_Reactor handle events close",
                              "pReactor[%p] eventHandler[%p] io_handle[%u] events[0x%x] status[%d]",
                              static_cast<void*>(this), static_cast<void*>(handler), static_cast<unsigned>(fd), bits,
                              closed);
        }
    }
    return 0;
}
