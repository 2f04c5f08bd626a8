#include "VuzAuthUtils.h"

#include <openssl/crypto.h>

#include "KepLogLine.h"
#include "KepSecurity.h"
#include "boundsafe.h"

namespace {

typedef int (*CalcHA1)(const char*, const char*, const char*, const char*, const char*, const char*, char*);
typedef int (*CalcResponse)(const char*, const char*, const char*, const char*, const char*, const char*, const char*,
                            const char*, char*);

struct DigestKind {
    const char* title;
    const char* nullPassword;
    const char* mismatch;
    CalcHA1 ha1;
    CalcResponse response;
};

bool Check(const DigestKind& kind, const AuthorizationInfoDigest& info, const char* password,
           const std::string& clientResponse) {
    if (password == nullptr) {
        KEP_LOGLINE_ERROR(1, kind.title, "%s", kind.nullPassword);
        return false;
    }
    char ha1[65] = {0};
    char computed[65] = {0};
    const bool computedOk =
        kind.ha1(info.m_algorithm.c_str(), info.m_userName.c_str(), info.m_realm.c_str(), password,
                 info.m_nonce.c_str(), info.m_cNonce.c_str(), ha1) == 0 &&
        kind.response(ha1, info.m_nonce.c_str(), info.m_nonceCount.c_str(), info.m_cNonce.c_str(), info.m_qop.c_str(),
                      info.m_method.c_str(), info.m_uri.c_str(), info.m_hEntity.c_str(), computed) == 0;
    // HA1 stands in for the password: do not leave it on the stack.
    (void)memset_s(ha1, sizeof(ha1), 0, sizeof(ha1));
    const std::string expected(computed);
    (void)memset_s(computed, sizeof(computed), 0, sizeof(computed));
    const bool equal = computedOk && !expected.empty() && clientResponse.size() == expected.size() &&
                       CRYPTO_memcmp(clientResponse.data(), expected.data(), expected.size()) == 0;
    if (!equal) {
        KEP_LOGLINE_ERROR(1, kind.title, "%s", kind.mismatch);
    }
    return equal;
}

const DigestKind kMd5 = {
    "VuzAuthUtils::DigestAccessAuthenMD5", "failed to pass digest access authorization md5: because paasowrd is null.",
    "failed to pass digest access authorization md5: because client response not equal to computed resposne.",
    KEP_Security_Http_MD5_DigestCalcHA1, KEP_Security_Http_MD5_DigestCalcResponse};

const DigestKind kSha256 = {
    "VuzAuthUtils::DigestAccessAuthenSHA256",
    "failed to pass digest access authorization SHA-256: because paasowrd is null.",
    "failed to pass digest access authorization sha-256: because client response not equal to computed resposne.",
    KEP_Security_Http_SHA256_DigestCalcHA1, KEP_Security_Http_SHA256_DigestCalcResponse};

}  // namespace

bool VuzAuthUtils::DigestAccessAuthenMD5(const AuthorizationInfoDigest& info, const char* password,
                                         std::string clientResponse) {
    return Check(kMd5, info, password, clientResponse);
}

bool VuzAuthUtils::DigestAccessAuthenSHA256(const AuthorizationInfoDigest& info, const char* password,
                                            std::string clientResponse) {
    return Check(kSha256, info, password, clientResponse);
}
