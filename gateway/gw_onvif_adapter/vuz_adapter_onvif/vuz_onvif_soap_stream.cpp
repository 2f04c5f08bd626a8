// Stream, snapshot and replay addresses and key-frame requests.
#include <new>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "soapH.h"
#include "vuz_onvif_soap_call.h"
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
    StreamSetup setup;
    if (setup.setup() == nullptr || setup.transport() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] alloc memery for stream setup failed.", m_szIP);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    std::string token;
    int r = GetToken(strVideoSource, enStreamType, PROFILE_TOKEN, token);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] get token failed.", m_szIP);
        return r;
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, kStreamTitle);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK : Get stream URL";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = "protocol[" + std::to_string(iProtocol) + "], stream type[" + std::to_string(iStreamType) + "]";
    setup.Fill(iStreamType, iProtocol);
    _trt__GetStreamUri req;
    req.ProfileToken = token;
    req.StreamSetup = setup.setup();
    _trt__GetStreamUriResponse rsp;
    r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetStreamUri(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.MediaUri == nullptr || rsp.MediaUri->Uri.empty()) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] get stream uri failed.", m_szIP);
                return KEP_NULL_POINTER;
            }
            KEP_SNPRINTF(szUri, 512, 511, "%s", rsp.MediaUri->Uri.c_str());
            KEP_LOGLINE_INFO(kStreamTitle, "Device[%s]'s stream uri[%s].", m_szIP, szUri);
            return 0;
        });
    req.StreamSetup = nullptr;
    return r;
}

int COnvifSoap::GetProfile(std::string& out_strPrefileToken, const char* pChEndPoint) {
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap get profiles.");
    if (pChEndPoint != nullptr) {
        op.endpoint = pChEndPoint;
    }
    _trt__GetProfiles req;
    _trt__GetProfilesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetProfiles(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.Profiles.empty()) {
                KEP_LOGLINE_ERROR(KEP_VUZ_PROFILE_INVALID, "Onvif soap Get Profile",
                                  "Fail to get profile.profile size[%d]", 0);
                return KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
            }
            if (rsp.Profiles[0] == nullptr || rsp.Profiles[0]->token.empty()) {
                KEP_LOGLINE_ERROR(KEP_VUZ_PROFILE_INVALID, "Onvif soap getprofile", "Fail to get profile token.");
                return KEP_VUZ_PROFILE_INVALID;
            }
            out_strPrefileToken = rsp.Profiles[0]->token;
            return 0;
        },
        [](struct soap&, int code) -> int { return code == KEP_VUZ_UNAUTHORIZED ? KEP_PASSWORD_ERROR : code; });
}

int COnvifSoap::GetStreamUri(std::string& out_strStreamUri) {
    std::string token;
    int r = GetProfile(token, nullptr);
    if (r != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_PROFILE_INVALID, "Onvif soap get stream uri for RTSPAuth.", "Get profile fail.");
        return r;
    }
    StreamSetup setup;
    if (setup.setup() == nullptr || setup.transport() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device alloc memery for transport failed.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    setup.Fill(tt__StreamType__RTP_Unicast, tt__TransportProtocol__RTSP);
    _trt__GetStreamUri req;
    req.ProfileToken = token;
    req.StreamSetup = setup.setup();
    _trt__GetStreamUriResponse rsp;
    SoapOp op(ONVIF_SERVICE_MEDIA, kStreamTitle);
    r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetStreamUri(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.MediaUri == nullptr || rsp.MediaUri->Uri.empty()) {
                KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kStreamTitle, "Get stream uri response is null.");
                return KEP_NULL_POINTER;
            }
            out_strStreamUri = rsp.MediaUri->Uri;
            return 0;
        },
        [&](struct soap& ctx, int code) -> int {
            if (code == KEP_VUZ_DEV_UN_SUPPORT) {
                return code;
            }
            // The refusal tells which scheme the device wants.
            EAUTHTYPE scheme = IsIncludeAuthType(ctx);
            if (scheme == Auth_Digest) {
                code = KEP_VUZ_HTTP_DIGEST_AUTHORIZE_ERROR;
                SetAuthType(enAuthType_Http_Digest);
            } else if (ctx.status == 400 || ctx.status == 500 || scheme == Auth_Wsse) {
                code = KEP_VUZ_WSSE_AUTHORIZE_ERROR;
                SetAuthType(enAuthType_WS_UsernameToken);
            } else if (scheme == Auth_Basic) {
                code = KEP_VUZ_HTTP_BASIC_AUTHORIZE_ERROR;
                SetAuthType(enAuthType_Http_Basic);
            }
            KEP_LOGLINE_INFO(kStreamTitle, "Device[%s] auth type is%d.", m_szIP,
                             static_cast<int>(m_enAuthorizeType.load()));
            return code;
        });
    req.StreamSetup = nullptr;
    return r;
}

