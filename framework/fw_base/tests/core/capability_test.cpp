#include "core_test_support.h"

using namespace coretest;

namespace {

class CapabilityTest : public CoreTest {};

TEST_F(CapabilityTest, LeastLoadedRegistrationWins) {
    RecordingService* busy = new RecordingService(1, 5);
    RecordingService* light = new RecordingService(2, 2);
    RecordingService* heavy = new RecordingService(3, 9);
    BP::CThread* t1 = StartThread("t1", {busy});
    BP::CThread* t2 = StartThread("t2", {light});
    BP::CThread* t3 = StartThread("t3", {heavy});
    BP::CCapabilityMgr& caps = BP::CCapabilityMgr::instance();
    ASSERT_EQ(0, caps.RegCapability(0x0101, 1, t1->GetThreadID(), 0));
    ASSERT_EQ(0, caps.RegCapability(0x0101, 2, t2->GetThreadID(), 0));
    ASSERT_EQ(0, caps.RegCapability(0x0101, 3, t3->GetThreadID(), 0));

    BP::stCapabilityInfo info;
    ASSERT_EQ(0, caps.GetCapabiltybyLoad(0x0101, info));
    EXPECT_EQ(2u, info.uiServiceID);
    EXPECT_EQ(t2->GetThreadID(), info.threadID);
    EXPECT_EQ(0x0101u, info.uiReqID);

    light->SetPayload(5);  // tie with t1: the earlier registration
    ASSERT_EQ(0, caps.GetCapabiltybyLoad(0x0101, info));
    EXPECT_EQ(1u, info.uiServiceID);
}

TEST_F(CapabilityTest, EqualIdleThreadsGiveFirstRegistration) {
    BP::CThread* t1 = StartThread("t1", {new RecordingService(1)});
    BP::CThread* t2 = StartThread("t2", {new RecordingService(2)});
    BP::CCapabilityMgr& caps = BP::CCapabilityMgr::instance();
    caps.RegCapability(0x0101, 2, t2->GetThreadID(), 0);
    caps.RegCapability(0x0101, 1, t1->GetThreadID(), 0);
    for (int i = 0; i < 5; ++i) {
        BP::stCapabilityInfo info;
        ASSERT_EQ(0, caps.GetCapabiltybyLoad(0x0101, info));
        EXPECT_EQ(2u, info.uiServiceID);
    }
}

TEST_F(CapabilityTest, RegistrationOfMissingThreadIsPassedOver) {
    BP::CThread* t1 = StartThread("t1", {new RecordingService(1, 50)});
    BP::CCapabilityMgr& caps = BP::CCapabilityMgr::instance();
    caps.RegCapability(0x0101, 9, 777777, 0);  // no such thread
    caps.RegCapability(0x0101, 1, t1->GetThreadID(), 0);
    BP::stCapabilityInfo info;
    ASSERT_EQ(0, caps.GetCapabiltybyLoad(0x0101, info));
    EXPECT_EQ(1u, info.uiServiceID);

    caps.RegCapability(0x0202, 9, 777777, 0);
    EXPECT_EQ(1, caps.GetCapabiltybyLoad(0x0202, info));
    EXPECT_EQ(1, caps.GetCapabiltybyLoad(0x0303, info));  // unregistered
    EXPECT_EQ(1, caps.GetCapabiltybyLoad(0, info));
}

TEST_F(CapabilityTest, AllAndModuleType) {
    BP::CCapabilityMgr& caps = BP::CCapabilityMgr::instance();
    caps.RegCapability(0x0101, 1, 11, 0);
    caps.RegCapability(0x0101, 1, 11, 0);  // the same twice: two records
    caps.RegCapability(0x0101, 2, 12, 4);
    caps.RegCapability(0x0202, 3, 13, 6);
    std::vector<BP::stCapabilityInfo> all;
    ASSERT_EQ(0, caps.GetCapabilityAll(0x0101, all));
    ASSERT_EQ(3u, all.size());
    EXPECT_EQ(2u, all[2].uiServiceID);
    EXPECT_EQ(1, caps.GetCapabilityAll(0x0303, all));
    EXPECT_EQ(1, caps.GetCapabilityAll(0, all));

    int moduleType = -1;
    EXPECT_EQ(0, caps.GetModuleType(0x0101, moduleType));
    EXPECT_EQ(0, moduleType);
    EXPECT_EQ(0, caps.GetModuleType(0x0202, moduleType));
    EXPECT_EQ(6, moduleType);
    EXPECT_EQ(1, caps.GetModuleType(0x0303, moduleType));
    EXPECT_EQ(0, moduleType);
    caps.close();
    EXPECT_EQ(1, caps.GetCapabilityAll(0x0101, all));
}

TEST_F(CapabilityTest, RefusesOnlyOnceMoreThanTheLimitsArePresent) {
    BP::CCapabilityMgr& caps = BP::CCapabilityMgr::instance();
    const unsigned types = BP::CCapabilityMgr::MAX_TYPE_NUM;
    for (unsigned type = 1; type <= types; ++type) {
        ASSERT_EQ(0, caps.RegCapability(type, 1, 11, 0));
    }
    EXPECT_EQ(0, caps.RegCapability(types + 1, 1, 11, 0));  // the limit present: still added
    EXPECT_EQ(1, caps.RegCapability(types + 2, 1, 11, 0));  // one more present: refused
    EXPECT_EQ(0, caps.RegCapability(1, 2, 11, 0));          // a known type still takes registrations

    const unsigned perType = BP::CCapabilityMgr::MAX_REG_PER_TYPE;
    for (unsigned n = 2; n <= perType; ++n) {
        ASSERT_EQ(0, caps.RegCapability(2, n, 11, 0));
    }
    EXPECT_EQ(0, caps.RegCapability(2, 99998, 11, 0));
    EXPECT_EQ(1, caps.RegCapability(2, 99999, 11, 0));
    std::vector<BP::stCapabilityInfo> all;
    caps.GetCapabilityAll(2, all);
    EXPECT_EQ(perType + 1, all.size());
}

TEST(CmdMapTest, NamesAndIds) {
    BP::CmdMapMgr& map = BP::CmdMapMgr::Instance();
    EXPECT_EQ(0, map.RegCommand(0x0300, "QueryDevice"));
    EXPECT_EQ(0, map.RegCommand(0x0300, "Other"));  // first name stays
    EXPECT_EQ(0, map.RegCommand(0x0200, "QueryDevice"));
    std::string name;
    EXPECT_EQ(0, map.getCommandStr(0x0300, name));
    EXPECT_EQ("QueryDevice", name);
    EXPECT_EQ(1, map.getCommandStr(0x0400, name));
    unsigned id = 0;
    EXPECT_EQ(0, map.getCommandID("QueryDevice", id));
    EXPECT_EQ(0x0200u, id);
    EXPECT_EQ(1, map.getCommandID("Other", id));
}

}  // namespace
