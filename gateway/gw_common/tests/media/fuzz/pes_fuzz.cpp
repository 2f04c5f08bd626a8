// Bit-exact PS/PES reader over arbitrary bytes, into a small frame.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "VuzHstPESParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CHstPESParse parser;
    std::vector<unsigned char> buf(data, data + size);
    std::vector<unsigned char> out(4096);
    HstPSFrame frame;
    std::memset(&frame, 0, sizeof(frame));
    frame.buf = out.data();
    frame.max = static_cast<int>(out.size());
    HstPSHeader header;
    std::memset(&header, 0, sizeof(header));
    int streamId = 0;
    const int used = parser.ParsePSPacket(&header, buf.empty() ? nullptr : buf.data(), static_cast<int>(buf.size()),
                                          &frame, &streamId);
    if (used > static_cast<int>(size) || frame.length > frame.max || frame.length < 0) __builtin_trap();
    HstPESHeader pes;
    frame.length = 0;
    const int run =
        parser.ParsePESHeader(&pes, buf.empty() ? nullptr : buf.data(), static_cast<int>(buf.size()), &frame);
    if (run > static_cast<int>(size) || frame.length > frame.max) __builtin_trap();
    return 0;
}
