#include "NetTCPLink.h"

#include "BPDirectory.h"
#include "BPOSTime.h"
#include "INetElement.h"
#include "IProtocol.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "NetUtil.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace BP {

const char* const CTCPLink::CA_FILE_NAME = "keproot.pem";

namespace {
const int kSocketBufferSize = 2097152;
const int kHandshakeTimeoutMs = 2000;

bool FileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

CTCPLink::CTCPLink()
    : m_pClientSSLMethod(nullptr),
      m_pClientSSLCtx(nullptr),
      m_bClientSSLCtxOK(false),
      m_bClientSSLCtxTried(false),
      m_bVerifying(false) {}

CTCPLink::~CTCPLink() {
    ShutdownSSL();
    if (m_pClientSSLCtx != nullptr) {
        SSL_CTX_free(m_pClientSSLCtx);
        m_pClientSSLCtx = nullptr;
    }
    // Deleting a link releases its socket (without the close handling).
    if (m_sockStream.get_handle() != ACE_INVALID_HANDLE) {
        m_sockStream.close();
    }
}

void CTCPLink::ShutdownSSL() {
    if (m_pSSL == nullptr) {
        return;
    }
    if (m_sockStream.get_handle() != ACE_INVALID_HANDLE) {
        netutil::SigPipeGuard guard;
        (void)SSL_shutdown(m_pSSL);
    }
    SSL_free(m_pSSL);
    m_pSSL = nullptr;
    m_bWriteRetry = false;
}

ACE_HANDLE CTCPLink::GetHandle() const { return m_sockStream.get_handle(); }

std::string CTCPLink::GetLocalIP() {
    ACE_INET_Addr local;
    if (m_sockStream.get_handle() == ACE_INVALID_HANDLE || m_sockStream.get_local_addr(local) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "TCP link get local ip fail", "%s", "");
        return std::string();
    }
    std::string ip = netutil::HostText(local);
    KEP_LOGLINE_DEBUG("TCP link get local ip=%s", ip.c_str());
    return ip;
}

bool CTCPLink::Open() {
    KEP_LOGLINE_DEBUG("tcp link open start, linkid=%s", m_strLinkID.c_str());
    if (m_pElement == nullptr || !m_pElement->IsClient()) {
        OnOpen();
        KEP_LOGLINE_DEBUG("tcp link open end");
        return true;
    }
    // A socket left from an earlier attempt is released first.
    sockStreamClose();
    const std::string peerIP = netutil::HostText(m_peerAddr);
    const int peerPort = m_peerAddr.get_port_number();
    const std::string localIP = netutil::HostText(m_localAddr);
    const int localPort = m_localAddr.get_port_number();

    int err = 0;
    bool connected = false;
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        err = errno;
    } else {
        m_sockStream.set_handle(fd);
        netutil::SetNonBlocking(fd, true);
        bool bound = true;
        if (!localIP.empty() && localIP != "0.0.0.0") {
            int one = 1;
            (void)setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
            ACE_INET_Addr bindAddr(m_localAddr);
            bindAddr.set_port_number(0);
            if (::bind(fd, static_cast<const sockaddr*>(bindAddr.get_addr()), bindAddr.get_size()) != 0) {
                err = errno;
                bound = false;
            }
        }
        if (bound) {
            if (::connect(fd, static_cast<const sockaddr*>(m_peerAddr.get_addr()), m_peerAddr.get_size()) == 0) {
                connected = true;
            } else {
                err = errno;
            }
        }
    }

    if (connected) {
        if (m_pElement->GetSecuritySocket()) {
            netutil::SetNonBlocking(fd, false);
            if (!ClientSSLConnect()) {
                m_tStateTime = OSTime::Time();
                ++m_ulConnectTimes;
                return false;
            }
        }
        KEP_LOGLINE_INFO("complete connect to server success",
                         "after %lu attemp(s), linkid=%s, peer=%s:%d, local=%s:%d",
                         static_cast<unsigned long>(m_ulConnectTimes), m_strLinkID.c_str(), peerIP.c_str(), peerPort,
                         localIP.c_str(), localPort);
        OnOpen();
        m_ulConnectTimes = 0;
        KEP_LOGLINE_DEBUG("tcp link open end");
        return true;
    }
    if (fd >= 0 && (err == EINPROGRESS || netutil::IsTransient(err))) {
        KEP_LOGLINE_DEBUG(
            "client connect to server in process, turn to opening, linkid=%s, peer=%s:%d, local=%s:%d, errno=%d",
            m_strLinkID.c_str(), peerIP.c_str(), peerPort, localIP.c_str(), localPort, err);
        m_enLinkState = LSTATE_OPENING;
    } else {
        KEP_LOGLINE_WARN("client connect to server fail, turn to delay", "linkid=%s, peer=%s:%d, local=%s:%d, errno=%d",
                         m_strLinkID.c_str(), peerIP.c_str(), peerPort, localIP.c_str(), localPort, err);
        m_enLinkState = LSTATE_DELAY;
        sockStreamClose();
    }
    m_tStateTime = OSTime::Time();
    ++m_ulConnectTimes;
    KEP_LOGLINE_DEBUG("tcp link open end");
    return false;
}

