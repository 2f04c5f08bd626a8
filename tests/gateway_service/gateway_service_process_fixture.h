// The gateway process test's fixture: the gateway's unit home (kep_vuz, the
// service plug-in, optionally the scriptable test adapter plug-in and its
// plug-in list), the zorv doubles of the control unit, the O&M unit and the
// gateway main service, and the movable process clock of the gateway.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"

namespace gwproc {

const int kSeconds = 30;

// Sends a control-unit request on `scu` and waits for its answer, which the
// gateway sends through the gateway main service's link (`main`).
inline bool RequestViaMain(e2e::ZorvPeer& scu, e2e::ZorvPeer& main, uint16_t type, const std::string& body,
                           e2e::Message& answer, int seconds = kSeconds) {
    const std::string transId = e2e::NewTransId();
    if (!scu.Send(type, transId, body)) return false;
    return e2e::WaitUntil(
        [&] { return main.Receive(answer, 1) && answer.type == type + 0x9000 && answer.transId == transId; }, seconds,
        10);
}

inline std::string ServerElement(const std::string& name, int type, int port) {
    return "<NetElement><NetElementName>" + name + "</NetElementName><NetElementType>" + std::to_string(type) +
           "</NetElementType><ServiceType>Server</ServiceType><Protocol><ProtocolName>zorv</ProtocolName>"
           "<TransProtocol>TCP</TransProtocol><HeartbeatInterval>30</HeartbeatInterval>"
           "<HeartbeatTimeout>90</HeartbeatTimeout></Protocol><Server><ListenPort>" +
           std::to_string(port) +
           "</ListenPort><LocalIP>127.0.0.1</LocalIP><NetElementID>VUZ#0001</NetElementID></Server></NetElement>";
}

// The gateway main service's element (the first element names the gateway):
// the gateway's own requests and its answers to the O&M unit leave over it.
// Here the main-service double connects to it.
inline std::string MainElement(int port) {
    return "<NetElement><NetElementName>MainServer</NetElementName><NetElementType>40105</NetElementType>"
           "<ServiceType>Server</ServiceType><Protocol><ProtocolName>zorv</ProtocolName>"
           "<TransProtocol>TCP</TransProtocol><HeartbeatInterval>30</HeartbeatInterval>"
           "<HeartbeatTimeout>90</HeartbeatTimeout></Protocol><Server><ListenPort>" +
           std::to_string(port) +
           "</ListenPort><LocalIP>127.0.0.1</LocalIP><NetElementID>VUZ#0001</NetElementID></Server>"
           "<ClientList><Client><NetElementID>VUZ#0001</NetElementID></Client></ClientList></NetElement>";
}

// The gateway's home: bin/kep_vuz, lib/services/libgw_service.so, config, log.
class GatewayServiceHome {
public:
    // With `adapterPlugins`, the test adapter plug-in is in lib/adapters and
    // the plug-in list maps those protocol numbers to it.
    GatewayServiceHome(int mainPort, int scuPort, int omuPort, const std::vector<int>& adapterPlugins = {})
        : m_home("gwsvc", {"bin", "config/alarm", "lib/services", "lib/adapters", "log"}) {
        m_home.CopyIn(GW_VUZ_PROGRAM, "bin/kep_vuz");
        m_home.CopyIn(GW_SERVICE_LIBRARY, "lib/services/libgw_service.so");
        if (!adapterPlugins.empty()) {
            m_home.CopyIn(TEST_ADAPTER_LIBRARY, "lib/adapters/libkep_test_adapter.so");
            std::string list = "<?xml version=\"1.0\"?><PlugInList>";
            for (int protocol : adapterPlugins) {
                list += "<PlugIn><ProtocolType>" + std::to_string(protocol) +
                        "</ProtocolType><DllName>kep_test_adapter</DllName><IsLoadOnStart>0</IsLoadOnStart>"
                        "<DevicePort>80</DevicePort><RegisterType>Server</RegisterType></PlugIn>";
            }
            m_home.SetConfig("vuz_plugin_config.xml", list + "</PlugInList>");
            kep::test::writeFile(m_home.Path("module_info.xml"),
                                 "<?xml version=\"1.0\"?><ModuleInfo><ModuleDesc><ModuleID>gw-test-plugin</ModuleID>"
                                 "</ModuleDesc></ModuleInfo>");
        }
        std::string commands;
        for (const char* id :
             {"0109", "0110", "012E", "013B", "02D6", "0A10", "0A11", "0A12", "0A14", "0A35", "1033",
              "FFFA", "FFFB", "FFFC", "9C00", "0151", "0163", "0164", "0166", "019A", "0A0D", "0A0E",
              "9A0F", "0C3E", "0C3F", "0C40", "0C46", "0C47", "0C48", "0C54", "0C55", "0C59", "2003",
              "2005", "912C", "912D", "9170", "9E30", "9F52", "FFFF", "0DA9", "9DA9", "9C90", "DC11"}) {
            commands += std::string("<Command id=\"") + id + "\">C</Command>";
        }
        m_home.SetConfig("service.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ServiceConfig><Threads>"
                         "<ThreadMonitorTimeout>60</ThreadMonitorTimeout><ServiceThread><ThreadNumber>1</ThreadNumber>"
                         "<ThreadName>VuzThread</ThreadName><ThreadStackSize>1048576</ThreadStackSize>"
                         "<DbConnect>0</DbConnect><CmdQueueLength>3000</CmdQueueLength><IdleTime>5</IdleTime>"
                         "<RunServiceList><RunService>Vuz</RunService></RunServiceList></ServiceThread></Threads>"
                         "<Services><Service><ServiceName>Vuz</ServiceName><DllName>gw_service</DllName>"
                         "<ResendIntervalOffset>5</ResendIntervalOffset><ResendTimes>3</ResendTimes><CommandList>" +
                             commands + "</CommandList></Service></Services></ServiceConfig>");
        m_home.SetConfig("net.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Net><Threads><CommuThread>"
                         "<ThreadName>CommuThread</ThreadName><DbConnect>0</DbConnect>"
                         "<CmdQueueLength>3000</CmdQueueLength><IdleTime>5</IdleTime><RunNetElementList>"
                         "<NetElementName>MainServer</NetElementName><NetElementName>SCU</NetElementName>"
                         "<NetElementName>OmuServer</NetElementName>"
                         "</RunNetElementList></CommuThread></Threads><NetElements>" +
                             MainElement(mainPort) + ServerElement("SCU", 10105, scuPort) +
                             ServerElement("OmuServer", 60105, omuPort) +
                             "</NetElements><Protocols><Protocol><ProtocolName>zorv</ProtocolName>"
                             "<DllName>zorv</DllName></Protocol></Protocols></Net>");
        m_home.SetConfig("log.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Log><LogBasePath>../log/</LogBasePath>"
                         "<ModuleType>VUZ</ModuleType><NodeCode>0001</NodeCode><RunLog><LogLevel>INFO</LogLevel>"
                         "<FileSize>10</FileSize><FileNumber>2</FileNumber></RunLog><DebugLog><DebugLogSwitch>False"
                         "</DebugLogSwitch><FileSize>10</FileSize><FileNumber>2</FileNumber></DebugLog></Log>");
        m_home.SetConfig("fluxControl.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LoadLimitList/>");
        m_home.SetConfig("kep_vuz.conf",
                         "[MEDIA]\nVUZ_MEDIA_IP=127.0.0.1\n[MESSAGE]\nVUZ_MESSAGE_IP=127.0.0.1\n"
                         "[SERVICE_CAPACITY]\nMAX_CAPS=128\nMAX_EXT_DEVICE_NUM=2000\n");
        m_home.SetConfig("kep_vuz_nat.conf", "");
        m_home.SetConfig("Vendor.xml", "<?xml version=\"1.0\"?><Vendor><Name>test</Name></Vendor>");
        m_home.SetConfig("alarm/vuz_nvt_alarm_description.xml",
                         "<?xml version=\"1.0\"?><AlarmInfoList><AlarmInfo><AlarmType>ALARM_DISK_FULL</AlarmType>"
                         "<AlarmDetailEn>disk full</AlarmDetailEn><AlarmMode>Business</AlarmMode></AlarmInfo>"
                         "</AlarmInfoList>");
    }
    std::string Program() const { return m_home.Path("bin/kep_vuz"); }
    std::string Path(const std::string& rel) const { return m_home.Path(rel); }
    std::string Config(const std::string& name) const { return m_home.Config(name); }
    std::string Logs() const {
        std::string all;
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_home.Path("log"), error)) {
            if (entry.is_regular_file()) all += kep::test::readFile(entry.path().string());
        }
        return all;
    }
    const kep::test::UnitHomeDir& Home() const { return m_home; }

