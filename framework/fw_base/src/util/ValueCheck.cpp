#include "BPValueCheck.h"

#include <cstring>
#include <string>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits [begin, end) without a leading zero (a lone "0" allowed), value <= maxValue.
bool IsPlainNumber(const char* begin, const char* end, unsigned long maxValue) {
    if (begin >= end) {
        return false;
    }
    if (*begin == '0' && end - begin > 1) {
        return false;
    }
    unsigned long value = 0;
    for (const char* p = begin; p < end; ++p) {
        if (!IsDigit(*p)) {
            return false;
        }
        value = value * 10 + static_cast<unsigned long>(*p - '0');
        if (value > maxValue) {
            return false;
        }
    }
    return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool IsDriveLetter(char c) { return (c >= 'C' && c <= 'Z') || (c >= 'c' && c <= 'z'); }

bool IsPathMode(int mode) { return mode == 0 || mode == 2; }

bool HasForbiddenChar(const char* path, size_t length, int mode) {
    static const char kForbidden[] = "<>\"?|*\t\r\n";
    for (size_t i = 0; i < length; ++i) {
        const char c = path[i];
        if (std::strchr(kForbidden, c) != nullptr && c != '\0') {
            return true;
        }
        if (!IsPathMode(mode)) {
            if (c == ':' || c == '\\') {
                return true;
            }
            continue;
        }
        if (c == ':') {
            const bool driveColon = (i == 1) && IsDriveLetter(path[0]) && (length == 2 || IsSeparator(path[2]));
            if (!driveColon) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

extern "C" {

bool CheckHostName(const char* host) {
    if (host == nullptr || *host == '\0') {
        return false;
    }
    const char* p = host;
    for (int part = 0; part < 4; ++part) {
        const char* end = p;
        while (IsDigit(*end)) {
            ++end;
        }
        if (!IsPlainNumber(p, end, 255)) {
            return false;
        }
        if (part < 3) {
            if (*end != '.') {
                return false;
            }
            p = end + 1;
        } else {
            return *end == '\0';
        }
    }
    return false;
}

bool CheckHostPort(const char* port) {
    if (port == nullptr) {
        return false;
    }
    const char* end = port + std::strlen(port);
    if (end - port > 5 || !IsPlainNumber(port, end, 65535)) {
        return false;
    }
    return !(end - port == 1 && *port == '0');
}

bool IsUnsignedInteger(const char* text) {
    if (text == nullptr || *text == '\0') {
        return false;
    }
    if (*text == '0') {
        return text[1] == '\0';
    }
    for (const char* p = text; *p != '\0'; ++p) {
        if (!IsDigit(*p)) {
            return false;
        }
    }
    return true;
}

char* GetFileNameWithoutPath(const char* path) {
    if (path == nullptr) {
        return nullptr;
    }
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (IsSeparator(*p)) {
            name = p + 1;
        }
    }
    return const_cast<char*>(name);
}

bool IsValidPathName(const char* path, int mode) {
    if (path == nullptr) {
        return false;
    }
    const size_t length = std::strlen(path);
    if (HasForbiddenChar(path, length, mode)) {
        return false;
    }
    if (length == 0) {
        return false;
    }

    // Components between separators must not begin or end with a space.
    size_t start = 0;
    while (start <= length) {
        size_t end = start;
        while (end < length && !IsSeparator(path[end])) {
            ++end;
        }
        if (end > start && (path[start] == ' ' || path[end - 1] == ' ')) {
            return false;
        }
        if (IsPathMode(mode) && end > start && path[start] == '.') {
            const std::string component(path + start, end - start);
            if (component != "." && component != "..") {
                return false;
            }
        }
        start = end + 1;
    }

    if (!IsPathMode(mode)) {
        return true;
    }
    return !(path[0] == ' ' || IsSeparator(path[0]));
}

}  // extern "C"
