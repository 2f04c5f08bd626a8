// Network element that listens for TCP connections and turns each accepted
// connection into a link. Before a connection becomes a link it passes the
// denial-of-service guard, the refused-address table and, on an element
// without TLS and with a non-empty white list, the white list. On an element
// with TLS, white-listed addresses are served on plain TCP and every other
// address must complete a TLS 1.2 handshake first.
#pragma once

#include "INetElement.h"

#include <ace/SOCK_Acceptor.h>
#include <ace/Thread_Mutex.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <list>
#include <map>
#include <string>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_method_st SSL_METHOD;

namespace BP {

// One refused address.
struct stInvalidIPInfo {
    time_t tAddTime;  // when the entry was made or renewed
    long lPeriod;     // refusal period in seconds; -1: until removed
};

class CTCPServer : public INetElement {
public:
    // Decrypts the element's private-key-file key (PriPemFileKey, Base64 text of
    // the key-management cipher text) into `out`, which holds `outSize` zero bytes
    // and must stay zero-terminated. True on success.
    typedef std::function<bool(const std::string& keyText, char* out, size_t outSize)> PassPhraseDecoder;

    // Replaces the pass-phrase decoder; an empty one restores the default, which
    // decrypts through the key-management component (CQELT::getKey).
    static void SetPassPhraseDecoder(const PassPhraseDecoder& decoder);

    // Tag of the certificate and key file names in the bin folder:
    // "cacer_<tag>.cer" (chain) and "PrivateKey_<tag>.pem" (encrypted key).
    static const char* const CERT_FILE_TAG;
    // The fixed cipher list of the TLS server.
    static const char* const CIPHER_LIST;

    // Asked between the attempts of Startup(): true ends them at once (the
    // process was asked to stop). Null (the default) asks nothing.
    typedef bool (*StartupCancelCheck)();
    static void SetStartupCancelCheck(StartupCancelCheck check);

    CTCPServer();
    ~CTCPServer() override;

    int HandleCmd(CCmd* cmd) override;
    uint32_t Routing() override;
    // Opens the listening socket (up to 10 attempts, 3 s apart).
    bool Startup() override;
    // errno of the last failed attempt of Startup(); 0 after a success.
    int GetStartupErrno() const { return m_iStartupErrno; }
    void Setdown() override;
    bool IsClient() override { return false; }
    void RegisterHandle(CNetHandleSet& readSet, CNetHandleSet& writeSet, CNetHandleSet& expSet) override;

    // White list (client addresses served without TLS / admitted on a plain element).
    void SetValidatedList(const std::list<std::string>& addresses);
    void AddValidatedLink(const std::string& address);
    void DelValidatedLink(const std::string& address);
    std::list<std::string> GetValidatedList();
    // Refused addresses: refused for `seconds` from now (-1: until removed).
    void AddInvalidIP(const std::string& address, long seconds);
    void DelInValidIP(const std::string& address);
    bool IsInvalidIPListed(const std::string& address);

    // Records nothing: readiness comes from the handle sets.
    void SetEpollResult(int events) { (void)events; }

    // The listening handle (invalid before Startup and after Setdown).
    ACE_HANDLE GetListenHandle() const { return m_Acceptor.get_handle(); }
    // Accepted connections whose TLS handshake is still under way.
    size_t GetPendingHandshakeCount() const { return m_pendingHandshakes.size(); }

    // Time an accepted connection has to complete its TLS handshake.
    static constexpr int HANDSHAKE_LIMIT_MS = 2000;

private:
    // A TLS handshake run without blocking, one step whenever its socket is ready.
    struct stPendingHandshake {
        ILink* pLink;
        SSL* pSSL;
        bool bWantWrite;
        std::chrono::steady_clock::time_point deadline;
    };
    enum enHandshakeStep { HANDSHAKE_DONE, HANDSHAKE_AGAIN, HANDSHAKE_FAILED };

    uint32_t DoAccept();
    // The accepted link is complete: opened and filed.
    void FinishAccept(ILink*& link);
    bool CheckIPValidated(const char* pszClientIP);
    bool CheckIPInvalid(std::string address);
    // Refuses a connection: closes and deletes the link.
    void RefuseLink(ILink*& link);

    // Starts the handshake of an accepted link; the link then waits in the
    // pending list (or is refused and deleted, the pointer cleared).
    void ServerSSLConnect(ILink*& link);
    // A TLS session on the socket, before its handshake; null after an error line.
    SSL* CreateServerSSL(ACE_HANDLE handle);
    enHandshakeStep StepHandshake(stPendingHandshake& pending);
    // Ends a handshake that failed: frees the session, closes and deletes the link.
    void FailHandshake(stPendingHandshake& pending);
    uint32_t DoHandshakes();
    void DropHandshakes();
    bool InitServerSSLCtx();
    bool InitServerSSLCipher();

    ACE_SOCK_Acceptor m_Acceptor;
    std::list<stPendingHandshake> m_pendingHandshakes;
    std::list<std::string> m_validatedList;
    std::map<std::string, stInvalidIPInfo*> m_mapInvalidIP;
    const SSL_METHOD* m_pServerSSLMethod;
    SSL_CTX* m_pServerSSLCtx;
    bool m_bInitServerSSLCtx;
    bool m_bHasTryToInitCtx;
    bool m_bAcceptReadable;
    bool m_bAcceptError;
    int m_iStartupErrno;
    // Guards the white list and the refused table (changed from service threads).
    ACE_Thread_Mutex m_listMutex;
};

}  // namespace BP
