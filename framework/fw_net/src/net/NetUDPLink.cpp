#include "NetUDPLink.h"

#include "BPOSTime.h"
#include "INetElement.h"
#include "IProtocol.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "NetUtil.h"

#include <sys/socket.h>

#include <cerrno>

namespace BP {

namespace {
const int kReceiveBufferSize = 2097152;
}

CUDPLink::CUDPLink() {}

CUDPLink::~CUDPLink() {
    if (m_sockDgram.get_handle() != ACE_INVALID_HANDLE) {
        m_sockDgram.close();
    }
}

ACE_HANDLE CUDPLink::GetHandle() const { return m_sockDgram.get_handle(); }

std::string CUDPLink::GetLocalIP() {
    ACE_INET_Addr local;
    if (m_sockDgram.get_handle() == ACE_INVALID_HANDLE || m_sockDgram.get_local_addr(local) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "UDP link get local ip", "%s", "");
        return std::string();
    }
    std::string ip = netutil::HostText(local);
    KEP_LOGLINE_INFO("UDP link get local ip", "$ip=%s", ip.c_str());
    return ip;
}

bool CUDPLink::Open() {
    KEP_LOGLINE_DEBUG("UDP Link Open start,linkID:%s", m_strLinkID.c_str());
    sockDgramClose();
    if (m_pElement != nullptr && m_sockDgram.open(m_localAddr, PF_INET, 0, 1) == 0) {
        OnOpen();
        KEP_LOGLINE_DEBUG("UDP Link Open end, local ip = %s, peer ip =%s, linkID = %s", m_strLocalAddr.c_str(),
                          m_strPeerAddr.c_str(), m_strLinkID.c_str());
        return true;
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "open udp link", "local=%s, peer=%s, linkID=%s, errorno=%d", m_strLocalAddr.c_str(),
                      m_strPeerAddr.c_str(), m_strLinkID.c_str(), m_pElement == nullptr ? 0 : errno);
    m_tStateTime = OSTime::Time();
    sockDgramClose();
    m_enLinkState = LSTATE_DELAY;
    return false;
}

void CUDPLink::OnOpen() {
    KEP_LOGLINE_INFO("connect to remote server, turn to open", "%s", "");
    ACE_HANDLE fd = m_sockDgram.get_handle();
    netutil::SetNonBlocking(fd, true);
    int size = kReceiveBufferSize;
    (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    ResetSendProgress();
    if (m_pProtocol != nullptr) {
        m_pProtocol->NotifyOpen();
    } else {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "on open", "%s", "protocol pointer is null");
    }
    m_tCreateDeadline = 0;
    m_enLinkState = LSTATE_OPEN;
}

int CUDPLink::ExcuteSend(const char* buf, uint32_t len) {
    ssize_t n = m_sockDgram.send(buf, len, m_peerAddr, 0);
    if (n < 0 && netutil::IsTransient(errno)) {
        // The socket takes nothing now: the message waits for a later pass.
        return 0;
    }
    return static_cast<int>(n);
}

int CUDPLink::Recv(char* buf, uint32_t len) {
    if (buf == nullptr || len == 0) {
        KEP_LOGLINE_ERROR(
            KEP_BP_ERROR, buf == nullptr ? "recv buffer pointer is null" : "recv buffer pointer length is 0",
            "local=%s, peer=%s, linkID=%s", m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str());
        return 0;
    }
    ACE_INET_Addr sender;
    ssize_t n = m_sockDgram.recv(buf, len, sender, 0);
    int err = errno;
    if (n > 0) {
        m_peerAddr = sender;
        return static_cast<int>(n);
    }
    if (n == 0) {
        // An empty datagram carries nothing; it is not an error.
        return 0;
    }
    if (netutil::IsTransient(err)) {
        return static_cast<int>(n);
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "udp recv", "local=%s, peer=%s,  errorno=%d", m_strLocalAddr.c_str(),
                      m_strPeerAddr.c_str(), err);
    Close();
    return -1;
}

void CUDPLink::Close() {
    KEP_LOGLINE_DEBUG("UDP Link Close start");
    sockDgramClose();
    OnClose();
    KEP_LOGLINE_DEBUG("UDP Link Close end");
}

void CUDPLink::OnClose() {
    KEP_LOGLINE_INFO("connect to remote server, turn to init", "%s", "");
    if (m_pProtocol != nullptr) {
        m_pProtocol->NotifyClose();
    } else {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "on close", "%s", "protocol pointer is null");
    }
    m_enLinkState = LSTATE_INIT;
    ResetSendProgress();
}

}  // namespace BP
