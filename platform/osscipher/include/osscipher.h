/*
 * The node's cipher library: connection keys sealed under a work key, which
 * is itself sealed under the node's root key. SM4-CBC (OpenSSL 3) throughout.
 *
 * Files (text, one line):
 *   root key file  Base64 of the 16-byte root key
 *   work key file  Base64 of IV(16) || SM4-CBC(root key, work key(16), PKCS#7)
 * Cipher text:     Base64 of IV(16) || SM4-CBC(work key, plain text, PKCS#7)
 *
 * Where OpenSSL offers no SM4, every call that needs it answers
 * RTN_NOT_SUPPORT_ARG. A context may be used by one thread at a time.
 */
#ifndef OSSCIPHER_H
#define OSSCIPHER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum RTN_CODE {
    RTN_OK = 0,
    RTN_ERR_PARM = 10,
    RTN_ERR_INIT_FILE = 21,        /* the work key file is damaged or does not open under the root key */
    RTN_ERR_INIT_NO_FILE = 22,     /* a key file path is empty or the file cannot be read */
    RTN_ERR_INIT_NO_ROOT_KEY = 23, /* the root key file holds no root key */
    RTN_NOT_SUPPORT_ARG = 24,      /* SM4 is not offered by this OpenSSL */
    RTN_ERR_NOINIT = 30,           /* no context */
    RTN_ERR_VERSION = 31,
    RTN_ERR_NO_KEY = 32,
    RTN_ERR_DECODE = 40, /* cipher text that is not Base64, does not decrypt, or is too long */
    RTN_ERR_MALLOC = 51
} RTN_CODE;

/* Longest plain text that ossDecrypt writes; its output must hold one more byte. */
#define OSS_MAX_PLAIN_LEN 1023

typedef struct OSS_CIPHER_CTX OSS_CIPHER_CTX;

/* Makes a context from the two key files; *ctx is null on failure. */
int ossCipherInitFromFile(OSS_CIPHER_CTX** ctx, const char* rootKeyFile, const char* workKeyFile);
/* Decrypts one zero-terminated cipher text into plain (OSS_MAX_PLAIN_LEN + 1
   bytes), zero-terminated. On failure plain is the empty text. */
int ossDecrypt(OSS_CIPHER_CTX* ctx, char* plain, const char* cipher);
/* Encrypts plain (at most OSS_MAX_PLAIN_LEN characters) into out (outSize bytes). */
int ossEncrypt(OSS_CIPHER_CTX* ctx, const char* plain, char* out, size_t outSize);
/* Frees the context (null is ignored); the keys are wiped. */
int ossCipherContextCleanup(OSS_CIPHER_CTX* ctx);

/* Writes a new random root key and work key into the two files (mode 0600),
   for node set-up and tests. */
int ossCipherCreateKeyFiles(const char* rootKeyFile, const char* workKeyFile);

#ifdef __cplusplus
}
#endif

#endif /* OSSCIPHER_H */
