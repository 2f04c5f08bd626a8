// PTZ moves, home position and presets of a video source's main-stream
// profile.
#include <cstdlib>
#include <cstring>

#include "AdapterPtzRecords.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"

namespace {

// The speed element of a request built from the record; null when neither
// part is set (the device then uses its default speed). Points into `speed`.
tt__PTZSpeed* BuildSpeed(struct soap* ctx, _OnvifPtzSpeed& speed) {
    if (!speed.bSetPanTilt && !speed.bSetZoom) {
        return nullptr;
    }
    tt__PTZSpeed* out = soap_new_tt__PTZSpeed(ctx);
    if (out == nullptr) {
        return nullptr;
    }
    if (speed.bSetPanTilt) {
        out->PanTilt = soap_new_tt__Vector2D(ctx);
        out->PanTilt->x = speed.PanTiltX;
        out->PanTilt->y = speed.PanTiltY;
        out->PanTilt->space = soap_new_std__string(ctx);
        *out->PanTilt->space = speed.szPanTiltspace;
    }
    if (speed.bSetZoom) {
        out->Zoom = soap_new_tt__Vector1D(ctx);
        out->Zoom->x = speed.ZoomX;
        out->Zoom->space = soap_new_std__string(ctx);
        *out->Zoom->space = speed.szZoomspace;
    }
    return out;
}

tt__PTZVector* BuildVector(struct soap* ctx, const _OnvifPtzSpeed& v, bool panTiltSpace) {
    tt__PTZVector* out = soap_new_tt__PTZVector(ctx);
    out->PanTilt = soap_new_tt__Vector2D(ctx);
    out->PanTilt->x = v.PanTiltX;
    out->PanTilt->y = v.PanTiltY;
    if (panTiltSpace) {
        out->PanTilt->space = soap_new_std__string(ctx);
        *out->PanTilt->space = v.szPanTiltspace;
    }
    out->Zoom = soap_new_tt__Vector1D(ctx);
    out->Zoom->x = v.ZoomX;
    return out;
}

enum class Report { None, Thread, Link };

}  // namespace

