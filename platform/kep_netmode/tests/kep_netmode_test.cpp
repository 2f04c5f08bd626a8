#include <gtest/gtest.h>

#include "kep_netmode.h"
#include "kep_test_util.h"

TEST(KepNetMode, ReadsTheFirstLineOfTheNodeFile) {
    kep::test::ScopedSystemRoot root;
    char buf[64];
    EXPECT_EQ(1, KEP_GetNetworkMode(buf, sizeof(buf))) << "no file";
    root.writeFile(KEP_NETWORK_MODE_FILE, "  standard \nsecond line\n");
    ASSERT_EQ(0, KEP_GetNetworkMode(buf, sizeof(buf)));
    EXPECT_STREQ("standard", buf);
    EXPECT_EQ(1, KEP_GetNetworkMode(buf, 8)) << "does not fit";
    EXPECT_EQ(1, KEP_GetNetworkMode(nullptr, 8));
    root.writeFile(KEP_NETWORK_MODE_FILE, "");
    ASSERT_EQ(0, KEP_GetNetworkMode(buf, sizeof(buf)));
    EXPECT_STREQ("", buf);
}
