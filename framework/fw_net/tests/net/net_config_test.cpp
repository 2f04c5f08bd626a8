// Network configuration records: setters with rules and value copies.
#include "NetElementConfig.h"

#include <gtest/gtest.h>

using namespace BP;

namespace {

struct KibCase {
    uint32_t kib;
    uint32_t bufferBytes;
    uint32_t bodyBytes;
};

TEST(NetConfigTest, SizesInKibFallBackToTheirDefaults) {
    const KibCase cases[] = {
        {0, 1048576, 16777216},
        {1, 1024, 1024},
        {2, 2048, 2048},
        {1024, 1048576, 1048576},
        {1025, 1048576, 1049600},
        {16384, 1048576, 16777216},
        {16385, 1048576, 16777216},
        {0xFFFFFFFFu, 1048576, 16777216},
    };
    for (const KibCase& c : cases) {
        CNetProtocolConfig config;
        config.SetBufferSize(c.kib);
        config.SetMaxBodySize(c.kib);
        EXPECT_EQ(c.bufferBytes, config.GetBufferSize()) << "kib=" << c.kib;
        EXPECT_EQ(c.bodyBytes, config.GetMaxBodySize()) << "kib=" << c.kib;
    }
}

TEST(NetConfigTest, DefaultsAndRuledSetters) {
    CNetProtocolConfig config;
    EXPECT_EQ(LTYPE_TCP, config.GetTransProtocol());
    EXPECT_EQ(10u, config.GetHeartbeatInterval());
    EXPECT_EQ(30u, config.GetHeartbeatTimeout());
    EXPECT_EQ(3u, config.GetReconnectInterval());
    EXPECT_EQ(AUTH_NONE, config.GetAuthType());

    const struct {
        uint32_t in;
        uint32_t connType;
        uint32_t interval;
        uint32_t timeout;
    } cases[] = {{0, 0, 10, 30}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 0, 3, 3}, {100, 0, 100, 100}};
    for (const auto& c : cases) {
        config.SetConnectionType(c.in);
        config.SetHeartbeatInterval(c.in);
        config.SetHeartbeatTimeout(c.in);
        EXPECT_EQ(c.connType, config.GetConnectionType()) << c.in;
        EXPECT_EQ(c.interval, config.GetHeartbeatInterval()) << c.in;
        EXPECT_EQ(c.timeout, config.GetHeartbeatTimeout()) << c.in;
    }

    const struct {
        const char* text;
        enLinkType transport;
        bool server;
    } texts[] = {{"udp", LTYPE_UDP, true},     {"UDP", LTYPE_UDP, true},     {"Udp", LTYPE_UDP, true},
                 {"TCP", LTYPE_TCP, true},     {"", LTYPE_TCP, true},        {"udp ", LTYPE_TCP, true},
                 {"CLIENT", LTYPE_TCP, false}, {"client", LTYPE_TCP, false}, {"Server", LTYPE_TCP, true}};
    for (const auto& t : texts) {
        CNetElementConfig element;
        element.GetNetProtocolConfig().SetTransProtocol(t.text);
        element.SetServiceType(t.text);
        EXPECT_EQ(t.transport, element.GetNetProtocolConfig().GetTransProtocol()) << "'" << t.text << "'";
        EXPECT_EQ(t.server, element.GetServiceType()) << "'" << t.text << "'";
    }
}

TEST(NetConfigTest, ListAddersRefuseEmptyAndRepeatedTexts) {
    CNetServerConfig server;
    server.AddClientIP("10.0.0.1");
    server.AddClientIP("");
    server.AddClientIP("10.0.0.1");
    server.AddClientIP("10.0.0.2");
    EXPECT_EQ((std::list<std::string>{"10.0.0.1", "10.0.0.2"}), server.GetClientIPList());

    CCommuThreadConfig thread;
    EXPECT_EQ(30000u, thread.GetCmdQueueLength());
    EXPECT_EQ(5u, thread.GetIdleTime());
    thread.AddNetElement("a");
    thread.AddNetElement("a");
    thread.AddNetElement("");
    thread.AddNetElement("b");
    EXPECT_EQ((std::list<std::string>{"a", "b"}), thread.GetNetElementList());

    CNetProtocolConfig protocol;
    protocol.AddAuthMessage(0x0500);
    protocol.AddAuthMessage(0x0500);
    EXPECT_EQ(2u, protocol.GetAuthMessageList().size());
}

TEST(NetConfigTest, CopiesOwnTheirLists) {
    CNetElementConfig original;
    original.SetElementName("srv");
    original.SetElementType(10105);
    original.GetNetServerConfig().AddClientIP("10.0.0.1");
    CNetClientConfig client;
    client.SetPeerIP("10.0.0.9");
    client.SetPeerPort(9000);
    original.GetNetClientConfigList().push_back(client);
    original.GetNetProtocolConfig().AddAuthMessage(7);

    CNetElementConfig copy(original);
    CNetElementConfig assigned;
    assigned = original;
    for (CNetElementConfig* c : {&copy, &assigned}) {
        c->GetNetServerConfig().AddClientIP("10.0.0.2");
        c->GetNetClientConfigList().front().SetPeerPort(1);
        c->GetNetProtocolConfig().AddAuthMessage(8);
        EXPECT_EQ("srv", c->GetElementName());
        EXPECT_EQ(10105u, c->GetElementType());
    }
    EXPECT_EQ(1u, original.GetNetServerConfig().GetClientIPList().size());
    EXPECT_EQ(9000u, original.GetNetClientConfigList().front().GetPeerPort());
    EXPECT_EQ(1u, original.GetNetProtocolConfig().GetAuthMessageList().size());
}

}  // namespace
