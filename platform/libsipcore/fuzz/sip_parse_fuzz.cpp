// Fuzz target: the SIP message parse path of the stack.
#include <cstddef>
#include <cstdint>

#include "SipStack/SipMessageParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    KepVesk::SipStack::SipParsedMessage out;
    KepVesk::SipStack::SipMessageParser::Parse(reinterpret_cast<const char*>(data), size, out);
    return 0;
}
