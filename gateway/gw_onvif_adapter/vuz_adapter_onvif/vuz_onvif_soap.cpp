// The session's data, log-on sequence, call preparation and release.
#include "vuz_onvif_soap.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "VuzSecurityMgr.h"
#include "httpda.h"
#include "onvif_crypto_mutex.h"
#include "soapH.h"
#include "vuz_onvif_auth_hint.h"
#include "vuz_onvif_config_mgr.h"
#include "vuz_onvif_dev.h"
#include "vuz_onvif_discovery_service.h"
#include "wsseapi.h"

// The gateway's product type (0 MPU, 1 MDU), defined by the gateway service;
// absent (MPU) when the adapter runs without it.
extern int g_enProductType __attribute__((weak));

const char* const H264_Profiles_Baseline = "BP";
const char* const H264_Profiles_Main = "MP";
const char* const H264_Profiles_Extended = "EP";
const char* const H264_Profiles_High = "HP";
const char* const Mpeg4_Profiles_Sp = "SP";
const char* const Mpeg4_Profiles_Asp = "ASP";
const char* const H265_Profiles_Main = "MAIN";
const char* const H265_Profiles_Main10 = "MAIN10";
const char* const H265_Profiles_MainSP = "MAINSP";

namespace {

const int kMemGeneral = BP_MEM_ID_MAX;

bool IsLargeGateway() { return &g_enProductType != nullptr && g_enProductType == 1; }

// Clears a buffer in a way the compiler keeps.
void SecureClear(void* buffer, size_t size) {
    volatile unsigned char* p = static_cast<volatile unsigned char*>(buffer);
    while (size-- > 0) {
        *p++ = 0;
    }
}

}  // namespace

// ---------------------------------------------------------------- CVuzSoap

CVuzSoap::CVuzSoap() : pSoap(new (std::nothrow) soap()) {
    if (pSoap != nullptr) {
        BP_MemInc(kMemGeneral);
    }
}

CVuzSoap::~CVuzSoap() {
    if (pSoap != nullptr) {
        delete pSoap;
        pSoap = nullptr;
        BP_MemDec(kMemGeneral);
    }
}

// ---------------------------------------------------------------- construction

COnvifSoap::COnvifSoap()
    : m_pOnvifDev(nullptr),
      m_nPort(0),
      m_enTestMsgType(Msg_GetDeviceInformation),
      m_enKeepAliveMsgType(Msg_GetSystemDateAndTime),
      m_enAuthorizeType(enAuthType_Unauthorized),
      m_strEventReportTime("PT50S"),
      m_bSupportFindRecording(false),
      m_bRebootNeed(false),
      m_enLoginState(enOnvif_Login_State_Send_Probe),
      m_uiWaitProbeMatchTimes(0),
      m_useByTls(false),
      m_upgraded(false) {
    memset(m_szUserName, 0, sizeof(m_szUserName));
    memset(m_szPassword, 0, sizeof(m_szPassword));
    memset(m_szIP, 0, sizeof(m_szIP));
    memset(m_szDevServiceAddr, 0, sizeof(m_szDevServiceAddr));
}

COnvifSoap::~COnvifSoap() {
    ClearAllProfiles();
    {
        std::lock_guard<std::recursive_mutex> lock(m_mapHttpMutex);
        for (auto& entry : m_mapHttpda) {
            delete entry.second;
            BP_MemDec(kMemGeneral);
        }
        m_mapHttpda.clear();
    }
    COnvifDiscoveryService::Instance()->CleanMapByIP(m_szIP);
    m_pOnvifDev = nullptr;
    SecureClear(m_szPassword, sizeof(m_szPassword));
}

// ---------------------------------------------------------------- log-on

