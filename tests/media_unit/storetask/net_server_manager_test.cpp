// The server table: server list parsing, client entries, heartbeat counting.
#include "GeConfig.h"
#include "GeSubSystem.h"
#include "NetServerManager.h"
#include "SSUtilities.h"
#include "kep_test_util.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class NetServerManagerTest : public ::testing::Test {
protected:
    void Load(const std::string& text) {
        kep::test::writeFile(m_file, text);
        ASSERT_EQ(0, CGE_Config::instance()->load(m_file.c_str()));
    }
    void SetUp() override { CGE_Sub_System::set_instance(&m_registry); }
    void TearDown() override {
        m_mgr.release();
        CGE_Sub_System::set_instance(nullptr);
    }
    kep::test::ScopedSystemRoot m_root;
    kep::test::TempDir m_dir{"mu-srv"};
    std::string m_file = m_dir.file("MU.conf");
    CGE_Sub_System m_registry;
    CNet_Server_Manager m_mgr;
};

TEST_F(NetServerManagerTest, ServerListTokensSectionsAndBadPorts) {
    EXPECT_EQ(5, CNet_Server_Manager::server_name_to_type("KEP_M"));  // first name beginning with it
    EXPECT_EQ(-1, CNet_Server_Manager::server_name_to_type("KEP_XYZ"));
    Load(
        "[KEP_MU]\nLocalIp=127.0.0.9\nConnectServerList=KEP_SCU, KEP_OMU\n[KEP_SCU]\nIp=\nPort=70000\n"
        "[KEP_OMU]\nIp=10.0.0.1\nPort=9000\ntype=0\n");
    ASSERT_TRUE(m_mgr.create_server_by_config());
    ASSERT_EQ(2u, m_mgr.remote_servers().size());
    EXPECT_EQ(0x7F000009u, m_mgr.remote_servers()[0]->ip());  // empty Ip: LocalIp
    EXPECT_EQ(4464u, m_mgr.remote_servers()[0]->port());      // low 16 bits of 70000
    EXPECT_EQ(ZORV_PLATFORM_SERVER_TYPE_OMU, m_mgr.remote_servers()[1]->server_type());
}

TEST_F(NetServerManagerTest, RefusedListsAndAnUnknownAuthType) {
    struct Case {
        const char* label;
        const char* conf;
    };
    const Case cases[] = {
        {"unknown_name", "[KEP_MU]\nConnectServerList=KEP_SCU,KEP_NOPE\n[KEP_SCU]\nIp=1.2.3.4\nPort=1\n"},
        {"port_not_digits", "[KEP_MU]\nConnectServerList=KEP_SCU\n[KEP_SCU]\nIp=1.2.3.4\nPort=80a\n"},
        {"missing_ip", "[KEP_MU]\nConnectServerList=KEP_SCU\n[KEP_SCU]\nPort=1\n"},
    };
    for (const Case& c : cases) {
        CNet_Server_Manager mgr;
        Load(c.conf);
        EXPECT_FALSE(mgr.create_server_by_config()) << c.label;
        mgr.release();
    }
    Load("[KEP_MU]\nConnectServerList=\n");
    CNet_Server_Manager empty;
    EXPECT_TRUE(empty.create_server_by_config());
    EXPECT_TRUE(empty.remote_servers().empty());
    // An auth type other than 0 and 1 is refused when the link would start.
    Load("[KEP_MU]\nConnectServerList=KEP_SCU\n[KEP_SCU]\nIp=1.2.3.4\nPort=1\ntype=7\n");
    CNet_Server_Manager bad;
    ASSERT_TRUE(bad.create_server_by_config());
    ACE_Reactor reactor;
    MU_MSG_QUEUE q1;
    MU_MSG_QUEUE q2;
    EXPECT_EQ(-1, bad.remote_servers()[0]->create_handler(&reactor, &q1, &q2));
    bad.release();
}

TEST_F(NetServerManagerTest, ClientEntriesAndHeartbeatTimeouts) {
    Load("[KEP_MU]\nConnectServerList=\n");
    ASSERT_EQ(0, m_mgr.add_server(3, "VUZ#gw", ZORV_PLATFORM_SERVER_TYPE_VUZ, 0x7F000001));
    EXPECT_EQ(-1, m_mgr.add_server(4, "VUZ#gw", ZORV_PLATFORM_SERVER_TYPE_VUZ, 0x7F000001));
    CNet_Server* gw = m_mgr.query_server("VUZ#gw");
    ASSERT_NE(nullptr, gw);
    EXPECT_EQ(3, m_registry.server_socket_index(std::string("VUZ#gw")));
    char message[24] = {0};
    int index = 3;
    std::memcpy(message, &index, 4);
    EXPECT_TRUE(m_mgr.receive_heartbeat(message));
    index = 9;
    std::memcpy(message, &index, 4);
    EXPECT_FALSE(m_mgr.receive_heartbeat(message));

    const time_t now = ZORV_SS_UTILITIES::TimeNowSByFD();
    gw->set_last_heartbeat(now - 125);  // a gap above 120 s counts nothing
    m_mgr.check_heartbeat();
    EXPECT_EQ(0u, gw->timeout_times());
    for (int i = 1; i <= 2; ++i) {
        gw->set_last_heartbeat(ZORV_SS_UTILITIES::TimeNowSByFD() - 40);
        m_mgr.check_heartbeat();
        m_mgr.check_client_heartbeat();
        EXPECT_EQ(static_cast<unsigned>(i), gw->timeout_times());
        EXPECT_TRUE(m_mgr.online("VUZ#gw"));
    }
    gw->set_last_heartbeat(ZORV_SS_UTILITIES::TimeNowSByFD() - 40);
    m_mgr.check_heartbeat();
    m_mgr.check_client_heartbeat();  // third time-out: off line and out of both maps
    EXPECT_EQ(nullptr, m_mgr.query_server("VUZ#gw"));
    EXPECT_EQ(-1, m_registry.server_socket_index(std::string("VUZ#gw")));
    // The id can log on again.
    EXPECT_EQ(0, m_mgr.add_server(5, "VUZ#gw", ZORV_PLATFORM_SERVER_TYPE_VUZ, 0x7F000001));
}

}  // namespace
