// Two small UDP media endpoints that an adapter runs on a thread of its own:
// - CCommonRtpSender takes payload blocks from a queue and sends each as one
//   RTP packet (default payload type, marker set, time stamp advanced by the
//   payload length) to one destination, through an RTP session;
// - CCommonRtpReceiver binds a UDP socket on the gateway's media address
//   (VUZ_MEDIA_IP) and queues every datagram as it arrived, one per block.
//
// Threads: Open is the whole life of the calling worker thread and the object
// is used by that thread only; the queue is the hand-over with the producer or
// consumer. Stop may be called from another thread.
//
// Blocks come from the media block buffer (allocMediaBlock, freeMediaBlock).
//
// Results: 0; 1 failure; 2 missing block buffer. InitForSend gives 0 or a
// negative RTP session code (RtpErrorText names it).
#pragma once

#include <cstdint>
#include <string>

#include <ace/Message_Block.h>
#include <ace/Message_Queue_T.h>
#include <ace/Synch.h>
#include <ace/Synch_Traits.h>

#include "KepRtpSession.h"
#include "VuzMediaBlockBuffer.h"

typedef ACE_Message_Queue<ACE_MT_SYNCH> VuzMediaQueue;

class CCommonRtpBase {
public:
    CCommonRtpBase();
    virtual ~CCommonRtpBase();
    CCommonRtpBase(const CCommonRtpBase&) = delete;
    CCommonRtpBase& operator=(const CCommonRtpBase&) = delete;

    virtual int Open(VuzMediaQueue& MediaQueue, CMediaBlockBuffer* pBuffer, bool) = 0;

    // Logs a negative session code; 0 and positive codes are ignored.
    void CheckError(int iRTPErrCode);
    // Stores the ids that the receiver reports with and the local port.
    int InitForRecv(const std::string& strServiceID, const std::string& strLensID, uint16_t uPort, double);
    // Creates the session on the local port pair (uPort even, RTCP on uPort + 1)
    // with its own poll thread. 0 or a negative session code.
    int InitForSend(uint16_t uPort, double TimestampUnit);
    // Dotted IPv4 text; anything else is taken as 0.0.0.0. Returns 0.
    int AddDst(const char* dstIP, uint16_t Port);
    // Host byte order. Replaces the destination and the accepted source when
    // either differs from the current one. Returns 0.
    int AddDst(uint32_t IP, uint16_t Port);
    void SetRTPPayloadType(uint8_t payloadType) { m_iRTPPayloadType = payloadType; }

protected:
    char szIP[128];
    kep::rtp::KepRtpSession m_sess;
    uint16_t m_portbase;
    kep::rtp::RtpSessionParams m_sessparams;
    uint32_t m_iRTPSvrIP;    // host order; 0xFFFFFFFF while there is none
    uint16_t m_iRTPSvrPort;  // 0xFFFF while there is none
    uint8_t m_iRTPPayloadType;
    std::string m_strSeviceID;
    std::string m_strLensID;
};

class CCommonRtpReceiver : public CCommonRtpBase {
public:
    CCommonRtpReceiver();
    ~CCommonRtpReceiver() override;

    // Receives until the queue is deactivated, Stop is called (seen within
    // one 2 s receive wait) or 15000 receives in a row fail; the bool is not
    // used. 0, 1 (socket) or 2 (null pool).
    int Open(VuzMediaQueue& MediaQueue, CMediaBlockBuffer* pBuffer, bool) override;
    void Stop() { m_bRunning = false; }

private:
    uint32_t m_uiRecvExceptionCount;
    volatile bool m_bRunning;
};

class CCommonRtpSender : public CCommonRtpBase {
public:
    CCommonRtpSender();
    ~CCommonRtpSender() override;

    // Sends until the queue is deactivated, then ends the session with a
    // BYE. The pool and the bool are not used. 0.
    int Open(VuzMediaQueue& MediaQueue, CMediaBlockBuffer* pBuffer, bool) override;
};
