// Client side of the key exchange.
#include "SecurityClient.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "AES.h"
#include "Base64.h"
#include "FieldCipher.h"
#include "KepBaseUtil.h"
#include "RSAKey.h"
#include "SecurityBuffer.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "boundsafe.h"

namespace BP {

using namespace keyx;

namespace {

// Copy of an optional element text; false when the path is absent.
bool ReadElem(VESK::CXml& oXml, const char* pszPath, std::string& strOut) {
    const char* pszValue = oXml.GetElemValueEx(pszPath);
    if (pszValue == nullptr) {
        strOut.clear();
        return false;
    }
    strOut.assign(pszValue);
    return true;
}

const char* OrEmpty(const char* pszText) { return pszText != nullptr ? pszText : ""; }

}  // namespace

CSecurityClient::CSecurityClient()
    : m_bInit(false),
      m_uiSeqID(0),
      m_pEncryptedBuff(nullptr),
      m_iEncryptedLen(0),
      m_pEncodedBuff(nullptr),
      m_iEncodedLen(0),
      m_pRSAPubKey(nullptr),
      m_pAES(nullptr),
      m_bPubKey(false),
      m_bHasRns(false),
      m_iServerVersion(0),
      m_pChannel(nullptr) {
    memset_s(m_szExchangeKey, sizeof(m_szExchangeKey), 0, sizeof(m_szExchangeKey));
    memset_s(m_szRnc, sizeof(m_szRnc), 0, sizeof(m_szRnc));
    memset_s(m_szRns, sizeof(m_szRns), 0, sizeof(m_szRns));
}

CSecurityClient::~CSecurityClient() {
    DropPublicKey();
    delete m_pAES;
    m_pAES = nullptr;
    memset_s(m_szExchangeKey, sizeof(m_szExchangeKey), 0, sizeof(m_szExchangeKey));
    memset_s(m_szRnc, sizeof(m_szRnc), 0, sizeof(m_szRnc));
    memset_s(m_szRns, sizeof(m_szRns), 0, sizeof(m_szRns));
}

void CSecurityClient::SetChannel(ISecurityChannel* pChannel) { m_pChannel = pChannel; }

ISecurityChannel* CSecurityClient::Channel() const {
    return m_pChannel != nullptr ? m_pChannel : GetDispatcherSecurityChannel();
}

bool CSecurityClient::Init() {
    if (m_bInit) {
        return true;
    }
    m_pAES = new (std::nothrow) VESK::CAES();
    if (m_pAES == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Init", "%s", "Security_Client Init fail: NULL == m_pAES");
        return false;
    }
    m_bInit = true;
    return true;
}

void CSecurityClient::DropPublicKey() {
    delete[] m_pEncryptedBuff;
    m_pEncryptedBuff = nullptr;
    delete[] m_pEncodedBuff;
    m_pEncodedBuff = nullptr;
    delete m_pRSAPubKey;
    m_pRSAPubKey = nullptr;
    m_iEncryptedLen = 0;
    m_iEncodedLen = 0;
}

int CSecurityClient::RequestExchangeKey(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID,
                                        const char* pszCameraCode, const char* pszDomainCode, const char* pszDestModule,
                                        const char* pszDeviceCode, const char* pszNVRCode, DOMAIN_TYPE enDomainType) {
    static const char* const kTitle = "RequestExchangeKey";
    if (pszNetLinkID == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "NULL == pszNetLinkID");
        return 1;
    }
    if (!Init()) {
        return 1;
    }
    if (RequestPublicKey(uiServiceID, iNetElemType, pszNetLinkID, pszCameraCode, pszDomainCode, pszDestModule,
                         pszDeviceCode, pszNVRCode, enDomainType) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "RequestPublicKey fail");
        return 1;
    }

    VESK::CXml oXml;
    if (BuildRequestExchangeKeyXml(oXml, pszCameraCode, pszDomainCode, pszDestModule, pszDeviceCode, pszNVRCode,
                                   enDomainType) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "BuildRequestExchangeKeyXml fail");
        return 1;
    }
    unsigned int uiStreamLen = 0;
    const char* pszXml = oXml.GetXMLStream(uiStreamLen);
    const size_t uiXmlLen = pszXml != nullptr ? std::strlen(pszXml) : 0;
    if (uiXmlLen == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "GetXMLStream fail");
        return 1;
    }

    const SecurityMsgHeader tHeader = MakeRequestHeader(ZORV_KEY_EXCHANGE_REQ, m_uiSeqID++, m_strReqTransID);
    ACE_Message_Block* pBlock = MakeSecurityMessage(tHeader, pszXml, static_cast<uint32_t>(uiXmlLen));
    if (pBlock == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "NULL == pReqExchKeyBlock");
        return 1;
    }
    CCmd* pResp = Channel()->SendRequest(uiServiceID, iNetElemType, pszNetLinkID, m_strReqTransID,
                                         ZORV_KEY_EXCHANGE_REQ, pBlock, EXCHANGE_SYNC_TIMEOUT);
    ReleaseSecurityBlock(pBlock);
    if (pResp == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "NULL == pRespExchKeyCmd");
        return 1;
    }
    const int iRet = HandleExchangeKeyResponse(pResp);
    delete pResp;
    return iRet;
}

