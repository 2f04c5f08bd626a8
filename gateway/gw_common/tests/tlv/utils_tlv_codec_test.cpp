// TLV codec: byte layout of the collected and streamed encodings, decoding of
// good and damaged buffers, and the getters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "utils_tlv_codec.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes Flat(TLV_Encoder& e) { return Bytes(e.GetTlvBuf(), e.GetTlvBuf() + e.GetTlvDataLen()); }

Bytes Streamed(const TLV_Encoder& e) {
    Bytes out(e.GetMemBufLength());
    if (!out.empty()) {
        EXPECT_EQ(0u, e.GetMemHandler().MemcpyToChar(reinterpret_cast<char*>(out.data()),
                                                     static_cast<unsigned int>(out.size()), 0));
    }
    return out;
}

Bytes Item(int type, const Bytes& value) {
    Bytes out(8);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(static_cast<uint32_t>(type) >> (8 * i));
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<unsigned char>(value.size() >> (8 * i));
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

const Bytes kExample1 = {0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
                         0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x61, 0x62, 0x00};

TEST(TlvEncoder, CollectedWorkedExampleOrdersByType) {
    TLV_Encoder e;
    EXPECT_EQ(0, e.PutValue(2, "ab"));
    EXPECT_EQ(0, e.PutValue(1, 5));
    EXPECT_EQ(23u, e.GetTlvDataLen());
    ASSERT_EQ(0, e.Encode());
    EXPECT_EQ(kExample1, Flat(e));
}

struct ScalarCase {
    const char* name;
    void (*put)(TLV_Encoder&);
    Bytes value;
};

const ScalarCase kScalarCases[] = {
    {"bool_true", [](TLV_Encoder& e) { e.PutValue(7, true); }, {0x01}},
    {"bool_false", [](TLV_Encoder& e) { e.PutValue(7, false); }, {0x00}},
    {"char", [](TLV_Encoder& e) { e.PutValue(7, 'A'); }, {0x41}},
    {"unsigned_char", [](TLV_Encoder& e) { e.PutValue(7, static_cast<unsigned char>(0xFE)); }, {0xFE}},
    {"short_negative", [](TLV_Encoder& e) { e.PutValue(7, static_cast<short>(-2)); }, {0xFE, 0xFF}},
    {"unsigned_short", [](TLV_Encoder& e) { e.PutValue(7, static_cast<unsigned short>(0x1234)); }, {0x34, 0x12}},
    {"int", [](TLV_Encoder& e) { e.PutValue(7, 0x01020304); }, {0x04, 0x03, 0x02, 0x01}},
    {"unsigned_int", [](TLV_Encoder& e) { e.PutValue(7, 0xA0B0C0D0u); }, {0xD0, 0xC0, 0xB0, 0xA0}},
    {"long_takes_8", [](TLV_Encoder& e) { e.PutValue(7, -1L); }, Bytes(8, 0xFF)},
    {"unsigned_long_long",
     [](TLV_Encoder& e) { e.PutValue(7, 0x0102030405060708ULL); },
     {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
    {"empty_string_is_its_zero", [](TLV_Encoder& e) { e.PutValue(7, ""); }, {0x00}},
    {"bytes_as_given",
     [](TLV_Encoder& e) {
         const unsigned char raw[] = {0, 1, 2};
         e.PutValue(7, raw, 3UL);
     },
     {0x00, 0x01, 0x02}},
};

void PrintTo(const ScalarCase& c, std::ostream* os) { *os << c.name; }

class TlvScalarTest : public ::testing::TestWithParam<ScalarCase> {};

TEST_P(TlvScalarTest, ValueLayout) {
    TLV_Encoder e;
    GetParam().put(e);
    ASSERT_EQ(0, e.Encode());
    EXPECT_EQ(Item(7, GetParam().value), Flat(e));
}

INSTANTIATE_TEST_SUITE_P(Values, TlvScalarTest, ::testing::ValuesIn(kScalarCases),
                         [](const ::testing::TestParamInfo<ScalarCase>& info) { return info.param.name; });

TEST(TlvEncoder, EqualTypesKeepPutOrderAndNegativeTypesComeFirst) {
    TLV_Encoder e;
    e.PutValue(2, static_cast<unsigned char>(0xA));
    e.PutValue(1, static_cast<unsigned char>(0xB));
    e.PutValue(2, static_cast<unsigned char>(0xC));
    e.PutValue(0, static_cast<unsigned char>(0xD));
    e.PutValue(-1, static_cast<unsigned char>(0xE));
    ASSERT_EQ(0, e.Encode());
    Bytes expect;
    for (auto part : {Item(-1, {0xE}), Item(0, {0xD}), Item(1, {0xB}), Item(2, {0xA}), Item(2, {0xC})}) {
        expect.insert(expect.end(), part.begin(), part.end());
    }
    EXPECT_EQ(expect, Flat(e));
}

TEST(TlvEncoder, EmptyEncoderEncodesNothingAndClearAllowsReuse) {
    TLV_Encoder e;
    EXPECT_EQ(0, e.Encode());
    EXPECT_EQ(0u, e.GetTlvDataLen());
    e.PutValue(3, 9);
    ASSERT_EQ(0, e.Encode());
    e.Clear();
    EXPECT_EQ(nullptr, e.GetTlvBuf());
    EXPECT_EQ(0u, e.GetTlvDataLen());
    e.PutValue(1, 5);
    e.PutValue(2, "ab");
    ASSERT_EQ(0, e.Encode());
    EXPECT_EQ(kExample1, Flat(e));
}

TEST(TlvEncoder, NestingCopiesTheInnerBuffer) {
    TLV_Encoder outer;
    {
        TLV_Encoder inner;
        inner.PutValue(1, 5);
        inner.PutValue(2, "ab");
        ASSERT_EQ(0, inner.Encode());
        ASSERT_EQ(0, outer.PutValue(0x4154454D, inner));
    }
    ASSERT_EQ(0, outer.Encode());
    EXPECT_EQ(Item(0x4154454D, kExample1), Flat(outer));
}

TEST(TlvDecoder, ReadsWorkedExampleOne) {
    TLV_Decoder d;
    ASSERT_EQ(0, d.Decode(kExample1.data(), kExample1.size()));
    EXPECT_EQ(23u, d.GetTlvDataLen());
    EXPECT_EQ(1u, d.GetValueCount(1));
    int v = 0;
    ASSERT_EQ(0, d.GetValue(1, &v, 1));
    EXPECT_EQ(5, v);
    unsigned int len = 0;
    ASSERT_EQ(0, d.GetValueLen(2, &len, 1));
    EXPECT_EQ(3u, len);

    char buf[8];
    memset(buf, 'x', sizeof(buf));
    char* bufs[] = {buf};
    unsigned long cap[] = {8};
    ASSERT_EQ(0, d.GetValue(2, bufs, cap, 1));
    EXPECT_EQ(0, memcmp(buf, "ab\0\0\0\0\0\0", 8));
    EXPECT_EQ(3u, cap[0]);

    unsigned long small[] = {2};
    EXPECT_EQ(1, d.GetValue(2, bufs, small, 1));
}

TEST(TlvDecoder, CountAndAbsenceRules) {
    TLV_Encoder e;
    for (int i = 0; i < 3; ++i) e.PutValue(4, i + 10);
    ASSERT_EQ(0, e.Encode());
    TLV_Decoder d;
    ASSERT_EQ(0, d.Decode(e.GetTlvBuf(), e.GetTlvDataLen()));

    int two[2] = {-1, -1};
    EXPECT_EQ(1, d.GetValue(4, two, 2));
    EXPECT_EQ(-1, two[0]);
    int four[4] = {-1, -1, -1, -1};
    ASSERT_EQ(0, d.GetValue(4, four, 4));
    EXPECT_EQ(10, four[0]);
    EXPECT_EQ(12, four[2]);
    EXPECT_EQ(-1, four[3]);

    EXPECT_EQ(0u, d.GetValueCount(5));
    int absent = 0;
    unsigned int len = 0;
    EXPECT_EQ(1, d.GetValue(5, &absent, 1));
    EXPECT_EQ(1, d.GetValueLen(5, &len, 1));
    // An item narrower than the asked type is refused, not over-read.
    unsigned long long wide = 0;
    EXPECT_EQ(1, d.GetValue(4, &wide, 4));
}

struct DecodeCase {
    const char* name;
    Bytes input;
    long result;
    unsigned long items;  // of type 1
};

const DecodeCase kDecodeCases[] = {
    {"empty_buffer", {}, 0, 0},
    {"one_stray_byte", {0x01, 0, 0, 0, 1, 0, 0, 0, 7, 0xAA}, 0, 1},
    {"seven_stray_bytes", {0x01, 0, 0, 0, 1, 0, 0, 0, 7, 1, 2, 3, 4, 5, 6, 7}, 0, 1},
    {"header_at_the_end_claims_bytes", {0x01, 0, 0, 0, 1, 0, 0, 0, 7, 0x01, 0, 0, 0, 9, 0, 0, 0}, 0, 1},
    {"item_longer_than_the_rest", {0x01, 0, 0, 0, 1, 0, 0, 0, 7, 0x01, 0, 0, 0, 9, 0, 0, 0, 1, 2}, 1, 1},
    {"huge_length", {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1}, 1, 0},
    {"zero_length_item_in_the_middle", {0x01, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 0, 0, 1, 0, 0, 0, 7}, 0, 2},
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class TlvDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(TlvDecodeTest, KeepsWholeItemsAndStaysInside) {
    const DecodeCase& c = GetParam();
    // A heap copy of exactly the input, so reading past it is caught by the sanitizers.
    std::vector<unsigned char> input(c.input);
    TLV_Decoder d;
    EXPECT_EQ(c.result,
              d.Decode(input.empty() ? reinterpret_cast<const unsigned char*>("") : input.data(), input.size()));
    EXPECT_EQ(c.items, d.GetValueCount(1));
    EXPECT_EQ(input.size(), d.GetTlvDataLen());
}

INSTANTIATE_TEST_SUITE_P(Buffers, TlvDecodeTest, ::testing::ValuesIn(kDecodeCases),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) { return info.param.name; });

TEST(TlvDecoder, NullBufferIsRefused) {
    TLV_Decoder d;
    EXPECT_EQ(1, d.Decode(nullptr, 4));
}

TEST(TlvStreamed, WorkedExampleTwoAndReadBack) {
    TLV_Encoder a;
    TLV_Encoder b;
    TLV_Encoder c;
    ASSERT_EQ(0, a.EncodeValue(0x09000001, 0x0102030405060708ULL, 8));
    EXPECT_EQ(16u, a.GetMemBufLength());
    ASSERT_EQ(0, b.EncodeMemBuf(1, 0, a.GetMemBufLength(), a.GetMemHandler()));
    EXPECT_EQ(24u, b.GetMemBufLength());
    ASSERT_EQ(0, c.EncodeMemBuf(0x4154454D, 0, b.GetMemBufLength(), b.GetMemHandler()));
    const Bytes expect = {0x4D, 0x45, 0x54, 0x41, 0x18, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
                          0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x09, 0x08, 0x00,
                          0x00, 0x00, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    const Bytes got = Streamed(c);
    ASSERT_EQ(expect, got);

    TLV_Decoder top;
    ASSERT_EQ(0, top.Decode(got.data(), got.size()));
    TLV_Decoder layer2[1];
    ASSERT_EQ(0, top.GetValue(0x4154454D, layer2, 1));
    TLV_Decoder layer3[1];
    ASSERT_EQ(0, layer2[0].GetValue(1, layer3, 1));
    unsigned long long pts = 0;
    ASSERT_EQ(0, layer3[0].GetValue(0x09000001, &pts, 1));
    EXPECT_EQ(0x0102030405060708ULL, pts);
}

TEST(TlvStreamed, SameLayoutAsCollectedInCallOrder) {
    TLV_Encoder streamed;
    const char text[] = "plate";
    ASSERT_EQ(0, streamed.EncodeValue(1, static_cast<char>(3), 1));
    ASSERT_EQ(0, streamed.EncodeValue(2, static_cast<short>(-5), 2));
    ASSERT_EQ(0, streamed.EncodeValue(3, 77, 4));
    ASSERT_EQ(0, streamed.EncodePtrValue(4, text, sizeof(text)));
    TLV_Encoder collected;
    collected.PutValue(1, static_cast<char>(3));
    collected.PutValue(2, static_cast<short>(-5));
    collected.PutValue(3, 77);
    collected.PutValue(4, text);
    ASSERT_EQ(0, collected.Encode());
    EXPECT_EQ(Flat(collected), Streamed(streamed));
}

TEST(TlvStreamed, RefusalsAndPartialAppends) {
    TLV_Encoder e;
    const char* none = nullptr;
    EXPECT_EQ(1, e.EncodePtrValue(9, none, 4));
    EXPECT_EQ(0u, e.GetMemBufLength());
    // An empty value: type and length stay, the value append is refused.
    const char text[] = "x";
    EXPECT_EQ(1, e.EncodePtrValue(9, text, 0));
    EXPECT_EQ(8u, e.GetMemBufLength());
    // A length wider than the value's type is refused before anything is appended.
    e.Clear();
    EXPECT_EQ(1, e.EncodeValue(9, static_cast<short>(1), 4));
    EXPECT_EQ(0u, e.GetMemBufLength());
}

TEST(TlvStreamed, PictureSliceIsCopiedPageByPage) {
    std::string picture(5000, '\0');
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = static_cast<char>(i * 7 + 3);
    MemHandler source;
    unsigned int pos = 0;
    ASSERT_EQ(0u, source.AddCharBuf("head", 4, pos));
    ASSERT_EQ(0u, source.AddCharBuf(picture.data(), static_cast<unsigned int>(picture.size()), pos));
    EXPECT_EQ(4u, pos);

    TLV_Encoder e;
    ASSERT_EQ(0, e.EncodeMemBuf(0xA000012, 4, static_cast<unsigned int>(picture.size()), source));
    const Bytes got = Streamed(e);
    EXPECT_EQ(Item(0xA000012, Bytes(picture.begin(), picture.end())), got);
    // A slice beyond the source is refused.
    EXPECT_EQ(1, e.EncodeMemBuf(0xA000012, 4, 5001, source));
    source.FreeMem();
}

}  // namespace
