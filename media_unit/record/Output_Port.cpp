#include "Output_Port.h"

#include "Input_Port.h"
#include "KepLogLine.h"
#include "SSUtilities.h"
#include "Stream_Transfer.h"

#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

namespace {
bool Transient(int err) { return err == EINTR || err == EAGAIN || err == ETIME || err == ETIMEDOUT; }
bool IsTcp(char protocol) { return protocol == TRANS_PROTOCAL_RTP_TCP || protocol == TRANS_PROTOCAL_TCP; }
}  // namespace

COutput_Port::COutput_Port()
    : port_(0),
      handle_(ACE_INVALID_HANDLE),
      last_heartbeat_time_(0),
      protocol_(0),
      pstream_transfer_(nullptr),
      cu_addr_{},
      run_status_(OUTPUT_PORT_INIT),
      start_working_time_(0),
      m_ulBufFullTime(0),
      m_frame{INNER_MSG_RTP, 0, 0, 0},
      recv_timeout(false),
      timer_id_(-1),
      m_enHandleType(NET_HANDLE_RTP),
      m_bRecvRtcp(false),
      m_bUseAutoTimeout(false),
      m_auto_stop_time(0),
      m_logCount(0),
      m_registered(false),
      m_talkback(0) {}

COutput_Port::~COutput_Port() {
    stop_working();
    m_pRecvBuffer.reset();
}

int COutput_Port::init(ACE_Message_Queue<ACE_MT_SYNCH>* /*queue*/, ACE_Reactor* pReactor, uint16_t uPort) {
    if (pReactor == nullptr) {
        KEP_LOGLINE_ERROR(0, "Output init failed", "local port[%u]", uPort);
        return -1;
    }
    port_ = uPort;
    reactor(pReactor);
    if (!m_pRecvBuffer) {
        m_pRecvBuffer.reset(new (std::nothrow) Static_PreAssign_Buffer(4096));
        if (!m_pRecvBuffer || m_pRecvBuffer->size() == 0) {
            m_pRecvBuffer.reset();
            return -1;
        }
    }
    return 0;
}

void COutput_Port::set_addr(const ACE_INET_Addr& peerAddr, const ACE_INET_Addr& localAddr) {
    m_peerAddr = peerAddr;
    m_localAddr = localAddr;
}

void COutput_Port::set_cu_addr(const sockaddr_in& paraAddr) {
    std::lock_guard<std::mutex> lock(resouce_mutex_);
    if (paraAddr.sin_port == cu_addr_.sin_port && paraAddr.sin_addr.s_addr == cu_addr_.sin_addr.s_addr) return;
    cu_addr_ = paraAddr;
    cu_addr_.sin_family = AF_INET;
    const uint32_t ip = ntohl(paraAddr.sin_addr.s_addr);
    KEP_LOGLINE_DEBUG("Output lens actual address[%u.%u.%u.%u:%d] local port[%u]", ip >> 24, (ip >> 16) & 0xFF,
                      (ip >> 8) & 0xFF, ip & 0xFF, ntohs(paraAddr.sin_port), port_);
}

sockaddr_in COutput_Port::cu_addr() {
    std::lock_guard<std::mutex> lock(resouce_mutex_);
    return cu_addr_;
}

int COutput_Port::init_udp_socket(_enRTP_HANDLE_TYPE type) {
    if (handle_ != ACE_INVALID_HANDLE) {
        KEP_LOGLINE_ERROR(0, "Output find udp socket handle abnormal", "local port[%u]", port_);
        ::close(handle_);
        handle_ = ACE_INVALID_HANDLE;
    }
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init udp socket due to open sending socket failed", "errno[%d]", errno);
        return -1;
    }
    int size = 0;
    if (type == AUDIO_RTP_HANDLE) {
        size = 32768;
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0) {
            KEP_LOGLINE_ERROR(0, "Output fail to init udp socket due to set audio send buffer failed", "errno[%d]",
                              errno);
        }
    } else if (type == VIDEO_RTP_HANDLE) {
        CGE_Config::instance()->getSocketBuffer(TRANS_PROTOCAL_UDP, 2097152, size);
        if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0) {
            KEP_LOGLINE_ERROR(0, "Output fail to init udp socket due to set video send buffer failed", "errno[%d]",
                              errno);
        }
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port_);
    char ip[128] = {0};
    CGE_Config::instance()->get("MU_MEDIA", "InternalMediaIp", ip, sizeof(ip));
    if (inet_pton(AF_INET, ip, &local.sin_addr) != 1) local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) != 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init udp socket due to bind sending socket failed",
                          "local port[%u] errno[%d]", port_, errno);
        ::close(fd);
        return -1;
    }
    if (port_ == 0) {
        socklen_t len = sizeof(local);
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) != 0) {
            KEP_LOGLINE_ERROR(0, "Output fail to init udp socket due to get sending port failed", "errno[%d]", errno);
            ::close(fd);
            return -1;
        }
        port_ = ntohs(local.sin_port);
    }
    const int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init udp socket due to call fcntl F_GETFL failed", "errno[%d]", errno);
        ::close(fd);
        return -1;
    }
    if (::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init udp socket due to set O_NONBLOCK failed", "errno[%d]", errno);
        ::close(fd);
        return -1;
    }
    handle_ = fd;
    KEP_LOGLINE_INFO("Output init udp socket success", "local port[%u]", port_);
    return 0;
}

