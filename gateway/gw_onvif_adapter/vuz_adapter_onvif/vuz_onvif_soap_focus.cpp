// Lens focus of a video source through the imaging service: continuous
// moves, stop and the speed range.
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"

// Context, video source token (from the main-stream profile) and the call;
// a fault is logged and classified. `report` runs before the release.
#define ONVIF_FOCUS_CALL(allocTitle, title, send, report, onSuccess)                                                \
    CVuzSoap owner;                                                                                                 \
    if (owner.pSoap == nullptr) {                                                                                   \
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, allocTitle, "Fail to malloc memory for soap.");                         \
        return KEP_NULL_POINTER;                                                                                    \
    }                                                                                                               \
    struct soap& ctx = *owner.pSoap;                                                                                \
    char* endpoint = nullptr;                                                                                       \
    if (InitSoapCallParam(ONVIF_SERVICE_IMAGING, ctx, endpoint) != 0) {                                             \
        DestroySoap(&ctx);                                                                                          \
        return KEP_FAIL;                                                                                            \
    }                                                                                                               \
    std::string token;                                                                                              \
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, VIDEO_SOURCE_TOKEN, token) != 0) {                          \
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] get token failed.", m_szIP);                                 \
        DestroySoap(&ctx);                                                                                          \
        return KEP_FAIL;                                                                                            \
    }                                                                                                               \
    send;                                                                                                           \
    if (ctx.error != SOAP_OK) {                                                                                     \
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s] operate failed with error[%d].", m_szIP, \
                          ctx.error);                                                                               \
        report;                                                                                                     \
        int classified = HandleSpecialSoapError(ctx);                                                               \
        DestroySoap(&ctx);                                                                                          \
        return classified;                                                                                          \
    }                                                                                                               \
    onSuccess;                                                                                                      \
    DestroySoap(&ctx);                                                                                              \
    return 0;

int COnvifSoap::FocusMove(const std::string& strVideoSource, float speed) {
    const char* title = "Onvif soap try to move focus.";
    _timg__Move req;
    _timg__MoveResponse rsp;
    tt__FocusMove focus;
    tt__ContinuousFocus continuous;
    ONVIF_FOCUS_CALL("FocusMove by soap error,", title,
                     (continuous.Speed = speed, focus.Continuous = &continuous, req.VideoSourceToken = token,
                      req.Focus = &focus, soap_call___timg__Move(&ctx, endpoint, "", &req, rsp)),
                     (void)0, KEP_LOGLINE_INFO(title, "Device[%s] focus move success.", m_szIP))
}

int COnvifSoap::FocusStop(const std::string& strVideoSource) {
    const char* title = "Onvif soap try to stop focus.";
    _timg__Stop req;
    _timg__StopResponse rsp;
    ONVIF_FOCUS_CALL("Focus stop by soap error,", title,
                     (req.VideoSourceToken = token, soap_call___timg__Stop(&ctx, endpoint, "", &req, rsp)), ({
                         VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
                         if (m_pOnvifDev != nullptr && errMgr != nullptr) {
                             errMgr->reportError(
                                 m_strMainDevID.c_str(), "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
                                 "OnvifSDK: PTZ Control: Timg Stop.",
                                 "errorNo[%d], errorMsg[%s], param is VideoSourceToken[%s], soap_action[%s]", ctx.error,
                                 getErrorMsg(ctx).c_str(), token.c_str(), "");
                         }
                     }),
                     KEP_LOGLINE_INFO(title, "Device[%s] focus move success.", m_szIP))
}

int COnvifSoap::GetFocusMoveOptions(const std::string& strVideoSource, float& minSpeed, float& maxSpeed) {
    const char* title = "Onvif soap try to get focus move options.";
    _timg__GetMoveOptions req;
    _timg__GetMoveOptionsResponse rsp;
    ONVIF_FOCUS_CALL(
        "GetFocusMoveOptions by soap error,", title,
        (req.VideoSourceToken = token, soap_call___timg__GetMoveOptions(&ctx, endpoint, "", &req, rsp)), (void)0, ({
            if (rsp.MoveOptions != nullptr && rsp.MoveOptions->Continuous != nullptr &&
                rsp.MoveOptions->Continuous->Speed != nullptr) {
                minSpeed = rsp.MoveOptions->Continuous->Speed->Min;
                maxSpeed = rsp.MoveOptions->Continuous->Speed->Max;
            }
            KEP_LOGLINE_INFO("Onvif soap get focus move options success.", "Min speed = [%.2f], max speed=[%.2f].",
                             static_cast<double>(minSpeed), static_cast<double>(maxSpeed));
        }))
}
#undef ONVIF_FOCUS_CALL