private:
    kep::test::UnitHomeDir m_home;
};

inline std::string SyncXml(const std::string& devices) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><NVRCode>34020000001110000001</NVRCode>"
           "<NVRIP>10.1.1.1</NVRIP><DeviceList>" +
           devices + "</DeviceList></Content>";
}

// A zorv peer served by a thread: it answers the gateway's keep-alives and,
// when told, its requests, and keeps every other message for the test.
class PeerDouble {
public:
    // Answer of a request: response code and XML (empty: no body).
    typedef std::function<bool(const e2e::Message& request, uint32_t& code, std::string& xml)> Answerer;

    ~PeerDouble() { Close(); }
    bool Connect(int port, const std::string& linkId) {
        if (!m_peer.Connect(port) || m_peer.LogOn(linkId, "").code != 0) return false;
        m_running = true;
        m_thread = std::thread([this] { Loop(); });
        return true;
    }
    void Close() {
        m_running = false;
        if (m_thread.joinable()) m_thread.join();
        m_peer.Close();
    }
    void SetAnswerer(Answerer answerer) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_answerer = answerer;
    }
    // Sends a request with a new transaction number, which it returns ("" on failure).
    std::string Send(uint16_t type, const std::string& xml) {
        const std::string transId = e2e::NewTransId();
        std::lock_guard<std::mutex> lock(m_sendMutex);
        return m_peer.Send(type, transId, xml.empty() ? std::string() : e2e::XmlItem(xml)) ? transId : std::string();
    }
    // Sends a whole message as it stands (header and body).
    bool SendRaw(const std::string& bytes) {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        return m_peer.SendRaw(bytes);
    }
    // Answers a request: its header with the answer type, code and length, then the XML.
    bool Answer(const e2e::Message& request, uint32_t code, const std::string& xml) {
        std::string bytes = request.raw.substr(0, 116);
        const std::string body = xml.empty() ? std::string() : e2e::XmlItem(xml);
        Put16(bytes, 2, static_cast<uint16_t>(request.type + 0x9000));
        Put32(bytes, 76, code);
        Put32(bytes, 112, static_cast<uint32_t>(116 + body.size()));
        std::lock_guard<std::mutex> lock(m_sendMutex);
        return m_peer.SendRaw(bytes + body);
    }
    // Messages received so far (kept).
    std::vector<e2e::Message> All() {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        return m_received;
    }
    // Waits until a received message satisfies the condition; it is given in `found`.
    bool WaitFor(const std::function<bool(const e2e::Message&)>& condition, e2e::Message& found,
                 int seconds = kSeconds) {
        return e2e::WaitUntil(
            [&] {
                std::lock_guard<std::recursive_mutex> lock(m_mutex);
                for (const e2e::Message& message : m_received) {
                    if (condition(message)) {
                        found = message;
                        return true;
                    }
                }
                return false;
            },
            seconds, 10);
    }
    // The answer of a request sent with `transId`.
    bool WaitAnswer(uint16_t type, const std::string& transId, e2e::Message& found, int seconds = kSeconds) {
        return WaitFor([&](const e2e::Message& m) { return m.type == type + 0x9000 && m.transId == transId; }, found,
                       seconds);
    }
    size_t Count(const std::function<bool(const e2e::Message&)>& condition) {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        size_t count = 0;
        for (const e2e::Message& message : m_received) count += condition(message) ? 1 : 0;
        return count;
    }

    static std::string Xml(const e2e::Message& message) {
        const std::string body = message.Body();
        return body.size() > 6 ? body.substr(6) : std::string();
    }

