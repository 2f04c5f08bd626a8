// TCP client and server elements over loopback: exchange, peer close,
// reconnect after a server restart, admission checks of accepted addresses.
#include "NetElementMgr.h"
#include "NetTCPClient.h"
#include "NetTCPServer.h"
#include "net_test_support.h"

#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace BP;
using namespace nettest;

namespace {

CTCPServer* MakeServer(CNetElementMgr& mgr, int type, uint16_t port, std::shared_ptr<ProtoRegistry> reg) {
    CTCPServer* server = new CTCPServer();
    server->SetType(type);
    server->SetLinkCreater(new TestLinkCreater(std::move(reg)));
    server->SetElementManger(&mgr);
    server->SetLocalAddr(ACE_INET_Addr(port, "127.0.0.1"));
    return server;
}

CTCPClient* MakeClient(CNetElementMgr& mgr, int type, std::shared_ptr<ProtoRegistry> reg, uint32_t reconnect) {
    CTCPClient* client = new CTCPClient();
    client->SetType(type);
    client->SetKeepAlive(true);
    TestLinkCreater* creater = new TestLinkCreater(std::move(reg));
    creater->SetReconnectInterval(reconnect);
    client->SetLinkCreater(creater);
    client->SetElementManger(&mgr);
    return client;
}

// The peer closed the socket (non-blocking check).
bool RawClosed(int fd) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0) {
        return false;
    }
    char c;
    return ::recv(fd, &c, 1, MSG_DONTWAIT) == 0;
}

TEST(TcpElementTest, ClientAndServerExchangeAndSeeEachOthersClose) {
    auto serverReg = std::make_shared<ProtoRegistry>();
    auto clientReg = std::make_shared<ProtoRegistry>();
    CNetElementMgr mgr;
    const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    CTCPServer* server = MakeServer(mgr, 10, port, serverReg);
    ASSERT_TRUE(server->Startup());
    mgr.AddElement(10, server);
    CTCPClient* client = MakeClient(mgr, 20, clientReg, 60);
    mgr.AddElement(20, client);
    ILink* link = AddClientLink(client, "cli", "127.0.0.1", port, "127.0.0.1");
    ASSERT_NE(nullptr, link);

    ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN && server->GetLinkCount() == 1; }));
    EXPECT_EQ("127.0.0.1", link->GetLocalIP());
    EXPECT_NE(0, link->m_localAddr.get_port_number());

    std::string big(300000, 'z');
    SendText(link, "hello ");
    SendText(link, big);
    ASSERT_TRUE(
        Pump({&mgr}, [&] { return serverReg->Count() == 1 && serverReg->At(0)->Received() == "hello " + big; }));
    ILink* accepted = serverReg->At(0)->link;
    ASSERT_NE(nullptr, accepted);
    EXPECT_TRUE(accepted->m_bNoSSL);
    EXPECT_EQ(40u, accepted->GetLinkID().size());
    SendText(accepted, "world");
    ASSERT_TRUE(Pump({&mgr}, [&] { return clientReg->At(0)->Received() == "world"; }));

    // The client ends its link: the accepted link completes and is reaped.
    link->Close();
    EXPECT_EQ(LSTATE_DELAY, link->m_enLinkState);  // a keep-alive client link waits to reconnect
    ASSERT_TRUE(Pump({&mgr}, [&] { return server->GetLinkCount() == 0; }));
    EXPECT_EQ(1, serverReg->At(0)->Closes());
}

TEST(TcpElementTest, ClientReconnectsAfterTheServerRestarts) {
    auto serverReg = std::make_shared<ProtoRegistry>();
    auto clientReg = std::make_shared<ProtoRegistry>();
    CNetElementMgr mgr;
    const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    CTCPServer* first = MakeServer(mgr, 10, port, serverReg);
    ASSERT_TRUE(first->Startup());
    mgr.AddElement(10, first);
    CTCPClient* client = MakeClient(mgr, 20, clientReg, 0);
    mgr.AddElement(20, client);
    ILink* link = AddClientLink(client, "cli", "127.0.0.1", port);
    ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN && first->GetLinkCount() == 1; }));

    // Server goes away: the client link loses its peer but stays filed.
    ASSERT_EQ(first, mgr.RmvElement(10));
    first->Setdown();
    delete first;
    ASSERT_TRUE(Pump({&mgr}, [&] { return clientReg->At(0)->Closes() == 1; }));
    EXPECT_NE(LSTATE_OPEN, link->m_enLinkState);
    EXPECT_EQ(link, client->GetLink("cli"));

    // A new server on the same port: the same link connects again and carries data.
    CTCPServer* second = MakeServer(mgr, 10, port, serverReg);
    ASSERT_TRUE(second->Startup());
    mgr.AddElement(10, second);
    ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN && second->GetLinkCount() == 1; }));
    EXPECT_EQ(2, clientReg->At(0)->Opens());
    EXPECT_EQ(0u, link->m_ulConnectTimes);
    SendText(link, "again");
    ASSERT_TRUE(Pump({&mgr}, [&] { return serverReg->Count() == 2 && serverReg->At(1)->Received() == "again"; }));
}

