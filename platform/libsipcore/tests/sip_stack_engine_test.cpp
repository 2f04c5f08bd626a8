// The stack over real UDP on loopback: digest challenge with its own nonces,
// delivery by device code, answer retransmission, refusals, client
// retransmission (Timer E) and the bounded delivery queue.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "SipStack/SipMessageParser.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"

using namespace KepVesk::SipStack;

namespace {

const char kDevice[] = "34020000001320000001";

// A UDP peer on loopback playing a device.
class Peer {
public:
    Peer() {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
        socklen_t len = sizeof(a);
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
        m_port = ntohs(a.sin_port);
    }
    ~Peer() { ::close(m_fd); }
    uint16_t port() const { return m_port; }
    void Send(const std::string& text, uint16_t to, const char* ip = "127.0.0.1") {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(to);
        ::inet_pton(AF_INET, ip, &a.sin_addr);
        ::sendto(m_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    }
    // The next datagram within ms, parsed; false on time-out.
    bool Recv(SipParsedMessage& out, int ms = 2000) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, ms) <= 0) return false;
        char buf[65536];
        ssize_t n = ::recv(m_fd, buf, sizeof(buf), 0);
        return n > 0 && SipMessageParser::Parse(buf, static_cast<size_t>(n), out) == 0;
    }

private:
    int m_fd;
    uint16_t m_port = 0;
};

std::string Register(const std::string& from, uint16_t port, const std::string& branch, const std::string& auth) {
    return "REGISTER sip:34020000002000000001@3402000000 SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:" +
           std::to_string(port) + ";rport;branch=" + branch +
           "\r\n"
           "From: <sip:" +
           from + "@3402000000>;tag=t1\r\nTo: <sip:" + from +
           "@3402000000>\r\n"
           "Call-ID: reg-" +
           branch + "\r\nCSeq: 1 REGISTER\r\nContact: <sip:" + from + "@127.0.0.1:" + std::to_string(port) +
           ">\r\nMax-Forwards: 70\r\nExpires: 3600\r\n" + auth + "Content-Length: 0\r\n\r\n";
}

std::string Message(const std::string& from, uint16_t port, const std::string& branch, const std::string& body) {
    return "MESSAGE sip:34020000002000000001@3402000000 SIP/2.0\r\n"
           "Via: SIP/2.0/UDP 127.0.0.1:" +
           std::to_string(port) + ";rport;branch=" + branch +
           "\r\n"
           "From: <sip:" +
           from +
           "@3402000000>;tag=t2\r\nTo: <sip:34020000002000000001@3402000000>\r\n"
           "Call-ID: msg-" +
           branch +
           "\r\nCSeq: 5 MESSAGE\r\nContent-Type: Application/MANSCDP+xml\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string Auth(const std::string& nonce) {
    return "Authorization: Digest username=\"" + std::string(kDevice) + "\", realm=\"3402000000\", nonce=\"" + nonce +
           "\", uri=\"sip:34020000002000000001@3402000000\", response=\"00\", algorithm=MD5\r\n";
}

std::string NonceOf(const std::string& challenge) {
    size_t b = challenge.find("nonce=\"");
    if (b == std::string::npos) return std::string();
    b += 7;
    return challenge.substr(b, challenge.find('"', b) - b);
}

// Collects delivered messages; can hold the delivery thread.
class Collector : public SipStackAgentMsgHandler {
public:
    void handRcvMsg(SipStackAgentMsg* msg) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_msgs.emplace_back(msg);
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return !m_hold; });
    }
    SipStackAgentMsgPtr Wait(size_t index, int ms = 2000) {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_msgs.size() > index; })) return nullptr;
        return std::move(m_msgs[index]);
    }
    void Hold(bool hold) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hold = hold;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<SipStackAgentMsgPtr> m_msgs;
    bool m_hold = false;
};

class SipStackTest : public ::testing::Test {
protected:
    void Start(uint64_t queue) {
        SipStackAgentCfg cfg;
        cfg.m_strLocalIP = "127.0.0.1";
        cfg.m_strLocalPort = "0";
        cfg.m_strServerID = "34020000002000000001";
        ASSERT_TRUE(GetAgentMgr()->Init(cfg, queue, "/nonexistent/sipstack_config.xml"));
        ASSERT_NE(nullptr, GetAgentClient());
        m_port = GetAgentClient()->GetLocalPort();
        GetAgentClient()->SaveAgentMsgHandlerWithDeviceID(kDevice, &m_handler);
    }
    void TearDown() override {
        m_handler.Hold(false);
        GetAgentMgr()->UnInit();
        EXPECT_EQ(nullptr, GetAgentClient());
    }
    Collector m_handler;
    Peer m_peer;
    uint16_t m_port = 0;
};

}  // namespace