int COnvifSoap::Init(const char* endpoint, const char* ip, uint16_t port, const char* user, const char* password,
                     bool useByTls, COnvifDev* dev) {
    if (endpoint == nullptr || ip == nullptr || user == nullptr || password == nullptr || dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Onvif soap init.", "Ip or user or pwd is null.");
        return KEP_PARA_INVALID;
    }
    m_useByTls = useByTls;
    m_pOnvifDev = dev;
    m_strSCULinkID = dev->GetSCULinkID();
    m_strMainDevID = dev->GetMainDevID();
    m_upgraded = false;

    int r = InitOnvifClient(endpoint, ip, port, user, password);
    if (r != 0) {
        if (r == KEP_VUZ_DEAL_SESSION_TIME_OUT) {
            return KEP_VUZ_DEV_NET_CONNECT_ERROR;
        }
        if (r == KEP_FAIL || r == KEP_VUZ_DEV_NET_CONNECT_ERROR || r == KEP_VUZ_DEV_GET_ABILITY_ERROR) {
            return r;
        }
        return KEP_VUZ_DEV_AUTHORIZE_ERROR;
    }
    r = m_bProfileSetUpOnLogOn ? InitOnvifProfiles() : 0;
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, "Onvif soap initialize config.", "Init stream info by profiles failed.");
        dev->switchOnvif();
        return r;
    }
    dev->resetFailCount();
    return 0;
}

int COnvifSoap::InitOnvifClient(const char* endpoint, const char* ip, uint16_t port, const char* user,
                                const char* password) {
    const char* title = "Onvif soap init onvif client.";
    if (endpoint == nullptr || ip == nullptr || user == nullptr || password == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Ip or user or pwd is null.");
        return KEP_PARA_INVALID;
    }
    int r = InitLoginParam(endpoint, ip, port, user, password);
    if (r != 0) {
        return r;
    }
    m_enTestMsgType = Msg_GetDeviceInformation;

    char plain[256] = {0};
    if (!DecryptPassword(plain, title)) {
        return KEP_FAIL;
    }
    VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
    if (m_pOnvifDev != nullptr && m_pOnvifDev->GetPort() == 80 && !m_useByTls) {
        if (COnvifDiscoveryService::Instance()->SendProbeForGetDevServiceAddr(m_szIP, this) == 1) {
            SecureClear(plain, sizeof(plain));
            if (errMgr != nullptr) {
                errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "",
                                       KEP_VUZ_DEV_NET_CONNECT_ERROR, "OnvifSDK: send probe to get service address,",
                                       "errorNo[%d], errorMsg[%s], soap info[%s].", 1, "Connection timed out.",
                                       toString().c_str());
            }
            return KEP_VUZ_DEV_NET_CONNECT_ERROR;
        }
    }
    r = GetAuthType(m_szUserName, plain);
    if (r == SOAP_TCP_ERROR) {
        SecureClear(plain, sizeof(plain));
        if (errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", KEP_VUZ_DEAL_SESSION_TIME_OUT,
                                   "OnvifSDK: Get the authentication type", "errorNo[%d], errorMsg[%s], soap info[%s]",
                                   SOAP_TCP_ERROR, "Authentication failed", toString().c_str());
        }
        return KEP_VUZ_DEAL_SESSION_TIME_OUT;
    }
    InitMessageType();
    r = GetAuthType(m_szUserName, plain);
    SecureClear(plain, sizeof(plain));
    if (r == SOAP_TCP_ERROR) {
        if (errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", KEP_VUZ_DEAL_SESSION_TIME_OUT,
                                   "OnvifSDK: Get the authentication type again",
                                   "errorNo[%d], errorMsg[%s],soap info[%s]", SOAP_TCP_ERROR, "Connection timed out.",
                                   toString().c_str());
        }
        return KEP_VUZ_DEAL_SESSION_TIME_OUT;
    }
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, title, "Get auth type second time with error code[%s].", toString().c_str());
        return r;
    }
    r = GetCapabilities();
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, title, "Device get capability failed.[%s]", toString().c_str());
        return KEP_VUZ_DEV_GET_ABILITY_ERROR;
    }
    r = GetCapabilitiesByService();
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, title, "Device get capability by Service for media2 failed.[%s]", toString().c_str());
    }
    return 0;
}

