#include "NetTCPServer.h"

#include "boundsafe.h"
#include "BPDirectory.h"
#include "BPKeyConfig.h"
#include "BPOSTime.h"
#include "Cmd.h"
#include "DosGuard.h"
#include "ILink.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "NetUtil.h"

#include <ace/Guard_T.h>

#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/ssl.h>

#include <netinet/in.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <new>

namespace BP {

const char* const CTCPServer::CERT_FILE_TAG = "kep";
const char* const CTCPServer::CIPHER_LIST =
    "DHE-RSA-AES256-GCM-SHA384:DHE-RSA-AES128-GCM-SHA256:DHE-DSS-AES128-GCM-SHA256:DHE-DSS-AES256-GCM-SHA384:"
    "ECDHE-ECDSA-AES128-GCM-SHA256: ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES128-GCM-SHA256:"
    "ECDHE-RSA-AES256-GCM-SHA384: DHE-RSA-AES128-CCM:DHE-RSA-AES256-CCM:DHE-RSA-AES128-CCM8:DHE-RSA-AES256-CCM8: "
    "ECDHE-ECDSA-AES128-CCM:ECDHE-ECDSA-AES256-CCM:ECDHE-ECDSA-AES128-CCM8:ECDHE-ECDSA-AES256-CCM8";

namespace {
typedef ACE_Guard<ACE_Thread_Mutex> ListGuard;

const int kStartupAttempts = 10;
const unsigned kStartupRetrySeconds = 3;
const int kHandshakeTimeoutMs = 2000;

std::mutex g_decoderMutex;
CTCPServer::PassPhraseDecoder g_decoder;
std::atomic<CTCPServer::StartupCancelCheck> g_startupCancel{nullptr};

bool StartupCancelled() {
    const CTCPServer::StartupCancelCheck check = g_startupCancel.load();
    return check != nullptr && check();
}

void DeleteLinkObj(ILink*& link) {
    if (link != nullptr) {
        delete link;
        link = nullptr;
        CountFrameworkObject(-1);
    }
}

// Pass phrase through the key-management component: the plain key is taken
// into a zeroed buffer of its own size limit, copied and wiped.
bool KeyManagementDecoder(const std::string& keyText, char* out, size_t outSize) {
    unsigned char plain[CQELT::MAX_KEY_LEN + 1];
    std::memset(plain, 0, sizeof(plain));
    CQELT qelt;
    bool ok = qelt.getKey(reinterpret_cast<const unsigned char*>(keyText.c_str()), plain);
    if (ok) {
        size_t n = strnlen(reinterpret_cast<const char*>(plain), CQELT::MAX_KEY_LEN);
        if (n == 0 || n >= outSize) {
            ok = false;
        } else {
            std::memcpy(out, plain, n);
        }
    }
    memset_s(plain, sizeof(plain), 0, sizeof(plain));
    return ok;
}

// The 2048-bit MODP group of RFC 3526 (group 14), generator 2.
EVP_PKEY* MakeDhGroup14() {
    EVP_PKEY_CTX* pctx = EVP_PKEY_CTX_new_from_name(nullptr, "DH", nullptr);
    if (pctx == nullptr) {
        return nullptr;
    }
    EVP_PKEY* pkey = nullptr;
    char group[] = "modp_2048";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, group, 0),
                           OSSL_PARAM_construct_end()};
    if (EVP_PKEY_fromdata_init(pctx) <= 0 || EVP_PKEY_fromdata(pctx, &pkey, EVP_PKEY_KEY_PARAMETERS, params) <= 0) {
        pkey = nullptr;
    }
    EVP_PKEY_CTX_free(pctx);
    return pkey;
}
}  // namespace

void CTCPServer::SetPassPhraseDecoder(const PassPhraseDecoder& decoder) {
    std::lock_guard<std::mutex> lock(g_decoderMutex);
    g_decoder = decoder;
}

CTCPServer::CTCPServer()
    : m_pServerSSLMethod(nullptr),
      m_pServerSSLCtx(nullptr),
      m_bInitServerSSLCtx(false),
      m_bHasTryToInitCtx(false),
      m_bAcceptReadable(false),
      m_bAcceptError(false),
      m_iStartupErrno(0) {}

