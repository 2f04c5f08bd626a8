// Reading and checking of net.xml.
#include <gtest/gtest.h>

#include "ThreadMgr.h"
#include "kep_test_util.h"
#include "netcfg_test_util.h"

#include <functional>
#include <list>
#include <string>
#include <vector>

using namespace netcfgtest;

namespace {

const std::string kServerElement = Element("srv", "100", Protocol("zorv", "TCP"), "Server", Server(9000, "SRV#1"));
const std::string kClientElement = Element("cli", "200", Protocol("zorv", "TCP"), "Client",
                                           "<ClientList>" + Client("127.0.0.1", 9000, "CLI#1") + "</ClientList>");
const std::string kThreads = Thread("t1", {"srv", "cli"});
const std::string kProtocols = ProtocolDll("zorv", "zorv");

std::string ValidXml() { return NetXml(kThreads, kServerElement + kClientElement, kProtocols); }

// Replaces the first occurrence of `from`.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

class NetConfigTest : public ::testing::Test {
protected:
    void TearDown() override { CNetElemenThreadMgr::instance().SetMultiLinkConfig(false); }

    bool Load(const std::string& xml) {
        kep::test::writeFile(m_path, xml);
        return m_loader.LoadConfig(m_path);
    }

    const BP::CNetElementConfig& ElementNamed(const std::string& name) {
        const auto& elements = m_loader.GetNetElementConfigMap();
        auto it = elements.find(name);
        if (it == elements.end()) {
            ADD_FAILURE() << "no element " << name;
            static BP::CNetElementConfig none;
            return none;
        }
        return it->second;
    }

