// Network settings, firmware upgrade and system log against the simulator.
#include <cstring>

#include "AdapterConfigRecords.h"
#include "KepErrorCode.h"
#include "onvif_session_fixture.h"

namespace {

std::string NetConfig(const std::string& values, const std::string& extra = "") {
    return R"({"values":{)" + values + "}" + extra + "}";
}

PU_NET_CONF_STRU Blank() {
    PU_NET_CONF_STRU c;
    memset(&c, 0, sizeof(c));
    return c;
}

}  // namespace

TEST_F(OnvifSessionTest, FirstInterfaceIsReadIntoTheNetworkRecord) {
    const struct {
        const char* name;
        const char* values;
        const char* ip;
        const char* mask;
        uint8_t family;
        uint32_t mtu;
    } cases[] = {
        {"manual", R"("net.ip":"192.168.7.7","net.prefix":"16","net.mtu":"1400")", "192.168.7.7", "255.255.0.0", 0,
         1400},
        {"dhcp", R"("net.dhcp":"true","net.dhcp_ip":"10.1.1.1","net.dhcp_prefix":"8")", "10.1.1.1", "255.0.0.0", 0, 0},
        {"both families read as IPv4", R"("net.ipv6":"also")", "192.168.1.64", "255.255.255.0", 0, 0},
        {"IPv6 only", R"("net.ipv6":"only")", "fd00::64", "", 1, 0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(0, LogOn(NetConfig(c.values))) << c.name;
        PU_NET_CONF_STRU conf = Blank();
        ASSERT_EQ(0, m_soap->GetNetworkInterfaces(conf)) << c.name;
        EXPECT_STREQ(c.ip, conf.czDevIP) << c.name;
        if (c.family == 0) {
            EXPECT_STREQ(c.mask, conf.czSubNetMask) << c.name;
        }
        EXPECT_EQ(c.family, +conf.nNTPIPType) << c.name;
        EXPECT_EQ(c.mtu, +conf.nMaxMTU) << c.name;
        EXPECT_STREQ("02:00:00:00:00:01", conf.czMACAddr) << c.name;
    }
    PU_NET_CONF_STRU conf = Blank();
    ASSERT_EQ(0, m_soap->GetNetworkDefaultGateway(conf));
    EXPECT_STREQ("192.168.1.1", conf.czDevGWIP);
}

TEST_F(OnvifSessionTest, WebPortIsTakenFromTheSessionsProtocol) {
    ASSERT_EQ(0, LogOn(NetConfig(R"("net.protocols":"HTTP:8080 HTTPS:8443 HTTP:8081")")));
    PU_NET_CONF_STRU conf = Blank();
    ASSERT_EQ(0, m_soap->GetNetworkProtocols(conf));
    EXPECT_EQ(8081, +conf.nDevPort) << "the last HTTP entry wins";
    m_soap->SetUseByTls(true);
    ASSERT_EQ(0, m_soap->GetNetworkProtocols(conf));
    EXPECT_EQ(8443, +conf.nDevPort);
    m_soap->SetUseByTls(false);
    ASSERT_EQ(0, LogOn(NetConfig(R"("net.protocols":"RTSP:554")")));
    ASSERT_EQ(0, m_soap->GetNetworkProtocols(conf));
    EXPECT_EQ(m_sim->Port(), +conf.nDevPort) << "no entry: the session's port";
    ASSERT_EQ(0, LogOn(NetConfig(R"("net.protocols":"HTTP:144")")));
    EXPECT_EQ(KEP_FAIL, m_soap->GetNetworkProtocols(conf));
}

TEST_F(OnvifSessionTest, InterfaceWriteKeepsDhcpAndRemembersAReboot) {
    ASSERT_EQ(0, LogOn(NetConfig(R"("net.dhcp":"true","net.reboot":"true")")));
    PU_NET_CONF_STRU conf = Blank();
    strcpy(conf.czDevIP, "192.168.9.9");
    strcpy(conf.czSubNetMask, "255.255.0.255");
    EXPECT_FALSE(m_soap->GetRebootNeed());
    ASSERT_EQ(0, m_soap->SetNetworkInterfaces(conf));
    EXPECT_EQ("eth0", m_sim->Value("net.set_token"));
    EXPECT_EQ("192.168.9.9", m_sim->Value("net.set_ip"));
    EXPECT_EQ("24", m_sim->Value("net.set_prefix")) << "a broken mask sends 24";
    EXPECT_EQ("true", m_sim->Value("net.set_dhcp"));
    EXPECT_EQ("1500", m_sim->Value("net.set_mtu")) << "no MTU reported: 1500";
    EXPECT_TRUE(m_soap->GetRebootNeed());

    ASSERT_EQ(0, LogOn(NetConfig(R"("net.mtu":"1400")")));
    strcpy(conf.czSubNetMask, "255.255.240.0");
    ASSERT_EQ(0, m_soap->SetNetworkInterfaces(conf));
    EXPECT_EQ("20", m_sim->Value("net.set_prefix"));
    EXPECT_EQ("false", m_sim->Value("net.set_dhcp"));
    EXPECT_EQ("1400", m_sim->Value("net.set_mtu"));
    EXPECT_FALSE(m_soap->GetRebootNeed());
    conf.nNTPIPType = 7;
    ASSERT_EQ(0, m_soap->SetNetworkInterfaces(conf));
    EXPECT_EQ("none", m_sim->Value("net.set_family"));

    strcpy(conf.czDevGWIP, "192.168.9.1");
    conf.nNTPIPType = 0;
    ASSERT_EQ(0, m_soap->SetNetworkDefaultGateway(conf));
    EXPECT_EQ("v4:192.168.9.1;", m_sim->Value("net.set_gateway"));
    conf.nNTPIPType = 1;
    ASSERT_EQ(0, m_soap->SetNetworkDefaultGateway(conf));
    EXPECT_EQ("v6:192.168.9.1;", m_sim->Value("net.set_gateway"));
    conf.nDevPort = 8000;
    ASSERT_EQ(0, m_soap->SetNetworkProtocols(conf));
    EXPECT_EQ("0:8000+;", m_sim->Value("net.set_protocols"));
}

TEST_F(OnvifSessionTest, NetworkFaultsFollowTheirTable) {
    ASSERT_EQ(0, LogOn(NetConfig(R"("x":"1")", R"(,"faults":{"GetNetworkInterfaces":{"reason":"Not Authorized"},
        "GetNetworkDefaultGateway":{"reason":"Not Authorized"}})")));
    PU_NET_CONF_STRU conf = Blank();
    EXPECT_EQ(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, m_soap->GetNetworkInterfaces(conf)) << "not classified";
    EXPECT_EQ(KEP_VUZ_UNAUTHORIZED, m_soap->GetNetworkDefaultGateway(conf));
    EXPECT_EQ(KEP_VUZ_UNAUTHORIZED, m_soap->SetNetworkInterfaces(conf));
}

TEST_F(OnvifSessionTest, DeviceServiceAddressIsCutTo64Characters) {
    ASSERT_EQ(0, LogOn(NetConfig(R"("x":"1")")));
    std::string address = "http://192.168.1.64/" + std::string(50, 'a');
    m_soap->SetDevServiceAddr(address.c_str(), 8899);
    EXPECT_EQ(address.substr(0, 64), m_soap->GetDevServiceAddr());
    EXPECT_EQ(8899, m_dev->GetPort());
    EXPECT_TRUE(m_dev->IsGetDevServiceAddr());
    _OnvifLoginState state;
    m_soap->GetLoginState(state);
    EXPECT_EQ(enOnvif_Login_State_Add_Wsse_Force, state);
}

TEST_F(OnvifSessionTest, FirmwareIsPostedOnlyToTheDeviceItself) {
    kep::test::TempDir dir("onvif-fw");
    std::string file = dir.file("fw.bin");
    kep::test::writeFile(file, "FIRMWARE-IMAGE-0123456789");
    const struct {
        const char* name;
        const char* auth;
        const char* uri;
        int result;
        const char* uploaded;
    } cases[] = {
        {"plain", "none", "", 0, "25:FIRMWARE-IMAGE-0"},
        {"other host", "none", "http://192.0.2.1/upload", KEP_FAIL, ""},
        {"no address", "none", "-", KEP_FAIL, ""},
    };
    for (const auto& c : cases) {
        std::string values = std::string(R"("fw.delay":"999")") +
                             (c.uri[0] == '\0' ? "" : std::string(R"(,"fw.upload_uri":")") + c.uri + "\"");
        ASSERT_EQ(0, LogOn(NetConfig(values, std::string(R"(,"auth":")") + c.auth + "\""))) << c.name;
        EXPECT_EQ(c.result, m_soap->UpgradeFirmwareByHttpPost(file, "admin", "admin")) << c.name;
        EXPECT_EQ(c.uploaded, m_sim->Value("fw.uploaded")) << c.name;
    }
    ASSERT_EQ(0, LogOn(NetConfig(R"("fw.delay":"2500","fw.downtime":"90999")")));
    std::string url;
    unsigned long delay = 0;
    unsigned long down = 0;
    ASSERT_EQ(0, m_soap->GetDevUpgradeInfo(url, delay, down));
    EXPECT_EQ(2u, delay);
    EXPECT_EQ(90u, down);
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->UpgradeFirmwareByMtom(file));
    EXPECT_EQ(0, m_soap->StartFirmwareUpgrade());
    EXPECT_EQ(0, m_soap->UpgradeSystemFirmware());
}

TEST_F(OnvifSessionTest, SystemLogTextIsRead) {
    ASSERT_EQ(0, LogOn(NetConfig(R"("log.text":"line 1\nline 2")")));
    std::string text = "keep";
    ASSERT_EQ(0, m_soap->GetSystemLog(text));
    EXPECT_EQ("line 1\nline 2", text);
    ASSERT_EQ(0, LogOn(NetConfig(R"("log.text":"-")",
                                 R"(,"faults":{"StartFirmwareUpgrade":{"reason":"Method not found"}})")));
    text = "keep";
    ASSERT_EQ(0, m_soap->GetSystemLog(text));
    EXPECT_EQ("keep", text) << "a log sent without text leaves the caller's";
    kep::test::TempDir dir("onvif-fw");
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, m_soap->UpgradeFirmwareByHttpPost(dir.file("none"), "admin", "admin"));
}

