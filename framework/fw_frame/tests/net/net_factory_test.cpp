// Run-time network factory: elements, client links (asynchronous and
// synchronous) and the address lists of TCP server elements.
#include <gtest/gtest.h>

#include "BPDllLoad.h"
#include "BPMemStat.h"
#include "ILink.h"
#include "IProtocol.h"
#include "INetElement.h"
#include "NetFactory.h"
#include "NetTCPServer.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "kep_test_util.h"
#include "netcfg_test_util.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace netcfgtest;

namespace {

const int kServerType = 100;    // zorv TCP server
const int kClientType = 200;    // zorv TCP client
const int kPluginServer = 110;  // test-protocol TCP server
const int kPluginClient = 210;  // test-protocol TCP client
const int kUdpType = 500;

// True when a plain TCP connection to the port is accepted and then stays
// open for a moment (a refused address is closed by the server at once).
bool ConnectionStaysOpen(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool open = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) {
        pollfd p = {fd, POLLIN, 0};
        // A closed connection reads as end of file; an open one stays silent.
        open = ::poll(&p, 1, 500) == 0;
    }
    ::close(fd);
    return open;
}

class NetFactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_serverPort = kep::test::freeTcpPort();
        m_pluginPort = kep::test::freeTcpPort();
        const std::string zorvServer = Element("srv", std::to_string(kServerType), Protocol("zorv", "TCP"), "Server",
                                               Server(m_serverPort, "SRV#1"));
        const std::string zorvClient =
            Element("cli", std::to_string(kClientType), Protocol("zorv", "TCP"), "Client", "");
        const std::string pluginServer = Element("psrv", std::to_string(kPluginServer), Protocol("test", "TCP"),
                                                 "Server", Server(m_pluginPort, "PSRV#1"));
        const std::string pluginClient =
            Element("pcli", std::to_string(kPluginClient), Protocol("test", "TCP"), "Client", "");
        const std::string udp = Element("udp", std::to_string(kUdpType), Protocol("test", "UDP"), "Client", "");
        const std::string xml = NetXml(Thread("commu1", {"srv", "cli", "psrv", "pcli", "udp"}),
                                       zorvServer + zorvClient + pluginServer + pluginClient + udp,
                                       ProtocolDll("zorv", "zorv") + ProtocolDll("test", kPluginName));
        const std::string path = m_dir.file("config/net.xml");
        kep::test::writeFile(path, xml);
        BP::CLoadNetServcieByConfig loader;
        ASSERT_TRUE(loader.LoadService(path)) << m_log.All();
        m_server = RunningElement(kServerType);
        m_client = RunningElement(kClientType);
        ASSERT_NE(nullptr, m_server);
        ASSERT_NE(nullptr, m_client);
    }
    void TearDown() override { CloseNetwork(); }

    BP::CNetFactory& Factory() { return BP::CNetFactory::Instance(); }

    BP::ILink* ClientLinkTo(int port) {
        ACE_INET_Addr peer(static_cast<u_short>(port), "127.0.0.1");
        return m_client->GetLinkByPeerAddr(&peer);
    }

    CaptureLogger m_log;
    kep::test::TempDir m_dir{"netcfg-factory"};
    int m_serverPort = 0;
    int m_pluginPort = 0;
    BP::INetElement* m_server = nullptr;
    BP::INetElement* m_client = nullptr;
};

TEST_F(NetFactoryTest, AsyncClientLinkIsCreatedAndDeleted) {
    std::string linkId;
    ASSERT_EQ(0, Factory().CreateClientLink(linkId, kClientType, "127.0.0.1", m_serverPort, nullptr, true, 0))
        << m_log.All();
    EXPECT_EQ(40u, linkId.size());
    EXPECT_NE(nullptr, ClientLinkTo(m_serverPort));
    // The link goes on to connect and log on.
    EXPECT_TRUE(WaitFor([&] { return m_server->GetLinkCount() == 1; })) << m_log.All();

    // By address: found once, then gone.
    EXPECT_EQ(0, Factory().DeleteClientLinkByAddr("127.0.0.1", m_serverPort, kClientType));
    EXPECT_EQ(nullptr, ClientLinkTo(m_serverPort));
    EXPECT_EQ(-1, Factory().DeleteClientLinkByAddr("127.0.0.1", m_serverPort, kClientType));
    EXPECT_EQ(-1, Factory().DeleteClientLinkByAddr("not-an-address", m_serverPort, kClientType));
    EXPECT_EQ(-1, Factory().DeleteClientLinkByAddr(nullptr, m_serverPort, kClientType));

    // By id: the element answers with the id it was given.
    std::string second;
    ASSERT_EQ(0, Factory().CreateClientLink(second, kClientType, "127.0.0.1", m_serverPort, "127.0.0.1", false, 0));
    EXPECT_EQ(0, Factory().DeleteClientLink(second, kClientType));
    EXPECT_EQ(nullptr, m_client->GetLink(second));
    EXPECT_EQ(0u, m_client->GetLinkCount());
}