TEST_F(SipStackTest, RegisterIsChallengedWithNoncesTheStackIssued) {
    Start(100);
    SipParsedMessage answer;
    m_peer.Send(Register(kDevice, m_peer.port(), "z9hG4bKa1", ""), m_port);
    ASSERT_TRUE(m_peer.Recv(answer));
    EXPECT_EQ(401, answer.statusCode);
    EXPECT_FALSE(answer.toTag.empty());
    EXPECT_EQ(nullptr, m_handler.Wait(0, 200)) << "the challenge is the stack's own";

    // A nonce the stack never issued: challenged again, not delivered.
    m_peer.Send(Register(kDevice, m_peer.port(), "z9hG4bKa2", Auth("0123456789abcdef0123456789abcdef")), m_port);
    SipParsedMessage again;
    ASSERT_TRUE(m_peer.Recv(again));
    EXPECT_EQ(401, again.statusCode);
    EXPECT_EQ(nullptr, m_handler.Wait(0, 200));
}

TEST_F(SipStackTest, DeliversAuthenticatedRegisterAndResendsTheAnswer) {
    Start(100);
    // The 401's WWW-Authenticate is not kept by the parser: read it from the raw text.
    int raw = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::bind(raw, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
    socklen_t len = sizeof(a);
    ::getsockname(raw, reinterpret_cast<sockaddr*>(&a), &len);
    const uint16_t rawPort = ntohs(a.sin_port);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    auto sendRaw = [&](const std::string& t) {
        ::sendto(raw, t.data(), t.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    };
    auto recvRaw = [&]() {
        pollfd p{raw, POLLIN, 0};
        if (::poll(&p, 1, 2000) <= 0) return std::string();
        char buf[8192];
        ssize_t n = ::recv(raw, buf, sizeof(buf), 0);
        return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
    };
    sendRaw(Register(kDevice, rawPort, "z9hG4bKb1", ""));
    const std::string challenge = recvRaw();
    ASSERT_NE(std::string::npos, challenge.find("SIP/2.0 401"));
    EXPECT_NE(std::string::npos, challenge.find("algorithm=MD5"));
    EXPECT_NE(std::string::npos, challenge.find("algorithm=SHA-256"));
    const std::string nonce = NonceOf(challenge);
    ASSERT_EQ(32u, nonce.size());

    const std::string authed = Register(kDevice, rawPort, "z9hG4bKb2", Auth(nonce));
    sendRaw(authed);
    SipStackAgentMsgPtr got = m_handler.Wait(0);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ(SIP_STACK_TYPE_REGISTER, got->GetType());
    EXPECT_EQ(kDevice, got->GetFrom());
    EXPECT_EQ(nonce, got->GetDigestNonce());
    EXPECT_EQ("127.0.0.1", got->GetIP());
    EXPECT_EQ(rawPort, got->GetPort());
    EXPECT_EQ(3600u, got->GetExpires());
    EXPECT_EQ(-7, got->getGB35114MsgHeader().iGB35114ReqMsgRet);

    ASSERT_TRUE(GetAgentClient()->SendRegisterResp(got->GetResponseID(), 200, got->GetIP(), got->GetPort()));
    const std::string ok = recvRaw();
    EXPECT_NE(std::string::npos, ok.find("SIP/2.0 200 OK"));
    EXPECT_NE(std::string::npos, ok.find("Expires: 3600"));
    EXPECT_NE(std::string::npos, ok.find("Date: "));
    EXPECT_FALSE(GetAgentClient()->SendRegisterResp(got->GetResponseID(), 200, got->GetIP(), got->GetPort()))
        << "a transaction is answered once";

    sendRaw(authed);  // retransmission: the same answer, no second delivery
    EXPECT_EQ(ok, recvRaw());
    EXPECT_EQ(nullptr, m_handler.Wait(1, 300));
    ::close(raw);
}

TEST_F(SipStackTest, UnknownDeviceGetsForbiddenAndAnswersOfDevicesGetOk) {
    Start(100);
    SipParsedMessage answer;
    m_peer.Send(
        Message("34020000001320000099", m_peer.port(), "z9hG4bKc1", "<Notify><CmdType>Keepalive</CmdType></Notify>"),
        m_port);
    ASSERT_TRUE(m_peer.Recv(answer));
    EXPECT_EQ(403, answer.statusCode);

    m_peer.Send(Message(kDevice, m_peer.port(), "z9hG4bKc2", "<Response><CmdType>Catalog</CmdType></Response>"),
                m_port);
    SipStackAgentMsgPtr got = m_handler.Wait(0);
    ASSERT_NE(nullptr, got);
    EXPECT_EQ("Catalog", got->GetBodyCode());
    EXPECT_FALSE(m_peer.Recv(answer, 200)) << "the receiver may still answer it";
    got.reset();
    ASSERT_TRUE(m_peer.Recv(answer));
    EXPECT_EQ(200, answer.statusCode) << "a notice the receiver dropped unanswered gets 200";

    // One the receiver answers itself gets that answer only.
    m_peer.Send(Message(kDevice, m_peer.port(), "z9hG4bKc4", "<Response><CmdType>PresetQuery</CmdType></Response>"),
                m_port);
    got = m_handler.Wait(1);
    ASSERT_NE(nullptr, got);
    ASSERT_TRUE(GetAgentClient()->SendCommonMsgResp(got->GetResponseID(), 486, got->GetIP(), got->GetPort()));
    got.reset();
    ASSERT_TRUE(m_peer.Recv(answer));
    EXPECT_EQ(486, answer.statusCode);
    EXPECT_FALSE(m_peer.Recv(answer, 200));

    m_peer.Send(Message(kDevice, m_peer.port(), "z9hG4bKc3", "<Notify><CmdType>Keepalive</CmdType></Notify>"), m_port);
    got = m_handler.Wait(2);
    ASSERT_NE(nullptr, got);
    EXPECT_FALSE(m_peer.Recv(answer, 200)) << "a keep-alive waits for the receiver's answer";
    ASSERT_TRUE(GetAgentClient()->SendKeepAliveResp(got->GetResponseID(), 200, got->GetIP(), got->GetPort()));
    ASSERT_TRUE(m_peer.Recv(answer));
    EXPECT_EQ(200, answer.statusCode);
}

TEST_F(SipStackTest, ClientRequestIsRetransmittedUntilAnswered) {
    Start(100);
    std::thread sender([&] {
        SipStackAgentMsgPtr answer = GetAgentClient()->SyncSendMsgEx(
            "<Query><CmdType>DeviceInfo</CmdType></Query>",
            std::string(kDevice) + "@127.0.0.1:" + std::to_string(m_peer.port()), "127.0.0.1", m_peer.port(), "", 10);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(200, answer->GetStatusCode());
    });
    SipParsedMessage first, second;
    ASSERT_TRUE(m_peer.Recv(first));
    EXPECT_EQ("MESSAGE", first.method);
    ASSERT_TRUE(m_peer.Recv(second)) << "Timer E resends after T1";
    EXPECT_EQ(first.topBranch, second.topBranch);
    EXPECT_EQ(first.callId, second.callId);
    std::string ok = "SIP/2.0 200 OK\r\nVia: " + first.vias[0] + "\r\nFrom: " + first.fromHeader +
                     "\r\nTo: " + first.toHeader + ";tag=x\r\nCall-ID: " + first.callId +
                     "\r\nCSeq: " + first.cseqNumber + " MESSAGE\r\nContent-Length: 0\r\n\r\n";
    m_peer.Send(ok, m_port);
    sender.join();
}

TEST_F(SipStackTest, DeliveryQueueIsBoundedByMessages) {
    Start(1);
    m_handler.Hold(true);
    SipParsedMessage answer;
    const std::string body = "<Notify><CmdType>Keepalive</CmdType></Notify>";
    m_peer.Send(Message(kDevice, m_peer.port(), "z9hG4bKd1", body), m_port);
    ASSERT_NE(nullptr, m_handler.Wait(0));                                    // the delivery thread is now held
    m_peer.Send(Message(kDevice, m_peer.port(), "z9hG4bKd2", body), m_port);  // waits in the queue
    m_peer.Send(Message(kDevice, m_peer.port(), "z9hG4bKd3", body), m_port);  // over the bound
    ASSERT_TRUE(m_peer.Recv(answer));
    EXPECT_EQ(503, answer.statusCode);
    EXPECT_EQ("msg-z9hG4bKd3", answer.callId);
    m_handler.Hold(false);
    EXPECT_NE(nullptr, m_handler.Wait(1));
}

TEST(SipStackInit, RefusesBadSettings) {
    struct Case {
        const char* name;
        const char* ip;
        const char* port;
        uint64_t queue;
    };
    const Case cases[] = {{"bad address", "300.1.1.1", "0", 10},
                          {"port not a number", "127.0.0.1", "50a", 10},
                          {"negative queue length", "127.0.0.1", "0", static_cast<uint64_t>(-1)},
                          {"queue length 0", "127.0.0.1", "0", 0}};
    for (const Case& c : cases) {
        SipStackAgentCfg cfg;
        cfg.m_strLocalIP = c.ip;
        cfg.m_strLocalPort = c.port;
        cfg.m_strServerID = "34020000002000000001";
        EXPECT_FALSE(GetAgentMgr()->Init(cfg, c.queue, "")) << c.name;
        EXPECT_EQ(nullptr, GetAgentClient()) << c.name;
    }
}

TEST_F(SipStackTest, RequestsOverTcpAreAnsweredOnTheirConnection) {
    Start(100);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    sockaddr_in self{};
    socklen_t len = sizeof(self);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&self), &len);
    const std::string first = "\r\n\r\n" + Register(kDevice, ntohs(self.sin_port), "z9hG4bKt1", "");
    const std::string body = "<Notify><CmdType>Alarm</CmdType></Notify>";
    const std::string second = Message(kDevice, ntohs(self.sin_port), "z9hG4bKt2", body);
    const std::string stream = first + second;
    // In three pieces, the cuts inside a header and inside the body.
    const size_t cut1 = 40, cut2 = stream.size() - 10;
    ASSERT_EQ(static_cast<ssize_t>(cut1), ::send(fd, stream.data(), cut1, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(static_cast<ssize_t>(cut2 - cut1), ::send(fd, stream.data() + cut1, cut2 - cut1, 0));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_EQ(10, ::send(fd, stream.data() + cut2, 10, 0));

    std::string got;
    for (int i = 0; i < 50 && got.find("SIP/2.0 200") == std::string::npos; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) > 0) {
            char buf[4096];
            ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
            if (n <= 0) break;
            got.append(buf, static_cast<size_t>(n));
        }
        if (SipStackAgentMsgPtr msg = m_handler.Wait(0, 10)) {
            EXPECT_EQ(body, msg->GetBody());
        }
    }
    EXPECT_NE(std::string::npos, got.find("SIP/2.0 401")) << got;
    EXPECT_NE(std::string::npos, got.find("SIP/2.0 200")) << "the alarm notice, once dropped unanswered";
    ::close(fd);

    // A stream that is not SIP closes the connection.
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(0, ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof(to)));
    const std::string junk = "X: 1\r\nContent-Length: 99999999\r\n\r\n";
    ::send(fd, junk.data(), junk.size(), 0);
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 2000), 0);
    char c;
    EXPECT_EQ(0, ::recv(fd, &c, 1, 0));
    ::close(fd);
}

