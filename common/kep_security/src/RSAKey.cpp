// RSA key pair and key wrappers over OpenSSL's EVP_PKEY.
#include "RSAKey.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>

#include "SecurityInternal.h"

namespace VESK {

namespace {

constexpr unsigned int kExponent = 65537;

struct PkeyFree {
    void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* p) const { EVP_PKEY_CTX_free(p); }
};
struct BnFree {
    void operator()(BIGNUM* p) const { BN_free(p); }
};
struct ParamBldFree {
    void operator()(OSSL_PARAM_BLD* p) const { OSSL_PARAM_BLD_free(p); }
};
struct ParamFree {
    void operator()(OSSL_PARAM* p) const { OSSL_PARAM_free(p); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;
using Bn = std::unique_ptr<BIGNUM, BnFree>;

EVP_PKEY* Generate(int bits) {
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    Bn e(BN_new());
    EVP_PKEY* key = nullptr;
    if (!ctx || !e || BN_set_word(e.get(), kExponent) != 1 || EVP_PKEY_keygen_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1 ||
        EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx.get(), e.get()) != 1 || EVP_PKEY_generate(ctx.get(), &key) != 1) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    ERR_clear_error();
    return key;
}

// Builds a key from parameters of the given selection.
EVP_PKEY* FromParams(OSSL_PARAM* params, int selection) {
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1 || EVP_PKEY_fromdata(ctx.get(), &key, selection, params) != 1) {
        EVP_PKEY_free(key);
        key = nullptr;
    }
    return key;
}

// A copy of the public half only.
EVP_PKEY* DupPublic(const EVP_PKEY* key) {
    OSSL_PARAM* params = nullptr;
    if (EVP_PKEY_todata(key, EVP_PKEY_PUBLIC_KEY, &params) != 1) {
        return nullptr;
    }
    std::unique_ptr<OSSL_PARAM, ParamFree> owned(params);
    return FromParams(params, EVP_PKEY_PUBLIC_KEY);
}

bool IsRsa(const EVP_PKEY* key) { return key != nullptr && EVP_PKEY_is_a(key, "RSA") == 1; }

// Runs an encrypt or decrypt operation with the padding mode; -1 on failure.
int Transform(EVP_PKEY* key, bool encrypt, int padding, const void* in, int inLength, unsigned char* out,
              size_t capacity) {
    if (in == nullptr || out == nullptr || inLength < 0) {
        return -1;
    }
    PkeyCtx ctx(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
    size_t outLength = capacity;
    const bool ok = ctx && (encrypt ? EVP_PKEY_encrypt_init(ctx.get()) : EVP_PKEY_decrypt_init(ctx.get())) == 1 &&
                    EVP_PKEY_CTX_set_rsa_padding(ctx.get(), padding) == 1 &&
                    (encrypt ? EVP_PKEY_encrypt(ctx.get(), out, &outLength, static_cast<const unsigned char*>(in),
                                                static_cast<size_t>(inLength))
                             : EVP_PKEY_decrypt(ctx.get(), out, &outLength, static_cast<const unsigned char*>(in),
                                                static_cast<size_t>(inLength))) == 1;
    if (!ok) {
        ERR_clear_error();
        return -1;
    }
    return static_cast<int>(outLength);
}

}  // namespace

// ---- CRSA_Key ----

CRSA_Key* CRSA_Key::GetInstance() {
    static CRSA_Key instance(2048);
    return &instance;
}

CRSA_Key::CRSA_Key(int bits) : m_pRsaKey(Generate(bits)) {}

CRSA_Key::~CRSA_Key() {
    EVP_PKEY_free(m_pRsaKey);
    ERR_clear_error();
}

bool CRSA_Key::ReInit(int bits) {
    EVP_PKEY* key = Generate(bits);
    if (key == nullptr) {
        return false;
    }
    EVP_PKEY_free(m_pRsaKey);
    m_pRsaKey = key;
    return true;
}

CRSA_Private_Key* CRSA_Key::DupPrivateKey() const {
    if (m_pRsaKey == nullptr) {
        return nullptr;
    }
    EVP_PKEY* copy = EVP_PKEY_dup(m_pRsaKey);
    if (copy == nullptr) {
        ERR_clear_error();
        return nullptr;
    }
    CRSA_Private_Key* result = new (std::nothrow) CRSA_Private_Key(copy);
    if (result == nullptr) {
        EVP_PKEY_free(copy);
    }
    return result;
}

CRSA_Public_Key* CRSA_Key::DupPublicKey() const {
    if (m_pRsaKey == nullptr) {
        return nullptr;
    }
    EVP_PKEY* copy = DupPublic(m_pRsaKey);
    if (copy == nullptr) {
        ERR_clear_error();
        return nullptr;
    }
    CRSA_Public_Key* result = new (std::nothrow) CRSA_Public_Key(copy);
    if (result == nullptr) {
        EVP_PKEY_free(copy);
    } else if (result->EncryptedBufferLength() <= 0) {
        delete result;
        result = nullptr;
    }
    return result;
}

CRSA_Public_Key_Info* CRSA_Key::DupPublicKeyInfo() const {
    if (m_pRsaKey == nullptr) {
        return nullptr;
    }
    CRSA_Public_Key_Info* info = new (std::nothrow) CRSA_Public_Key_Info(m_pRsaKey);
    if (info != nullptr && !info->HasInit()) {
        delete info;
        info = nullptr;
    }
    return info;
}

CRSA_Public_Key_Info* CRSA_Key::DupPublicKeyInfo(int hex) const {
    if (m_pRsaKey == nullptr) {
        return nullptr;
    }
    CRSA_Public_Key_Info* info = new (std::nothrow) CRSA_Public_Key_Info(m_pRsaKey, hex);
    if (info != nullptr && !info->HasInit()) {
        delete info;
        info = nullptr;
    }
    return info;
}

// ---- CRSA_Private_Key ----

CRSA_Private_Key::CRSA_Private_Key(evp_pkey_st* key) : m_pRsaKey(key) {}

CRSA_Private_Key::~CRSA_Private_Key() {
    EVP_PKEY_free(m_pRsaKey);
    ERR_clear_error();
}

bool CRSA_Private_Key::Decrypt(const void* in, int inLength, void* out, int& outLength) {
    return Decrypt(in, inLength, out, outLength, RSA_PKCS1_PADDING);
}

bool CRSA_Private_Key::Decrypt(const void* in, int inLength, void* out, int& outLength, int padding) {
    if (!IsRsa(m_pRsaKey)) {
        return false;
    }
    const int size = EVP_PKEY_get_size(m_pRsaKey);
    if (size <= 0 || out == nullptr) {
        outLength = -1;
        return false;
    }
    // Deciphered into a buffer of the modulus size; only the plain text
    // reaches the caller's buffer.
    detail::SecureBuffer plain(static_cast<size_t>(size));
    const int n = plain.Ok() ? Transform(m_pRsaKey, false, padding, in, inLength, plain.Data(), plain.Size()) : -1;
    outLength = n;
    if (n <= 0) {
        return false;
    }
    std::memcpy(out, plain.Data(), static_cast<size_t>(n));
    return true;
}

// ---- CRSA_Public_Key ----

CRSA_Public_Key::CRSA_Public_Key(evp_pkey_st* key) : m_pRsaKey(key), m_iEncryptedLen(0) {
    if (m_pRsaKey == nullptr) {
        return;
    }
    const int size = IsRsa(m_pRsaKey) ? EVP_PKEY_get_size(m_pRsaKey) : 0;
    if (size <= 0) {
        EVP_PKEY_free(m_pRsaKey);
        m_pRsaKey = nullptr;
        return;
    }
    m_iEncryptedLen = size;
}

CRSA_Public_Key::CRSA_Public_Key(const char* n, const char* e) : m_pRsaKey(nullptr), m_iEncryptedLen(0) {
    Build(n, e, false);
}

CRSA_Public_Key::CRSA_Public_Key(const char* n, const char* e, int /*hex*/) : m_pRsaKey(nullptr), m_iEncryptedLen(0) {
    Build(n, e, true);
}

namespace {

// The whole text must be a number; OpenSSL alone would take a leading part.
Bn ParseNumber(const char* text, bool hex) {
    if (text == nullptr || text[0] == '\0') {
        return nullptr;
    }
    BIGNUM* bn = nullptr;
    const int used = hex ? BN_hex2bn(&bn, text) : BN_dec2bn(&bn, text);
    Bn owned(bn);
    if (used <= 0 || static_cast<size_t>(used) != std::strlen(text) || BN_is_negative(bn) || BN_is_zero(bn)) {
        return nullptr;
    }
    return owned;
}

}  // namespace

void CRSA_Public_Key::Build(const char* n, const char* e, bool hex) {
    Bn bnN = ParseNumber(n, hex);
    Bn bnE = ParseNumber(e, hex);
    if (!bnN || !bnE) {
        ERR_clear_error();
        return;
    }
    std::unique_ptr<OSSL_PARAM_BLD, ParamBldFree> bld(OSSL_PARAM_BLD_new());
    if (!bld || OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, bnN.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, bnE.get()) != 1) {
        ERR_clear_error();
        return;
    }
    std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(bld.get()));
    EVP_PKEY* key = params ? FromParams(params.get(), EVP_PKEY_PUBLIC_KEY) : nullptr;
    const int size = key != nullptr ? EVP_PKEY_get_size(key) : 0;
    if (size <= 0) {
        EVP_PKEY_free(key);
        ERR_clear_error();
        return;
    }
    m_pRsaKey = key;
    m_iEncryptedLen = size;
}

