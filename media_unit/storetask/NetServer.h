// Server entries of the signalling links: the common entry (id, socket
// index, address, heartbeat bookkeeping, link alarm, nonce) and the entries of
// peers that logged on to the unit (gateways, PCG units).
// Thread notes: client entries' heartbeat fields are touched under the
// manager's lock; a configured server guards its own (CRemote_Server).
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

enum ZORV_PLATFORM_SERVER_TYPE_CONST {
    ZORV_PLATFORM_SERVER_TYPE_NONE = 0,
    ZORV_PLATFORM_SERVER_TYPE_SMU = 1,
    ZORV_PLATFORM_SERVER_TYPE_SCU = 2,
    ZORV_PLATFORM_SERVER_TYPE_CMU = 3,
    ZORV_PLATFORM_SERVER_TYPE_OMU = 4,
    ZORV_PLATFORM_SERVER_TYPE_MU = 5,
    ZORV_PLATFORM_SERVER_TYPE_VUZ = 6,
    ZORV_PLATFORM_SERVER_TYPE_PCG = 7,
    ZORV_PLATFORM_SERVER_TYPE_MAUS = 8,
    ZORV_PLATFORM_SERVER_TYPE_MTU = 9,
    ZORV_PLATFORM_SERVER_TYPE_MAX = 10
};

class ACE_Message_Block;

class CNet_Server {
public:
    explicit CNet_Server(uint8_t serverType);
    virtual ~CNet_Server() {}

    // Id (empty keeps the current one), socket index, address and port in
    // network byte order (kept in host order); clears the nonce. 0, -1 for a null id.
    virtual int init(const char* id, int socketIndex, uint32_t ipNet, uint32_t portNet);
    // 0 taken off line, 1 not possible (no registry or unknown socket).
    virtual int off_line();

    uint8_t server_type() const { return server_type_; }
    int send_queue() const { return send_msg_queue_; }
    void set_send_queue(int index) { send_msg_queue_ = index; }
    uint32_t ip() const { return ip_; }
    uint32_t port() const { return port_; }
    const char* get_str_server_id() const { return str_server_id_; }
    bool online() const { return send_msg_queue_ >= 0; }

    int send_msg(ACE_Message_Block* mb);
    // Queues a copy of the 116-byte host-order header at the head: 0 or -1.
    int send_hb(const char* header);
    void handle_heartbeat();
    void check_heartbeat_keep_alive();
    void check_client_heartbeat();
    int alarm_disconnect();
    void SendAlarm(uint32_t kind);
    static void time2str(time_t t, char* buf, int size);
    void SetNonce(const std::string& nonce) { m_strNonce = nonce; }
    const std::string& GetNonce() const { return m_strNonce; }
    void AddBlackList(uint32_t ip);
    void DeleteBlackList(uint32_t ip);
    time_t last_heartbeat() const { return m_tLastHeartbeatTime; }
    uint32_t timeout_times() const { return m_nTimeOutTimes; }
    // For tests: the heartbeat clock as if the last heartbeat was at t.
    void set_last_heartbeat(time_t t) { m_tLastHeartbeatTime = t; }

protected:
    void set_id(const char* id);

    uint8_t server_type_;
    char str_server_id_[41];
    int send_msg_queue_;
    uint32_t ip_;
    uint32_t port_;
    bool b_send_log_;
    time_t m_tLastHeartbeatTime;
    uint32_t m_nTimeOutTimes;
    std::string m_strNonce;
};

class CLocal_Client : public CNet_Server {
public:
    CLocal_Client(int socketIndex, uint8_t serverType) : CNet_Server(serverType) { send_msg_queue_ = socketIndex; }
    int init(const char* id, int socketIndex, uint32_t ipNet, uint32_t portNet) override {
        return CNet_Server::init(id, socketIndex, ipNet, portNet);
    }
};

class CClient_App_Server : public CLocal_Client {
public:
    CClient_App_Server(int socketIndex, uint8_t serverType) : CLocal_Client(socketIndex, serverType) {}
    int init(const char* id, int socketIndex, uint32_t ipNet, uint32_t portNet) override {
        return CNet_Server::init(id, socketIndex, ipNet, portNet);
    }
    int off_line() override {
        CNet_Server::off_line();
        return 0;
    }
};
