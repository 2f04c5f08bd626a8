// The media unit's own header code: byte order, checks, fill rules, queue end.
#include "ZorvHeader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(ZorvHeader, ConvertsTheSixIntegerFieldsAndLeavesTheTextsAsTheyAre) {
    _ZORV_HEADER h;
    std::memset(&h, 0, sizeof(h));
    FillZorvHeader(h, 0x0A16, 0x01020304, 0x0A0B0C0D, "SCU000000000202612170000000001", 116, 0x11223344);
    std::memset(h.Reserve, 0x5A, sizeof(h.Reserve));
    _ZORV_HEADER wire = h;
    zorv_header_hton(wire);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&wire);
    const unsigned char expectedStart[] = {0x01, 0x00, 0x0A, 0x16, 0x01, 0x02, 0x03, 0x04, 0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(0, std::memcmp(expectedStart, b, sizeof(expectedStart)));
    EXPECT_EQ(0, std::memcmp(h.TransactionNo, wire.TransactionNo, 64));
    EXPECT_EQ(0, std::memcmp(h.Reserve, wire.Reserve, 32));
    const unsigned char length[] = {0x00, 0x00, 0x00, 0x74};
    EXPECT_EQ(0, std::memcmp(length, b + 112, 4));
    zorv_header_ntoh(wire);
    EXPECT_EQ(0, std::memcmp(&h, &wire, sizeof(h)));
}

struct CheckCase {
    const char* label;
    uint16_t version;
    uint32_t length;
    bool valid;
};

TEST(ZorvHeader, CommonCheckAcceptsBothVersionsAndAWholeHeader) {
    const CheckCase cases[] = {{"v100_116", 0x0100, 116, true},
                               {"v101_116", 0x0101, 116, true},
                               {"length_115", 0x0100, 115, false},
                               {"v102", 0x0102, 200, false}};
    for (const CheckCase& c : cases) {
        _ZORV_HEADER h;
        std::memset(&h, 0, sizeof(h));
        h.ProtocolVersion = c.version;
        h.PacketLength = c.length;
        EXPECT_EQ(c.valid, check_common_header(h)) << c.label;
    }
}

TEST(ZorvHeader, FillCutsTheTransactionNumberTo63Characters) {
    _ZORV_HEADER h;
    std::memset(&h, 'x', sizeof(h));
    const std::string trans(64, '7');
    FillZorvHeader(h, 2, 1, 0, trans.c_str(), 116, 0);
    EXPECT_EQ(std::string(63, '7'), std::string(h.TransactionNo));
    EXPECT_EQ('x', h.Reserve[0]);  // untouched
    _ZORV_HEADER* none = nullptr;
    FillZorvHeader(none, 2, 1, 0, "x", 116, 0);  // no effect, no crash
}

TEST(ZorvHeader, LinkKeepingTypesGoToTheHeadOfAQueue) {
    for (unsigned t : {0x0000u, 0x0002u, 0x9000u, 0x9002u}) EXPECT_TRUE(IsPriorMsg(static_cast<uint16_t>(t))) << t;
    for (unsigned t : {0x0001u, 0x0500u, 0x9500u, 0x9001u}) EXPECT_FALSE(IsPriorMsg(static_cast<uint16_t>(t))) << t;
}

}  // namespace
