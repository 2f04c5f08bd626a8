// Bounded copies, fills and concatenations: results, bounds and clearing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boundsafe.h"

namespace {

constexpr unsigned char kGuard = 0xA5;

// A destination with guard bytes on both sides that must never change.
struct Guarded {
    explicit Guarded(size_t n, unsigned char fill = 'x') : bytes(n + 16, kGuard) {
        std::memset(data(), fill, n);
        size = n;
    }
    char* data() { return reinterpret_cast<char*>(bytes.data()) + 8; }
    bool GuardsIntact() const {
        for (size_t i = 0; i < 8; ++i) {
            if (bytes[i] != kGuard || bytes[bytes.size() - 1 - i] != kGuard) {
                return false;
            }
        }
        return true;
    }
    bool AllBytes(unsigned char v) {
        for (size_t i = 0; i < size; ++i) {
            if (static_cast<unsigned char>(data()[i]) != v) {
                return false;
            }
        }
        return true;
    }
    std::vector<unsigned char> bytes;
    size_t size;
};

enum class Src { Text, Null };

struct MemCase {
    const char* name;
    size_t destMax;  // size passed (the buffer is min(destMax, 32) bytes)
    bool nullDest;
    Src src;
    size_t count;
    errno_t expect;
    bool cleared;  // destination zero-filled afterwards
    bool copied;   // first count bytes equal the source
};

const MemCase kMemCases[] = {
    {"fits", 16, false, Src::Text, 10, EOK, false, true},
    {"exact", 16, false, Src::Text, 16, EOK, false, true},
    {"zero_count", 16, false, Src::Text, 0, EOK, false, false},
    {"too_long", 16, false, Src::Text, 17, BOUNDSAFE_ERANGE_AND_RESET, true, false},
    {"null_src", 16, false, Src::Null, 4, BOUNDSAFE_EINVAL_AND_RESET, true, false},
    {"null_dest", 16, true, Src::Text, 4, BOUNDSAFE_EINVAL, false, false},
    {"zero_size", 0, false, Src::Text, 0, BOUNDSAFE_ERANGE, false, false},
    {"huge_size", BOUNDSAFE_RSIZE_MAX + 1, false, Src::Text, 4, BOUNDSAFE_ERANGE, false, false},
};

class MemCopyTest : public ::testing::TestWithParam<MemCase> {};

TEST_P(MemCopyTest, MemcpyAndMemmoveAgree) {
    const MemCase& c = GetParam();
    const char src[40] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int fn = 0; fn < 2; ++fn) {
        SCOPED_TRACE(fn == 0 ? "memcpy_s" : "memmove_s");
        const size_t real = c.destMax < 32 ? c.destMax : 32;
        Guarded g(real);
        void* dest = c.nullDest ? nullptr : g.data();
        const void* s = c.src == Src::Null ? nullptr : src;
        const errno_t rc = fn == 0 ? memcpy_s(dest, c.destMax, s, c.count) : memmove_s(dest, c.destMax, s, c.count);
        EXPECT_EQ(c.expect, rc);
        EXPECT_TRUE(g.GuardsIntact());
        if (c.cleared) {
            EXPECT_TRUE(g.AllBytes(0));
        } else if (c.copied) {
            EXPECT_EQ(0, std::memcmp(g.data(), src, c.count));
            EXPECT_TRUE(c.count == real || g.data()[c.count] == 'x');
        } else {
            EXPECT_TRUE(g.AllBytes('x'));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, MemCopyTest, ::testing::ValuesIn(kMemCases),
                         [](const testing::TestParamInfo<MemCase>& i) { return std::string(i.param.name); });

TEST(MemCopy, OverlapIsRefusedByMemcpyAndAllowedByMemmove) {
    char buf[16] = "abcdefghijklmno";
    EXPECT_EQ(BOUNDSAFE_EOVERLAP_AND_RESET, memcpy_s(buf + 2, 10, buf, 8));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(0, buf[2 + i]) << i;
    }
    EXPECT_EQ('a', buf[0]);  // outside the destination

    char mv[16] = "abcdefghijklmno";
    EXPECT_EQ(EOK, memmove_s(mv + 2, 10, mv, 8));
    EXPECT_STREQ("ababcdefghklmno", mv);

    // Adjacent but disjoint regions are fine.
    char adj[16] = "abcdefgh";
    EXPECT_EQ(EOK, memcpy_s(adj + 4, 4, adj, 4));
    EXPECT_EQ(0, std::memcmp(adj, "abcdabcd", 8));
}

struct FillCase {
    const char* name;
    size_t destMax;
    bool nullDest;
    size_t count;
    errno_t expect;
    size_t filled;  // bytes that hold the value afterwards
};

// Sizes and results also fixed for callers that pass unsigned 32-bit sizes.
const FillCase kFillCases[] = {
    {"part", 16, false, 5, EOK, 5},
    {"whole", 16, false, 16, EOK, 16},
    {"zero_count", 16, false, 0, EOK, 0},
    {"one_too_many", 16, false, 17, BOUNDSAFE_ERANGE_AND_RESET, 16},
    {"null_dest", 16, true, 4, BOUNDSAFE_EINVAL, 0},
    {"zero_size", 0, false, 0, BOUNDSAFE_ERANGE, 0},
    {"size_2147483648_null", 2147483648u, true, 1, BOUNDSAFE_ERANGE, 0},
    {"size_max_ok", 2147483647u, false, 16, EOK, 16},
};

class FillTest : public ::testing::TestWithParam<FillCase> {};

TEST_P(FillTest, FillsWithinBounds) {
    const FillCase& c = GetParam();
    Guarded g(c.destMax < 32 ? c.destMax : 32);
    void* dest = c.nullDest ? nullptr : g.data();
    EXPECT_EQ(c.expect, memset_s(dest, c.destMax, 0x1234, c.count));
    EXPECT_EQ(34, BOUNDSAFE_ERANGE);
    EXPECT_EQ(22, BOUNDSAFE_EINVAL);
    EXPECT_EQ(162, BOUNDSAFE_ERANGE_AND_RESET);
    EXPECT_TRUE(g.GuardsIntact());
    for (size_t i = 0; i < g.size; ++i) {
        EXPECT_EQ(i < c.filled ? 0x34 : 'x', static_cast<unsigned char>(g.data()[i])) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FillTest, ::testing::ValuesIn(kFillCases),
                         [](const testing::TestParamInfo<FillCase>& i) { return std::string(i.param.name); });

// ---- text copies ----

enum class Fn { Strcpy, Strncpy, Strcat, Strncat };

struct StrCase {
    const char* name;
    Fn fn;
    const char* initial;  // destination text before the call
    size_t destMax;
    const char* src;  // null: null source
    size_t count;     // for the n-forms
    errno_t expect;
    const char* result;  // destination text afterwards
};

const StrCase kStrCases[] = {
    {"cpy_fits", Fn::Strcpy, "old", 8, "abcdefg", 0, EOK, "abcdefg"},
    {"cpy_no_room_for_terminator", Fn::Strcpy, "old", 8, "abcdefgh", 0, BOUNDSAFE_ERANGE_AND_RESET, ""},
    {"cpy_null_src", Fn::Strcpy, "old", 8, nullptr, 0, BOUNDSAFE_EINVAL_AND_RESET, ""},
    {"cpy_empty", Fn::Strcpy, "old", 8, "", 0, EOK, ""},
    {"ncpy_count_cuts", Fn::Strncpy, "old", 8, "abcdefghijk", 3, EOK, "abc"},
    {"ncpy_count_equals_size_short_text", Fn::Strncpy, "old", 8, "abc", 8, EOK, "abc"},
    {"ncpy_text_equals_size", Fn::Strncpy, "old", 8, "abcdefgh", 8, BOUNDSAFE_ERANGE_AND_RESET, ""},
    {"ncpy_text_one_shorter", Fn::Strncpy, "old", 8, "abcdefg", 7, EOK, "abcdefg"},
    {"ncpy_strlen_count_too_long", Fn::Strncpy, "old", 8, "abcdefghij", 10, BOUNDSAFE_ERANGE_AND_RESET, ""},
    {"ncpy_count_zero", Fn::Strncpy, "old", 8, "abc", 0, EOK, ""},
    {"ncpy_count_huge", Fn::Strncpy, "old", 8, "abc", BOUNDSAFE_RSIZE_MAX + 1, BOUNDSAFE_ERANGE_AND_RESET, ""},
    {"ncpy_width_minus_one", Fn::Strncpy, "old", 8, "abcdefghijk", 7, EOK, "abcdefg"},
    {"cat_fits", Fn::Strcat, "abc", 8, "defg", 0, EOK, "abcdefg"},
    {"cat_too_long", Fn::Strcat, "abc", 8, "defgh", 0, BOUNDSAFE_ERANGE_AND_RESET, ""},
    {"cat_null_src", Fn::Strcat, "abc", 8, nullptr, 0, BOUNDSAFE_EINVAL_AND_RESET, ""},
    {"ncat_count_cuts", Fn::Strncat, "abc", 8, "defghij", 2, EOK, "abcde"},
    {"ncat_fills_exactly", Fn::Strncat, "abc", 8, "defghij", 4, EOK, "abcdefg"},
    {"ncat_too_long", Fn::Strncat, "abc", 8, "defghij", 5, BOUNDSAFE_ERANGE_AND_RESET, ""},
    {"ncat_empty_dest", Fn::Strncat, "", 4, "xyz", 10, EOK, "xyz"},
};

errno_t Call(Fn fn, char* d, size_t m, const char* s, size_t n) {
    switch (fn) {
        case Fn::Strcpy:
            return strcpy_s(d, m, s);
        case Fn::Strncpy:
            return strncpy_s(d, m, s, n);
        case Fn::Strcat:
            return strcat_s(d, m, s);
        case Fn::Strncat:
            return strncat_s(d, m, s, n);
    }
    return -1;
}

class StrTest : public ::testing::TestWithParam<StrCase> {};

TEST_P(StrTest, CopiesOrEmpties) {
    const StrCase& c = GetParam();
    Guarded g(c.destMax);
    std::strcpy(g.data(), c.initial);
    EXPECT_EQ(c.expect, Call(c.fn, g.data(), c.destMax, c.src, c.count));
    EXPECT_STREQ(c.result, g.data());
    EXPECT_TRUE(g.GuardsIntact());
}

INSTANTIATE_TEST_SUITE_P(Cases, StrTest, ::testing::ValuesIn(kStrCases),
                         [](const testing::TestParamInfo<StrCase>& i) { return std::string(i.param.name); });

TEST(StrCommon, BadDestinationWritesNothing) {
    for (Fn fn : {Fn::Strcpy, Fn::Strncpy, Fn::Strcat, Fn::Strncat}) {
        char buf[4] = "ab";
        EXPECT_EQ(BOUNDSAFE_ERANGE, Call(fn, buf, 0, "x", 1));
        EXPECT_EQ(BOUNDSAFE_ERANGE, Call(fn, buf, BOUNDSAFE_RSIZE_MAX + 1, "x", 1));
        EXPECT_STREQ("ab", buf);
        EXPECT_EQ(BOUNDSAFE_EINVAL, Call(fn, nullptr, 4, "x", 1));
    }
}

TEST(StrCommon, UnterminatedDestinationRefusesConcatenation) {
    for (Fn fn : {Fn::Strcat, Fn::Strncat}) {
        Guarded g(4);  // "xxxx", no terminator inside the size
        EXPECT_EQ(BOUNDSAFE_EINVAL_AND_RESET, Call(fn, g.data(), 4, "y", 1));
        EXPECT_EQ('\0', g.data()[0]);
        EXPECT_TRUE(g.GuardsIntact());
    }
}

TEST(StrCommon, OverlapIsRefused) {
    char buf[16] = "abcdef";
    EXPECT_EQ(BOUNDSAFE_EOVERLAP_AND_RESET, strcpy_s(buf + 2, 10, buf));
    EXPECT_EQ('\0', buf[2]);

    char cat[16] = "abcdef";
    EXPECT_EQ(BOUNDSAFE_EOVERLAP_AND_RESET, strcat_s(cat, sizeof cat, cat + 1));
    EXPECT_EQ('\0', cat[0]);

    char nc[16] = "abcdef";
    EXPECT_EQ(BOUNDSAFE_EOVERLAP_AND_RESET, strncpy_s(nc, sizeof nc, nc + 1, 3));
}

}  // namespace
