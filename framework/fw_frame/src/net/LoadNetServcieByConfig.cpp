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
#include "KepErrorCode.h"
#include "KepLogLine.h"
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
    KEP_LOGLINE_WARN("config value is invalid", "$item=%s, $value=%s, $default=%s", item, value.c_str(), defaultValue);
}

bool CLoadNetServcieByConfig::LoadConfig(const std::string& path) {
    KEP_LOGLINE_INFO("Begin load netservice config", "%s", "");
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
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "net xml load failed", "$loadname=%s", path.c_str());
        CStartupReport::Fail("%s: %s", path.c_str(), CStartupReport::DescribeXmlFailure(path).c_str());
        return false;
    }
    if (!m_oXml.FindElem(kNet)) {
        FindFailAlarm(kNet, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find Net node", "%s", "");
        return reportFault();
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kNet);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Net do not have children", "%s", "");
        return reportFault();
    }
    if (!LoadAllThreadConfig()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "thread config load failed", "%s", "");
        return reportFault();
    }
    if (!LoadAllNetElementConfig()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "net element config load failed", "%s", "");
        return reportFault();
    }
    SetFaultContext("");
    if (!LoadAllProtocolDllConfig()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "protocol dll config load failed", "%s", "");
        return reportFault();
    }
    SetFaultContext("");
    KEP_LOGLINE_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

// ---- threads ----