void CTCPLink::OnWriteEvent() {
    ACE_HANDLE fd = m_sockStream.get_handle();
    int soError = 0;
    socklen_t len = sizeof(soError);
    bool completed =
        fd != ACE_INVALID_HANDLE && getsockopt(fd, SOL_SOCKET, SO_ERROR, &soError, &len) == 0 && soError == 0;
    if (completed) {
        // A connect that reports writable without an error may still be in progress
        // only when nothing was reported; a peer name proves it is done.
        sockaddr_in peer;
        socklen_t plen = sizeof(peer);
        completed = ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &plen) == 0;
        if (!completed) {
            soError = errno;
        }
    }
    if (completed) {
        if (m_pElement != nullptr && m_pElement->GetSecuritySocket() && m_pElement->IsClient()) {
            netutil::SetNonBlocking(fd, false);
            if (!ClientSSLConnect()) {
                m_tStateTime = OSTime::Time();
                ++m_ulConnectTimes;
                return;
            }
        }
        KEP_LOGLINE_INFO("complete connect to server success", "after %lu attemp(s), linkID:%s, peer=%s:%d",
                         static_cast<unsigned long>(m_ulConnectTimes), m_strLinkID.c_str(),
                         netutil::HostText(m_peerAddr).c_str(), m_peerAddr.get_port_number());
        m_ulConnectTimes = 0;
        OnOpen();
        return;
    }
    KEP_LOGLINE_INFO("complete connect to server fail, turn to delay", "linkid=%s, peer=%s:%d, errno=%d",
                     m_strLinkID.c_str(), netutil::HostText(m_peerAddr).c_str(), m_peerAddr.get_port_number(), soError);
    ++m_ulConnectTimes;
    sockStreamClose();
    m_enLinkState = LSTATE_DELAY;
    m_tStateTime = OSTime::Time();
}

void CTCPLink::OnOpen() {
    ACE_HANDLE fd = m_sockStream.get_handle();
    if (fd != ACE_INVALID_HANDLE) {
        netutil::SetNonBlocking(fd, true);
        int size = kSocketBufferSize;
        (void)setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
        (void)setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof(size));
    }
    ResetSendProgress();
    m_enLinkState = LSTATE_OPEN;
    ACE_INET_Addr local;
    if (fd != ACE_INVALID_HANDLE && m_sockStream.get_local_addr(local) == 0) {
        m_localAddr = local;
    }
    m_strLocalAddr = netutil::AddrText(m_localAddr);
    m_strPeerAddr = netutil::AddrText(m_peerAddr);
    if (m_pProtocol != nullptr) {
        m_pProtocol->NotifyOpen();
    } else {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "on open", "%s", "protocol pointer is null");
    }
}