void CTCPServer::SetStartupCancelCheck(StartupCancelCheck check) { g_startupCancel.store(check); }

CTCPServer::~CTCPServer() {
    DropHandshakes();
    if (m_pServerSSLCtx != nullptr) {
        SSL_CTX_free(m_pServerSSLCtx);
        m_pServerSSLCtx = nullptr;
    }
    {
        ListGuard guard(m_listMutex);
        for (auto& entry : m_mapInvalidIP) {
            delete entry.second;
        }
        m_mapInvalidIP.clear();
    }
    // A server that was never set down still releases its listening socket.
    if (m_Acceptor.get_handle() != ACE_INVALID_HANDLE) {
        m_Acceptor.close();
    }
}

int CTCPServer::HandleCmd(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "handle msg command", "%s", "$cmd_pointer=null");
        return 1;
    }
    return INetElement::HandleCmd(cmd);
}

uint32_t CTCPServer::Routing() {
    uint32_t count = DoLinksRouting();
    count += DoHandshakes();
    count += DoAccept();
    m_bAcceptReadable = false;
    m_bAcceptError = false;
    return count;
}

bool CTCPServer::Startup() {
    const std::string local = netutil::AddrText(m_localAddr);
    KEP_LOGLINE_INFO("tcp server startup.", "$ip=%s", local.c_str());
    for (int attempt = 0; attempt < kStartupAttempts; ++attempt) {
        if (m_Acceptor.open(m_localAddr, 1, PF_INET, SOMAXCONN) == 0) {
            netutil::SetNonBlocking(m_Acceptor.get_handle(), true);
            (void)fcntl(m_Acceptor.get_handle(), F_SETFD, FD_CLOEXEC);
            m_iStartupErrno = 0;
            return true;
        }
        m_iStartupErrno = errno;
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "startup fail ", "sock open fail, errno:%d", m_iStartupErrno);
        m_Acceptor.set_handle(ACE_INVALID_HANDLE);
        // The wait between attempts ends early when the process is asked to stop.
        for (unsigned slice = 0; slice < kStartupRetrySeconds * 10 && !StartupCancelled(); ++slice) {
            ::usleep(100 * 1000);
        }
        if (StartupCancelled()) {
            return false;
        }
    }
    return false;
}

void CTCPServer::Setdown() {
    KEP_LOGLINE_DEBUG("TCP Server Setdown");
    if (m_Acceptor.get_handle() != ACE_INVALID_HANDLE) {
        m_Acceptor.close();
    }
    m_Acceptor.set_handle(ACE_INVALID_HANDLE);
    DropHandshakes();
    INetElement::Setdown();
}

void CTCPServer::RegisterHandle(CNetHandleSet& readSet, CNetHandleSet& writeSet, CNetHandleSet& expSet) {
    INetElement::RegisterHandle(readSet, writeSet, expSet);
    ACE_HANDLE h = m_Acceptor.get_handle();
    if (h != ACE_INVALID_HANDLE) {
        readSet.set_bit(h);
        expSet.set_bit(h);
    }
    for (const stPendingHandshake& pending : m_pendingHandshakes) {
        ACE_HANDLE fd = pending.pLink->GetHandle();
        if (pending.bWantWrite) {
            writeSet.set_bit(fd);
        } else {
            readSet.set_bit(fd);
        }
        expSet.set_bit(fd);
    }
}

void CTCPServer::RefuseLink(ILink*& link) {
    link->Close();
    DeleteLinkObj(link);
}

