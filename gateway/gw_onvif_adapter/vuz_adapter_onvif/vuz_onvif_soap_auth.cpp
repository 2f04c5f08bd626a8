// Authentication detection: the test messages, the classification of a
// refusal and the probe that stores the device's authentication type.
#include "vuz_onvif_soap.h"

#include <cstring>
#include <new>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "soapH.h"
#include "vuz_onvif_auth_hint.h"
#include "vuz_onvif_config_mgr.h"
#include "vuz_onvif_discovery_service.h"

namespace {

const char* const kAuthTitle = "Onvif soap get auth type.";

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }

}  // namespace

void COnvifSoap::strToLower(std::string& text) {
    for (auto& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
}

void COnvifSoap::SetAuthType(_OnvifAuthorizeType type) {
    KEP_LOGLINE_INFO("Onvif soap set auth type.", "Device[%s] auth type[%d].", m_szIP, static_cast<int>(type));
    m_enAuthorizeType.store(type);
}

void COnvifSoap::BuildTestEndpoint(char (&out)[65], const char* path, bool forceHttps) {
    memset(out, 0, sizeof(out));
    if (m_useByTls || forceHttps) {
        KEP_SNPRINTF(out, sizeof(out), sizeof(out) - 1, "https://%s:%d%s", m_szIP, m_nPort, path);
    } else if (m_nPort == 80) {
        KEP_SNPRINTF(out, sizeof(out), sizeof(out) - 1, "http://%s%s", m_szIP, path);
    } else {
        KEP_SNPRINTF(out, sizeof(out), sizeof(out) - 1, "http://%s:%d%s", m_szIP, m_nPort, path);
    }
}

void COnvifSoap::TestMsgGetDeviceInformation(struct soap& ctx) {
    char endpoint[65];
    BuildTestEndpoint(endpoint, "/onvif/device_service", false);
    _tds__GetDeviceInformation req;
    _tds__GetDeviceInformationResponse rsp;
    soap_call___tds__GetDeviceInformation(&ctx, endpoint, "", &req, rsp);
}

void COnvifSoap::TestMsgGetNetworkInterfaces(struct soap& ctx) {
    char endpoint[65];
    BuildTestEndpoint(endpoint, "/onvif/device_service", false);
    _tds__GetNetworkInterfaces req;
    _tds__GetNetworkInterfacesResponse rsp;
    soap_call___tds__GetNetworkInterfaces(&ctx, endpoint, "", &req, rsp);
}

void COnvifSoap::TestMsgGetUsers(struct soap& ctx) {
    char endpoint[65];
    BuildTestEndpoint(endpoint, "/onvif/device_service", false);
    _tds__GetUsers req;
    _tds__GetUsersResponse rsp;
    soap_call___tds__GetUsers(&ctx, endpoint, "", &req, rsp);
}

void COnvifSoap::TestMsgGetProfiles(struct soap& ctx) {
    char endpoint[65];
    BuildTestEndpoint(endpoint, "/onvif/Media", false);
    _trt__GetProfiles req;
    _trt__GetProfilesResponse rsp;
    soap_call___trt__GetProfiles(&ctx, endpoint, "", &req, rsp);
}

void COnvifSoap::TestMsgGetStreamUri(struct soap& ctx) {
    // The scheme follows the session's TLS choice like the other test
    // requests: a device without TLS is not asked over HTTPS.
    char endpoint[65];
    BuildTestEndpoint(endpoint, "/onvif/Media", false);
    if (m_strProfileToken.empty()) {
        GetProfile(m_strProfileToken, endpoint);
    }
    _trt__GetStreamUri req;
    _trt__GetStreamUriResponse rsp;
    req.ProfileToken = m_strProfileToken;
    req.StreamSetup = soap_new_tt__StreamSetup(&ctx);
    if (req.StreamSetup == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap get stream uri.", "Device[%s] alloc memery for stream setup failed.",
                          m_szIP);
        return;
    }
    req.StreamSetup->Stream = tt__StreamType__RTP_Unicast;
    req.StreamSetup->Transport = soap_new_tt__Transport(&ctx);
    if (req.StreamSetup->Transport == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap get stream uri.", "Device alloc memery for transport failed.");
        return;
    }
    req.StreamSetup->Transport->Protocol = tt__TransportProtocol__RTSP;
    soap_call___trt__GetStreamUri(&ctx, endpoint, "", &req, rsp);
}

