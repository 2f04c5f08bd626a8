// The network elements of one communication thread, by element type. Each
// pass polls the sockets of all their links without blocking (zero time-out),
// lets every element route in ascending type order, and hands each command
// that reaches the thread to the element or directly to the link it names.
#pragma once

#include "NetHandleSet.h"

#include <ace/Recursive_Thread_Mutex.h>

#include <poll.h>

#include <cstdint>
#include <map>
#include <vector>

namespace BP {

class CCmd;
class INetElement;

class CNetElementMgr {
public:
    CNetElementMgr();
    // Sets down and deletes every element still held.
    ~CNetElementMgr();

    CNetElementMgr(const CNetElementMgr&) = delete;
    CNetElementMgr& operator=(const CNetElementMgr&) = delete;

    // Files the element under its type; false with errno EINVAL (no element),
    // EEXIST (type present, the first element stays) or EMFILE (map full).
    bool AddElement(int type, INetElement* element);
    // Takes the element out; the caller owns it. Null when absent.
    INetElement* RmvElement(int type);
    INetElement* GetElement(int type);
    // Hands the command to its element or link; always 1.
    int HandleCmd(CCmd* cmd);
    // One polling pass; the sum of the elements' routing results.
    uint32_t Routing();
    // The idle wait of the communication thread after a pass that found
    // nothing: blocks up to `ms` until a handle of a link or listener is
    // ready or `wakeHandle` (-1: none) is readable. Returns at once while a
    // link holds input already read from its socket (TLS). Always true.
    bool WaitIdle(int wakeHandle, unsigned ms);
    // Always -1: readiness is polled per pass, no event queue is kept open.
    int GetEpollFD() const { return m_iEpollFd; }

    size_t GetElementCount();

private:
    void RegisterHandle();
    uint32_t WaitForEvent();
    // The poll array from the three sets (one entry per handle); its size.
    size_t BuildPollSet();
    void ClearPollSlots();
    uint32_t DoRouting();
    void DeregisterHandle();
    void EpollEvent() {}

    CNetHandleSet m_readSet;
    CNetHandleSet m_writeSet;
    CNetHandleSet m_expSet;
    bool m_bReadSet;
    bool m_bWriteSet;
    bool m_bExpSet;
    ACE_Recursive_Thread_Mutex m_mutex;
    std::map<int, INetElement*> m_mapElement;
    int m_iEpollFd;
    // Poll array and handle-to-slot index, reused across passes.
    std::vector<struct pollfd> m_pollFds;
    std::vector<int> m_pollSlot;
    std::vector<ACE_HANDLE> m_ready[3];
};

}  // namespace BP
