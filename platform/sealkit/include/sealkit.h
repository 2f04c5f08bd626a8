/*
 * sealkit: data protection under the node's root key.
 *
 * Values are sealed with AES-256-GCM under a key derived from the root key
 * and the domain number. The root key is installed by the key-management
 * component (QELT) once it has read its key store; until then every call
 * answers SDP_ERR_NOT_READY.
 *
 * Sealed layout: version (1) | algorithm (1) | plain length (4, big-endian)
 *                | IV (12) | cipher text (plain length) | tag (16).
 * Bytes after the tag are ignored.
 */
#ifndef SEALKIT_H
#define SEALKIT_H

#ifdef __cplusplus
extern "C" {
#endif

#define SDP_OK 0
#define SDP_ERR_PARAM 1     /* null pointer or bad length */
#define SDP_ERR_NOT_READY 2 /* no root key installed */
#define SDP_ERR_BUFFER 3    /* output buffer too small */
#define SDP_ERR_CRYPTO 4    /* cipher library failure */
#define SDP_ERR_AUTH 5      /* damaged, altered or foreign cipher text */
#define SDP_ERR_ALGORITHM 6 /* algorithm number not supported */

#define SDP_ALG_AES256_GCM 7 /* the one algorithm offered */
#define SDP_ROOT_KEY_LEN 32
#define SDP_OVERHEAD 34 /* sealed length = plain length + SDP_OVERHEAD */
#define SDP_MAX_PLAIN 0x1000000U

/* Seals plainLen bytes. *cipherLen: in, the room of cipher; out, the sealed length. */
int SdpEncrypt(unsigned int domain, unsigned int algorithm, unsigned int reserved, const unsigned char* plain,
               unsigned int plainLen, unsigned char* cipher, unsigned int* cipherLen);

/* Opens a sealed value. *plainLen: in, the room of plain; out, the plain length.
   Nothing is written to plain unless the value is authentic and fits. */
int SdpDecrypt(unsigned int domain, const unsigned char* cipher, unsigned int cipherLen, unsigned char* plain,
               unsigned int* plainLen);

/* The sealed length of a plain length. */
int SdpGetCipherDataLen(unsigned int plainLen, unsigned int* cipherLen);

/* Installs (replaces) the root key: SDP_ROOT_KEY_LEN bytes. */
int SealkitSetRootKey(const unsigned char* key, unsigned int keyLen);
/* Wipes the root key; later calls answer SDP_ERR_NOT_READY. */
void SealkitClearRootKey(void);
/* 1 when a root key is installed. */
int SealkitIsReady(void);

#ifdef __cplusplus
}
#endif

#endif /* SEALKIT_H */
