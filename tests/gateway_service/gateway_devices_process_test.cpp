// The gateway process with the scriptable test adapter plug-in: devices
// added by the control unit's double log in through the adapter, come online
// and go offline, and are listed, modified, rebooted and deleted; devices are
// searched and validated on 127.0.0.0/8 only; the float address moves; an
// external alarm system connects and is deleted; the
// O&M double switches message tracing on and off; a login storm of 1,000
// devices comes online. The clock of the process is moved by the test.
#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

#include "gateway_service_process_fixture.h"

using namespace gwproc;

namespace {

const uint32_t kXmlInvalid = 109100027;

std::string AddXml(const std::string& code, const std::string& ip, const std::string& user = "admin",
                   int protocol = 1) {
    return "<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DevInfo><DevCode>" + code +
           "</DevCode><SN>SN1</SN><DevFormType>1</DevFormType><DevVendorType>test</DevVendorType>"
           "<DevProtocolType>" +
           std::to_string(protocol) + "</DevProtocolType><DevIP>" + ip + "</DevIP><DevPort>80</DevPort><DevUser>" +
           user + "</DevUser><DevPWD></DevPWD><DevRegPWD></DevRegPWD></DevInfo></Content>";
}

std::string ModXml(const std::string& code, const std::string& ip, const std::string& user) {
    return "<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DevInfo><DevCode>" + code +
           "</DevCode><DevProtocolType>1</DevProtocolType><DevUser>" + user + "</DevUser><DevIP>" + ip +
           "</DevIP><DevPWD></DevPWD><DevRegPWD></DevRegPWD><SN>SN2</SN></DevInfo></Content>";
}

std::string DevXml(const std::string& code) {
    return "<Content><DevInfo><DevCode>" + code + "</DevCode></DevInfo></Content>";
}

std::string Field(const e2e::Message& message, const char* name) {
    return e2e::XmlField(PeerDouble::Xml(message), name);
}

// A status report of the device with that status ("1" online, "0" offline).
std::function<bool(const e2e::Message&)> StatusOf(const std::string& code, const std::string& status) {
    return [code, status](const e2e::Message& m) {
        return m.type == 0x012D && Field(m, "DevCode") == code && Field(m, "Status") == status;
    };
}

// The control unit as the main-service double relays it: status, device
// ability and camera ability reports are accepted.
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

// One gateway process with its doubles, the test adapter and the movable clock.
class GatewayUnderTest {
public:
    explicit GatewayUnderTest(const std::string& script)
        : m_scuPort(e2e::FreePort()),
          m_omuPort(e2e::FreePort()),
          m_mainPort(e2e::FreePort()),
          m_home(m_mainPort, m_scuPort, m_omuPort, {1, 4, 100}),
          m_clock(m_home.Path("clock")) {
        SetScript(script);
        ::setenv("KEP_TEST_ADAPTER_SCRIPT", m_home.Path("script.json").c_str(), 1);
    }
    ~GatewayUnderTest() {
        if (m_gateway) {
            ::kill(m_gateway->Pid(), SIGTERM);
            m_gateway->Wait(kSeconds);
        }
    }
    // Starts the gateway and links the doubles; false on failure.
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
    // A control-unit request; the answer comes over the main-service link.
    bool Request(uint16_t type, const std::string& xml, e2e::Message& answer) {
        const std::string transId = scu.Send(type, xml);
        return !transId.empty() && main.WaitAnswer(type, transId, answer);
    }
    // Moves the clock in 5 s ticks, `ticks` times.
    bool Tick(int ticks = 1) {
        for (int i = 0; i < ticks; ++i) {
            if (!m_clock.Advance(5)) return false;
        }
        return true;
    }
    // Ticks until the condition holds on a message of the main link (at most `ticks`).
    bool TickUntil(const std::function<bool(const e2e::Message&)>& condition, int ticks, e2e::Message& found) {
        for (int i = 0; i <= ticks; ++i) {
            if (main.WaitFor(condition, found, 1)) return true;
            if (!m_clock.Advance(5)) return false;
        }
        return main.WaitFor(condition, found, 2);
    }
    std::string Logs() const { return m_home.Logs(); }
    // The log lines that hold `text`.
    std::string LogLines(const std::string& text) const {
        std::string lines;
        const std::string all = m_home.Logs();
        size_t at = 0;
        while ((at = all.find(text, at)) != std::string::npos) {
            const size_t begin = all.rfind('\n', at);
            const size_t end = all.find('\n', at);
            lines += all.substr(begin == std::string::npos ? 0 : begin,
                                end == std::string::npos ? std::string::npos : end - begin);
            at = end == std::string::npos ? all.size() : end;
        }
        return lines;
    }
    std::string Sent() {
        std::string all;
        for (const e2e::Message& m : main.All()) {
            char head[96];
            std::snprintf(head, sizeof(head), "\n0x%04x code %u: ", m.type, m.rspCode);
            all += head + PeerDouble::Xml(m).substr(0, 400);
        }
        return all;
    }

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

class GatewayDevicesProcess : public ::testing::Test {
protected:
    GatewayDevicesProcess() { m_root.writeFile("/home/lib/keystore.txt", "keystore"); }
    kep::test::ScopedSystemRoot m_root;
};

const char* const kOnline = "34020000001320000001";
const char* const kRetry = "34020000001320000002";
const char* const kRefused = "34020000001320000003";

}  // namespace

TEST_F(GatewayDevicesProcess, DevicesLogInGoOfflineAndComeBack) {
    GatewayUnderTest gw(std::string("{\"devices\": {\"") + kRetry + "\": {\"login\": [1, 1, 0]}, \"" + kRefused +
                        "\": {\"login\": [189108014]}, \"*\": {\"login\": [0]}}}");
    ASSERT_TRUE(gw.Start()) << gw.Logs();
    e2e::Message found;
    // The gateway service registers its plug-in and reports it running to the gateway main service.
    ASSERT_TRUE(gw.main.WaitFor([](const e2e::Message& m) { return m.type == 0xDC10; }, found)) << gw.Sent();
    EXPECT_NE(std::string::npos, found.Body().find("gw-test-plugin")) << found.Body();

    for (const char* code : {kOnline, kRetry, kRefused}) {
        e2e::Message answer;
        ASSERT_TRUE(gw.Request(0x0109, AddXml(code, "127.0.0.2"), answer)) << gw.Logs();
        EXPECT_EQ(0u, answer.rspCode) << code;
    }
    // Log-in success: online at the first tick, reported with its abilities and channels.
    ASSERT_TRUE(gw.TickUntil(StatusOf(kOnline, "1"), 2, found)) << gw.Sent();
    ASSERT_TRUE(gw.TickUntil([](const e2e::Message& m) { return m.type == 0x012C && Field(m, "DevCode") == kOnline; },
                             4, found))
        << gw.Sent();
    EXPECT_NE(std::string::npos, PeerDouble::Xml(found).find("VideoInputChannelNum")) << PeerDouble::Xml(found);
    // Log-in failure and retry: online after two refused attempts.
    ASSERT_TRUE(gw.TickUntil(StatusOf(kRetry, "1"), 12, found)) << gw.Sent();
    // Refused credentials: never online.
    gw.Tick(4);
    EXPECT_EQ(0u, gw.main.Count(StatusOf(kRefused, "1"))) << gw.Sent();

    // Heartbeat loss: offline, then back once the device answers again.
    gw.SetScript(std::string("{\"devices\": {\"") + kOnline +
                 "\": {\"login\": [0], \"heartbeat\": [1]}, \"*\": {\"login\": [0]}}}");
    ASSERT_TRUE(gw.TickUntil(StatusOf(kOnline, "0"), 30, found)) << gw.Sent();
    const size_t onlineBefore = gw.main.Count(StatusOf(kOnline, "1"));
    gw.SetScript("{\"devices\": {\"*\": {\"login\": [0], \"heartbeat\": [0]}}}");
    ASSERT_TRUE(gw.TickUntil([&](const e2e::Message&) { return gw.main.Count(StatusOf(kOnline, "1")) > onlineBefore; },
                             30, found))
        << gw.Sent();
}

TEST_F(GatewayDevicesProcess, DevicesAreListedModifiedRebootedAndDeleted) {
    GatewayUnderTest gw("{\"devices\": {\"*\": {\"login\": [0]}}}");
    ASSERT_TRUE(gw.Start()) << gw.Logs();
    e2e::Message answer;
    e2e::Message found;
    for (const char* code : {kOnline, kRetry}) {
        ASSERT_TRUE(gw.Request(0x0109, AddXml(code, "127.0.0.2"), answer)) << gw.Logs();
        ASSERT_EQ(0u, answer.rspCode);
    }
    ASSERT_TRUE(gw.TickUntil(StatusOf(kRetry, "1"), 4, found)) << gw.Sent();

    // Refused requests: a bad device address, an unknown reboot type, an unknown device.
    ASSERT_TRUE(gw.Request(0x0109, AddXml(kRefused, "127.0.0.256"), answer));
    EXPECT_EQ(kXmlInvalid, answer.rspCode);
    // A password encrypted under no agreed key is refused, and stays out of the logs.
    std::string withPassword = AddXml(kRefused, "127.0.0.2");
    withPassword.replace(withPassword.find("<DevPWD></DevPWD>"), 17, "<DevPWD>UzNjcjN0LVB3ZA==</DevPWD>");
    ASSERT_TRUE(gw.Request(0x0109, withPassword, answer));
    EXPECT_EQ(kXmlInvalid, answer.rspCode);
    EXPECT_EQ(std::string::npos, gw.Logs().find("UzNjcjN0LVB3ZA==")) << "transit passwords stay out of the logs";
    ASSERT_TRUE(gw.Request(0x012E,
                           "<Content><DevInfo><DevCode>" + std::string(kOnline) +
                               "</DevCode><RebootType>7</RebootType></DevInfo></Content>",
                           answer));
    EXPECT_EQ(2u, answer.rspCode);
    ASSERT_TRUE(gw.Request(0x012E,
                           "<Content><DevInfo><DevCode>" + std::string(kOnline) +
                               "</DevCode><RebootType>0</RebootType></DevInfo></Content>",
                           answer));
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.Request(0x0151, ModXml("34020000001320000999", "127.0.0.3", "operator"), answer));
    EXPECT_EQ(189108005u, answer.rspCode);

