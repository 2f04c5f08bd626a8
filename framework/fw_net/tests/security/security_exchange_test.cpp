// The key exchange between a security client and a security server in one
// process, the server's handling of bad requests, key expiry and the field forms.
#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AES.h"
#include "BPMemStat.h"
#include "Base64.h"
#include "KepBaseUtil.h"
#include "KeyExchange.h"
#include "RSAKey.h"
#include "SecurityClient.h"
#include "SecurityServer.h"
#include "kep_test_util.h"
#include "security_test_util.h"

using namespace keyx_test;
using BP::keyx::SecurityMsgHeader;

namespace {

const char* const kLink = "SCU#link-1";

int64_t g_llNow = 1700000000;
int64_t FakeNow() { return g_llNow; }

std::string Base64(const std::string& strBytes) {
    std::vector<unsigned char> aOut(
        static_cast<size_t>(VESK::CBase64::GetEncodeBinarySize(static_cast<int>(strBytes.size()))) + 1);
    int iLen = static_cast<int>(aOut.size());
    if (strBytes.empty() || !VESK::CBase64::EncodeBinary(reinterpret_cast<const unsigned char*>(strBytes.data()),
                                                         static_cast<int>(strBytes.size()), aOut.data(), iLen)) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(aOut.data()), static_cast<size_t>(iLen));
}

std::string Unbase64(const std::string& strText) {
    std::vector<unsigned char> aOut(
        static_cast<size_t>(VESK::CBase64::GetDecodeBinarySize(static_cast<int>(strText.size()))) + 1);
    int iLen = static_cast<int>(aOut.size());
    if (strText.empty() || !VESK::CBase64::DecodeBinary(reinterpret_cast<const unsigned char*>(strText.data()),
                                                        static_cast<int>(strText.size()), aOut.data(), iLen)) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(aOut.data()), static_cast<size_t>(iLen));
}

std::string Hex(const std::string& strBytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string s;
    for (unsigned char c : strBytes) {
        s.push_back(kDigits[c >> 4]);
        s.push_back(kDigits[c & 15]);
    }
    return s;
}

std::string Unhex(const std::string& strHex) {
    std::string s;
    for (size_t i = 0; i + 1 < strHex.size(); i += 2) {
        s.push_back(static_cast<char>(std::stoi(strHex.substr(i, 2), nullptr, 16)));
    }
    return s;
}

// Independent PBKDF2-HMAC-SHA-256 (32 bytes) by the openssl command line.
std::string OpensslPbkdf2(const std::string& strPass, const std::string& strSalt, int iIterations) {
    std::string strOut;
    const int iStatus = kep::test::runCommand(
        {"openssl", "kdf", "-keylen", "32", "-kdfopt", "digest:SHA256", "-kdfopt", "hexpass:" + Hex(strPass), "-kdfopt",
         "hexsalt:" + Hex(strSalt), "-kdfopt", "iter:" + std::to_string(iIterations), "PBKDF2"},
        &strOut);
    EXPECT_EQ(iStatus, 0) << strOut;
    std::string strHex;
    for (char c : strOut) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            strHex.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return Unhex(strHex);
}

// RSA with the process key pair, as a peer would do it.
std::string RsaEncrypt(const std::string& strPlain, bool bOaep) {
    std::unique_ptr<VESK::CRSA_Public_Key> pKey(VESK::CRSA_Key::GetInstance()->DupPublicKey());
    std::vector<unsigned char> aOut(static_cast<size_t>(pKey->EncryptedBufferLength()));
    int iLen = static_cast<int>(aOut.size());
    const bool bOk = bOaep ? pKey->Encrypt(strPlain.data(), static_cast<int>(strPlain.size()), aOut.data(), iLen, 4)
                           : pKey->Encrypt(strPlain.data(), static_cast<int>(strPlain.size()), aOut.data(), iLen);
    EXPECT_TRUE(bOk);
    return std::string(reinterpret_cast<const char*>(aOut.data()), static_cast<size_t>(iLen));
}

std::string RsaDecrypt(const std::string& strCipher, bool bOaep) {
    std::unique_ptr<VESK::CRSA_Private_Key> pKey(VESK::CRSA_Key::GetInstance()->DupPrivateKey());
    std::vector<unsigned char> aOut(1024);
    int iLen = 0;
    const bool bOk = bOaep ? pKey->Decrypt(strCipher.data(), static_cast<int>(strCipher.size()), aOut.data(), iLen, 4)
                           : pKey->Decrypt(strCipher.data(), static_cast<int>(strCipher.size()), aOut.data(), iLen);
    if (!bOk || iLen < 0) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(aOut.data()), static_cast<size_t>(iLen));
}

// The first block of zeros under a key, ECB: tells keys apart without reading them.
std::string Fingerprint(VESK::CAES& oAes) {
    unsigned char aIn[16] = {0};
    unsigned char aOut[16] = {0};
    EXPECT_TRUE(oAes.EncryptBinary(aIn, 16, aOut));
    return std::string(reinterpret_cast<const char*>(aOut), 16);
}

std::string Fingerprint(const std::string& strKey) {
    VESK::CAES oAes;
    EXPECT_TRUE(oAes.SetKey(reinterpret_cast<const unsigned char*>(strKey.data()), static_cast<int>(strKey.size())));
    return Fingerprint(oAes);
}

std::string ServerFingerprint(BP::CSecurityServer& oServer, const std::string& strID) {
    unsigned char aIn[16] = {0};
    unsigned char aOut[16] = {0};
    if (!oServer.EncryptBinary(strID, aIn, 16, aOut)) {
        return "no key";
    }
    return std::string(reinterpret_cast<const char*>(aOut), 16);
}

std::string ClientFingerprint(const BP::CSecurityClient& oClient) {
    VESK::CAES oAes;
    if (oClient.DupAes(&oAes) != 0) {
        return "no key";
    }
    return Fingerprint(oAes);
}

std::string Message(uint16_t usiType, const std::string& strTransID, const std::string& strXml,
                    uint32_t uiRspCode = 0) {
    SecurityMsgHeader tHeader = BP::keyx::MakeRequestHeader(usiType, 0, strTransID);
    tHeader.uiRspCode = uiRspCode;
    ACE_Message_Block* pBlock =
        BP::keyx::MakeSecurityMessage(tHeader, strXml.data(), static_cast<uint32_t>(strXml.size()));
    const std::string strMsg = BlockBytes(pBlock);
    BP::keyx::ReleaseSecurityBlock(pBlock);
    return strMsg;
}

std::string PubKeyXml(const char* pszRnsVersion) {
    std::string strXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><CameraCode/><DomainCode/>"
        "<DestModule>SCU</DestModule><DeviceCode/><NVRCode/>";
    if (pszRnsVersion != nullptr) {
        strXml += std::string("<RnsVersion>") + pszRnsVersion + "</RnsVersion>";
    }
    return strXml + "</Content>";
}

struct ExchangeXml {
    std::string strCipher;         // raw RSA cipher text (Base64-encoded into the XML)
    const char* pszVersion = "2";  // null: no Content/Version
    const char* pszRnc = nullptr;  // text as sent
    const char* pszClientVersion = nullptr;
};

