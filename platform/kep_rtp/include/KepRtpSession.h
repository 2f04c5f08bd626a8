// A small RTP session over UDP/IPv4 (RFC 3550): one RTP socket on the port
// base and one RTCP socket on the next port, a list of destinations, packet
// sending with default payload type, marker and time-stamp increment, a
// receive side that tracks sources (sequence, loss, jitter, sender reports,
// CNAME, BYE) and times them out, and periodic RTCP sender or receiver reports.
//
// Event hooks: a derived class may override the protected On* operations to
// see received packets, source changes and RTCP traffic; the defaults do
// nothing.
//
// Threads: one owner thread calls Create, Destroy and BYEDestroy. With
// usePollThread the session runs its own poll thread; every other call may
// then come from any thread (one mutex guards the session state). Without it,
// the owner calls Poll() itself.
//
// Results: 0, or one of the negative RTP_ERR_* codes (RtpErrorText names them).
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "KepRtpWire.h"

namespace kep {
namespace rtp {

enum {
    RTP_ERR_NOT_CREATED = -1,
    RTP_ERR_ALREADY_CREATED = -2,
    RTP_ERR_SOCKET = -3,
    RTP_ERR_BIND = -4,
    RTP_ERR_BAD_ARGUMENT = -5,
    RTP_ERR_NO_DESTINATION = -6,
    RTP_ERR_TOO_BIG = -7,
    RTP_ERR_SEND = -8,
    RTP_ERR_NO_DEFAULT = -9,
    RTP_ERR_THREAD = -10,
};

// The text of an RTP_ERR_* code ("unknown error" for others).
const char* RtpErrorText(int code);

struct RtpSessionParams {
    double timestampUnit = 1.0 / 8000;  // seconds per time-stamp unit
    uint16_t portBase = 0;              // RTP port; RTCP uses portBase + 1. 0: the system picks both
    uint32_t bindIp = INADDR_ANY;       // host byte order
    bool usePollThread = false;
    bool acceptOwnPackets = false;
    double sourceTimeoutSeconds = 30;  // a source silent this long is removed
    double rtcpIntervalSeconds = 5;
    size_t maxPacketSize = 1400;     // RTP header included
    size_t maxQueuedPackets = 4096;  // received packets kept until taken; later ones are dropped
    std::string cname;               // empty: "kep-rtp@<ssrc>"
};

enum class RtpReceiveMode { AcceptAll, AcceptSome };

struct RtpReceivedPacket {
    RtpHeader header;
    std::vector<uint8_t> data;  // the whole datagram
    uint32_t fromIp = 0;        // host byte order
    uint16_t fromPort = 0;
};

struct RtpSourceInfo {
    uint32_t ssrc = 0;
    uint64_t packets = 0;
    uint32_t extendedHighestSequence = 0;
    int32_t cumulativeLost = 0;
    uint32_t jitter = 0;  // time-stamp units
    bool senderReportSeen = false;
    RtcpSenderInfo lastSenderReport;
    std::string cname;
};

class KepRtpSession {
public:
    KepRtpSession();
    // Destroys without sending a BYE.
    virtual ~KepRtpSession();
    KepRtpSession(const KepRtpSession&) = delete;
    KepRtpSession& operator=(const KepRtpSession&) = delete;

    // Opens the two sockets and draws the SSRC; RTP_ERR_ALREADY_CREATED,
    // RTP_ERR_BAD_ARGUMENT (odd or 65535 port base, unit not above 0),
    // RTP_ERR_SOCKET, RTP_ERR_BIND, RTP_ERR_THREAD.
    int Create(const RtpSessionParams& params);
    bool IsActive() const { return m_active.load(); }
    uint16_t RtpPort() const { return m_rtpPort; }
    uint16_t RtcpPort() const { return m_rtcpPort; }
    uint32_t Ssrc() const { return m_ssrc; }

    int SetDefaultPayloadType(uint8_t payloadType);
    int SetDefaultMark(bool mark);
    int SetDefaultTimestampIncrement(uint32_t increment);

    // Sends one packet to every destination with the defaults, then advances
    // the time stamp by the increment. RTP_ERR_NO_DEFAULT while the payload
    // type is unset, RTP_ERR_NO_DESTINATION, RTP_ERR_TOO_BIG, RTP_ERR_SEND.
    int SendPacket(const void* data, size_t len);
    int SendPacket(const void* data, size_t len, uint8_t payloadType, bool mark, uint32_t timestampIncrement);

    // Addresses in host byte order; RTCP goes to port + 1.
    int AddDestination(uint32_t ip, uint16_t port);
    int ClearDestinations();
    int SetReceiveMode(RtpReceiveMode mode);
    // Packets from this address are taken in AcceptSome mode (RTP from the
    // port, RTCP from port + 1).
    int AddToAcceptList(uint32_t ip, uint16_t port);
    int ClearAcceptList();

