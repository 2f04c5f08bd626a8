// The KEP_PU_* functions over VtSession links.
#include "vtpusdk.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <fcntl.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <openssl/crypto.h>

#include "KepBaseUtil.h"
#include "VtFrame.h"
#include "VtLink.h"
#include "VtSdkInternal.h"
#include "VtSession.h"

static_assert(sizeof(PU_CERT_FILE_PATH_PARA) == 1636, "PU_CERT_FILE_PATH_PARA");
static_assert(sizeof(PU_DEVICE_REGISTER_RSP) == 60, "PU_DEVICE_REGISTER_RSP");
static_assert(sizeof(PU_PLATFORM_SDK_PARA) == 120, "PU_PLATFORM_SDK_PARA");
static_assert(sizeof(PU_EVENT_COMMON) == 20, "PU_EVENT_COMMON");
static_assert(sizeof(PU_CONNECT_STATUS) == 154, "PU_CONNECT_STATUS");
static_assert(sizeof(PU_EVENT_REGISTER) == 130, "PU_EVENT_REGISTER");
static_assert(sizeof(PU_EVENT_NOTIFY_BODY) == 1524, "PU_EVENT_NOTIFY_BODY");
static_assert(sizeof(PU_ALARM_REPORT) == 76, "PU_ALARM_REPORT");
static_assert(sizeof(PU_EVENT_UPLOAD_IMAGE_URL) == 96, "PU_EVENT_UPLOAD_IMAGE_URL");
static_assert(sizeof(PU_EVENT_UPLOAD_IMAGE_COMP_NOTIFY) == 128, "PU_EVENT_UPLOAD_IMAGE_COMP_NOTIFY");
static_assert(sizeof(PU_PTZ_REPORT_INFO) == 360, "PU_PTZ_REPORT_INFO");
static_assert(sizeof(PU_MEDIA_PLAY_INFO_V2) == 892, "PU_MEDIA_PLAY_INFO_V2");
static_assert(sizeof(PU_MEDIA_PLAY_RSP) == 192, "PU_MEDIA_PLAY_RSP");
static_assert(sizeof(PU_DEVICE_ABILITY) == 184, "PU_DEVICE_ABILITY");
static_assert(sizeof(PU_DEVICE_INFO) == 300, "PU_DEVICE_INFO");
static_assert(sizeof(PU_PU_AI_SUBS_PARAM) == 64, "PU_PU_AI_SUBS_PARAM");
static_assert(sizeof(PU_PU_AI_TRANS_DATA_PARAM) == 12, "PU_PU_AI_TRANS_DATA_PARAM");

namespace {

using vtproto::VtFrame;
using vtproto::VtFrameType;
using vtsdk::VtSession;

const ULONG kVersion = 10203;  // 1.2.3
const int kConnectTimeoutMs = 5000;
const int kRegisterTimeoutMs = 3000;

thread_local ULONG t_lastError = 0;

BOOL Fail(ULONG error) {
    t_lastError = error;
    return 0;
}

// The SDK's process-wide state.
class SdkState {
public:
    std::mutex mutex;
    bool inited = false;                                   // guarded by mutex
    bool allowPlain = false;                               // guarded by mutex
    std::string serverIp;                                  // guarded by mutex
    std::shared_ptr<vtproto::VtTlsContext> clientTls;      // guarded by mutex
    std::shared_ptr<vtproto::VtTlsContext> serverTls;      // guarded by mutex (null when no identity)
    std::map<ULONG, std::shared_ptr<VtSession>> sessions;  // guarded by mutex
    std::atomic<pfGetEventInfoCallBack> eventCallback{nullptr};
    std::atomic<ULONG> nextHandle{1};
    std::string logFolder;  // guarded by logMutex
    std::mutex logMutex;

    // Registration acceptance (driven by the accept thread).
    std::mutex acceptMutex;  // serialises Start/StopAcceptRegister
    std::thread acceptThread;
    int wakePipe[2] = {-1, -1};
    int listenFds[2] = {-1, -1};  // plain, TLS
};

SdkState& State() {
    static SdkState* state = new SdkState();  // lives until the process ends
    return *state;
}

void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Log(const char* format, ...) {
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.logMutex);
    if (s.logFolder.empty()) return;
    FILE* f = fopen((s.logFolder + "/vtpusdk.log").c_str(), "a");
    if (f == nullptr) return;
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    char stamp[32];
    strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &tmv);
    fprintf(f, "%s ", stamp);
    va_list ap;
    va_start(ap, format);
    vfprintf(f, format, ap);
    va_end(ap);
    fputc('\n', f);
    fclose(f);
}