int COutput_Port::init_tcp_socket() {
    if (handle_ == ACE_INVALID_HANDLE) return -1;
    int size = 524288;
    CGE_Config::instance()->getSocketBuffer(TRANS_PROTOCAL_TCP, 524288, size);
    if (::setsockopt(handle_, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size)) != 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init tcp socket due to set video/audio send buffer failed", "errno[%d]",
                          errno);
    }
    const int on = 1;
    const int off = 0;
    if (::setsockopt(handle_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on)) != 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init tcp socket due to set no delay param failed", "errno[%d]", errno);
    }
    if (::setsockopt(handle_, IPPROTO_TCP, TCP_CORK, &off, sizeof(off)) != 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init tcp socket due to set cork param failed", "errno[%d]", errno);
    }
    const int flags = ::fcntl(handle_, F_GETFL, 0);
    if (flags < 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init tcp socket due to fcntl F_GETFL failed", "errno[%d]", errno);
        return -1;
    }
    if (::fcntl(handle_, F_SETFL, flags | O_NONBLOCK) != 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to init tcp socket due to set O_NONBLOCK param failed", "errno[%d]", errno);
        return -1;
    }
    return 0;
}

int COutput_Port::start_working(char protocol, ACE_HANDLE handle, _enRTP_HANDLE_TYPE enRTPHandleType,
                                bool chechOutputTimeout) {
    if (protocol == 0 || reactor() == nullptr) {
        KEP_LOGLINE_ERROR(0, "Output fail to start working due to invalid param", "local port[%u]", port_);
        return -1;
    }
    if (IsTcp(protocol)) {
        if (handle == ACE_INVALID_HANDLE) {
            KEP_LOGLINE_ERROR(0, "Output fail to start working due to invalid handler", "local port[%u]", port_);
            return -1;
        }
        handle_ = handle;
        if (init_tcp_socket() != 0) {
            KEP_LOGLINE_ERROR(0, "Output fail to start working due to init tcp socket failed", "local port[%u]", port_);
            return -1;
        }
    } else if (init_udp_socket(enRTPHandleType) != 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to start working due to init udp socket failed", "local port[%u]", port_);
        return -1;
    }
    protocol_ = protocol;
    if (reactor()->register_handler(handle_, this, ACE_Event_Handler::READ_MASK) != 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to start working due to register handler failed", "local port[%u]", port_);
        ::close(handle_);
        handle_ = ACE_INVALID_HANDLE;
        return -1;
    }
    m_registered = true;
    char text[32] = {0};
    m_bUseAutoTimeout =
        CGE_Config::instance()->get("MU_MEDIA", "IsUseAutoTimeout", text, sizeof(text)) == 0 && std::atoi(text) != 0;
    text[0] = '\0';
    long limit = 0;
    if (CGE_Config::instance()->get("MU_MEDIA", "AutoTimeout", text, sizeof(text)) == 0) limit = std::atol(text);
    m_auto_stop_time = (limit < 0 || limit > 600) ? 0 : static_cast<time_t>(limit);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        start_working_time_ = ZORV_SS_UTILITIES::TimeNowSByFD();
        run_status_ = OUTPUT_PORT_SET;
    }
    timer_id_ = reactor()->schedule_timer(this, nullptr, ACE_Time_Value(30), ACE_Time_Value(30));
    if (timer_id_ == -1) KEP_LOGLINE_ERROR(0, "Failed to set up output recv check timer ", "local port[%u]", port_);
    KEP_LOGLINE_INFO("Output start working success", "local port[%u] protocol[%d] check timeout[%d]", port_, protocol,
                     chechOutputTimeout ? 1 : 0);
    return 0;
}

