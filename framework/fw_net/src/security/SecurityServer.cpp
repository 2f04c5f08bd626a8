// Server side of the key exchange.
#include "SecurityServer.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <iterator>
#include <new>

#include "AES.h"
#include "Base64.h"
#include "FieldCipher.h"
#include "KepBaseUtil.h"
#include "RSAKey.h"
#include "SecurityBuffer.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "boundsafe.h"

namespace BP {

using namespace keyx;

namespace {

// Largest RSA modulus (in bytes) whose plaintext the decryption buffer takes.
const size_t RSA_PLAIN_AREA = 1024;

int64_t WallClock() { return static_cast<int64_t>(std::time(nullptr)); }

void WipeKey(unsigned char* pKey) { memset_s(pKey, EXCHANGE_KEY_LENGTH, 0, EXCHANGE_KEY_LENGTH); }

// Base64 text into at most 32 bytes at pOut (the rest left as it is).
bool DecodeRandom(const std::string& strText, unsigned char* pOut) {
    if (strText.empty() || strText.size() > static_cast<size_t>(INT32_MAX) - 4) {
        return false;
    }
    const int iTextLen = static_cast<int>(strText.size());
    CScratchBuffer oDecoded(static_cast<size_t>(Base64DecodedSize(iTextLen)));
    if (!oDecoded.Valid()) {
        return false;
    }
    int iDecodedLen = static_cast<int>(oDecoded.Size());
    if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(strText.data()), iTextLen, oDecoded.Data(),
                                     iDecodedLen)) {
        return false;
    }
    const int iCopy = iDecodedLen < EXCHANGE_RANDOM_LENGTH ? iDecodedLen : EXCHANGE_RANDOM_LENGTH;
    if (iCopy > 0) {
        std::memcpy(pOut, oDecoded.Data(), static_cast<size_t>(iCopy));
    }
    return true;
}

// The first 32 characters of a text (fewer when shorter) at pOut.
void CopyRandomChars(const std::string& strText, unsigned char* pOut) {
    const size_t uiCopy =
        strText.size() < static_cast<size_t>(EXCHANGE_RANDOM_LENGTH) ? strText.size() : EXCHANGE_RANDOM_LENGTH;
    std::memcpy(pOut, strText.data(), uiCopy);
}

}  // namespace

CSecurityServer::CSecurityServer() : CSecurityServer(nullptr) {}

CSecurityServer::CSecurityServer(VESK::CRSA_Key* pRSAKey)
    : m_bInit(false),
      m_pRSAKey(pRSAKey != nullptr ? pRSAKey : VESK::CRSA_Key::GetInstance()),
      m_pRSAPriKey(nullptr),
      m_pRSAPubKeyInfo(nullptr),
      m_ullRnsDropped(0),
      m_iVersion(0),
      m_pChannel(nullptr),
      m_pfnClock(nullptr) {}

CSecurityServer::~CSecurityServer() {
    KEP_LOGLINE_INFO("Security Server close", "%s", "close");
    delete m_pRSAPriKey;
    m_pRSAPriKey = nullptr;
    delete m_pRSAPubKeyInfo;
    m_pRSAPubKeyInfo = nullptr;
    {
        std::lock_guard<std::mutex> oKeyGuard(m_keyMutex);
        for (auto& tEntry : m_mapExchangeKey) {
            ReleaseExchangeKeyBuffer(tEntry.second.first);
        }
        m_mapExchangeKey.clear();
    }
    {
        std::lock_guard<std::mutex> oPoolGuard(m_poolMutex);
        for (unsigned char* pBuf : m_lstKeyPool) {
            WipeKey(pBuf);
            delete[] pBuf;
        }
        m_lstKeyPool.clear();
    }
    {
        std::lock_guard<std::mutex> oRnsGuard(m_rnsMutex);
        m_mapRns.clear();
        m_lstRnsOrder.clear();
    }
}

void CSecurityServer::SetChannel(ISecurityChannel* pChannel) { m_pChannel = pChannel; }

ISecurityChannel* CSecurityServer::Channel() const {
    return m_pChannel != nullptr ? m_pChannel : GetDispatcherSecurityChannel();
}

void CSecurityServer::SetClock(ClockFn pfnClock) { m_pfnClock = pfnClock; }

int64_t CSecurityServer::Now() const { return m_pfnClock != nullptr ? m_pfnClock() : WallClock(); }