int CSecurityClient::RequestPublicKey(unsigned int uiServiceID, int iNetElemType, const char* pszNetLinkID,
                                      const char* pszCameraCode, const char* pszDomainCode, const char* pszDestModule,
                                      const char* pszDeviceCode, const char* pszNVRCode, DOMAIN_TYPE enDomainType) {
    static const char* const kTitle = "Security_Client RequestPublicKey fail";
    if (!m_bInit) {
        return 1;
    }
    if (m_bPubKey) {
        return 0;
    }
    if (pszNetLinkID == nullptr) {
        return 1;
    }
    VESK::CXml oXml;
    if (BuildDestInfoXml(oXml, pszCameraCode, pszDomainCode, pszDestModule, pszDeviceCode, pszNVRCode, enDomainType) !=
        0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "BuildDestInfoXml fail");
        return 1;
    }
    unsigned int uiStreamLen = 0;
    const char* pszXml = oXml.GetXMLStream(uiStreamLen);
    const size_t uiXmlLen = pszXml != nullptr ? std::strlen(pszXml) : 0;
    if (uiXmlLen == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "GetXMLStream fail");
        return 1;
    }
    m_strReqTransID = CMKTransID::Instance().GenerateTransID();
    if (m_strReqTransID.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "GenerateTransID fail");
        return 1;
    }

    const SecurityMsgHeader tHeader = MakeRequestHeader(ZORV_GET_PUBKEY_REQ, m_uiSeqID++, m_strReqTransID);
    ACE_Message_Block* pBlock = MakeSecurityMessage(tHeader, pszXml, static_cast<uint32_t>(uiXmlLen));
    if (pBlock == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "pReqPubKeyBlock is null");
        return 1;
    }
    CCmd* pResp = Channel()->SendRequest(uiServiceID, iNetElemType, pszNetLinkID, m_strReqTransID, ZORV_GET_PUBKEY_REQ,
                                         pBlock, EXCHANGE_SYNC_TIMEOUT);
    ReleaseSecurityBlock(pBlock);
    if (pResp == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "pRespPubKeyCmd is null");
        return 1;
    }
    const int iRet = HandlePublicKeyResponse(pResp);
    m_bPubKey = (iRet == 0);
    delete pResp;
    return iRet;
}