int COutput_Port::active_connect() {
    char peer[64] = {0};
    char local[64] = {0};
    m_peerAddr.addr_to_string(peer, sizeof(peer));
    m_localAddr.addr_to_string(local, sizeof(local));
    KEP_LOGLINE_INFO("begin active connect peer", "peer[%s] local[%s]", peer, local);
    ACE_SOCK_Stream stream;
    ACE_SOCK_Connector connector;
    ACE_Time_Value timeout(1);
    if (connector.connect(stream, m_peerAddr, &timeout, m_localAddr, 1) != 0) {
        KEP_LOGLINE_ERROR(0, "stream connect to peer fail", "PeerAddr[%s], errNo[%d].", peer, errno);
        return -1;
    }
    if (start_working(TRANS_PROTOCAL_RTP_TCP, stream.get_handle(), HANDLE_TYPE_MAX, false) != 0) {
        KEP_LOGLINE_ERROR(0, "stream connect to peer fail", "PeerAddr[%s], start working failed.", peer);
        stream.close();
        return -1;
    }
    KEP_LOGLINE_INFO("active connect peer success", "PeerAddr[%s] local port[%u]", peer, port_);
    return 0;
}

int COutput_Port::notice_run() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (run_status_ == OUTPUT_PORT_SET) run_status_ = OUTPUT_PORT_RUN;
    return 0;
}

int COutput_Port::send_data(ACE_Message_Block* mb, const sockaddr_in& /*addr*/) {
    if (recv_timeout && m_bRecvRtcp) return -2;
    if (mb == nullptr || mb->base() == nullptr) {
        KEP_LOGLINE_ERROR(0, "Output fail to send data", "invalid mb local port[%u]", port_);
        return 1;
    }
    const sockaddr_in to = cu_addr_;
    if (::sendto(handle_, mb->rd_ptr(), mb->length(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to),
                 sizeof(to)) < 0) {
        const uint32_t ip = ntohl(to.sin_addr.s_addr);
        KEP_LOGLINE_ERROR(0, "Output can't send data", "client[%u.%u.%u.%u:%d] errno[%d] local port[%u]", ip >> 24,
                          (ip >> 16) & 0xFF, (ip >> 8) & 0xFF, ip & 0xFF, ntohs(to.sin_port), errno, port_);
    }
    return 0;
}