int COnvifSoap::SendTestMessage(struct soap& ctx) {
    _OnvifLoginState state = enOnvif_Login_State_Max;
    GetLoginState(state);
    OnvifAuthHintClear(&ctx);
    switch (m_enTestMsgType) {
        case Msg_GetProfiles:
            TestMsgGetProfiles(ctx);
            break;
        case Msg_GetNetworkInterfaces:
            TestMsgGetNetworkInterfaces(ctx);
            break;
        case Msg_GetStreamUri:
            TestMsgGetStreamUri(ctx);
            break;
        case Msg_GetUsers:
            if (VuzConfigMgr()->GetBoolConfValue("ONVIF_CLIENT_TEST", false)) {
                TestMsgGetDeviceInformation(ctx);
            } else {
                TestMsgGetUsers(ctx);
            }
            break;
        default:
            TestMsgGetDeviceInformation(ctx);
            break;
    }
    if (ctx.error == SOAP_OK) {
        return 0;
    }
    int r = HandleSpecialSoapError(ctx);
    EAUTHTYPE t = IsIncludeAuthType(ctx);
    if (r == KEP_VUZ_DEV_UN_SUPPORT) {
        return r;
    }
    if (t == Auth_Basic) {
        SetLoginState(enOnvif_Login_State_Running);
        return KEP_VUZ_HTTP_BASIC_AUTHORIZE_ERROR;
    }
    if (ctx.status == 2000 && ctx.error == SOAP_TCP_ERROR) {
        return SOAP_TCP_ERROR;
    }
    if (t == Auth_Digest) {
        SetLoginState(enOnvif_Login_State_Running);
        return KEP_VUZ_HTTP_DIGEST_AUTHORIZE_ERROR;
    }
    if (ctx.status == 400 || ctx.status == 500 || t == Auth_Wsse) {
        SetLoginState(enOnvif_Login_State_Running);
        return KEP_VUZ_WSSE_AUTHORIZE_ERROR;
    }
    switch (state) {
        case enOnvif_Login_State_Wait_ProbeMatch:
            if (m_uiWaitProbeMatchTimes < 2) {
                ++m_uiWaitProbeMatchTimes;
            } else {
                SetLoginState(enOnvif_Login_State_Send_Probe);
                m_uiWaitProbeMatchTimes = 0;
            }
            return KEP_VUZ_UNAUTHORIZED;
        case enOnvif_Login_State_Add_Wsse_Force:
            SetLoginState(enOnvif_Login_State_Unauthorized);
            return KEP_VUZ_WSSE_AUTHORIZE_ERROR;
        case enOnvif_Login_State_Send_Probe:
            SetLoginState(enOnvif_Login_State_Wait_ProbeMatch);
            return KEP_VUZ_HTTP_NOT_IMPLEMENTED;
        default:
            return KEP_FAIL;
    }
}

EAUTHTYPE COnvifSoap::IsIncludeAuthType(const struct soap& ctx) {
    if ((ctx.state != SOAP_INIT && ctx.state != SOAP_COPY) || ctx.error == SOAP_OK) {
        return Auth_NONE;
    }
    // Only the bytes of the last read: the rest of the buffer holds older
    // traffic (a sent WS-Security token names "PasswordDigest").
    size_t len = ctx.buflen < sizeof(ctx.buf) ? ctx.buflen : sizeof(ctx.buf);
    std::string head(ctx.buf, strnlen(ctx.buf, len));
    // The refusal's own WWW-Authenticate headers, wherever the read split it.
    head += "\n";
    head += OnvifAuthHintGet(const_cast<struct soap*>(&ctx));
    strToLower(head);
    if (head.find("digest") != std::string::npos) {
        return Auth_Digest;
    }
    if (head.find("basic") != std::string::npos) {
        return Auth_Basic;
    }
    if (ctx.fault != nullptr) {
        std::string subcode;
        std::string reason;
        std::string detail;
        if (ctx.fault->SOAP_ENV__Code != nullptr && ctx.fault->SOAP_ENV__Code->SOAP_ENV__Value != nullptr) {
            for (const SOAP_ENV__Code* c = ctx.fault->SOAP_ENV__Code->SOAP_ENV__Subcode; c != nullptr;
                 c = c->SOAP_ENV__Subcode) {
                if (c->SOAP_ENV__Value != nullptr) {
                    subcode += c->SOAP_ENV__Value;
                }
            }
        }
        if (ctx.fault->SOAP_ENV__Reason != nullptr && ctx.fault->SOAP_ENV__Reason->SOAP_ENV__Text != nullptr) {
            reason = ctx.fault->SOAP_ENV__Reason->SOAP_ENV__Text;
        }
        if (ctx.fault->SOAP_ENV__Detail != nullptr && ctx.fault->SOAP_ENV__Detail->__any != nullptr) {
            const char* body = strstr(ctx.fault->SOAP_ENV__Detail->__any, "<SOAP-ENV:Body>");
            if (body != nullptr) {
                detail = body;
            }
        }
        strToLower(subcode);
        strToLower(reason);
        strToLower(detail);
        for (const std::string* text : {&subcode, &reason, &detail}) {
            if (text->find("wsse") != std::string::npos) {
                return Auth_Wsse;
            }
        }
        for (const std::string* text : {&subcode, &reason, &detail}) {
            if (text->find("digest") != std::string::npos) {
                return Auth_Digest;
            }
        }
    }
    if (head.find("401 unauthorized") != std::string::npos) {
        KEP_LOGLINE_INFO("EAUTHTYPE COnvifSoap::IsIncludeAuthType,", "find 401 unauthorized for digest.");
        return Auth_Digest;
    }
    if (ctx.authrealm != nullptr && ctx.authrealm[0] != '\0') {
        KEP_LOGLINE_INFO("EAUTHTYPE COnvifSoap::IsIncludeAuthType,", "pSoap->authrealm not empty for digest.");
        return Auth_Digest;
    }
    return Auth_NONE;
}