void CopyText(char* dst, size_t size, const std::string& src) {
    size_t n = src.size() < size - 1 ? src.size() : size - 1;
    memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

std::string FieldText(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

std::string HexOf(const void* data, size_t size) {
    std::string hex(size * 2, '0');
    KEP_BinaryToHexes(static_cast<const unsigned char*>(data), static_cast<int>(size), &hex[0]);
    return hex;
}

// The six text fields of a PU_TIME_S, one after the other.
std::string TimeText(const PU_TIME_S& t) {
    return FieldText(t.szYear, sizeof(t.szYear)) + FieldText(t.szMonth, sizeof(t.szMonth)) +
           FieldText(t.szDay, sizeof(t.szDay)) + FieldText(t.szHour, sizeof(t.szHour)) +
           FieldText(t.szMinute, sizeof(t.szMinute)) + FieldText(t.szSecond, sizeof(t.szSecond));
}

void FireEvent(PU_EVENT_NOTIFY_BODY& body) {
    pfGetEventInfoCallBack cb = State().eventCallback.load();
    if (cb != nullptr) cb(&body);
}

void OnLinkLost(ULONG handle) {
    Log("link %llu lost", static_cast<unsigned long long>(handle));
    std::shared_ptr<VtSession> session;
    {
        SdkState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.sessions.find(handle);
        if (it != s.sessions.end()) session = it->second;
    }
    PU_EVENT_NOTIFY_BODY body;
    memset(&body, 0, sizeof(body));
    body.stConnectStatus.stPuEventCommon.enEventType = PU_EVENT_TYPE_DISCONNECT;
    body.stConnectStatus.stPuEventCommon.ulIdentifyID = handle;
    if (session) {
        CopyText(body.stConnectStatus.szDeviceIP, sizeof(body.stConnectStatus.szDeviceIP), session->PeerIp());
        body.stConnectStatus.ulDevicePort = session->PeerPort();
    }
    FireEvent(body);
}

std::shared_ptr<VtSession> FindSession(ULONG handle, bool needLogin) {
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.sessions.find(handle);
    if (it == s.sessions.end() || (needLogin && !it->second->loggedIn)) return nullptr;
    return it->second;
}

// A new registered device on an accepted socket (accept thread).
void AdoptRegistration(int fd, bool tls) {
    SdkState& s = State();
    std::shared_ptr<vtproto::VtTlsContext> ctx;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ctx = s.serverTls;
    }
    if (tls && !ctx) {
        close(fd);
        return;
    }
    std::string err;
    std::unique_ptr<vtproto::VtLink> link =
        vtproto::VtLink::Adopt(fd, tls ? ctx.get() : nullptr, kRegisterTimeoutMs, err);
    if (!link) {
        Log("registration link refused: %s", err.c_str());
        return;
    }
    VtFrame reg;
    if (link->Recv(reg, kRegisterTimeoutMs) != vtproto::kVtLinkOk || reg.type != VtFrameType::Register ||
        reg.Get("device_id").empty() || reg.Get("device_id").size() > 29) {
        Log("registration from %s dropped: no valid register frame", link->PeerIp().c_str());
        return;
    }
    ULONG id = s.nextHandle.fetch_add(1);
    PU_EVENT_NOTIFY_BODY body;
    memset(&body, 0, sizeof(body));
    PU_EVENT_REGISTER& r = body.stRegister;
    r.stPuEventCommon.enEventType = PU_EVENT_TYPE_REGISTER;
    r.stPuEventCommon.ulIdentifyID = id;
    CopyText(r.szDeviceId, sizeof(r.szDeviceId), reg.Get("device_id"));
    CopyText(r.szDeviceIp, sizeof(r.szDeviceIp), link->PeerIp());
    CopyText(r.szDeviceType, sizeof(r.szDeviceType), reg.Get("device_type"));
    r.ulListenPort = reg.GetU64("listen_port");
    auto session = std::make_shared<VtSession>(id, std::move(link), OnLinkLost);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sessions[id] = session;
    }
    session->Start();
    Log("device %s registered from %s as %llu (%s)", reg.Get("device_id").c_str(), session->PeerIp().c_str(),
        static_cast<unsigned long long>(id), tls ? "tls" : "plain");
    FireEvent(body);
}

