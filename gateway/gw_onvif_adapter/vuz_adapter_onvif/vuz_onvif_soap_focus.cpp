// Lens focus of a video source through the imaging service: continuous
// moves, stop and the speed range.
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "soapH.h"
#include "vuz_onvif_soap_call.h"
#include "vuz_onvif_soap.h"

namespace {

SoapOp FocusOp(const char* title, const std::string& token, bool report) {
    SoapOp op(ONVIF_SERVICE_IMAGING, title);
    if (report) {
        op.report = SoapReport::Device;
        op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
        op.reportTitle = "OnvifSDK: PTZ Control: Timg Stop.";
        op.param = "VideoSourceToken[" + token + "]";
    }
    return op;
}

}  // namespace

int COnvifSoap::FocusMove(const std::string& strVideoSource, float speed) {
    const char* title = "Onvif soap try to move focus.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _timg__Move req;
    _timg__MoveResponse rsp;
    tt__FocusMove focus;
    tt__ContinuousFocus continuous;
    continuous.Speed = speed;
    focus.Continuous = &continuous;
    req.VideoSourceToken = token;
    req.Focus = &focus;
    int r = Call(
        FocusOp(title, token, false),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__Move(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] focus move success.", m_szIP);
            return 0;
        });
    focus.Continuous = nullptr;
    req.Focus = nullptr;
    return r;
}

int COnvifSoap::FocusStop(const std::string& strVideoSource) {
    const char* title = "Onvif soap try to stop focus.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _timg__Stop req;
    _timg__StopResponse rsp;
    req.VideoSourceToken = token;
    return Call(
        FocusOp(title, token, true),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__Stop(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] focus move success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::GetFocusMoveOptions(const std::string& strVideoSource, float& minSpeed, float& maxSpeed) {
    const char* title = "Onvif soap try to get focus move options.";
    std::string token;
    if (!MainToken(strVideoSource, VIDEO_SOURCE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _timg__GetMoveOptions req;
    _timg__GetMoveOptionsResponse rsp;
    req.VideoSourceToken = token;
    return Call(
        FocusOp(title, token, false),
        [&](struct soap& ctx, const char* ep) { soap_call___timg__GetMoveOptions(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.MoveOptions != nullptr && rsp.MoveOptions->Continuous != nullptr &&
                rsp.MoveOptions->Continuous->Speed != nullptr) {
                minSpeed = rsp.MoveOptions->Continuous->Speed->Min;
                maxSpeed = rsp.MoveOptions->Continuous->Speed->Max;
            }
            KEP_LOGLINE_INFO("Onvif soap get focus move options success.", "Min speed = [%.2f], max speed=[%.2f].",
                             static_cast<double>(minSpeed), static_cast<double>(maxSpeed));
            return 0;
        });
}
