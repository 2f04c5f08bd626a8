// Relay outputs (device service) and digital inputs (device-IO service).
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kRelayTitle = "Onvif soap relay output.";

std::string Token64(const std::string& token) { return token.substr(0, 64); }

}  // namespace

int COnvifSoap::GetRelayOutputs(PU_ALARM_SWITCH_INFO& stAlarmOutParam, std::map<int, std::string>& mapAlarmOutToken) {
    std::string code(stAlarmOutParam.strAlarmChannelCode,
                     strnlen(stAlarmOutParam.strAlarmChannelCode, sizeof(stAlarmOutParam.strAlarmChannelCode)));
    if (code.size() < 2) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kRelayTitle, "strAlarmChannelCode.length()[%d] < 2", static_cast<int>(code.size()));
        return KEP_FAIL;
    }
    int index = atoi(code.substr(code.size() - 2).c_str()) - 1;
    SoapOp op(ONVIF_SERVICE_DEVICE, kRelayTitle);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK: Get AlarmOut: Get Relay Outputs.";
    op.param = "ComNum[" + std::to_string(index) + "]";
    _tds__GetRelayOutputs req;
    _tds__GetRelayOutputsResponse rsp;
    bool bistable = false;
    std::string bistableToken;
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__GetRelayOutputs(&ctx, ep, "", &req, rsp); },
        [&](struct soap& ctx) -> int {
            std::vector<std::string> tokens;
            for (const tt__RelayOutput* relay : rsp.RelayOutputs) {
                if (relay == nullptr || relay->token.empty()) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, kRelayTitle, "May be device error.");
                    VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
                    if (m_pOnvifDev != nullptr && errMgr != nullptr) {
                        errMgr->reportError(
                            m_strMainDevID.c_str(), "", KEP_FAIL, "OnvifSDK: Get AlarmOut: Get Relay Outputs Response.",
                            "errorNo[%d], errorMsg[%s], param is RelayOutputsSize[%d], soap_action[%s]", ctx.error,
                            getErrorMsg(ctx).c_str(), static_cast<int>(rsp.RelayOutputs.size()), "");
                    }
                    return KEP_FAIL;
                }
                tokens.push_back(relay->token);
            }
            std::vector<std::string> sorted = tokens;
            std::sort(sorted.begin(), sorted.end());
            for (size_t i = 0; i < sorted.size(); ++i) {
                mapAlarmOutToken.emplace(index + static_cast<int>(i), sorted[i]);
                KEP_LOGLINE_INFO(kRelayTitle, "Token[%d] [%s]", index + static_cast<int>(i), sorted[i].c_str());
            }
            if (index >= 0 && static_cast<size_t>(index) < rsp.RelayOutputs.size()) {
                const tt__RelayOutput* relay = rsp.RelayOutputs[static_cast<size_t>(index)];
                if (relay->Properties != nullptr) {
                    stAlarmOutParam.SwitchType = relay->Properties->IdleState == tt__RelayIdleState__open;
                    stAlarmOutParam.HoldTime = static_cast<uint32_t>(relay->Properties->DelayTime / 1000);
                    if (relay->Properties->Mode == tt__RelayMode__Bistable) {
                        bistable = true;
                        bistableToken = relay->token;
                    }
                }
            }
            return 0;
        });
    if (r == 0 && bistable) {
        // Made monostable with the same idle state and delay; the result is not looked at.
        (void)SetRelayOutputSettings(bistableToken, stAlarmOutParam);
    }
    return r;
}

int COnvifSoap::SetRelayOutputSettings(const std::string& strToken, const PU_ALARM_SWITCH_INFO& stAlarmOutParam) {
    SoapOp op(ONVIF_SERVICE_DEVICE, kRelayTitle);
    op.report = SoapReport::Device;
    op.reportTitle = "OnvifSDK: Set AlarmOut: Set Relay Output Settings.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    op.param = "Token[" + strToken + "]";
    tt__RelayOutputSettings settings;
    settings.Mode = tt__RelayMode__Monostable;
    settings.DelayTime = static_cast<LONG64>(stAlarmOutParam.HoldTime) * 1000;
    settings.IdleState = stAlarmOutParam.SwitchType ? tt__RelayIdleState__open : tt__RelayIdleState__closed;
    _tds__SetRelayOutputSettings req;
    req.RelayOutputToken = Token64(strToken);
    req.Properties = &settings;
    _tds__SetRelayOutputSettingsResponse rsp;
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__SetRelayOutputSettings(&ctx, ep, "", &req, rsp); },
        [](struct soap&) -> int { return 0; });
    req.Properties = nullptr;
    return r;
}