int CSecurityClient::BuildDestInfoXml(VESK::CXml& oXml, const char* pszCameraCode, const char* pszDomainCode,
                                      const char* pszDestModule, const char* pszDeviceCode, const char* pszNVRCode,
                                      DOMAIN_TYPE enDomainType) {
    static const char* const kTitle = "BuildDestInfoXml";
    if (!oXml.AddDeclaration("1.0", "UTF-8", "")) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "AddDeclaration fail");
        return 1;
    }
    struct Item {
        const char* pszPath;
        const char* pszValue;
        const char* pszFail;
    };
    char szRnsVersion[16] = {0};
    std::snprintf(szRnsVersion, sizeof(szRnsVersion), "%d", EXCHANGE_NEWEST_VERSION);
    const Item aItems[] = {
        {XML_CAMERA_CODE, OrEmpty(pszCameraCode), "MkAndSetElemValueEx(CameraCode) fail"},
        {XML_DOMAIN_CODE, OrEmpty(pszDomainCode), "MkAndSetElemValueEx(DomainCode) fail"},
        {XML_DEST_MODULE, OrEmpty(pszDestModule), "MkAndSetElemValueEx(DestModule) fail"},
        {XML_DEVICE_CODE, OrEmpty(pszDeviceCode), "MkAndSetElemValueEx(DeviceCode) fail"},
        {XML_NVR_CODE, OrEmpty(pszNVRCode), "MkAndSetElemValueEx(NVRCode) fail"},
        {XML_RNS_VERSION, szRnsVersion, "MkAndSetElemValueEx(Version) fail"},
    };
    for (const Item& tItem : aItems) {
        if (!oXml.MkAndSetElemValueEx(tItem.pszPath, tItem.pszValue)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", tItem.pszFail);
            return 1;
        }
    }
    if (enDomainType == DOMAIN_CLUSTER) {
        char szDomainType[65] = {0};
        KEP_SNPRINTF(szDomainType, sizeof(szDomainType), sizeof(szDomainType) - 1, "%d",
                     static_cast<int>(enDomainType));
        if (!oXml.MkAndSetElemValueEx(XML_DOMAIN_TYPE, szDomainType)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "MkAndSetElemValueEx(DomainType) fail");
            return 1;
        }
    }
    return 0;
}

int CSecurityClient::HandlePublicKeyResponse(CCmd* pCmd) {
    static const char* const kTitle = "HandlePublicKeyResponse fail";
    if (!m_bInit) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "!m_bInit");
        return 1;
    }
    if (m_bPubKey) {
        return 0;
    }
    const unsigned char* pMsg = nullptr;
    size_t uiLen = 0;
    if (!GetCmdMessage(pCmd, pMsg, uiLen) || uiLen <= SECURITY_MESSAGE_MIN_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "header check fail");
        return 1;
    }
    CScratchBuffer oCopy(uiLen + 1);
    if (!oCopy.Valid()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "NULL == pszRespPubKeyHeader");
        return 1;
    }
    std::memcpy(oCopy.Data(), pMsg, uiLen);
    SecurityMsgHeader tHeader;
    DecodeSecurityHeader(oCopy.Data(), uiLen, tHeader);
    if (tHeader.uiRspCode != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "KEP_SUCCEED != uiRspCode");
        return static_cast<int>(tHeader.uiRspCode);
    }
    const char* pszXml = oCopy.Text() + SECURITY_MESSAGE_MIN_LENGTH;
    VESK::CXml oXml;
    if (!oXml.Parse(pszXml)) {
        char szDetail[256] = {0};
        std::snprintf(szDetail, sizeof(szDetail),
                      "Parse  msgblocksize:%lu, char length:%lu, SECURITY_MESSAGE_MIN_LENGTH:%u",
                      static_cast<unsigned long>(uiLen), static_cast<unsigned long>(std::strlen(pszXml)),
                      SECURITY_MESSAGE_MIN_LENGTH);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", szDetail);
        KEP_LOGLINE_DEBUG("%s", pszXml);
        return 1;
    }
    return ParseRSAPublicKeyFromXML(oXml);
}