void AcceptLoop() {
    SdkState& s = State();
    for (;;) {
        struct pollfd fds[3];
        int n = 0;
        fds[n++] = {s.wakePipe[0], POLLIN, 0};
        int kinds[3] = {-1, -1, -1};
        for (int i = 0; i < 2; ++i) {
            if (s.listenFds[i] >= 0) {
                kinds[n] = i;
                fds[n++] = {s.listenFds[i], POLLIN, 0};
            }
        }
        int rc = poll(fds, static_cast<nfds_t>(n), -1);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0 || (fds[0].revents & POLLIN) != 0) return;
        for (int i = 1; i < n; ++i) {
            if ((fds[i].revents & POLLIN) == 0) continue;
            int fd = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) AdoptRegistration(fd, kinds[i] == 1);
        }
    }
}

void StopAccepting() {
    SdkState& s = State();
    if (s.acceptThread.joinable()) {
        char c = 'x';
        ssize_t w = write(s.wakePipe[1], &c, 1);
        (void)w;
        s.acceptThread.join();
    }
    for (int i = 0; i < 2; ++i) {
        if (s.listenFds[i] >= 0) close(s.listenFds[i]);
        s.listenFds[i] = -1;
    }
    for (int i = 0; i < 2; ++i) {
        if (s.wakePipe[i] >= 0) close(s.wakePipe[i]);
        s.wakePipe[i] = -1;
    }
}

bool Inited() {
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.inited;
}

}  // namespace

namespace vtsdk {

std::shared_ptr<VtSession> FindLoggedIn(ULONG handle) { return FindSession(handle, true); }
BOOL SetFail(ULONG error) { return Fail(error); }
void SetLastError(ULONG error) { t_lastError = error; }
void SdkLog(const char* format, ...) {
    char line[1024];
    va_list ap;
    va_start(ap, format);
    vsnprintf(line, sizeof(line), format, ap);
    va_end(ap);
    Log("%s", line);
}
std::string LocalIp() {
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.serverIp;
}

}  // namespace vtsdk

extern "C" {

BOOL KEP_PU_InitEx(int32_t enLinkMode, const CHAR* szServerIp, ULONG ulAllowPlain, ULONG /*ulReserved*/,
                   const PU_CERT_FILE_PATH_PARA* pstCertPara) {
    if (szServerIp == nullptr || pstCertPara == nullptr ||
        (enLinkMode != PU_AUTOLOGIN_MODE && enLinkMode != PU_MANUALLOGIN_MODE))
        return Fail(PU_ERROR_CODE_PARAM);
    std::string ca = FieldText(pstCertPara->szCACertFilePath, sizeof(pstCertPara->szCACertFilePath));
    std::string key = FieldText(pstCertPara->szKeyFilePath, sizeof(pstCertPara->szKeyFilePath));
    std::string cert = FieldText(pstCertPara->szCertFilePath, sizeof(pstCertPara->szCertFilePath));
    std::string pw = FieldText(pstCertPara->szKeyPasswd, sizeof(pstCertPara->szKeyPasswd));
    std::string err;
    std::shared_ptr<vtproto::VtTlsContext> client = vtproto::VtTlsContext::MakeClient(ca, cert, key, pw, err);
    std::shared_ptr<vtproto::VtTlsContext> server;
    if (client && !cert.empty() && !key.empty()) server = vtproto::VtTlsContext::MakeServer(cert, key, pw, "", err);
    if (!pw.empty()) OPENSSL_cleanse(&pw[0], pw.size());
    if (!client || (!cert.empty() && !key.empty() && !server)) {
        Log("init failed: %s", err.c_str());
        return Fail(PU_ERROR_CODE_TLS);
    }
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.clientTls = client;
    s.serverTls = server;
    s.serverIp = szServerIp;
    s.allowPlain = ulAllowPlain != 0;
    s.inited = true;
    return 1;
}

BOOL KEP_PU_Cleanup(void) {
    SdkState& s = State();
    {
        std::lock_guard<std::mutex> lock(s.acceptMutex);
        StopAccepting();
    }
    std::map<ULONG, std::shared_ptr<VtSession>> sessions;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        sessions.swap(s.sessions);
        s.inited = false;
        s.clientTls.reset();
        s.serverTls.reset();
    }
    for (auto& kv : sessions) kv.second->Close();
    s.eventCallback.store(nullptr);
    return 1;
}

BOOL KEP_PU_SetValidLocalIp(const CHAR* szLocalIp) {
    if (!Inited()) return Fail(PU_ERROR_CODE_NOT_INIT);
    if (szLocalIp == nullptr || *szLocalIp == '\0') return Fail(PU_ERROR_CODE_PARAM);
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.serverIp = szLocalIp;
    return 1;
}

