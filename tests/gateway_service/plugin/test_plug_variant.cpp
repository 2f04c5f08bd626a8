// Adapter plug-ins of the plug-in manager tests, one per behaviour of the
// library contract (chosen by PLUG_VARIANT at build time): a working adapter,
// CreateSDK failing, Init failing, and no CreateSDK at all.
#include <cstring>
#include <new>
#include <string>

#include "test_adapter_objects.h"

#define PLUG_GOOD 0
#define PLUG_SDK_FAIL 1
#define PLUG_INIT_FAIL 2
#define PLUG_NO_SYMBOL 3

namespace {

class VariantSdk : public adapter_test::TestSdk {
public:
    bool Init(const char* ip) override {
        (void)adapter_test::TestSdk::Init(ip);
        return PLUG_VARIANT != PLUG_INIT_FAIL;
    }
    // Addresses of the documentation range 203.0.113.0/24 are refused.
    int ModifyListenIp(const std::string& ip) override { return ip.rfind("203.0.113.", 0) == 0 ? 7 : 0; }
};

}  // namespace

#if PLUG_VARIANT != PLUG_NO_SYMBOL
extern "C" __attribute__((visibility("default"))) int CreateSDK(CAdapterSdkBase** sdk) {
    if (PLUG_VARIANT == PLUG_SDK_FAIL) {
        return 1;
    }
    static VariantSdk* s_sdk = new (std::nothrow) VariantSdk();
    if (sdk == nullptr || s_sdk == nullptr) {
        return 1;
    }
    *sdk = s_sdk;
    return 0;
}
#else
extern "C" __attribute__((visibility("default"))) int NotTheEntry() { return 0; }
#endif