void CTCPLink::Close() {
    KEP_LOGLINE_INFO("tcp link close", "linkID=%s, peer=%s:%d, local=%s:%d", m_strLinkID.c_str(),
                     netutil::HostText(m_peerAddr).c_str(), m_peerAddr.get_port_number(),
                     netutil::HostText(m_localAddr).c_str(), m_localAddr.get_port_number());
    if (m_pElement != nullptr && m_pElement->GetSecuritySocket() && m_pSSL != nullptr) {
        ShutdownSSL();
    }
    ACE_HANDLE fd = m_sockStream.get_handle();
    if (fd == ACE_INVALID_HANDLE || ::shutdown(fd, SHUT_WR) != 0) {
        KEP_LOGLINE_INFO("socket shutdown fail", "linkID=%s, errno=%d", m_strLinkID.c_str(),
                         fd == ACE_INVALID_HANDLE ? EBADF : errno);
    }
    sockStreamClose();
    OnClose();
    KEP_LOGLINE_DEBUG("TCPLink Close end");
}

void CTCPLink::OnClose() {
    KEP_LOGLINE_DEBUG("On tcp Close, notify protocol statck");
    if (m_pProtocol != nullptr) {
        m_pProtocol->NotifyClose();
    } else {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "on close", "%s", "protocol pointer is null");
    }
    ResetSendProgress();
    if (m_pElement == nullptr) {
        return;
    }
    if (m_pElement->IsClient() && m_pElement->GetKeepAlive()) {
        KEP_LOGLINE_INFO("on close, turning to delay", "linkid=%s", m_strLinkID.c_str());
        m_enLinkState = LSTATE_DELAY;
        m_tStateTime = OSTime::Time();
    } else {
        KEP_LOGLINE_INFO("on close, turning to complete", "linkid=%s", m_strLinkID.c_str());
        m_enLinkState = LSTATE_COMPLETE;
    }
}

void CTCPLink::OnExpEvent() {
    KEP_LOGLINE_DEBUG("On Exp Event, turning to delay, LinkID:%s", m_strLinkID.c_str());
    if (m_pElement != nullptr && m_pElement->GetSecuritySocket() && m_pSSL != nullptr) {
        ShutdownSSL();
    }
    sockStreamClose();
    m_enLinkState = LSTATE_DELAY;
    m_tStateTime = OSTime::Time();
}

int CTCPLink::ExcuteSend(const char* buf, uint32_t len) {
    if (!UsesTLS()) {
        ssize_t n = ::send(m_sockStream.get_handle(), buf, len, MSG_NOSIGNAL);
        int err = errno;
        KEP_LOGLINE_DEBUG("socket stream send end.send result:%d", static_cast<int>(n));
        if (n > 0) {
            return static_cast<int>(n);
        }
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "tcp send ", "local=%s, peer=%s, linkID=%s,  errorno=%d",
                          m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), err);
        errno = err;
        return (n < 0 && netutil::IsTransient(err)) ? 0 : -1;
    }
    if (m_pSSL == nullptr) {
        return -1;
    }
    int n;
    {
        netutil::SigPipeGuard guard;
        ERR_clear_error();
        n = SSL_write(m_pSSL, buf, static_cast<int>(len));
    }
    int err = errno;
    KEP_LOGLINE_DEBUG("SSL_write send end.send result:%d", n);
    if (n > 0) {
        m_bWriteRetry = false;
        return n;
    }
    int sslErr = SSL_get_error(m_pSSL, n);
    if (n < 0 && (netutil::IsTransient(err) || sslErr == SSL_ERROR_WANT_READ || sslErr == SSL_ERROR_WANT_WRITE)) {
        // The session may hold part of these bytes: the retry must offer the
        // same ones, so nothing may go ahead of this message or drop it now.
        m_bWriteRetry = true;
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "tcp send ssl TryAgain", "local=%s, peer=%s, linkID=%s,sslErrno=%d,errorno=%d.",
                          m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), sslErr, err);
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "tcp send ssl error", "local=%s, peer=%s, linkID=%s, sslErrno=%d,errorno=%d.",
                      m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), sslErr, err);
    errno = err;
    return -1;
}

