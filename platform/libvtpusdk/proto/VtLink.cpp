#include "VtLink.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

namespace vtproto {

namespace {

std::string SslError() {
    unsigned long e = ERR_get_error();
    char text[256] = {0};
    ERR_error_string_n(e, text, sizeof(text));
    ERR_clear_error();
    return text;
}

int PasswordCallback(char* buf, int size, int, void* user) {
    const std::string* pw = static_cast<const std::string*>(user);
    if (pw == nullptr || static_cast<int>(pw->size()) >= size) return 0;
    memcpy(buf, pw->data(), pw->size());
    return static_cast<int>(pw->size());
}

bool LoadIdentity(SSL_CTX* ctx, const std::string& certFile, const std::string& keyFile, const std::string& keyPassword,
                  std::string& err) {
    std::string pw = keyPassword;
    SSL_CTX_set_default_passwd_cb(ctx, PasswordCallback);
    SSL_CTX_set_default_passwd_cb_userdata(ctx, &pw);
    bool ok = SSL_CTX_use_certificate_chain_file(ctx, certFile.c_str()) == 1 &&
              SSL_CTX_use_PrivateKey_file(ctx, keyFile.c_str(), SSL_FILETYPE_PEM) == 1 &&
              SSL_CTX_check_private_key(ctx) == 1;
    SSL_CTX_set_default_passwd_cb_userdata(ctx, nullptr);
    OPENSSL_cleanse(&pw[0], pw.size());
    if (!ok) err = "certificate or key: " + SslError();
    return ok;
}

// Blocks SIGPIPE on the calling thread while OpenSSL writes to a socket the
// peer may have closed, and drops a SIGPIPE raised meanwhile, so that the
// library never changes the process's signal handling.
class SigPipeGuard {
public:
    SigPipeGuard() {
        sigemptyset(&m_set);
        sigaddset(&m_set, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        m_wasPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &m_set, &m_old);
    }
    ~SigPipeGuard() {
        if (!m_wasPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                struct timespec zero = {0, 0};
                sigtimedwait(&m_set, nullptr, &zero);
            }
        }
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_set;
    sigset_t m_old;
    bool m_wasPending = false;
};

bool WaitFd(int fd, short events, int timeoutMs) {
    struct pollfd p = {fd, events, 0};
    int rc;
    do {
        rc = poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0;
}

// Runs an SSL handshake step on a non-blocking socket until done or timed out.
bool Handshake(SSL* ssl, int fd, bool client, int timeoutMs, std::string& err) {
    SigPipeGuard guard;
    for (;;) {
        int rc = client ? SSL_connect(ssl) : SSL_accept(ssl);
        if (rc == 1) return true;
        int e = SSL_get_error(ssl, rc);
        if (e == SSL_ERROR_WANT_READ && WaitFd(fd, POLLIN, timeoutMs)) continue;
        if (e == SSL_ERROR_WANT_WRITE && WaitFd(fd, POLLOUT, timeoutMs)) continue;
        err = "tls handshake: " + SslError();
        return false;
    }
}

void SetNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL, 0) | O_NONBLOCK); }

}  // namespace

VtTlsContext::~VtTlsContext() { SSL_CTX_free(m_ctx); }

std::unique_ptr<VtTlsContext> VtTlsContext::MakeClient(const std::string& caFile, const std::string& certFile,
                                                       const std::string& keyFile, const std::string& keyPassword,
                                                       std::string& err) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    if (ctx == nullptr) return nullptr;
    std::unique_ptr<VtTlsContext> out(new VtTlsContext(ctx));
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (SSL_CTX_load_verify_locations(ctx, caFile.c_str(), nullptr) != 1) {
        err = "ca file: " + SslError();
        return nullptr;
    }
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    if (!certFile.empty() && !keyFile.empty() && !LoadIdentity(ctx, certFile, keyFile, keyPassword, err))
        return nullptr;
    return out;
}

std::unique_ptr<VtTlsContext> VtTlsContext::MakeServer(const std::string& certFile, const std::string& keyFile,
                                                       const std::string& keyPassword, const std::string& clientCaFile,
                                                       std::string& err) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    if (ctx == nullptr) return nullptr;
    std::unique_ptr<VtTlsContext> out(new VtTlsContext(ctx));
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    if (!LoadIdentity(ctx, certFile, keyFile, keyPassword, err)) return nullptr;
    if (!clientCaFile.empty()) {
        if (SSL_CTX_load_verify_locations(ctx, clientCaFile.c_str(), nullptr) != 1) {
            err = "client ca file: " + SslError();
            return nullptr;
        }
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    }
    return out;
}

VtLink::VtLink(int fd, SSL* ssl) : m_fd(fd), m_ssl(ssl) {
    struct sockaddr_in sa;
    socklen_t len = sizeof(sa);
    if (getpeername(fd, reinterpret_cast<sockaddr*>(&sa), &len) == 0 && sa.sin_family == AF_INET) {
        char text[INET_ADDRSTRLEN] = {0};
        inet_ntop(AF_INET, &sa.sin_addr, text, sizeof(text));
        m_peerIp = text;
        m_peerPort = ntohs(sa.sin_port);
    }
}