int CSecurityClient::ParseRSAPublicKeyFromXML(VESK::CXml& oXml) {
    static const char* const kTitle = "ParseRSAPublicKeyFromXML fail";
    std::string strN;
    std::string strE;
    std::string strVersion;
    std::string strRns;
    std::string strServerVersion;
    const bool bN = ReadElem(oXml, XML_PUBKEY_N, strN);
    const bool bE = ReadElem(oXml, XML_PUBKEY_E, strE);
    const bool bVersion = ReadElem(oXml, XML_VERSION, strVersion);
    const bool bRns = ReadElem(oXml, XML_RNS, strRns);
    const bool bServerVersion = ReadElem(oXml, XML_SERVER_VERSION, strServerVersion);
    if (!bN || !bE) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", " NULL == N || NULL == E ");
        return 1;
    }

    // Every public-key answer states the peer's versions afresh: nothing of a
    // previous answer carries over.
    m_iServerVersion = 0;
    m_strVersion.clear();
    m_bHasRns = false;
    memset_s(m_szRns, sizeof(m_szRns), 0, sizeof(m_szRns));

    int iServerVersion = 0;
    if (bServerVersion && ParseDigitRun(strServerVersion.c_str(), iServerVersion)) {
        m_iServerVersion = iServerVersion;
    }
    if (bVersion) {
        m_strVersion = strVersion;
    }
    if (bRns && !SetRns(strRns.c_str())) {
        return 1;
    }

    DropPublicKey();
    m_pRSAPubKey = new (std::nothrow) VESK::CRSA_Public_Key(strN.c_str(), strE.c_str());
    if (m_pRSAPubKey == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", " NULL == m_pRSAPubKey");
        return 1;
    }
    m_iEncryptedLen = m_pRSAPubKey->EncryptedBufferLength();
    m_iEncodedLen = Base64EncodedSize(m_iEncryptedLen);
    if (m_iEncryptedLen > 0 && m_iEncodedLen > 0) {
        m_pEncryptedBuff = new (std::nothrow) unsigned char[m_iEncryptedLen]();
        m_pEncodedBuff = new (std::nothrow) char[m_iEncodedLen + 1]();
    }
    if (m_iEncryptedLen > 0 && m_iEncodedLen > 0 && m_pEncryptedBuff != nullptr && m_pEncodedBuff != nullptr) {
        KEP_LOGLINE_DEBUG("Security_Client ParseRSAPublicKeyFromXML success");
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "length or buffer invalid");
    DropPublicKey();
    return 1;
}

bool CSecurityClient::SetRns(const char* pszRns) {
    if (pszRns == nullptr) {
        return true;
    }
    if (m_iServerVersion == 1) {
        size_t uiLen = std::strlen(pszRns);
        if (uiLen > static_cast<size_t>(EXCHANGE_RANDOM_LENGTH)) {
            uiLen = EXCHANGE_RANDOM_LENGTH;
        }
        std::memcpy(m_szRns, pszRns, uiLen);
        m_bHasRns = true;
        return true;
    }
    if (m_iServerVersion >= EXCHANGE_NEWEST_VERSION) {
        const size_t uiTextLen = std::strlen(pszRns);
        if (uiTextLen == 0 || uiTextLen > static_cast<size_t>(INT32_MAX) - 4) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ParseRSAPublicKeyFromXML fail", "%s", "DecodeBinary");
            return false;
        }
        CScratchBuffer oDecoded(static_cast<size_t>(Base64DecodedSize(static_cast<int>(uiTextLen))));
        if (!oDecoded.Valid()) {
            KEP_LOGLINE_DEBUG("Security_Client SetRns fail: malloc");
            return true;
        }
        // A decoded length that is not exactly the RNS size would leave the
        // two sides with different salts; the exchange is refused instead.
        int iDecodedLen = static_cast<int>(oDecoded.Size());
        if (!VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(pszRns), static_cast<int>(uiTextLen),
                                         oDecoded.Data(), iDecodedLen) ||
            iDecodedLen != EXCHANGE_RANDOM_LENGTH) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ParseRSAPublicKeyFromXML fail", "%s", "DecodeBinary");
            return false;
        }
        std::memcpy(m_szRns, oDecoded.Data(), EXCHANGE_RANDOM_LENGTH);
        m_bHasRns = true;
    }
    return true;
}