uint32_t CTCPServer::DoAccept() {
    ACE_HANDLE listenHandle = m_Acceptor.get_handle();
    if (listenHandle == ACE_INVALID_HANDLE) {
        return 0;
    }
    if (m_bAcceptError || PollExpEvent(listenHandle)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "tcp server acceptor error", "%s", "restart acceptor");
        m_Acceptor.close();
        m_Acceptor.set_handle(ACE_INVALID_HANDLE);
        (void)Startup();
        return 0;
    }
    if (!m_bAcceptReadable && !PollReadEvent(listenHandle)) {
        return 0;
    }
    ILink* link = CreateLink();
    if (link == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "creat link obj", "%s", "$link=null");
        return 1;
    }
    sockaddr_in peerSock;
    socklen_t peerLen = sizeof(peerSock);
    int fd;
    do {
        fd = ::accept4(listenHandle, reinterpret_cast<sockaddr*>(&peerSock), &peerLen, SOCK_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        int err = errno;
        DeleteLinkObj(link);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "do accept", "$accept=false, errno = %d, netElementType:%d", err, m_iType);
        return 1;
    }
    link->m_sockStream.set_handle(fd);
    ACE_INET_Addr peer(&peerSock, static_cast<int>(peerLen));
    const std::string peerText = netutil::HostText(peer);
    // The addresses first: every line about this connection, a refusal's too, names them.
    link->m_peerAddr = peer;
    ACE_INET_Addr local;
    if (link->m_sockStream.get_local_addr(local) == 0) {
        link->m_localAddr = local;
    }
    KEP_LOGLINE_INFO("accept tcp link", "local=%s, $peer=%s:%d", netutil::AddrText(m_localAddr).c_str(),
                     peerText.c_str(), peer.get_port_number());

    if (VESK::CAvoidDoSAttack::GetInstance().Check(peer.get_ip_address()) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "the ip of the client access too continually", "$ip=%s", peerText.c_str());
        RefuseLink(link);
        return 1;
    }
    if (CheckIPInvalid(peerText)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "the ip of the client is in the invalid ip list", "$ip=%s", peerText.c_str());
        RefuseLink(link);
        return 1;
    }
    const std::string linkId = netutil::MakeLinkId();
    link->m_strLinkID = linkId;

    if (GetSecuritySocket()) {
        if (CheckIPValidated(peerText.c_str())) {
            link->m_bNoSSL = true;
        } else {
            // The link is opened once its handshake completes (DoHandshakes).
            ServerSSLConnect(link);
            return 1;
        }
    } else {
        bool emptyList;
        {
            ListGuard guard(m_listMutex);
            emptyList = m_validatedList.empty();
        }
        if (emptyList || CheckIPValidated(peerText.c_str())) {
            link->m_bNoSSL = true;
        } else {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "the ip of the client is not in the ip list", "$ip=%s", peerText.c_str());
            RefuseLink(link);
            return 1;
        }
    }

    FinishAccept(link);
    return 1;
}

void CTCPServer::FinishAccept(ILink*& link) {
    const std::string linkId = link->m_strLinkID;
    link->Open();
    if (!AddLink(linkId, link)) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "duplicated link id", "$link_id=%s", linkId.c_str());
        RefuseLink(link);
    }
}

bool CTCPServer::CheckIPValidated(const char* pszClientIP) {
    if (pszClientIP == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pszClientIP is null.");
        return false;
    }
    {
        ListGuard guard(m_listMutex);
        for (const std::string& entry : m_validatedList) {
            if (strcasecmp(entry.c_str(), pszClientIP) == 0) {
                return true;
            }
        }
    }
    KEP_LOGLINE_INFO("ip is not in the white list", "$ip=%s", pszClientIP);
    return false;
}

bool CTCPServer::CheckIPInvalid(std::string address) {
    ListGuard guard(m_listMutex);
    auto it = m_mapInvalidIP.find(address);
    if (it == m_mapInvalidIP.end()) {
        return false;
    }
    stInvalidIPInfo* info = it->second;
    if (info->lPeriod == -1) {
        return true;
    }
    int64_t elapsed = static_cast<int64_t>(OSTime::Time()) - static_cast<int64_t>(info->tAddTime);
    if (elapsed <= static_cast<int64_t>(info->lPeriod)) {
        return true;
    }
    delete info;
    m_mapInvalidIP.erase(it);
    return false;
}

bool CTCPServer::IsInvalidIPListed(const std::string& address) {
    ListGuard guard(m_listMutex);
    return m_mapInvalidIP.find(address) != m_mapInvalidIP.end();
}