size_t CSecurityServer::GetExchangeKeyCount() {
    std::lock_guard<std::mutex> oGuard(m_keyMutex);
    return m_mapExchangeKey.size();
}

size_t CSecurityServer::GetRnsCount() {
    std::lock_guard<std::mutex> oGuard(m_rnsMutex);
    return m_mapRns.size();
}

uint64_t CSecurityServer::GetRnsDropCount() {
    std::lock_guard<std::mutex> oGuard(m_rnsMutex);
    return m_ullRnsDropped;
}

void CSecurityServer::EraseRns(std::map<std::string, RnsEntry>::iterator it) {
    m_lstRnsOrder.erase(it->second.itOrder);
    m_mapRns.erase(it);
}

void CSecurityServer::FileRns(const std::string& strTransNo, const std::string& strRns) {
    auto it = m_mapRns.find(strTransNo);
    if (it != m_mapRns.end()) {
        EraseRns(it);
    } else if (m_mapRns.size() >= RNS_TABLE_MAX) {
        // Full: the oldest filing goes (its exchange, if it still comes, fails).
        EraseRns(m_mapRns.find(m_lstRnsOrder.front()));
        ++m_ullRnsDropped;
        if ((m_ullRnsDropped & (m_ullRnsDropped - 1)) == 0) {
            KEP_LOGLINE_WARN("security server RNS table full", "oldest dropped, table size=%lu, dropped so far=%llu",
                             static_cast<unsigned long>(RNS_TABLE_MAX),
                             static_cast<unsigned long long>(m_ullRnsDropped));
        }
    }
    m_lstRnsOrder.push_back(strTransNo);
    RnsEntry tEntry;
    tEntry.strRns = strRns;
    tEntry.llTime = Now();
    tEntry.itOrder = std::prev(m_lstRnsOrder.end());
    m_mapRns[strTransNo] = tEntry;
}

bool CSecurityServer::Init() {
    if (m_bInit) {
        return true;
    }
    delete m_pRSAPriKey;
    m_pRSAPriKey = m_pRSAKey != nullptr ? m_pRSAKey->DupPrivateKey() : nullptr;
    if (m_pRSAPriKey == nullptr) {
        KEP_LOGLINE_DEBUG("Security_Server Init fail: NULL == m_pRSAPriKey");
        return false;
    }
    delete m_pRSAPubKeyInfo;
    m_pRSAPubKeyInfo = m_pRSAKey->DupPublicKeyInfo();
    if (m_pRSAPubKeyInfo == nullptr || !m_pRSAPubKeyInfo->HasInit()) {
        KEP_LOGLINE_DEBUG("Security_Server Init fail: NULL == m_pRSAPubKeyInfo");
        delete m_pRSAPubKeyInfo;
        m_pRSAPubKeyInfo = nullptr;
        return false;
    }
    m_bInit = true;
    return true;
}

int CSecurityServer::HandlePublicKeyRequest(CCmd* pCmd) {
    if (pCmd == nullptr) {
        return 1;
    }
    int iRet = 1;
    if (pCmd->GetMsgBlock() == nullptr || pCmd->GetMsgBlock()->length() <= SECURITY_MESSAGE_MIN_LENGTH) {
        KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequest fail: header check");
    } else {
        iRet = HandlePublicKeyRequestImplement(pCmd);
    }
    Channel()->EndTransaction(pCmd->GetTransID());
    return iRet;
}

int CSecurityServer::HandleExchangeKeyRequest(CCmd* pCmd, VESK::CAES* pAes) {
    if (pCmd == nullptr) {
        return 1;
    }
    int iRet = 1;
    if (pCmd->GetMsgBlock() == nullptr || pCmd->GetMsgBlock()->length() <= SECURITY_MESSAGE_MIN_LENGTH) {
        KEP_LOGLINE_DEBUG("Security_Server HandleExchangeKeyRequest fail: header check");
    } else {
        iRet = HandleExchangeKeyRequestImplement(pCmd, pAes);
    }
    Channel()->EndTransaction(pCmd->GetTransID());
    return iRet;
}

