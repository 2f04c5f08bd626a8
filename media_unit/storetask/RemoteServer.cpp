#include "RemoteServer.h"

#include "BPKeyConfig.h"
#include "GeConfig.h"
#include "GeSubSystem.h"
#include "KepLogLine.h"
#include "KepSecurity.h"
#include "SSUtilities.h"
#include "SendSignalQueue.h"
#include "TransactionMgr.h"
#include "ZorvHeader.h"

#include <ace/OS_NS_sys_time.h>
#include <ace/SOCK_Connector.h>
#include <arpa/inet.h>
#include <openssl/crypto.h>
#include <poll.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

int CMgr_Client_Handler::open(void* arg) {
    KEP_LOGLINE_DEBUG("Open client handler, reactor[%p], arg[%p]", static_cast<void*>(reactor()), arg);
    connect_time(ACE_OS::gettimeofday());
    if (reactor() == nullptr || reactor()->register_handler(this, ACE_Event_Handler::READ_MASK) == -1) {
        KEP_LOGLINE_ERROR(0, "Can't register handler[%p]", "errno: %d.", errno);
        return -1;
    }
    return 0;
}

CRemote_Server::CRemote_Server(const std::string& name, uint8_t type, uint8_t index)
    : CNet_Server(type),
      str_name_(name),
      by_internal_index_(index),
      state_(CENTER_SERVER_STATE_CLOSED),
      p_connect_handler_(nullptr),
      reconnect_time_(0),
      wait_time_(0),
      m_authType(AUTH_TYPE_NONE) {
    m_tLastHeartbeatTime = ZORV_SS_UTILITIES::TimeNowSByFD();
    char value[256] = {0};
    if (CGE_Config::instance()->get(name.c_str(), "type", value, 5) != 0) {
        KEP_LOGLINE_ERROR(0, "[Register] ", "fail to get the item [%s] in the config field [%s].", "type",
                          name.c_str());
    } else if (std::strcmp(value, "1") == 0) {
        m_authType = AUTH_TYPE_PASSWD;
    } else if (std::strcmp(value, "0") != 0 && value[0] != '\0') {
        // An unknown type is refused rather than run without authentication.
        KEP_LOGLINE_ERROR(0, "[Register] ", "unknown auth type [%s] in the config field [%s]: link not started", value,
                          name.c_str());
        m_authType = AUTH_TYPE_UNKNOWN;
    }
    if (m_authType == AUTH_TYPE_PASSWD) {
        if (CGE_Config::instance()->get(name.c_str(), "key", value, sizeof(value)) != 0) {
            KEP_LOGLINE_ERROR(0, "[Register] ", "fail to get the item [%s] in the config field [%s].", "key",
                              name.c_str());
        } else {
            m_autoKey = value;
        }
    } else if (m_authType == AUTH_TYPE_NONE) {
        KEP_LOGLINE_WARN("[Register] ", "link to [%s] runs without authentication (type is not 1)", name.c_str());
    }
    std::memset(value, 0, sizeof(value));
}

CRemote_Server::~CRemote_Server() {
    if (p_connect_handler_ != nullptr) {
        p_connect_handler_->peer().close();
        delete p_connect_handler_;
    }
    if (!m_autoKey.empty()) OPENSSL_cleanse(&m_autoKey[0], m_autoKey.size());
}

CENTER_SERVER_STATE CRemote_Server::state() {
    std::lock_guard<std::recursive_mutex> g(update_data_mutex_);
    return static_cast<CENTER_SERVER_STATE>(state_);
}

bool CRemote_Server::runing() { return state() == CENTER_SERVER_STATE_RUNNING; }

