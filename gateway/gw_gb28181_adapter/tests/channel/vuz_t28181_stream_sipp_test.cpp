// Media sessions of a channel against SIPp cameras on loopback: live video
// (INVITE with the media unit's address, 200 with SDP, ACK, PS over RTP sent
// by the camera to the offered address and taken by a media-unit double,
// BYE), refused and unanswered INVITEs, a BYE from the camera, and playback
// with a MANSRTSP speed and position control in INFO.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "KepErrorCode.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "StreamParam.h"
#include "kep_process_test_util.h"
#include "t28181_channel_fixture.h"
#include "vuz_t28181_stream_session.h"

namespace {

// The media unit's receiving socket.
class MediaUnitDouble {
public:
    MediaUnitDouble() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~MediaUnitDouble() { ::close(m_fd); }
    uint16_t port() const { return m_port; }
    // Datagrams that arrive until `ms` pass without one.
    std::vector<std::string> Collect(int firstMs, int gapMs) {
        std::vector<std::string> got;
        int wait = firstMs;
        while (true) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, wait) <= 0) break;
            char buf[2048];
            ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
            if (n > 0) got.emplace_back(buf, static_cast<size_t>(n));
            wait = gapMs;
        }
        return got;
    }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

class StreamSippTest : public T28181ChannelTest {
protected:
    void SetUp() override {
        if (std::string(GB_SIPP_PROGRAM).empty() || std::string(GB_SIPP_PROGRAM).find("NOTFOUND") != std::string::npos)
            KEP_TEST_SKIP("sipp is not installed (Debian package sip-tester)");
        T28181ChannelTest::SetUp();
    }
    // SIPp as the camera, listening on its own port; the device points there.
    std::unique_ptr<kep::test::ChildProcess> StartCamera(const std::string& scenario,
                                                         const std::vector<std::string>& extra = {}) {
        std::vector<std::string> args = {"-sf",
                                         std::string(GB_CHANNEL_SIPP_DIR) + "/" + scenario,
                                         "-s",
                                         kCamera,
                                         "-i",
                                         "127.0.0.1",
                                         "-p",
                                         std::to_string(m_sippPort),
                                         "-m",
                                         "1",
                                         "-recv_timeout",
                                         "10000",
                                         "-timeout",
                                         "30s",
                                         "-nostdin"};
        args.insert(args.end(), extra.begin(), extra.end());
        std::unique_ptr<kep::test::ChildProcess> sipp(new kep::test::ChildProcess(GB_SIPP_PROGRAM, args));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        PointDeviceAt(m_sippPort);
        return sipp;
    }
    // Stream parameters of the media unit's receiving address.
    std::unique_ptr<CStreamParam> Stream(uint32_t businessType, uint16_t port) {
        std::unique_ptr<CStreamParam> param(m_lens->CreateStreamParam("svc-" + std::to_string(businessType)));
        param->m_nBusinessType = businessType;
        param->m_nRecvStreamMode = 2;  // the media unit receives
        param->m_nDstVideoIP = 0x7F000001;
        param->m_nDstVideoPort = port;
        param->m_nDstTransProtocol = 1;
        EXPECT_EQ(0, m_lens->CheckSpecialCase(param.get()));
        return param;
    }

    uint16_t m_sippPort = FreeUdpPort();

private:
    static uint16_t FreeUdpPort() { return static_cast<uint16_t>(kep::test::freeUdpTcpPort()); }
};

}  // namespace

TEST_F(StreamSippTest, LiveStreamReachesTheMediaUnitAndEndsWithBye) {
    const std::string ps = m_home.path() + "/camera.ps";
    ASSERT_EQ(0, kep::test::runCommand({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                        "testsrc=size=320x240:rate=25", "-t", "2", "-c:v", "libx264", "-f", "mpeg",
                                        "-y", ps}));
    MediaUnitDouble mediaUnit;
    auto camera =
        StartCamera("live_device.xml",
                    {"-set", "sender", std::string(GB_CHANNEL_SIPP_DIR) + "/../send_ps_rtp.py", "-set", "psfile", ps});
    auto param = Stream(1, mediaUnit.port());
    ASSERT_EQ(0, m_lens->NegotiateStreamParam(param.get())) << camera->Output();
    ASSERT_NE(nullptr, param->m_pUserData);
    auto* session = static_cast<CT28181StreamSession*>(param->m_pUserData);
    EXPECT_NE(0u, session->GetParam().GetResponseID());
    EXPECT_EQ(30000u, param->m_nSrcRtpVideoPort) << "the camera's answer is decoded into the stream";
    ASSERT_EQ(0, m_lens->StartStream(nullptr, nullptr, param.get(), false));

    const std::vector<std::string> packets = mediaUnit.Collect(5000, 1000);
    ASSERT_FALSE(packets.empty()) << camera->Output();
    std::string payload;
    for (const std::string& p : packets) {
        ASSERT_GE(p.size(), 13u);
        EXPECT_EQ(0x80, static_cast<unsigned char>(p[0]) & 0xC0) << "RTP version 2";
        EXPECT_EQ(96, static_cast<unsigned char>(p[1]) & 0x7F) << "PS payload type";
        payload += p.substr(12);
    }
    EXPECT_EQ(std::string("\x00\x00\x01\xBA", 4), payload.substr(0, 4)) << "the stream starts a PS pack";
    const std::string file = kep::test::readFile(ps);
    EXPECT_EQ(file.substr(0, payload.size()), payload) << "the camera's PS arrives whole and in order";
    EXPECT_EQ(std::min<size_t>(file.size(), 40 * 1400), payload.size());

    EXPECT_EQ(0, m_lens->StopStream(param.get(), false));
    EXPECT_EQ(nullptr, param->m_pUserData);
    EXPECT_EQ(0, m_lens->StopStream(param.get(), false)) << "a second stop finds no session";
    EXPECT_EQ(0, camera->Wait(20)) << "the camera waits for the BYE:\n" << camera->Output();
    EXPECT_EQ(0u, KepVesk::SipStack::GetAgentClient()->DialogCount());
}

