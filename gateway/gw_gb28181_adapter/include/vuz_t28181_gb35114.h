// GB 35114 security operations of a device's REGISTER exchange: the
// capability negotiation, the platform's Random1 and its freshness, the
// device's certificates, the check of its Sign1, the VKEK and the platform's
// Sign2. Cryptography and keys are the mediator's (kep_mediator_security.h:
// CA, KMS and SVS servers); the texts are built here.
//
// Results: 0 success, 1 failure (logged); text outputs are written only on
// success. Values handed to the mediator go through fixed fields (ID 32, key
// version 128, key label 32, VKEK 256, certificate 2048, data 2048, Sign1
// 256, capability 128, random 32 bytes); a value that does not fit is handed
// over as an empty text. Stateless; any thread (the SIP worker calls them).
#pragma once

#include <cstdint>
#include <string>

#include "SipStack/sipstack_GB35114_Header.h"

enum _GB35114_SYS_MODULE_TYPE {
    GB35114_SYS_MODULE_TYPE_IPC = 0,
    GB35114_SYS_MODULE_TYPE_PLATFORM = 1,
};

// The platform's capability text (from the SVS).
int getCapabilityAlgorithm(std::string& capability);
// "A:..;H:..;S:..;SI:.." (tags in any order, names after ":" or ",") into
// the four lists; exactly four groups, each with at least one name.
int splitCapabilityAlgorithm(const std::string& text, CAPABILITYALGORITHM& out);
// For A, H, S and SI in turn the platform's first name the device also
// offers ("A:x;H:;S:y;SI:z" when H has none); 1 only when a text cannot be split.
int checkWithCapability(const std::string& platform, const std::string& device, std::string& answer);
int getRandom1(std::string& random1);
// 0 when the returned Random1 is the kept one and at most 180 s old.
int checkWithBidirection(int64_t random1Time, const std::string& keptRandom1, const std::string& returnedRandom1);
int get35114Cert(const std::string& objId, std::string& signCert, int& signCertLen, std::string& encCert,
                 int& encCertLen);
// Registers the certificates with the KMS (a device: signing certificate
// only); any other type registers nothing and gives 0.
int regist35114ObjCert(const std::string& objId, int type, const std::string& signCert, int signCertLen,
                       const std::string& encCert, int encCertLen);
// Checks the device's Sign1 (Base64) over Random2 + Random1 + ServerID.
int getVerifyDataRes(const GB35114_HEADER& header, const std::string& devSignCert, int devSignCertLen);
int getVKEK(const std::string& devId, const std::string& keyVersion, std::string& vkek, int& vkekLen);
// Sign2 (Base64) over Random1 + Random2 + DeviceID + VKEK with the key
// label GB35114_KEYLABEL (default "fe6437").
int getSign2DataRes(const GB35114_HEADER& header, const std::string& vkek, std::string& sign2);
int queryVKEK(const std::string& devId, const std::string& keyVersion, const std::string& peerId, std::string& vkek,
              int& vkekLen);
int transSvsEncryptVKEK(const std::string& keyLabel, int keyFlag, const std::string& vkekCipher, int vkekCipherLen,
                        const std::string& cert, int certLen, std::string& out, int& outLen);
