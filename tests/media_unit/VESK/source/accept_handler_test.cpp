// The address lock table: ten failures within 300 s lock an address.
#include "AcceptHandler.h"

#include <gtest/gtest.h>

namespace {

TEST(AddressLock, TenFailuresWithinFiveMinutesLockAndExpireAfter) {
    CAccept_Handler::ClearAllLocks();
    const uint32_t ip = 0x7F000001;
    const time_t t0 = 1000000;
    for (int i = 0; i < 9; ++i) CAccept_Handler::CheckAndLockLoginClient(ip, t0 + i);
    EXPECT_FALSE(CAccept_Handler::IsClientLocked(ip, t0 + 10));
    CAccept_Handler::CheckAndLockLoginClient(ip, t0 + 10);
    EXPECT_TRUE(CAccept_Handler::IsClientLocked(ip, t0 + 300));
    EXPECT_FALSE(CAccept_Handler::IsClientLocked(0x7F000002, t0 + 300));  // per address
    EXPECT_FALSE(CAccept_Handler::IsClientLocked(ip, t0 + 301));          // expired, entry removed
    CAccept_Handler::CheckAndLockLoginClient(ip, t0 + 302);               // counts from 1 again
    EXPECT_FALSE(CAccept_Handler::IsClientLocked(ip, t0 + 302));
}

TEST(AddressLock, ATenthFailureLateAndASuccessClearTheCount) {
    CAccept_Handler::ClearAllLocks();
    const uint32_t ip = 0x0A000001;
    const time_t t0 = 2000000;
    for (int i = 0; i < 9; ++i) CAccept_Handler::CheckAndLockLoginClient(ip, t0);
    CAccept_Handler::CheckAndLockLoginClient(ip, t0 + 301);  // tenth, too late: entry dropped
    EXPECT_FALSE(CAccept_Handler::IsClientLocked(ip, t0 + 302));
    for (int i = 0; i < 8; ++i) CAccept_Handler::CheckAndLockLoginClient(ip, t0 + 400);
    CAccept_Handler::DeleteBlackList(ip);  // a successful log-on
    CAccept_Handler::CheckAndLockLoginClient(ip, t0 + 401);
    CAccept_Handler::CheckAndLockLoginClient(ip, t0 + 401);
    EXPECT_FALSE(CAccept_Handler::IsClientLocked(ip, t0 + 402));
}

}  // namespace
