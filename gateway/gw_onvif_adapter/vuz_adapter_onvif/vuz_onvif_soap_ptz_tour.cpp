// PTZ preset tours, the PTZ configuration of a profile, the lens auxiliary
// switches and the PTZ status.
#include <cstdlib>
#include <cstring>

#include "AdapterPtzRecords.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "VuzUtility.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kGenericSpeedSpace = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/GenericSpeedSpace";
const size_t kMaxTours =
    sizeof(static_cast<_MSG_PTZ_GET_CRUISE_TRACK_RSP*>(nullptr)->strCruiseInfo) / sizeof(_CRUISE_INFO);
const size_t kMaxPoints = 32;

SoapOp TourOp(const char* title, const char* reportTitle, int reportCode, const std::string& param) {
    SoapOp op(ONVIF_SERVICE_PTZ, title);
    if (reportTitle != nullptr) {
        op.report = SoapReport::Device;
        op.reportTitle = reportTitle;
        op.reportCode = reportCode;
        op.param = param;
    }
    return op;
}

}  // namespace

int COnvifSoap::CreatePresetTour(const std::string& strVideoSource, std::string& strPresetTourToken) {
    const char* title = "Onvif soap create preset tour.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__CreatePresetTour req;
    req.ProfileToken = token;
    _tptz__CreatePresetTourResponse rsp;
    return Call(
        TourOp(title, "OnvifSDK: Create Preset.", 0, ""),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__CreatePresetTour(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.PresetTourToken.empty()) {
                KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s]'s pteset tour is null.", m_szIP);
                return KEP_FAIL;
            }
            strPresetTourToken = rsp.PresetTourToken;
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::GetPresetTour(const std::string& strVideoSource, _MSG_PTZ_GET_CRUISE_TRACK_RSP& stGetPresetTour) {
    const char* title = "Onvif soap get preset tour.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__GetPresetTours req;
    req.ProfileToken = token;
    _tptz__GetPresetToursResponse rsp;
    return Call(
        TourOp(title, "OnvifSDK: Get Preset Tour", KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "ProfileToken[" + token + "]"),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__GetPresetTours(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.PresetTour.empty()) {
                KEP_LOGLINE_INFO(title, "PresetTour is 0.");
                return 0;
            }
            size_t maxTours =
                static_cast<size_t>(atoi(VuzConfigMgr()->GetConfValue("PRESET_TOUR_MAX_NUM", "16").c_str()));
            size_t maxPoints = static_cast<size_t>(atoi(VuzConfigMgr()->GetConfValue("PRESET_MAX_NUM", "20").c_str()));
            // The record holds 16 tours of 32 points: configured values above that are capped.
            maxTours = maxTours > kMaxTours ? kMaxTours : maxTours;
            maxPoints = maxPoints > kMaxPoints ? kMaxPoints : maxPoints;
            if (rsp.PresetTour.size() > maxTours) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Get preset tour fail as size of preset tour is More than %lu",
                                  static_cast<unsigned long>(maxTours));
                return KEP_FAIL;
            }
            for (size_t i = 0; i < rsp.PresetTour.size(); ++i) {
                const tt__PresetTour* tour = rsp.PresetTour[i];
                if (tour == nullptr) {
                    continue;
                }
                _CRUISE_INFO& info = stGetPresetTour.strCruiseInfo[i];
                size_t spots = tour->TourSpot.size();
                if (spots > maxPoints) {
                    KEP_LOGLINE_WARN("Size of Tour Spot is More than 20.", "Get Preset Tour Fail");
                    spots = maxPoints;
                }
                if (tour->Name != nullptr) {
                    memset(info.strName, 0, sizeof(info.strName));
                    KEP_SNPRINTF(info.strName, sizeof(info.strName), 128, "%s", tour->Name->c_str());
                }
                if (tour->token == nullptr) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, "Preset Tour Token is Null.", "Get Preset Tour Failed");
                    return KEP_FAIL;
                }
                memset(info.strPresetTourToken, 0, sizeof(info.strPresetTourToken));
                KEP_SNPRINTF(info.strPresetTourToken, sizeof(info.strPresetTourToken), 64, "%s", tour->token->c_str());
                for (size_t j = 0; j < spots; ++j) {
                    const tt__PTZPresetTourSpot* spot = tour->TourSpot[j];
                    if (spot == nullptr || spot->PresetDetail == nullptr ||
                        spot->PresetDetail->PresetToken == nullptr) {
                        continue;
                    }
                    _CRUISE_PARAM& point = info.enCruisePointList[j];
                    memset(point.strPresetToken, 0, sizeof(point.strPresetToken));
                    KEP_SNPRINTF(point.strPresetToken, sizeof(point.strPresetToken), 64, "%s",
                                 spot->PresetDetail->PresetToken->c_str());
                    if (spot->StayTime != nullptr) {
                        point.uiDwellTime = static_cast<uint32_t>(*spot->StayTime / 1000);
                    } else {
                        point.uiDwellTime = 0xFFFFFFFFu;
                        KEP_LOGLINE_WARN("uiDwellTime is Null.", "Get Preset Tour StayTime Failed");
                    }
                    if (spot->Speed != nullptr && spot->Speed->PanTilt != nullptr) {
                        point.uiSpeed = static_cast<uint32_t>(spot->Speed->PanTilt->x * 10);
                    } else {
                        point.uiSpeed = 0;
                        KEP_LOGLINE_WARN("uiSpeed is Null.", "Get Preset Tour Speed Failed");
                    }
                }
            }
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::ModifyPresetTour(const std::string& strVideoSource, const _MSG_PTZ_SET_CRUISE_TRACK_REQ& stCruise) {
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, "Get Preset Tour Fail, No preset tour.", token)) {
        return KEP_FAIL;
    }
    _tptz__GetPresetTour req;
    req.ProfileToken = token;
    req.PresetTourToken = std::string(stCruise.strPresetTourToken,
                                      strnlen(stCruise.strPresetTourToken, sizeof(stCruise.strPresetTourToken)));
    _tptz__GetPresetTourResponse rsp;
    return Call(
        TourOp("Get Preset Tour Fail, No preset tour.", "OnvifSDK: Modify Preset Tour", 0,
               "soap_endpoint[" + GetServiceEndPoint(ONVIF_SERVICE_PTZ) + "]"),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__GetPresetTour(&ctx, ep, "", &req, rsp); },
        [&](struct soap& ctx) -> int {
            tt__PresetTour* tour = rsp.PresetTour;
            if (tour == nullptr) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "ProfileToken is null.", "Modify Preset Tour Fail");
                return KEP_FAIL;
            }
            std::string name(stCruise.strName, strnlen(stCruise.strName, sizeof(stCruise.strName)));
            if (!name.empty()) {
                tour->Name = soap_new_std__string(&ctx);
                *tour->Name = name;
            } else if (tour->Name != nullptr && tour->Name->empty()) {
                tour->Name = nullptr;
            }
            std::vector<tt__PTZPresetTourSpot*> spots;
            for (const _CRUISE_PARAM& point : stCruise.enCruisePointList) {
                std::string preset(point.strPresetToken, strnlen(point.strPresetToken, sizeof(point.strPresetToken)));
                if (preset.empty()) {
                    continue;
                }
                // Built in the reading context, which lives until the write is done.
                auto* spot = soap_new_tt__PTZPresetTourSpot(&ctx);
                spot->PresetDetail = soap_new_tt__PTZPresetTourPresetDetail(&ctx);
                spot->PresetDetail->PresetToken = soap_new_std__string(&ctx);
                *spot->PresetDetail->PresetToken = preset;
                spot->Speed = soap_new_tt__PTZSpeed(&ctx);
                spot->Speed->PanTilt = soap_new_tt__Vector2D(&ctx);
                spot->Speed->PanTilt->x = static_cast<float>(point.uiSpeed) / 10;
                spot->Speed->PanTilt->y = spot->Speed->PanTilt->x;
                spot->Speed->PanTilt->space = soap_new_std__string(&ctx);
                *spot->Speed->PanTilt->space = kGenericSpeedSpace;
                spot->StayTime = static_cast<LONG64*>(soap_malloc(&ctx, sizeof(LONG64)));
                *spot->StayTime = static_cast<LONG64>(point.uiDwellTime) * 1000;
                KEP_LOGLINE_INFO("Onvif soap modify preset tour: ", "PanTiltX=%.2f,PanTiltY=%.2f.",
                                 static_cast<double>(spot->Speed->PanTilt->x),
                                 static_cast<double>(spot->Speed->PanTilt->y));
                spots.push_back(spot);
            }
            if (spots.empty()) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "ProfileToken is null.", "Modify Preset Tour Fail");
                return KEP_FAIL;
            }
            tour->TourSpot = spots;
            _tptz__ModifyPresetTour set;
            set.ProfileToken = token;
            set.PresetTour = tour;
            _tptz__ModifyPresetTourResponse done;
            int r = Call(
                TourOp("Modify Preset Tour.", nullptr, 0, ""),
                [&](struct soap& c, const char* ep) { soap_call___tptz__ModifyPresetTour(&c, ep, "", &set, done); },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO("Onvif soap modify preset tour.", "Device[%s] operate success.", m_szIP);
                    return 0;
                });
            set.PresetTour = nullptr;
            return r;
        });
}