int COnvifSoap::InitLoginParam(const char* endpoint, const char* ip, uint16_t port, const char* user,
                               const char* password) {
    const char* title = "Onvif soap init login param.";
    if (endpoint == nullptr || ip == nullptr || user == nullptr || password == nullptr || port == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Input param is invalid.");
        return KEP_PARA_INVALID;
    }
    // Longer values would be cut into another user or a broken stored
    // password: refuse them.
    if (strlen(user) > sizeof(m_szUserName) - 1) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "User name longer than %zu characters.", sizeof(m_szUserName) - 1);
        return KEP_PARA_INVALID;
    }
    if (strlen(password) > sizeof(m_szPassword) - 1) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Stored password longer than %zu characters.",
                          sizeof(m_szPassword) - 1);
        return KEP_PARA_INVALID;
    }
    memset(m_szUserName, 0, sizeof(m_szUserName));
    SecureClear(m_szPassword, sizeof(m_szPassword));
    memset(m_szIP, 0, sizeof(m_szIP));
    KEP_SNPRINTF(m_szUserName, sizeof(m_szUserName), sizeof(m_szUserName) - 1, "%s", user);
    KEP_SNPRINTF(m_szPassword, sizeof(m_szPassword), sizeof(m_szPassword) - 1, "%s", password);
    KEP_SNPRINTF(m_szIP, sizeof(m_szIP), sizeof(m_szIP) - 1, "%s", ip);
    m_nPort = port;
    std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
    memset(m_szDevServiceAddr, 0, sizeof(m_szDevServiceAddr));
    KEP_SNPRINTF(m_szDevServiceAddr, sizeof(m_szDevServiceAddr), sizeof(m_szDevServiceAddr) - 1, "%s", endpoint);
    return 0;
}

bool COnvifSoap::DecryptPassword(char (&buffer)[256], const char* title) {
    memset(buffer, 0, sizeof(buffer));
    if (CSecurityMgr::Instance().DecryptString(m_szPassword, buffer, sizeof(buffer)) != 0) {
        SecureClear(buffer, sizeof(buffer));
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Failed to decrypt password,[%s].", toString().c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- call preparation

void COnvifSoap::InitSoap(struct soap& ctx) {
    if (ctx.state == SOAP_INIT || ctx.state == SOAP_COPY) {
        soap_destroy(&ctx);
        soap_end(&ctx);
        soap_done(&ctx);
    }
    soap_init2(&ctx, 0, 0);
    // A device that closes the connection while a request is written must
    // give a failed call, not a SIGPIPE for the whole gateway.
    ctx.socket_flags = MSG_NOSIGNAL;
    int timeout = IsLargeGateway() ? 2 : 10;
    ctx.recv_timeout = timeout;
    ctx.send_timeout = timeout;
    ctx.connect_timeout = timeout;
    if (m_useByTls) {
        std::string caFile = VuzConfigMgr()->GetConfValue("ONVIF_TLS_CA_FILE", "");
        std::string caPath = VuzConfigMgr()->GetConfValue("ONVIF_TLS_CA_PATH", "");
        if (soap_ssl_client_context(&ctx, SOAP_SSL_REQUIRE_SERVER_AUTHENTICATION, nullptr, nullptr,
                                    caFile.empty() ? nullptr : caFile.c_str(),
                                    caPath.empty() ? nullptr : caPath.c_str(), nullptr) != SOAP_OK) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap init.", "TLS client context failed.[%s]", toString().c_str());
        }
    }
    soap_set_namespaces(&ctx, namespaces);
    OnvifAuthHintRegister(&ctx);
    ctx.mode |= SOAP_C_MBSTRING;
    ctx.imode |= SOAP_C_MBSTRING;
    ctx.omode |= SOAP_C_MBSTRING;
}

void COnvifSoap::InitSoapForAuth(struct soap& ctx) {
    InitSoap(ctx);
    int timeout = IsLargeGateway() ? 1 : 3;
    ctx.recv_timeout = timeout;
    ctx.send_timeout = timeout;
    ctx.connect_timeout = timeout;
}

int COnvifSoap::PrepareCall(_OnvifServiceType service, struct soap& ctx, char*& endpoint, bool forAuth,
                            const char* title) {
    if (forAuth) {
        InitSoapForAuth(ctx);
    } else {
        InitSoap(ctx);
    }
    char plain[256];
    if (!DecryptPassword(plain, title)) {
        // Without the password the call must not go out unauthenticated.
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "decrypt password fail");
        return KEP_FAIL;
    }
    InitAuthType(ctx, m_szUserName, plain);
    SecureClear(plain, sizeof(plain));
    std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
    const char* addr = m_Capabilities.getXAddr(service);
    if (!forAuth) {
        KEP_LOGLINE_DEBUG("Onvif 265:InitSoapCallParam, enServiceType is [%d], soap_endpoint is [%s]",
                          static_cast<int>(service), addr == nullptr ? "" : addr);
    }
    if (addr == nullptr) {
        addr = m_szDevServiceAddr;
    }
    // A copy owned by the context: a later log-on may rewrite the record.
    endpoint = soap_strdup(&ctx, addr);
    return 0;
}

