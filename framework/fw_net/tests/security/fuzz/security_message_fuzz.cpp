// Key-exchange messages from a peer: the first byte picks the receiver
// (0 public-key request, 1 exchange-key request to a server; 2 public-key
// answer, 3 exchange-key answer to a client), the rest is the message.
#include <cstddef>
#include <cstdint>
#include <string>

#include "SecurityClient.h"
#include "SecurityServer.h"
#include "ZorvMsgType.h"
#include "security_test_util.h"

namespace {

BP::CSecurityServer& Server() {
    static BP::CSecurityServer* s_pServer = [] {
        BP::CSecurityServer* p = new BP::CSecurityServer();
        p->Init();
        return p;
    }();
    return *s_pServer;
}

// A public-key answer of the server without salt (so that the client side
// spends its time on the message, not on the key derivation).
const std::string& PlainPublicKeyAnswer() {
    static const std::string s_strAnswer = [] {
        keyx_test::LoopbackChannel oChannel(&Server());
        Server().SetChannel(&oChannel);
        const std::string strReq = keyx_test::WithXml(
            std::string(122, '\0'), "<?xml version=\"1.0\"?><Content><RnsVersion>0</RnsVersion></Content>");
        BP::CCmd* pCmd = keyx_test::MakeCmd(ZORV_GET_PUBKEY_REQ, "SEED", strReq);
        Server().HandlePublicKeyRequest(pCmd);
        delete pCmd;
        Server().SetChannel(nullptr);
        return oChannel.answers.empty() ? std::string() : oChannel.answers.back().strBytes;
    }();
    return s_strAnswer;
}

// Answers the client's requests with fixed texts, one of them the input.
class CannedChannel : public BP::ISecurityChannel {
public:
    CannedChannel(std::string strPubKey, std::string strExchange)
        : m_strPubKey(std::move(strPubKey)), m_strExchange(std::move(strExchange)) {}

    BP::CCmd* SendRequest(unsigned int, int, const char* pszLink, const std::string& strTransID, unsigned int uiMsgType,
                          ACE_Message_Block*& pBlock, unsigned int) override {
        BP::keyx::ReleaseSecurityBlock(pBlock);
        const std::string& strAnswer = uiMsgType == ZORV_GET_PUBKEY_REQ ? m_strPubKey : m_strExchange;
        return keyx_test::MakeCmd(uiMsgType + 0x9000, strTransID, strAnswer, pszLink);
    }
    int SendAnswer(unsigned int, int, const char*, const char*, unsigned int, ACE_Message_Block*& pBlock) override {
        BP::keyx::ReleaseSecurityBlock(pBlock);
        return 0;
    }
    void EndTransaction(const std::string&) override {}

private:
    std::string m_strPubKey;
    std::string m_strExchange;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const int iMode = data[0] % 4;
    const std::string strMsg(reinterpret_cast<const char*>(data + 1), size - 1);
    BP::CSecurityServer& oServer = Server();

    if (iMode < 2) {
        keyx_test::LoopbackChannel oChannel(&oServer);
        oServer.SetChannel(&oChannel);
        BP::CCmd* pCmd = keyx_test::MakeCmd(iMode == 0 ? ZORV_GET_PUBKEY_REQ : ZORV_KEY_EXCHANGE_REQ, "FUZZ", strMsg);
        if (iMode == 0) {
            oServer.HandlePublicKeyRequest(pCmd);
        } else {
            oServer.HandleExchangeKeyRequest(pCmd);
        }
        delete pCmd;
        oServer.SetChannel(nullptr);
        oServer.RemoveTimeoutExchangeKey();
        return 0;
    }

    const std::string strOk = keyx_test::WithXml(std::string(122, '\0'), "");
    CannedChannel oChannel(iMode == 2 ? strMsg : PlainPublicKeyAnswer(), iMode == 2 ? strOk : strMsg);
    BP::CSecurityClient oClient;
    oClient.SetChannel(&oChannel);
    oClient.RequestExchangeKey(1, 1, "FUZZ#1", "", "", "SCU", "", "", BP::DOMAIN_NONE);
    std::string strOut;
    oClient.SecurityEncrypt("x", 1, strOut);
    return 0;
}
