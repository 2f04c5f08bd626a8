// Start-up, addresses, private networks and the raise-once configuration alarm.
#include <gtest/gtest.h>

#include <list>
#include <string>

#include "VuzUtility.h"
#include "Xml.h"
#include "config_test_util.h"
#include "kep_netmode.h"

using gwcfg_test::ConfigHome;

TEST_F(ConfigHome, InitLoadsTheDescriptionsAndAppliesTheOmuAddresses) {
    m_root.writeFile("/home/kep_common/config/common.xml",
                     "<Content><IpConfig><IpConfigInfo><SignalIpAddress>10.9.9.1</SignalIpAddress>"
                     "<MediaIpAddress>10.9.9.2</MediaIpAddress></IpConfigInfo></IpConfig></Content>");
    ASSERT_EQ(0, m_mgr->Init());
    VUZ_DEVICE_ALARM_INFO_DESCRIPTION* desc = nullptr;
    ASSERT_EQ(0, m_mgr->GetAlarmDescription("ALARM_DISK_FULL", desc));
    EXPECT_STREQ("disk full", desc->chAlarmDesc);
    EXPECT_EQ("10.9.9.1", m_mgr->GetLocalIP());
    EXPECT_EQ("10.9.9.2", m_mgr->GetConfValue("VUZ_MEDIA_IP", ""));
    const std::string conf = Read("kep_vuz.conf");
    EXPECT_NE(std::string::npos, conf.find("VUZ_MESSAGE_IP=10.9.9.1"));
    EXPECT_NE(std::string::npos, conf.find("VUZ_MEDIA_IP=10.9.9.2"));
    EXPECT_EQ(7200, m_mgr->GetSdkSyncTimeInterval());
    EXPECT_TRUE(m_mgr->GetSdkSyncTimeSwitch());
}

TEST_F(ConfigHome, InitFailsOnUncheckedInputsThatWereLeftUnchecked) {
    Write("net.xml", "<Net><NetElements/></Net>");
    EXPECT_EQ(1, m_mgr->Init()) << "no element id in net.xml";
    Write("net.xml", gwcfg_test::kNetXml);
    Write("kep_vuz_nat.conf", "[NAT]\nSUBNET_NAT_IP_LIST=10.0.0.0/8;;192.168.1.0/24\n");
    EXPECT_EQ(1, m_mgr->Init()) << "a private-network list with an empty entry";
    ASSERT_FALSE(m_sink.reads.empty());
    EXPECT_NE(std::string::npos, m_sink.reads.back().location.find("ParaName=SUBNET_NAT_IP_LIST"));
    Write("alarm/vuz_nvt_alarm_description.xml", "<AlarmInfoList></AlarmInfoList>");
    Write("kep_vuz_nat.conf", "[NAT]\nSUBNET_NAT_IP_LIST=10.0.0.0/8\n");
    EXPECT_EQ(1, m_mgr->Init()) << "a description file without entries";
}

TEST_F(ConfigHome, TheConfigurationReadAlarmIsRaisedOnce) {
    Write("net.xml", "not xml");
    EXPECT_EQ(1, m_mgr->LoadLocalIPFromXml());
    EXPECT_EQ(1, m_mgr->SetLocalIP("10.0.0.1"));
    EXPECT_EQ(1, m_mgr->LoadLocalIPFromXml());
    ASSERT_EQ(1u, m_sink.reads.size());
    EXPECT_EQ("Location=" + Path("net.xml") + ",ParaName=###", m_sink.reads[0].location);
    EXPECT_EQ("", m_sink.reads[0].description);
    EXPECT_TRUE(m_sink.recorded);
}

TEST_F(ConfigHome, TheDefaultSinkKeepsTheRecordInTheAlarmStatusStore) {
    m_mgr->SetAlarmSink(nullptr);
    Write("net.xml", "not xml");
    EXPECT_EQ(1, m_mgr->LoadLocalIPFromXml());
    EXPECT_EQ(0, CEmergencyProtection::Instance().IsAlarmStatusItemExist(ALARM_VUZ_CONFIG_READ_FAIL, ""));
}

TEST_F(ConfigHome, SetLocalIPRewritesEveryLocalIPOfNetXml) {
    ASSERT_EQ(0, m_mgr->LoadLocalIPFromXml());
    EXPECT_EQ("VUZ#0042", m_mgr->GetVuzNetElementID());
    EXPECT_EQ(1, m_mgr->SetLocalIP("1.2.3")) << "not an address";
    EXPECT_EQ(1, m_mgr->SetLocalIP(nullptr));
    EXPECT_EQ(std::string::npos, Read("net.xml").find("10.7.7.7"));
    ASSERT_EQ(0, m_mgr->SetLocalIP("10.7.7.7"));
    EXPECT_EQ("10.7.7.7", m_mgr->GetLocalIP());
    VESK::CXml xml;
    ASSERT_TRUE(xml.Load(Path("net.xml").c_str()));
    std::list<std::string> values;
    ASSERT_TRUE(VuzUtility().GetXmlElmValues(Read("net.xml").c_str(), "LocalIP", values));
    EXPECT_EQ((std::list<std::string>{"10.7.7.7", "10.7.7.7", "10.7.7.7"}), values);
    EXPECT_NE(std::string::npos, Read("net.xml").find("VUZ#0042")) << "the rest is kept";

    Write("net.xml", "<Net><Other/></Net>");
    EXPECT_EQ(1, m_mgr->SetLocalIP("10.8.8.8")) << "no NetElements";
    EXPECT_EQ("10.7.7.7", m_mgr->GetLocalIP());
}