int COnvifSoap::InitSoapCallParam(_OnvifServiceType service, struct soap& ctx, char*& endpoint) {
    return PrepareCall(service, ctx, endpoint, false, "Onvif init soap call param.");
}

int COnvifSoap::InitSoapCallParamForAuth(_OnvifServiceType service, struct soap& ctx, char*& endpoint) {
    return PrepareCall(service, ctx, endpoint, true, "Onvif init soap call param for author.");
}

int COnvifSoap::InitSoapCallParamForEvent(_OnvifServiceType service, struct soap& ctx, char*& endpoint,
                                          SOAP_ENV__Header& header, const char* address) {
    const char* title = "Onvif init soap call param for event.";
    InitSoap(ctx);
    char plain[256];
    if (!DecryptPassword(plain, title)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "decrypt password fail");
        return KEP_FAIL;
    }
    InitAuthType(ctx, m_szUserName, plain);
    SecureClear(plain, sizeof(plain));
    // The digest preparation starts the context afresh and WS-Security makes
    // a header of its own: the addressing header goes in after them.
    if (ctx.header == nullptr) {
        soap_default_SOAP_ENV__Header(&ctx, &header);
        ctx.header = &header;
    }
    ctx.header->wsa5__To = address == nullptr ? nullptr : soap_strdup(&ctx, address);
    std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
    const char* addr = m_Capabilities.getXAddr(service);
    endpoint = addr == nullptr ? nullptr : soap_strdup(&ctx, addr);
    return 0;
}

void COnvifSoap::DestroySoap(struct soap* ctx) {
    DeleteHttpDaBySoap(ctx);
    if (ctx == nullptr) {
        return;
    }
    if (ctx->state != SOAP_INIT && ctx->state != SOAP_COPY) {
        ctx->state = 0;
        return;
    }
    // The basic credentials are copies in the context's own memory: clear the
    // password before soap_end frees it.
    if (ctx->passwd != nullptr) {
        SecureClear(const_cast<char*>(ctx->passwd), strlen(ctx->passwd));
    }
    ctx->userid = nullptr;
    ctx->passwd = nullptr;
    if (ctx->header != nullptr && ctx->header->wsse__Security != nullptr) {
        soap_wsse_delete_Security(ctx);
    }
    soap_destroy(ctx);
    soap_end(ctx);
    soap_done(ctx);
    ctx->state = 0;
}

