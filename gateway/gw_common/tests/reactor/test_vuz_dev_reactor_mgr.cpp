// Reactor pool: assignment by load, history, growth, and the shared and
// snapshot reactors.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include <ace/OS_NS_Thread.h>

#include "VuzDevReactorMgr.h"
#include "VuzReactorManager.h"
#include "gw_reactor_test_util.h"

using namespace gwtest;

namespace {

class VuzReactorPoolAssign : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(0u, m_pool.ReactorPoolInit(INIT_REACTOR_POOL_SIZE)); }
    CVuzReactor* At(size_t i) { return m_pool.GetPoolReactor(i); }
    static std::string Key(int i) { return "DEV" + std::to_string(i); }

    ConfigScope m_config;
    CVuzDevReactorMgr m_pool;
};

}  // namespace

TEST_F(VuzReactorPoolAssign, DevicesFillThePoolInOrderAndItGrowsBeforeItRunsOut) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_STREQ(("Device" + std::to_string(i)).c_str(), At(i)->GetThreadName());
    }
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(At(i), m_pool.ScheduleReactor(Key(i))) << i;
        EXPECT_EQ(i < 14 ? 16u : 24u, m_pool.GetPoolSize()) << i;
    }
    EXPECT_EQ(At(15), m_pool.ScheduleReactor(Key(15))) << "the first reactor with no load comes first";
    EXPECT_STREQ("Device23", At(23)->GetThreadName());
    EXPECT_EQ(1, At(15)->GetEventHandleNum());
    EXPECT_EQ(1, At(15)->GetHistoryTrackNum());
}

TEST_F(VuzReactorPoolAssign, ABoundDeviceKeepsItsReactorWithoutCounting) {
    CVuzReactor* reactor = m_pool.ScheduleReactor("A");
    ASSERT_NE(nullptr, reactor);
    EXPECT_EQ(reactor, m_pool.ScheduleReactor("A"));
    EXPECT_EQ(reactor, m_pool.FindReactor("A"));
    EXPECT_EQ(1, reactor->GetEventHandleNum());
    EXPECT_EQ(1, reactor->GetHistoryTrackNum());
    EXPECT_EQ(nullptr, m_pool.FindReactor("B"));
}

TEST_F(VuzReactorPoolAssign, AReleasedDeviceReturnsToItsReactorUntilItsHistoryExpires) {
    CVuzReactor* first = m_pool.ScheduleReactor("A");
    ASSERT_EQ(At(0), first);
    EXPECT_EQ(first, m_pool.FindAndReleaseReactor("A"));
    EXPECT_EQ(0, first->GetEventHandleNum());
    EXPECT_EQ(1, first->GetHistoryTrackNum());
    EXPECT_EQ(nullptr, m_pool.FindReactor("A"));

    // Make the former reactor the busiest of the pool.
    for (int i = 0; i < 3; ++i) first->AttachReactor();
    EXPECT_EQ(first, m_pool.ScheduleReactor("A"));
    EXPECT_EQ(first, m_pool.FindAndReleaseReactor("A"));

    // Within the expiry the entry stays; releasing an unbound key renews it and changes no count.
    m_pool.DelExpiredHistoryTrack();
    EXPECT_TRUE(m_pool.HasHistoryTrack("A"));
    EXPECT_EQ(first, m_pool.FindAndReleaseReactor("A"));
    EXPECT_EQ(3, first->GetEventHandleNum());
    EXPECT_EQ(1, first->GetHistoryTrackNum());

    // Past the expiry the unbound key is forgotten and placed by load again.
    m_config.Set("HISTORY_TRACK_EXPIRED_TIME", "-1");
    m_pool.DelExpiredHistoryTrack();
    EXPECT_FALSE(m_pool.HasHistoryTrack("A"));
    EXPECT_EQ(0, first->GetHistoryTrackNum());
    EXPECT_EQ(nullptr, m_pool.FindAndReleaseReactor("A"));
    EXPECT_EQ(At(1), m_pool.ScheduleReactor("A"));
    for (int i = 0; i < 3; ++i) first->DetachReactor();
}

