// SETUP of the RTSP method message family: the Transport header in both
// directions (UDP client/server port pairs, or RTP interleaved on the RTSP
// connection), and the private "x-mf: " request header that asks for a third,
// metadata, stream. Addresses in host byte order.
//
// Threads: one thread at a time.
#pragma once

#include <cstdint>
#include <string>

#include "RtspMessage.h"

class CRtspSetupMessage : public CRtspMessage {
public:
    CRtspSetupMessage();
    ~CRtspSetupMessage() override = default;

    // RET_OK or RET_FAIL (logged). A response object (message type 1) whose
    // status is not 200 decodes without a Transport header.
    int decodeMessage(const char* pMsgData, uint32_t unDataLen) override;
    int encodeMessage(std::string& strMessage) override;

    // Copies URL, CSeq, session, transport, interleave, client ports and destination.
    void CloneUrlPara(const CRtspSetupMessage* srcMessage);

    int parseTcpTransParam(const std::string& strTransport);
    int parseUdpTransParam(const std::string& strTransport);
    int parsePort(const std::string& srcStr, const std::string& strName, const char* endStr,
                  std::string& strValue) const;
    int parseIp(const std::string& srcStr, const std::string& strName, std::string& strValue) const;

    void setTransType(uint32_t unTransType) { m_unTransType = unTransType; }
    uint32_t getTransType() const { return m_unTransType; }
    void setInterleaveNum(uint32_t unNum) { m_unInterleaveNum = unNum; }
    uint32_t getInterleaveNum() const { return m_unInterleaveNum; }
    void setClientPort(uint16_t usPort) { m_usClientVedioPort = usPort; }
    void setClientAudioPort(uint16_t usPort) { m_usClientAudioPort = usPort; }
    void setClientMetaPort(uint16_t usPort) { m_usClientMetaPort = usPort; }
    uint16_t getVideoClientPort() const { return m_usClientVedioPort; }
    uint16_t getAudioClientPort() const { return m_usClientAudioPort; }
    uint16_t getMetaClientPort() const { return m_usClientMetaPort; }
    bool getClientIntel() const { return bIntelport; }
    void setDestinationIp(uint32_t unIp) { m_unDestIp = unIp; }
    uint32_t getDestinationIp() const { return m_unDestIp; }
    void setServerVideoPort(uint16_t usPort) { m_usServerPort = usPort; }
    void setServerAudioport(uint16_t usPort) { m_usServerAudioPort = usPort; }
    void setServerMetaPort(uint16_t usPort) { m_usServerMetaPort = usPort; }
    uint16_t getServerPort() const { return m_usServerPort; }
    void setSourceIp(uint32_t unIp) { m_unSrcIp = unIp; }
    uint32_t getSourceIp() const { return m_unSrcIp; }

private:
    uint32_t m_unTransType;
    uint32_t m_unInterleaveNum;
    uint16_t m_usClientVedioPort;
    uint16_t m_usClientAudioPort;
    uint16_t m_usClientMetaPort;
    uint32_t m_unDestIp;
    uint16_t m_usServerPort;
    uint16_t m_usServerAudioPort;
    uint16_t m_usServerMetaPort;
    uint32_t m_unSrcIp;
    bool bIntelport;
};