std::string ExchangeRequestXml(const ExchangeXml& tXml) {
    std::string strXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><CameraCode/><DomainCode/>"
        "<DestModule/><DeviceCode/><NVRCode/><RnsVersion>3</RnsVersion>";
    strXml += "<ExchangKeyAndTransID>" + Base64(tXml.strCipher) + "</ExchangKeyAndTransID>";
    if (tXml.pszVersion != nullptr) {
        strXml += std::string("<Version>") + tXml.pszVersion + "</Version>";
    }
    if (tXml.pszRnc != nullptr) {
        strXml += std::string("<RNC>") + tXml.pszRnc + "</RNC>";
    }
    if (tXml.pszClientVersion != nullptr) {
        strXml += std::string("<ClientVersion>") + tXml.pszClientVersion + "</ClientVersion>";
    }
    return strXml + "</Content>";
}

std::string KeyBytes(char cFill) {
    std::string strKey(32, cFill);
    for (size_t i = 0; i < strKey.size(); ++i) {
        strKey[i] = static_cast<char>(cFill + i);
    }
    return strKey;
}

class SecurityExchange : public ::testing::Test {
protected:
    SecurityExchange() : m_oChannel(&m_oServer) {}

    void SetUp() override {
        g_llNow = 1700000000;
        m_oServer.SetClock(&FakeNow);
        m_oServer.SetChannel(&m_oChannel);
        m_oClient.SetChannel(&m_oChannel);
        ASSERT_TRUE(m_oServer.Init());
    }

    int Exchange(BP::DOMAIN_TYPE enDomain = BP::DOMAIN_NONE) {
        return m_oClient.RequestExchangeKey(7, 3, kLink, "cam-1", "dom-1", "SCU", "dev-1", "nvr-1", enDomain);
    }

    // Sends one raw request to the server; returns the server's result.
    int Send(uint16_t usiType, const std::string& strTransID, const std::string& strBytes, VESK::CAES* pAes = nullptr) {
        BP::CCmd* pCmd = MakeCmd(usiType, strTransID, strBytes, kLink);
        const int iRet = usiType == ZORV_GET_PUBKEY_REQ ? m_oServer.HandlePublicKeyRequest(pCmd)
                                                        : m_oServer.HandleExchangeKeyRequest(pCmd, pAes);
        delete pCmd;
        return iRet;
    }

    const std::string& LastAnswer() const { return m_oChannel.answers.back().strBytes; }

    BP::CSecurityServer m_oServer;
    LoopbackChannel m_oChannel;
    BP::CSecurityClient m_oClient;
};

}  // namespace

// One full exchange per protocol generation the peers speak: public key,
// exchange key, the agreed key checked independently, fields both ways.
TEST(SecurityExchangeGenerations, EveryGenerationAgreesOnTheSameKey) {
    struct Case {
        const char* pszName;
        const char* pszAnnounce;       // RnsVersion seen by the server (null: none)
        bool bPkcs1;                   // server's Version element removed on the way
        const char* pszServerVersion;  // expected, null: absent
        size_t uiRnsLen;               // 0: no RNS
        int iIterations;               // 0: no derivation
        bool bBase64Iv;
    };
    const Case aCases[] = {
        {"generation 3 (newest)", "3", false, "3", 44, 10000, true},
        {"announced 7 answered as 3", "7", false, "3", 44, 10000, true},
        {"generation 1", "1", false, "1", 32, 1, false},
        {"generation 2: no salt", "2", false, nullptr, 0, 0, false},
        {"no version: no salt", nullptr, false, nullptr, 0, 0, false},
        {"generation 3 with PKCS#1 v1.5", "3", true, "3", 44, 10000, true},
        {"no version with PKCS#1 v1.5", nullptr, true, nullptr, 0, 0, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszName);
        BP::CSecurityServer oServer;
        ASSERT_TRUE(oServer.Init());
        LoopbackChannel oChannel(&oServer);
        oServer.SetChannel(&oChannel);
        oChannel.onRequest = [&c](unsigned int uiType, const std::string& strMsg) {
            if (uiType != ZORV_GET_PUBKEY_REQ) {
                return strMsg;
            }
            const std::string strXml = XmlOf(strMsg);
            return WithXml(strMsg, c.pszAnnounce == nullptr ? DropElem(strXml, "RnsVersion")
                                                            : SetElem(strXml, "RnsVersion", c.pszAnnounce));
        };
        oChannel.onAnswer = [&c](unsigned int uiType, const std::string& strMsg) {
            if (uiType != ZORV_GET_PUBKEY_RSP || !c.bPkcs1) {
                return strMsg;
            }
            return WithXml(strMsg, DropElem(XmlOf(strMsg), "Version"));
        };
        BP::CSecurityClient oClient;
        oClient.SetChannel(&oChannel);

        ASSERT_EQ(oClient.RequestExchangeKey(7, 3, kLink, "cam-1", "dom-1", "SCU", "dev-1", "nvr-1", BP::DOMAIN_NONE),
                  0);
        const std::string strID = oClient.GetSecurityDataTransID();
        ASSERT_EQ(strID.size(), 32u);

        // Two requests under one transaction number, counted 0 and 1.
        ASSERT_EQ(oChannel.requests.size(), 2u);
        EXPECT_EQ(oChannel.requests[0].uiMsgType, static_cast<unsigned>(ZORV_GET_PUBKEY_REQ));
        EXPECT_EQ(oChannel.requests[1].uiMsgType, static_cast<unsigned>(ZORV_KEY_EXCHANGE_REQ));
        EXPECT_EQ(oChannel.requests[0].strTransID, oChannel.requests[1].strTransID);
        EXPECT_EQ(HeaderOf(oChannel.requests[0].strBytes).uiSeqID, 0u);
        EXPECT_EQ(HeaderOf(oChannel.requests[1].strBytes).uiSeqID, 1u);
        EXPECT_EQ(std::string(HeaderOf(oChannel.requests[1].strBytes).szTransNo), oChannel.requests[0].strTransID);
        EXPECT_EQ(oChannel.endedTransactions,
                  (std::vector<std::string>{oChannel.requests[0].strTransID, oChannel.requests[0].strTransID}));

        // Public-key answer as the generation says.
        ASSERT_EQ(oChannel.answers.size(), 2u);
        const std::string strPubXml = XmlOf(oChannel.answers[0].strBytes);
        EXPECT_FALSE(ElemText(strPubXml, "N").empty());
        EXPECT_EQ(ElemText(strPubXml, "E"), "65537");
        EXPECT_EQ(ElemText(strPubXml, "Version"), "2");
        EXPECT_EQ(HasElem(strPubXml, "ServerVersion"), c.pszServerVersion != nullptr);
        if (c.pszServerVersion != nullptr) {
            EXPECT_EQ(ElemText(strPubXml, "ServerVersion"), c.pszServerVersion);
        }
        const std::string strRns = ElemText(strPubXml, "RNS");
        EXPECT_EQ(strRns.size(), c.uiRnsLen);

        // Exchange request: cipher text, echoed padding marker, client random.
        const std::string strExXml = XmlOf(oChannel.requests[1].strBytes);
        const std::string strCipherText = ElemText(strExXml, "ExchangKeyAndTransID");
        EXPECT_EQ(strCipherText.size(), 344u);
        EXPECT_EQ(HasElem(strExXml, "Version"), !c.bPkcs1);
        const std::string strRnc = ElemText(strExXml, "RNC");
        EXPECT_EQ(strRnc.size(), c.uiRnsLen);
        EXPECT_EQ(HasElem(strExXml, "ClientVersion"), c.uiRnsLen != 0);
        EXPECT_EQ(HeaderOf(oChannel.answers[1].strBytes).uiRspCode, 0u);
        EXPECT_EQ(oChannel.answers[1].strBytes.size(), 122u);

        // The agreed key, computed apart from both sides.
        const std::string strPlain = RsaDecrypt(Unbase64(strCipherText), !c.bPkcs1);
        ASSERT_EQ(strPlain.size(), 32 + strID.size() + 1);
        EXPECT_EQ(strPlain.substr(32, strID.size()), strID);
        EXPECT_EQ(strPlain.back(), '\0');
        std::string strExpected = strPlain.substr(0, 32);
        if (c.iIterations != 0) {
            const bool bChars = c.uiRnsLen == 32;
            const std::string strSalt = (bChars ? strRnc : Unbase64(strRnc)) + (bChars ? strRns : Unbase64(strRns));
            ASSERT_EQ(strSalt.size(), 64u);
            strExpected = OpensslPbkdf2(strExpected, strSalt, c.iIterations);
        }
        const std::string strFingerprint = Fingerprint(strExpected);
        EXPECT_EQ(ClientFingerprint(oClient), strFingerprint);
        EXPECT_EQ(ServerFingerprint(oServer, strID), strFingerprint);

        // Fields both ways, in the IV form of the generation.
        EXPECT_EQ(oClient.CheckIVEncodeType(), c.bBase64Iv);
        EXPECT_EQ(oServer.CheckIVEncodeType(), c.bBase64Iv);
        const std::string strSecret = "Adm1n@pass-word";
        std::string strField;
        ASSERT_TRUE(oClient.SecurityEncrypt(strSecret.c_str(), static_cast<int>(strSecret.size()), strField));
        const size_t uiDollar = strField.find('$');
        ASSERT_NE(uiDollar, std::string::npos);
        EXPECT_EQ(uiDollar, 24u);  // 16 cipher bytes
        if (c.bBase64Iv) {
            EXPECT_EQ(strField.substr(uiDollar, 2), "$#");
            EXPECT_EQ(strField.size() - uiDollar - 2, 24u);
        } else {
            EXPECT_NE(strField[uiDollar + 1], '#');
            EXPECT_EQ(strField.size() - uiDollar - 1, 16u);
        }
        char szOut[64] = {0};
        int iOutLen = sizeof(szOut);
        ASSERT_TRUE(oServer.SecurityDecrypt(strID, strField, szOut, iOutLen));
        EXPECT_EQ(iOutLen, 16);
        EXPECT_STREQ(szOut, strSecret.c_str());

        std::string strAnswer;
        ASSERT_TRUE(oServer.SecurityEncrypt(strID, "reply", 5, strAnswer));
        char szReply[64] = {0};
        int iReplyLen = sizeof(szReply);
        ASSERT_TRUE(oClient.SecurityDecrypt(strAnswer, szReply, iReplyLen));
        EXPECT_STREQ(szReply, "reply");

        // ECB and shared-IV string forms agree as well.
        char szEcb[64] = {0};
        ASSERT_TRUE(oClient.EncryptString("ecb text", szEcb, sizeof(szEcb)));
        char szEcbPlain[64] = {0};
        ASSERT_TRUE(oServer.DecryptString(strID, szEcb, szEcbPlain, sizeof(szEcbPlain)));
        EXPECT_STREQ(szEcbPlain, "ecb text");
        char szCbc[64] = {0};
        ASSERT_TRUE(oServer.EncryptCbcString(strID, "cbc text", "0123456789abcdef", szCbc, sizeof(szCbc)));
        char szCbcPlain[64] = {0};
        ASSERT_TRUE(oClient.DecryptCbcString(szCbc, "0123456789abcdef", szCbcPlain, sizeof(szCbcPlain)));
        EXPECT_STREQ(szCbcPlain, "cbc text");
    }
}

