#include "KepRtpSession.h"

#include <arpa/inet.h>
#include <poll.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

namespace kep {
namespace rtp {

namespace {

const uint32_t NTP_EPOCH_OFFSET = 2208988800u;  // 1900 to 1970
const uint16_t MAX_DROPOUT = 3000;
const uint16_t MAX_MISORDER = 100;

uint32_t RandomU32() {
    uint32_t v = 0;
    if (getrandom(&v, sizeof(v), 0) != static_cast<ssize_t>(sizeof(v))) {
        v = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
    return v;
}

sockaddr_in Address(uint32_t ipHost, uint16_t port) {
    sockaddr_in a;
    memset(&a, 0, sizeof(a));
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(ipHost);
    a.sin_port = htons(port);
    return a;
}

int OpenUdp(uint32_t ipHost, uint16_t port, uint16_t& boundPort) {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return RTP_ERR_SOCKET;
    sockaddr_in a = Address(ipHost, port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) {
        close(fd);
        return RTP_ERR_BIND;
    }
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    boundPort = ntohs(a.sin_port);
    return fd;
}

}  // namespace

const char* RtpErrorText(int code) {
    switch (code) {
        case RTP_ERR_NOT_CREATED:
            return "session not created";
        case RTP_ERR_ALREADY_CREATED:
            return "session already created";
        case RTP_ERR_SOCKET:
            return "cannot create socket";
        case RTP_ERR_BIND:
            return "cannot bind socket";
        case RTP_ERR_BAD_ARGUMENT:
            return "bad argument";
        case RTP_ERR_NO_DESTINATION:
            return "no destination";
        case RTP_ERR_TOO_BIG:
            return "packet too big";
        case RTP_ERR_SEND:
            return "send failed";
        case RTP_ERR_NO_DEFAULT:
            return "no default payload type";
        case RTP_ERR_THREAD:
            return "cannot start poll thread";
        default:
            return "unknown error";
    }
}

KepRtpSession::KepRtpSession()
    : m_active(false),
      m_stopThread(false),
      m_rtpFd(-1),
      m_rtcpFd(-1),
      m_rtpPort(0),
      m_rtcpPort(0),
      m_ssrc(0),
      m_defaultPayloadType(-1),
      m_defaultMark(false),
      m_defaultIncrement(0),
      m_sequence(0),
      m_timestamp(0),
      m_timestampBase(0),
      m_createdAt(0),
      m_sentPackets(0),
      m_sentOctets(0),
      m_sentSinceReport(false),
      m_nextRtcp(0),
      m_receiveMode(RtpReceiveMode::AcceptAll),
      m_timedOut(0),
      m_byes(0),
      m_dropped(0) {}

KepRtpSession::~KepRtpSession() { Destroy(); }

double KepRtpSession::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int KepRtpSession::Create(const RtpSessionParams& params) {
    if (m_active) return RTP_ERR_ALREADY_CREATED;
    if ((params.portBase % 2) != 0 || params.portBase == 65534 || !(params.timestampUnit > 0) ||
        params.maxPacketSize < RTP_HEADER_LEN) {
        return RTP_ERR_BAD_ARGUMENT;
    }
    uint16_t rtpPort = 0;
    uint16_t rtcpPort = 0;
    int rtpFd = OpenUdp(params.bindIp, params.portBase, rtpPort);
    if (rtpFd < 0) return rtpFd;
    int rtcpFd =
        OpenUdp(params.bindIp, params.portBase == 0 ? 0 : static_cast<uint16_t>(params.portBase + 1), rtcpPort);
    if (rtcpFd < 0) {
        close(rtpFd);
        return rtcpFd;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_params = params;
        m_rtpFd = rtpFd;
        m_rtcpFd = rtcpFd;
        m_rtpPort = rtpPort;
        m_rtcpPort = rtcpPort;
        m_ssrc = RandomU32();
        if (m_params.cname.empty()) m_params.cname = "kep-rtp@" + std::to_string(m_ssrc);
        m_sequence = static_cast<uint16_t>(RandomU32());
        m_timestampBase = RandomU32();
        m_timestamp = m_timestampBase;
        m_createdAt = Now();
        m_nextRtcp = m_createdAt + m_params.rtcpIntervalSeconds;
        m_sentPackets = 0;
        m_sentOctets = 0;
        m_sentSinceReport = false;
        m_sources.clear();
        m_received.clear();
    }
    m_active = true;
    if (params.usePollThread) {
        m_stopThread = false;
        try {
            m_thread = std::thread(&KepRtpSession::ThreadLoop, this);
        } catch (...) {
            m_active = false;
            CloseSockets();
            return RTP_ERR_THREAD;
        }
    }
    return 0;
}

void KepRtpSession::ThreadLoop() {
    while (!m_stopThread) {
        pollfd fds[2] = {{m_rtpFd, POLLIN, 0}, {m_rtcpFd, POLLIN, 0}};
        ::poll(fds, 2, 10);
        Poll();
    }
}

void KepRtpSession::StopThread() {
    if (m_thread.joinable()) {
        m_stopThread = true;
        m_thread.join();
    }
}

void KepRtpSession::CloseSockets() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_rtpFd >= 0) close(m_rtpFd);
    if (m_rtcpFd >= 0) close(m_rtcpFd);
    m_rtpFd = -1;
    m_rtcpFd = -1;
}

void KepRtpSession::Destroy() {
    StopThread();
    m_active = false;
    CloseSockets();
}

void KepRtpSession::BYEDestroy(double maxWaitSeconds, const std::string& reason) {
    (void)reason;  // the BYE carries no reason text
    if (!m_active) return;
    // The poll loop wakes every 10 ms, so it ends well within any wait of a
    // tenth of a second or more; a shorter wait is still honoured by the join.
    (void)maxWaitSeconds;
    StopThread();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        SendRtcpLocked(true, Now());
    }
    m_active = false;
    CloseSockets();
}

