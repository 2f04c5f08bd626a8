// INVITE dialogs over real UDP on loopback: SIPp playing devices that answer,
// refuse, end the dialog themselves or invite the platform; a silent peer for
// the INVITE time-out (Timer A retransmission, Timer B) and for the 2xx that
// is re-sent until the device's ACK.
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

#include "SipStack/SipMessageParser.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "SipTestPeer.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"

using namespace KepVesk::SipStack;

namespace {

const char kDevice[] = "34020000001320000001";
const char kOffer[] =
    "v=0\r\no=34020000001310000001 0 0 IN IP4 127.0.0.1\r\ns=Play\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
    "m=video 40000 RTP/AVP 96\r\na=recvonly\r\na=rtpmap:96 PS/90000\r\n";

uint16_t FreeUdpPort() { return static_cast<uint16_t>(kep::test::freeUdpTcpPort()); }

class SipDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::string(SIPCORE_SIPP_PROGRAM).empty() ||
            std::string(SIPCORE_SIPP_PROGRAM).find("NOTFOUND") != std::string::npos) {
            KEP_TEST_SKIP("sipp is not installed (Debian package sip-tester)");
        }
        // T1 of 50 ms: Timer B ends a silent INVITE after 3.2 s.
        kep::test::writeFile(m_dir.path() + "/sipstack.xml", "<Config><T1Ms>50</T1Ms></Config>");
        SipStackAgentCfg cfg;
        cfg.m_strLocalIP = "127.0.0.1";
        cfg.m_strLocalPort = "0";
        cfg.m_strServerID = "34020000002000000001";
        ASSERT_TRUE(GetAgentMgr()->Init(cfg, 100, m_dir.path() + "/sipstack.xml"));
        m_client = GetAgentClient();
        ASSERT_NE(nullptr, m_client);
        m_port = m_client->GetLocalPort();
    }
    void TearDown() override { GetAgentMgr()->UnInit(); }

    // SIPp as a device waiting for our requests on m_sippPort.
    std::unique_ptr<kep::test::ChildProcess> StartDevice(const std::string& scenario) {
        std::vector<std::string> args = {"-sf",
                                         std::string(SIPCORE_SIPP_DIR) + "/" + scenario,
                                         "-s",
                                         kDevice,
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
        std::unique_ptr<kep::test::ChildProcess> sipp(new kep::test::ChildProcess(SIPCORE_SIPP_PROGRAM, args));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its socket is bound
        return sipp;
    }
    std::string Uri() const { return std::string(kDevice) + "@127.0.0.1:" + std::to_string(m_sippPort); }

    kep::test::TempDir m_dir{"sipdialog"};
    SipStackAgentClient* m_client = nullptr;
    uint16_t m_port = 0;
    uint16_t m_sippPort = FreeUdpPort();
};

}  // namespace

TEST_F(SipDialogTest, InviteAnsweredThenAckInfoAndByeInTheDialog) {
    auto sipp = StartDevice("invite_answered.xml");
    SipStackAgentMsgPtr answer = m_client->SyncSendInviteEx(
        "live-1@127.0.0.1", kOffer, Uri(), "34020000001310000001:0,34020000002000000001:0", "127.0.0.1", m_sippPort);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(SIP_STACK_TYPE_INVITE_RSP, answer->GetType());
    EXPECT_EQ(200, answer->GetStatusCode());
    EXPECT_NE(std::string::npos, answer->GetBody().find("m=video 30000 RTP/AVP 96"));
    EXPECT_EQ("live-1@127.0.0.1", answer->GetCallID());
    const uint64_t dialog = answer->GetResponseID();
    ASSERT_NE(0u, dialog);
    EXPECT_EQ(1u, m_client->DialogCount());

    EXPECT_TRUE(m_client->AsynSendAck(dialog, "127.0.0.1", m_sippPort));
    EXPECT_TRUE(m_client->SendInfoReq(dialog, "127.0.0.1", m_sippPort,
                                      "PLAY MANSRTSP/1.0\r\nCSeq:5\r\nScale:2.00000\r\n\r\n", "cam"));
    EXPECT_TRUE(m_client->SendByeReq(dialog, "127.0.0.1", m_sippPort));
    EXPECT_EQ(0u, m_client->DialogCount());
    EXPECT_FALSE(m_client->SendByeReq(dialog, "127.0.0.1", m_sippPort)) << "the dialog is gone";
    EXPECT_FALSE(m_client->AsynSendAck(dialog, "127.0.0.1", m_sippPort));
    EXPECT_EQ(0, sipp->Wait(20)) << sipp->Output();
}

