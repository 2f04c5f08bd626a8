// Network start-up from the configuration read out of net.xml.
#include "NetConfig.h"

#include "BPDllLoad.h"
#include "BPValueCheck.h"
#include "Cmd.h"
#include "CommuService.h"
#include "ILink.h"
#include "ILinkCreater.h"
#include "INetElement.h"
#include "KepBaseUtil.h"
#include "NetCfgLog.h"
#include "NetElementMgr.h"
#include "NetTCPClient.h"
#include "NetTCPServer.h"
#include "NetUDPElement.h"
#include "Thread.h"
#include "ThreadMgr.h"

#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace BP {

namespace {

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
        return false;
    }
    ILinkCreater* creater = nullptr;
    if (!CreateLinkCreater(element, creater, false)) {
        NETCFG_LOG_ERR("Element CreateLinkCreater failed", "$dllname=%s", elementName.c_str());
        return false;
    }
    INetElement* made = nullptr;
    if (!CreateNetElement(element, manager, made)) {
        NETCFG_LOG_ERR("Element CreateNetElement failed", "$dllname=%s", elementName.c_str());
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
            return false;
        }
        library = it->second.GetDllName();
    }

    CDllLoadMgr& loader = CDllLoadMgr::Instance();
    if (loader.LoadDll(library, false) != 0) {
        NETCFG_LOG_ERR("load dll failed", "$dllname = %s", library.c_str());
        return false;
    }
    CreateLinkCreaterFunc create =
        reinterpret_cast<CreateLinkCreaterFunc>(loader.GetFunctionPtr(library, CREATE_LINK_CREATER_FUNC));
    if (create == nullptr) {
        NETCFG_LOG_ERR("export Create Function of Protocol failed", "$Protocolname = %s", library.c_str());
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

CNetElementConfig* CLoadNetServcieByConfig::GetNetElementConfigByName(const std::string& elementName) {
    NetElementConfigMap::iterator it = m_mapNetElementConfig.find(elementName);
    if (it == m_mapNetElementConfig.end()) {
        NETCFG_LOG_ERR("can not find element config", "$name=%s", elementName.c_str());
        return nullptr;
    }
    return &it->second;
}

}  // namespace BP
