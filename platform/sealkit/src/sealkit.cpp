#include "sealkit.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstring>
#include <mutex>

namespace {

const unsigned char kVersion = 1;
const size_t kHeaderLen = 6;
const size_t kIvLen = 12;
const size_t kTagLen = 16;

std::mutex g_mutex;
unsigned char g_root[SDP_ROOT_KEY_LEN];
bool g_ready = false;

// Per-domain key: HMAC-SHA256(root, "kep-sdp-domain" | domain).
bool domainKey(unsigned int domain, unsigned char out[32]) {
    unsigned char label[18];
    memcpy(label, "kep-sdp-domain", 14);
    label[14] = static_cast<unsigned char>(domain >> 24);
    label[15] = static_cast<unsigned char>(domain >> 16);
    label[16] = static_cast<unsigned char>(domain >> 8);
    label[17] = static_cast<unsigned char>(domain);
    size_t outLen = 0;
    std::lock_guard<std::mutex> g(g_mutex);
    if (!g_ready) return false;
    unsigned char* r = EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, g_root, sizeof(g_root), label,
                                 sizeof(label), out, 32, &outLen);
    return r != nullptr && outLen == 32;
}

void putBE32(unsigned char* p, unsigned int v) {
    p[0] = static_cast<unsigned char>(v >> 24);
    p[1] = static_cast<unsigned char>(v >> 16);
    p[2] = static_cast<unsigned char>(v >> 8);
    p[3] = static_cast<unsigned char>(v);
}

unsigned int getBE32(const unsigned char* p) {
    return (static_cast<unsigned int>(p[0]) << 24) | (static_cast<unsigned int>(p[1]) << 16) |
           (static_cast<unsigned int>(p[2]) << 8) | static_cast<unsigned int>(p[3]);
}

// Additional data: the header and the domain.
void makeAad(const unsigned char* header, unsigned int domain, unsigned char aad[kHeaderLen + 4]) {
    memcpy(aad, header, kHeaderLen);
    putBE32(aad + kHeaderLen, domain);
}

struct CtxGuard {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CtxGuard() { EVP_CIPHER_CTX_free(ctx); }
};

}  // namespace

extern "C" {

int SdpGetCipherDataLen(unsigned int plainLen, unsigned int* cipherLen) {
    if (cipherLen == nullptr || plainLen > SDP_MAX_PLAIN) return SDP_ERR_PARAM;
    *cipherLen = plainLen + SDP_OVERHEAD;
    return SDP_OK;
}

int SdpEncrypt(unsigned int domain, unsigned int algorithm, unsigned int /*reserved*/, const unsigned char* plain,
               unsigned int plainLen, unsigned char* cipher, unsigned int* cipherLen) {
    if (cipher == nullptr || cipherLen == nullptr || (plain == nullptr && plainLen != 0) || plainLen > SDP_MAX_PLAIN) {
        return SDP_ERR_PARAM;
    }
    if (algorithm != SDP_ALG_AES256_GCM) return SDP_ERR_ALGORITHM;
    unsigned int need = plainLen + SDP_OVERHEAD;
    if (*cipherLen < need) return SDP_ERR_BUFFER;

    unsigned char key[32];
    if (!domainKey(domain, key)) return SDP_ERR_NOT_READY;

    unsigned char* header = cipher;
    header[0] = kVersion;
    header[1] = static_cast<unsigned char>(algorithm);
    putBE32(header + 2, plainLen);
    unsigned char* iv = cipher + kHeaderLen;
    unsigned char* body = iv + kIvLen;
    unsigned char* tag = body + plainLen;
    unsigned char aad[kHeaderLen + 4];
    makeAad(header, domain, aad);

    int rc = SDP_ERR_CRYPTO;
    CtxGuard g;
    int len = 0;
    if (g.ctx != nullptr && RAND_bytes(iv, static_cast<int>(kIvLen)) == 1 &&
        EVP_EncryptInit_ex(g.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(g.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvLen), nullptr) == 1 &&
        EVP_EncryptInit_ex(g.ctx, nullptr, nullptr, key, iv) == 1 &&
        EVP_EncryptUpdate(g.ctx, nullptr, &len, aad, static_cast<int>(sizeof(aad))) == 1 &&
        (plainLen == 0 || EVP_EncryptUpdate(g.ctx, body, &len, plain, static_cast<int>(plainLen)) == 1) &&
        EVP_EncryptFinal_ex(g.ctx, body + (plainLen == 0 ? 0 : len), &len) == 1 &&
        EVP_CIPHER_CTX_ctrl(g.ctx, EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagLen), tag) == 1) {
        *cipherLen = need;
        rc = SDP_OK;
    }
    OPENSSL_cleanse(key, sizeof(key));
    if (rc != SDP_OK) OPENSSL_cleanse(cipher, need);
    return rc;
}

