// The message base: attaching received buffers, building messages, the XML
// body element, the received-message checks.
#include "MuMsgFactory.h"
#include "MuZorvMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A received buffer: prefix (socket 7), host-order header, body, zero byte.
std::vector<char> Received(uint16_t type, uint32_t packetLength, uint16_t version = 0x0100) {
    std::vector<char> buf(20 + packetLength + 1, 0);
    const int index = 7;
    std::memcpy(buf.data(), &index, 4);
    _ZORV_HEADER h;
    std::memset(&h, 0, sizeof(h));
    FillZorvHeader(h, type, 3, 4, "T1", packetLength, 0);
    h.ProtocolVersion = version;
    std::memcpy(buf.data() + 20, &h, sizeof(h));
    return buf;
}

struct Check {
    const char* label;
    uint32_t packetLength;
    int lengthDelta;
    uint16_t version;
    int result;
};

TEST(MuZorvMessage, ChecksReceivedMessages) {
    const Check cases[] = {
        {"with_body", 150, 0, 0x0100, 0},
        {"header_only_136", 116, 0, 0x0100, -1},
        {"nonce_version", 150, 0, 0x0101, 2},
        {"length_off_by_one", 150, 1, 0x0100, 2},
    };
    for (const Check& c : cases) {
        std::vector<char> buf = Received(0x0500, c.packetLength, c.version);
        CMuCommonRsp msg(0x0500);
        ASSERT_EQ(0, msg.create(buf.data(), static_cast<unsigned>(20 + c.packetLength + c.lengthDelta))) << c.label;
        EXPECT_EQ(7, msg.getSendSocket()) << c.label;
        EXPECT_EQ(c.result, msg.CMuZorvMessage::checkMessage()) << c.label;
    }
    CMuCommonRsp msg(1);
    std::vector<char> shortBuf = Received(0x0500, 116);
    EXPECT_EQ(2, msg.create(shortBuf.data(), 135));
    EXPECT_EQ(2, msg.create(nullptr, 200));
}

TEST(MuZorvMessage, BuildsAHeaderAndAnXmlBodyElementInNetworkOrder) {
    CMuCommonRsp msg(0x9A16);
    const std::string xml = "<Content/>";
    ASSERT_EQ(0, msg.create(static_cast<unsigned>(122 + xml.size()), "TRANS", 9, 8, 3));
    ASSERT_EQ(0, msg.initMsgBody(xml.c_str(), static_cast<unsigned>(xml.size())));
    const ZORV_MSG_HEADER* h = msg.getMsgHeader();
    EXPECT_EQ(0x9A16, h->MsgType);
    EXPECT_EQ(122 + xml.size(), h->PacketLength);
    EXPECT_EQ(0u, h->RspCode);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(msg.getBinaryData());
    const unsigned char element[] = {0x00, 0x01, 0x00, 0x00, 0x00, static_cast<unsigned char>(xml.size())};
    EXPECT_EQ(0, std::memcmp(element, b + 116, 6));
    EXPECT_EQ(xml, std::string(reinterpret_cast<const char*>(b) + 122, xml.size()));
    // A text longer than the message is refused rather than written past the buffer.
    EXPECT_EQ(1, msg.initMsgBody("<Content>longer</Content>", 25));
    EXPECT_EQ(1, msg.initMsgBody(nullptr, 3));
}

TEST(MuZorvMessage, HeaderOnlyMessageAndA64CharacterTransactionNumber) {
    CMuCommonRsp msg(0x9002);
    const std::string trans(64, '9');
    ASSERT_EQ(0, msg.create(116, trans.c_str(), 0, 0, 0));
    EXPECT_EQ(116u, msg.getMsgHeader()->PacketLength);
    EXPECT_EQ(trans, std::string(msg.getTransactionNo(), 64));  // fills the field, no terminator
    EXPECT_EQ(2, msg.create(115, nullptr, 0, 0, 0));
}

TEST(MuZorvMessage, ValueRangeExcludesBothBounds) {
    CMuCommonRsp msg(0);
    EXPECT_EQ(1, msg.checkValueRange(5, 5, 10));
    EXPECT_EQ(1, msg.checkValueRange(10, 5, 10));
    EXPECT_EQ(0, msg.checkValueRange(6, 5, 10));
}

}  // namespace
