#include "KepByteOrder.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(ByteOrder, ReadsAndWritesNetworkOrderAtAnyOffset) {
    unsigned char buf[16] = {0};
    KEP_PutBE16(buf + 1, 0x1234);
    KEP_PutBE32(buf + 3, 0x89ABCDEFu);
    KEP_PutBE64(buf + 7, 0x0102030405060708ull);
    const unsigned char want[16] = {0, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF, 1, 2, 3, 4, 5, 6, 7, 8, 0};
    EXPECT_EQ(0, memcmp(buf, want, sizeof(want)));
    EXPECT_EQ(0x1234, KEP_GetBE16(buf + 1));
    EXPECT_EQ(0x89ABCDEFu, KEP_GetBE32(buf + 3));
    EXPECT_EQ(0x0102030405060708ull, KEP_GetBE64(buf + 7));
}
