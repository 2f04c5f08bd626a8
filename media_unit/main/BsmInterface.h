// The storage engine interface the media unit binds to: the entry points of
// the engine library libblockstore that start-up and the task call. The engine
// is loaded from the unit's lib folder when installed; without it the unit
// runs with storage reported as absent (no recording, no playback from store).
// Thread notes: Bind runs once on the start-up thread; the table is read-only after.
#pragma once

#include <string>

extern "C" {
// Engine alarm: (alarm type, resume type, kind, parameter text, alarm id).
typedef void (*BSM_ALARM_CALLBACK)(const char* alarmType, const char* resumeType, unsigned int kind, const char* param,
                                   unsigned int alarmId);
// Recording fault: (camera id, current time, begin, end, update flag).
typedef void (*BSM_FAULT_UPDATE_CALLBACK)(const char* cameraId, long now, long begin, long end, int flag);
}

// Entry points (symbol names in the engine library).
struct BsmEngineApi {
    int (*bsm_init)(int type, int flags);                          // "bsm_init": 0 started
    int (*bsm_term)();                                             // "bsm_term"
    void (*bsm_set_runmode)(int mode);                             // "bsm_set_runmode"
    void (*bsm_set_alarm_callback)(BSM_ALARM_CALLBACK cb);         // "bsm_set_alarm_callback"
    void (*SetUpdateFaultCallback)(BSM_FAULT_UPDATE_CALLBACK cb);  // "SetUpdateFaultCallback"
    int (*bsm_get_rec_full_policy)();                              // "bsm_get_rec_full_policy"
    int (*bsm_get_rec_timer_policy)();                             // "bsm_get_rec_timer_policy"
    void (*bsm_set_max_lens_in_config)(unsigned int maxLens);      // "bsm_set_max_lens_in_config"
    int (*bsm_get_if_stop_record)();                               // "bsm_get_if_stop_record"
    void (*bsm_set_if_stop_record)(int value);                     // "bsm_set_if_stop_record"
};

enum BsmBindResult { BSM_BOUND = 0, BSM_ABSENT = 1, BSM_BROKEN = 2 };

// Loads `libraryPath` and resolves every entry point. BSM_ABSENT when the file
// does not exist; BSM_BROKEN when it cannot be loaded or lacks an entry point.
BsmBindResult BindBsmEngine(const std::string& libraryPath, BsmEngineApi& api, std::string& why);
// The bound table, or null while storage is absent.
const BsmEngineApi* BsmEngine();
void SetBsmEngine(const BsmEngineApi* api);
