// The protocol object's receive path over arbitrary bytes: framing, inflation, log-on and
// dispatch, on a server link that requires authentication. The first byte sets the read size.
#include <cstdint>
#include <string>

#include "zorv_test_link.h"

namespace {

int64_t g_clock = 1700000000;

class FuzzProtocol : public zorvtest::TestZORVP {};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) {
        return 0;
    }
    BP::CZORVP::ClearFailureTable();
    size_t chunk = static_cast<size_t>(data[0]) * 7 + 1;
    std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        zorvtest::Side side(false, &g_clock, "accepted-f", "SCU#server");
        side.proto->SetAuthType(BP::AUTH_PASSWD);
        side.proto->SetAuthKey("stored");
        side.proto->plainKey = "fuzz-key";
        side.proto->SetAuthMessageList({0x0500});
        // A small body limit, so that skipped bodies are reached with short inputs.
        side.proto->SetMaxBodySize(4096);
        side.proto->NotifyOpen();
        side.Feed(bytes, chunk);
        g_clock += 100;
        side.proto->Routing();
        // Whatever came in, the protocol keeps a consistent buffer.
        if (side.proto->IsLinkOpen() &&
            side.proto->GetDataStart() + side.proto->GetDataLength() > side.proto->GetBufferSize()) {
            __builtin_trap();
        }
    }
    return 0;
}
