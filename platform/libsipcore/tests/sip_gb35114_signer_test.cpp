// GB 35114 signing on OpenSSL 3: SM3 digests, SM2 signatures that verify and
// catch changed data, and clear errors for unknown algorithms and bad keys.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <string>

#include "SipStack/SipGb35114Signer.h"

using KepVesk::SipStack::SipGb35114Signer;

namespace {

// A new key pair of the given kind ("SM2" or "EC"), as PEM texts.
void KeyPair(const char* kind, std::string& privatePem, std::string& publicPem) {
    EVP_PKEY* key = std::string(kind) == "SM2" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "SM2")
                                               : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(nullptr, key);
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    privatePem.assign(data, static_cast<size_t>(n));
    BIO_free(bio);
    bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, key);
    n = BIO_get_mem_data(bio, &data);
    publicPem.assign(data, static_cast<size_t>(n));
    BIO_free(bio);
    EVP_PKEY_free(key);
}

}  // namespace

TEST(SipGb35114Signer, Sm3DigestOfTheStandardVector) {
    std::string hex;
    ASSERT_EQ(SipGb35114Signer::kOk, SipGb35114Signer::Digest("SM3", "abc", hex));
    EXPECT_EQ("66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0", hex);
    EXPECT_EQ(SipGb35114Signer::kUnsupported, SipGb35114Signer::Digest("MD4X", "abc", hex));
}

TEST(SipGb35114Signer, SignaturesVerifyAndCatchChanges) {
    struct Case {
        const char* kind;
        const char* algorithm;
    };
    const Case cases[] = {{"SM2", "SM3"}, {"EC", "SHA256"}};
    for (const Case& c : cases) {
        std::string priv, pub, signature;
        KeyPair(c.kind, priv, pub);
        const std::string data =
            "random2random1"
            "51410117002010035114";
        ASSERT_EQ(SipGb35114Signer::kOk, SipGb35114Signer::Sign(priv, c.algorithm, data, signature)) << c.kind;
        EXPECT_EQ(SipGb35114Signer::kOk, SipGb35114Signer::Verify(pub, c.algorithm, data, signature)) << c.kind;
        EXPECT_EQ(SipGb35114Signer::kMismatch, SipGb35114Signer::Verify(pub, c.algorithm, data + "x", signature))
            << c.kind;
        EXPECT_EQ(SipGb35114Signer::kMismatch, SipGb35114Signer::Verify(pub, c.algorithm, data, "AAAA")) << c.kind;
    }
}

TEST(SipGb35114Signer, ClearErrors) {
    std::string priv, pub, signature;
    KeyPair("SM2", priv, pub);
    EXPECT_EQ(SipGb35114Signer::kUnsupported, SipGb35114Signer::Sign(priv, "SM9", "d", signature));
    EXPECT_EQ(SipGb35114Signer::kBadKey, SipGb35114Signer::Sign("not a key", "SM3", "d", signature));
    EXPECT_EQ(SipGb35114Signer::kBadKey, SipGb35114Signer::Verify(priv.substr(0, 20), "SM3", "d", "AAAA"));
    EXPECT_EQ(SipGb35114Signer::kMismatch, SipGb35114Signer::Verify(pub, "SM3", "d", ""));
}
