#include <cctype>
#include <cstdlib>

#include <ace/Guard_T.h>

#include "KepLogLine.h"
#include "VuzPortMgr.h"

namespace {
const uint32_t MAX_PORT = 65535;

std::string TrimSpaces(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return std::string();
    const size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Digits only (an empty text passes and reads as 0); false on anything else
// or a number that does not fit a port.
bool ReadDigits(const std::string& text, uint32_t& value) {
    value = 0;
    for (char c : text) {
        if (!isdigit(static_cast<unsigned char>(c))) return false;
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 1000000) return false;
    }
    return true;
}
}  // namespace

void CPortElement::Init() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    m_portlist.clear();
    m_usedPortlist.clear();
}

bool CPortElement::AssignPort(uint32_t& port) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    if (m_portlist.empty()) {
        KEP_LOGLINE_ERROR(1, "CPortElement::AssignPort", "m_portlist is empty.");
        port = 0;
        return false;
    }
    port = m_portlist.front();
    m_portlist.pop_front();
    m_usedPortlist.push_back(port);
    return true;
}

bool CPortElement::FreePort(uint32_t& port) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    m_portlist.push_back(port);
    DeleteValue(m_usedPortlist, port);
    port = 0;
    return true;
}

bool CPortElement::UpdatePort(std::list<uint32_t> ports, bool isNeedInit) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    if (isNeedInit) m_portlist.clear();
    m_portlist.sort();
    ports.sort();
    ports.unique();
    std::list<uint32_t> merged;
    auto a = m_portlist.begin();
    auto b = ports.begin();
    while (a != m_portlist.end() || b != ports.end()) {
        if (b == ports.end() || (a != m_portlist.end() && *a < *b)) {
            merged.push_back(*a++);
        } else if (a == m_portlist.end() || *b < *a) {
            merged.push_back(*b++);
        } else {
            merged.push_back(*a++);
            ++b;
        }
    }
    m_portlist.swap(merged);
    return true;
}

std::list<uint32_t> CPortElement::GetUsedPortlist() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    m_portlist.clear();
    return m_usedPortlist;
}

bool CPortElement::PortIsEmpty() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    return m_portlist.empty();
}

size_t CPortElement::getPortListSize() const {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    return m_portlist.size();
}

bool CPortElement::RecyclePort(std::list<uint32_t>& ports) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    ports.clear();
    ports.swap(m_portlist);
    return true;
}

void CPortElement::DeleteValue(std::list<uint32_t>& ports, uint32_t value) {
    for (auto it = ports.begin(); it != ports.end(); ++it) {
        if (*it == value) {
            ports.erase(it);
            return;
        }
    }
}

bool CPortElement::ParsePortRange(const std::string& text) {
    bool accepted = false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        start = comma + 1;
        const size_t dash = item.find('-');
        if (dash == std::string::npos || dash == 0 || item.find('-', dash + 1) != std::string::npos) continue;
        uint32_t minPort = 0;
        uint32_t maxPort = 0;
        if (!ReadDigits(TrimSpaces(item.substr(0, dash)), minPort)) continue;
        if (!ReadDigits(TrimSpaces(item.substr(dash + 1)), maxPort)) continue;
        if (maxPort < minPort) std::swap(maxPort, minPort);
        if (minPort > MAX_PORT || maxPort > MAX_PORT || !IsPortCfgLegal(maxPort, minPort)) continue;
        RangePort range;
        range.uMaxPort = maxPort;
        range.uMinPort = minPort;
        m_vecRangePort.push_back(range);
        accepted = true;
    }
    return accepted;
}

bool CUDPPortElement::IsPortCfgLegal(uint32_t maxPort, uint32_t minPort) {
    if (maxPort - minPort >= 2) return true;
    KEP_LOGLINE_ERROR(1, "CUDPPortElement::IsPortCfgLegal", "fail to get legal port range maxPort[%u],minPort[%u]",
                      maxPort, minPort);
    return false;
}

bool CUDPPortElement::IsReleasedPortLegal(uint32_t&) { return true; }

void CUDPPortElement::StortPortInfo() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    int index = 0;
    for (const RangePort& range : m_vecRangePort) {
        const uint32_t count = range.uMaxPort - range.uMinPort + 1;
        KEP_LOGLINE_INFO("CUDPPortElement::StortPortInfo", "get legal port range[%d]  maxPort[%u],minPort[%u]", index++,
                         range.uMaxPort, range.uMinPort);
        for (uint32_t i = 0; i < count / 2; ++i) m_portlist.push_back(range.uMinPort + 2 * i);
    }
}

bool CTCPPortElement::IsPortCfgLegal(uint32_t, uint32_t) { return true; }

bool CTCPPortElement::IsReleasedPortLegal(uint32_t&) { return true; }

void CTCPPortElement::StortPortInfo() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    for (const RangePort& range : m_vecRangePort) {
        for (uint32_t port = range.uMinPort; port <= range.uMaxPort; ++port) m_portlist.push_back(port);
    }
}