int SdpDecrypt(unsigned int domain, const unsigned char* cipher, unsigned int cipherLen, unsigned char* plain,
               unsigned int* plainLen) {
    if (cipher == nullptr || plain == nullptr || plainLen == nullptr) return SDP_ERR_PARAM;
    if (cipherLen < SDP_OVERHEAD) return SDP_ERR_AUTH;
    if (cipher[0] != kVersion) return SDP_ERR_AUTH;
    if (cipher[1] != SDP_ALG_AES256_GCM) return SDP_ERR_ALGORITHM;
    unsigned int n = getBE32(cipher + 2);
    if (n > SDP_MAX_PLAIN || cipherLen - SDP_OVERHEAD < n) return SDP_ERR_AUTH;
    if (*plainLen < n) return SDP_ERR_BUFFER;

    unsigned char key[32];
    if (!domainKey(domain, key)) return SDP_ERR_NOT_READY;

    const unsigned char* iv = cipher + kHeaderLen;
    const unsigned char* body = iv + kIvLen;
    const unsigned char* tag = body + n;
    unsigned char aad[kHeaderLen + 4];
    makeAad(cipher, domain, aad);

    // Decrypt into scratch so that a refused value leaves nothing in plain.
    unsigned char* scratch = static_cast<unsigned char*>(OPENSSL_malloc(n == 0 ? 1 : n));
    if (scratch == nullptr) {
        OPENSSL_cleanse(key, sizeof(key));
        return SDP_ERR_CRYPTO;
    }
    int rc = SDP_ERR_CRYPTO;
    CtxGuard g;
    int len = 0;
    unsigned char tagCopy[kTagLen];
    memcpy(tagCopy, tag, kTagLen);
    if (g.ctx != nullptr && EVP_DecryptInit_ex(g.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(g.ctx, EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kIvLen), nullptr) == 1 &&
        EVP_DecryptInit_ex(g.ctx, nullptr, nullptr, key, iv) == 1 &&
        EVP_DecryptUpdate(g.ctx, nullptr, &len, aad, static_cast<int>(sizeof(aad))) == 1 &&
        (n == 0 || EVP_DecryptUpdate(g.ctx, scratch, &len, body, static_cast<int>(n)) == 1) &&
        EVP_CIPHER_CTX_ctrl(g.ctx, EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagLen), tagCopy) == 1) {
        int fin = 0;
        if (EVP_DecryptFinal_ex(g.ctx, scratch + (n == 0 ? 0 : len), &fin) == 1) {
            if (n != 0) memcpy(plain, scratch, n);
            *plainLen = n;
            rc = SDP_OK;
        } else {
            rc = SDP_ERR_AUTH;
        }
    }
    OPENSSL_clear_free(scratch, n == 0 ? 1 : n);
    OPENSSL_cleanse(key, sizeof(key));
    return rc;
}

int SealkitSetRootKey(const unsigned char* key, unsigned int keyLen) {
    if (key == nullptr || keyLen != SDP_ROOT_KEY_LEN) return SDP_ERR_PARAM;
    std::lock_guard<std::mutex> g(g_mutex);
    memcpy(g_root, key, SDP_ROOT_KEY_LEN);
    g_ready = true;
    return SDP_OK;
}

void SealkitClearRootKey(void) {
    std::lock_guard<std::mutex> g(g_mutex);
    OPENSSL_cleanse(g_root, sizeof(g_root));
    g_ready = false;
}

int SealkitIsReady(void) {
    std::lock_guard<std::mutex> g(g_mutex);
    return g_ready ? 1 : 0;
}

}  // extern "C"
