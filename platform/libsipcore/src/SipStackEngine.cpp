#include "SipStackEngine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <iterator>
#include <vector>

#include "BPOSTime.h"
#include "KepBaseUtil.h"
#include "KepLogLine.h"
#include "SipStack/SipStackSyncAgentMsgHandlerImpl.h"

namespace KepVesk {
namespace SipStack {

namespace {

// The reason phrase RFC 3261 gives each status code the stack sends.
const char* ReasonOf(unsigned int code) {
    switch (code) {
        case 100:
            return "Trying";
        case 180:
            return "Ringing";
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 408:
            return "Request Timeout";
        case 481:
            return "Call/Transaction Does Not Exist";
        case 486:
            return "Busy Here";
        case 487:
            return "Request Terminated";
        case 488:
            return "Not Acceptable Here";
        case 500:
            return "Server Internal Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return code < 300 ? "OK" : "Error";
    }
}

bool IEquals(const std::string& a, const char* b) {
    size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

int MakeSocket(const std::string& ip, uint16_t port, uint16_t& boundPort, int type = SOCK_DGRAM) {
    int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (::inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof(addr);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort = ntohs(addr.sin_port);
    if (type == SOCK_STREAM && ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The length of the first whole SIP message in a TCP stream, 0 when it is
// not all there yet, -1 when the stream cannot be read as SIP.
long MessageLength(const std::string& buffer) {
    size_t end = buffer.find("\r\n\r\n");
    if (end == std::string::npos) return buffer.size() > 65536 ? -1 : 0;
    long body = 0;
    size_t pos = 0;
    while ((pos = buffer.find("\r\n", pos)) != std::string::npos && pos < end) {
        pos += 2;
        size_t colon = buffer.find(':', pos);
        if (colon == std::string::npos || colon > end) break;
        std::string name = buffer.substr(pos, colon - pos);
        while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
        if (IEquals(name, "Content-Length") || IEquals(name, "l")) {
            body = std::strtol(buffer.c_str() + colon + 1, nullptr, 10);
            if (body < 0 || body > 65536) return -1;
        }
    }
    const size_t total = end + 4 + static_cast<size_t>(body);
    return buffer.size() >= total ? static_cast<long>(total) : 0;
}

}  // namespace

std::string SipStackEngine::UriOfHeader(const std::string& value) {
    size_t b = value.find('<');
    if (b == std::string::npos) return value.substr(0, value.find(';'));
    size_t e = value.find('>', b);
    return e == std::string::npos ? std::string() : value.substr(b + 1, e - b - 1);
}

SipStackEngine::SipStackEngine() = default;

SipStackEngine::~SipStackEngine() { Stop(); }

int64_t SipStackEngine::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string SipStackEngine::RandomHex(int bytes) {
    std::vector<unsigned char> raw(static_cast<size_t>(bytes));
    GenerateRandom(raw.data(), bytes);
    std::vector<char> hex(static_cast<size_t>(bytes) * 2 + 1, '\0');
    KEP_BinaryToHexes(raw.data(), bytes, hex.data());
    return std::string(hex.data());
}

int SipStackEngine::Start(const Settings& settings) {
    if (m_running.load()) return 0;
    m_settings = settings;
    if (m_settings.realm.empty()) m_settings.realm = m_settings.serverId.substr(0, 10);
    uint16_t bound = 0;
    uint16_t tcpBound = 0;
    // A port the system picks for UDP may be taken for TCP: pick again a few times.
    const int attempts = settings.port == 0 ? 8 : 1;
    for (int i = 0; i < attempts; ++i) {
        m_fd = MakeSocket(settings.ip, settings.port, bound);
        if (m_fd < 0) {
            KEP_LOGLINE_ERROR(1, "SipStack start failed.", "cannot bind udp %s:%u", settings.ip.c_str(),
                              static_cast<unsigned>(settings.port));
            return 1;
        }
        m_tcpFd = MakeSocket(settings.ip, bound, tcpBound, SOCK_STREAM);
        if (m_tcpFd >= 0 || i + 1 == attempts) break;
        ::close(m_fd);
        m_fd = -1;
    }
    m_localPort = bound;
    if (m_tcpFd < 0) {
        KEP_LOGLINE_WARN("SipStack start.", "no TCP listener on %s:%u; UDP only", settings.ip.c_str(),
                         static_cast<unsigned>(bound));
    }
    m_nonces.reset(new SipNonceStore(settings.nonceLifeSec, settings.nonceMax));
    m_running.store(true);
    m_loop = std::thread(&SipStackEngine::Loop, this);
    m_delivery = std::thread(&SipStackEngine::DeliveryLoop, this);
    KEP_LOGLINE_INFO("SipStack started.", "udp %s:%u", settings.ip.c_str(), static_cast<unsigned>(bound));
    return 0;
}

void SipStackEngine::Stop() {
    if (!m_running.exchange(false)) return;
    // Pass through each waiter's mutex so that a waiter that has just seen
    // the engine running is already waiting when the notice comes.
    { std::lock_guard<std::mutex> qlock(m_queueMutex); }
    m_queueCv.notify_all();
    { std::lock_guard<std::mutex> lock(m_mutex); }
    m_clientCv.notify_all();
    if (m_loop.joinable()) m_loop.join();
    if (m_delivery.joinable()) m_delivery.join();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (m_tcpFd >= 0) ::close(m_tcpFd);
    m_tcpFd = -1;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& kv : m_tcpConns) ::close(kv.first);
    m_tcpConns.clear();
    for (auto& kv : m_clientTxns) kv.second->done = true;
    m_clientTxns.clear();
    m_serverTxns.clear();
    m_serverKeys.clear();
    m_registrations.clear();
    std::lock_guard<std::mutex> qlock(m_queueMutex);
    m_queue.clear();
}

int SipStackEngine::ModifyListenIp(const std::string& ip) {
    if (!m_running.load()) return 1;
    uint16_t bound = 0;
    int fd = MakeSocket(ip, m_localPort, bound);
    if (fd < 0) return 1;
    std::lock_guard<std::mutex> lock(m_mutex);
    int old = m_fd;
    m_fd = fd;  // the loop polls the new socket from its next pass
    m_settings.ip = ip;
    if (m_settings.contactIp.empty() || m_settings.contactIp == ip) m_settings.contactIp = ip;
    ::close(old);
    return 0;
}

void SipStackEngine::SaveHandler(const std::string& deviceId, SipStackAgentMsgHandler* handler) {
    std::lock_guard<std::mutex> lock(m_handlersMutex);
    m_handlers[deviceId] = handler;
}

void SipStackEngine::DeleteHandler(const std::string& deviceId) {
    {
        std::lock_guard<std::mutex> lock(m_handlersMutex);
        m_handlers.erase(deviceId);
    }
    // A delivery already under way ends before the caller may free the handler.
    std::lock_guard<std::mutex> wait(m_deliverMutex);
}

void SipStackEngine::AddSyncHandle(SipStackSyncAgentMsgHandlerImpl* handle) {
    std::lock_guard<std::mutex> lock(m_handlersMutex);
    m_syncHandles.emplace(handle->DeviceId(), handle);
}

void SipStackEngine::RemoveSyncHandle(SipStackSyncAgentMsgHandlerImpl* handle) {
    std::lock_guard<std::mutex> lock(m_handlersMutex);
    for (auto it = m_syncHandles.begin(); it != m_syncHandles.end(); ++it) {
        if (it->second == handle) {
            m_syncHandles.erase(it);
            return;
        }
    }
}

size_t SipStackEngine::QueuedCount() {
    std::lock_guard<std::mutex> lock(m_queueMutex);
    return m_queue.size();
}

bool SipStackEngine::SendTo(const std::string& text, const std::string& ip, uint16_t port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    if (port == 0 || ::inet_pton(AF_INET, ip.c_str(), &addr.sin_addr) != 1) return false;
    ssize_t n = ::sendto(m_fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    if (m_log.load())
        KEP_LOGLINE_DEBUG("SipStack send to %s:%u\n%s", ip.c_str(), static_cast<unsigned>(port), text.c_str());
    return n == static_cast<ssize_t>(text.size());
}

std::string SipStackEngine::ContactUri() const {
    const std::string ip = m_settings.contactIp.empty() ? m_settings.ip : m_settings.contactIp;
    const uint16_t port = m_settings.contactPort ? m_settings.contactPort : m_localPort;
    return "sip:" + m_settings.serverId + "@" + ip + ":" + std::to_string(port);
}

std::string SipStackEngine::Via(const std::string& branch) const {
    const std::string ip = m_settings.contactIp.empty() ? m_settings.ip : m_settings.contactIp;
    const uint16_t port = m_settings.contactPort ? m_settings.contactPort : m_localPort;
    return "SIP/2.0/UDP " + ip + ":" + std::to_string(port) + ";rport;branch=" + branch;
}

void SipStackEngine::Loop() {
    std::vector<char> buffer(65536);
    int64_t lastTimers = 0;
    while (m_running.load()) {
        std::vector<pollfd> fds;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            fds.push_back(pollfd{m_fd, POLLIN, 0});
            if (m_tcpFd >= 0) fds.push_back(pollfd{m_tcpFd, POLLIN, 0});
            for (const auto& kv : m_tcpConns) fds.push_back(pollfd{kv.first, POLLIN, 0});
        }
        int n = ::poll(fds.data(), fds.size(), 20);
        for (size_t i = 0; n > 0 && i < fds.size(); ++i) {
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            if (i == 0) {
                sockaddr_in from{};
                socklen_t len = sizeof(from);
                ssize_t got = ::recvfrom(fds[i].fd, buffer.data(), buffer.size() - 1, MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&from), &len);
                if (got > 0) {
                    char ip[INET_ADDRSTRLEN] = {0};
                    ::inet_ntop(AF_INET, &from.sin_addr, ip, sizeof(ip));
                    OnDatagram(buffer.data(), static_cast<size_t>(got), ip, ntohs(from.sin_port));
                }
            } else if (fds[i].fd == m_tcpFd) {
                AcceptTcp();
            } else {
                ReadTcp(fds[i].fd);
            }
        }
        // The timer scan walks every transaction: at most every 10 ms, not per message.
        const int64_t now = NowMs();
        if (now - lastTimers >= 10) {
            lastTimers = now;
            OnTimers(now);
        }
    }
}

void SipStackEngine::AcceptTcp() {
    sockaddr_in from{};
    socklen_t len = sizeof(from);
    int fd = ::accept4(m_tcpFd, reinterpret_cast<sockaddr*>(&from), &len, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return;
    char ip[INET_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET, &from.sin_addr, ip, sizeof(ip));
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tcpConns.size() >= 4096) {  // bounded: refuse further connections
        ::close(fd);
        return;
    }
    TcpConn& conn = m_tcpConns[fd];
    conn.ip = ip;
    conn.port = ntohs(from.sin_port);
}

void SipStackEngine::ReadTcp(int fd) {
    char chunk[16384];
    ssize_t got = ::recv(fd, chunk, sizeof(chunk), MSG_DONTWAIT);
    std::vector<std::string> messages;
    std::string ip;
    uint16_t port = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_tcpConns.find(fd);
        if (it == m_tcpConns.end()) return;
        if (got <= 0) {
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            CloseTcpLocked(fd);
            return;
        }
        TcpConn& conn = it->second;
        conn.buffer.append(chunk, static_cast<size_t>(got));
        while (true) {
            // Keep-alive CRLFs between messages.
            size_t skip = conn.buffer.find_first_not_of("\r\n");
            conn.buffer.erase(0, skip == std::string::npos ? conn.buffer.size() : skip);
            long length = MessageLength(conn.buffer);
            if (length < 0) {
                KEP_LOGLINE_WARN("SipStack drops a connection.", "unreadable stream from %s:%u", conn.ip.c_str(),
                                 static_cast<unsigned>(conn.port));
                CloseTcpLocked(fd);
                return;
            }
            if (length == 0) break;
            messages.push_back(conn.buffer.substr(0, static_cast<size_t>(length)));
            conn.buffer.erase(0, static_cast<size_t>(length));
        }
        ip = conn.ip;
        port = conn.port;
    }
    for (const std::string& m : messages) OnDatagram(m.data(), m.size(), ip, port, fd);
}

void SipStackEngine::CloseTcpLocked(int fd) {
    ::close(fd);
    m_tcpConns.erase(fd);
    for (auto& kv : m_serverTxns) {
        if (kv.second.conn == fd) kv.second.conn = -2;  // gone: answers cannot be delivered
    }
}

void SipStackEngine::OnDatagram(const char* data, size_t size, const std::string& ip, uint16_t port, int conn) {
    // Keep-alive CRLFs of some devices.
    if (size <= 4 && std::all_of(data, data + size, [](char c) { return c == '\r' || c == '\n'; })) return;
    SipParsedMessage msg;
    int rc = SipMessageParser::Parse(data, size, msg);
    if (rc != SipMessageParser::kOk) {
        KEP_LOGLINE_WARN("SipStack drops a message.", "unreadable message from %s:%u, code %d", ip.c_str(),
                         static_cast<unsigned>(port), rc);
        return;
    }
    if (m_log.load())
        KEP_LOGLINE_DEBUG("SipStack recv from %s:%u\n%.*s", ip.c_str(), static_cast<unsigned>(port),
                          static_cast<int>(size), data);
    if (msg.isRequest) {
        OnRequest(msg, ip, port, conn);
    } else {
        OnResponse(msg, ip, port);
    }
}

void SipStackEngine::OnResponse(const SipParsedMessage& msg, const std::string& ip, uint16_t port) {
    if (msg.cseqMethod == "CANCEL") return;  // the INVITE's own answer tells the outcome
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_clientTxns.find(msg.topBranch);
    if (it == m_clientTxns.end() || it->second->done) {
        if (msg.cseqMethod == "INVITE" && msg.statusCode >= 300 && !msg.vias.empty()) {
            // A failure of an INVITE we gave up (or re-sent): acknowledge it.
            std::string ack = "ACK " + UriOfHeader(msg.toHeader) + " SIP/2.0\r\nVia: " + msg.vias.front() + "\r\n";
            ack += "From: " + msg.fromHeader + "\r\nTo: " + msg.toHeader + "\r\nCall-ID: " + msg.callId + "\r\n";
            ack += "CSeq: " + msg.cseqNumber + " ACK\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
            SendTo(ack, ip, port);
            return;
        }
        // A re-sent 2xx of an INVITE answered before: our ACK again.
        auto inv = m_inviteBranches.find(msg.topBranch);
        if (inv != m_inviteBranches.end() && msg.statusCode >= 200 && msg.statusCode < 300) {
            auto d = m_dialogs.find(inv->second);
            if (d != m_dialogs.end() && !d->second.ackText.empty()) SendTo(d->second.ackText, ip, port);
        }
        return;
    }
    ClientTxn& txn = *it->second;
    if (txn.invite) {
        OnInviteResponseLocked(txn, msg, ip, port);
        if (txn.done && !txn.waited) m_clientTxns.erase(it);
        return;
    }
    if (msg.statusCode < 200) {
        txn.intervalMs = m_settings.t2Ms;  // provisional: retransmit at T2 only
        txn.nextMs = NowMs() + txn.intervalMs;
        return;
    }
    txn.done = true;
    txn.answer.reset(new SipStackAgentMsg(msg, SIP_STACK_TYPE_RESPONSE, 0, ip, port));
    if (!txn.waited) m_clientTxns.erase(it);
    m_clientCv.notify_all();
}

void SipStackEngine::OnRequest(const SipParsedMessage& msg, const std::string& ip, uint16_t port, int conn) {
    const _SIP_STACK_MSG_TYPE type = SipMsgTypeOfMethod(msg.method);
    std::vector<SipStackAgentMsgPtr> deliver;
    if (type == SIP_STACK_TYPE_ACK) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The ACK of a non-2xx answer belongs to the INVITE's transaction.
            auto known = m_serverKeys.find(msg.topBranch + "|INVITE|" + ip + ":" + std::to_string(port) + "|" +
                                           std::to_string(conn));
            if (known != m_serverKeys.end()) {
                auto txn = m_serverTxns.find(known->second);
                if (txn != m_serverTxns.end()) txn->second.acked = true;
                return;
            }
            OnDialogRequestLocked(msg, type, ip, port, deliver);
        }
        for (auto& m : deliver) Route(std::move(m), true);
        return;
    }
    std::string key;
    if (msg.topBranch.compare(0, 7, "z9hG4bK") == 0) {
        key = msg.topBranch + "|" + msg.method + "|" + ip + ":" + std::to_string(port) + "|" + std::to_string(conn);
    } else {
        key = msg.callId + "|" + msg.cseqNumber + "|" + msg.method + "|" + msg.fromTag;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    auto known = m_serverKeys.find(key);
    if (known != m_serverKeys.end()) {
        auto txn = m_serverTxns.find(known->second);
        if (txn != m_serverTxns.end() && !txn->second.response.empty() && conn < 0) {
            SendTo(txn->second.response, ip, port);
        } else if (txn != m_serverTxns.end() && type == SIP_STACK_TYPE_INVITE && conn < 0) {
            AnswerLocked(txn->second, 100, "", ip, port);  // still being handled: Trying again
        }
        return;  // a retransmission: answered again, or still being handled
    }
    const uint64_t id = ++m_nextId;
    ServerTxn& txn = m_serverTxns[id];
    txn.request = msg;
    txn.ip = ip;
    txn.port = port;
    txn.conn = conn;
    txn.key = key;
    txn.localTag = RandomHex(4);
    txn.createdMs = NowMs();
    m_serverKeys[key] = id;
    m_serverExpiry.emplace_back(txn.createdMs + 2 * 64LL * m_settings.t1Ms, id);

    if (type == SIP_STACK_TYPE_UNKNOWN) {
        AnswerLocked(txn, 501, "", ip, port);
        return;
    }
    if (type == SIP_STACK_TYPE_BYE || type == SIP_STACK_TYPE_INFO || type == SIP_STACK_TYPE_CANCEL) {
        if (!OnDialogRequestLocked(msg, type, ip, port, deliver)) AnswerLocked(txn, 481, "", ip, port);
        lock.unlock();
        for (auto& m : deliver) Route(std::move(m), false);
        return;
    }
    if (type == SIP_STACK_TYPE_INVITE) {
        if (m_dialogs.size() >= kMaxDialogs) {
            AnswerLocked(txn, 503, "", ip, port);
            return;
        }
        AnswerLocked(txn, 100, "", ip, port);
    }
    if (type == SIP_STACK_TYPE_REGISTER && (!msg.hasAuthorization || IEquals(msg.authScheme, "Digest"))) {
        if (!msg.hasAuthorization) {
            Challenge(txn, false);
            return;
        }
        int nonce = m_nonces->Check(msg.digestNonce, BP::OSTime::Time());
        if (nonce != SipNonceStore::kFresh) {
            KEP_LOGLINE_WARN("SipStack refuses a nonce.", "from %s (%s:%u): %s nonce", msg.fromUser.c_str(), ip.c_str(),
                             static_cast<unsigned>(port), nonce == SipNonceStore::kStale ? "stale" : "unknown");
            Challenge(txn, nonce == SipNonceStore::kStale);
            return;
        }
    }
    SipStackAgentMsgPtr agentMsg(new SipStackAgentMsg(msg, type, id, ip, port));
    bool routed = false;
    {
        std::lock_guard<std::mutex> hlock(m_handlersMutex);
        auto range = m_syncHandles.equal_range(msg.fromUser);
        for (auto it = range.first; it != range.second && !routed; ++it) {
            if (it->second->Kind() == type) routed = true;
        }
        if (!routed) routed = m_handlers.count(msg.fromUser) != 0;
    }
    if (!routed) {
        AnswerLocked(txn, 403, "", ip, port);
        return;
    }
    // Notices and answers the receiver leaves unanswered get 200 once it is
    // done with them; keep-alives are answered (or refused) by the receiver only.
    if ((type == SIP_STACK_TYPE_MESSAGE || type == SIP_STACK_TYPE_NOTIFY) && msg.bodyCmdType != "Keepalive") {
        txn.autoAnswer = true;
        m_autoPending.push_back(id);
        txn.released = std::make_shared<std::atomic<bool>>(false);
        agentMsg->SetReleaseFlag(txn.released);
    }
    if (type == SIP_STACK_TYPE_OPTIONS) AnswerLocked(txn, 200, "", ip, port);
    lock.unlock();
    Route(std::move(agentMsg), false);
}

void SipStackEngine::Route(SipStackAgentMsgPtr msg, bool waitersOnly) {
    {
        std::unique_lock<std::mutex> hlock(m_handlersMutex);
        auto range = m_syncHandles.equal_range(msg->GetFrom());
        for (auto it = range.first; it != range.second; ++it) {
            if (it->second->Kind() == msg->GetType()) {
                it->second->Deliver(std::move(msg));
                return;
            }
        }
    }
    if (!waitersOnly) Enqueue(std::move(msg));
}

void SipStackEngine::Challenge(ServerTxn& txn, bool stale) {
    const std::string nonce = m_nonces->Issue(BP::OSTime::Time());
    std::string auth = "WWW-Authenticate: Digest realm=\"" + m_settings.realm + "\", nonce=\"" + nonce +
                       "\", algorithm=MD5" + (stale ? ", stale=true" : "") + "\r\n";
    auth += "WWW-Authenticate: Digest realm=\"" + m_settings.realm + "\", nonce=\"" + nonce + "\", algorithm=SHA-256" +
            (stale ? ", stale=true" : "") + "\r\n";
    AnswerLocked(txn, 401, auth, txn.ip, txn.port);
}

void SipStackEngine::Enqueue(SipStackAgentMsgPtr msg) {
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (m_queue.size() >= m_settings.maxQueue) {
        lock.unlock();
        KEP_LOGLINE_WARN("SipStack queue full.", "request of %s dropped (%llu waiting)", msg->GetFrom().c_str(),
                         static_cast<unsigned long long>(m_settings.maxQueue));
        if (msg->GetResponseID() != 0) SendResponse(msg->GetResponseID(), 503, msg->GetIP(), msg->GetPort());
        return;
    }
    m_queue.push_back(std::move(msg));
    lock.unlock();
    m_queueCv.notify_one();
}

void SipStackEngine::DeliveryLoop() {
    while (true) {
        SipStackAgentMsgPtr msg;
        {
            std::unique_lock<std::mutex> lock(m_queueMutex);
            m_queueCv.wait(lock, [this] { return !m_queue.empty() || !m_running.load(); });
            if (!m_running.load()) return;
            msg = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // m_deliverMutex keeps the handler alive during the call (DeleteHandler
        // waits for it) without holding up the routing of new requests.
        std::lock_guard<std::mutex> dlock(m_deliverMutex);
        SipStackAgentMsgHandler* handler = nullptr;
        {
            std::lock_guard<std::mutex> hlock(m_handlersMutex);
            auto it = m_handlers.find(msg->GetFrom());
            if (it != m_handlers.end()) handler = it->second;
        }
        if (handler != nullptr) handler->handRcvMsg(msg.release());
    }
}

bool SipStackEngine::AnswerLocked(ServerTxn& txn, unsigned int code, const std::string& extra, const std::string& ip,
                                  uint16_t port, const std::string& body, const std::string& contentType) {
    const SipParsedMessage& r = txn.request;
    std::string text = "SIP/2.0 " + std::to_string(code) + " " + ReasonOf(code) + "\r\n";
    for (size_t i = 0; i < r.vias.size(); ++i) {
        std::string via = r.vias[i];
        if (i == 0 && r.topViaRport) {
            // Fill rport (RFC 3581) and received for the answer's way back.
            size_t pos = via.find(";rport");
            if (pos != std::string::npos) {
                size_t end = pos + 6;
                if (end < via.size() && via[end] == '=')
                    end = via.find(';', end) == std::string::npos ? via.size() : via.find(';', end);
                via =
                    via.substr(0, pos) + ";rport=" + std::to_string(txn.port) + ";received=" + txn.ip + via.substr(end);
            }
        }
        text += "Via: " + via + "\r\n";
    }
    text += "From: " + r.fromHeader + "\r\n";
    text += "To: " + r.toHeader + (r.toTag.empty() && code > 100 ? ";tag=" + txn.localTag : "") + "\r\n";
    text += "Call-ID: " + r.callId + "\r\n";
    text += "CSeq: " + r.cseqNumber + " " + r.cseqMethod + "\r\n";
    text += "User-Agent: KepVesk SipStack\r\n";
    if (r.method == "REGISTER" && code == 200) {
        std::time_t now = static_cast<std::time_t>(BP::OSTime::Time());
        std::tm local{};
        localtime_r(&now, &local);
        char date[40] = {0};
        std::strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S.000", &local);
        text += std::string("Date: ") + date + "\r\n";
        if (!r.contactHeader.empty()) text += "Contact: " + r.contactHeader + "\r\n";
        text += "Expires: " + std::to_string(r.expires < 0 ? 3600 : r.expires) + "\r\n";
    }
    text += extra;
    if (!body.empty()) text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    if (code >= 200) {
        txn.response = text;
        txn.answeredMs = NowMs();
    }
    if (txn.conn != -1 && ip == txn.ip && port == txn.port) {
        // Over TCP: on the request's connection (RFC 3261 18.2.2), no resends.
        if (txn.conn < 0) return false;
        return ::send(txn.conn, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
    }
    return SendTo(text, ip, port);
}

bool SipStackEngine::SendResponse(uint64_t responseId, unsigned int code, const std::string& ip, uint16_t port) {
    if (!m_running.load()) return false;
    bool unregister = false;
    std::string device;
    bool sent;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_serverTxns.find(responseId);
        if (it == m_serverTxns.end() || !it->second.response.empty()) return false;
        sent = AnswerLocked(it->second, code, "", ip, port);
        const SipParsedMessage& r = it->second.request;
        if (r.method == "REGISTER" && code == 200) {
            device = r.fromUser;
            long expires = r.expires < 0 ? 3600 : r.expires;
            if (expires == 0) {
                m_registrations.erase(device);
                unregister = true;
            } else {
                m_registrations[device] = NowMs() + expires * 1000;
            }
        }
    }
    if (unregister) {
        SipParsedMessage end;
        end.fromUser = device;
        Enqueue(SipStackAgentMsgPtr(new SipStackAgentMsg(end, SIP_STACK_TYPE_UNREGISTER, 0, "", 0)));
    }
    return sent;
}

std::string SipStackEngine::SendRequest(const std::string& method, const std::string& reqUri, const std::string& ip,
                                        uint16_t port, const std::string& body, const std::string& callIdIn,
                                        const std::string& extraHeaders, bool waited) {
    if (!m_running.load()) return std::string();
    const std::string branch = "z9hG4bK" + RandomHex(8);
    const std::string callId = callIdIn.empty() ? RandomHex(12) + "@" + m_settings.ip : callIdIn;
    std::string text = method + " sip:" + reqUri + " SIP/2.0\r\n";
    text += "Via: " + Via(branch) + "\r\n";
    text += "From: <sip:" + m_settings.serverId + "@" + m_settings.realm + ">;tag=" + RandomHex(4) + "\r\n";
    text += "To: <sip:" + reqUri + ">\r\n";
    text += "Call-ID: " + callId + "\r\n";
    auto txn = std::make_shared<ClientTxn>();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        text += "CSeq: " + std::to_string(++m_cseq) + " " + method + "\r\n";
    }
    text += "Max-Forwards: 70\r\nContact: <" + ContactUri() + ">\r\nUser-Agent: KepVesk SipStack\r\n";
    text += extraHeaders;
    if (!body.empty()) text += "Content-Type: Application/MANSCDP+xml\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    txn->text = text;
    txn->ip = ip;
    txn->port = port;
    // Marked before it leaves: an answer that comes before the caller starts
    // waiting is kept for it, not dropped with the transaction.
    txn->waited = waited;
    const int64_t now = NowMs();
    txn->intervalMs = m_settings.t1Ms;
    txn->nextMs = now + txn->intervalMs;
    txn->deadlineMs = now + 64LL * m_settings.t1Ms;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_clientTxns[branch] = txn;
        if (!SendTo(text, ip, port)) {
            m_clientTxns.erase(branch);
            return std::string();
        }
    }
    return branch + "\n" + callId;
}

SipStackAgentMsgPtr SipStackEngine::SendRequestAndWait(const std::string& method, const std::string& reqUri,
                                                       const std::string& ip, uint16_t port, const std::string& body,
                                                       const std::string& callId, unsigned int timeoutSec) {
    std::string sent = SendRequest(method, reqUri, ip, port, body, callId, "", true);
    if (sent.empty()) return nullptr;
    const std::string branch = sent.substr(0, sent.find('\n'));
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = m_clientTxns.find(branch);
    if (it == m_clientTxns.end()) return nullptr;
    std::shared_ptr<ClientTxn> txn = it->second;
    txn->waited = true;
    const auto limit =
        std::chrono::steady_clock::now() + (timeoutSec == 0 ? std::chrono::milliseconds(64LL * m_settings.t1Ms)
                                                            : std::chrono::milliseconds(1000LL * timeoutSec));
    m_clientCv.wait_until(lock, limit, [&] { return txn->done || !m_running.load(); });
    m_clientTxns.erase(branch);
    return std::move(txn->answer);
}

void SipStackEngine::OnTimers(int64_t nowMs) {
    std::vector<std::string> ended;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_clientTxns.begin(); it != m_clientTxns.end();) {
            ClientTxn& t = *it->second;
            if (t.invite) {  // Timers A and B: OnInviteTimersLocked
                it = t.done && !t.waited ? m_clientTxns.erase(it) : std::next(it);
                continue;
            }
            if (!t.done && nowMs >= t.deadlineMs) {  // Timer F
                t.done = true;
                m_clientCv.notify_all();
            } else if (!t.done && nowMs >= t.nextMs) {  // Timer E
                SendTo(t.text, t.ip, t.port);
                t.intervalMs = std::min<int64_t>(t.intervalMs * 2, m_settings.t2Ms);
                t.nextMs = nowMs + t.intervalMs;
            }
            if (t.done && !t.waited) {
                it = m_clientTxns.erase(it);
            } else {
                ++it;
            }
        }
        for (size_t i = 0; i < m_autoPending.size();) {
            auto it = m_serverTxns.find(m_autoPending[i]);
            bool done = it == m_serverTxns.end() || !it->second.response.empty();
            if (!done && it->second.released && it->second.released->load()) {
                AnswerLocked(it->second, 200, "", it->second.ip, it->second.port);
                done = true;
            }
            if (done) {
                m_autoPending[i] = m_autoPending.back();
                m_autoPending.pop_back();
            } else {
                ++i;
            }
        }
        OnInviteTimersLocked(nowMs);
        const int64_t keep = 64LL * m_settings.t1Ms;  // Timer J
        while (!m_serverExpiry.empty() && m_serverExpiry.front().first <= nowMs) {
            const uint64_t id = m_serverExpiry.front().second;
            m_serverExpiry.pop_front();
            auto it = m_serverTxns.find(id);
            if (it == m_serverTxns.end()) continue;
            const ServerTxn& t = it->second;
            const bool over = t.response.empty() ? nowMs - t.createdMs >= 2 * keep : nowMs - t.answeredMs >= keep;
            if (over) {
                m_serverKeys.erase(t.key);
                m_serverTxns.erase(it);
            } else {
                // Answered late: kept until 64*T1 after its answer.
                m_serverExpiry.emplace_back(t.answeredMs + keep, id);
            }
        }
        for (auto it = m_registrations.begin(); it != m_registrations.end();) {
            if (nowMs >= it->second) {
                ended.push_back(it->first);
                it = m_registrations.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (const std::string& device : ended) {
        SipParsedMessage end;
        end.fromUser = device;
        Enqueue(SipStackAgentMsgPtr(new SipStackAgentMsg(end, SIP_STACK_TYPE_UNREGISTER, 0, "", 0)));
    }
}

}  // namespace SipStack
}  // namespace KepVesk
