// The receive buffer pool: holds and returns, level rise and fall, chains
// across levels, foreign blocks and repeated frees.
#include "RecvMediaBuf.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

unsigned LevelOf(ACE_Message_Block* mb) { return static_cast<unsigned>((mb->flags() & 0xFF0) >> 8); }

TEST(RecvMediaBufTest, HoldsAreCountedAndARepeatedFreeIsRefused) {
    RecvMediaBuf pool;
    ASSERT_TRUE(pool.Init());
    EXPECT_FALSE(pool.Isfull());
    EXPECT_EQ(1015808u, pool.GetRTPBufferCount());
    ACE_Message_Block* mb = pool.Alloc(__FILE__, __LINE__);
    ASSERT_NE(nullptr, mb);
    EXPECT_EQ(MEDIA_BUF_MAGIC, RecvHeader(mb)->MagicNum);
    EXPECT_EQ(mb->base(), mb->rd_ptr());
    EXPECT_EQ(1u, pool.usedCount());
    pool.AddRef(mb);
    pool.AddRef(mb);
    EXPECT_EQ(0, pool.Free(mb, __FILE__, __LINE__));
    EXPECT_EQ(0, pool.Free(mb, __FILE__, __LINE__));
    EXPECT_EQ(1u, pool.usedCount());  // still held
    EXPECT_EQ(0, pool.Free(mb, __FILE__, __LINE__));
    EXPECT_EQ(0u, pool.usedCount());
    EXPECT_EQ(0, pool.Free(mb, __FILE__, __LINE__));  // fourth: logged, nothing changes
    EXPECT_EQ(0u, pool.usedCount());
    EXPECT_EQ(1, pool.Free(nullptr, __FILE__, __LINE__));
    EXPECT_EQ(1, pool.AddRef(nullptr));
}

TEST(RecvMediaBufTest, LevelRisesAtNinetyPercentFallsOncePerPermissionAndChainsGoHome) {
    RecvMediaBuf pool;
    ASSERT_TRUE(pool.Init());
    std::vector<ACE_Message_Block*> held;
    for (int i = 0; i < 29492; ++i) held.push_back(pool.Alloc(__FILE__, __LINE__));
    EXPECT_EQ(0u, pool.level());
    EXPECT_EQ(0u, LevelOf(held.back()));
    ACE_Message_Block* high = pool.Alloc(__FILE__, __LINE__);
    ASSERT_NE(nullptr, high);
    EXPECT_EQ(1u, pool.level());
    EXPECT_EQ(1u, LevelOf(high));
    EXPECT_TRUE(pool.levelExists(1));

    // A chain of a level-1 head and two level-0 buffers goes back whole, each to its level.
    high->cont(held[0]);
    held[0]->cont(held[1]);
    pool.Free(high, __FILE__, __LINE__);
    EXPECT_EQ(0u, pool.levelInUse(1));
    EXPECT_EQ(29490u, pool.levelInUse(0));
    // free_1mb takes the head only.
    ACE_Message_Block* head = pool.Alloc(__FILE__, __LINE__);
    head->cont(held[2]);
    pool.free_1mb(head, __FILE__, __LINE__);
    EXPECT_EQ(29490u, pool.levelInUse(0));

    // Below 30 % of level 1 the level falls once; the permission is then used up.
    for (size_t i = 3; i < held.size(); ++i) pool.Free(held[i], __FILE__, __LINE__);
    pool.Free(held[2], __FILE__, __LINE__);
    ACE_Message_Block* a = pool.Alloc(__FILE__, __LINE__);  // comes from level 1 (still current)
    EXPECT_EQ(1u, LevelOf(a));
    pool.Free(a, __FILE__, __LINE__);
    EXPECT_EQ(0u, pool.level());
    // Level 1's last buffer came back after it stopped being current: its memory is gone.
    EXPECT_FALSE(pool.levelExists(1));
    EXPECT_TRUE(pool.levelExists(0));
}

TEST(RecvMediaBufTest, ABlockWithoutTheMagicNumberIsReleasedAsAnOrdinaryBlock) {
    RecvMediaBuf pool;
    ASSERT_TRUE(pool.Init());
    ACE_Message_Block* foreign = new ACE_Message_Block(256);
    std::memset(foreign->base(), 0, 256);
    EXPECT_EQ(0, pool.Free(foreign, __FILE__, __LINE__));  // released, not pushed
    EXPECT_EQ(0u, pool.usedCount());
}

}  // namespace