TEST_F(SecurityExchange, DestinationInformationInBothRequests) {
    ASSERT_EQ(m_oClient.RequestExchangeKey(7, 3, kLink, nullptr, "dom-1", "SCU", nullptr, nullptr, BP::DOMAIN_CLUSTER),
              0);
    ASSERT_EQ(m_oChannel.requests.size(), 2u);
    for (const SentMessage& tReq : m_oChannel.requests) {
        std::string strXml = XmlOf(tReq.strBytes);
        for (const char* pszEmpty : {"CameraCode", "DeviceCode", "NVRCode"}) {
            const std::string strShort = std::string("<") + pszEmpty + "/>";
            const size_t uiPos = strXml.find(strShort);
            if (uiPos != std::string::npos) {
                strXml.replace(uiPos, strShort.size(), std::string("<") + pszEmpty + "></" + pszEmpty + ">");
            }
        }
        EXPECT_EQ(strXml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"), 0u) << strXml;
        EXPECT_NE(strXml.find("<Content><CameraCode></CameraCode><DomainCode>dom-1</DomainCode>"
                              "<DestModule>SCU</DestModule><DeviceCode></DeviceCode><NVRCode></NVRCode>"
                              "<RnsVersion>3</RnsVersion><DomainType>2</DomainType>"),
                  std::string::npos)
            << strXml;
        EXPECT_EQ(tReq.strLinkID, kLink);
        const SecurityMsgHeader tHeader = HeaderOf(tReq.strBytes);
        EXPECT_EQ(tHeader.usiProtocolVersion, 0x0100);
        EXPECT_EQ(tHeader.uiTraceID, 0u);
        EXPECT_EQ(tHeader.uiRspCode, 0u);
        EXPECT_EQ(tHeader.uiPacketLength, tReq.strBytes.size());
    }
    // Without the cluster domain type there is no DomainType element.
    BP::CSecurityClient oOther;
    oOther.SetChannel(&m_oChannel);
    ASSERT_EQ(oOther.RequestExchangeKey(7, 3, kLink, "c", "d", "SCU", "e", "f", BP::DOMAIN_SINGLE), 0);
    EXPECT_FALSE(HasElem(XmlOf(m_oChannel.requests[2].strBytes), "DomainType"));
}

TEST_F(SecurityExchange, SecondExchangeReusesThePublicKeyAndItsTransaction) {
    ASSERT_EQ(Exchange(), 0);
    const std::string strFirstID = m_oClient.GetSecurityDataTransID();
    const std::string strFirstKey = ClientFingerprint(m_oClient);
    ASSERT_EQ(Exchange(), 0);
    ASSERT_EQ(m_oChannel.requests.size(), 3u);
    EXPECT_EQ(m_oChannel.requests[2].uiMsgType, static_cast<unsigned>(ZORV_KEY_EXCHANGE_REQ));
    EXPECT_EQ(m_oChannel.requests[2].strTransID, m_oChannel.requests[0].strTransID);
    EXPECT_EQ(HeaderOf(m_oChannel.requests[2].strBytes).uiSeqID, 2u);
    EXPECT_NE(m_oClient.GetSecurityDataTransID(), strFirstID);
    EXPECT_NE(ClientFingerprint(m_oClient), strFirstKey);
    // Both keys stay filed on the server, each under its own id.
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 2u);
    EXPECT_EQ(ServerFingerprint(m_oServer, strFirstID), strFirstKey);
    EXPECT_EQ(ServerFingerprint(m_oServer, m_oClient.GetSecurityDataTransID()), ClientFingerprint(m_oClient));
}