int CRemote_Server::create_handler(ACE_Reactor* reactor, MU_MSG_QUEUE* msgQueue, MU_MSG_QUEUE* eventQueue) {
    if (reactor == nullptr || msgQueue == nullptr || eventQueue == nullptr) {
        KEP_LOGLINE_ERROR(0, "Failure to add handler", " input is NULL.errno: %d.", errno);
        return -1;
    }
    if (m_authType != AUTH_TYPE_NONE && m_authType != AUTH_TYPE_PASSWD) return -1;
    p_connect_handler_ = new (std::nothrow) CMgr_Client_Handler(reactor, msgQueue, eventQueue, this);
    if (p_connect_handler_ == nullptr) return -1;
    const int index = CSend_Signal_Queue::instance()->add_handler(p_connect_handler_);
    if (index == -1) {
        KEP_LOGLINE_ERROR(0, "Failure to add handler", " errno: %d.", errno);
        return -1;
    }
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub == nullptr) {
        KEP_LOGLINE_ERROR(0, "Failure to add handler", "psubSytem is null");
        return 1;
    }
    sub->server_socket_index(static_cast<int>(server_type_), index);
    KEP_LOGLINE_DEBUG("socket index of server[%d] has been set to [%d]...", server_type_, index);
    send_msg_queue_ = index;
    p_connect_handler_->object_index(index);
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(sizeof(RECONNECT_EVENT_MSG));
    if (mb == nullptr || mb->base() == nullptr) {
        delete mb;
        KEP_LOGLINE_ERROR(0, "ACE_Message_Blockmalloc", "errno: %d", errno);
        return -1;
    }
    reinterpret_cast<RECONNECT_EVENT_MSG*>(mb->rd_ptr())->InitMsg(this);
    if (eventQueue->enqueue_tail(mb) == -1) {
        KEP_LOGLINE_ERROR(0, "Can't put reconnecting event into queue", "errno:%d.", errno);
        mb->release();
        return -1;
    }
    return 0;
}

void CRemote_Server::close_link() {
    if (p_connect_handler_ == nullptr) return;
    p_connect_handler_->peer().close_reader();
    p_connect_handler_->peer().close_writer();
    p_connect_handler_->peer().close();
    std::lock_guard<std::recursive_mutex> g(update_data_mutex_);
    state_ = CENTER_SERVER_STATE_CONNECTIONG;
}

int CRemote_Server::re_logon(RECONNECT_EVENT_MSG* event) {
    const time_t now = ZORV_SS_UTILITIES::TimeNowSByFD();
    KEP_LOGLINE_DEBUG("[Register] disconnect time[%ld] connect time[%ld]", static_cast<long>(event->DisconnectTime),
                      static_cast<long>(reconnect_time_));
    if (event->DisconnectTime < reconnect_time_) {
        KEP_LOGLINE_DEBUG("Reconnecting event expire [%ld] < [%ld].", static_cast<long>(event->DisconnectTime),
                          static_cast<long>(reconnect_time_));
        return 0;
    }
    if (event->DisconnectTime > reconnect_time_) {
        KEP_LOGLINE_DEBUG("Disconnect, and update reconnecting time[%ld] and state.",
                          static_cast<long>(event->DisconnectTime));
        reconnect_time_ = static_cast<time_t>(event->DisconnectTime);
        std::lock_guard<std::recursive_mutex> g(update_data_mutex_);
        state_ = CENTER_SERVER_STATE_CONNECTIONG;
    }
    const CENTER_SERVER_STATE st = state();
    if (st == CENTER_SERVER_STATE_CONNECTIONG) {
        const int rc = re_connect();
        if (rc != 0 && (event->Dummy & 0xFF) == 0) {
            event->Dummy |= 1;
            KEP_LOGLINE_DEBUG("Can't connect server[%u.%u.%u.%u : %u], errno: %d.", (ip_ >> 24) & 0xFF,
                              (ip_ >> 16) & 0xFF, (ip_ >> 8) & 0xFF, ip_ & 0xFF, port_, errno);
        }
        return rc != 0 ? rc : 1;
    }
    if (now - wait_time_ > 90) {
        KEP_LOGLINE_DEBUG("Wait for registering response overtime, reconnecting and registering.");
        close_link();
        return 1;
    }
    const int rc = recv_respond();
    if (rc == 0) return 0;
    if (rc == -1) {
        close_link();
        return -1;
    }
    if (rc == MU_NONCE_RECEIVED) return MU_NONCE_RECEIVED;
    if (state() == CENTER_SERVER_STATE_REGISTERING) {
        send_register_req();
        return 1;
    }
    KEP_LOGLINE_DEBUG("The connecting and registering state is error , reconnecting and registering.");
    close_link();
    return 1;
}

