#include "AcceptHandler.h"

#include "GeSubSystem.h"
#include "KepLogLine.h"
#include "SendSignalQueue.h"
#include "ZorvHeader.h"

#include <ace/OS_NS_sys_time.h>

#include <cerrno>
#include <cstring>
#include <new>

std::map<uint32_t, ZORVLoginLockInfo> CAccept_Handler::m_lockIPMap;
std::mutex CAccept_Handler::m_lockIPMutex;
MU_MSG_QUEUE* CAccept_Handler::p_recv_queue_ = nullptr;
CLIENT_OFFLINE_CALLBACK CAccept_Handler::p_offline_func_ = nullptr;

namespace {
const int kLockCount = 9;         // more failures than this lock the address
const time_t kLockSeconds = 300;  // for this long after the first failure
}  // namespace

CAccept_Handler::CAccept_Handler(int index, ACE_Reactor* reactor)
    : CSvc_Handler_Base(reactor), peer_ip_(0), peer_port_(0), m_TimerId(-1), m_uiTimeOut(0) {
    object_index_ = index;
}

CAccept_Handler::~CAccept_Handler() {}

int CAccept_Handler::timeRegister() {
    if (reactor() == nullptr) {
        KEP_LOGLINE_ERROR(1, "CAccept_Handler::get ACE_Reactor is NULL", "fail");
        return -1;
    }
    m_TimerId = reactor()->schedule_timer(this, nullptr, ACE_Time_Value(10), ACE_Time_Value(10));
    if (m_TimerId == -1) {
        KEP_LOGLINE_ERROR(1, "CAccept_Handler::open-schedule_timer", "fail");
        return -1;
    }
    return 0;
}

int CAccept_Handler::open(void* /*arg*/) {
    connect_time(ACE_OS::gettimeofday());
    if (timeRegister() != 0) return -1;
    if (reactor()->register_handler(this, ACE_Event_Handler::READ_MASK) == -1) return -1;
    ACE_INET_Addr addr;
    peer().get_remote_addr(addr);
    KEP_LOGLINE_DEBUG(" Accept connection from %s:%d", addr.get_host_addr(), addr.get_port_number());
    peer_ip_ = addr.get_ip_address();
    peer_port_ = addr.get_port_number();
    return 0;
}

void CAccept_Handler::off_line() {
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (sub != nullptr) sub->refresh_socket(object_index_, true);
    const int rc = p_offline_func_ != nullptr ? p_offline_func_(object_index_) : -1;
    if (rc == 0) {
        KEP_LOGLINE_DEBUG("Server[%u.%u.%u.%u:%u] off-line OK!", (peer_ip_ >> 24) & 0xFF, (peer_ip_ >> 16) & 0xFF,
                          (peer_ip_ >> 8) & 0xFF, peer_ip_ & 0xFF, peer_port_);
    } else {
        KEP_LOGLINE_DEBUG("Not found off-line server[%u.%u.%u.%u:%u]!", (peer_ip_ >> 24) & 0xFF,
                          (peer_ip_ >> 16) & 0xFF, (peer_ip_ >> 8) & 0xFF, peer_ip_ & 0xFF, peer_port_);
    }
}

int CAccept_Handler::handle_input(ACE_HANDLE /*handle*/) {
    if (IsClientLocked(peer_ip_)) {
        KEP_LOGLINE_ERROR(0, "[Register]", " IP[%u] Locked!", peer_ip_);
        off_line();
        return -1;
    }
    resetTimeout();
    _ZORV_HEADER hdr;
    std::memset(&hdr, 0, sizeof(hdr));
    ACE_Time_Value wait(10);
    size_t got = 0;
    if (peer().recv_n(&hdr, sizeof(hdr), &wait, &got) <= 0 || got != sizeof(hdr)) {
        KEP_LOGLINE_ERROR(0, "Fail to receive signal header", " errno: %d", errno);
        off_line();
        return -1;
    }
    zorv_header_ntoh(hdr);
    CGE_Sub_System* sub = CGE_Sub_System::instance();
    if (hdr.MsgType == ZORV_BP_REGISTER_REQ) {
        if (sub != nullptr) sub->refresh_socket(object_index_, false);
    } else {
        timeval now;
        ::gettimeofday(&now, nullptr);
        if (sub == nullptr || sub->socket_invalid(object_index_, now) || !sub->server_registered(object_index_)) {
            KEP_LOGLINE_ERROR(0, "client has not been registered", "socket: %d", object_index_);
            return -1;
        }
    }
    if (!check_common_header(hdr) || hdr.PacketLength > MU_ZORV_MAX_PACKET_LENGTH) {
        KEP_LOGLINE_DEBUG("Illegal message.");
        off_line();
        return -1;
    }
    ACE_Message_Block* mb = new (std::nothrow) ACE_Message_Block(static_cast<size_t>(hdr.PacketLength) + 21);
    if (mb == nullptr) {
        errno = ENOMEM;
        return 0;
    }
    if (mb->base() == nullptr) {
        KEP_LOGLINE_ERROR(0, "ACE_Message_Blockmalloc", "errno: %d", errno);
        delete mb;
        return 0;
    }
    recv_msg_hdr(mb, object_index_);
    std::memcpy(mb->wr_ptr(), &hdr, sizeof(hdr));
    mb->wr_ptr(sizeof(hdr));
    if (hdr.PacketLength > ZORV_HDR_LEN) {
        const size_t body = hdr.PacketLength - ZORV_HDR_LEN;
        ACE_Time_Value bodyWait(10);
        size_t bodyGot = 0;
        if (peer().recv_n(mb->wr_ptr(), body, &bodyWait, &bodyGot) <= 0 || bodyGot != body) {
            KEP_LOGLINE_ERROR(0, "Fail to receive signal body", " errno: %d", errno);
            off_line();
            mb->release();
            return -1;
        }
        mb->wr_ptr(body);
    }
    *mb->wr_ptr() = '\0';
    mb->wr_ptr(1);
    if (p_recv_queue_ == nullptr || p_recv_queue_->enqueue_tail(mb) == -1) mb->release();
    return 0;
}

