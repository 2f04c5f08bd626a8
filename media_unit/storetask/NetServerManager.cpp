#include "NetServerManager.h"

#include "GeConfig.h"
#include "GeSubSystem.h"
#include "KepLogLine.h"
#include "SSUtilities.h"
#include "SendSignalQueue.h"
#include "ZorvHeader.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <set>

const Server_Info CNet_Server_Manager::server_info_[ZORV_PLATFORM_SERVER_TYPE_MAX] = {
    {0, ""},       {1, "KEP_SMU"}, {2, "KEP_SCU"}, {3, "KEP_CMU"},  {4, "KEP_OMU"},
    {5, "KEP_MU"}, {6, "KEP_VUZ"}, {7, "KEP_PCG"}, {8, "KEP_MAUS"}, {9, "KEP_MTU"}};

std::string CNet_Server_Manager::read_server_list() {
    char list[128] = {0};
    if (CGE_Config::instance()->get("KEP_MU", "ConnectServerList", list, sizeof(list)) != 0) {
        KEP_LOGLINE_ERROR(0, "Use default value!", "No config item[%s]", "ConnectServerList");
        return "KEP_SCU,KEP_OMU,KEP_MAUS";
    }
    if (list[0] == '\0') KEP_LOGLINE_DEBUG("No server need to connect .");
    return list;
}

int CNet_Server_Manager::server_name_to_type(const char* name) {
    if (name == nullptr || *name == '\0') {
        KEP_LOGLINE_ERROR(0, "Input parameter: strServerName ", "incorrect.");
        return -1;
    }
    const size_t len = std::strlen(name);
    for (int i = 0; i < ZORV_PLATFORM_SERVER_TYPE_MAX; ++i) {
        if (std::strncmp(server_info_[i].name, name, len) == 0 && std::strlen(server_info_[i].name) >= len) return i;
    }
    return -1;
}

int CNet_Server_Manager::read_config_create_server(const char* name, uint8_t type, uint8_t index,
                                                   CNet_Server*& server) {
    char ip[127] = {0};
    char port[127] = {0};
    if (CGE_Config::instance()->get(name, "Ip", ip, sizeof(ip)) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to ", "get the item [%s] in the config field [%s].", "Ip", name);
        return -1;
    }
    if (CGE_Config::instance()->get(name, "Port", port, sizeof(port)) != 0) {
        KEP_LOGLINE_ERROR(0, "CNet_Server_Manager::read_config_create_server ",
                          "Failure to get the item [%s] in the config field[%s].", "Port", name);
        return -1;
    }
    if (digit_check(port) != 0) {
        KEP_LOGLINE_ERROR(0, "ALARM_MU_CONFIG_READ_FAIL",
                          "Location=./kep_mu/config/MU.conf,ParaName=Port CurrentValue=%s,DefaultValue=", port);
        return -1;
    }
    if (ip[0] == '\0' && CGE_Config::instance()->get("KEP_MU", "LocalIp", ip, sizeof(ip)) != 0) {
        KEP_LOGLINE_ERROR(0, "Failure to get the", " item [%s] in the config field [%s].", "LocalIp", name);
        return -1;
    }
    const uint16_t portValue = static_cast<uint16_t>(std::strtoul(port, nullptr, 10) & 0xFFFF);
    CRemote_Server* remote = new (std::nothrow) CRemote_Server(name, type, index);
    if (remote == nullptr) {
        KEP_LOGLINE_ERROR(0, "Fail new memory for server[%s]", "%s", name);
        return -1;
    }
    if (remote->init("", -1, inet_addr(ip), htons(portValue)) != 0) {
        delete remote;
        return -1;
    }
    server = remote;
    return 0;
}

bool CNet_Server_Manager::create_server_by_config() {
    const std::string list = read_server_list();
    size_t at = 0;
    while (at < list.size()) {
        const size_t end = list.find_first_of(", ", at);
        const std::string token = list.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? list.size() : end + 1;
        if (token.empty()) continue;
        const int type = server_name_to_type(token.c_str());
        if (type == -1) return false;
        CNet_Server* server = nullptr;
        if (read_config_create_server(token.c_str(), static_cast<uint8_t>(type), static_cast<uint8_t>(type), server) !=
            0) {
            return false;
        }
        remote_server_.push_back(static_cast<CRemote_Server*>(server));
    }
    return true;
}

