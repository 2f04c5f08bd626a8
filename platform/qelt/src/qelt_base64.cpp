#include "qelt_base64.h"

namespace qelt {

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64Encode(const unsigned char* data, size_t len) {
    std::string out;
    out.reserve(4 * ((len + 2) / 3));
    size_t i = 0;
    for (; i + 2 < len; i += 3) {
        unsigned v = (unsigned(data[i]) << 16) | (unsigned(data[i + 1]) << 8) | data[i + 2];
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    if (i < len) {
        unsigned v = unsigned(data[i]) << 16;
        if (i + 1 < len) v |= unsigned(data[i + 1]) << 8;
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += (i + 1 < len) ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

bool base64Decode(const std::string& text, std::vector<unsigned char>& out) {
    out.clear();
    if (text.empty() || text.size() % 4 != 0) return false;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        int a = value(text[i]);
        int b = value(text[i + 1]);
        if (a < 0 || b < 0) return false;
        char c3 = text[i + 2];
        char c4 = text[i + 3];
        if (last && c3 == '=' && c4 == '=') {
            if ((b & 15) != 0) return false;
            out.push_back(static_cast<unsigned char>((a << 2) | (b >> 4)));
            return true;
        }
        int c = value(c3);
        if (c < 0) return false;
        if (last && c4 == '=') {
            if ((c & 3) != 0) return false;
            out.push_back(static_cast<unsigned char>((a << 2) | (b >> 4)));
            out.push_back(static_cast<unsigned char>(((b & 15) << 4) | (c >> 2)));
            return true;
        }
        int d = value(c4);
        if (d < 0) return false;
        out.push_back(static_cast<unsigned char>((a << 2) | (b >> 4)));
        out.push_back(static_cast<unsigned char>(((b & 15) << 4) | (c >> 2)));
        out.push_back(static_cast<unsigned char>(((c & 3) << 6) | d));
    }
    return true;
}

}  // namespace qelt
