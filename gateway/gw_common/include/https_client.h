// CHttpsClient: one synchronous TLS client connection over TCP (OpenSSL over
// an ACE socket): connect with a TLS handshake, send whole buffers, read one
// chunk at a time, close.
//
// The server certificate is checked by default: it must chain, within depth
// 2, to the CA file "<config folder>/omu_portal/cacert.pem" (or the file set
// with SetCAFile), and it must name the host that was connected to (DNS name
// or IP address). SetCheckCA(false) accepts any certificate for the next
// connects (a device's self-signed one); that choice is logged each time. A
// server that presents no certificate is refused either way.
//
// Threads: used by one thread at a time; no lock of its own. A write on a
// connection the peer has closed raises SIGPIPE, which the framework process
// ignores (its signal set-up); other programs must ignore it too.
//
// Results: 0 success; 1 connect or TLS set-up failed; 2 invalid arguments;
// 109100019 (KEP_NET_CONNECT_ERROR) the connection failed and is closed;
// 109100021 (KEP_NET_SEND_ERROR) / 109100022 (KEP_NET_RECV_ERROR) time-out or
// busy network, the connection stays open.
#pragma once

#include <openssl/ssl.h>

#include <string>

#include <ace/INET_Addr.h>
#include <ace/SOCK_Connector.h>
#include <ace/SOCK_Stream.h>

#define HTTPS_SEND_RECV_TIMEOUT 2000  // ms, socket send and receive time-out
#define CA_CERTIFICATE "/omu_portal/cacert.pem"

class CHttpsClient {
public:
    CHttpsClient();
    ~CHttpsClient();  // closes
    CHttpsClient(const CHttpsClient&) = delete;
    CHttpsClient& operator=(const CHttpsClient&) = delete;

    // Host by name or literal address. 0 or 1.
    int Connect(const std::string& host, unsigned short port);
    // Sends all bytes. 0, 2, 109100021 (still open) or 109100019 (closed).
    int Send(const char* data, unsigned long length);
    // Reads once, at most `size` bytes. 0, 2, 109100022 (still open) or 109100019 (closed).
    int Recv(char* buffer, unsigned long size, unsigned long& received);
    // Ends the TLS session and the connection; harmless when not connected.
    void Close();

    // Certificate and host check for the next connects; on by default.
    void SetCheckCA(bool check);
    // Trust anchors for the check; empty: the configuration folder's CA file.
    void SetCAFile(const std::string& path) { m_caFile = path; }
    bool IsConnected() const { return m_connected; }
    const ACE_INET_Addr& GetPeerAddr() const { return m_peerAddr; }
    // True for EINTR, EAGAIN and ETIME: a failed read or write may succeed later.
    static bool IsLinkOk(int err);

private:
    int ClientSSLConnect(const std::string& host);
    int InitClientSSLCtx();
    int CreateClientSSL(const std::string& host);

    SSL* m_SSL;  // owned; null when not connected
    const SSL_METHOD* m_clientSSLMethod;
    SSL_CTX* m_clientSSLCtx;  // owned; built at every connect, freed at close
    bool m_isCAcheck;
    ACE_SOCK_Connector m_sockConnector;
    ACE_SOCK_Stream m_sockStream;
    ACE_INET_Addr m_peerAddr;
    ACE_INET_Addr m_localAddr;
    bool m_connected;
    std::string m_caFile;
};
