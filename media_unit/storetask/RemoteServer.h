// A configured server (control unit, O&M unit, ...): opens the TCP link,
// registers with the unit id and, with `type` 1 in its section, a keyed
// digest over the nonce exchange, hands the link to the signalling reactor and
// starts again whenever the link is lost or the log-on stalls (90 s).
// One step per reconnect event, run by the task's monitor thread.
// Results of re_logon: 0 done (drop the event), other values: put it back
// (1 or -1 again later, 23333 nonce received).
// Thread notes: the state and heartbeat fields are guarded by
// update_data_mutex_ (monitor, timer and message threads).
#pragma once

#include "NetServer.h"
#include "SvcHandlerBase.h"

#include <mutex>
#include <string>

enum CENTER_SERVER_STATE {
    CENTER_SERVER_STATE_CLOSED = 0,
    CENTER_SERVER_STATE_CONNECTIONG = 1,
    CENTER_SERVER_STATE_REGISTERING = 2,
    CENTER_SERVER_STATE_RUNNING = 3
};

// AUTH_TYPE_UNKNOWN: a configured type this unit does not speak (the link is not started).
enum AuthType { AUTH_TYPE_UNKNOWN = -1, AUTH_TYPE_NONE = 0, AUTH_TYPE_PASSWD = 1 };

const int MU_NONCE_RECEIVED = 23333;
const int MU_DIGEST_FAILED = 6666;
const unsigned int KEP_LINK_NOT_AUTH_CODE = 109100065;

class CRemote_Server;

// The server link's handler: registers with the reactor once the log-on is done.
class CMgr_Client_Handler : public CGE_Client_Handler {
public:
    CMgr_Client_Handler(ACE_Reactor* reactor, MU_MSG_QUEUE* msgQueue, MU_MSG_QUEUE* eventQueue, CRemote_Server* owner)
        : CGE_Client_Handler(reactor, msgQueue, eventQueue, owner) {}
    int open(void* arg) override;
    int svc() override { return 0; }
};

class CRemote_Server : public CNet_Server {
public:
    // Reads `type` and `key` of the section named like the server.
    CRemote_Server(const std::string& name, uint8_t type, uint8_t index);
    ~CRemote_Server() override;

    // 0, -1 failure, 1 no sub-system registry.
    int create_handler(ACE_Reactor* reactor, MU_MSG_QUEUE* msgQueue, MU_MSG_QUEUE* eventQueue);
    int re_logon(RECONNECT_EVENT_MSG* event);
    int re_connect();
    int send_register_req();
    // Digest over "<device code>:<plain key>" keyed with the nonce: 0, or 6666.
    int CalcRegisterDigest(std::string& digest, const std::string& deviceCode, const std::string& nonce);
    int recv_respond();
    virtual void check_heartbeat_keep_alive_remote();
    bool runing();
    void release();

    const std::string& name() const { return str_name_; }
    AuthType auth_type() const { return m_authType; }
    CENTER_SERVER_STATE state();

private:
    void close_link();

    std::string str_name_;
    const uint8_t by_internal_index_;
    uint8_t state_;
    CMgr_Client_Handler* p_connect_handler_;
    time_t reconnect_time_;
    time_t wait_time_;
    std::recursive_mutex update_data_mutex_;
    AuthType m_authType;
    std::string m_autoKey;
};
