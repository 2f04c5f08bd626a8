// Bounded text copy and concatenation.
#include "boundsafe.h"

#include <cstring>

#include "boundsafe_internal.h"

using boundsafe::Overlaps;

namespace {

// Checks shared by every text function; EOK when dest can be written.
errno_t CheckDest(const char* dest, rsize_t destMax)
{
    if (destMax == 0 || destMax > BOUNDSAFE_RSIZE_MAX) {
        return BOUNDSAFE_ERANGE;
    }
    if (dest == nullptr) {
        return BOUNDSAFE_EINVAL;
    }
    return EOK;
}

errno_t Reset(char* dest, errno_t code)
{
    dest[0] = '\0';
    return code;
}

// Copies len characters of src and a terminator to dest + offset; the caller
// has checked that offset + len < destMax.
errno_t Place(char* dest, size_t offset, const char* src, size_t len)
{
    if (Overlaps(dest, offset + len + 1, src, len + 1)) {
        return Reset(dest, BOUNDSAFE_EOVERLAP_AND_RESET);
    }
    std::memcpy(dest + offset, src, len);
    dest[offset + len] = '\0';
    return EOK;
}

}  // namespace

extern "C" {

errno_t strcpy_s(char* dest, rsize_t destMax, const char* src)
{
    const errno_t rc = CheckDest(dest, destMax);
    if (rc != EOK) {
        return rc;
    }
    if (src == nullptr) {
        return Reset(dest, BOUNDSAFE_EINVAL_AND_RESET);
    }
    const size_t len = strnlen(src, destMax);
    if (len == destMax) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    return Place(dest, 0, src, len);
}

errno_t strncpy_s(char* dest, rsize_t destMax, const char* src, rsize_t count)
{
    const errno_t rc = CheckDest(dest, destMax);
    if (rc != EOK) {
        return rc;
    }
    if (src == nullptr) {
        return Reset(dest, BOUNDSAFE_EINVAL_AND_RESET);
    }
    if (count > BOUNDSAFE_RSIZE_MAX) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    const size_t len = strnlen(src, count < destMax ? count : destMax);
    if (len >= destMax) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    return Place(dest, 0, src, len);
}

errno_t strcat_s(char* dest, rsize_t destMax, const char* src)
{
    const errno_t rc = CheckDest(dest, destMax);
    if (rc != EOK) {
        return rc;
    }
    if (src == nullptr) {
        return Reset(dest, BOUNDSAFE_EINVAL_AND_RESET);
    }
    const size_t used = strnlen(dest, destMax);
    if (used == destMax) {
        return Reset(dest, BOUNDSAFE_EINVAL_AND_RESET);
    }
    const size_t room = destMax - used;
    const size_t len = strnlen(src, room);
    if (len == room) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    return Place(dest, used, src, len);
}

errno_t strncat_s(char* dest, rsize_t destMax, const char* src, rsize_t count)
{
    const errno_t rc = CheckDest(dest, destMax);
    if (rc != EOK) {
        return rc;
    }
    if (src == nullptr) {
        return Reset(dest, BOUNDSAFE_EINVAL_AND_RESET);
    }
    if (count > BOUNDSAFE_RSIZE_MAX) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    const size_t used = strnlen(dest, destMax);
    if (used == destMax) {
        return Reset(dest, BOUNDSAFE_EINVAL_AND_RESET);
    }
    const size_t room = destMax - used;
    const size_t len = strnlen(src, count < room ? count : room);
    if (len >= room) {
        return Reset(dest, BOUNDSAFE_ERANGE_AND_RESET);
    }
    return Place(dest, used, src, len);
}

}  // extern "C"
