// Signing and checking of GB 35114 message data on OpenSSL 3: SM3 digests
// and SM2 signatures (with the SM2 identity "1234567812345678"), where the
// OpenSSL build offers them. Stateless; any thread.
#pragma once

#include <string>

namespace KepVesk {
namespace SipStack {

class SipGb35114Signer {
public:
    // Results.
    static constexpr int kOk = 0;
    static constexpr int kUnsupported = 1;  // algorithm unknown or not in this OpenSSL
    static constexpr int kBadKey = 2;       // the PEM text holds no usable key
    static constexpr int kFailed = 3;       // OpenSSL refused the operation
    static constexpr int kMismatch = 4;     // the signature does not match

    // Lower-case hex digest of data; algorithm "SM3" (or "SHA256").
    static int Digest(const std::string& algorithm, const std::string& data, std::string& hex);
    // Base64 signature of data with the private key (PEM); the digest
    // algorithm "SM3" with an SM2 key, or "SHA256" with any other key.
    static int Sign(const std::string& privateKeyPem, const std::string& algorithm, const std::string& data,
                    std::string& signatureBase64);
    // kOk when signatureBase64 is data's signature under the public key (PEM).
    static int Verify(const std::string& publicKeyPem, const std::string& algorithm, const std::string& data,
                      const std::string& signatureBase64);
};

}  // namespace SipStack
}  // namespace KepVesk