bool CNet_Server_Manager::logon(MU_MSG_QUEUE* msgQueue, MU_MSG_QUEUE* eventQueue) {
    if (msgQueue == nullptr || eventQueue == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input parameter: Message queue is ", "NULL");
        return false;
    }
    if (!create_server_by_config()) {
        KEP_LOGLINE_ERROR(0, "CNet_Server_Manager", "create server by config failed!");
        return false;
    }
    for (CRemote_Server* s : remote_server_) {
        if (s->create_handler(p_reactor_, msgQueue, eventQueue) != 0) return false;
    }
    return true;
}

int CNet_Server_Manager::re_connect(RECONNECT_EVENT_MSG* event) {
    if (event == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input parameter: pbyMsg is NULL. ", "%s", "");
        return 0;
    }
    CRemote_Server* server = static_cast<CRemote_Server*>(event->Object);
    if (server == nullptr) {
        KEP_LOGLINE_ERROR(0, "Server object pointer is NULL. ", "%s", "");
        return 0;
    }
    return server->re_logon(event);
}

bool CNet_Server_Manager::is_server_exist(const char* id) {
    if (id == nullptr) return false;
    std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
    for (const auto& e : handle_server_map_) {
        if (std::strncmp(e.second->get_str_server_id(), id, 40) == 0) return true;
    }
    return false;
}

