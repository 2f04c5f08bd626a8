// Network start-up from net.xml: threads, element managers, elements, link
// creaters of the protocol plug-ins and configured client links.
#include <gtest/gtest.h>

#include "BPDllLoad.h"
#include "BPMemStat.h"
#include "ILink.h"
#include "ILinkCreater.h"
#include "INetElement.h"
#include "NetTCPClient.h"
#include "NetTCPServer.h"
#include "NetUDPElement.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "kep_test_util.h"
#include "netcfg_test_util.h"

#include <set>
#include <string>
#include <vector>

using namespace netcfgtest;

namespace {

class NetStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Libraries stay loaded for the whole process; load them before the
        // counter is read so that only the network's objects count below.
        BP::CDllLoadMgr& loader = BP::CDllLoadMgr::Instance();
        ASSERT_EQ(0, loader.LoadDll(kPluginName, false)) << m_log.All();
        ASSERT_EQ(0, loader.LoadDll(kNoExportName, false));
        ASSERT_EQ(0, loader.LoadDll("zorv", false));
        PluginFailNext(0);
        m_baseline = BP_MemGet(BP_MEM_ID_MAX);
    }
    void TearDown() override { CloseNetwork(); }

    std::string WriteNetXml(const std::string& xml) {
        const std::string path = m_dir.file("config/net.xml");
        kep::test::writeFile(path, xml);
        return path;
    }

    // After the network is closed every object made for it is gone.
    void ExpectAllReleased() {
        CloseNetwork();
        EXPECT_EQ(0, PluginLiveCreaters());
        EXPECT_EQ(m_baseline, BP_MemGet(BP_MEM_ID_MAX));
    }

    static BP::ILink* LinkTo(BP::INetElement* element, int port) {
        ACE_INET_Addr peer(static_cast<u_short>(port), "127.0.0.1");
        return element->GetLinkByPeerAddr(&peer);
    }

    CaptureLogger m_log;
    kep::test::TempDir m_dir{"netcfg-startup"};
    int m_baseline = 0;
};

TEST_F(NetStartupTest, ZorvServerAndClientElementsConnect) {
    const int port = kep::test::freeTcpPort();
    const std::string server = Element("srv", "40105", Protocol("zorv", "TCP"), "Server", Server(port, "SRV#1"));
    const std::string client = Element("cli", "30105", Protocol("zorv", "TCP"), "Client",
                                       "<ClientList>" + Client("127.0.0.1", port, "CLI#1") + "</ClientList>");
    const std::string path =
        WriteNetXml(NetXml(Thread("commu1", {"srv", "cli"}), server + client, ProtocolDll("zorv", "zorv")));

    BP::CLoadNetServcieByConfig loader;
    ASSERT_TRUE(loader.LoadService(path)) << m_log.All();
    EXPECT_TRUE(loader.IsStarted());

    BP::CThread* thread = BP::CThreadMgr::instance().GetThreadByName("commu1");
    ASSERT_NE(nullptr, thread);
    EXPECT_TRUE(thread->IsCommuThread());
    EXPECT_EQ(650u, thread->getTimeout());
    EXPECT_EQ(thread, CNetElemenThreadMgr::instance().getFromMap(40105));
    EXPECT_EQ(thread, CNetElemenThreadMgr::instance().getFromMap(30105));

    BP::CTCPServer* srv = dynamic_cast<BP::CTCPServer*>(RunningElement(40105));
    ASSERT_NE(nullptr, srv);
    EXPECT_EQ("SRV#1", srv->GetLocalLinkId());
    EXPECT_TRUE(srv->GetKeepAlive());
    EXPECT_EQ(port, srv->GetLocalAddr().get_port_number());
    BP::CTCPClient* cli = dynamic_cast<BP::CTCPClient*>(RunningElement(30105));
    ASSERT_NE(nullptr, cli);
    EXPECT_EQ(1u, cli->GetLinkCount());

    // The client logs on with its configured id, which the server adopts.
    EXPECT_TRUE(WaitFor([&] { return srv->GetLink("CLI#1") != nullptr; })) << m_log.All();

    // A second start on the same loader builds nothing.
    m_log.Clear();
    const size_t threads = BP::CThreadMgr::instance().GetThreadMap()->size();
    EXPECT_TRUE(loader.LoadService(path));
    EXPECT_TRUE(m_log.Has("common service has been started"));
    EXPECT_EQ(threads, BP::CThreadMgr::instance().GetThreadMap()->size());
}

