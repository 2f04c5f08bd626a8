// INVITE transactions and dialogs of the SIP stack (RFC 3261 sections 12,
// 13, 15 and 17): see SipStackEngine.h.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>

#include "KepLogLine.h"
#include "SipStackEngine.h"

namespace KepVesk {
namespace SipStack {

namespace {

// A From or To value without its tag parameter.
std::string WithoutTag(const std::string& value) {
    size_t pos = value.find(";tag=");
    if (pos == std::string::npos) return value;
    size_t end = value.find(';', pos + 1);
    return value.substr(0, pos) + (end == std::string::npos ? std::string() : value.substr(end));
}

}  // namespace

size_t SipStackEngine::DialogCount() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dialogs.size();
}

uint64_t SipStackEngine::FindDialogLocked(const std::string& callId, const std::string& localTag,
                                          const std::string& remoteTag) {
    for (const auto& kv : m_dialogs) {
        const Dialog& d = kv.second;
        if (d.callId == callId && d.localTag == localTag && d.remoteTag == remoteTag) return kv.first;
    }
    return 0;
}

bool SipStackEngine::StartClientTxnLocked(const std::string& branch, const std::string& text, const std::string& ip,
                                          uint16_t port) {
    auto txn = std::make_shared<ClientTxn>();
    txn->text = text;
    txn->ip = ip;
    txn->port = port;
    const int64_t now = NowMs();
    txn->intervalMs = m_settings.t1Ms;
    txn->nextMs = now + txn->intervalMs;
    txn->deadlineMs = now + 64LL * m_settings.t1Ms;
    m_clientTxns[branch] = txn;
    if (!SendTo(text, ip, port)) {
        m_clientTxns.erase(branch);
        return false;
    }
    return true;
}

SipStackAgentMsgPtr SipStackEngine::SendInvite(const std::string& reqUri, const std::string& callIdIn,
                                               const std::string& subject, const std::string& sdp,
                                               const std::string& ip, uint16_t port, bool wait, bool& ok) {
    ok = false;
    if (!m_running.load()) return nullptr;
    auto txn = std::make_shared<ClientTxn>();
    txn->invite = true;
    txn->waited = wait;
    txn->branch = "z9hG4bK" + RandomHex(8);
    txn->callId = callIdIn.empty() ? RandomHex(12) + "@" + m_settings.ip : callIdIn;
    txn->reqUri = "sip:" + reqUri;
    txn->from = "<sip:" + m_settings.serverId + "@" + m_settings.realm + ">;tag=" + RandomHex(4);
    txn->to = "<sip:" + reqUri + ">";
    txn->ip = ip;
    txn->port = port;
    std::unique_lock<std::mutex> lock(m_mutex);
    if (m_dialogs.size() >= kMaxDialogs) {
        KEP_LOGLINE_ERROR(1, "SipStack INVITE refused.", "%zu dialogs open, call %s not sent", m_dialogs.size(),
                          txn->callId.c_str());
        return nullptr;
    }
    txn->cseq = ++m_cseq;
    std::string text = "INVITE " + txn->reqUri + " SIP/2.0\r\n";
    text += "Via: " + Via(txn->branch) + "\r\n";
    text += "From: " + txn->from + "\r\nTo: " + txn->to + "\r\nCall-ID: " + txn->callId + "\r\n";
    text += "CSeq: " + std::to_string(txn->cseq) + " INVITE\r\n";
    text += "Max-Forwards: 70\r\nContact: <" + ContactUri() + ">\r\nUser-Agent: KepVesk SipStack\r\n";
    if (!subject.empty()) text += "Subject: " + subject + "\r\n";
    if (!sdp.empty()) text += "Content-Type: APPLICATION/SDP\r\n";
    text += "Content-Length: " + std::to_string(sdp.size()) + "\r\n\r\n" + sdp;
    txn->text = text;
    const int64_t now = NowMs();
    txn->intervalMs = m_settings.t1Ms;  // Timer A
    txn->nextMs = now + txn->intervalMs;
    txn->deadlineMs = now + 64LL * m_settings.t1Ms;  // Timer B
    m_clientTxns[txn->branch] = txn;
    if (!SendTo(text, ip, port)) {
        m_clientTxns.erase(txn->branch);
        return nullptr;
    }
    ok = true;
    if (!wait) return nullptr;
    m_clientCv.wait(lock, [&] { return txn->done || !m_running.load(); });
    m_clientTxns.erase(txn->branch);
    return std::move(txn->answer);
}

void SipStackEngine::OnInviteResponseLocked(ClientTxn& txn, const SipParsedMessage& msg, const std::string& ip,
                                            uint16_t port) {
    const int64_t now = NowMs();
    if (msg.statusCode < 200) {
        // Proceeding: no more retransmission; a device that stays silent
        // after its last provisional answer is given up after 64*T1.
        txn.provisional = true;
        txn.nextMs = INT64_MAX;
        txn.deadlineMs = now + 64LL * m_settings.t1Ms;
        return;
    }
    txn.done = true;
    uint64_t key = 0;
    if (msg.statusCode < 300) {
        Dialog d;
        d.uac = true;
        d.callId = txn.callId;
        d.localUri = WithoutTag(txn.from);
        d.localTag = txn.from.substr(txn.from.find(";tag=") + 5);
        d.remoteUri = WithoutTag(msg.toHeader);
        d.remoteTag = msg.toTag;
        d.remoteTarget = msg.contactHeader.empty() ? txn.reqUri : UriOfHeader(msg.contactHeader);
        d.localCseq = txn.cseq;
        d.inviteCseq = txn.cseq;
        d.ip = ip;
        d.port = port;
        key = ++m_nextId;
        if (txn.abandoned) {
            // Answered after the caller gave up: acknowledge and end it.
            m_dialogs[key] = d;
            m_dialogs[key].ackText = DialogRequestLocked(m_dialogs[key], "ACK", "", "");
            SendTo(m_dialogs[key].ackText, ip, port);
            std::string branch;
            const std::string bye = DialogRequestLocked(m_dialogs[key], "BYE", "", "", &branch);
            StartClientTxnLocked(branch, bye, ip, port);
            m_dialogs.erase(key);
            m_clientCv.notify_all();
            return;
        }
        m_dialogs[key] = d;
        m_inviteBranches[txn.branch] = key;
        m_inviteBranchExpiry.emplace_back(now + 64LL * m_settings.t1Ms, txn.branch);
    } else {
        // A failure is acknowledged by the transaction itself (17.1.1.3).
        std::string ack = "ACK " + txn.reqUri + " SIP/2.0\r\nVia: " + Via(txn.branch) + "\r\n";
        ack += "From: " + txn.from + "\r\nTo: " + msg.toHeader + "\r\nCall-ID: " + txn.callId + "\r\n";
        ack += "CSeq: " + std::to_string(txn.cseq) + " ACK\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
        SendTo(ack, ip, port);
    }
    if (!txn.abandoned) txn.answer.reset(new SipStackAgentMsg(msg, SIP_STACK_TYPE_INVITE_RSP, key, ip, port));
    m_clientCv.notify_all();
}

std::string SipStackEngine::DialogRequestLocked(Dialog& d, const std::string& method, const std::string& body,
                                                const std::string& contentType, std::string* branchOut) {
    const std::string branch = "z9hG4bK" + RandomHex(8);
    if (branchOut != nullptr) *branchOut = branch;
    const uint32_t cseq = method == "ACK" ? d.inviteCseq : ++d.localCseq;
    std::string text = method + " " + d.remoteTarget + " SIP/2.0\r\n";
    text += "Via: " + Via(branch) + "\r\n";
    text += "From: " + d.localUri + ";tag=" + d.localTag + "\r\n";
    text += "To: " + d.remoteUri + (d.remoteTag.empty() ? std::string() : ";tag=" + d.remoteTag) + "\r\n";
    text += "Call-ID: " + d.callId + "\r\nCSeq: " + std::to_string(cseq) + " " + method + "\r\n";
    text += "Max-Forwards: 70\r\n";
    if (method != "ACK") text += "Contact: <" + ContactUri() + ">\r\nUser-Agent: KepVesk SipStack\r\n";
    if (!body.empty()) text += "Content-Type: " + contentType + "\r\n";
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    return text;
}

bool SipStackEngine::SendAck(uint64_t key, const std::string& ip, uint16_t port) {
    if (!m_running.load()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_dialogs.find(key);
    if (it == m_dialogs.end() || !it->second.uac) return false;
    Dialog& d = it->second;
    if (d.ackText.empty()) d.ackText = DialogRequestLocked(d, "ACK", "", "");
    d.ip = ip;
    d.port = port;
    return SendTo(d.ackText, ip, port);
}

bool SipStackEngine::SendBye(uint64_t key, const std::string& ip, uint16_t port) {
    if (!m_running.load()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_dialogs.find(key);
    if (it == m_dialogs.end()) return false;
    std::string branch;
    const std::string text = DialogRequestLocked(it->second, "BYE", "", "", &branch);
    m_dialogs.erase(it);
    return StartClientTxnLocked(branch, text, ip, port);
}

bool SipStackEngine::SendInfo(uint64_t key, const std::string& ip, uint16_t port, const std::string& body) {
    if (!m_running.load()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_dialogs.find(key);
    if (it == m_dialogs.end()) return false;
    std::string branch;
    const std::string text = DialogRequestLocked(it->second, "INFO", body, "Application/MANSRTSP", &branch);
    return StartClientTxnLocked(branch, text, ip, port);
}

bool SipStackEngine::SendCancel(const std::string& callId) {
    if (!m_running.load()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& kv : m_clientTxns) {
        ClientTxn& t = *kv.second;
        if (!t.invite || t.done || (t.callId != callId && t.branch != callId)) continue;
        // 9.1: the INVITE's branch, Call-ID, From, To and CSeq number.
        std::string text = "CANCEL " + t.reqUri + " SIP/2.0\r\nVia: " + Via(t.branch) + "\r\n";
        text += "From: " + t.from + "\r\nTo: " + t.to + "\r\nCall-ID: " + t.callId + "\r\n";
        text += "CSeq: " + std::to_string(t.cseq) + " CANCEL\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
        t.abandoned = true;
        t.nextMs = INT64_MAX;
        // The INVITE then ends with 487 (acknowledged) or, crossing the
        // CANCEL, with a 2xx that is acknowledged and ended by a BYE.
        return SendTo(text, t.ip, t.port);
    }
    return false;
}

bool SipStackEngine::SendInviteAnswer(uint64_t key, unsigned int code, const std::string& sdp) {
    if (!m_running.load() || code < 200 || code > 699) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_serverTxns.find(key);
    if (it == m_serverTxns.end() || it->second.request.method != "INVITE" || !it->second.response.empty()) return false;
    ServerTxn& txn = it->second;
    const SipParsedMessage& r = txn.request;
    const int64_t now = NowMs();
    if (code >= 300) {
        const bool sent = AnswerLocked(txn, code, "", txn.ip, txn.port);
        txn.retransIntervalMs = m_settings.t1Ms;  // Timer G
        txn.retransNextMs = now + txn.retransIntervalMs;
        if (txn.conn == -1) m_inviteRetrans.push_back(key);
        return sent;
    }
    const bool sent =
        AnswerLocked(txn, code, "Contact: <" + ContactUri() + ">\r\n", txn.ip, txn.port, sdp, "APPLICATION/SDP");
    Dialog d;
    d.uac = false;
    d.callId = r.callId;
    d.localUri = WithoutTag(r.toHeader);
    d.localTag = r.toTag.empty() ? txn.localTag : r.toTag;
    d.remoteUri = WithoutTag(r.fromHeader);
    d.remoteTag = r.fromTag;
    d.remoteTarget = r.contactHeader.empty() ? "sip:" + r.fromUser + "@" + txn.ip + ":" + std::to_string(txn.port)
                                             : UriOfHeader(r.contactHeader);
    d.localCseq = 0;
    d.inviteCseq = static_cast<uint32_t>(std::strtoul(r.cseqNumber.c_str(), nullptr, 10));
    d.okText = txn.response;
    d.ip = txn.ip;
    d.port = txn.port;
    d.intervalMs = m_settings.t1Ms;
    d.nextMs = now + d.intervalMs;
    d.deadlineMs = now + 64LL * m_settings.t1Ms;
    d.confirmed = txn.conn != -1;  // over TCP the 2xx is not re-sent
    m_dialogs[key] = d;
    return sent;
}

bool SipStackEngine::OnDialogRequestLocked(const SipParsedMessage& msg, _SIP_STACK_MSG_TYPE type, const std::string& ip,
                                           uint16_t port, std::vector<SipStackAgentMsgPtr>& deliver) {
    if (type == SIP_STACK_TYPE_CANCEL) {
        // The INVITE of the same branch from the same peer, still unanswered.
        auto known = m_serverKeys.find(msg.topBranch + "|INVITE|" + ip + ":" + std::to_string(port) + "|-1");
        if (known == m_serverKeys.end()) return false;
        auto inv = m_serverTxns.find(known->second);
        if (inv == m_serverTxns.end() || !inv->second.response.empty()) return false;
        auto cancel = m_serverKeys.find(msg.topBranch + "|CANCEL|" + ip + ":" + std::to_string(port) + "|-1");
        if (cancel != m_serverKeys.end()) {
            auto c = m_serverTxns.find(cancel->second);
            if (c != m_serverTxns.end()) AnswerLocked(c->second, 200, "", ip, port);
        }
        AnswerLocked(inv->second, 487, "", inv->second.ip, inv->second.port);
        inv->second.retransIntervalMs = m_settings.t1Ms;
        inv->second.retransNextMs = NowMs() + m_settings.t1Ms;
        m_inviteRetrans.push_back(known->second);
        deliver.emplace_back(new SipStackAgentMsg(msg, SIP_STACK_TYPE_CANCEL, known->second, ip, port));
        return true;
    }
    const uint64_t key = FindDialogLocked(msg.callId, msg.toTag, msg.fromTag);
    if (key == 0) return false;
    Dialog& d = m_dialogs[key];
    if (type == SIP_STACK_TYPE_ACK) {
        if (d.uac) return true;
        d.confirmed = true;
        deliver.emplace_back(new SipStackAgentMsg(msg, SIP_STACK_TYPE_ACK, key, ip, port));
        return true;
    }
    // BYE or INFO: answered 200 in their own transaction.
    auto known = m_serverKeys.find(msg.topBranch + "|" + msg.method + "|" + ip + ":" + std::to_string(port) + "|-1");
    if (known != m_serverKeys.end()) {
        auto t = m_serverTxns.find(known->second);
        if (t != m_serverTxns.end()) AnswerLocked(t->second, 200, "", ip, port);
    }
    if (type == SIP_STACK_TYPE_BYE) {
        m_dialogs.erase(key);
        KEP_LOGLINE_INFO("SipStack dialog ended by peer.", "call %s from %s:%u", msg.callId.c_str(), ip.c_str(),
                         static_cast<unsigned>(port));
    }
    deliver.emplace_back(new SipStackAgentMsg(msg, type, key, ip, port));
    return true;
}

void SipStackEngine::OnInviteTimersLocked(int64_t nowMs) {
    for (auto it = m_clientTxns.begin(); it != m_clientTxns.end(); ++it) {
        ClientTxn& t = *it->second;
        if (!t.invite || t.done) continue;
        if (nowMs >= t.deadlineMs) {  // Timer B, or silence after a provisional answer
            if (t.provisional && !t.abandoned) {
                std::string text = "CANCEL " + t.reqUri + " SIP/2.0\r\nVia: " + Via(t.branch) + "\r\n";
                text += "From: " + t.from + "\r\nTo: " + t.to + "\r\nCall-ID: " + t.callId + "\r\n";
                text += "CSeq: " + std::to_string(t.cseq) + " CANCEL\r\nMax-Forwards: 70\r\nContent-Length: 0\r\n\r\n";
                SendTo(text, t.ip, t.port);
            }
            KEP_LOGLINE_WARN("SipStack INVITE timed out.", "call %s to %s:%u", t.callId.c_str(), t.ip.c_str(),
                             static_cast<unsigned>(t.port));
            t.done = true;
            m_clientCv.notify_all();
        } else if (nowMs >= t.nextMs) {  // Timer A: doubles without the T2 cap
            SendTo(t.text, t.ip, t.port);
            t.intervalMs *= 2;
            t.nextMs = nowMs + t.intervalMs;
        }
    }
    // Our 2xx to a device's INVITE until its ACK (13.3.1.4); without an ACK
    // the session is ended with a BYE.
    std::vector<uint64_t> unconfirmed;
    for (auto& kv : m_dialogs) {
        Dialog& d = kv.second;
        if (d.uac || d.confirmed || d.okText.empty()) continue;
        if (nowMs >= d.deadlineMs) {
            unconfirmed.push_back(kv.first);
        } else if (nowMs >= d.nextMs) {
            SendTo(d.okText, d.ip, d.port);
            d.intervalMs = std::min<int64_t>(d.intervalMs * 2, m_settings.t2Ms);
            d.nextMs = nowMs + d.intervalMs;
        }
    }
    for (uint64_t key : unconfirmed) {
        Dialog& d = m_dialogs[key];
        KEP_LOGLINE_WARN("SipStack dialog not acknowledged.", "call %s from %s:%u ended", d.callId.c_str(),
                         d.ip.c_str(), static_cast<unsigned>(d.port));
        std::string branch;
        const std::string bye = DialogRequestLocked(d, "BYE", "", "", &branch);
        StartClientTxnLocked(branch, bye, d.ip, d.port);
        m_dialogs.erase(key);
    }
    // Non-2xx answers to devices' INVITEs until their ACK (Timer G, H).
    for (size_t i = 0; i < m_inviteRetrans.size();) {
        auto it = m_serverTxns.find(m_inviteRetrans[i]);
        bool over =
            it == m_serverTxns.end() || it->second.acked || nowMs - it->second.answeredMs >= 64LL * m_settings.t1Ms;
        if (!over && nowMs >= it->second.retransNextMs) {
            SendTo(it->second.response, it->second.ip, it->second.port);
            it->second.retransIntervalMs = std::min<int64_t>(it->second.retransIntervalMs * 2, m_settings.t2Ms);
            it->second.retransNextMs = nowMs + it->second.retransIntervalMs;
        }
        if (over) {
            m_inviteRetrans[i] = m_inviteRetrans.back();
            m_inviteRetrans.pop_back();
        } else {
            ++i;
        }
    }
    while (!m_inviteBranchExpiry.empty() && m_inviteBranchExpiry.front().first <= nowMs) {
        m_inviteBranches.erase(m_inviteBranchExpiry.front().second);
        m_inviteBranchExpiry.pop_front();
    }
}

}  // namespace SipStack
}  // namespace KepVesk