void CTCPServer::SetValidatedList(const std::list<std::string>& addresses) {
    ListGuard guard(m_listMutex);
    m_validatedList.clear();
    m_validatedList.insert(m_validatedList.end(), addresses.begin(), addresses.end());
}

void CTCPServer::AddValidatedLink(const std::string& address) {
    ListGuard guard(m_listMutex);
    for (const std::string& entry : m_validatedList) {
        if (entry == address) {
            return;
        }
    }
    m_validatedList.push_back(address);
}

void CTCPServer::DelValidatedLink(const std::string& address) {
    ListGuard guard(m_listMutex);
    for (auto it = m_validatedList.begin(); it != m_validatedList.end(); ++it) {
        if (*it == address) {
            m_validatedList.erase(it);
            return;
        }
    }
}

std::list<std::string> CTCPServer::GetValidatedList() {
    ListGuard guard(m_listMutex);
    return m_validatedList;
}

void CTCPServer::AddInvalidIP(const std::string& address, long seconds) {
    ListGuard guard(m_listMutex);
    auto it = m_mapInvalidIP.find(address);
    if (it != m_mapInvalidIP.end()) {
        it->second->lPeriod = seconds;
        it->second->tAddTime = static_cast<time_t>(OSTime::Time());
        return;
    }
    stInvalidIPInfo* info = new (std::nothrow) stInvalidIPInfo;
    if (info == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Add Invalid IP fail", "%s", "new ip info fail");
        return;
    }
    info->tAddTime = static_cast<time_t>(OSTime::Time());
    info->lPeriod = seconds;
    m_mapInvalidIP[address] = info;
}

void CTCPServer::DelInValidIP(const std::string& address) {
    ListGuard guard(m_listMutex);
    auto it = m_mapInvalidIP.find(address);
    if (it == m_mapInvalidIP.end()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "delete invalid ip", "delete fail,IP[%s] not in the map", address.c_str());
        return;
    }
    delete it->second;
    m_mapInvalidIP.erase(it);
}

// ---- TLS ----

void CTCPServer::ServerSSLConnect(ILink*& link) {
    if (link == nullptr) {
        return;
    }
    if (!m_bHasTryToInitCtx) {
        m_bHasTryToInitCtx = true;
        m_bInitServerSSLCtx = InitServerSSLCtx();
    }
    ACE_HANDLE fd = link->GetHandle();
    netutil::SetSocketTimeouts(fd, kHandshakeTimeoutMs);
    // The handshake never blocks the thread: each step takes what the socket holds.
    netutil::SetNonBlocking(fd, true);
    SSL* ssl = CreateServerSSL(fd);
    if (ssl == nullptr) {
        link->Close();
        DeleteLinkObj(link);
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create server ssl obj fail", "%s", "");
        return;
    }
    stPendingHandshake pending;
    pending.pLink = link;
    pending.pSSL = ssl;
    pending.bWantWrite = false;
    pending.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(HANDSHAKE_LIMIT_MS);
    link = nullptr;
    m_pendingHandshakes.push_back(pending);
    // The client's first flight is usually there already.
    if (StepHandshake(m_pendingHandshakes.back()) != HANDSHAKE_AGAIN) {
        m_pendingHandshakes.pop_back();
    }
}

SSL* CTCPServer::CreateServerSSL(ACE_HANDLE handle) {
    if (!m_bInitServerSSLCtx) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CreateServerSSL Fail", "%s", "Fail to InitServerSSLCtx");
        return nullptr;
    }
    SSL* ssl = SSL_new(m_pServerSSLCtx);
    if (ssl == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CreateServerSSL Fail", "%s", "pServerSSL is NULL");
        return nullptr;
    }
    if (SSL_set_fd(ssl, handle) <= 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CreateServerSSL Fail", "%s", "SSL_set_fd faild");
        SSL_free(ssl);
        return nullptr;
    }
    return ssl;
}

