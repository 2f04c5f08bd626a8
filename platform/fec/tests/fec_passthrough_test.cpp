// The pass-through correction layer: packets reach the call-back unchanged,
// calls before FEC_INIT are refused.
#include "FecInterface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string g_seen;
void* g_user = nullptr;

int Record(int /*channel*/, const unsigned char* packet, int length, void* user) {
    g_seen.assign(reinterpret_cast<const char*>(packet), static_cast<size_t>(length));
    g_user = user;
    return 7;
}

TEST(FecPassThrough, PacketsReachTheCallBackUnchanged) {
    FEC_RELEASE();
    EXPECT_EQ(1, FEC_SET_DEC_CALLBACK(-1, Record));  // before init
    EXPECT_EQ(1, FEC_DEC_CALLBACK_START(3, nullptr));
    EXPECT_EQ(1, FEC_INIT(0, 0, 0));
    ASSERT_EQ(0, FEC_INIT(0, 1400, 0));
    ASSERT_EQ(0, FEC_SET_DEC_CALLBACK(-1, Record));
    const unsigned char packet[] = {0x80, 0x60, 0x00, 0x01, 0xAB};
    EXPECT_EQ(-1, FEC_DECODE(3, packet, sizeof(packet)));  // not started
    int user = 0;
    ASSERT_EQ(0, FEC_DEC_CALLBACK_START(3, &user));
    EXPECT_EQ(7, FEC_DECODE(3, packet, sizeof(packet)));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(packet), sizeof(packet)), g_seen);
    EXPECT_EQ(&user, g_user);
    EXPECT_EQ(0, FEC_DEC_CALLBACK_STOP(3));
    EXPECT_EQ(-1, FEC_DECODE(3, packet, sizeof(packet)));
    EXPECT_FALSE(SEC::FecInterface::CorrectsLoss());
    EXPECT_EQ(0, FEC_RELEASE());
}

}  // namespace
