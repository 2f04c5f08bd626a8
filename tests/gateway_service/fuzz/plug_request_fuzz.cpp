// Outside input of the plug-in manager's units: the first byte chooses the
// reader, the rest is an XML body put into a zorv message. 0: a trace create
// request; 1: a trace cancel request; 2..: a request naming a channel and its
// device (the session base's decoding).
#include <cstddef>
#include <cstdint>
#include <string>

#include <ace/Message_Block.h>

#include "Cmd.h"
#include "VuzMessageTraceMgr.h"
#include "VuzSessionBase.h"
#include "Xml.h"
#include "zorv_xml_msg.h"

namespace {

class FuzzSession : public BP::CVuzSessionBase {
public:
    int HandleCmd(BP::CCmd*) override { return 0; }
    const char* GetSessionName() const override { return "FuzzSession"; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    BP::CZorvXMLMsg message(0x0A0D, 1, "FUZZ", 0, 0);
    message.SetXML(text.c_str(), static_cast<uint32_t>(text.size() + 1));
    ACE_Message_Block* block = BP::NewMsgBlock(message.GetMsgLength());
    if (block == nullptr || message.encode(block) != 0) {
        BP::DeleteMsgBlock(block);
        return 0;
    }
    VESK::CXml answer;
    if (selector == 0) {
        (void)CMessageTraceMgr::Instance()->CreateDeviceMessageTrace(block, answer);
        (void)CMessageTraceMgr::Instance()->CheckTimeOut();
    } else if (selector == 1) {
        (void)CMessageTraceMgr::Instance()->CancelMessageTraceReq(block, answer);
    } else {
        FuzzSession session;
        std::string subId;
        std::string devId;
        (void)session.AnalyticGetParamReqXmlInfo(block, "Content/VideoInChannelInfo/CameraCode",
                                                 "Content/VideoInChannelInfo/DevCode", subId, devId, answer);
    }
    BP::DeleteMsgBlock(block);
    return 0;
}
