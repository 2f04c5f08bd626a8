// Bounded text copy and concatenation.
#include "boundsafe.h"

#include <cstring>

#include "boundsafe_internal.h"

using boundsafe::CheckDest;
using boundsafe::Overlaps;

namespace {

errno_t Reset(char* dest, errno_t code) {
    dest[0] = '\0';
    return code;
}

// Checks shared by every text function; EOK when dest can be written and src read.
errno_t CheckArgs(char* dest, rsize_t destMax, const char* src) {
    const errno_t rc = CheckDest(dest, destMax);
    if (rc != EOK) {
        return rc;
    }
    if (src == nullptr) {
        return Reset(dest, BOUNDSAFE_EINVAL_AND_RESET);
    }
    return EOK;
}

// Writes at most limit characters of src and a terminator at dest + offset
// (offset < destMax); ERANGE when they do not fit.
errno_t Place(char* dest, rsize_t destMax, size_t offset, const char* src, size_t limit) {
    const size_t room = destMax - offset;
    const size_t len = strnlen(src, limit < room ? limit : room);
    if (len >= room) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    if (Overlaps(dest, offset + len + 1, src, len + 1)) {
        return Reset(dest, BOUNDSAFE_EOVERLAP_AND_RESET);
    }
    std::memcpy(dest + offset, src, len);
    dest[offset + len] = '\0';
    return EOK;
}

// Appends at most limit characters of src to the text in dest.
errno_t Append(char* dest, rsize_t destMax, const char* src, size_t limit) {
    const size_t used = strnlen(dest, destMax);
    if (used == destMax) {
        return Reset(dest, BOUNDSAFE_EINVAL_AND_RESET);
    }
    return Place(dest, destMax, used, src, limit);
}

}  // namespace

extern "C" {

errno_t strcpy_s(char* dest, rsize_t destMax, const char* src) {
    const errno_t rc = CheckArgs(dest, destMax, src);
    return rc != EOK ? rc : Place(dest, destMax, 0, src, destMax);
}

errno_t strncpy_s(char* dest, rsize_t destMax, const char* src, rsize_t count) {
    const errno_t rc = CheckArgs(dest, destMax, src);
    if (rc != EOK) {
        return rc;
    }
    if (count > BOUNDSAFE_RSIZE_MAX) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    return Place(dest, destMax, 0, src, count);
}

errno_t strcat_s(char* dest, rsize_t destMax, const char* src) {
    const errno_t rc = CheckArgs(dest, destMax, src);
    return rc != EOK ? rc : Append(dest, destMax, src, destMax);
}

errno_t strncat_s(char* dest, rsize_t destMax, const char* src, rsize_t count) {
    const errno_t rc = CheckArgs(dest, destMax, src);
    if (rc != EOK) {
        return rc;
    }
    if (count > BOUNDSAFE_RSIZE_MAX) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    return Append(dest, destMax, src, count);
}

}  // extern "C"
