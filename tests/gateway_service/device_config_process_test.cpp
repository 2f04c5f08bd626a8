// Configuration requests of the control unit's double to a kep_vuz process
// with the scriptable test adapter: a device is added and comes online, then
// its time, serial, log, upgrade and password requests are answered through
// the adapter, and malformed or out-of-range values are refused before the
// device is asked.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "gateway_service_process_fixture.h"

using namespace gwproc;

namespace {

const char* const kCode = "34020000001320000771";

std::string Field(const e2e::Message& message, const char* name) {
    return e2e::XmlField(PeerDouble::Xml(message), name);
}

bool AcceptReports(const e2e::Message& request, uint32_t& code, std::string& xml) {
    code = 0;
    const std::string dev = Field(request, "DevCode");
    if (request.type == 0x012D) {
        xml = "<?xml version=\"1.0\"?><Content><DevInfo><DevCode>" + dev + "</DevCode><Status>" +
              Field(request, "Status") + "</Status></DevInfo></Content>";
        return true;
    }
    if (request.type == 0x012C || request.type == 0x0170) {
        xml = "<?xml version=\"1.0\"?><Content><DevCode>" + dev + "</DevCode></Content>";
        return true;
    }
    return false;
}

class ConfigGateway {
public:
    ConfigGateway()
        : m_scuPort(e2e::FreePort()),
          m_omuPort(e2e::FreePort()),
          m_mainPort(e2e::FreePort()),
          m_home(m_mainPort, m_scuPort, m_omuPort, {1}),
          m_clock(m_home.Path("clock")) {
        const std::string file = m_home.Path("script.json");
        kep::test::writeFile(file, "{\"devices\": {\"*\": {\"login\": [0]}}}");
        ::setenv("KEP_TEST_ADAPTER_SCRIPT", file.c_str(), 1);
        // The service takes the configuration requests of the test too.
        const std::string services = m_home.Path("config/service.xml");
        std::string text = m_home.Config("service.xml");
        std::string commands;
        for (const char* id : {"010B", "015D", "0127", "0162", "1059", "0186"}) {
            if (text.find(std::string("\"") + id + "\"") == std::string::npos) {
                commands += std::string("<Command id=\"") + id + "\">C</Command>";
            }
        }
        const size_t at = text.find("</CommandList>");
        if (at != std::string::npos) text.insert(at, commands);
        kep::test::writeFile(services, text);
    }
    ~ConfigGateway() {
        if (m_gateway) {
            ::kill(m_gateway->Pid(), SIGTERM);
            m_gateway->Wait(kSeconds);
        }
    }
    bool Start() {
        m_gateway.reset(new kep::test::ChildProcess(m_home.Program(), {}));
        if (!m_gateway->WaitForOutput("Service Runing....", kSeconds)) return false;
        main.SetAnswerer(&AcceptReports);
        return main.Connect(m_mainPort, "VUZ#0000") && scu.Connect(m_scuPort, "SCU#0001") &&
               omu.Connect(m_omuPort, "OMU#0001");
    }
    // The script file is reloaded by the adapter when it changes.
    void SetScript(const std::string& script) {
        const std::string file = m_home.Path("script.json");
        kep::test::writeFile(file + ".tmp", script);
        std::rename((file + ".tmp").c_str(), file.c_str());
    }
    bool Request(uint16_t type, const std::string& xml, e2e::Message& answer) {
        const std::string transId = scu.Send(type, xml);
        return !transId.empty() && main.WaitAnswer(type, transId, answer);
    }
    bool TickUntil(const std::function<bool(const e2e::Message&)>& condition, int ticks, e2e::Message& found) {
        for (int i = 0; i <= ticks; ++i) {
            if (main.WaitFor(condition, found, 1)) return true;
            if (!m_clock.Advance(5)) return false;
        }
        return main.WaitFor(condition, found, 2);
    }
    bool Tick() { return m_clock.Advance(5); }
    std::string Logs() const { return m_home.Logs(); }
    std::string Path(const std::string& rel) const { return m_home.Path(rel); }

