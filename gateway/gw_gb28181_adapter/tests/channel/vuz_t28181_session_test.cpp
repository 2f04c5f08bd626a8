// Stream session parameters and factory, the MANSRTSP control body of
// playback, and the channel's NAT decision.
#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <memory>
#include <string>
#include <thread>

#include "KepErrorCode.h"
#include "StreamParam.h"
#include "VuzConfigMgr.h"
#include "t28181_channel_fixture.h"
#include "vuz_t28181_broadcast.h"
#include "vuz_t28181_live.h"
#include "vuz_t28181_playback.h"
#include "vuz_t28181_stream_session.h"
#include "vuz_t28181_talk.h"

namespace {

class SessionTest : public T28181ChannelTest {};

STREAM_CONTROL_PARAM_S Control(int64_t gmt, int code, int rate) {
    STREAM_CONTROL_PARAM_S control;
    std::memset(&control, 0, sizeof(control));
    control.tGMT = gmt;
    control.eControlCode = static_cast<VUZ_STREAM_CONTROL_CODE_E>(code);
    control.ePlayRate = static_cast<VUZ_STREAM_PLAY_RATE_S>(rate);
    return control;
}

}  // namespace

TEST_F(SessionTest, FactoryPicksTheSessionByBusinessType) {
    struct Case {
        uint32_t type;
        const char* kind;  // nullptr: no session
    };
    const Case cases[] = {{0, nullptr},  {1, "live"},      {2, "live"},     {3, "playback"}, {4, "playback"},
                          {5, "talk"},   {6, "broadcast"}, {7, "playback"}, {8, "playback"}, {9, nullptr},
                          {26, nullptr}, {27, "playback"}, {28, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        CStreamParam param("svc");
        param.m_nBusinessType = c.type;
        CT28181StreamSession* s =
            CT28181StreamSession::CreateT28181StreamSessionFactory(m_dev, m_lens.get(), kCamera, &param, false, false);
        if (c.kind == nullptr) {
            EXPECT_EQ(nullptr, s);
            continue;
        }
        ASSERT_NE(nullptr, s);
        const std::string kind = dynamic_cast<CT28181Live*>(s) != nullptr        ? "live"
                                 : dynamic_cast<CT28181Playback*>(s) != nullptr  ? "playback"
                                 : dynamic_cast<CT28181Talk*>(s) != nullptr      ? "talk"
                                 : dynamic_cast<CT28181Broadcast*>(s) != nullptr ? "broadcast"
                                                                                 : "other";
        EXPECT_EQ(c.kind, kind);
        CT28181StreamSession::FreeT28282StreamSession(s);
    }
    CStreamParam param("svc");
    param.m_nBusinessType = 1;
    EXPECT_EQ(nullptr, CT28181StreamSession::CreateT28181StreamSessionFactory(nullptr, m_lens.get(), kCamera, &param,
                                                                              false, false));
    EXPECT_EQ(nullptr,
              CT28181StreamSession::CreateT28181StreamSessionFactory(m_dev, nullptr, kCamera, &param, false, false));
    EXPECT_EQ(nullptr, CT28181StreamSession::CreateT28181StreamSessionFactory(m_dev, m_lens.get(), kCamera, nullptr,
                                                                              false, false));
}

TEST_F(SessionTest, InviteTextsOfTheParameters) {
    CStreamParam live("svc-live");
    live.m_nBusinessType = 1;
    CStreamParam playback("svc-pb");
    playback.m_nBusinessType = 4;
    T28181StreamSessionParam a("34020000001320000001", kCamera, "10.1.2.3", 5061, &live, false, false);
    T28181StreamSessionParam b("34020000001320000001", kCamera, "10.1.2.3", 5061, &playback, false, true);
    EXPECT_EQ("34020000001320000001@10.1.2.3:5061", a.GetUri());
    EXPECT_EQ(std::string(kCamera) + "@10.1.2.3:5061", b.GetUri()) << "the camera id when asked for";
    EXPECT_EQ("svc-live@127.0.0.1", a.GetCallID());
    const std::string s1 = a.GetSubject();
    const std::string s2 = b.GetSubject();
    EXPECT_EQ(std::string(kCamera) + ":0,34020000002000000001:", s1.substr(0, s1.rfind(':') + 1)) << "live: 0";
    EXPECT_EQ(std::string(kCamera) + ":1,34020000002000000001:", s2.substr(0, s2.rfind(':') + 1)) << "other: 1";
    EXPECT_EQ(std::stoul(s1.substr(s1.rfind(':') + 1)) + 1, std::stoul(s2.substr(s2.rfind(':') + 1)))
        << "consecutive receive sequences, whatever the session";
    EXPECT_EQ("deviceID=34020000001320000001,cameraID=" + std::string(kCamera) + ",deviceIP=10.1.2.3:5061",
              a.ToString());
    EXPECT_EQ(0u, m_lens->GetStreamCallSeq());
    EXPECT_EQ(1u, m_lens->GetStreamCallSeq());
}

TEST_F(SessionTest, MansrtspBodies) {
    CStreamParam stream("svc");
    stream.m_nBusinessType = 4;
    stream.m_strRecordStartTime = "20261217000000";
    const int64_t start = 1797465600;  // 2026-12-17 00:00:00 UTC
    CT28181Playback session(
        T28181StreamSessionParam("34020000001320000001", kCamera, "127.0.0.1", 5060, &stream, false, false));
    struct Case {
        const char* name;
        int64_t gmt;
        int code;
        int rate;
        int result;
        const char* body;
    };
    const Case cases[] = {
        {"play at normal rate from 120 s", start + 120, PLAYFAST, NORMAL, 0,
         "PLAY MANSRTSP/1.0\r\nCSeq:5\r\nScale:1.00000\r\nRange: npt=120-\r\n"},
        {"no position", -2, PLAYRESTART, NORMAL, 0, "PLAY MANSRTSP/1.0\r\nCSeq:5\r\nScale:1.00000\r\n\r\n"},
        {"before the record start", start - 50, PLAYSLOW, RATE_1_32X, 0,
         "PLAY MANSRTSP/1.0\r\nCSeq:5\r\nScale:0.03125\r\nRange: npt=0-\r\n"},
        {"pause at four times", start + 300, PLAYPAUSE, RATE_4X, 0,
         "PAUSE MANSRTSP/1.0\r\nCSeq:5\r\nScale:4.00000\r\nRange: npt=300-\r\n"},
        {"32 times", -2, PLAYFAST, RATE_32X, 0, "PLAY MANSRTSP/1.0\r\nCSeq:5\r\nScale:32.00000\r\n\r\n"},
        {"rate out of range", -2, PLAYFAST, RATE_MAX, KEP_PARA_INVALID, ""},
        {"negative rate", -2, PLAYFAST, -1, KEP_PARA_INVALID, ""},
        {"code out of range", -2, PLAY_MAX, NORMAL, KEP_PARA_INVALID, ""},
        {"negative code", -2, -1, NORMAL, KEP_PARA_INVALID, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body;
        EXPECT_EQ(c.result, session.EncodeStreamControlReq(Control(c.gmt, c.code, c.rate), body));
        if (c.result == 0) {
            EXPECT_EQ(c.body, body);
        }
    }
}

TEST(LensNatDecision, PrivateListsAndPublicAddresses) {
    struct ListCase {
        std::list<std::string> list;
        const char* device;
        bool cross;
    };
    const ListCase lists[] = {
        {{"10.1.0.0/16"}, "10.1.2.3", false},
        {{"10.1.0.0/16"}, "10.2.0.1", true},
        {{"10.1.0.0", "10.1.0.0/0", "10.1.0.0/33"}, "10.1.2.3", true},
        {{"10.1.2.3/32"}, "10.1.2.3", false},
        {{"10.1.2.3/32"}, "10.1.2.4", true},
        {{}, "10.1.2.3", true},
    };
    for (const ListCase& c : lists) EXPECT_EQ(c.cross, CT28181Lens::IsNeedCrossNetwork(c.list, c.device)) << c.device;
    EXPECT_TRUE(CT28181Lens::IsNeedCrossNetworkWithoutPrivateIpList("192.168.1.10", "203.0.113.5", "198.51.100.7"));
    EXPECT_FALSE(CT28181Lens::IsNeedCrossNetworkWithoutPrivateIpList("192.168.1.10", "203.0.113.5", "192.168.1.20"));
    EXPECT_FALSE(CT28181Lens::IsNeedCrossNetworkWithoutPrivateIpList("local", "203.0.113.5", "198.51.100.7"));
    struct PublicCase {
        const char* ip;
        bool isPublic;
    };
    const PublicCase ips[] = {{"10.0.0.0", true},        {"10.255.255.255", true}, {"172.15.255.255", true},
                              {"172.32.0.0", true},      {"10.0.0.1", false},      {"172.31.255.254", false},
                              {"192.168.255.255", true}, {"192.168.0.1", false},   {"not an address", true}};
    for (const PublicCase& c : ips) EXPECT_EQ(c.isPublic, CT28181Lens::IsPublicNatIP(c.ip)) << c.ip;
}

TEST_F(SessionTest, NatAddressWithoutCrossNetworkKeepsTheMediaUnitAddress) {
    m_device.SetAnswer(0);  // only the offer matters
    auto param = std::unique_ptr<CStreamParam>(m_lens->CreateStreamParam("svc-nat"));
    param->m_nBusinessType = 1;
    param->m_nRecvStreamMode = 2;
    param->m_nDstVideoIP = 0x0A000005;  // 10.0.0.5, the media unit
    param->m_nDstVideoPort = 40000;
    param->m_nDstNatIP = 0xCB007105;  // 203.0.113.5, its NAT address
    param->m_nNatVideoPort = 50000;
    // No private list, and the gateway's own address is no private one: the
    // device is reached without the NAT address.
    std::thread setup([&] { m_lens->NegotiateStreamParam(param.get()); });
    KepVesk::SipStack::SipParsedMessage invite;
    ASSERT_TRUE(m_device.Next(invite));
    setup.join();
    EXPECT_NE(std::string::npos, invite.body.find("c=IN IP4 10.0.0.5")) << invite.body;
    EXPECT_NE(std::string::npos, invite.body.find("m=video 40000"));
}
