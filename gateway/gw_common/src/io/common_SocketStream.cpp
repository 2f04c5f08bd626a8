// Blocking TCP client socket with connect, send and receive time-outs.
#include "VuzSocketStream.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include <ace/OS_NS_errno.h>
#include <ace/OS_NS_fcntl.h>

#include "KepLogLine.h"

const ACE_Time_Value CONNECT_TIME(3, 0);
const ACE_Time_Value DEF_TIME_OUT(3, 0);

namespace {
const char* const kConnectTitle = "Socket stream try to connect the remote server";
const char* const kSendTitle = "Socket stream try to send data to the remote server";
const char* const kRecvTitle = "Socket stream try to receive data from the remote server";
}  // namespace

CCommonSocketStream::CCommonSocketStream()
    : m_usPeerPort(0), m_tvConnect(CONNECT_TIME), m_tvSend(DEF_TIME_OUT), m_tvRecv(DEF_TIME_OUT) {
    std::memset(m_szPeerAddr, 0, sizeof(m_szPeerAddr));
}

CCommonSocketStream::~CCommonSocketStream() {}

int CCommonSocketStream::Connect(const char* szIP, ACE_UINT16 nPort, ACE_UINT32 nLocalVideoIp) {
    if (szIP == 0) {
        KEP_LOGLINE_ERROR(1, kConnectTitle, "Failed to connect to the remote server [%s:%d], errorno:%d.", "(null)",
                          (int)nPort, ACE_OS::last_error());
        return 1;
    }
    std::memset(m_szPeerAddr, 0, sizeof(m_szPeerAddr));
    const size_t len = std::strlen(szIP);
    if (len >= sizeof(m_szPeerAddr)) {
        KEP_LOGLINE_ERROR(1, kConnectTitle, "strncpy_s m_szPeerAddr failed!");
        return 1;
    }
    std::memcpy(m_szPeerAddr, szIP, len);
    m_usPeerPort = nPort;

    if (m_addr.set(nPort, m_szPeerAddr, 1, AF_UNSPEC) != 0) {
        KEP_LOGLINE_ERROR(1, kConnectTitle, "Failed to connect to the remote server [%s:%d], errorno:%d.", m_szPeerAddr,
                          (int)nPort, ACE_OS::last_error());
        return 1;
    }
    (void)m_localAddr.set((u_short)0, nLocalVideoIp);

    // A socket still open from an earlier connection would leak.
    if (m_stream.get_handle() != ACE_INVALID_HANDLE) {
        (void)m_stream.close();
    }
    ACE_SOCK_Connector connector;
    ACE_Time_Value timeout = m_tvConnect;
    const ACE_Addr& local = (nLocalVideoIp != 0) ? static_cast<const ACE_Addr&>(m_localAddr) : ACE_Addr::sap_any;
    if (connector.connect(m_stream, m_addr, &timeout, local, 0) == -1) {
        const int err = ACE_OS::last_error();
        KEP_LOGLINE_ERROR(1, kConnectTitle, "Failed to connect to the remote server [%s:%d], errorno:%d.", m_szPeerAddr,
                          (int)nPort, err);
        (void)m_stream.close();
        errno = err;
        return 1;
    }
    SetSockNoBlock(m_stream.get_handle());
    return 0;
}

int CCommonSocketStream::Send(const char* szData, ACE_UINT32 nDataLen) {
    if (szData == 0) {
        KEP_LOGLINE_ERROR(1, kSendTitle, "Data is null.");
        return -1;
    }
    errno = 0;
    size_t sent = 0;
    const ssize_t result = m_stream.send_n(szData, nDataLen, &m_tvSend, &sent);
    if (sent != nDataLen) {
        KEP_LOGLINE_WARN(kSendTitle, "size:%lu,nDataLen:%u, ACE_OS last_error: %d", (unsigned long)sent, nDataLen,
                         ACE_OS::last_error());
    }
    return (int)result;
}

int CCommonSocketStream::Recv(char* szData, ACE_UINT32 nDataLen, int nFlag) const {
    if (szData == 0) {
        KEP_LOGLINE_ERROR(1, kRecvTitle, "Data is null.");
        return -1;
    }
    return (int)m_stream.recv(szData, nDataLen, nFlag, &m_tvRecv);
}

int CCommonSocketStream::RecvEx(char* szData, ACE_UINT32 nDataLen, bool bErrMsgFlag, int nFlag) {
    if (szData == 0) {
        KEP_LOGLINE_ERROR(1, kRecvTitle, "szIP is null.");
        return -1;
    }
    ACE_UINT32 received = 0;
    while (received < nDataLen) {
        const ssize_t n = m_stream.recv(szData + received, nDataLen - received, nFlag, &m_tvRecv);
        if (n <= 0) {
            if (bErrMsgFlag) {
                KEP_LOGLINE_ERROR(1, kRecvTitle, "The param of nRecvLength is %d.", (int)n);
            }
            return -1;
        }
        received += (ACE_UINT32)n;
    }
    return (int)nDataLen;
}

void CCommonSocketStream::SetTimeout(SocketType type, const ACE_Time_Value& tv) {
    switch (type) {
        case RECV_TYPE:
            m_tvRecv = tv;
            break;
        case SEND_TYPE:
            m_tvSend = tv;
            break;
        case CONNECT_TYPE:
            m_tvConnect = tv;
            break;
        default:
            KEP_LOGLINE_DEBUG("Socket stream set timeout, The socket type is [%d].", (int)type);
            break;
    }
}

void CCommonSocketStream::GetTimeout(SocketType type, ACE_Time_Value& tv) {
    switch (type) {
        case RECV_TYPE:
            tv = m_tvRecv;
            break;
        case SEND_TYPE:
            tv = m_tvSend;
            break;
        case CONNECT_TYPE:
            tv = m_tvConnect;
            break;
        default:
            KEP_LOGLINE_DEBUG("Socket stream get timeout, The socket type is [%d].", (int)type);
            break;
    }
}

void CCommonSocketStream::SetSockNoBlock(ACE_HANDLE handle) {
    const int flags = ACE_OS::fcntl(handle, F_GETFL, 0);
    if (flags < 0) {
        KEP_LOGLINE_ERROR(1, "Failure to call fcntl F_GETFL", " errno: %d.", errno);
        return;
    }
    if (ACE_OS::fcntl(handle, F_SETFL, flags | O_NONBLOCK) < 0) {
        KEP_LOGLINE_ERROR(1, "Fail to call fcntl.", " errno: %d.", errno);
    }
}

void CCommonSocketStream::Close() {
    const ACE_HANDLE handle = m_stream.get_handle();
    if (handle == ACE_INVALID_HANDLE) {
        return;
    }
    KEP_LOGLINE_INFO("FD close", "VUZ Close fd[%d] ", (int)handle);
    (void)m_stream.close();
}