TEST_F(NetStartupTest, ElementsLinksAndCreatersCarryTheirSettings) {
    const int p1 = kep::test::freeTcpPort();
    const int p2 = kep::test::freeTcpPort();
    const std::string settings =
        "<ConnectionType>1</ConnectionType><BufferSize>64</BufferSize><MaxBodySize>128</MaxBodySize>"
        "<HeartbeatInterval>7</HeartbeatInterval><HeartbeatTimeout>21</HeartbeatTimeout>"
        "<ReconnectInterval>9</ReconnectInterval><MultiThread>2</MultiThread>"
        "<ProtocolAuth><Type>1</Type><Key>k</Key><iv>v</iv><MessageList><MessageType>2</MessageType>"
        "</MessageList></ProtocolAuth>";
    const std::string clients = "<ClientList>" + Client("127.0.0.1", p1, "A#1") +
                                "<Client><PeerIP></PeerIP><PeerPort>9</PeerPort><LocalPort>0</LocalPort></Client>" +
                                Client("127.0.0.1", p2, "A#3") + "</ClientList>";
    const std::string cli = Element("cli", "200", Protocol("test", "TCP", settings), "Client", clients);
    const std::string blank = Element("blank", "300", Protocol("test", "TCP"), "Client",
                                      "<ClientList><Client><PeerIP></PeerIP><PeerPort>9</PeerPort></Client>"
                                      "</ClientList>");
    const std::string udp = Element("udp", "500", Protocol("test", "UDP"), "Server", Server(p2, "U#1"));
    const std::string threads =
        "<ThreadMonitorTimeout>40</ThreadMonitorTimeout>" +
        Thread("t1", {"cli", "blank", "udp"}, "<CmdQueueLength>77</CmdQueueLength><IdleTime>3</IdleTime>");
    const std::string path = WriteNetXml(NetXml(threads, cli + blank + udp, ProtocolDll("test", kPluginName)));

    {
        BP::CLoadNetServcieByConfig loader;
        ASSERT_TRUE(loader.LoadService(path)) << m_log.All();
    }  // the network outlives the loader

    BP::CThread* thread = BP::CThreadMgr::instance().GetThreadByName("t1");
    ASSERT_NE(nullptr, thread);
    EXPECT_EQ(40u, thread->getTimeout());
    EXPECT_EQ(77u, thread->GetCmdQueueLength());
    EXPECT_EQ(3u, thread->GetIdleTime());

    BP::INetElement* client = RunningElement(200);
    ASSERT_NE(nullptr, dynamic_cast<BP::CTCPClient*>(client));
    EXPECT_FALSE(client->GetKeepAlive());
    const BP::ILinkCreater* creater = client->GetLinkCreater();
    ASSERT_NE(nullptr, creater);
    EXPECT_EQ(BP::LTYPE_TCP, creater->GetLinkProperty());
    EXPECT_EQ(65536u, creater->GetBufferSize());
    EXPECT_EQ(131072u, creater->GetMaxBodySize());
    EXPECT_EQ(7u, creater->GetHeartBeat());
    EXPECT_EQ(21u, creater->GetTimeout());
    EXPECT_EQ(9u, creater->GetReconnectInterval());
    EXPECT_EQ(2u, creater->GetMultiThread());
    EXPECT_EQ(BP::AUTH_PASSWD, creater->GetAuthType());
    EXPECT_EQ("k", creater->GetAuthKey());
    EXPECT_EQ("v", creater->GetAuthKeyIv());
    EXPECT_EQ((std::list<uint32_t>{2}), creater->GetAuthMessageList());

    // One link per entry with a peer, each under its own random id.
    EXPECT_EQ(2u, client->GetLinkCount());
    std::set<std::string> ids;
    const std::vector<std::pair<int, std::string>> expected = {{p1, "A#1"}, {p2, "A#3"}};
    for (const auto& entry : expected) {
        BP::ILink* link = LinkTo(client, entry.first);
        ASSERT_NE(nullptr, link) << entry.second;
        EXPECT_EQ(40u, link->GetLinkID().size());
        EXPECT_EQ(link, client->GetLink(link->GetLinkID()));
        EXPECT_EQ(entry.second, link->GetLoginLinkID());
        EXPECT_EQ(client, link->GetElement());
        ids.insert(link->GetLinkID());
    }
    EXPECT_EQ(2u, ids.size());

    BP::INetElement* blankElement = RunningElement(300);
    ASSERT_NE(nullptr, blankElement);
    EXPECT_EQ(0u, blankElement->GetLinkCount());
    EXPECT_TRUE(blankElement->GetKeepAlive());

    // UDP wins over the service type and takes no address from Server.
    BP::INetElement* udpElement = RunningElement(500);
    ASSERT_NE(nullptr, dynamic_cast<BP::CUDPElement*>(udpElement));
    EXPECT_EQ(0, udpElement->GetLocalAddr().get_port_number());
    EXPECT_EQ(BP::LTYPE_UDP, udpElement->GetLinkCreater()->GetLinkProperty());

    EXPECT_EQ(3, PluginLiveCreaters());
    ExpectAllReleased();
}

