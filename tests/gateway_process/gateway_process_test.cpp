// A gateway process against zorv peers of the test (the gateway main
// service, a control unit, an O&M unit and a media unit): its links open,
// carry the gateway's queries, alarms and error reports (all through the
// main-service link) and close; self alarms wait while a link is down; the
// alarm status survives a restart.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <ace/Message_Block.h>

#include "KepAlarmStore.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"
#include "zorv_register_msg.h"
#include "zorv_xml_msg.h"

namespace {

namespace fs = std::filesystem;

const int kSeconds = 30;

using Child = kep::test::ChildProcess;

size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

struct Message {
    ZorvMsgHeader header;
    std::string bytes;

    std::string Text(size_t offset, size_t size) const {
        if (offset >= bytes.size()) return std::string();
        const std::string field = bytes.substr(offset, size);
        return field.substr(0, field.find('\0'));
    }
    std::string Xml() const {
        BP::CZorvXMLMsg message;
        if (message.decodeStream(bytes.data(), static_cast<int>(bytes.size())) != 0) return std::string();
        const std::string text(message.GetXML(), message.GetXMLLength());
        return text.substr(0, text.find('\0'));
    }
};

// A zorv server peer: answers the register request with its own link id and
// keep-alives, keeps every other message. Paused, it does not listen at all.
class Peer {
public:
    explicit Peer(std::string id, bool listening = true) : m_id(std::move(id)) {
        m_port = kep::test::freeTcpPort();
        if (listening) Resume();
        m_thread = std::thread([this] { Run(); });
    }
    ~Peer() {
        m_stop = true;
        m_thread.join();
        Pause();
    }
    int Port() const { return m_port; }
    const std::string& Id() const { return m_id; }

    // Stops listening and drops the link.
    void Pause() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_listen >= 0) ::close(m_listen);
        m_listen = -1;
        if (m_conn >= 0) ::close(m_conn);
        m_conn = -1;
        m_registered = false;
        m_buffer.clear();
    }
    bool Resume() {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_listen >= 0) return true;
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
        sockaddr_in addr;
        std::memset(&addr, 0, sizeof(addr));
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(m_port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 8) != 0) {
            ::close(fd);
            return false;
        }
        m_listen = fd;
        return true;
    }
    bool WaitRegistered(int seconds) {
        return WaitUntil([this] { return Registered(); }, seconds);
    }
    bool Registered() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_registered;
    }
    bool Send(BP::CZorvMsgBase& message) {
        ACE_Message_Block block(message.GetMsgLength());
        if (message.encode(&block) != 0) return false;
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_conn >= 0 &&
               ::send(m_conn, block.rd_ptr(), block.length(), MSG_NOSIGNAL) == static_cast<ssize_t>(block.length());
    }
    bool SendXml(uint16_t type, const std::string& xml,
                 const std::string& transId = "TEST0000000000000000000000000001") {
        BP::CZorvXMLMsg message(type, 9, transId.c_str(), 0, 0);
        message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
        return Send(message);
    }
    // The first kept message that matches, waiting for it.
    bool Find(const std::function<bool(const Message&)>& match, int seconds, Message* out = nullptr) {
        return WaitUntil(
            [&] {
                std::lock_guard<std::mutex> guard(m_mutex);
                for (const Message& m : m_messages) {
                    if (match(m)) {
                        if (out != nullptr) *out = m;
                        return true;
                    }
                }
                return false;
            },
            seconds);
    }
    std::vector<Message> Messages() {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_messages;
    }

