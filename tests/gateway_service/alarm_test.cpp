// Alarm reports of the gateway and the suppression of repeated device alarms.
#include <gtest/gtest.h>

#include <endian.h>

#include <atomic>
#include <cstring>
#include <string>

#include "VuzAlarmSuppressMgr.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceAlarmMgr.h"
#include "gw_service_test_util.h"

namespace {

// Read by the suppression manager's timer on its reactor thread too.
std::atomic<time_t> g_now(1000000);
time_t TestClock() { return g_now.load(); }

KEP_ALARM_REPORT Alarm(const std::string& type, const std::string& source, bool raised = true) {
    KEP_ALARM_REPORT report;
    std::memset(&report, 0, sizeof(report));
    std::memcpy(report.cAlarmType, type.c_str(), type.size());
    std::memcpy(report.cAlarmInCode, source.c_str(), source.size());
    report.bAction = raised ? 1 : 0;
    return report;
}

class AlarmSuppression : public ::testing::Test {
protected:
    void SetUp() override {
        gwsvctest::EnsureReactorPool();
        CAlarmSuppressMgr::SetClock(&TestClock);
        g_now = 1000000;
    }
    void TearDown() override { CAlarmSuppressMgr::SetClock(nullptr); }
    // Whether an alarm at `offset` seconds from the start is let through.
    bool PassesAt(time_t offset, const std::string& type, const std::string& source) {
        g_now = 1000000 + offset;
        return !CAlarmSuppressMgr::Instance().SuppressMsg(Alarm(type, source));
    }
};

struct Step {
    time_t at;
    bool passes;
};

}  // namespace

TEST_F(AlarmSuppression, AFixedIntervalDropsRepeatsWithinItsWindow) {
    CAlarmSuppressMgr& mgr = CAlarmSuppressMgr::Instance();
    EXPECT_TRUE(mgr.IsInited());
    ASSERT_EQ(0, mgr.SetEnableSuppress("ALARM_TYPE_MOVE_DECTION", true));
    ASSERT_EQ(0, mgr.UpdateSuppressInterval("ALARM_TYPE_MOVE_DECTION", 300));
    const Step steps[] = {{0, true}, {200, false}, {301, true}, {400, false}};
    for (const Step& s : steps) {
        EXPECT_EQ(s.passes, PassesAt(s.at, "ALARM_TYPE_MOVE_DECTION", "CAM-1")) << s.at;
    }
    EXPECT_TRUE(PassesAt(401, "ALARM_TYPE_MOVE_DECTION", "CAM-2")) << "another source has its own window";
    // A cleared alarm deletes the suppressor: the next raise passes.
    EXPECT_FALSE(mgr.SuppressMsg(Alarm("ALARM_TYPE_MOVE_DECTION", "CAM-1", false)));
    EXPECT_TRUE(PassesAt(402, "ALARM_TYPE_MOVE_DECTION", "CAM-1"));
    EXPECT_FALSE(mgr.SuppressMsg(Alarm("ALARM_TYPE_MOVE_DECTION", "CAM-9", false))) << "no suppressor: not dropped";

    // Configured with the switch off: suppressible, never dropped.
    ASSERT_EQ(0, mgr.SetEnableSuppress("ALARM_SHIELD", false));
    EXPECT_TRUE(PassesAt(500, "ALARM_SHIELD_ON", "CAM-1"));
    EXPECT_TRUE(PassesAt(501, "ALARM_SHIELD_ON", "CAM-1"));
    // Never configured: never dropped.
    EXPECT_TRUE(PassesAt(502, "ALARM_UNKNOWN", "CAM-1"));
    EXPECT_TRUE(PassesAt(503, "ALARM_UNKNOWN", "CAM-1"));
}

