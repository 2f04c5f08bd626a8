#include "CommonRTPExtSession.h"

using kep::rtp::RtcpCompound;
using kep::rtp::RtcpReportBlock;
using kep::rtp::RtcpSenderInfo;
using kep::rtp::RtpReceivedPacket;
using kep::rtp::RtpSourceInfo;

CCommonRTPExtSession::CCommonRTPExtSession() {}

CCommonRTPExtSession::~CCommonRTPExtSession() { Destroy(); }

void CCommonRTPExtSession::OnRTPPacket(const RtpReceivedPacket&, double) {}
void CCommonRTPExtSession::OnRTCPCompoundPacket(const RtcpCompound&, const uint8_t*, size_t, uint32_t, uint16_t,
                                                double) {}
void CCommonRTPExtSession::OnNewSource(const RtpSourceInfo&) {}
void CCommonRTPExtSession::OnRemoveSource(const RtpSourceInfo&) {}
void CCommonRTPExtSession::OnTimeout(const RtpSourceInfo&) {}
void CCommonRTPExtSession::OnBYETimeout(const RtpSourceInfo&) {}
void CCommonRTPExtSession::OnNoteTimeout(const RtpSourceInfo&) {}
void CCommonRTPExtSession::OnBYEPacket(const RtpSourceInfo&) {}
void CCommonRTPExtSession::OnSendRTCPCompoundPacket(const uint8_t*, size_t) {}

void CCommonRTPExtSession::DumpSource(const RtpSourceInfo&) const {}
void CCommonRTPExtSession::DumpRTPPacket(const RtpReceivedPacket&) const {}
void CCommonRTPExtSession::DumpSRPacket(const RtcpSenderInfo&) const {}
void CCommonRTPExtSession::DumpRRPacket(const RtcpReportBlock&) const {}
void CCommonRTPExtSession::DumpBYEPacket(uint32_t) const {}
void CCommonRTPExtSession::DumpRTCPPacket(const uint8_t*, size_t) const {}
void CCommonRTPExtSession::DumpRTCPCompoundPacket(const RtcpCompound&) const {}