private:
    static bool WaitUntil(const std::function<bool()>& done, int seconds) {
        return kep::test::Eventually(done, seconds, 5);
    }

    void Run() {
        while (!m_stop) {
            struct pollfd fds[2];
            int count = 0;
            {
                std::lock_guard<std::mutex> guard(m_mutex);
                if (m_listen >= 0) fds[count++] = {m_listen, POLLIN, 0};
                if (m_conn >= 0) fds[count++] = {m_conn, POLLIN, 0};
            }
            if (count == 0 || ::poll(fds, static_cast<nfds_t>(count), 20) <= 0) {
                if (count == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            std::lock_guard<std::mutex> guard(m_mutex);
            for (int i = 0; i < count; ++i) {
                if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
                if (fds[i].fd == m_listen) {
                    const int conn = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
                    if (conn < 0) continue;
                    if (m_conn >= 0) ::close(m_conn);
                    m_conn = conn;
                    m_registered = false;
                    m_buffer.clear();
                } else if (fds[i].fd == m_conn) {
                    ReadLocked();
                }
            }
        }
    }

    void ReadLocked() {
        char chunk[8192];
        const ssize_t n = ::recv(m_conn, chunk, sizeof(chunk), 0);
        if (n <= 0) {
            ::close(m_conn);
            m_conn = -1;
            m_registered = false;
            return;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
        while (m_buffer.size() >= ZORV_HEADER_LENGTH) {
            Message m;
            BP::CZorvMsgBase::HeaderFromNet(m_buffer.data(), m.header);
            if (m.header.uiPacketLength < ZORV_HEADER_LENGTH || m_buffer.size() < m.header.uiPacketLength) break;
            m.bytes = m_buffer.substr(0, m.header.uiPacketLength);
            m_buffer.erase(0, m.header.uiPacketLength);
            HandleLocked(m);
        }
    }

    void SendLocked(BP::CZorvMsgBase& message) {
        ACE_Message_Block block(message.GetMsgLength());
        if (message.encode(&block) == 0 && m_conn >= 0) {
            (void)::send(m_conn, block.rd_ptr(), block.length(), MSG_NOSIGNAL);
        }
    }

    void HandleLocked(const Message& m) {
        const std::string trans(m.header.szTransactionNo, strnlen(m.header.szTransactionNo, 64));
        if (m.header.usiMsgType == 0x0000) {
            BP::CZorvRegisterMsg answer(0x9000, m.header.uiSeqID, trans.c_str(), 0, 0);
            answer.GetHeader().szReserve[ZORV_RESERVE_LINK_VERSION_BYTE] = 1;
            answer.SetDeviceCode(m_id.c_str());
            SendLocked(answer);
            m_registered = true;
        } else if (m.header.usiMsgType == 0x0002) {
            BP::CZorvMsgBase answer(0x9002, 0, "", 0, 0);
            SendLocked(answer);
        } else {
            m_messages.push_back(m);
        }
    }

    std::string m_id;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    int m_listen = -1;
    int m_conn = -1;
    bool m_registered = false;
    std::string m_buffer;
    std::vector<Message> m_messages;
    std::thread m_thread;
};

// The gateway's home folder: bin, config, lib/services, log.
class GatewayHome {
public:
    GatewayHome(int mainPort, int scuPort, int omuPort)
        : m_home("gwproc", {"bin", "config/alarm", "lib/services", "log"}) {
        m_home.CopyIn(GW_TESTPROC_PROGRAM, "bin/gw_link_testproc");
        m_home.CopyIn(GW_TESTPROC_SERVICE, "lib/services/libgw_link_test_service.so");
        Write("service.xml", ServiceXml());
        Write("net.xml", NetXml(mainPort, scuPort, omuPort));
        Write("log.xml",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Log><LogBasePath>../log/</LogBasePath>"
              "<ModuleType>VUZ</ModuleType><NodeCode>0001</NodeCode><RunLog><LogLevel>INFO</LogLevel>"
              "<FileSize>10</FileSize><FileNumber>2</FileNumber></RunLog><DebugLog><DebugLogSwitch>False"
              "</DebugLogSwitch><FileSize>10</FileSize><FileNumber>2</FileNumber></DebugLog></Log>");
        Write("fluxControl.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><LoadLimitList/>");
        Write("kep_vuz.conf", "VUZ_MESSAGE_IP=127.0.0.1\n");
        Write("kep_vuz_nat.conf", "");
        Write("alarm/vuz_nvt_alarm_description.xml", "<?xml version=\"1.0\"?><AlarmDescription/>");
    }
    std::string Program() const { return m_home.Path("bin/gw_link_testproc"); }
    std::string Store() const { return m_home.Path("config/vuz_alarm_status.dat"); }

private:
    void Write(const std::string& name, const std::string& text) { m_home.SetConfig(name, text); }

    static std::string ServiceXml() {
        std::string commands;
        for (const char* id : {"DC11", "0DA9", "1008", "92D4", "6F31", "6F32", "6F33", "6F34", "6F35", "6F36"}) {
            commands += std::string("<Command id=\"") + id + "\">C</Command>";
        }
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ServiceConfig><Threads>"
               "<ThreadMonitorTimeout>60</ThreadMonitorTimeout><ServiceThread><ThreadNumber>1</ThreadNumber>"
               "<ThreadName>GatewayThread</ThreadName><ThreadStackSize>1048576</ThreadStackSize>"
               "<DbConnect>0</DbConnect><CmdQueueLength>3000</CmdQueueLength><IdleTime>5</IdleTime>"
               "<RunServiceList><RunService>Gateway</RunService></RunServiceList></ServiceThread></Threads>"
               "<Services><Service><ServiceName>Gateway</ServiceName><DllName>gw_link_test_service</DllName>"
               "<ResendIntervalOffset>5</ResendIntervalOffset><ResendTimes>3</ResendTimes><CommandList>" +
               commands + "</CommandList></Service></Services></ServiceConfig>";
    }

    static std::string Element(const std::string& name, int type, int port, bool withOwnServerId) {
        std::string text = "<NetElement><NetElementName>" + name + "</NetElementName><NetElementType>" +
                           std::to_string(type) +
                           "</NetElementType><ServiceType>Client</ServiceType>"
                           "<Protocol><ProtocolName>zorv</ProtocolName><TransProtocol>TCP</TransProtocol>"
                           "<ReconnectInterval>1</ReconnectInterval><HeartbeatInterval>30</HeartbeatInterval>"
                           "<HeartbeatTimeout>30</HeartbeatTimeout></Protocol>";
        // The gateway's configuration reader takes its own id from the first element.
        if (withOwnServerId) text += "<Server><NetElementID>VUZ#0001</NetElementID></Server>";
        if (port > 0) {
            text += "<ClientList><Client><PeerIP>127.0.0.1</PeerIP><PeerPort>" + std::to_string(port) +
                    "</PeerPort><LocalIP>0.0.0.0</LocalIP><LocalPort>0</LocalPort>"
                    "<NetElementID>VUZ#0001</NetElementID></Client></ClientList>";
        }
        return text + "</NetElement>";
    }

    static std::string NetXml(int mainPort, int scuPort, int omuPort) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Net><Threads><CommuThread>"
               "<ThreadName>CommuThread</ThreadName><DbConnect>0</DbConnect><CmdQueueLength>3000</CmdQueueLength>"
               "<IdleTime>5</IdleTime><RunNetElementList><NetElementName>MainClient</NetElementName>"
               "<NetElementName>ScuClient</NetElementName><NetElementName>OmuClient</NetElementName>"
               "<NetElementName>MuClient</NetElementName></RunNetElementList></CommuThread></Threads>"
               "<NetElements>" +
               Element("MainClient", 40105, mainPort, true) + Element("ScuClient", 10105, scuPort, false) +
               Element("OmuClient", 60105, omuPort, false) + Element("MuClient", 30105, 0, false) +
               "</NetElements><Protocols><Protocol><ProtocolName>zorv</ProtocolName><DllName>zorv</DllName>"
               "</Protocol></Protocols></Net>";
    }

    kep::test::UnitHomeDir m_home;
};

bool IsAlarmOfType(const Message& m, uint16_t msgType, size_t typeOffset, const std::string& alarmType) {
    return m.header.usiMsgType == msgType && m.Text(typeOffset, 64) == alarmType;
}
// The alarm portal record (3190) and the O&M alarm (4104) of a gateway alarm type.
bool PortalAlarm(const Message& m, const std::string& type) { return IsAlarmOfType(m, 0x0C76, 116 + 1064, type); }
bool OmuAlarm(const Message& m, const std::string& type) { return IsAlarmOfType(m, 0x1008, 636, type); }

std::string RaiseXml(const std::string& type, const std::string& location) {
    return "<Content><Type>" + type + "</Type><InType>12</InType><Location>" + location +
           "</Location><Desc></Desc></Content>";
}

class GatewayProcessTest : public ::testing::Test {
protected:
    kep::test::ScopedSystemRoot m_root;
};

TEST_F(GatewayProcessTest, LinksOpenCarryTheGatewaysMessagesAndClose) {
    Peer main("VUZ#0000");
    Peer scu("SCU#0001", false);
    Peer omu("OMU#0001", false);
    Peer mu("MU#0001");
    GatewayHome home(main.Port(), scu.Port(), omu.Port());
    Child gateway(home.Program(), {});
    ASSERT_TRUE(gateway.WaitForOutput("Service Runing....", kSeconds)) << gateway.Output();
    ASSERT_TRUE(main.WaitRegistered(kSeconds)) << gateway.Output();

    // Main-service link: plug-ins registered, the alarm session ordered to work.
    EXPECT_TRUE(gateway.WaitForOutput("gwtest alarm type report notify", kSeconds)) << gateway.Output();
    Message control;
    ASSERT_TRUE(main.Find([](const Message& m) { return m.header.usiMsgType == 0x0DA9; }, kSeconds, &control));
    EXPECT_EQ(116u, control.bytes.size());
    const std::string started = gateway.Output();
    EXPECT_LT(started.find("gwtest register plugins"), started.find("gwtest send used ports"));

    // A self alarm before the O&M link is known waits for it.
    ASSERT_TRUE(main.SendXml(0x6F31, RaiseXml("ALARM_VUZ_CONFIG_READ_FAIL", "Location=/held")));
    ASSERT_TRUE(gateway.WaitForOutput("gwtest self alarm raised, held ", kSeconds)) << gateway.Output();
    EXPECT_EQ(std::string::npos, gateway.Output().find("gwtest self alarm raised, held 0")) << gateway.Output();
    ASSERT_TRUE(omu.Resume());
    ASSERT_TRUE(omu.WaitRegistered(kSeconds));
    Message portal;
    ASSERT_TRUE(
        main.Find([](const Message& m) { return PortalAlarm(m, "ALARM_VUZ_CONFIG_READ_FAIL"); }, kSeconds, &portal));
    EXPECT_EQ(116u + 4544u, portal.bytes.size());
    EXPECT_EQ("Location=/held", portal.Text(116 + 1132, 256));
    EXPECT_EQ("0001", portal.Text(116 + 40, 256));  // node code of log.xml
    Message omuAlarm;
    ASSERT_TRUE(
        main.Find([](const Message& m) { return OmuAlarm(m, "ALARM_VUZ_CONFIG_READ_FAIL"); }, kSeconds, &omuAlarm));
    EXPECT_EQ("VUZ#0001", omuAlarm.Text(316, 64));
    EXPECT_EQ("Location=/held", omuAlarm.Text(724, 256));
    EXPECT_TRUE(gateway.WaitForOutput("gwtest omu alarm from OMU#0001", kSeconds));

    // Control unit link: asked for its media port; the answer opens the media link.
    ASSERT_TRUE(scu.Resume());
    ASSERT_TRUE(scu.WaitRegistered(kSeconds));
    EXPECT_TRUE(gateway.WaitForOutput("gwtest link event 4 SCU#0001", kSeconds)) << gateway.Output();
    Message query;
    ASSERT_TRUE(main.Find([](const Message& m) { return m.header.usiMsgType == 0x02D4; }, kSeconds, &query));
    EXPECT_NE(std::string::npos, query.Xml().find("<Content>query</Content>")) << query.Xml();
    const std::string queryTrans(query.header.szTransactionNo, strnlen(query.header.szTransactionNo, 64));
    BP::CZorvXMLMsg answer(0x92D4, query.header.uiSeqID, queryTrans.c_str(), 0, 0);
    const std::string port = "<Content><MuInnerPort>" + std::to_string(mu.Port()) + "</MuInnerPort></Content>";
    answer.SetXML(port.c_str(), static_cast<uint32_t>(port.size() + 1));
    ASSERT_TRUE(scu.Send(answer));
    ASSERT_TRUE(mu.WaitRegistered(kSeconds)) << gateway.Output();
    EXPECT_TRUE(gateway.WaitForOutput("gwtest link opened MU#0001", kSeconds)) << gateway.Output();

    // A device alarm for the control unit, an error fetched by the session, a queued error report.
    ASSERT_TRUE(scu.SendXml(0x6F36,
                            "<Content><Type>ALARM_IPC_SD_CARD_FAULT_ON</Type><AlarmInCode>"
                            "34020000001310000003</AlarmInCode><Nvr>NVR1</Nvr><Desc>disk</Desc>"
                            "<Ext>e=1</Ext></Content>"));
    Message device;
    ASSERT_TRUE(main.Find([](const Message& m) { return m.header.usiMsgType == 0x0C00; }, kSeconds, &device));
    EXPECT_EQ(407u, device.bytes.size());
    EXPECT_EQ("34020000001310000003", device.Text(116, 64));
    EXPECT_EQ("NVR1", device.Text(356, 32));
    EXPECT_EQ(std::string("\0\0\0\1", 4), device.bytes.substr(316, 4));

    ASSERT_TRUE(scu.SendXml(0x6F34, "<Content><Dev>D1</Dev><Channel>C1</Channel><Code>189100001</Code></Content>",
                            "SCU00000000000000000000000000777"));
    Message failed;
    ASSERT_TRUE(main.Find([](const Message& m) { return m.header.usiMsgType == 0xFF34; }, kSeconds, &failed));
    EXPECT_EQ(189100001u, failed.header.uiRspCode);
    EXPECT_EQ("SCU00000000000000000000000000777", failed.Text(12, 64));
    const std::string errorXml = failed.Xml();
    EXPECT_NE(std::string::npos, errorXml.find("<DevCode>D1</DevCode><ChannelCode>C1</ChannelCode>")) << errorXml;
    EXPECT_NE(std::string::npos, errorXml.find("<ErrorDetail>TestSDK Reboot failed because device D1 refused."))
        << errorXml;

    ASSERT_TRUE(scu.SendXml(0x6F35, "<Content><Link>SCU#0001</Link><Dev>D2</Dev><Code>189100002</Code></Content>"));
    Message report;
    ASSERT_TRUE(main.Find([](const Message& m) { return m.header.usiMsgType == 0x01B1; }, kSeconds, &report));
    EXPECT_NE(std::string::npos, report.Xml().find("<ErrorCode>189100002</ErrorCode>")) << report.Xml();

    // Main-service link down: a self alarm is cached and reported when the link is back.
    main.Pause();
    ASSERT_TRUE(gateway.WaitForOutput("gwtest cluster task shift-in", kSeconds)) << gateway.Output();
    ASSERT_TRUE(scu.SendXml(0x6F31, RaiseXml("ALARM_VUZ_SYS_PORT_CONFLICT", "Location=/cached")));
    ASSERT_TRUE(gateway.WaitForOutput("gwtest self alarm raised, held 0, cached 1", kSeconds)) << gateway.Output();
    ASSERT_TRUE(main.Resume());
    ASSERT_TRUE(main.WaitRegistered(kSeconds));
    ASSERT_TRUE(
        main.Find([](const Message& m) { return PortalAlarm(m, "ALARM_VUZ_SYS_PORT_CONFLICT"); }, kSeconds, &portal));
    EXPECT_EQ("Location=/cached", portal.Text(116 + 1132, 256));
    EXPECT_TRUE(main.Find([](const Message& m) { return OmuAlarm(m, "ALARM_VUZ_SYS_PORT_CONFLICT"); }, kSeconds));

    // Links close: the media unit's and the control unit's are reported.
    mu.Pause();
    EXPECT_TRUE(gateway.WaitForOutput("gwtest link event 2 MU#0001", kSeconds)) << gateway.Output();
    scu.Pause();
    EXPECT_TRUE(gateway.WaitForOutput("gwtest link event 1 SCU#0001", kSeconds)) << gateway.Output();

    ASSERT_EQ(0, ::kill(gateway.Pid(), SIGTERM));
    EXPECT_EQ(0, gateway.Wait(kSeconds)) << gateway.Output();
    // Its 37 reactors (shared, snapshot, device pool) stopped cleanly.
    EXPECT_NE(std::string::npos, gateway.Output().find("gwtest device reactors 0")) << gateway.Output();
    EXPECT_EQ(37u, Count(gateway.Output(), "Reactor loop thread exit.")) << gateway.Output();
    EXPECT_EQ(std::string::npos, gateway.Output().find("join reactor thread failed")) << gateway.Output();
    EXPECT_EQ(std::string::npos, gateway.Output().find("Failed to notify reactor")) << gateway.Output();
}

std::vector<std::pair<std::string, std::string>> StoredItems(const std::string& path) {
    std::vector<std::pair<std::string, std::string>> out;
    if (KEP_AlarmInit(path.c_str()) != 0) return out;
    int count = 0;
    KEP_GetAllAlarmItem(nullptr, &count);
    std::vector<VESK::Alarm_Item> items(static_cast<size_t>(count) + 1);
    KEP_GetAllAlarmItem(items.data(), &count);
    for (int i = 0; i < count; ++i) out.emplace_back(items[i].AlarmType, items[i].AlarmInfo);
    KEP_AlarmUninit();
    return out;
}

TEST_F(GatewayProcessTest, RaisedAlarmsSurviveARestartAndStoredFlowControlIsCleared) {
    Peer main("VUZ#0000");
    Peer scu("SCU#0001");
    Peer omu("OMU#0001");
    GatewayHome home(main.Port(), scu.Port(), omu.Port());
    const std::string flow = "Protocal=GB,Msg Queue=alarm,FlowControlCode=[queue full]";
    {
        Child gateway(home.Program(), {});
        ASSERT_TRUE(gateway.WaitForOutput("gwtest alarm status loaded 1", kSeconds)) << gateway.Output();
        ASSERT_TRUE(main.WaitRegistered(kSeconds));
        ASSERT_TRUE(omu.WaitRegistered(kSeconds));
        ASSERT_TRUE(main.SendXml(0x6F32,
                                 "<Content><Protocol>GB</Protocol><Queue>alarm</Queue>"
                                 "<Reason>queue full</Reason><Resume>0</Resume></Content>"));
        ASSERT_TRUE(main.SendXml(0x6F33,
                                 "<Content><Location>Location=/cfg/plugins.xml</Location><Desc></Desc>"
                                 "</Content>"));
        EXPECT_TRUE(
            main.Find([](const Message& m) { return PortalAlarm(m, "ALARM_VUZ_FLOW_CONTROL_ERROR_ON"); }, kSeconds));
        EXPECT_TRUE(main.Find([](const Message& m) { return PortalAlarm(m, "ALARM_VUZ_CONFIG_READ_FAIL"); }, kSeconds));
        ASSERT_EQ(0, ::kill(gateway.Pid(), SIGTERM));
        ASSERT_EQ(0, gateway.Wait(kSeconds)) << gateway.Output();
    }
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"308521806", flow},
                                                                {"308521805", "Location=/cfg/plugins.xml"}}),
              StoredItems(home.Store()));

    {
        Child gateway(home.Program(), {});
        ASSERT_TRUE(gateway.WaitForOutput("gwtest alarm status loaded 0", kSeconds)) << gateway.Output();
        Message cleared;
        ASSERT_TRUE(main.Find([](const Message& m) { return PortalAlarm(m, "ALARM_VUZ_FLOW_CONTROL_ERROR_OFF"); },
                              kSeconds, &cleared))
            << gateway.Output();
        EXPECT_EQ(flow, cleared.Text(116 + 1132, 256));
        EXPECT_EQ(flow, cleared.Text(116 + 1388, 1024));
        ASSERT_EQ(0, ::kill(gateway.Pid(), SIGTERM));
        ASSERT_EQ(0, gateway.Wait(kSeconds)) << gateway.Output();
    }
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"308521805", "Location=/cfg/plugins.xml"}}),
              StoredItems(home.Store()));
}

}  // namespace