int CRemote_Server::re_connect() {
    if (p_connect_handler_ == nullptr) return 0;
    ACE_SOCK_Connector connector;
    ACE_INET_Addr addr(static_cast<u_short>(port_), static_cast<ACE_UINT32>(ip_));
    ACE_Time_Value wait(5);
    if (connector.connect(p_connect_handler_->peer(), addr, &wait) == -1) {
        const int err = errno;
        if (b_send_log_ && alarm_disconnect() != -1) b_send_log_ = false;
        KEP_LOGLINE_ERROR(0, "Connect ", "server[%u.%u.%u.%u:%u] error, errno:%d.", (ip_ >> 24) & 0xFF,
                          (ip_ >> 16) & 0xFF, (ip_ >> 8) & 0xFF, ip_ & 0xFF, port_, err);
        p_connect_handler_->peer().close();
        errno = err;
        return -1;
    }
    if (send_register_req() != 0) return -1;
    wait_time_ = ZORV_SS_UTILITIES::TimeNowSByFD();
    {
        std::lock_guard<std::recursive_mutex> g(update_data_mutex_);
        state_ = CENTER_SERVER_STATE_REGISTERING;
    }
    SendAlarm(2);
    KEP_LOGLINE_DEBUG("Connect sever[%s] OK.", str_name_.c_str());
    return 0;
}

int CRemote_Server::CalcRegisterDigest(std::string& digest, const std::string& deviceCode, const std::string& nonce) {
    digest.clear();
    if (m_autoKey.empty()) {
        KEP_LOGLINE_ERROR(0, "[Register]", " empty key");
        return MU_DIGEST_FAILED;
    }
    KEP_LOGLINE_DEBUG("[Register] calculate digest start");
    unsigned char* key = new (std::nothrow) unsigned char[33];
    if (key == nullptr) {
        KEP_LOGLINE_ERROR(0, "[Register]", "fail to alloc digest buf");
        return MU_DIGEST_FAILED;
    }
    std::memset(key, 0, 33);
    CQELT qelt;
    if (!qelt.getKey(reinterpret_cast<const unsigned char*>(m_autoKey.c_str()), key)) {
        OPENSSL_cleanse(key, 33);
        delete[] key;
        KEP_LOGLINE_ERROR(0, "[Register]", "KEP_QELT_DecryptKey fail");
        return MU_DIGEST_FAILED;
    }
    std::string text = deviceCode + ":";
    text.append(reinterpret_cast<const char*>(key), strnlen(reinterpret_cast<const char*>(key), 32));
    OPENSSL_cleanse(key, 33);
    delete[] key;
    char hex[65] = {0};
    const int made = KEP_Security_HMAC_SHA256_Hex(text.data(), static_cast<int>(text.size()), nonce.data(),
                                                  static_cast<int>(nonce.size()), hex);
    OPENSSL_cleanse(&text[0], text.size());
    if (made == 0) {
        KEP_LOGLINE_ERROR(2, "[Register]", "GetHMACSHA256Hex failed, hmace len is zero");
        return 0;
    }
    digest.assign(hex, strnlen(hex, 64));
    return 0;
}