// The common frame of every PTZ call: context, profile token, the call
// (`send`), and on a fault the log line, the report and the classification.
#define ONVIF_PTZ_CALL(Op, tokenFailText, failTitle, report, reportCode, reportTitle, send, onSuccess)          \
    CVuzSoap owner;                                                                                             \
    if (owner.pSoap == nullptr) {                                                                               \
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, #Op " by soap error,", "Fail to malloc memory for soap.");          \
        return KEP_NULL_POINTER;                                                                                \
    }                                                                                                           \
    struct soap& ctx = *owner.pSoap;                                                                            \
    char* endpoint = nullptr;                                                                                   \
    if (InitSoapCallParam(ONVIF_SERVICE_PTZ, ctx, endpoint) != 0) {                                             \
        DestroySoap(&ctx);                                                                                      \
        return KEP_FAIL;                                                                                        \
    }                                                                                                           \
    std::string token;                                                                                          \
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, PROFILE_TOKEN, token) != 0) {                           \
        KEP_LOGLINE_ERROR(KEP_FAIL, failTitle, tokenFailText, m_szIP);                                          \
        DestroySoap(&ctx);                                                                                      \
        return KEP_FAIL;                                                                                        \
    }                                                                                                           \
    send;                                                                                                       \
    if (ctx.error != SOAP_OK) {                                                                                 \
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, failTitle, "Device[%s] operate failed with error[%d].", \
                          m_szIP, ctx.error);                                                                   \
        int classified = HandleSpecialSoapError(ctx);                                                           \
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();                                                       \
        if ((report) != Report::None && m_pOnvifDev != nullptr && errMgr != nullptr) {                          \
            int code = (reportCode) == 0 ? classified : (reportCode);                                           \
            if ((report) == Report::Thread) {                                                                   \
                errMgr->reportError(m_strMainDevID.c_str(), "", code, reportTitle,                              \
                                    "errorNo[%d], errorMsg[%s], param is ProfileToken[%s], soap_action[%s]",    \
                                    ctx.error, getErrorMsg(ctx).c_str(), token.c_str(), "");                    \
            } else {                                                                                            \
                errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", code, reportTitle,   \
                                       "errorNo[%d], errorMsg[%s], param is ProfileToken[%s], soap_action[%s]", \
                                       ctx.error, getErrorMsg(ctx).c_str(), token.c_str(), "");                 \
            }                                                                                                   \
        }                                                                                                       \
        DestroySoap(&ctx);                                                                                      \
        return classified;                                                                                      \
    }                                                                                                           \
    onSuccess;                                                                                                  \
    DestroySoap(&ctx);                                                                                          \
    return 0;

int COnvifSoap::PTZStop(const std::string& strVideoSource) {
    _tptz__Stop req;
    _tptz__StopResponse rsp;
    bool yes = true;
    ONVIF_PTZ_CALL(PTZStop, "Device[%s] get token failed.", "Onvif soap ptz stop.", Report::Thread,
                   KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: PTZ Stop.",
                   (req.ProfileToken = token, req.PanTilt = &yes, req.Zoom = &yes,
                    soap_call___tptz__Stop(&ctx, endpoint, "", &req, rsp)),
                   KEP_LOGLINE_INFO("Onvif soap ptz stop.", "Device[%s] stop ptz success.", m_szIP))
}

int COnvifSoap::PTZContinuousMove(const std::string& strVideoSource, _OnvifPtzSpeed& ptzSpeed) {
    _tptz__ContinuousMove req;
    _tptz__ContinuousMoveResponse rsp;
    ONVIF_PTZ_CALL(PTZContinuousMove, "Device[%s] get token failed.", "Onvif soap ptz continuous move.", Report::Thread,
                   0, "OnvifSDK: PTZ Control: PTZ Continuous Move.",
                   (req.ProfileToken = token, req.Velocity = BuildSpeed(&ctx, ptzSpeed),
                    soap_call___tptz__ContinuousMove(&ctx, endpoint, "", &req, rsp)),
                   KEP_LOGLINE_INFO("Onvif soap ptz continuous move.", "Device[%s] ptz move success.", m_szIP))
}

int COnvifSoap::PTZAbsoluteMove(const std::string& strVideoSource, _OnvifPtzSpeed& Position) {
    _tptz__AbsoluteMove req;
    _tptz__AbsoluteMoveResponse rsp;
    ONVIF_PTZ_CALL(PTZAbsoluteMove, "Device[%s] get token failed.", "Onvif soap ptz absolute move.", Report::None, 0,
                   "",
                   (req.ProfileToken = token, req.Position = BuildVector(&ctx, Position, false),
                    soap_call___tptz__AbsoluteMove(&ctx, endpoint, "", &req, rsp)),
                   KEP_LOGLINE_INFO("Onvif soap ptz absolute move.", "Device[%s] ptz move success.", m_szIP))
}

int COnvifSoap::PTZRelativeMove(const std::string& strVideoSource, _OnvifPtzSpeed& Position) {
    _tptz__RelativeMove req;
    _tptz__RelativeMoveResponse rsp;
    ONVIF_PTZ_CALL(PTZRelativeMove, "Device[%s] get token failed.", "Onvif soap ptz relative move.", Report::None, 0,
                   "",
                   (ctx.recv_timeout = 15, ctx.send_timeout = 15, ctx.connect_timeout = 15, req.ProfileToken = token,
                    req.Translation = BuildVector(&ctx, Position, true),
                    soap_call___tptz__RelativeMove(&ctx, endpoint, "", &req, rsp)),
                   KEP_LOGLINE_INFO("Onvif soap ptz relative move.", "Device[%s] ptz move success.", m_szIP))
}

int COnvifSoap::PTZGotoHomePosition(const std::string& strVideoSource, _OnvifPtzSpeed& ptzSpeed) {
    _tptz__GotoHomePosition req;
    _tptz__GotoHomePositionResponse rsp;
    ONVIF_PTZ_CALL(
        PTZGotoHomePosition, "Failed to get home position token.%.0s", "Onvif soap try to goto home position.",
        Report::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Goto Home Position.",
        (req.ProfileToken = token, req.Speed = BuildSpeed(&ctx, ptzSpeed),
         soap_call___tptz__GotoHomePosition(&ctx, endpoint, "", &req, rsp)),
        KEP_LOGLINE_INFO("Onvif soap try to goto home position.", "Device[%s] goto home position success.", m_szIP))
}

int COnvifSoap::PTZSetHomePosition(const std::string& strVideoSource) {
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "PTZSetHomePosition by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_PTZ, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    std::string token;
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, PROFILE_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap ptz set home position.", "Device[%s] get token failed.", m_szIP);
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _tptz__SetHomePosition req;
    req.ProfileToken = token;
    _tptz__SetHomePositionResponse rsp;
    soap_call___tptz__SetHomePosition(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
                                   "OnvifSDK:[PTZ] Set Home Position failed.",
                                   "errorMsg[%s], param is ProfileToken[%s], soap_action[%s],[%s]",
                                   printError(ctx).c_str(), token.c_str(), "", toString().c_str());
        }
        int r = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
        if (ctx.fault != nullptr && ctx.fault->SOAP_ENV__Detail != nullptr &&
            ctx.fault->SOAP_ENV__Detail->__any != nullptr) {
            std::string detail = ctx.fault->SOAP_ENV__Detail->__any;
            strToLower(detail);
            auto has = [&detail](const char* w) { return detail.find(w) != std::string::npos; };
            if ((has("overwritten") || has("overwrite")) && has("home") && has("not")) {
                r = KEP_VUZ_CANNOT_OVERITE_HOME_POSITION;
            } else if ((has("move") || has("moving")) && has("ptz") && has("not")) {
                r = KEP_VUZ_CANNOT_SET_HOME_POS_WHILE_PTZ_MOVING;
            }
        }
        DestroySoap(&ctx);
        return r;
    }
    DestroySoap(&ctx);
    KEP_LOGLINE_DEBUG("Onvif soap ptz set home position, Device[%s] set home position success.", m_szIP);
    return 0;
}