TEST_F(SecurityExchange, DecryptFailureMakesTheClientFetchANewPublicKey) {
    m_oChannel.onRequest = [](unsigned int uiType, const std::string& strMsg) {
        if (uiType != ZORV_KEY_EXCHANGE_REQ) {
            return strMsg;
        }
        return WithXml(strMsg, SetElem(XmlOf(strMsg), "ExchangKeyAndTransID", Base64(std::string(256, '\x5a'))));
    };
    EXPECT_EQ(Exchange(), 1);
    EXPECT_EQ(HeaderOf(LastAnswer()).uiRspCode, BP::RSA_DECRYPT_FAIL);
    EXPECT_FALSE(m_oClient.GetPubKey());
    EXPECT_TRUE(m_oClient.GetSecurityDataTransID().empty());
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 0u);

    m_oChannel.onRequest = nullptr;
    ASSERT_EQ(Exchange(), 0);
    ASSERT_EQ(m_oChannel.requests.size(), 4u);
    EXPECT_EQ(m_oChannel.requests[2].uiMsgType, static_cast<unsigned>(ZORV_GET_PUBKEY_REQ));
    EXPECT_NE(m_oChannel.requests[2].strTransID, m_oChannel.requests[0].strTransID);
    EXPECT_TRUE(m_oClient.GetPubKey());
}

TEST_F(SecurityExchange, ClientRefusesBadAnswers) {
    struct Case {
        const char* pszName;
        unsigned int uiType;  // answer to change
        std::function<std::string(const std::string&)> fnChange;
        int iExpected;
        bool bPubKeyHeld;
    };
    const std::vector<Case> aCases = {
        {"no public-key answer", ZORV_GET_PUBKEY_RSP, [](const std::string&) { return std::string(); }, 1, false},
        {"public-key answer of 122 bytes with code 0", ZORV_GET_PUBKEY_RSP,
         [](const std::string& s) { return WithXml(s, ""); }, 1, false},
        {"public-key answer with a code and XML", ZORV_GET_PUBKEY_RSP,
         [](const std::string& s) {
             std::string t = s;
             t[79] = 5;
             return t;
         },
         1, false},
        {"public-key answer without modulus", ZORV_GET_PUBKEY_RSP,
         [](const std::string& s) { return WithXml(s, DropElem(XmlOf(s), "N")); }, 1, false},
        {"public-key answer that is not XML", ZORV_GET_PUBKEY_RSP,
         [](const std::string& s) { return WithXml(s, "<Content><N>1</Content"); }, 1, false},
        {"generation-3 RNS of 16 bytes", ZORV_GET_PUBKEY_RSP,
         [](const std::string& s) { return WithXml(s, SetElem(XmlOf(s), "RNS", Base64(std::string(16, 'r')))); }, 1,
         false},
        {"generation-3 RNS that is not Base64", ZORV_GET_PUBKEY_RSP,
         [](const std::string& s) { return WithXml(s, SetElem(XmlOf(s), "RNS", "%%%%")); }, 1, false},
        {"public key that is not a number", ZORV_GET_PUBKEY_RSP,
         [](const std::string& s) { return WithXml(s, SetElem(XmlOf(s), "N", "twelve")); }, 1, false},
        {"no exchange answer", ZORV_KEY_EXCHANGE_RSP, [](const std::string&) { return std::string(); }, 1, true},
        {"exchange answer with a body", ZORV_KEY_EXCHANGE_RSP,
         [](const std::string& s) { return WithXml(s, "<Content/>"); }, 1, true},
        {"exchange answer with the busy code", ZORV_KEY_EXCHANGE_RSP,
         [](const std::string& s) {
             std::string t = s;
             const uint32_t uiCode = 979199003u;
             t[76] = static_cast<char>(uiCode >> 24);
             t[77] = static_cast<char>(uiCode >> 16);
             t[78] = static_cast<char>(uiCode >> 8);
             t[79] = static_cast<char>(uiCode);
             return t;
         },
         979199003, true},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszName);
        BP::CSecurityClient oClient;
        oClient.SetChannel(&m_oChannel);
        m_oChannel.onAnswer = [&c](unsigned int uiType, const std::string& strMsg) {
            return uiType == c.uiType ? c.fnChange(strMsg) : strMsg;
        };
        EXPECT_EQ(oClient.RequestExchangeKey(7, 3, kLink, "", "", "SCU", "", "", BP::DOMAIN_NONE), c.iExpected);
        EXPECT_EQ(oClient.GetPubKey(), c.bPubKeyHeld);
        const size_t uiSent = m_oChannel.requests.size();
        // The failed object still works once the peer answers properly.
        m_oChannel.onAnswer = nullptr;
        EXPECT_EQ(oClient.RequestExchangeKey(7, 3, kLink, "", "", "SCU", "", "", BP::DOMAIN_NONE), 0);
        EXPECT_EQ(m_oChannel.requests.size() - uiSent, c.bPubKeyHeld ? 1u : 2u);
        EXPECT_EQ(ClientFingerprint(oClient), ServerFingerprint(m_oServer, oClient.GetSecurityDataTransID()));
    }
}

TEST_F(SecurityExchange, NullLinkSendsNothing) {
    EXPECT_EQ(m_oClient.RequestExchangeKey(7, 3, nullptr, "", "", "SCU", "", "", BP::DOMAIN_NONE), 1);
    EXPECT_TRUE(m_oChannel.requests.empty());
    EXPECT_EQ(m_oClient.RequestExchangeKey(7, 3, kLink, "", "", "SCU", "", "", BP::DOMAIN_NONE), 0);
}