int COutput_Port::sendLeastData() {
    while (!m_SendList.empty()) {
        ACE_Message_Block* front = m_SendList.front();
        ssize_t n = ::send(handle_, front->rd_ptr(), front->length(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 1) {
            if (n < 0 && !Transient(errno)) {
                KEP_LOGLINE_ERROR(KEP_NET_SEND_ERROR, "Output fail to send least data as sockt error",
                                  "errno[%d] local port[%u]", errno, port_);
                return KEP_NET_SEND_ERROR;
            }
            KEP_LOGLINE_ERROR(0, "Output fail to send least data as sockt error", "errno[%d] local port[%u]", errno,
                              port_);
            n = 0;
        }
        if (static_cast<size_t>(n) < front->length()) {
            front->rd_ptr(static_cast<size_t>(n));
            return 1;
        }
        front->release();
        m_SendList.pop_front();
    }
    return 0;
}

int COutput_Port::send_data(const iovec* pIovec, unsigned vecSize, unsigned /*total*/) {
    std::lock_guard<std::mutex> lock(resouce_mutex_);
    if (!m_SendList.empty()) {
        const int flushed = sendLeastData();
        if (flushed == KEP_NET_SEND_ERROR) {
            KEP_LOGLINE_ERROR(0, "Output fail to send least data", "local port[%u]", port_);
            close();
            return KEP_NET_SEND_ERROR;
        }
        if (flushed == 1) return 1;
    }
    const ssize_t n = ::writev(handle_, pIovec, static_cast<int>(vecSize));
    if (n > 0) return 0;
    if (!Transient(errno)) {
        KEP_LOGLINE_ERROR(0, "Output fail to sendv fail", "errno[%d] local port[%u]", errno, port_);
        close();
        return KEP_NET_SEND_ERROR;
    }
    if (m_logCount % 1000 == 0) {
        KEP_LOGLINE_ERROR(0, "Output fail to sendv fail", "count[%u] errno[%d] local port[%u]", m_logCount, errno,
                          port_);
    }
    ++m_logCount;
    return 1;
}

int COutput_Port::send_n(const char* pData, unsigned unDataSize, const ACE_Time_Value* timeout,
                         const ACE_INET_Addr* /*remoteAddr*/) {
    if (handle_ == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_ERROR(0, "Output fail to send_n", "invalid socket handler local port[%u]", port_);
        return KEP_NET_SEND_ERROR;
    }
    if (pData == nullptr) {
        KEP_LOGLINE_ERROR(0, "Output fail to send_n", "invalid pData param local port[%u]", port_);
        return 1;
    }
    std::lock_guard<std::mutex> lock(resouce_mutex_);
    const int waitMs = timeout != nullptr ? static_cast<int>(timeout->msec()) : -1;
    if (IsTcp(protocol_)) {
        if (!m_SendList.empty()) {
            const int flushed = sendLeastData();
            if (flushed != 0) return flushed;
        }
        size_t sent = 0;
        int err = 0;
        const time_t deadline = std::time(nullptr) + (waitMs >= 0 ? (waitMs + 999) / 1000 : 0);
        while (sent < unDataSize) {
            const ssize_t n = ::send(handle_, pData + sent, unDataSize - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                continue;
            }
            err = errno;
            if (!Transient(err)) break;
            int left = -1;
            if (waitMs >= 0) {
                left = static_cast<int>((deadline - std::time(nullptr)) * 1000);
                if (left <= 0) break;
            }
            pollfd pfd{handle_, POLLOUT, 0};
            if (::poll(&pfd, 1, left) <= 0 && waitMs >= 0) {
                err = ETIME;
                break;
            }
        }
        if (sent == unDataSize) return 0;
        if (!Transient(err)) {
            KEP_LOGLINE_ERROR(0, "Output fail to send_n", "protocol[%d] local port[%u] errCode[%d]", protocol_, port_,
                              err);
            return KEP_NET_SEND_ERROR;
        }
        if (sent == 0) {
            KEP_LOGLINE_ERROR(0, "Output fail to send_n",
                              "fail to send data to remote nSendSize[%d] protocol[%d] local port[%u]", 0, protocol_,
                              port_);
            return 1;
        }
        ACE_Message_Block* tail = new (std::nothrow) ACE_Message_Block(unDataSize - sent);
        if (tail == nullptr || tail->base() == nullptr) {
            delete tail;
            KEP_LOGLINE_ERROR(0, "Output fail to send_n", "no memory for the unsent tail local port[%u]", port_);
            return KEP_NET_SEND_ERROR;
        }
        tail->copy(pData + sent, unDataSize - sent);
        m_SendList.push_back(tail);
        return 0;
    }
    pollfd pfd{handle_, POLLOUT, 0};
    if (::poll(&pfd, 1, waitMs) > 0) {
        ::sendto(handle_, pData, unDataSize, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&cu_addr_),
                 sizeof(cu_addr_));
    }
    return 0;
}

size_t COutput_Port::backlogBytes() {
    std::lock_guard<std::mutex> lock(resouce_mutex_);
    size_t total = 0;
    for (ACE_Message_Block* mb : m_SendList) total += mb->length();
    return total;
}

