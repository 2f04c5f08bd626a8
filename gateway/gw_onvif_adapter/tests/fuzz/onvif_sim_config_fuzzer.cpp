// The simulator's configuration reader over arbitrary text: no crash, and a
// refused text leaves the output untouched.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "onvif_sim_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    SimConfig cfg;
    cfg.user = "untouched";
    std::string err;
    if (ParseSimConfig(text, cfg, err) != 0 && (cfg.user != "untouched" || err.empty())) {
        abort();
    }
    return 0;
}