int CSecurityServer::SendAnswer(CCmd* pCmd, const unsigned char* pRequest, size_t uiRequestLen, uint16_t usiAnswerType,
                                uint32_t uiRspCode, const char* pszXml, uint32_t uiXmlLen, const char* pszStep) {
    ACE_Message_Block* pBlock = MakeSecurityAnswer(pRequest, uiRequestLen, usiAnswerType, uiRspCode, pszXml, uiXmlLen);
    if (pBlock == nullptr) {
        KEP_LOGLINE_DEBUG("Security_Server %s fail: ACE_Message_Block 1", pszStep);
        return 1;
    }
    const int iRet = Channel()->SendAnswer(pCmd->GetServiceID(), pCmd->GetNetElemType(), pCmd->GetNetLinkID().c_str(),
                                           pCmd->GetTransID().c_str(), usiAnswerType, pBlock);
    ReleaseSecurityBlock(pBlock);
    return iRet;
}

int CSecurityServer::HandlePublicKeyRequestImplement(CCmd* pCmd) {
    static const char* const kStep = "HandlePublicKeyRequestImplement";
    const unsigned char* pMsg = nullptr;
    size_t uiLen = 0;
    if (!GetCmdMessage(pCmd, pMsg, uiLen)) {
        KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: NULL == pszReqPubKeyHeader");
        return 1;
    }
    VESK::CXml oAnswer;
    unsigned char szRns[EXCHANGE_RANDOM_LENGTH + 1] = {0};
    CScratchBuffer oRnsText(static_cast<size_t>(Base64EncodedSize(EXCHANGE_RANDOM_LENGTH)));
    if (!oRnsText.Valid()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "HandlePublicKeyRequestImplement", "%s", "rnsTmp == NULL.");
        return 1;
    }

    uint32_t uiRspCode = 1;
    const char* pszAnswerXml = nullptr;
    size_t uiAnswerLen = 0;
    CScratchBuffer oCopy(uiLen + 1);
    if (!m_bInit) {
        KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: !m_bInit");
    } else if (oCopy.Valid()) {
        std::memcpy(oCopy.Data(), pMsg, uiLen);
        SecurityMsgHeader tHeader;
        DecodeSecurityHeader(oCopy.Data(), uiLen, tHeader);
        const char* pszXml = oCopy.Text() + SECURITY_MESSAGE_MIN_LENGTH;
        VESK::CXml oRequest;
        if (tHeader.uiRspCode != 0) {
            KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyReq fail: KEP_SUCCEED != uiRspCode");
        } else if (!oRequest.Parse(pszXml)) {
            KEP_LOGLINE_DEBUG(
                "Security_Server HandlePublicKeyReq fail: Parse  msgblocksize:%lu, char length:%lu, "
                "SECURITY_MESSAGE_MIN_LENGTH:%u",
                static_cast<unsigned long>(uiLen), static_cast<unsigned long>(std::strlen(pszXml)),
                SECURITY_MESSAGE_MIN_LENGTH);
            KEP_LOGLINE_DEBUG("%s", pszXml);
        } else {
            int iRnsVersion = 0;
            if (ParseUnsignedDecimal(oRequest.GetElemValueEx(XML_RNS_VERSION), iRnsVersion)) {
                m_iVersion = iRnsVersion;
            }
            const int iVersion = m_iVersion;

            bool bOk = true;
            std::string strRns;
            if (iVersion == 1) {
                if (GenerateRandomChars(szRns, EXCHANGE_RANDOM_LENGTH) != 0) {
                    KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: GenerateRandom");
                    bOk = false;
                } else {
                    strRns.assign(reinterpret_cast<const char*>(szRns), EXCHANGE_RANDOM_LENGTH);
                }
            } else if (iVersion >= EXCHANGE_NEWEST_VERSION) {
                int iTextLen = static_cast<int>(oRnsText.Size());
                if (GenerateRandom(szRns, EXCHANGE_RANDOM_LENGTH) != 0) {
                    KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: GenerateRandom");
                    bOk = false;
                } else if (!VESK::CBase64::EncodeBinary(szRns, EXCHANGE_RANDOM_LENGTH, oRnsText.Data(), iTextLen)) {
                    KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: EncodeBinary");
                    bOk = false;
                } else {
                    strRns.assign(oRnsText.Text(), static_cast<size_t>(iTextLen));
                }
            }
            memset_s(szRns, sizeof(szRns), 0, sizeof(szRns));
            if (bOk && !strRns.empty()) {
                std::lock_guard<std::mutex> oGuard(m_rnsMutex);
                FileRns(pCmd->GetTransID(), strRns);
            }

            if (bOk && !oAnswer.AddDeclaration("1.0", "UTF-8", "")) {
                KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: AddDeclaration");
                bOk = false;
            }
            if (bOk && !oAnswer.MkAndSetElemValueEx(XML_PUBKEY_N, m_pRSAPubKeyInfo->GetPublicKeyN())) {
                KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: MkAndSetElemValueEx(N)");
                bOk = false;
            }
            if (bOk && !oAnswer.MkAndSetElemValueEx(XML_PUBKEY_E, m_pRSAPubKeyInfo->GetPublicKeyE())) {
                KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: MkAndSetElemValueEx(E)");
                bOk = false;
            }
            if (bOk && !oAnswer.MkAndSetElemValueEx(XML_VERSION, EXCHANGE_RSA_OAEP_VERSION)) {
                KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: MkAndSetElemValueEx(Version)");
                bOk = false;
            }
            if (bOk && !strRns.empty()) {
                const char* pszServerVersion = iVersion == 1 ? "1" : "3";
                if (!oAnswer.MkAndSetElemValueEx(XML_SERVER_VERSION, pszServerVersion)) {
                    KEP_LOGLINE_DEBUG(
                        "Security_Server HandlePublicKeyRequestImplement fail: MkAndSetElemValueEx(ServerVersion)");
                    bOk = false;
                } else if (!oAnswer.MkAndSetElemValueEx(XML_RNS, strRns.c_str())) {
                    KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: MkAndSetElemValueEx(RNS)");
                    bOk = false;
                }
            }
            if (bOk) {
                unsigned int uiStreamLen = 0;
                pszAnswerXml = oAnswer.GetXMLStream(uiStreamLen);
                uiAnswerLen = pszAnswerXml != nullptr ? std::strlen(pszAnswerXml) : 0;
                if (uiAnswerLen == 0) {
                    KEP_LOGLINE_DEBUG("Security_Server HandlePublicKeyRequestImplement fail: GetXMLStream");
                    pszAnswerXml = nullptr;
                } else {
                    uiRspCode = 0;
                }
            }
        }
    }

    if (uiRspCode != 0) {
        pszAnswerXml = nullptr;
        uiAnswerLen = 0;
    }
    return SendAnswer(pCmd, pMsg, uiLen, ZORV_GET_PUBKEY_RSP, uiRspCode, pszAnswerXml,
                      static_cast<uint32_t>(uiAnswerLen), kStep);
}

