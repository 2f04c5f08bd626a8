#include "ILink.h"

#include "BPOSTime.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "INetElement.h"
#include "IProtocol.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "NetUtil.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"

#include <openssl/ssl.h>

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>
#include <new>

namespace BP {

namespace {
const uint32_t kBigMessage = 2097152;    // 2 MiB
const int64_t kSmallMessageMaxAge = 10;  // seconds
const int64_t kBigMessageMaxAge = 45;    // seconds
const uint32_t kMessagesPerCall = 20;

// Clock check of a stored time: true (and the time reset) when the clock stepped back.
bool ClockSteppedBack(int64_t& stored, int64_t now) {
    if (stored > now) {
        stored = now;
        return true;
    }
    return false;
}
}  // namespace

ILink::ILink()
    : m_enLinkState(LSTATE_INIT),
      m_tStateTime(0),
      m_uiLinkVersion(0),
      m_pProtocol(nullptr),
      m_pElement(nullptr),
      m_uiSentLen(0),
      m_bWriteRetry(false),
      m_uiSentCount(0),
      m_pSSL(nullptr),
      m_tCreateDeadline(0),
      m_bSyncAnswered(true),
      m_bReadReady(false),
      m_bWriteReady(false),
      m_bExpReady(false),
      m_bNoSSL(false),
      m_ulConnectTimes(0),
      m_bVerifyServerCert(false),
      m_pSyncCreateCmd(nullptr),
      m_bNeedSwitchId(true),
      m_bSyncRequestKept(false),
      m_uiSyncReqID(0) {
    std::memset(m_eventData, 0, sizeof(m_eventData));
    ILink* self = this;
    std::memcpy(m_eventData, &self, sizeof(self) < sizeof(m_eventData) ? sizeof(self) : sizeof(m_eventData));
}

ILink::~ILink() {
    ClearSendList();
    if (m_pProtocol != nullptr) {
        delete m_pProtocol;
        m_pProtocol = nullptr;
        CountFrameworkObject(-1);
    }
    FreeSSL();
}

void ILink::ClearSendList() {
    for (stSendBuffer* record : m_sendList) {
        if (record != nullptr) {
            if (record->pBuffer != nullptr) {
                delete[] record->pBuffer;
                CountFrameworkObject(-1);
            }
            delete record;
            CountFrameworkObject(-1);
        }
    }
    m_sendList.clear();
    ResetSendProgress();
}

void ILink::FreeSSL() {
    if (m_pSSL != nullptr) {
        // The socket may be gone already: no close-notify, only the session is freed.
        SSL_free(m_pSSL);
        m_pSSL = nullptr;
        m_bWriteRetry = false;
    }
}

bool ILink::HasBufferedInput() const { return m_pSSL != nullptr && SSL_pending(m_pSSL) > 0; }

bool ILink::UsesTLS() const { return m_pElement != nullptr && m_pElement->GetSecuritySocket() && !m_bNoSSL; }

int ILink::HandleCmd(CCmd* cmd) {
    if (cmd != nullptr && m_pProtocol != nullptr) {
        return m_pProtocol->HandleCmd(cmd);
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "link handle command", "%s",
                      m_pProtocol != nullptr ? "command pointer is null" : "protocol pointer is null");
    return 1;
}

uint32_t ILink::Routing() {
    uint32_t work = 0;
    switch (m_enLinkState) {
        case LSTATE_INIT:
            Open();
            break;
        case LSTATE_OPENING:
            HandleStateOpening();
            break;
        case LSTATE_OPEN:
            work = HandleStateOpen();
            break;
        case LSTATE_DELAY:
            HandleStateDelay();
            break;
        case LSTATE_COMPLETE:
            break;
        default:
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "ILink routing error", "link state invalid,state:%d",
                              static_cast<int>(m_enLinkState));
            Close();
            break;
    }
    m_bReadReady = false;
    m_bWriteReady = false;
    m_bExpReady = false;
    return work;
}