int COnvifSoap::SetRelayOutputState(const std::string& strToken, const PU_ALARM_SWITCH_INFO& stAlarmOutParam) {
    SoapOp op(ONVIF_SERVICE_DEVICE, kRelayTitle);
    op.report = SoapReport::Device;
    op.reportTitle = "OnvifSDK: Set AlarmOut State: Get Relay Output.";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _tds__GetRelayOutputs req;
    _tds__GetRelayOutputsResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__GetRelayOutputs(&ctx, ep, "", &req, rsp); },
        [&](struct soap& ctx) -> int {
            const tt__RelayOutput* found = nullptr;
            for (const tt__RelayOutput* relay : rsp.RelayOutputs) {
                if (relay != nullptr && relay->token == strToken) {
                    found = relay;
                    break;
                }
            }
            VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
            bool report = m_pOnvifDev != nullptr && errMgr != nullptr;
            if (found == nullptr) {
                KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, kRelayTitle,
                                  "Device[%s] operate failed with token[%s] cannot find.", m_szIP, strToken.c_str());
                if (report) {
                    errMgr->reportError(m_strMainDevID.c_str(), "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
                                        "OnvifSDK: Set AlarmOut State: Get Relay Output.",
                                        "errorNo[%d], errorMsg[%s], param is Token[%s], ComNum[%d], soap_action[%s]",
                                        ctx.error, getErrorMsg(ctx).c_str(), strToken.c_str(),
                                        static_cast<int>(rsp.RelayOutputs.size()), "");
                }
                return KEP_FAIL;
            }
            if (found->Properties == nullptr) {
                KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, kRelayTitle,
                                  "Device[%s] operate failed with properties is null.", m_szIP);
                if (report) {
                    errMgr->reportError(m_strMainDevID.c_str(), "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL,
                                        "OnvifSDK: Set AlarmOut State: Get Relay Output.",
                                        "errorNo[%d], errorMsg[%s], param is ComNum[%d]", ctx.error,
                                        getErrorMsg(ctx).c_str(), static_cast<int>(rsp.RelayOutputs.size()));
                }
                return KEP_FAIL;
            }
            // Active means "not idle": an open contact is active on a relay that idles closed.
            bool idleOpen = found->Properties->IdleState == tt__RelayIdleState__open;
            bool active = idleOpen != stAlarmOutParam.SwitchState;
            SoapOp set(ONVIF_SERVICE_DEVICE, kRelayTitle);
            set.report = SoapReport::Device;
            set.reportTitle = "OnvifSDK: Set AlarmOut State: Set Relay Output State.";
            set.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
            set.param = "Token[" + strToken + "]";
            _tds__SetRelayOutputState state;
            state.RelayOutputToken = Token64(strToken);
            state.LogicalState = active ? tt__RelayLogicalState__active : tt__RelayLogicalState__inactive;
            _tds__SetRelayOutputStateResponse done;
            return Call(
                set,
                [&](struct soap& c, const char* ep) { soap_call___tds__SetRelayOutputState(&c, ep, "", &state, done); },
                [](struct soap&) -> int { return 0; });
        });
}

int COnvifSoap::SetRelayOutputStatePelco(const std::string&, int) {
    SoapOp op(ONVIF_SERVICE_DEVICE, kRelayTitle);
    _tds__GetRelayOutputs req;
    _tds__GetRelayOutputsResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__GetRelayOutputs(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.RelayOutputs.empty() || rsp.RelayOutputs[0] == nullptr) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kRelayTitle, "Device[%s] lists no relay output.", m_szIP);
                return KEP_FAIL;
            }
            const tt__RelayOutput* relay = rsp.RelayOutputs[0];
            bool active = relay->Properties == nullptr || relay->Properties->IdleState == tt__RelayIdleState__open;
            _tds__SetRelayOutputState state;
            state.RelayOutputToken = Token64(relay->token);
            state.LogicalState = active ? tt__RelayLogicalState__active : tt__RelayLogicalState__inactive;
            KEP_LOGLINE_INFO(kRelayTitle, "token is [%s], logical state is [%d].", state.RelayOutputToken.c_str(),
                             static_cast<int>(state.LogicalState));
            _tds__SetRelayOutputStateResponse done;
            return Call(
                SoapOp(ONVIF_SERVICE_DEVICE, kRelayTitle),
                [&](struct soap& c, const char* ep) { soap_call___tds__SetRelayOutputState(&c, ep, "", &state, done); },
                [](struct soap&) -> int { return 0; });
        });
}

int COnvifSoap::GetDigitalInput(std::list<std::string>& listDigtailInputToken) {
    SoapOp op(ONVIF_SERVICE_DEVICEIO, "Onvif soap get digital inputs.");
    _tmd__GetDigitalInputs req;
    _tmd__GetDigitalInputsResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tmd__GetDigitalInputs(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            for (const tt__DigitalInput* input : rsp.DigitalInputs) {
                if (input != nullptr && !input->token.empty()) {
                    listDigtailInputToken.push_back(input->token);
                }
            }
            KEP_LOGLINE_INFO(op.title, "Token is [%lu]", static_cast<unsigned long>(listDigtailInputToken.size()));
            return 0;
        });
}