int CSecurityServer::HandleExchangeKeyRequestImplement(CCmd* pCmd, VESK::CAES* pAes) {
    static const char* const kStep = "HandleExchangeKeyRequestImplement";
    const unsigned char* pMsg = nullptr;
    size_t uiLen = 0;
    GetCmdMessage(pCmd, pMsg, uiLen);
    CScratchBuffer oCopy(uiLen + 1);
    if (pMsg == nullptr || !oCopy.Valid()) {
        KEP_LOGLINE_DEBUG("Security_Server HandleExchangeKeyRequestImplement fail: NULL == pszReqExchKeyHeader");
        return 1;
    }
    std::memcpy(oCopy.Data(), pMsg, uiLen);
    m_strCurExchangeTransID = pCmd->GetTransID();

    uint32_t uiRspCode = 1;
    std::string strTransID;
    unsigned char* pKey = nullptr;
    if (!m_bInit) {
        KEP_LOGLINE_DEBUG("Security_Server HandleExchangeKeyRequestImplement fail: !m_bInit");
    } else {
        const char* pszXml = oCopy.Text() + SECURITY_MESSAGE_MIN_LENGTH;
        VESK::CXml oRequest;
        if (!oRequest.Parse(pszXml)) {
            KEP_LOGLINE_DEBUG(
                "Security_Server HandleExchangeKeyRequestImplement fail: Parse  msgblocksize:%lu, char "
                "length:%lu, SECURITY_MESSAGE_MIN_LENGTH:%u",
                static_cast<unsigned long>(uiLen), static_cast<unsigned long>(std::strlen(pszXml)),
                SECURITY_MESSAGE_MIN_LENGTH);
            KEP_LOGLINE_DEBUG("%s", pszXml);
        } else {
            uiRspCode = static_cast<uint32_t>(ParseReqExchangeKeyXml(oRequest, strTransID, pKey));
            if (uiRspCode == 0 && strTransID.empty()) {
                uiRspCode = 1;
            }
            if (uiRspCode != 0 || pKey == nullptr || strTransID.empty()) {
                KEP_LOGLINE_DEBUG("Security_Server HandleExchangeKeyRequestImplement fail: ParseReqExchangeKeyXml");
            }
        }
    }

    const int iSent = SendAnswer(pCmd, oCopy.Data(), uiLen, ZORV_KEY_EXCHANGE_RSP, uiRspCode, nullptr, 0, kStep);
    if (uiRspCode == 0 && pKey != nullptr && iSent == 0) {
        std::lock_guard<std::mutex> oGuard(m_keyMutex);
        auto it = m_mapExchangeKey.find(strTransID);
        if (it != m_mapExchangeKey.end()) {
            KEP_LOGLINE_DEBUG("Security_Server HandleExchangeKeyRequestImplement: same transid");
            ReleaseExchangeKeyBuffer(it->second.first);
            it->second = KeyEntry(pKey, Now());
        } else {
            m_mapExchangeKey[strTransID] = KeyEntry(pKey, Now());
        }
        if (pAes != nullptr) {
            pAes->SetKey(pKey, EXCHANGE_KEY_LENGTH);
        }
        return 0;
    }
    KEP_LOGLINE_DEBUG("Security_Server HandleExchangeKeyRequestImplement fail");
    ReleaseExchangeKeyBuffer(pKey);
    return 1;
}

