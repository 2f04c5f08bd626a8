// Stream, snapshot and replay addresses and key-frame requests.
#include <new>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "soapH.h"
#include "vuz_onvif_auth_hint.h"
#include "vuz_onvif_soap.h"

namespace {

const char* const kStreamTitle = "Onvif soap get stream uri.";
const char* const kReplayTitle = "Onvif soap get replay uri.";

// A stream set-up and its transport for one request, counted in the
// allocation statistics and freed (transport first) on every path.
class StreamSetup {
public:
    StreamSetup() : m_setup(new (std::nothrow) tt__StreamSetup()), m_transport(new (std::nothrow) tt__Transport()) {
        if (m_setup != nullptr) {
            BP_MemInc(BP_MEM_ID_MAX);
        }
        if (m_transport != nullptr) {
            BP_MemInc(BP_MEM_ID_MAX);
        }
        if (m_setup != nullptr && m_transport != nullptr) {
            m_setup->Transport = m_transport;
        }
    }
    ~StreamSetup() {
        if (m_transport != nullptr) {
            delete m_transport;
            BP_MemDec(BP_MEM_ID_MAX);
        }
        if (m_setup != nullptr) {
            m_setup->Transport = nullptr;
            delete m_setup;
            BP_MemDec(BP_MEM_ID_MAX);
        }
    }
    StreamSetup(const StreamSetup&) = delete;
    StreamSetup& operator=(const StreamSetup&) = delete;

    tt__StreamSetup* setup() { return m_setup; }
    tt__Transport* transport() { return m_transport; }
    void Fill(unsigned stream, unsigned protocol) {
        m_setup->Stream = static_cast<tt__StreamType>(stream);
        m_transport->Protocol = static_cast<tt__TransportProtocol>(protocol);
    }

private:
    tt__StreamSetup* m_setup;
    tt__Transport* m_transport;
};

}  // namespace

int COnvifSoap::GetStreamUri(const std::string& strVideoSource, unsigned iProtocol, unsigned iStreamType, char* szUri,
                             STREAM_TYPE_EX enStreamType) {
    if (szUri == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Null pointer.");
        return KEP_NULL_POINTER;
    }
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetStreamUri by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    StreamSetup setup;
    if (setup.setup() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] alloc memery for stream setup failed.", m_szIP);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    if (setup.transport() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] alloc memery for transport failed.", m_szIP);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    std::string token;
    int r = GetToken(strVideoSource, enStreamType, PROFILE_TOKEN, token);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] get token failed.", m_szIP);
        return r;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    setup.Fill(iStreamType, iProtocol);
    _trt__GetStreamUri req;
    req.ProfileToken = token;
    req.StreamSetup = setup.setup();
    _trt__GetStreamUriResponse rsp;
    soap_call___trt__GetStreamUri(&ctx, endpoint, "", &req, rsp);
    req.StreamSetup = nullptr;
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, kStreamTitle,
                          "Device[%s], protocol[%d], stream type[%d] operate failed with error[%d].", m_szIP,
                          static_cast<int>(iProtocol), static_cast<int>(iStreamType), ctx.error);
        r = HandleSpecialSoapError(ctx);
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (m_pOnvifDev != nullptr && errMgr != nullptr) {
            errMgr->reportHstError(
                m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
                "OnvifSDK : Get stream URL", "errorNo[%d], errorMsg[%s], param is protocol[%d], stream type[%d]",
                ctx.error, getErrorMsg(ctx).c_str(), static_cast<int>(iProtocol), static_cast<int>(iStreamType));
        }
        DestroySoap(&ctx);
        return r;
    }
    if (rsp.MediaUri == nullptr || rsp.MediaUri->Uri.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] get stream uri failed.", m_szIP);
        DestroySoap(&ctx);
        return KEP_NULL_POINTER;
    }
    KEP_SNPRINTF(szUri, 512, 511, "%s", rsp.MediaUri->Uri.c_str());
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO(kStreamTitle, "Device[%s]'s stream uri[%s].", m_szIP, szUri);
    return 0;
}