    // Modify: the device is replaced and logs in again with the new address.
    const size_t onlineBefore = gw.main.Count(StatusOf(kOnline, "1"));
    ASSERT_TRUE(gw.Request(0x0151, ModXml(kOnline, "127.0.0.3", "operator"), answer));
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.TickUntil(
        [&](const e2e::Message& m) {
            return StatusOf(kOnline, "1")(m) && Field(m, "DevIP") == "127.0.0.3" &&
                   gw.main.Count(StatusOf(kOnline, "1")) > onlineBefore;
        },
        4, found))
        << gw.Sent();

    // The device list of node 0001 names only the first device: the second is deleted.
    const std::string list = "<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DeviceList><DevInfo><DevCode>" +
                             std::string(kOnline) +
                             "</DevCode><DevNVRCode>0001</DevNVRCode></DevInfo></DeviceList>"
                             "</Content>";
    const std::string transId = gw.scu.Send(0x0A14, list);
    ASSERT_TRUE(gw.main.WaitFor(StatusOf(kRetry, "0"), found)) << gw.Sent();

    // Delete: reported offline; a second delete of the same code still answers 0.
    ASSERT_TRUE(gw.Request(0x0110, DevXml(kOnline), answer));
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.main.WaitFor(StatusOf(kOnline, "0"), found)) << gw.Sent();
    ASSERT_TRUE(gw.Request(0x0110, DevXml(kOnline), answer));
    EXPECT_EQ(0u, answer.rspCode);
    (void)transId;
}

