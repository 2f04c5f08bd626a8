// Helpers shared by the sources of the security library; not exported.
#pragma once

#include <cstddef>
#include <new>

#include "boundsafe.h"

namespace VESK {
namespace detail {

// A zero-initialised heap buffer that is wiped before it is released.
class SecureBuffer {
public:
    explicit SecureBuffer(size_t size)
        : m_p(size != 0 ? new (std::nothrow) unsigned char[size]() : nullptr), m_size(size) {}
    ~SecureBuffer() {
        Wipe();
        delete[] m_p;
    }
    SecureBuffer(const SecureBuffer&) = delete;
    SecureBuffer& operator=(const SecureBuffer&) = delete;

    bool Ok() const { return m_p != nullptr; }
    unsigned char* Data() { return m_p; }
    char* Text() { return reinterpret_cast<char*>(m_p); }
    size_t Size() const { return m_size; }

    void Wipe() {
        for (size_t done = 0; m_p != nullptr && done < m_size;) {
            const size_t n = m_size - done < BOUNDSAFE_RSIZE_MAX ? m_size - done : BOUNDSAFE_RSIZE_MAX;
            (void)memset_s(m_p + done, n, 0, n);
            done += n;
        }
    }

private:
    unsigned char* m_p;
    size_t m_size;
};

}  // namespace detail
}  // namespace VESK
