// Reading and checking of net.xml, and the network start-up built from it.
#include "LoadNetServcieByConfig.h"

#include "BPDllLoad.h"
#include "BPToolHelp.h"
#include "BPValueCheck.h"
#include "Cmd.h"
#include "CommuService.h"
#include "ILink.h"
#include "ILinkCreater.h"
#include "INetElement.h"
#include "BPDirectory.h"
#include "KepBaseUtil.h"
#include "MainCtrl.h"
#include "NetCfgLog.h"
#include "NetElementMgr.h"
#include "NetTCPClient.h"
#include "NetTCPServer.h"
#include "NetUDPElement.h"
#include "StartupReport.h"
#include "Thread.h"
#include "ThreadMgr.h"

#include <netinet/in.h>
#include <strings.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace BP {

namespace {

// Item paths as the alarm hooks name them.
const char* const kNet = "Net";
const char* const kThreads = "Net/Threads";
const char* const kThreadTimeout = "Net/Threads/ThreadMonitorTimeout";
const char* const kCommuThread = "Net/Threads/CommuThread";
const char* const kDbConnect = "Net/Threads/CommuThread/DbConnect";
const char* const kCmdQueueLength = "Net/Threads/CommuThread/CmdQueueLength";
const char* const kIdleTime = "Net/Threads/CommuThread/IdleTime";
const char* const kRunList = "Net/Threads/CommuThread/RunNetElementList";
const char* const kRunName = "Net/Threads/CommuThread/RunNetElementList/NetElementName";
const char* const kNetElements = "Net/NetElements";
const char* const kNetElement = "Net/NetElements/NetElement";
const char* const kElementName = "Net/NetElements/NetElement/NetElementName";
const char* const kElementType = "Net/NetElements/NetElement/NetElementType";
const char* const kServiceType = "Net/NetElements/NetElement/ServiceType";
const char* const kProtocol = "Net/NetElements/NetElement/Protocol";
const char* const kProtocolName = "Net/NetElements/NetElement/Protocol/ProtocolName";
const char* const kSecuritySocket = "Net/NetElements/NetElement/Protocol/SecuritySocket";
const char* const kPriPemFileKey = "Net/NetElements/NetElement/Protocol/PriPemFileKey";
const char* const kTransProtocol = "Net/NetElements/NetElement/Protocol/TransProtocol";
const char* const kConnectionType = "Net/NetElements/NetElement/Protocol/ConnectionType";
const char* const kHeartbeatInterval = "Net/NetElements/NetElement/Protocol/HeartbeatInterval";
const char* const kHeartbeatTimeout = "Net/NetElements/NetElement/Protocol/HeartbeatTimeout";
const char* const kBufferSize = "Net/NetElements/NetElement/Protocol/BufferSize";
const char* const kClient = "Net/NetElements/NetElement/ClientList/Client";
const char* const kClientPeerIP = "Net/NetElements/NetElement/ClientList/Client/PeerIP";
const char* const kClientPeerPort = "Net/NetElements/NetElement/ClientList/Client/PeerPort";
const char* const kClientLocalIP = "Net/NetElements/NetElement/ClientList/Client/LocalIP";
const char* const kClientLocalPort = "Net/NetElements/NetElement/ClientList/Client/LocalPort";
const char* const kClientElementID = "Net/NetElements/NetElement/ClientList/Client/NetElementID";
const char* const kServer = "Net/NetElements/NetElement/Server";
const char* const kServerListenPort = "Net/NetElements/NetElement/Server/ListenPort";
const char* const kServerLocalIP = "Net/NetElements/NetElement/Server/LocalIP";
const char* const kServerElementID = "Net/NetElements/NetElement/Server/NetElementID";
const char* const kServerClientIP = "Net/NetElements/NetElement/Server/ClientIPList/ClientIP";
const char* const kProtocols = "Net/Protocols";
const char* const kProtocolEntry = "Net/Protocols/Protocol";
const char* const kDllProtocolName = "Net/Protocols/Protocol/ProtocolName";
const char* const kDllName = "Net/Protocols/Protocol/DllName";

const char* const kNA = "NA";

bool EqualsNoCase(const std::string& text, const char* expected) { return strcasecmp(text.c_str(), expected) == 0; }

// An unsigned integer text (no sign, no leading zero but "0"); values beyond
// 32 bits are held at the largest one.
bool ReadUnsigned(const std::string& text, uint32_t& value) {
    if (!IsUnsignedInteger(text.c_str())) {
        return false;
    }
    errno = 0;
    unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    value = (errno == ERANGE || number > UINT32_MAX) ? UINT32_MAX : static_cast<uint32_t>(number);
    return true;
}

// Leading decimal digits with an optional sign, as atoi reads them; held
// within the range of int.
int AtoiLike(const std::string& text) {
    errno = 0;
    long number = std::strtol(text.c_str(), nullptr, 10);
    if (number > INT_MAX) {
        return INT_MAX;
    }
    if (number < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(number);
}

typedef ILinkCreater* (*CreateLinkCreaterFunc)();

// Objects made here are counted once; their deleters take the count off.
void DeleteCreater(ILinkCreater*& creater) {
    if (creater != nullptr) {
        delete creater;
        creater = nullptr;
        CountFrameworkObject(-1);
    }
}

void DeleteElement(INetElement*& element) {
    if (element != nullptr) {
        delete element;
        element = nullptr;
        CountFrameworkObject(-1);
    }
}

void DeleteManager(CNetElementMgr*& manager) {
    if (manager != nullptr) {
        delete manager;
        manager = nullptr;
        CountFrameworkObject(-1);
    }
}

void DeleteLink(ILink*& link) {
    if (link != nullptr) {
        delete link;
        link = nullptr;
        CountFrameworkObject(-1);
    }
}

// The thread counts itself; deleting it deletes its services, the
// communication service its manager and the manager its elements.
void DeleteThread(CThread*& thread) {
    delete thread;
    thread = nullptr;
}

// An IPv4 socket address from a dotted quad; an empty text gives any address.
bool MakeIPv4Addr(ACE_INET_Addr& addr, const std::string& ip, uint32_t port) {
    const u_short portNumber = static_cast<u_short>(port);
    if (ip.empty()) {
        return addr.set(portNumber, static_cast<ACE_UINT32>(INADDR_ANY)) == 0;
    }
    if (!CheckHostName(ip.c_str())) {
        return false;
    }
    return addr.set(portNumber, ip.c_str(), 1, AF_INET) == 0;
}

}  // namespace

CLoadNetServcieByConfig::CLoadNetServcieByConfig() : m_bStarted(false), m_oXml(nullptr), m_uiThreadTimeout(650) {}

CLoadNetServcieByConfig::~CLoadNetServcieByConfig() {}

bool CLoadNetServcieByConfig::FindValue(const char* name, std::string& value) {
    if (!m_oXml.FindElem(name)) {
        return false;
    }
    value = m_oXml.GetElemValue();
    return true;
}

void CLoadNetServcieByConfig::ReportInvalidValue(const char* item, const std::string& value, const char* defaultValue) {
    NETCFG_LOG_WARN("config value is invalid", "$item=%s, $value=%s, $default=%s", item, value.c_str(), defaultValue);
}

bool CLoadNetServcieByConfig::LoadConfig(const std::string& path) {
    NETCFG_LOG_INFO("Begin load netservice config", "%s", "");
    SetConfigFile(path);
    ClearLastFault();
    SetFaultContext("");
    // The reading stops at its first fatal fault, the last one noted.
    auto reportFault = [&]() {
        CStartupReport::Fail("%s: %s", path.c_str(),
                             GetLastFault().empty() ? "not a usable network configuration" : GetLastFault().c_str());
        return false;
    };

    if (!m_oXml.Load(path.c_str())) {
        LoadFailAlarm();
        NETCFG_LOG_ERR("net xml load failed", "$loadname=%s", path.c_str());
        CStartupReport::Fail("%s: %s", path.c_str(), CStartupReport::DescribeXmlFailure(path).c_str());
        return false;
    }
    if (!m_oXml.FindElem(kNet)) {
        FindFailAlarm(kNet, kNA);
        NETCFG_LOG_ERR("can not find Net node", "%s", "");
        return reportFault();
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kNet);
        NETCFG_LOG_ERR("Net do not have children", "%s", "");
        return reportFault();
    }
    if (!LoadAllThreadConfig()) {
        NETCFG_LOG_ERR("thread config load failed", "%s", "");
        return reportFault();
    }
    if (!LoadAllNetElementConfig()) {
        NETCFG_LOG_ERR("net element config load failed", "%s", "");
        return reportFault();
    }
    SetFaultContext("");
    if (!LoadAllProtocolDllConfig()) {
        NETCFG_LOG_ERR("protocol dll config load failed", "%s", "");
        return reportFault();
    }
    SetFaultContext("");
    NETCFG_LOG_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

// ---- threads ----

bool CLoadNetServcieByConfig::LoadAllThreadConfig() {
    NETCFG_LOG_INFO("Begin Load All Thread Config", "%s", "");
    m_lstThreadConfig.clear();

    if (!m_oXml.FindElem("Threads")) {
        FindFailAlarm(kThreads, kNA);
        NETCFG_LOG_ERR("can not find threads node", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kThreads);
        NETCFG_LOG_ERR("threads do not have children", "%s", "");
        return false;
    }

    std::string text;
    if (FindValue("ThreadMonitorTimeout", text)) {
        uint32_t seconds = 0;
        if (ReadUnsigned(text, seconds)) {
            m_uiThreadTimeout = seconds;
        } else {
            InvalidValueAlarm(kThreadTimeout, text, "60");
            ReportInvalidValue(kThreadTimeout, text, "60");
        }
    }
    NETCFG_LOG_INFO(kThreadTimeout, " m_uiThreadTimeout = %u", m_uiThreadTimeout);

    if (!m_oXml.FindElem("CommuThread")) {
        FindFailAlarm(kCommuThread, kNA);
        NETCFG_LOG_ERR("can not find CommuThread node", "%s", "");
        return false;
    }
    do {
        CCommuThreadConfig thread;
        SetFaultContext("");
        if (!m_oXml.IntoElem()) {
            IntoFailAlarm(kCommuThread);
            NETCFG_LOG_ERR("CommuThread do not have children", "%s", "");
            return false;
        }
        if (FindValue("ThreadName", text)) {
            thread.SetThreadName(text);
            SetFaultContext("CommuThread " + text);
        }
        if (FindValue("DbConnect", text)) {
            if (text == "1") {
                thread.SetConnectDatabase(true);
            } else if (text == "0") {
                thread.SetConnectDatabase(false);
            } else {
                InvalidValueAlarm(kDbConnect, text, "0");
                ReportInvalidValue(kDbConnect, text, "0");
                thread.SetConnectDatabase(false);
            }
        }
        if (FindValue("CmdQueueLength", text)) {
            uint32_t length = 0;
            if (ReadUnsigned(text, length)) {
                thread.SetCmdQueueLength(length);
            } else {
                InvalidValueAlarm(kCmdQueueLength, text, "30000");
                ReportInvalidValue(kCmdQueueLength, text, "30000");
                thread.SetCmdQueueLength(30000);
            }
        }
        if (FindValue("IdleTime", text)) {
            uint32_t ms = 0;
            if (ReadUnsigned(text, ms)) {
                thread.SetIdleTime(ms == 0 ? 5 : ms);
            } else {
                InvalidValueAlarm(kIdleTime, text, "5");
                ReportInvalidValue(kIdleTime, text, "5");
                thread.SetIdleTime(5);
            }
        }
        if (!LoadNetElementListByThread(thread)) {
            NETCFG_LOG_ERR("load element list of thread failed", "$threadname=%s", thread.GetThreadName().c_str());
            return false;
        }
        m_lstThreadConfig.push_back(thread);
        m_oXml.OutOfElem();
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    SetFaultContext("");

    NETCFG_LOG_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::LoadNetElementListByThread(CCommuThreadConfig& thread) {
    if (!m_oXml.FindElem("RunNetElementList")) {
        FindFailAlarm(kRunList, kNA);
        NETCFG_LOG_ERR("RunNetElementList not found", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kRunList);
        NETCFG_LOG_ERR("RunNetElementList do not have children", "%s", "");
        return false;
    }
    if (!m_oXml.FindElem("NetElementName")) {
        FindFailAlarm(kRunName, kNA);
        NETCFG_LOG_ERR("NetElementName not found", "%s", "");
        return false;
    }
    do {
        const std::string name = m_oXml.GetElemValue();
        if (name.empty()) {
            InvalidValueAlarm(kRunName, name, kNA);
            NETCFG_LOG_INFO("NetElementName is empty", "%s", "");
        }
        thread.AddNetElement(name);
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    return true;
}

// ---- network elements ----

bool CLoadNetServcieByConfig::LoadAllNetElementConfig() {
    NETCFG_LOG_INFO("begin to load all net element config", "%s", "");
    m_mapNetElementConfig.clear();

    if (!m_oXml.FindElem("NetElements")) {
        FindFailAlarm(kNetElements, kNA);
        NETCFG_LOG_ERR("can not find NetElements node", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kNetElements);
        NETCFG_LOG_ERR("NetElements do not have children", "%s", "");
        return false;
    }

    std::string text;
    if (FindValue("multiLink", text)) {
        const bool on = text == "1";
        CNetElemenThreadMgr::instance().SetMultiLinkConfig(on);
        NETCFG_LOG_INFO("net config", "multiLink is %d", on ? 1 : 0);
    }

    if (!m_oXml.FindElem("NetElement")) {
        FindFailAlarm(kNetElement, kNA);
        NETCFG_LOG_ERR("can not find NetElement node", "%s", "");
        return false;
    }
    do {
        CNetElementConfig element;
        SetFaultContext("");
        if (!m_oXml.IntoElem()) {
            IntoFailAlarm(kNetElement);
            NETCFG_LOG_ERR("NetElement do not have children", "%s", "");
            return false;
        }

        if (!FindValue("NetElementName", text)) {
            FindFailAlarm(kElementName, kNA);
            NETCFG_LOG_ERR("element name wrong", "%s", "cannot find NetElementName");
            return false;
        }
        if (text.empty()) {
            InvalidValueAlarm(kElementName, text, kNA);
            NETCFG_LOG_ERR("element name invalid", "%s", "elementname is empty");
            return false;
        }
        element.SetElementName(text);
        SetFaultContext("NetElement " + text);

        if (!FindValue("NetElementType", text)) {
            FindFailAlarm(kElementType, kNA);
            NETCFG_LOG_ERR("element type wrong", "%s", "cannot find NetElementType");
            return false;
        }
        const int type = AtoiLike(text);
        if (type == 0) {
            InvalidValueAlarm(kElementType, text, kNA);
            NETCFG_LOG_ERR("element type invalid", "$elementtype = %s", text.c_str());
            return false;
        }
        element.SetElementType(static_cast<uint32_t>(type));

        if (!LoadProtocolByNetElement(element.GetNetProtocolConfig())) {
            NETCFG_LOG_ERR("load Protocol of NetElement failed", "$elementname = %s", element.GetElementName().c_str());
            return false;
        }

        if (!FindValue("ServiceType", text)) {
            FindFailAlarm(kServiceType, kNA);
            NETCFG_LOG_ERR("service type wrong", "%s", "cannot find ServiceType");
            return false;
        }
        if (EqualsNoCase(text, "Client")) {
            if (!LoadClientListByNetElement(element.GetNetClientConfigList())) {
                return false;
            }
        } else if (EqualsNoCase(text, "Server")) {
            if (!LoadServerByNetElement(element.GetNetServerConfig())) {
                return false;
            }
        } else {
            InvalidValueAlarm(kServiceType, text, kNA);
            NETCFG_LOG_ERR("service type wrong", "$servicetype = %s", text.c_str());
            return false;
        }
        element.SetServiceType(text);

        // A repeated name keeps the entry read first.
        m_mapNetElementConfig.insert(std::make_pair(element.GetElementName(), element));
        m_oXml.OutOfElem();
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    SetFaultContext("");

    NETCFG_LOG_INFO("end to load all net element config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::LoadProtocolByNetElement(CNetProtocolConfig& protocol) {
    if (!m_oXml.FindElem("Protocol")) {
        FindFailAlarm(kProtocol, kNA);
        NETCFG_LOG_ERR("Protocol not found", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kProtocol);
        NETCFG_LOG_ERR("Protocol do not have children", "%s", "");
        return false;
    }

    std::string text;
    if (!FindValue("ProtocolName", text)) {
        FindFailAlarm(kProtocolName, kNA);
        NETCFG_LOG_ERR("cannot find ProtocolName", "%s", "");
        return false;
    }
    if (text.empty()) {
        InvalidValueAlarm(kProtocolName, text, kNA);
        NETCFG_LOG_ERR("ProtocolName is empty", "%s", "");
        return false;
    }
    protocol.SetProtocolName(text);

    // Authentication settings; nothing here can fail the reading.
    if (m_oXml.FindElem("ProtocolAuth") && m_oXml.IntoElem()) {
        if (FindValue("Type", text)) {
            uint32_t type = 0;
            protocol.SetAuthType(ReadUnsigned(text, type) && type == 1 ? AUTH_PASSWD : AUTH_NONE);
        }
        if (FindValue("Key", text)) {
            protocol.SetAuthKey(text);
        }
        if (FindValue("iv", text)) {
            protocol.SetAuthKeyIv(text);
        }
        if (protocol.GetAuthType() == AUTH_PASSWD && m_oXml.FindElem("MessageList") && m_oXml.IntoElem()) {
            while (m_oXml.FindElemValue("MessageType")) {
                const std::string type = m_oXml.GetElemValue();
                if (!type.empty()) {
                    protocol.AddAuthMessage(static_cast<uint32_t>(CToolHelp::StrToInt(type, true)));
                }
                if (!m_oXml.NextElem()) {
                    break;
                }
            }
            m_oXml.OutOfElem();
        }
        m_oXml.OutOfElem();
    }

    if (FindValue("SecuritySocket", text)) {
        if (text == "1") {
            protocol.SetSecuritySocket(true);
        } else if (text == "0") {
            protocol.SetSecuritySocket(false);
        } else {
            InvalidValueAlarm(kSecuritySocket, text, "0");
            NETCFG_LOG_ERR("SecuritySocket is invalid", "%s", "");
            protocol.SetSecuritySocket(false);
        }
    }
    if (FindValue("PriPemFileKey", text)) {
        protocol.SetPriPemFileKey(text);
    } else if (protocol.GetSecuritySocket()) {
        FindFailAlarm(kPriPemFileKey, kNA);
        NETCFG_LOG_ERR("cannot find PriPemFileKey", "%s", "");
        return false;
    }
    if (!FindValue("TransProtocol", text)) {
        FindFailAlarm(kTransProtocol, "UDP");
        NETCFG_LOG_ERR("cannot find TransProtocol", "%s", "");
        protocol.SetTransProtocol("UDP");
    } else if (EqualsNoCase(text, "TCP") || EqualsNoCase(text, "UDP")) {
        protocol.SetTransProtocol(text);
    } else {
        InvalidValueAlarm(kTransProtocol, text, "UDP");
        NETCFG_LOG_ERR("TransProtocol is empty", "%s", "");
        protocol.SetTransProtocol("UDP");
    }

    LoadProtocolInfoByNetElement(protocol);
    m_oXml.OutOfElem();
    return true;
}

void CLoadNetServcieByConfig::LoadProtocolInfoByNetElement(CNetProtocolConfig& protocol) {
    std::string text;
    uint32_t value = 0;
    if (FindValue("ConnectionType", text)) {
        if (ReadUnsigned(text, value) && value <= 2) {
            protocol.SetConnectionType(value);
        } else {
            InvalidValueAlarm(kConnectionType, text, "0");
            NETCFG_LOG_INFO("ConnectionType is invalid", "%s", "");
            protocol.SetConnectionType(0);
        }
    }
    if (FindValue("HeartbeatInterval", text)) {
        if (ReadUnsigned(text, value)) {
            protocol.SetHeartbeatInterval(value);
        } else {
            InvalidValueAlarm(kHeartbeatInterval, text, "10");
            NETCFG_LOG_INFO("HeartbeatInterval is invalid", "%s", "");
            protocol.SetHeartbeatInterval(10);
        }
    }
    if (FindValue("HeartbeatTimeout", text)) {
        if (ReadUnsigned(text, value)) {
            protocol.SetHeartbeatTimeout(value);
        } else {
            InvalidValueAlarm(kHeartbeatTimeout, text, "30");
            NETCFG_LOG_INFO("HeartbeatTimeout is invalid", "%s", "");
            protocol.SetHeartbeatTimeout(30);
        }
    }
    if (FindValue("BufferSize", text)) {
        if (ReadUnsigned(text, value)) {
            protocol.SetBufferSize(value);
        } else {
            InvalidValueAlarm(kBufferSize, text, "1024 * 1024");
            NETCFG_LOG_INFO("BufferSize is invalid", "%s", "");
            protocol.SetBufferSize(0);
        }
    }
    LoadProtocolMaxBodySize(protocol);
    LoadProtocolReconnectInterval(protocol);
    LoadProtocolMultiThread(protocol);
}

void CLoadNetServcieByConfig::LoadProtocolMaxBodySize(CNetProtocolConfig& protocol) {
    std::string text;
    if (!FindValue("MaxBodySize", text)) {
        return;
    }
    uint32_t kib = 0;
    if (ReadUnsigned(text, kib)) {
        protocol.SetMaxBodySize(kib);
    } else {
        NETCFG_LOG_INFO("MaxBodySize is invalid", "%s", "");
        protocol.SetMaxBodySize(0);
    }
}

void CLoadNetServcieByConfig::LoadProtocolReconnectInterval(CNetProtocolConfig& protocol) {
    std::string text;
    if (!FindValue("ReconnectInterval", text)) {
        return;
    }
    uint32_t seconds = 0;
    if (ReadUnsigned(text, seconds)) {
        protocol.SetReconnectInterval(seconds);
    } else {
        NETCFG_LOG_ERR("ReconnectInterval is invalid", "%s", "");
        protocol.SetReconnectInterval(3);
    }
}

void CLoadNetServcieByConfig::LoadProtocolMultiThread(CNetProtocolConfig& protocol) {
    std::string text;
    if (!FindValue("MultiThread", text)) {
        return;
    }
    uint32_t count = 0;
    if (ReadUnsigned(text, count)) {
        protocol.SetMultiThread(count);
    } else {
        NETCFG_LOG_ERR("MultiThread is invalid", "%s", "");
        protocol.SetMultiThread(0);
    }
}

// ---- client and server sides ----

bool CLoadNetServcieByConfig::LoadClientListByNetElement(std::list<CNetClientConfig>& clients) {
    NETCFG_LOG_INFO("begin to load client list by net element", "%s", "");
    clients.clear();
    if (!m_oXml.FindElem("ClientList")) {
        NETCFG_LOG_INFO("no ClientList node", "%s", "");
        return true;
    }
    if (!m_oXml.IntoElem()) {
        NETCFG_LOG_INFO("ClientList do not have children", "%s", "");
        return true;
    }
    if (!m_oXml.FindElem("Client")) {
        FindFailAlarm(kClient, kNA);
        NETCFG_LOG_ERR("can not find Client node", "%s", "");
        return false;
    }
    do {
        CNetClientConfig client;
        if (!LoadClientByNetElement(client)) {
            NETCFG_LOG_ERR("LoadClientByNetElement failed", "%s", "");
            return false;
        }
        clients.push_back(client);
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    NETCFG_LOG_INFO("end to load client list by net element", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::LoadClientByNetElement(CNetClientConfig& client) {
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kClient);
        NETCFG_LOG_ERR("Client do not have children", "%s", "");
        return false;
    }
    std::string text;

    if (!FindValue("PeerIP", text)) {
        FindFailAlarm(kClientPeerIP, kNA);
        NETCFG_LOG_ERR("cannot find PeerIP", "%s", "");
        return false;
    }
    if (text.empty()) {
        NETCFG_LOG_WARN("PeerIP is blank", "%s", "will not go to link");
    } else if (!CheckHostName(text.c_str())) {
        InvalidValueAlarm(kClientPeerIP, text, kNA);
        NETCFG_LOG_ERR("PeerIP is invalid", "%s", "");
        return false;
    }
    client.SetPeerIP(text);

    if (!FindValue("PeerPort", text)) {
        FindFailAlarm(kClientPeerPort, kNA);
        NETCFG_LOG_ERR("cannot find PeerPort", "%s", "");
        return false;
    }
    if (!CheckHostPort(text.c_str())) {
        InvalidValueAlarm(kClientPeerPort, text, kNA);
        NETCFG_LOG_ERR("PeerPort is invalid", "%s", "");
        return false;
    }
    client.SetPeerPort(static_cast<uint32_t>(AtoiLike(text)));

    if (FindValue("LocalIP", text)) {
        if (text.empty() || CheckHostName(text.c_str())) {
            client.SetLocalIP(text);
        } else {
            InvalidValueAlarm(kClientLocalIP, text, "0.0.0.0");
            NETCFG_LOG_ERR("LocalIP is invalid", "%s", "");
            client.SetLocalIP("0.0.0.0");
        }
    }

    if (!FindValue("LocalPort", text)) {
        FindFailAlarm(kClientLocalPort, kNA);
        NETCFG_LOG_ERR("cannot find LocalPort", "%s", "");
        client.SetLocalPort(0);
    } else if (text.empty() || text == "0") {
        client.SetLocalPort(0);
    } else if (CheckHostPort(text.c_str())) {
        client.SetLocalPort(static_cast<uint32_t>(AtoiLike(text)));
    } else {
        InvalidValueAlarm(kClientLocalPort, text, "0");
        NETCFG_LOG_ERR("LocalPort is invalid", "%s", "");
        client.SetLocalPort(0);
    }

    if (!FindValue("NetElementID", text)) {
        FindFailAlarm(kClientElementID, kNA);
        NETCFG_LOG_ERR("cannot find NetElementID", "%s", "");
    } else if (text.empty()) {
        InvalidValueAlarm(kClientElementID, text, kNA);
        NETCFG_LOG_ERR("NetElementID is empty", "%s", "");
    } else {
        client.SetNetElementID(text);
    }

    m_oXml.OutOfElem();
    return true;
}

bool CLoadNetServcieByConfig::LoadServerByNetElement(CNetServerConfig& server) {
    if (!m_oXml.FindElem("Server")) {
        FindFailAlarm(kServer, kNA);
        NETCFG_LOG_ERR("Server not found", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kServer);
        NETCFG_LOG_ERR("Server do not have children", "%s", "");
        return false;
    }
    std::string text;

    if (!FindValue("ListenPort", text)) {
        FindFailAlarm(kServerListenPort, kNA);
        NETCFG_LOG_ERR("ListenPort not found", "%s", "");
        return false;
    }
    if (!CheckHostPort(text.c_str())) {
        InvalidValueAlarm(kServerListenPort, text, "Invalid");
        NETCFG_LOG_ERR("ListenPort is invalid", "%s", "");
        return false;
    }
    server.SetListenPort(static_cast<uint32_t>(AtoiLike(text)));

    if (FindValue("LocalIP", text)) {
        if (CheckHostName(text.c_str())) {
            server.SetLocalIP(text);
        } else {
            InvalidValueAlarm(kServerLocalIP, text, "Invalid");
            NETCFG_LOG_ERR("LocalIP is invalid, Set LocalIP at 127.0.0.1", "%s", "");
            server.SetLocalIP("127.0.0.1");
        }
    }

    if (!FindValue("NetElementID", text)) {
        FindFailAlarm(kServerElementID, kNA);
        NETCFG_LOG_ERR("NetElementID not found", "%s", "");
    } else if (text.empty()) {
        InvalidValueAlarm(kServerElementID, text, kNA);
        NETCFG_LOG_ERR("NetElementID is empty", "%s", "");
    } else {
        server.SetNetElementID(text);
    }

    LoadClientIPListByServer(server);
    m_oXml.OutOfElem();
    return true;
}

bool CLoadNetServcieByConfig::LoadClientIPListByServer(CNetServerConfig& server) {
    if (!m_oXml.FindElem("ClientIPList")) {
        NETCFG_LOG_INFO("ClientIPList not found", "%s", "");
        return true;
    }
    if (!m_oXml.IntoElem()) {
        NETCFG_LOG_INFO("ClientIPList do not have children", "%s", "");
        return true;
    }
    if (!m_oXml.FindElem("ClientIP")) {
        NETCFG_LOG_INFO("ClientIP not found", "%s", "");
        m_oXml.OutOfElem();
        return true;
    }
    do {
        const std::string ip = m_oXml.GetElemValue();
        if (!CheckHostName(ip.c_str())) {
            InvalidValueAlarm(kServerClientIP, ip, kNA);
            NETCFG_LOG_INFO("ClientIP is invalid", "%s", "");
        }
        server.AddClientIP(ip);
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    return true;
}

// ---- protocol plug-ins ----

bool CLoadNetServcieByConfig::LoadAllProtocolDllConfig() {
    NETCFG_LOG_INFO("Begin Load All Protocol Dll Config", "%s", "");
    m_mapProtocolDllConfig.clear();

    if (!m_oXml.FindElem("Protocols")) {
        FindFailAlarm(kProtocols, kNA);
        NETCFG_LOG_ERR("can not find Protocols node", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kProtocols);
        NETCFG_LOG_ERR("Protocols do not have children", "%s", "");
        return false;
    }
    if (!m_oXml.FindElem("Protocol")) {
        FindFailAlarm(kProtocolEntry, kNA);
        NETCFG_LOG_ERR("can not find Protocol node", "%s", "");
        return false;
    }
    std::string text;
    do {
        CProtocolDllConfig dll;
        if (!m_oXml.IntoElem()) {
            IntoFailAlarm(kProtocolEntry);
            NETCFG_LOG_ERR("Protocol do not have children", "%s", "");
            return false;
        }
        if (!FindValue("ProtocolName", text)) {
            FindFailAlarm(kDllProtocolName, kNA);
            NETCFG_LOG_ERR("cannot find ProtocolName", "%s", "");
            return false;
        }
        if (text.empty()) {
            InvalidValueAlarm(kDllProtocolName, text, kNA);
            NETCFG_LOG_ERR("ProtocolName is empty", "%s", "");
            return false;
        }
        dll.SetProtocolName(text);
        if (!FindValue("DllName", text)) {
            FindFailAlarm(kDllName, kNA);
            NETCFG_LOG_ERR("cannot find DllName", "%s", "");
            return false;
        }
        if (text.empty()) {
            InvalidValueAlarm(kDllName, text, kNA);
            NETCFG_LOG_ERR("DllName is empty", "%s", "");
            return false;
        }
        dll.SetDllName(text);
        // A repeated protocol name keeps the entry read first.
        m_mapProtocolDllConfig.insert(std::make_pair(dll.GetProtocolName(), dll));
        m_oXml.OutOfElem();
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();

    NETCFG_LOG_INFO("End Load ProtocolDll Config", "%s", "");
    return true;
}

// ---- start-up ----

const char* const CLoadNetServcieByConfig::CREATE_LINK_CREATER_FUNC = "CreateLinkCreater";

bool CLoadNetServcieByConfig::LoadService(const std::string& path) {
    if (m_bStarted) {
        NETCFG_LOG_INFO("common service has been started", "%s", "");
        return true;
    }
    if (!LoadConfig(path)) {
        NETCFG_LOG_ERR("load net xml failed", "$dllname=%s", path.c_str());
        return false;
    }
    if (!StartService()) {
        NETCFG_LOG_ERR("start net service failed", "%s", "");
        return false;
    }
    m_bStarted = true;
    return true;
}

bool CLoadNetServcieByConfig::StartService() {
    NETCFG_LOG_INFO("Begin Start Service", "%s", "");
    for (CCommuThreadConfig& thread : m_lstThreadConfig) {
        if (!StartSingleThread(thread)) {
            NETCFG_LOG_ERR("StartSingleThread failed", "$threadname=%s", thread.GetThreadName().c_str());
            return false;
        }
    }
    NETCFG_LOG_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::StartSingleThread(CCommuThreadConfig& threadConfig) {
    NETCFG_LOG_INFO("Begin Start Single Net Service Thread", "%s", "");
    const std::string& name = threadConfig.GetThreadName();

    CThread* thread = new (std::nothrow) CThread();
    if (thread == nullptr) {
        NETCFG_LOG_NULL("Point pCommuThread is null.");
        return false;
    }
    CNetElementMgr* manager = new (std::nothrow) CNetElementMgr();
    if (manager == nullptr) {
        NETCFG_LOG_ERR("Create NetElementToMgr failed", "$CommuThreadName=%s", name.c_str());
        DeleteThread(thread);
        return false;
    }
    CountFrameworkObject(1);

    for (const std::string& elementName : threadConfig.GetNetElementList()) {
        if (!AddNetElementToMgr(elementName, manager, thread)) {
            NETCFG_LOG_ERR("AddNetElementToMgr failed", "$name=%s", elementName.c_str());
            DeleteManager(manager);
            DeleteThread(thread);
            return false;
        }
    }

    CCommuService* service = new (std::nothrow) CCommuService();
    if (service == nullptr) {
        NETCFG_LOG_ERR("Create CommuService failed", "$CommuThreadName=%s", name.c_str());
        DeleteManager(manager);
        DeleteThread(thread);
        return false;
    }
    service->SetServiceID(COMMU_SERVICE_ID);
    service->SetElementMgr(manager);
    if (thread->AddService(service) != 0) {
        // Not held by the thread: the service goes, and the manager with it.
        NETCFG_LOG_ERR("Add CommuService failed", "$CommuThreadName=%s", name.c_str());
        delete service;
        DeleteThread(thread);
        return false;
    }
    thread->setTimeout(m_uiThreadTimeout);
    thread->SetIdleTime(threadConfig.GetIdleTime());
    thread->SetCmdQueueLength(threadConfig.GetCmdQueueLength());
    thread->SetIsCommuThread(true);

    if (thread->open(name.c_str(), true) != 0) {
        NETCFG_LOG_ERR("Open CommuThread failed", "$CommuThreadName=%s", name.c_str());
        DeleteThread(thread);
        return false;
    }
    if (CThreadMgr::instance().AddThread(thread) != 0) {
        NETCFG_LOG_ERR("AddThread failed", "$CommuThreadName=%s", name.c_str());
        thread->close();
        DeleteThread(thread);
        return false;
    }
    NETCFG_LOG_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::AddNetElementToMgr(const std::string& elementName, CNetElementMgr* manager,
                                                 CThread* thread) {
    NETCFG_LOG_INFO("Begin Add NetElement To Mgr", "%s", "");
    if (thread == nullptr) {
        NETCFG_LOG_NULL("Point pThread is null.");
        return false;
    }
    CNetElementConfig* element = GetNetElementConfigByName(elementName);
    if (element == nullptr) {
        NETCFG_LOG_NULL("Point pElementConfig is null.");
        CStartupReport::Fail("%s: %s names \"%s\", which no NetElement declares", GetConfigFile().c_str(), kRunName,
                             elementName.c_str());
        return false;
    }
    ILinkCreater* creater = nullptr;
    if (!CreateLinkCreater(element, creater, false)) {
        NETCFG_LOG_ERR("Element CreateLinkCreater failed", "$dllname=%s", elementName.c_str());
        return false;
    }
    if (!CheckServerTlsFiles(*element)) {
        DeleteCreater(creater);
        return false;
    }
    INetElement* made = nullptr;
    if (!CreateNetElement(element, manager, made)) {
        NETCFG_LOG_ERR("Element CreateNetElement failed", "$dllname=%s", elementName.c_str());
        const CNetServerConfig& listen = element->GetNetServerConfig();
        const bool tcpServer =
            made != nullptr && !made->IsClient() && element->GetNetProtocolConfig().GetTransProtocol() == LTYPE_TCP;
        if (tcpServer && CMainCtrl::IsStopRequested()) {
            CStartupReport::Fail("%s: start-up stopped by a stop signal while NetElement %s waited to listen on %s:%u",
                                 GetConfigFile().c_str(), elementName.c_str(), listen.GetLocalIP().c_str(),
                                 listen.GetListenPort());
        } else if (tcpServer) {
            const int error = static_cast<CTCPServer*>(made)->GetStartupErrno();
            CStartupReport::Fail("%s: NetElement %s cannot listen on %s:%u (Server/LocalIP, Server/ListenPort): %s",
                                 GetConfigFile().c_str(), elementName.c_str(), listen.GetLocalIP().c_str(),
                                 listen.GetListenPort(), error != 0 ? std::strerror(error) : "not opened");
        } else {
            CStartupReport::Fail("%s: NetElement %s could not be started", GetConfigFile().c_str(),
                                 elementName.c_str());
        }
        DeleteCreater(creater);
        DeleteElement(made);
        return false;
    }
    made->SetLinkCreater(creater);
    if (!CreateClientLink(element, made)) {
        NETCFG_LOG_ERR("Element CreateClientLink failed", "elementname=%s", elementName.c_str());
        DeleteElement(made);
        return false;
    }
    const int type = static_cast<int>(element->GetElementType());
    if (manager == nullptr || !manager->AddElement(type, made)) {
        NETCFG_LOG_ERR("Add Element to Mgr failed", "$elementname=%s", elementName.c_str());
        CStartupReport::Fail("%s: NetElement %s has the NetElementType %d of another element of its CommuThread",
                             GetConfigFile().c_str(), elementName.c_str(), type);
        DeleteElement(made);
        return false;
    }
    CNetElemenThreadMgr::instance().addToMap(type, thread);
    NETCFG_LOG_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::CreateLinkCreater(CNetElementConfig* element, ILinkCreater*& creater,
                                                bool protocolNameIsLibrary) {
    creater = nullptr;
    if (element == nullptr) {
        NETCFG_LOG_NULL("Point pElementConfig is null.");
        return false;
    }
    const CNetProtocolConfig& protocol = element->GetNetProtocolConfig();
    std::string library;
    if (protocolNameIsLibrary) {
        library = protocol.GetProtocolName();
    } else {
        ProtocolDllConfigMap::const_iterator it = m_mapProtocolDllConfig.find(protocol.GetProtocolName());
        if (it == m_mapProtocolDllConfig.end()) {
            NETCFG_LOG_ERR("can not find the protocol lib config", "$protocolname = %s",
                           protocol.GetProtocolName().c_str());
            CStartupReport::Fail(
                "%s: NetElement %s names the protocol \"%s\", which no Net/Protocols/Protocol declares",
                GetConfigFile().c_str(), element->GetElementName().c_str(), protocol.GetProtocolName().c_str());
            return false;
        }
        library = it->second.GetDllName();
    }
    // The start-up (not the run-time factory) tells the operator why.
    const bool startup = !protocolNameIsLibrary;

    CDllLoadMgr& loader = CDllLoadMgr::Instance();
    if (loader.LoadDll(library, false) != 0) {
        NETCFG_LOG_ERR("load dll failed", "$dllname = %s", library.c_str());
        if (startup) {
            CStartupReport::Fail(
                "%s: NetElement %s: protocol plug-in DllName \"%s\" did not load: %s; folders searched: %s",
                GetConfigFile().c_str(), element->GetElementName().c_str(), library.c_str(),
                loader.GetLastError().c_str(), CStartupReport::LibrarySearchFolders().c_str());
        }
        return false;
    }
    CreateLinkCreaterFunc create =
        reinterpret_cast<CreateLinkCreaterFunc>(loader.GetFunctionPtr(library, CREATE_LINK_CREATER_FUNC));
    if (create == nullptr) {
        NETCFG_LOG_ERR("export Create Function of Protocol failed", "$Protocolname = %s", library.c_str());
        if (startup) {
            CStartupReport::Fail("%s: NetElement %s: protocol plug-in DllName \"%s\" does not export %s",
                                 GetConfigFile().c_str(), element->GetElementName().c_str(), library.c_str(),
                                 CREATE_LINK_CREATER_FUNC);
        }
        return false;
    }
    ILinkCreater* made = create();
    if (made == nullptr) {
        NETCFG_LOG_NULL("Point pTempCreater is null.");
        return false;
    }

    made->SetLinkProperty(protocol.GetTransProtocol());
    made->SetTimeout(protocol.GetHeartbeatTimeout());
    made->SetHeartBeat(protocol.GetHeartbeatInterval());
    made->SetBufferSize(protocol.GetBufferSize());
    made->SetMaxBodySize(protocol.GetMaxBodySize());
    made->SetReconnectInterval(protocol.GetReconnectInterval());
    made->SetMultiThread(protocol.GetMultiThread());
    made->SetSecuritySocket(protocol.GetSecuritySocket());
    made->SetPriPemFileKey(protocol.GetPriPemFileKey());
    made->SetAuthType(protocol.GetAuthType());
    made->SetAuthMessageList(protocol.GetAuthMessageList());
    made->SetAuthKey(protocol.GetAuthKey());
    made->SetAuthKeyIv(protocol.GetAuthKeyIv());

    creater = made;
    return true;
}

bool CLoadNetServcieByConfig::CreateNetElement(CNetElementConfig* element, CNetElementMgr* manager,
                                               INetElement*& made) {
    made = nullptr;
    if (element == nullptr) {
        NETCFG_LOG_NULL("Point pElementConfig is null.");
        return false;
    }
    const CNetProtocolConfig& protocol = element->GetNetProtocolConfig();
    const bool udp = protocol.GetTransProtocol() == LTYPE_UDP;
    const bool server = !udp && element->GetServiceType();

    INetElement* temp = nullptr;
    if (udp) {
        temp = new (std::nothrow) CUDPElement();
    } else if (server) {
        temp = new (std::nothrow) CTCPServer();
    } else {
        temp = new (std::nothrow) CTCPClient();
    }
    if (temp == nullptr) {
        NETCFG_LOG_NULL("Point pTempElement is null.");
        return false;
    }
    CountFrameworkObject(1);

    if (server) {
        CTCPServer* tcpServer = static_cast<CTCPServer*>(temp);
        const CNetServerConfig& listen = element->GetNetServerConfig();
        ACE_INET_Addr local;
        if (!MakeIPv4Addr(local, listen.GetLocalIP(), listen.GetListenPort())) {
            NETCFG_LOG_ERR("server local address invalid", "$elementname=%s, $ip=%s, $port=%u",
                           element->GetElementName().c_str(), listen.GetLocalIP().c_str(), listen.GetListenPort());
            made = temp;
            return false;
        }
        tcpServer->SetLocalAddr(local);
        tcpServer->SetValidatedList(listen.GetClientIPList());
        tcpServer->SetLocalLinkId(listen.GetNetElementID());
    }

    temp->SetType(static_cast<int>(element->GetElementType()));
    temp->SetKeepAlive(protocol.GetConnectionType() == 0);
    temp->SetElementManger(manager);
    made = temp;
    return temp->Startup();
}

bool CLoadNetServcieByConfig::CreateClientLink(CNetElementConfig* element, INetElement* made) {
    if (element == nullptr) {
        NETCFG_LOG_NULL("Point pElementConfig is null.");
        return false;
    }
    if (made == nullptr) {
        NETCFG_LOG_NULL("Point pNetElement is null.");
        return false;
    }
    ILinkCreater* creater = made->GetLinkCreater();
    if (creater == nullptr) {
        NETCFG_LOG_NULL("Point pLinkCreater is null.");
        return false;
    }
    for (const CNetClientConfig& client : element->GetNetClientConfigList()) {
        if (client.GetPeerIP().empty()) {
            continue;
        }
        ILink* link = creater->CreateLink();
        if (link == nullptr) {
            NETCFG_LOG_NULL("Point pClientLink is null.");
            return false;
        }
        if (!MakeIPv4Addr(link->m_peerAddr, client.GetPeerIP(), client.GetPeerPort()) ||
            !MakeIPv4Addr(link->m_localAddr, client.GetLocalIP(), client.GetLocalPort())) {
            NETCFG_LOG_ERR("client link address invalid", "$peer=%s:%u, $local=%s:%u", client.GetPeerIP().c_str(),
                           client.GetPeerPort(), client.GetLocalIP().c_str(), client.GetLocalPort());
            DeleteLink(link);
            return false;
        }
        link->m_pElement = made;
        link->m_strLoginLinkID = client.GetNetElementID();

        unsigned char buffer[NET_LINK_ID_LEN + 1];
        std::memset(buffer, 0, sizeof(buffer));
        if (GenerateRandomChars(buffer, static_cast<int>(NET_LINK_ID_LEN)) != 0) {
            NETCFG_LOG_ERR("generate random chars for linkid failed.", "error code is [%d].", errno);
        }
        buffer[NET_LINK_ID_LEN] = '\0';
        const std::string linkId(reinterpret_cast<const char*>(buffer));
        link->m_strLinkID = linkId;

        if (!made->AddLink(linkId, link)) {
            NETCFG_LOG_ERR("add link failed", "%s", "");
            DeleteLink(link);
            return false;
        }
    }
    return true;
}

bool CLoadNetServcieByConfig::CheckServerTlsFiles(const CNetElementConfig& element) {
    const CNetProtocolConfig& protocol = element.GetNetProtocolConfig();
    if (!protocol.GetSecuritySocket() || !element.GetServiceType() || protocol.GetTransProtocol() != LTYPE_TCP) {
        return true;
    }
    std::string bin;
    if (get_bin_directory(bin) != 0) {
        CStartupReport::Fail("%s: NetElement %s runs TLS, but the bin folder of its certificate is unknown",
                             GetConfigFile().c_str(), element.GetElementName().c_str());
        return false;
    }
    const std::string tag = CTCPServer::CERT_FILE_TAG;
    const std::string files[] = {bin + "/cacer_" + tag + ".cer", bin + "/PrivateKey_" + tag + ".pem"};
    const char* const what[] = {"certificate chain", "private key"};
    const char* const kind[] = {"CERTIFICATE", "PRIVATE KEY"};
    for (size_t i = 0; i < 2; ++i) {
        std::string problem = CStartupReport::DescribeUnreadable(files[i]);
        const char* const verb = problem.empty() ? "is not usable" : "cannot be read";
        if (problem.empty()) {
            problem = CStartupReport::DescribePemProblem(files[i], kind[i]);
        }
        if (!problem.empty()) {
            CStartupReport::Fail("%s: NetElement %s runs TLS (SecuritySocket 1), but its server %s %s: %s",
                                 GetConfigFile().c_str(), element.GetElementName().c_str(), what[i], verb,
                                 problem.c_str());
            return false;
        }
    }
    return true;
}

CNetElementConfig* CLoadNetServcieByConfig::GetNetElementConfigByName(const std::string& elementName) {
    NetElementConfigMap::iterator it = m_mapNetElementConfig.find(elementName);
    if (it == m_mapNetElementConfig.end()) {
        NETCFG_LOG_ERR("can not find element config", "$name=%s", elementName.c_str());
        return nullptr;
    }
    return &it->second;
}

}  // namespace BP