TEST_F(SipStackTest, ListenAddressMovesAndStoppedStackRefuses) {
    Start(100);
    SipParsedMessage answer;
    ASSERT_EQ(0, GetAgentMgr()->ModifyListenIp("127.0.0.2"));
    m_peer.Send(Register(kDevice, m_peer.port(), "z9hG4bKm1", ""), m_port, "127.0.0.1");
    EXPECT_FALSE(m_peer.Recv(answer, 300)) << "the old address no longer listens";
    m_peer.Send(Register(kDevice, m_peer.port(), "z9hG4bKm2", ""), m_port, "127.0.0.2");
    ASSERT_TRUE(m_peer.Recv(answer));
    EXPECT_EQ(401, answer.statusCode);
    EXPECT_EQ(1, GetAgentMgr()->ModifyListenIp("300.0.0.1"));

    SipStackAgentClient* client = GetAgentClient();
    GetAgentMgr()->UnInit();
    EXPECT_EQ(nullptr, GetAgentClient());
    // A caller that fetched the client before the stop meets a stopped stack.
    EXPECT_FALSE(client->AsynSendMsgEx("<Query/>", "a@127.0.0.1:5060", "127.0.0.1", m_peer.port()));
    EXPECT_FALSE(client->SendKeepAliveResp(1, 200, "127.0.0.1", m_peer.port()));
    EXPECT_EQ(1, GetAgentMgr()->ModifyListenIp("127.0.0.1"));
}