TEST_F(VuzReactorPoolAssign, BoundKeysKeepTheirHistoryWhateverItsAge) {
    CVuzReactor* reactor = m_pool.ScheduleReactor("A");
    m_config.Set("HISTORY_TRACK_EXPIRED_TIME", "-1");
    m_pool.DelExpiredHistoryTrack();
    EXPECT_TRUE(m_pool.HasHistoryTrack("A"));
    EXPECT_EQ(1, reactor->GetHistoryTrackNum());
}

TEST_F(VuzReactorPoolAssign, TheLeastLoadedReactorWinsAndTiesGoToTheEarlierOne) {
    m_config.Set("MAX_DEV_REACTOR_NUM", "16");  // no growth: only the loads decide
    // Loads: history entries count 1, bound users and attached channel threads 128.
    for (size_t i = 0; i < 16; ++i) {
        for (int u = 0; u < 4; ++u) At(i)->AttachReactor();  // 512 each
    }
    for (int u = 0; u < 2; ++u) At(5)->DetachReactor();            // Device5: 2 users, 256
    for (int u = 0; u < 1; ++u) At(9)->DetachReactor();            // Device9: 3 users, 384
    for (int h = 0; h < 2; ++h) At(5)->IncreaseHistoryTrackNum();  // 258
    EXPECT_EQ(At(5), m_pool.ScheduleReactor("X"));

    for (int u = 0; u < 4; ++u) At(12)->DetachReactor();              // only history entries
    for (int h = 0; h < 127; ++h) At(12)->IncreaseHistoryTrackNum();  // 127 beats any bound user
    for (int u = 0; u < 4; ++u) At(13)->DetachReactor();
    for (int h = 0; h < 127; ++h) At(13)->IncreaseHistoryTrackNum();  // the same load, later in the pool
    EXPECT_EQ(At(12), m_pool.ScheduleReactor("Y"));
    EXPECT_EQ(16u, m_pool.GetPoolSize());
}

TEST_F(VuzReactorPoolAssign, GrowthStopsAtTheConfiguredMaximum) {
    m_config.Set("MAX_DEV_REACTOR_NUM", "20");
    for (int i = 0; i < 15; ++i) ASSERT_NE(nullptr, m_pool.ScheduleReactor(Key(i)));
    EXPECT_EQ(20u, m_pool.GetPoolSize());
    for (int i = 15; i < 40; ++i) ASSERT_NE(nullptr, m_pool.ScheduleReactor(Key(i)));
    EXPECT_EQ(20u, m_pool.GetPoolSize());

    m_config.Set("MAX_DEV_REACTOR_NUM", "0");
    CVuzDevReactorMgr frozen;
    ASSERT_EQ(0u, frozen.ReactorPoolInit(2));
    ASSERT_NE(nullptr, frozen.ScheduleReactor("A"));
    ASSERT_NE(nullptr, frozen.ScheduleReactor("B"));
    EXPECT_EQ(2u, frozen.GetPoolSize());
}

TEST(VuzReactorPoolEmpty, AnEmptyPoolHasNoReactorToGive) {
    CVuzDevReactorMgr pool;
    EXPECT_EQ(nullptr, pool.ScheduleReactor("A"));
    EXPECT_EQ(nullptr, pool.FindAndReleaseReactor("A"));
    EXPECT_FALSE(pool.HasHistoryTrack("A"));
}

namespace {

class SnapshotProbe : public ACE_Event_Handler {
public:
    int handle_timeout(const ACE_Time_Value&, const void*) override {
        m_thread.store(ACE_OS::thr_self());
        m_fired.fetch_add(1);
        return 0;
    }
    std::atomic<int> m_fired{0};
    std::atomic<ACE_thread_t> m_thread{ACE_thread_t()};
};

}  // namespace

size_t ThreadCount() {
    size_t count = 0;
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) return 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.') ++count;
    }
    closedir(dir);
    return count;
}

