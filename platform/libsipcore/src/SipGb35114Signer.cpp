#include "SipStack/SipGb35114Signer.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>
#include <vector>

#include "Base64.h"
#include "KepBaseUtil.h"

namespace KepVesk {
namespace SipStack {

namespace {

const char kSm2Id[] = "1234567812345678";

struct PkeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* c) const { EVP_MD_CTX_free(c); }
};
struct MdFree {
    void operator()(EVP_MD* m) const { EVP_MD_free(m); }
};
typedef std::unique_ptr<EVP_PKEY, PkeyFree> Pkey;

// The digest of an algorithm name; null when unknown or not offered.
std::unique_ptr<EVP_MD, MdFree> FetchDigest(const std::string& algorithm) {
    const char* name = algorithm == "SM3" ? "SM3" : algorithm == "SHA256" ? "SHA256" : nullptr;
    return std::unique_ptr<EVP_MD, MdFree>(name == nullptr ? nullptr : EVP_MD_fetch(nullptr, name, nullptr));
}

Pkey ReadKey(const std::string& pem, bool isPrivate) {
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (bio == nullptr) return Pkey();
    EVP_PKEY* key = isPrivate ? PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr)
                              : PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    return Pkey(key);
}

// A digest-sign or digest-verify context; SM2 keys get the SM2 identity.
int Init(EVP_MD_CTX* ctx, EVP_PKEY* key, const std::string& algorithm, bool sign) {
    const char* md = algorithm == "SM3" ? "SM3" : "SHA256";
    EVP_PKEY_CTX* pctx = nullptr;
    const int ok = sign ? EVP_DigestSignInit_ex(ctx, &pctx, md, nullptr, nullptr, key, nullptr)
                        : EVP_DigestVerifyInit_ex(ctx, &pctx, md, nullptr, nullptr, key, nullptr);
    if (ok != 1) return SipGb35114Signer::kFailed;
    if (EVP_PKEY_is_a(key, "SM2") && EVP_PKEY_CTX_set1_id(pctx, kSm2Id, sizeof(kSm2Id) - 1) != 1) {
        return SipGb35114Signer::kFailed;
    }
    return SipGb35114Signer::kOk;
}

}  // namespace

int SipGb35114Signer::Digest(const std::string& algorithm, const std::string& data, std::string& hex) {
    auto md = FetchDigest(algorithm);
    if (!md) return kUnsupported;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), out, &length, md.get(), nullptr) != 1) return kFailed;
    std::vector<char> text(length * 2 + 1, '\0');
    KEP_BinaryToHexes(out, static_cast<int>(length), text.data());
    hex.assign(text.data());
    return kOk;
}

int SipGb35114Signer::Sign(const std::string& privateKeyPem, const std::string& algorithm, const std::string& data,
                           std::string& signatureBase64) {
    if (!FetchDigest(algorithm)) return kUnsupported;
    Pkey key = ReadKey(privateKeyPem, true);
    if (!key) return kBadKey;
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || Init(ctx.get(), key.get(), algorithm, true) != kOk) return kFailed;
    size_t length = 0;
    if (EVP_DigestSign(ctx.get(), nullptr, &length, reinterpret_cast<const unsigned char*>(data.data()), data.size()) !=
        1) {
        return kFailed;
    }
    std::vector<unsigned char> signature(length);
    if (EVP_DigestSign(ctx.get(), signature.data(), &length, reinterpret_cast<const unsigned char*>(data.data()),
                       data.size()) != 1) {
        return kFailed;
    }
    std::vector<unsigned char> text(static_cast<size_t>(VESK::CBase64::GetEncodeBinarySize(static_cast<int>(length))) +
                                    1);
    int textLength = static_cast<int>(text.size());
    if (!VESK::CBase64::EncodeBinary(signature.data(), static_cast<int>(length), text.data(), textLength)) {
        return kFailed;
    }
    signatureBase64.assign(reinterpret_cast<const char*>(text.data()), static_cast<size_t>(textLength));
    return kOk;
}

int SipGb35114Signer::Verify(const std::string& publicKeyPem, const std::string& algorithm, const std::string& data,
                             const std::string& signatureBase64) {
    if (!FetchDigest(algorithm)) return kUnsupported;
    Pkey key = ReadKey(publicKeyPem, false);
    if (!key) return kBadKey;
    if (signatureBase64.empty()) return kMismatch;
    std::vector<unsigned char> signature(
        static_cast<size_t>(VESK::CBase64::GetDecodeBinarySize(static_cast<int>(signatureBase64.size()))) + 1);
    int length = static_cast<int>(signature.size());
    if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(signatureBase64.data()),
                                     static_cast<int>(signatureBase64.size()), signature.data(), length)) {
        return kMismatch;
    }
    std::unique_ptr<EVP_MD_CTX, MdCtxFree> ctx(EVP_MD_CTX_new());
    if (!ctx || Init(ctx.get(), key.get(), algorithm, false) != kOk) return kFailed;
    return EVP_DigestVerify(ctx.get(), signature.data(), static_cast<size_t>(length),
                            reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1
               ? kOk
               : kMismatch;
}

}  // namespace SipStack
}  // namespace KepVesk