int CRemote_Server::send_register_req() {
    if (p_connect_handler_ == nullptr) return 0;
    _ZORV_MSG_REGISTER_REQ req;
    std::memset(&req, 0, sizeof(req));
    const std::string transNo = BP::CMKTransID::Instance().GenerateTransID();
    FillZorvHeader(req.MsgHeader, ZORV_BP_REGISTER_REQ, by_internal_index_, 0, transNo.c_str(),
                   sizeof(_ZORV_MSG_REGISTER_REQ), 0);
    if (m_authType == AUTH_TYPE_PASSWD) req.MsgHeader.ProtocolVersion = MU_ZORV_VERSION_NONCE;
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub != nullptr) sub->register_msg(reinterpret_cast<char*>(&req), sizeof(req));
    if (m_authType == AUTH_TYPE_PASSWD) {
        const std::string nonce = m_strNonce.empty() ? transNo : m_strNonce;
        std::string digest;
        const std::string code(req.ClientDeviceCode, strnlen(req.ClientDeviceCode, sizeof(req.ClientDeviceCode)));
        if (CalcRegisterDigest(digest, code, nonce) == MU_DIGEST_FAILED) {
            close_link();
            return -1;
        }
        if (digest.size() > 255) {
            KEP_LOGLINE_WARN("[Register]", "digest size[%lu] larger than buf[%u]",
                             static_cast<unsigned long>(digest.size()), 256u);
        }
        if (!digest.empty()) std::memcpy(req.Digest, digest.data(), digest.size() < 256 ? digest.size() : 256);
    }
    // The request ends behind the digest text: the framework's side reads the
    // digest as PacketLength - 156 bytes and compares all of them, so zero
    // padding up to 412 bytes would never match there.
    const size_t digestLen = strnlen(req.Digest, sizeof(req.Digest));
    const uint32_t length = static_cast<uint32_t>(ZORV_HDR_LEN + sizeof(req.ClientDeviceCode) + digestLen);
    req.MsgHeader.PacketLength = length;
    char peer[64];
    std::snprintf(peer, sizeof(peer), "%u.%u.%u.%u:%u", (ip_ >> 24) & 0xFF, (ip_ >> 16) & 0xFF, (ip_ >> 8) & 0xFF,
                  ip_ & 0xFF, port_);
    req.dump(peer);
    zorv_header_hton(req.MsgHeader);
    ACE_Time_Value wait(5);
    size_t sent = 0;
    p_connect_handler_->peer().send_n(&req, length, &wait, &sent);
    OPENSSL_cleanse(req.Digest, sizeof(req.Digest));
    if (sent != length) {
        KEP_LOGLINE_ERROR(0, "Fail to send re-register message to", "%s, errno:%d!", str_server_id_, errno);
        close_link();
        return -1;
    }
    return 0;
}

