#include "BsmInterface.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace {
const BsmEngineApi* g_engine = nullptr;

template <typename Fn>
bool Resolve(void* lib, const char* name, Fn& out, std::string& why) {
    out = reinterpret_cast<Fn>(dlsym(lib, name));
    if (out == nullptr) why = std::string("missing entry point ") + name;
    return out != nullptr;
}
}  // namespace

BsmBindResult BindBsmEngine(const std::string& libraryPath, BsmEngineApi& api, std::string& why) {
    struct stat st;
    if (::stat(libraryPath.c_str(), &st) != 0) {
        why = "not installed: " + libraryPath;
        return BSM_ABSENT;
    }
    void* lib = dlopen(libraryPath.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (lib == nullptr) {
        const char* e = dlerror();
        why = e != nullptr ? e : "dlopen failed";
        return BSM_BROKEN;
    }
    const bool ok = Resolve(lib, "bsm_init", api.bsm_init, why) && Resolve(lib, "bsm_term", api.bsm_term, why) &&
                    Resolve(lib, "bsm_set_runmode", api.bsm_set_runmode, why) &&
                    Resolve(lib, "bsm_set_alarm_callback", api.bsm_set_alarm_callback, why) &&
                    Resolve(lib, "SetUpdateFaultCallback", api.SetUpdateFaultCallback, why) &&
                    Resolve(lib, "bsm_get_rec_full_policy", api.bsm_get_rec_full_policy, why) &&
                    Resolve(lib, "bsm_get_rec_timer_policy", api.bsm_get_rec_timer_policy, why) &&
                    Resolve(lib, "bsm_set_max_lens_in_config", api.bsm_set_max_lens_in_config, why) &&
                    Resolve(lib, "bsm_get_if_stop_record", api.bsm_get_if_stop_record, why) &&
                    Resolve(lib, "bsm_set_if_stop_record", api.bsm_set_if_stop_record, why);
    if (!ok) {
        dlclose(lib);
        return BSM_BROKEN;
    }
    return BSM_BOUND;
}

const BsmEngineApi* BsmEngine() { return g_engine; }
void SetBsmEngine(const BsmEngineApi* api) { g_engine = api; }
