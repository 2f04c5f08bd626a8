// VtLink: one TCP connection of the device protocol, plain or TLS, carrying
// VtFrame frames. VtTlsContext makes the OpenSSL contexts for both ends.
//
// Threads: one reader calls Recv; Send may be called from any thread (frames
// are written whole under m_sendMutex). Shutdown may be called from any thread
// and makes a blocked Recv return.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "VtFrame.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace vtproto {

// An owned SSL_CTX.
class VtTlsContext {
public:
    ~VtTlsContext();
    // Client side: verifies the peer's chain against caFile; presents
    // certFile/keyFile when both are given (keyPassword may be empty).
    // Null on any failure (error text in err).
    static std::unique_ptr<VtTlsContext> MakeClient(const std::string& caFile, const std::string& certFile,
                                                    const std::string& keyFile, const std::string& keyPassword,
                                                    std::string& err);
    // Server side: presents certFile/keyFile; when clientCaFile is given,
    // requires a client certificate signed by it.
    static std::unique_ptr<VtTlsContext> MakeServer(const std::string& certFile, const std::string& keyFile,
                                                    const std::string& keyPassword, const std::string& clientCaFile,
                                                    std::string& err);
    SSL_CTX* Get() const { return m_ctx; }

private:
    explicit VtTlsContext(SSL_CTX* ctx) : m_ctx(ctx) {}
    SSL_CTX* m_ctx;
};

enum VtLinkResult {
    kVtLinkOk = 0,
    kVtLinkClosed = -1,   // the peer closed or the link was shut down
    kVtLinkTimeout = -2,  // nothing whole arrived in time
    // positive values: a VtDecodeResult of a malformed stream
};

class VtLink {
public:
    ~VtLink();
    // Connects to ip:port within timeoutMs; with tls non-null runs the TLS
    // handshake as client. Null on failure (err set).
    static std::unique_ptr<VtLink> Connect(const std::string& ip, uint16_t port, const VtTlsContext* tls, int timeoutMs,
                                           std::string& err);
    // Takes over an accepted socket (closed on failure) and, with tls non-null,
    // runs the server handshake within timeoutMs.
    static std::unique_ptr<VtLink> Adopt(int fd, const VtTlsContext* tls, int timeoutMs, std::string& err);

    // False when the frame cannot be encoded or written.
    bool Send(const VtFrame& frame);
    // kVtLinkOk with a frame, kVtLinkClosed, kVtLinkTimeout (timeoutMs < 0
    // waits without end) or a decode error.
    int Recv(VtFrame& frame, int timeoutMs);
    void Shutdown();
    bool IsTls() const { return m_ssl != nullptr; }
    const std::string& PeerIp() const { return m_peerIp; }
    uint16_t PeerPort() const { return m_peerPort; }

private:
    VtLink(int fd, SSL* ssl);
    static std::unique_ptr<VtLink> Wrap(int fd, const VtTlsContext* tls, bool client, int timeoutMs, std::string& err);
    int ReadSome(int timeoutMs);

    int m_fd;
    SSL* m_ssl;
    std::mutex m_sendMutex;
    VtFrameDecoder m_decoder;  // reader thread only
    std::string m_peerIp;
    uint16_t m_peerPort = 0;
};

// A listening TCP socket on ip:port (port 0: the system picks); -1 on failure.
int VtListen(const std::string& ip, uint16_t port, uint16_t& boundPort);

}  // namespace vtproto