TEST_F(NetFactoryTest, AsyncClientLinkRefusals) {
    std::string linkId = "keep";
    EXPECT_EQ(-1, Factory().CreateClientLink(linkId, kClientType, nullptr, m_serverPort, nullptr, true, 0));
    EXPECT_TRUE(m_log.Has("Point pszPeerIP is null."));
    EXPECT_EQ(-1, Factory().CreateClientLink(linkId, 999, "127.0.0.1", m_serverPort, nullptr, true, 0));
    EXPECT_EQ(-1, Factory().DeleteClientLink("x", 999));
    EXPECT_EQ("keep", linkId);
    EXPECT_EQ(0u, m_client->GetLinkCount());
}

TEST_F(NetFactoryTest, SyncClientLinkWaitsForTheLogOn) {
    BP::stCreateClientInfo info;
    std::memset(&info, 0, sizeof(info));
    std::snprintf(info.NetElementID, sizeof(info.NetElementID), "%s", "CU#7");
    info.NetElementType = kClientType;
    std::snprintf(info.PeerIP, sizeof(info.PeerIP), "%s", "127.0.0.1");
    info.PeerPort = m_serverPort;
    info.NeedSwitchId = false;
    info.uiTimeout = 5;
    ASSERT_EQ(0, Factory().CreateClientLinkSyn(info, false)) << m_log.All();
    const std::string id(info.NetElementID);
    EXPECT_FALSE(id.empty());
    BP::ILink* link = m_client->GetLink(id);
    ASSERT_NE(nullptr, link);
    EXPECT_EQ(BP::LSTATE_OPEN, link->GetLinkState());
    // The server knows the link by the id the client proposed.
    EXPECT_TRUE(WaitFor([&] { return m_server->GetLink("CU#7") != nullptr; })) << m_log.All();
}

TEST_F(NetFactoryTest, SyncClientLinkFailures) {
    BP::stCreateClientInfo info;
    std::memset(&info, 0, sizeof(info));
    info.NetElementType = kClientType;
    std::snprintf(info.PeerIP, sizeof(info.PeerIP), "%s", "127.0.0.1");
    info.PeerPort = kep::test::freeTcpPort();  // nothing listens there
    info.uiTimeout = 0;
    EXPECT_EQ(-1, Factory().CreateClientLinkSyn(info, false));
    EXPECT_TRUE(m_log.Has("the value of uiTimeout shouldn't be zero"));
    EXPECT_EQ(0u, m_client->GetLinkCount());  // nothing queued

    info.uiTimeout = 1;
    EXPECT_EQ(-1, Factory().CreateClientLinkSyn(info, false));
    EXPECT_STREQ("", info.NetElementID);

    // A record whose texts fill their fields without terminator is read within them.
    std::memset(info.PeerIP, '7', sizeof(info.PeerIP));
    std::memset(info.NetElementID, 'x', sizeof(info.NetElementID));
    EXPECT_EQ(-1, Factory().CreateClientLinkSyn(info, false));

    // A host name is refused (never resolved) and answered at once, not as a
    // failed certificate check.
    std::snprintf(info.PeerIP, sizeof(info.PeerIP), "%s", "localhost");
    info.uiTimeout = 30;
    m_log.Clear();
    EXPECT_EQ(-1, Factory().CreateClientLinkSyn(info, true));
    EXPECT_FALSE(m_log.Has("recv sync resp cmd failed")) << m_log.All();
    EXPECT_EQ(0u, m_client->GetLinkCount());
}

struct ListCase {
    const char* name;
    std::function<int(BP::CNetFactory&, int)> op;
    int type;
    int result;
};