TEST(TcpElementTest, MessagesQueuedWhileDisconnectedGoOutAfterReconnect) {
    auto serverReg = std::make_shared<ProtoRegistry>();
    auto clientReg = std::make_shared<ProtoRegistry>();
    CNetElementMgr mgr;
    const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    CTCPClient* client = MakeClient(mgr, 20, clientReg, 0);
    mgr.AddElement(20, client);
    ILink* link = AddClientLink(client, "cli", "127.0.0.1", port);
    ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_ulConnectTimes >= 2; }));  // refused, retried
    SendText(link, "queued");                                                // no connection: the message waits
    EXPECT_EQ(1u, link->GetSendQueueSize());

    CTCPServer* server = MakeServer(mgr, 10, port, serverReg);
    ASSERT_TRUE(server->Startup());
    mgr.AddElement(10, server);
    ASSERT_TRUE(Pump({&mgr}, [&] { return serverReg->Count() == 1 && serverReg->At(0)->Received() == "queued"; }));
}

// Links, their protocol objects, handlers, queued messages, creaters and
// elements are counted while they live; tearing everything down returns the
// counter to where it was.
TEST(TcpElementTest, LiveObjectCountReturnsAfterTeardown) {
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    {
        auto serverReg = std::make_shared<ProtoRegistry>();
        auto clientReg = std::make_shared<ProtoRegistry>();
        CNetElementMgr mgr;
        const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
        CTCPServer* server = MakeServer(mgr, 10, port, serverReg);
        CountFrameworkObject(1);  // as the network start-up counts the elements it makes
        ASSERT_TRUE(server->Startup());
        mgr.AddElement(10, server);
        CTCPClient* client = MakeClient(mgr, 20, clientReg, 60);
        CountFrameworkObject(1);
        mgr.AddElement(20, client);
        ILink* link = AddClientLink(client, "cli", "127.0.0.1", port);
        ASSERT_TRUE(Pump({&mgr}, [&] { return link->m_enLinkState == LSTATE_OPEN && server->GetLinkCount() == 1; }));
        SendText(link, "x");
        ASSERT_TRUE(Pump({&mgr}, [&] { return serverReg->Count() == 1 && serverReg->At(0)->Received() == "x"; }));
        link->Close();
        SendText(link, "left in the queue");
        EXPECT_EQ(1u, link->GetSendQueueSize());
        ASSERT_TRUE(Pump({&mgr}, [&] { return server->GetLinkCount() == 0; }));
        EXPECT_GT(BP_MemGet(BP_MEM_ID_MAX), before);
    }
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX));
}

struct AdmissionCase {
    const char* name;
    std::list<std::string> whiteList;
    const char* refusedIp;  // null: none
    long period;
    bool admitted;
    bool entryKept;
};

TEST(TcpServerAdmissionTest, AddressChecksDecideWhoIsAccepted) {
    const AdmissionCase cases[] = {
        {"open server", {}, nullptr, 0, true, false},
        {"white-listed", {"127.0.0.1"}, nullptr, 0, true, false},
        {"not white-listed", {"10.0.0.1", "10.0.0.2"}, nullptr, 0, false, false},
        {"refused beats white list", {"127.0.0.1"}, "127.0.0.1", -1, false, true},
        {"refused for a while", {}, "127.0.0.1", 60, false, true},
        {"other negative period expires at once", {}, "127.0.0.1", -2, true, false},
        {"other address refused", {}, "10.0.0.1", -1, true, true},
    };
    for (const AdmissionCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto reg = std::make_shared<ProtoRegistry>();
        CNetElementMgr mgr;
        const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
        CTCPServer* server = MakeServer(mgr, 10, port, reg);
        server->SetValidatedList(c.whiteList);
        if (c.refusedIp != nullptr) {
            server->AddInvalidIP(c.refusedIp, c.period);
        }
        ASSERT_TRUE(server->Startup());
        mgr.AddElement(10, server);

        int fd = ConnectRaw(port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(Pump({&mgr}, [&] { return server->GetLinkCount() == 1 || RawClosed(fd); }));
        EXPECT_EQ(c.admitted, server->GetLinkCount() == 1);
        if (c.refusedIp != nullptr) {
            EXPECT_EQ(c.entryKept, server->IsInvalidIPListed(c.refusedIp));
        }
        ::close(fd);
    }
}

TEST(TcpServerAdmissionTest, ListsChangeAtRunTime) {
    auto reg = std::make_shared<ProtoRegistry>();
    CNetElementMgr mgr;
    const uint16_t port = static_cast<uint16_t>(kep::test::freeTcpPort());
    CTCPServer* server = MakeServer(mgr, 10, port, reg);
    ASSERT_TRUE(server->Startup());
    mgr.AddElement(10, server);

    auto admitted = [&]() {
        int fd = ConnectRaw(port);
        size_t before = server->GetLinkCount();
        bool ok = false;
        Pump({&mgr}, [&] {
            ok = server->GetLinkCount() > before;
            return ok || RawClosed(fd);
        });
        ::close(fd);
        Pump({&mgr}, [&] { return server->GetLinkCount() == 0; });
        return ok;
    };

    server->AddInvalidIP("127.0.0.1", -1);
    EXPECT_FALSE(admitted());
    server->DelInValidIP("127.0.0.1");
    server->DelInValidIP("127.0.0.1");  // absent: only logged
    EXPECT_TRUE(admitted());

    server->AddValidatedLink("10.1.1.1");
    server->AddValidatedLink("10.1.1.1");
    EXPECT_EQ(1u, server->GetValidatedList().size());
    EXPECT_FALSE(admitted());
    server->AddValidatedLink("127.0.0.1");
    EXPECT_TRUE(admitted());
    server->DelValidatedLink("127.0.0.1");
    server->DelValidatedLink("127.0.0.9");  // absent: nothing
    EXPECT_FALSE(admitted());
    server->SetValidatedList({"127.0.0.1", "127.0.0.1"});
    EXPECT_EQ(2u, server->GetValidatedList().size());
    EXPECT_TRUE(admitted());
}

}  // namespace
