// The two link-keeping message classes: the register response the unit sends
// to a peer that logs on (0x9000, 156 bytes), and the handler of a received
// keep-alive request (0x0002), answered with 0x9002 only on a known peer's
// connection.
// Results: as the base class; initMsgBody 0 or 0x10000000.
// Thread notes: one object per message, used by one thread.
#pragma once

#include "MuZorvMessage.h"

const unsigned int MU_REGISTER_RSP_LENGTH = 156;

class CMuServerRegisterRsp : public CMuZorvMessage {
public:
    CMuServerRegisterRsp() : m_pMsgData(nullptr) {}
    ~CMuServerRegisterRsp() override { m_pMsgData = nullptr; }
    int create(unsigned int unLength, const char* pTransNo, unsigned int unTraceFlag, unsigned int unSeqID,
               int nSocketQ) override;
    using CMuZorvMessage::create;
    unsigned int getMsgType() override { return ZORV_BP_REGISTER_RSP; }
    int handleMessage() override;
    using CMuZorvMessage::handleMessage;
    int checkMessage() override;
    void dump() const override;
    // Response code and the id or nonce (cut to 40 characters, zero-padded).
    int initMsgBody(unsigned int respCode, const char* idOrNonce);

private:
    char* m_pMsgData;
};

class CMuKeepAliveReq : public CMuZorvMessage {
public:
    int create(char* pMsgData, unsigned int unLength) override;
    using CMuZorvMessage::create;
    unsigned int getMsgType() override { return ZORV_KEEPALIVE_REQ; }
    // 0 answered or ignored (unknown source), -1 when the answer failed.
    int handleMessage() override;
    using CMuZorvMessage::handleMessage;
    int checkMessage() override;
    void dump() const override {}
};
