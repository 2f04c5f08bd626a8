// The fixed-capacity byte buffer: copies up to its capacity, positions, and
// moving an unread tail to the start.
#include "Static_PreAssign_Buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(StaticPreAssignBufferTest, CopyPositionsAndLimits) {
    Static_PreAssign_Buffer buf(8);
    EXPECT_EQ(8u, buf.size());
    EXPECT_EQ(8, buf.copy("abcdefgh", 8));
    EXPECT_EQ(8u, buf.length());
    EXPECT_EQ(-1, buf.copy("abcdefghi", 9));  // one byte more: nothing changes
    EXPECT_EQ(8u, buf.length());
    EXPECT_EQ(0, std::memcmp(buf.base(), "abcdefgh", 8));
    buf.wr_ptr(9);
    buf.rd_ptr(9);
    EXPECT_EQ(8u, buf.length());
    EXPECT_EQ(buf.base(), buf.rd_ptr());
    buf.rd_ptr(5);
    // The unread tail moves to the start from inside the buffer itself.
    EXPECT_EQ(3, buf.copy(buf.rd_ptr(), 3));
    EXPECT_EQ("fgh", std::string(buf.base(), 3));
    EXPECT_EQ(3u, buf.length());
    EXPECT_EQ(buf.base() + 3, buf.wr_ptr());

    Static_PreAssign_Buffer empty(0);
    EXPECT_EQ(0u, empty.size());
    EXPECT_EQ(0, empty.copy("x", 0));
    EXPECT_EQ(-1, empty.copy("x", 1));
    Static_PreAssign_Buffer standard;
    EXPECT_EQ(4096u, standard.size());
}

}  // namespace
