// In-memory records of the network configuration (net.xml): protocol
// plug-ins, communication threads, network elements with their protocol
// settings, listening side and client links. Plain copyable values; the few
// setters with rules apply the defaults and limits of the file format.
#pragma once

#include "NetLinkDefs.h"

#include <cstdint>
#include <list>
#include <string>

namespace BP {

// One Net/Protocols/Protocol entry.
class CProtocolDllConfig {
public:
    CProtocolDllConfig();
    CProtocolDllConfig(const CProtocolDllConfig& other);
    CProtocolDllConfig& operator=(const CProtocolDllConfig& other);
    virtual ~CProtocolDllConfig();

    const std::string& GetProtocolName() const { return m_strProtocolName; }
    void SetProtocolName(const std::string& name) { m_strProtocolName = name; }
    const std::string& GetDllName() const { return m_strDllName; }
    void SetDllName(const std::string& name) { m_strDllName = name; }

private:
    std::string m_strProtocolName;
    std::string m_strDllName;
};

// One Net/Threads/CommuThread entry.
class CCommuThreadConfig {
public:
    CCommuThreadConfig();
    CCommuThreadConfig(const CCommuThreadConfig& other);
    CCommuThreadConfig& operator=(const CCommuThreadConfig& other);
    virtual ~CCommuThreadConfig();

    bool IsConnectDatabase() const { return m_bConnectDatabase; }
    void SetConnectDatabase(bool on) { m_bConnectDatabase = on; }
    const std::string& GetThreadName() const { return m_strThreadName; }
    void SetThreadName(const std::string& name) { m_strThreadName = name; }
    uint32_t GetCmdQueueLength() const { return m_uiCmdQueueLength; }
    void SetCmdQueueLength(uint32_t length) { m_uiCmdQueueLength = length; }
    uint32_t GetIdleTime() const { return m_uiIdleTime; }
    void SetIdleTime(uint32_t ms) { m_uiIdleTime = ms; }
    std::list<std::string>& GetNetElementList() { return m_lstNetElement; }
    const std::list<std::string>& GetNetElementList() const { return m_lstNetElement; }
    // Appends a name: an empty name is refused, a repeated one is not added again.
    void AddNetElement(const std::string& name);

private:
    bool m_bConnectDatabase;
    std::string m_strThreadName;
    uint32_t m_uiCmdQueueLength;
    uint32_t m_uiIdleTime;
    std::list<std::string> m_lstNetElement;
};

// One ClientList/Client entry of a client element.
class CNetClientConfig {
public:
    CNetClientConfig();
    CNetClientConfig(const CNetClientConfig& other);
    CNetClientConfig& operator=(const CNetClientConfig& other);
    virtual ~CNetClientConfig();

    const std::string& GetPeerIP() const { return m_PeerIP; }
    void SetPeerIP(const std::string& ip) { m_PeerIP = ip; }
    uint32_t GetPeerPort() const { return m_uPeerPort; }
    void SetPeerPort(uint32_t port) { m_uPeerPort = port; }
    const std::string& GetLocalIP() const { return m_LocalIP; }
    void SetLocalIP(const std::string& ip) { m_LocalIP = ip; }
    uint32_t GetLocalPort() const { return m_uLocalPort; }
    void SetLocalPort(uint32_t port) { m_uLocalPort = port; }
    const std::string& GetNetElementID() const { return m_strNetElementID; }
    void SetNetElementID(const std::string& id) { m_strNetElementID = id; }

private:
    std::string m_PeerIP;
    uint32_t m_uPeerPort;
    std::string m_LocalIP;
    uint32_t m_uLocalPort;
    std::string m_strNetElementID;
};

// The Server entry of a server element.
class CNetServerConfig {
public:
    CNetServerConfig();
    CNetServerConfig(const CNetServerConfig& other);
    CNetServerConfig& operator=(const CNetServerConfig& other);
    virtual ~CNetServerConfig();

    const std::string& GetLocalIP() const { return m_strLocalIP; }
    void SetLocalIP(const std::string& ip) { m_strLocalIP = ip; }
    uint32_t GetListenPort() const { return m_uiListenPort; }
    void SetListenPort(uint32_t port) { m_uiListenPort = port; }
    const std::string& GetNetElementID() const { return m_strNetElementID; }
    void SetNetElementID(const std::string& id) { m_strNetElementID = id; }
    std::list<std::string>& GetClientIPList() { return m_lstClientIP; }
    const std::list<std::string>& GetClientIPList() const { return m_lstClientIP; }
    // Appends an address: an empty text is refused, a repeated one is not added again.
    void AddClientIP(const std::string& ip);

private:
    std::string m_strLocalIP;
    uint32_t m_uiListenPort;
    std::string m_strNetElementID;
    std::list<std::string> m_lstClientIP;
};

// The Protocol entry of an element.
class CNetProtocolConfig {
public:
    static constexpr uint32_t DEFAULT_BUFFER_SIZE = 1048576;
    static constexpr uint32_t DEFAULT_MAX_BODY_SIZE = 16777216;

