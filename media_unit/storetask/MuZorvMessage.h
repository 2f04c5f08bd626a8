// Base class of every signalling message object of the media unit: one
// object per received or outgoing zorv message, created and destroyed by the
// message factory (CMuMsgFactory).
//
// Ownership: a received buffer stays the caller's (the task thread's block);
// a buffer made by create(length, ...) belongs to the object and is freed by
// its destructor. SendMsg copies the message into a new block that the send
// queue takes over.
// Results: 0 success; 2 bad argument or bad header; 1 or -1 as stated per
// operation; KEP_ALLOC_MEMORY_ERROR (109100004) when a buffer cannot be had.
// Thread notes: one thread uses an object at a time; SendMsg from any thread.
#pragma once

#include "ZorvHeader.h"

class CThread_Stat_Reporter;

const unsigned int KEP_ALLOC_MEMORY_ERROR_CODE = 109100004;

class CMuZorvMessage {
public:
    CMuZorvMessage();
    virtual ~CMuZorvMessage();
    CMuZorvMessage(const CMuZorvMessage&) = delete;
    CMuZorvMessage& operator=(const CMuZorvMessage&) = delete;

    // Attaches to a received buffer (prefix, header, body): 0, or 2 for a null
    // buffer or a length of 135 or less.
    virtual int create(char* pMsgData, unsigned int unLength);
    // Makes a zeroed buffer for a message to send and fills its header: 0, 2
    // for a length below 116, KEP_ALLOC_MEMORY_ERROR_CODE.
    virtual int create(unsigned int unLength, const char* pTransNo, unsigned int unTraceFlag, unsigned int unSeqID,
                       int nSocketQ);
    virtual unsigned int getMsgType() = 0;
    virtual int handleMessage() = 0;
    virtual int handleMessage(CThread_Stat_Reporter& reporter);
    // 0; 2 no header, version other than 0x0100 or a length that does not
    // match PacketLength + 20; -1 no room for a body element.
    virtual int checkMessage();
    virtual void dump() const;

    ZORV_MSG_HEADER* getMsgHeader() const { return m_pMsgHeader; }
    char* getBinaryData() const { return m_pBinaryData; }
    unsigned int getLength() const { return m_unMsgLength; }
    int getSendSocket() const { return m_nSocketQ; }
    unsigned int getTraceFlag() const { return m_pMsgHeader != nullptr ? m_pMsgHeader->TraceID : 0; }
    unsigned int getSeqID() const { return m_pMsgHeader != nullptr ? m_pMsgHeader->SeqID : 0; }
    char* getTransactionNo() { return m_pMsgHeader != nullptr ? m_pMsgHeader->TransactionNo : nullptr; }
    unsigned int getRspCode() { return m_pMsgHeader != nullptr ? m_pMsgHeader->RspCode : 0; }
    void setRspCode(unsigned int code) {
        if (m_pMsgHeader != nullptr) m_pMsgHeader->RspCode = code;
    }
    // 1 when value <= min or value >= max, else 0.
    int checkValueRange(int value, int min, int max) const { return (value <= min || value >= max) ? 1 : 0; }

    // 2 without a header, else 0.
    int initHeader(const char* pTransNo, unsigned int unTraceFlag, unsigned int unSeqID);
    // Writes the XML body element at offset 116: 0, or 1 without a buffer,
    // text or length, or when the element does not fit the message.
    int initMsgBody(const char* pXmlData, unsigned int unXmlLen);
    int initMsgBody(unsigned int respCode, const char* pXmlData, unsigned int unXmlLen);

    // Copies the message into a new block with the local prefix and queues it
    // (signalling or alarm queue, head for link-keeping types). Lost on failure.
    void SendMsg(const char* pMsg, unsigned int nMsgLen, int nSocketQ, bool bAlarm) const;
    void SendMsg(const CMuZorvMessage* pMsg) const;

protected:
    void setMemsetWhenCreate(bool full) { m_bMemsetWhenCreate = full; }

    char* m_pBinaryData;
    ZORV_MSG_HEADER* m_pMsgHeader;
    unsigned int m_unMsgLength;
    int m_nSocketQ;
    bool m_bDeleteBuffer;
    bool m_bMemsetWhenCreate;
};