CRSA_Public_Key::~CRSA_Public_Key() {
    EVP_PKEY_free(m_pRsaKey);
    ERR_clear_error();
}

int CRSA_Public_Key::EncryptedBufferLength() const { return m_pRsaKey == nullptr ? 0 : m_iEncryptedLen; }

bool CRSA_Public_Key::Encrypt(const void* in, int inLength, void* out, int& outLength) {
    return Encrypt(in, inLength, out, outLength, RSA_PKCS1_PADDING);
}

bool CRSA_Public_Key::Encrypt(const void* in, int inLength, void* out, int& outLength, int padding) {
    if (m_pRsaKey == nullptr) {
        return false;
    }
    if (outLength < m_iEncryptedLen) {
        outLength = 0;
        return false;
    }
    const int n = Transform(m_pRsaKey, true, padding, in, inLength, static_cast<unsigned char*>(out),
                            static_cast<size_t>(m_iEncryptedLen));
    outLength = n;
    return n == m_iEncryptedLen;
}

// ---- CRSA_Public_Key_Info ----

CRSA_Public_Key_Info::CRSA_Public_Key_Info(const evp_pkey_st* key)
    : m_pszPublicKeyN(nullptr), m_pszPublicKeyE(nullptr), m_bHasInit(false) {
    FromKey(key, false);
}

