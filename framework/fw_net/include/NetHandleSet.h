// A set of socket handles for one readiness kind (read, write or exception).
// Unlike an fd_set it has no upper handle limit: it grows with the largest
// handle put into it and keeps the list of members for the poller.
#pragma once

#include <ace/os_include/os_fcntl.h>
#include <ace/os_include/sys/os_types.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace BP {

class CNetHandleSet {
public:
    CNetHandleSet() = default;

    // Adds a handle; an invalid (negative) handle is ignored.
    void set_bit(ACE_HANDLE handle);
    // Removes a handle.
    void clr_bit(ACE_HANDLE handle);
    bool is_set(ACE_HANDLE handle) const;
    // Empties the set (keeps its storage).
    void reset();
    // Number of handles in the set.
    size_t num_set() const { return m_members.size(); }
    // Highest handle in the set, -1 when empty.
    ACE_HANDLE max_set() const { return m_maxHandle; }
    // The handles in the set, in insertion order.
    const std::vector<ACE_HANDLE>& members() const { return m_members; }

private:
    std::vector<uint64_t> m_bits;
    std::vector<ACE_HANDLE> m_members;
    ACE_HANDLE m_maxHandle = ACE_INVALID_HANDLE;
};

}  // namespace BP
