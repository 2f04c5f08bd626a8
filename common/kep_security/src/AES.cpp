// AES block (ECB) and CBC forms with Base64 text, over OpenSSL's EVP ciphers.
#include "AES.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>
#include <memory>

#include "Base64.h"
#include "SecurityInternal.h"
#include "boundsafe.h"

namespace VESK {

using detail::SecureBuffer;

namespace {

constexpr int kBlock = 16;
constexpr int kModeBlock = 0;
constexpr int kModeCbc = 1;
// Longest input handled, so that every derived size stays within int.
constexpr size_t kMaxInput = size_t(1) << 30;

// The ciphers are fetched once and kept for the life of the process.
struct Ciphers {
    EVP_CIPHER* table[3][2];  // [128/192/256][block, CBC]

    Ciphers() {
        static const char* const kNames[3][2] = {
            {"AES-128-ECB", "AES-128-CBC"}, {"AES-192-ECB", "AES-192-CBC"}, {"AES-256-ECB", "AES-256-CBC"}};
        for (int k = 0; k < 3; ++k) {
            for (int m = 0; m < 2; ++m) {
                table[k][m] = EVP_CIPHER_fetch(nullptr, kNames[k][m], nullptr);
            }
        }
        ERR_clear_error();
    }
};

const EVP_CIPHER* CipherFor(int keyLength, int mode) {
    static const Ciphers ciphers;
    const int k = keyLength == 16 ? 0 : keyLength == 24 ? 1 : keyLength == 32 ? 2 : -1;
    return k < 0 ? nullptr : ciphers.table[k][mode];
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* p) const { EVP_CIPHER_CTX_free(p); }
};

int RoundUp(size_t n) { return static_cast<int>((n + kBlock - 1) / kBlock * kBlock); }

}  // namespace

CAES::CAES() : m_bKeySet(false), m_aucKey(), m_iKeyLength(0) {}

CAES::~CAES() { (void)memset_s(m_aucKey, sizeof m_aucKey, 0, sizeof m_aucKey); }

bool CAES::SetKey(const unsigned char* key, int length) {
    m_bKeySet = false;
    m_iKeyLength = 0;
    (void)memset_s(m_aucKey, sizeof m_aucKey, 0, sizeof m_aucKey);
    if (key == nullptr || (length != 16 && length != 24 && length != 32)) {
        return false;
    }
    if (CipherFor(length, kModeBlock) == nullptr || CipherFor(length, kModeCbc) == nullptr) {
        return false;
    }
    std::memcpy(m_aucKey, key, static_cast<size_t>(length));
    m_iKeyLength = length;
    m_bKeySet = true;
    return true;
}

bool CAES::Cipher(int mode, bool encrypt, const unsigned char* iv, const unsigned char* in, int length,
                  unsigned char* out) const {
    const EVP_CIPHER* cipher = CipherFor(m_iKeyLength, mode);
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    int n = 0;
    int tail = 0;
    const bool ok = cipher != nullptr && ctx && length % kBlock == 0 &&
                    EVP_CipherInit_ex2(ctx.get(), cipher, m_aucKey, mode == kModeCbc ? iv : nullptr, encrypt ? 1 : 0,
                                       nullptr) == 1 &&
                    EVP_CIPHER_CTX_set_padding(ctx.get(), 0) == 1 &&
                    EVP_CipherUpdate(ctx.get(), out, &n, in, length) == 1 &&
                    EVP_CipherFinal_ex(ctx.get(), out + n, &tail) == 1 && n + tail == length;
    if (!ok) {
        ERR_clear_error();
    }
    return ok;
}

bool CAES::CheckStateAndArgument(const void* p, const void* q, int length) const {
    return m_bKeySet && p != nullptr && q != nullptr && length > 0;
}

bool CAES::CheckCbcStateAndArgument(const void* p, const void* iv, const void* q, int length) const {
    return CheckStateAndArgument(p, q, length) && iv != nullptr;
}

bool CAES::CheckCbcSecurityStateAndArgument(const void* p, const void* iv, int ivLength, const void* q,
                                            int length) const {
    // The cipher reads 16 IV bytes: a shorter IV would be read past its end.
    return CheckCbcStateAndArgument(p, iv, q, length) && ivLength >= kBlock;
}

bool CAES::EncryptByRandomIV(const unsigned char* plain, int length, const unsigned char* iv,
                             unsigned char* cipher) const {
    unsigned char ivCopy[kBlock];
    std::memcpy(ivCopy, iv, kBlock);
    return Cipher(kModeCbc, true, ivCopy, plain, length, cipher);
}