bool CLoadNetServcieByConfig::LoadAllThreadConfig() {
    KEP_LOGLINE_INFO("Begin Load All Thread Config", "%s", "");
    m_lstThreadConfig.clear();

    if (!m_oXml.FindElem("Threads")) {
        FindFailAlarm(kThreads, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find threads node", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kThreads);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "threads do not have children", "%s", "");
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
    KEP_LOGLINE_INFO(kThreadTimeout, " m_uiThreadTimeout = %u", m_uiThreadTimeout);

    if (!m_oXml.FindElem("CommuThread")) {
        FindFailAlarm(kCommuThread, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find CommuThread node", "%s", "");
        return false;
    }
    do {
        CCommuThreadConfig thread;
        SetFaultContext("");
        if (!m_oXml.IntoElem()) {
            IntoFailAlarm(kCommuThread);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CommuThread do not have children", "%s", "");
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
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load element list of thread failed", "$threadname=%s",
                              thread.GetThreadName().c_str());
            return false;
        }
        m_lstThreadConfig.push_back(thread);
        m_oXml.OutOfElem();
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    SetFaultContext("");

    KEP_LOGLINE_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::LoadNetElementListByThread(CCommuThreadConfig& thread) {
    if (!m_oXml.FindElem("RunNetElementList")) {
        FindFailAlarm(kRunList, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "RunNetElementList not found", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kRunList);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "RunNetElementList do not have children", "%s", "");
        return false;
    }
    if (!m_oXml.FindElem("NetElementName")) {
        FindFailAlarm(kRunName, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "NetElementName not found", "%s", "");
        return false;
    }
    do {
        const std::string name = m_oXml.GetElemValue();
        if (name.empty()) {
            InvalidValueAlarm(kRunName, name, kNA);
            KEP_LOGLINE_INFO("NetElementName is empty", "%s", "");
        }
        thread.AddNetElement(name);
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    return true;
}

// ---- network elements ----

bool CLoadNetServcieByConfig::LoadAllNetElementConfig() {
    KEP_LOGLINE_INFO("begin to load all net element config", "%s", "");
    m_mapNetElementConfig.clear();

    if (!m_oXml.FindElem("NetElements")) {
        FindFailAlarm(kNetElements, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find NetElements node", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kNetElements);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "NetElements do not have children", "%s", "");
        return false;
    }

    std::string text;
    if (FindValue("multiLink", text)) {
        const bool on = text == "1";
        CNetElemenThreadMgr::instance().SetMultiLinkConfig(on);
        KEP_LOGLINE_INFO("net config", "multiLink is %d", on ? 1 : 0);
    }

    if (!m_oXml.FindElem("NetElement")) {
        FindFailAlarm(kNetElement, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find NetElement node", "%s", "");
        return false;
    }
    do {
        CNetElementConfig element;
        SetFaultContext("");
        if (!m_oXml.IntoElem()) {
            IntoFailAlarm(kNetElement);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "NetElement do not have children", "%s", "");
            return false;
        }

        if (!FindValue("NetElementName", text)) {
            FindFailAlarm(kElementName, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "element name wrong", "%s", "cannot find NetElementName");
            return false;
        }
        if (text.empty()) {
            InvalidValueAlarm(kElementName, text, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "element name invalid", "%s", "elementname is empty");
            return false;
        }
        element.SetElementName(text);
        SetFaultContext("NetElement " + text);

        if (!FindValue("NetElementType", text)) {
            FindFailAlarm(kElementType, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "element type wrong", "%s", "cannot find NetElementType");
            return false;
        }
        const int type = AtoiLike(text);
        if (type == 0) {
            InvalidValueAlarm(kElementType, text, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "element type invalid", "$elementtype = %s", text.c_str());
            return false;
        }
        element.SetElementType(static_cast<uint32_t>(type));

        if (!LoadProtocolByNetElement(element.GetNetProtocolConfig())) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load Protocol of NetElement failed", "$elementname = %s",
                              element.GetElementName().c_str());
            return false;
        }

        if (!FindValue("ServiceType", text)) {
            FindFailAlarm(kServiceType, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "service type wrong", "%s", "cannot find ServiceType");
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
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "service type wrong", "$servicetype = %s", text.c_str());
            return false;
        }
        element.SetServiceType(text);

        // A repeated name keeps the entry read first.
        m_mapNetElementConfig.insert(std::make_pair(element.GetElementName(), element));
        m_oXml.OutOfElem();
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    SetFaultContext("");

    KEP_LOGLINE_INFO("end to load all net element config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::LoadProtocolByNetElement(CNetProtocolConfig& protocol) {
    if (!m_oXml.FindElem("Protocol")) {
        FindFailAlarm(kProtocol, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Protocol not found", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kProtocol);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Protocol do not have children", "%s", "");
        return false;
    }

    std::string text;
    if (!FindValue("ProtocolName", text)) {
        FindFailAlarm(kProtocolName, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find ProtocolName", "%s", "");
        return false;
    }
    if (text.empty()) {
        InvalidValueAlarm(kProtocolName, text, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ProtocolName is empty", "%s", "");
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
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "SecuritySocket is invalid", "%s", "");
            protocol.SetSecuritySocket(false);
        }
    }
    if (FindValue("PriPemFileKey", text)) {
        protocol.SetPriPemFileKey(text);
    } else if (protocol.GetSecuritySocket()) {
        FindFailAlarm(kPriPemFileKey, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find PriPemFileKey", "%s", "");
        return false;
    }
    if (!FindValue("TransProtocol", text)) {
        FindFailAlarm(kTransProtocol, "UDP");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find TransProtocol", "%s", "");
        protocol.SetTransProtocol("UDP");
    } else if (EqualsNoCase(text, "TCP") || EqualsNoCase(text, "UDP")) {
        protocol.SetTransProtocol(text);
    } else {
        InvalidValueAlarm(kTransProtocol, text, "UDP");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "TransProtocol is empty", "%s", "");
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
            KEP_LOGLINE_INFO("ConnectionType is invalid", "%s", "");
            protocol.SetConnectionType(0);
        }
    }
    if (FindValue("HeartbeatInterval", text)) {
        if (ReadUnsigned(text, value)) {
            protocol.SetHeartbeatInterval(value);
        } else {
            InvalidValueAlarm(kHeartbeatInterval, text, "10");
            KEP_LOGLINE_INFO("HeartbeatInterval is invalid", "%s", "");
            protocol.SetHeartbeatInterval(10);
        }
    }
    if (FindValue("HeartbeatTimeout", text)) {
        if (ReadUnsigned(text, value)) {
            protocol.SetHeartbeatTimeout(value);
        } else {
            InvalidValueAlarm(kHeartbeatTimeout, text, "30");
            KEP_LOGLINE_INFO("HeartbeatTimeout is invalid", "%s", "");
            protocol.SetHeartbeatTimeout(30);
        }
    }
    if (FindValue("BufferSize", text)) {
        if (ReadUnsigned(text, value)) {
            protocol.SetBufferSize(value);
        } else {
            InvalidValueAlarm(kBufferSize, text, "1024 * 1024");
            KEP_LOGLINE_INFO("BufferSize is invalid", "%s", "");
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
        KEP_LOGLINE_INFO("MaxBodySize is invalid", "%s", "");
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
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ReconnectInterval is invalid", "%s", "");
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
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "MultiThread is invalid", "%s", "");
        protocol.SetMultiThread(0);
    }
}

// ---- client and server sides ----

bool CLoadNetServcieByConfig::LoadClientListByNetElement(std::list<CNetClientConfig>& clients) {
    KEP_LOGLINE_INFO("begin to load client list by net element", "%s", "");
    clients.clear();
    if (!m_oXml.FindElem("ClientList")) {
        KEP_LOGLINE_INFO("no ClientList node", "%s", "");
        return true;
    }
    if (!m_oXml.IntoElem()) {
        KEP_LOGLINE_INFO("ClientList do not have children", "%s", "");
        return true;
    }
    if (!m_oXml.FindElem("Client")) {
        FindFailAlarm(kClient, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find Client node", "%s", "");
        return false;
    }
    do {
        CNetClientConfig client;
        if (!LoadClientByNetElement(client)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "LoadClientByNetElement failed", "%s", "");
            return false;
        }
        clients.push_back(client);
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    KEP_LOGLINE_INFO("end to load client list by net element", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::LoadClientByNetElement(CNetClientConfig& client) {
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kClient);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Client do not have children", "%s", "");
        return false;
    }
    std::string text;

    if (!FindValue("PeerIP", text)) {
        FindFailAlarm(kClientPeerIP, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find PeerIP", "%s", "");
        return false;
    }
    if (text.empty()) {
        KEP_LOGLINE_WARN("PeerIP is blank", "%s", "will not go to link");
    } else if (!CheckHostName(text.c_str())) {
        InvalidValueAlarm(kClientPeerIP, text, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "PeerIP is invalid", "%s", "");
        return false;
    }
    client.SetPeerIP(text);

    if (!FindValue("PeerPort", text)) {
        FindFailAlarm(kClientPeerPort, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find PeerPort", "%s", "");
        return false;
    }
    if (!CheckHostPort(text.c_str())) {
        InvalidValueAlarm(kClientPeerPort, text, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "PeerPort is invalid", "%s", "");
        return false;
    }
    client.SetPeerPort(static_cast<uint32_t>(AtoiLike(text)));

    if (FindValue("LocalIP", text)) {
        if (text.empty() || CheckHostName(text.c_str())) {
            client.SetLocalIP(text);
        } else {
            InvalidValueAlarm(kClientLocalIP, text, "0.0.0.0");
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "LocalIP is invalid", "%s", "");
            client.SetLocalIP("0.0.0.0");
        }
    }

    if (!FindValue("LocalPort", text)) {
        FindFailAlarm(kClientLocalPort, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find LocalPort", "%s", "");
        client.SetLocalPort(0);
    } else if (text.empty() || text == "0") {
        client.SetLocalPort(0);
    } else if (CheckHostPort(text.c_str())) {
        client.SetLocalPort(static_cast<uint32_t>(AtoiLike(text)));
    } else {
        InvalidValueAlarm(kClientLocalPort, text, "0");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "LocalPort is invalid", "%s", "");
        client.SetLocalPort(0);
    }

    if (!FindValue("NetElementID", text)) {
        FindFailAlarm(kClientElementID, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find NetElementID", "%s", "");
    } else if (text.empty()) {
        InvalidValueAlarm(kClientElementID, text, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "NetElementID is empty", "%s", "");
    } else {
        client.SetNetElementID(text);
    }

    m_oXml.OutOfElem();
    return true;
}

bool CLoadNetServcieByConfig::LoadServerByNetElement(CNetServerConfig& server) {
    if (!m_oXml.FindElem("Server")) {
        FindFailAlarm(kServer, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Server not found", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kServer);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Server do not have children", "%s", "");
        return false;
    }
    std::string text;

    if (!FindValue("ListenPort", text)) {
        FindFailAlarm(kServerListenPort, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ListenPort not found", "%s", "");
        return false;
    }
    if (!CheckHostPort(text.c_str())) {
        InvalidValueAlarm(kServerListenPort, text, "Invalid");
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ListenPort is invalid", "%s", "");
        return false;
    }
    server.SetListenPort(static_cast<uint32_t>(AtoiLike(text)));

    if (FindValue("LocalIP", text)) {
        if (CheckHostName(text.c_str())) {
            server.SetLocalIP(text);
        } else {
            InvalidValueAlarm(kServerLocalIP, text, "Invalid");
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "LocalIP is invalid, Set LocalIP at 127.0.0.1", "%s", "");
            server.SetLocalIP("127.0.0.1");
        }
    }

    if (!FindValue("NetElementID", text)) {
        FindFailAlarm(kServerElementID, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "NetElementID not found", "%s", "");
    } else if (text.empty()) {
        InvalidValueAlarm(kServerElementID, text, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "NetElementID is empty", "%s", "");
    } else {
        server.SetNetElementID(text);
    }

    LoadClientIPListByServer(server);
    m_oXml.OutOfElem();
    return true;
}

bool CLoadNetServcieByConfig::LoadClientIPListByServer(CNetServerConfig& server) {
    if (!m_oXml.FindElem("ClientIPList")) {
        KEP_LOGLINE_INFO("ClientIPList not found", "%s", "");
        return true;
    }
    if (!m_oXml.IntoElem()) {
        KEP_LOGLINE_INFO("ClientIPList do not have children", "%s", "");
        return true;
    }
    if (!m_oXml.FindElem("ClientIP")) {
        KEP_LOGLINE_INFO("ClientIP not found", "%s", "");
        m_oXml.OutOfElem();
        return true;
    }
    do {
        const std::string ip = m_oXml.GetElemValue();
        if (!CheckHostName(ip.c_str())) {
            InvalidValueAlarm(kServerClientIP, ip, kNA);
            KEP_LOGLINE_INFO("ClientIP is invalid", "%s", "");
        }
        server.AddClientIP(ip);
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();
    return true;
}

// ---- protocol plug-ins ----

bool CLoadNetServcieByConfig::LoadAllProtocolDllConfig() {
    KEP_LOGLINE_INFO("Begin Load All Protocol Dll Config", "%s", "");
    m_mapProtocolDllConfig.clear();

    if (!m_oXml.FindElem("Protocols")) {
        FindFailAlarm(kProtocols, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find Protocols node", "%s", "");
        return false;
    }
    if (!m_oXml.IntoElem()) {
        IntoFailAlarm(kProtocols);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Protocols do not have children", "%s", "");
        return false;
    }
    if (!m_oXml.FindElem("Protocol")) {
        FindFailAlarm(kProtocolEntry, kNA);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find Protocol node", "%s", "");
        return false;
    }
    std::string text;
    do {
        CProtocolDllConfig dll;
        if (!m_oXml.IntoElem()) {
            IntoFailAlarm(kProtocolEntry);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Protocol do not have children", "%s", "");
            return false;
        }
        if (!FindValue("ProtocolName", text)) {
            FindFailAlarm(kDllProtocolName, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find ProtocolName", "%s", "");
            return false;
        }
        if (text.empty()) {
            InvalidValueAlarm(kDllProtocolName, text, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ProtocolName is empty", "%s", "");
            return false;
        }
        dll.SetProtocolName(text);
        if (!FindValue("DllName", text)) {
            FindFailAlarm(kDllName, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "cannot find DllName", "%s", "");
            return false;
        }
        if (text.empty()) {
            InvalidValueAlarm(kDllName, text, kNA);
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "DllName is empty", "%s", "");
            return false;
        }
        dll.SetDllName(text);
        // A repeated protocol name keeps the entry read first.
        m_mapProtocolDllConfig.insert(std::make_pair(dll.GetProtocolName(), dll));
        m_oXml.OutOfElem();
    } while (m_oXml.NextElem());
    m_oXml.OutOfElem();

    KEP_LOGLINE_INFO("End Load ProtocolDll Config", "%s", "");
    return true;
}

// ---- start-up ----

const char* const CLoadNetServcieByConfig::CREATE_LINK_CREATER_FUNC = "CreateLinkCreater";

bool CLoadNetServcieByConfig::LoadService(const std::string& path) {
    if (m_bStarted) {
        KEP_LOGLINE_INFO("common service has been started", "%s", "");
        return true;
    }
    if (!LoadConfig(path)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load net xml failed", "$dllname=%s", path.c_str());
        return false;
    }
    if (!StartService()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "start net service failed", "%s", "");
        return false;
    }
    m_bStarted = true;
    return true;
}

bool CLoadNetServcieByConfig::StartService() {
    KEP_LOGLINE_INFO("Begin Start Service", "%s", "");
    for (CCommuThreadConfig& thread : m_lstThreadConfig) {
        if (!StartSingleThread(thread)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "StartSingleThread failed", "$threadname=%s",
                              thread.GetThreadName().c_str());
            return false;
        }
    }
    KEP_LOGLINE_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::StartSingleThread(CCommuThreadConfig& threadConfig) {
    KEP_LOGLINE_INFO("Begin Start Single Net Service Thread", "%s", "");
    const std::string& name = threadConfig.GetThreadName();

    CThread* thread = new (std::nothrow) CThread();
    if (thread == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCommuThread is null.");
        return false;
    }
    CNetElementMgr* manager = new (std::nothrow) CNetElementMgr();
    if (manager == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create NetElementToMgr failed", "$CommuThreadName=%s", name.c_str());
        DeleteThread(thread);
        return false;
    }
    CountFrameworkObject(1);

    for (const std::string& elementName : threadConfig.GetNetElementList()) {
        if (!AddNetElementToMgr(elementName, manager, thread)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "AddNetElementToMgr failed", "$name=%s", elementName.c_str());
            DeleteManager(manager);
            DeleteThread(thread);
            return false;
        }
    }

    CCommuService* service = new (std::nothrow) CCommuService();
    if (service == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create CommuService failed", "$CommuThreadName=%s", name.c_str());
        DeleteManager(manager);
        DeleteThread(thread);
        return false;
    }
    service->SetServiceID(COMMU_SERVICE_ID);
    service->SetElementMgr(manager);
    if (thread->AddService(service) != 0) {
        // Not held by the thread: the service goes, and the manager with it.
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add CommuService failed", "$CommuThreadName=%s", name.c_str());
        delete service;
        DeleteThread(thread);
        return false;
    }
    thread->setTimeout(m_uiThreadTimeout);
    thread->SetIdleTime(threadConfig.GetIdleTime());
    thread->SetCmdQueueLength(threadConfig.GetCmdQueueLength());
    thread->SetIsCommuThread(true);

    if (thread->open(name.c_str(), true) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Open CommuThread failed", "$CommuThreadName=%s", name.c_str());
        DeleteThread(thread);
        return false;
    }
    if (CThreadMgr::instance().AddThread(thread) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "AddThread failed", "$CommuThreadName=%s", name.c_str());
        thread->close();
        DeleteThread(thread);
        return false;
    }
    KEP_LOGLINE_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::AddNetElementToMgr(const std::string& elementName, CNetElementMgr* manager,
                                                 CThread* thread) {
    KEP_LOGLINE_INFO("Begin Add NetElement To Mgr", "%s", "");
    if (thread == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pThread is null.");
        return false;
    }
    CNetElementConfig* element = GetNetElementConfigByName(elementName);
    if (element == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pElementConfig is null.");
        CStartupReport::Fail("%s: %s names \"%s\", which no NetElement declares", GetConfigFile().c_str(), kRunName,
                             elementName.c_str());
        return false;
    }
    ILinkCreater* creater = nullptr;
    if (!CreateLinkCreater(element, creater, false)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Element CreateLinkCreater failed", "$dllname=%s", elementName.c_str());
        return false;
    }
    if (!CheckServerTlsFiles(*element)) {
        DeleteCreater(creater);
        return false;
    }
    INetElement* made = nullptr;
    if (!CreateNetElement(element, manager, made)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Element CreateNetElement failed", "$dllname=%s", elementName.c_str());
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
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Element CreateClientLink failed", "elementname=%s", elementName.c_str());
        DeleteElement(made);
        return false;
    }
    const int type = static_cast<int>(element->GetElementType());
    if (manager == nullptr || !manager->AddElement(type, made)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add Element to Mgr failed", "$elementname=%s", elementName.c_str());
        CStartupReport::Fail("%s: NetElement %s has the NetElementType %d of another element of its CommuThread",
                             GetConfigFile().c_str(), elementName.c_str(), type);
        DeleteElement(made);
        return false;
    }
    CNetElemenThreadMgr::instance().addToMap(type, thread);
    KEP_LOGLINE_INFO("End Load NetServcie Config", "%s", "");
    return true;
}

bool CLoadNetServcieByConfig::CreateLinkCreater(CNetElementConfig* element, ILinkCreater*& creater,
                                                bool protocolNameIsLibrary) {
    creater = nullptr;
    if (element == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pElementConfig is null.");
        return false;
    }
    const CNetProtocolConfig& protocol = element->GetNetProtocolConfig();
    std::string library;
    if (protocolNameIsLibrary) {
        library = protocol.GetProtocolName();
    } else {
        ProtocolDllConfigMap::const_iterator it = m_mapProtocolDllConfig.find(protocol.GetProtocolName());
        if (it == m_mapProtocolDllConfig.end()) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find the protocol lib config", "$protocolname = %s",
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
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load dll failed", "$dllname = %s", library.c_str());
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
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "export Create Function of Protocol failed", "$Protocolname = %s",
                          library.c_str());
        if (startup) {
            CStartupReport::Fail("%s: NetElement %s: protocol plug-in DllName \"%s\" does not export %s",
                                 GetConfigFile().c_str(), element->GetElementName().c_str(), library.c_str(),
                                 CREATE_LINK_CREATER_FUNC);
        }
        return false;
    }
    ILinkCreater* made = create();
    if (made == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pTempCreater is null.");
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
        KEP_LOGLINE_NULLPTR("Point pElementConfig is null.");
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
        KEP_LOGLINE_NULLPTR("Point pTempElement is null.");
        return false;
    }
    CountFrameworkObject(1);

    if (server) {
        CTCPServer* tcpServer = static_cast<CTCPServer*>(temp);
        const CNetServerConfig& listen = element->GetNetServerConfig();
        ACE_INET_Addr local;
        if (!MakeIPv4Addr(local, listen.GetLocalIP(), listen.GetListenPort())) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "server local address invalid", "$elementname=%s, $ip=%s, $port=%u",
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
        KEP_LOGLINE_NULLPTR("Point pElementConfig is null.");
        return false;
    }
    if (made == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pNetElement is null.");
        return false;
    }
    ILinkCreater* creater = made->GetLinkCreater();
    if (creater == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pLinkCreater is null.");
        return false;
    }
    for (const CNetClientConfig& client : element->GetNetClientConfigList()) {
        if (client.GetPeerIP().empty()) {
            continue;
        }
        ILink* link = creater->CreateLink();
        if (link == nullptr) {
            KEP_LOGLINE_NULLPTR("Point pClientLink is null.");
            return false;
        }
        if (!MakeIPv4Addr(link->m_peerAddr, client.GetPeerIP(), client.GetPeerPort()) ||
            !MakeIPv4Addr(link->m_localAddr, client.GetLocalIP(), client.GetLocalPort())) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "client link address invalid", "$peer=%s:%u, $local=%s:%u",
                              client.GetPeerIP().c_str(), client.GetPeerPort(), client.GetLocalIP().c_str(),
                              client.GetLocalPort());
            DeleteLink(link);
            return false;
        }
        link->m_pElement = made;
        link->m_strLoginLinkID = client.GetNetElementID();

        unsigned char buffer[NET_LINK_ID_LEN + 1];
        std::memset(buffer, 0, sizeof(buffer));
        if (GenerateRandomChars(buffer, static_cast<int>(NET_LINK_ID_LEN)) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "generate random chars for linkid failed.", "error code is [%d].", errno);
        }
        buffer[NET_LINK_ID_LEN] = '\0';
        const std::string linkId(reinterpret_cast<const char*>(buffer));
        link->m_strLinkID = linkId;

        if (!made->AddLink(linkId, link)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "add link failed", "%s", "");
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
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "can not find element config", "$name=%s", elementName.c_str());
        return nullptr;
    }
    return &it->second;
}

}  // namespace BP