TEST_F(SipDialogTest, RefusedInviteIsAcknowledgedAndOpensNoDialog) {
    auto sipp = StartDevice("invite_busy.xml");
    SipStackAgentMsgPtr answer = m_client->SyncSendInviteEx("", kOffer, Uri(), "", "127.0.0.1", m_sippPort);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(486, answer->GetStatusCode());
    EXPECT_EQ(0u, answer->GetResponseID());
    EXPECT_EQ(0u, m_client->DialogCount());
    EXPECT_EQ(0, sipp->Wait(20)) << "SIPp waits for the ACK of its 486:\n" << sipp->Output();
}

TEST_F(SipDialogTest, ByeFromTheDeviceIsAnsweredAndEndsTheDialog) {
    auto sipp = StartDevice("invite_bye_from_device.xml");
    SipStackAgentMsgPtr answer = m_client->SyncSendInviteEx("", kOffer, Uri(), "", "127.0.0.1", m_sippPort);
    ASSERT_NE(nullptr, answer);
    ASSERT_EQ(200, answer->GetStatusCode());
    const uint64_t dialog = answer->GetResponseID();
    EXPECT_TRUE(m_client->AsynSendAck(dialog, "127.0.0.1", m_sippPort));
    EXPECT_EQ(0, sipp->Wait(20)) << "SIPp waits for the 200 of its BYE:\n" << sipp->Output();
    EXPECT_EQ(0u, m_client->DialogCount());
    EXPECT_FALSE(m_client->SendByeReq(dialog, "127.0.0.1", m_sippPort));
}

