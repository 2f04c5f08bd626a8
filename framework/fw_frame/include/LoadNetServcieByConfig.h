// Loader of the network configuration (net.xml) and the network start-up
// built from it.
//
// LoadService(path) reads the file into the configuration records of
// NetElementConfig.h, checking every value (defaults in place of invalid
// optional values, refusal of a file whose faults leave an element unusable),
// then builds, for each communication thread of the file, a service thread
// with a network-element manager, its elements (each with the link creater of
// its protocol plug-in, loaded by DllName through the library search), the
// configured client links and the communication service, and registers the
// thread. The loader owns only the configuration records; the threads,
// elements and links it starts outlive it:
//
//   BP::CLoadNetServcieByConfig loader;
//   bool ok = loader.LoadService(configFolder + "/net.xml");
#pragma once

#include "NetElementConfig.h"
#include "NotedConfigAlarmer.h"
#include "Xml.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>

namespace BP {

class CNetElementMgr;
class CNetFactory;
class CThread;
class ILinkCreater;
class INetElement;

class CLoadNetServcieByConfig : private CNotedConfigAlarmer {
public:
    typedef std::list<CCommuThreadConfig> ThreadConfigList;
    typedef std::map<std::string, CProtocolDllConfig> ProtocolDllConfigMap;
    typedef std::map<std::string, CNetElementConfig> NetElementConfigMap;

    // Name of the factory function that a protocol plug-in exports.
    static const char* const CREATE_LINK_CREATER_FUNC;
    // Service id of the communication service of every communication thread.
    static constexpr unsigned COMMU_SERVICE_ID = 1;

    CLoadNetServcieByConfig();
    virtual ~CLoadNetServcieByConfig();

    CLoadNetServcieByConfig(const CLoadNetServcieByConfig&) = delete;
    CLoadNetServcieByConfig& operator=(const CLoadNetServcieByConfig&) = delete;

    // Reads the file (full path) and starts the network. True when every
    // communication thread runs, or when this loader had started it before.
    bool LoadService(const std::string& path);

    // What the loader holds (read-only).
    bool IsStarted() const { return m_bStarted; }
    uint32_t GetThreadTimeout() const { return m_uiThreadTimeout; }
    const ThreadConfigList& GetThreadConfigList() const { return m_lstThreadConfig; }
    const ProtocolDllConfigMap& GetProtocolDllConfigMap() const { return m_mapProtocolDllConfig; }
    const NetElementConfigMap& GetNetElementConfigMap() const { return m_mapNetElementConfig; }

protected:
    // The whole reading of the file; false at the first fault that makes the
    // file unusable, after a start-up line naming the file and the fault.
    bool LoadConfig(const std::string& path);

    // Loads the element's protocol plug-in and makes a link creater carrying
    // the element's protocol settings. With protocolNameIsLibrary the protocol
    // name itself is the library name; otherwise the Net/Protocols entry of
    // that name gives it. `creater` is null unless the result is true.
    bool CreateLinkCreater(CNetElementConfig* element, ILinkCreater*& creater, bool protocolNameIsLibrary);
    // Makes the element of the configuration's kind and starts it. `made` is
    // null until the element exists; on false a made element is the caller's
    // to delete.
    bool CreateNetElement(CNetElementConfig* element, CNetElementMgr* manager, INetElement*& made);

private:
    friend class CNetFactory;

    // Reading.
    bool LoadAllThreadConfig();
    bool LoadNetElementListByThread(CCommuThreadConfig& thread);
    bool LoadAllNetElementConfig();
    bool LoadProtocolByNetElement(CNetProtocolConfig& protocol);
    void LoadProtocolInfoByNetElement(CNetProtocolConfig& protocol);
    void LoadProtocolMaxBodySize(CNetProtocolConfig& protocol);
    void LoadProtocolReconnectInterval(CNetProtocolConfig& protocol);
    void LoadProtocolMultiThread(CNetProtocolConfig& protocol);
    bool LoadClientListByNetElement(std::list<CNetClientConfig>& clients);
    bool LoadClientByNetElement(CNetClientConfig& client);
    bool LoadServerByNetElement(CNetServerConfig& server);
    bool LoadClientIPListByServer(CNetServerConfig& server);
    bool LoadAllProtocolDllConfig();

    // Finds a child of the current parent by name and takes its text.
    bool FindValue(const char* name, std::string& value);
    // Line for a fault whose table names no line of its own.
    void ReportInvalidValue(const char* item, const std::string& value, const char* defaultValue);

    // Start-up.
    // The certificate chain and the private key of a TLS server element can
    // be read; false after the start-up line that names the file.
    bool CheckServerTlsFiles(const CNetElementConfig& element);
    bool StartService();
    bool StartSingleThread(CCommuThreadConfig& thread);
    bool AddNetElementToMgr(const std::string& elementName, CNetElementMgr* manager, CThread* thread);
    bool CreateClientLink(CNetElementConfig* element, INetElement* made);
    CNetElementConfig* GetNetElementConfigByName(const std::string& elementName);

    bool m_bStarted;
    VESK::CXml m_oXml;
    ThreadConfigList m_lstThreadConfig;
    ProtocolDllConfigMap m_mapProtocolDllConfig;
    NetElementConfigMap m_mapNetElementConfig;
    uint32_t m_uiThreadTimeout;
};

}  // namespace BP