TEST_F(SecurityExchange, PublicKeyRequests) {
    struct Case {
        const char* pszName;
        std::string strMsg;
        int iResult;      // server's result
        int iAnswerCode;  // -1: no answer
        const char* pszServerVersion;
        size_t uiRnsLen;
    };
    const std::vector<Case> aCases = {
        {"version 1: 32 characters", Message(0x0A00, "T-1", PubKeyXml("1")), 0, 0, "1", 32},
        {"version 7: Base64 of 32 bytes", Message(0x0A00, "T-2", PubKeyXml("7")), 0, 0, "3", 44},
        {"'x' keeps the current version", Message(0x0A00, "T-3", PubKeyXml("x")), 0, 0, "3", 44},
        {"'03' keeps the current version", Message(0x0A00, "T-4", PubKeyXml("03")), 0, 0, "3", 44},
        {"version 2: no RNS", Message(0x0A00, "T-5", PubKeyXml("2")), 0, 0, nullptr, 0},
        {"no version keeps 2", Message(0x0A00, "T-6", PubKeyXml(nullptr)), 0, 0, nullptr, 0},
        {"version 0: no RNS", Message(0x0A00, "T-7", PubKeyXml("0")), 0, 0, nullptr, 0},
        {"code in the request", Message(0x0A00, "T-8", PubKeyXml("3"), 9), 0, 1, nullptr, 0},
        {"not XML", Message(0x0A00, "T-9", "<Content><RnsVersion>3</Content"), 0, 1, nullptr, 0},
        {"header and empty item only", Message(0x0A00, "T-10", ""), 1, -1, nullptr, 0},
        {"shorter than a header", std::string(60, '\x01'), 1, -1, nullptr, 0},
    };
    size_t uiRns = 0;
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszName);
        const size_t uiAnswers = m_oChannel.answers.size();
        const std::string strTrans = "TR-" + std::string(c.pszName);
        EXPECT_EQ(Send(ZORV_GET_PUBKEY_REQ, strTrans, c.strMsg), c.iResult);
        EXPECT_EQ(m_oChannel.endedTransactions.back(), strTrans);
        if (c.iAnswerCode < 0) {
            EXPECT_EQ(m_oChannel.answers.size(), uiAnswers);
            continue;
        }
        ASSERT_EQ(m_oChannel.answers.size(), uiAnswers + 1);
        const std::string& strAnswer = LastAnswer();
        EXPECT_EQ(m_oChannel.answers.back().uiMsgType, static_cast<unsigned>(ZORV_GET_PUBKEY_RSP));
        EXPECT_EQ(m_oChannel.answers.back().strTransID, strTrans);
        EXPECT_EQ(HeaderOf(strAnswer).uiRspCode, static_cast<uint32_t>(c.iAnswerCode));
        EXPECT_EQ(HeaderOf(strAnswer).usiMsgType, 0x9A00);
        EXPECT_EQ(HeaderOf(strAnswer).uiPacketLength, strAnswer.size());
        if (c.iAnswerCode != 0) {
            EXPECT_EQ(strAnswer.size(), 122u);
            continue;
        }
        const std::string strXml = XmlOf(strAnswer);
        EXPECT_EQ(strXml.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><PublicKey><N>"), 0u) << strXml;
        EXPECT_EQ(ElemText(strXml, "Version"), "2");
        EXPECT_EQ(HasElem(strXml, "ServerVersion"), c.pszServerVersion != nullptr);
        if (c.pszServerVersion != nullptr) {
            EXPECT_EQ(ElemText(strXml, "ServerVersion"), c.pszServerVersion);
        }
        EXPECT_EQ(ElemText(strXml, "RNS").size(), c.uiRnsLen);
        uiRns += c.uiRnsLen != 0 ? 1 : 0;
        EXPECT_EQ(m_oServer.GetRnsCount(), uiRns);
    }
}

TEST(SecurityServerInit, UninitialisedServerAnswersCodeOne) {
    BP::CSecurityServer oServer;
    LoopbackChannel oChannel(&oServer);
    oServer.SetChannel(&oChannel);
    BP::CCmd* pCmd = MakeCmd(ZORV_GET_PUBKEY_REQ, "T-1", Message(0x0A00, "T-1", PubKeyXml("3")));
    EXPECT_EQ(oServer.HandlePublicKeyRequest(pCmd), 0);
    delete pCmd;
    ASSERT_EQ(oChannel.answers.size(), 1u);
    EXPECT_EQ(oChannel.answers[0].strBytes.size(), 122u);
    EXPECT_EQ(HeaderOf(oChannel.answers[0].strBytes).uiRspCode, 1u);
    EXPECT_EQ(oServer.GetRnsCount(), 0u);

    pCmd = MakeCmd(ZORV_KEY_EXCHANGE_REQ, "T-1",
                   Message(0x0A01, "T-1", ExchangeRequestXml({RsaEncrypt(KeyBytes('a') + "ID" + '\0', true)})));
    EXPECT_EQ(oServer.HandleExchangeKeyRequest(pCmd), 1);
    delete pCmd;
    ASSERT_EQ(oChannel.answers.size(), 2u);
    EXPECT_EQ(HeaderOf(oChannel.answers[1].strBytes).uiRspCode, 1u);
    EXPECT_EQ(oServer.GetExchangeKeyCount(), 0u);
    EXPECT_EQ(oChannel.endedTransactions, (std::vector<std::string>{"T-1", "T-1"}));
    EXPECT_EQ(oServer.HandlePublicKeyRequest(nullptr), 1);
    EXPECT_EQ(oServer.HandleExchangeKeyRequest(nullptr), 1);
}