void COutput_Port::stop_working() {
    if (handle_ != ACE_INVALID_HANDLE && reactor() != nullptr) {
        KEP_LOGLINE_INFO("Output stop working success", "local port[%u]", port_);
        if (m_registered) {
            reactor()->remove_handler(handle_, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
            m_registered = false;
        }
        ::close(handle_);
        handle_ = ACE_INVALID_HANDLE;
    }
    if (timer_id_ != -1 && reactor() != nullptr) {
        reactor()->cancel_timer(timer_id_);
        timer_id_ = -1;
    }
    reset();
}

int COutput_Port::reset() {
    // Withdrawn from the reactor before the lock: a close callback may be waiting for it.
    if (handle_ != ACE_INVALID_HANDLE && m_registered && reactor() != nullptr) {
        reactor()->remove_handler(handle_, ACE_Event_Handler::ALL_EVENTS_MASK | ACE_Event_Handler::DONT_CALL);
        m_registered = false;
    }
    std::lock_guard<std::mutex> lock(resouce_mutex_);
    if (handle_ != ACE_INVALID_HANDLE) {
        ::close(handle_);
        handle_ = ACE_INVALID_HANDLE;
        KEP_LOGLINE_INFO("Output reset success", "local port[%u]", port_);
    }
    for (ACE_Message_Block* mb : m_SendList) mb->release();
    m_SendList.clear();
    run_status_ = OUTPUT_PORT_INIT;
    start_working_time_ = 0;
    last_heartbeat_time_ = 0;
    pstream_transfer_ = nullptr;
    protocol_ = 0;
    if (m_pRecvBuffer) m_pRecvBuffer->copy(nullptr, 0);
    std::memset(&cu_addr_, 0, sizeof(cu_addr_));
    recv_timeout = false;
    m_enHandleType = NET_HANDLE_RTP;
    m_bRecvRtcp = false;
    timer_id_ = -1;
    m_auto_stop_time = 0;
    m_bUseAutoTimeout = false;
    m_talkback = 0;
    return 0;
}

int COutput_Port::close() {
    if (handle_ != ACE_INVALID_HANDLE) {
        ::close(handle_);
        handle_ = ACE_INVALID_HANDLE;
        KEP_LOGLINE_INFO("Output close socket success", "local port[%u]", port_);
    }
    return 0;
}

int COutput_Port::handle_close(ACE_HANDLE /*handle*/, ACE_Reactor_Mask /*mask*/) {
    std::lock_guard<std::mutex> lock(resouce_mutex_);
    if (handle_ != ACE_INVALID_HANDLE) {
        m_registered = false;
        ::close(handle_);
        handle_ = ACE_INVALID_HANDLE;
        KEP_LOGLINE_INFO("Output handle close socket success", "local port[%u]", port_);
    }
    return 0;
}

void COutput_Port::set_times_for_test(time_t startWorking, time_t lastHeartbeat, time_t autoStop, bool useAuto) {
    std::lock_guard<std::mutex> lock(mutex_);
    start_working_time_ = startWorking;
    last_heartbeat_time_ = lastHeartbeat;
    m_auto_stop_time = autoStop;
    m_bUseAutoTimeout = useAuto;
}

bool COutput_Port::judge_timeout(time_t now) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (now - start_working_time_ > 120 && run_status_ == OUTPUT_PORT_SET) {
        KEP_LOGLINE_ERROR(0, "Output register time out", "local port[%u]", port_);
        return true;
    }
    if (last_heartbeat_time_ != 0 && now - last_heartbeat_time_ > m_auto_stop_time && run_status_ == OUTPUT_PORT_RUN) {
        KEP_LOGLINE_ERROR(0, "Output recv heartbeat packet time out", "local port[%u]", port_);
        return true;
    }
    KEP_LOGLINE_DEBUG("output check start[%ld] now[%ld] last input[%ld] handle type[%d] rtcp[%d]",
                      static_cast<long>(start_working_time_), static_cast<long>(now),
                      static_cast<long>(last_heartbeat_time_), static_cast<int>(m_enHandleType), m_bRecvRtcp ? 1 : 0);
    if (m_bUseAutoTimeout && m_enHandleType == NET_HANDLE_RTCP && m_auto_stop_time > 0 &&
        now - start_working_time_ > m_auto_stop_time && run_status_ == OUTPUT_PORT_RUN && !m_bRecvRtcp) {
        KEP_LOGLINE_ERROR(0, "Output recv heartbeat packet time out", "start[%ld] now[%ld] limit[%ld]",
                          static_cast<long>(start_working_time_), static_cast<long>(now),
                          static_cast<long>(m_auto_stop_time));
        m_bRecvRtcp = true;
        return true;
    }
    return false;
}

int COutput_Port::handle_timeout(const ACE_Time_Value& /*now*/, const void* /*arg*/) {
    // The sender report of an RTCP port needs the RTCP codec; the judgement runs here.
    recv_timeout = judge_timeout(ZORV_SS_UTILITIES::TimeNowSByFD());
    return 0;
}

int COutput_Port::handle_input(ACE_HANDLE /*handle*/) {
    last_heartbeat_time_ = ZORV_SS_UTILITIES::TimeNowSByFD();
    return IsTcp(protocol_) ? handle_tcp_client() : handle_udp_client();
}

