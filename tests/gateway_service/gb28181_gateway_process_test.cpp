// The gateway process with the service plug-in and the GB/T 28181 adapter
// plug-in, against the zorv doubles of the control unit and the gateway main
// service and a GB/T 28181 device played by SIPp on loopback: the control
// unit adds the device with its registration password (encrypted under a key
// agreed with the gateway), the device registers with a digest, comes online
// and its catalog becomes channels reported to the control unit.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "gb28181_control_double.h"

using namespace gwproc;

namespace {

const char* const kDevice = "34020000001320000001";
const char* const kServerId = "34020000002000000001";
const char* const kRegPassword = "Gb28181-Reg1ster";
const char* const kChannels[] = {"34020000001310000001", "34020000001310000002", "34020000001310000003"};

bool SippMissing() {
    return std::string(GB_SIPP_PROGRAM).empty() || std::string(GB_SIPP_PROGRAM).find("NOTFOUND") != std::string::npos;
}

std::string Field(const e2e::Message& message, const char* name) { return ReportField(message, name); }

uint16_t FreeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The gateway's home with the GB/T 28181 adapter in its adapter folder,
// listed for protocol 4, and the SIP server's address and code.
class GbGatewayUnderTest {
public:
    GbGatewayUnderTest()
        : m_scuPort(e2e::FreePort()),
          m_omuPort(e2e::FreePort()),
          m_mainPort(e2e::FreePort()),
          sipPort(FreeUdpPort()),
          m_home(m_mainPort, m_scuPort, m_omuPort),
          m_clock(m_home.Path("clock")) {
        const kep::test::UnitHomeDir& home = m_home.Home();
        home.CopyIn(GB_ADAPTER_LIBRARY, "lib/adapters/libgw_gb28181_adapter.so");
        home.SetConfig("vuz_plugin_config.xml",
                       "<?xml version=\"1.0\"?><PlugInList><PlugIn><ProtocolType>4</ProtocolType>"
                       "<DllName>gw_gb28181_adapter</DllName><IsLoadOnStart>1</IsLoadOnStart>"
                       "<DevicePort>5060</DevicePort><RegisterType>Client</RegisterType></PlugIn></PlugInList>");
        kep::test::writeFile(home.Path("module_info.xml"),
                             "<?xml version=\"1.0\"?><ModuleInfo><ModuleDesc><ModuleID>gw-gb28181</ModuleID>"
                             "</ModuleDesc></ModuleInfo>");
        // The key exchange and the record list request reach the service too.
        home.EditConfig("service.xml", "<Command id=\"FFFF\">C</Command>",
                        "<Command id=\"FFFF\">C</Command><Command id=\"0A00\">C</Command>"
                        "<Command id=\"0A01\">C</Command><Command id=\"0A20\">C</Command>");
        home.SetConfig("kep_vuz.conf",
                       "[MEDIA]\nVUZ_MEDIA_IP=127.0.0.1\n[MESSAGE]\nVUZ_MESSAGE_IP=127.0.0.1\n"
                       "[SERVICE_CAPACITY]\nMAX_CAPS=128\nMAX_EXT_DEVICE_NUM=2000\n"
                       "[SIF_CFG]\nVUZ_SIP_SERVER_PORT=" +
                           std::to_string(sipPort) + "\nVUZ_SIP_SERVER_ID=" + kServerId + "\n");
    }
    ~GbGatewayUnderTest() {
        if (m_gateway) {
            ::kill(m_gateway->Pid(), SIGTERM);
            m_gateway->Wait(kSeconds);
        }
    }
    bool Start() {
        m_gateway.reset(new kep::test::ChildProcess(m_home.Program(), {}));
        if (!m_gateway->WaitForOutput("Service Runing....", kSeconds)) return false;
        main.SetAnswerer(&AcceptDeviceReports);
        return main.Connect(m_mainPort, "VUZ#0000") && scu.Connect(m_scuPort, "SCU#0001") &&
               omu.Connect(m_omuPort, "OMU#0001");
    }
    // Ticks the gateway's clock until the condition holds on a message of the main link.
    bool TickUntil(const std::function<bool(const e2e::Message&)>& condition, int ticks, e2e::Message& found) {
        for (int i = 0; i <= ticks; ++i) {
            if (main.WaitFor(condition, found, 1)) return true;
            if (!m_clock.Advance(5)) return false;
        }
        return main.WaitFor(condition, found, 2);
    }
    std::string Logs() const { return m_home.Logs(); }
    std::string Sent() {
        std::string all;
        for (const e2e::Message& m : main.All()) {
            char head[64];
            std::snprintf(head, sizeof(head), "\n0x%04x code %u: ", m.type, m.rspCode);
            all += head + PeerDouble::Xml(m).substr(0, 600);
        }
        for (char& c : all) c = c == '\0' ? ' ' : c;
        return all;
    }

