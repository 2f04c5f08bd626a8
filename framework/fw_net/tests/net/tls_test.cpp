// TLS on framework links: our client against our server, server-certificate
// checks of the client, and the server's protocol and cipher policy as seen
// by the openssl command-line client.
#include "BPDirectory.h"
#include "CommuService.h"
#include "Dispatcher.h"
#include "NetElementMgr.h"
#include "NetTCPClient.h"
#include "NetTCPServer.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"
#include "net_test_support.h"

#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>

using namespace BP;
using namespace nettest;

namespace {

const char* const kKeyText = "ZW5jcnlwdGVkLXBhc3MtcGhyYXNl";  // what net.xml would hold

struct TlsFixture : public ::testing::Test {
    TlsFixture()
        : home("net-tls"), serverReg(std::make_shared<ProtoRegistry>()), clientReg(std::make_shared<ProtoRegistry>()) {}

    void SetUp() override {
        // The command-line client must not wait on the test's input.
        int devNull = ::open("/dev/null", O_RDONLY);
        ::dup2(devNull, STDIN_FILENO);
        ::close(devNull);
        set_home_directory(home.path());
        std::string error;
        ASSERT_TRUE(MakePki(home.file("pki"), "IP:127.0.0.1", pki, &error)) << error;
        InstallServerFiles(home.path(), pki);
        const std::string pass = pki.passPhrase;
        CTCPServer::SetPassPhraseDecoder([pass](const std::string& keyText, char* out, size_t outSize) {
            if (keyText != kKeyText || pass.size() >= outSize) {
                return false;
            }
            std::memcpy(out, pass.data(), pass.size());
            return true;
        });
        port = static_cast<uint16_t>(kep::test::freeTcpPort());
    }

    void TearDown() override {
        serverPump.reset();
        CTCPServer::SetPassPhraseDecoder(CTCPServer::PassPhraseDecoder());
    }

    // Starts a TLS server element in a thread of its own.
    void StartServer(const std::list<std::string>& whiteList = {}) {
        server = new CTCPServer();
        server->SetType(10);
        TestLinkCreater* creater = new TestLinkCreater(serverReg);
        creater->SetSecuritySocket(true);
        creater->SetPriPemFileKey(kKeyText);
        server->SetLinkCreater(creater);
        server->SetElementManger(&serverMgr);
        server->SetLocalAddr(ACE_INET_Addr(port, "127.0.0.1"));
        server->SetValidatedList(whiteList);
        ASSERT_TRUE(server->Startup());
        serverMgr.AddElement(10, server);
        serverPump.reset(new PumpThread(&serverMgr));
    }

    CTCPClient* MakeTlsClient(CNetElementMgr& mgr) {
        CTCPClient* client = new CTCPClient();
        client->SetType(20);
        client->SetKeepAlive(true);
        TestLinkCreater* creater = new TestLinkCreater(clientReg);
        creater->SetSecuritySocket(true);
        creater->SetReconnectInterval(100);
        client->SetLinkCreater(creater);
        client->SetElementManger(&mgr);
        return client;
    }

    // Runs s_client against the server; its exit status and output.
    int SClient(const std::vector<std::string>& extra, std::string& out) {
        std::vector<std::string> argv = {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        return kep::test::runCommand(argv, &out);
    }

    kep::test::TempDir home;
    Pki pki;
    uint16_t port = 0;
    std::shared_ptr<ProtoRegistry> serverReg;
    std::shared_ptr<ProtoRegistry> clientReg;
    CNetElementMgr serverMgr;
    CTCPServer* server = nullptr;
    std::unique_ptr<PumpThread> serverPump;
};

TEST_F(TlsFixture, ClientAndServerExchangeInsideTls) {
    StartServer();
    CNetElementMgr mgr;
    CTCPClient* client = MakeTlsClient(mgr);
    mgr.AddElement(20, client);
    ILink* link = AddClientLink(client, "tls", "127.0.0.1", port);
    ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN; }));
    EXPECT_NE(nullptr, link->GetSSL());

    std::string big(100000, 'q');
    SendText(link, "secret ");
    SendText(link, big);
    ASSERT_TRUE(
        Pump({&mgr}, [&] { return serverReg->Count() == 1 && serverReg->At(0)->Received() == "secret " + big; }));
    ILink* accepted = serverReg->At(0)->link;
    ASSERT_NE(nullptr, accepted);
    EXPECT_FALSE(accepted->m_bNoSSL);
    EXPECT_NE(nullptr, accepted->GetSSL());
    // A link is used by one thread only: stop the server's thread and drive
    // both elements from this one before touching the accepted link.
    serverPump.reset();
    SendText(accepted, "answer");
    ASSERT_TRUE(Pump({&mgr, &serverMgr}, [&] { return clientReg->At(0)->Received() == "answer"; }));
}