TEST_F(NetFactoryTest, ServerAddressListsNeedATcpServer) {
    const std::vector<ListCase> cases = {
        {"add validated", [](BP::CNetFactory& f, int t) { return f.AddValidatedLink("10.0.0.9", t); }, kServerType, 0},
        {"del validated", [](BP::CNetFactory& f, int t) { return f.DelValidatedLink("10.0.0.9", t); }, kServerType, 0},
        {"add refused", [](BP::CNetFactory& f, int t) { return f.AddInvalidIP("10.0.0.9", t, 60); }, kServerType, 0},
        {"del refused", [](BP::CNetFactory& f, int t) { return f.DelInValidIP("10.0.0.9", t); }, kServerType, 0},
        {"validated on a client", [](BP::CNetFactory& f, int t) { return f.AddValidatedLink("10.0.0.9", t); },
         kClientType, -1},
        {"refused on a client", [](BP::CNetFactory& f, int t) { return f.AddInvalidIP("10.0.0.9", t, -1); },
         kClientType, -1},
        {"refused on UDP", [](BP::CNetFactory& f, int t) { return f.AddInvalidIP("10.0.0.9", t, -1); }, kUdpType, -1},
        {"validated on UDP", [](BP::CNetFactory& f, int t) { return f.DelValidatedLink("10.0.0.9", t); }, kUdpType, -1},
        {"unknown type", [](BP::CNetFactory& f, int t) { return f.DelInValidIP("10.0.0.9", t); }, 4242, -1},
    };
    BP::CTCPServer* server = dynamic_cast<BP::CTCPServer*>(m_server);
    ASSERT_NE(nullptr, server);
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.op(Factory(), c.type));
    }
    EXPECT_TRUE(server->GetValidatedList().empty());
    EXPECT_FALSE(server->IsInvalidIPListed("10.0.0.9"));
}

TEST_F(NetFactoryTest, RefusedAndValidatedAddressesReachTheServer) {
    BP::CTCPServer* server = dynamic_cast<BP::CTCPServer*>(RunningElement(kPluginServer));
    ASSERT_NE(nullptr, server);
    EXPECT_TRUE(ConnectionStaysOpen(m_pluginPort));

    ASSERT_EQ(0, Factory().AddInvalidIP("127.0.0.1", kPluginServer, -1));
    EXPECT_TRUE(server->IsInvalidIPListed("127.0.0.1"));
    EXPECT_TRUE(m_log.Has("Add Invalid IP success"));
    EXPECT_FALSE(ConnectionStaysOpen(m_pluginPort));
    ASSERT_EQ(0, Factory().DelInValidIP("127.0.0.1", kPluginServer));
    EXPECT_FALSE(server->IsInvalidIPListed("127.0.0.1"));
    EXPECT_TRUE(ConnectionStaysOpen(m_pluginPort));

    // Without TLS a non-empty validated list admits only its addresses.
    ASSERT_EQ(0, Factory().AddValidatedLink("10.0.0.9", kPluginServer));
    EXPECT_EQ((std::list<std::string>{"10.0.0.9"}), server->GetValidatedList());
    EXPECT_FALSE(ConnectionStaysOpen(m_pluginPort));
    ASSERT_EQ(0, Factory().AddValidatedLink("127.0.0.1", kPluginServer));
    EXPECT_TRUE(ConnectionStaysOpen(m_pluginPort));
    ASSERT_EQ(0, Factory().DelValidatedLink("10.0.0.9", kPluginServer));
    ASSERT_EQ(0, Factory().DelValidatedLink("127.0.0.1", kPluginServer));
    EXPECT_TRUE(server->GetValidatedList().empty());
}

