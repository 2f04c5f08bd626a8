#include "https_client.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cerrno>

#include "BPDirectory.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

#define OP_TAG "CHttpsClient"

namespace {

const int CA_VERIFY_DEPTH = 2;

bool IsIpLiteral(const std::string& host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

}  // namespace

CHttpsClient::CHttpsClient()
    : m_SSL(nullptr), m_clientSSLMethod(nullptr), m_clientSSLCtx(nullptr), m_isCAcheck(true), m_connected(false) {}

CHttpsClient::~CHttpsClient() { Close(); }

bool CHttpsClient::IsLinkOk(int err) { return err == EINTR || err == EAGAIN || err == ETIME; }

void CHttpsClient::SetCheckCA(bool check) {
    m_isCAcheck = check;
    if (!check) {
        KEP_LOGLINE_WARN(OP_TAG, "server certificate check switched off: any certificate will be accepted");
    }
}

int CHttpsClient::Connect(const std::string& host, unsigned short port) {
    if (m_connected) Close();  // a second connect replaces the first connection
    if (m_peerAddr.set(port, host.c_str()) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "socket connection fail, error[%d]", errno);
        return KEP_FAIL;
    }
    if (m_sockConnector.connect(m_sockStream, m_peerAddr) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "socket connection fail, error[%d]", errno);
        m_sockStream.close();
        return KEP_FAIL;
    }
    if (ClientSSLConnect(host) != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "ClientSSLConnect fail");
        m_sockStream.close();
        return KEP_FAIL;
    }
    m_connected = true;
    KEP_LOGLINE_INFO(OP_TAG, "https connect success");
    return KEP_SUCCEED;
}

int CHttpsClient::ClientSSLConnect(const std::string& host) {
    if (InitClientSSLCtx() != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "InitClientSSLCtx fail");
        return KEP_FAIL;
    }
    timeval tv;
    tv.tv_sec = HTTPS_SEND_RECV_TIMEOUT / 1000;
    tv.tv_usec = (HTTPS_SEND_RECV_TIMEOUT % 1000) * 1000;
    m_sockStream.set_option(SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    m_sockStream.set_option(SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof(tv));
    if (CreateClientSSL(host) != KEP_SUCCEED) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "CreateClientSSL fail");
        SSL_CTX_free(m_clientSSLCtx);
        m_clientSSLCtx = nullptr;
        m_clientSSLMethod = nullptr;
        return KEP_FAIL;
    }
    return KEP_SUCCEED;
}

int CHttpsClient::InitClientSSLCtx() {
    if (OPENSSL_init_ssl(0, nullptr) <= 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSLeay_add_ssl_algorithms fail");
        return KEP_FAIL;
    }
    m_clientSSLMethod = TLS_client_method();
    if (m_clientSSLMethod == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "TLS_client_method fail");
        return KEP_FAIL;
    }
    if (m_clientSSLCtx != nullptr) SSL_CTX_free(m_clientSSLCtx);
    m_clientSSLCtx = SSL_CTX_new(m_clientSSLMethod);
    if (m_clientSSLCtx == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSL_CTX_new fail");
        m_clientSSLMethod = nullptr;
        return KEP_FAIL;
    }
    if (m_isCAcheck) {
        std::string caFile = m_caFile;
        if (caFile.empty()) {
            std::string dir;
            if (get_config_directory(dir) != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "Get CA certificate directory failed.");
                SSL_CTX_free(m_clientSSLCtx);
                m_clientSSLCtx = nullptr;
                m_clientSSLMethod = nullptr;
                return KEP_FAIL;
            }
            caFile = dir + CA_CERTIFICATE;
        }
        SSL_CTX_set_verify(m_clientSSLCtx, SSL_VERIFY_PEER, nullptr);
        if (SSL_CTX_load_verify_locations(m_clientSSLCtx, caFile.c_str(), nullptr) != 1) {
            KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSL_CTX_load_verify_locations fail");
            SSL_CTX_free(m_clientSSLCtx);
            m_clientSSLCtx = nullptr;
            m_clientSSLMethod = nullptr;
            return KEP_FAIL;
        }
        SSL_CTX_set_verify_depth(m_clientSSLCtx, CA_VERIFY_DEPTH);
    } else {
        KEP_LOGLINE_WARN(OP_TAG, "connecting without server certificate check");
    }
    SSL_CTX_set_mode(m_clientSSLCtx, SSL_MODE_ENABLE_PARTIAL_WRITE);
    return KEP_SUCCEED;
}