bool CAES::EncodeByRandomIV(const unsigned char* cipher, int length, char* out, int size) const {
    SecureBuffer text(static_cast<size_t>(CBase64::GetEncodeBinarySize(length)));
    int textLength = static_cast<int>(text.Size());
    if (!text.Ok() || !CBase64::EncodeBinary(cipher, length, text.Data(), textLength) || textLength >= size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, text.Data(), static_cast<size_t>(textLength));
    out[textLength] = '\0';
    return true;
}

bool CAES::EncryptToText(const char* in, size_t len, bool withTerminator, const unsigned char* iv, char* out,
                         int size) const {
    if (len == 0) {
        out[0] = '\0';
        return true;
    }
    if (len >= kMaxInput) {
        out[0] = '\0';
        return false;
    }
    const int plainLength = RoundUp(withTerminator ? len + 1 : len);
    SecureBuffer plain(static_cast<size_t>(plainLength));
    SecureBuffer cipher(static_cast<size_t>(plainLength));
    if (!plain.Ok() || !cipher.Ok()) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(plain.Data(), in, len);
    const bool ciphered = iv != nullptr ? EncryptByRandomIV(plain.Data(), plainLength, iv, cipher.Data())
                                        : Cipher(kModeBlock, true, nullptr, plain.Data(), plainLength, cipher.Data());
    if (!ciphered) {
        out[0] = '\0';
        return false;
    }
    return EncodeByRandomIV(cipher.Data(), plainLength, out, size);
}

bool CAES::EncryptString(const char* in, char* out, int size) const {
    if (!CheckStateAndArgument(in, out, size)) {
        return false;
    }
    // The terminator is enciphered too.
    return EncryptToText(in, std::strlen(in), true, nullptr, out, size);
}

namespace {

// Base64-decodes a zero-terminated text into buf; false when it is not
// Base64, too long, or the decoded length is not a multiple of 16.
bool DecodeBlocks(const char* in, std::unique_ptr<SecureBuffer>& buf, int& length) {
    const size_t textLength = std::strlen(in);
    if (textLength >= kMaxInput) {
        return false;
    }
    buf.reset(new (std::nothrow)
                  SecureBuffer(static_cast<size_t>(CBase64::GetDecodeBinarySize(static_cast<int>(textLength)))));
    if (!buf || !buf->Ok()) {
        return false;
    }
    length = static_cast<int>(buf->Size());
    return CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(in), static_cast<int>(textLength), buf->Data(),
                                 length) &&
           length % kBlock == 0;
}

}  // namespace

bool CAES::DecryptString(const char* in, char* out, int size) const {
    if (!CheckStateAndArgument(in, out, size)) {
        return false;
    }
    if (in[0] == '\0') {
        out[0] = '\0';
        return true;
    }
    std::unique_ptr<SecureBuffer> decoded;
    int length = 0;
    if (!DecodeBlocks(in, decoded, length) || length <= 0) {
        out[0] = '\0';
        return false;
    }
    SecureBuffer plain(static_cast<size_t>(length));
    if (!plain.Ok() || !Cipher(kModeBlock, false, nullptr, decoded->Data(), length, plain.Data()) ||
        plain.Data()[length - 1] != 0) {
        out[0] = '\0';
        return false;
    }
    const size_t textLength = std::strlen(plain.Text());
    if (textLength + 1 > static_cast<size_t>(size)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, plain.Data(), textLength + 1);
    return true;
}

bool CAES::EncryptBinary(const unsigned char* in, int length, unsigned char* out) const {
    if (!CheckStateAndArgument(in, out, length) || length % kBlock != 0) {
        return false;
    }
    return Cipher(kModeBlock, true, nullptr, in, length, out);
}

bool CAES::DecryptBinary(const unsigned char* in, int length, unsigned char* out) const {
    if (!CheckStateAndArgument(in, out, length) || length % kBlock != 0) {
        return false;
    }
    return Cipher(kModeBlock, false, nullptr, in, length, out);
}

bool CAES::EncryptCbcString(const char* in, const char* iv, char* out, int size) const {
    if (!CheckCbcStateAndArgument(in, iv, out, size)) {
        return false;
    }
    return EncryptToText(in, std::strlen(in), false, reinterpret_cast<const unsigned char*>(iv), out, size);
}

