// Two sessions on loopback exchange RTP and RTCP over real sockets.
#include "KepRtpSession.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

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
    for (int i = 0; i < 300; ++i) {
        if (f()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

TEST(RtpSession, CreateRefusesOddPortAndTwice) {
    KepRtpSession s;
    RtpSessionParams p = LoopParams(false);
    p.portBase = 7789;
    EXPECT_EQ(RTP_ERR_BAD_ARGUMENT, s.Create(p));
    EXPECT_EQ(RTP_ERR_NOT_CREATED, s.SendPacket("x", 1, 0, false, 1));
    p.portBase = 0;
    ASSERT_EQ(0, s.Create(p));
    EXPECT_EQ(RTP_ERR_ALREADY_CREATED, s.Create(p));
    EXPECT_EQ(RTP_ERR_NO_DEFAULT, s.SendPacket("x", 1));
    EXPECT_EQ(0, s.SetDefaultPayloadType(8));
    EXPECT_EQ(RTP_ERR_NO_DESTINATION, s.SendPacket("x", 1));
    EXPECT_EQ(0, s.AddDestination(LOOPBACK, 9));
    std::vector<uint8_t> big(2000);
    EXPECT_EQ(RTP_ERR_TOO_BIG, s.SendPacket(big.data(), big.size()));
    EXPECT_STREQ("packet too big", RtpErrorText(RTP_ERR_TOO_BIG));
}

TEST(RtpSession, SendsWithDefaultsAndTracksSource) {
    KepRtpSession tx;
    KepRtpSession rx;
    ASSERT_EQ(0, tx.Create(LoopParams(false)));
    ASSERT_EQ(0, rx.Create(LoopParams(true)));
    tx.AddDestination(LOOPBACK, rx.RtpPort());
    // RTCP goes to port + 1: the system-picked ports of rx need not be
    // adjacent, so reports are checked in the next test with a fixed base.
    tx.SetDefaultPayloadType(8);
    tx.SetDefaultMark(true);
    tx.SetDefaultTimestampIncrement(160);
    uint8_t payload[160] = {};
    for (int i = 0; i < 3; ++i) ASSERT_EQ(0, tx.SendPacket(payload, sizeof(payload)));

    std::vector<RtpReceivedPacket> got;
    ASSERT_TRUE(Eventually([&] {
        rx.TakePackets(got);
        return got.size() >= 3;
    }));
    ASSERT_EQ(3u, got.size());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(8, got[i].header.payloadType);
        EXPECT_TRUE(got[i].header.marker);
        EXPECT_EQ(tx.Ssrc(), got[i].header.ssrc);
        EXPECT_EQ(172u, got[i].data.size());
        EXPECT_EQ(tx.RtpPort(), got[i].fromPort);
    }
    EXPECT_EQ(static_cast<uint16_t>(got[0].header.sequence + 1), got[1].header.sequence);
    EXPECT_EQ(got[0].header.timestamp + 160, got[1].header.timestamp);
    EXPECT_EQ(got[1].header.timestamp + 160, got[2].header.timestamp);
    auto sources = rx.Sources();
    ASSERT_EQ(1u, sources.size());
    EXPECT_EQ(3u, sources[0].packets);
    EXPECT_EQ(0, sources[0].cumulativeLost);
}

TEST(RtpSession, AcceptListFiltersSenders) {
    KepRtpSession a;
    KepRtpSession b;
    KepRtpSession rx;
    ASSERT_EQ(0, a.Create(LoopParams(false)));
    ASSERT_EQ(0, b.Create(LoopParams(false)));
    ASSERT_EQ(0, rx.Create(LoopParams(true)));
    rx.SetReceiveMode(RtpReceiveMode::AcceptSome);
    rx.AddToAcceptList(LOOPBACK, b.RtpPort());
    a.AddDestination(LOOPBACK, rx.RtpPort());
    b.AddDestination(LOOPBACK, rx.RtpPort());
    ASSERT_EQ(0, a.SendPacket("a", 1, 0, false, 1));
    ASSERT_EQ(0, b.SendPacket("b", 1, 0, false, 1));
    std::vector<RtpReceivedPacket> got;
    ASSERT_TRUE(Eventually([&] {
        rx.TakePackets(got);
        return !got.empty();
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    rx.TakePackets(got);
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(b.Ssrc(), got[0].header.ssrc);
}

TEST(RtpSession, SenderReportByeAndTimeout) {
    // Fixed even port bases so that RTCP lands on port + 1; retried on a clash.
    KepRtpSession tx;
    KepRtpSession rx;
    RtpSessionParams p = LoopParams(false);
    int rc = -1;
    for (uint16_t base = 41000; base < 41400 && rc != 0; base += 2) {
        p.portBase = base;
        rc = rx.Create(p);
    }
    ASSERT_EQ(0, rc);
    ASSERT_EQ(rx.RtpPort() + 1, rx.RtcpPort());
    ASSERT_EQ(0, tx.Create(LoopParams(false)));
    tx.AddDestination(LOOPBACK, rx.RtpPort());
    ASSERT_EQ(0, tx.SendPacket("abcd", 4, 0, true, 160));
    ASSERT_EQ(0, tx.SendRtcpReport());
    ASSERT_TRUE(Eventually([&] {
        rx.Poll();
        auto s = rx.Sources();
        return s.size() == 1 && s[0].senderReportSeen;
    }));
    auto s = rx.Sources();
    EXPECT_EQ(1u, s[0].lastSenderReport.packetCount);
    EXPECT_EQ(4u, s[0].lastSenderReport.octetCount);
    EXPECT_FALSE(s[0].cname.empty());

    tx.BYEDestroy(1.0, "");
    EXPECT_FALSE(tx.IsActive());
    ASSERT_TRUE(Eventually([&] {
        rx.Poll();
        return rx.ByeSources() == 1;
    }));
    EXPECT_TRUE(rx.Sources().empty());

    // A source that falls silent is timed out.
    KepRtpSession quiet;
    ASSERT_EQ(0, quiet.Create(LoopParams(false)));
    quiet.AddDestination(LOOPBACK, rx.RtpPort());
    ASSERT_EQ(0, quiet.SendPacket("q", 1, 0, false, 1));
    ASSERT_TRUE(Eventually([&] {
        rx.Poll();
        return rx.Sources().size() == 1;
    }));
    rx.Destroy();
    p.sourceTimeoutSeconds = 0.05;
    ASSERT_EQ(0, rx.Create(p));
    ASSERT_EQ(0, quiet.SendPacket("q", 1, 0, false, 1));
    ASSERT_TRUE(Eventually([&] {
        rx.Poll();
        return rx.TimedOutSources() == 1;
    }));
}
