// Device base: the ability record's channel array, cached abilities, login
// state and the answers of slots left to the base.
#include <gtest/gtest.h>

#include "BPMemStat.h"
#include "test_adapter_objects.h"

namespace {

// Fields of packed records are read by value: a reference to one may be misaligned.
template <typename T>
T Val(T v) {
    return v;
}

MainDeviceInfo Info() {
    MainDeviceInfo info;
    memset(&info, 0, sizeof(info));
    strcpy(info.szIP, "10.0.0.8");
    strcpy(info.szDevID, "dev-1");
    strcpy(info.szUserName, "admin");
    info.nPort = 80;
    return info;
}

TEST(AdapterDevBase, ChannelArrayIsCappedNumberedAndMadeOnce) {
    adapter_test::TestDev dev(Info());
    const int before = BP_MemGet(BP_MEM_ID_MAX);
    {
        VUZ_DEVICE_ABILITY_INFO ability;
        ability.VideoInputChannelNum = 300;
        VIDEO_CHANNEL_INFO* channels = dev.GetVideoChannelInfo(ability);
        ASSERT_NE(nullptr, channels);
        EXPECT_EQ(256, Val(ability.VideoInputChannelNum));
        EXPECT_EQ(0u, Val(channels[0].realChannelID));
        EXPECT_EQ(255u, Val(channels[255].realChannelID));
        EXPECT_EQ(0, channels[255].aucCameraCode[0]);
        EXPECT_EQ(channels, dev.GetVideoChannelInfo(ability));
        EXPECT_EQ(before + 1, BP_MemGet(BP_MEM_ID_MAX));
    }
    EXPECT_EQ(before, BP_MemGet(BP_MEM_ID_MAX));
    VUZ_DEVICE_ABILITY_INFO none;
    EXPECT_EQ(nullptr, dev.GetVideoChannelInfo(none));
}

TEST(AdapterDevBase, CachedAbilityLoginAndBaseAnswers) {
    adapter_test::TestDev dev(Info());
    EXPECT_EQ("", dev.GetCacheDeviceAbility());
    Json::Value ability;
    ability["Channels"] = 4;
    dev.SetCachedAbility(ability);
    EXPECT_NE(std::string::npos, dev.GetCacheDeviceAbility().find("\"Channels\" : 4"));

    EXPECT_FALSE(dev.GetLoginStatus());
    EXPECT_EQ(0, dev.Init());
    EXPECT_TRUE(dev.GetLoginStatus());
    dev.SetLoginStatus(false);
    EXPECT_FALSE(dev.GetLoginStatus());

    EXPECT_EQ(PU_DEV_FORM_TYPE_MAX, dev.GetDevFromType());
    EXPECT_EQ("dev-1", dev.GetMainDevID());
    MOD_WEB_PASSWORD_STRU web;
    PU_MOD_PASSWORD_STRU pwd;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, dev.ModWebPassWord(web));
    EXPECT_EQ(0, dev.ModPassWord(pwd));
    EXPECT_EQ(KEP_PARA_INVALID, dev.FindT28181LensIDFromCatalog("x"));
    EXPECT_EQ(KEP_FAIL, dev.GetCatalogFromPu());
    EXPECT_TRUE(dev.IsAllowSendAlarm());
    EXPECT_EQ("", dev.GetLensIDThroughChannoId(3));
    Json::Value json;
    EXPECT_EQ(KEP_VUZ_DEV_UN_SUPPORT, dev.GetJsonDeivceAbility(json));
}

TEST(AbilityRecord, AssignmentLeavesTheArrayReplaceCopiesIt) {
    VUZ_DEVICE_ABILITY_INFO source;
    strcpy(source.DeviceName, "cam");
    source.VideoInputChannelNum = 2;
    source.upgraded = true;
    source.IsSupportNewPreRecord = true;
    adapter_test::TestDev dev(Info());
    VIDEO_CHANNEL_INFO* channels = dev.GetVideoChannelInfo(source);
    ASSERT_NE(nullptr, channels);
    strcpy(channels[1].aucCameraCode, "c1");

    VUZ_DEVICE_ABILITY_INFO assigned;
    assigned = source;
    EXPECT_STREQ("cam", assigned.DeviceName);
    EXPECT_EQ(2, Val(assigned.VideoInputChannelNum));
    EXPECT_EQ(nullptr, Val(assigned.VideoChannelInfo));
    EXPECT_FALSE(assigned.upgraded);
    EXPECT_FALSE(assigned.IsSupportNewPreRecord);

    VUZ_DEVICE_ABILITY_INFO replaced;
    ASSERT_EQ(0, replaced.Replace(source));
    ASSERT_NE(nullptr, Val(replaced.VideoChannelInfo));
    EXPECT_NE(channels, Val(replaced.VideoChannelInfo));
    EXPECT_STREQ("c1", replaced.VideoChannelInfo[1].aucCameraCode);
    EXPECT_TRUE(Val(replaced.upgraded));
    // Same count: the own array is reused.
    VIDEO_CHANNEL_INFO* own = replaced.VideoChannelInfo;
    strcpy(channels[1].aucCameraCode, "c2");
    ASSERT_EQ(0, replaced.Replace(source));
    EXPECT_EQ(own, Val(replaced.VideoChannelInfo));
    EXPECT_STREQ("c2", replaced.VideoChannelInfo[1].aucCameraCode);
    // From a record without channels the array is left alone.
    VUZ_DEVICE_ABILITY_INFO empty;
    ASSERT_EQ(0, replaced.Replace(empty));
    EXPECT_EQ(own, Val(replaced.VideoChannelInfo));
    EXPECT_EQ(0, replaced.Replace(replaced));
}

}  // namespace