int CSecurityServer::ParseReqExchangeKeyXml(VESK::CXml& oXml, std::string& strTransID, unsigned char*& pKey) {
    strTransID.clear();
    pKey = nullptr;

    const char* pszCipherText = oXml.GetElemValueEx(XML_EXCHANGE_KEY);
    const std::string strCipherText = pszCipherText != nullptr ? pszCipherText : "";
    const char* pszVersion = oXml.GetElemValueEx(XML_VERSION);
    const bool bOaep = pszVersion != nullptr && pszVersion[0] != '\0';
    const char* pszRnc = oXml.GetElemValueEx(XML_RNC);
    const bool bHasRnc = pszRnc != nullptr;
    const std::string strRnc = bHasRnc ? pszRnc : "";
    const char* pszClientVersion = oXml.GetElemValueEx(XML_CLIENT_VERSION);
    const int iClientVersion = ParseLeadingInt(pszClientVersion);

    if (strCipherText.size() > static_cast<size_t>(INT32_MAX) - 4) {
        KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail: NULL == pExchKeyAndTransIDEncryptedBuff");
        return 1;
    }
    const int iCipherTextLen = static_cast<int>(strCipherText.size());
    CScratchBuffer oCipher(static_cast<size_t>(Base64DecodedSize(iCipherTextLen)));
    if (!oCipher.Valid()) {
        KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail: NULL == pExchKeyAndTransIDEncryptedBuff");
        return 1;
    }
    int iCipherLen = static_cast<int>(oCipher.Size());
    if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(strCipherText.data()), iCipherTextLen,
                                     oCipher.Data(), iCipherLen) ||
        iCipherLen < 0 || static_cast<size_t>(iCipherLen) > oCipher.Size()) {
        KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail: DecodeBinary");
        return 1;
    }

    const size_t uiPlainArea =
        static_cast<size_t>(iCipherLen) > RSA_PLAIN_AREA ? static_cast<size_t>(iCipherLen) : RSA_PLAIN_AREA;
    CScratchBuffer oPlain(uiPlainArea);
    if (!oPlain.Valid()) {
        KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail: NULL == pExchKeyAndTransIDDecryptedBuff");
        return 1;
    }
    int iPlainLen = 0;
    const bool bDecrypted =
        bOaep ? m_pRSAPriKey->Decrypt(oCipher.Data(), iCipherLen, oPlain.Data(), iPlainLen, EXCHANGE_RSA_OAEP_PADDING)
              : m_pRSAPriKey->Decrypt(oCipher.Data(), iCipherLen, oPlain.Data(), iPlainLen);
    oCipher.Release();
    if (!bDecrypted || iPlainLen < EXCHANGE_PLAIN_MIN_LENGTH || iPlainLen > EXCHANGE_PLAIN_MAX_LENGTH) {
        KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail: Decrypt");
        return static_cast<int>(RSA_DECRYPT_FAIL);
    }
    if (oPlain.Data()[iPlainLen - 1] != 0) {
        // Same answer as a padding failure: a different code would tell a
        // caller which ciphertexts carry valid padding.
        KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail: bad string tail");
        return static_cast<int>(RSA_DECRYPT_FAIL);
    }
    pKey = GetExchangeKeyBuffer();
    if (pKey == nullptr) {
        KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail: NULL == pExchKey");
        return 1;
    }

    if (!bHasRnc) {
        std::memcpy(pKey, oPlain.Data(), EXCHANGE_KEY_LENGTH);
    } else {
        std::string strRns;
        {
            std::lock_guard<std::mutex> oGuard(m_rnsMutex);
            auto it = m_mapRns.find(m_strCurExchangeTransID);
            if (it == m_mapRns.end()) {
                KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail:Can not find ");
                return 1;
            }
            strRns = it->second.strRns;
        }
        m_iVersion = iClientVersion;
        const int iIterations = ServerIterations(iClientVersion);
        if (iIterations < 0) {
            return 1;
        }
        unsigned char szSalt[EXCHANGE_SALT_LENGTH] = {0};
        if (iClientVersion <= 1) {
            CopyRandomChars(strRnc, szSalt);
            CopyRandomChars(strRns, szSalt + EXCHANGE_RANDOM_LENGTH);
        } else {
            if (!DecodeRandom(strRns, szSalt + EXCHANGE_RANDOM_LENGTH)) {
                KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail:DecodeBinary RNS failed ");
                return 1;
            }
            if (!DecodeRandom(strRnc, szSalt)) {
                KEP_LOGLINE_DEBUG("Security_Server ParseReqExchangeKeyXml fail:DecodeBinary RNC failed ");
                return 1;
            }
        }
        if (!DeriveAgreedKey(oPlain.Data(), szSalt, iIterations, pKey)) {
            return 1;
        }
    }
    strTransID.assign(reinterpret_cast<const char*>(oPlain.Data()) + EXCHANGE_KEY_LENGTH);
    return 0;
}

