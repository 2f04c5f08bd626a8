#include <gtest/gtest.h>

#include "gb35114_module.h"

TEST(Gb35114Module, KeepsTheLastSettingsTaken) {
    char out[64];
    clearConnectionInfo();
    EXPECT_EQ(1, getConnectionInfoItem("KmsIp", out, sizeof(out))) << "nothing taken yet";
    EXPECT_EQ(1, setConnectionInfo("/cfg", "<Other/>"));
    EXPECT_EQ(1, setConnectionInfo("/cfg", "not xml"));
    EXPECT_EQ(1, setConnectionInfo("", "<Content/>"));
    EXPECT_EQ(1, setConnectionInfo("/cfg", nullptr));
    ASSERT_EQ(0, setConnectionInfo("/cfg", "<Content><KmsIp>10.0.0.1</KmsIp><KmsConnKey>k</KmsConnKey></Content>"));
    ASSERT_EQ(0, getConnectionInfoItem("KmsIp", out, sizeof(out)));
    EXPECT_STREQ("10.0.0.1", out);
    EXPECT_EQ(1, getConnectionInfoItem("KmsIp", out, 8)) << "does not fit";
    EXPECT_EQ(1, getConnectionInfoItem("SvsIp", out, sizeof(out)));
    clearConnectionInfo();
    EXPECT_EQ(1, getConnectionInfoItem("KmsIp", out, sizeof(out)));
}
