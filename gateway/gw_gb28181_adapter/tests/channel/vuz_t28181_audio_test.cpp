// Voice broadcast and talk of a channel: the Broadcast notice, the device's
// own INVITE answered with a send-only audio SDP and acknowledged, the audio
// INVITE of a talk, and the BYEs in their order. Broadcast against a SIPp
// device; talk against a scripted device peer (its two dialogs carry two
// Call-IDs, which one SIPp call cannot follow).
#include <gtest/gtest.h>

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

using KepVesk::SipStack::SipMessageParser;
using KepVesk::SipStack::SipParsedMessage;

namespace {

const char kOk[] = "<?xml version=\"1.0\"?><Response><CmdType>Broadcast</CmdType><Result>OK</Result></Response>";

class AudioTest : public T28181ChannelTest {
protected:
    std::unique_ptr<CStreamParam> Stream(uint32_t businessType) {
        std::unique_ptr<CStreamParam> param(m_lens->CreateStreamParam("audio-" + std::to_string(businessType)));
        param->m_nBusinessType = businessType;
        param->m_nRecvStreamMode = 2;
        param->m_nDstVideoIP = 0x7F000001;
        param->m_nDstAudioIP = 0x7F000001;
        param->m_nDstAudioPort = 42000;
        param->m_nDstTransProtocol = 1;
        m_lens->CheckSpecialCase(param.get());
        return param;
    }
    // The device's INVITE after the notice; its Call-ID.
    std::string DeviceInvites(const std::string& callId) {
        const std::string port = std::to_string(m_device.port());
        const std::string sdp =
            "v=0\r\no=cam 0 0 IN IP4 127.0.0.1\r\ns=Play\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
            "m=audio 31000 RTP/AVP 8\r\na=recvonly\r\n";
        m_device.peer().Send(
            "INVITE sip:34020000002000000001@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + port +
                ";branch=z9hG4bK" + callId + "\r\nFrom: <sip:" + std::string(kDevice) +
                "@3402000000>;tag=devinv\r\nTo: <sip:34020000002000000001@3402000000>\r\nCall-ID: " + callId +
                "\r\nCSeq: 1 INVITE\r\nContact: <sip:" + std::string(kDevice) + "@127.0.0.1:" + port +
                ">\r\nContent-Type: application/sdp\r\nContent-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" +
                sdp,
            m_port);
        return callId;
    }
    // The 200 to the device's INVITE (skipping the 100); its To tag.
    std::string OkToInvite(std::string& body) {
        for (int i = 0; i < 5; ++i) {
            const std::string text = m_device.peer().Recv(5000);
            SipParsedMessage msg;
            if (text.empty()) break;
            if (SipMessageParser::Parse(text.data(), text.size(), msg) != 0 || msg.isRequest) continue;
            if (msg.statusCode != 200) continue;
            body = msg.body;
            return msg.toTag;
        }
        return std::string();
    }
    void Ack(const std::string& callId, const std::string& toTag) {
        m_device.peer().Send("ACK sip:34020000002000000001@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" +
                                 std::to_string(m_device.port()) + ";branch=z9hG4bKack" + callId +
                                 "\r\nFrom: <sip:" + std::string(kDevice) +
                                 "@3402000000>;tag=devinv\r\nTo: <sip:34020000002000000001@3402000000>;tag=" + toTag +
                                 "\r\nCall-ID: " + callId + "\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n",
                             m_port);
    }
};

}  // namespace

TEST_F(AudioTest, BroadcastToASippDevice) {
    if (std::string(GB_SIPP_PROGRAM).empty()) KEP_TEST_SKIP("sipp is not installed (Debian package sip-tester)");
    uint16_t sippPort = 0;
    {
        kep::test::SipTestPeer probe;
        sippPort = probe.port();
    }
    std::vector<std::string> args = {"-sf",
                                     std::string(GB_CHANNEL_SIPP_DIR) + "/broadcast_device.xml",
                                     "-s",
                                     kDevice,
                                     "-i",
                                     "127.0.0.1",
                                     "-p",
                                     std::to_string(sippPort),
                                     "-m",
                                     "1",
                                     "-recv_timeout",
                                     "10000",
                                     "-timeout",
                                     "30s",
                                     "-nostdin"};
    std::unique_ptr<kep::test::ChildProcess> sipp(new kep::test::ChildProcess(GB_SIPP_PROGRAM, args));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    PointDeviceAt(sippPort);
    auto param = Stream(6);
    ASSERT_EQ(0, m_lens->NegotiateStreamParam(param.get())) << sipp->Output();
    EXPECT_EQ(31000u, param->m_nSrcRtpAudioPort) << "the device's offer is decoded into the stream";
    ASSERT_EQ(0, m_lens->StartVoiceStream(nullptr, nullptr, param.get()));
    EXPECT_EQ(0, m_lens->StopVoiceStream(param.get()));
    EXPECT_EQ(0, sipp->Wait(20)) << sipp->Output();
    EXPECT_EQ(0u, KepVesk::SipStack::GetAgentClient()->DialogCount());
}

