// The SIP stack's working part: one UDP socket and a TCP listener on the same
// port (requests over TCP are answered on their connection), server transactions for the
// devices' requests (answers kept and re-sent on retransmission, kept for
// 64*T1), client non-INVITE transactions (Timer E retransmission from T1
// doubling to T2, Timer F at 64*T1), digest challenges with nonces it issued,
// and delivery of requests to the handler bound to the sender's code.
//
// Threads: one loop thread (receive and timers), one delivery thread; the
// public operations may be called from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "SipStack/SipNonceStore.h"
#include "SipStack/SipStackAgentMsg.h"
#include "SipStack/SipStackAgentMsgHandler.h"

namespace KepVesk {
namespace SipStack {

class SipStackSyncAgentMsgHandlerImpl;

class SipStackEngine {
public:
    struct Settings {
        std::string ip;
        uint16_t port = 0;
        std::string serverId;
        std::string realm;
        std::string contactIp;
        uint16_t contactPort = 0;  // 0: the bound port
        unsigned int nonceLifeSec = 300;
        size_t nonceMax = 65536;
        uint64_t maxQueue = 1000;  // requests waiting for delivery
        unsigned int t1Ms = 500;
        unsigned int t2Ms = 4000;
    };

    SipStackEngine();
    ~SipStackEngine();

    // 0, or 1 when the socket cannot be bound or a thread not started.
    int Start(const Settings& settings);
    void Stop();
    bool Running() const { return m_running.load(); }
    uint16_t LocalPort() const { return m_localPort; }
    // Moves the socket to another local address (same port); 0 or 1.
    int ModifyListenIp(const std::string& ip);
    void SetLogSwitch(bool on) { m_log.store(on); }

    void SaveHandler(const std::string& deviceId, SipStackAgentMsgHandler* handler);
    void DeleteHandler(const std::string& deviceId);
    void AddSyncHandle(SipStackSyncAgentMsgHandlerImpl* handle);
    void RemoveSyncHandle(SipStackSyncAgentMsgHandlerImpl* handle);

    // Answers the request `responseId` with `code`, sent to ip:port. False
    // when the transaction is unknown (already gone) or sending fails.
    bool SendResponse(uint64_t responseId, unsigned int code, const std::string& ip, uint16_t port);

    // Sends a request (MESSAGE, SUBSCRIBE, ...) to ip:port; reqUri without
    // scheme. callId empty: a new one. Returns the Call-ID, empty on failure.
    std::string SendRequest(const std::string& method, const std::string& reqUri, const std::string& ip, uint16_t port,
                            const std::string& body, const std::string& callId, const std::string& extraHeaders);
    // The same, then waits for the final answer (timeoutSec 0: until Timer F).
    SipStackAgentMsgPtr SendRequestAndWait(const std::string& method, const std::string& reqUri, const std::string& ip,
                                           uint16_t port, const std::string& body, const std::string& callId,
                                           unsigned int timeoutSec);

    // Requests waiting for delivery (for tests).
    size_t QueuedCount();

private:
    struct ServerTxn {
        SipParsedMessage request;
        std::string ip;
        uint16_t port = 0;
        int conn = -1;  // TCP connection the request came on; -1 for UDP
        std::string key;
        std::string localTag;
        int64_t createdMs = 0;
        int64_t answeredMs = 0;
        std::string response;  // final answer text, once sent
        // Raised when the receiver deleted the request; with autoAnswer an
        // unanswered request then gets 200.
        std::shared_ptr<std::atomic<bool>> released;
        bool autoAnswer = false;
    };
    struct ClientTxn {
        std::string text;
        std::string ip;
        uint16_t port = 0;
        int64_t nextMs = 0;
        int64_t intervalMs = 0;
        int64_t deadlineMs = 0;
        bool done = false;
        bool waited = false;  // a caller waits for the answer
        SipStackAgentMsgPtr answer;
    };

    void Loop();
    void DeliveryLoop();
    void OnDatagram(const char* data, size_t size, const std::string& ip, uint16_t port, int conn = -1);
    void OnRequest(const SipParsedMessage& msg, const std::string& ip, uint16_t port, int conn);
    // TCP: accept, read, cut the stream into messages by Content-Length.
    void AcceptTcp();
    void ReadTcp(int fd);
    void CloseTcpLocked(int fd);
    void OnResponse(const SipParsedMessage& msg, const std::string& ip, uint16_t port);
    void OnTimers(int64_t nowMs);
    bool SendTo(const std::string& text, const std::string& ip, uint16_t port);
    // Builds and sends an answer of the transaction; caller holds m_mutex.
    bool AnswerLocked(ServerTxn& txn, unsigned int code, const std::string& extra, const std::string& ip,
                      uint16_t port);
    void Challenge(ServerTxn& txn, bool stale);
    void Enqueue(SipStackAgentMsgPtr msg);
    std::string Via(const std::string& branch) const;
    std::string ContactUri() const;
    static int64_t NowMs();
    static std::string RandomHex(int bytes);

    Settings m_settings;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_log{false};
    int m_fd = -1;
    int m_tcpFd = -1;
    uint16_t m_localPort = 0;
    struct TcpConn {
        std::string ip;
        uint16_t port = 0;
        std::string buffer;  // bytes not yet cut into messages
    };
    std::unordered_map<int, TcpConn> m_tcpConns;  // by socket; guarded by m_mutex
    std::thread m_loop;
    std::thread m_delivery;
    std::unique_ptr<SipNonceStore> m_nonces;

    std::mutex m_mutex;  // transactions and registrations
    uint64_t m_nextId = 0;
    std::unordered_map<uint64_t, ServerTxn> m_serverTxns;
    std::unordered_map<std::string, uint64_t> m_serverKeys;
    // (time, id) when a server transaction may be dropped, in time order;
    // an entry whose transaction lives longer is skipped.
    std::deque<std::pair<int64_t, uint64_t>> m_serverExpiry;
    std::vector<uint64_t> m_autoPending;  // unanswered transactions with autoAnswer
    std::unordered_map<std::string, std::shared_ptr<ClientTxn>> m_clientTxns;  // by branch
    std::unordered_map<std::string, int64_t> m_registrations;                  // device code -> expiry (ms)
    std::condition_variable m_clientCv;
    uint32_t m_cseq = 0;

    std::mutex m_deliverMutex;                                                   // held while a handler runs
    std::mutex m_handlersMutex;                                                  // the two tables below
    std::unordered_map<std::string, SipStackAgentMsgHandler*> m_handlers;        // not owned
    std::multimap<std::string, SipStackSyncAgentMsgHandlerImpl*> m_syncHandles;  // by device; not owned

    std::mutex m_queueMutex;
    std::condition_variable m_queueCv;
    std::deque<SipStackAgentMsgPtr> m_queue;  // guarded by m_queueMutex
};

}  // namespace SipStack
}  // namespace KepVesk
