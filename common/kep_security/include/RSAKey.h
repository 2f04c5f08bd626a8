// RSA: the process-wide key pair and owning wrappers of private and public
// keys. N and E texts are decimal, or upper-case hexadecimal without prefix
// for the overloads with an extra int argument (its value is not used).
// Padding arguments are OpenSSL's: 1 PKCS #1 v1.5, 3 none, 4 OAEP (SHA-1).
#pragma once

#include "UnCopy.h"

struct evp_pkey_st;  // OpenSSL's EVP_PKEY
struct bignum_st;    // OpenSSL's BIGNUM

namespace VESK {

class CRSA_Private_Key;
class CRSA_Public_Key;
class CRSA_Public_Key_Info;

class CRSA_Key : public CUnCopy {
public:
    // Made on first use (2048 bits, exponent 65537), destroyed at exit.
    static CRSA_Key* GetInstance();

    // New objects owned by the caller, holding copies; null without a key or
    // when the copy fails.
    CRSA_Private_Key* DupPrivateKey() const;
    CRSA_Public_Key* DupPublicKey() const;
    CRSA_Public_Key_Info* DupPublicKeyInfo() const;         // decimal
    CRSA_Public_Key_Info* DupPublicKeyInfo(int hex) const;  // hexadecimal

private:
    explicit CRSA_Key(int bits);
    ~CRSA_Key() override;
    // A new pair; the old one stays when generation fails.
    bool ReInit(int bits);

    evp_pkey_st* m_pRsaKey;
};

class CRSA_Private_Key : public CUnCopy {
public:
    // Takes ownership (null allowed).
    explicit CRSA_Private_Key(evp_pkey_st* key);
    ~CRSA_Private_Key() override;

    // out must hold the modulus size in bytes; outLength receives the plain
    // length (negative on a failure). True when a key is held and it is > 0.
    bool Decrypt(const void* in, int inLength, void* out, int& outLength);
    bool Decrypt(const void* in, int inLength, void* out, int& outLength, int padding);

private:
    evp_pkey_st* m_pRsaKey;
};

class CRSA_Public_Key : public CUnCopy {
public:
    // Takes ownership; a key whose size is not positive is released.
    explicit CRSA_Public_Key(evp_pkey_st* key);
    // Decimal texts; a null or non-numeric text leaves the object without key.
    CRSA_Public_Key(const char* n, const char* e);
    // Hexadecimal texts.
    CRSA_Public_Key(const char* n, const char* e, int hex);
    ~CRSA_Public_Key() override;

    // outLength: capacity in (below the modulus size: 0 and false), cipher
    // length out. True only when the cipher length equals the modulus size.
    bool Encrypt(const void* in, int inLength, void* out, int& outLength);
    bool Encrypt(const void* in, int inLength, void* out, int& outLength, int padding);
    // Modulus size in bytes; 0 without a key.
    int EncryptedBufferLength() const;

private:
    void Build(const char* n, const char* e, bool hex);

    evp_pkey_st* m_pRsaKey;
    int m_iEncryptedLen;
};

class CRSA_Public_Key_Info : public CUnCopy {
public:
    // N and E of the key (not owned), decimal / hexadecimal.
    explicit CRSA_Public_Key_Info(const evp_pkey_st* key);
    CRSA_Public_Key_Info(const evp_pkey_st* key, int hex);
    ~CRSA_Public_Key_Info() override;

    const char* GetPublicKeyN() const { return m_pszPublicKeyN; }
    const char* GetPublicKeyE() const { return m_pszPublicKeyE; }
    bool HasInit() const { return m_bHasInit; }

private:
    void FromKey(const evp_pkey_st* key, bool hex);
    bool Init(const bignum_st* n, const bignum_st* e);
    bool Init(const bignum_st* n, const bignum_st* e, int hex);
    void Clean();

    char* m_pszPublicKeyN;
    char* m_pszPublicKeyE;
    bool m_bHasInit;
};

}  // namespace VESK
