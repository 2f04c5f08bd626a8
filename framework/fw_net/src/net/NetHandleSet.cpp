#include "NetHandleSet.h"

#include <algorithm>

namespace BP {

void CNetHandleSet::set_bit(ACE_HANDLE handle) {
    if (handle < 0) {
        return;
    }
    const size_t word = static_cast<size_t>(handle) / 64;
    const uint64_t mask = uint64_t(1) << (static_cast<size_t>(handle) % 64);
    if (word >= m_bits.size()) {
        m_bits.resize(word + 1, 0);
    }
    if ((m_bits[word] & mask) != 0) {
        return;
    }
    m_bits[word] |= mask;
    m_members.push_back(handle);
    if (handle > m_maxHandle) {
        m_maxHandle = handle;
    }
}

void CNetHandleSet::clr_bit(ACE_HANDLE handle) {
    if (!is_set(handle)) {
        return;
    }
    m_bits[static_cast<size_t>(handle) / 64] &= ~(uint64_t(1) << (static_cast<size_t>(handle) % 64));
    m_members.erase(std::find(m_members.begin(), m_members.end(), handle));
    if (handle == m_maxHandle) {
        m_maxHandle = m_members.empty() ? ACE_INVALID_HANDLE : *std::max_element(m_members.begin(), m_members.end());
    }
}

bool CNetHandleSet::is_set(ACE_HANDLE handle) const {
    if (handle < 0) {
        return false;
    }
    const size_t word = static_cast<size_t>(handle) / 64;
    if (word >= m_bits.size()) {
        return false;
    }
    return (m_bits[word] & (uint64_t(1) << (static_cast<size_t>(handle) % 64))) != 0;
}

void CNetHandleSet::reset() {
    for (ACE_HANDLE h : m_members) {
        m_bits[static_cast<size_t>(h) / 64] = 0;
    }
    m_members.clear();
    m_maxHandle = ACE_INVALID_HANDLE;
}

}  // namespace BP
