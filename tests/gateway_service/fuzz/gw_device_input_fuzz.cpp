// Outside input of the device model: the first byte chooses the reader, the
// rest is the message block. 0: a peer gateway's public-key answer; 1: its
// answer to a URL; 2..6: a stream record or an XML command whose lens a
// GB/T 28181 main device looks up.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <ace/Message_Block.h>

#include "Cmd.h"
#include "VTSDKURLSecurityClient.h"
#include "VuzT28181MainDevice.h"

namespace {

// Never sends: the fuzzer feeds the answers directly.
class NoLink : public IVtsdkUrlLink {
public:
    bool GetPeerLink(uint32_t&, std::string&) override { return false; }
    BP::CCmd* SyncSendReqMsg(uint32_t, int, const char*, const std::string&, uint32_t, const void*, uint32_t,
                             uint32_t) override {
        return nullptr;
    }
};

const unsigned kLensTypes[] = {0x0501, 0x0502, 0x0503, 0x0504, 0x0507, 0x0301};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    ACE_Message_Block* block = BP::NewMsgBlock(size);
    if (block == nullptr) return 0;
    if (size > 1) std::memcpy(block->wr_ptr(), data + 1, size - 1);
    block->wr_ptr(size - 1);
    BP::CCmd cmd;
    cmd.SetMsgBlock(block);
    if (selector < 2) {
        NoLink link;
        VTSDKURLSecurityClient client(&link);
        client.Init();
        if (selector == 0) {
            (void)client.HandlePublicKeyResponse(&cmd);
        } else {
            (void)client.HandleExchangeKeyResponse(&cmd);
        }
        return 0;
    }
    static T28181MainDevice* device = [] {
        T28181MainDevice* made = new T28181MainDevice();
        made->SetDevID("34020000001320000001");
        return made;
    }();
    cmd.SetReqID(kLensTypes[selector % (sizeof(kLensTypes) / sizeof(kLensTypes[0]))]);
    (void)device->GetDeviceLensID(cmd);
    return 0;
}