void ILink::HandleStateOpening() {
    ACE_HANDLE handle = GetHandle();
    if (handle == ACE_INVALID_HANDLE) {
        return;
    }
    if (m_pElement == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle state opening", "%s", "element pointer is null");
        return;
    }
    bool wrote = false;
    if (m_bWriteReady || m_pElement->PollWriteEvent(handle)) {
        OnWriteEvent();
        wrote = true;
    }
    if (m_bExpReady || m_pElement->PollExpEvent(handle)) {
        OnExpEvent();
        return;
    }
    if (wrote) {
        return;
    }
    int64_t now = OSTime::Time();
    if (ClockSteppedBack(m_tStateTime, now)) {
        return;
    }
    if (now - m_tStateTime > 2) {
        KEP_LOGLINE_ERROR(-1, "tcp link turn to opening time out", "peer=%s:%d, socketfd=%d",
                          netutil::HostText(m_peerAddr).c_str(), m_peerAddr.get_port_number(),
                          static_cast<int>(handle));
        OnExpEvent();
    }
}

uint32_t ILink::HandleStateOpen() {
    uint32_t work = 0;
    ACE_HANDLE handle = GetHandle();
    if (handle == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle state open", "%s", "socket handle invalid,connect will be close");
        Close();
        return 0;
    }
    if (m_pElement == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle state open", "%s", "element pointer is null");
    } else {
        if (m_bExpReady || m_pElement->PollExpEvent(handle)) {
            KEP_LOGLINE_WARN("handle state open", "connect push exception,it will be closed. linkid=%s",
                             m_strLinkID.c_str());
            Close();
            return 0;
        }
        // Bytes already decrypted into the TLS session do not show on the socket.
        const bool tlsPending = m_pSSL != nullptr && SSL_pending(m_pSSL) > 0;
        if (m_bReadReady || m_pElement->PollReadEvent(handle) || tlsPending) {
            work += static_cast<uint32_t>(OnReadEvent());
        }
    }
    // The protocol may have closed the link while reading.
    if (m_enLinkState == LSTATE_OPEN && !m_sendList.empty()) {
        work += static_cast<uint32_t>(DoSend());
    }
    if (m_enLinkState == LSTATE_OPEN) {
        if (m_pProtocol != nullptr) {
            (void)m_pProtocol->Routing();
        } else {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle state open", "%s", "protocol pointer is null");
        }
    }
    return work;
}

void ILink::HandleStateDelay() {
    int64_t now = OSTime::Time();
    if (ClockSteppedBack(m_tStateTime, now)) {
        return;
    }
    if (m_tCreateDeadline != 0 && now > m_tCreateDeadline) {
        if (m_pProtocol != nullptr) {
            m_pProtocol->NotifyTimeout();
            m_enLinkState = LSTATE_COMPLETE;
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Try to Handle State Delay", "create link timeout %s", m_strLinkID.c_str());
        } else {
            KEP_LOGLINE_NULLPTR("Point m_pProtocol is null.");
        }
        return;
    }
    if (m_pElement == nullptr) {
        return;
    }
    if (now - m_tStateTime >= static_cast<int64_t>(m_pElement->GetReconnectInterval())) {
        m_enLinkState = LSTATE_INIT;
        KEP_LOGLINE_DEBUG("Try to Handle State Delay, reconnect link");
    }
}

void ILink::OnOpen() {}

void ILink::OnClose() {}

int ILink::OnReadEvent() {
    if (m_pProtocol == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "on read event", "%s", "protocol pointer is null");
        return 0;
    }
    return m_pProtocol->NotifyRecv() == 0 ? 1 : 0;
}

void ILink::OnWriteEvent() {}

void ILink::OnExpEvent() {}

int ILink::Send(const char* buf, uint32_t len, bool urgent) { return SendParts(buf, len, nullptr, 0, urgent); }