TEST_F(SecurityExchange, ExchangeKeyRequests) {
    // RNS filed for version 1 (characters) and version 3 (Base64) under their numbers.
    ASSERT_EQ(Send(ZORV_GET_PUBKEY_REQ, "RNS-1", Message(0x0A00, "RNS-1", PubKeyXml("1"))), 0);
    const std::string strRns1 = ElemText(XmlOf(LastAnswer()), "RNS");
    ASSERT_EQ(Send(ZORV_GET_PUBKEY_REQ, "RNS-3", Message(0x0A00, "RNS-3", PubKeyXml("3"))), 0);
    const std::string strRns3 = ElemText(XmlOf(LastAnswer()), "RNS");
    ASSERT_EQ(strRns1.size(), 32u);
    ASSERT_EQ(strRns3.size(), 44u);

    const std::string strKey = KeyBytes('k');
    const std::string strRncChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
    const std::string strRncBytes(32, '\x07');
    const std::string strRncB64 = Base64(strRncBytes);
    const std::string strId64(64, 'i');

    struct Case {
        const char* pszName;
        std::string strTrans;
        std::string strPlain;  // RSA plaintext
        bool bOaep;
        ExchangeXml tXml;
        int iCode;                   // answer code, -1: no answer
        std::string strExpectedKey;  // "" when nothing is filed
    };
    auto xml = [](const char* pszVersion, const char* pszRnc, const char* pszClientVersion) {
        ExchangeXml t;
        t.pszVersion = pszVersion;
        t.pszRnc = pszRnc;
        t.pszClientVersion = pszClientVersion;
        return t;
    };
    const std::vector<Case> aCases = {
        {"no RNC: the key as sent", "X-1", strKey + "ID-NOSALT" + '\0', true, xml("2", nullptr, nullptr), 0, strKey},
        {"PKCS#1 v1.5 without Version", "X-1", strKey + "ID-PKCS1" + '\0', false, xml(nullptr, nullptr, nullptr), 0,
         strKey},
        {"PKCS#1 v1.5 cipher text sent as OAEP", "X-1", strKey + "ID-MIX" + '\0', false, xml("2", nullptr, nullptr), 2,
         ""},
        {"64-character id (97 bytes)", "X-1", strKey + strId64 + '\0', true, xml("2", nullptr, nullptr), 0, strKey},
        {"32 bytes: no id, no zero", "X-1", strKey, true, xml("2", nullptr, nullptr), 2, ""},
        {"33 bytes: empty id", "X-1", strKey + '\0', true, xml("2", nullptr, nullptr), 1, ""},
        {"98 bytes", "X-1", strKey + strId64 + "x" + '\0', true, xml("2", nullptr, nullptr), 2, ""},
        // A well-padded plaintext of the wrong form gets the padding failure's code, so the
        // answer does not tell which cipher texts carry valid padding.
        {"no zero at the end", "X-1", strKey + "ID-TAIL", true, xml("2", nullptr, nullptr), 2, ""},
        {"PKCS#1 v1.5, no zero at the end", "X-1", strKey + "ID-TAIL", false, xml(nullptr, nullptr, nullptr), 2, ""},
        {"PKCS#1 v1.5, bad padding", "X-1", std::string(), false, xml(nullptr, nullptr, nullptr), 2, ""},
        {"client version 1: characters, one round", "RNS-1", strKey + "ID-V1" + '\0', true,
         xml("2", strRncChars.c_str(), "1"), 0, OpensslPbkdf2(strKey, strRncChars + strRns1, 1)},
        {"no client version: characters, 10000 rounds", "RNS-1", strKey + "ID-V0" + '\0', true,
         xml("2", strRncChars.c_str(), nullptr), 0, OpensslPbkdf2(strKey, strRncChars + strRns1, 10000)},
        {"client version 3: bytes, 10000 rounds", "RNS-3", strKey + "ID-V3" + '\0', true,
         xml("2", strRncB64.c_str(), "3"), 0, OpensslPbkdf2(strKey, strRncBytes + Unbase64(strRns3), 10000)},
        {"client version 2 refused", "RNS-3", strKey + "ID-V2" + '\0', true, xml("2", strRncB64.c_str(), "2"), 1, ""},
        {"RNC without a filed RNS", "NO-RNS", strKey + "ID-NORNS" + '\0', true, xml("2", strRncB64.c_str(), "3"), 1,
         ""},
        {"RNC that is not Base64", "RNS-3", strKey + "ID-BADRNC" + '\0', true, xml("2", "!!!!", "3"), 1, ""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszName);
        ExchangeXml tXml = c.tXml;
        tXml.strCipher = c.strPlain.empty() ? std::string(256, '\x5a') : RsaEncrypt(c.strPlain, c.bOaep);
        const size_t uiAnswers = m_oChannel.answers.size();
        const size_t uiKeys = m_oServer.GetExchangeKeyCount();
        VESK::CAES oAes;
        const int iRet =
            Send(ZORV_KEY_EXCHANGE_REQ, c.strTrans, Message(0x0A01, c.strTrans, ExchangeRequestXml(tXml)), &oAes);
        EXPECT_EQ(iRet, c.iCode == 0 ? 0 : 1);
        ASSERT_EQ(m_oChannel.answers.size(), uiAnswers + 1);
        EXPECT_EQ(LastAnswer().size(), 122u);
        EXPECT_EQ(HeaderOf(LastAnswer()).usiMsgType, 0x9A01);
        EXPECT_EQ(HeaderOf(LastAnswer()).uiRspCode, static_cast<uint32_t>(c.iCode));
        EXPECT_EQ(m_oChannel.endedTransactions.back(), c.strTrans);
        if (c.strExpectedKey.empty()) {
            EXPECT_EQ(m_oServer.GetExchangeKeyCount(), uiKeys);
            continue;
        }
        const std::string strID = c.strPlain.substr(32, c.strPlain.size() - 33);
        EXPECT_EQ(m_oServer.GetExchangeKeyCount(), uiKeys + 1);
        EXPECT_EQ(ServerFingerprint(m_oServer, strID), Fingerprint(c.strExpectedKey));
        EXPECT_EQ(Fingerprint(oAes), Fingerprint(c.strExpectedKey));  // the caller's AES object got it too
    }

    // Not Base64, and a message of 122 bytes.
    ExchangeXml tBad;
    EXPECT_EQ(Send(ZORV_KEY_EXCHANGE_REQ, "X-2",
                   Message(0x0A01, "X-2",
                           "<Content><ExchangKeyAndTransID>@@@@</ExchangKeyAndTransID><Version>2</Version></Content>")),
              1);
    EXPECT_EQ(HeaderOf(LastAnswer()).uiRspCode, 1u);
    EXPECT_EQ(Send(ZORV_KEY_EXCHANGE_REQ, "X-2", Message(0x0A01, "X-2", "<Content><Version>2</Version></Content>")), 1);
    EXPECT_EQ(HeaderOf(LastAnswer()).uiRspCode, 1u);
    const size_t uiAnswers = m_oChannel.answers.size();
    EXPECT_EQ(Send(ZORV_KEY_EXCHANGE_REQ, "X-3", Message(0x0A01, "X-3", "")), 1);
    EXPECT_EQ(m_oChannel.answers.size(), uiAnswers);
    EXPECT_EQ(m_oChannel.endedTransactions.back(), "X-3");
}

TEST_F(SecurityExchange, SameIdReplacesTheKey) {
    const std::string strID = "SAME-ID";
    ExchangeXml tXml;
    tXml.strCipher = RsaEncrypt(KeyBytes('a') + strID + '\0', true);
    ASSERT_EQ(Send(ZORV_KEY_EXCHANGE_REQ, "T-1", Message(0x0A01, "T-1", ExchangeRequestXml(tXml))), 0);
    tXml.strCipher = RsaEncrypt(KeyBytes('b') + strID + '\0', true);
    ASSERT_EQ(Send(ZORV_KEY_EXCHANGE_REQ, "T-2", Message(0x0A01, "T-2", ExchangeRequestXml(tXml))), 0);
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 1u);
    EXPECT_EQ(ServerFingerprint(m_oServer, strID), Fingerprint(KeyBytes('b')));
}

TEST_F(SecurityExchange, RefusedAnswerFilesNoKey) {
    m_oChannel.iAnswerResult = 1;
    ExchangeXml tXml;
    tXml.strCipher = RsaEncrypt(KeyBytes('a') + "ID-1" + '\0', true);
    EXPECT_EQ(Send(ZORV_KEY_EXCHANGE_REQ, "T-1", Message(0x0A01, "T-1", ExchangeRequestXml(tXml))), 1);
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 0u);
    EXPECT_EQ(Send(ZORV_GET_PUBKEY_REQ, "T-2", Message(0x0A00, "T-2", PubKeyXml("3"))), 1);
}

TEST_F(SecurityExchange, KeysAndRandomsExpireAfterSixtySeconds) {
    ASSERT_EQ(Exchange(), 0);
    const std::string strOld = m_oClient.GetSecurityDataTransID();
    g_llNow += 30;
    ASSERT_EQ(Exchange(), 0);  // the same public-key transaction: its RNS is still filed
    const std::string strNew = m_oClient.GetSecurityDataTransID();
    ASSERT_EQ(m_oServer.GetExchangeKeyCount(), 2u);
    ASSERT_EQ(m_oServer.GetRnsCount(), 1u);

    std::string strField;
    ASSERT_TRUE(m_oClient.SecurityEncrypt("pw", 2, strField));
    char szOut[32];
    int iLen = sizeof(szOut);

    g_llNow += 29;  // first key 59 s old
    m_oServer.RemoveTimeoutExchangeKey();
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 2u);
    EXPECT_EQ(m_oServer.GetRnsCount(), 1u);
    EXPECT_NE(ServerFingerprint(m_oServer, strOld), "no key");

    g_llNow += 1;  // 60 s: the first key and the RNS go, the second (30 s) stays
    m_oServer.RemoveTimeoutExchangeKey();
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 1u);
    EXPECT_EQ(m_oServer.GetRnsCount(), 0u);
    EXPECT_EQ(ServerFingerprint(m_oServer, strOld), "no key");
    EXPECT_TRUE(m_oServer.SecurityDecrypt(strNew, strField, szOut, iLen));
    EXPECT_STREQ(szOut, "pw");

    // Use does not refresh a key.
    g_llNow += 30;
    m_oServer.RemoveTimeoutExchangeKey();
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 0u);
    iLen = sizeof(szOut);
    EXPECT_FALSE(m_oServer.SecurityDecrypt(strNew, strField, szOut, iLen));
    std::string strReply;
    EXPECT_FALSE(m_oServer.SecurityEncrypt(strNew, "x", 1, strReply));

    // The held public key's RNS is gone: the next exchange is refused with code 1.
    EXPECT_EQ(Exchange(), 1);
    EXPECT_EQ(HeaderOf(LastAnswer()).uiRspCode, 1u);
}