    PeerDouble main;
    PeerDouble scu;
    PeerDouble omu;

private:
    int m_scuPort;
    int m_omuPort;
    int m_mainPort;
    GatewayServiceHome m_home;
    MovableClock m_clock;
    std::unique_ptr<kep::test::ChildProcess> m_gateway;
};

class DeviceConfigProcess : public ::testing::Test {
protected:
    DeviceConfigProcess() { m_root.writeFile("/home/lib/keystore.txt", "keystore"); }
    kep::test::ScopedSystemRoot m_root;
};

std::string AddXml() {
    return std::string("<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DevInfo><DevCode>") + kCode +
           "</DevCode><SN>SN1</SN><DevFormType>1</DevFormType><DevVendorType>test</DevVendorType>"
           "<DevProtocolType>1</DevProtocolType><DevIP>127.0.0.2</DevIP><DevPort>80</DevPort><DevUser>admin"
           "</DevUser><DevPWD></DevPWD><DevRegPWD></DevRegPWD></DevInfo></Content>";
}

std::string TimeXml(const std::string& type, const std::string& server) {
    return std::string("<Content><DevCode>") + kCode + "</DevCode><TimeInfo><TimeType>" + type +
           "</TimeType><NTPType>MANUAL</NTPType><NTPIPType>0</NTPIPType><NTPServerIP>" + server +
           "</NTPServerIP><DevTimeZone>8</DevTimeZone><DevDSTType>OFF</DevDSTType></TimeInfo></Content>";
}

std::string SerialXml(const std::string& info) {
    return std::string("<Content><SerialPort>1</SerialPort><DevCode>") + kCode + "</DevCode><SerialChanInfo>" + info +
           "</SerialChanInfo></Content>";
}

std::string LogXml(const std::string& start) {
    return std::string(
               "<Content><PageInfo><FromIndex>1</FromIndex><ToIndex>10</ToIndex><QueryCond><QueryField>"
               "<Field>DevCode</Field><Value>") +
           kCode + "</Value></QueryField><QueryField><Field>StartLogDate</Field><Value>" + start +
           "</Value></QueryField><QueryField><Field>EndLogDate</Field><Value>20261217000000</Value></QueryField>"
           "</QueryCond></PageInfo></Content>";
}

std::string UpgradeXml(const std::string& path, const std::string& size) {
    return std::string("<Content><NodeCode>N</NodeCode><DeviceCode>") + kCode +
           "</DeviceCode><DeviceType>IPC</DeviceType><DevModelType>M</DevModelType><VersionNo>V2</VersionNo>"
           "<FilePath>" +
           path + "</FilePath><FileName>fw.bin</FileName><FileSize>" + size +
           "</FileSize><URL>http://127.0.0.1/fw.bin</URL></Content>";
}

}  // namespace

TEST_F(DeviceConfigProcess, ConfigurationRequestsAreAnsweredFromTheAdapterOrRefused) {
    ConfigGateway gw;
    ASSERT_TRUE(gw.Start()) << gw.Logs();
    e2e::Message answer;
    ASSERT_TRUE(gw.Request(0x0109, AddXml(), answer)) << gw.Logs();
    ASSERT_EQ(0u, answer.rspCode);
    e2e::Message found;
    ASSERT_TRUE(gw.TickUntil(
        [](const e2e::Message& m) {
            return m.type == 0x012D && Field(m, "DevCode") == kCode && Field(m, "Status") == "1";
        },
        4, found))
        << gw.Logs();

    struct Case {
        const char* name;
        uint16_t type;
        std::string xml;
        uint32_t code;
    };
    const Case cases[] = {
        {"time set", 0x010B, TimeXml("MANUAL", "10.0.0.1"), 0},
        {"time set, lower-case type", 0x010B, TimeXml("manual", "10.0.0.1"), 109100053},
        {"time set, bad server", 0x010B, TimeXml("MANUAL", "10.0.0.999"), 109100048},
        {"time read", 0x015D, std::string("<Content><DevCode>") + kCode + "</DevCode></Content>", 0},
        {"serial set", 0x0127, SerialXml("<SerialType>RS485</SerialType><BaudRate>9600</BaudRate>"), 0},
        {"serial set, nine data bits", 0x0127, SerialXml("<DataBit>9</DataBit>"), 2},
        {"serial set, unknown type", 0x0127, SerialXml("<SerialType>USB</SerialType>"), 2},
        {"log read", 0x0162, LogXml("20261201000000"), 0},
        {"log read, ONVIF device's own date format", 0x0162, LogXml("2026-12-01 00:00"), 0},
        {"upgrade", 0x1059, UpgradeXml("/firmware", "4096"), 0},
        {"upgrade, climbing path", 0x1059, UpgradeXml("/firmware/../../etc", "4096"), 2},
        {"upgrade, size not a number", 0x1059, UpgradeXml("/firmware", "4k"), 2},
        {"password without passwords", 0x0186,
         std::string("<Content><DevCode>") + kCode + "</DevCode><DevUser>admin</DevUser></Content>", 109100027},
        {"unknown device", 0x015D, "<Content><DevCode>34020000001320000999</DevCode></Content>", 189108005},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(gw.Request(c.type, c.xml, answer)) << c.name << gw.Logs();
        EXPECT_EQ(c.code, answer.rspCode) << c.name;
    }
    // The time read answer is a document naming the device.
    ASSERT_TRUE(gw.Request(0x015D, std::string("<Content><DevCode>") + kCode + "</DevCode></Content>", answer));
    EXPECT_EQ(kCode, Field(answer, "DevCode"));
    // The upgrade answer names the device.
    ASSERT_TRUE(gw.Request(0x1059, UpgradeXml("/firmware", "4096"), answer));
    EXPECT_EQ(kCode, Field(answer, "DeviceCode"));
    // The adapter's own refusal reaches the control unit as the answer code (the adapter
    // reads its new script at the next heartbeat).
    gw.SetScript("{\"devices\": {\"*\": {\"login\": [0], \"opResult\": 189108077}}}");
    uint32_t code = 0;
    for (int i = 0; i < 12 && code != 189108077u; ++i) {
        ASSERT_TRUE(gw.Tick());
        ASSERT_TRUE(gw.Request(0x010B, TimeXml("MANUAL", "10.0.0.1"), answer));
        code = answer.rspCode;
    }
    EXPECT_EQ(189108077u, code);
}