uint32_t ILink::WriteDirect(const char* head, uint32_t headLen, const char* body, uint32_t bodyLen) {
    const ACE_HANDLE fd = GetHandle();
    if (!m_sendList.empty() || m_enLinkState != LSTATE_OPEN || fd == ACE_INVALID_HANDLE || UsesTLS() ||
        m_sockStream.get_handle() != fd) {
        return 0;
    }
    struct iovec parts[2];
    parts[0].iov_base = const_cast<char*>(head);
    parts[0].iov_len = headLen;
    parts[1].iov_base = const_cast<char*>(body);
    parts[1].iov_len = bodyLen;
    struct msghdr msg;
    std::memset(&msg, 0, sizeof(msg));
    msg.msg_iov = parts;
    msg.msg_iovlen = bodyLen > 0 ? 2 : 1;
    ssize_t n;
    do {
        n = ::sendmsg(fd, &msg, MSG_NOSIGNAL | MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // A failure is left to the queued write, which reports and closes.
    return n > 0 ? static_cast<uint32_t>(n) : 0;
}

int ILink::SendParts(const char* head, uint32_t headLen, const char* body, uint32_t bodyLen, bool urgent) {
    if (body == nullptr) {
        bodyLen = 0;
    }
    const uint64_t total = static_cast<uint64_t>(headLen) + bodyLen;
    if (head == nullptr || total == 0 || total > 0xFFFFFFFFULL) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, head == nullptr ? "send buffer pointer is null" : "send buffer length is 0",
                          "local=%s, peer=%s, linkID=%s", m_strLocalAddr.c_str(), m_strPeerAddr.c_str(),
                          m_strLinkID.c_str());
        return 1;
    }
    // Nothing waits: the socket takes what it can at once, without a copy.
    const uint32_t written = WriteDirect(head, headLen, body, bodyLen);
    if (written == total) {
        return 0;
    }
    const uint32_t len = static_cast<uint32_t>(total);
    stSendBuffer* record = new (std::nothrow) stSendBuffer;
    char* copy = new (std::nothrow) char[len];
    if (record == nullptr || copy == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "alloc buffer fail", "local=%s, peer=%s, linkID=%s", m_strLocalAddr.c_str(),
                          m_strPeerAddr.c_str(), m_strLinkID.c_str());
        delete record;
        delete[] copy;
        if (written > 0) {
            // Part of the message is on the wire: the stream cannot go on.
            Close();
        }
        return 1;
    }
    CountFrameworkObject(2);
    std::memcpy(copy, head, headLen);
    if (bodyLen > 0) {
        std::memcpy(copy + headLen, body, bodyLen);
    }
    record->pBuffer = copy;
    record->uiLen = len;
    record->buftime = OSTime::Time();
    if (written > 0) {
        // A started message heads the (empty) queue and is finished first.
        m_sendList.push_front(record);
        m_uiSentLen = written;
        return 0;
    }
    if (!urgent) {
        m_sendList.push_back(record);
    } else if (!IsHeadStarted() || m_sendList.empty()) {
        m_sendList.push_front(record);
    } else {
        auto second = m_sendList.begin();
        ++second;
        m_sendList.insert(second, record);
        KEP_LOGLINE_DEBUG("message send in process, insert heartbeat into second position");
    }
    DoSend();
    return 0;
}

