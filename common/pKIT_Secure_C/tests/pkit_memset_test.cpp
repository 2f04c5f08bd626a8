// The library's memset_s: results for 32-bit sizes, and one implementation
// shared with boundsafe.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "pKIT_Secure_C.h"

namespace {

struct Case {
    const char* name;
    uint32_t destSize;
    bool nullDest;
    uint32_t count;
    int expect;
    uint32_t filled;
};

const Case kCases[] = {
    {"count_zero_writes_nothing", 8, false, 0, 0, 0},
    {"fills_count", 8, false, 3, 0, 3},
    {"fills_all", 8, false, 8, 0, 8},
    {"one_more_than_size_fills_destination", 8, false, 9, 162, 8},
    {"null_destination", 8, true, 1, 22, 0},
    {"size_zero", 0, false, 0, 34, 0},
    {"size_zero_null", 0, true, 0, 34, 0},
    {"size_2147483648_null", 2147483648u, true, 1, 34, 0},
    {"size_uint32_max", 0xFFFFFFFFu, false, 1, 34, 0},
};

class PkitMemset : public ::testing::TestWithParam<Case> {};

TEST_P(PkitMemset, FollowsTheOrderOfChecks) {
    const Case& c = GetParam();
    unsigned char buf[16];
    std::memset(buf, 0xEE, sizeof buf);
    const int rc = memset_s(c.nullDest ? nullptr : buf, c.destSize, 0x5A5A, c.count);
    EXPECT_EQ(c.expect, rc);
    for (uint32_t i = 0; i < sizeof buf; ++i) {
        EXPECT_EQ(i < c.filled ? 0x5A : 0xEE, buf[i]) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PkitMemset, ::testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(PkitLibrary, LoadingByNameGivesTheSingleBoundsafeFunction) {
    void* lib = dlopen("libpKIT_Secure_C.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(nullptr, lib) << dlerror();
    void* sym = dlsym(lib, "memset_s");
    ASSERT_NE(nullptr, sym);
    EXPECT_EQ(reinterpret_cast<void*>(&memset_s), sym);
    Dl_info info{};
    ASSERT_NE(0, dladdr(sym, &info));
    EXPECT_NE(nullptr, std::strstr(info.dli_fname, "libboundsafe")) << info.dli_fname;

    using Fn = int (*)(void*, size_t, int, size_t);
    unsigned char b[4] = {1, 2, 3, 4};
    EXPECT_EQ(162, reinterpret_cast<Fn>(sym)(b, 4, 0, 5));
    EXPECT_EQ(0, b[3]);
    dlclose(lib);
}

}  // namespace