int CRemote_Server::recv_respond() {
    KEP_LOGLINE_DEBUG("recv_respond() ...");
    if (p_connect_handler_ == nullptr) return 0;
    pollfd pfd;
    pfd.fd = p_connect_handler_->peer().get_handle();
    pfd.events = POLLIN;
    pfd.revents = 0;
    const int ready = ::poll(&pfd, 1, 0);
    if (ready == 0) return 1;
    if (ready < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EINPROGRESS) return 1;
        KEP_LOGLINE_ERROR(0, "poll() error", " errno: %d.", errno);
        return -1;
    }
    KEP_LOGLINE_DEBUG("poll ret: %d, errno: %d.", ready, errno);
    _ZORV_HEADER hdr;
    ACE_Time_Value peekWait(30);
    ssize_t n = 0;
    {
        // Peek at the header without consuming it, waiting up to 30 s for all of it.
        const ACE_Time_Value deadline = ACE_OS::gettimeofday() + peekWait;
        do {
            n = ::recv(pfd.fd, &hdr, sizeof(hdr), MSG_PEEK);
            if (n == static_cast<ssize_t>(sizeof(hdr)) || n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
            ::poll(&pfd, 1, 50);
        } while (ACE_OS::gettimeofday() < deadline);
    }
    if (n != static_cast<ssize_t>(sizeof(hdr))) {
        KEP_LOGLINE_ERROR(0, "Can't receive register respond", "errno: %d.", errno);
        return -1;
    }
    zorv_header_ntoh(hdr);
    if (!check_common_header(hdr) || hdr.PacketLength > MU_ZORV_MAX_PACKET_LENGTH) {
        KEP_LOGLINE_ERROR(0, "Illegal message.", "%s", "");
        return -1;
    }
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(static_cast<size_t>(hdr.PacketLength) + 21);
    if (mb == nullptr || mb->base() == nullptr) {
        delete mb;
        return -1;
    }
    const int index = p_connect_handler_->object_index();
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub == nullptr) {
        KEP_LOGLINE_ERROR(0, "recv_respond", "psubSytem is null");
        mb->release();
        return -1;
    }
    sub->refresh_socket(index, false);
    KEP_LOGLINE_INFO("recv msg ", "socket index[%d].", index);
    recv_msg_hdr(mb, index);
    ACE_Time_Value bodyWait(5);
    size_t got = 0;
    p_connect_handler_->peer().recv_n(mb->wr_ptr(), hdr.PacketLength, &bodyWait, &got);
    if (got != hdr.PacketLength) {
        KEP_LOGLINE_ERROR(0, "Fail ", "to recv message body.");
        mb->release();
        return -1;
    }
    // The message in the block is kept in host order like every received one.
    std::memcpy(mb->wr_ptr(), &hdr, sizeof(hdr));
    mb->wr_ptr(hdr.PacketLength);
    *mb->wr_ptr() = '\0';
    mb->wr_ptr(1);
    if (hdr.MsgType != ZORV_BP_REGISTER_RSP) {
        KEP_LOGLINE_DEBUG("Reconnecting thread received 0x%04x", hdr.MsgType);
        if (p_connect_handler_->enqueue_signal(mb) == -1) {
            KEP_LOGLINE_ERROR(0, "Can't put ", "MSG[0x%04x] into queue, errno: %d.", hdr.MsgType, errno);
            mb->release();
        }
        return 1;
    }
    const char* field = mb->rd_ptr() + ZORV_PREFIX_LEN + ZORV_HDR_LEN;
    const size_t fieldLen = hdr.PacketLength >= ZORV_HDR_LEN + 40 ? 40 : hdr.PacketLength - ZORV_HDR_LEN;
    const std::string text(field, strnlen(field, fieldLen));
    if (m_authType == AUTH_TYPE_PASSWD && hdr.ProtocolVersion == MU_ZORV_VERSION_NONCE &&
        hdr.RspCode == KEP_LINK_NOT_AUTH_CODE) {
        m_strNonce = text;
        KEP_LOGLINE_INFO("[Register]", "recive nonce message");
        mb->release();
        return MU_NONCE_RECEIVED;
    }
    set_id(text.c_str());
    mb->release();
    if (hdr.RspCode != 0) {
        KEP_LOGLINE_ERROR(0, "StoreSvr ", "return code[%d].", static_cast<int>(hdr.RspCode));
        return -1;
    }
    KEP_LOGLINE_DEBUG("server register respond received, dev code[%s] ...", str_server_id_);
    sub->server_socket_index(std::string(str_server_id_), index);
    KEP_LOGLINE_INFO("server register respond", "socket index of server[%s] has been set to [%d].", str_server_id_,
                     index);
    SendAlarm(2);
    if (p_connect_handler_->open(nullptr) != 0) {
        KEP_LOGLINE_ERROR(0, "Register handler error", " errno: %d.", errno);
        return -1;
    }
    {
        std::lock_guard<std::recursive_mutex> g(update_data_mutex_);
        state_ = CENTER_SERVER_STATE_RUNNING;
    }
    KEP_LOGLINE_INFO("[Register]", " %s OK.", str_name_.c_str());
    b_send_log_ = true;
    return 0;
}

void CRemote_Server::check_heartbeat_keep_alive_remote() {
    std::lock_guard<std::recursive_mutex> g(update_data_mutex_);
    check_heartbeat_keep_alive();
    if (m_nTimeOutTimes < 3) return;
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub == nullptr) {
        KEP_LOGLINE_ERROR(0, "The heartbeat timeout times has reached the max,", "psubSytem is null");
        return;
    }
    char last[32];
    char now[32];
    time2str(m_tLastHeartbeatTime, last, sizeof(last));
    time2str(ZORV_SS_UTILITIES::TimeNowSByFD(), now, sizeof(now));
    KEP_LOGLINE_ERROR(0, "The heartbeat timeout times has reached the max, ",
                      "LastHeartbeatTime[%d]. lastRecvHeartbeatTime=%s, currentTime=%s, TimeoutTimes=%d, LocalIP[%s] "
                      "and server[%s %u.%u.%u.%u] port[%u]",
                      static_cast<int>(m_tLastHeartbeatTime), last, now, static_cast<int>(m_nTimeOutTimes),
                      sub->get_local_ip(), str_server_id_, (ip_ >> 24) & 0xFF, (ip_ >> 16) & 0xFF, (ip_ >> 8) & 0xFF,
                      ip_ & 0xFF, port_);
}

void CRemote_Server::release() {
    if (p_connect_handler_ != nullptr && p_connect_handler_->reactor() != nullptr) {
        p_connect_handler_->reactor()->remove_handler(
            p_connect_handler_, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
    }
}