int COnvifSoap::RemovePresetTour(const std::string& strVideoSource, std::string strPresetTourToken) {
    const char* title = "Onvif soap remove preset tour.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    if (token.empty() || strPresetTourToken.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Profile Token or Preset Tour Token is Null", "Remove preset tour.");
        return KEP_FAIL;
    }
    _tptz__RemovePresetTour req;
    req.ProfileToken = token;
    req.PresetTourToken = strPresetTourToken;
    _tptz__RemovePresetTourResponse rsp;
    return Call(
        TourOp(title, "OnvifSDK: Del Cruise Track: Remove Preset Tour.", KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
               "TProfileToken[" + token + "], PresetTourToken[" + strPresetTourToken + "]"),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__RemovePresetTour(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::OperatePresetTour(const std::string& strVideoSource, const _MSG_PTZ_CTRL_REQ& stPtzControl) {
    const char* title = "Onvif soap operate preset tour.";
    tt__PTZPresetTourOperation operation;
    if (stPtzControl.uiOpCode == 4128) {
        operation = tt__PTZPresetTourOperation__Start;
    } else if (stPtzControl.uiOpCode == 4129) {
        operation = tt__PTZPresetTourOperation__Stop;
    } else {
        return KEP_FAIL;
    }
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__OperatePresetTour req;
    req.ProfileToken = token;
    req.PresetTourToken =
        std::string(stPtzControl.iParam2, strnlen(stPtzControl.iParam2, sizeof(stPtzControl.iParam2)));
    req.Operation = operation;
    _tptz__OperatePresetTourResponse rsp;
    return Call(
        TourOp(title, nullptr, 0, ""),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__OperatePresetTour(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

// ---------------------------------------------------------------- configuration, auxiliary, status

int COnvifSoap::GetConfiguration(std::string& strNodeToken, std::string& strConfToken) {
    const char* title = "Onvif soap get configuration.";
    _tptz__GetConfigurations req;
    _tptz__GetConfigurationsResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_PTZ, title),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__GetConfigurations(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.PTZConfiguration.empty() || rsp.PTZConfiguration[0] == nullptr) {
                KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "There is no ptz configuration.");
                return KEP_FAIL;
            }
            const tt__PTZConfiguration* c = rsp.PTZConfiguration[0];
            if (!c->token.empty()) {
                strConfToken = c->token;
            }
            if (!c->NodeToken.empty()) {
                strNodeToken = c->NodeToken;
            }
            return 0;
        });
}

int COnvifSoap::AddPtzConfiguration(const std::string&, COnvifProfile* pOnvifProfile) {
    if (pOnvifProfile == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point pOnvifProfile is null.", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    std::string node;
    std::string conf;
    if (GetConfiguration(node, conf) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap get configuration.", "Get configuration failed.");
        return KEP_FAIL;
    }
    _trt__AddPTZConfiguration req;
    req.ProfileToken = pOnvifProfile->strProfileToken;
    req.ConfigurationToken = conf;
    _trt__AddPTZConfigurationResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_MEDIA, "Onvif soap add ptz configuration."),
        [&](struct soap& ctx, const char* ep) { soap_call___trt__AddPTZConfiguration(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            pOnvifProfile->mapCfgToken.rebind(PTZ_NODE_TOKEN, node);
            pOnvifProfile->mapCfgToken.rebind(PTZ_CONFIG_TOKEN, conf);
            return 0;
        });
}

int COnvifSoap::HandleAddPtzConfiguration(const std::string& strVideoSource, COnvifProfile* pOnvifProfile) {
    if (pOnvifProfile == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point pOnvifProfile is null.", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    std::string existing;
    if (pOnvifProfile->mapCfgToken.find(PTZ_CONFIG_TOKEN, existing) == 0 && !existing.empty()) {
        return 0;
    }
    int r = AddPtzConfiguration(strVideoSource, pOnvifProfile);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, "Onvif soap handle add ptz configuration.", "Add ptz configuration fail.");
        return KEP_FAIL;
    }
    return 0;
}