bool CAES::DecryptCbcString(const char* in, const char* iv, char* out, int size) const {
    if (!CheckCbcStateAndArgument(in, iv, out, size)) {
        return false;
    }
    if (in[0] == '\0') {
        out[0] = '\0';
        return true;
    }
    std::unique_ptr<SecureBuffer> decoded;
    int length = 0;
    if (!DecodeBlocks(in, decoded, length) || length <= 0) {
        out[0] = '\0';
        return false;
    }
    SecureBuffer plain(static_cast<size_t>(length));
    unsigned char ivCopy[kBlock];
    std::memcpy(ivCopy, iv, kBlock);
    if (!plain.Ok() || !Cipher(kModeCbc, false, ivCopy, decoded->Data(), length, plain.Data())) {
        out[0] = '\0';
        return false;
    }
    const size_t textLength = strnlen(plain.Text(), static_cast<size_t>(length));
    if (textLength == 0 || textLength + 1 > static_cast<size_t>(size)) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, plain.Data(), textLength);
    out[textLength] = '\0';
    return true;
}

bool CAES::EncryptCbcByRandomIV(const char* in, int inLength, const char* iv, int ivLength, char* out, int size) const {
    if (!CheckCbcSecurityStateAndArgument(in, iv, ivLength, out, size) || inLength < 0) {
        return false;
    }
    return EncryptToText(in, static_cast<size_t>(inLength), false, reinterpret_cast<const unsigned char*>(iv), out,
                         size);
}

bool CAES::DecryptCbcByRandomIV(const char* in, const char* iv, int ivLength, char* out, int& outLength) const {
    if (!CheckCbcSecurityStateAndArgument(in, iv, ivLength, out, outLength)) {
        return false;
    }
    if (in[0] == '\0') {
        out[0] = '\0';
        outLength = 0;
        return true;
    }
    const size_t textLength = std::strlen(in);
    if (textLength >= kMaxInput || outLength < CBase64::GetDecodeBinarySize(static_cast<int>(textLength))) {
        out[0] = '\0';
        return false;
    }
    std::unique_ptr<SecureBuffer> decoded;
    int length = 0;
    if (!DecodeBlocks(in, decoded, length)) {
        out[0] = '\0';
        return false;
    }
    unsigned char ivCopy[kBlock];
    std::memcpy(ivCopy, iv, kBlock);
    if (length > 0 &&
        !Cipher(kModeCbc, false, ivCopy, decoded->Data(), length, reinterpret_cast<unsigned char*>(out))) {
        out[0] = '\0';
        return false;
    }
    out[length] = '\0';
    outLength = length;
    return true;
}

bool CAES::EncodeCbcSaltString(const char* in, char* out, int size) const {
    if (!CheckStateAndArgument(in, out, size)) {
        return false;
    }
    const size_t len = std::strlen(in);
    if (len == 0) {
        out[0] = '\0';
        return true;
    }
    if (len >= kMaxInput) {
        out[0] = '\0';
        return false;
    }
    return EncodeByRandomIV(reinterpret_cast<const unsigned char*>(in), static_cast<int>(len), out, size);
}

bool CAES::DncodeCbcSaltString(const char* in, char* out, int size) const {
    if (!CheckStateAndArgument(in, out, size)) {
        return false;
    }
    if (in[0] == '\0') {
        out[0] = '\0';
        return true;
    }
    std::unique_ptr<SecureBuffer> decoded;
    int length = 0;
    if (!DecodeBlocks(in, decoded, length) || length > size) {
        out[0] = '\0';
        return false;
    }
    std::memcpy(out, decoded->Data(), static_cast<size_t>(length));
    std::memset(out + length, 0, static_cast<size_t>(size - length));
    return true;
}

int CAES::GetStringEncryptedBufferLen(int length) {
    if (length < 0 || static_cast<size_t>(length) >= kMaxInput) {
        return 0;
    }
    return CBase64::GetEncodeBinarySize((length + kBlock) / kBlock * kBlock) + 1;
}

int CAES::GetStringEncryptedBufferLen(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const size_t len = std::strlen(text);
    return len >= kMaxInput ? 0 : GetStringEncryptedBufferLen(static_cast<int>(len));
}

int CAES::GetStringDecryptedBufferLen(int length) { return CBase64::GetDecodeBinarySize(length); }

int CAES::GetStringDecryptedBufferLen(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    const size_t len = std::strlen(text);
    return len > INT_MAX ? 0 : GetStringDecryptedBufferLen(static_cast<int>(len));
}

}  // namespace VESK