int CTCPLink::Recv(char* buf, uint32_t len) {
    if (buf == nullptr || len == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, buf == nullptr ? "recv buffer pointer is null." : "recv buffer length is 0.",
                          "local=%s, peer=%s, linkID=%s", m_strLocalAddr.c_str(), m_strPeerAddr.c_str(),
                          m_strLinkID.c_str());
        return 0;
    }
    const bool tls = UsesTLS();
    int n = 0;
    int err = 0;
    int sslErr = 0;
    if (!tls) {
        ssize_t r = ::recv(m_sockStream.get_handle(), buf, len, 0);
        err = errno;
        n = static_cast<int>(r);
    } else if (m_pSSL != nullptr) {
        netutil::SigPipeGuard guard;
        ERR_clear_error();
        n = SSL_read(m_pSSL, buf, static_cast<int>(len));
        err = errno;
        if (n <= 0) {
            sslErr = SSL_get_error(m_pSSL, n);
        }
    }
    if (n > 0) {
        return n;
    }
    if (n == 0) {
        KEP_LOGLINE_WARN("tcp recv, link has been closed by peer", "local=%s, peer=%s, linkID=%s,  errorno=%d",
                         m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), err);
        Close();
        return 0;
    }
    KEP_LOGLINE_WARN("tcp recv this time, TryAgain or ErrorClose ", "iRet(%d),local=%s, peer=%s, linkID=%s, errorno=%d",
                     n, m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), err);
    if (tls) {
        if (sslErr == SSL_ERROR_WANT_READ || sslErr == SSL_ERROR_WANT_WRITE) {
            KEP_LOGLINE_WARN("tcp recv ssl timeout, TryAgain", "local=%s, peer=%s, linkID=%s, sslErrno=%d",
                             m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), sslErr);
        } else if (netutil::IsTransient(err)) {
            KEP_LOGLINE_WARN("tcp recv ssl sys timeout, TryAgain", "local=%s, peer=%s, linkID=%s, Errno=%d",
                             m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), err);
        } else {
            KEP_LOGLINE_WARN("tcp recv ssl Error, close socket", "local=%s, peer=%s, linkID=%s, sslErrno=%d",
                             m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), sslErr);
            Close();
            return n;
        }
    } else if (!netutil::IsTransient(err)) {
        KEP_LOGLINE_WARN("tcp recv error, close socket", "local=%s, peer=%s, linkID=%s,  errorno=%d",
                         m_strLocalAddr.c_str(), m_strPeerAddr.c_str(), m_strLinkID.c_str(), err);
        Close();
        return n;
    }
    KEP_LOGLINE_DEBUG("tcp recv fail, result=%d, Link State:%d, errno:%d", n, static_cast<int>(m_enLinkState), err);
    return n;
}