int COnvifSoap::LenAuxiliaryCtrl(const std::string& strVideoSource, int iCommand, int nValue) {
    std::string node;
    if (!MainToken(strVideoSource, PTZ_NODE_TOKEN, "Onvif soap get ptz num.", node)) {
        return KEP_FAIL;
    }
    std::string wiperOn;
    std::string wiperOff;
    std::string lampOn;
    std::string lampOff;
    _tptz__GetNode req;
    req.NodeToken = node;
    _tptz__GetNodeResponse rsp;
    int r = Call(
        SoapOp(ONVIF_SERVICE_PTZ, "Onvif soap get ptz num."),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__GetNode(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.PTZNode == nullptr) {
                return 0;
            }
            for (const std::string& command : rsp.PTZNode->AuxiliaryCommands) {
                std::string upper = command;
                VuzUtility().toUpper(upper);
                auto has = [&upper](const char* w) { return upper.find(w) != std::string::npos; };
                std::string* on = nullptr;
                std::string* off = nullptr;
                if (has("WIPER")) {
                    on = &wiperOn;
                    off = &wiperOff;
                } else if (has("LAMP")) {
                    on = &lampOn;
                    off = &lampOff;
                }
                if (on != nullptr && (has("ON") || has("OPEN"))) {
                    *on = command;
                } else if (off != nullptr && (has("OFF") || has("CLOSE"))) {
                    *off = command;
                } else {
                    KEP_LOGLINE_WARN("Onvif soap get ptz nodes.", "Device[%s] 's AuxiliaryCommand[%s] not support.",
                                     m_szIP, command.c_str());
                }
            }
            return 0;
        });
    if (r != 0) {
        return r;
    }
    std::string profile;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, "Onvif soap SendAuxiliaryCommand.", profile)) {
        return KEP_FAIL;
    }
    const char* title = "Onvif soap SendAuxiliaryCommand.";
    std::string data;
    if (nValue == 1 || nValue == 2) {
        if (iCommand == 20481) {
            data = nValue == 1 ? wiperOn : lampOn;
        } else if (iCommand == 20482) {
            data = nValue == 1 ? wiperOff : lampOff;
        } else {
            KEP_LOGLINE_INFO(title, "Command type is wrong nValue[%d] Command[%d].", nValue, iCommand);
            return KEP_VUZ_SET_PTZ_PARAM_ERROR;
        }
    } else {
        KEP_LOGLINE_INFO(title, "Value type is wrong [%d].", nValue);
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    _tptz__SendAuxiliaryCommand send;
    send.ProfileToken = profile;
    send.AuxiliaryData = data;
    _tptz__SendAuxiliaryCommandResponse done;
    return Call(
        SoapOp(ONVIF_SERVICE_PTZ, title),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__SendAuxiliaryCommand(&ctx, ep, "", &send, done); },
        [](struct soap&) -> int { return 0; });
}

