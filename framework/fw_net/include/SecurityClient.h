// Client side of the key exchange: fetches a peer's RSA public key, agrees an
// AES-256 key with it and encrypts or decrypts field texts with that key.
#pragma once

#include <string>

#include "KeyExchange.h"
#include "UnCopy.h"

namespace VESK {
class CAES;
class CRSA_Public_Key;
class CXml;
}  // namespace VESK

namespace BP {

class CCmd;

class CSecurityClient : public VESK::CUnCopy {
public:
    CSecurityClient();
    virtual ~CSecurityClient();

    // Runs the exchange with the peer reached through the element type and
    // link. 0 success, 1 local failure (or any failure of the public-key step),
    // otherwise the peer's non-zero exchange-key code.
    int RequestExchangeKey(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID,
                           const char* pszCameraCode, const char* pszDomainCode, const char* pszDestModule,
                           const char* pszDeviceCode, const char* pszNVRCode, DOMAIN_TYPE enDomainType);

    const std::string& GetSecurityDataTransID() const;
    // 0 when the id and its terminator were copied into pBuf.
    int GetSecurityDataTransID(char* pBuf, unsigned int uiSize) const;

    // Random-IV form.
    bool SecurityEncrypt(const char* pPlain, int iLen, std::string& strOut);
    // Random-IV or ECB string form; iOutLen: buffer size in, decrypted length out (CBC case).
    bool SecurityDecrypt(const std::string& strIn, char* pOut, int& iOutLen);

    // True when the IV travels as Base64 after "$#" (server version 3 or more).
    bool CheckIVEncodeType() const;
    // Gives another AES object the agreed key; 0 success, 1 failure.
    int DupAes(VESK::CAES* pAes) const;

    bool GetPubKey() const;
    void SetPubKey(bool bPubKey);

    bool EncryptBinary(const unsigned char* pIn, int iLen, unsigned char* pOut) const;
    bool DecryptBinary(const unsigned char* pIn, int iLen, unsigned char* pOut) const;
    bool EncryptString(const char* pIn, char* pOut, int iOutSize) const;
    bool DecryptString(const char* pIn, char* pOut, int iOutSize) const;
    bool EncryptCbcString(const char* pIn, const char* pIV, char* pOut, int iOutSize) const;
    bool DecryptCbcString(const char* pIn, const char* pIV, char* pOut, int iOutSize) const;
    bool EncryptCbcByRandomIV(const char* pIn, int iInLen, const char* pIV, int iIVLen, char* pOut, int iOutSize) const;
    bool DecryptCbcByRandomIV(const char* pIn, const char* pIV, int iIVLen, char* pOut, int iOutSize) const;
    bool EncodeCbcSaltString(const char* pIn, char* pOut, int iOutSize) const;
    bool DncodeCbcSaltString(const char* pIn, char* pOut, int iOutSize) const;

    static int GetStringEncryptedBufferLen(int iLen);
    static int GetStringEncryptedBufferLen(const char* pszText);
    static int GetStringDecryptedBufferLen(int iLen);
    static int GetStringDecryptedBufferLen(const char* pszText);
    static int GetSecurityDecryptBufferLen(const std::string& strIn);

    // The channel that carries the requests (not owned); null restores the
    // dispatcher.
    void SetChannel(ISecurityChannel* pChannel);

private:
    bool Init();
    int RequestPublicKey(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID,
                         const char* pszCameraCode, const char* pszDomainCode, const char* pszDestModule,
                         const char* pszDeviceCode, const char* pszNVRCode, DOMAIN_TYPE enDomainType);
    int BuildDestInfoXml(VESK::CXml& oXml, const char* pszCameraCode, const char* pszDomainCode,
                         const char* pszDestModule, const char* pszDeviceCode, const char* pszNVRCode,
                         DOMAIN_TYPE enDomainType);
    int HandlePublicKeyResponse(CCmd* pCmd);
    int ParseRSAPublicKeyFromXML(VESK::CXml& oXml);
    bool SetRns(const char* pszRns);
    int BuildRequestExchangeKeyXml(VESK::CXml& oXml, const char* pszCameraCode, const char* pszDomainCode,
                                   const char* pszDestModule, const char* pszDeviceCode, const char* pszNVRCode,
                                   DOMAIN_TYPE enDomainType);
    int HandleExchangeKeyResponse(CCmd* pCmd);
    bool CheckSecurityDecryptArsg(const std::string& strIn, char* pOut, int iOutLen, bool& bResult);
    void DropPublicKey();
    ISecurityChannel* Channel() const;

    bool m_bInit;
    unsigned int m_uiSeqID;
    std::string m_strSecurityDataTransID;
    unsigned char* m_pEncryptedBuff;
    int m_iEncryptedLen;
    char* m_pEncodedBuff;
    int m_iEncodedLen;
    VESK::CRSA_Public_Key* m_pRSAPubKey;
    VESK::CAES* m_pAES;
    bool m_bPubKey;
    unsigned char m_szExchangeKey[EXCHANGE_KEY_LENGTH];
    unsigned char m_szRnc[keyx::EXCHANGE_RANDOM_LENGTH + 1];
    unsigned char m_szRns[keyx::EXCHANGE_RANDOM_LENGTH + 1];
    std::string m_strReqTransID;
    std::string m_strVersion;
    bool m_bHasRns;
    int m_iServerVersion;
    ISecurityChannel* m_pChannel;
};

}  // namespace BP
