// Helpers shared by the boundsafe sources; not exported.
#pragma once

#include <cstddef>

namespace boundsafe {

// True when [a, a + na) and [b, b + nb) share a byte.
__attribute__((visibility("hidden"))) bool Overlaps(const void* a, size_t na, const void* b, size_t nb);

// Zero-fills n bytes in a way the compiler keeps.
__attribute__((visibility("hidden"))) void ClearBytes(void* dest, size_t n);

}  // namespace boundsafe