TEST_F(TlsFixture, UrgentMessageWaitsBehindATlsWriteThatMustBeRetried) {
    StartServer();
    CNetElementMgr mgr;
    CTCPClient* client = MakeTlsClient(mgr);
    mgr.AddElement(20, client);
    ILink* link = AddClientLink(client, "tls", "127.0.0.1", port);
    ASSERT_TRUE(Pump({&mgr}, [&] {
        return link->m_enLinkState == LSTATE_OPEN && serverReg->Count() == 1 && serverReg->At(0)->link != nullptr;
    }));
    // The server stops reading, and both sockets keep little.
    serverPump.reset();
    ILink* accepted = serverReg->At(0)->link;
    const int small = 4096;
    ASSERT_EQ(0, ::setsockopt(link->GetHandle(), SOL_SOCKET, SO_SNDBUF, &small, sizeof(small)));
    ASSERT_EQ(0, ::setsockopt(accepted->GetHandle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof(small)));

    // Messages of one TLS record each, until one cannot be written: the
    // session keeps it for a retry although no byte of it counts as sent.
    std::string expected;
    for (int i = 0; i < 200000 && !link->HasPendingSend(); ++i) {
        std::string message = std::to_string(i) + ":" + std::string(1000, 'm');
        SendText(link, message);
        expected += message;
    }
    ASSERT_TRUE(link->HasPendingSend());
    ASSERT_EQ(0u, link->m_uiSentLen);

    link->Send("HB", 2, true);
    ASSERT_EQ(LSTATE_OPEN, link->m_enLinkState);
    EXPECT_EQ(2u, link->GetSendQueueSize());

    // Reading again, the server gets every message whole, the urgent one after the held one.
    serverPump.reset(new PumpThread(&serverMgr));
    expected += "HB";
    ASSERT_TRUE(Pump(
        {&mgr}, [&] { return serverReg->At(0)->Received().size() >= expected.size(); }, 20000));
    EXPECT_TRUE(serverReg->At(0)->Received() == expected);
    EXPECT_EQ(LSTATE_OPEN, link->m_enLinkState);
}

struct VerifyCase {
    const char* name;
    enum Ca { NONE, OWN, OTHER } ca;
    const char* san;  // server certificate's subjectAltName
    bool askVerify;
    bool opens;
};