int CHttpsClient::CreateClientSSL(const std::string& host) {
    SSL* ssl = SSL_new(m_clientSSLCtx);
    if (ssl == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSL_new fail");
        return KEP_FAIL;
    }
    if (SSL_set_fd(ssl, static_cast<int>(m_sockStream.get_handle())) != 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSL_set_fd fail");
        SSL_free(ssl);
        return KEP_FAIL;
    }
    bool ipHost = IsIpLiteral(host);
    if (!ipHost) SSL_set_tlsext_host_name(ssl, host.c_str());
    if (m_isCAcheck) {
        // The certificate must name the host that was asked for.
        X509_VERIFY_PARAM* param = SSL_get0_param(ssl);
        int set = ipHost ? X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str())
                         : X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        if (set != 1) {
            KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "cannot set the host name to check [%s]", host.c_str());
            SSL_free(ssl);
            return KEP_FAIL;
        }
    }
    ERR_clear_error();
    int ret = SSL_connect(ssl);
    if (ret != 1) {
        int err = errno;
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSL_connect fail, errcode[%d], errno[%d]", SSL_get_error(ssl, ret), err);
        long verify = SSL_get_verify_result(ssl);
        if (m_isCAcheck && verify != X509_V_OK) {
            KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSL_get_verify_result, verify service certificate failed: %s",
                              X509_verify_cert_error_string(verify));
        }
        SSL_free(ssl);
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO(OP_TAG, "SSL_connect success");
    if (SSL_get_cipher(ssl) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSL_get_cipher fail");
        SSL_free(ssl);
        return KEP_FAIL;
    }
    X509* cert = SSL_get1_peer_certificate(ssl);
    if (cert == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "SSL_get_peer_certificate fail");
        SSL_free(ssl);
        return KEP_FAIL;
    }
    char* subject = X509_NAME_oneline(X509_get_subject_name(cert), nullptr, 0);
    char* issuer = subject == nullptr ? nullptr : X509_NAME_oneline(X509_get_issuer_name(cert), nullptr, 0);
    bool namesOk = subject != nullptr && issuer != nullptr;
    if (subject == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "X509_NAME_oneline/X509_get_subject_name fail");
    } else if (issuer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, OP_TAG, "X509_NAME_oneline/X509_get_issuer_name fail");
    }
    OPENSSL_free(subject);
    OPENSSL_free(issuer);
    X509_free(cert);
    if (!namesOk) {
        SSL_free(ssl);
        return KEP_FAIL;
    }
    m_SSL = ssl;
    return KEP_SUCCEED;
}

int CHttpsClient::Send(const char* data, unsigned long length) {
    if (data == nullptr || length == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "invalid params");
        return KEP_PARA_INVALID;
    }
    if (m_SSL == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NET_CONNECT_ERROR, OP_TAG, "https client send fail, not connected");
        return KEP_NET_CONNECT_ERROR;
    }
    unsigned long sent = 0;
    while (sent < length) {
        unsigned long rest = length - sent;
        int chunk = rest > 0x40000000UL ? 0x40000000 : static_cast<int>(rest);
        ERR_clear_error();
        int n = SSL_write(m_SSL, data + sent, chunk);
        int err = errno;
        if (n < 1) {
            int sslErr = SSL_get_error(m_SSL, n);
            if (n < 0 && IsLinkOk(err) && (sslErr == SSL_ERROR_WANT_READ || sslErr == SSL_ERROR_WANT_WRITE)) {
                KEP_LOGLINE_WARN(OP_TAG, "https client send fail, the net work is busy");
                return KEP_NET_SEND_ERROR;
            }
            KEP_LOGLINE_ERROR(KEP_NET_CONNECT_ERROR, OP_TAG, "https client send fail, close socket err[%d]", sslErr);
            Close();
            return KEP_NET_CONNECT_ERROR;
        }
        sent += static_cast<unsigned long>(n);
    }
    return KEP_SUCCEED;
}

int CHttpsClient::Recv(char* buffer, unsigned long size, unsigned long& received) {
    if (buffer == nullptr || size == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, OP_TAG, "invalid params");
        return KEP_PARA_INVALID;
    }
    if (m_SSL == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NET_CONNECT_ERROR, OP_TAG, "SSL_read fail, not connected");
        return KEP_NET_CONNECT_ERROR;
    }
    int want = size > 0x40000000UL ? 0x40000000 : static_cast<int>(size);
    ERR_clear_error();
    int n = SSL_read(m_SSL, buffer, want);
    int err = errno;
    if (n > 0) {
        received = static_cast<unsigned long>(n);
        return KEP_SUCCEED;
    }
    int sslErr = SSL_get_error(m_SSL, n);
    if (n == 0 || sslErr == SSL_ERROR_ZERO_RETURN) {
        KEP_LOGLINE_ERROR(KEP_NET_CONNECT_ERROR, OP_TAG, "SSL_read fail, remote peer closed");
        Close();
        return KEP_NET_CONNECT_ERROR;
    }
    if (IsLinkOk(err) && (sslErr == SSL_ERROR_WANT_READ || sslErr == SSL_ERROR_WANT_WRITE)) {
        KEP_LOGLINE_WARN(OP_TAG, "SSL_read fail, net work is busy");
        return KEP_NET_RECV_ERROR;
    }
    KEP_LOGLINE_ERROR(KEP_NET_CONNECT_ERROR, OP_TAG, "SSL_read fail, close socket");
    Close();
    return KEP_NET_CONNECT_ERROR;
}

void CHttpsClient::Close() {
    if (m_SSL != nullptr) {
        SSL_shutdown(m_SSL);
        SSL_free(m_SSL);
        m_SSL = nullptr;
    }
    if (m_clientSSLCtx != nullptr) {
        SSL_CTX_free(m_clientSSLCtx);
        m_clientSSLCtx = nullptr;
    }
    m_clientSSLMethod = nullptr;
    if (m_sockStream.close_writer() != 0) {
        KEP_LOGLINE_WARN(OP_TAG, "ACE_OS::shutdown fail");
    }
    m_sockStream.close();
    m_connected = false;
}
