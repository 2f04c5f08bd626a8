// Digests, HMAC-SHA256, PBKDF2 and HTTP digest authentication over OpenSSL's EVP.
#include "KepSecurity.h"

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <climits>
#include <cstring>
#include <memory>
#include <strings.h>

#include "KepBaseUtil.h"
#include "SecurityInternal.h"
#include "boundsafe.h"

namespace {

constexpr int kParaInvalid = 2;  // KEP_PARA_INVALID
constexpr int kPbkdf2Iterations = 10000;
constexpr unsigned int kDeriveDefaultIterations = 2048;

enum Algo { kMd5, kSha1, kSha256, kAlgoCount };

// Digests and the HMAC template are fetched once and kept for the life of the process.
struct Algorithms {
    EVP_MD* md[kAlgoCount];
    EVP_MAC_CTX* hmacSha256;  // digest set; duplicated for every use

    Algorithms() : md(), hmacSha256(nullptr) {
        md[kMd5] = EVP_MD_fetch(nullptr, "MD5", nullptr);
        md[kSha1] = EVP_MD_fetch(nullptr, "SHA1", nullptr);
        md[kSha256] = EVP_MD_fetch(nullptr, "SHA256", nullptr);
        EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        if (mac != nullptr) {
            EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
            char digest[] = "SHA256";
            const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                                         OSSL_PARAM_construct_end()};
            if (ctx != nullptr && EVP_MAC_CTX_set_params(ctx, params) == 1) {
                hmacSha256 = ctx;
            } else {
                EVP_MAC_CTX_free(ctx);
            }
            EVP_MAC_free(mac);
        }
        ERR_clear_error();
    }
};

const Algorithms& Algos() {
    static const Algorithms algorithms;
    return algorithms;
}

int DigestSize(Algo a) { return a == kMd5 ? 16 : a == kSha1 ? 20 : 32; }

// Raw digest into out (DigestSize(a) bytes); the size or 0.
int Digest(Algo a, const void* data, int length, unsigned char* out) {
    if (data == nullptr || out == nullptr || length <= 0) {
        return 0;
    }
    const EVP_MD* md = Algos().md[a];
    unsigned int n = 0;
    if (md == nullptr || EVP_Digest(data, static_cast<size_t>(length), out, &n, md, nullptr) != 1 ||
        static_cast<int>(n) != DigestSize(a)) {
        ERR_clear_error();
        return 0;
    }
    return static_cast<int>(n);
}

// Hex text of bytes with its terminator; returns 2 * n + 1.
int ToHex(const unsigned char* bytes, int n, char* out) {
    KEP_BinaryToHexes(bytes, n, out);
    out[2 * n] = '\0';
    return 2 * n + 1;
}

int DigestHex(Algo a, const void* data, int length, char* out) {
    if (data == nullptr || out == nullptr || length <= 0) {
        return 0;
    }
    unsigned char raw[EVP_MAX_MD_SIZE];
    const int n = Digest(a, data, length, raw);
    if (n == 0) {
        out[0] = '\0';
        return 0;
    }
    const int written = ToHex(raw, n, out);
    (void)memset_s(raw, sizeof raw, 0, sizeof raw);
    return written;
}

struct MdCtxFree {
    void operator()(EVP_MD_CTX* p) const { EVP_MD_CTX_free(p); }
};
struct MacCtxFree {
    void operator()(EVP_MAC_CTX* p) const { EVP_MAC_CTX_free(p); }
};

// Incremental hash of several inputs.
class Hasher {
public:
    explicit Hasher(Algo a) : m_algo(a), m_ctx(EVP_MD_CTX_new()) {
        const EVP_MD* md = Algos().md[a];
        m_ok = m_ctx && md != nullptr && EVP_DigestInit_ex2(m_ctx.get(), md, nullptr) == 1;
    }
    Hasher& Add(const void* p, size_t n) {
        m_ok = m_ok && (n == 0 || EVP_DigestUpdate(m_ctx.get(), p, n) == 1);
        return *this;
    }
    Hasher& Add(const char* text) { return Add(text, std::strlen(text)); }
    // Raw digest into out; false on any failure.
    bool Finish(unsigned char* out) {
        unsigned int n = 0;
        m_ok = m_ok && EVP_DigestFinal_ex(m_ctx.get(), out, &n) == 1 && static_cast<int>(n) == DigestSize(m_algo);
        if (!m_ok) {
            ERR_clear_error();
        }
        return m_ok;
    }

private:
    Algo m_algo;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> m_ctx;
    bool m_ok;
};

