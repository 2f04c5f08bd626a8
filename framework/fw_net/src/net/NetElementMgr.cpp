#include "NetElementMgr.h"

#include "Cmd.h"
#include "ILink.h"
#include "INetElement.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <ace/Guard_T.h>

#include <cerrno>

namespace BP {

namespace {
typedef ACE_Guard<ACE_Recursive_Thread_Mutex> Guard;

// Readiness as a select call reports it.
const short kReadEvents = POLLIN | POLLRDNORM | POLLRDBAND | POLLHUP | POLLERR;
const short kWriteEvents = POLLOUT | POLLWRNORM | POLLWRBAND | POLLERR;
const short kExpEvents = POLLPRI;
}  // namespace

CNetElementMgr::CNetElementMgr() : m_bReadSet(false), m_bWriteSet(false), m_bExpSet(false), m_iEpollFd(-1) {}

CNetElementMgr::~CNetElementMgr() {
    Guard guard(m_mutex);
    for (auto& entry : m_mapElement) {
        if (entry.second != nullptr) {
            entry.second->Setdown();
            delete entry.second;
            CountFrameworkObject(-1);
        }
    }
    m_mapElement.clear();
}

bool CNetElementMgr::AddElement(int type, INetElement* element) {
    KEP_LOGLINE_DEBUG("NetElement Manager Add Element start");
    bool result = false;
    int reason = 0;
    {
        Guard guard(m_mutex);
        if (element == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add element in manager", "%s", "$element_pointer=null");
            reason = EINVAL;
        } else if (m_mapElement.find(type) != m_mapElement.end()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add element in manager", "$element_type=%d", type);
            reason = EEXIST;
        } else if (m_mapElement.size() < NET_MAX_ELEMENTS) {
            KEP_LOGLINE_DEBUG("output data for queue protected m_mapElement size is -------->>%lu",
                              static_cast<unsigned long>(m_mapElement.size()));
            m_mapElement[type] = element;
            result = true;
        } else {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Exceed default protected users max size", "$element_map_size=%d",
                              static_cast<int>(NET_MAX_ELEMENTS));
            reason = EMFILE;
        }
    }
    errno = reason;
    KEP_LOGLINE_DEBUG("NetElement Manager Add Element end");
    return result;
}

INetElement* CNetElementMgr::RmvElement(int type) {
    KEP_LOGLINE_DEBUG("NetElement Manager Rmv Element start");
    INetElement* element = nullptr;
    {
        Guard guard(m_mutex);
        auto it = m_mapElement.find(type);
        if (it == m_mapElement.end()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "remove element in manager", "$element_type=%d", type);
            return nullptr;
        }
        element = it->second;
        m_mapElement.erase(it);
    }
    KEP_LOGLINE_DEBUG("NetElement Manager Rmv Element end");
    return element;
}

INetElement* CNetElementMgr::GetElement(int type) {
    Guard guard(m_mutex);
    auto it = m_mapElement.find(type);
    if (it == m_mapElement.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "get element in manager", "$element_type=%d", type);
        return nullptr;
    }
    return it->second;
}

size_t CNetElementMgr::GetElementCount() {
    Guard guard(m_mutex);
    return m_mapElement.size();
}

int CNetElementMgr::HandleCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "NetElement Manager Handle Cmd fail", "%s", "cmd is null");
        return 1;
    }
    INetElement* element = GetElement(cmd->GetNetElemType());
    if (element == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "NetElement Manager Handle Cmd fail", "%s", "pElement is null");
        return 1;
    }
    ILink* link = element->GetLink(cmd->GetNetLinkID());
    switch (cmd->GetCmdType()) {
        case CMD_SEND:
            if (link == nullptr) {
                element->HandleCmd(cmd);
            } else if (link->GetLinkState() == LSTATE_OPEN) {
                link->HandleCmd(cmd);
            }
            break;
        case CMD_CREATE_LINK:
        case CMD_DESTROY_LINK:
        case CMD_CREATE_LINK_SYNC:
        case CMD_DESTROY_LINK_SYNC:
        case CMD_SET_LINK_AUTH:
        case CMD_CREATE_CLIENT_LINK:
            element->HandleCmd(cmd);
            break;
        default:
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle msg command", "$command_type=%d",
                              static_cast<int>(cmd->GetCmdType()));
            break;
    }
    return 1;
}

uint32_t CNetElementMgr::Routing() {
    RegisterHandle();
    WaitForEvent();
    uint32_t sum = DoRouting();
    DeregisterHandle();
    return sum;
}

void CNetElementMgr::RegisterHandle() {
    DeregisterHandle();
    {
        Guard guard(m_mutex);
        for (auto& entry : m_mapElement) {
            if (entry.second == nullptr) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "walk down element map when register handle", "%s", "$pointer=null");
                continue;
            }
            entry.second->RegisterHandle(m_readSet, m_writeSet, m_expSet);
        }
    }
    m_bReadSet = m_readSet.num_set() > 0;
    m_bWriteSet = m_writeSet.num_set() > 0;
    m_bExpSet = m_expSet.num_set() > 0;
}

