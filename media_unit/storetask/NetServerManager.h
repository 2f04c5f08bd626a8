// The server table of the signalling links: the configured servers (from
// KEP_MU/ConnectServerList and one section per server) and the client
// entries of peers that logged on, kept by id and by socket index; heartbeat
// counting, keep-alives and taking silent clients off line.
// Ownership: the manager owns every entry it holds; entries taken off line
// stay allocated until release (lookups hand out plain pointers).
// Results: add_server 0 done, -1 refused, 3 out of memory, 88 failed.
// Thread notes: m_Mutex_server_map (recursive) guards both maps;
// remote_server_ is complete before the timer and monitor threads use it.
#pragma once

#include "NetServer.h"
#include "RemoteServer.h"
#include "SvcHandlerBase.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

struct Server_Info {
    int index;
    const char* name;
};

class CNet_Server_Manager {
public:
    static const Server_Info server_info_[ZORV_PLATFORM_SERVER_TYPE_MAX];

    CNet_Server_Manager() : p_reactor_(nullptr) {}
    virtual ~CNet_Server_Manager() { p_reactor_ = nullptr; }

    void reactor(ACE_Reactor* r) { p_reactor_ = r; }
    virtual bool logon(MU_MSG_QUEUE* msgQueue, MU_MSG_QUEUE* eventQueue);
    virtual int re_connect(RECONNECT_EVENT_MSG* event);
    virtual bool create_server_by_config();
    // The list text ("" when the key is empty); the default when the key is missing.
    std::string read_server_list();
    int read_config_create_server(const char* name, uint8_t type, uint8_t index, CNet_Server*& server);
    static int server_name_to_type(const char* name);

    int add_server(int socketIndex, const char* id, uint8_t type, uint32_t ipHost);
    CNet_Server* query_server(const char* id);
    CNet_Server* get_server(const char* id);
    bool is_server_exist(const char* id);
    int off_line(int socketIndex, std::string& id);
    bool online(const char* id);
    int send_msg(int socketIndex, ACE_Message_Block* mb);
    int send_msg(const char* id, ACE_Message_Block* mb);
    void keep_alive(const char* header);
    void check_heartbeat();
    bool receive_heartbeat(const char* message);
    void check_client_heartbeat();
    int stop() { return 0; }
    void release();

    const std::vector<CRemote_Server*>& remote_servers() const { return remote_server_; }

private:
    ACE_Reactor* p_reactor_;
    std::vector<CRemote_Server*> remote_server_;
    std::unordered_map<std::string, CNet_Server*> server_map_;
    std::unordered_map<int, CNet_Server*> handle_server_map_;
    std::vector<CNet_Server*> retired_;
    std::recursive_mutex m_Mutex_server_map;
};
