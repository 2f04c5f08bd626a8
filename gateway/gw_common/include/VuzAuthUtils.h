// Check of an HTTP digest answer (RFC 2617 with MD5, RFC 7616 with SHA-256)
// against the password the gateway holds for the device. Stateless; any thread.
#pragma once

#include <string>

// The fields of the device's Authorization header and request.
struct AuthorizationInfoDigest {
    std::string m_userName;
    std::string m_realm;
    std::string m_uri;
    std::string m_nonce;
    std::string m_algorithm;  // "md5-sess" / "sha256-sess" (any case) select the session variants
    std::string m_cNonce;
    std::string m_qop;  // "", "auth" or "auth-int"
    std::string m_nonceCount;
    std::string m_method;
    std::string m_hEntity;  // hex hash of the entity body, for "auth-int"
};

class VuzAuthUtils {
public:
    // True when clientResponse equals the computed response exactly (lower-case
    // hex); compared in constant time. False for a null password. The password
    // is never logged.
    static bool DigestAccessAuthenMD5(const AuthorizationInfoDigest& info, const char* password,
                                      std::string clientResponse);
    static bool DigestAccessAuthenSHA256(const AuthorizationInfoDigest& info, const char* password,
                                         std::string clientResponse);
};
