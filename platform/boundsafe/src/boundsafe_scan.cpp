// Bounded scanning: sscanf with a buffer size after every text conversion.
//
// Literal text, white space and the text conversions (%s, %c, %[) are matched
// here; numeric conversions are handed one at a time to the C library's
// sscanf with a trailing %n, which tells how much input they took.
#include "boundsafe.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum class Stop { None, Matching, Input, Malformed };

bool IsSpace(unsigned char c) { return std::isspace(c) != 0; }

// A parsed %[...] set.
struct ScanSet {
    bool member[256] = {};

    bool Has(unsigned char c) const { return member[c]; }
};

// Parses the set after "%["; returns the position after "]", or null.
const char* ParseScanSet(const char* p, ScanSet& set) {
    bool negate = false;
    if (*p == '^') {
        negate = true;
        ++p;
    }
    bool any[256] = {};
    bool first = true;
    unsigned char prev = 0;
    bool havePrev = false;
    while (*p != '\0') {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == ']' && !first) {
            for (int i = 0; i < 256; ++i) {
                set.member[i] = (any[i] != negate) && i != 0;
            }
            return p + 1;
        }
        if (c == '-' && havePrev && p[1] != ']' && p[1] != '\0') {
            const unsigned char hi = static_cast<unsigned char>(p[1]);
            for (unsigned v = prev; v <= hi; ++v) {
                any[v] = true;
            }
            havePrev = false;
            p += 2;
            first = false;
            continue;
        }
        any[c] = true;
        prev = c;
        havePrev = true;
        first = false;
        ++p;
    }
    return nullptr;
}

class Scanner {
public:
    Scanner(const char* input, va_list args) : m_in(input) { va_copy(m_args, args); }
    ~Scanner() { va_end(m_args); }
    Scanner(const Scanner&) = delete;
    Scanner& operator=(const Scanner&) = delete;

    int Run(const char* format);

private:
    unsigned char Peek(size_t ahead = 0) const { return static_cast<unsigned char>(m_in[m_pos + ahead]); }
    void SkipSpace() {
        while (Peek() != 0 && IsSpace(Peek())) {
            ++m_pos;
        }
    }
    Stop Text(char conv, bool suppress, size_t width, const ScanSet* set);
    Stop Chars(bool suppress, size_t width);
    Stop Count(const std::string& length);
    Stop Number(bool suppress, size_t width, const std::string& length, char conv);
    Stop TakeBuffer(bool suppress, char*& dest, size_t& size);

    const char* m_in;
    size_t m_pos = 0;
    va_list m_args;
    int m_assigned = 0;
    bool m_converted = false;
};

Stop Scanner::TakeBuffer(bool suppress, char*& dest, size_t& size) {
    dest = nullptr;
    size = 0;
    if (suppress) {
        return Stop::None;
    }
    dest = va_arg(m_args, char*);
    // Read as unsigned int: correct for both int and size_t arguments below 2^32.
    size = va_arg(m_args, unsigned int);
    return Stop::None;
}

Stop Scanner::Text(char conv, bool suppress, size_t width, const ScanSet* set) {
    char* dest;
    size_t size;
    TakeBuffer(suppress, dest, size);
    if (conv == 's') {
        SkipSpace();
    }
    if (Peek() == 0) {
        return Stop::Input;
    }
    size_t len = 0;
    while (Peek(len) != 0 && (width == 0 || len < width)) {
        const unsigned char c = Peek(len);
        if (set != nullptr ? !set->Has(c) : IsSpace(c)) {
            break;
        }
        ++len;
    }
    if (len == 0) {
        return Stop::Matching;
    }
    if (!suppress) {
        if (dest == nullptr || size == 0) {
            return Stop::Matching;
        }
        if (len >= size) {
            dest[0] = '\0';
            return Stop::Matching;
        }
        std::memcpy(dest, m_in + m_pos, len);
        dest[len] = '\0';
        ++m_assigned;
    }
    m_pos += len;
    m_converted = true;
    return Stop::None;
}

Stop Scanner::Chars(bool suppress, size_t width) {
    char* dest;
    size_t size;
    TakeBuffer(suppress, dest, size);
    const size_t n = width == 0 ? 1 : width;
    for (size_t i = 0; i < n; ++i) {
        if (Peek(i) == 0) {
            return Stop::Input;
        }
    }
    if (!suppress) {
        if (dest == nullptr || size == 0) {
            return Stop::Matching;
        }
        if (n > size) {
            dest[0] = '\0';
            return Stop::Matching;
        }
        std::memcpy(dest, m_in + m_pos, n);
        ++m_assigned;
    }
    m_pos += n;
    m_converted = true;
    return Stop::None;
}