int CSecurityClient::BuildRequestExchangeKeyXml(VESK::CXml& oXml, const char* pszCameraCode, const char* pszDomainCode,
                                                const char* pszDestModule, const char* pszDeviceCode,
                                                const char* pszNVRCode, DOMAIN_TYPE enDomainType) {
    static const char* const kTitle = "BuildRequestExchangeKeyXml fail";
    if (m_pRSAPubKey == nullptr || m_pEncryptedBuff == nullptr || m_pEncodedBuff == nullptr || m_pAES == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "no public key");
        return 1;
    }
    if (GenerateRandom(m_szExchangeKey, EXCHANGE_KEY_LENGTH) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "GenerateRandom");
        return 1;
    }
    if (m_iServerVersion == 1) {
        if (GenerateRandomChars(m_szRnc, EXCHANGE_RANDOM_LENGTH) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "GenerateRandomChars");
            return 1;
        }
    } else if (m_iServerVersion >= EXCHANGE_NEWEST_VERSION) {
        if (GenerateRandom(m_szRnc, EXCHANGE_RANDOM_LENGTH) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "GenerateRandom");
            return 1;
        }
    }
    m_szRnc[EXCHANGE_RANDOM_LENGTH] = 0;

    m_strSecurityDataTransID = CMKTransID::Instance().GenerateTransID();
    if (m_strSecurityDataTransID.empty() ||
        m_strSecurityDataTransID.size() > static_cast<size_t>(EXCHANGE_ID_MAX_LENGTH)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "security data transid invalid");
        m_strSecurityDataTransID.clear();
        return 1;
    }

    unsigned char szPlain[EXCHANGE_PLAIN_MAX_LENGTH] = {0};
    std::memcpy(szPlain, m_szExchangeKey, EXCHANGE_KEY_LENGTH);
    std::memcpy(szPlain + EXCHANGE_KEY_LENGTH, m_strSecurityDataTransID.data(), m_strSecurityDataTransID.size());
    const int iPlainLen = EXCHANGE_KEY_LENGTH + static_cast<int>(m_strSecurityDataTransID.size()) + 1;
    int iCipherLen = m_iEncryptedLen;
    const bool bEncrypted =
        m_strVersion.empty()
            ? m_pRSAPubKey->Encrypt(szPlain, iPlainLen, m_pEncryptedBuff, iCipherLen)
            : m_pRSAPubKey->Encrypt(szPlain, iPlainLen, m_pEncryptedBuff, iCipherLen, EXCHANGE_RSA_OAEP_PADDING);
    memset_s(szPlain, sizeof(szPlain), 0, sizeof(szPlain));
    if (!bEncrypted || iCipherLen != m_iEncryptedLen) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "Encrypt");
        return 1;
    }

    int iEncodedLen = m_iEncodedLen;
    if (!VESK::CBase64::EncodeBinary(m_pEncryptedBuff, m_iEncryptedLen,
                                     reinterpret_cast<unsigned char*>(m_pEncodedBuff), iEncodedLen)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "EncodeBinary");
        return 1;
    }
    m_pEncodedBuff[iEncodedLen] = '\0';

    if (BuildDestInfoXml(oXml, pszCameraCode, pszDomainCode, pszDestModule, pszDeviceCode, pszNVRCode, enDomainType) !=
        0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "BuildDestInfoXml");
        return 1;
    }
    if (!oXml.MkAndSetElemValueEx(XML_EXCHANGE_KEY, m_pEncodedBuff)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "MkAndSetElemValueEx(ExchangKeyAndTransID)");
        return 1;
    }
    if (!m_strVersion.empty() && !oXml.MkAndSetElemValueEx(XML_VERSION, m_strVersion.c_str())) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "MkAndSetElemValueEx(Version)");
        return 1;
    }

    if (m_bHasRns) {
        const char* pszClientVersion = nullptr;
        if (m_iServerVersion == 1) {
            if (!oXml.MkAndSetElemValueEx(XML_RNC, reinterpret_cast<const char*>(m_szRnc))) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "MkAndSetElemValueEx(RNC)");
                return 1;
            }
            pszClientVersion = "1";
        } else {
            CScratchBuffer oRncText(static_cast<size_t>(Base64EncodedSize(EXCHANGE_RANDOM_LENGTH)));
            if (!oRncText.Valid()) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "rncTmp == NULL.");
                return 1;
            }
            int iRncTextLen = static_cast<int>(oRncText.Size());
            if (!VESK::CBase64::EncodeBinary(m_szRnc, EXCHANGE_RANDOM_LENGTH, oRncText.Data(), iRncTextLen)) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "EncodeBinary");
                return 1;
            }
            if (!oXml.MkAndSetElemValueEx(XML_RNC, oRncText.Text())) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "MkAndSetElemValueEx(RNC)");
                return 1;
            }
            pszClientVersion = "3";
        }
        if (!oXml.MkAndSetElemValueEx(XML_CLIENT_VERSION, pszClientVersion)) {
            KEP_LOGLINE_DEBUG(
                "Security_Client BuildRequestExchangeKeyXml old fail: MkAndSetElemValueEx(ClientVersion)");
            return 1;
        }

        CScratchBuffer oKey(EXCHANGE_KEY_LENGTH);
        if (!oKey.Valid()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "new outKey fail");
            return 1;
        }
        unsigned char szSalt[EXCHANGE_SALT_LENGTH] = {0};
        std::memcpy(szSalt, m_szRnc, EXCHANGE_RANDOM_LENGTH);
        std::memcpy(szSalt + EXCHANGE_RANDOM_LENGTH, m_szRns, EXCHANGE_RANDOM_LENGTH);
        if (!DeriveAgreedKey(m_szExchangeKey, szSalt, ClientIterations(m_iServerVersion), oKey.Data())) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "PKCS5_PBKDF2_HMAC");
            return 1;
        }
        std::memcpy(m_szExchangeKey, oKey.Data(), EXCHANGE_KEY_LENGTH);
    }

    if (!m_pAES->SetKey(m_szExchangeKey, EXCHANGE_KEY_LENGTH)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "SetKey fail");
        return 1;
    }
    return 0;
}

