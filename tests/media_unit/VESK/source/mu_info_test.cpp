// Shared settings: defaults and the block-size rules.
#include "MuInfo.h"

#include <gtest/gtest.h>

namespace {

TEST(MuInfo, FreshDefaultsAndBlockSizesWithAndWithoutSmr) {
    CMUInfo& info = CMUInfo::instance();
    EXPECT_EQ(4200, info.getMaxStoragePerDay());
    EXPECT_EQ(1095, info.getMetadataPeriod());
    EXPECT_EQ(10, info.getFlushDiskDelayTime());
    EXPECT_EQ(3, info.getPicIndexCopyNum());
    EXPECT_EQ(-1, info.getCMRHandle());
    EXPECT_EQ(2, info.getBsmIoStatThrh());
    EXPECT_FALSE(info.getStorageEngineBound());

    info.setBlockFileSize(0, 1073741824);
    EXPECT_EQ(1073741824, info.getBlockFileSize(5));
    info.setIsSMRDisk(true);
    EXPECT_EQ(0, info.getBlockFileSize(5));
    info.setBlockFileSize(5, 256);
    EXPECT_EQ(256, info.getBlockFileSize(5));
    EXPECT_EQ(1073741824, info.getBlockFileSize(-1));
    info.setIsSMRDisk(false);
}

TEST(MuInfo, ConnectionHolderWithoutPoolGivesNull) {
    CMuDBConnection holder;
    EXPECT_EQ(nullptr, holder.getConnection());  // no pool in this program
    holder.putConnection();
}

}  // namespace
