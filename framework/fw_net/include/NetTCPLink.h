// TCP link: non-blocking connect with reconnect on failure, TLS client
// session when the element asks for a security socket, reading and writing
// through the socket or the TLS session.
#pragma once

#include "ILink.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_method_st SSL_METHOD;

namespace BP {

class CTCPLink : public ILink {
public:
    CTCPLink();
    ~CTCPLink() override;

    bool Open() override;
    void Close() override;
    int Recv(char* buf, uint32_t len) override;
    ACE_HANDLE GetHandle() const override;
    std::string GetLocalIP() override;
    void OnOpen() override;
    void OnClose() override;
    void OnWriteEvent() override;
    void OnExpEvent() override;
    int ExcuteSend(const char* buf, uint32_t len) override;

    // Name of the CA file in the process's configuration folder.
    static const char* const CA_FILE_NAME;

protected:
    // Sets up the TLS session after a completed connect; false turns the link to delay.
    bool ClientSSLConnect();
    SSL* CreateClientSSL();
    bool InitClientSSLCtx();
    // Ends the TLS session (close-notify while the socket is open) and frees it.
    void ShutdownSSL();

    const SSL_METHOD* m_pClientSSLMethod;
    SSL_CTX* m_pClientSSLCtx;
    bool m_bClientSSLCtxOK;
    bool m_bClientSSLCtxTried;
    // The server is verified against the CA file (asked for, or a CA is configured).
    bool m_bVerifying;
};

}  // namespace BP
