#include <gtest/gtest.h>

#include "kep_syspath.h"
#include "kep_test_util.h"

TEST(SystemPath, MovesAbsolutePathsBelowRoot) {
    {
        kep::test::ScopedSystemRoot root;
        EXPECT_EQ(VESK::SystemPath("/home/kep_common/cloudconfig.xml"),
                  root.path() + "/home/kep_common/cloudconfig.xml");
        EXPECT_EQ(VESK::SystemPath("relative/x"), "relative/x");
    }
    unsetenv("KEP_ROOT");
    EXPECT_EQ(VESK::SystemPath("/home/kep_common/cloudconfig.xml"), "/home/kep_common/cloudconfig.xml");
}