    PeerDouble main;
    PeerDouble scu;
    PeerDouble omu;

private:
    int m_scuPort;
    int m_omuPort;
    int m_mainPort;

public:
    const uint16_t sipPort;

private:
    GatewayServiceHome m_home;
    MovableClock m_clock;
    std::unique_ptr<kep::test::ChildProcess> m_gateway;
};

// SIPp as the device on its fixed port: the registration (client, with the
// credentials injected from a file) or the answers to the gateway's requests
// (server).
std::vector<std::string> SippArgs(const std::string& scenario, uint16_t sippPort, int calls) {
    return {"-sf",
            scenario,
            "-s",
            kDevice,
            "-i",
            "127.0.0.1",
            "-p",
            std::to_string(sippPort),
            "-m",
            std::to_string(calls),
            "-recv_timeout",
            "10000",
            "-timeout",
            "60s",
            "-nostdin"};
}

class GbGatewayProcess : public ::testing::Test {
protected:
    GbGatewayProcess() { m_root.writeFile("/home/lib/keystore.txt", "keystore"); }
    kep::test::ScopedSystemRoot m_root;
};

}  // namespace

TEST_F(GbGatewayProcess, ADeviceAddedByTheControlUnitRegistersComesOnlineAndReportsItsChannels) {
    if (SippMissing()) KEP_TEST_SKIP("sipp is not installed (Debian package sip-tester)");
    GbGatewayUnderTest gw;
    ASSERT_TRUE(gw.Start()) << gw.Logs();

    // The control unit agrees a key with the gateway and adds the device
    // with its registration password encrypted under it.
    uint32_t code = 1;
    std::string error;
    ASSERT_EQ(0, AddGbDevice(gw.scu, gw.main, kDevice, kRegPassword, code, error)) << error << gw.Logs();
    ASSERT_EQ(0u, code) << gw.Logs();
    e2e::Message found;

    // The device registers: a 401 challenge, then its MD5 digest; a
    // keep-alive and its DeviceInfo answer follow. A wrong password would
    // get no 200 and fail the scenario.
    const uint16_t sippPort = FreeUdpPort();
    {
        kep::test::TempDir dir("gbdev");
        std::string scenario = kep::test::readFile(std::string(GB_MILESTONE_SIPP_DIR) + "/gb_device_register.xml");
        const std::string placeholder = "username=DEVICE_USER password=DEVICE_PASSWORD";
        const size_t user = scenario.find(placeholder);
        ASSERT_NE(std::string::npos, user);
        scenario.replace(user, placeholder.size(), std::string("username=") + kDevice + " password=" + kRegPassword);
        kep::test::writeFile(dir.file("register.xml"), scenario);
        std::vector<std::string> args = {"127.0.0.1:" + std::to_string(gw.sipPort)};
        for (const std::string& a : SippArgs(dir.file("register.xml"), sippPort, 1)) args.push_back(a);
        args.push_back("-l");
        args.push_back("1");
        kep::test::ChildProcess sipp(GB_SIPP_PROGRAM, args);
        ASSERT_EQ(0, sipp.Wait(60)) << sipp.Output() << gw.Logs();
    }
    // From now on the device answers the gateway's queries on the same port.
    kep::test::ChildProcess device(
        GB_SIPP_PROGRAM, SippArgs(std::string(GB_MILESTONE_SIPP_DIR) + "/gb_device_answers.xml", sippPort, 200));

    // Online at the control unit.
    const auto online = [](const e2e::Message& m) {
        return m.type == 0x012D && Field(m, "DevCode") == kDevice && Field(m, "Status") == "1";
    };
    ASSERT_TRUE(gw.TickUntil(online, 8, found)) << gw.Sent() << gw.Logs();

    // The catalog's three channels reach the control unit in an ability report.
    const auto channels = [](const e2e::Message& m) {
        if (m.type != 0x012C || Field(m, "DevCode") != kDevice) return false;
        const std::string xml = PeerDouble::Xml(m);
        for (const char* channel : kChannels) {
            if (xml.find(channel) == std::string::npos) return false;
        }
        return true;
    };
    ASSERT_TRUE(gw.TickUntil(channels, 8, found)) << gw.Sent();
    EXPECT_EQ("3", Field(found, "VideoInputChannelNum")) << PeerDouble::Xml(found);

    EXPECT_EQ(std::string::npos, gw.Logs().find(kRegPassword)) << "the registration password stays out of the logs";
}
