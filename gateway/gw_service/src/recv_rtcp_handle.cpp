#include "VuzRecvRtcpHandle.h"

#include <ace/OS_NS_sys_socket.h>
#include <ace/Reactor.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "KepLogLine.h"

namespace BP {

CRecvRtcpHandle::CRecvRtcpHandle() : m_RecvRtcpHandle(ACE_INVALID_HANDLE) {
    std::memset(m_szRecvMsg, 0, sizeof(m_szRecvMsg));
}

CRecvRtcpHandle::~CRecvRtcpHandle() {
    if (reactor() != nullptr) {
        reactor()->purge_pending_notifications(this, ACE_Event_Handler::ALL_EVENTS_MASK);
    }
}

int CRecvRtcpHandle::handle_input(ACE_HANDLE /*handle*/) {
    if (m_RecvRtcpHandle == ACE_INVALID_HANDLE) {
        KEP_LOGLINE_ERROR(1, "Recv rtcp handle input.", "%s", "Invalid handle.");
        return -1;
    }
    std::memset(m_szRecvMsg, 0, sizeof(m_szRecvMsg));
    sockaddr_in from;
    socklen_t fromLen = sizeof(from);
    std::memset(&from, 0, sizeof(from));
    const ssize_t n = recvfrom(m_RecvRtcpHandle, m_szRecvMsg, sizeof(m_szRecvMsg) - 1, MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &fromLen);
    if (n > 0) {
        return 0;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return 0;
    }
    m_stMediaDstAddr.set(&from, static_cast<int>(fromLen));
    KEP_LOGLINE_WARN("Recv rtcp handle input.", "recvfrom[%u][%u] return Fail, errno[%d].",
                     m_stMediaDstAddr.get_ip_address(), m_stMediaDstAddr.get_port_number(), n < 0 ? errno : 0);
    return -1;
}

int CRecvRtcpHandle::handle_close(ACE_HANDLE /*handle*/, ACE_Reactor_Mask /*mask*/) {
    if (reactor() != nullptr) {
        reactor()->remove_handler(this, ACE_Event_Handler::READ_MASK | ACE_Event_Handler::DONT_CALL);
    }
    return 0;
}

}  // namespace BP