BOOL KEP_PU_WriteLogToFile(ULONG /*ulLevel*/, const CHAR* szFolder, ULONG /*ulFileCount*/, ULONG /*ulFileSize*/) {
    if (szFolder == nullptr || *szFolder == '\0') return Fail(PU_ERROR_CODE_PARAM);
    std::string folder = szFolder;
    // Create the folder and its parents.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos == folder.size() || folder[pos] == '/') {
            std::string part = folder.substr(0, pos);
            if (mkdir(part.c_str(), 0750) != 0 && errno != EEXIST) return Fail(PU_ERROR_CODE_PARAM);
        }
    }
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.logMutex);
    s.logFolder = folder;
    return 1;
}

BOOL KEP_PU_EventStatesCallBack(pfGetEventInfoCallBack pfCallBack) {
    if (pfCallBack == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    State().eventCallback.store(pfCallBack);
    return 1;
}

BOOL KEP_PU_GetVersion(ULONG* pulVersion) {
    if (pulVersion == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    *pulVersion = kVersion;
    return 1;
}

ULONG KEP_PU_GetLastError(void) { return t_lastError; }

const CHAR* KEP_PU_GetErrorMsg(ULONG ulErrorNo) {
    switch (ulErrorNo) {
        case PU_ERROR_CODE_NOERROR:
            return "no error";
        case PU_ERROR_CODE_USER_PASSWORD:
            return "wrong user name or password";
        case PU_ERROR_CODE_PARAM:
            return "invalid argument";
        case PU_ERROR_CODE_NOT_INIT:
            return "sdk not initialised";
        case PU_ERROR_CODE_INVALID_HANDLE:
            return "invalid handle";
        case PU_ERROR_CODE_PROTOCOL:
            return "protocol error";
        case PU_ERROR_CODE_TIMEOUT:
            return "no answer in time";
        case PU_ERROR_CODE_CONNECT:
            return "device not reachable";
        case PU_ERROR_CODE_TLS:
            return "tls failure";
        case PU_ERROR_CODE_UNSUPPORT_ERROR:
            return "not supported";
        case PU_ERROR_CODE_SET_FAILED:
            return "set failed";
        case PU_ERROR_CODE_GET_FAILED:
            return "get failed";
        case PU_ERROR_CODE_INVALID_CHANNEL:
            return "invalid channel";
        case PU_ERROR_CODE_NO_DISK:
            return "no disk";
        case PU_ERROR_CODE_NULL_ELEMENT:
            return "no such element";
        case PU_ERROR_CODE_USER_LOCKED:
            return "user locked";
        case PU_ERROR_CODE_USER_OVER_LIMIT:
            return "too many users";
        case PU_ERROR_CODE_NOT_SUPPORT_ABILITY:
            return "ability not supported";
        default:
            return "unknown error";
    }
}

ULONG KEP_PU_Login(const CHAR* szIp, ULONG ulPort, const CHAR* szUserName, const CHAR* szPassword) {
    if (szIp == nullptr || szUserName == nullptr || szPassword == nullptr || ulPort == 0 || ulPort > 65535)
        return Fail(PU_ERROR_CODE_PARAM);
    SdkState& s = State();
    std::shared_ptr<vtproto::VtTlsContext> tls;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.inited) return Fail(PU_ERROR_CODE_NOT_INIT);
        tls = s.clientTls;
    }
    std::string err;
    std::unique_ptr<vtproto::VtLink> link =
        vtproto::VtLink::Connect(szIp, static_cast<uint16_t>(ulPort), tls.get(), kConnectTimeoutMs, err);
    if (!link) {
        Log("login %s:%llu failed: %s", szIp, static_cast<unsigned long long>(ulPort), err.c_str());
        return Fail(err.compare(0, 3, "tls") == 0 ? PU_ERROR_CODE_TLS : PU_ERROR_CODE_CONNECT);
    }
    ULONG handle = s.nextHandle.fetch_add(1);
    auto session = std::make_shared<VtSession>(handle, std::move(link), OnLinkLost);
    session->Start();
    VtFrame answer;
    ULONG rc = session->Authenticate(szUserName, szPassword, answer);
    if (rc != 0) {
        session->Close();
        Log("login %s:%llu refused, error %llu", szIp, static_cast<unsigned long long>(ulPort),
            static_cast<unsigned long long>(rc));
        return Fail(rc);
    }
    session->loggedIn = true;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sessions[handle] = session;
    }
    Log("login %s:%llu as %llu", szIp, static_cast<unsigned long long>(ulPort),
        static_cast<unsigned long long>(handle));
    return handle;
}

