// The reactor type that drives the media receive sockets: an ACE_Reactor over
// the implementation given at construction (an ACE_Dev_Poll_Reactor from the
// port manager), plus a 1 MiB receive block and a direct one-shot epoll
// dispatch path of its own (register_handler(int, ...), handle_events()).
// Ownership: the receive block is the reactor's; handlers are not.
// Thread notes: the base interface is driven by the one owning thread; the
// direct path's handler map is guarded by mutex_, never held during upcalls.
#pragma once

#include <ace/Event_Handler.h>
#include <ace/Message_Block.h>
#include <ace/Reactor.h>
#include <ace/Recursive_Thread_Mutex.h>

#include <map>

class NVR_Reactor : public ACE_Reactor {
public:
    NVR_Reactor();
    NVR_Reactor(ACE_Reactor_Impl* implementation, bool delete_implementation);
    ~NVR_Reactor() override;
    NVR_Reactor(const NVR_Reactor&) = delete;
    NVR_Reactor& operator=(const NVR_Reactor&) = delete;

    // 0, or 3 with errno ENOMEM when the 1 MiB block cannot be had.
    int InitRecvBuffer();
    ACE_Message_Block* recvBuffer() const { return m_pRecvBuffer; }

    // Direct path (named apart so the base interface is not hidden): one-shot input arming in the reactor's own epoll set. 0
    // (a failed add or a duplicate descriptor ends the process).
    int register_handler_direct(int io_handle, ACE_Event_Handler* handler, unsigned long mask);
    int remove_handler_direct(int io_handle, unsigned long mask);
    int remove_all_handler_direct();
    // Waits (at most timeoutMs, -1 for ever) and dispatches one batch of at most 10 events; 0.
    int handle_events_direct(int timeoutMs = -1);
    size_t directHandlerCount();

    using ACE_Reactor::handle_events;
    using ACE_Reactor::register_handler;
    using ACE_Reactor::remove_handler;

private:
    void init();
    static int upcall(ACE_Event_Handler* handler, int (ACE_Event_Handler::*method)(ACE_HANDLE), ACE_HANDLE handle);

    ACE_Recursive_Thread_Mutex mutex_;
    std::map<int, ACE_Event_Handler*> m_SocketRecvMap;  // guarded by mutex_
    int m_epfd;
    ACE_Message_Block* m_pRecvBuffer;
};
