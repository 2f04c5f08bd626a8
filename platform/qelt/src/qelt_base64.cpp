#include "qelt_base64.h"

#include "Base64.h"

#include <climits>

namespace qelt {

std::string base64Encode(const unsigned char* data, size_t len) {
    if (len == 0 || len > static_cast<size_t>(INT_MAX / 2)) return std::string();
    int size = VESK::CBase64::GetEncodeBinarySize(static_cast<int>(len));
    std::vector<unsigned char> text(static_cast<size_t>(size));
    int written = size;
    if (!VESK::CBase64::EncodeBinary(data, static_cast<int>(len), text.data(), written)) return std::string();
    return std::string(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(written));
}

bool base64Decode(const std::string& text, std::vector<unsigned char>& out) {
    out.clear();
    // Stored texts are one unbroken line: no white space, whole groups.
    if (text.empty() || text.size() % 4 != 0 || text.size() > static_cast<size_t>(INT_MAX / 2)) return false;
    if (text.find_first_of(" \t\r\n") != std::string::npos) return false;
    int length = static_cast<int>(text.size());
    int size = VESK::CBase64::GetDecodeBinarySize(length);
    out.resize(static_cast<size_t>(size));
    int written = size;
    if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(text.data()), length, out.data(),
                                     written)) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(written));
    return true;
}

}  // namespace qelt