TEST_F(SecurityExchange, FieldFormEdges) {
    // Nothing works before an exchange.
    char szBuf[128] = {0};
    int iLen = sizeof(szBuf);
    std::string strOut;
    unsigned char aBlock[16] = {0};
    EXPECT_FALSE(m_oClient.SecurityEncrypt("x", 1, strOut));
    EXPECT_FALSE(m_oClient.SecurityDecrypt("abc", szBuf, iLen));
    EXPECT_FALSE(m_oClient.EncryptString("x", szBuf, sizeof(szBuf)));
    EXPECT_FALSE(m_oClient.EncryptBinary(aBlock, 16, aBlock));
    EXPECT_FALSE(m_oClient.EncodeCbcSaltString("x", szBuf, sizeof(szBuf)));
    EXPECT_EQ(m_oClient.DupAes(nullptr), 1);
    EXPECT_FALSE(m_oServer.EncryptString("unknown", "x", szBuf, sizeof(szBuf)));

    ASSERT_EQ(Exchange(), 0);
    const std::string strID = m_oClient.GetSecurityDataTransID();
    EXPECT_EQ(m_oClient.DupAes(nullptr), 1);
    EXPECT_FALSE(m_oClient.SecurityEncrypt("x", 0, strOut));
    EXPECT_FALSE(m_oClient.SecurityEncrypt(nullptr, 3, strOut));
    EXPECT_FALSE(m_oServer.SecurityEncrypt(strID, "x", 0, strOut));

    // An empty text decrypts to an empty text on both sides.
    szBuf[0] = 'z';
    iLen = 1;
    EXPECT_TRUE(m_oClient.SecurityDecrypt("", szBuf, iLen));
    EXPECT_EQ(szBuf[0], '\0');
    szBuf[0] = 'z';
    iLen = 1;
    EXPECT_TRUE(m_oServer.SecurityDecrypt(strID, "", szBuf, iLen));
    EXPECT_EQ(szBuf[0], '\0');

    const std::string strPlain(16, 'p');
    ASSERT_TRUE(m_oClient.SecurityEncrypt(strPlain.data(), 16, strOut));
    const std::string strCipherPart = strOut.substr(0, strOut.find('$'));
    EXPECT_EQ(strCipherPart.size(), 24u);
    const int iNeed = BP::CSecurityClient::GetSecurityDecryptBufferLen(strOut);

    struct Case {
        const char* pszName;
        std::string strText;
        int iCapacity;
        bool bClient;
        bool bOk;
    };
    const std::vector<Case> aCases = {
        {"exact buffer", strOut, iNeed, false, true},
        {"buffer one byte short (server)", strOut, iNeed - 1, false, false},
        {"buffer one byte short (client)", strOut, iNeed - 1, true, false},
        {"IV of 31 characters after '$'", strCipherPart + "$" + std::string(31, 'v'), 64, false, true},
        {"IV of 32 characters after '$'", strCipherPart + "$" + std::string(32, 'v'), 64, false, false},
        {"Base64 IV of 44 characters", strCipherPart + "$#" + std::string(44, 'A'), 64, true, false},
        {"empty Base64 IV", strCipherPart + "$#", 64, true, false},
        {"cipher part not Base64", "@@@@$#" + strOut.substr(strOut.find("$#") + 2), 64, true, false},
        {"cipher part not a multiple of 16", Base64("short") + "$0123456789abcdef", 64, false, false},
        {"unknown id", strOut, 64, false, false},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pszName);
        std::vector<char> aOut(static_cast<size_t>(c.iCapacity) + 1, 'z');
        int iCap = c.iCapacity;
        const std::string strUseID = std::string(c.pszName) == "unknown id" ? "unknown" : strID;
        const bool bOk = c.bClient ? m_oClient.SecurityDecrypt(c.strText, aOut.data(), iCap)
                                   : m_oServer.SecurityDecrypt(strUseID, c.strText, aOut.data(), iCap);
        EXPECT_EQ(bOk, c.bOk);
        if (c.bOk && c.strText == strOut) {
            EXPECT_EQ(std::string(aOut.data(), 16), strPlain);
            EXPECT_EQ(iCap, 16);
        }
    }

    // A text without "$" is read in the ECB string form.
    char szEcb[64] = {0};
    ASSERT_TRUE(m_oServer.EncryptString(strID, "0123456789abcdef", szEcb, sizeof(szEcb)));
    EXPECT_EQ(std::strlen(szEcb), 44u);  // 16 characters take 32 bytes
    char szPlain[64] = {0};
    iLen = sizeof(szPlain);
    ASSERT_TRUE(m_oClient.SecurityDecrypt(szEcb, szPlain, iLen));
    EXPECT_STREQ(szPlain, "0123456789abcdef");

    // Binary blocks, caller's IV and salt texts agree between the sides.
    unsigned char aIn[32];
    for (int i = 0; i < 32; ++i) {
        aIn[i] = static_cast<unsigned char>(i);
    }
    unsigned char aEnc[32] = {0};
    unsigned char aDec[32] = {0};
    ASSERT_TRUE(m_oClient.EncryptBinary(aIn, 32, aEnc));
    ASSERT_TRUE(m_oServer.DecryptBinary(strID, aEnc, 32, aDec));
    EXPECT_EQ(std::memcmp(aIn, aDec, 32), 0);
    char szRandomIv[64] = {0};
    ASSERT_TRUE(
        m_oServer.EncryptCbcByRandomIV(strID, "abc", 3, "IVIVIVIVIVIVIVIV", 16, szRandomIv, sizeof(szRandomIv)));
    char szRandomPlain[64] = {0};
    ASSERT_TRUE(
        m_oClient.DecryptCbcByRandomIV(szRandomIv, "IVIVIVIVIVIVIVIV", 16, szRandomPlain, sizeof(szRandomPlain)));
    EXPECT_STREQ(szRandomPlain, "abc");
    char szSalt[64] = {0};
    ASSERT_TRUE(m_oClient.EncodeCbcSaltString("0123456789abcdef", szSalt, sizeof(szSalt)));
    char szSaltBack[64] = {0};
    ASSERT_TRUE(m_oServer.DncodeCbcSaltString(strID, szSalt, szSaltBack, sizeof(szSaltBack)));
    EXPECT_EQ(std::string(szSaltBack, 16), "0123456789abcdef");
}

TEST_F(SecurityExchange, SecurityDataIdCopy) {
    char szBuf[64];
    EXPECT_EQ(m_oClient.GetSecurityDataTransID(szBuf, sizeof(szBuf)), 0);  // empty id fits
    ASSERT_EQ(Exchange(), 0);
    const std::string strID = m_oClient.GetSecurityDataTransID();
    std::memset(szBuf, 'z', sizeof(szBuf));
    EXPECT_EQ(m_oClient.GetSecurityDataTransID(szBuf, static_cast<unsigned>(strID.size())), 1);
    EXPECT_EQ(szBuf[0], 'z');
    EXPECT_EQ(m_oClient.GetSecurityDataTransID(szBuf, static_cast<unsigned>(strID.size() + 1)), 0);
    EXPECT_EQ(std::string(szBuf), strID);
    EXPECT_EQ(m_oClient.GetSecurityDataTransID(nullptr, 64), 1);
    EXPECT_EQ(m_oClient.GetSecurityDataTransID(szBuf, 0), 1);
}