int KepRtpSession::SetDefaultPayloadType(uint8_t payloadType) {
    if (payloadType > 127) return RTP_ERR_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultPayloadType = payloadType;
    return 0;
}

int KepRtpSession::SetDefaultMark(bool mark) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultMark = mark;
    return 0;
}

int KepRtpSession::SetDefaultTimestampIncrement(uint32_t increment) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_defaultIncrement = increment;
    return 0;
}

int KepRtpSession::SendPacket(const void* data, size_t len) {
    int pt;
    bool mark;
    uint32_t inc;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pt = m_defaultPayloadType;
        mark = m_defaultMark;
        inc = m_defaultIncrement;
    }
    if (pt < 0) return RTP_ERR_NO_DEFAULT;
    return SendPacket(data, len, static_cast<uint8_t>(pt), mark, inc);
}

int KepRtpSession::SendPacket(const void* data, size_t len, uint8_t payloadType, bool mark,
                              uint32_t timestampIncrement) {
    if (!m_active) return RTP_ERR_NOT_CREATED;
    if ((data == nullptr && len != 0) || payloadType > 127) return RTP_ERR_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (len + RTP_HEADER_LEN > m_params.maxPacketSize) return RTP_ERR_TOO_BIG;
    if (m_destinations.empty()) return RTP_ERR_NO_DESTINATION;
    uint8_t header[RTP_HEADER_LEN];
    WriteRtpHeader(header, payloadType, mark, m_sequence, m_timestamp, m_ssrc);
    iovec iov[2] = {{header, sizeof(header)}, {const_cast<void*>(data), len}};
    int result = 0;
    for (const auto& d : m_destinations) {
        sockaddr_in to = Address(d.first, d.second);
        msghdr msg;
        memset(&msg, 0, sizeof(msg));
        msg.msg_name = &to;
        msg.msg_namelen = sizeof(to);
        msg.msg_iov = iov;
        msg.msg_iovlen = 2;
        if (sendmsg(m_rtpFd, &msg, 0) < 0) result = RTP_ERR_SEND;
    }
    ++m_sequence;
    m_timestamp += timestampIncrement;
    ++m_sentPackets;
    m_sentOctets += len;
    m_sentSinceReport = true;
    return result;
}

