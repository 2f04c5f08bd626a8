#include "RtcpPacket.h"

#include <arpa/inet.h>

#include <cstring>

#include "KepByteOrder.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

CRtcpPacket::CRtcpPacket() : m_unReporterSSRC(0), m_unReporteeSSRC(0) {}

CRtcpPacket::~CRtcpPacket() = default;

void CRtcpPacket::setLocalSSRC(uint32_t unSsrc) { m_unReporterSSRC = unSsrc; }

uint32_t CRtcpPacket::getLocalSSRC() const { return m_unReporterSSRC; }

void CRtcpPacket::setPeerSSRC(uint32_t unSsrc) { m_unReporteeSSRC = unSsrc; }

uint32_t CRtcpPacket::getPeerSSRC() const { return m_unReporteeSSRC; }

void CRtcpPacket::setLocalIp(uint32_t unLocalIp) {
    m_strCname = "mdu@";
    struct in_addr addr;
    addr.s_addr = htonl(unLocalIp);
    char text[INET_ADDRSTRLEN] = {0};
    if (inet_ntop(AF_INET, &addr, text, sizeof(text)) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "set local ip failed", "%s", "");
        return;
    }
    m_strCname += text;
}

int CRtcpPacket::createReceiverReport(char* pBuffer, uint32_t unMaxLength, uint32_t& reportLength,
                                      RTCP_RR_PACKET rr) const {
    reportLength = 0;
    if (pBuffer == nullptr || unMaxLength <= RTCP_RR_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Create recevier report", "fail,invalid param.");
        return 1;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(pBuffer);
    p[0] = 0x81;
    p[1] = RTCP_PACKET_RR;
    KEP_PutBE16(p + 2, RTCP_RR_LENGTH / 4 - 1);
    memcpy(p + 4, &rr.unReporterSSRC, 4);
    memcpy(p + 8, &rr.unReporteeSSRC, 4);
    p[12] = static_cast<unsigned char>(rr.unLossPercent);
    const uint32_t lost = rr.unLostCount;
    p[13] = static_cast<unsigned char>(lost >> 16);
    p[14] = static_cast<unsigned char>(lost >> 8);
    p[15] = static_cast<unsigned char>(lost);
    KEP_PutBE32(p + 16, rr.unMaxReceivedSeq);
    KEP_PutBE32(p + 20, rr.unJitter);
    KEP_PutBE32(p + 24, 0);
    KEP_PutBE32(p + 28, 0);
    uint32_t sdesLength = 0;
    if (createSdesPacket(pBuffer + RTCP_RR_LENGTH, unMaxLength - RTCP_RR_LENGTH, sdesLength) != 0) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Create recevier report", "fail");
        return 1;
    }
    reportLength = RTCP_RR_LENGTH + sdesLength;
    return 0;
}

int CRtcpPacket::createSenderReport(char* pBuffer, uint32_t unMaxLength, uint32_t& reportLength) const {
    reportLength = 0;
    if (pBuffer == nullptr || unMaxLength <= RTCP_SR_LENGTH) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Create recevier report", "fail,invalid param.");
        return 1;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(pBuffer);
    memset(p, 0, RTCP_SR_LENGTH);
    p[0] = 0x80;
    p[1] = RTCP_PACKET_SR;
    KEP_PutBE16(p + 2, RTCP_SR_LENGTH / 4 - 1);
    memcpy(p + 4, &m_unReporterSSRC, 4);
    uint32_t sdesLength = 0;
    if (createSdesPacket(pBuffer + RTCP_SR_LENGTH, unMaxLength - RTCP_SR_LENGTH, sdesLength) != 0) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Create recevier report", "fail");
        return 1;
    }
    reportLength = RTCP_SR_LENGTH + sdesLength;
    return 0;
}

int CRtcpPacket::createSdesPacket(char* pBuffer, uint32_t unMaxLength, uint32_t& reportLength) const {
    reportLength = 0;
    if (pBuffer == nullptr || unMaxLength == 0) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Create sdes packet", "fail,invalid param.");
        return 1;
    }
    // The item length is one byte: a longer CNAME is cut to 255.
    const uint32_t nameLen = m_strCname.size() > 255 ? 255 : static_cast<uint32_t>(m_strCname.size());
    const uint32_t total = (12 + nameLen + 3) / 4 * 4;
    if (unMaxLength < total) {
        KEP_LOGLINE_ERROR(KEP_MU_INVALID_PARAMETER, "Create sdes packet", "fail,buffer length=%u less %u.", unMaxLength,
                          total);
        return 1;
    }
    unsigned char* p = reinterpret_cast<unsigned char*>(pBuffer);
    memset(p, 0, total);
    p[0] = 0x81;
    p[1] = RTCP_PACKET_SDES;
    KEP_PutBE16(p + 2, static_cast<uint16_t>(total / 4 - 1));
    memcpy(p + 4, &m_unReporterSSRC, 4);
    p[8] = SDES_TYPE_CNAME;
    p[9] = static_cast<unsigned char>(nameLen);
    memcpy(p + 10, m_strCname.data(), nameLen);
    reportLength = total;
    return 0;
}