    CNetProtocolConfig();
    CNetProtocolConfig(const CNetProtocolConfig& other);
    CNetProtocolConfig& operator=(const CNetProtocolConfig& other);
    virtual ~CNetProtocolConfig();

    const std::string& GetProtocolName() const { return m_strProtocolName; }
    void SetProtocolName(const std::string& name) { m_strProtocolName = name; }
    enLinkType GetTransProtocol() const { return m_enTransProtocol; }
    // "UDP" in any letter case gives LTYPE_UDP, any other text LTYPE_TCP.
    void SetTransProtocol(const std::string& text);
    uint32_t GetConnectionType() const { return m_uiConnectionType; }
    // 0, 1 or 2; a larger value is stored as 0.
    void SetConnectionType(uint32_t type);
    uint32_t GetHeartbeatInterval() const { return m_uiHeartbeatInterval; }
    // 0 is stored as 10.
    void SetHeartbeatInterval(uint32_t seconds);
    uint32_t GetHeartbeatTimeout() const { return m_uiHeartbeatTimeout; }
    // 0 is stored as 30.
    void SetHeartbeatTimeout(uint32_t seconds);
    uint32_t GetBufferSize() const { return m_uiBufferSize; }
    // In KiB: 1..1024 stored as bytes, any other value as 1048576.
    void SetBufferSize(uint32_t kib);
    bool GetSecuritySocket() const { return m_bSecuritySocket; }
    void SetSecuritySocket(bool on) { m_bSecuritySocket = on; }
    const std::string& GetPriPemFileKey() const { return m_strPriPemFileKey; }
    void SetPriPemFileKey(const std::string& key) { m_strPriPemFileKey = key; }
    ProtocolAuthType GetAuthType() const { return m_enAuthType; }
    void SetAuthType(ProtocolAuthType type) { m_enAuthType = type; }
    const std::string& GetAuthKey() const { return m_strAuthKey; }
    void SetAuthKey(const std::string& key) { m_strAuthKey = key; }
    const std::string& GetAuthKeyIv() const { return m_strAuthKeyIv; }
    void SetAuthKeyIv(const std::string& iv) { m_strAuthKeyIv = iv; }
    const std::list<uint32_t>& GetAuthMessageList() const { return m_lstAuthMessage; }
    // Appends, repeats included.
    void AddAuthMessage(uint32_t msgType) { m_lstAuthMessage.push_back(msgType); }
    uint32_t GetMaxBodySize() const { return m_uiMaxBodySize; }
    // In KiB: 1..16384 stored as bytes, any other value as 16777216.
    void SetMaxBodySize(uint32_t kib);
    uint32_t GetReconnectInterval() const { return m_uiReconnectInterval; }
    void SetReconnectInterval(uint32_t seconds) { m_uiReconnectInterval = seconds; }
    uint32_t GetMultiThread() const { return m_uiMultiThread; }
    void SetMultiThread(uint32_t count) { m_uiMultiThread = count; }

private:
    std::string m_strProtocolName;
    enLinkType m_enTransProtocol;
    uint32_t m_uiConnectionType;
    uint32_t m_uiHeartbeatInterval;
    uint32_t m_uiHeartbeatTimeout;
    uint32_t m_uiBufferSize;
    bool m_bSecuritySocket;
    std::string m_strPriPemFileKey;
    ProtocolAuthType m_enAuthType;
    std::string m_strAuthKey;
    std::string m_strAuthKeyIv;
    std::list<uint32_t> m_lstAuthMessage;
    uint32_t m_uiMaxBodySize;
    uint32_t m_uiReconnectInterval;
    uint32_t m_uiMultiThread;
};

// One Net/NetElements/NetElement entry.
class CNetElementConfig {
public:
    CNetElementConfig();
    CNetElementConfig(const CNetElementConfig& other);
    CNetElementConfig& operator=(const CNetElementConfig& other);
    virtual ~CNetElementConfig();

    const std::string& GetElementName() const { return m_strElementName; }
    void SetElementName(const std::string& name) { m_strElementName = name; }
    uint32_t GetElementType() const { return m_uiElementType; }
    void SetElementType(uint32_t type) { m_uiElementType = type; }
    CNetProtocolConfig& GetNetProtocolConfig() { return m_protocolConfig; }
    const CNetProtocolConfig& GetNetProtocolConfig() const { return m_protocolConfig; }
    // True for a server; "Client" in any letter case gives false.
    bool GetServiceType() const { return m_bServiceType; }
    void SetServiceType(const std::string& text);
    CNetServerConfig& GetNetServerConfig() { return m_serverConfig; }
    const CNetServerConfig& GetNetServerConfig() const { return m_serverConfig; }
    std::list<CNetClientConfig>& GetNetClientConfigList() { return m_lstClientConfig; }
    const std::list<CNetClientConfig>& GetNetClientConfigList() const { return m_lstClientConfig; }

private:
    std::string m_strElementName;
    uint32_t m_uiElementType;
    CNetProtocolConfig m_protocolConfig;
    bool m_bServiceType;
    CNetServerConfig m_serverConfig;
    std::list<CNetClientConfig> m_lstClientConfig;
};

}  // namespace BP