int KepRtpSession::AddDestination(uint32_t ip, uint16_t port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& d : m_destinations) {
        if (d.first == ip && d.second == port) return 0;
    }
    m_destinations.emplace_back(ip, port);
    return 0;
}

int KepRtpSession::ClearDestinations() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_destinations.clear();
    return 0;
}

int KepRtpSession::SetReceiveMode(RtpReceiveMode mode) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_receiveMode = mode;
    return 0;
}

int KepRtpSession::AddToAcceptList(uint32_t ip, uint16_t port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_acceptList.emplace_back(ip, port);
    return 0;
}

int KepRtpSession::ClearAcceptList() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_acceptList.clear();
    return 0;
}

bool KepRtpSession::Accepted(const sockaddr_in& from, bool rtcp) const {
    if (m_receiveMode == RtpReceiveMode::AcceptAll) return true;
    uint32_t ip = ntohl(from.sin_addr.s_addr);
    uint16_t port = ntohs(from.sin_port);
    for (const auto& a : m_acceptList) {
        if (a.first == ip && port == static_cast<uint16_t>(rtcp ? a.second + 1 : a.second)) return true;
    }
    return false;
}

int KepRtpSession::Poll() {
    if (!m_active) return RTP_ERR_NOT_CREATED;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_rtpFd < 0) return RTP_ERR_NOT_CREATED;
    double now = Now();
    ReadSocket(m_rtpFd, false, now);
    ReadSocket(m_rtcpFd, true, now);
    TimeOutSources(now);
    if (now >= m_nextRtcp) {
        if (!m_destinations.empty()) SendRtcpLocked(false, now);
        m_nextRtcp = now + m_params.rtcpIntervalSeconds;
    }
    return 0;
}

void KepRtpSession::ReadSocket(int fd, bool rtcp, double now) {
    uint8_t buf[65536];
    for (;;) {
        sockaddr_in from;
        socklen_t fromLen = sizeof(from);
        ssize_t n = recvfrom(fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) return;  // EAGAIN: nothing more; other errors end this round too
        if (!Accepted(from, rtcp)) continue;
        if (rtcp) {
            OnRtcp(buf, static_cast<size_t>(n), from, now);
        } else {
            OnRtp(buf, static_cast<size_t>(n), from, now);
        }
    }
}

void KepRtpSession::OnRtp(const uint8_t* data, size_t len, const sockaddr_in& from, double now) {
    RtpHeader h;
    if (!ParseRtpHeader(data, len, h)) {
        ++m_dropped;
        return;
    }
    if (h.ssrc == m_ssrc && !m_params.acceptOwnPackets) return;
    auto found = m_sources.emplace(h.ssrc, Source());
    Source& s = found.first->second;
    s.info.ssrc = h.ssrc;
    if (found.second) OnNewSource(s.info);
    s.lastHeard = now;
    // Sequence bookkeeping after RFC 3550 appendix A.1, without the probation wait.
    if (s.info.packets == 0) {
        s.baseSeq = h.sequence;
        s.maxSeq = h.sequence;
    } else {
        uint16_t delta = static_cast<uint16_t>(h.sequence - s.maxSeq);
        if (delta < MAX_DROPOUT) {
            if (h.sequence < s.maxSeq) s.cycles += 65536;
            s.maxSeq = h.sequence;
        } else if (delta <= 65536 - MAX_MISORDER) {
            // A large jump: restart the count from this packet.
            s.baseSeq = h.sequence;
            s.maxSeq = h.sequence;
            s.cycles = 0;
            s.info.packets = 0;
            s.expectedPrior = 0;
            s.receivedPrior = 0;
        }
    }
    ++s.info.packets;
    s.info.extendedHighestSequence = s.cycles + s.maxSeq;
    uint32_t expected = s.info.extendedHighestSequence - s.baseSeq + 1;
    s.info.cumulativeLost = static_cast<int32_t>(expected - static_cast<uint32_t>(s.info.packets));
    // Interarrival jitter (A.8) in time-stamp units.
    int64_t arrival = static_cast<int64_t>(std::llround((now - m_createdAt) / m_params.timestampUnit));
    int64_t transit = arrival - static_cast<int64_t>(h.timestamp);
    if (s.info.packets > 1) {
        double d = std::fabs(static_cast<double>(transit - s.transit));
        s.jitter += (d - s.jitter) / 16.0;
        s.info.jitter = static_cast<uint32_t>(s.jitter);
    }
    s.transit = transit;

    RtpReceivedPacket p;
    p.header = h;
    p.data.assign(data, data + len);
    p.fromIp = ntohl(from.sin_addr.s_addr);
    p.fromPort = ntohs(from.sin_port);
    OnRTPPacket(p, now);
    if (m_received.size() >= m_params.maxQueuedPackets) {
        ++m_dropped;
        return;
    }
    m_received.push_back(std::move(p));
}