CTCPServer::enHandshakeStep CTCPServer::StepHandshake(stPendingHandshake& pending) {
    int rc;
    int sslErr = SSL_ERROR_NONE;
    {
        netutil::SigPipeGuard guard;
        ERR_clear_error();
        rc = SSL_accept(pending.pSSL);
        if (rc != 1) {
            sslErr = SSL_get_error(pending.pSSL, rc);
        }
    }
    if (rc != 1) {
        if (sslErr == SSL_ERROR_WANT_READ || sslErr == SSL_ERROR_WANT_WRITE) {
            pending.bWantWrite = sslErr == SSL_ERROR_WANT_WRITE;
            return HANDSHAKE_AGAIN;
        }
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CreateServerSSL Fail", "%s", "SSL_accept faild");
        FailHandshake(pending);
        return HANDSHAKE_FAILED;
    }
    const SSL_CIPHER* cipher = SSL_get_current_cipher(pending.pSSL);
    const char* name = cipher != nullptr ? SSL_CIPHER_get_name(cipher) : nullptr;
    if (name == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CreateServerSSL Fail", "%s", "SSL_get_cipher faild");
        FailHandshake(pending);
        return HANDSHAKE_FAILED;
    }
    KEP_LOGLINE_INFO("CreateServerSSL successful", "SSL connection using %s", name);
    ILink* link = pending.pLink;
    link->SetSSL(pending.pSSL);
    link->m_bNoSSL = false;
    pending.pLink = nullptr;
    pending.pSSL = nullptr;
    FinishAccept(link);
    return HANDSHAKE_DONE;
}

void CTCPServer::FailHandshake(stPendingHandshake& pending) {
    if (pending.pSSL != nullptr) {
        SSL_free(pending.pSSL);
        pending.pSSL = nullptr;
    }
    if (pending.pLink != nullptr) {
        pending.pLink->Close();
        DeleteLinkObj(pending.pLink);
    }
    KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create server ssl obj fail", "%s", "");
}

uint32_t CTCPServer::DoHandshakes() {
    uint32_t work = 0;
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    for (auto it = m_pendingHandshakes.begin(); it != m_pendingHandshakes.end();) {
        stPendingHandshake& pending = *it;
        const ACE_HANDLE fd = pending.pLink->GetHandle();
        const bool ready = PollExpEvent(fd) || (pending.bWantWrite ? PollWriteEvent(fd) : PollReadEvent(fd));
        enHandshakeStep step = HANDSHAKE_AGAIN;
        if (ready) {
            ++work;
            step = StepHandshake(pending);
        }
        if (step == HANDSHAKE_AGAIN && now >= pending.deadline) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "CreateServerSSL Fail", "%s", "SSL_accept faild");
            KEP_LOGLINE_WARN("tls handshake time-out", "peer=%s, limit=%d ms",
                             netutil::AddrText(pending.pLink->m_peerAddr).c_str(), HANDSHAKE_LIMIT_MS);
            FailHandshake(pending);
            step = HANDSHAKE_FAILED;
        }
        if (step == HANDSHAKE_AGAIN) {
            ++it;
        } else {
            it = m_pendingHandshakes.erase(it);
        }
    }
    return work;
}

void CTCPServer::DropHandshakes() {
    for (stPendingHandshake& pending : m_pendingHandshakes) {
        if (pending.pSSL != nullptr) {
            SSL_free(pending.pSSL);
        }
        if (pending.pLink != nullptr) {
            pending.pLink->Close();
            DeleteLinkObj(pending.pLink);
        }
    }
    m_pendingHandshakes.clear();
}