TEST(SecurityExchangeMemory, EveryPathReleasesWhatItMade) {
    const int iBefore = BP_MemGet(BP_MEM_ID_MAX);
    {
        BP::CSecurityServer oServer;
        ASSERT_TRUE(oServer.Init());
        LoopbackChannel oChannel(&oServer);
        oServer.SetChannel(&oChannel);
        BP::CSecurityClient oClient;
        oClient.SetChannel(&oChannel);
        ASSERT_EQ(oClient.RequestExchangeKey(7, 3, kLink, "", "", "SCU", "", "", BP::DOMAIN_NONE), 0);
        // Failing paths on both sides.
        oChannel.onAnswer = [](unsigned int, const std::string& s) { return WithXml(s, "<Content/>"); };
        EXPECT_NE(oClient.RequestExchangeKey(7, 3, kLink, "", "", "SCU", "", "", BP::DOMAIN_NONE), 0);
        oClient.SetPubKey(false);
        EXPECT_NE(oClient.RequestExchangeKey(7, 3, kLink, "", "", "SCU", "", "", BP::DOMAIN_NONE), 0);
        oChannel.onAnswer = nullptr;
        oChannel.onRequest = [](unsigned int, const std::string& s) { return WithXml(s, "<Content><bad"); };
        EXPECT_NE(oClient.RequestExchangeKey(7, 3, kLink, "", "", "SCU", "", "", BP::DOMAIN_NONE), 0);
        oChannel.iAnswerResult = 1;
        EXPECT_NE(oClient.RequestExchangeKey(7, 3, kLink, "", "", "SCU", "", "", BP::DOMAIN_NONE), 0);
        std::string strOut;
        oClient.SecurityEncrypt("abc", 3, strOut);
        char szOut[64];
        int iLen = sizeof(szOut);
        oClient.SecurityDecrypt(strOut, szOut, iLen);
        oServer.RemoveTimeoutExchangeKey();
    }
    EXPECT_EQ(BP_MemGet(BP_MEM_ID_MAX), iBefore);
}

TEST_F(SecurityExchange, FieldOperationsRunBesideSweepsAndNewExchanges) {
    ExchangeXml tXml;
    tXml.strCipher = RsaEncrypt(KeyBytes('c') + "SHARED" + '\0', true);
    ASSERT_EQ(Send(ZORV_KEY_EXCHANGE_REQ, "T-0", Message(0x0A01, "T-0", ExchangeRequestXml(tXml))), 0);
    std::vector<std::string> aRequests;
    for (int i = 0; i < 20; ++i) {
        ExchangeXml tOther;
        tOther.strCipher = RsaEncrypt(KeyBytes('d') + "OTHER-" + std::to_string(i) + '\0', true);
        aRequests.push_back(Message(0x0A01, "T-" + std::to_string(i + 1), ExchangeRequestXml(tOther)));
    }

    std::atomic<int> iFailures(0);
    std::vector<std::thread> aThreads;
    for (int t = 0; t < 4; ++t) {
        aThreads.emplace_back([this, &iFailures, t] {
            for (int i = 0; i < 100; ++i) {
                const std::string strPlain = "field-" + std::to_string(t) + "-" + std::to_string(i);
                std::string strField;
                char szOut[64] = {0};
                int iLen = sizeof(szOut);
                if (!m_oServer.SecurityEncrypt("SHARED", strPlain.c_str(), static_cast<int>(strPlain.size()),
                                               strField) ||
                    !m_oServer.SecurityDecrypt("SHARED", strField, szOut, iLen) || strPlain != szOut) {
                    ++iFailures;
                }
            }
        });
    }
    aThreads.emplace_back([this] {
        for (int i = 0; i < 200; ++i) {
            m_oServer.RemoveTimeoutExchangeKey();
        }
    });
    aThreads.emplace_back([this, &aRequests, &iFailures] {
        for (size_t i = 0; i < aRequests.size(); ++i) {
            if (Send(ZORV_KEY_EXCHANGE_REQ, "T-" + std::to_string(i + 1), aRequests[i]) != 0) {
                ++iFailures;
            }
        }
    });
    for (std::thread& t : aThreads) {
        t.join();
    }
    EXPECT_EQ(iFailures.load(), 0);
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 21u);
}

TEST_F(SecurityExchange, NewPublicKeyAnswerReplacesTheOldVersions) {
    ASSERT_EQ(Exchange(), 0);
    ASSERT_TRUE(m_oClient.CheckIVEncodeType());
    // The peer now answers without salt: nothing of the first answer may be used.
    m_oChannel.onAnswer = [](unsigned int uiType, const std::string& strMsg) {
        if (uiType != ZORV_GET_PUBKEY_RSP) {
            return strMsg;
        }
        return WithXml(strMsg, DropElem(DropElem(XmlOf(strMsg), "ServerVersion"), "RNS"));
    };
    m_oClient.SetPubKey(false);
    ASSERT_EQ(Exchange(), 0);
    EXPECT_FALSE(m_oClient.CheckIVEncodeType());
    EXPECT_FALSE(HasElem(XmlOf(m_oChannel.requests.back().strBytes), "RNC"));
    EXPECT_EQ(ClientFingerprint(m_oClient), ServerFingerprint(m_oServer, m_oClient.GetSecurityDataTransID()));
}

// A flood of public-key requests fills the RNS table only up to its bound:
// each new number beyond it drops the oldest, a number filed again drops
// nothing, and exchanges keep working.
TEST_F(SecurityExchange, PublicKeyFloodKeepsTheRnsTableBounded) {
    const size_t uiFlood = BP::CSecurityServer::RNS_TABLE_MAX + 50;
    for (size_t i = 0; i < uiFlood; ++i) {
        const std::string strTrans = "F-" + std::to_string(i);
        ASSERT_EQ(Send(ZORV_GET_PUBKEY_REQ, strTrans, Message(0x0A00, strTrans.c_str(), PubKeyXml("3"))), 0);
    }
    EXPECT_EQ(m_oServer.GetRnsCount(), BP::CSecurityServer::RNS_TABLE_MAX);
    EXPECT_EQ(m_oServer.GetRnsDropCount(), 50u);

    const std::string strLast = "F-" + std::to_string(uiFlood - 1);
    ASSERT_EQ(Send(ZORV_GET_PUBKEY_REQ, strLast, Message(0x0A00, strLast.c_str(), PubKeyXml("3"))), 0);
    EXPECT_EQ(m_oServer.GetRnsCount(), BP::CSecurityServer::RNS_TABLE_MAX);
    EXPECT_EQ(m_oServer.GetRnsDropCount(), 50u);

    ASSERT_EQ(Exchange(), 0);
    EXPECT_EQ(m_oServer.GetExchangeKeyCount(), 1u);
    EXPECT_EQ(m_oServer.GetRnsDropCount(), 51u);

    // A sweep empties the table as before.
    g_llNow += 60;
    m_oServer.RemoveTimeoutExchangeKey();
    EXPECT_EQ(m_oServer.GetRnsCount(), 0u);
}