struct StartFailCase {
    const char* name;
    std::string threads;
    std::string elements;
    std::string protocols;
    int failNext;                    // creaters the plug-in refuses
    std::vector<const char*> lines;  // lines the failure writes
    const char* running;             // a thread that stays running, or null
};

TEST_F(NetStartupTest, StartFailuresReleaseWhatTheyMade) {
    const std::string plugin = ProtocolDll("test", kPluginName);
    const std::string cli = Element("cli", "200", Protocol("test", "TCP"), "Client",
                                    "<ClientList>" + Client("127.0.0.1", 9, "C#1") + "</ClientList>");
    const std::string cli2 = Element("cli2", "200", Protocol("test", "TCP"), "Client", "");
    const std::string srvOther = Element("srv", "100", Protocol("other", "TCP"), "Server", Server(9, "S#1"));
    const std::vector<StartFailCase> cases = {
        {"element not in the file",
         Thread("t1", {"cli"}) + Thread("t2", {"ghost"}),
         cli,
         plugin,
         0,
         {"can not find element config", "Point pElementConfig is null.", "AddNetElementToMgr failed",
          "StartSingleThread failed", "start net service failed",
          "Net/Threads/CommuThread/RunNetElementList/NetElementName names \"ghost\", which no NetElement declares"},
         "t1"},
        {"protocol without plug-in entry",
         Thread("t1", {"srv"}),
         srvOther,
         plugin,
         0,
         {"can not find the protocol lib config", "Element CreateLinkCreater failed",
          "NetElement srv names the protocol \"other\", which no Net/Protocols/Protocol declares"},
         nullptr},
        {"library not found",
         Thread("t1", {"cli"}),
         cli,
         ProtocolDll("test", "fw_frame_net_no_such_library"),
         0,
         {"load dll failed",
          "NetElement cli: protocol plug-in DllName \"fw_frame_net_no_such_library\" did not load: "
          "libfw_frame_net_no_such_library.so: cannot open shared object file: No such file or directory; "
          "folders searched: "},
         nullptr},
        {"library without factory",
         Thread("t1", {"cli"}),
         cli,
         ProtocolDll("test", kNoExportName),
         0,
         {"export Create Function of Protocol failed", "does not export CreateLinkCreater"},
         nullptr},
        {"factory gives null", Thread("t1", {"cli"}), cli, plugin, 1, {"Point pTempCreater is null."}, nullptr},
        {"two elements of one type in one thread",
         Thread("t0", {"cli"}) + Thread("t1", {"cli2", "cli"}),
         cli + cli2,
         plugin,
         0,
         {"Add Element to Mgr failed", "AddNetElementToMgr failed",
          "NetElement cli has the NetElementType 200 of another element of its CommuThread"},
         "t0"},
        {"file refused", "", cli, plugin, 0, {"load net xml failed"}, nullptr},
        {"TLS server without its certificate",
         Thread("t1", {"tls"}),
         Element("tls", "100",
                 Protocol("test", "TCP", "<SecuritySocket>1</SecuritySocket><PriPemFileKey>k</PriPemFileKey>"),
                 "Server", Server(9, "S#1")),
         plugin,
         0,
         {"NetElement tls runs TLS (SecuritySocket 1), but its server certificate chain cannot be read: ",
          "/cacer_kep.cer: No such file or directory", "AddNetElementToMgr failed"},
         nullptr},
    };
    for (const StartFailCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        PluginFailNext(c.failNext);
        const std::string path = WriteNetXml(NetXml(c.threads, c.elements, c.protocols));
        BP::CLoadNetServcieByConfig loader;
        EXPECT_FALSE(loader.LoadService(path));
        EXPECT_FALSE(loader.IsStarted());
        for (const char* line : c.lines) {
            EXPECT_TRUE(m_log.Has(line)) << line << "\n" << m_log.All();
        }
        const size_t running = c.running != nullptr ? 1 : 0;
        EXPECT_EQ(running, BP::CThreadMgr::instance().GetThreadMap()->size());
        if (c.running != nullptr) {
            EXPECT_NE(nullptr, BP::CThreadMgr::instance().GetThreadByName(c.running));
        }
        ExpectAllReleased();
    }
}