private:
    static void Put16(std::string& s, size_t at, uint16_t v) {
        s[at] = static_cast<char>(v >> 8);
        s[at + 1] = static_cast<char>(v & 0xFF);
    }
    static void Put32(std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) s[at + i] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
    }
    void Loop() {
        auto lastKeepAlive = std::chrono::steady_clock::now();
        while (m_running) {
            // Keep-alives of a client, so that moving the gateway's clock does not time the link out.
            if (std::chrono::steady_clock::now() - lastKeepAlive > std::chrono::milliseconds(200)) {
                lastKeepAlive = std::chrono::steady_clock::now();
                std::lock_guard<std::mutex> lock(m_sendMutex);
                m_peer.Send(0x0002, e2e::NewTransId());
            }
            e2e::Message message;
            if (!m_peer.Receive(message, 1)) continue;
            if (message.type == 0x0002) {
                Answer(message, 0, std::string());
                continue;
            }
            if (message.type == 0x9002) continue;
            Answerer answerer;
            {
                std::lock_guard<std::recursive_mutex> lock(m_mutex);
                m_received.push_back(message);
                answerer = m_answerer;
            }
            uint32_t code = 0;
            std::string xml;
            if (message.type < 0x9000 && answerer && answerer(message, code, xml)) Answer(message, code, xml);
        }
    }

    e2e::ZorvPeer m_peer;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    std::recursive_mutex m_mutex;
    std::mutex m_sendMutex;
    std::vector<e2e::Message> m_received;
    Answerer m_answerer;
};

// The gateway's process clock, moved by the test through a file the
// gateway's test clock driver reads (KEP_VUZ_TEST_CLOCK_FILE).
class MovableClock {
public:
    explicit MovableClock(const std::string& file) : m_file(file) {
        ::setenv("KEP_VUZ_TEST_CLOCK_FILE", file.c_str(), 1);
    }
    // Moves the clock by `seconds` and waits until the gateway has applied it.
    bool Advance(long long seconds) {
        m_total += seconds;
        const std::string temp = m_file + ".tmp";
        {
            std::ofstream out(temp, std::ios::trunc);
            out << m_total << "\n";
        }
        std::rename(temp.c_str(), m_file.c_str());
        return e2e::WaitUntil(
            [&] {
                std::ifstream in(m_file + ".applied");
                long long applied = -1;
                return (in >> applied) && applied >= m_total;
            },
            kSeconds, 5);
    }
    long long Now() const { return m_total; }

private:
    std::string m_file;
    long long m_total = 0;
};

}  // namespace gwproc
