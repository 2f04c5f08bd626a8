// GB 35114 security calls of the mediator: certificates from the CA, keys
// from the KMS, random numbers, signatures and VKEK re-encryption from the
// SVS. Each call opens one TCP connection to the server whose address the
// crypto module holds (CaIp/CaPort, KmsIp/KmsPort, SvsIp/SvsPort, see
// gb35114_module.h), sends the operation's name and arguments, and reads the
// answer; nothing is computed locally.
//
// Wire form, both ways: netstrings ("<length>:<bytes>,"), one after the
// other; the request is the operation's name then its arguments, ended by
// closing the sending side; the answer is the result as decimal text ("0"
// success, else the server's error number) then the outputs.
//
// Results: 0 success; a server's error number (for example 10021006 "key
// version exists"); or one of the KEP_MEDIATOR_* codes of kep_mediator.h and
// KEP_MEDIATOR_BAD_ANSWER (an answer that cannot be read or does not fit the
// caller's field). Output fields: `*length` in is the field's size, out the
// number of bytes written; text outputs are zero-terminated (so they hold at
// most size - 1 bytes). Outputs are written only on success.
// Thread: every function may be called from any thread.
#pragma once

#include "kep_mediator.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { KEP_MEDIATOR_BAD_ANSWER = 7 };

int svsGetCapability(char* capability, int* length);
int svsGenRandom(int bytes, char* random, int* length);
int caQueryCert(const char* objId, char* signCert, int* signCertLength, char* encCert, int* encCertLength);
int kmsRegistDev(const char* objId, const char* signCert, int signCertLength, const char* encCert, int encCertLength);
int kmsGenVKEK(const char* devId, const char* keyVersion, char* vkek, int* vkekLength);
int kmsQueryVKEK(const char* devId, const char* keyVersion, const char* peerId, char* vkek, int* vkekLength);
int svsTransEncryptVKEK(const char* keyLabel, int keyFlag, const char* vkekCipher, int* vkekCipherLength,
                        const char* cert, int certLength, char* out, int* outLength);
int svsVerifyData(const char* cert, int certLength, const char* data, int dataLength, const unsigned char* signature,
                  int signatureLength);
// The signature is binary.
int svsSignData(const char* keyLabel, const char* data, int dataLength, unsigned char* signature, int* signatureLength);

#ifdef __cplusplus
}
#endif
