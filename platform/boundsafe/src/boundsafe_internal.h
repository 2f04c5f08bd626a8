// Helpers shared by the boundsafe sources; not exported.
#pragma once

#include <cstddef>

#include "boundsafe.h"

namespace boundsafe {

// True when [a, a + na) and [b, b + nb) share a byte.
__attribute__((visibility("hidden"))) bool Overlaps(const void* a, size_t na, const void* b, size_t nb);

// Zero-fills n bytes in a way the compiler keeps.
__attribute__((visibility("hidden"))) void ClearBytes(void* dest, size_t n);

// Destination checks of the memory and text functions: EOK when dest can be
// written, ERANGE for a size of 0 or above BOUNDSAFE_RSIZE_MAX, else EINVAL.
__attribute__((visibility("hidden"))) errno_t CheckDest(const void* dest, rsize_t destMax);

}  // namespace boundsafe
