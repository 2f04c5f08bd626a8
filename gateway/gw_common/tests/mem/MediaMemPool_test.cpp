// Media pool levels on small pools: growth at 90 %, shrinking under 30 %,
// freeing a level once its last block is back, chains and foreign blocks.
#include <gtest/gtest.h>

#include <vector>

#include "MediaMemPool.h"

namespace {

uint32_t LevelOf(const ACE_Message_Block* mb) { return static_cast<uint32_t>((mb->flags() >> 8) & 0xF); }

TEST(MediaMemPool, CountsAndNullArguments) {
    MediaMemPool pool(10);
    EXPECT_EQ(310u, pool.GetRTPBufferCount());
    EXPECT_EQ(1015808u, MediaMemPool().GetRTPBufferCount());
    ASSERT_TRUE(pool.Init());
    EXPECT_FALSE(pool.Isfull());
    EXPECT_EQ(1, pool.Free(nullptr, __FILE__, __LINE__));
    EXPECT_EQ(1, pool.free_1mb(nullptr, __FILE__, __LINE__));
    EXPECT_EQ(1, pool.AddRef(nullptr));
    ACE_Message_Block* mb = pool.Alloc(__FILE__, __LINE__);
    ASSERT_NE(nullptr, mb);
    EXPECT_EQ(0, pool.AddRef(mb));
    EXPECT_EQ(2048u, mb->size());
    EXPECT_EQ(0, pool.free_1mb(mb, __FILE__, __LINE__));
    EXPECT_EQ(0u, pool.GetUsedCount());
}

TEST(MediaMemPool, GrowsAtNinetyPercentAndShrinksUnderThirty) {
    MediaMemPool pool(10);  // level 0: 10 blocks, level 1: 20
    std::vector<ACE_Message_Block*> level0;
    for (int i = 0; i < 10; ++i) {
        level0.push_back(pool.Alloc(__FILE__, __LINE__));
        ASSERT_NE(nullptr, level0.back());
        EXPECT_EQ(0u, LevelOf(level0.back())) << i;  // with 9 in use the 10th still comes from level 0
    }
    std::vector<ACE_Message_Block*> level1;
    for (int i = 0; i < 7; ++i) {
        level1.push_back(pool.Alloc(__FILE__, __LINE__));
        ASSERT_NE(nullptr, level1.back());
        EXPECT_EQ(1u, LevelOf(level1.back()));
    }
    EXPECT_EQ(1u, pool.GetLevel());
    pool.free_1mb(level1.back(), __FILE__, __LINE__);  // 6 of 20 in use: not under 6
    level1.pop_back();
    EXPECT_EQ(1u, pool.GetLevel());
    pool.free_1mb(level1.back(), __FILE__, __LINE__);  // 5 in use: under 30 %
    level1.pop_back();
    EXPECT_EQ(0u, pool.GetLevel());
    // Level 0 still has no free block; level 1 lives on while its blocks are out.
    EXPECT_TRUE(pool.Isfull());
    for (ACE_Message_Block* mb : level1) pool.free_1mb(mb, __FILE__, __LINE__);
    for (ACE_Message_Block* mb : level0) pool.free_1mb(mb, __FILE__, __LINE__);
    EXPECT_EQ(0u, pool.GetUsedCount());
    // Growing again rebuilds level 1.
    std::vector<ACE_Message_Block*> again;
    for (int i = 0; i < 11; ++i) again.push_back(pool.Alloc(__FILE__, __LINE__));
    ASSERT_NE(nullptr, again.back());
    EXPECT_EQ(1u, LevelOf(again.back()));
    for (ACE_Message_Block* mb : again) pool.free_1mb(mb, __FILE__, __LINE__);
}

TEST(MediaMemPool, RunsDryAtTheTopLevel) {
    MediaMemPool pool(1);  // 1 + 2 + 4 + 8 + 16 blocks
    std::vector<ACE_Message_Block*> held;
    for (ACE_Message_Block* mb = pool.Alloc(__FILE__, __LINE__); mb != nullptr; mb = pool.Alloc(__FILE__, __LINE__)) {
        held.push_back(mb);
        ASSERT_LE(held.size(), 31u);
    }
    EXPECT_EQ(4u, pool.GetLevel());
    EXPECT_EQ(31u, held.size());
    for (ACE_Message_Block* mb : held) pool.free_1mb(mb, __FILE__, __LINE__);
    EXPECT_EQ(0u, pool.GetUsedCount());
}

TEST(MediaMemPool, FreeTakesTheChainFree1mbOnlyTheFirst) {
    MediaMemPool pool(8);
    ACE_Message_Block* a = pool.Alloc(__FILE__, __LINE__);
    ACE_Message_Block* b = pool.Alloc(__FILE__, __LINE__);
    ACE_Message_Block* c = pool.Alloc(__FILE__, __LINE__);
    a->cont(b);
    b->cont(c);
    EXPECT_EQ(0, pool.free_1mb(a, __FILE__, __LINE__));
    EXPECT_EQ(nullptr, a->cont());
    EXPECT_EQ(2u, pool.GetUsedCount());
    EXPECT_EQ(0, pool.Free(b, __FILE__, __LINE__));
    EXPECT_EQ(0u, pool.GetUsedCount());

    // A block that is not the pool's is left alone; the rest of its chain comes back.
    ACE_Message_Block foreign(64);
    foreign.set_flags(7 << 8);
    ACE_Message_Block* d = pool.Alloc(__FILE__, __LINE__);
    foreign.cont(d);
    EXPECT_EQ(0, pool.Free(&foreign, __FILE__, __LINE__));
    EXPECT_EQ(0u, pool.GetUsedCount());
    foreign.cont(nullptr);
}

}  // namespace