int Pbkdf2Sha256(const void* password, int passwordLength, const void* salt, int saltLength, unsigned char* out,
                 int iterations) {
    if (password == nullptr || salt == nullptr || out == nullptr || passwordLength <= 0 || saltLength <= 0 ||
        iterations <= 0) {
        return 0;
    }
    const EVP_MD* md = Algos().md[kSha256];
    if (md == nullptr ||
        PKCS5_PBKDF2_HMAC(static_cast<const char*>(password), passwordLength, static_cast<const unsigned char*>(salt),
                          saltLength, iterations, md, 32, out) != 1) {
        ERR_clear_error();
        return 0;
    }
    return 32;
}

// A given length of 0, or one beyond the text's terminator, means the text length.
size_t TextLength(const char* text, unsigned int length) {
    return length == 0 ? std::strlen(text) : strnlen(text, length);
}

// HTTP digest HA1 as hex text (2 * digest size + 1 bytes).
int DigestCalcHA1(Algo a, const char* sessionName, const char* algorithm, const char* userName, const char* realm,
                  const char* password, const char* nonce, const char* cnonce, char* out) {
    if (algorithm == nullptr || userName == nullptr || realm == nullptr || password == nullptr || nonce == nullptr ||
        cnonce == nullptr || out == nullptr) {
        return kParaInvalid;
    }
    unsigned char ha1[EVP_MAX_MD_SIZE];
    bool ok = Hasher(a).Add(userName).Add(":", 1).Add(realm).Add(":", 1).Add(password).Finish(ha1);
    if (ok && strcasecmp(algorithm, sessionName) == 0) {
        ok = Hasher(a)
                 .Add(ha1, static_cast<size_t>(DigestSize(a)))
                 .Add(":", 1)
                 .Add(nonce)
                 .Add(":", 1)
                 .Add(cnonce)
                 .Finish(ha1);
    }
    if (!ok) {
        out[0] = '\0';
        (void)memset_s(ha1, sizeof ha1, 0, sizeof ha1);
        return 1;
    }
    ToHex(ha1, DigestSize(a), out);
    (void)memset_s(ha1, sizeof ha1, 0, sizeof ha1);
    return 0;
}

int DigestCalcResponse(Algo a, const char* ha1, const char* nonce, const char* nonceCount, const char* cnonce,
                       const char* qop, const char* method, const char* uri, const char* hEntity, char* out) {
    if (ha1 == nullptr || nonce == nullptr || nonceCount == nullptr || cnonce == nullptr || qop == nullptr ||
        method == nullptr || uri == nullptr || hEntity == nullptr || out == nullptr) {
        return kParaInvalid;
    }
    const size_t hexLength = static_cast<size_t>(2 * DigestSize(a));
    unsigned char ha2[EVP_MAX_MD_SIZE];
    Hasher h2(a);
    h2.Add(method).Add(":", 1).Add(uri);
    if (strcasecmp(qop, "auth-int") == 0) {
        // Read up to the hash length, never past the terminator.
        h2.Add(":", 1).Add(hEntity, strnlen(hEntity, hexLength));
    }
    char ha2Hex[2 * EVP_MAX_MD_SIZE + 1];
    unsigned char response[EVP_MAX_MD_SIZE];
    bool ok = h2.Finish(ha2);
    if (ok) {
        ToHex(ha2, DigestSize(a), ha2Hex);
        Hasher r(a);
        r.Add(ha1, strnlen(ha1, hexLength)).Add(":", 1).Add(nonce).Add(":", 1);
        if (qop[0] != '\0') {
            r.Add(nonceCount).Add(":", 1).Add(cnonce).Add(":", 1).Add(qop).Add(":", 1);
        }
        r.Add(ha2Hex, hexLength);
        ok = r.Finish(response);
    }
    if (!ok) {
        out[0] = '\0';
        return 1;
    }
    ToHex(response, DigestSize(a), out);
    return 0;
}

}  // namespace