int COnvifSoap::GetAuthType(const char* user, const char* password) {
    int r;
    {
        CVuzSoap probe;
        if (probe.pSoap == nullptr) {
            KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetAuthType by soap error,", "Fail to malloc memory for soap.");
            return KEP_NULL_POINTER;
        }
        InitSoapForAuth(*probe.pSoap);
        r = SendTestMessage(*probe.pSoap);
        DestroySoap(probe.pSoap);
    }
    CVuzSoap second;
    if (second.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetAuthType by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *second.pSoap;
    InitSoapForAuth(ctx);
    KEP_LOGLINE_INFO(kAuthTitle, "Device[%s][%s] after send test message the error code is[%d].", m_szIP,
                     m_strMainDevID.c_str(), r);
    int result;
    switch (r) {
        case 0:
            SetAuthType(enAuthType_None);
            result = 0;
            break;
        case SOAP_TCP_ERROR:
            if (!m_useByTls) {
                COnvifDiscoveryService::Instance()->SendProbeForGetDevServiceAddr(m_szIP, this);
            }
            result = SOAP_TCP_ERROR;
            break;
        case KEP_VUZ_HTTP_DIGEST_AUTHORIZE_ERROR: {
            if (Empty(user) || Empty(password)) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kAuthTitle, "Username or password is invalid.");
                result = KEP_VUZ_UNAUTHORIZED;
                break;
            }
            AddHttpDigestAuth(user, password, ctx);
            int a = SendTestMessage(ctx);
            if (a == 0) {
                SetAuthType(enAuthType_Http_Digest);
                result = 0;
            } else if (a == KEP_VUZ_WSSE_AUTHORIZE_ERROR) {
                AddHttpDigestAuth(user, password, ctx);
                AddWsUsernameTokenAuth(user, password, ctx);
                if (SendTestMessage(ctx) == 0) {
                    SetAuthType(enAuthType_HttpDigest_And_WSSE);
                    result = 0;
                } else {
                    KEP_LOGLINE_ERROR(KEP_FAIL, kAuthTitle, "Add Http-Digest+WS-UsernameToken failed.");
                    result = KEP_VUZ_UNAUTHORIZED;
                }
            } else if (a == KEP_VUZ_HTTP_DIGEST_AUTHORIZE_ERROR) {
                DestroySoap(&ctx);
                InitSoap(ctx);
                AddWsUsernameTokenAuth(user, password, ctx);
                int b = SendTestMessage(ctx);
                if (b == 0) {
                    SetAuthType(enAuthType_WS_UsernameToken);
                    result = 0;
                } else if (b == SOAP_TCP_ERROR) {
                    if (!m_useByTls) {
                        COnvifDiscoveryService::Instance()->SendProbeForGetDevServiceAddr(m_szIP, this);
                    }
                    result = SOAP_TCP_ERROR;
                } else {
                    KEP_LOGLINE_ERROR(KEP_FAIL, kAuthTitle, "Add WS-Username token failed.");
                    result = KEP_VUZ_UNAUTHORIZED;
                }
            } else {
                KEP_LOGLINE_ERROR(KEP_FAIL, kAuthTitle, "Add Http-Digest failed.");
                result = KEP_VUZ_UNAUTHORIZED;
            }
            break;
        }
        case KEP_VUZ_WSSE_AUTHORIZE_ERROR:
            if (Empty(user) || Empty(password)) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kAuthTitle, "Username or password is invalid.");
                result = KEP_VUZ_UNAUTHORIZED;
                break;
            }
            AddWsUsernameTokenAuth(user, password, ctx);
            if (SendTestMessage(ctx) == 0) {
                SetAuthType(enAuthType_WS_UsernameToken);
                result = 0;
            } else {
                KEP_LOGLINE_ERROR(KEP_FAIL, kAuthTitle, "Add WS-UsernameToken failed.");
                result = KEP_VUZ_UNAUTHORIZED;
            }
            break;
        case KEP_VUZ_HTTP_NOT_IMPLEMENTED:
            if (!m_useByTls) {
                COnvifDiscoveryService::Instance()->SendProbeForGetDevServiceAddr(m_szIP, this);
            }
            result = KEP_VUZ_UNAUTHORIZED;
            break;
        case KEP_VUZ_HTTP_BASIC_AUTHORIZE_ERROR: {
            // Basic sends the password in the clear: a WS-Security token is
            // tried first, Basic only when the device takes nothing else.
            if (!Empty(user) && !Empty(password)) {
                AddWsUsernameTokenAuth(user, password, ctx);
                if (SendTestMessage(ctx) == 0) {
                    SetAuthType(enAuthType_WS_UsernameToken);
                    result = 0;
                    break;
                }
                DestroySoap(&ctx);
                InitSoapForAuth(ctx);
            }
            AddHttpBasicAuth(user == nullptr ? "" : user, password == nullptr ? "" : password, ctx);
            if (SendTestMessage(ctx) == 0) {
                if (!m_useByTls) {
                    KEP_LOGLINE_WARN(kAuthTitle,
                                     "Device[%s][%s] accepts only HTTP Basic: its password goes over plain HTTP.",
                                     m_szIP, m_strMainDevID.c_str());
                }
                SetAuthType(enAuthType_Http_Basic);
                result = 0;
            } else {
                KEP_LOGLINE_ERROR(KEP_FAIL, kAuthTitle, "Add Http-Basic failed.[IP:%s][DevId:%s]", m_szIP,
                                  m_strMainDevID.c_str());
                result = KEP_VUZ_UNAUTHORIZED;
            }
            break;
        }
        default:
            KEP_LOGLINE_WARN(kAuthTitle, "Default case as error code[%d].", r);
            if (m_enAuthorizeType.load() != enAuthType_Unauthorized) {
                KEP_LOGLINE_WARN(kAuthTitle,
                                 "Device has authorized before(AuthorizeType[%d]) but return errcode[%d] this time",
                                 static_cast<int>(m_enAuthorizeType.load()), r);
                result = KEP_FAIL;
            } else {
                result = KEP_VUZ_UNAUTHORIZED;
            }
            break;
    }
    DestroySoap(&ctx);
    return result;
}

