// One NAT traversal request (an RTSP request with x-NAT-Info) held between its
// receipt on a media port and the answer that tells the peer the source
// address and port the request came from.
//
// Threads: lives on the stack of the handler of one request.
#pragma once

#include <cstdint>
#include <string>

#include "RtspPacket.h"

class CMuNatMessage {
public:
    CMuNatMessage();
    virtual ~CMuNatMessage();

    // Takes the CSeq and session id of the parsed request; copies 16 bytes of
    // pSaftyInfo when it is not null. Addresses in host order.
    void init(void* pRecvHandle, const CRtspPacket& rtspPack, const char* pSaftyInfo, uint32_t unLocalIp,
              uint16_t usLocalPort, uint32_t unNatIp, uint16_t usNatPort, void* pPeerSession, RTSP_NAT_TYPE usNatType);

    // Fills a fresh packet as the 200 OK answer carrying the peer's local and
    // source address.
    void generateNatRsp(CRtspPacket& rtsp, uint32_t src_ip, uint16_t src_port) const;

    uint32_t getNatIp() const { return m_unNatIp; }
    uint16_t getNatPort() const { return m_usNatPort; }
    const char* getSaftyInfo() const { return m_szSaftyInfo; }

private:
    void* m_pPeerSession;
    void* m_pRecvHandle;
    char m_szSaftyInfo[16];
    uint32_t m_unMsgSeq;
    uint32_t m_unLocalIp;
    uint16_t m_usLocalPort;
    uint32_t m_unNatIp;
    uint16_t m_usNatPort;
    RTSP_NAT_TYPE m_usNatType;
    std::string m_strSessionID;
};
