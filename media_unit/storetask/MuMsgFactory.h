// The process-wide factory of signalling message objects: turns a received
// message into the handler object of its type, creates empty messages to
// send, destroys both, and answers with a header-only common response.
//
// The type table holds the classes built in this program: the link-keeping
// handlers and the common response of the response types. Handler classes of
// other subsystems (stream, record, storage, O&M requests) are entered here
// as they are built; until then their types create no object, so a request of
// such a type is answered with type + 0x9000 and response code -1.
// Results: createZorvMsg (received) 0, -1 (too short or no class), or the
// object's create result; createZorvMsg (to send) 0, 1, or create's result;
// muCommonRsp 0 queued, 1 failed.
// Thread notes: stateless except the sequence counter (own mutex).
#pragma once

#include "MuZorvMessage.h"

#include <mutex>

class CMuCommonRsp : public CMuZorvMessage {
public:
    CMuCommonRsp() : m_msg_type(0) {}
    explicit CMuCommonRsp(unsigned int type) : m_msg_type(type) {}
    unsigned int getMsgType() override { return m_msg_type; }
    int handleMessage() override;
    int checkMessage() override;
    void dump() const override {}
    // Writes MsgType and RspCode of the built message.
    void setMsgRspCode(unsigned short usMsgType, unsigned int unRespCode);

private:
    unsigned int m_msg_type;
};

class CMuMsgFactory {
public:
    static CMuMsgFactory* instance();
    virtual ~CMuMsgFactory() {}

    int createZorvMsg(const char* pMsg, unsigned int unMsgLength, CMuZorvMessage*& pMessage) const;
    int createZorvMsg(unsigned int unMsgType, unsigned int unMsgLength, const char* pTransNo, unsigned int unTraceFlag,
                      unsigned int unSeqID, int nSocketQ, CMuZorvMessage*& pMessage) const;
    int muCommonRsp(unsigned short usMsgType, const char* pTransNo, unsigned int unTraceFlag, unsigned int unSeqID,
                    unsigned int unRespCode, int nSocketQ) const;
    void destroyZorvMsg(CMuZorvMessage*& pMessage) const;
    CMuZorvMessage* createZorvMsgByType(unsigned int unMsgType) const;
    unsigned int getReqSeqID();
    unsigned int getRespSeqID(unsigned int unReqSeqID) const { return unReqSeqID ^ 0x80000000u; }
    int SetCloudStorageFlag(bool alloc, bool right);
    int GetCloudStorageFlag(bool& alloc, bool& right);

private:
    CMuMsgFactory() = default;
    CMuZorvMessage* createReqMsg(unsigned int type) const;
    CMuZorvMessage* createRespMsg(unsigned int type) const;

    unsigned int m_unSeqID = 0;
    std::mutex m_SeqIDMutex;
    bool m_bCloudStorageAlloc = false;
    bool m_bCloudStorageAllocRight = true;
};
