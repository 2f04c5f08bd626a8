// The gateway's RTP session over real loopback sockets: the test sends RTP
// and RTCP (SR, BYE) datagrams itself; a session derived from
// CCommonRTPExtSession records which hooks the session calls and in which
// order, and the plain session keeps its bookkeeping with its empty hooks.
#include "CommonRTPExtSession.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "KepRtpWire.h"

using namespace kep::rtp;

namespace {

const uint32_t LOOPBACK = 0x7F000001;

RtpSessionParams LoopParams(bool thread) {
    RtpSessionParams p;
    p.bindIp = LOOPBACK;
    p.usePollThread = thread;
    p.rtcpIntervalSeconds = 3600;  // reports only when asked
    return p;
}

template <class F>
bool Eventually(F f) {
    for (int i = 0; i < 1000; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The test's own sender: a UDP socket on loopback that writes RTP and RTCP
// datagrams to the session's two ports.
class Peer {
public:
    explicit Peer(uint32_t ssrc) : m_ssrc(ssrc) {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    ~Peer() { close(m_fd); }

    void SendRtp(uint16_t port, uint16_t seq, const std::string& payload) {
        std::vector<uint8_t> d(RTP_HEADER_LEN + payload.size());
        WriteRtpHeader(d.data(), 96, false, seq, 1000u + seq * 3000u, m_ssrc);
        std::copy(payload.begin(), payload.end(), d.begin() + RTP_HEADER_LEN);
        SendTo(port, d);
    }
    void SendReport(uint16_t port, bool bye) {
        std::vector<uint8_t> d;
        RtcpSenderInfo info;
        info.packetCount = 3;
        info.octetCount = 12;
        AppendRtcpReport(d, m_ssrc, &info, {}, "peer@test");
        if (bye) AppendRtcpBye(d, m_ssrc);
        SendTo(port, d);
    }

private:
    void SendTo(uint16_t port, const std::vector<uint8_t>& d) {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(LOOPBACK);
        to.sin_port = htons(port);
        ASSERT_EQ(static_cast<ssize_t>(d.size()),
                  sendto(m_fd, d.data(), d.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    }

    int m_fd;
    uint32_t m_ssrc;
};

// Records each hook call as "<hook> <ssrc or size>" and still runs the
// gateway's (empty) hook.
class RecordingSession : public CCommonRTPExtSession {
public:
    ~RecordingSession() override { Destroy(); }

    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    size_t Count(const std::string& hook) {
        size_t n = 0;
        for (const auto& e : Events()) n += e.compare(0, hook.size() + 1, hook + " ") == 0 ? 1 : 0;
        return n;
    }
    std::vector<uint8_t> LastSentRtcp() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lastSent;
    }

protected:
    void OnRTPPacket(const RtpReceivedPacket& packet, double t) override {
        Add("rtp", packet.header.sequence);
        CCommonRTPExtSession::OnRTPPacket(packet, t);
    }
    void OnRTCPCompoundPacket(const RtcpCompound& packet, const uint8_t* data, size_t len, uint32_t ip, uint16_t port,
                              double t) override {
        Add("rtcp", packet.senderSsrc);
        CCommonRTPExtSession::OnRTCPCompoundPacket(packet, data, len, ip, port, t);
    }
    void OnNewSource(const RtpSourceInfo& s) override {
        Add("new", s.ssrc);
        CCommonRTPExtSession::OnNewSource(s);
    }
    void OnRemoveSource(const RtpSourceInfo& s) override {
        Add("remove", s.ssrc);
        CCommonRTPExtSession::OnRemoveSource(s);
    }
    void OnTimeout(const RtpSourceInfo& s) override {
        Add("timeout", s.ssrc);
        CCommonRTPExtSession::OnTimeout(s);
    }
    void OnBYETimeout(const RtpSourceInfo& s) override {
        Add("byetimeout", s.ssrc);
        CCommonRTPExtSession::OnBYETimeout(s);
    }
    void OnBYEPacket(const RtpSourceInfo& s) override {
        Add("bye", s.ssrc);
        CCommonRTPExtSession::OnBYEPacket(s);
    }
    void OnSendRTCPCompoundPacket(const uint8_t* data, size_t len) override {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_lastSent.assign(data, data + len);
        }
        Add("sent", static_cast<uint32_t>(len));
        CCommonRTPExtSession::OnSendRTCPCompoundPacket(data, len);
    }

private:
    void Add(const char* hook, uint32_t value) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(std::string(hook) + " " + std::to_string(value));
    }

    std::mutex m_mutex;
    std::vector<std::string> m_events;
    std::vector<uint8_t> m_lastSent;
};

TEST(CommonRTPExtSession, HooksFollowPacketsReportsAndBye) {
    RecordingSession rx;
    ASSERT_EQ(0, rx.Create(LoopParams(false)));
    Peer peer(0x1234);
    for (uint16_t seq = 10; seq < 13; ++seq) peer.SendRtp(rx.RtpPort(), seq, "abcd");
    ASSERT_TRUE(Eventually([&] {
        rx.Poll();
        return rx.Count("rtp") == 3;
    }));
    peer.SendReport(rx.RtcpPort(), false);
    ASSERT_TRUE(Eventually([&] {
        rx.Poll();
        return rx.Count("rtcp") == 1;
    }));
    peer.SendReport(rx.RtcpPort(), true);
    ASSERT_TRUE(Eventually([&] {
        rx.Poll();
        return rx.Count("remove") == 1;
    }));
    const std::vector<std::string> want = {"new 4660",  "rtp 10",   "rtp 11",          "rtp 12",     "rtcp 4660",
                                           "rtcp 4660", "bye 4660", "byetimeout 4660", "remove 4660"};
    EXPECT_EQ(want, rx.Events());

    // The hooks took nothing away from the bookkeeping.
    std::vector<RtpReceivedPacket> got;
    EXPECT_EQ(3u, rx.TakePackets(got));
    EXPECT_EQ(12, got[2].header.sequence);
    EXPECT_EQ(1u, rx.ByeSources());
    EXPECT_TRUE(rx.Sources().empty());

    // A report the session sends goes through the send hook: an RR (nothing
    // sent yet) from the session's own source.
    rx.AddDestination(LOOPBACK, 9);
    ASSERT_EQ(0, rx.SendRtcpReport());
    EXPECT_EQ(1u, rx.Count("sent"));
    RtcpCompound sent;
    const std::vector<uint8_t> bytes = rx.LastSentRtcp();
    ASSERT_TRUE(ParseRtcpCompound(bytes.data(), bytes.size(), sent));
    EXPECT_TRUE(sent.hasRr);
    EXPECT_EQ(rx.Ssrc(), sent.senderSsrc);
}

TEST(CommonRTPExtSession, SilentSourceTimesOutThenIsRemoved) {
    RecordingSession rx;
    RtpSessionParams p = LoopParams(false);
    p.sourceTimeoutSeconds = 0.05;
    ASSERT_EQ(0, rx.Create(p));
    Peer peer(77);
    peer.SendRtp(rx.RtpPort(), 1, "x");
    ASSERT_TRUE(Eventually([&] {
        rx.Poll();
        return rx.Count("remove") == 1;
    }));
    const std::vector<std::string> want = {"new 77", "rtp 1", "timeout 77", "remove 77"};
    EXPECT_EQ(want, rx.Events());
    EXPECT_EQ(1u, rx.TimedOutSources());
}

TEST(CommonRTPExtSession, GatewaySessionKeepsBookkeepingOnItsPollThread) {
    // The gateway's own class, hooks empty, polled by its own thread; destroyed
    // while that thread runs.
    CCommonRTPExtSession rx;
    ASSERT_EQ(0, rx.Create(LoopParams(true)));
    Peer a(1);
    Peer b(2);
    a.SendRtp(rx.RtpPort(), 100, "a1");
    b.SendRtp(rx.RtpPort(), 200, "b1");
    a.SendRtp(rx.RtpPort(), 101, "a2");
    std::vector<RtpReceivedPacket> got;
    ASSERT_TRUE(Eventually([&] {
        rx.TakePackets(got);
        return got.size() >= 3;
    }));
    ASSERT_EQ(3u, got.size());
    ASSERT_EQ(2u, rx.Sources().size());
    b.SendReport(rx.RtcpPort(), true);
    ASSERT_TRUE(Eventually([&] { return rx.ByeSources() == 1; }));
    const auto sources = rx.Sources();
    ASSERT_EQ(1u, sources.size());
    EXPECT_EQ(1u, sources[0].ssrc);
    EXPECT_EQ(2u, sources[0].packets);
}

}  // namespace
