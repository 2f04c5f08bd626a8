// Reading a failed call (printError, getErrorMsg, HandleSpecialSoapError),
// the heartbeat, reboot and factory reset.
#include "vuz_onvif_soap.h"

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "VuzUtility.h"
#include "soapH.h"
#include "vuz_onvif_soap_call.h"

namespace {

bool Initialised(const struct soap& ctx) { return ctx.state == SOAP_INIT || ctx.state == SOAP_COPY; }

const char* ReasonOf(const struct soap& ctx) {
    if (ctx.fault == nullptr || ctx.fault->SOAP_ENV__Reason == nullptr) {
        return nullptr;
    }
    return ctx.fault->SOAP_ENV__Reason->SOAP_ENV__Text;
}

}  // namespace

std::string COnvifSoap::printError(const struct soap& ctx) {
    if (!Initialised(ctx)) {
        return "Error: soap struct state not initialized.";
    }
    if (ctx.error == SOAP_OK) {
        return "Error: soap struct errno " + std::to_string(ctx.error) + "\n";
    }
    std::string text = "Soap version ";
    text += ctx.version == 1 ? "1.1," : "2.0,";
    text += "error code " + std::to_string(ctx.error);
    if (ctx.fault != nullptr) {
        if (ctx.fault->SOAP_ENV__Code != nullptr && ctx.fault->SOAP_ENV__Code->SOAP_ENV__Value != nullptr) {
            text += "\nenvironment code: ";
            text += ctx.fault->SOAP_ENV__Code->SOAP_ENV__Value;
            for (const SOAP_ENV__Code* c = ctx.fault->SOAP_ENV__Code->SOAP_ENV__Subcode; c != nullptr;
                 c = c->SOAP_ENV__Subcode) {
                text += "\nsub code: ";
                text += c->SOAP_ENV__Value == nullptr ? "" : c->SOAP_ENV__Value;
            }
        }
        const char* reason = ReasonOf(ctx);
        if (reason != nullptr) {
            text += "\nReason: ";
            text += reason;
        }
        if (ctx.fault->SOAP_ENV__Detail != nullptr && ctx.fault->SOAP_ENV__Detail->__any != nullptr) {
            const char* body = strstr(ctx.fault->SOAP_ENV__Detail->__any, "<SOAP-ENV:Body>");
            if (body != nullptr) {
                text += "\nDetail: ";
                text += body;
                text += "\n";
            }
        }
    }
    return text;
}

std::string COnvifSoap::getErrorMsg(const struct soap& ctx) {
    std::string text;
    if (!Initialised(ctx)) {
        text = "Error: soap struct state not initialized.";
    } else if (ctx.error == SOAP_OK) {
        text = "Error: soap struct errno 0\n";
    } else {
        const char* reason = ReasonOf(ctx);
        text = reason == nullptr ? "" : reason;
    }
    m_strError = text;
    return text;
}

int COnvifSoap::HandleSpecialSoapError(const struct soap& ctx) {
    if (!Initialised(ctx)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Onvif soap handle special soap error.", "Soap struct state not initialized.");
        return KEP_FAIL;
    }
    const char* reasonText = ReasonOf(ctx);
    if (reasonText == nullptr) {
        return KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    }
    std::string reason = reasonText;
    VuzUtility().toLower(reason);
    auto has = [&reason](const char* phrase) { return reason.find(phrase) != std::string::npos; };
    // Fault reasons (lower case) with which devices refuse an operation they lack.
    static const char* const kUnsupportedReasons[] = {"device was not supported", "method not found", "not implemented",
                                                      "method name or namespace not recognized",
                                                      "no support information available"};
    for (const char* unsupported : kUnsupportedReasons) {
        if (has(unsupported)) {
            return KEP_VUZ_DEV_UN_SUPPORT;
        }
    }
    if (has("not authorized") || has("unauthorized") || has("not be authenticated") || has("not be authorized")) {
        return KEP_VUZ_UNAUTHORIZED;
    }
    if (has("profile token does not exist")) {
        return KEP_VUZ_DEV_LOGIN_HANDLE_INVALID;
    }
    if (has("no") && has("log")) {
        return KEP_VUZ_PU_LOG_NOT_FOUND;
    }
    if (has("maximum number of presettours reached") || has("too many preset tours")) {
        return KEP_VUZ_CREAT_PRESETTOUR_NOT_ENOUGH_SPACE;
    }
    return KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
}

