// The value of an Authorization header for one request (method and URL),
// from a user name, the stored (encrypted) password and the server's
// challenge. Digest (MD5, or SHA-256 for the algorithm "SHA-256") when a
// challenge with a realm and a nonce was set; Basic when the server asked for
// Basic (a realm without a nonce); the empty text, meaning "send no
// Authorization line", while the server has not asked.
//
// The clear password exists only in buffers that are zeroed after use.
// Thread: one thread at a time per object; the nonce counter is shared and atomic.
#pragma once

class CCommonAuthenticator {
public:
    CCommonAuthenticator();
    CCommonAuthenticator(const char* szusername, const char* szpassword, bool passwordIsMD5);
    CCommonAuthenticator(const CCommonAuthenticator& orig);
    CCommonAuthenticator& operator=(const CCommonAuthenticator& rightSide);
    virtual ~CCommonAuthenticator();

    void reset();
    // A null argument leaves that value null.
    void SetRealmAndNonce(const char* szrealm, const char* sznonce, const char* szalgo);
    // Realm and algorithm, and a fresh nonce of 32 hex digits.
    void SetRealmAndRandomNonce(const char* szrealm, const char* szalgo);
    // szpassword: the stored, encrypted form. passwordIsMD5: it decrypts to HA1.
    void SetUsernameAndPassword(const char* szusername, const char* szpassword, bool passwordIsMD5);
    void setAuthInfo(const char* szusername, const char* szpassword, bool passwordIsMD5, const char* szrealm,
                     const char* sznonce, const char* szalgo);
    void SetRealm(const char* szrealm);

    const char* realm() const { return fRealm; }
    const char* nonce() const { return fNonce; }
    const char* algo() const { return fAlgo; }
    const char* username() const { return fUsername; }
    const char* password() const { return fPassword; }

    // The header value in a new array the caller frees with delete[]; the
    // empty text without user name, password or challenge; null on failure
    // (password cannot be decrypted, value does not fit, no memory).
    char* CreateCCommonAuthenticatorString(const char* cmd, const char* url);
    char* GeneratorAuthString(const char* cmd, const char* url) { return CreateCCommonAuthenticatorString(cmd, url); }
    // The digest response in hex (32 MD5 / 64 SHA-256 digits), allocated with
    // malloc; release with ReclaimDigestResponse. Null on failure.
    const char* ComputeDigestResponse(const char* cmd, const char* url);
    void ReclaimDigestResponse(const char* responseStr) const;

private:
    void ResetRealmAndNonce();
    void ResetUsernameAndPassword();
    void ResetRealm();
    void AssignRealmAndNonce(const char* realm, const char* nonce, const char* algo);
    void AssignUsernameAndPassword(const char* username, const char* password, bool passwordIsMD5);
    void AssignRealm(const char* realm);
    void assign(const CCommonAuthenticator& other);
    static char* strDup(const char* str);
    static void strFree(char*& str, bool wipe);
    // Base64 text of the bytes in a new array (delete[]); null for null input.
    static char* base64Encode(const char* origSigned, unsigned int origLength);

    char* fRealm;
    char* fNonce;
    char* fAlgo;
    char* fUsername;
    char* fPassword;
    bool fPasswordIsMD5;
};