size_t CNetElementMgr::BuildPollSet() {
    // One poll entry per distinct handle, with the interests of the sets that hold it.
    m_pollFds.clear();
    ACE_HANDLE maxHandle = m_readSet.max_set();
    if (m_writeSet.max_set() > maxHandle) {
        maxHandle = m_writeSet.max_set();
    }
    if (m_expSet.max_set() > maxHandle) {
        maxHandle = m_expSet.max_set();
    }
    if (maxHandle < 0) {
        return 0;
    }
    if (m_pollSlot.size() < static_cast<size_t>(maxHandle) + 1) {
        m_pollSlot.resize(static_cast<size_t>(maxHandle) + 1, -1);
    }
    auto addSet = [this](const CNetHandleSet& set, bool active, short events) {
        if (!active) {
            return;
        }
        for (ACE_HANDLE h : set.members()) {
            int& slot = m_pollSlot[static_cast<size_t>(h)];
            if (slot < 0) {
                slot = static_cast<int>(m_pollFds.size());
                struct pollfd pfd;
                pfd.fd = h;
                pfd.events = 0;
                pfd.revents = 0;
                m_pollFds.push_back(pfd);
            }
            m_pollFds[static_cast<size_t>(slot)].events |= events;
        }
    };
    addSet(m_readSet, m_bReadSet, POLLIN | POLLRDNORM | POLLRDBAND);
    addSet(m_writeSet, m_bWriteSet, POLLOUT | POLLWRNORM | POLLWRBAND);
    addSet(m_expSet, m_bExpSet, POLLPRI);
    return m_pollFds.size();
}

void CNetElementMgr::ClearPollSlots() {
    for (const struct pollfd& pfd : m_pollFds) {
        if (pfd.fd >= 0 && static_cast<size_t>(pfd.fd) < m_pollSlot.size()) {
            m_pollSlot[static_cast<size_t>(pfd.fd)] = -1;
        }
    }
}

bool CNetElementMgr::WaitIdle(int wakeHandle, unsigned ms) {
    RegisterHandle();
    bool buffered = false;
    {
        Guard guard(m_mutex);
        for (auto& entry : m_mapElement) {
            if (entry.second != nullptr && entry.second->HasBufferedInput()) {
                buffered = true;
                break;
            }
        }
    }
    if (!buffered) {
        BuildPollSet();
        ClearPollSlots();
        if (wakeHandle >= 0) {
            struct pollfd pfd;
            pfd.fd = wakeHandle;
            pfd.events = POLLIN;
            pfd.revents = 0;
            m_pollFds.push_back(pfd);
        }
        // An interrupted wait just ends early: the next pass looks again.
        (void)::poll(m_pollFds.data(), static_cast<nfds_t>(m_pollFds.size()), static_cast<int>(ms));
    }
    DeregisterHandle();
    return true;
}

uint32_t CNetElementMgr::WaitForEvent() {
    if (!m_bReadSet && !m_bWriteSet && !m_bExpSet) {
        return 0;
    }
    BuildPollSet();
    int rc = ::poll(m_pollFds.data(), static_cast<nfds_t>(m_pollFds.size()), 0);

    // The sets come back holding only the ready handles.
    const bool wantRead = m_bReadSet;
    const bool wantWrite = m_bWriteSet;
    const bool wantExp = m_bExpSet;
    std::vector<ACE_HANDLE>* ready = m_ready;
    for (int i = 0; i < 3; ++i) {
        ready[i].clear();
    }
    ClearPollSlots();
    for (const struct pollfd& pfd : m_pollFds) {
        if (rc <= 0 || pfd.revents == 0 || (pfd.revents & POLLNVAL) != 0) {
            continue;
        }
        if (wantRead && m_readSet.is_set(pfd.fd) && (pfd.revents & kReadEvents) != 0) {
            ready[0].push_back(pfd.fd);
        }
        if (wantWrite && m_writeSet.is_set(pfd.fd) && (pfd.revents & kWriteEvents) != 0) {
            ready[1].push_back(pfd.fd);
        }
        if (wantExp && m_expSet.is_set(pfd.fd) && (pfd.revents & kExpEvents) != 0) {
            ready[2].push_back(pfd.fd);
        }
    }
    m_readSet.reset();
    m_writeSet.reset();
    m_expSet.reset();
    for (ACE_HANDLE h : ready[0]) {
        m_readSet.set_bit(h);
    }
    for (ACE_HANDLE h : ready[1]) {
        m_writeSet.set_bit(h);
    }
    for (ACE_HANDLE h : ready[2]) {
        m_expSet.set_bit(h);
    }
    return static_cast<uint32_t>(ready[0].size() + ready[1].size() + ready[2].size());
}

uint32_t CNetElementMgr::DoRouting() {
    uint32_t sum = 0;
    Guard guard(m_mutex);
    for (auto& entry : m_mapElement) {
        if (entry.second == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "walk down element map in manager", "%s", "$pointer=null");
            continue;
        }
        sum += entry.second->Routing();
    }
    return sum;
}

void CNetElementMgr::DeregisterHandle() {
    m_readSet.reset();
    m_writeSet.reset();
    m_expSet.reset();
    m_bReadSet = false;
    m_bWriteSet = false;
    m_bExpSet = false;
}

}  // namespace BP