TEST_F(OnvifSessionTest, FirmwareUploadAnswersADigestChallenge) {
    ASSERT_EQ(0, LogOn(NetConfig(R"("x":"1")")));
    kep::test::TempDir dir("onvif-fw");
    std::string file = dir.file("fw.bin");
    kep::test::writeFile(file, "FIRMWARE-IMAGE-0123456789");
    const struct {
        const char* password;
        int result;
        const char* line;
    } cases[] = {{"admin", 0, "UPLOAD ok 25"}, {"other", 401, "UPLOAD refused 25"}};
    for (const auto& c : cases) {
        kep::test::ChildProcess server("/usr/bin/python3", {DIGEST_UPLOAD_SERVER, c.password});
        ASSERT_TRUE(server.WaitForOutput("PORT ", 10)) << server.Output();
        kep::test::Eventually([&] { return server.Output().find('\n') != std::string::npos; }, 5);
        int port = atoi(server.Output().c_str() + server.Output().find("PORT ") + 5);
        EXPECT_EQ(c.result,
                  m_soap->HttpUpload("http://127.0.0.1:" + std::to_string(port) + "/upload", file, "admin", "admin"))
            << c.password;
        EXPECT_TRUE(server.WaitForOutput(c.line, 10)) << server.Output();
    }
}