int CSecurityClient::HandleExchangeKeyResponse(CCmd* pCmd) {
    static const char* const kTitle = "HandleExchangeKeyResponse fail";
    if (!m_bInit) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "!m_bInit");
        return 1;
    }
    if (pCmd == nullptr || pCmd->GetMsgBlock() == nullptr ||
        pCmd->GetMsgBlock()->length() != SECURITY_MESSAGE_MIN_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "header check");
        return 1;
    }
    const unsigned char* pMsg = nullptr;
    size_t uiLen = 0;
    if (!GetCmdMessage(pCmd, pMsg, uiLen)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "NULL == pszRespExchKeyHeader");
        return 1;
    }
    SecurityMsgHeader tHeader;
    DecodeSecurityHeader(pMsg, uiLen, tHeader);
    int iRet = static_cast<int>(tHeader.uiRspCode);
    if (tHeader.uiRspCode == RSA_DECRYPT_FAIL) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "RSA_DECRYPT_FAIL == uiRspCode");
        DropPublicKey();
        m_strSecurityDataTransID.clear();
        m_bPubKey = false;
        iRet = 1;
    }
    KEP_LOGLINE_DEBUG("Security_Client HandleExchangeKeyResponse seccess,uiRspCode:%u", static_cast<unsigned>(iRet));
    return iRet;
}

const std::string& CSecurityClient::GetSecurityDataTransID() const { return m_strSecurityDataTransID; }

int CSecurityClient::GetSecurityDataTransID(char* pBuf, unsigned int uiSize) const {
    if (pBuf == nullptr || uiSize == 0 || m_strSecurityDataTransID.size() >= uiSize) {
        return 1;
    }
    std::memcpy(pBuf, m_strSecurityDataTransID.c_str(), m_strSecurityDataTransID.size() + 1);
    return 0;
}

bool CSecurityClient::SecurityEncrypt(const char* pPlain, int iLen, std::string& strOut) {
    if (m_pAES == nullptr || pPlain == nullptr || iLen <= 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "SecurityEncrypt", "%s", "m_pAES or input para is wrong!");
        return false;
    }
    return RandomIvEncrypt(*m_pAES, CheckIVEncodeType(), pPlain, iLen, strOut, "SecurityEncrypt");
}

bool CSecurityClient::CheckSecurityDecryptArsg(const std::string& strIn, char* pOut, int iOutLen, bool& bResult) {
    static const char* const kTitle = "CheckSecurityDecryptArsg";
    if (m_pAES == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "m_pAES is wrong!");
        bResult = false;
        return false;
    }
    return CheckRandomIvDecryptArgs(strIn, pOut, iOutLen, bResult);
}

