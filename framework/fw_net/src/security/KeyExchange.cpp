// Message layout, version rules and key derivation of the key exchange.
#include "KepByteOrder.h"
#include "KeyExchange.h"

#include <arpa/inet.h>
#include <openssl/evp.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "Cmd.h"
#include "KepLogLine.h"

namespace BP {
namespace keyx {

namespace {

// Header, body item head and XML into a new block.
ACE_Message_Block* MakeBlock(const unsigned char* pHeader, const char* pszXml, uint32_t uiXmlLen) {
    if (uiXmlLen > 0 && pszXml == nullptr) {
        return nullptr;
    }
    const size_t uiTotal = SECURITY_MESSAGE_MIN_LENGTH + static_cast<size_t>(uiXmlLen);
    ACE_Message_Block* pBlock = NewMsgBlock(uiTotal);
    if (pBlock == nullptr) {
        return nullptr;
    }
    if (pBlock->wr_ptr() == nullptr || pBlock->space() < uiTotal) {
        DeleteMsgBlock(pBlock);
        return nullptr;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(pBlock->wr_ptr());
    std::memcpy(p, pHeader, SECURITY_HEADER_LENGTH);
    KEP_PutBE16(p + SECURITY_HEADER_LENGTH, SECURITY_XML_TAG);
    KEP_PutBE32(p + SECURITY_HEADER_LENGTH + 2, uiXmlLen);
    if (uiXmlLen > 0) {
        std::memcpy(p + SECURITY_MESSAGE_MIN_LENGTH, pszXml, uiXmlLen);
    }
    pBlock->wr_ptr(uiTotal);
    return pBlock;
}

}  // namespace

void EncodeSecurityHeader(const SecurityMsgHeader& tHeader, unsigned char* pOut) {
    KEP_PutBE16(pOut + HDR_OFF_VERSION, tHeader.usiProtocolVersion);
    KEP_PutBE16(pOut + HDR_OFF_MSGTYPE, tHeader.usiMsgType);
    KEP_PutBE32(pOut + HDR_OFF_SEQID, tHeader.uiSeqID);
    KEP_PutBE32(pOut + HDR_OFF_TRACEID, tHeader.uiTraceID);
    std::memcpy(pOut + HDR_OFF_TRANSNO, tHeader.szTransNo, SECURITY_TRANSNO_SIZE);
    KEP_PutBE32(pOut + HDR_OFF_RSPCODE, tHeader.uiRspCode);
    std::memcpy(pOut + HDR_OFF_RESERVE, tHeader.szReserve, SECURITY_RESERVE_SIZE);
    KEP_PutBE32(pOut + HDR_OFF_PACKETLEN, tHeader.uiPacketLength);
}

bool DecodeSecurityHeader(const unsigned char* pIn, size_t uiLen, SecurityMsgHeader& tHeader) {
    if (pIn == nullptr || uiLen < SECURITY_HEADER_LENGTH) {
        return false;
    }
    tHeader.usiProtocolVersion = KEP_GetBE16(pIn + HDR_OFF_VERSION);
    tHeader.usiMsgType = KEP_GetBE16(pIn + HDR_OFF_MSGTYPE);
    tHeader.uiSeqID = KEP_GetBE32(pIn + HDR_OFF_SEQID);
    tHeader.uiTraceID = KEP_GetBE32(pIn + HDR_OFF_TRACEID);
    std::memcpy(tHeader.szTransNo, pIn + HDR_OFF_TRANSNO, SECURITY_TRANSNO_SIZE);
    tHeader.uiRspCode = KEP_GetBE32(pIn + HDR_OFF_RSPCODE);
    std::memcpy(tHeader.szReserve, pIn + HDR_OFF_RESERVE, SECURITY_RESERVE_SIZE);
    tHeader.uiPacketLength = KEP_GetBE32(pIn + HDR_OFF_PACKETLEN);
    return true;
}

void SetHeaderTransNo(SecurityMsgHeader& tHeader, const std::string& strTransNo) {
    std::memset(tHeader.szTransNo, 0, SECURITY_TRANSNO_SIZE);
    size_t n = strTransNo.size();
    if (n > SECURITY_TRANSNO_SIZE - 1) {
        n = SECURITY_TRANSNO_SIZE - 1;
    }
    std::memcpy(tHeader.szTransNo, strTransNo.data(), n);
}

SecurityMsgHeader MakeRequestHeader(uint16_t usiMsgType, uint32_t uiSeqID, const std::string& strTransNo) {
    SecurityMsgHeader tHeader;
    tHeader.usiProtocolVersion = SECURITY_PROTOCOL_VERSION;
    tHeader.usiMsgType = usiMsgType;
    tHeader.uiSeqID = uiSeqID;
    tHeader.uiTraceID = 0;
    SetHeaderTransNo(tHeader, strTransNo);
    tHeader.uiRspCode = 0;
    return tHeader;
}

ACE_Message_Block* MakeSecurityMessage(const SecurityMsgHeader& tHeader, const char* pszXml, uint32_t uiXmlLen) {
    if (uiXmlLen > UINT32_MAX - SECURITY_MESSAGE_MIN_LENGTH) {
        return nullptr;
    }
    SecurityMsgHeader tCopy = tHeader;
    tCopy.uiPacketLength = SECURITY_MESSAGE_MIN_LENGTH + uiXmlLen;
    unsigned char szHeader[SECURITY_HEADER_LENGTH];
    EncodeSecurityHeader(tCopy, szHeader);
    return MakeBlock(szHeader, pszXml, uiXmlLen);
}

ACE_Message_Block* MakeSecurityAnswer(const unsigned char* pRequest, size_t uiRequestLen, uint16_t usiAnswerType,
                                      uint32_t uiRspCode, const char* pszXml, uint32_t uiXmlLen) {
    if (pRequest == nullptr || uiRequestLen < SECURITY_HEADER_LENGTH ||
        uiXmlLen > UINT32_MAX - SECURITY_MESSAGE_MIN_LENGTH) {
        return nullptr;
    }
    unsigned char szHeader[SECURITY_HEADER_LENGTH];
    std::memcpy(szHeader, pRequest, SECURITY_HEADER_LENGTH);
    KEP_PutBE16(szHeader + HDR_OFF_MSGTYPE, usiAnswerType);
    KEP_PutBE32(szHeader + HDR_OFF_RSPCODE, uiRspCode);
    KEP_PutBE32(szHeader + HDR_OFF_PACKETLEN, SECURITY_MESSAGE_MIN_LENGTH + uiXmlLen);
    return MakeBlock(szHeader, pszXml, uiXmlLen);
}

void ReleaseSecurityBlock(ACE_Message_Block*& pBlock) {
    if (pBlock != nullptr) {
        DeleteMsgBlock(pBlock);
    }
    pBlock = nullptr;
}

std::string ExtractSecurityXml(const unsigned char* pMsg, size_t uiLen) {
    if (pMsg == nullptr || uiLen <= SECURITY_MESSAGE_MIN_LENGTH) {
        return std::string();
    }
    const char* pBegin = reinterpret_cast<const char*>(pMsg) + SECURITY_MESSAGE_MIN_LENGTH;
    const size_t uiMax = uiLen - SECURITY_MESSAGE_MIN_LENGTH;
    const void* pZero = std::memchr(pBegin, 0, uiMax);
    const size_t uiText = pZero != nullptr ? static_cast<size_t>(static_cast<const char*>(pZero) - pBegin) : uiMax;
    return std::string(pBegin, uiText);
}

bool ParseUnsignedDecimal(const char* pszText, int& iValue) {
    if (pszText != nullptr && pszText[0] == '0' && pszText[1] != '\0') {
        return false;
    }
    return ParseDigitRun(pszText, iValue);
}

bool ParseDigitRun(const char* pszText, int& iValue) {
    if (pszText == nullptr || pszText[0] == '\0') {
        return false;
    }
    long long llValue = 0;
    for (const char* p = pszText; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        if (llValue <= INT_MAX) {
            llValue = llValue * 10 + (*p - '0');
        }
    }
    iValue = llValue > INT_MAX ? INT_MAX : static_cast<int>(llValue);
    return true;
}

int ParseLeadingInt(const char* pszText) {
    if (pszText == nullptr) {
        return 0;
    }
    errno = 0;
    char* pEnd = nullptr;
    const long lValue = std::strtol(pszText, &pEnd, 10);
    if (pEnd == pszText) {
        return 0;
    }
    if (lValue > INT_MAX) {
        return INT_MAX;
    }
    if (lValue < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(lValue);
}

bool DeriveAgreedKey(const unsigned char* pExchangeKey, const unsigned char* pSalt, int iIterations,
                     unsigned char* pOutKey) {
    if (pExchangeKey == nullptr || pSalt == nullptr || pOutKey == nullptr || iIterations < 1) {
        return false;
    }
    return PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(pExchangeKey), EXCHANGE_KEY_LENGTH, pSalt,
                             EXCHANGE_SALT_LENGTH, iIterations, EVP_sha256(), EXCHANGE_KEY_LENGTH, pOutKey) == 1;
}

int ClientIterations(int iServerVersion) {
    return iServerVersion < EXCHANGE_NEWEST_VERSION ? EXCHANGE_KDF_ITERATIONS_V1 : EXCHANGE_KDF_ITERATIONS;
}

int ServerIterations(int iClientVersion) {
    if (iClientVersion == 2) {
        return -1;
    }
    return iClientVersion == 1 ? EXCHANGE_KDF_ITERATIONS_V1 : EXCHANGE_KDF_ITERATIONS;
}

int Base64EncodedSize(int n) { return n < 0 ? 0 : (n + 2) / 3 * 4 + 1; }

int Base64DecodedSize(int n) { return n < 0 ? 0 : (n + 3) / 4 * 3 + 1; }

}  // namespace keyx
}  // namespace BP
