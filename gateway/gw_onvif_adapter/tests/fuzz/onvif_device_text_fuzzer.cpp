// Texts a device sends that the session reads itself: a recording event's
// message (XML) and a media2 option range list. No crash; a range's minimum
// never exceeds its maximum; a read event is true or false.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vuz_onvif_soap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    bool present = false;
    (void)COnvifSoap::ParseRecordMessage(text.c_str(), present);
    MinMax range;
    COnvifSoap::GetMinMax(text.c_str(), range);
    if (range.Min > range.Max) {
        abort();
    }
    return 0;
}
