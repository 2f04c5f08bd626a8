// Outside input of the gateway service: the first byte chooses the reader,
// the rest is its text. 0: a device's ability XML; 1: a GB 35114 server's
// settings XML, then validation and the record's XML; 2..: a request body
// whose device id the routing looks up (XML and JSON request types).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include <ace/Message_Block.h>

#include "Cmd.h"
#include "VuzDeviceAbility.h"
#include "VuzGb35114.h"
#include "VuzMainDevice.h"
#include "VuzService.h"
#include "Xml.h"
#include "zorv_msg_body.h"
#include "zorv_xml_msg.h"

namespace {

const unsigned kRoutedTypes[] = {0x0110, 0x013B, 0x0840, 0x0162, 0x02E2, 0x014D, 0x0501, 0x0503, 0x9A5F, 0xFFFA};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (selector == 0) {
        VESK::CXml xml;
        if (xml.Parse(text.c_str())) {
            xml.GetRootPos();
            BP::CMainDevice device("FUZZ");
            (void)ParseDevAbility(xml, &device);
            VESK::CXml out;
            out.AddElem("Content");
            AppendDevAbilityInfoToXml(&device, out);
        }
        return 0;
    }
    if (selector == 1) {
        static const char* const kNames[] = {"CAServer", "KMSServer", "HSMServer", "SVSServer"};
        VESK::CXml xml;
        if (xml.Parse(text.c_str())) {
            GB35114_SERVER_CFG config;
            std::memset(&config, 0, sizeof(config));
            for (const char* name : kNames) {
                (void)BP::convertGB35114CfgCXml2Struct(name, xml, config);
            }
            (void)BP::checkGB35114CfgValid(config);
            VESK::CXml out;
            (void)BP::convertGB35114CfgStruct2CXml(out, config);
        }
        return 0;
    }
    const unsigned type = kRoutedTypes[selector % (sizeof(kRoutedTypes) / sizeof(kRoutedTypes[0]))];
    BP::CCmd cmd;
    cmd.SetReqID(type);
    ACE_Message_Block* block = nullptr;
    if (selector & 0x80) {
        // The text as a whole zorv message body of the request's kind.
        BP::CZorvXMLMsg xmlMessage(static_cast<uint16_t>(type), 1, "FUZZ", 0, 0);
        BP::CZorvMsgBody jsonMessage(static_cast<uint16_t>(type), 1, "FUZZ", 0, 0, 7);
        BP::CZorvMsgBase& message = (type == 0x02E2 || type == 0x014D) ? static_cast<BP::CZorvMsgBase&>(jsonMessage)
                                                                       : static_cast<BP::CZorvMsgBase&>(xmlMessage);
        xmlMessage.SetXML(text.c_str(), static_cast<uint32_t>(text.size() + 1));
        jsonMessage.SetValue(text.c_str(), static_cast<uint32_t>(text.size() + 1));
        block = new ACE_Message_Block(message.GetMsgLength());
        if (message.encode(block) != 0) {
            block->reset();
        }
    } else {
        // The bytes as they came (raw records, broken headers).
        block = new ACE_Message_Block(text.size() + 1);
        block->copy(text.data(), text.size());
    }
    cmd.SetMsgBlock(block);
    BP::CVuzService service;
    std::string id;
    (void)service.GetDevId(&cmd, id);
    return 0;
}
