// Message layout, version rules, buffer sizes and key derivation of the key exchange.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "KeyExchange.h"
#include "SecurityClient.h"
#include "SecurityServer.h"
#include "kep_test_util.h"
#include "security_test_util.h"

using namespace BP::keyx;

namespace {

std::string Hex(const unsigned char* p, size_t n) {
    static const char* const kDigits = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s.push_back(kDigits[p[i] >> 4]);
        s.push_back(kDigits[p[i] & 15]);
    }
    return s;
}

// PBKDF2-HMAC-SHA-256 by the openssl command line, as lower-case hex.
std::string OpensslPbkdf2(const unsigned char* pPass, size_t uiPassLen, const unsigned char* pSalt, size_t uiSaltLen,
                          int iIterations) {
    std::string strOut;
    const int iStatus = kep::test::runCommand(
        {"openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt", "hexpass:" + Hex(pPass, uiPassLen),
         "-kdfopt", "hexsalt:" + Hex(pSalt, uiSaltLen), "-kdfopt", "iter:" + std::to_string(iIterations), "PBKDF2"},
        &strOut);
    if (iStatus != 0) {
        return "openssl failed: " + strOut;
    }
    std::string strHex;
    for (char c : strOut) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            strHex.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return strHex;
}

}  // namespace

TEST(KeyDerivation, MatchesOpensslCommandLine) {
    struct Case {
        const char* pszName;
        int iIterations;
        bool bCharSalt;
    };
    const Case aCases[] = {
        {"generation 3: random bytes, 10000 rounds", EXCHANGE_KDF_ITERATIONS, false},
        {"generation 1: printable characters, one round", EXCHANGE_KDF_ITERATIONS_V1, true},
        {"characters without client version: 10000 rounds", EXCHANGE_KDF_ITERATIONS, true},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszName);
        unsigned char aKey[BP::EXCHANGE_KEY_LENGTH];
        unsigned char aSalt[EXCHANGE_SALT_LENGTH];
        for (int i = 0; i < BP::EXCHANGE_KEY_LENGTH; ++i) {
            aKey[i] = static_cast<unsigned char>(i * 7 + 1);
        }
        for (int i = 0; i < EXCHANGE_SALT_LENGTH; ++i) {
            aSalt[i] = c.bCharSalt ? static_cast<unsigned char>('A' + i % 26) : static_cast<unsigned char>(255 - i * 3);
        }
        unsigned char aOut[BP::EXCHANGE_KEY_LENGTH] = {0};
        ASSERT_TRUE(DeriveAgreedKey(aKey, aSalt, c.iIterations, aOut));
        EXPECT_EQ(Hex(aOut, sizeof(aOut)), OpensslPbkdf2(aKey, sizeof(aKey), aSalt, sizeof(aSalt), c.iIterations));
    }
}

TEST(KeyDerivation, RefusesBadArguments) {
    unsigned char aKey[BP::EXCHANGE_KEY_LENGTH] = {1};
    unsigned char aSalt[EXCHANGE_SALT_LENGTH] = {2};
    unsigned char aOut[BP::EXCHANGE_KEY_LENGTH] = {0};
    EXPECT_FALSE(DeriveAgreedKey(nullptr, aSalt, 1, aOut));
    EXPECT_FALSE(DeriveAgreedKey(aKey, nullptr, 1, aOut));
    EXPECT_FALSE(DeriveAgreedKey(aKey, aSalt, 1, nullptr));
    EXPECT_FALSE(DeriveAgreedKey(aKey, aSalt, 0, aOut));
}

TEST(KeyExchangeVersions, IterationCountsPerSide) {
    // client: by server version; server: by client version (2 refused).
    EXPECT_EQ(ClientIterations(1), 1);
    EXPECT_EQ(ClientIterations(3), 10000);
    EXPECT_EQ(ClientIterations(9), 10000);
    EXPECT_EQ(ServerIterations(1), 1);
    EXPECT_EQ(ServerIterations(0), 10000);
    EXPECT_EQ(ServerIterations(-4), 10000);
    EXPECT_EQ(ServerIterations(2), -1);
    EXPECT_EQ(ServerIterations(3), 10000);
    EXPECT_EQ(ServerIterations(12), 10000);
}