TEST_F(GatewayDevicesProcess, SearchValidationClusterAndTracing) {
    GatewayUnderTest gw("{\"devices\": {\"*\": {\"login\": [0]}}}");
    ASSERT_TRUE(gw.Start()) << gw.Logs();
    e2e::Message answer;
    e2e::Message found;
    // Search and validation on loopback addresses only.
    const std::string search =
        "<Content><SearchInfo><ProtocolType>ONVIF</ProtocolType><IPList><IPInfo><DevIPFrom>127.0.0.1</DevIPFrom>"
        "<DevIPTo>127.0.0.3</DevIPTo><DevPort>80</DevPort></IPInfo></IPList></SearchInfo></Content>";
    const std::string searchTrans = gw.scu.Send(0x0163, search);
    ASSERT_TRUE(gw.main.WaitAnswer(0x0163, searchTrans, answer)) << gw.Logs();
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.Request(0x0164, "<Content/>", answer));
    EXPECT_EQ(1u, answer.rspCode) << "no search under that transaction";
    ASSERT_TRUE(gw.Request(0x0166,
                           "<Content><ValidateInfo><ProtocolType>ONVIF</ProtocolType><DevIP>127.0.0.2</DevIP>"
                           "<DevPort>80</DevPort></ValidateInfo></Content>",
                           answer));
    EXPECT_EQ(189108033u, answer.rspCode) << "the test adapter does not validate";
    ASSERT_TRUE(gw.Request(0x0166,
                           "<Content><ValidateInfo><ProtocolType>ONVIF</ProtocolType><DevIP>127.0.0.2</DevIP>"
                           "<DevPort>65536</DevPort></ValidateInfo></Content>",
                           answer));
    EXPECT_EQ(109100049u, answer.rspCode);

    // Cluster: this gateway (node 0001) takes the float address, then leaves
    // cluster mode; the listening GB/T 28181 adapter moves with it.
    ASSERT_TRUE(gw.Request(0x0109, AddXml("34020000001320000009", "127.0.0.2", "admin", 4), answer));
    ASSERT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.Request(
        0x2003, "<Content><CGInfo><NVRCode>0001</NVRCode><FloatIP>10.0.0.256</FloatIP></CGInfo></Content>", answer));
    EXPECT_EQ(kXmlInvalid, answer.rspCode);
    ASSERT_TRUE(gw.Request(
        0x2003, "<Content><CGInfo><NVRCode>0001</NVRCode><FloatIP>127.0.0.9</FloatIP></CGInfo></Content>", answer));
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.main.WaitFor(
        [](const e2e::Message& m) { return m.type == 0x0E29 && PeerDouble::Xml(m).find("cloud") != std::string::npos; },
        found))
        << gw.Sent();
    const auto local = [](const e2e::Message& m) {
        return m.type == 0x0E29 && PeerDouble::Xml(m).find("local") != std::string::npos;
    };
    const size_t localReports = gw.main.Count(local);
    ASSERT_TRUE(gw.Request(0x2005, "<Content/>", answer));
    EXPECT_EQ(0u, answer.rspCode);
    EXPECT_TRUE(e2e::WaitUntil([&] { return gw.main.Count(local) > localReports; }, kSeconds)) << gw.Sent();

    // Message tracing: the O&M double traces the device's log-in messages;
    // the delete request is reported while the trace is on, not after it ends.
    ASSERT_TRUE(gw.Request(0x0109, AddXml(kOnline, "127.0.0.2"), answer));
    const std::string create = std::string("<CreateTraceInfo><TraceType>1</TraceType><TraceID>77</TraceID><IPC_ID>") +
                               kOnline + "</IPC_ID><ObjID>OMU-OBJ</ObjID><TraceTime>5</TraceTime></CreateTraceInfo>";
    const std::string createTrans = gw.omu.Send(0x0A0D, create);
    ASSERT_TRUE(gw.main.WaitAnswer(0x0A0D, createTrans, answer)) << gw.Logs();
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.Request(0x0110, DevXml(kOnline), answer));
    ASSERT_TRUE(gw.main.WaitFor([](const e2e::Message& m) { return m.type == 0x0A0F; }, found)) << gw.Sent();
    EXPECT_NE(std::string::npos, PeerDouble::Xml(found).find("77")) << PeerDouble::Xml(found);
    const std::string closeTrans =
        gw.omu.Send(0x0A0E, "<CloseTraceInfo><TraceID>77</TraceID><ObjID>OMU-OBJ</ObjID></CloseTraceInfo>");
    ASSERT_TRUE(gw.main.WaitAnswer(0x0A0E, closeTrans, answer)) << gw.Logs();
    EXPECT_EQ(0u, answer.rspCode);
    const size_t reports = gw.main.Count([](const e2e::Message& m) { return m.type == 0x0A0F; });
    ASSERT_TRUE(gw.Request(0x0109, AddXml(kOnline, "127.0.0.2"), answer));
    ASSERT_TRUE(gw.Request(0x0110, DevXml(kOnline), answer));
    EXPECT_EQ(reports, gw.main.Count([](const e2e::Message& m) { return m.type == 0x0A0F; }));
}