TEST_F(TlsFixture, ClientChecksTheServerCertificateWhenACaIsConfigured) {
    Pki other;
    std::string error;
    ASSERT_TRUE(MakePki(home.file("other"), "IP:127.0.0.1", other, &error)) << error;
    const VerifyCase cases[] = {
        {"no CA, not asked", VerifyCase::NONE, "IP:127.0.0.1", false, true},
        {"own CA, matching address", VerifyCase::OWN, "IP:127.0.0.1", false, true},
        {"own CA, asked", VerifyCase::OWN, "IP:127.0.0.1", true, true},
        {"own CA, other address", VerifyCase::OWN, "IP:10.9.9.9", false, false},
        {"foreign CA", VerifyCase::OTHER, "IP:127.0.0.1", false, false},
        {"asked without CA file", VerifyCase::NONE, "IP:127.0.0.1", true, false},
    };
    StartServer();
    for (const VerifyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The server builds its context once; the certificate it serves is the
        // one installed before its first handshake, so each case gets a server.
        serverPump.reset();
        serverMgr.RmvElement(10);
        server->Setdown();
        delete server;
        ASSERT_TRUE(MakeServerCert(pki, c.san, std::string("srv") + std::to_string(&c - cases), &error)) << error;
        InstallServerFiles(home.path(), pki);
        ::unlink(home.file("config/keproot.pem").c_str());
        if (c.ca != VerifyCase::NONE) {
            InstallClientCa(home.path(), c.ca == VerifyCase::OWN ? pki.caCert : other.caCert);
        }
        port = static_cast<uint16_t>(kep::test::freeTcpPort());
        StartServer();

        CNetElementMgr mgr;
        CTCPClient* client = MakeTlsClient(mgr);
        mgr.AddElement(20, client);
        ILink* link = AddClientLink(client, "tls", "127.0.0.1", port);
        link->m_bVerifyServerCert = c.askVerify;
        ASSERT_TRUE(Pump({&mgr}, [&] {
            return link->m_enLinkState == LSTATE_OPEN ||
                   (link->m_enLinkState == LSTATE_DELAY && link->m_ulConnectTimes >= 1);
        }));
        EXPECT_EQ(c.opens, link->m_enLinkState == LSTATE_OPEN);
        EXPECT_EQ(c.opens, link->GetSSL() != nullptr);
    }
}

struct SClientCase {
    const char* name;
    std::vector<std::string> args;
    bool accepted;
    const char* expect;  // text the output must hold (the server's alert on refusal)
};