int COnvifSoap::GetStreamUriByProfile(const std::string& strProfileToken) {
    StreamSetup setup;
    if (setup.setup() == nullptr || setup.transport() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kStreamTitle, "Device[%s] alloc memery for stream setup failed.", m_szIP);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    setup.Fill(tt__StreamType__RTP_Unicast, tt__TransportProtocol__RTSP);
    _trt__GetStreamUri req;
    req.ProfileToken = strProfileToken;
    req.StreamSetup = setup.setup();
    _trt__GetStreamUriResponse rsp;
    SoapOp op(ONVIF_SERVICE_MEDIA, kStreamTitle);
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetStreamUri(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.MediaUri != nullptr && !rsp.MediaUri->Uri.empty()) {
                return 0;
            }
            KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kStreamTitle, "Get stream uri response is null.");
            return KEP_NULL_POINTER;
        },
        [](struct soap&, int code) -> int { return code == KEP_VUZ_UNAUTHORIZED ? KEP_PASSWORD_ERROR : code; });
    req.StreamSetup = nullptr;
    return r;
}

int COnvifSoap::GetReplayUri(const std::string& strVideoSource, unsigned iProtocol, unsigned iStreamType, char* szUri,
                             const std::string& strRecordToken) {
    (void)strVideoSource;
    if (szUri == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReplayTitle, "Null pointer.");
        return KEP_NULL_POINTER;
    }
    StreamSetup setup;
    if (setup.setup() == nullptr || setup.transport() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReplayTitle, "Device[%s] alloc memery for stream setup failed.", m_szIP);
        return KEP_ALLOC_MEMORY_ERROR;
    }
    KEP_LOGLINE_INFO(kReplayTitle, "Replay record token[%s]", strRecordToken.c_str());
    setup.Fill(iStreamType, iProtocol);
    _trp__GetReplayUri req;
    req.RecordingToken = strRecordToken;
    req.StreamSetup = setup.setup();
    _trp__GetReplayUriResponse rsp;
    SoapOp op(ONVIF_SERVICE_REPLAY, kReplayTitle);
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trp__GetReplayUri(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.Uri.empty()) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kReplayTitle, "Device[%s] get replay uri failed.", m_szIP);
                return KEP_NULL_POINTER;
            }
            KEP_SNPRINTF(szUri, 512, 511, "%s", rsp.Uri.c_str());
            KEP_LOGLINE_INFO(kReplayTitle, "Device[%s]'s replay uri[%s].", m_szIP, szUri);
            return 0;
        });
    req.StreamSetup = nullptr;
    return r;
}

int COnvifSoap::GetSnapshotUri(const std::string& strVideoSource, std::string& strUri) {
    const char* title = "Onvif soap get snapshot uri.";
    std::string token;
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, PROFILE_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Get profile token failed.");
        return KEP_FAIL;
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, title);
    op.report = SoapReport::Device;
    op.reportTitle = "OnvifSDK: Snapshot: Get Snapshot Uri.";
    op.param = "ProfileToken[" + token + "]";
    _trt__GetSnapshotUri req;
    req.ProfileToken = token;
    _trt__GetSnapshotUriResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetSnapshotUri(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.MediaUri == nullptr || rsp.MediaUri->Uri.empty()) {
                KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "Invalid parameter.");
                return KEP_VUZ_DEV_UN_SUPPORT;
            }
            strUri = rsp.MediaUri->Uri;
            KEP_LOGLINE_INFO(title, "Snapshot uri[%s].", strUri.c_str());
            return 0;
        });
}

int COnvifSoap::SetSynchronizationPoint(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType) {
    const char* title = "Onvif soap set synchronization point.";
    std::string token;
    if (GetToken(strVideoSource, enStreamType, PROFILE_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap try to set synchronization point", "Device[%s] get token failed.",
                          m_szIP);
        return KEP_FAIL;
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, title);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK: Request Key frame: Set Synchronization Point.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = "ProfileToken[" + token + "]";
    _trt__SetSynchronizationPoint req;
    req.ProfileToken = token;
    _trt__SetSynchronizationPointResponse rsp;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) { soap_call___trt__SetSynchronizationPoint(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}
