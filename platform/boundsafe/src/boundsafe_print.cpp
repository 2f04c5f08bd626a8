// Bounded formatting.
#include "boundsafe.h"

#include <cstdio>
#include <cstring>

namespace {

// True when the format holds a %n conversion (refused: it writes through a
// pointer argument).
bool HasWriteBack(const char* format) {
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            continue;
        }
        ++p;
        if (*p == '%') {
            continue;
        }
        while (*p != '\0' && std::strchr("0123456789$*.-+ #'Ihlqjzt L", *p) != nullptr) {
            ++p;
        }
        if (*p == 'n') {
            return true;
        }
        if (*p == '\0') {
            break;
        }
    }
    return false;
}

bool UsableDest(const char* dest, rsize_t destMax) {
    return dest != nullptr && destMax != 0 && destMax <= BOUNDSAFE_RSIZE_MAX;
}

}  // namespace

extern "C" {

int vsnprintf_s(char* dest, rsize_t destMax, rsize_t count, const char* format, va_list args) {
    if (!UsableDest(dest, destMax)) {
        return -1;
    }
    if (format == nullptr || HasWriteBack(format)) {
        dest[0] = '\0';
        return -1;
    }
    const bool cutAllowed = count < destMax;
    const size_t limit = cutAllowed ? count : destMax - 1;
    va_list copy;
    va_copy(copy, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int n = std::vsnprintf(dest, limit + 1, format, copy);
#pragma GCC diagnostic pop
    va_end(copy);
    if (n < 0) {
        dest[0] = '\0';
        return -1;
    }
    if (static_cast<size_t>(n) > limit) {
        if (!cutAllowed) {
            dest[0] = '\0';
        }
        return -1;
    }
    return n;
}

int snprintf_s(char* dest, rsize_t destMax, rsize_t count, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vsnprintf_s(dest, destMax, count, format, args);
    va_end(args);
    return n;
}

int vsprintf_s(char* dest, rsize_t destMax, const char* format, va_list args) {
    if (!UsableDest(dest, destMax)) {
        return -1;
    }
    return vsnprintf_s(dest, destMax, destMax, format, args);
}

int sprintf_s(char* dest, rsize_t destMax, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vsprintf_s(dest, destMax, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
