// HTTP answer header readers over arbitrary text: status, 401 challenge and
// the field parsers.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "VuzHttpStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CCommonHttpStream* stream = new CCommonHttpStream();
    const std::string text(reinterpret_cast<const char*>(data), size);
    (void)CCommonHttpStream::StatusCode(text.c_str());
    _HTTP_AUTH auth;
    std::memset(&auth, 0, sizeof(auth));
    auth.authType = HTTP_AUTH_MAX;
    if (stream->IsUnauthorizedRsp(text.c_str(), auth)) {
        if (std::strlen(auth.szRealm) >= sizeof(auth.szRealm) || std::strlen(auth.szNonce) >= sizeof(auth.szNonce) ||
            std::strlen(auth.szMsgQOP) >= sizeof(auth.szMsgQOP)) {
            __builtin_trap();
        }
    }
    char out[20];
    int room = 20;
    if (stream->ParseSession(text.c_str(), "Content-Length", out, &room, nullptr) == 0 && room > 20) __builtin_trap();
    room = 20;
    int offset = 0;
    if (stream->parseSession(text.c_str(), "Content-Type", out, &room, &offset) == 0 &&
        (room >= 20 || offset > static_cast<int>(size))) {
        __builtin_trap();
    }
    (void)CCommonHttpStream::myStrStr(text.c_str(), static_cast<int>(size), "401");
    return 0;
}