TEST_F(NetFactoryTest, CreatedServerElementAcceptsLinks) {
    const int port = kep::test::freeTcpPort();
    BP::CNetElementConfig config;
    config.SetElementName("late");
    config.SetElementType(120);
    config.GetNetProtocolConfig().SetProtocolName(kPluginName);  // the library itself
    config.GetNetProtocolConfig().SetTransProtocol("TCP");
    config.SetServiceType("Server");
    config.GetNetServerConfig().SetLocalIP("127.0.0.1");
    config.GetNetServerConfig().SetListenPort(static_cast<uint32_t>(port));
    config.GetNetServerConfig().SetNetElementID("LATE#1");

    BP::INetElement* element = nullptr;
    ASSERT_EQ(0, Factory().CreateElement(config, element)) << m_log.All();
    BP::CTCPServer* server = dynamic_cast<BP::CTCPServer*>(element);
    ASSERT_NE(nullptr, server);
    EXPECT_EQ(element, RunningElement(120));
    EXPECT_EQ("LATE#1", server->GetLocalLinkId());

    // An accepted connection becomes a link of the new element.
    EXPECT_TRUE(ConnectionStaysOpen(port));
    EXPECT_TRUE(WaitFor([&] { return server->GetLinkCount() >= 1; })) << m_log.All();

    // The running element of the type is returned as it is.
    const int creaters = PluginLiveCreaters();
    BP::INetElement* again = nullptr;
    EXPECT_EQ(0, Factory().CreateElement(config, again));
    EXPECT_EQ(element, again);
    EXPECT_EQ(creaters, PluginLiveCreaters());

    // The server lists work on it too.
    EXPECT_EQ(0, Factory().AddInvalidIP("10.1.1.1", 120, 30));
    EXPECT_TRUE(server->IsInvalidIPListed("10.1.1.1"));
}

TEST_F(NetFactoryTest, CreatedClientElementMakesLinks) {
    BP::CNetElementConfig config;
    config.SetElementName("lateClient");
    config.SetElementType(130);
    config.GetNetProtocolConfig().SetProtocolName("zorv");
    config.GetNetProtocolConfig().SetTransProtocol("TCP");
    config.SetServiceType("Client");

    BP::INetElement* element = nullptr;
    ASSERT_EQ(0, Factory().CreateElement(config, element)) << m_log.All();
    ASSERT_NE(nullptr, element);
    std::string linkId;
    ASSERT_EQ(0, Factory().CreateClientLink(linkId, 130, "127.0.0.1", m_serverPort, nullptr, true, 0)) << m_log.All();
    EXPECT_EQ(40u, linkId.size());
    // The log-on may rename the link at once: look it up by its peer.
    ACE_INET_Addr peer(static_cast<u_short>(m_serverPort), "127.0.0.1");
    EXPECT_NE(nullptr, element->GetLinkByPeerAddr(&peer));
    EXPECT_TRUE(WaitFor([&] { return m_server->GetLinkCount() == 1; })) << m_log.All();
}

TEST_F(NetFactoryTest, CreateElementFailures) {
    const int creaters = PluginLiveCreaters();
    BP::CNetElementConfig config;
    config.SetElementName("broken");
    config.SetElementType(140);
    config.GetNetProtocolConfig().SetProtocolName("fw_frame_net_no_such_library");
    config.SetServiceType("Client");
    BP::INetElement* element = m_server;
    EXPECT_EQ(-1, Factory().CreateElement(config, element));
    EXPECT_EQ(nullptr, element);
    EXPECT_TRUE(m_log.Has("creat link creater failed"));

    // A server whose address is not a dotted quad is refused before it listens.
    config.GetNetProtocolConfig().SetProtocolName(kPluginName);
    config.SetServiceType("Server");
    config.GetNetServerConfig().SetLocalIP("some.host");
    config.GetNetServerConfig().SetListenPort(static_cast<uint32_t>(kep::test::freeTcpPort()));
    EXPECT_EQ(-1, Factory().CreateElement(config, element));
    EXPECT_EQ(nullptr, element);
    EXPECT_TRUE(m_log.Has("creat net element failed"));
    EXPECT_EQ(creaters, PluginLiveCreaters());
    EXPECT_EQ(nullptr, RunningElement(140));
}

TEST_F(NetFactoryTest, SetLinkAuthedReachesTheLink) {
    std::string linkId;
    ASSERT_EQ(0, Factory().CreateClientLink(linkId, kPluginClient, "127.0.0.1", m_pluginPort, nullptr, true, 0));
    // The test protocol starts unauthenticated.
    BP::INetElement* element = RunningElement(kPluginClient);
    BP::ILink* link = element->GetLink(linkId);
    ASSERT_NE(nullptr, link);
    ASSERT_NE(nullptr, link->GetProtocol());
    EXPECT_FALSE(link->GetProtocol()->GetAuthFlag());
    Factory().SetLinkAuthed(linkId, kPluginClient);
    EXPECT_TRUE(WaitFor([&] { return link->GetProtocol()->GetAuthFlag(); }));
}

}  // namespace
