#include "RtpPacket.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "KepByteOrder.h"
#include "kep_test_util.h"

using kep::test::Val;

namespace {

// An RTP packet: first byte, CSRC count, optional extension (profile, data
// words), payload bytes and padding bytes (count in the last byte).
std::vector<char> MakePacket(uint8_t cc, bool ext, uint16_t profile, uint16_t words, size_t payload, uint8_t padding) {
    std::vector<char> p(12 + 4 * cc);
    p[0] = static_cast<char>(0x80 | (padding ? 0x20 : 0) | (ext ? 0x10 : 0) | cc);
    p[1] = static_cast<char>(0x80 | 99);
    KEP_PutBE16(&p[2], 0x1234);
    KEP_PutBE32(&p[4], 0xA0B0C0D0);
    KEP_PutBE32(&p[8], 0x01020304);
    if (ext) {
        size_t at = p.size();
        p.resize(at + 4 + 4 * words, 0);
        KEP_PutBE16(&p[at], profile);
        KEP_PutBE16(&p[at + 2], words);
    }
    p.insert(p.end(), payload, 'x');
    if (padding) {
        p.insert(p.end(), padding - 1, 0);
        p.push_back(static_cast<char>(padding));
    }
    return p;
}

struct ParseCase {
    const char* name;
    std::vector<char> packet;
    bool needPadding;
    int viewResult;    // CRtpPacket::ParsePacket
    int recordResult;  // CNomemRtpPacket::parse
    uint32_t headLen;
    uint32_t viewPacketLen;
    uint32_t recordPacketLen;
    bool eightByteView;
    bool fillInView;
    bool muView;
};

TEST(RtpPacketTest, BothParsersOverCaseTable) {
    const std::vector<ParseCase> cases = {
        {"header only", MakePacket(0, false, 0, 0, 0, 0), false, -1, -1, 12, 12, 12, false, false, false},
        {"header only, padding kept", MakePacket(0, false, 0, 0, 0, 0), true, -1, 0, 12, 12, 12, false, false, false},
        {"plain payload", MakePacket(0, false, 0, 0, 5, 0), false, 0, 0, 12, 17, 17, false, false, false},
        {"padding stripped", MakePacket(0, false, 0, 0, 5, 4), false, 0, 0, 12, 17, 17, false, false, false},
        {"padding kept", MakePacket(0, false, 0, 0, 5, 4), true, 0, 0, 12, 17, 21, false, false, false},
        {"private 12-byte data", MakePacket(0, true, 0x5654, 3, 1, 0), false, 0, 0, 28, 29, 29, true, true, false},
        {"private 20-byte data", MakePacket(0, true, 0x5654, 5, 1, 0), false, 0, 0, 36, 37, 37, true, true, true},
        {"private 8-byte data", MakePacket(0, true, 0x5654, 2, 1, 0), false, 0, 0, 24, 25, 25, true, false, false},
        {"second private profile", MakePacket(0, true, 0x484B, 5, 1, 0), false, 0, 0, 36, 37, 37, true, true, true},
        {"other profile", MakePacket(0, true, 0xBEDE, 5, 1, 0), false, 0, 0, 36, 37, 37, false, false, false},
        {"private profile, 4 bytes of data: no view past them", MakePacket(0, true, 0x5654, 1, 1, 0), false, 0, 0, 20,
         21, 21, false, false, false},
        {"private profile, no data", MakePacket(0, true, 0x5654, 0, 6, 0), false, 0, 0, 16, 22, 22, false, false,
         false},
        {"15 CSRC, no payload", MakePacket(15, false, 0, 0, 0, 0), false, -1, -1, 72, 72, 72, false, false, false},
        {"15 CSRC, payload", MakePacket(15, false, 0, 0, 1, 0), false, 0, 0, 72, 73, 73, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> a = c.packet;
        CRtpPacket view;
        ASSERT_EQ(c.viewResult, view.ParsePacket(a.data(), static_cast<uint32_t>(a.size()), true));
        if (c.viewResult == 0) {
            EXPECT_EQ(c.headLen, view.GetHeadLen());
            EXPECT_EQ(c.viewPacketLen, view.GetPacketLen());
            EXPECT_EQ(0x1234, view.GetSeqNum());
            EXPECT_EQ(0xA0B0C0D0u, view.GetTimeStamp());
            EXPECT_EQ(99, view.GetPayloadType());
            EXPECT_TRUE(view.GetMarker());
            EXPECT_EQ(c.fillInView, view.GetExtHaveFillInData() != nullptr);
        }
        std::vector<char> b = c.packet;
        RTP_PACK_INFO info;
        memset(&info, 0x55, sizeof(info));
        ASSERT_EQ(c.recordResult,
                  CNomemRtpPacket::parse(info, b.data(), static_cast<uint32_t>(b.size()), c.needPadding));
        if (c.recordResult == 0) {
            EXPECT_EQ(c.headLen, Val(info.HeadLen));
            EXPECT_EQ(c.recordPacketLen, Val(info.PacketLen));
            EXPECT_EQ(12u + 4u * (static_cast<uint8_t>(b[0]) & 0x0F), Val(info.FixedHeadLen));
            EXPECT_EQ(reinterpret_cast<RTP_FIXED_HEADER*>(b.data()), Val(info.FixedHead));
            EXPECT_EQ(c.eightByteView, Val(info.ExtData) != nullptr);
            EXPECT_EQ(c.fillInView, Val(info.ExtDataHaveFillIn) != nullptr);
            EXPECT_EQ(c.muView, Val(info.MuExtData) != nullptr);
            if (Val(info.ExtData) != nullptr) {
                EXPECT_EQ(b.data() + info.FixedHeadLen + 4, reinterpret_cast<char*>(Val(info.ExtData)));
            }
        }
    }
}

TEST(RtpPacketTest, RecordParserClearsPaddingBitOnlyWhenItStripsPadding) {
    // Stripped: P bit cleared in the packet, so the first PacketLen bytes form a valid packet.
    std::vector<char> p = MakePacket(0, false, 0, 0, 5, 4);
    RTP_PACK_INFO info;
    ASSERT_EQ(0, CNomemRtpPacket::parse(info, p.data(), static_cast<uint32_t>(p.size()), false));
    EXPECT_EQ(0, p[0] & 0x20);
    CRtpPacket again;
    ASSERT_EQ(0, again.ParsePacket(p.data(), info.PacketLen, true));
    EXPECT_EQ(17u, again.GetPacketLen());

    // Count not below the length: nothing stripped, P bit stays.
    std::vector<char> big = MakePacket(0, false, 0, 0, 5, 0);
    big[0] |= 0x20;
    big.back() = static_cast<char>(200);
    ASSERT_EQ(0, CNomemRtpPacket::parse(info, big.data(), static_cast<uint32_t>(big.size()), false));
    EXPECT_EQ(big.size(), info.PacketLen);
    EXPECT_NE(0, big[0] & 0x20);

    // The second private profile right after the CSRC list keeps the padding
    // in the record parser; the view still strips it from its length.
    std::vector<char> hk = MakePacket(0, true, 0x484B, 2, 3, 2);
    ASSERT_EQ(0, CNomemRtpPacket::parse(info, hk.data(), static_cast<uint32_t>(hk.size()), false));
    EXPECT_EQ(hk.size(), info.PacketLen);
    EXPECT_NE(0, hk[0] & 0x20);
    CRtpPacket view;
    ASSERT_EQ(0, view.ParsePacket(hk.data(), static_cast<uint32_t>(hk.size()), true));
    EXPECT_EQ(hk.size() - 2, view.GetPacketLen());
}

TEST(RtpPacketTest, RejectsMalformedPackets) {
    struct Bad {
        const char* name;
        std::vector<char> packet;
    };
    std::vector<char> version1 = MakePacket(0, false, 0, 0, 4, 0);
    version1[0] = static_cast<char>((version1[0] & 0x3F) | 0x40);
    std::vector<char> shortCsrc = MakePacket(0, false, 0, 0, 4, 0);
    shortCsrc[0] |= 0x05;  // claims 5 CSRC in 16 bytes
    std::vector<char> noExtHead = MakePacket(0, false, 0, 0, 2, 0);
    noExtHead[0] |= 0x10;  // X bit, 14 bytes
    std::vector<char> extTooLong = MakePacket(0, true, 0x5654, 5, 0, 0);
    extTooLong.resize(30);  // data claims 20 bytes, 14 present
    const std::vector<Bad> cases = {
        {"too short", std::vector<char>(11, '\x80')},
        {"version 1", version1},
        {"CSRC list past the end", shortCsrc},
        {"no room for extension header", noExtHead},
        {"no room for extension data", extTooLong},
        {"one byte above the limit", MakePacket(0, false, 0, 0, CRtpPacket::iRtpPacketMaxBytes - 11, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> a = c.packet;
        CRtpPacket view;
        EXPECT_EQ(-1, view.ParsePacket(a.data(), static_cast<uint32_t>(a.size()), true));
        RTP_PACK_INFO info;
        EXPECT_EQ(-1, CNomemRtpPacket::parse(info, a.data(), static_cast<uint32_t>(a.size()), false));
    }
    std::vector<char> limit = MakePacket(0, false, 0, 0, CRtpPacket::iRtpPacketMaxBytes - 12, 0);
    CRtpPacket view;
    EXPECT_EQ(0, view.ParsePacket(limit.data(), static_cast<uint32_t>(limit.size()), true));
    RTP_PACK_INFO info;
    EXPECT_EQ(-1, CNomemRtpPacket::parse(info, nullptr, 20, false));
    EXPECT_EQ(-1, CNomemRtpPacket::parse(info, limit.data(), 0, false));
    EXPECT_EQ(-1, view.ParsePacket(nullptr, 20, true));
}

TEST(RtpPacketTest, GeneratedPacketWithPrivateExtensionParsesBack) {
    char buf[64];
    memset(buf, 0x77, sizeof(buf));
    CRtpPacket gen;
    ASSERT_EQ(0, gen.GeneratePacket(buf, 12));
    ASSERT_EQ(0, gen.SetExtension(true));
    ASSERT_EQ(0, gen.SetSeqNum(0xFFFE));
    ASSERT_EQ(0, gen.SetTimeStamp(123456789));
    uint32_t wireSsrc = 0;
    memcpy(&wireSsrc, "\x11\x22\x33\x44", 4);
    ASSERT_EQ(0, gen.SetSSRC(wireSsrc));
    ASSERT_EQ(0, gen.SetPayloadType(0xE0));  // only 7 bits kept
    ASSERT_EQ(0, gen.SetMarker(true));
    ASSERT_EQ(0, gen.GenerateExtensionPacket(buf + 12, 24));
    const RTP_EXTENSION_DATA_S_EX* fill = gen.GetExtHaveFillInData();
    ASSERT_EQ(reinterpret_cast<const void*>(buf + 16), fill);
    EXPECT_EQ(0u, Val(fill->ulEncryptExLen));
    EXPECT_EQ(5, KEP_GetBE16(buf + 14));
    EXPECT_EQ(0x5654, KEP_GetBE16(buf + 12));
    EXPECT_EQ(36u, gen.GetHeadLen());
    EXPECT_EQ(36u, gen.GetPacketLen());

    RTP_EXTENSION_DATA_S_EX fillIn = {};
    fillIn.ulEncryptExLen = 7;
    fillIn.usWaterMarkType = 0x0100;
    ASSERT_EQ(0, gen.SetExtHaveFillInData(fillIn));

    memcpy(buf + 36, "PAY", 3);
    CRtpPacket back;
    ASSERT_EQ(0, back.ParsePacket(buf, 39, true));
    EXPECT_EQ(0xFFFE, back.GetSeqNum());
    EXPECT_EQ(123456789u, back.GetTimeStamp());
    EXPECT_EQ(0x60, back.GetPayloadType());
    EXPECT_TRUE(back.GetMarker());
    EXPECT_EQ(0, memcmp(buf + 8, "\x11\x22\x33\x44", 4)) << "SSRC kept unconverted";
    EXPECT_EQ(7u, Val(back.GetExtHaveFillInData()->ulEncryptExLen)) << "fill-in length in host order";
    EXPECT_EQ(0x80, static_cast<uint8_t>(buf[0]) & 0xC0);
    EXPECT_EQ(0x10, buf[0] & 0x10);
    ASSERT_EQ(0, back.SetExtensionProfile(0x1111));
    EXPECT_EQ(0x1111, KEP_GetBE16(buf + 12));
}

TEST(RtpPacketTest, SettersWithoutPacketFailAndFillInWithoutViewChangesNothing) {
    CRtpPacket none;
    EXPECT_EQ(-1, none.SetSeqNum(1));
    EXPECT_EQ(-1, none.SetMarker(true));
    EXPECT_EQ(-1, none.SetExtensionProfile(1));
    EXPECT_EQ(0, none.GetSeqNum());
    EXPECT_EQ(nullptr, none.GetExtHaveFillInData());

    std::vector<char> p = MakePacket(0, true, 0x5654, 2, 4, 0);
    const std::vector<char> before = p;
    CRtpPacket view;
    ASSERT_EQ(0, view.ParsePacket(p.data(), static_cast<uint32_t>(p.size()), true));
    RTP_EXTENSION_DATA_S_EX fill;
    memset(&fill, 0xEE, sizeof(fill));
    EXPECT_EQ(0, view.SetExtHaveFillInData(fill));
    EXPECT_EQ(before, p);
    EXPECT_EQ(-1, view.GenerateExtensionPacket(p.data(), 3));
}

}  // namespace
