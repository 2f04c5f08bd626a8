#include "vuz_onvif_auth_hint.h"

#include <strings.h>

#include <cstdlib>
#include <string>

#include "stdsoap2.h"

namespace {

const char kHintId[] = "onvif-auth-hint";

struct HintData {
    int (*fparsehdr)(struct soap*, const char*, const char*);
    std::string value;
};

HintData* Data(struct soap* ctx) { return static_cast<HintData*>(soap_lookup_plugin(ctx, kHintId)); }

int ParseHeader(struct soap* ctx, const char* key, const char* val) {
    HintData* data = Data(ctx);
    if (data == nullptr) {
        return SOAP_OK;
    }
    if (key != nullptr && val != nullptr && strcasecmp(key, "WWW-Authenticate") == 0) {
        if (!data->value.empty()) {
            data->value += ", ";
        }
        data->value += val;
    }
    return data->fparsehdr(ctx, key, val);
}

void Delete(struct soap*, struct soap_plugin* p) { delete static_cast<HintData*>(p->data); }

int Init(struct soap* ctx, struct soap_plugin* p, void*) {
    HintData* data = new (std::nothrow) HintData();
    if (data == nullptr) {
        return SOAP_EOM;
    }
    data->fparsehdr = ctx->fparsehdr;
    ctx->fparsehdr = ParseHeader;
    p->id = kHintId;
    p->data = data;
    p->fcopy = nullptr;
    p->fdelete = Delete;
    return SOAP_OK;
}

}  // namespace

int OnvifAuthHintRegister(struct soap* ctx) { return soap_register_plugin_arg(ctx, Init, nullptr); }

void OnvifAuthHintClear(struct soap* ctx) {
    HintData* data = Data(ctx);
    if (data != nullptr) {
        data->value.clear();
    }
}

const char* OnvifAuthHintGet(struct soap* ctx) {
    HintData* data = Data(ctx);
    return data == nullptr ? "" : data->value.c_str();
}