    CaptureLogger m_log;
    kep::test::TempDir m_dir{"netcfg-config"};
    std::string m_path = m_dir.file("config/net.xml");
    TestLoader m_loader;
};

// ---- protocol settings: valid values, invalid values and their defaults ----

struct ProtoExpect {
    BP::enLinkType transport = BP::LTYPE_TCP;
    uint32_t connectionType = 0;
    uint32_t heartbeatInterval = 10;
    uint32_t heartbeatTimeout = 30;
    uint32_t bufferSize = 1048576;
    uint32_t maxBodySize = 16777216;
    uint32_t reconnect = 3;
    uint32_t multiThread = 0;
    bool tls = false;
    std::string priPemFileKey;
    BP::ProtocolAuthType auth = BP::AUTH_NONE;
    std::string key;
    std::string iv;
    std::list<uint32_t> authList;
};

struct ProtoCase {
    const char* name;
    std::string children;  // children of Protocol after ProtocolName
    std::function<void(ProtoExpect&)> expect;
    const char* line;  // a log line the case must write, or null
};

TEST_F(NetConfigTest, ProtocolValuesAndDefaults) {
    const std::string tcp = "<TransProtocol>TCP</TransProtocol>";
    const std::vector<ProtoCase> cases = {
        {"defaults", tcp, [](ProtoExpect&) {}, nullptr},
        {"transport missing gives UDP", "", [](ProtoExpect& e) { e.transport = BP::LTYPE_UDP; },
         "cannot find TransProtocol"},
        {"transport SCTP gives UDP", "<TransProtocol>SCTP</TransProtocol>",
         [](ProtoExpect& e) { e.transport = BP::LTYPE_UDP; }, "TransProtocol is empty"},
        {"transport in lower case", "<TransProtocol>tcp</TransProtocol>", [](ProtoExpect&) {}, nullptr},
        {"transport Udp", "<TransProtocol>Udp</TransProtocol>", [](ProtoExpect& e) { e.transport = BP::LTYPE_UDP; },
         nullptr},
        {"buffer 512 KiB", tcp + "<BufferSize>512</BufferSize>", [](ProtoExpect& e) { e.bufferSize = 524288; },
         nullptr},
        {"buffer 2048 KiB is out of range", tcp + "<BufferSize>2048</BufferSize>", [](ProtoExpect&) {}, nullptr},
        {"buffer 0", tcp + "<BufferSize>0</BufferSize>", [](ProtoExpect&) {}, nullptr},
        {"buffer letters", tcp + "<BufferSize>x</BufferSize>", [](ProtoExpect&) {}, "BufferSize is invalid"},
        {"buffer beyond 32 bits", tcp + "<BufferSize>99999999999</BufferSize>", [](ProtoExpect&) {}, nullptr},
        {"max body 100 KiB", tcp + "<MaxBodySize>100</MaxBodySize>", [](ProtoExpect& e) { e.maxBodySize = 102400; },
         nullptr},
        {"max body 0", tcp + "<MaxBodySize>0</MaxBodySize>", [](ProtoExpect&) {}, nullptr},
        {"max body negative", tcp + "<MaxBodySize>-1</MaxBodySize>", [](ProtoExpect&) {}, "MaxBodySize is invalid"},
        {"connection type 2", tcp + "<ConnectionType>2</ConnectionType>", [](ProtoExpect& e) { e.connectionType = 2; },
         nullptr},
        {"connection type 3", tcp + "<ConnectionType>3</ConnectionType>", [](ProtoExpect&) {},
         "ConnectionType is invalid"},
        {"heartbeat 0 gives 10", tcp + "<HeartbeatInterval>0</HeartbeatInterval>", [](ProtoExpect&) {}, nullptr},
        {"heartbeat letters", tcp + "<HeartbeatInterval>abc</HeartbeatInterval>", [](ProtoExpect&) {},
         "HeartbeatInterval is invalid"},
        {"heartbeat values", tcp + "<HeartbeatInterval>7</HeartbeatInterval><HeartbeatTimeout>45</HeartbeatTimeout>",
         [](ProtoExpect& e) {
             e.heartbeatInterval = 7;
             e.heartbeatTimeout = 45;
         },
         nullptr},
        {"heartbeat time-out 0 gives 30", tcp + "<HeartbeatTimeout>0</HeartbeatTimeout>", [](ProtoExpect&) {}, nullptr},
        {"heartbeat time-out leading zero", tcp + "<HeartbeatTimeout>045</HeartbeatTimeout>", [](ProtoExpect&) {},
         "HeartbeatTimeout is invalid"},
        {"reconnect 0", tcp + "<ReconnectInterval>0</ReconnectInterval>", [](ProtoExpect& e) { e.reconnect = 0; },
         nullptr},
        {"reconnect leading zero", tcp + "<ReconnectInterval>07</ReconnectInterval>", [](ProtoExpect&) {},
         "ReconnectInterval is invalid"},
        {"multi-thread 4", tcp + "<MultiThread>4</MultiThread>", [](ProtoExpect& e) { e.multiThread = 4; }, nullptr},
        {"multi-thread letters", tcp + "<MultiThread>x</MultiThread>", [](ProtoExpect&) {}, "MultiThread is invalid"},
        {"TLS with key", tcp + "<SecuritySocket>1</SecuritySocket><PriPemFileKey>c2VjcmV0</PriPemFileKey>",
         [](ProtoExpect& e) {
             e.tls = true;
             e.priPemFileKey = "c2VjcmV0";
         },
         nullptr},
        {"TLS 2 is off", tcp + "<SecuritySocket>2</SecuritySocket>", [](ProtoExpect&) {}, "SecuritySocket is invalid"},
        {"authentication list is hexadecimal",
         tcp + "<ProtocolAuth><Type>1</Type><Key>a2V5</Key><iv>aXY=</iv><MessageList><MessageType>0002</MessageType>"
               "<MessageType>0x0004</MessageType><MessageType></MessageType><Other>9</Other>"
               "<MessageType>10</MessageType></MessageList></ProtocolAuth>",
         [](ProtoExpect& e) {
             e.auth = BP::AUTH_PASSWD;
             e.key = "a2V5";
             e.iv = "aXY=";
             e.authList = {2, 4, 16};
         },
         nullptr},
        {"authentication type 2 reads no list",
         tcp + "<ProtocolAuth><Type>2</Type><Key>k</Key><MessageList><MessageType>0002</MessageType></MessageList>"
               "</ProtocolAuth>",
         [](ProtoExpect& e) { e.key = "k"; }, nullptr},
        {"authentication type 01 is none",
         tcp + "<ProtocolAuth><Type>01</Type><MessageList><MessageType>2</MessageType></MessageList></ProtocolAuth>",
         [](ProtoExpect&) {}, nullptr},
    };
    for (const ProtoCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        const std::string protocol = "<Protocol><ProtocolName>zorv</ProtocolName>" + c.children + "</Protocol>";
        const std::string element = Element("srv", "100", protocol, "Server", Server(9000, "SRV#1"));
        ASSERT_TRUE(Load(NetXml(Thread("t1", {"srv"}), element, kProtocols))) << m_log.All();

        ProtoExpect e;
        c.expect(e);
        const BP::CNetProtocolConfig& p = ElementNamed("srv").GetNetProtocolConfig();
        EXPECT_EQ("zorv", p.GetProtocolName());
        EXPECT_EQ(e.transport, p.GetTransProtocol());
        EXPECT_EQ(e.connectionType, p.GetConnectionType());
        EXPECT_EQ(e.heartbeatInterval, p.GetHeartbeatInterval());
        EXPECT_EQ(e.heartbeatTimeout, p.GetHeartbeatTimeout());
        EXPECT_EQ(e.bufferSize, p.GetBufferSize());
        EXPECT_EQ(e.maxBodySize, p.GetMaxBodySize());
        EXPECT_EQ(e.reconnect, p.GetReconnectInterval());
        EXPECT_EQ(e.multiThread, p.GetMultiThread());
        EXPECT_EQ(e.tls, p.GetSecuritySocket());
        EXPECT_EQ(e.priPemFileKey, p.GetPriPemFileKey());
        EXPECT_EQ(e.auth, p.GetAuthType());
        EXPECT_EQ(e.key, p.GetAuthKey());
        EXPECT_EQ(e.iv, p.GetAuthKeyIv());
        EXPECT_EQ(e.authList, p.GetAuthMessageList());
        if (c.line != nullptr) {
            EXPECT_TRUE(m_log.Has(c.line)) << m_log.All();
        }
    }
}

// ---- communication threads ----

struct ThreadCase {
    const char* name;
    std::string monitor;   // ThreadMonitorTimeout element or empty
    std::string settings;  // children of CommuThread before RunNetElementList
    uint32_t timeout;
    bool db;
    uint32_t queue;
    uint32_t idle;
};

TEST_F(NetConfigTest, ThreadValuesAndDefaults) {
    const std::vector<ThreadCase> cases = {
        {"defaults", "", "", 650, false, 30000, 5},
        {"monitor 120", "<ThreadMonitorTimeout>120</ThreadMonitorTimeout>", "", 120, false, 30000, 5},
        {"monitor 0", "<ThreadMonitorTimeout>0</ThreadMonitorTimeout>", "", 0, false, 30000, 5},
        {"monitor letters keep 650", "<ThreadMonitorTimeout>abc</ThreadMonitorTimeout>", "", 650, false, 30000, 5},
        {"values", "", "<DbConnect>1</DbConnect><CmdQueueLength>100</CmdQueueLength><IdleTime>20</IdleTime>", 650, true,
         100, 20},
        {"queue 0 and idle 0", "", "<CmdQueueLength>0</CmdQueueLength><IdleTime>0</IdleTime>", 650, false, 0, 5},
        {"invalid values", "", "<DbConnect>yes</DbConnect><CmdQueueLength>007</CmdQueueLength><IdleTime>-3</IdleTime>",
         650, false, 30000, 5},
    };
    for (const ThreadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestLoader loader;
        kep::test::writeFile(m_path, NetXml(c.monitor + Thread("t1", {"srv"}, c.settings), kServerElement, kProtocols));
        ASSERT_TRUE(loader.LoadConfig(m_path)) << m_log.All();
        EXPECT_EQ(c.timeout, loader.GetThreadTimeout());
        ASSERT_EQ(1u, loader.GetThreadConfigList().size());
        const BP::CCommuThreadConfig& t = loader.GetThreadConfigList().front();
        EXPECT_EQ("t1", t.GetThreadName());
        EXPECT_EQ(c.db, t.IsConnectDatabase());
        EXPECT_EQ(c.queue, t.GetCmdQueueLength());
        EXPECT_EQ(c.idle, t.GetIdleTime());
    }
}

// ---- faults that make the file unusable ----

struct FailCase {
    const char* name;
    std::string xml;
    const char* line;
    // What the one start-up line names besides the file (none: only the file).
    const char* cause = nullptr;
};

TEST_F(NetConfigTest, FaultsThatRefuseTheFile) {
    const std::string valid = ValidXml();
    const std::vector<FailCase> cases = {
        {"not xml", "<Net><Threads>", "net xml load failed", "not well-formed XML at line 1"},
        {"other root", "<Network><Threads/></Network>", "can not find Net node"},
        {"empty Net", "<Net></Net>", "Net do not have children"},
        {"no Threads", Replace(Replace(valid, "<Threads>", "<Threadz>"), "</Threads>", "</Threadz>"),
         "can not find threads node", "Net/Threads is missing"},
        {"monitor after the first thread",
         NetXml(kThreads + "<ThreadMonitorTimeout>5</ThreadMonitorTimeout>", kServerElement + kClientElement,
                kProtocols),
         "CommuThread do not have children"},
        {"no CommuThread", NetXml("<ThreadMonitorTimeout>5</ThreadMonitorTimeout>", kServerElement, kProtocols),
         "can not find CommuThread node"},
        {"no RunNetElementList",
         NetXml("<CommuThread><ThreadName>t</ThreadName></CommuThread>", kServerElement, kProtocols),
         "RunNetElementList not found"},
        {"empty RunNetElementList",
         NetXml("<CommuThread><RunNetElementList></RunNetElementList></CommuThread>", kServerElement, kProtocols),
         "RunNetElementList do not have children", "Net/Threads/CommuThread/RunNetElementList has no child elements"},
        {"no NetElements", Replace(Replace(valid, "<NetElements>", "<Elements>"), "</NetElements>", "</Elements>"),
         "can not find NetElements node"},
        {"element name empty",
         Replace(valid, "<NetElement><NetElementName>srv</NetElementName>",
                 "<NetElement><NetElementName></NetElementName>"),
         "element name invalid", "Net/NetElements/NetElement/NetElementName has the invalid value \"\""},
        {"element name missing", Replace(valid, "<NetElement><NetElementName>srv</NetElementName>", "<NetElement>"),
         "element name wrong"},
        {"element type 0", Replace(valid, "<NetElementType>100</NetElementType>", "<NetElementType>0</NetElementType>"),
         "element type invalid"},
        {"element type letters",
         Replace(valid, "<NetElementType>100</NetElementType>", "<NetElementType>abc</NetElementType>"),
         "element type invalid",
         "Net/NetElements/NetElement/NetElementType has the invalid value \"abc\" (NetElement srv)"},
        {"element type empty",
         Replace(valid, "<NetElementType>100</NetElementType>", "<NetElementType></NetElementType>"),
         "element type invalid"},
        {"element type missing", Replace(valid, "<NetElementType>100</NetElementType>", ""), "element type wrong"},
        {"service type Gateway",
         Replace(valid, "<ServiceType>Server</ServiceType>", "<ServiceType>Gateway</ServiceType>"),
         "service type wrong"},
        {"service type missing", Replace(valid, "<ServiceType>Server</ServiceType>", ""), "service type wrong"},
        {"protocol missing", Replace(valid, Protocol("zorv", "TCP"), ""), "Protocol not found"},
        {"protocol name empty",
         Replace(valid, "<ProtocolName>zorv</ProtocolName><TransProtocol>",
                 "<ProtocolName></ProtocolName><TransProtocol>"),
         "ProtocolName is empty"},
        {"TLS without key",
         Replace(valid, "<TransProtocol>TCP</TransProtocol>",
                 "<TransProtocol>TCP</TransProtocol><SecuritySocket>1</SecuritySocket>"),
         "cannot find PriPemFileKey"},
        {"peer address part above 255", Replace(valid, "<PeerIP>127.0.0.1</PeerIP>", "<PeerIP>127.0.0.256</PeerIP>"),
         "PeerIP is invalid"},
        {"peer host name", Replace(valid, "<PeerIP>127.0.0.1</PeerIP>", "<PeerIP>localhost</PeerIP>"),
         "PeerIP is invalid",
         "Net/NetElements/NetElement/ClientList/Client/PeerIP has the invalid value \"localhost\" (NetElement cli)"},
        {"peer port 0", Replace(valid, "<PeerPort>9000</PeerPort>", "<PeerPort>0</PeerPort>"), "PeerPort is invalid"},
        {"peer port missing", Replace(valid, "<PeerPort>9000</PeerPort>", ""), "cannot find PeerPort"},
        {"empty client", Replace(valid, Client("127.0.0.1", 9000, "CLI#1"), "<Client></Client>"),
         "Client do not have children"},
        {"server missing", Replace(valid, Server(9000, "SRV#1"), ""), "Server not found"},
        {"listen port 70000", Replace(valid, "<ListenPort>9000</ListenPort>", "<ListenPort>70000</ListenPort>"),
         "ListenPort is invalid",
         "Net/NetElements/NetElement/Server/ListenPort has the invalid value \"70000\" (NetElement srv)"},
        {"listen port missing", Replace(valid, "<ListenPort>9000</ListenPort>", ""), "ListenPort not found",
         "Net/NetElements/NetElement/Server/ListenPort is missing (NetElement srv)"},
        {"empty Protocols", NetXml(kThreads, kServerElement + kClientElement, ""), "Protocols do not have children"},
        {"no Protocols", Replace(Replace(valid, "<Protocols>", "<Plugins>"), "</Protocols>", "</Plugins>"),
         "can not find Protocols node"},
        {"no protocol entry", NetXml(kThreads, kServerElement + kClientElement, "<Other><x>1</x></Other>"),
         "can not find Protocol node"},
        {"dll name empty", NetXml(kThreads, kServerElement + kClientElement, ProtocolDll("zorv", "")),
         "DllName is empty"},
        {"dll name missing",
         NetXml(kThreads, kServerElement + kClientElement, "<Protocol><ProtocolName>zorv</ProtocolName></Protocol>"),
         "cannot find DllName", "Net/Protocols/Protocol/DllName is missing"},
    };
    for (const FailCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.Clear();
        TestLoader loader;
        kep::test::writeFile(m_path, c.xml);
        EXPECT_FALSE(loader.LoadConfig(m_path));
        EXPECT_TRUE(m_log.Has(c.line)) << m_log.All();
        // One line for the operator names the file and, where listed, the fault.
        EXPECT_EQ(1, m_log.Count("Start-up failed")) << m_log.All();
        EXPECT_TRUE(m_log.Has(m_path + ": ")) << m_log.All();
        if (c.cause != nullptr) {
            EXPECT_TRUE(m_log.Has(m_path + ": " + c.cause)) << m_log.All();
        }
    }
}

TEST_F(NetConfigTest, MissingFileIsRefused) {
    EXPECT_FALSE(m_loader.LoadConfig(m_dir.file("config/none.xml")));
    EXPECT_TRUE(m_log.Has("net xml load failed"));
    EXPECT_TRUE(m_log.Has("config/none.xml: cannot read it: No such file or directory")) << m_log.All();
}

// ---- what a valid file gives ----

TEST_F(NetConfigTest, ReadsElementsClientsServersAndProtocols) {
    const std::string threads = "<ThreadMonitorTimeout>90</ThreadMonitorTimeout>" +
                                Thread("t1", {"srv", "", "cli", "srv"}) + "<!-- second -->" + Thread("t2", {"udp"});
    const std::string server = Element(
        "srv", "40105abc", Protocol("zorv", "TCP"), "SERVER",
        "<Server><ListenPort>9000</ListenPort><LocalIP>gateway.local</LocalIP><NetElementID>SRV#1</NetElementID>"
        "<ClientIPList><ClientIP>10.0.0.1</ClientIP><ClientIP>10.0.0.1</ClientIP><ClientIP>bad host</ClientIP>"
        "<ClientIP></ClientIP><ClientIP>10.0.0.2</ClientIP></ClientIPList></Server>"
        "<ClientList><Client><PeerIP>1.2.3.4</PeerIP><PeerPort>1</PeerPort></Client></ClientList>");
    const std::string clients = "<ClientList>" + Client("127.0.0.1", 9000, "CLI#1") +
                                "<Client><PeerIP></PeerIP><PeerPort>9001</PeerPort><LocalPort></LocalPort></Client>"
                                "<Client><PeerIP>10.1.1.1</PeerIP><PeerPort>9002</PeerPort><LocalIP>host.name</LocalIP>"
                                "<LocalPort>70000</LocalPort><NetElementID></NetElementID></Client>"
                                "<Client><PeerIP>10.1.1.2</PeerIP><PeerPort>9003</PeerPort><LocalIP>10.9.9.9</LocalIP>"
                                "<LocalPort>5000</LocalPort><NetElementID>CLI#4</NetElementID></Client></ClientList>";
    const std::string client = Element("cli", "-7", Protocol("zorv", "tcp"), "client", clients + Server(1, "ignored"));
    const std::string duplicate = Element("cli", "300", Protocol("zorv", "TCP"), "Client", "");
    const std::string udp = Element("udp", "500", Protocol("zorv", "UDP"), "Server", Server(9100, "UDP#1"));
    const std::string elements = "<multiLink>1</multiLink>" + server + client + duplicate + udp;
    const std::string protocols = ProtocolDll("zorv", "zorv") + ProtocolDll("zorv", "other") + ProtocolDll("x", "libx");

    ASSERT_TRUE(Load(NetXml(threads, elements, protocols))) << m_log.All();
    EXPECT_EQ(90u, m_loader.GetThreadTimeout());
    EXPECT_TRUE(CNetElemenThreadMgr::instance().GetMultiLinkConfig());

    const auto& threadList = m_loader.GetThreadConfigList();
    ASSERT_EQ(2u, threadList.size());
    EXPECT_EQ((std::list<std::string>{"srv", "cli"}), threadList.front().GetNetElementList());
    EXPECT_EQ((std::list<std::string>{"udp"}), threadList.back().GetNetElementList());
    EXPECT_TRUE(m_log.Has("NetElementName is empty"));

    ASSERT_EQ(3u, m_loader.GetNetElementConfigMap().size());
    const BP::CNetElementConfig& s = ElementNamed("srv");
    EXPECT_EQ(40105u, s.GetElementType());
    EXPECT_TRUE(s.GetServiceType());
    EXPECT_EQ(9000u, s.GetNetServerConfig().GetListenPort());
    EXPECT_EQ("127.0.0.1", s.GetNetServerConfig().GetLocalIP());
    EXPECT_EQ("SRV#1", s.GetNetServerConfig().GetNetElementID());
    EXPECT_EQ((std::list<std::string>{"10.0.0.1", "bad host", "10.0.0.2"}), s.GetNetServerConfig().GetClientIPList());
    EXPECT_TRUE(m_log.Has("ClientIP is invalid"));
    EXPECT_TRUE(s.GetNetClientConfigList().empty());  // a server ignores ClientList

    const BP::CNetElementConfig& c = ElementNamed("cli");
    EXPECT_EQ(static_cast<uint32_t>(-7), c.GetElementType());  // the first entry of the name stays
    EXPECT_FALSE(c.GetServiceType());
    EXPECT_EQ(0u, c.GetNetServerConfig().GetListenPort());  // a client ignores Server
    const std::vector<BP::CNetClientConfig> list(c.GetNetClientConfigList().begin(), c.GetNetClientConfigList().end());
    ASSERT_EQ(4u, list.size());
    EXPECT_EQ("127.0.0.1", list[0].GetPeerIP());
    EXPECT_EQ(9000u, list[0].GetPeerPort());
    EXPECT_EQ("CLI#1", list[0].GetNetElementID());
    EXPECT_EQ("", list[1].GetPeerIP());  // kept, makes no link
    EXPECT_EQ(9001u, list[1].GetPeerPort());
    EXPECT_EQ("", list[1].GetLocalIP());
    EXPECT_EQ("", list[1].GetNetElementID());
    EXPECT_TRUE(m_log.Has("PeerIP is blank"));
    EXPECT_TRUE(m_log.Has("cannot find NetElementID"));
    EXPECT_EQ("0.0.0.0", list[2].GetLocalIP());
    EXPECT_EQ(0u, list[2].GetLocalPort());
    EXPECT_TRUE(m_log.Has("LocalIP is invalid"));
    EXPECT_TRUE(m_log.Has("LocalPort is invalid"));
    EXPECT_TRUE(m_log.Has("NetElementID is empty"));
    EXPECT_EQ("10.9.9.9", list[3].GetLocalIP());
    EXPECT_EQ(5000u, list[3].GetLocalPort());
    EXPECT_EQ("CLI#4", list[3].GetNetElementID());

    EXPECT_EQ(BP::LTYPE_UDP, ElementNamed("udp").GetNetProtocolConfig().GetTransProtocol());

    const auto& dlls = m_loader.GetProtocolDllConfigMap();
    ASSERT_EQ(2u, dlls.size());
    EXPECT_EQ("zorv", dlls.at("zorv").GetDllName());  // the first entry of the name stays
    EXPECT_EQ("libx", dlls.at("x").GetDllName());
}

TEST_F(NetConfigTest, ClientElementWithoutClientListHasNoLinks) {
    for (const std::string& side : {std::string(), std::string("<ClientList></ClientList>")}) {
        m_log.Clear();
        const std::string element = Element("cli", "200", Protocol("zorv", "TCP"), "Client", side);
        ASSERT_TRUE(Load(NetXml(Thread("t1", {"cli"}), element, kProtocols))) << m_log.All();
        EXPECT_TRUE(ElementNamed("cli").GetNetClientConfigList().empty());
        EXPECT_TRUE(m_log.Has(side.empty() ? "no ClientList node" : "ClientList do not have children"));
    }
}

TEST_F(NetConfigTest, SecondReadingStartsAfresh) {
    ASSERT_TRUE(Load(ValidXml()));
    ASSERT_EQ(2u, m_loader.GetNetElementConfigMap().size());
    const std::string other = Element("solo", "9", Protocol("p", "TCP"), "Client", "");
    ASSERT_TRUE(Load(NetXml(Thread("t9", {"solo"}), other, ProtocolDll("p", "libp"))));
    ASSERT_EQ(1u, m_loader.GetNetElementConfigMap().size());
    EXPECT_EQ(1u, m_loader.GetNetElementConfigMap().count("solo"));
    ASSERT_EQ(1u, m_loader.GetThreadConfigList().size());
    EXPECT_EQ("t9", m_loader.GetThreadConfigList().front().GetThreadName());
    ASSERT_EQ(1u, m_loader.GetProtocolDllConfigMap().size());
    EXPECT_EQ(1u, m_loader.GetProtocolDllConfigMap().count("p"));
}

}  // namespace
