// Arbitrary bytes as a received signalling message: the header is converted
// and checked as the connection handlers do, the message object is built by
// the factory from a prefixed block and checked, and the body is read through
// the binary stream with every reader (integers, octet strings, texts, seeks).
#include "MuMsgFactory.h"
#include "StreamBuff.h"
#include "ZorvHeader.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size >= ZORV_HDR_LEN) {
        _ZORV_HEADER hdr;
        std::memcpy(&hdr, data, sizeof(hdr));
        zorv_header_ntoh(hdr);
        if (check_common_header(hdr) && hdr.PacketLength <= size && hdr.PacketLength <= MU_ZORV_MAX_PACKET_LENGTH) {
            // The block as the handlers build it: prefix, host-order header, body, zero.
            std::vector<char> block(ZORV_PREFIX_LEN + hdr.PacketLength + 1, 0);
            std::memcpy(block.data() + ZORV_PREFIX_LEN, &hdr, sizeof(hdr));
            std::memcpy(block.data() + ZORV_PREFIX_LEN + ZORV_HDR_LEN, data + ZORV_HDR_LEN,
                        hdr.PacketLength - ZORV_HDR_LEN);
            CMuZorvMessage* msg = nullptr;
            if (CMuMsgFactory::instance()->createZorvMsg(block.data(), ZORV_PREFIX_LEN + hdr.PacketLength, msg) == 0) {
                msg->checkMessage();
                msg->dump();
            }
            CMuMsgFactory::instance()->destroyZorvMsg(msg);
        }
    }
    std::vector<char> copy(data, data + size);
    IStreamBuff stream(copy.data(), static_cast<int>(copy.size()));
    char text[64];
    size_t at = 0;
    while (at < size && stream.GetCurDataPos() < static_cast<int>(size)) {
        const int before = stream.GetCurDataPos();
        unsigned char c = 0;
        unsigned short s = 0;
        unsigned int i = 0;
        unsigned long l = 0;
        long sl = 0;
        switch (data[at++] % 8) {
            case 0:
                stream >> c;
                break;
            case 1:
                stream >> s;
                break;
            case 2:
                stream >> i;
                break;
            case 3:
                stream >> l >> sl;
                break;
            case 4:
                stream >> IStreamBuff::COctect(text, sizeof(text), 1);
                break;
            case 5:
                stream >> IStreamBuff::COctect(text, static_cast<int>(data[at - 1] % sizeof(text)), 0);
                break;
            case 6:
                stream.Seek(static_cast<IStreamBuff::eFROM>(data[at - 1] % 4), static_cast<int8_t>(data[at - 1]));
                break;
            default:
                stream << static_cast<unsigned int>(at) << "x";
                break;
        }
        if (stream.GetCurDataPos() == before && stream.GetError() != 0) break;
    }
    stream.ResizeBuff(static_cast<int>(size));
    return 0;
}