void COnvifSoap::KeepAliveMsgGetSystemDateAndTime(struct soap& ctx, const char* endpoint) {
    _tds__GetSystemDateAndTime req;
    _tds__GetSystemDateAndTimeResponse rsp;
    soap_call___tds__GetSystemDateAndTime(&ctx, endpoint, "", &req, rsp);
}

void COnvifSoap::KeepAliveMsgGetWsdlUrl(struct soap& ctx, const char* endpoint) {
    _tds__GetWsdlUrl req;
    _tds__GetWsdlUrlResponse rsp;
    soap_call___tds__GetWsdlUrl(&ctx, endpoint, "", &req, rsp);
}

void COnvifSoap::KeepAliveMsgGetDeviceInformation(struct soap& ctx, const char* endpoint) {
    _tds__GetDeviceInformation req;
    _tds__GetDeviceInformationResponse rsp;
    soap_call___tds__GetDeviceInformation(&ctx, endpoint, "", &req, rsp);
}

int COnvifSoap::SendHeartbeat() {
    bool wsdl = m_enKeepAliveMsgType == Msg_GetWsdlUrl;
    SoapOp op(ONVIF_SERVICE_DEVICE, "Onvif soap send heart beat failed.");
    op.faultResult = KEP_FAIL;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) {
            if (wsdl) {
                KeepAliveMsgGetWsdlUrl(ctx, ep);
            } else {
                KeepAliveMsgGetSystemDateAndTime(ctx, ep);
            }
        },
        [](struct soap&) -> int { return 0; },
        [&](struct soap&, int code) -> int {
            KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, op.title, "Keep alive through the [%s] msg. [%s]",
                              wsdl ? "GetWsdlUrl" : "GetSystemDateAndTime", toString().c_str());
            return code;
        });
}

int COnvifSoap::SystemReboot() {
    m_bRebootNeed.store(false);
    SoapOp op(ONVIF_SERVICE_DEVICE, "Onvif soap system reboot.");
    op.report = SoapReport::Device;
    op.reportTitle = "OnvifSDK Reboot";
    op.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _tds__SystemReboot req;
    _tds__SystemRebootResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__SystemReboot(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(op.title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::SetSystemFactoryDefault() {
    SoapOp op(ONVIF_SERVICE_DEVICE, "Onvif soap set system factory default.");
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _tds__SetSystemFactoryDefault req;
    req.FactoryDefault = tt__FactoryDefaultType__Soft;
    _tds__SetSystemFactoryDefaultResponse rsp;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) { soap_call___tds__SetSystemFactoryDefault(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(op.title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::FailCall(const SoapOp& op, struct soap& ctx) {
    KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, op.title, "Device[%s] operate failed with error[%d]. [%s]", m_szIP,
                      ctx.error, printError(ctx).c_str());
    int classified = HandleSpecialSoapError(ctx);
    VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
    if (op.report != SoapReport::None && m_pOnvifDev != nullptr && errMgr != nullptr) {
        int code = op.reportCode == 0 ? classified : op.reportCode;
        const char* param = op.param.empty() ? "" : op.param.c_str();
        if (op.report == SoapReport::Device) {
            errMgr->reportError(m_strMainDevID.c_str(), "", code, op.reportTitle,
                                "errorNo[%d], errorMsg[%s], param is %s", ctx.error, getErrorMsg(ctx).c_str(), param);
        } else {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", code, op.reportTitle,
                                   "errorNo[%d], errorMsg[%s], param is %s", ctx.error, getErrorMsg(ctx).c_str(),
                                   param);
        }
    }
    return op.faultResult == 0 ? classified : op.faultResult;
}
