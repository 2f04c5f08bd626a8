// Levelled media block pool: levels up and down, chains, bad blocks, threads.
#include <thread>
#include <vector>

#include <ace/Message_Block.h>
#include <gtest/gtest.h>

#include "MediaMemPool.h"

namespace {

std::vector<ACE_Message_Block*> Take(MediaMemPool& pool, int n) {
    std::vector<ACE_Message_Block*> out;
    for (int i = 0; i < n; ++i) {
        ACE_Message_Block* mb = pool.Alloc(__FILE__, __LINE__);
        if (mb == nullptr) break;
        out.push_back(mb);
    }
    return out;
}

unsigned int LevelOf(ACE_Message_Block* mb) { return (mb->self_flags() >> 8) & 0x0F; }

TEST(MediaMemPool, FirstTakeInitialisesLevelZero) {
    MediaMemPool pool;
    ACE_Message_Block* mb = pool.Alloc(__FILE__, __LINE__);
    ASSERT_NE(nullptr, mb);
    EXPECT_EQ(2048u, mb->size());
    EXPECT_EQ(0u, LevelOf(mb));
    EXPECT_FALSE(pool.Isfull());
    EXPECT_EQ(0, pool.Free(mb, __FILE__, __LINE__));
    EXPECT_EQ(0u, pool.GetUsedCount());
    EXPECT_EQ(1015808u, pool.GetRTPBufferCount());
}

TEST(MediaMemPool, RaisesPastNinetyPercentAndLowersUnderThirty) {
    MediaMemPool pool;
    ASSERT_TRUE(pool.Init());
    std::vector<ACE_Message_Block*> level0 = Take(pool, 29491);
    ASSERT_EQ(29491u, level0.size());
    ACE_Message_Block* still0 = pool.Alloc(__FILE__, __LINE__);  // 29,491 in use: level 0
    ASSERT_NE(nullptr, still0);
    EXPECT_EQ(0u, LevelOf(still0));
    ACE_Message_Block* first1 = pool.Alloc(__FILE__, __LINE__);  // 29,492 in use: level 1 built
    ASSERT_NE(nullptr, first1);
    EXPECT_EQ(1u, LevelOf(first1));
    EXPECT_EQ(1u, pool.GetLevel());
    EXPECT_TRUE(pool.LevelExists(1));

    std::vector<ACE_Message_Block*> level1 = Take(pool, 19660);
    level1.push_back(first1);  // 19,661 level-1 blocks in use
    ACE_Message_Block* back = level1.back();
    level1.pop_back();
    EXPECT_EQ(0, pool.free_1mb(back, __FILE__, __LINE__));  // 19,660 in use: below 30 %
    EXPECT_EQ(0u, pool.GetLevel());
    EXPECT_TRUE(pool.LevelExists(1));  // blocks of it still out
    for (ACE_Message_Block* mb : level1) pool.free_1mb(mb, __FILE__, __LINE__);
    EXPECT_FALSE(pool.LevelExists(1));  // drained and not current: destroyed
    EXPECT_TRUE(pool.LevelExists(0));
    for (ACE_Message_Block* mb : level0) pool.free_1mb(mb, __FILE__, __LINE__);
    pool.free_1mb(still0, __FILE__, __LINE__);
    EXPECT_EQ(0u, pool.GetUsedCount());
}

TEST(MediaMemPool, ChainsAndSingleBlocks) {
    MediaMemPool pool;
    std::vector<ACE_Message_Block*> b = Take(pool, 3);
    ASSERT_EQ(3u, b.size());
    b[0]->cont(b[1]);
    b[1]->cont(b[2]);
    EXPECT_EQ(0, pool.free_1mb(b[0], __FILE__, __LINE__));
    EXPECT_EQ(nullptr, b[0]->cont());
    EXPECT_EQ(2u, pool.GetUsedCount());
    EXPECT_EQ(0, pool.Free(b[1], __FILE__, __LINE__));
    EXPECT_EQ(0u, pool.GetUsedCount());
    EXPECT_EQ(1, pool.Free(nullptr, __FILE__, __LINE__));
    EXPECT_EQ(1, pool.free_1mb(nullptr, __FILE__, __LINE__));
    EXPECT_EQ(1, pool.AddRef(nullptr));
}

TEST(MediaMemPool, BadLevelMarkIsLeftAloneAndTheChainStillReturns) {
    MediaMemPool pool;
    std::vector<ACE_Message_Block*> b = Take(pool, 2);
    ASSERT_EQ(2u, b.size());
    ACE_Message_Block foreign(16);
    foreign.clr_self_flags(~0UL);
    foreign.set_self_flags((7u << 8) | MediaMemPool::MB_MARK);
    foreign.cont(b[0]);
    b[0]->cont(b[1]);
    EXPECT_EQ(0, pool.AddRef(b[0]));
    EXPECT_EQ(0, pool.Free(&foreign, __FILE__, __LINE__));
    EXPECT_EQ(0u, pool.GetUsedCount());
    foreign.cont(nullptr);
    foreign.clr_self_flags(~0UL);
}

TEST(MediaMemPool, ThreadsTakeAndGiveBack) {
    MediaMemPool pool;
    ASSERT_TRUE(pool.Init());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&pool] {
            for (int round = 0; round < 200; ++round) {
                std::vector<ACE_Message_Block*> held = Take(pool, 50);
                for (ACE_Message_Block* mb : held) {
                    mb->reset();
                    mb->copy("x", 1);
                    pool.free_1mb(mb, __FILE__, __LINE__);
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(0u, pool.GetUsedCount());
    EXPECT_EQ(0u, pool.GetLevel());
}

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

}  // namespace