TEST_F(GatewayDevicesProcess, ExternalSystemConnectsAndIsDeleted) {
    GatewayUnderTest gw("{\"devices\": {\"*\": {\"login\": [0]}}}");
    ASSERT_TRUE(gw.Start()) << gw.Logs();
    const std::string system =
        "<Content><ExternSysInfo><NVRCode>0001</NVRCode><SysCode>EXTSYS-0001</SysCode><SysName>alarm</SysName>"
        "<SysType>100</SysType><UniqueCode>U1</UniqueCode><SysIP>127.0.0.5</SysIP><SysPort>4001</SysPort>"
        "<RcvPort>7001</RcvPort><LoginUser>op</LoginUser><LoginPWD></LoginPWD></ExternSysInfo></Content>";
    e2e::Message answer;
    e2e::Message found;
    ASSERT_TRUE(gw.Request(0x0C3E, system, answer)) << gw.Logs();
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.Request(0x0C3E, system, answer));
    EXPECT_EQ(189108001u, answer.rspCode) << "the code is taken";
    // The adapter logs the system in at its first tick: "ON" to the control unit.
    const auto status = [](const std::string& value) {
        return [value](const e2e::Message& m) {
            return m.type == 0x0A13 && Field(m, "SysCode") == "EXTSYS-0001" && Field(m, "Status") == value;
        };
    };
    ASSERT_TRUE(gw.TickUntil(status("ON"), 3, found)) << gw.Sent();
    ASSERT_TRUE(
        gw.Request(0x0C40, "<Content><ExternSysInfo><SysCode>EXTSYS-0001</SysCode></ExternSysInfo></Content>", answer));
    EXPECT_EQ(0u, answer.rspCode);
    ASSERT_TRUE(gw.main.WaitFor(status("OFF"), found)) << gw.Sent();
}