BOOL KEP_PU_LoginByID(ULONG ulIdentifyID, const CHAR* szUserName, const CHAR* szPassword) {
    if (szUserName == nullptr || szPassword == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session;
    {
        SdkState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.sessions.find(ulIdentifyID);
        if (it == s.sessions.end() || !it->second->accepted || it->second->loggedIn)
            return Fail(PU_ERROR_CODE_INVALID_HANDLE);
        session = it->second;
    }
    VtFrame answer;
    ULONG rc = session->Authenticate(szUserName, szPassword, answer);
    if (rc != 0) return Fail(rc);
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    session->loggedIn = true;
    return 1;
}

BOOL KEP_PU_Logout(ULONG ulHandle) {
    std::shared_ptr<VtSession> session;
    {
        SdkState& s = State();
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.sessions.find(ulHandle);
        if (it == s.sessions.end()) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
        session = it->second;
        s.sessions.erase(it);
    }
    VtFrame bye;
    bye.type = VtFrameType::Bye;
    session->Send(bye);
    session->Close();
    Log("logout %llu", static_cast<unsigned long long>(ulHandle));
    return 1;
}

BOOL KEP_PU_StartAcceptRegister(const CHAR* szIp, ULONG ulPort, ULONG ulTlsPort) {
    if (szIp == nullptr || *szIp == '\0' || ulPort > 65535 || ulTlsPort > 65535) return Fail(PU_ERROR_CODE_PARAM);
    SdkState& s = State();
    bool allowPlain;
    bool haveServerTls;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!s.inited) return Fail(PU_ERROR_CODE_NOT_INIT);
        allowPlain = s.allowPlain;
        haveServerTls = s.serverTls != nullptr;
    }
    std::lock_guard<std::mutex> lock(s.acceptMutex);
    StopAccepting();
    uint16_t bound = 0;
    if (ulPort != 0 && allowPlain) {
        s.listenFds[0] = vtproto::VtListen(szIp, static_cast<uint16_t>(ulPort), bound);
        if (s.listenFds[0] < 0) return Fail(PU_ERROR_CODE_CONNECT);
        Log("accepting plain registrations on %s:%u (connect type 0)", szIp, bound);
    } else if (ulPort != 0) {
        Log("plain registration port %llu left shut: plain links are not allowed",
            static_cast<unsigned long long>(ulPort));
    }
    if (ulTlsPort != 0 && haveServerTls) {
        s.listenFds[1] = vtproto::VtListen(szIp, static_cast<uint16_t>(ulTlsPort), bound);
        if (s.listenFds[1] < 0) {
            StopAccepting();
            return Fail(PU_ERROR_CODE_CONNECT);
        }
        Log("accepting tls registrations on %s:%u", szIp, bound);
    }
    if (s.listenFds[0] < 0 && s.listenFds[1] < 0) return Fail(PU_ERROR_CODE_PARAM);
    if (pipe2(s.wakePipe, O_CLOEXEC) != 0) {
        StopAccepting();
        return Fail(PU_ERROR_CODE_CONNECT);
    }
    s.acceptThread = std::thread(AcceptLoop);
    return 1;
}

BOOL KEP_PU_StopAcceptRegister(void) {
    SdkState& s = State();
    std::lock_guard<std::mutex> lock(s.acceptMutex);
    StopAccepting();
    return 1;
}

BOOL KEP_PU_ResponseDeviceRegister(ULONG ulIdentifyID, const PU_DEVICE_REGISTER_RSP* pstRsp) {
    if (pstRsp == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    if (pstRsp->enErrorCode != PU_ERROR_CODE_NOERROR && pstRsp->enErrorCode != PU_ERROR_CODE_REGISTER_REDIRECT)
        return Fail(PU_ERROR_CODE_PARAM);
    SdkState& s = State();
    std::shared_ptr<VtSession> session;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.sessions.find(ulIdentifyID);
        if (it == s.sessions.end() || it->second->accepted || it->second->loggedIn)
            return Fail(PU_ERROR_CODE_INVALID_HANDLE);
        session = it->second;
    }
    VtFrame answer;
    answer.type = VtFrameType::RegisterAnswer;
    answer.fields["code"] = std::to_string(pstRsp->enErrorCode);
    if (pstRsp->enErrorCode == PU_ERROR_CODE_REGISTER_REDIRECT) {
        answer.fields["redirect_ip"] = FieldText(pstRsp->szRedirectIp, sizeof(pstRsp->szRedirectIp));
        answer.fields["redirect_port"] = std::to_string(pstRsp->ulRedirectPort);
    }
    if (!session->Send(answer)) return Fail(PU_ERROR_CODE_CONNECT);
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (pstRsp->enErrorCode == PU_ERROR_CODE_NOERROR) {
            session->accepted = true;
            return 1;
        }
        s.sessions.erase(ulIdentifyID);  // redirected: the device goes elsewhere
    }
    // Outside the registry lock: the reader may be reporting the link lost.
    session->Close();
    return 1;
}

