// PS to ES parser over arbitrary frames: never reads past the frame, and the
// lengths it reports fit its buffers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "VuzPs2EsParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CPs2EsParse parser;
    // An exact-size copy lets the sanitizer see any read past the frame.
    std::vector<char> frame(data, data + size);
    char* v = nullptr;
    char* a = nullptr;
    unsigned int vl = 0, al = 0;
    if (parser.ParsePSPack(frame.data(), static_cast<int>(frame.size()), v, vl, a, al) == 0) {
        if (vl > CPs2EsParse::VIDEO_BUFFER_SIZE || al > CPs2EsParse::AUDIO_BUFFER_SIZE) __builtin_trap();
        if (vl + al > size) __builtin_trap();
    }
    return 0;
}