int ILink::DoSend() {
    int work = 0;
    while (!m_sendList.empty()) {
        stSendBuffer* record = m_sendList.front();
        if (record == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send buffer is invalidate", "%s", "");
            m_sendList.pop_front();
            continue;
        }
        // A message already started is finished whatever its age: dropping it
        // would leave the peer a cut-off message.
        const bool started = IsHeadStarted();
        int64_t now = OSTime::Time();
        int64_t age = now - record->buftime;
        bool tooOld = !started && (record->uiLen < kBigMessage ? age > kSmallMessageMaxAge : age > kBigMessageMaxAge);
        if (record->pBuffer == nullptr || record->uiLen == 0 || tooOld) {
            KEP_LOGLINE_WARN("tcp send buf timeout, delete it", "pBuffer=%p, uiLen=%u, buftime=%ld.",
                             static_cast<void*>(record->pBuffer), record->uiLen, static_cast<long>(record->buftime));
            if (record->pBuffer != nullptr) {
                delete[] record->pBuffer;
                CountFrameworkObject(-1);
            }
            delete record;
            CountFrameworkObject(-1);
            m_sendList.pop_front();
            ResetSendProgress();
            continue;
        }
        int n = ExcuteSend(record->pBuffer + m_uiSentLen, record->uiLen - m_uiSentLen);
        if (n == 0) {
            KEP_LOGLINE_DEBUG("socket busy");
            break;
        }
        if (n < 0) {
            int err = errno;
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "socket error", "errno=%d, local=%s, peer=%s", err, m_strLocalAddr.c_str(),
                              m_strPeerAddr.c_str());
            Close();
            break;
        }
        ++work;
        m_uiSentLen += static_cast<uint32_t>(n);
        if (m_uiSentLen >= record->uiLen) {
            delete[] record->pBuffer;
            delete record;
            CountFrameworkObject(-2);
            m_sendList.pop_front();
            ++m_uiSentCount;
            ResetSendProgress();
        }
        if (m_uiSentCount >= kMessagesPerCall) {
            m_uiSentCount = 0;
            break;
        }
    }
    return work;
}

void ILink::SetAuthed() {
    if (m_pProtocol != nullptr) {
        m_pProtocol->SetAuthFlag(true);
    }
}

void ILink::SetSyncDeadline(int seconds) { m_tCreateDeadline = seconds == 0 ? 0 : OSTime::Time() + seconds; }

void ILink::KeepSyncRequest(const CCmd* request) {
    if (request == nullptr) {
        return;
    }
    m_bSyncRequestKept = true;
    m_uiSyncReqID = request->GetReqID();
    m_strSyncTransID = request->GetTransID();
}

void ILink::sockStreamClose() {
    if (m_sockStream.get_handle() != ACE_INVALID_HANDLE && m_sockStream.close() != 0) {
        KEP_LOGLINE_WARN("tcp socket close exception.", "errno=%d", errno);
    }
    m_sockStream.set_handle(ACE_INVALID_HANDLE);
}

void ILink::sockDgramClose() {
    if (m_sockDgram.get_handle() != ACE_INVALID_HANDLE && m_sockDgram.close() != 0) {
        KEP_LOGLINE_WARN("udp socket close exception.", "errno=%d", errno);
    }
    m_sockDgram.set_handle(ACE_INVALID_HANDLE);
}

namespace {
// A 142-byte block holding a default link-create record with the local IP.
ACE_Message_Block* MakeCreateRecordBlock(const std::string& localIP) {
    ACE_Message_Block* block = NewMsgBlock(sizeof(LinkCreateRecord));
    if (block == nullptr) {
        return nullptr;
    }
    LinkCreateRecord record;
    std::strncpy(record.szLocalIP, localIP.c_str(), sizeof(record.szLocalIP) - 1);
    std::memcpy(block->wr_ptr(), &record, sizeof(record));
    block->wr_ptr(sizeof(record));
    return block;
}
}  // namespace

