// Base64 codec over OpenSSL's block and stream coders, plus an own unchecked coder.
#include "Base64.h"

#include <openssl/evp.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

#include "boundsafe.h"

namespace VESK {

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=";

// Sizes above INT_MAX (or from negative lengths) are reported as 0.
int ClampSize(int64_t v) { return (v < 0 || v > INT_MAX) ? 0 : static_cast<int>(v); }

bool IsSpace(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

struct EncodeCtxFree {
    void operator()(EVP_ENCODE_CTX* p) const { EVP_ENCODE_CTX_free(p); }
};
using EncodeCtx = std::unique_ptr<EVP_ENCODE_CTX, EncodeCtxFree>;

}  // namespace

int CBase64::GetEncodeBinarySize(int length) {
    if (length < 0) {
        return 0;
    }
    return ClampSize((static_cast<int64_t>(length) + 2) / 3 * 4 + 1);
}

int CBase64::GetDecodeBinarySize(int length) {
    if (length < 0) {
        return 0;
    }
    return ClampSize((static_cast<int64_t>(length) + 3) / 4 * 3 + 1);
}

int CBase64::GetEncodeStringSize(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    return ClampSize((static_cast<int64_t>(std::strlen(text)) + 2) / 3 * 4 + 2);
}

int CBase64::GetDecodeStringSize(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    return ClampSize((static_cast<int64_t>(std::strlen(text)) + 3) / 4 * 3 + 2);
}

bool CBase64::EncodeBinary(const unsigned char* in, int length, unsigned char* out, int& outLength) {
    if (in == nullptr || out == nullptr || length < 1) {
        return false;
    }
    const int need = GetEncodeBinarySize(length);
    if (need == 0 || outLength < need) {
        return false;
    }
    const int n = EVP_EncodeBlock(out, in, length);
    if (n < 0) {
        out[0] = '\0';
        return false;
    }
    outLength = n;
    return true;
}

bool CBase64::DecodeBinary(const unsigned char* in, int length, unsigned char* out, int& outLength) {
    if (in == nullptr || out == nullptr || length < 1) {
        return false;
    }
    const int need = GetDecodeBinarySize(length);
    if (need == 0 || outLength < need) {
        return false;
    }
    // Padding is counted on the text without trailing white space, as the
    // block decoder ignores that.
    int end = length;
    while (end > 0 && IsSpace(in[end - 1])) {
        --end;
    }
    int pad = 0;
    while (end - pad > 0 && in[end - 1 - pad] == '=') {
        ++pad;
    }
    if (pad > 2) {
        return false;
    }
    const int n = EVP_DecodeBlock(out, in, length);
    if (n < 0 || n < pad) {
        return false;
    }
    outLength = n - pad;
    return true;
}

bool CBase64::EncodeBinaryFormat(const unsigned char* in, int length, unsigned char* out, int& outLength) {
    if (in == nullptr || out == nullptr || length <= 0) {
        return false;
    }
    const int64_t need = (static_cast<int64_t>(length) + 2) / 3 * 4 + static_cast<int64_t>(length) / 48 * 2 + 83;
    if (need > INT_MAX || outLength < need) {
        return false;
    }
    EncodeCtx ctx(EVP_ENCODE_CTX_new());
    if (!ctx) {
        return false;
    }
    EVP_EncodeInit(ctx.get());
    int total = 0;
    int n = 0;
    if (EVP_EncodeUpdate(ctx.get(), out, &n, in, length) != 1) {
        out[0] = '\0';
        return false;
    }
    total += n;
    n = 0;
    EVP_EncodeFinal(ctx.get(), out + total, &n);
    total += n;
    outLength = total;
    return true;
}

bool CBase64::DecodeBinaryFormat(const unsigned char* in, int length, unsigned char* out, int& outLength) {
    if (in == nullptr || out == nullptr || length <= 0) {
        return false;
    }
    const int64_t need = (static_cast<int64_t>(length) + 3) / 4 * 3 + 81;
    if (need > INT_MAX || outLength < need) {
        return false;
    }
    EncodeCtx ctx(EVP_ENCODE_CTX_new());
    if (!ctx) {
        return false;
    }
    EVP_DecodeInit(ctx.get());
    int total = 0;
    for (int pos = 0; pos < length; pos += 65) {
        const int chunk = length - pos < 65 ? length - pos : 65;
        int n = 0;
        if (EVP_DecodeUpdate(ctx.get(), out + total, &n, in + pos, chunk) < 0) {
            out[0] = '\0';
            return false;
        }
        total += n;
    }
    int n = 0;
    if (EVP_DecodeFinal(ctx.get(), out + total, &n) < 0) {
        out[0] = '\0';
        return false;
    }
    total += n;
    outLength = total;
    return true;
}

namespace {

using BinaryCoder = bool (*)(const unsigned char* in, int length, unsigned char* out, int& outLength);

// A text through a binary coder; the result is zero-terminated within size.
bool CodeString(BinaryCoder coder, const char* in, char* out, int size) {
    if (in == nullptr || out == nullptr || size < 1) {
        return false;
    }
    const size_t len = std::strlen(in);
    if (len == 0) {
        out[0] = '\0';
        return true;
    }
    int outLength = size;
    if (len > INT_MAX || !coder(reinterpret_cast<const unsigned char*>(in), static_cast<int>(len),
                                reinterpret_cast<unsigned char*>(out), outLength)) {
        out[0] = '\0';
        return false;
    }
    out[outLength] = '\0';
    return true;
}

}  // namespace

bool CBase64::EncodeString(const char* in, char* out, int size) {
    return CodeString(&CBase64::EncodeBinary, in, out, size);
}

bool CBase64::DecodeString(const char* in, char* out, int size) {
    return CodeString(&CBase64::DecodeBinary, in, out, size);
}

int CBase64::find_pos(char ch) {
    if (ch == '\0') {
        return 0;
    }
    const char* p = std::strchr(kAlphabet, ch);
    return p == nullptr ? 0 : static_cast<int>(p - kAlphabet);
}

int CBase64::base64_encode(const unsigned char* in, int length, unsigned char* out) {
    int o = 0;
    int i = 0;
    for (; i + 2 < length; i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
    }
    const int rest = length - i;
    if (rest > 0) {
        uint32_t v = uint32_t(in[i]) << 16;
        if (rest == 2) {
            v |= uint32_t(in[i + 1]) << 8;
        }
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = '\0';
    return o;
}

int CBase64::base64_decode(const unsigned char* in, unsigned int length, unsigned char* out) {
    unsigned int pad = 0;
    for (unsigned int k = 1; k <= 3 && k <= length; ++k) {
        if (in[length - k] == '=') {
            ++pad;
        }
    }
    const unsigned int n = length - pad;
    unsigned int o = 0;
    for (unsigned int i = 0; i < n; i += 4) {
        const unsigned int k = n - i < 4 ? n - i : 4;
        uint32_t v = 0;
        for (unsigned int j = 0; j < k; ++j) {
            v = (v << 6) | static_cast<uint32_t>(find_pos(static_cast<char>(in[i + j])));
        }
        if (k == 4) {
            out[o++] = static_cast<unsigned char>(v >> 16);
            out[o++] = static_cast<unsigned char>(v >> 8);
            out[o++] = static_cast<unsigned char>(v);
        } else {
            v <<= 6 * (4 - k);
            for (unsigned int j = 0; j < k; ++j) {
                out[o++] = static_cast<unsigned char>(v >> (16 - 8 * j));
            }
        }
    }
    out[o] = '\0';
    return static_cast<int>(o);
}

}  // namespace VESK
