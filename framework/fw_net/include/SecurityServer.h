// Server side of the key exchange: answers public-key and exchange-key
// requests, keeps each agreed AES-256 key under its security-data transaction
// id, and encrypts or decrypts field texts with it. Filed keys and server
// randoms are removed by RemoveTimeoutExchangeKey once EXCHANGE_KEY_TIMEOUT
// seconds old; the owning service decides when to call it.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "KeyExchange.h"
#include "UnCopy.h"

namespace VESK {
class CAES;
class CRSA_Key;
class CRSA_Private_Key;
class CRSA_Public_Key_Info;
class CXml;
}  // namespace VESK

namespace BP {

class CCmd;

class CSecurityServer : public VESK::CUnCopy {
public:
    // Seconds since the epoch.
    typedef int64_t (*ClockFn)();

    // Uses the process-wide RSA key pair.
    CSecurityServer();
    // Uses the given key pair (not owned; null: the process-wide one).
    explicit CSecurityServer(VESK::CRSA_Key* pRSAKey);
    virtual ~CSecurityServer();

    bool Init();

    int HandlePublicKeyRequest(CCmd* pCmd);
    int HandleExchangeKeyRequest(CCmd* pCmd, VESK::CAES* pAes = nullptr);

    // Removes every RNS and key filed EXCHANGE_KEY_TIMEOUT seconds ago or earlier.
    void RemoveTimeoutExchangeKey();

    bool SecurityEncrypt(const std::string& strTransID, const char* pPlain, int iLen, std::string& strOut);
    bool SecurityDecrypt(const std::string& strTransID, const std::string& strIn, char* pOut, int& iOutLen);

    bool CheckIVEncodeType() const;

    bool EncryptString(const std::string& strTransID, const char* pIn, char* pOut, int iOutSize);
    bool DecryptString(const std::string& strTransID, const char* pIn, char* pOut, int iOutSize);
    bool EncryptCbcString(const std::string& strTransID, const char* pIn, const char* pIV, char* pOut, int iOutSize);
    bool DecryptCbcString(const std::string& strTransID, const char* pIn, const char* pIV, char* pOut, int iOutSize);
    bool EncryptCbcByRandomIV(const std::string& strTransID, const char* pIn, int iInLen, const char* pIV, int iIVLen,
                              char* pOut, int iOutSize);
    bool DecryptCbcByRandomIV(const std::string& strTransID, const char* pIn, const char* pIV, int iIVLen, char* pOut,
                              int iOutSize);
    bool EncodeCbcSaltString(const std::string& strTransID, const char* pIn, char* pOut, int iOutSize);
    bool DncodeCbcSaltString(const std::string& strTransID, const char* pIn, char* pOut, int iOutSize);
    bool EncryptBinary(const std::string& strTransID, const unsigned char* pIn, int iLen, unsigned char* pOut);
    bool DecryptBinary(const std::string& strTransID, const unsigned char* pIn, int iLen, unsigned char* pOut);

    static int GetStringEncryptedBufferLen(int iLen);
    static int GetStringEncryptedBufferLen(const char* pszText);
    static int GetStringDecryptedBufferLen(int iLen);
    static int GetStringDecryptedBufferLen(const char* pszText);
    static int GetSecurityDecryptBufferLen(const std::string& strIn);

    // The channel that carries the answers (not owned); null restores the dispatcher.
    void SetChannel(ISecurityChannel* pChannel);
    // The clock of filing and sweeping; null restores the wall clock.
    void SetClock(ClockFn pfnClock);

    // Table sizes, for the owner's statistics.
    size_t GetExchangeKeyCount();
    size_t GetRnsCount();
    // Server randoms dropped because the table was full.
    uint64_t GetRnsDropCount();

    // Most server randoms kept at once: a new one beyond this drops the oldest.
    static constexpr size_t RNS_TABLE_MAX = 20000;

private:
    typedef std::pair<unsigned char*, int64_t> KeyEntry;
    // RNS text, filing time, place in the filing order.
    struct RnsEntry {
        std::string strRns;
        int64_t llTime;
        std::list<std::string>::iterator itOrder;
    };

    int HandlePublicKeyRequestImplement(CCmd* pCmd);
    int HandleExchangeKeyRequestImplement(CCmd* pCmd, VESK::CAES* pAes);
    int ParseReqExchangeKeyXml(VESK::CXml& oXml, std::string& strTransID, unsigned char*& pKey);
    int SendAnswer(CCmd* pCmd, const unsigned char* pRequest, size_t uiRequestLen, uint16_t usiAnswerType,
                   uint32_t uiRspCode, const char* pszXml, uint32_t uiXmlLen, const char* pszStep);
    bool GetAES(const std::string& strTransID, VESK::CAES& oAes);
    unsigned char* GetExchangeKeyBuffer();
    void ReleaseExchangeKeyBuffer(unsigned char* pBuf);
    bool CheckSecurityDecryptArsg(const std::string& strIn, char* pOut, int iOutLen, bool& bResult);
    ISecurityChannel* Channel() const;
    int64_t Now() const;

    bool m_bInit;
    VESK::CRSA_Key* m_pRSAKey;
    VESK::CRSA_Private_Key* m_pRSAPriKey;
    VESK::CRSA_Public_Key_Info* m_pRSAPubKeyInfo;
    std::list<unsigned char*> m_lstKeyPool;
    std::mutex m_poolMutex;
    std::map<std::string, KeyEntry> m_mapExchangeKey;
    std::mutex m_keyMutex;
    // Files an RNS under a request number (under the table's mutex).
    void FileRns(const std::string& strTransNo, const std::string& strRns);
    void EraseRns(std::map<std::string, RnsEntry>::iterator it);

    std::map<std::string, RnsEntry> m_mapRns;
    std::list<std::string> m_lstRnsOrder;  // request numbers, oldest filing first
    uint64_t m_ullRnsDropped;
    std::mutex m_rnsMutex;
    std::string m_strCurExchangeTransID;
    std::atomic<int> m_iVersion;
    ISecurityChannel* m_pChannel;
    ClockFn m_pfnClock;
};

}  // namespace BP
