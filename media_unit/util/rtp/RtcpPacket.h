// RTCP report builder: a receiver report or a short sender report, each
// followed by one SDES packet with a CNAME, written as one compound packet
// into the caller's buffer. The media unit never parses RTCP.
//
// Threads: an object is built and used by one thread; the create calls are
// const and write only inside the given buffer.
#pragma once

#include <cstdint>
#include <string>

enum _enRTCP_PACKET_TYPE {
    RTCP_PACKET_SR = 200,
    RTCP_PACKET_RR = 201,
    RTCP_PACKET_SDES = 202,
    RTCP_PACKET_BYE = 203,
    RTCP_PACKET_APP = 204,
};

enum _enSDES_TYPE {
    SDES_TYPE_END = 0,
    SDES_TYPE_CNAME = 1,
};

#pragma pack(push, 1)
// RTCP common header (4 bytes; Length in network order).
typedef struct _stRTCP_FIXED_HEADER {
    unsigned char Count : 5;
    unsigned char Padding : 1;
    unsigned char Version : 2;
    unsigned char PacketType;
    uint16_t Length;
} RTCP_FIXED_HEADER;

// Receiver statistics handed to the builder. The two SSRCs are in wire order;
// the last two fields are not sent.
typedef struct _stRTCP_RR_PACKET {
    RTCP_FIXED_HEADER stHeader;
    uint32_t unReporterSSRC;
    uint32_t unReporteeSSRC;
    uint32_t unLossPercent : 8;
    uint32_t unLostCount : 24;
    uint32_t unMaxReceivedSeq;
    uint32_t unJitter;
    uint32_t unLastSRTimestamp;
    uint32_t unDelayFromLastSR;
} RTCP_RR_PACKET;

// Short sender report without report block (24 bytes on the wire).
typedef struct _stRTCP_SR_PACKET {
    RTCP_FIXED_HEADER stHeader;
    uint32_t unReporterSSRC;
    uint32_t unNtpTimestamp;
    uint32_t unRtpTimestamp;
    uint32_t unPacketCount;
    uint32_t unByteCount;
} RTCP_SR_PACKET;
#pragma pack(pop)

const uint32_t RTCP_RR_LENGTH = 32;
const uint32_t RTCP_SR_LENGTH = 24;

class CRtcpPacket {
public:
    CRtcpPacket();
    virtual ~CRtcpPacket();

    void setLocalSSRC(uint32_t unSsrc);
    uint32_t getLocalSSRC() const;
    void setPeerSSRC(uint32_t unSsrc);
    uint32_t getPeerSSRC() const;
    // CNAME becomes "mdu@" and the dotted address (host order).
    void setLocalIp(uint32_t unLocalIp);

    // Results: 0 written (reportLength = bytes), 1 failed (logged, reportLength 0).
    int createReceiverReport(char* pBuffer, uint32_t unMaxLength, uint32_t& reportLength,
                             RTCP_RR_PACKET pReceiverReport) const;
    int createSenderReport(char* pBuffer, uint32_t unMaxLength, uint32_t& reportLength) const;
    int createSdesPacket(char* pBuffer, uint32_t unMaxLength, uint32_t& reportLength) const;

private:
    uint32_t m_unReporterSSRC;
    uint32_t m_unReporteeSSRC;
    std::string m_strCname;
};