TEST_F(ConfigHome, AddressAndPortEditsWriteKepVuzConf) {
    const char* local = "10.5.5.1";
    const char* media = "10.5.5.2";
    ASSERT_EQ(0, m_mgr->EditKepVuzConfIP(local, media));
    std::string conf = Read("kep_vuz.conf");
    EXPECT_NE(std::string::npos, conf.find("VUZ_MESSAGE_IP=10.5.5.1"));
    EXPECT_NE(std::string::npos, conf.find("VUZ_MEDIA_IP=10.5.5.2"));
    const char* none = nullptr;
    EXPECT_EQ(1, m_mgr->EditKepVuzConfIP(none, media));

    EXPECT_EQ(0, m_mgr->EditKepVuzConfPort("OTHER", "SIP_PORT", "5070"));
    EXPECT_NE(std::string::npos, Read("kep_vuz.conf").find("SIP_PORT=5070"));
    EXPECT_EQ(1, m_mgr->EditKepVuzConfPort("OTHER", "NO_SUCH_PORT", "1"));

    Write("kep_vuz.conf", "[MESSAGE]\nVUZ_MESSAGE_IP=10.1.1.1\n");
    EXPECT_EQ(1, m_mgr->EditKepVuzConfIP(local, media)) << "no MEDIA section";
    EXPECT_EQ("[MESSAGE]\nVUZ_MESSAGE_IP=10.1.1.1\n", Read("kep_vuz.conf"));
}

TEST_F(ConfigHome, ListeningAddressFollowsRunAndNetworkMode) {
    Write("kep_vuz.conf", "[MESSAGE]\nVUZ_MESSAGE_IP=10.1.2.3\n");
    ASSERT_EQ(0, m_mgr->LoadKEPVuzConfig(Path("kep_vuz.conf")));
    struct Case {
        const char* runMode;
        const char* network;  // null: no network-mode file
        const char* expected;
        NetWorkMode mode;
    };
    const Case cases[] = {
        {"2", "standard", "", NetWorkModeStandard},
        {"2", "compatible", "10.1.2.3", NetWorkModeCompatible},
        {"2", "comp", "10.1.2.3", NetWorkModeCompatible},
        {"2", "", "10.1.2.3", NetWorkModeCompatible},
        {"2", "Standard", "", NetWorkModeError},
        {"2", "simp", "", NetWorkModeSimplify},
        {"2", nullptr, "", NetWorkModeError},
        {"1", "standard", "10.1.2.3", NetWorkModeStandard},
        {"0", "standard", "10.1.2.3", NetWorkModeStandard},
        {"cloud", "standard", "10.1.2.3", NetWorkModeStandard},
    };
    for (const Case& c : cases) {
        m_root.writeFile("/home/kep_common/cloudconfig.xml",
                         std::string("<CloudConfig><RunMode>") + c.runMode + "</RunMode></CloudConfig>");
        m_mgr->LoadCloudConf();
        std::remove((m_root.path() + KEP_NETWORK_MODE_FILE).c_str());
        if (c.network != nullptr) m_root.writeFile(KEP_NETWORK_MODE_FILE, c.network);
        EXPECT_EQ(c.mode, m_mgr->GetNetWorkMode()) << c.runMode << "/" << (c.network ? c.network : "none");
        EXPECT_EQ(c.expected, m_mgr->GetIPToLisetenWhenNoFloatIP())
            << c.runMode << "/" << (c.network ? c.network : "none");
    }
    m_mgr->ClearConfValues();
    m_root.writeFile("/home/kep_common/cloudconfig.xml", "<CloudConfig><RunMode>0</RunMode></CloudConfig>");
    m_mgr->LoadCloudConf();
    EXPECT_EQ("127.0.0.1", m_mgr->GetIPToLisetenWhenNoFloatIP());
    m_mgr->setSdkSyncTimeSwitch(2);
    EXPECT_FALSE(m_mgr->GetSdkSyncTimeSwitch());
}

TEST_F(ConfigHome, ABadOmuSignallingAddressLeavesTheMediaAddressUnapplied) {
    ASSERT_EQ(0, m_mgr->LoadKEPVuzConfig(Path("kep_vuz.conf")));
    Write("omu.xml",
          "<Content><IpConfig><IpConfigInfo><SignalIpAddress>10.9.9</SignalIpAddress>"
          "<MediaIpAddress>10.9.9.2</MediaIpAddress></IpConfigInfo></IpConfig></Content>");
    m_mgr->UpdateIPAddressFromOmuConfig(Path("omu.xml"));
    EXPECT_EQ("10.1.2.4", m_mgr->GetConfValue("VUZ_MEDIA_IP", ""));
    Write("omu.xml",
          "<Content><IpConfig><IpConfigInfo><MediaIpAddress>10.9.9.2</MediaIpAddress>"
          "</IpConfigInfo></IpConfig></Content>");
    m_mgr->UpdateIPAddressFromOmuConfig(Path("omu.xml"));
    EXPECT_EQ("10.9.9.2", m_mgr->GetConfValue("VUZ_MEDIA_IP", "")) << "no signalling address: the media one applies";
    m_mgr->UpdateIPAddressFromOmuConfig(Path("none.xml"));
}

TEST_F(ConfigHome, APrivateNetworkListThatCannotBeWrittenKeepsTheOldList) {
    ASSERT_EQ(0, m_mgr->LoadKEPVuzConfig(Path("kep_vuz.conf")));
    EXPECT_EQ(1, m_mgr->SetVUZConfigValue("OTHER_SECTION", "SUBNET_NAT_IP_LIST", "172.16.0.0/12"));
    std::list<std::string> nat;
    m_mgr->GetPrivateIpList(nat);
    EXPECT_EQ((std::list<std::string>{"10.0.0.0/8", "192.168.1.0/24"}), nat);
}
