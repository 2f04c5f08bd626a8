// Scans arbitrary input with the formats callers use; the first byte picks one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "boundsafe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const char* in = input.c_str();
    char a[8];
    char b[4];
    char c[3];
    int i1 = 0, i2 = 0, i3 = 0, i4 = 0, i5 = 0, i6 = 0;
    unsigned u = 0;
    double d = 0;
    int n = 0;
    switch (data[0] % 6) {
        case 0:
            sscanf_s(in, "%4d%2d%2dT%2d%2d%2dZ", &i1, &i2, &i3, &i4, &i5, &i6);
            break;
        case 1:
            sscanf_s(in, "%7s %3[a-z0-9] %x", a, 8u, b, 4u, &u);
            break;
        case 2:
            sscanf_s(in, "%[^:]:%d%n", a, sizeof a, &i1, &n);
            if (n < 0 || static_cast<size_t>(n) > input.size()) {
                std::abort();
            }
            break;
        case 3:
            sscanf_s(in, "%3c%lf %s", c, 3u, &d, b, sizeof b);
            break;
        case 4:
            sscanf_s(in, "%*s %*[^=]=%7[^&]&%s", a, sizeof a, b, sizeof b);
            break;
        default:
            sscanf_s(in, "%d.%d.%d.%d", &i1, &i2, &i3, &i4);
            break;
    }
    return 0;
}