void ILink::NotifyCreateLink() {
    KEP_LOGLINE_DEBUG("Link NotifyCreateLink start");
    unsigned serviceId = CTransactionMgr::instance().GetServiceID(m_strTransID);
    if (serviceId == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create-link-success cmd fail", "%s", "svc_id=0");
        return;
    }
    unsigned long threadId = CTransactionMgr::instance().GetThreadID(m_strTransID);
    if (threadId == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create-link-success cmd fail", "%s", "thread_id=0");
        return;
    }
    ACE_Message_Block* block = MakeCreateRecordBlock(GetLocalIP());
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create-link-success cmd fail", "%s", "block=null");
        return;
    }
    CCmd* cmd = CCmd::NewInstance();
    if (cmd == nullptr) {
        DeleteMsgBlock(block);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create-link-success cmd fail", "%s", "cmd=null");
        return;
    }
    cmd->SetTransID(m_strTransID);
    cmd->SetServiceID(serviceId);
    cmd->SetNetElemType(m_pElement != nullptr ? m_pElement->GetType() : 0);
    cmd->SetMsgBlock(block);
    cmd->SetCmdType(CMD_CREATE_LINK);
    cmd->SetNetLinkID(m_strLinkID);
    cmd->SetTimestamp(static_cast<time_t>(OSTime::Time()));
    if (CThreadMgr::instance().Notify(threadId, cmd) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create-link-success cmd fail", "%s", "notify cmd fail");
        delete cmd;
    }
    KEP_LOGLINE_DEBUG("Link NotifyCreateLink end");
}

void ILink::NotifyCreateLinkSync(CCmd* request, bool ok) {
    KEP_LOGLINE_DEBUG("Link NotifyCreateLink Sync start");
    if (request == nullptr && !m_bSyncRequestKept) {
        KEP_LOGLINE_NULLPTR("Point pSrcCmd is null.");
        return;
    }
    ACE_Message_Block* block = MakeCreateRecordBlock(GetLocalIP());
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create link sync ok cmd", "%s", "$block=null");
        return;
    }
    CCmd* cmd = CCmd::NewInstance();
    if (cmd == nullptr) {
        DeleteMsgBlock(block);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send create link sync ok cmd", "%s", "$block=null");
        return;
    }
    const std::string requestTrans = request != nullptr ? request->GetTransID() : m_strSyncTransID;
    cmd->SetTransID(m_bSyncAnswered ? requestTrans : m_strTransID);
    cmd->SetNetElemType(m_pElement != nullptr ? m_pElement->GetType() : 0);
    cmd->SetMsgBlock(block);
    cmd->SetCmdType(CMD_CREATE_LINK_SYNC);
    cmd->SetNetLinkID(ok ? m_strLinkID : std::string());
    cmd->SetReqID(request != nullptr ? request->GetReqID() : m_uiSyncReqID);
    cmd->SetNetLinkVersion(m_uiLinkVersion);
    cmd->SetTimestamp(static_cast<time_t>(OSTime::Time()));
    if (CDispatcher::instance().dispatcherMsgIn(cmd, false, 0, false) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "notify creat link sync", "%s", "dispatch msg fail");
    }
    KEP_LOGLINE_DEBUG("Link NotifyCreateLink Sync end");
}

void ILink::NotifyDestoryLinkSync(CCmd* request, bool ok) {
    KEP_LOGLINE_DEBUG("Link NotifyDestoryLink  Sync start");
    if (request == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send destory link sync ok cmd", "%s", "pSrcCmd is null");
        return;
    }
    CCmd* cmd = CCmd::NewInstance();
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "send destory link sync ok cmd", "%s", "$command=null");
        return;
    }
    cmd->SetTransID(request->GetTransID());
    cmd->SetNetElemType(request->GetNetElemType());
    cmd->SetNetLinkID(ok ? request->GetNetLinkID() : std::string());
    cmd->SetReqID(request->GetReqID());
    cmd->SetCmdType(CMD_DESTROY_LINK_SYNC);
    cmd->SetTimestamp(static_cast<time_t>(OSTime::Time()));
    KEP_LOGLINE_INFO("notify up level link sync destory", "linkid in cmd=%s", request->GetNetLinkID().c_str());
    if (CDispatcher::instance().dispatcherMsgIn(cmd, false, 0, false) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "notify destory link sync", "%s", "dispatch msg fail.");
    }
    KEP_LOGLINE_DEBUG("Link NotifyDestoryLink  Sync end");
}

const std::string& ILink::GetLinkID() const { return m_strLinkID; }

}  // namespace BP
