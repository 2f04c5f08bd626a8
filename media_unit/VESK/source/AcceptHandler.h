// Accepted signalling connections of gateways and PCG units: a fixed pool of
// handlers (socket indexes 0..n-1 of the send queue's table), the receive
// framing with an address lock check, a registration gate (only a register
// request before the peer registered) and a 60 s idle time-out; and the
// process-wide address lock table (ten failed log-ons within 300 s lock an
// address).
// Ownership: the factory owns the pool; handlers return to its free list on close.
// Thread notes: the reactor thread runs accept, input, timeouts and closes;
// message threads may close a handler (serialised by its own mutex) and use
// the lock table (one mutex).
#pragma once

#include "SvcHandlerBase.h"

#include <ace/INET_Addr.h>
#include <ace/SOCK_Acceptor.h>

#include <cstdint>
#include <ctime>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

typedef int (*CLIENT_OFFLINE_CALLBACK)(int socketIndex);

struct ZORVLoginLockInfo {
    int iWrongPassCount;
    time_t tLastLockTime;
};

class CAccept_Handler : public CSvc_Handler_Base {
public:
    CAccept_Handler(int index, ACE_Reactor* reactor);
    ~CAccept_Handler() override;

    int open(void* arg) override;
    int handle_input(ACE_HANDLE handle) override;
    int handle_output(ACE_HANDLE) override { return 0; }
    int handle_timeout(const ACE_Time_Value& now, const void* arg) override;
    int handle_close(ACE_HANDLE handle, ACE_Reactor_Mask mask) override;

    int timeRegister();
    void resetTimeout() { m_uiTimeOut = 0; }
    void off_line();
    uint32_t peer_ip() const { return peer_ip_; }

    // Address lock table (addresses in host byte order).
    static bool IsClientLocked(uint32_t ip);
    static bool IsClientLocked(uint32_t ip, time_t now);
    static int CheckAndLockLoginClient(uint32_t ip);
    static int CheckAndLockLoginClient(uint32_t ip, time_t now);
    static void ClearMap(uint32_t ip);
    static void AddBlackList(uint32_t ip) { CheckAndLockLoginClient(ip); }
    static void DeleteBlackList(uint32_t ip) { ClearMap(ip); }
    static void ClearAllLocks();

    static MU_MSG_QUEUE* recv_queue(MU_MSG_QUEUE* q) { return p_recv_queue_ = q; }
    static CLIENT_OFFLINE_CALLBACK client_offline_callback(CLIENT_OFFLINE_CALLBACK f) { return p_offline_func_ = f; }

private:
    static std::map<uint32_t, ZORVLoginLockInfo> m_lockIPMap;
    static std::mutex m_lockIPMutex;
    static MU_MSG_QUEUE* p_recv_queue_;
    static CLIENT_OFFLINE_CALLBACK p_offline_func_;

    uint32_t peer_ip_;
    uint32_t peer_port_;
    long m_TimerId;
    uint32_t m_uiTimeOut;
    std::mutex m_handlerMutex;
};

// The listener and the pool of accepted-connection handlers.
class CAcceptor_Factory : public ACE_Event_Handler {
public:
    static CAcceptor_Factory* instance();

    // Opens the listening socket on the reactor: 0 or -1.
    int open(const ACE_INET_Addr& addr, ACE_Reactor* reactor);
    // Builds the pool (socket indexes must come back as 0..size-1): 0 or -1.
    int initialize(int size, ACE_Reactor* reactor, MU_MSG_QUEUE* queue);
    int free_handler(CAccept_Handler* handler);
    CAccept_Handler* get_handler(int index);
    void release();
    // The port the listener is bound to (0 when not open).
    unsigned short port() const;

    ACE_HANDLE get_handle() const override { return acceptor_.get_handle(); }
    int handle_input(ACE_HANDLE) override;
    int handle_close(ACE_HANDLE, ACE_Reactor_Mask) override;

private:
    CAcceptor_Factory() = default;
    CAccept_Handler* make_svc_handler();

    ACE_SOCK_Acceptor acceptor_;
    std::vector<std::unique_ptr<CAccept_Handler>> accept_vector_;
    int max_clients_ = 0;
    std::list<CAccept_Handler*> free_list_;
    std::mutex mutex_;
    bool overload_logged_ = false;
};
