// Adapter records: the bit-field views read as RFC 6184 draws them, the
// fixed layouts (checked at compile time in the headers) seen from a test,
// and the scope logger.
#include <gtest/gtest.h>

#include <cstring>

#include "FunctionLogBeginEnd.h"
#include "vuz_adapter_datatype.h"

namespace {

template <typename T>
T View(unsigned char byte) {
    T view;
    memcpy(&view, &byte, 1);
    return view;
}

TEST(AdapterRecords, NalAndFragmentationHeaderViews) {
    const NALU_HEADER nalu = View<NALU_HEADER>(0x65);
    EXPECT_EQ(0, nalu.F);
    EXPECT_EQ(3, nalu.NRI);
    EXPECT_EQ(5, nalu.TYPE);
    const FU_HEADER start = View<FU_HEADER>(0x85);
    EXPECT_EQ(1, start.S);
    EXPECT_EQ(0, start.E);
    EXPECT_EQ(0, start.R);
    EXPECT_EQ(5, start.TYPE);
    const FU_HEADER end = View<FU_HEADER>(0x45);
    EXPECT_EQ(0, end.S);
    EXPECT_EQ(1, end.E);
    EXPECT_EQ(5, end.TYPE);
    const FU_INDICATOR indicator = View<FU_INDICATOR>(0x7C);
    EXPECT_EQ(3, indicator.NRI);
    EXPECT_EQ(28, indicator.TYPE);
}

TEST(AdapterRecords, SignedKindsAndPackedLayouts) {
    EXPECT_EQ(-1, static_cast<int>(STREAM_TYPE_UN_SET));
    STREAM_TYPE_EX kind = STREAM_TYPE_UN_SET;
    EXPECT_LT(kind, 0);
    EXPECT_EQ(62u, sizeof(PU_SNAP_CONF_REQ));
    EXPECT_EQ(4u, sizeof(RTSP_INTERLEAVED_FRAME_S));
    EXPECT_EQ(36u, sizeof(MASTER_SLAVE_LOCATE_PARA::config));
    EXPECT_EQ(60u, sizeof(CONF_ITEM_MASK));
    EXPECT_EQ(7, PU_DEV_FORM_TYPE_MAX);
    EXPECT_EQ(106, DEV_PROTOCOL_TYPE_MAX);
}

}  // namespace

namespace {

TEST(ScopeLogger, NullTextsStandForNull) {
    CFunction_Log_Begin_End both(nullptr, nullptr);
    EXPECT_EQ("NULL", both.LogInfo());
    EXPECT_EQ("NULL", both.ExtendInfo());
    CFunction_Log_Begin_End given("Handle", "");
    EXPECT_EQ("Handle", given.LogInfo());
    EXPECT_EQ("", given.ExtendInfo());
}

}  // namespace
