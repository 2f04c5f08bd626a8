// Reads arbitrary bytes as an alarm-status store file; a store that reads
// must write back to the same bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "alarm_store_format.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<VESK::Alarm_Item> items;
    if (kepalarm::DecodeStore(data, size, items)) {
        for (const VESK::Alarm_Item& item : items) {
            if (!kepalarm::ItemIsTerminated(item)) std::abort();
        }
        const std::string again = kepalarm::EncodeStore(items);
        if (again.size() != size || std::memcmp(again.data(), data, size) != 0) std::abort();
    } else if (!items.empty()) {
        std::abort();
    }
    return 0;
}