BOOL KEP_PU_AlarmInfoStatesCallBack(ULONG ulHandle, pfGetAlarmInfoCallBack pfCallBack, void* pUsrData) {
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    session->SetAlarmCallback(pfCallBack, pUsrData);
    return 1;
}

BOOL KEP_PU_GetSDKPlatformPara(ULONG ulHandle, PU_PLATFORM_SDK_PARA* pstPara) {
    if (pstPara == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request("get_platform", {}, answer);
    if (rc != 0) return Fail(rc);
    memset(pstPara, 0, sizeof(*pstPara));
    pstPara->bEnable = static_cast<BOOL>(answer.GetU64("enable"));
    pstPara->enSdkPlatformMode = static_cast<int32_t>(answer.GetU64("mode", 1));
    CopyText(pstPara->szDeviceId, sizeof(pstPara->szDeviceId), answer.Get("device_id"));
    CopyText(pstPara->szPlatformIp, sizeof(pstPara->szPlatformIp), answer.Get("platform_ip"));
    pstPara->szPlatformPort = answer.GetU64("platform_port");
    CopyText(pstPara->szBackupPlatformIp, sizeof(pstPara->szBackupPlatformIp), answer.Get("backup_ip"));
    pstPara->szBackupPlatformPort = answer.GetU64("backup_port");
    pstPara->enConnectType = static_cast<int32_t>(answer.GetU64("connect_type", PU_CONNECT_TYPE_PASSWORD_SSL));
    return 1;
}

BOOL KEP_PU_Reboot(ULONG ulHandle) {
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request("reboot", {}, answer);
    return rc == 0 ? 1 : Fail(rc);
}

BOOL KEP_PU_GetDeviceAbility(ULONG ulHandle, PU_DEVICE_ABILITY* pstAbility) {
    if (pstAbility == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame a;
    ULONG rc = session->Request("get_ability", {}, a);
    if (rc != 0) return Fail(rc);
    memset(pstAbility, 0, sizeof(*pstAbility));
    pstAbility->ulVideoInputChannelNum = a.GetU64("video_in");
    pstAbility->ulAudioInputChannelNum = a.GetU64("audio_in");
    pstAbility->ulAlarmDINum = a.GetU64("alarm_in");
    pstAbility->ulAlarmDONum = a.GetU64("alarm_out");
    pstAbility->ulSerialPortNum = a.GetU64("serial");
    pstAbility->ulNetworkCardNum = a.GetU64("net_cards");
    pstAbility->ulHardDiskNum = a.GetU64("disks");
    pstAbility->ulPTZNum = a.GetU64("ptz");
    pstAbility->ulTalkbackInputNum = a.GetU64("talk_in");
    pstAbility->ulTalkbackOutputNum = a.GetU64("talk_out");
    pstAbility->ulRTPOverFlag = a.GetU64("rtp_over");
    return 1;
}

BOOL KEP_PU_GetDeviceInfo(ULONG ulHandle, PU_DEVICE_INFO* pstInfo) {
    if (pstInfo == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame a;
    ULONG rc = session->Request("get_device_info", {}, a);
    if (rc != 0) return Fail(rc);
    memset(pstInfo, 0, sizeof(*pstInfo));
    CopyText(pstInfo->szDeviceName, sizeof(pstInfo->szDeviceName), a.Get("name"));
    CopyText(pstInfo->szDeviceFac, sizeof(pstInfo->szDeviceFac), a.Get("fac"));
    CopyText(pstInfo->szDeviceType, sizeof(pstInfo->szDeviceType), a.Get("type"));
    CopyText(pstInfo->szSerialNumber, sizeof(pstInfo->szSerialNumber), a.Get("serial"));
    CopyText(pstInfo->stDeviceVersion.szVerSoftware, sizeof(pstInfo->stDeviceVersion.szVerSoftware), a.Get("software"));
    return 1;
}

BOOL KEP_PU_GetCacheRecordType(ULONG ulHandle, int32_t* penType) {
    if (penType == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame a;
    ULONG rc = session->Request("get_cache_record", {}, a);
    if (rc != 0) return Fail(rc);
    *penType = static_cast<int32_t>(a.GetU64("type", PU_RECORD_MAX));
    return 1;
}

BOOL KEP_PU_GuardAlarm(ULONG ulHandle, const PU_GUARD_PARA* pstGuard) {
    if (pstGuard == nullptr || pstGuard->ulState > 1) return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request(
        "guard", {{"channel", std::to_string(pstGuard->ulDeviceId)}, {"state", std::to_string(pstGuard->ulState)}},
        answer);
    return rc == 0 ? 1 : Fail(rc);
}

BOOL KEP_PU_MediaPlay_V2(ULONG ulHandle, const PU_MEDIA_PLAY_INFO_V2* pstRequest, PU_MEDIA_PLAY_RSP* pstAnswer) {
    if (pstRequest == nullptr || pstAnswer == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    const PU_MEDIA_PLAY_INFO_V2& r = *pstRequest;
    std::map<std::string, std::string> f{
        {"channel", std::to_string(r.ulChannelId)},
        {"business", std::to_string(r.enBusinessType)},
        {"stream", std::to_string(r.enStreamType)},
        {"protocol", std::to_string(r.enProtocolType)},
        {"video_type", std::to_string(r.enVideoType)},
        {"dst_ip", FieldText(r.szLocalIp, sizeof(r.szLocalIp))},
        {"interleaved_port", std::to_string(r.stLocalPortInfo.ulInterLeavedPort)},
        {"video_port", std::to_string(r.stLocalPortInfo.ulVideoRtpPort)},
        {"audio_port", std::to_string(r.stLocalPortInfo.ulAudioRtpPort)},
        {"igt_port", std::to_string(r.stLocalPortInfo.ulIgtRtpPort)},
        {"link_mode", std::to_string(r.ulLinkMode)},
        {"crypto_type", std::to_string(r.enMediaCryptoType)},
        {"session_url", vtproto::EscapeValue(FieldText(r.szSessionUrl, sizeof(r.szSessionUrl)))},
        {"nat_session", vtproto::EscapeValue(FieldText(r.szSessionIDForNAT, sizeof(r.szSessionIDForNAT)))},
        {"video_key", vtproto::EscapeValue(FieldText(r.szVideoCrypto, sizeof(r.szVideoCrypto)))},
        {"audio_key", vtproto::EscapeValue(FieldText(r.szAudioCrypto, sizeof(r.szAudioCrypto)))},
        {"meta_key", vtproto::EscapeValue(FieldText(r.szMetaCrypto, sizeof(r.szMetaCrypto)))},
        {"reserved", HexOf(r.szReserved, sizeof(r.szReserved))},
        {"start", TimeText(r.stStartTime)},
        {"end", TimeText(r.stEndTime)},
    };
    VtFrame answer;
    ULONG rc = session->Request("media_play", f, answer);
    if (rc != 0) return Fail(rc);
    memset(pstAnswer, 0, sizeof(*pstAnswer));
    pstAnswer->ulSessionId = answer.GetU64("session");
    pstAnswer->stPeerPortInfo.ulVideoRtpPort = answer.GetU64("video_port");
    pstAnswer->stPeerPortInfo.ulAudioRtpPort = answer.GetU64("audio_port");
    pstAnswer->stPeerPortInfo.ulInterLeavedPort = answer.GetU64("interleaved_port");
    CopyText(pstAnswer->szPeerIp, sizeof(pstAnswer->szPeerIp), answer.Get("peer_ip"));
    pstAnswer->enVideoEncodeType = static_cast<int32_t>(answer.GetU64("video_codec", PU_ENC_H264));
    pstAnswer->enAudioEncodeType = static_cast<int32_t>(answer.GetU64("audio_codec", PU_ENC_G711A));
    return 1;
}

BOOL KEP_PU_MeidaPlayAck(ULONG ulHandle, ULONG ulSessionId, ULONG ulVideoPayload, ULONG ulAudioPayload,
                         ULONG ulMetaPayload) {
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request("media_ack",
                                {{"session", std::to_string(ulSessionId)},
                                 {"video_pt", std::to_string(ulVideoPayload)},
                                 {"audio_pt", std::to_string(ulAudioPayload)},
                                 {"meta_pt", std::to_string(ulMetaPayload)}},
                                answer);
    return rc == 0 ? 1 : Fail(rc);
}

BOOL KEP_PU_MeidaStop(ULONG ulHandle, ULONG ulSessionId) {
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request("media_stop", {{"session", std::to_string(ulSessionId)}}, answer);
    return rc == 0 ? 1 : Fail(rc);
}

BOOL KEP_PU_KeyFrameRequest(ULONG ulHandle, ULONG ulChannelId, int32_t enStreamType) {
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request(
        "key_frame", {{"channel", std::to_string(ulChannelId)}, {"stream", std::to_string(enStreamType)}}, answer);
    return rc == 0 ? 1 : Fail(rc);
}

LONG KEP_PU_JsonConfig_Option(ULONG ulHandle, const PU_CONFIG_JSON_INPUT* in, PU_CONFIG_JSON_OUTPUT* out) {
    if (in == nullptr || out == nullptr || in->pInBuffer == nullptr || out->pOutBuffer == nullptr ||
        (in->pRequestUrl == nullptr && in->ulRequestUrlLen != 0) || in->ulInBufferSize > 60000 ||
        in->ulRequestUrlLen > 1024)
        return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    std::string path(in->pRequestUrl == nullptr ? "" : std::string(in->pRequestUrl, in->ulRequestUrlLen));
    std::string json(in->pInBuffer, in->ulInBufferSize);
    VtFrame answer;
    ULONG rc =
        session->Request("json", {{"json", vtproto::EscapeValue(json)}, {"path", vtproto::EscapeValue(path)}}, answer);
    if (rc != 0) return Fail(rc);
    std::string text;
    if (!vtproto::UnescapeValue(answer.Get("json"), text)) return Fail(PU_ERROR_CODE_PROTOCOL);
    if (text.size() > out->ulInputBufferSize) return Fail(PU_ERROR_CODE_PARAM);
    memcpy(out->pOutBuffer, text.data(), text.size());
    out->ulRealBufferSize = text.size();
    t_lastError = 0;
    return 1;
}

LONG KEP_PU_PlatformTaskAccept(ULONG ulHandle, const CHAR* szJson) {
    if (szJson == nullptr) return Fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return Fail(PU_ERROR_CODE_INVALID_HANDLE);
    VtFrame answer;
    ULONG rc = session->Request("task", {{"json", vtproto::EscapeValue(szJson)}}, answer);
    return rc == 0 ? 1 : Fail(rc);
}

LONG KEP_PU_AI_SetOption(ULONG ulHandle, int32_t enLevel, int32_t enName, const void* pRecord, ULONG ulLength) {
    auto fail = [](ULONG e) {
        t_lastError = e;
        return static_cast<LONG>(e);
    };
    if (pRecord == nullptr || (enLevel != PU_AI_LEVEL_ONLY && enLevel != PU_AI_LEVEL_PU_PU))
        return fail(PU_ERROR_CODE_PARAM);
    std::shared_ptr<VtSession> session = FindSession(ulHandle, true);
    if (!session) return fail(PU_ERROR_CODE_INVALID_HANDLE);
    std::map<std::string, std::string> fields{{"level", std::to_string(enLevel)}, {"name", std::to_string(enName)}};
    if (enName == PU_PU_AI_SUBS) {
        if (ulLength != sizeof(PU_PU_AI_SUBS_PARAM)) return fail(PU_ERROR_CODE_PARAM);
        PU_PU_AI_SUBS_PARAM p;
        memcpy(&p, pRecord, sizeof(p));
        fields["channel"] = std::to_string(p.ulChannelId);
        fields["mmc_type"] = std::to_string(p.enMMCType);
        fields["comparison_max"] = std::to_string(p.ulComparisonNumMax);
        fields["rate_max"] = std::to_string(p.ulRecallRateWarningMax);
        fields["rate_min"] = std::to_string(p.ulRecallRateWarningMin);
        fields["cache"] = std::to_string(p.ulCacheDuration);
        fields["on"] = p.bOnOff ? "1" : "0";
        VtFrame answer;
        ULONG rc = session->Request("ai_option", fields, answer);
        if (rc == 0) session->SetAiCallback(p.bOnOff ? p.puCallBack : nullptr, p.pUsrData);
        t_lastError = rc;
        return static_cast<LONG>(rc);
    }
    if (enName == PU_PU_AI_TRANS_DATA) {
        if (ulLength != sizeof(PU_PU_AI_TRANS_DATA_PARAM)) return fail(PU_ERROR_CODE_PARAM);
        PU_PU_AI_TRANS_DATA_PARAM p;
        memcpy(&p, pRecord, sizeof(p));
        if ((p.pucData == nullptr && p.uiLen != 0) || p.uiLen > 16384) return fail(PU_ERROR_CODE_PARAM);
        std::string hex(2 * static_cast<size_t>(p.uiLen), '0');
        if (p.uiLen != 0) KEP_BinaryToHexes(p.pucData, static_cast<int>(p.uiLen), &hex[0]);
        fields["data"] = hex;
        VtFrame answer;
        ULONG rc = session->Request("ai_option", fields, answer);
        t_lastError = rc;
        return static_cast<LONG>(rc);
    }
    return fail(PU_ERROR_CODE_PARAM);
}

}  // extern "C"