TEST_F(TlsFixture, ServerSpeaksTls12WithItsCipherListOnly) {
    StartServer();
    const SClientCase cases[] = {
        {"TLS 1.2 with the chain verified",
         {"-tls1_2", "-CAfile", pki.caCert, "-verify_return_error", "-verify_ip", "127.0.0.1"},
         true,
         "TLSv1.2"},
        {"listed DHE suite",
         {"-tls1_2", "-cipher", "DHE-RSA-AES128-GCM-SHA256", "-CAfile", pki.caCert},
         true,
         "DHE-RSA-AES128-GCM-SHA256"},
        {"listed ECDHE suite",
         {"-tls1_2", "-cipher", "ECDHE-RSA-AES256-GCM-SHA384", "-CAfile", pki.caCert},
         true,
         "ECDHE-RSA-AES256-GCM-SHA384"},
        {"TLS 1.3", {"-tls1_3"}, false, "alert protocol version"},
        {"TLS 1.1", {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"}, false, "alert protocol version"},
        {"TLS 1.0", {"-tls1", "-cipher", "DEFAULT@SECLEVEL=0"}, false, "alert protocol version"},
        {"suite outside the list", {"-tls1_2", "-cipher", "AES128-GCM-SHA256"}, false, "alert handshake failure"},
        {"CBC suite outside the list",
         {"-tls1_2", "-cipher", "ECDHE-RSA-AES128-SHA256"},
         false,
         "alert handshake failure"},
    };
    for (const SClientCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out;
        int rc = SClient(c.args, out);
        EXPECT_EQ(c.accepted, rc == 0) << out;
        if (c.accepted) {
            EXPECT_NE(std::string::npos, out.find(c.expect)) << out;
            EXPECT_NE(std::string::npos, out.find("Verify return code: 0")) << out;
        } else {
            // The server's own alert: the client did offer what it was given.
            EXPECT_NE(std::string::npos, out.find(c.expect)) << out;
        }
    }
}

TEST_F(TlsFixture, WithoutItsKeyTheServerStillServesWhiteListedPlainClients) {
    CTCPServer::SetPassPhraseDecoder([](const std::string&, char*, size_t) { return false; });
    StartServer();
    std::string out;
    EXPECT_NE(0, SClient({"-tls1_2"}, out)) << out;
    EXPECT_TRUE(Pump({}, [&] { return server->GetLinkCount() == 0; }));

    server->AddValidatedLink("127.0.0.1");
    int fd = ConnectRaw(port);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Pump({}, [&] { return server->GetLinkCount() == 1; }));
    ASSERT_EQ(3, ::send(fd, "raw", 3, 0));
    // The refused TLS client had a link made for it too: the plain one is the last.
    ASSERT_TRUE(Pump({}, [&] { return serverReg->Count() == 2 && serverReg->At(1)->Received() == "raw"; }));
    EXPECT_TRUE(serverReg->At(1)->link->m_bNoSSL);
    ::close(fd);
}

// A synchronous create whose TLS server is refused is answered at once with
// failure (no link id), not left to run into the requester's time-out.
TEST_F(TlsFixture, RefusedServerCertificateAnswersTheSyncCreate) {
    Pki other;
    std::string error;
    ASSERT_TRUE(MakePki(home.file("other"), "IP:127.0.0.1", other, &error)) << error;
    InstallClientCa(home.path(), other.caCert);
    StartServer();

    const int type = 4242;
    CThread* commu = new CThread();
    commu->SetIsCommuThread(true);
    CCommuService* service = new CCommuService();
    service->SetServiceID(CDispatcher::COMMU_SERVICE_ID);
    CNetElementMgr* mgr = new CNetElementMgr();
    service->SetElementMgr(mgr);
    CTCPClient* client = MakeTlsClient(*mgr);
    client->SetType(type);
    ASSERT_EQ(1, service->AddNetElement(client));
    ASSERT_EQ(0, commu->AddService(service));
    ASSERT_EQ(0, commu->open("net-tls-commu", true));
    ASSERT_EQ(0, CNetElemenThreadMgr::instance().addToMap(type, commu));

    CCmd* create =
        MakeCreateCmd(CMD_CREATE_LINK_SYNC, type, CMKTransID::Instance().GenerateTransID(), "127.0.0.1", port);
    LinkCreateRecord* record = reinterpret_cast<LinkCreateRecord*>(create->GetMsgBlock()->rd_ptr());
    record->bReplyAtOnce = 0;
    record->bVerifyCert = 1;
    record->uiTimeout = 20;
    CCmd* answer = CDispatcher::instance().dispatcherSyncMsgOut(create, 20);
    ASSERT_NE(nullptr, answer);
    EXPECT_EQ(CMD_CREATE_LINK_SYNC, answer->GetCmdType());
    EXPECT_TRUE(answer->GetNetLinkID().empty());
    delete answer;

    commu->close();
    CNetElemenThreadMgr::instance().Close();
    delete commu;
}

// A client that sends the start of a TLS record and then one byte at a time
// holds only its own connection: a working TLS link on the same server goes
// on, and the trickling one is dropped at the handshake limit, its address
// named in the log.
TEST_F(TlsFixture, TricklingHandshakeHoldsOnlyItsOwnConnection) {
    StartServer();
    testing::internal::CaptureStderr();
    const int trickler = ConnectRaw(port);
    ASSERT_GE(trickler, 0);
    std::atomic<bool> stop(false);
    std::thread sender([&] {
        // A 256-byte handshake record holding a 252-byte client hello, then its body byte by byte.
        const char start[] = {0x16, 0x03, 0x01, 0x01, 0x00, 0x01, 0x00, 0x00, static_cast<char>(0xFC)};
        (void)::send(trickler, start, sizeof(start), MSG_NOSIGNAL);
        for (int i = 0; i < 60 && !stop.load(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            (void)::send(trickler, "\x03", 1, MSG_NOSIGNAL);
        }
    });

    CNetElementMgr mgr;
    CTCPClient* client = MakeTlsClient(mgr);
    mgr.AddElement(20, client);
    ILink* link = AddClientLink(client, "tls", "127.0.0.1", port);
    ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN; }));
    // The server's protocol objects: the trickler's first, the working link's second.
    std::string expected;
    for (int i = 0; i < 20; ++i) {
        const std::string message = "round " + std::to_string(i) + ";";
        SendText(link, message);
        expected += message;
        ASSERT_TRUE(Pump({&mgr}, [&] { return serverReg->Count() == 2 && serverReg->At(1)->Received() == expected; }));
    }
    // All of it while the trickler was still being served.
    char byte = 0;
    EXPECT_EQ(-1, ::recv(trickler, &byte, 1, MSG_DONTWAIT));
    EXPECT_EQ(EAGAIN, errno);

    EXPECT_TRUE(WaitClosed(trickler, 10000));
    stop.store(true);
    sender.join();
    ::close(trickler);
    serverPump.reset();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("tls handshake time-out")) << log;
    const size_t close = log.find("tcp link close");
    ASSERT_NE(std::string::npos, close) << log;
    EXPECT_NE(std::string::npos, log.find("peer=127.0.0.1:", close)) << log;
    EXPECT_EQ(std::string::npos, log.find("0.0.0.0:0")) << log;
    EXPECT_EQ(std::string::npos, log.find("IPv6")) << log;
    // The working link is still open.
    EXPECT_EQ(LSTATE_OPEN, link->m_enLinkState);
    EXPECT_EQ(1u, server->GetLinkCount());
    EXPECT_EQ(0u, server->GetPendingHandshakeCount());
}