bool COnvifSoap::GetPtzStatus(const std::string& strVideoSource) {
    const char* title = "Onvif soap get ptz status.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return false;
    }
    SoapOp op(ONVIF_SERVICE_PTZ, title);
    op.report = SoapReport::Device;
    op.reportTitle = "OnvifSDK:[TPTZ]Get PTZ Status.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _tptz__GetStatus req;
    req.ProfileToken = token;
    _tptz__GetStatusResponse rsp;
    bool moving = false;
    (void)Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tptz__GetStatus(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            const tt__PTZMoveStatus* m = rsp.PTZStatus == nullptr ? nullptr : rsp.PTZStatus->MoveStatus;
            moving = m != nullptr && ((m->PanTilt != nullptr && *m->PanTilt == tt__MoveStatus__MOVING) ||
                                      (m->Zoom != nullptr && *m->Zoom == tt__MoveStatus__MOVING));
            if (!moving) {
                KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            }
            return 0;
        });
    return moving;
}

int COnvifSoap::GetPtzAbsPosition(const std::string& strVideoSource, _MSG_PTZ_ABS_POSITION_RSP& stAbsPositionRsp) {
    const char* title = "Onvif soap get ptz status.";
    std::string token;
    if (!MainToken(strVideoSource, PROFILE_TOKEN, title, token)) {
        return KEP_FAIL;
    }
    _tptz__GetStatus req;
    req.ProfileToken = token;
    _tptz__GetStatusResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_PTZ, title),
        [&](struct soap& ctx, const char* ep) { soap_call___tptz__GetStatus(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.PTZStatus == nullptr || rsp.PTZStatus->Position == nullptr) {
                return KEP_FAIL;
            }
            const tt__PTZVector* p = rsp.PTZStatus->Position;
            if (p->PanTilt != nullptr && p->Zoom != nullptr) {
                stAbsPositionRsp.nPtzPositionX = p->PanTilt->x;
                stAbsPositionRsp.nPtzPositionY = p->PanTilt->y;
                stAbsPositionRsp.nPtzPositionZ = p->Zoom->x;
            }
            return 0;
        });
}
