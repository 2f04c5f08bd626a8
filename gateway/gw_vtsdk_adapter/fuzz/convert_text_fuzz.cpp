// Texts the gateway hands on from the control unit (times, resolutions,
// profiles, switches): the conversions must stay inside their fields for any
// bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "vuz_vantor_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* c = text.c_str();  // cut at the first NUL, as the records' texts are
    PU_TIME_S t;
    memset(&t, 0x55, sizeof(t));
    VTSDKCONVERT::ParseProRecordTimeTosdk(c, t);
    char back[15];
    VTSDKCONVERT::ParseSdkRecordTimeToPro(back, t);
    char plan[7];
    VTSDKCONVERT::ParseSdkRecordPlanTimeToPro(plan, t);
    int32_t value = 0;
    VTSDKCONVERT::ParseResolutionToSkd(c, value, 0);
    VTSDKCONVERT::ParseBitRateTypeToSdk(c, value);
    char profile = 0;
    VTSDKCONVERT::ParseProfileToSdk(c, profile);
    BOOL sw = 0;
    VTSDKCONVERT::ParseSwitchToSdk(sw, c);
    VTSDKCONVERT::ParseWhiteBalanceModeToSdk(sw, c);
    VTSDKCONVERT::ParseBackLightToSdk(value, c);
    return 0;
}
