// Discovery answers from the network: the form check must hold for any bytes.
#include <cstddef>
#include <cstdint>

#include "vuz_vantor_sdk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    (void)CVantorSDK::IsDiscoveryAnswer(reinterpret_cast<const char*>(data), size);
    return 0;
}
