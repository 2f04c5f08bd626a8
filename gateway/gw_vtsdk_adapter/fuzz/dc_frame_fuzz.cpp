// DC framing from the image unit's connections: any bytes, any chunking.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "vuz_vantor_dcframe.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VtDcFramer f;
    size_t pos = 0;
    size_t step = size > 0 ? (data[0] % 7) + 1 : 1;
    VtDcMessage m;
    while (pos < size) {
        size_t n = size - pos < step ? size - pos : step;
        f.Append(reinterpret_cast<const char*>(data) + pos, n);
        pos += n;
        while (f.Next(m) == 0) {
            if (m.payload.size() + KEP_DC_MESSAGE_HEAD_SIZE > static_cast<size_t>(KEP_DC_RECV_BUFFER_MAX)) abort();
            std::string camera, body;
            if (VtDcParseUploadIpcData(m.payload, camera, body) == 0 &&
                VtDcBuildUploadIpcData(camera, body).size() != m.payload.size() + KEP_DC_MESSAGE_HEAD_SIZE)
                abort();
        }
        if (f.Buffered() > static_cast<size_t>(KEP_DC_RECV_BUFFER_MAX)) abort();
    }
    return 0;
}
