// A posted notification request through the parser: no crash, and every
// alarm block has the documented size and terminated fields.
#include <ace/Message_Block.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vuz_onvif_event_parser.h"

namespace {

class CheckingSink : public IOnvifAlarmSink {
public:
    void DealAlarmMsgAndSend2SCU(ACE_Message_Block*& block) override {
        const char* b = block->rd_ptr();
        uint32_t codeLen = 0;
        std::memcpy(&codeLen, b + 100, 4);
        if (block->length() != 105 + codeLen || b[15] != 0 || b[35] != 0 || b[67] != 0 || b[99] != 0 ||
            b[104 + codeLen] != 0 || std::strlen(b + 104) != codeLen) {
            abort();
        }
        block->release();
        block = nullptr;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CheckingSink sink;
    COnvifEventParser parser(&sink);
    const std::string text(reinterpret_cast<const char*>(data), size);
    parser.HandleSubscriptionMessage(text.c_str());
    const size_t half = text.size() / 2;
    parser.HandlePullPointMessage(text.substr(0, half), text.substr(half), "10.0.0.1");
    return 0;
}