bool CSecurityClient::SecurityDecrypt(const std::string& strIn, char* pOut, int& iOutLen) {
    bool bResult = true;
    if (!CheckSecurityDecryptArsg(strIn, pOut, iOutLen, bResult)) {
        return bResult;
    }
    return RandomIvDecrypt(*m_pAES, strIn, pOut, iOutLen, "SecurityDecrypt");
}

bool CSecurityClient::CheckIVEncodeType() const { return m_iServerVersion >= EXCHANGE_NEWEST_VERSION; }

int CSecurityClient::DupAes(VESK::CAES* pAes) const {
    if (pAes == nullptr) {
        return 1;
    }
    return pAes->SetKey(m_szExchangeKey, EXCHANGE_KEY_LENGTH) ? 0 : 1;
}

bool CSecurityClient::GetPubKey() const { return m_bPubKey; }

void CSecurityClient::SetPubKey(bool bPubKey) { m_bPubKey = bPubKey; }

bool CSecurityClient::EncryptBinary(const unsigned char* pIn, int iLen, unsigned char* pOut) const {
    return m_pAES != nullptr && m_pAES->EncryptBinary(pIn, iLen, pOut);
}

bool CSecurityClient::DecryptBinary(const unsigned char* pIn, int iLen, unsigned char* pOut) const {
    return m_pAES != nullptr && m_pAES->DecryptBinary(pIn, iLen, pOut);
}

bool CSecurityClient::EncryptString(const char* pIn, char* pOut, int iOutSize) const {
    return m_pAES != nullptr && m_pAES->EncryptString(pIn, pOut, iOutSize);
}

bool CSecurityClient::DecryptString(const char* pIn, char* pOut, int iOutSize) const {
    return m_pAES != nullptr && m_pAES->DecryptString(pIn, pOut, iOutSize);
}

bool CSecurityClient::EncryptCbcString(const char* pIn, const char* pIV, char* pOut, int iOutSize) const {
    return m_pAES != nullptr && m_pAES->EncryptCbcString(pIn, pIV, pOut, iOutSize);
}

bool CSecurityClient::DecryptCbcString(const char* pIn, const char* pIV, char* pOut, int iOutSize) const {
    return m_pAES != nullptr && m_pAES->DecryptCbcString(pIn, pIV, pOut, iOutSize);
}

bool CSecurityClient::EncryptCbcByRandomIV(const char* pIn, int iInLen, const char* pIV, int iIVLen, char* pOut,
                                           int iOutSize) const {
    return m_pAES != nullptr && m_pAES->EncryptCbcByRandomIV(pIn, iInLen, pIV, iIVLen, pOut, iOutSize);
}

bool CSecurityClient::DecryptCbcByRandomIV(const char* pIn, const char* pIV, int iIVLen, char* pOut,
                                           int iOutSize) const {
    int iOutLen = iOutSize;
    return m_pAES != nullptr && m_pAES->DecryptCbcByRandomIV(pIn, pIV, iIVLen, pOut, iOutLen);
}

bool CSecurityClient::EncodeCbcSaltString(const char* pIn, char* pOut, int iOutSize) const {
    return m_pAES != nullptr && m_pAES->EncodeCbcSaltString(pIn, pOut, iOutSize);
}

bool CSecurityClient::DncodeCbcSaltString(const char* pIn, char* pOut, int iOutSize) const {
    return m_pAES != nullptr && m_pAES->DncodeCbcSaltString(pIn, pOut, iOutSize);
}

int CSecurityClient::GetStringEncryptedBufferLen(int iLen) { return EncryptedTextBufferLen(iLen); }

int CSecurityClient::GetStringEncryptedBufferLen(const char* pszText) { return EncryptedTextBufferLen(pszText); }

int CSecurityClient::GetStringDecryptedBufferLen(int iLen) { return DecryptedTextBufferLen(iLen); }

int CSecurityClient::GetStringDecryptedBufferLen(const char* pszText) { return DecryptedTextBufferLen(pszText); }

int CSecurityClient::GetSecurityDecryptBufferLen(const std::string& strIn) { return RandomIvDecryptBufferLen(strIn); }

}  // namespace BP