void CSecurityServer::RemoveTimeoutExchangeKey() {
    const int64_t llLimit = Now() - EXCHANGE_KEY_TIMEOUT;
    {
        std::lock_guard<std::mutex> oGuard(m_keyMutex);
        for (auto it = m_mapExchangeKey.begin(); it != m_mapExchangeKey.end();) {
            if (it->second.second <= llLimit) {
                ReleaseExchangeKeyBuffer(it->second.first);
                it = m_mapExchangeKey.erase(it);
            } else {
                ++it;
            }
        }
    }
    std::lock_guard<std::mutex> oGuard(m_rnsMutex);
    for (auto it = m_mapRns.begin(); it != m_mapRns.end();) {
        if (it->second.llTime <= llLimit) {
            auto itErase = it++;
            EraseRns(itErase);
        } else {
            ++it;
        }
    }
}

unsigned char* CSecurityServer::GetExchangeKeyBuffer() {
    std::lock_guard<std::mutex> oGuard(m_poolMutex);
    if (!m_lstKeyPool.empty()) {
        unsigned char* pBuf = m_lstKeyPool.front();
        m_lstKeyPool.pop_front();
        return pBuf;
    }
    return new (std::nothrow) unsigned char[EXCHANGE_KEY_LENGTH]();
}

void CSecurityServer::ReleaseExchangeKeyBuffer(unsigned char* pBuf) {
    if (pBuf == nullptr) {
        return;
    }
    WipeKey(pBuf);
    std::lock_guard<std::mutex> oGuard(m_poolMutex);
    m_lstKeyPool.push_back(pBuf);
}

bool CSecurityServer::GetAES(const std::string& strTransID, VESK::CAES& oAes) {
    std::lock_guard<std::mutex> oGuard(m_keyMutex);
    auto it = m_mapExchangeKey.find(strTransID);
    if (it == m_mapExchangeKey.end()) {
        KEP_LOGLINE_DEBUG("Security_Server GetAES fail: strTransID[%s]", strTransID.c_str());
        return false;
    }
    if (it->second.first == nullptr) {
        KEP_LOGLINE_DEBUG("Security_Server GetAES fail: NULL == iter->second.first");
        return false;
    }
    return oAes.SetKey(it->second.first, EXCHANGE_KEY_LENGTH);
}