TEST_F(AlarmSuppression, DiskFullAlarmsFollowTheSteppedDelay) {
    const std::string src = "NVR-DISK-1";
    // First passes; then more than 60 s four times, then more than 600 s.
    const Step steps[] = {{0, true},   {30, false},  {61, true},  {100, false},  {122, true}, {183, true},
                          {244, true}, {300, false}, {845, true}, {1400, false}, {1446, true}};
    for (const Step& s : steps) {
        EXPECT_EQ(s.passes, PassesAt(s.at, "ALARM_DISK_FULL_ON", src)) << s.at;
    }
    // The sweep keeps a disk-full suppressor however long it is idle.
    g_now += 100000;
    CAlarmSuppressMgr::Instance().handle_timeout(ACE_Time_Value::zero, nullptr);
    EXPECT_TRUE(CAlarmSuppressMgr::Instance().GetSuppressor(src, "ALARM_DISK_FULL") != nullptr);
    EXPECT_EQ(0, CAlarmSuppressMgr::Instance().DeleteSuppressor(src, "ALARM_DISK_FULL"));
    EXPECT_EQ(1, CAlarmSuppressMgr::Instance().DeleteSuppressor(src, "ALARM_DISK_FULL"));
}

TEST_F(AlarmSuppression, TheSweepReleasesIdleFixedSuppressors) {
    CAlarmSuppressMgr& mgr = CAlarmSuppressMgr::Instance();
    mgr.SetEnableSuppress("ALARM_IDLE", true);
    mgr.UpdateSuppressInterval("ALARM_IDLE", 10);
    EXPECT_TRUE(PassesAt(0, "ALARM_IDLE", "CAM-5"));
    EXPECT_FALSE(PassesAt(5, "ALARM_IDLE", "CAM-5"));
    g_now = 1000000 + 100;
    mgr.handle_timeout(ACE_Time_Value::zero, nullptr);
    EXPECT_EQ(nullptr, mgr.GetSuppressor("CAM-5", "ALARM_IDLE"));
    EXPECT_TRUE(PassesAt(101, "ALARM_IDLE", "CAM-5")) << "a fresh suppressor";
}

TEST(DeviceAlarmReports, FormTypesAndTheControlUnitsNames) {
    struct Case {
        const char* type;
        int form;  // -1: none
        const char* toScu;
    };
    const Case cases[] = {
        {"ALARM_IPC_TYPE_DI_ON", PU_IPC, "ALARM_TYPE_DI"},  {"ALARM_IPC_SHIELD_OFF", PU_IPC, "ALARM_SHIELD"},
        {"ALARM_DVR_TYPE_DI_OFF", PU_DVR, "ALARM_TYPE_DI"}, {"ALARM_TYPE_MOVE_DECTION", -1, "ALARM_TYPE_MOVE_DECTION"},
        {"ALARM_DVR_IPC", PU_IPC, "ALARM_DVR_IPC"},         {"ALARM_eNVR_X", PU_eNVR, "ALARM_eNVR_X"},
    };
    for (const Case& c : cases) {
        enPuDevFormType form = PU_DEV_FORM_TYPE_MAX;
        const int found = CDeviceAlarmMgr::getPuDevFormType(c.type, form);
        EXPECT_EQ(c.form < 0 ? -1 : 0, found) << c.type;
        if (c.form >= 0) {
            EXPECT_EQ(c.form, form) << c.type;
        }
        std::string type = c.type;
        CDeviceAlarmMgr::convertVUZAlarmType(type);
        EXPECT_EQ(c.toScu, type) << c.type;
    }
    std::string empty;
    EXPECT_EQ(-1, CDeviceAlarmMgr::convertVUZAlarmType(empty));
}

TEST(DeviceAlarmReports, AGatewayWithoutAnElementIdBuildsNoAlarm) {
    // The unit-test process has no net.xml, so the gateway's element id is empty.
    ASSERT_LE(CVuzConfigMgr::Instance()->GetVuzNetElementID().size(), 3u);
    VUZ_ALARM_REPORT report;
    EXPECT_EQ(1, CDeviceAlarmMgr::Instance().BuildVuzAlarmReport("ALARM_VUZ_SYS_PORT_CONFLICT", "12", "", "d", report));
    EXPECT_STREQ("VANTOR", report.cFac);
    EXPECT_EQ('\0', report.cAlarmType[0]) << "stopped before the alarm fields";
}