CRSA_Public_Key_Info::CRSA_Public_Key_Info(const evp_pkey_st* key, int /*hex*/)
    : m_pszPublicKeyN(nullptr), m_pszPublicKeyE(nullptr), m_bHasInit(false) {
    FromKey(key, true);
}

CRSA_Public_Key_Info::~CRSA_Public_Key_Info() {
    Clean();
    ERR_clear_error();
}

void CRSA_Public_Key_Info::FromKey(const evp_pkey_st* key, bool hex) {
    if (!IsRsa(key)) {
        return;
    }
    BIGNUM* n = nullptr;
    BIGNUM* e = nullptr;
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_N, &n);
    EVP_PKEY_get_bn_param(key, OSSL_PKEY_PARAM_RSA_E, &e);
    Bn ownedN(n);
    Bn ownedE(e);
    m_bHasInit = hex ? Init(n, e, 1) : Init(n, e);
    ERR_clear_error();
}

bool CRSA_Public_Key_Info::Init(const bignum_st* n, const bignum_st* e) {
    Clean();
    if (n == nullptr || e == nullptr) {
        return false;
    }
    m_pszPublicKeyN = BN_bn2dec(n);
    m_pszPublicKeyE = BN_bn2dec(e);
    if (m_pszPublicKeyN == nullptr || m_pszPublicKeyE == nullptr) {
        Clean();
        return false;
    }
    return true;
}

bool CRSA_Public_Key_Info::Init(const bignum_st* n, const bignum_st* e, int /*hex*/) {
    Clean();
    if (n == nullptr || e == nullptr) {
        return false;
    }
    m_pszPublicKeyN = BN_bn2hex(n);
    m_pszPublicKeyE = BN_bn2hex(e);
    if (m_pszPublicKeyN == nullptr || m_pszPublicKeyE == nullptr) {
        Clean();
        return false;
    }
    return true;
}

void CRSA_Public_Key_Info::Clean() {
    OPENSSL_free(m_pszPublicKeyN);
    OPENSSL_free(m_pszPublicKeyE);
    m_pszPublicKeyN = nullptr;
    m_pszPublicKeyE = nullptr;
}

}  // namespace VESK
