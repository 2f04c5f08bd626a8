// Paged memory: page counts and positions of appends, copies across page
// boundaries, slices of another handler, refusals, and a dry pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MemHandler.h"

namespace {

class MemHandlerTest : public ::testing::Test {
protected:
    MemHandlerTest() : m_pool(64) { MemHandler::SetPagePool(&m_pool); }
    ~MemHandlerTest() override { MemHandler::SetPagePool(nullptr); }

    static std::vector<size_t> PageFill(const MemHandler& h) {
        std::vector<size_t> fill;
        for (const ACE_Message_Block* p = h.GetHead(); p != nullptr; p = p->cont()) fill.push_back(p->length());
        return fill;
    }
    static std::string Pattern(size_t n, int seed) {
        std::string s(n, '\0');
        for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + seed);
        return s;
    }
    static std::string Read(const MemHandler& h, unsigned int pos, unsigned int len) {
        std::string out(len, '\0');
        EXPECT_EQ(0u, h.MemcpyToChar(&out[0], len, pos));
        return out;
    }

    MediaMemPool m_pool;
};

TEST_F(MemHandlerTest, NewHandlerIsEmpty) {
    MemHandler h;
    EXPECT_EQ(0u, h.GetLength());
    EXPECT_EQ(nullptr, h.GetHead());
    char byte = 0;
    EXPECT_EQ(1u, h.MemcpyToChar(&byte, 1, 0));
    h.FreeMem();
    EXPECT_EQ(0u, h.GetLength());
}

struct AppendCase {
    const char* name;
    std::vector<unsigned int> appends;
    std::vector<size_t> pages;  // bytes written in each page
};

const AppendCase kAppendCases[] = {
    {"one_byte", {1}, {1}},
    {"exactly_one_page_adds_an_empty_page", {2048}, {2048, 0}},
    {"one_then_2047", {1, 2047}, {2048, 0}},
    {"five_thousand", {5000}, {2048, 2048, 904}},
    {"filling_then_crossing", {2000, 100}, {2048, 52}},
};

class MemAppendTest : public MemHandlerTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(MemAppendTest, PagesAndPositions) {
    MemHandler h;
    std::string all;
    int seed = 0;
    for (unsigned int n : GetParam().appends) {
        const std::string part = Pattern(n, ++seed);
        unsigned int pos = 99;
        ASSERT_EQ(0u, h.AddCharBuf(part.data(), n, pos));
        EXPECT_EQ(all.size(), pos);
        all += part;
    }
    EXPECT_EQ(all.size(), h.GetLength());
    EXPECT_EQ(GetParam().pages, PageFill(h));
    EXPECT_EQ(all, Read(h, 0, static_cast<unsigned int>(all.size())));
    // Every range that crosses a page boundary reads back in order.
    if (all.size() > 2050) {
        EXPECT_EQ(all.substr(2040, 10), Read(h, 2040, 10));
    }
    h.FreeMem();
    EXPECT_EQ(0u, m_pool.GetUsedCount());
}

INSTANTIATE_TEST_SUITE_P(Appends, MemAppendTest, ::testing::ValuesIn(kAppendCases),
                         [](const ::testing::TestParamInfo<AppendCase>& info) { return info.param.name; });

TEST_F(MemHandlerTest, RefusalsLeaveTheHandlerUnchanged) {
    MemHandler h;
    unsigned int pos = 0;
    ASSERT_EQ(0u, h.AddCharBuf("abc", 3, pos));
    const char big = 'x';
    EXPECT_EQ(1u, h.AddCharBuf(&big, 0, pos));
    EXPECT_EQ(1u, h.AddCharBuf(&big, 1073741825u, pos));
    EXPECT_EQ(1u, h.AddCharBuf(nullptr, 1, pos));
    EXPECT_EQ(3u, h.GetLength());
    char out[4];
    EXPECT_EQ(1u, h.MemcpyToChar(out, 4, 0));  // beyond the sequence
    EXPECT_EQ(1u, h.MemcpyToChar(nullptr, 1, 0));
    EXPECT_EQ(1u, h.AllocMem(0, pos));
    h.FreeMem();
}

TEST_F(MemHandlerTest, SliceOfAnotherHandlerAcrossItsPageBoundary) {
    MemHandler src;
    const std::string data = Pattern(2100, 5);
    unsigned int pos = 0;
    ASSERT_EQ(0u, src.AddCharBuf(data.data(), 2100, pos));
    MemHandler dst;
    ASSERT_EQ(0u, dst.AddCharBuf("#", 1, pos));
    ASSERT_EQ(0u, dst.AddPtrBuf(src, 2047, 3, pos));
    EXPECT_EQ(1u, pos);
    EXPECT_EQ("#" + data.substr(2047, 3), Read(dst, 0, 4));
    // A long slice into a partly filled destination.
    ASSERT_EQ(0u, dst.AddPtrBuf(src, 10, 2090, pos));
    EXPECT_EQ(4u, pos);
    EXPECT_EQ(data.substr(10, 2090), Read(dst, 4, 2090));
    EXPECT_EQ(1u, dst.AddPtrBuf(src, 2000, 101, pos));  // past the source's end
    src.FreeMem();
    dst.FreeMem();
    EXPECT_EQ(0u, m_pool.GetUsedCount());
}

TEST(MemHandlerPool, DryPoolFailsTheAppendAndGivesEverythingBack) {
    MediaMemPool pool(1);  // 31 blocks in all
    MemHandler::SetPagePool(&pool);
    std::vector<ACE_Message_Block*> held;
    for (int i = 0; i < 29; ++i) held.push_back(pool.Alloc(__FILE__, __LINE__));
    MemHandler h;
    unsigned int pos = 0;
    ASSERT_EQ(0u, h.AddCharBuf("ab", 2, pos));  // one page: 30 in use
    const std::string big(5000, 'z');           // needs 2 more pages, 1 is left
    EXPECT_EQ(1u, h.AddCharBuf(big.data(), 5000, pos));
    EXPECT_EQ(2u, h.GetLength());
    EXPECT_EQ(nullptr, h.GetHead()->cont());
    EXPECT_EQ(30u, pool.GetUsedCount());
    h.FreeMem();
    for (ACE_Message_Block* mb : held) pool.free_1mb(mb, __FILE__, __LINE__);
    EXPECT_EQ(0u, pool.GetUsedCount());
    MemHandler::SetPagePool(nullptr);
}

TEST_F(MemHandlerTest, PoolHeldHandler) {
    EXPECT_EQ(1u, ReleaseMemHandler(nullptr));
    ACE_Message_Block* none = nullptr;
    EXPECT_EQ(1u, ReleaseMemHandler(&none));

    ACE_Message_Block* holder = nullptr;
    ASSERT_EQ(0u, CreateMemHandlerAndAlloc(&holder, 3000, 77));
    ASSERT_NE(nullptr, holder);
    MemHandler* h = MemHandlerOf(holder);
    EXPECT_EQ(3000u, h->GetLength());
    EXPECT_EQ(2u, PageFill(*h).size());
    EXPECT_EQ(3u, m_pool.GetUsedCount());  // holder and two pages
    EXPECT_EQ(0u, ReleaseMemHandler(&holder));
    EXPECT_EQ(nullptr, holder);
    EXPECT_EQ(0u, m_pool.GetUsedCount());

    ASSERT_EQ(0u, CreateMemHandler(&holder));
    EXPECT_EQ(0u, MemHandlerOf(holder)->GetLength());
    EXPECT_EQ(0u, ReleaseMemHandler(&holder));
}

}  // namespace