int COnvifSoap::GetProfile(std::string& out_strPrefileToken, const char* pChEndPoint) {
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetProfile by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    if (pChEndPoint != nullptr) {
        endpoint = soap_strdup(&ctx, pChEndPoint);
    }
    _trt__GetProfiles req;
    _trt__GetProfilesResponse rsp;
    soap_call___trt__GetProfiles(&ctx, endpoint, "", &req, rsp);
    int r = 0;
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "Onvif soap get profiles.",
                          "Device[%s] operate failed with error[%d].", m_szIP, ctx.error);
        r = HandleSpecialSoapError(ctx);
        if (r == KEP_VUZ_UNAUTHORIZED) {
            r = KEP_PASSWORD_ERROR;
        }
    } else if (rsp.Profiles.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_PROFILE_INVALID, "Onvif soap Get Profile", "Fail to get profile.profile size[%d]", 0);
        r = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    } else if (rsp.Profiles[0] == nullptr || rsp.Profiles[0]->token.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_PROFILE_INVALID, "Onvif soap getprofile", "Fail to get profile token.");
        r = KEP_VUZ_PROFILE_INVALID;
    } else {
        out_strPrefileToken = rsp.Profiles[0]->token;
    }
    DestroySoap(&ctx);
    return r;
}

int COnvifSoap::GetStreamUri(std::string& out_strStreamUri) {
    std::string token;
    int r = GetProfile(token, nullptr);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_PROFILE_INVALID, "Onvif soap get stream uri for RTSPAuth.", "Get profile fail.");
        return r;
    }
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetStreamUri by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    StreamSetup setup;
    if (setup.setup() == nullptr || setup.transport() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device alloc memery for transport failed.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    setup.Fill(tt__StreamType__RTP_Unicast, tt__TransportProtocol__RTSP);
    _trt__GetStreamUri req;
    req.ProfileToken = token;
    req.StreamSetup = setup.setup();
    _trt__GetStreamUriResponse rsp;
    soap_call___trt__GetStreamUri(&ctx, endpoint, "", &req, rsp);
    req.StreamSetup = nullptr;
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, kStreamTitle, "Soap error code is [%d] and status[%d].",
                          ctx.error, ctx.status);
        r = HandleSpecialSoapError(ctx);
        EAUTHTYPE scheme = IsIncludeAuthType(ctx);
        if (r != KEP_VUZ_DEV_UN_SUPPORT) {
            if (scheme == Auth_Digest) {
                r = KEP_VUZ_HTTP_DIGEST_AUTHORIZE_ERROR;
                SetAuthType(enAuthType_Http_Digest);
            } else if (ctx.status == 400 || ctx.status == 500 || scheme == Auth_Wsse) {
                r = KEP_VUZ_WSSE_AUTHORIZE_ERROR;
                SetAuthType(enAuthType_WS_UsernameToken);
            } else if (scheme == Auth_Basic) {
                r = KEP_VUZ_HTTP_BASIC_AUTHORIZE_ERROR;
                SetAuthType(enAuthType_Http_Basic);
            }
            KEP_LOGLINE_INFO(kStreamTitle, "Device[%s] auth type is%d.", m_szIP,
                             static_cast<int>(m_enAuthorizeType.load()));
        }
        DestroySoap(&ctx);
        return r;
    }
    if (rsp.MediaUri == nullptr || rsp.MediaUri->Uri.empty()) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kStreamTitle, "Get stream uri response is null.");
        DestroySoap(&ctx);
        return KEP_NULL_POINTER;
    }
    out_strStreamUri = rsp.MediaUri->Uri;
    DestroySoap(&ctx);
    return 0;
}

int COnvifSoap::GetStreamUriByProfile(const std::string& strProfileToken) {
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetStreamUri by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    StreamSetup setup;
    if (setup.setup() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] alloc memery for stream setup failed.", m_szIP);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    if (setup.transport() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device alloc memery for transport failed.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    setup.Fill(tt__StreamType__RTP_Unicast, tt__TransportProtocol__RTSP);
    _trt__GetStreamUri req;
    req.ProfileToken = strProfileToken;
    req.StreamSetup = setup.setup();
    _trt__GetStreamUriResponse rsp;
    soap_call___trt__GetStreamUri(&ctx, endpoint, "", &req, rsp);
    req.StreamSetup = nullptr;
    int r;
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, kStreamTitle, "Handle Special Soap Error");
        r = HandleSpecialSoapError(ctx);
        if (r == KEP_VUZ_UNAUTHORIZED) {
            r = KEP_PASSWORD_ERROR;
        }
    } else if (rsp.MediaUri != nullptr && !rsp.MediaUri->Uri.empty()) {
        r = 0;
    } else {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kStreamTitle, "Get stream uri response is null.");
        r = KEP_NULL_POINTER;
    }
    DestroySoap(&ctx);
    return r;
}