VtLink::~VtLink() {
    if (m_ssl != nullptr) SSL_free(m_ssl);
    if (m_fd >= 0) close(m_fd);
}

std::unique_ptr<VtLink> VtLink::Connect(const std::string& ip, uint16_t port, const VtTlsContext* tls, int timeoutMs,
                                        std::string& err) {
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &sa.sin_addr) != 1) {
        err = "bad address";
        return nullptr;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        err = strerror(errno);
        return nullptr;
    }
    SetNonBlocking(fd);
    int rc = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa));
    if (rc != 0 && errno == EINPROGRESS && WaitFd(fd, POLLOUT, timeoutMs)) {
        int soErr = 0;
        socklen_t len = sizeof(soErr);
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &soErr, &len);
        rc = soErr == 0 ? 0 : -1;
        errno = soErr == 0 ? ETIMEDOUT : soErr;
    } else if (rc != 0 && errno == EINPROGRESS) {
        errno = ETIMEDOUT;
    }
    if (rc != 0) {
        err = strerror(errno);
        close(fd);
        return nullptr;
    }
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return Wrap(fd, tls, true, timeoutMs, err);
}

std::unique_ptr<VtLink> VtLink::Adopt(int fd, const VtTlsContext* tls, int timeoutMs, std::string& err) {
    SetNonBlocking(fd);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));  // small frames go at once
    return Wrap(fd, tls, false, timeoutMs, err);
}

std::unique_ptr<VtLink> VtLink::Wrap(int fd, const VtTlsContext* tls, bool client, int timeoutMs, std::string& err) {
    SSL* ssl = nullptr;
    if (tls != nullptr) {
        ssl = SSL_new(tls->Get());
        if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1 || !Handshake(ssl, fd, client, timeoutMs, err)) {
            if (err.empty()) err = "tls setup failed";
            SSL_free(ssl);
            close(fd);
            return nullptr;
        }
    }
    return std::unique_ptr<VtLink>(new VtLink(fd, ssl));
}

bool VtLink::Send(const VtFrame& frame) {
    std::string bytes;
    if (!EncodeFrame(frame, bytes)) return false;
    std::lock_guard<std::mutex> lock(m_sendMutex);
    SigPipeGuard guard;
    size_t done = 0;
    while (done < bytes.size()) {
        int n;
        if (m_ssl != nullptr) {
            n = SSL_write(m_ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
            if (n <= 0) {
                int e = SSL_get_error(m_ssl, n);
                if ((e == SSL_ERROR_WANT_WRITE && WaitFd(m_fd, POLLOUT, 5000)) ||
                    (e == SSL_ERROR_WANT_READ && WaitFd(m_fd, POLLIN, 5000)))
                    continue;
                return false;
            }
        } else {
            n = static_cast<int>(::send(m_fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL));
            if (n < 0) {
                if (errno == EINTR) continue;
                if (errno == EAGAIN && WaitFd(m_fd, POLLOUT, 5000)) continue;
                return false;
            }
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

int VtLink::ReadSome(int timeoutMs) {
    SigPipeGuard guard;
    char buf[16384];
    for (;;) {
        bool pending = m_ssl != nullptr && SSL_pending(m_ssl) > 0;
        if (!pending && !WaitFd(m_fd, POLLIN, timeoutMs)) return kVtLinkTimeout;
        int n;
        if (m_ssl != nullptr) {
            n = SSL_read(m_ssl, buf, sizeof(buf));
            if (n <= 0) {
                int e = SSL_get_error(m_ssl, n);
                if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) continue;
                return kVtLinkClosed;
            }
        } else {
            n = static_cast<int>(::recv(m_fd, buf, sizeof(buf), 0));
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return kVtLinkClosed;
        }
        m_decoder.Append(buf, static_cast<size_t>(n));
        return kVtLinkOk;
    }
}

int VtLink::Recv(VtFrame& frame, int timeoutMs) {
    for (;;) {
        int rc = m_decoder.Next(frame);
        if (rc == kVtOk) return kVtLinkOk;
        if (rc != kVtNeedMore) return rc;
        rc = ReadSome(timeoutMs);
        if (rc != kVtLinkOk) return rc;
    }
}

void VtLink::Shutdown() { ::shutdown(m_fd, SHUT_RDWR); }

int VtListen(const std::string& ip, uint16_t port, uint16_t& boundPort) {
    struct sockaddr_in sa;
    memset(&sa, 0, sizeof(sa));
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    if (inet_pton(AF_INET, ip.c_str(), &sa.sin_addr) != 1) return -1;
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof(one));
    socklen_t len = sizeof(sa);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof(sa)) != 0 || listen(fd, 128) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) {
        close(fd);
        return -1;
    }
    boundPort = ntohs(sa.sin_port);
    return fd;
}

}  // namespace vtproto