Stop Scanner::Count(const std::string& length) {
    void* p = va_arg(m_args, void*);
    if (p == nullptr) {
        return Stop::Malformed;
    }
    const long long v = static_cast<long long>(m_pos);
    if (length.empty()) {
        *static_cast<int*>(p) = static_cast<int>(v);
    } else if (length == "hh") {
        *static_cast<signed char*>(p) = static_cast<signed char>(v);
    } else if (length == "h") {
        *static_cast<short*>(p) = static_cast<short>(v);
    } else if (length == "l") {
        *static_cast<long*>(p) = static_cast<long>(v);
    } else if (length == "ll") {
        *static_cast<long long*>(p) = v;
    } else if (length == "j") {
        *static_cast<intmax_t*>(p) = v;
    } else if (length == "z") {
        *static_cast<size_t*>(p) = static_cast<size_t>(v);
    } else if (length == "t") {
        *static_cast<ptrdiff_t*>(p) = static_cast<ptrdiff_t>(v);
    } else {
        return Stop::Malformed;
    }
    return Stop::None;
}

Stop Scanner::Number(bool suppress, size_t width, const std::string& length, char conv) {
    std::string sub = "%";
    if (suppress) {
        sub += '*';
    }
    if (width != 0) {
        sub += std::to_string(width);
    }
    sub += length;
    sub += conv;
    sub += "%n";
    int consumed = -1;
    int r;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    if (suppress) {
        r = std::sscanf(m_in + m_pos, sub.c_str(), &consumed);
    } else {
        void* target = va_arg(m_args, void*);
        if (target == nullptr) {
            return Stop::Malformed;
        }
        r = std::sscanf(m_in + m_pos, sub.c_str(), target, &consumed);
    }
#pragma GCC diagnostic pop
    if (consumed < 0) {
        return r == EOF ? Stop::Input : Stop::Matching;
    }
    m_pos += static_cast<size_t>(consumed);
    m_converted = true;
    if (!suppress) {
        ++m_assigned;
    }
    return Stop::None;
}

int Scanner::Run(const char* f) {
    Stop stop = Stop::None;
    while (*f != '\0' && stop == Stop::None) {
        const unsigned char fc = static_cast<unsigned char>(*f);
        if (IsSpace(fc)) {
            while (*f != '\0' && IsSpace(static_cast<unsigned char>(*f))) {
                ++f;
            }
            SkipSpace();
            continue;
        }
        if (fc != '%' || f[1] == '%') {
            if (fc == '%') {
                ++f;
                SkipSpace();
            }
            if (Peek() == 0) {
                stop = Stop::Input;
            } else if (Peek() != static_cast<unsigned char>(*f)) {
                stop = Stop::Matching;
            } else {
                ++m_pos;
                ++f;
            }
            continue;
        }
        ++f;
        const bool suppress = *f == '*';
        if (suppress) {
            ++f;
        }
        size_t width = 0;
        while (*f >= '0' && *f <= '9') {
            width = width * 10 + static_cast<size_t>(*f - '0');
            if (width > INT_MAX) {
                return EOF;
            }
            ++f;
        }
        std::string length;
        if ((f[0] == 'h' && f[1] == 'h') || (f[0] == 'l' && f[1] == 'l')) {
            length.assign(f, 2);
            f += 2;
        } else if (*f != '\0' && std::strchr("hljztL", *f) != nullptr) {
            length.assign(f, 1);
            ++f;
        }
        const char conv = *f;
        if (conv == '\0') {
            return EOF;
        }
        ++f;
        switch (conv) {
            case 's':
            case 'c':
            case '[': {
                if (!length.empty()) {
                    return EOF;  // wide forms are not supported
                }
                ScanSet set;
                if (conv == '[') {
                    f = ParseScanSet(f, set);
                    if (f == nullptr) {
                        return EOF;
                    }
                }
                stop = conv == 'c' ? Chars(suppress, width) : Text(conv, suppress, width, conv == '[' ? &set : nullptr);
                break;
            }
            case 'n':
                if (!suppress) {
                    stop = Count(length);
                }
                break;
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X':
            case 'a':
            case 'A':
            case 'e':
            case 'E':
            case 'f':
            case 'F':
            case 'g':
            case 'G':
            case 'p':
                stop = Number(suppress, width, length, conv);
                break;
            default:
                return EOF;
        }
    }
    if (stop == Stop::Malformed) {
        return EOF;
    }
    if (stop == Stop::Input && !m_converted) {
        return EOF;
    }
    return m_assigned;
}

}  // namespace

extern "C" {

int vsscanf_s(const char* buffer, const char* format, va_list args) {
    if (buffer == nullptr || format == nullptr) {
        return EOF;
    }
    Scanner scanner(buffer, args);
    return scanner.Run(format);
}

int sscanf_s(const char* buffer, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vsscanf_s(buffer, format, args);
    va_end(args);
    return n;
}

}  // extern "C"