TEST_F(SipDialogTest, DeviceInviteIsAnsweredWithSdpAndItsAckReachesTheWaiter) {
    auto invite = m_client->CreateSyncMsgHandle(SIP_STACK_TYPE_INVITE, kDevice);
    auto ack = m_client->CreateSyncMsgHandle(SIP_STACK_TYPE_ACK, kDevice);
    std::vector<std::string> args = {"127.0.0.1:" + std::to_string(m_port),
                                     "-sf",
                                     std::string(SIPCORE_SIPP_DIR) + "/invite_from_device.xml",
                                     "-s",
                                     kDevice,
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
    kep::test::ChildProcess sipp(SIPCORE_SIPP_PROGRAM, args);
    invite->Acquire();
    invite->WaitMsg(10);
    invite->Release();
    SipStackAgentMsgPtr request = invite->GetMsg();
    ASSERT_NE(nullptr, request) << sipp.Output();
    EXPECT_EQ(SIP_STACK_TYPE_INVITE, request->GetType());
    EXPECT_NE(std::string::npos, request->GetBody().find("m=audio 31000"));
    const std::string answerSdp =
        "v=0\r\no=cam 0 0 IN IP4 127.0.0.1\r\ns=BroadCast\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n"
        "m=audio 42000 RTP/AVP 8\r\na=sendonly\r\n";
    EXPECT_TRUE(m_client->SendInviteResp(answerSdp, request->GetResponseID(), 200));
    EXPECT_FALSE(m_client->SendInviteResp(answerSdp, request->GetResponseID(), 200)) << "answered once";
    ack->Acquire();
    EXPECT_TRUE(ack->WaitMsg(10));
    ack->Release();
    SipStackAgentMsgPtr got = ack->GetMsg();
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(request->GetResponseID(), got->GetResponseID()) << "the ACK names the dialog";
    EXPECT_EQ(0, sipp.Wait(20)) << "SIPp checks our SDP and waits for the 200 of its BYE:\n" << sipp.Output();
    EXPECT_TRUE(kep::test::Eventually([&] { return m_client->DialogCount() == 0; }, 5));
}

TEST_F(SipDialogTest, SilentDeviceTimesOutAfterInviteRetransmissions) {
    kep::test::SipTestPeer device;
    SipStackAgentMsgPtr answer;
    std::thread caller([&] {
        answer = m_client->SyncSendInviteEx("silent@127.0.0.1", kOffer,
                                            std::string(kDevice) + "@127.0.0.1:" + std::to_string(device.port()), "",
                                            "127.0.0.1", device.port());
    });
    int copies = 0;
    std::string first;
    for (std::string got = device.Recv(3000); !got.empty(); got = device.Recv(2000)) {
        if (first.empty()) first = got;
        EXPECT_EQ(first, got) << "a retransmission is the same request";
        ++copies;
    }
    caller.join();
    EXPECT_EQ(nullptr, answer);
    // Timer A from T1 (50 ms) doubling: sent at 0, 50, 150, 350, 750, 1550
    // and 3150 ms before Timer B ends it at 3200 ms.
    EXPECT_GE(copies, 5) << "Timer A re-sends the INVITE until Timer B";
    EXPECT_LE(copies, 8) << "one timer re-sends it, doubling each time";
    EXPECT_EQ(0u, m_client->DialogCount());
}

TEST_F(SipDialogTest, OkToADeviceInviteIsResentUntilItsAck) {
    kep::test::SipTestPeer device;
    auto invite = m_client->CreateSyncMsgHandle(SIP_STACK_TYPE_INVITE, kDevice);
    const std::string port = std::to_string(device.port());
    const std::string request =
        "INVITE sip:34020000002000000001@127.0.0.1 SIP/2.0\r\n"
        "Via: SIP/2.0/UDP 127.0.0.1:" +
        port +
        ";branch=z9hG4bKdev1\r\n"
        "From: <sip:" +
        std::string(kDevice) +
        "@3402000000>;tag=devtag\r\n"
        "To: <sip:34020000002000000001@3402000000>\r\nCall-ID: bc-1\r\nCSeq: 1 INVITE\r\n"
        "Contact: <sip:" +
        std::string(kDevice) + "@127.0.0.1:" + port +
        ">\r\n"
        "Content-Type: application/sdp\r\nContent-Length: " +
        std::to_string(std::strlen(kOffer)) + "\r\n\r\n" + kOffer;
    device.Send(request, m_port);
    SipParsedMessage trying;
    const std::string first = device.Recv();
    ASSERT_EQ(0, SipMessageParser::Parse(first.data(), first.size(), trying));
    EXPECT_EQ(100, trying.statusCode) << "100 Trying at once";
    invite->Acquire();
    ASSERT_TRUE(invite->WaitMsg(5));
    invite->Release();
    SipStackAgentMsgPtr got = invite->GetMsg();
    ASSERT_NE(nullptr, got);
    ASSERT_TRUE(m_client->SendInviteResp(kOffer, got->GetResponseID(), 200));
    int oks = 0;
    std::string toTag;
    for (int i = 0; i < 3; ++i) {
        const std::string text = device.Recv();
        SipParsedMessage ok;
        ASSERT_EQ(0, SipMessageParser::Parse(text.data(), text.size(), ok));
        EXPECT_EQ(200, ok.statusCode);
        EXPECT_EQ(kOffer, ok.body);
        EXPECT_FALSE(ok.toTag.empty());
        toTag = ok.toTag;
        ++oks;
    }
    EXPECT_EQ(3, oks) << "the 2xx is re-sent while no ACK comes";
    device.Send("ACK sip:34020000002000000001@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + port +
                    ";branch=z9hG4bKdev2\r\nFrom: <sip:" + std::string(kDevice) +
                    "@3402000000>;tag=devtag\r\nTo: <sip:34020000002000000001@3402000000>;tag=" + toTag +
                    "\r\nCall-ID: bc-1\r\nCSeq: 1 ACK\r\nContent-Length: 0\r\n\r\n",
                m_port);
    // Drain what was under way, then silence.
    while (!device.Recv(600).empty()) {
    }
    EXPECT_TRUE(device.Recv(1500).empty()) << "no more 2xx after the ACK";
    EXPECT_EQ(1u, m_client->DialogCount());
    // A BYE naming another dialog is refused; ours ends it.
    device.Send("BYE sip:34020000002000000001@127.0.0.1 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + port +
                    ";branch=z9hG4bKdev3\r\nFrom: <sip:" + std::string(kDevice) +
                    "@3402000000>;tag=other\r\nTo: <sip:34020000002000000001@3402000000>;tag=" + toTag +
                    "\r\nCall-ID: bc-1\r\nCSeq: 2 BYE\r\nContent-Length: 0\r\n\r\n",
                m_port);
    SipParsedMessage refused;
    const std::string r = device.Recv();
    ASSERT_EQ(0, SipMessageParser::Parse(r.data(), r.size(), refused));
    EXPECT_EQ(481, refused.statusCode);
    EXPECT_TRUE(m_client->SendByeReq(got->GetResponseID(), "127.0.0.1", device.port()));
    SipParsedMessage bye;
    const std::string b = device.Recv();
    ASSERT_EQ(0, SipMessageParser::Parse(b.data(), b.size(), bye));
    EXPECT_EQ("BYE", bye.method);
    EXPECT_EQ("bc-1", bye.callId);
    EXPECT_EQ("devtag", bye.toTag);
    EXPECT_EQ(toTag, bye.fromTag);
    EXPECT_EQ("sip:" + std::string(kDevice) + "@127.0.0.1:" + port, bye.requestUri) << "the device's Contact";
}

TEST_F(SipDialogTest, CancelBothWays) {
    // Ours: a device that only rings gets a CANCEL on the INVITE's branch,
    // and its 487 is acknowledged.
    kep::test::SipTestPeer device;
    SipStackAgentMsgPtr answer;
    std::thread caller([&] {
        answer = m_client->SyncSendInviteEx("ring@127.0.0.1", kOffer,
                                            std::string(kDevice) + "@127.0.0.1:" + std::to_string(device.port()), "",
                                            "127.0.0.1", device.port());
    });
    const std::string text = device.Recv();
    SipParsedMessage invite;
    ASSERT_EQ(0, SipMessageParser::Parse(text.data(), text.size(), invite));
    std::string head;
    for (const std::string& via : invite.vias) head += "Via: " + via + "\r\n";
    head +=
        "From: " + invite.fromHeader + "\r\nTo: " + invite.toHeader + ";tag=ring\r\nCall-ID: " + invite.callId + "\r\n";
    device.Send(
        "SIP/2.0 180 Ringing\r\n" + head + "CSeq: " + invite.cseqNumber + " INVITE\r\nContent-Length: 0\r\n\r\n",
        m_port);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(m_client->SendCancelReq("ring@127.0.0.1"));
    SipParsedMessage cancel;
    for (int i = 0; i < 10; ++i) {
        const std::string t = device.Recv();
        ASSERT_FALSE(t.empty());
        ASSERT_EQ(0, SipMessageParser::Parse(t.data(), t.size(), cancel));
        if (cancel.method == "CANCEL") break;
    }
    ASSERT_EQ("CANCEL", cancel.method);
    EXPECT_EQ(invite.topBranch, cancel.topBranch);
    EXPECT_EQ(invite.cseqNumber, cancel.cseqNumber);
    device.Send("SIP/2.0 200 OK\r\n" + head + "CSeq: " + invite.cseqNumber + " CANCEL\r\nContent-Length: 0\r\n\r\n",
                m_port);
    device.Send("SIP/2.0 487 Request Terminated\r\n" + head + "CSeq: " + invite.cseqNumber +
                    " INVITE\r\nContent-Length: 0\r\n\r\n",
                m_port);
    caller.join();
    EXPECT_EQ(nullptr, answer) << "a cancelled INVITE gives its caller nothing";
    SipParsedMessage ack;
    const std::string a = device.Recv();
    ASSERT_EQ(0, SipMessageParser::Parse(a.data(), a.size(), ack));
    EXPECT_EQ("ACK", ack.method);
    EXPECT_EQ(invite.topBranch, ack.topBranch) << "the 487 is acknowledged in its transaction";
    EXPECT_EQ(0u, m_client->DialogCount());

    // Theirs: a CANCEL of the device's unanswered INVITE gets 200, the INVITE 487.
    auto handle = m_client->CreateSyncMsgHandle(SIP_STACK_TYPE_INVITE, kDevice);
    const std::string port = std::to_string(device.port());
    const std::string common = "Via: SIP/2.0/UDP 127.0.0.1:" + port +
                               ";branch=z9hG4bKdevc\r\nFrom: <sip:" + std::string(kDevice) +
                               "@3402000000>;tag=d\r\nTo: <sip:34020000002000000001@3402000000>"
                               "\r\nCall-ID: dev-cancel\r\n";
    device.Send("INVITE sip:34020000002000000001@127.0.0.1 SIP/2.0\r\n" + common +
                    "CSeq: 4 INVITE\r\nContent-Length: 0\r\n\r\n",
                m_port);
    handle->Acquire();
    ASSERT_TRUE(handle->WaitMsg(5));
    handle->Release();
    SipStackAgentMsgPtr theirs = handle->GetMsg();
    ASSERT_NE(nullptr, theirs);
    device.Send("CANCEL sip:34020000002000000001@127.0.0.1 SIP/2.0\r\n" + common +
                    "CSeq: 4 CANCEL\r\nContent-Length: 0\r\n\r\n",
                m_port);
    std::vector<int> codes;
    for (int i = 0; i < 4; ++i) {
        const std::string t = device.Recv(1000);
        if (t.empty()) break;
        SipParsedMessage m;
        ASSERT_EQ(0, SipMessageParser::Parse(t.data(), t.size(), m));
        codes.push_back(m.statusCode * 10 + (m.cseqMethod == "CANCEL" ? 1 : 0));
        if (codes.size() >= 3) break;
    }
    EXPECT_NE(std::find(codes.begin(), codes.end(), 2001), codes.end()) << "200 to the CANCEL";
    EXPECT_NE(std::find(codes.begin(), codes.end(), 4870), codes.end()) << "487 to the INVITE";
    EXPECT_FALSE(m_client->SendInviteResp(kOffer, theirs->GetResponseID(), 200)) << "already answered";
}

TEST_F(SipDialogTest, DeviceSilentAfterRingingIsCancelled) {
    kep::test::SipTestPeer device;
    SipStackAgentMsgPtr answer;
    std::thread caller([&] {
        answer = m_client->SyncSendInviteEx("mute@127.0.0.1", kOffer,
                                            std::string(kDevice) + "@127.0.0.1:" + std::to_string(device.port()), "",
                                            "127.0.0.1", device.port());
    });
    const std::string text = device.Recv();
    SipParsedMessage invite;
    ASSERT_EQ(0, SipMessageParser::Parse(text.data(), text.size(), invite));
    std::string ringing = "SIP/2.0 180 Ringing\r\n";
    for (const std::string& via : invite.vias) ringing += "Via: " + via + "\r\n";
    ringing += "From: " + invite.fromHeader + "\r\nTo: " + invite.toHeader + ";tag=mute\r\nCall-ID: " + invite.callId +
               "\r\nCSeq: " + invite.cseqNumber + " INVITE\r\nContent-Length: 0\r\n\r\n";
    device.Send(ringing, m_port);
    // After the provisional answer nothing is re-sent; 64*T1 of silence later
    // the INVITE is cancelled on its own branch.
    SipParsedMessage next;
    const std::string got = device.Recv(6000);
    ASSERT_FALSE(got.empty()) << "no CANCEL";
    ASSERT_EQ(0, SipMessageParser::Parse(got.data(), got.size(), next));
    EXPECT_EQ("CANCEL", next.method) << "not a retransmission of the INVITE";
    EXPECT_EQ(invite.topBranch, next.topBranch);
    caller.join();
    EXPECT_EQ(nullptr, answer);
}

TEST_F(SipDialogTest, ResentOkIsAcknowledgedAgainOnceAcked) {
    kep::test::SipTestPeer device;
    SipStackAgentMsgPtr answer;
    std::thread caller([&] {
        answer = m_client->SyncSendInviteEx("ok-again@127.0.0.1", kOffer,
                                            std::string(kDevice) + "@127.0.0.1:" + std::to_string(device.port()), "",
                                            "127.0.0.1", device.port());
    });
    const std::string text = device.Recv();
    SipParsedMessage invite;
    ASSERT_EQ(0, SipMessageParser::Parse(text.data(), text.size(), invite));
    std::string ok = "SIP/2.0 200 OK\r\n";
    for (const std::string& via : invite.vias) ok += "Via: " + via + "\r\n";
    ok += "From: " + invite.fromHeader + "\r\nTo: " + invite.toHeader + ";tag=cam\r\nCall-ID: " + invite.callId +
          "\r\nCSeq: " + invite.cseqNumber + " INVITE\r\nContact: <sip:cam@127.0.0.1:" + std::to_string(device.port()) +
          ">\r\nContent-Type: application/sdp\r\nContent-Length: " + std::to_string(std::strlen(kOffer)) + "\r\n\r\n" +
          kOffer;
    device.Send(ok, m_port);
    caller.join();
    ASSERT_NE(nullptr, answer);
    // Re-sent before our ACK: nothing (the ACK is the caller's to send).
    device.Send(ok, m_port);
    EXPECT_TRUE(device.Recv(400).empty());
    ASSERT_TRUE(m_client->AsynSendAck(answer->GetResponseID(), "127.0.0.1", device.port()));
    const std::string first = device.Recv();
    SipParsedMessage ack;
    ASSERT_EQ(0, SipMessageParser::Parse(first.data(), first.size(), ack));
    EXPECT_EQ("ACK", ack.method);
    EXPECT_EQ("sip:cam@127.0.0.1:" + std::to_string(device.port()), ack.requestUri) << "to the Contact of the 2xx";
    EXPECT_EQ("cam", ack.toTag);
    EXPECT_EQ(invite.cseqNumber, ack.cseqNumber);
    EXPECT_NE(invite.topBranch, ack.topBranch) << "the ACK of a 2xx is a transaction of its own";
    // Re-sent after it (our ACK was lost): the same ACK again.
    device.Send(ok, m_port);
    EXPECT_EQ(first, device.Recv());
    EXPECT_TRUE(m_client->SendByeReq(answer->GetResponseID(), "127.0.0.1", device.port()));
}
