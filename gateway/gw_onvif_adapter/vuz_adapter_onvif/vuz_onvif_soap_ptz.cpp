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
#include "vuz_onvif_soap_call.h"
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

// The frame of a PTZ call on a profile; its report names the token.
SoapOp PtzOp(const char* title, SoapReport report, int reportCode, const char* reportTitle, const std::string& token) {
    SoapOp op(ONVIF_SERVICE_PTZ, title);
    op.report = report;
    op.reportCode = reportCode;
    op.reportTitle = reportTitle;
    op.param = "ProfileToken[" + token + "]";
    return op;
}

}  // namespace

bool COnvifSoap::MainToken(const std::string& strVideoSource, OnvifTokenType kind, const char* title,
                           std::string& token) {
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, kind, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] get token failed.", m_szIP);
        return false;
    }
    return true;
}

int COnvifSoap::PTZStop(const std::string& strVideoSource) {
    const char* title = "Onvif soap ptz stop.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__Stop req;
    _tptz__StopResponse rsp;
    bool yes = true;
    req.ProfileToken = token;
    req.PanTilt = &yes;
    req.Zoom = &yes;
    return Call(
        PtzOp(title, SoapReport::Device, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: PTZ Stop.", token),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__Stop(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] stop ptz success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::PTZContinuousMove(const std::string& strVideoSource, _OnvifPtzSpeed& ptzSpeed) {
    const char* title = "Onvif soap ptz continuous move.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__ContinuousMove req;
    _tptz__ContinuousMoveResponse rsp;
    req.ProfileToken = token;
    return Call(
        PtzOp(title, SoapReport::Device, 0, "OnvifSDK: PTZ Control: PTZ Continuous Move.", token),
        [&](struct soap& ctx, const char* ep) {
            req.Velocity = BuildSpeed(&ctx, ptzSpeed);
            soap_call___tptz__ContinuousMove(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] ptz move success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::PTZAbsoluteMove(const std::string& strVideoSource, _OnvifPtzSpeed& Position) {
    const char* title = "Onvif soap ptz absolute move.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__AbsoluteMove req;
    _tptz__AbsoluteMoveResponse rsp;
    req.ProfileToken = token;
    return Call(
        PtzOp(title, SoapReport::None, 0, "", token),
        [&](struct soap& ctx, const char* ep) {
            req.Position = BuildVector(&ctx, Position, false);
            soap_call___tptz__AbsoluteMove(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] ptz move success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::PTZRelativeMove(const std::string& strVideoSource, _OnvifPtzSpeed& Position) {
    const char* title = "Onvif soap ptz relative move.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__RelativeMove req;
    _tptz__RelativeMoveResponse rsp;
    req.ProfileToken = token;
    return Call(
        PtzOp(title, SoapReport::None, 0, "", token),
        [&](struct soap& ctx, const char* ep) {
            ctx.recv_timeout = 15;
            ctx.send_timeout = 15;
            ctx.connect_timeout = 15;
            req.Translation = BuildVector(&ctx, Position, true);
            soap_call___tptz__RelativeMove(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] ptz move success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::PTZGotoHomePosition(const std::string& strVideoSource, _OnvifPtzSpeed& ptzSpeed) {
    const char* title = "Onvif soap try to goto home position.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__GotoHomePosition req;
    _tptz__GotoHomePositionResponse rsp;
    req.ProfileToken = token;
    return Call(
        PtzOp(title, SoapReport::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Goto Home Position.",
              token),
        [&](struct soap& ctx, const char* ep) {
            req.Speed = BuildSpeed(&ctx, ptzSpeed);
            soap_call___tptz__GotoHomePosition(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] goto home position success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::PTZSetHomePosition(const std::string& strVideoSource) {
    const char* title = "Onvif soap ptz set home position.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__SetHomePosition req;
    req.ProfileToken = token;
    _tptz__SetHomePositionResponse rsp;
    SoapOp op =
        PtzOp(title, SoapReport::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK:[PTZ] Set Home Position failed.", token);
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tptz__SetHomePosition(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_DEBUG("Onvif soap ptz set home position, Device[%s] set home position success.", m_szIP);
            return 0;
        },
        [](struct soap& ctx, int code) -> int {
            if (ctx.fault == nullptr || ctx.fault->SOAP_ENV__Detail == nullptr ||
                ctx.fault->SOAP_ENV__Detail->__any == nullptr) {
                return code;
            }
            std::string detail = ctx.fault->SOAP_ENV__Detail->__any;
            strToLower(detail);
            auto has = [&detail](const char* w) { return detail.find(w) != std::string::npos; };
            if ((has("overwritten") || has("overwrite")) && has("home") && has("not")) {
                return KEP_VUZ_CANNOT_OVERITE_HOME_POSITION;
            }
            if ((has("move") || has("moving")) && has("ptz") && has("not")) {
                return KEP_VUZ_CANNOT_SET_HOME_POS_WHILE_PTZ_MOVING;
            }
            return code;
        });
}

int COnvifSoap::PTZGetPresets(const std::string& strVideoSource,
                              std::list<_MSG_PTZ_GET_PRESET_RSP>& listPtzPresetInfo) {
    const char* title = "Onvif soap get ptz presets.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__GetPresets req;
    _tptz__GetPresetsResponse rsp;
    req.ProfileToken = token;
    return Call(
        PtzOp(title, SoapReport::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Get Presets.", token),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__GetPresets(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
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
            return 0;
        });
}

int COnvifSoap::PTZSetPreset(const std::string& strVideoSource, char* pszPresetToken, const char* pszPresetName) {
    const char* title = "Onvif soap try to set preset.";
    if (pszPresetName == nullptr || pszPresetToken == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Onvif soap ptz set preset.", "Preset name is null.");
        return KEP_PARA_INVALID;
    }
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__SetPreset req;
    _tptz__SetPresetResponse rsp;
    std::string name = pszPresetName;
    std::string presetToken = pszPresetToken;
    req.ProfileToken = token;
    req.PresetName = &name;
    req.PresetToken = presetToken.empty() ? nullptr : &presetToken;
    int r = Call(
        PtzOp(title, SoapReport::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Set Presets.", token),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__SetPreset(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (!rsp.PresetToken.empty()) {
                KEP_SNPRINTF(pszPresetToken, 64, 63, "%s", rsp.PresetToken.c_str());
            }
            KEP_LOGLINE_INFO(title, "Set preset success with preset token[%s]", rsp.PresetToken.c_str());
            return 0;
        });
    req.PresetName = nullptr;
    req.PresetToken = nullptr;
    return r;
}

int COnvifSoap::PTZRemovePreset(const std::string& strVideoSource, const char* PresetToken) {
    const char* title = "Onvif soap ptz remove preset failed.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__RemovePreset req;
    _tptz__RemovePresetResponse rsp;
    req.ProfileToken = token;
    req.PresetToken = PresetToken == nullptr ? "" : PresetToken;
    return Call(
        PtzOp(title, SoapReport::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Remove Preset.", token),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__RemovePreset(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO("Onvif soap ptz remove preset.", "Device[%s] remove preset success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::PTZGotoPreset(const std::string& strVideoSource, const char* PresetToken, _OnvifPtzSpeed& ptzSpeed) {
    const char* title = "Onvif soap ptz goto preset.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__GotoPreset req;
    _tptz__GotoPresetResponse rsp;
    req.ProfileToken = token;
    req.PresetToken = PresetToken == nullptr ? "" : PresetToken;
    return Call(
        PtzOp(title, SoapReport::Link, KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK: PTZ Control: Goto Presets.", token),
        [&](struct soap& ctx, const char* ep) {
            req.Speed = BuildSpeed(&ctx, ptzSpeed);
            soap_call___tptz__GotoPreset(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] goto preset success.", m_szIP);
            return 0;
        });
}