CNet_Server* CNet_Server_Manager::query_server(const char* id) {
    if (id == nullptr) {
        KEP_LOGLINE_ERROR(0, "Server ID to find is ", "NULL.");
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
    for (const auto& e : server_map_) {
        if (std::strncmp(e.second->get_str_server_id(), id, 40) == 0) return e.second;
    }
    return nullptr;
}

CNet_Server* CNet_Server_Manager::get_server(const char* id) {
    if (id == nullptr) {
        KEP_LOGLINE_ERROR(0, "Server ID to find is ", "NULL.");
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
    auto it = server_map_.find(id);
    return it == server_map_.end() ? nullptr : it->second;
}

bool CNet_Server_Manager::online(const char* id) {
    if (id == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input parameter illegal: server ID to find is ", "NULL");
        return false;
    }
    CNet_Server* s = get_server(id);
    return s != nullptr && s->online();
}

int CNet_Server_Manager::add_server(int socketIndex, const char* id, uint8_t type, uint32_t ipHost) {
    if (id == nullptr) {
        KEP_LOGLINE_ERROR(0, "Server ID to creat is NULL.", "%s", "");
        return -1;
    }
    if (is_server_exist(id)) {
        KEP_LOGLINE_ERROR(0, "Server is exist.", "server id:%s server type:%d", id, type);
        return -1;
    }
    CNet_Server* entry = get_server(id);
    if (entry != nullptr) {
        entry->off_line();
        std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
        server_map_.erase(id);
    } else if (type == ZORV_PLATFORM_SERVER_TYPE_VUZ || type == ZORV_PLATFORM_SERVER_TYPE_PCG) {
        entry = new (std::nothrow) CClient_App_Server(socketIndex, type);
    } else {
        entry = new (std::nothrow) CLocal_Client(socketIndex, type);
    }
    if (entry == nullptr) return 3;
    KEP_LOGLINE_INFO("add_server ", "socket index of server[%.40s] has been set to [%d].", id, socketIndex);
    {
        std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
        if (entry->init(id, socketIndex, htonl(ipHost), 0) != 0 ||
            !server_map_.emplace(entry->get_str_server_id(), entry).second) {
            KEP_LOGLINE_ERROR(0, "Failure to bind server", "errno: %d.", errno);
            delete entry;
            return 88;
        }
        if (!handle_server_map_.emplace(socketIndex, entry).second) {
            KEP_LOGLINE_ERROR(0, "Failure to bind server into handle map", "errno: %d.", errno);
            server_map_.erase(entry->get_str_server_id());
            delete entry;
            return 88;
        }
    }
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub == nullptr) {
        KEP_LOGLINE_ERROR(0, "add_server", "psubSytem is null");
        std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
        server_map_.erase(entry->get_str_server_id());
        handle_server_map_.erase(socketIndex);
        delete entry;
        return 88;
    }
    sub->server_socket_index(std::string(entry->get_str_server_id()), socketIndex);
    return 0;
}

int CNet_Server_Manager::off_line(int socketIndex, std::string& id) {
    CNet_Server* entry = nullptr;
    {
        std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
        auto it = handle_server_map_.find(socketIndex);
        if (it == handle_server_map_.end()) {
            KEP_LOGLINE_ERROR(0, "handle_server_map_ unbind", "strServerId = %s, nSendIndex = %d", "", socketIndex);
            return -1;
        }
        entry = it->second;
        handle_server_map_.erase(it);
        id = entry->get_str_server_id();
        server_map_.erase(id);
        retired_.push_back(entry);
    }
    entry->off_line();
    return 0;
}

int CNet_Server_Manager::send_msg(int socketIndex, ACE_Message_Block* mb) {
    if (mb == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input parameter illegal: mb is ", "NULL");
        return -1;
    }
    std::memcpy(mb->rd_ptr(), &socketIndex, sizeof(int));
    return CSend_Signal_Queue::instance()->send_msg(socketIndex, mb);
}

int CNet_Server_Manager::send_msg(const char* id, ACE_Message_Block* mb) {
    if (mb == nullptr) {
        KEP_LOGLINE_ERROR(0, "Input parameter illegal: mb is NULL", "%s", "");
        return 0;
    }
    CNet_Server* s = id != nullptr ? get_server(id) : nullptr;
    if (s == nullptr) {
        mb->release();
        return -1;
    }
    return s->send_msg(mb);
}

void CNet_Server_Manager::keep_alive(const char* header) {
    if (header == nullptr) return;
    KEP_LOGLINE_DEBUG("size of remote_server_ is [%lu]...", static_cast<unsigned long>(remote_server_.size()));
    for (CRemote_Server* s : remote_server_) {
        if (!s->runing()) continue;
        if (s->send_hb(header) != 0) break;
    }
}

void CNet_Server_Manager::check_heartbeat() {
    for (CRemote_Server* s : remote_server_) s->check_heartbeat_keep_alive_remote();
    std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
    for (auto& e : handle_server_map_) e.second->check_heartbeat_keep_alive();
}

bool CNet_Server_Manager::receive_heartbeat(const char* message) {
    if (message == nullptr) return false;
    const int index = byte2int(message);
    bool found = false;
    for (CRemote_Server* s : remote_server_) {
        if (s->send_queue() == index) {
            s->handle_heartbeat();
            found = true;
        }
    }
    if (found) return true;
    std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
    for (auto& e : handle_server_map_) {
        if (e.second->send_queue() == index) {
            e.second->handle_heartbeat();
            found = true;
        }
    }
    return found;
}

void CNet_Server_Manager::check_client_heartbeat() {
    std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
    std::vector<int> gone;
    for (auto& e : handle_server_map_) {
        const int before = e.second->send_queue();
        e.second->check_client_heartbeat();
        if (!e.second->online()) {
            KEP_LOGLINE_INFO("handle_server_map unbind", "index: %d,server_id:%s", before,
                             e.second->get_str_server_id());
            gone.push_back(e.first);
            server_map_.erase(e.second->get_str_server_id());
        }
    }
    for (int index : gone) {
        auto it = handle_server_map_.find(index);
        if (it != handle_server_map_.end()) {
            retired_.push_back(it->second);
            handle_server_map_.erase(it);
        }
    }
}

void CNet_Server_Manager::release() {
    {
        std::lock_guard<std::recursive_mutex> g(m_Mutex_server_map);
        std::set<CNet_Server*> all(retired_.begin(), retired_.end());
        for (auto& e : server_map_) all.insert(e.second);
        for (auto& e : handle_server_map_) all.insert(e.second);
        server_map_.clear();
        handle_server_map_.clear();
        retired_.clear();
        for (CNet_Server* s : all) delete s;
    }
    for (CRemote_Server*& s : remote_server_) {
        s->release();
        delete s;
        s = nullptr;
    }
    remote_server_.clear();
}
