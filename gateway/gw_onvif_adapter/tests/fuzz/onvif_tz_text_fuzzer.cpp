// A device's time-zone text through the fuzzy and the special parse: no
// crash, and a recognised offset has at most two hour digits and 45 minutes
// (the fuzzy parse takes the digits as the device wrote them).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "AdapterConfigRecords.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static COnvifSoap* session = new COnvifSoap();
    tt__SystemDateTime sdt;
    tt__TimeZone tz;
    tz.TZ.assign(reinterpret_cast<const char*>(data), size);
    sdt.TimeZone = &tz;
    PU_TIME_CONF_STRU conf = {};
    conf.nDevTimeZone = 20;
    if (session->GetUtcOffsetSecByFuzzyMatch(&sdt, conf) == 0 &&
        (conf.nDevTimeZone < -(99 * 3600 + 45 * 60) || conf.nDevTimeZone > 99 * 3600 + 45 * 60)) {
        abort();
    }
    int offset = 0;
    session->GetUtcOffsetSpecial(&sdt, offset);
    return 0;
}
