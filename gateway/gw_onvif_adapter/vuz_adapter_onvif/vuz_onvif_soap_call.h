// The call frame of COnvifSoap (see Call in vuz_onvif_soap.h). Included by
// the operation sources after soapH.h.
#pragma once

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"

template <class Send, class OnSuccess, class OnFault>
int COnvifSoap::Call(const SoapOp& op, Send&& send, OnSuccess&& onSuccess, OnFault&& onFault) {
    // The addressing header outlives the context that points at it.
    SOAP_ENV__Header header;
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, op.title, "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    int r = op.wsaTo != nullptr ? InitSoapCallParamForEvent(op.service, ctx, endpoint, header, op.wsaTo)
                                : PrepareCall(op.service, ctx, endpoint, op.forAuth, op.title);
    if (r != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    if (!op.endpoint.empty()) {
        endpoint = soap_strdup(&ctx, op.endpoint.c_str());
    }
    send(ctx, static_cast<const char*>(endpoint));
    if (ctx.error != SOAP_OK) {
        r = onFault(ctx, FailCall(op, ctx));
    } else {
        r = onSuccess(ctx);
    }
    DestroySoap(&ctx);
    return r;
}

template <class Send, class OnSuccess>
int COnvifSoap::Call(const SoapOp& op, Send&& send, OnSuccess&& onSuccess) {
    return Call(op, std::forward<Send>(send), std::forward<OnSuccess>(onSuccess),
                [](struct soap&, int code) { return code; });
}