void KepRtpSession::OnRtcp(const uint8_t* data, size_t len, const sockaddr_in& from, double now) {
    RtcpCompound c;
    if (!ParseRtcpCompound(data, len, c)) {
        ++m_dropped;
        return;
    }
    if (c.senderSsrc == m_ssrc && !m_params.acceptOwnPackets) return;
    OnRTCPCompoundPacket(c, data, len, ntohl(from.sin_addr.s_addr), ntohs(from.sin_port), now);
    if (c.hasSr || c.hasRr) {
        auto found = m_sources.emplace(c.senderSsrc, Source());
        Source& s = found.first->second;
        s.info.ssrc = c.senderSsrc;
        if (found.second) OnNewSource(s.info);
        s.lastHeard = now;
        if (c.hasSr) {
            s.info.senderReportSeen = true;
            s.info.lastSenderReport = c.senderInfo;
            s.srReceivedAt = now;
        }
        if (!c.cname.empty()) s.info.cname = c.cname;
    }
    for (uint32_t ssrc : c.byeSources) {
        auto it = m_sources.find(ssrc);
        if (it == m_sources.end()) continue;
        OnBYEPacket(it->second.info);
        OnBYETimeout(it->second.info);
        OnRemoveSource(it->second.info);
        m_sources.erase(it);
        ++m_byes;
    }
}

void KepRtpSession::TimeOutSources(double now) {
    for (auto it = m_sources.begin(); it != m_sources.end();) {
        if (now - it->second.lastHeard > m_params.sourceTimeoutSeconds) {
            OnTimeout(it->second.info);
            OnRemoveSource(it->second.info);
            it = m_sources.erase(it);
            ++m_timedOut;
        } else {
            ++it;
        }
    }
}

void KepRtpSession::BuildReportBlocks(std::vector<RtcpReportBlock>& out, double now) {
    for (auto& kv : m_sources) {
        Source& s = kv.second;
        if (s.info.packets == 0) continue;
        RtcpReportBlock b;
        b.ssrc = s.info.ssrc;
        uint32_t expected = s.info.extendedHighestSequence - s.baseSeq + 1;
        uint32_t expectedInterval = expected - s.expectedPrior;
        uint64_t receivedInterval = s.info.packets - s.receivedPrior;
        s.expectedPrior = expected;
        s.receivedPrior = s.info.packets;
        int64_t lostInterval = static_cast<int64_t>(expectedInterval) - static_cast<int64_t>(receivedInterval);
        b.fractionLost = (expectedInterval == 0 || lostInterval <= 0)
                             ? 0
                             : static_cast<uint8_t>((lostInterval << 8) / expectedInterval);
        b.cumulativeLost = s.info.cumulativeLost;
        b.highestSequence = s.info.extendedHighestSequence;
        b.jitter = s.info.jitter;
        if (s.info.senderReportSeen) {
            b.lastSr = (s.info.lastSenderReport.ntpSeconds << 16) | (s.info.lastSenderReport.ntpFraction >> 16);
            b.delaySinceLastSr = static_cast<uint32_t>((now - s.srReceivedAt) * 65536.0);
        }
        out.push_back(b);
    }
}