TEST_F(SipStackTest, SynchronousWaitsTimeOutOrTakeTheDevicesMessage) {
    Start(100);
    // No answer from the device: the synchronous send gives an empty holder.
    SipStackAgentMsgPtr none = GetAgentClient()->SyncSendMsgEx(
        "<Query/>", std::string(kDevice) + "@127.0.0.1:" + std::to_string(m_peer.port()), "127.0.0.1", m_peer.port(),
        "", 1);
    EXPECT_EQ(nullptr, none);

    // A waiter for the device's next MESSAGE takes it instead of the handler.
    auto handle = GetAgentClient()->CreateSyncMsgHandle(SIP_STACK_TYPE_MESSAGE, kDevice);
    handle->Acquire();
    m_peer.Send(Message(kDevice, m_peer.port(), "z9hG4bKs1", "<Response><CmdType>PresetQuery</CmdType></Response>"),
                m_port);
    EXPECT_TRUE(handle->WaitMsg(5));
    handle->Release();
    SipStackAgentMsgPtr got = handle->GetMsg();
    ASSERT_NE(nullptr, got);
    EXPECT_EQ("PresetQuery", got->GetBodyCode());
    EXPECT_EQ(nullptr, m_handler.Wait(0, 200)) << "the handler does not see it";
    EXPECT_EQ(nullptr, GetAgentClient()->WaitMessageFromPU(SIP_STACK_TYPE_NOTIFY, kDevice)) << "nothing comes: 3 s";
}