int COnvifSoap::GetReplayUri(const std::string& strVideoSource, unsigned iProtocol, unsigned iStreamType, char* szUri,
                             const std::string& strRecordToken) {
    (void)strVideoSource;
    if (szUri == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReplayTitle, "Null pointer.");
        return KEP_NULL_POINTER;
    }
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetStreamUri by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    StreamSetup setup;
    if (setup.setup() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReplayTitle, "Device[%s] alloc memery for stream setup failed.", m_szIP);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    if (setup.transport() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReplayTitle, "Device[%s] alloc memery for transport failed.", m_szIP);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_REPLAY, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO(kReplayTitle, "Replay record token[%s]", strRecordToken.c_str());
    setup.Fill(iStreamType, iProtocol);
    _trp__GetReplayUri req;
    req.RecordingToken = strRecordToken;
    req.StreamSetup = setup.setup();
    _trp__GetReplayUriResponse rsp;
    soap_call___trp__GetReplayUri(&ctx, endpoint, "", &req, rsp);
    req.StreamSetup = nullptr;
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, kReplayTitle,
                          "Device[%s], protocol[%d], stream type[%d] operate failed with error[%d].", m_szIP,
                          static_cast<int>(iProtocol), static_cast<int>(iStreamType), ctx.error);
        int r = HandleSpecialSoapError(ctx);
        DestroySoap(&ctx);
        return r;
    }
    if (rsp.Uri.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReplayTitle, "Device[%s] get replay uri failed.", m_szIP);
        DestroySoap(&ctx);
        return KEP_NULL_POINTER;
    }
    KEP_SNPRINTF(szUri, 512, 511, "%s", rsp.Uri.c_str());
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO(kReplayTitle, "Device[%s]'s replay uri[%s].", m_szIP, szUri);
    return 0;
}

int COnvifSoap::GetSnapshotUri(const std::string& strVideoSource, std::string& strUri) {
    const char* title = "Onvif soap get snapshot uri.";
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetSnapshotUri by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    std::string token;
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, PROFILE_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Get profile token failed.");
        return KEP_FAIL;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _trt__GetSnapshotUri req;
    req.ProfileToken = token;
    _trt__GetSnapshotUriResponse rsp;
    soap_call___trt__GetSnapshotUri(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Get snapshot uri failed.");
        int r = HandleSpecialSoapError(ctx);
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (m_pOnvifDev != nullptr && errMgr != nullptr) {
            errMgr->reportError(m_strMainDevID.c_str(), "", r, "OnvifSDK: Snapshot: Get Snapshot Uri.",
                                "errorNo[%d], errorMsg[%s], param is ProfileToken[%s], soap_action[%s]", ctx.error,
                                getErrorMsg(ctx).c_str(), token.c_str(), "");
        }
        DestroySoap(&ctx);
        return r;
    }
    if (rsp.MediaUri == nullptr || rsp.MediaUri->Uri.empty()) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "Invalid parameter.");
        DestroySoap(&ctx);
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    strUri = rsp.MediaUri->Uri;
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO(title, "Snapshot uri[%s].", strUri.c_str());
    return 0;
}

int COnvifSoap::SetSynchronizationPoint(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType) {
    const char* title = "Onvif soap set synchronization point.";
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "SetSynchronizationPoint by soap error,",
                          "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    std::string token;
    if (GetToken(strVideoSource, enStreamType, PROFILE_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap try to set synchronization point", "Device[%s] get token failed.",
                          m_szIP);
        return KEP_FAIL;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_MEDIA, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _trt__SetSynchronizationPoint req;
    req.ProfileToken = token;
    _trt__SetSynchronizationPointResponse rsp;
    soap_call___trt__SetSynchronizationPoint(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s] operate failed with error[%d].", m_szIP,
                          ctx.error);
        int r = HandleSpecialSoapError(ctx);
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (m_pOnvifDev != nullptr && errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
                                   "OnvifSDK: Request Key frame: Set Synchronization Point.",
                                   "errorNo[%d], errorMsg[%s], param is ProfileToken[%s], soap_action[%s]", ctx.error,
                                   getErrorMsg(ctx).c_str(), token.c_str(), "");
        }
        DestroySoap(&ctx);
        return r;
    }
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
    return 0;
}