int COnvifSoap::InitAuthType(struct soap& ctx, const char* user, const char* password) {
    if (user == nullptr || password == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Onvif soap init auth type.", "Input param is null name[%p]",
                          static_cast<const void*>(user));
        return KEP_PARA_INVALID;
    }
    switch (m_enAuthorizeType.load()) {
        case enAuthType_None:
            break;
        case enAuthType_Http_Digest:
            AddHttpDigestAuth(user, password, ctx);
            break;
        case enAuthType_Http_Basic:
            AddHttpBasicAuth(user, password, ctx);
            break;
        case enAuthType_WS_UsernameToken:
            AddWsUsernameTokenAuth(user, password, ctx);
            break;
        case enAuthType_HttpDigest_And_WSSE:
            AddHttpDigestAuth(user, password, ctx);
            AddWsUsernameTokenAuth(user, password, ctx);
            break;
        default:
            AddWsUsernameTokenAuth(user, password, ctx);
            break;
    }
    return 0;
}

int COnvifSoap::AddWsUsernameTokenAuth(const char* user, const char* password, struct soap& ctx) {
    if (user == nullptr || password == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Add WsUsername token auth error,", "input param is null, name[%p]",
                          static_cast<const void*>(user));
        return KEP_NULL_POINTER;
    }
    const char* title = "Onvif soap add ws username token auth.";
    int rc;
    pthread_mutex_lock(&CCryptoMutex::crypto_mutex);
    rc = soap_wsse_add_UsernameTokenDigest(&ctx, nullptr, user, password);
    pthread_mutex_unlock(&CCryptoMutex::crypto_mutex);
    if (rc != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title,
                          "Onvif soap wsse add username token digest failed. [%s][Error detail info: %s]",
                          toString().c_str(), printError(ctx).c_str());
        return KEP_FAIL;
    }
    if (soap_wsse_add_Timestamp(&ctx, "Time", 120) != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Onvif soap wsse add time stamp failed.  [%s][Error detail info: %s]",
                          toString().c_str(), printError(ctx).c_str());
        return KEP_FAIL;
    }
    return 0;
}

int COnvifSoap::AddHttpDigestAuth(const char* user, const char* password, struct soap& ctx) {
    if (user == nullptr || password == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Add Http digest auth error,", "input param is null, name[%p]",
                          static_cast<const void*>(user));
        return KEP_NULL_POINTER;
    }
    const char* title = "Onvif soap add http digest auth.";
    DestroySoap(&ctx);
    InitSoapForAuth(ctx);
    soap_register_plugin_arg(&ctx, http_da, nullptr);
    if (SendTestMessage(ctx) != KEP_VUZ_HTTP_DIGEST_AUTHORIZE_ERROR) {
        return 0;
    }
    http_da_info* info = new (std::nothrow) http_da_info();
    if (info == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point pHttpInfo is null.", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    BP_MemInc(kMemGeneral);
    if (ctx.authrealm == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "authrealm is null.");
        delete info;
        BP_MemDec(kMemGeneral);
        return KEP_FAIL;
    }
    http_da_save(&ctx, info, ctx.authrealm, user, password);
    if (!BindHttpDaAndSoap(&ctx, info)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "BindHttpDaAndSoap failed.");
        http_da_release(&ctx, info);
        delete info;
        BP_MemDec(kMemGeneral);
        return KEP_FAIL;
    }
    return 0;
}

int COnvifSoap::AddHttpBasicAuth(const char* user, const char* password, struct soap& ctx) {
    if (user == nullptr || password == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Add Http Basic auth error,", "input param is null, name[%p]",
                          static_cast<const void*>(user));
        return KEP_NULL_POINTER;
    }
    DestroySoap(&ctx);
    InitSoapForAuth(ctx);
    if (SendTestMessage(ctx) != KEP_VUZ_HTTP_BASIC_AUTHORIZE_ERROR) {
        return KEP_FAIL;
    }
    char* userCopy = soap_strdup(&ctx, user);
    char* passCopy = soap_strdup(&ctx, password);
    if (userCopy == nullptr || passCopy == nullptr) {
        return KEP_FAIL;
    }
    ctx.userid = userCopy;
    ctx.passwd = passCopy;
    return 0;
}