bool CTCPServer::InitServerSSLCtx() {
    if (!InitServerSSLCipher()) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "InitServerSSLCipher fail", "%s", "");
        return false;
    }
    const std::string keyText = GetPriPemFileKey();
    const size_t bufferSize = keyText.size() + 1;
    char* pBPSSLKey = new (std::nothrow) char[bufferSize];
    if (pBPSSLKey == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "InitServerSSLCtx faild", "%s", "new block for PriPemFileKey faild");
        return false;
    }
    std::memset(pBPSSLKey, 0, bufferSize);

    bool ok = false;
    do {
        PassPhraseDecoder decoder;
        {
            std::lock_guard<std::mutex> lock(g_decoderMutex);
            decoder = g_decoder ? g_decoder : PassPhraseDecoder(KeyManagementDecoder);
        }
        // The output keeps its last byte as terminator.
        if (keyText.size() < 4 || !decoder || !decoder(keyText, pBPSSLKey, bufferSize - 1)) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Decrypt key from key.xml", "%s", "decrypt pBPSSLKey fail");
            break;
        }
        pBPSSLKey[bufferSize - 1] = '\0';
        SSL_CTX_set_default_passwd_cb_userdata(m_pServerSSLCtx, pBPSSLKey);
        std::string binDir;
        if (get_bin_directory(binDir) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get bin directory fail", "PRIKEY_PATH = %s", "");
            break;
        }
        const std::string keyFile = binDir + "/PrivateKey_" + CERT_FILE_TAG + ".pem";
        int loaded = SSL_CTX_use_PrivateKey_file(m_pServerSSLCtx, keyFile.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_set_default_passwd_cb_userdata(m_pServerSSLCtx, nullptr);
        if (loaded <= 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Fail to use PrivateKey_file", "%s", "SSL_CTX_use_PrivateKey_file fail");
            break;
        }
        if (SSL_CTX_check_private_key(m_pServerSSLCtx) == 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Fail to check private_key", "%s", "SSL_CTX_check_private_key fail");
            break;
        }
        ok = true;
    } while (false);

    SSL_CTX_set_default_passwd_cb_userdata(m_pServerSSLCtx, nullptr);
    memset_s(pBPSSLKey, bufferSize, 0, bufferSize);
    delete[] pBPSSLKey;
    ERR_clear_error();
    return ok;
}

bool CTCPServer::InitServerSSLCipher() {
    if (OPENSSL_init_ssl(0, nullptr) <= 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "InitServerSSLCipher faild", "%s", "SSLeay_add_ssl_algorithms less than 0");
        return false;
    }
    m_pServerSSLMethod = TLS_server_method();
    if (m_pServerSSLMethod == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "InitServerSSLCipher faild", "%s", "m_pServerSSLMethod is NULL");
        return false;
    }
    m_pServerSSLCtx = SSL_CTX_new(m_pServerSSLMethod);
    if (m_pServerSSLCtx == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "InitServerSSLCipher faild", "%s", "SSL_CTX_new faild");
        return false;
    }
    SSL_CTX_set_mode(m_pServerSSLCtx, SSL_MODE_ENABLE_PARTIAL_WRITE);
    const uint64_t options[] = {SSL_OP_NO_SSLv3, SSL_OP_NO_TLSv1, SSL_OP_NO_TLSv1_1, SSL_OP_NO_TLSv1_3,
                                SSL_OP_NO_RENEGOTIATION};
    for (uint64_t option : options) {
        if ((SSL_CTX_set_options(m_pServerSSLCtx, option) & option) != option) {
            return false;
        }
    }
    if (SSL_CTX_set_cipher_list(m_pServerSSLCtx, CIPHER_LIST) == 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "InitServerSSLCipher faild", "%s", "SSL_CTX_set_cipher_list faild");
        return false;
    }
    std::string binDir;
    if (get_bin_directory(binDir) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Get bin directory fail", "CACERT_PATH = %s", "");
        return false;
    }
    const std::string chainFile = binDir + "/cacer_" + CERT_FILE_TAG + ".cer";
    if (SSL_CTX_use_certificate_chain_file(m_pServerSSLCtx, chainFile.c_str()) <= 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "InitServerSSLCipher faild", "%s", "SSL_CTX_use_certificate_chain_file faild");
        char text[256] = {0};
        ERR_error_string_n(ERR_get_error(), text, sizeof(text));
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "InitServerSSLCipher", " Cannot use Certificate File:%s", text);
        return false;
    }
    EVP_PKEY* dh = MakeDhGroup14();
    if (dh != nullptr && SSL_CTX_set0_tmp_dh_pkey(m_pServerSSLCtx, dh) != 1) {
        EVP_PKEY_free(dh);
    }
    return true;
}

}  // namespace BP
