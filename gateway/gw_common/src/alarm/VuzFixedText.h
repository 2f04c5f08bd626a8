// Texts in fixed-size, zero-padded char fields of alarm records and messages.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>

namespace vuzalarm {

// The text of a field, up to its first zero or its end.
inline std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Copies a text into a zero-filled field; false (field left empty) when it does not fit.
template <size_t N>
bool PutText(char (&field)[N], const std::string& text) {
    std::memset(field, 0, N);
    if (text.size() >= N) {
        return false;
    }
    std::memcpy(field, text.data(), text.size());
    return true;
}

}  // namespace vuzalarm