int COutput_Port::handle_udp_client() {
    if (handle_ == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_ERROR(0, "Output fail to handle udp client due to invalid handler", "local port[%u]", port_);
        return -1;
    }
    char block[2048];
    char* data = block + 80;
    sockaddr_in source{};
    socklen_t len = sizeof(source);
    const ssize_t n =
        ::recvfrom(handle_, data, sizeof(block) - 80, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&source), &len);
    if (n < 0) {
        if (errno == EAGAIN || errno == EINTR) {
            KEP_LOGLINE_DEBUG("Output receiving message is immediately able to finish. local port[%u] errno[%d]", port_,
                              errno);
            ::usleep(100);
            return 0;
        }
        KEP_LOGLINE_ERROR(0, "Output fail to handle udp client due to receive media request from client failed",
                          "errno[%d] local port[%u]", errno, port_);
        return -1;
    }
    // The first datagram on an RTCP port after a start only marks the port as heard.
    if (m_enHandleType == NET_HANDLE_RTCP && !m_bRecvRtcp) {
        KEP_LOGLINE_INFO("Output handle udp client received rtcp message", "local port[%u]", port_);
        m_bRecvRtcp = true;
        return 0;
    }
    if (m_enHandleType == NET_HANDLE_RTCP) return 0;
    RTP_PACK_INFO info;
    if (ParseRtpPacket(data, static_cast<uint32_t>(n), false, info) == 0 && pstream_transfer_ != nullptr) {
        ++m_talkback;
        pstream_transfer_->send_audio_stream(data, static_cast<int>(n));
    }
    return 0;
}

int COutput_Port::handle_tcp_client() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!m_pRecvBuffer) {
        KEP_LOGLINE_ERROR(0, "Output fail to handle tcp client due to invalid pRecvBuffer", "local port[%u]", port_);
        return -1;
    }
    const size_t room = m_pRecvBuffer->size() - m_pRecvBuffer->length();
    if (room > 0) {
        const ssize_t n = ::recv(handle_, m_pRecvBuffer->wr_ptr(), room, MSG_DONTWAIT);
        if (n == 0) {
            KEP_LOGLINE_ERROR(0, "Output fail to handle tcp client due to receiving abnormity ", "local port[%u]",
                              port_);
            return -1;
        }
        if (n < 0) {
            KEP_LOGLINE_ERROR(0, "Output fail to handle tcp client", "errno[%d] local port[%u]", errno, port_);
            return Transient(errno) ? 0 : -1;
        }
        m_pRecvBuffer->wr_ptr(m_pRecvBuffer->length() + static_cast<size_t>(n));
    } else {
        const unsigned long now = static_cast<unsigned long>(std::time(nullptr));
        if (now - m_ulBufFullTime > 2) {
            KEP_LOGLINE_ERROR(0, "Output fail to handle tcp client due to stream tcp connect recv buffer full",
                              "size[%lu] length[%lu] local port[%u]", static_cast<unsigned long>(m_pRecvBuffer->size()),
                              static_cast<unsigned long>(m_pRecvBuffer->length()), port_);
            m_ulBufFullTime = now;
        }
        ::usleep(1000);
    }
    const size_t total = m_pRecvBuffer->length();
    size_t processed = 0;
    while (processed < total) {
        const int used = handleRecvedData(m_pRecvBuffer->base() + processed, static_cast<unsigned>(total - processed));
        if (used < 0) {
            KEP_LOGLINE_ERROR(0, "Output fail to handle tcp client due to stream tcp connect handle recv data failed",
                              "local port[%u]", port_);
            return -1;
        }
        if (used == 0) break;
        processed += static_cast<size_t>(used);
    }
    m_pRecvBuffer->copy(m_pRecvBuffer->base() + processed, total - processed);
    return 0;
}

int COutput_Port::handleRecvedData(const char* data, unsigned size) {
    const TcpFramingRule rule{false, false};
    const int cut = CutTcpFrame(data, size, rule, 2048, m_frame);
    if (cut == TCP_FRAME_INVALID) {
        KEP_LOGLINE_WARN("Output tcp client", "invalid pkg len=[%d] local port[%u]", static_cast<int>(size), port_);
        return static_cast<int>(size);
    }
    if (cut == TCP_FRAME_INCOMPLETE) return 0;
    // Interleaved data from the client is skipped; RTSP requests are signs of life (answers need the RTSP codec).
    return static_cast<int>(m_frame.dataOffset + m_frame.size);
}