    // Reads what the sockets hold, times sources out and sends RTCP when due.
    int Poll();
    // Moves every received packet, oldest first, into `out`; returns their count.
    size_t TakePackets(std::vector<RtpReceivedPacket>& out);
    std::vector<RtpSourceInfo> Sources() const;
    uint64_t TimedOutSources() const;
    uint64_t ByeSources() const;
    uint64_t DroppedPackets() const;
    uint64_t SentPackets() const;

    // Sends a report now (SR after packets were sent, otherwise RR).
    int SendRtcpReport();
    // Sends a final report with a BYE to every destination, then closes.
    // Waits at most maxWaitSeconds for the poll thread to end. Nothing on a
    // session that is not active.
    void BYEDestroy(double maxWaitSeconds, const std::string& reason);
    // Closes without a BYE.
    void Destroy();

protected:
    // Event hooks. They run on the thread that polls (the RTCP send hook also
    // on the thread of SendRtcpReport or BYEDestroy) with the session lock
    // held, so a hook must not call the session. A derived class whose hooks
    // use its own members calls Destroy() in its destructor, so that no poll
    // runs while those members go.
    //
    // Every accepted RTP packet of another source, before it is queued.
    virtual void OnRTPPacket(const RtpReceivedPacket& packet, double receiveTime);
    // Every readable RTCP compound packet of another source, before it is used.
    virtual void OnRTCPCompoundPacket(const RtcpCompound& packet, const uint8_t* data, size_t len, uint32_t fromIp,
                                      uint16_t fromPort, double receiveTime);
    // A source seen for the first time (by RTP or by an SR/RR).
    virtual void OnNewSource(const RtpSourceInfo& source);
    // A source about to be removed, after OnTimeout or OnBYETimeout.
    virtual void OnRemoveSource(const RtpSourceInfo& source);
    // A source silent for sourceTimeoutSeconds.
    virtual void OnTimeout(const RtpSourceInfo& source);
    // A source that said BYE; the session removes it at once, so OnBYETimeout
    // follows straight away.
    virtual void OnBYEPacket(const RtpSourceInfo& source);
    virtual void OnBYETimeout(const RtpSourceInfo& source);
    // An RTCP compound packet just sent to the destinations.
    virtual void OnSendRTCPCompoundPacket(const uint8_t* data, size_t len);

private:
    struct Source {
        RtpSourceInfo info;
        bool probation = true;
        uint16_t maxSeq = 0;
        uint32_t cycles = 0;
        uint32_t baseSeq = 0;
        uint32_t expectedPrior = 0;
        uint64_t receivedPrior = 0;
        int64_t transit = 0;
        double jitter = 0;
        double lastHeard = 0;
        double srReceivedAt = 0;
    };

    static double Now();
    void StopThread();
    void CloseSockets();
    bool Accepted(const sockaddr_in& from, bool rtcp) const;
    void ReadSocket(int fd, bool rtcp, double now);
    void OnRtp(const uint8_t* data, size_t len, const sockaddr_in& from, double now);
    void OnRtcp(const uint8_t* data, size_t len, const sockaddr_in& from, double now);
    void TimeOutSources(double now);
    int SendRtcpLocked(bool bye, double now);
    void BuildReportBlocks(std::vector<RtcpReportBlock>& out, double now);
    void ThreadLoop();

    mutable std::mutex m_mutex;  // guards everything below but the sockets, ports and flags
    std::thread m_thread;
    std::atomic<bool> m_active;
    std::atomic<bool> m_stopThread;
    int m_rtpFd;
    int m_rtcpFd;
    uint16_t m_rtpPort;
    uint16_t m_rtcpPort;
    uint32_t m_ssrc;
    RtpSessionParams m_params;

    int m_defaultPayloadType;  // -1: unset
    bool m_defaultMark;
    uint32_t m_defaultIncrement;
    uint16_t m_sequence;
    uint32_t m_timestamp;
    uint32_t m_timestampBase;
    double m_createdAt;
    uint64_t m_sentPackets;
    uint64_t m_sentOctets;
    bool m_sentSinceReport;
    double m_nextRtcp;

    std::vector<std::pair<uint32_t, uint16_t>> m_destinations;
    RtpReceiveMode m_receiveMode;
    std::vector<std::pair<uint32_t, uint16_t>> m_acceptList;
    std::map<uint32_t, Source> m_sources;
    std::deque<RtpReceivedPacket> m_received;
    uint64_t m_timedOut;
    uint64_t m_byes;
    uint64_t m_dropped;
};

}  // namespace rtp
}  // namespace kep