TEST_F(NetStartupTest, OneTypeInTwoThreadsKeepsTheFirstThread) {
    const std::string a = Element("a", "200", Protocol("test", "TCP"), "Client", "");
    const std::string b = Element("b", "200", Protocol("test", "TCP"), "Client", "");
    const std::string path =
        WriteNetXml(NetXml(Thread("t1", {"a"}) + Thread("t2", {"b"}), a + b, ProtocolDll("test", kPluginName)));
    BP::CLoadNetServcieByConfig loader;
    ASSERT_TRUE(loader.LoadService(path)) << m_log.All();
    BP::CThread* t1 = BP::CThreadMgr::instance().GetThreadByName("t1");
    ASSERT_NE(nullptr, t1);
    ASSERT_NE(nullptr, BP::CThreadMgr::instance().GetThreadByName("t2"));
    EXPECT_EQ(t1, CNetElemenThreadMgr::instance().getFromMap(200));
    ExpectAllReleased();
}

TEST_F(NetStartupTest, NetworkOutlivesTheLoaderThatStartedIt) {
    const std::string a = Element("a", "200", Protocol("test", "TCP"), "Client", "");
    const std::string good = WriteNetXml(NetXml(Thread("t1", {"a"}), a, ProtocolDll("test", kPluginName)));
    {
        BP::CLoadNetServcieByConfig loader;
        ASSERT_TRUE(loader.LoadService(good)) << m_log.All();
    }
    EXPECT_NE(nullptr, RunningElement(200));
    ExpectAllReleased();

    const std::string bad = WriteNetXml(NetXml(Thread("t1", {"a"}), a, ""));
    {
        BP::CLoadNetServcieByConfig loader;
        EXPECT_FALSE(loader.LoadService(bad));
    }
    EXPECT_TRUE(m_log.Has("load net xml failed"));
    EXPECT_EQ(nullptr, RunningElement(200));
}

}  // namespace