TEST(KeyExchangeVersions, NumberTexts) {
    struct Case {
        const char* pszText;
        bool bUnsigned;
        int iUnsigned;
        bool bDigits;
        int iDigits;
        int iLeading;
    };
    const Case aCases[] = {
        {"0", true, 0, true, 0, 0},
        {"3", true, 3, true, 3, 3},
        {"7", true, 7, true, 7, 7},
        {"03", false, 0, true, 3, 3},
        {"x", false, 0, false, 0, 0},
        {"", false, 0, false, 0, 0},
        {"-1", false, 0, false, 0, -1},
        {" 3", false, 0, false, 0, 3},
        {"3x", false, 0, false, 0, 3},
        {"+1", false, 0, false, 0, 1},
        {"99999999999", true, INT_MAX, true, INT_MAX, INT_MAX},
        {"-99999999999", false, 0, false, 0, INT_MIN},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszText);
        int iValue = -77;
        EXPECT_EQ(ParseUnsignedDecimal(c.pszText, iValue), c.bUnsigned);
        if (c.bUnsigned) {
            EXPECT_EQ(iValue, c.iUnsigned);
        }
        iValue = -77;
        EXPECT_EQ(ParseDigitRun(c.pszText, iValue), c.bDigits);
        if (c.bDigits) {
            EXPECT_EQ(iValue, c.iDigits);
        }
        EXPECT_EQ(ParseLeadingInt(c.pszText), c.iLeading);
    }
    int iValue = 0;
    EXPECT_FALSE(ParseUnsignedDecimal(nullptr, iValue));
    EXPECT_FALSE(ParseDigitRun(nullptr, iValue));
    EXPECT_EQ(ParseLeadingInt(nullptr), 0);
}

TEST(KeyExchangeLayout, RequestMessageBytes) {
    const std::string strXml = "<?xml version=\"1.0\"?><Content/>";
    SecurityMsgHeader tHeader = MakeRequestHeader(0x0A01, 0x01020304, "ABCDEFGH00001234");
    tHeader.uiTraceID = 0;
    ACE_Message_Block* pBlock = MakeSecurityMessage(tHeader, strXml.data(), static_cast<uint32_t>(strXml.size()));
    ASSERT_NE(pBlock, nullptr);
    const std::string strMsg = keyx_test::BlockBytes(pBlock);
    ReleaseSecurityBlock(pBlock);
    EXPECT_EQ(pBlock, nullptr);

    ASSERT_EQ(strMsg.size(), 122 + strXml.size());
    const unsigned char* p = reinterpret_cast<const unsigned char*>(strMsg.data());
    const std::vector<unsigned char> aHead(p, p + 12);
    EXPECT_EQ(aHead, (std::vector<unsigned char>{0x01, 0x00, 0x0A, 0x01, 1, 2, 3, 4, 0, 0, 0, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 12)), "ABCDEFGH00001234");
    for (size_t i = 12 + 16; i < 112; ++i) {
        ASSERT_EQ(p[i], 0) << "byte " << i;  // rest of the number, response code, reserved
    }
    const uint32_t uiPacket = 122 + static_cast<uint32_t>(strXml.size());
    EXPECT_EQ(std::vector<unsigned char>(p + 112, p + 122),
              (std::vector<unsigned char>{
                  static_cast<unsigned char>(uiPacket >> 24), static_cast<unsigned char>(uiPacket >> 16),
                  static_cast<unsigned char>(uiPacket >> 8), static_cast<unsigned char>(uiPacket), 0, 1, 0, 0, 0,
                  static_cast<unsigned char>(strXml.size())}));
    EXPECT_EQ(strMsg.substr(122), strXml);
    EXPECT_EQ(keyx_test::XmlOf(strMsg), strXml);
}

TEST(KeyExchangeLayout, TransactionNumberCutTo63Characters) {
    const std::string strLong(80, 'N');
    const SecurityMsgHeader tHeader = MakeRequestHeader(0x0A00, 0, strLong);
    EXPECT_EQ(std::string(tHeader.szTransNo, 63), strLong.substr(0, 63));
    EXPECT_EQ(tHeader.szTransNo[63], '\0');
}

