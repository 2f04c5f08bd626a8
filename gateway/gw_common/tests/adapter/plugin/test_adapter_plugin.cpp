// The test adapter as a plug-in: exports CreateSDK like every adapter.
#include <new>

#include "../test_adapter_objects.h"

extern "C" __attribute__((visibility("default"))) int CreateSDK(CAdapterSdkBase** sdk) {
    static adapter_test::TestSdk* s_sdk = new (std::nothrow) adapter_test::TestSdk();
    if (sdk == nullptr) return KEP_PARA_INVALID;
    if (s_sdk == nullptr) return KEP_ALLOC_MEMORY_ERROR;
    *sdk = s_sdk;
    return 0;
}