TEST_F(StreamSippTest, RefusedInviteFailsAndKeepsNoSession) {
    auto camera = StartCamera("live_refused.xml");
    auto param = Stream(1, 40000);
    EXPECT_EQ(KEP_VUZ_REV_STREAM_REQUEST_ERROR, m_lens->NegotiateStreamParam(param.get()));
    EXPECT_EQ(nullptr, param->m_pUserData);
    EXPECT_EQ(0, camera->Wait(20)) << "the refusal is acknowledged:\n" << camera->Output();
}

TEST_F(StreamSippTest, UnansweredInviteTimesOut) {
    m_device.SetAnswer(0);  // a camera that never answers
    auto param = Stream(1, 40000);
    EXPECT_EQ(KEP_NULL_POINTER, m_lens->NegotiateStreamParam(param.get()));
    EXPECT_EQ(nullptr, param->m_pUserData);
    KepVesk::SipStack::SipParsedMessage invite;
    ASSERT_TRUE(m_device.Next(invite, 500));
    EXPECT_EQ("INVITE", invite.method);
    EXPECT_NE(std::string::npos, invite.body.find("c=IN IP4 127.0.0.1"));
    EXPECT_NE(std::string::npos, invite.body.find("m=video 40000"));
    EXPECT_EQ("svc-1@127.0.0.1", invite.callId);
    EXPECT_EQ(0u, KepVesk::SipStack::GetAgentClient()->DialogCount());
}

TEST_F(StreamSippTest, ByeFromTheCameraEndsTheDialog) {
    auto camera = StartCamera("live_bye_from_device.xml");
    auto param = Stream(1, 40000);
    ASSERT_EQ(0, m_lens->NegotiateStreamParam(param.get()));
    ASSERT_EQ(0, m_lens->StartStream(nullptr, nullptr, param.get(), false));
    EXPECT_EQ(0, camera->Wait(20)) << "its BYE is answered:\n" << camera->Output();
    EXPECT_EQ(0u, KepVesk::SipStack::GetAgentClient()->DialogCount());
    EXPECT_EQ(KEP_FAIL, m_lens->StopStream(param.get(), false)) << "no dialog left to end";
    EXPECT_EQ(nullptr, param->m_pUserData) << "the session is freed all the same";
}

TEST_F(StreamSippTest, PlaybackWithSpeedAndPositionControl) {
    auto camera = StartCamera("playback_device.xml");
    auto param = Stream(8, 40000);
    param->m_strRecordStartTime = "20261217000000";
    param->m_strRecordEndTime = "20261217010000";
    ASSERT_EQ(0, m_lens->NegotiateStreamParam(param.get())) << camera->Output();
    ASSERT_EQ(0, m_lens->StartStream(nullptr, nullptr, param.get(), false));
    STREAM_CONTROL_PARAM_S control;
    std::memset(&control, 0, sizeof(control));
    control.tGMT = 1797465600 + 120;  // 2026-12-17 00:02:00 UTC
    control.eControlCode = PLAYRESTART;
    control.ePlayRate = RATE_2X;
    EXPECT_EQ(0, m_lens->PlayBackStreamControl(control, param.get()));
    control.ePlayRate = RATE_MAX;
    EXPECT_EQ(KEP_PARA_INVALID, m_lens->PlayBackStreamControl(control, param.get())) << "no INFO for a bad rate";
    EXPECT_EQ(0, m_lens->StopStream(param.get(), false));
    EXPECT_EQ(0, camera->Wait(20)) << "the camera checks the INVITE, the INFO and the BYE:\n" << camera->Output();
}
