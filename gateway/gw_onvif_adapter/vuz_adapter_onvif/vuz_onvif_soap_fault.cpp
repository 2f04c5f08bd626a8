// Reading a failed call (printError, getErrorMsg, HandleSpecialSoapError),
// the heartbeat, reboot and factory reset.
#include "vuz_onvif_soap.h"

#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "VuzUtility.h"
#include "soapH.h"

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
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "SendHeartbeat by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_DEVICE, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    bool wsdl = m_enKeepAliveMsgType == Msg_GetWsdlUrl;
    if (wsdl) {
        KeepAliveMsgGetWsdlUrl(ctx, endpoint);
    } else {
        KeepAliveMsgGetSystemDateAndTime(ctx, endpoint);
    }
    if (ctx.error == SOAP_OK) {
        DestroySoap(&ctx);
        return 0;
    }
    KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "Onvif soap send heart beat failed.",
                      "Keep alive through the [%s] msg. [%s][%s]", wsdl ? "GetWsdlUrl" : "GetSystemDateAndTime",
                      toString().c_str(), printError(ctx).c_str());
    DestroySoap(&ctx);
    return KEP_FAIL;
}

int COnvifSoap::SystemReboot() {
    const char* title = "Onvif soap system reboot.";
    m_bRebootNeed.store(false);
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "SystemReboot by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_DEVICE, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _tds__SystemReboot req;
    _tds__SystemRebootResponse rsp;
    soap_call___tds__SystemReboot(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, title, "Device[%s] operate failed with error[%d].", m_szIP,
                          ctx.error);
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (m_pOnvifDev != nullptr && errMgr != nullptr) {
            errMgr->reportError(m_strMainDevID.c_str(), "", KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "OnvifSDK Reboot",
                                "errorNo[%d],errorMsg[%s]", ctx.error, getErrorMsg(ctx).c_str());
        }
        int r = HandleSpecialSoapError(ctx);
        DestroySoap(&ctx);
        return r;
    }
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
    return 0;
}

int COnvifSoap::SetSystemFactoryDefault() {
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "SetSystemFactoryDefault by soap error,",
                          "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_DEVICE, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    _tds__SetSystemFactoryDefault req;
    req.FactoryDefault = tt__FactoryDefaultType__Soft;
    _tds__SetSystemFactoryDefaultResponse rsp;
    soap_call___tds__SetSystemFactoryDefault(&ctx, endpoint, "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_SOAP_OPER_FAIL, "Onvif soap call failed.",
                          "Set the system factory defaults. [%s][%s].", toString().c_str(), printError(ctx).c_str());
        DestroySoap(&ctx);
        return KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    }
    DestroySoap(&ctx);
    KEP_LOGLINE_INFO("Onvif soap set system factory default.", "Device[%s] operate success.", m_szIP);
    return 0;
}