// Run alone in a process of its own by the test below.
TEST(VuzSharedReactorsAlone, TheirThreadsStartWithTheFirstUse) {
    if (!RunningAlone()) return;
    const size_t before = ThreadCount();
    CVuzReactorManager& manager = CVuzReactorManager::Instance();
    ASSERT_TRUE(manager.GetSharedReactor()->IsRunning());
    EXPECT_EQ(before + 1 + VUZ_SNAPSHOT_REACTOR_NUM, ThreadCount());
}

TEST(VuzSharedReactors, LoadingTheLibraryStartsNoReactorThread) {
    std::string output;
    EXPECT_TRUE(RunAlone("VuzSharedReactorsAlone.TheirThreadsStartWithTheFirstUse", output)) << output;
}

TEST(VuzSharedReactors, AllRunFromTheFirstUse) {
    CVuzReactorManager& manager = CVuzReactorManager::Instance();
    ASSERT_NE(nullptr, manager.GetSharedReactor());
    EXPECT_TRUE(manager.GetSharedReactor()->IsRunning());
    EXPECT_STREQ("vuz", manager.GetSharedReactor()->GetThreadName());
    for (int i = 0; i < VUZ_SNAPSHOT_REACTOR_NUM; ++i) {
        ASSERT_NE(nullptr, manager.GetSnapshotReactor(i)) << i;
        EXPECT_TRUE(manager.GetSnapshotReactor(i)->IsRunning()) << i;
    }
    EXPECT_EQ(nullptr, manager.GetSnapshotReactor(VUZ_SNAPSHOT_REACTOR_NUM));
}

TEST(VuzSharedReactors, SnapshotTimersRunOnTheirIndexedReactor) {
    CVuzReactorManager& manager = CVuzReactorManager::Instance();
    SnapshotProbe probe;
    long id = manager.RegistSnapshotTimer(&probe, nullptr, ACE_Time_Value(0, 1000), ACE_Time_Value::zero, 3);
    ASSERT_NE(-1, id);
    ASSERT_TRUE(WaitFor([&] { return probe.m_fired.load() == 1; }));
    EXPECT_TRUE(ACE_OS::thr_equal(manager.GetSnapshotReactor(3)->GetLoopThreadId(), probe.m_thread.load()));

    long later = manager.RegistSnapshotTimer(&probe, nullptr, ACE_Time_Value(3600), ACE_Time_Value::zero, 19);
    ASSERT_NE(-1, later);
    EXPECT_EQ(0, manager.UnRegistSnapshotTimer(19, later, 1));

    EXPECT_EQ(-1, manager.UnRegistSnapshotTimer(-1, later, 1));
    EXPECT_EQ(-1, manager.UnRegistSnapshotTimer(20, later, 1));
    EXPECT_EQ(-1, manager.RegistSnapshotTimer(&probe, nullptr, ACE_Time_Value(1), ACE_Time_Value::zero, 20));
    EXPECT_EQ(-1, manager.RegistSnapshotTimer(&probe, nullptr, ACE_Time_Value(1), ACE_Time_Value::zero, -1));
}

TEST(VuzSharedReactors, SharedTimersAndNotificationsRunOnTheSharedReactor) {
    CVuzReactorManager& manager = CVuzReactorManager::Instance();
    SnapshotProbe probe;
    long id = manager.RegistTimer(&probe, nullptr, ACE_Time_Value(0, 1000), ACE_Time_Value::zero);
    ASSERT_NE(-1, id);
    ASSERT_TRUE(WaitFor([&] { return probe.m_fired.load() == 1; }));
    EXPECT_TRUE(ACE_OS::thr_equal(manager.GetSharedReactor()->GetLoopThreadId(), probe.m_thread.load()));
    long later = manager.RegistTimer(&probe, nullptr, ACE_Time_Value(3600), ACE_Time_Value::zero);
    EXPECT_EQ(0, manager.UnRegistTimer(later, 1));

    LoopMarker marker;
    EXPECT_EQ(0, manager.notify(&marker, ACE_Event_Handler::EXCEPT_MASK));
    ASSERT_TRUE(WaitFor([&] { return marker.Count() == 1; }));
}
