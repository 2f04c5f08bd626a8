// Register request of a gateway or PCG unit that connected to the unit's
// listener: checks the peer's kind and address, runs the nonce exchange and
// the digest check when KEP_MU/key is set (counting failures in the address
// lock table), enters the peer in the server table and answers 0x9000.
// Without a key the peer logs on unauthenticated, and the unit says so in a
// warning on every such log-on.
// Results of handleMessage: 0 answered; -1 or 169100054 refused (no answer).
// Thread notes: runs in a message thread; one object per request.
#pragma once

#include "MuZorvMessage.h"

#include <string>
#include <vector>

class CNet_Server;

const unsigned int KEP_MU_INVALID_PARAMETER = 169100054;

class CMuServerRegisterReq : public CMuZorvMessage {
public:
    CMuServerRegisterReq() : m_pMsgData(nullptr) {}
    ~CMuServerRegisterReq() override;
    int create(char* pMsgData, unsigned int unLength) override;
    using CMuZorvMessage::create;
    unsigned int getMsgType() override { return ZORV_BP_REGISTER_REQ; }
    int handleMessage() override;
    using CMuZorvMessage::handleMessage;
    int checkMessage() override;
    void dump() const override;

    // Expected digest: HMAC-SHA256 of "<link id>:<plain key>" keyed with keyText.
    void CalcRegisterDigest(std::string& digest, const std::string& linkId, const std::string& keyText);
    bool CheckRegDigest(const std::string& received, const std::string& linkId, const std::string& keyText);

private:
    void queryAuthKey();
    int checkTasIP(const std::string& serverId, bool& isGateway);
    bool isTasIPValid(const std::string& address, const std::string& code);
    int queryTasIP(const char* key, const std::string& code);
    int SendGetNonceMsg(int index, CNet_Server* server);
    int SendRegisterRspMsg(int index, unsigned int code);
    void closeHandler(int index);

    std::vector<std::string> m_vecValidIP;
    char* m_pMsgData;
    std::string m_strAuthKey;
    std::string m_strAuthKeyIv;
    std::string m_strNonce;
};
