#include "NetUtil.h"

#include "BPOSTime.h"
#include "KepBaseUtil.h"
#include "NetLinkDefs.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>

namespace BP {
namespace netutil {

std::string HostText(const ACE_INET_Addr& addr) {
    char buf[INET_ADDRSTRLEN] = {0};
    struct in_addr in;
    in.s_addr = htonl(addr.get_ip_address());
    if (inet_ntop(AF_INET, &in, buf, sizeof(buf)) == nullptr) {
        return std::string();
    }
    return buf;
}

std::string AddrText(const ACE_INET_Addr& addr) {
    return HostText(addr) + ":" + std::to_string(addr.get_port_number());
}

bool SetIPv4(ACE_INET_Addr& addr, const char* ip, uint16_t port) {
    struct in_addr in;
    if (ip == nullptr || *ip == '\0') {
        in.s_addr = htonl(INADDR_ANY);
    } else if (inet_pton(AF_INET, ip, &in) != 1) {
        return false;
    }
    return addr.set(port, ntohl(in.s_addr)) == 0;
}

bool IsTransient(int err) {
    return err == EAGAIN || err == EWOULDBLOCK || err == ETIME || err == ETIMEDOUT || err == EINTR;
}

void SetSocketTimeouts(int fd, int ms) {
    struct timeval tv;
    tv.tv_sec = ms / 1000;
    tv.tv_usec = (ms % 1000) * 1000;
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    (void)setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
}

void SetNonBlocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) {
        return;
    }
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    (void)fcntl(fd, F_SETFL, flags);
}

std::string MakeLinkId() {
    unsigned char buffer[NET_LINK_ID_LEN + 1];
    std::memset(buffer, 0, sizeof(buffer));
    if (GenerateRandomChars(buffer, static_cast<int>(NET_LINK_ID_LEN)) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "generate random chars for linkid failed.", "error code is [%d].", errno);
    }
    return std::string(reinterpret_cast<const char*>(buffer));
}

SigPipeGuard::SigPipeGuard() : m_bWasPending(false), m_bBlocked(false) {
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    m_bWasPending = sigismember(&pending, SIGPIPE) == 1;
    sigset_t block;
    sigemptyset(&block);
    sigaddset(&block, SIGPIPE);
    m_bBlocked = pthread_sigmask(SIG_BLOCK, &block, &m_oldMask) == 0;
}

SigPipeGuard::~SigPipeGuard() {
    if (!m_bBlocked) {
        return;
    }
    if (!m_bWasPending) {
        sigset_t pending;
        sigemptyset(&pending);
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) == 1) {
            sigset_t only;
            sigemptyset(&only);
            sigaddset(&only, SIGPIPE);
            struct timespec zero = {0, 0};
            while (sigtimedwait(&only, nullptr, &zero) == -1 && errno == EINTR) {
            }
        }
    }
    pthread_sigmask(SIG_SETMASK, &m_oldMask, nullptr);
}

}  // namespace netutil
}  // namespace BP
