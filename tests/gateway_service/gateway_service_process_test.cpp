// The gateway process with the gateway service plug-in loaded from its unit
// home, with a control-unit double and an O&M double linked to it: the
// device-list synchronisation turns into device requests on the devices'
// reactors, requests are routed by the device they name, and the O&M
// unit's requests are answered.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gateway_service_process_fixture.h"

using namespace gwproc;

namespace {

class GatewayServiceProcess : public ::testing::Test {
protected:
    kep::test::ScopedSystemRoot m_root;
};

}  // namespace

TEST_F(GatewayServiceProcess, CommandsReachTheirDevicesAndTheOmuIsAnswered) {
    const int scuPort = e2e::FreePort();
    const int omuPort = e2e::FreePort();
    const int mainPort = e2e::FreePort();
    m_root.writeFile("/home/lib/keystore.txt", "keystore");
    GatewayServiceHome home(mainPort, scuPort, omuPort);
    kep::test::ChildProcess gateway(home.Program(), {});
    ASSERT_TRUE(gateway.WaitForOutput("Service Runing....", kSeconds)) << gateway.Output() << home.Logs();

    e2e::ZorvPeer scu;
    ASSERT_TRUE(scu.Connect(scuPort));
    ASSERT_EQ(0u, scu.LogOn("SCU#0001", "").code);
    // The gateway main service's double: every answer of the gateway leaves over it.
    e2e::ZorvPeer main;
    ASSERT_TRUE(main.Connect(mainPort));
    ASSERT_EQ(0u, main.LogOn("VUZ#0000", "").code);

    // Device-list synchronisation: a new device becomes an add request,
    // queued on that device's reactor, where the device-management session
    // answers it. The password was encrypted under no agreed key: refused.
    e2e::Message answer;
    const std::string sync = SyncXml(
        "<DevInfo><DevCode>34020000001320000001</DevCode><DevProtocolType>1</DevProtocolType>"
        "<DevIP>10.1.1.20</DevIP><DevPWD>c2VjcmV0</DevPWD></DevInfo>");
    ASSERT_TRUE(scu.Send(0x0A14, "SYNC0000000000000000000000000001", e2e::XmlItem(sync)));
    ASSERT_TRUE(e2e::WaitUntil([&] { return main.Receive(answer, 1) && answer.type == 0x9109; }, kSeconds, 10))
        << home.Logs();
    EXPECT_EQ("SYNC0000000000000000000000000001", answer.transId);
    EXPECT_EQ(109100027u, answer.rspCode);

    // A request naming a device runs on that device's reactor and is answered there.
    ASSERT_TRUE(RequestViaMain(scu, main, 0x012E,
                               e2e::XmlItem("<Content><DevInfo><DevCode>34020000001320000002</DevCode>"
                                            "<RebootType>0</RebootType></DevInfo></Content>"),
                               answer));
    EXPECT_EQ(0x912E, answer.type);
    EXPECT_EQ(189108005u, answer.rspCode) << "unknown device";
    // A type the routing table does not list runs on the common reactor.
    ASSERT_TRUE(scu.Request(0x02D6, e2e::XmlItem("<Content/>"), answer, kSeconds));
    EXPECT_EQ(0x92D6, answer.type);
    // A camera request for an unknown channel is refused without an answer.
    const std::string unknownCamera = e2e::NewTransId();
    ASSERT_TRUE(scu.Send(0x013B, unknownCamera,
                         e2e::XmlItem("<Content><CameraCode>34020000001320000999</CameraCode></Content>")));

    // O&M unit: its link opens; its requests reach the gateway through the
    // gateway main service, which also carries the answers.
    e2e::ZorvPeer omu;
    ASSERT_TRUE(omu.Connect(omuPort));
    ASSERT_EQ(0u, omu.LogOn("OMU#0001", "").code);
    ASSERT_TRUE(main.Request(0x1033, "", answer, kSeconds)) << home.Logs();
    EXPECT_EQ(0xA033, answer.type);
    EXPECT_EQ(0u, answer.rspCode);
    EXPECT_EQ("vtAccessDeviceNum", e2e::XmlField(answer.Body(), "PerforType"));
    EXPECT_NE(std::string::npos, answer.Body().find("<Value>2000</Value>")) << answer.Body();

    // Configuration edit, checked by the configuration manager and written to kep_vuz.conf.
    const auto edit = [](const std::string& type, const std::string& name, const std::string& value) {
        return e2e::XmlItem("<Content><ConfigName>" + name + "</ConfigName><ConfigType>" + type +
                            "</ConfigType><ConfigValue>" + value + "</ConfigValue></Content>");
    };
    ASSERT_TRUE(main.Request(0x0A11, edit("SERVICE_CAPACITY", "MAX_CAPS", "64"), answer, kSeconds));
    EXPECT_EQ(0x9A11, answer.type);
    EXPECT_EQ(0u, answer.rspCode);
    EXPECT_NE(std::string::npos, home.Config("kep_vuz.conf").find("MAX_CAPS=64")) << home.Config("kep_vuz.conf");
    ASSERT_TRUE(main.Request(0x0A11, edit("SERVICE_CAPACITY", "MAX_CAPS", "999"), answer, kSeconds));
    EXPECT_EQ(1u, answer.rspCode) << "out of range";
    ASSERT_TRUE(main.Request(0x0A11, edit("LOG_CFG", "Password", "Upl0ad-S3cret"), answer, kSeconds));
    EXPECT_EQ(0x9A11, answer.type);
    // Configuration query of one type.
    ASSERT_TRUE(main.Request(0x0A10, e2e::XmlItem("<Content><ConfigType>SERVICE_CAPACITY</ConfigType></Content>"),
                             answer, kSeconds));
    EXPECT_EQ(0x9A10, answer.type);
    EXPECT_EQ(0u, answer.rspCode);
    EXPECT_NE(std::string::npos, answer.Body().find("64")) << answer.Body();
    // Log level: the logging library takes a known type, refuses another.
    const auto level = [](const std::string& type) {
        return e2e::XmlItem("<Content><LogType>" + type +
                            "</LogType><LogGrade>7</LogGrade><BeginTime></BeginTime><EndTime></EndTime></Content>");
    };
    ASSERT_TRUE(main.Request(0x0A35, level("run"), answer, kSeconds));
    EXPECT_EQ(0x9A35, answer.type);
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(main.Request(0x0A35, level("RUN"), answer, kSeconds));
    EXPECT_EQ(189130001u, answer.rspCode);
    // Local IP change: net.xml's "SCU" element and kep_vuz.conf.
    const auto change = [](const std::string& local, const std::string& media) {
        return e2e::XmlItem("<Content><LocalIP>" + local + "</LocalIP><MediaIP>" + media + "</MediaIP></Content>");
    };
    ASSERT_TRUE(main.Request(0x0A12, change("10.1.1", "127.0.0.3"), answer, kSeconds));
    EXPECT_EQ(109100027u, answer.rspCode);
    EXPECT_EQ(std::string::npos, home.Config("kep_vuz.conf").find("127.0.0.3"));
    ASSERT_TRUE(main.Request(0x0A12, change("127.0.0.2", "127.0.0.3"), answer, kSeconds));
    EXPECT_EQ(0x9A12, answer.type);
    EXPECT_EQ(0u, answer.rspCode);
    EXPECT_NE(std::string::npos, home.Config("kep_vuz.conf").find("VUZ_MESSAGE_IP=127.0.0.2"));
    EXPECT_NE(std::string::npos, home.Config("kep_vuz.conf").find("VUZ_MEDIA_IP=127.0.0.3"));
    const std::string net = home.Config("net.xml");
    const size_t scuAt = net.rfind("<NetElementName>SCU</NetElementName>");
    ASSERT_NE(std::string::npos, scuAt);
    EXPECT_NE(std::string::npos, net.find("<LocalIP>127.0.0.2</LocalIP>", scuAt)) << net;
    EXPECT_EQ(std::string::npos, net.substr(0, scuAt).find("127.0.0.2")) << "only the SCU element";

    // GB 35114: a KMS server whose port nobody listens on is accepted, handed
    // to the mediator, and its check raises the connection alarm to the O&M unit.
    const std::string kmsKey = "abcdefghijklmnop0123456789abcdef";
    const std::string kms = "&lt;Content&gt;&lt;KmsIp&gt;127.0.0.1&lt;/KmsIp&gt;&lt;KmsPort&gt;" +
                            std::to_string(e2e::FreePort()) + "&lt;/KmsPort&gt;&lt;KmsConnKey&gt;" + kmsKey +
                            "&lt;/KmsConnKey&gt;&lt;/Content&gt;";
    ASSERT_TRUE(main.Request(0x0A11, edit("GB35114_CFG", "KMSServer", kms), answer, kSeconds));
    EXPECT_EQ(0u, answer.rspCode);
    const std::string badKms =
        "&lt;Content&gt;&lt;KmsIp&gt;127.0.0.1&lt;/KmsIp&gt;&lt;KmsPort&gt;0&lt;/KmsPort&gt;"
        "&lt;KmsConnKey&gt;" +
        kmsKey + "&lt;/KmsConnKey&gt;&lt;/Content&gt;";
    ASSERT_TRUE(main.Request(0x0A11, edit("GB35114_CFG", "KMSServer", badKms), answer, kSeconds));
    EXPECT_EQ(1u, answer.rspCode) << "port 0 is refused";
    // The check thread's first pass (5 s after it starts) finds the KMS not
    // reachable and raises the alarm through the link layer.
    const bool checked = e2e::WaitUntil(
        [&] {
            const std::string logs = home.Logs();
            return logs.find("kmsCheckSer() failed, return: 6") != std::string::npos &&
                   logs.find("alarm type is [ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_ON]") != std::string::npos;
        },
        kSeconds, 200);
    EXPECT_TRUE(checked) << home.Logs();

    ASSERT_EQ(0, ::kill(gateway.Pid(), SIGTERM));
    EXPECT_EQ(0, gateway.Wait(kSeconds)) << gateway.Output();
    const std::string logs = home.Logs() + gateway.Output();
    EXPECT_NE(std::string::npos, logs.find("cann't find devID from zorv[0x013b]")) << logs;
    EXPECT_EQ(std::string::npos, logs.find("c2VjcmV0")) << "device passwords stay out of the logs";
    EXPECT_EQ(std::string::npos, logs.find("Upl0ad-S3cret")) << "the log-upload password stays out of the logs";
    EXPECT_EQ(std::string::npos, logs.find(kmsKey)) << "connection keys stay out of the logs";
}
