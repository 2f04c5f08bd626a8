// The SIP stack's working part: one UDP socket and a TCP listener on the same
// port (requests over TCP are answered on their connection), server transactions for the
// devices' requests (answers kept and re-sent on retransmission, kept for
// 64*T1), client non-INVITE transactions (Timer E retransmission from T1
// doubling to T2, Timer F at 64*T1), digest challenges with nonces it issued,
// and delivery of requests to the handler bound to the sender's code.
// INVITE dialogs (SipStackEngineDialogs.cpp): client INVITE transactions
// (Timer A from T1 doubling, Timer B at 64*T1 until a provisional answer;
// a non-2xx final answer is acknowledged by the stack, a 2xx opens a dialog
// that the caller acknowledges), CANCEL of an INVITE given up after a
// provisional answer, server INVITE transactions (100 at once; a 2xx is
// re-sent from T1 doubling to T2 until the ACK comes, for at most 64*T1),
// BYE and INFO inside a dialog both ways, 481 for requests of unknown dialogs.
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
    // Open dialogs at most; further INVITEs are refused (503) or not sent.
    static constexpr size_t kMaxDialogs = 65536;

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
    // 64*T1: how long a transaction waits for its final answer.
    int64_t TransactionTimeoutMs() const { return 64LL * m_settings.t1Ms; }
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
    // waited: a caller will wait for the answer (kept until it takes it).
    std::string SendRequest(const std::string& method, const std::string& reqUri, const std::string& ip, uint16_t port,
                            const std::string& body, const std::string& callId, const std::string& extraHeaders,
                            bool waited = false);
    // The same, then waits for the final answer (timeoutSec 0: until Timer F).
    SipStackAgentMsgPtr SendRequestAndWait(const std::string& method, const std::string& reqUri, const std::string& ip,
                                           uint16_t port, const std::string& body, const std::string& callId,
                                           unsigned int timeoutSec);

    // Requests waiting for delivery (for tests).
    size_t QueuedCount();

    // INVITE to ip:port with an SDP body (reqUri without scheme; subject may be
    // empty). wait: block until the final answer (Timer B before a provisional
    // answer, 64*T1 after the last one; then the INVITE is cancelled) and give
    // it: a 2xx carries the new dialog's key as its response ID. Not waiting:
    // an empty holder, and ok tells whether it went out.
    SipStackAgentMsgPtr SendInvite(const std::string& reqUri, const std::string& callId, const std::string& subject,
                                   const std::string& sdp, const std::string& ip, uint16_t port, bool wait, bool& ok);
    // ACK of the 2xx that opened dialog `key` (a client dialog); false when
    // the dialog is unknown or sending fails.
    bool SendAck(uint64_t key, const std::string& ip, uint16_t port);
    // BYE of dialog `key` (either side), which then ends; false as above.
    bool SendBye(uint64_t key, const std::string& ip, uint16_t port);
    // INFO with a MANSRTSP body inside dialog `key`.
    bool SendInfo(uint64_t key, const std::string& ip, uint16_t port, const std::string& body);
    // CANCEL of the INVITE that is still waiting for its final answer under
    // the branch or Call-ID `callId`; false when there is none.
    bool SendCancel(const std::string& callId);
    // Final answer (with an SDP body for 2xx) to a device's INVITE `key`; a
    // 2xx opens the dialog `key`. False when the request is unknown, already
    // answered or not an INVITE.
    bool SendInviteAnswer(uint64_t key, unsigned int code, const std::string& sdp);
    // Dialogs now open (for tests).
    size_t DialogCount();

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
        // INVITE: a non-2xx final answer is re-sent (Timer G) until its ACK.
        int64_t retransNextMs = 0;
        int64_t retransIntervalMs = 0;
        bool acked = false;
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
        // INVITE only.
        bool invite = false;
        bool provisional = false;  // a 1xx came: no more retransmission
        bool abandoned = false;    // the caller gave up: a late 2xx is acknowledged and ended
        std::string reqUri;        // with scheme
        std::string from;          // From value with our tag
        std::string to;            // To value without tag
        std::string callId;
        uint32_t cseq = 0;
        std::string branch;
    };
    // One INVITE dialog; key = the message key the adapter names it by.
    struct Dialog {
        bool uac = false;  // we sent the INVITE
        std::string callId;
        std::string localUri;  // name-addr without tag
        std::string localTag;
        std::string remoteUri;
        std::string remoteTag;
        std::string remoteTarget;  // request URI of requests inside the dialog
        uint32_t localCseq = 0;
        uint32_t inviteCseq = 0;
        std::string ackText;  // our ACK, re-sent for a re-sent 2xx
        // Server side: the 2xx re-sent until the ACK comes.
        std::string okText;
        std::string ip;
        uint16_t port = 0;
        bool confirmed = false;
        int64_t nextMs = 0;
        int64_t intervalMs = 0;
        int64_t deadlineMs = 0;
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
    bool AnswerLocked(ServerTxn& txn, unsigned int code, const std::string& extra, const std::string& ip, uint16_t port,
                      const std::string& body = std::string(), const std::string& contentType = std::string());
    // Hands a received message to the waiter of its kind from its sender, or
    // (unless waitersOnly) to the delivery queue.
    void Route(SipStackAgentMsgPtr msg, bool waitersOnly);
    void Challenge(ServerTxn& txn, bool stale);
    // Dialog side of requests: ACK, BYE, INFO, CANCEL and requests naming a
    // dialog. True when handled (the request goes no further).
    bool OnDialogRequestLocked(const SipParsedMessage& msg, _SIP_STACK_MSG_TYPE type, const std::string& ip,
                               uint16_t port, std::vector<SipStackAgentMsgPtr>& deliver);
    // Final answer of a client INVITE transaction; caller holds m_mutex.
    void OnInviteResponseLocked(ClientTxn& txn, const SipParsedMessage& msg, const std::string& ip, uint16_t port);
    // Request text inside a dialog, with a new branch and the next CSeq.
    std::string DialogRequestLocked(Dialog& d, const std::string& method, const std::string& body,
                                    const std::string& contentType, std::string* branchOut = nullptr);
    // Registers and sends a non-INVITE client transaction; caller holds m_mutex.
    bool StartClientTxnLocked(const std::string& branch, const std::string& text, const std::string& ip, uint16_t port);
    void OnInviteTimersLocked(int64_t nowMs);
    uint64_t FindDialogLocked(const std::string& callId, const std::string& localTag, const std::string& remoteTag);
    void Enqueue(SipStackAgentMsgPtr msg);
    std::string Via(const std::string& branch) const;
    std::string ContactUri() const;
    static int64_t NowMs();
    // The URI of a name-addr header value ("<sip:a@b>;tag=x" -> "sip:a@b").
    static std::string UriOfHeader(const std::string& value);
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
    std::unordered_map<uint64_t, Dialog> m_dialogs;  // guarded by m_mutex
    std::vector<uint64_t> m_inviteRetrans;           // server INVITEs with a non-2xx re-sent; guarded by m_mutex
    std::unordered_map<std::string, uint64_t> m_inviteBranches;        // our INVITE's branch -> dialog, for re-sent 2xx
    std::deque<std::pair<int64_t, std::string>> m_inviteBranchExpiry;  // guarded by m_mutex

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