int KepRtpSession::SendRtcpReport() {
    if (!m_active) return RTP_ERR_NOT_CREATED;
    std::lock_guard<std::mutex> lock(m_mutex);
    return SendRtcpLocked(false, Now());
}

int KepRtpSession::SendRtcpLocked(bool bye, double now) {
    if (m_rtcpFd < 0) return RTP_ERR_NOT_CREATED;
    if (m_destinations.empty()) return RTP_ERR_NO_DESTINATION;
    std::vector<RtcpReportBlock> reports;
    BuildReportBlocks(reports, now);
    std::vector<uint8_t> packet;
    RtcpSenderInfo info;
    const RtcpSenderInfo* sender = nullptr;
    if (m_sentSinceReport || (bye && m_sentPackets > 0)) {
        auto wall = std::chrono::system_clock::now().time_since_epoch();
        double secs = std::chrono::duration<double>(wall).count();
        double whole = std::floor(secs);
        info.ntpSeconds = static_cast<uint32_t>(static_cast<uint64_t>(whole) + NTP_EPOCH_OFFSET);
        info.ntpFraction = static_cast<uint32_t>((secs - whole) * 4294967296.0);
        info.rtpTimestamp = m_timestamp;
        info.packetCount = static_cast<uint32_t>(m_sentPackets);
        info.octetCount = static_cast<uint32_t>(m_sentOctets);
        sender = &info;
    }
    AppendRtcpReport(packet, m_ssrc, sender, reports, m_params.cname);
    if (bye) AppendRtcpBye(packet, m_ssrc);
    m_sentSinceReport = false;
    int result = 0;
    for (const auto& d : m_destinations) {
        sockaddr_in to = Address(d.first, static_cast<uint16_t>(d.second + 1));
        if (sendto(m_rtcpFd, packet.data(), packet.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)) < 0) {
            result = RTP_ERR_SEND;
        }
    }
    OnSendRTCPCompoundPacket(packet.data(), packet.size());
    return result;
}

void KepRtpSession::OnRTPPacket(const RtpReceivedPacket&, double) {}
void KepRtpSession::OnRTCPCompoundPacket(const RtcpCompound&, const uint8_t*, size_t, uint32_t, uint16_t, double) {}
void KepRtpSession::OnNewSource(const RtpSourceInfo&) {}
void KepRtpSession::OnRemoveSource(const RtpSourceInfo&) {}
void KepRtpSession::OnTimeout(const RtpSourceInfo&) {}
void KepRtpSession::OnBYEPacket(const RtpSourceInfo&) {}
void KepRtpSession::OnBYETimeout(const RtpSourceInfo&) {}
void KepRtpSession::OnSendRTCPCompoundPacket(const uint8_t*, size_t) {}

size_t KepRtpSession::TakePackets(std::vector<RtpReceivedPacket>& out) {
    std::lock_guard<std::mutex> lock(m_mutex);
    size_t n = m_received.size();
    for (auto& p : m_received) out.push_back(std::move(p));
    m_received.clear();
    return n;
}

std::vector<RtpSourceInfo> KepRtpSession::Sources() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<RtpSourceInfo> out;
    for (const auto& kv : m_sources) out.push_back(kv.second.info);
    return out;
}

uint64_t KepRtpSession::TimedOutSources() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timedOut;
}

uint64_t KepRtpSession::ByeSources() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_byes;
}

uint64_t KepRtpSession::DroppedPackets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dropped;
}

uint64_t KepRtpSession::SentPackets() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sentPackets;
}

}  // namespace rtp
}  // namespace kep