TEST(KeyExchangeLayout, AnswerKeepsRequestHeader) {
    SecurityMsgHeader tReq = MakeRequestHeader(0x0A00, 41, "TRANS-1");
    tReq.uiTraceID = 0xA1B2C3D4;
    tReq.szReserve[0] = 5;
    tReq.szReserve[31] = 9;
    const std::string strReqXml = "<Content><RnsVersion>3</RnsVersion></Content>";
    ACE_Message_Block* pReq = MakeSecurityMessage(tReq, strReqXml.data(), static_cast<uint32_t>(strReqXml.size()));
    const std::string strReq = keyx_test::BlockBytes(pReq);
    ReleaseSecurityBlock(pReq);

    const std::string strXml = "<Content/>";
    ACE_Message_Block* pAns = MakeSecurityAnswer(reinterpret_cast<const unsigned char*>(strReq.data()), strReq.size(),
                                                 0x9A00, 0, strXml.data(), static_cast<uint32_t>(strXml.size()));
    const std::string strAns = keyx_test::BlockBytes(pAns);
    ReleaseSecurityBlock(pAns);
    const SecurityMsgHeader tAns = keyx_test::HeaderOf(strAns);
    EXPECT_EQ(tAns.usiMsgType, 0x9A00);
    EXPECT_EQ(tAns.uiRspCode, 0u);
    EXPECT_EQ(tAns.uiPacketLength, 122u + strXml.size());
    EXPECT_EQ(tAns.uiSeqID, 41u);
    EXPECT_EQ(tAns.uiTraceID, 0xA1B2C3D4u);
    EXPECT_EQ(std::memcmp(tAns.szTransNo, tReq.szTransNo, sizeof(tReq.szTransNo)), 0);
    EXPECT_EQ(std::memcmp(tAns.szReserve, tReq.szReserve, sizeof(tReq.szReserve)), 0);
    EXPECT_EQ(strAns.size(), 122 + strXml.size());

    // Without XML: exactly 122 bytes with an empty body item.
    pAns =
        MakeSecurityAnswer(reinterpret_cast<const unsigned char*>(strReq.data()), strReq.size(), 0x9A01, 2, nullptr, 0);
    const std::string strEmpty = keyx_test::BlockBytes(pAns);
    ReleaseSecurityBlock(pAns);
    ASSERT_EQ(strEmpty.size(), 122u);
    EXPECT_EQ(keyx_test::HeaderOf(strEmpty).uiRspCode, 2u);
    EXPECT_EQ(keyx_test::HeaderOf(strEmpty).usiMsgType, 0x9A01);
    EXPECT_EQ(strEmpty.substr(116), std::string("\x00\x01\x00\x00\x00\x00", 6));

    // A request shorter than the header cannot be answered.
    EXPECT_EQ(MakeSecurityAnswer(reinterpret_cast<const unsigned char*>(strReq.data()), 115, 0x9A00, 1, nullptr, 0),
              nullptr);
}

TEST(KeyExchangeLayout, XmlTextEndsAtFirstZeroByte) {
    std::string strMsg(122, '\0');
    strMsg += std::string("<Content/>\0trailing", 19);
    EXPECT_EQ(keyx_test::XmlOf(strMsg), "<Content/>");
    EXPECT_EQ(keyx_test::XmlOf(std::string(122, 'x')), "");
}

TEST(FieldBufferLengths, Formulas) {
    struct Case {
        int n;
        int iEncrypted;
        int iDecrypted;
    };
    const Case aCases[] = {
        {0, 26, 1}, {15, 26, 13}, {16, 46, 13}, {24, 46, 19}, {31, 46, 25}, {32, 66, 25}, {44, 66, 34}, {64, 110, 49},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(BP::CSecurityClient::GetStringEncryptedBufferLen(c.n), c.iEncrypted);
        EXPECT_EQ(BP::CSecurityServer::GetStringEncryptedBufferLen(c.n), c.iEncrypted);
        EXPECT_EQ(BP::CSecurityClient::GetStringDecryptedBufferLen(c.n), c.iDecrypted);
        EXPECT_EQ(BP::CSecurityServer::GetStringDecryptedBufferLen(c.n), c.iDecrypted);
        const std::string strText(static_cast<size_t>(c.n), 'a');
        EXPECT_EQ(BP::CSecurityClient::GetStringEncryptedBufferLen(strText.c_str()), c.iEncrypted);
        EXPECT_EQ(BP::CSecurityServer::GetStringDecryptedBufferLen(strText.c_str()), c.iDecrypted);
    }
    EXPECT_EQ(BP::CSecurityClient::GetStringEncryptedBufferLen(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(BP::CSecurityServer::GetStringDecryptedBufferLen(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(BP::CSecurityClient::GetStringEncryptedBufferLen(-1), 0);
    EXPECT_EQ(BP::CSecurityClient::GetStringEncryptedBufferLen(INT_MAX), 0);  // no overflow

    // The decrypt buffer of a random-IV text counts only the part before "$".
    EXPECT_EQ(BP::CSecurityClient::GetSecurityDecryptBufferLen(std::string(24, 'A') + "$#" + std::string(24, 'B')), 19);
    EXPECT_EQ(BP::CSecurityServer::GetSecurityDecryptBufferLen(std::string(44, 'A') + "$0123456789abcdef"), 34);
    EXPECT_EQ(BP::CSecurityServer::GetSecurityDecryptBufferLen(std::string(64, 'A')), 49);
    EXPECT_EQ(BP::CSecurityServer::GetSecurityDecryptBufferLen(""), 1);
}