int COnvifSoap::PTZGetPresets(const std::string& strVideoSource,
                              std::list<_MSG_PTZ_GET_PRESET_RSP>& listPtzPresetInfo) {
    const char* title = "Onvif soap get ptz presets.";
    _tptz__GetPresets req;
    _tptz__GetPresetsResponse rsp;
    ONVIF_PTZ_CALL(
        PTZGetPresets, "Device[%s] get token failed.", title, Report::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
        "OnvifSDK: PTZ Control: Get Presets.",
        (req.ProfileToken = token, soap_call___tptz__GetPresets(&ctx, endpoint, "", &req, rsp)), ({
            KEP_LOGLINE_INFO(title, "Get presets success with size[%d].", static_cast<int>(rsp.Preset.size()));
            size_t limit = static_cast<size_t>(atoi(VuzConfigMgr()->GetConfValue("PTZ_INDEX_MAX", "256").c_str()));
            for (size_t i = 0; i < rsp.Preset.size() && i < limit; ++i) {
                const tt__PTZPreset* p = rsp.Preset[i];
                if (p == nullptr || p->token == nullptr) {
                    continue;
                }
                _MSG_PTZ_GET_PRESET_RSP rec;
                memset(&rec, 0, sizeof(rec));
                KEP_SNPRINTF(rec.strPresetToken, sizeof(rec.strPresetToken), 64, "%s", p->token->c_str());
                if (p->Name != nullptr) {
                    KEP_SNPRINTF(rec.strName, sizeof(rec.strName), 128, "%s", p->Name->c_str());
                }
                if (rec.strPresetToken[0] != '\0' && rec.strName[0] != '\0') {
                    listPtzPresetInfo.push_back(rec);
                }
            }
            KEP_LOGLINE_INFO(title, "Device[%s] get presets success.", m_szIP);
        }))
}

int COnvifSoap::PTZSetPreset(const std::string& strVideoSource, char* pszPresetToken, const char* pszPresetName) {
    const char* title = "Onvif soap try to set preset.";
    if (pszPresetName == nullptr || pszPresetToken == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Onvif soap ptz set preset.", "Preset name is null.");
        return KEP_PARA_INVALID;
    }
    _tptz__SetPreset req;
    _tptz__SetPresetResponse rsp;
    std::string name = pszPresetName;
    std::string presetToken = pszPresetToken;
    ONVIF_PTZ_CALL(PTZSetPreset, "Device[%s] get profile token failed.", title, Report::Link,
                   KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Set Presets.",
                   (req.ProfileToken = token, req.PresetName = &name,
                    req.PresetToken = presetToken.empty() ? nullptr : &presetToken,
                    soap_call___tptz__SetPreset(&ctx, endpoint, "", &req, rsp)),
                   ({
                       if (!rsp.PresetToken.empty()) {
                           KEP_SNPRINTF(pszPresetToken, 64, 63, "%s", rsp.PresetToken.c_str());
                       }
                       KEP_LOGLINE_INFO(title, "Set preset success with preset token[%s]", rsp.PresetToken.c_str());
                   }))
}

int COnvifSoap::PTZRemovePreset(const std::string& strVideoSource, const char* PresetToken) {
    _tptz__RemovePreset req;
    _tptz__RemovePresetResponse rsp;
    ONVIF_PTZ_CALL(PTZRemovePreset, "Device[%s] get token failed.", "Onvif soap ptz remove preset failed.",
                   Report::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Remove Preset.",
                   (req.ProfileToken = token, req.PresetToken = PresetToken == nullptr ? "" : PresetToken,
                    soap_call___tptz__RemovePreset(&ctx, endpoint, "", &req, rsp)),
                   KEP_LOGLINE_INFO("Onvif soap ptz remove preset.", "Device[%s] remove preset success.", m_szIP))
}

int COnvifSoap::PTZGotoPreset(const std::string& strVideoSource, const char* PresetToken, _OnvifPtzSpeed& ptzSpeed) {
    _tptz__GotoPreset req;
    _tptz__GotoPresetResponse rsp;
    ONVIF_PTZ_CALL(
        PTZGotoPreset, "Device[%s] get token failed.", "Onvif soap ptz goto preset.", Report::Link,
        KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Goto Presets.",
        (req.ProfileToken = token, req.PresetToken = PresetToken == nullptr ? "" : PresetToken,
         req.Speed = BuildSpeed(&ctx, ptzSpeed), soap_call___tptz__GotoPreset(&ctx, endpoint, "", &req, rsp)),
        KEP_LOGLINE_INFO("Onvif soap ptz goto preset.", "Device[%s] goto preset success.", m_szIP))
}
#undef ONVIF_PTZ_CALL
