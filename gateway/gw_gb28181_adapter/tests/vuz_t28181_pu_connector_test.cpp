// The connector against a raw UDP peer: request URIs (the device's, the
// gateway's own for an empty device ID, over-long ones refused), the
// synchronous MESSAGE, the asynchronous INVITE's Call-ID and Subject, and
// every operation refused once the stack is gone.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "SipTestPeer.h"
#include "t28181_test_fixture.h"
#include "vuz_t28181_pu_connector.h"

namespace {

class ConnectorTest : public T28181AdapterTest {
protected:
    std::string RequestLine(int ms = 1000) {
        for (std::string d = m_peer.Recv(ms); !d.empty(); d = m_peer.Recv(ms)) {
            if (d.compare(0, 8, "SIP/2.0 ") != 0) return d.substr(0, d.find("\r\n"));
        }
        return std::string();
    }
    // The header's value in the next request.
    static std::string Header(const std::string& request, const std::string& name) {
        const size_t b = request.find("\r\n" + name + ": ");
        if (b == std::string::npos) return std::string();
        const size_t s = b + name.size() + 4;
        return request.substr(s, request.find("\r\n", s) - s);
    }
    kep::test::SipTestPeer m_peer;
    CT28181PuConnector* m_connector = CT28181PuConnector::GetInstance();
};

}  // namespace

TEST_F(ConnectorTest, RequestUris) {
    struct Case {
        const char* name;
        std::string deviceId;
        bool sent;
        std::string uri;  // expected in the request line
    };
    const std::string port = std::to_string(m_peer.port());
    const Case cases[] = {
        {"device", kDevice, true, std::string("sip:") + kDevice + "@127.0.0.1:" + port},
        {"empty device ID: the gateway's own address", "", true, "sip:34020000002000000001@127.0.0.1:0"},
        {"127 characters fit", std::string(127 - 11 - port.size(), '7'), true, ""},
        {"128 characters do not", std::string(128 - 11 - port.size(), '8'), false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.sent, m_connector->sendMessageReq("<x/>", "127.0.0.1", m_peer.port(), c.deviceId)) << c.name;
        const std::string line = RequestLine(c.sent ? 1000 : 300);
        if (!c.sent) {
            EXPECT_EQ("", line) << c.name;
        } else if (!c.uri.empty()) {
            EXPECT_NE(std::string::npos, line.find(c.uri)) << c.name << ": " << line;
        }
    }
    EXPECT_TRUE(m_connector->sendSyncMessageReq("<x/>", "127.0.0.1", m_peer.port(),
                                                std::string(128 - 11 - port.size(), '8'), "cid-1", 1) == nullptr);
}

TEST_F(ConnectorTest, SynchronousMessageGetsTheAnswer) {
    std::thread answer([&] {
        const std::string request = m_peer.Recv(3000);
        const std::string via = Header(request, "Via"), from = Header(request, "From"), to = Header(request, "To"),
                          callId = Header(request, "Call-ID"), cseq = Header(request, "CSeq");
        m_peer.Send("SIP/2.0 200 OK\r\nVia: " + via + "\r\nFrom: " + from + "\r\nTo: " + to +
                        ";tag=a1\r\nCall-ID: " + callId + "\r\nCSeq: " + cseq + "\r\nContent-Length: 0\r\n\r\n",
                    m_port);
    });
    KepVesk::SipStack::SipStackAgentMsgPtr got =
        m_connector->sendSyncMessageReq("<x/>", "127.0.0.1", m_peer.port(), kDevice, CT28181SDK::getT28181CallId(), 3);
    answer.join();
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(200, static_cast<int>(got->GetStatusCode()));
}

TEST_F(ConnectorTest, AsynchronousInviteNamesCameraAndGateway) {
    ASSERT_TRUE(m_connector->sendInviteReq("svc42", "34020000001310000001", "v=0\r\n", "127.0.0.1", m_peer.port()));
    std::string request;
    for (std::string d = m_peer.Recv(); !d.empty() && request.empty(); d = m_peer.Recv()) {
        if (d.compare(0, 7, "INVITE ") == 0) request = d;
    }
    ASSERT_FALSE(request.empty());
    EXPECT_NE(std::string::npos, request.find("INVITE sip:34020000001310000001@127.0.0.1:"));
    EXPECT_EQ("svc42@127.0.0.1", Header(request, "Call-ID"));
    EXPECT_EQ("34020000001310000001:0, 34020000002000000001:0", Header(request, "Subject"));
    EXPECT_FALSE(m_connector->sendInviteReq(std::string(120, 's'), "c", "", "127.0.0.1", m_peer.port()))
        << "an over-long Call-ID sends nothing";
}

TEST_F(ConnectorTest, EverythingIsRefusedWithoutTheStack) {
    delete CT28181SDK::Instance();
    delete m_dev;
    m_dev = nullptr;
    ASSERT_EQ(nullptr, KepVesk::SipStack::GetAgentClient());
    GB35114_MSG_HEADER header;
    EXPECT_FALSE(m_connector->sendMessageReq("<x/>", "127.0.0.1", m_peer.port(), kDevice));
    EXPECT_FALSE(m_connector->send35114MessageReq("<x/>", "127.0.0.1", m_peer.port(), header, kDevice));
    EXPECT_FALSE(m_connector->sendSubscribeEventDirReq("<x/>", kDevice, "127.0.0.1", m_peer.port()));
    EXPECT_FALSE(m_connector->sendInviteResp(1, 200, ""));
    EXPECT_FALSE(m_connector->AsynSendAck(1, "127.0.0.1", m_peer.port()));
    EXPECT_FALSE(m_connector->SendByeReq(1, "127.0.0.1", m_peer.port()));
    EXPECT_EQ(nullptr, m_connector->SyncSendReqInvite("c", "", "u@h:1", "s", "127.0.0.1", m_peer.port()));
    EXPECT_EQ(nullptr, m_connector->createSyncMsgHandle(KepVesk::SipStack::SIP_STACK_TYPE_INVITE, kDevice));
    EXPECT_FALSE(m_connector->sendCommonResp(nullptr, 200));
    EXPECT_EQ(1, m_connector->GetGB35114ReqMsgRet(nullptr));
    EXPECT_EQ("", RequestLine(300));
}