bool CTCPLink::ClientSSLConnect() {
    if (!m_bClientSSLCtxTried) {
        m_bClientSSLCtxTried = true;
        m_bClientSSLCtxOK = InitClientSSLCtx();
    }
    netutil::SetSocketTimeouts(m_sockStream.get_handle(), kHandshakeTimeoutMs);
    SSL* ssl = CreateClientSSL();
    if (ssl != nullptr) {
        m_pSSL = ssl;
        return true;
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Client SSL Connect fail, turn to delay", "linkID=%s", m_strLinkID.c_str());
    m_enLinkState = LSTATE_DELAY;
    sockStreamClose();
    return false;
}

bool CTCPLink::InitClientSSLCtx() {
    if (OPENSSL_init_ssl(0, nullptr) <= 0) {
        return false;
    }
    m_pClientSSLMethod = TLS_client_method();
    if (m_pClientSSLMethod == nullptr) {
        return false;
    }
    m_pClientSSLCtx = SSL_CTX_new(m_pClientSSLMethod);
    if (m_pClientSSLCtx == nullptr) {
        return false;
    }
    // The server is verified when asked, and whenever a CA is configured.
    std::string configDir;
    const bool haveConfigDir = get_config_directory(configDir) == 0;
    const std::string caFile = configDir + "/" + CA_FILE_NAME;
    m_bVerifying = m_bVerifyServerCert || (haveConfigDir && FileExists(caFile));
    if (m_bVerifying) {
        if (!haveConfigDir) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get CA certificate directory failed.", "%s", "");
            return false;
        }
        SSL_CTX_set_verify(m_pClientSSLCtx, SSL_VERIFY_PEER, nullptr);
        if (SSL_CTX_load_verify_locations(m_pClientSSLCtx, caFile.c_str(), nullptr) != 1) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "load CA certificate failed.", "%s", "");
            return false;
        }
        SSL_CTX_set_verify_depth(m_pClientSSLCtx, 2);
    }
    SSL_CTX_set_mode(m_pClientSSLCtx, SSL_MODE_ENABLE_PARTIAL_WRITE);
    return true;
}

SSL* CTCPLink::CreateClientSSL() {
    if (!m_bClientSSLCtxOK) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "ClientSSLCtx is not initial");
        return nullptr;
    }
    SSL* ssl = SSL_new(m_pClientSSLCtx);
    if (ssl == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "SSL_new fail");
        return nullptr;
    }
    if (SSL_set_fd(ssl, m_sockStream.get_handle()) < 1) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "SSL_set_fd fail");
        SSL_free(ssl);
        return nullptr;
    }
    if (m_bVerifying) {
        // The certificate must name the address we connected to.
        const std::string peerIP = netutil::HostText(m_peerAddr);
        if (!peerIP.empty()) {
            X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), peerIP.c_str());
        }
    }
    int rc;
    {
        netutil::SigPipeGuard guard;
        ERR_clear_error();
        rc = SSL_connect(ssl);
    }
    const bool verifyFailed = m_bVerifying && SSL_get_verify_result(ssl) != X509_V_OK;
    if (rc != 1 || verifyFailed) {
        if (rc != 1) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "SSL_connect fail");
        }
        if (verifyFailed) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "Client verify Server certificate fail");
            if (m_bSyncRequestKept && !m_bSyncAnswered) {
                // The waiting requester learns of the refused certificate now.
                NotifyCreateLinkSync(m_pSyncCreateCmd, false);
                m_bSyncRequestKept = false;
            }
        }
        SSL_free(ssl);
        return nullptr;
    }
    KEP_LOGLINE_INFO("Create Client SSL success", "%s", "SSL_connect success");
    if (m_bVerifying) {
        KEP_LOGLINE_INFO("Create Client SSL success", "%s", "Client verify Server certificate success");
    }
    const SSL_CIPHER* cipher = SSL_get_current_cipher(ssl);
    if (cipher == nullptr || SSL_CIPHER_get_name(cipher) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "SSL_get_cipher fail");
        SSL_free(ssl);
        return nullptr;
    }
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (cert == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "SSL_get_peer_certificate fail");
        SSL_free(ssl);
        return nullptr;
    }
    char* subject = X509_NAME_oneline(X509_get_subject_name(cert), nullptr, 0);
    if (subject == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "X509_get_subject_name fail");
        X509_free(cert);
        SSL_free(ssl);
        return nullptr;
    }
    OPENSSL_free(subject);
    char* issuer = X509_NAME_oneline(X509_get_issuer_name(cert), nullptr, 0);
    if (issuer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Create Client SSL fail", "%s", "X509_get_issuer_name fail");
        X509_free(cert);
        SSL_free(ssl);
        return nullptr;
    }
    OPENSSL_free(issuer);
    X509_free(cert);
    return ssl;
}

}  // namespace BP