bool COnvifSoap::BindHttpDaAndSoap(struct soap* ctx, http_da_info* info) {
    if (ctx == nullptr || info == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Bind httpDa and soap error,", "input param is null.");
        return false;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mapHttpMutex);
    m_mapHttpda.emplace(ctx, info);
    return true;
}

void COnvifSoap::DeleteHttpDaBySoap(struct soap* ctx) {
    if (ctx == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Delete httpDa by soap error,", "input param is null.");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_mapHttpMutex);
    auto it = m_mapHttpda.find(ctx);
    if (it == m_mapHttpda.end()) {
        return;
    }
    http_da_release(ctx, it->second);
    delete it->second;
    BP_MemDec(kMemGeneral);
    m_mapHttpda.erase(it);
}

size_t COnvifSoap::GetHttpDaCount() {
    std::lock_guard<std::recursive_mutex> lock(m_mapHttpMutex);
    return m_mapHttpda.size();
}

std::string COnvifSoap::GetServiceEndPoint(_OnvifServiceType service) {
    std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
    const char* addr = m_Capabilities.getXAddr(service);
    return addr == nullptr ? std::string() : std::string(addr);
}

std::string COnvifSoap::GetDevServiceAddr() {
    std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
    return m_szDevServiceAddr;
}

// ---------------------------------------------------------------- accessors

void COnvifSoap::SetLoginState(_OnvifLoginState state) {
    std::lock_guard<std::recursive_mutex> lock(m_LoginStateMutex);
    m_enLoginState = state;
}

void COnvifSoap::GetLoginState(_OnvifLoginState& state) {
    std::lock_guard<std::recursive_mutex> lock(m_LoginStateMutex);
    state = m_enLoginState;
}

void COnvifSoap::SetEventReportTime(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_EventReportTimeMutex);
    m_strEventReportTime = text;
}

std::string COnvifSoap::GetEventReportTime() {
    std::lock_guard<std::mutex> lock(m_EventReportTimeMutex);
    return m_strEventReportTime;
}

std::string COnvifSoap::toString() {
    return std::string("IP: ") + m_szIP + " port: " + std::to_string(m_nPort) + " MainDevID: " + m_strMainDevID +
           " authType: " + std::to_string(static_cast<int>(m_enAuthorizeType.load())) +
           " soap_endpoint:" + GetDevServiceAddr();
}

// ---------------------------------------------------------------- free function

void ConvertToHttpsURL(char* url, unsigned size, int httpsPort) {
    if (url == nullptr || size == 0) {
        return;
    }
    std::string copy(url, strnlen(url, size));
    const std::string scheme = "http://";
    if (copy.find(scheme) == std::string::npos || copy.compare(0, scheme.size(), scheme) != 0) {
        return;
    }
    size_t pos = scheme.size();
    size_t end = copy.find_first_of("/:", pos);
    if (end == std::string::npos) {
        end = copy.size();
    }
    if (end == pos || end - pos > 15) {
        return;
    }
    std::string host = copy.substr(pos, end - pos);
    pos = end;
    if (pos >= size || pos + 1 >= size) {
        return;
    }
    if (pos < copy.size() && copy[pos] == ':') {
        size_t digits = pos + 1;
        while (digits < copy.size() && copy[digits] >= '0' && copy[digits] <= '9') {
            ++digits;
        }
        if (digits == pos + 1) {
            return;
        }
        pos = digits;
    }
    if (pos >= size) {
        return;
    }
    std::string rest = copy.substr(pos);
    KEP_SNPRINTF(url, size, size - 1, "https://%s:%d%s", host.c_str(), httpsPort, rest.c_str());
}
