#include "NetElementConfig.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <algorithm>
#include <strings.h>

namespace BP {

namespace {
bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }
}  // namespace

// ---- CProtocolDllConfig ----

CProtocolDllConfig::CProtocolDllConfig() = default;
CProtocolDllConfig::CProtocolDllConfig(const CProtocolDllConfig& other) = default;
CProtocolDllConfig& CProtocolDllConfig::operator=(const CProtocolDllConfig& other) = default;
CProtocolDllConfig::~CProtocolDllConfig() = default;

// ---- CCommuThreadConfig ----

CCommuThreadConfig::CCommuThreadConfig() : m_bConnectDatabase(false), m_uiCmdQueueLength(30000), m_uiIdleTime(5) {}
CCommuThreadConfig::CCommuThreadConfig(const CCommuThreadConfig& other) = default;
CCommuThreadConfig& CCommuThreadConfig::operator=(const CCommuThreadConfig& other) = default;
CCommuThreadConfig::~CCommuThreadConfig() = default;

void CCommuThreadConfig::AddNetElement(const std::string& name) {
    if (name.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "element name empty", "%s", "");
        return;
    }
    if (std::find(m_lstNetElement.begin(), m_lstNetElement.end(), name) != m_lstNetElement.end()) {
        KEP_LOGLINE_INFO("element has already found", "$elementname = %s", name.c_str());
        return;
    }
    m_lstNetElement.push_back(name);
}

// ---- CNetClientConfig ----

CNetClientConfig::CNetClientConfig() : m_uPeerPort(0), m_uLocalPort(0) {}
CNetClientConfig::CNetClientConfig(const CNetClientConfig& other) = default;
CNetClientConfig& CNetClientConfig::operator=(const CNetClientConfig& other) = default;
CNetClientConfig::~CNetClientConfig() = default;

// ---- CNetServerConfig ----

CNetServerConfig::CNetServerConfig() : m_uiListenPort(0) {}
CNetServerConfig::CNetServerConfig(const CNetServerConfig& other) = default;
CNetServerConfig& CNetServerConfig::operator=(const CNetServerConfig& other) = default;
CNetServerConfig::~CNetServerConfig() = default;

void CNetServerConfig::AddClientIP(const std::string& ip) {
    if (ip.empty()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ip is empty", "%s", "");
        return;
    }
    if (std::find(m_lstClientIP.begin(), m_lstClientIP.end(), ip) != m_lstClientIP.end()) {
        KEP_LOGLINE_INFO("ip has already found", "$ip = %s", ip.c_str());
        return;
    }
    m_lstClientIP.push_back(ip);
}

// ---- CNetProtocolConfig ----

CNetProtocolConfig::CNetProtocolConfig()
    : m_enTransProtocol(LTYPE_TCP),
      m_uiConnectionType(0),
      m_uiHeartbeatInterval(10),
      m_uiHeartbeatTimeout(30),
      m_uiBufferSize(DEFAULT_BUFFER_SIZE),
      m_bSecuritySocket(false),
      m_enAuthType(AUTH_NONE),
      m_uiMaxBodySize(DEFAULT_MAX_BODY_SIZE),
      m_uiReconnectInterval(3),
      m_uiMultiThread(0) {}
CNetProtocolConfig::CNetProtocolConfig(const CNetProtocolConfig& other) = default;
CNetProtocolConfig& CNetProtocolConfig::operator=(const CNetProtocolConfig& other) = default;
CNetProtocolConfig::~CNetProtocolConfig() = default;

void CNetProtocolConfig::SetTransProtocol(const std::string& text) {
    m_enTransProtocol = EqualsNoCase(text, "UDP") ? LTYPE_UDP : LTYPE_TCP;
}

void CNetProtocolConfig::SetConnectionType(uint32_t type) { m_uiConnectionType = type > 2 ? 0 : type; }

void CNetProtocolConfig::SetHeartbeatInterval(uint32_t seconds) { m_uiHeartbeatInterval = seconds == 0 ? 10 : seconds; }

void CNetProtocolConfig::SetHeartbeatTimeout(uint32_t seconds) { m_uiHeartbeatTimeout = seconds == 0 ? 30 : seconds; }

void CNetProtocolConfig::SetBufferSize(uint32_t kib) {
    m_uiBufferSize = (kib >= 1 && kib <= 1024) ? kib * 1024U : DEFAULT_BUFFER_SIZE;
}

void CNetProtocolConfig::SetMaxBodySize(uint32_t kib) {
    m_uiMaxBodySize = (kib >= 1 && kib <= 16384) ? kib * 1024U : DEFAULT_MAX_BODY_SIZE;
}

// ---- CNetElementConfig ----

CNetElementConfig::CNetElementConfig() : m_uiElementType(0), m_bServiceType(false) {}
CNetElementConfig::CNetElementConfig(const CNetElementConfig& other) = default;
CNetElementConfig& CNetElementConfig::operator=(const CNetElementConfig& other) = default;
CNetElementConfig::~CNetElementConfig() = default;

void CNetElementConfig::SetServiceType(const std::string& text) { m_bServiceType = !EqualsNoCase(text, "Client"); }

}  // namespace BP