bool CSecurityServer::SecurityEncrypt(const std::string& strTransID, const char* pPlain, int iLen,
                                      std::string& strOut) {
    VESK::CAES oAes;
    if (!GetAES(strTransID, oAes) || pPlain == nullptr || iLen < 1) {
        KEP_LOGLINE_ERROR(KEP_BP_PARA_INVALID, "SecurityEncrypt", "%s", "AES or input para is wrong!");
        return false;
    }
    return RandomIvEncrypt(oAes, CheckIVEncodeType(), pPlain, iLen, strOut, "SecurityEncrypt");
}

bool CSecurityServer::CheckSecurityDecryptArsg(const std::string& strIn, char* pOut, int iOutLen, bool& bResult) {
    return CheckRandomIvDecryptArgs(strIn, pOut, iOutLen, bResult);
}

bool CSecurityServer::SecurityDecrypt(const std::string& strTransID, const std::string& strIn, char* pOut,
                                      int& iOutLen) {
    bool bResult = true;
    if (!CheckSecurityDecryptArsg(strIn, pOut, iOutLen, bResult)) {
        return bResult;
    }
    VESK::CAES oAes;
    if (!GetAES(strTransID, oAes)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "SecurityDecrypt", "%s", "get AES fail!");
        return false;
    }
    return RandomIvDecrypt(oAes, strIn, pOut, iOutLen, "SecurityDecrypt");
}

bool CSecurityServer::CheckIVEncodeType() const { return m_iVersion >= EXCHANGE_NEWEST_VERSION; }

bool CSecurityServer::EncryptString(const std::string& strTransID, const char* pIn, char* pOut, int iOutSize) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.EncryptString(pIn, pOut, iOutSize);
}

bool CSecurityServer::DecryptString(const std::string& strTransID, const char* pIn, char* pOut, int iOutSize) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.DecryptString(pIn, pOut, iOutSize);
}

bool CSecurityServer::EncryptCbcString(const std::string& strTransID, const char* pIn, const char* pIV, char* pOut,
                                       int iOutSize) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.EncryptCbcString(pIn, pIV, pOut, iOutSize);
}

bool CSecurityServer::DecryptCbcString(const std::string& strTransID, const char* pIn, const char* pIV, char* pOut,
                                       int iOutSize) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.DecryptCbcString(pIn, pIV, pOut, iOutSize);
}

bool CSecurityServer::EncryptCbcByRandomIV(const std::string& strTransID, const char* pIn, int iInLen, const char* pIV,
                                           int iIVLen, char* pOut, int iOutSize) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.EncryptCbcByRandomIV(pIn, iInLen, pIV, iIVLen, pOut, iOutSize);
}

bool CSecurityServer::DecryptCbcByRandomIV(const std::string& strTransID, const char* pIn, const char* pIV, int iIVLen,
                                           char* pOut, int iOutSize) {
    VESK::CAES oAes;
    int iOutLen = iOutSize;
    return GetAES(strTransID, oAes) && oAes.DecryptCbcByRandomIV(pIn, pIV, iIVLen, pOut, iOutLen);
}

bool CSecurityServer::EncodeCbcSaltString(const std::string& strTransID, const char* pIn, char* pOut, int iOutSize) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.EncodeCbcSaltString(pIn, pOut, iOutSize);
}

bool CSecurityServer::DncodeCbcSaltString(const std::string& strTransID, const char* pIn, char* pOut, int iOutSize) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.DncodeCbcSaltString(pIn, pOut, iOutSize);
}

bool CSecurityServer::EncryptBinary(const std::string& strTransID, const unsigned char* pIn, int iLen,
                                    unsigned char* pOut) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.EncryptBinary(pIn, iLen, pOut);
}

bool CSecurityServer::DecryptBinary(const std::string& strTransID, const unsigned char* pIn, int iLen,
                                    unsigned char* pOut) {
    VESK::CAES oAes;
    return GetAES(strTransID, oAes) && oAes.DecryptBinary(pIn, iLen, pOut);
}

int CSecurityServer::GetStringEncryptedBufferLen(int iLen) { return EncryptedTextBufferLen(iLen); }

int CSecurityServer::GetStringEncryptedBufferLen(const char* pszText) { return EncryptedTextBufferLen(pszText); }

int CSecurityServer::GetStringDecryptedBufferLen(int iLen) { return DecryptedTextBufferLen(iLen); }

int CSecurityServer::GetStringDecryptedBufferLen(const char* pszText) { return DecryptedTextBufferLen(pszText); }

int CSecurityServer::GetSecurityDecryptBufferLen(const std::string& strIn) { return RandomIvDecryptBufferLen(strIn); }

}  // namespace BP