TEST_F(GatewayDevicesProcess, LoginStormOfAThousandDevices) {
    const int kDevices = 1000;
    GatewayUnderTest gw("{\"devices\": {\"*\": {\"login\": [0], \"loginDelayMs\": 20}}}");
    ASSERT_TRUE(gw.Start()) << gw.Logs();
    std::set<std::string> codes;
    std::vector<std::string> transIds;
    for (int i = 0; i < kDevices; ++i) {
        char code[32];
        std::snprintf(code, sizeof(code), "3402000000132%07d", 100000 + i);
        codes.insert(code);
        transIds.push_back(gw.scu.Send(0x0109, AddXml(code, "127.0.0.2")));
    }
    e2e::Message answer;
    for (size_t i = 0; i < transIds.size(); ++i) {
        ASSERT_TRUE(gw.main.WaitAnswer(0x0109, transIds[i], answer, 60)) << i << gw.Logs().substr(0, 4000);
        ASSERT_EQ(0u, answer.rspCode) << i;
    }
    ASSERT_TRUE(gw.Tick(1));
    const bool allOnline = e2e::WaitUntil(
        [&] {
            std::set<std::string> online;
            for (const e2e::Message& m : gw.main.All()) {
                if (m.type == 0x012D && Field(m, "Status") == "1") online.insert(Field(m, "DevCode"));
            }
            return online == codes;
        },
        120, 100);
    EXPECT_TRUE(allOnline);
}

TEST_F(GatewayDevicesProcess, AlarmSuppressionSetByTheControlUnitHoldsBackRepeatedAdapterAlarms) {
    GatewayUnderTest gw("{\"devices\": {\"*\": {\"login\": [0]}}}");
    ASSERT_TRUE(gw.Start()) << gw.Logs();
    e2e::Message answer;
    ASSERT_TRUE(gw.Request(0x0109, AddXml(kOnline, "127.0.0.2"), answer)) << gw.Logs();
    e2e::Message found;
    ASSERT_TRUE(gw.TickUntil(StatusOf(kOnline, "1"), 4, found)) << gw.Sent();

    // The control unit pushes its settings: fan errors are held back for ten minutes per source.
    ASSERT_TRUE(gw.Request(0x0DA9,
                           "<Content><AlarmInfo><IsAlarmControl>1</IsAlarmControl><ControlTime>600</ControlTime>"
                           "<AlarmTypeList><AlarmType>ALARM_TYPE_FAN_ERROR</AlarmType></AlarmTypeList></AlarmInfo>"
                           "</Content>",
                           answer))
        << gw.Logs();
    EXPECT_EQ(0u, answer.rspCode);

    auto alarmOf = [](const char* type) {
        return [type](const e2e::Message& m) { return m.type == 0x0C00 && m.Body().find(type) != std::string::npos; };
    };
    auto raise = [&](const char* type) {
        gw.SetScript(std::string("{\"devices\": {\"*\": {\"login\": [0], \"alarmOnHeartbeat\": {\"type\": \"") + type +
                     "\", \"code\": \"" + kOnline + "\", \"action\": 1}}}}");
    };
    // The first fan error reaches the control unit.
    raise("ALARM_TYPE_FAN_ERROR");
    ASSERT_TRUE(gw.TickUntil(alarmOf("ALARM_TYPE_FAN_ERROR"), 30, found)) << gw.Sent();
    // A second one within the window is raised by the adapter but held back; a temperature alarm raised after it passes.
    raise("ALARM_TYPE_FAN_ERROR");
    gw.Tick(8);
    raise("ALARM_TYPE_TEMPERATURE_HIGH");
    ASSERT_TRUE(gw.TickUntil(alarmOf("ALARM_TYPE_TEMPERATURE_HIGH"), 30, found)) << gw.Sent();
    EXPECT_EQ(1u, gw.main.Count(alarmOf("ALARM_TYPE_FAN_ERROR"))) << gw.Sent();
}