void COnvifSoap::InitMessageType() {
    const char* title = "Onvif soap init message type.";
    std::string reportTime = "PT30S";
    _OnvifTestMsgType test = Msg_GetDeviceInformation;
    _OnvifKeepAliveMsgType keepAlive = Msg_GetSystemDateAndTime;
    _OnvifDeviceInfo info;
    GetDeviceInformation(info);
    COnvifConfigManager* cfg = COnvifConfigManager::Instance();
    _OnvifVendorSpecialCaseInfo* rec = cfg == nullptr ? nullptr : cfg->GetVendorSpecialCase(info.Manufacturer);
    if (rec == nullptr && cfg != nullptr) {
        rec = cfg->GetVendorSpecialCase("Default");
    }
    if (rec != nullptr) {
        static const struct {
            const char* name;
            _OnvifTestMsgType type;
        } kTests[] = {{"GetDeviceInformation", Msg_GetDeviceInformation},
                      {"GetNetworkInterfaces", Msg_GetNetworkInterfaces},
                      {"GetProfiles", Msg_GetProfiles},
                      {"GetUsers", Msg_GetUsers},
                      {"GetStreamUri", Msg_GetStreamUri}};
        bool known = false;
        for (const auto& t : kTests) {
            if (strcmp(rec->chTestMessage, t.name) == 0) {
                test = t.type;
                known = true;
            }
        }
        if (!known) {
            KEP_LOGLINE_WARN(title, "Unsupport test message[%s].", rec->chTestMessage);
        }
        if (strcmp(rec->chKeepAlive, "GetSystemDateAndTime") == 0) {
            keepAlive = Msg_GetSystemDateAndTime;
        } else if (strcmp(rec->chKeepAlive, "GetWsdlUrl") == 0) {
            keepAlive = Msg_GetWsdlUrl;
        } else {
            KEP_LOGLINE_WARN(title, "Unsupport keep alive message[%s].", rec->chKeepAlive);
        }
        reportTime = rec->chEventReportTime;
    }
    SetTestMsgType(test);
    SetKeepAliveMsgType(keepAlive);
    SetEventReportTime(reportTime);
}
