// The message-block pool: blocks made on demand, pre-filled pool blocks,
// oversized blocks, trimming.
#include "MbBuffer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(MbBuffer, WithoutInitEveryBlockIsMadeAndReleased) {
    CGE_Mb_Buffer pool;
    ACE_Message_Block* mb = pool.alloc_mb();
    ASSERT_NE(nullptr, mb);
    EXPECT_EQ(1024u, mb->size());
    EXPECT_EQ(ACE_Message_Block::MB_DATA, mb->msg_type());
    EXPECT_EQ(0, pool.free_mb(mb));
    EXPECT_EQ(300, pool.free_count());  // count at its limit: released
    ACE_Message_Block* big = pool.alloc_mb(2048);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(2048u, big->size());
    pool.free_mb(big);  // larger than the pool size: released at once
}

TEST(MbBuffer, PoolBlocksComeBackAndTrimmingKeepsOnlyThem) {
    CGE_Mb_Buffer pool;
    ASSERT_EQ(0, pool.init(512, 4));
    std::vector<ACE_Message_Block*> taken;
    for (int i = 0; i < 5; ++i) taken.push_back(pool.alloc_mb());
    EXPECT_EQ(0, taken[0]->msg_type());
    EXPECT_EQ(ACE_Message_Block::MB_DATA, taken[4]->msg_type());  // the fifth is made on demand
    EXPECT_EQ(0, pool.free_count());
    // The extra one is kept when it comes back while the count is below the limit.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) pool.free_mb(*it);
    EXPECT_EQ(5, pool.free_count());
    pool.reset(10);  // not below the count: nothing
    EXPECT_EQ(5, pool.free_count());
    pool.reset(1);
    EXPECT_EQ(4, pool.free_count());  // only pool blocks stay
}

}  // namespace
