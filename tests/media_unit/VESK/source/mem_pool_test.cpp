// The memory pools: sizes, best fit and splitting, guard words, recycling,
// and the AVL trees under them.
#include "MemPool.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

const size_t kHeader = sizeof(mem_pool_header);
const size_t kNode = sizeof(avl_tree_node_t);

// Checks order and balance factors; the subtree's height.
int CheckTree(const avl_tree_node_t* n, unsigned long lo, unsigned long hi, bool& ok) {
    if (n == nullptr) return 0;
    if (n->key < lo || n->key > hi) ok = false;
    const int l = CheckTree(n->avl_link[0], lo, n->key, ok);
    const int r = CheckTree(n->avl_link[1], n->key, hi, ok);
    if (n->avl_balance != r - l || r - l > 1 || l - r > 1) ok = false;
    return 1 + (l > r ? l : r);
}

TEST(MemPoolAvl, StaysOrderedAndBalancedThroughInsertsAndDeletes) {
    std::vector<avl_tree_node_t> nodes(2000);
    avl_table_t tree = {nullptr, 0, 0};
    std::mt19937 rng(7);
    for (auto& n : nodes) {
        n.key = rng() % 500;  // many equal keys
        ASSERT_EQ(0, mem_avl_tree_insert(&tree, &n));
    }
    bool ok = true;
    CheckTree(tree.avl_root, 0, ~0UL, ok);
    ASSERT_TRUE(ok);
    avl_tree_node_t* out = nullptr;
    int removed = 0;
    for (unsigned long key = 0; key < 600; key += 3) {
        while (mem_avl_tree_delete(&tree, key, &out) == MEM_POOL_SUCCEED) ++removed;
        if (out != nullptr) {
            EXPECT_GT(out->key, key);  // smallest larger key, or none
        }
    }
    CheckTree(tree.avl_root, 0, ~0UL, ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(2000 - removed, tree.avl_count);
    EXPECT_EQ(MEM_POOL_NO_AVAIL, mem_avl_tree_delete(&tree, 100000, &out));
}

class MemPoolTest : public ::testing::Test {
protected:
    void SetUp() override { mem_pool_init(); }
    void TearDown() override { mem_pool_destroy(); }
};

TEST_F(MemPoolTest, SizesSplitsAndRecyclesBackToOneChunk) {
    mem_pool_destroy();
    EXPECT_EQ(-1, mem_pool_create(1048576, 1024));  // before mem_pool_init
    mem_pool_init();
    const int sid = mem_pool_create(1000, 10);
    ASSERT_GE(sid, 0);
    const size_t whole = 1048576 - kHeader - kNode;
    void* all = __mem_pool_alloc(sid, whole);
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(whole, mem_pool_get_mem_size(all));
    __mem_pool_free(sid, all);

    void* one = __mem_pool_alloc(sid, 1);  // needs a recycle: the freed chunk comes back
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(16u, mem_pool_get_mem_size(one));
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(one) % 8);
    std::vector<void*> chunks;
    for (int i = 0; i < 100; ++i) chunks.push_back(__mem_pool_alloc(sid, 100 + i));
    for (void* p : chunks) ASSERT_NE(nullptr, p);
    __mem_pool_free(sid, one);
    for (void* p : chunks) __mem_pool_free(sid, p);
    void* again = __mem_pool_alloc(sid, whole);  // every chunk merged back
    EXPECT_NE(nullptr, again);
    EXPECT_EQ(nullptr, __mem_pool_alloc(sid, 64));  // nothing left, even after a recycle
    EXPECT_EQ(nullptr, __mem_pool_alloc(200, 64));
    EXPECT_EQ(0u, mem_pool_get_mem_size(nullptr));

    const int big = mem_pool_create(1048577, 2048);
    ASSERT_GE(big, 0);
    EXPECT_NE(nullptr, __mem_pool_alloc(big, 2 * 1048576 - kHeader - kNode));
}

TEST_F(MemPoolTest, DoubleFreeIsCaughtByTheGuardWord) {
    const int sid = mem_pool_create(1048576, 1024);
    void* p = __mem_pool_alloc(sid, 32);
    ASSERT_NE(nullptr, p);
    __mem_pool_free(sid, p);
    __mem_pool_free(sid, p);  // reported, nothing changes
    void* q = __mem_pool_alloc(sid, 1048576 - kHeader - kNode);
    EXPECT_NE(nullptr, q);  // the pool is whole again: the second free did not corrupt it
}

TEST_F(MemPoolTest, AtMost128Pools) {
    for (int i = 0; i < 128; ++i) ASSERT_EQ(i, mem_pool_create(1048576, 1024));
    EXPECT_EQ(-1, mem_pool_create(1048576, 1024));
    mem_pool_destory_by_id(5);
    EXPECT_EQ(5, mem_pool_create(1048576, 1024));
}

}  // namespace
