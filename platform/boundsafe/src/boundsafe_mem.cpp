// Bounded memory copy, move and fill.
#include "boundsafe.h"

#include <cstdint>
#include <cstring>

#include "boundsafe_internal.h"

namespace boundsafe {

bool Overlaps(const void* a, size_t na, const void* b, size_t nb) {
    const uintptr_t pa = reinterpret_cast<uintptr_t>(a);
    const uintptr_t pb = reinterpret_cast<uintptr_t>(b);
    return pa < pb + nb && pb < pa + na;
}

void ClearBytes(void* dest, size_t n) {
    std::memset(dest, 0, n);
    // Keeps the compiler from dropping a fill of memory that is not read again.
    __asm__ __volatile__("" : : "r"(dest) : "memory");
}

errno_t CheckDest(const void* dest, rsize_t destMax) {
    if (destMax == 0 || destMax > BOUNDSAFE_RSIZE_MAX) {
        return BOUNDSAFE_ERANGE;
    }
    if (dest == nullptr) {
        return BOUNDSAFE_EINVAL;
    }
    return EOK;
}

}  // namespace boundsafe

using boundsafe::CheckDest;
using boundsafe::ClearBytes;
using boundsafe::Overlaps;

namespace {

// Checks shared by the copy functions; after dest is known to be writable a
// failure clears it.
errno_t CheckCopy(void* dest, rsize_t destMax, const void* src, rsize_t count) {
    const errno_t rc = CheckDest(dest, destMax);
    if (rc != EOK) {
        return rc;
    }
    if (src == nullptr) {
        ClearBytes(dest, destMax);
        return BOUNDSAFE_EINVAL_AND_RESET;
    }
    if (count > destMax) {
        ClearBytes(dest, destMax);
        return BOUNDSAFE_ERANGE_AND_RESET;
    }
    return EOK;
}

}  // namespace

extern "C" {

errno_t memcpy_s(void* dest, rsize_t destMax, const void* src, rsize_t count) {
    const errno_t rc = CheckCopy(dest, destMax, src, count);
    if (rc != EOK || count == 0) {
        return rc;
    }
    if (Overlaps(dest, count, src, count)) {
        ClearBytes(dest, destMax);
        return BOUNDSAFE_EOVERLAP_AND_RESET;
    }
    std::memcpy(dest, src, count);
    return EOK;
}

errno_t memmove_s(void* dest, rsize_t destMax, const void* src, rsize_t count) {
    const errno_t rc = CheckCopy(dest, destMax, src, count);
    if (rc != EOK || count == 0) {
        return rc;
    }
    std::memmove(dest, src, count);
    return EOK;
}

errno_t memset_s(void* dest, rsize_t destMax, int c, rsize_t count) {
    const errno_t rc = CheckDest(dest, destMax);
    if (rc != EOK) {
        return rc;
    }
    const bool tooMany = count > destMax;
    const size_t n = tooMany ? destMax : count;
    if (n != 0) {
        std::memset(dest, static_cast<unsigned char>(c), n);
        __asm__ __volatile__("" : : "r"(dest) : "memory");
    }
    return tooMany ? BOUNDSAFE_ERANGE_AND_RESET : EOK;
}

}  // extern "C"