int CAccept_Handler::handle_timeout(const ACE_Time_Value& /*now*/, const void* /*arg*/) {
    ++m_uiTimeOut;
    return m_uiTimeOut <= 5 ? 0 : -1;
}

int CAccept_Handler::handle_close(ACE_HANDLE /*handle*/, ACE_Reactor_Mask /*mask*/) {
    std::lock_guard<std::mutex> g(m_handlerMutex);
    KEP_LOGLINE_INFO("CAccept_Handler handle_close", "handle[%d] this[%p]", static_cast<int>(peer().get_handle()),
                     static_cast<void*>(this));
    if (peer().get_handle() == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_WARN("CAccept_Handler handle_close", "exit, handle[%d] this[%p]",
                         static_cast<int>(peer().get_handle()), static_cast<void*>(this));
        return -1;
    }
    if (m_TimerId != -1 && reactor() != nullptr) reactor()->cancel_timer(m_TimerId, nullptr, 1);
    m_TimerId = -1;
    if (reactor() != nullptr) {
        reactor()->remove_handler(this, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
    }
    peer().close_reader();
    peer().close_writer();
    peer().close();
    connect_time(ACE_OS::gettimeofday());
    KEP_LOGLINE_DEBUG(" Delete acceptor[%p]", static_cast<void*>(this));
    peer_ip_ = 0;
    peer_port_ = 0;
    m_uiTimeOut = 0;
    return CAcceptor_Factory::instance()->free_handler(this);
}

bool CAccept_Handler::IsClientLocked(uint32_t ip) { return IsClientLocked(ip, std::time(nullptr)); }

bool CAccept_Handler::IsClientLocked(uint32_t ip, time_t now) {
    std::lock_guard<std::mutex> g(m_lockIPMutex);
    auto it = m_lockIPMap.find(ip);
    if (it == m_lockIPMap.end() || it->second.iWrongPassCount <= kLockCount) return false;
    if (now - it->second.tLastLockTime <= kLockSeconds) {
        KEP_LOGLINE_INFO("[Register] check client lock state", " IP[%u] is lock", ip);
        return true;
    }
    m_lockIPMap.erase(it);
    KEP_LOGLINE_INFO("[Register] check client lock state", "Client IP[%u] is unlocked", ip);
    return false;
}

int CAccept_Handler::CheckAndLockLoginClient(uint32_t ip) { return CheckAndLockLoginClient(ip, std::time(nullptr)); }

int CAccept_Handler::CheckAndLockLoginClient(uint32_t ip, time_t now) {
    KEP_LOGLINE_INFO("[Register]CheckAndLockLoginClient", "Client IP[%u]", ip);
    {
        std::lock_guard<std::mutex> g(m_lockIPMutex);
        auto it = m_lockIPMap.find(ip);
        if (it == m_lockIPMap.end()) {
            m_lockIPMap[ip] = ZORVLoginLockInfo{1, now};
            KEP_LOGLINE_INFO("[Register]CheckAndLockLoginClient", "insert Client IP[%u]", ip);
            return 0;
        }
        ++it->second.iWrongPassCount;
    }
    if (IsClientLocked(ip, now)) KEP_LOGLINE_INFO("[Register]", "Client IP[%u] lock", ip);
    return 0;
}

void CAccept_Handler::ClearMap(uint32_t ip) {
    std::lock_guard<std::mutex> g(m_lockIPMutex);
    m_lockIPMap.erase(ip);
    KEP_LOGLINE_INFO("[Register]", "Client IP[%u] unlock", ip);
}

void CAccept_Handler::ClearAllLocks() {
    std::lock_guard<std::mutex> g(m_lockIPMutex);
    m_lockIPMap.clear();
}

CAcceptor_Factory* CAcceptor_Factory::instance() {
    static CAcceptor_Factory acceptorFactoryInstance_;
    return &acceptorFactoryInstance_;
}

int CAcceptor_Factory::open(const ACE_INET_Addr& addr, ACE_Reactor* reactor) {
    if (reactor == nullptr || acceptor_.open(addr, 1) == -1) return -1;
    this->reactor(reactor);
    if (reactor->register_handler(this, ACE_Event_Handler::ACCEPT_MASK) == -1) {
        acceptor_.close();
        return -1;
    }
    return 0;
}

unsigned short CAcceptor_Factory::port() const {
    ACE_INET_Addr addr;
    if (acceptor_.get_handle() == ACE_INVALID_HANDLE || acceptor_.get_local_addr(addr) == -1) return 0;
    return addr.get_port_number();
}

int CAcceptor_Factory::initialize(int size, ACE_Reactor* reactor, MU_MSG_QUEUE* queue) {
    if (reactor == nullptr || queue == nullptr || size <= 0) {
        KEP_LOGLINE_ERROR(0, "Acceptor factory init, Input parameter error.", "%s", "");
        return -1;
    }
    max_clients_ = size;
    CAccept_Handler::recv_queue(queue);
    for (int i = 0; i < size; ++i) {
        std::unique_ptr<CAccept_Handler> h(new (std::nothrow) CAccept_Handler(i, reactor));
        if (!h) {
            errno = ENOMEM;
            KEP_LOGLINE_ERROR(0, "Failure to new acceptor buffer", " errno: %d", errno);
            return -1;
        }
        if (CSend_Signal_Queue::instance()->add_handler(h.get()) != i) {
            KEP_LOGLINE_ERROR(0, "Acceptor factory init, Program is not run as expect!", "%s", "");
            return -1;
        }
        std::lock_guard<std::mutex> g(mutex_);
        free_list_.push_back(h.get());
        accept_vector_.push_back(std::move(h));
    }
    return 0;
}

CAccept_Handler* CAcceptor_Factory::make_svc_handler() {
    std::lock_guard<std::mutex> g(mutex_);
    if (free_list_.empty()) return nullptr;
    CAccept_Handler* h = free_list_.front();
    free_list_.pop_front();
    return h;
}

int CAcceptor_Factory::handle_input(ACE_HANDLE) {
    CAccept_Handler* h = make_svc_handler();
    if (h == nullptr) {
        // Pool exhausted: the connection is accepted and closed at once rather
        // than left in the listen queue (which would wake the reactor again and again).
        if (!overload_logged_) KEP_LOGLINE_ERROR(0, "Clients overload.", "%s", "");
        overload_logged_ = true;
        ACE_SOCK_Stream extra;
        if (acceptor_.accept(extra) == 0) extra.close();
        return 0;
    }
    overload_logged_ = false;
    if (acceptor_.accept(h->peer()) == -1) {
        free_handler(h);
        return 0;
    }
    if (h->open(nullptr) != 0) h->handle_close(ACE_INVALID_HANDLE, 0);
    return 0;
}

int CAcceptor_Factory::handle_close(ACE_HANDLE, ACE_Reactor_Mask) {
    KEP_LOGLINE_DEBUG("Acceptor handler handle_close(), to exit.");
    acceptor_.close();
    return 0;
}

int CAcceptor_Factory::free_handler(CAccept_Handler* handler) {
    if (handler == nullptr) {
        KEP_LOGLINE_ERROR(0, "Acceptor factory free handler, Input parameter NULL.", "%s", "");
        return 0;
    }
    std::lock_guard<std::mutex> g(mutex_);
    free_list_.push_back(handler);
    if (static_cast<int>(free_list_.size()) > max_clients_) {
        KEP_LOGLINE_DEBUG(" Serious logical error: the index of accept-handler exceeds the maximum.");
    }
    return 0;
}

CAccept_Handler* CAcceptor_Factory::get_handler(int index) {
    if (index < 0 || static_cast<size_t>(index) >= accept_vector_.size()) return nullptr;
    return accept_vector_[static_cast<size_t>(index)].get();
}

void CAcceptor_Factory::release() {
    for (auto& h : accept_vector_) {
        if (h->reactor() != nullptr) {
            h->reactor()->remove_handler(h.get(), ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
        }
        h->handle_close(ACE_INVALID_HANDLE, 0);
    }
    if (reactor() != nullptr) {
        reactor()->remove_handler(this, ACE_Event_Handler::ACCEPT_MASK | ACE_Event_Handler::DONT_CALL);
    }
    acceptor_.close();
}
