// Channel base: the channel code, configuration item marks, media slots and
// the answers of slots left to the base.
#include <gtest/gtest.h>

#include "BPMemStat.h"
#include "test_adapter_objects.h"

namespace {

MainDeviceInfo Info() {
    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strcpy(info.szIP, "10.0.0.9");
    return info;
}

TEST(AdapterLensBase, CodeOfAtMost32Characters) {
    adapter_test::TestDev dev(Info());
    const std::string code32(32, '7');
    adapter_test::TestLens whole(code32.c_str(), 1, dev);
    EXPECT_EQ(code32, whole.GetSubDevID());
    const std::string code33(33, '7');
    adapter_test::TestLens refused(code33.c_str(), 1, dev);
    EXPECT_STREQ("", refused.GetSubDevID());
    adapter_test::TestLens none(nullptr, 1, dev);
    EXPECT_STREQ("", none.GetSubDevID());
}

struct MaskCase {
    const char* name;
    int index;    // the index tested
    char mark;    // the byte at that index (when inside the mask)
    bool valid;   // IsConfItemValid
    bool serial;  // IsSerialParam with only this mark
};

void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.name; }

const MaskCase kMaskCases[] = {
    {"marked", BOTTOM_INDEX - 1, 1, true, false},
    {"mark_two_is_no_mark", VIDEO_ATTRIBUT_HUE_INDEX, 2, false, false},
    {"index_60_never", BOTTOM_INDEX, 1, false, false},
    {"negative_never", -1, 1, false, false},
    {"com_address_is_serial", COM_ADDR_INDEX, 1, true, true},
    {"baud_rate_is_serial", SERIAL_PORT_BAUT_RATE_INDEX, 1, true, true},
    {"ptz_protocol_is_serial", PTZ_CONTROL_PROTOCOL_INDEX, 1, true, true},
    {"port_number_is_not_serial", SERIAL_PORT_NUM_INDEX, 1, true, false},
};

class MaskTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(MaskTest, MarksAndSerialItems) {
    const MaskCase& c = GetParam();
    CONF_ITEM_MASK_STRU mask;
    memset(&mask, 0, sizeof(mask));
    if (c.index >= 0 && c.index < 60) mask.Mask[c.index] = c.mark;
    EXPECT_EQ(c.valid, CAdapterLensBase::IsConfItemValid(&mask, static_cast<_DEVICE_CONFIG_INDEX>(c.index)));
    EXPECT_EQ(c.serial, CAdapterLensBase::IsSerialParam(&mask));
}

INSTANTIATE_TEST_SUITE_P(Items, MaskTest, ::testing::ValuesIn(kMaskCases),
                         [](const ::testing::TestParamInfo<MaskCase>& info) { return info.param.name; });

TEST(AdapterLensBase, TwentyTwoSlotsFreedWithTheChannel) {
    adapter_test::TestDev dev(Info());
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    {
        adapter_test::TestLens lens("cam", 2, dev);
        EXPECT_EQ(before + 1, BP_MemGet(BP_MEM_ID_MAX));
        for (int i = 0; i < VUZ_MEDIA_CHANNEL_NUM; ++i) {
            CMediaChannel* slot = lens.GetMediaChannel(i);
            ASSERT_NE(nullptr, slot) << i;
            EXPECT_EQ(nullptr, slot->m_pMediaBufWithRTP);
            EXPECT_EQ(nullptr, slot->m_pSendStreamFunc);
            EXPECT_TRUE(slot->m_NaluList.empty());
        }
        EXPECT_EQ(nullptr, lens.GetMediaChannel(-1));
        EXPECT_EQ(nullptr, lens.GetMediaChannel(22));
        // A packet buffer made by the adapter is owned by the slot from then on.
        lens.GetMediaChannel(12)->m_pMediaBufWithRTP = new ACE_Message_Block(1433);
    }
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX));
}

TEST(AdapterLensBase, SlotsLeftToTheBase) {
    adapter_test::TestDev dev(Info());
    adapter_test::TestLens lens("cam", 2, dev);
    PU_SET_VIDEO_MASK_STRU mask;
    std::list<_AREA_INFO_EX> areas;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, lens.SetVideoMaskParamEx(mask, areas));
    MSG_PTZ_GET_GUARD_INFO_RSP guard;
    EXPECT_EQ(KEP_VUZ_UNSUPPORT_PTZ_CMD, lens.GetGuardInfoParam(guard));
    EXPECT_EQ(ONVIF_PROFILE_ABNORMAL_NORMAL, lens.GetChannelAbnormalFlag());
    EXPECT_EQ(0, lens.Init());
    EXPECT_EQ(0, lens.CheckSpecialCase(nullptr));
    std::string sdp = "stale";
    EXPECT_EQ(KEP_NULL_POINTER, lens.EncodeRspSDP(nullptr, sdp));
    EXPECT_TRUE(sdp.empty());
    std::string url;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, lens.EncodeRTSPUrl(nullptr, url));
}

}  // namespace