extern "C" {

int KEP_Security_MD5(const void* data, int length, unsigned char* out) { return Digest(kMd5, data, length, out); }

int KEP_Security_MD5_Hex(const void* data, int length, char* out) { return DigestHex(kMd5, data, length, out); }

int KEP_Security_SHA1(const void* data, int length, unsigned char* out) { return Digest(kSha1, data, length, out); }

int KEP_Security_SHA1_Hex(const void* data, int length, char* out) { return DigestHex(kSha1, data, length, out); }

int KEP_Security_SHA256(const void* data, int length, unsigned char* out) { return Digest(kSha256, data, length, out); }

int KEP_Security_SHA256_Hex(const void* data, int length, char* out) { return DigestHex(kSha256, data, length, out); }

int KEP_Security_HMAC_SHA256_Hex(const void* message, int messageLength, const void* key, int keyLength, char* out) {
    if (message == nullptr || key == nullptr || out == nullptr || messageLength <= 0 || keyLength <= 0) {
        return 0;
    }
    const EVP_MAC_CTX* tmpl = Algos().hmacSha256;
    std::unique_ptr<EVP_MAC_CTX, MacCtxFree> ctx(tmpl != nullptr ? EVP_MAC_CTX_dup(tmpl) : nullptr);
    unsigned char mac[EVP_MAX_MD_SIZE];
    size_t n = 0;
    const bool ok =
        ctx &&
        EVP_MAC_init(ctx.get(), static_cast<const unsigned char*>(key), static_cast<size_t>(keyLength), nullptr) == 1 &&
        EVP_MAC_update(ctx.get(), static_cast<const unsigned char*>(message), static_cast<size_t>(messageLength)) ==
            1 &&
        EVP_MAC_final(ctx.get(), mac, &n, sizeof mac) == 1 && n == 32;
    if (!ok) {
        ERR_clear_error();
        return 0;
    }
    const int written = ToHex(mac, 32, out);
    (void)memset_s(mac, sizeof mac, 0, sizeof mac);
    return written;
}

int KEP_Security_PBKDF2_SHA256(const void* password, int passwordLength, const void* salt, int saltLength,
                               unsigned char* out) {
    return Pbkdf2Sha256(password, passwordLength, salt, saltLength, out, kPbkdf2Iterations);
}

int KEP_Security_PBKDF2_SHA256_WithIter(const void* password, int passwordLength, const void* salt, int saltLength,
                                        unsigned char* out, int iterations) {
    return Pbkdf2Sha256(password, passwordLength, salt, saltLength, out, iterations);
}

int KEP_Security_PBKDF2_SHA256_Hex(const void* password, int passwordLength, const void* salt, int saltLength,
                                   char* out) {
    if (out == nullptr) {
        return 0;
    }
    unsigned char key[32];
    if (Pbkdf2Sha256(password, passwordLength, salt, saltLength, key, kPbkdf2Iterations) != 32) {
        return 0;
    }
    const int written = ToHex(key, 32, out);
    (void)memset_s(key, sizeof key, 0, sizeof key);
    return written;
}

int KEP_Security_Derive_Key(unsigned char* out, unsigned int outLength, const char* password,
                            unsigned int passwordLength, const char* salt, unsigned int saltLength,
                            unsigned int iterations) {
    if (out == nullptr || password == nullptr || salt == nullptr || outLength == 0) {
        return 1;
    }
    if (iterations == 0) {
        iterations = kDeriveDefaultIterations;
    }
    const size_t pwLength = TextLength(password, passwordLength);
    const size_t sLength = TextLength(salt, saltLength);
    const EVP_MD* md = Algos().md[kSha1];
    if (md == nullptr || outLength > INT_MAX || iterations > INT_MAX || pwLength > INT_MAX || sLength > INT_MAX ||
        PKCS5_PBKDF2_HMAC(password, static_cast<int>(pwLength), reinterpret_cast<const unsigned char*>(salt),
                          static_cast<int>(sLength), static_cast<int>(iterations), md, static_cast<int>(outLength),
                          out) != 1) {
        ERR_clear_error();
        return 1;
    }
    return 0;
}

int KEP_Security_Http_MD5_DigestCalcHA1(const char* algorithm, const char* userName, const char* realm,
                                        const char* password, const char* nonce, const char* cnonce, char* out) {
    return DigestCalcHA1(kMd5, "md5-sess", algorithm, userName, realm, password, nonce, cnonce, out);
}

int KEP_Security_Http_MD5_DigestCalcResponse(const char* ha1, const char* nonce, const char* nonceCount,
                                             const char* cnonce, const char* qop, const char* method, const char* uri,
                                             const char* hEntity, char* out) {
    return DigestCalcResponse(kMd5, ha1, nonce, nonceCount, cnonce, qop, method, uri, hEntity, out);
}

int KEP_Security_Http_SHA256_DigestCalcHA1(const char* algorithm, const char* userName, const char* realm,
                                           const char* password, const char* nonce, const char* cnonce, char* out) {
    return DigestCalcHA1(kSha256, "sha256-sess", algorithm, userName, realm, password, nonce, cnonce, out);
}

int KEP_Security_Http_SHA256_DigestCalcResponse(const char* ha1, const char* nonce, const char* nonceCount,
                                                const char* cnonce, const char* qop, const char* method,
                                                const char* uri, const char* hEntity, char* out) {
    return DigestCalcResponse(kSha256, ha1, nonce, nonceCount, cnonce, qop, method, uri, hEntity, out);
}

}  // extern "C"
