// The cloud-configuration flag follows the node file, also when it changes.
#include <gtest/gtest.h>

#include "CloudConfigMgr.h"
#include "kep_process_test_util.h"
#include "kep_test_util.h"

TEST(CloudConfigMgr, TheFlagFollowsTheFileAndItsChanges) {
    kep::test::ScopedSystemRoot root;
    CCloudConfigMgr& mgr = CloudConfigMgr();
    mgr.SetCloudConfigInited(true);
    EXPECT_EQ(1, mgr.Init()) << "no file";
    EXPECT_TRUE(mgr.GetCloudConfigInited());

    root.writeFile(VUZ_CLOUD_CONFIG_PATH, "<CloudConfig/>");
    EXPECT_EQ(1, mgr.Init()) << "no item";
    EXPECT_TRUE(mgr.GetCloudConfigInited());

    root.writeFile(VUZ_CLOUD_CONFIG_PATH, "<CloudConfig><inited>false</inited></CloudConfig>");
    ASSERT_EQ(0, mgr.Init());
    EXPECT_FALSE(mgr.GetCloudConfigInited());

    root.writeFile(VUZ_CLOUD_CONFIG_PATH, "<CloudConfig><inited>true</inited></CloudConfig>");
    EXPECT_TRUE(kep::test::Eventually([&]() { return mgr.GetCloudConfigInited(); }, 5)) << "seen by the watch";
    root.writeFile(VUZ_CLOUD_CONFIG_PATH, "<CloudConfig><inited>TRUE</inited></CloudConfig>");
    EXPECT_TRUE(kep::test::Eventually([&]() { return !mgr.GetCloudConfigInited(); }, 5)) << "TRUE is not true";

    root.writeFile(VUZ_CLOUD_CONFIG_PATH, "not xml");
    EXPECT_TRUE(CCloudConfigMgr::CloudConfigFileCallBack());
    EXPECT_FALSE(mgr.GetCloudConfigInited()) << "left alone";
    root.writeFile(VUZ_CLOUD_CONFIG_PATH, "<CloudConfig><RunMode>1</RunMode></CloudConfig>");
    EXPECT_FALSE(CCloudConfigMgr::CloudConfigFileCallBack());
    EXPECT_FALSE(mgr.GetCloudConfigInited());
}
