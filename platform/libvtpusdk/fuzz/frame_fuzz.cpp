// Frame decoder of the device protocol: decode, re-encode, decode again and
// compare; also the value unescaping.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "VtFrame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vtproto::VtFrameDecoder d;
    // Feed in two chunks so that partial heads and bodies are exercised.
    size_t half = size / 2;
    d.Append(reinterpret_cast<const char*>(data), half);
    vtproto::VtFrame f;
    while (d.Next(f) == vtproto::kVtOk) {
    }
    d.Append(reinterpret_cast<const char*>(data) + half, size - half);
    while (d.Next(f) == vtproto::kVtOk) {
        std::string bytes;
        if (!vtproto::EncodeFrame(f, bytes)) abort();
        vtproto::VtFrameDecoder again;
        again.Append(bytes.data(), bytes.size());
        vtproto::VtFrame g;
        if (again.Next(g) != vtproto::kVtOk || g.fields != f.fields || g.seq != f.seq || g.type != f.type) abort();
        for (const auto& kv : f.fields) {
            std::string raw;
            if (vtproto::UnescapeValue(kv.second, raw) && vtproto::EscapeValue(raw) != kv.second) abort();
        }
    }
    return 0;
}
