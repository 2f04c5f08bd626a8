// Digests, HMAC-SHA256, password-based key derivation and HTTP digest
// authentication (RFC 2617 with MD5, the same construction with SHA-256 as in
// RFC 7616). Hex outputs are lower case and zero-terminated.
// All functions are reentrant.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Digests: the number of bytes written (terminator included for the hex
// forms), 0 for a null pointer, a length <= 0 or a failure (the hex forms then
// leave the empty text when the output is usable).
int KEP_Security_MD5(const void* data, int length, unsigned char* out);     // 16 bytes
int KEP_Security_MD5_Hex(const void* data, int length, char* out);          // 33 bytes
int KEP_Security_SHA1(const void* data, int length, unsigned char* out);    // 20 bytes
int KEP_Security_SHA1_Hex(const void* data, int length, char* out);         // 41 bytes
int KEP_Security_SHA256(const void* data, int length, unsigned char* out);  // 32 bytes
int KEP_Security_SHA256_Hex(const void* data, int length, char* out);       // 65 bytes

// HMAC-SHA256 (RFC 2104) of the message under the key as 64 hex digits:
// 65, or 0 (nothing written) for a null pointer, a length <= 0 or a failure.
int KEP_Security_HMAC_SHA256_Hex(const void* message, int messageLength, const void* key, int keyLength, char* out);

// PBKDF2 (RFC 8018) with HMAC-SHA256 and 10000 iterations into 32 bytes:
// 32, or 0 for a null pointer, a length <= 0 or a failure.
int KEP_Security_PBKDF2_SHA256(const void* password, int passwordLength, const void* salt, int saltLength,
                               unsigned char* out);
// The same as 64 hex digits (65 bytes): 65 or 0.
int KEP_Security_PBKDF2_SHA256_Hex(const void* password, int passwordLength, const void* salt, int saltLength,
                                   char* out);
// With the given iteration count (> 0): 32 or 0.
int KEP_Security_PBKDF2_SHA256_WithIter(const void* password, int passwordLength, const void* salt, int saltLength,
                                        unsigned char* out, int iterations);

// PBKDF2 with HMAC-SHA1 into outLength bytes. A length of 0, or one beyond
// the text's terminator, means the text length; 0 iterations mean 2048.
// 0 on success, 1 for a null pointer, outLength 0 or a failure.
int KEP_Security_Derive_Key(unsigned char* out, unsigned int outLength, const char* password,
                            unsigned int passwordLength, const char* salt, unsigned int saltLength,
                            unsigned int iterations);

// HTTP digest: 0, or 2 when an argument is null. HA1 and the entity-body
// hash are read up to 32 (MD5) or 64 (SHA-256) characters.
// HA1 = H(user ":" realm ":" password); for "md5-sess" / "sha256-sess" (any
// case) H(raw HA1 bytes ":" nonce ":" cnonce). Output 33 / 65 bytes.
int KEP_Security_Http_MD5_DigestCalcHA1(const char* algorithm, const char* userName, const char* realm,
                                        const char* password, const char* nonce, const char* cnonce, char* out);
// response = H(HA1 ":" nonce ":" [nc ":" cnonce ":" qop ":"] HA2), the
// bracket only when qop is not empty; HA2 = H(method ":" uri [":" hEntity
// when qop is "auth-int", any case]).
int KEP_Security_Http_MD5_DigestCalcResponse(const char* ha1, const char* nonce, const char* nonceCount,
                                             const char* cnonce, const char* qop, const char* method, const char* uri,
                                             const char* hEntity, char* out);
int KEP_Security_Http_SHA256_DigestCalcHA1(const char* algorithm, const char* userName, const char* realm,
                                           const char* password, const char* nonce, const char* cnonce, char* out);
int KEP_Security_Http_SHA256_DigestCalcResponse(const char* ha1, const char* nonce, const char* nonceCount,
                                                const char* cnonce, const char* qop, const char* method,
                                                const char* uri, const char* hEntity, char* out);

#ifdef __cplusplus
}
#endif
