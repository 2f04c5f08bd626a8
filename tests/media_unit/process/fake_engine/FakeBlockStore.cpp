// A stand-in storage engine library for the start-up tests: it records what
// the unit hands it in a file named by FAKE_BSM_TRACE and answers bsm_init
// with FAKE_BSM_INIT_RESULT (0 when unset). It also calls back into the
// program's exported shared settings, as the real engine does.
#include <cstdio>
#include <cstdlib>
#include <string>

class CMUInfo;

namespace {

void Trace(const std::string& line) {
    const char* file = std::getenv("FAKE_BSM_TRACE");
    if (file == nullptr) return;
    FILE* f = std::fopen(file, "a");
    if (f == nullptr) return;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
}

}  // namespace

extern "C" {

typedef void (*BSM_ALARM_CALLBACK)(const char*, const char*, unsigned int, const char*, unsigned int);
typedef void (*BSM_FAULT_UPDATE_CALLBACK)(const char*, long, long, long, int);

int bsm_init(int type, int flags) {
    Trace("bsm_init " + std::to_string(type) + " " + std::to_string(flags));
    const char* r = std::getenv("FAKE_BSM_INIT_RESULT");
    return r != nullptr ? std::atoi(r) : 0;
}
int bsm_term() { return 0; }
void bsm_set_runmode(int mode) { Trace("bsm_set_runmode " + std::to_string(mode)); }
void bsm_set_alarm_callback(BSM_ALARM_CALLBACK cb) {
    Trace(std::string("bsm_set_alarm_callback ") + (cb != nullptr ? "set" : "null"));
    if (cb != nullptr) cb("ALARM_TEST_ON", "ALARM_TEST_OFF", 0, "exceeds_the_threshold", 11);
}
void SetUpdateFaultCallback(BSM_FAULT_UPDATE_CALLBACK cb) {
    Trace(std::string("SetUpdateFaultCallback ") + (cb != nullptr ? "set" : "null"));
}
int bsm_get_rec_full_policy() { return 1; }
int bsm_get_rec_timer_policy() { return 2; }
void bsm_set_max_lens_in_config(unsigned int) {}
int bsm_get_if_stop_record() { return -1; }
void bsm_set_if_stop_record(int) {}
}
