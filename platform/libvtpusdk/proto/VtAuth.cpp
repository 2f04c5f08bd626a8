#include "VtAuth.h"

#include <openssl/crypto.h>

#include "KepBaseUtil.h"
#include "KepSecurity.h"

namespace vtproto {

std::string MakeNonce() {
    unsigned char raw[32];
    if (GenerateRandom(raw, sizeof(raw)) != 0) return std::string();
    char hex[65] = {0};
    KEP_BinaryToHexes(raw, sizeof(raw), hex);
    OPENSSL_cleanse(raw, sizeof(raw));
    return std::string(hex, 64);
}

std::string AuthProof(const std::string& nonce, const std::string& user, const std::string& password) {
    if (nonce.empty() || password.empty()) return std::string();
    std::string message = nonce + ":" + user;
    char out[65] = {0};
    if (KEP_Security_HMAC_SHA256_Hex(message.data(), static_cast<int>(message.size()), password.data(),
                                     static_cast<int>(password.size()), out) != 65)
        return std::string();
    return std::string(out, 64);
}

bool ProofMatches(const std::string& expected, const std::string& got) {
    if (expected.empty() || expected.size() != got.size()) return false;
    return CRYPTO_memcmp(expected.data(), got.data(), expected.size()) == 0;
}

}  // namespace vtproto