// Bytes already decrypted into a TLS session do not show on the socket: while
// a link holds some, the idle wait of its thread does not block.
TEST_F(TlsFixture, IdleWaitReturnsAtOnceWhileDecryptedBytesWait) {
    CNetElementMgr mgr;
    CTCPServer* tlsServer = new CTCPServer();
    tlsServer->SetType(11);
    TestLinkCreater* serverCreater = new TestLinkCreater(serverReg, 16);  // reads 16 bytes at a time
    serverCreater->SetSecuritySocket(true);
    serverCreater->SetPriPemFileKey(kKeyText);
    tlsServer->SetLinkCreater(serverCreater);
    tlsServer->SetElementManger(&mgr);
    tlsServer->SetLocalAddr(ACE_INET_Addr(port, "127.0.0.1"));
    ASSERT_TRUE(tlsServer->Startup());
    mgr.AddElement(11, tlsServer);
    // The client's handshake blocks its own thread: the server runs in another meanwhile.
    std::unique_ptr<PumpThread> pump(new PumpThread(&mgr));
    CNetElementMgr clientMgr;
    CTCPClient* client = MakeTlsClient(clientMgr);
    clientMgr.AddElement(20, client);
    ILink* link = AddClientLink(client, "tls", "127.0.0.1", port);
    ASSERT_TRUE(Pump({&clientMgr}, [&] {
        return link->m_enLinkState == LSTATE_OPEN && serverReg->Count() == 1 && serverReg->At(0)->Opens() == 1;
    }));
    pump.reset();

    SendText(link, std::string(1000, 'p'));  // one record
    ASSERT_TRUE(Pump({&mgr}, [&] { return !serverReg->At(0)->Received().empty(); }));
    ASSERT_TRUE(tlsServer->HasBufferedInput());
    auto waited = std::async(std::launch::async, [&] { return mgr.WaitIdle(-1, 600000); });
    ASSERT_EQ(std::future_status::ready, waited.wait_for(std::chrono::seconds(20)));
    EXPECT_TRUE(waited.get());
    ASSERT_TRUE(Pump({&mgr}, [&] { return serverReg->At(0)->Received().size() == 1000; }));
    EXPECT_FALSE(tlsServer->HasBufferedInput());
}

// A refused handshake is logged with the peer's address.
TEST_F(TlsFixture, RefusedHandshakeNamesThePeer) {
    StartServer();
    testing::internal::CaptureStderr();
    std::string out;
    EXPECT_NE(0, SClient({"-tls1_3"}, out)) << out;
    EXPECT_TRUE(Pump({}, [&] { return serverReg->Count() == 1 && serverReg->At(0)->Closes() == 1; }));
    serverPump.reset();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, log.find("SSL_accept faild")) << log;
    const size_t close = log.find("tcp link close");
    ASSERT_NE(std::string::npos, close) << log;
    EXPECT_NE(std::string::npos, log.find("peer=127.0.0.1:", close)) << log;
    EXPECT_EQ(std::string::npos, log.find("0.0.0.0:0")) << log;
    EXPECT_EQ(std::string::npos, log.find("IPv6")) << log;
    EXPECT_EQ(0u, server->GetLinkCount());
}

}  // namespace