TEST_F(AudioTest, BroadcastRefusedOrNotAnswered) {
    struct Case {
        const char* name;
        int code;
        const char* body;
        int result;
    };
    const Case cases[] = {
        {"result not OK", 200, "<Response><Result>ok</Result></Response>", KEP_FAIL},
        {"no Result", 200, "<Response><CmdType>Broadcast</CmdType></Response>", KEP_FAIL},
        {"silent device", 0, "", KEP_VUZ_DEV_UN_SUPPORT},
        {"OK but no INVITE", 200, kOk, KEP_NULL_POINTER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_device.SetAnswer(c.code, c.body);
        auto param = Stream(6);
        int result = -1;
        std::thread setup([&] { result = m_lens->NegotiateStreamParam(param.get()); });
        SipParsedMessage notice;
        ASSERT_TRUE(m_device.Next(notice));
        EXPECT_EQ("Broadcast", SipMessageParser::XmlElementText(notice.body, "CmdType"));
        setup.join();
        EXPECT_EQ(c.result, result);
        EXPECT_EQ(nullptr, param->m_pUserData);
        while (m_device.Next(notice, 300)) {
        }
    }
}

TEST_F(AudioTest, TalkJoinsTheBroadcastLegAndTheAudioInvite) {
    m_device.SetAnswer(200, kOk);
    auto param = Stream(5);
    int result = -1;
    std::thread setup([&] { result = m_lens->NegotiateStreamParam(param.get()); });
    SipParsedMessage msg;
    ASSERT_TRUE(m_device.Next(msg));
    ASSERT_EQ("MESSAGE", msg.method);
    EXPECT_EQ(kDevice, SipMessageParser::XmlElementText(msg.body, "SourceID"));
    EXPECT_EQ(kCamera, SipMessageParser::XmlElementText(msg.body, "TargetID"));

    const std::string deviceCall = DeviceInvites("talk-leg-1");
    std::string answer;
    const std::string toTag = OkToInvite(answer);
    ASSERT_FALSE(toTag.empty());
    EXPECT_NE(std::string::npos, answer.find("s=BroadCast"));
    EXPECT_NE(std::string::npos, answer.find("a=sendonly"));
    EXPECT_NE(std::string::npos, answer.find("m=audio 42000"));
    const std::string deviceSdp =
        "v=0\r\no=cam 0 0 IN IP4 127.0.0.1\r\ns=Play\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 32000 RTP/AVP 8\r\na=sendonly\r\n";
    m_device.SetAnswer(200, deviceSdp, "application/sdp");
    Ack(deviceCall, toTag);

    ASSERT_TRUE(m_device.Next(msg));
    ASSERT_EQ("INVITE", msg.method) << "the audio from the device";
    EXPECT_NE(std::string::npos, msg.body.find("s=Play"));
    EXPECT_NE(std::string::npos, msg.body.find("a=recvonly"));
    EXPECT_EQ("audio-5@127.0.0.1", msg.callId);
    EXPECT_NE(std::string::npos, msg.subject.find(std::string(kCamera) + ":1,"));
    setup.join();
    ASSERT_EQ(0, result);
    ASSERT_NE(nullptr, param->m_pUserData);

    m_device.SetAnswer(200);
    ASSERT_EQ(0, m_lens->StartVoiceStream(nullptr, nullptr, param.get()));
    ASSERT_TRUE(m_device.Next(msg));
    EXPECT_EQ("ACK", msg.method);
    EXPECT_EQ("audio-5@127.0.0.1", msg.callId);
    EXPECT_EQ(2u, KepVesk::SipStack::GetAgentClient()->DialogCount());

    EXPECT_EQ(0, m_lens->StopVoiceStream(param.get()));
    ASSERT_TRUE(m_device.Next(msg));
    EXPECT_EQ("BYE", msg.method);
    EXPECT_EQ("audio-5@127.0.0.1", msg.callId) << "the audio from the device ends first";
    ASSERT_TRUE(m_device.Next(msg));
    EXPECT_EQ("BYE", msg.method);
    EXPECT_EQ(deviceCall, msg.callId) << "then the broadcast leg";
    EXPECT_EQ("devinv", msg.toTag);
    EXPECT_EQ(0u, KepVesk::SipStack::GetAgentClient()->DialogCount());
}
