// CCommonRTPExtSession: the RTP session that the gateway's RTP receiver and
// sender drive. It is the kep_rtp session with every event hook replaced by
// one that does nothing, so received packets, source changes, time-outs and
// RTCP traffic cause nothing beyond the session's own bookkeeping (sources,
// received-packet queue, reports); the owner creates the session, sets its
// destinations and accept list, sends and takes the received packets itself.
//
// OnNoteTimeout is kept for derived classes but never called: the session
// does not read SDES NOTE items.
//
// Threads: as kep::rtp::KepRtpSession. The hooks touch no state, so they are
// safe on whatever thread polls the session.
#pragma once

#include "KepRtpSession.h"

class CCommonRTPExtSession : public kep::rtp::KepRtpSession {
public:
    CCommonRTPExtSession();
    // Stops the session's polling before the hooks' class goes.
    ~CCommonRTPExtSession() override;

    // Dump helpers of the session's records; they write nothing.
    void DumpSource(const kep::rtp::RtpSourceInfo& source) const;
    void DumpRTPPacket(const kep::rtp::RtpReceivedPacket& packet) const;
    void DumpSRPacket(const kep::rtp::RtcpSenderInfo& info) const;
    void DumpRRPacket(const kep::rtp::RtcpReportBlock& block) const;
    void DumpBYEPacket(uint32_t ssrc) const;
    void DumpRTCPPacket(const uint8_t* data, size_t len) const;
    void DumpRTCPCompoundPacket(const kep::rtp::RtcpCompound& packet) const;

protected:
    // kep::rtp::KepRtpSession hooks: nothing.
    void OnRTPPacket(const kep::rtp::RtpReceivedPacket& packet, double receiveTime) override;
    void OnRTCPCompoundPacket(const kep::rtp::RtcpCompound& packet, const uint8_t* data, size_t len, uint32_t fromIp,
                              uint16_t fromPort, double receiveTime) override;
    void OnNewSource(const kep::rtp::RtpSourceInfo& source) override;
    void OnRemoveSource(const kep::rtp::RtpSourceInfo& source) override;
    void OnTimeout(const kep::rtp::RtpSourceInfo& source) override;
    void OnBYETimeout(const kep::rtp::RtpSourceInfo& source) override;
    virtual void OnNoteTimeout(const kep::rtp::RtpSourceInfo& source);
    void OnBYEPacket(const kep::rtp::RtpSourceInfo& source) override;
    void OnSendRTCPCompoundPacket(const uint8_t* data, size_t len) override;
};
