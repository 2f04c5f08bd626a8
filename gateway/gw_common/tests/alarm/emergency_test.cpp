// Emergency protection: status items and the store, the self alarms of log,
// flow-control, configuration and store failures, and the two caches.
#include "link_test_util.h"

#include <endian.h>

#include "KepAlarmStore.h"
#include "Thread.h"
#include "ZorvMsgType.h"

namespace linktest {
namespace {

const size_t kRec = ZORV_HEADER_LENGTH;

struct Report {
    std::string type;
    std::string location;
    std::string desc;
};

// The gateway alarms that reached the portal, without the store's own "OFF" notes.
std::vector<Report> PortalReports() {
    std::vector<Report> out;
    for (const Seen& m : OfType(SendCapture::Instance().Take(), ZORV_VUZ_PLUGIN_ALARM_REPORT_REQ)) {
        Report r{m.Text(kRec + 1064, 64), m.Text(kRec + 1132, 256), m.Text(kRec + 1388, 1024)};
        if (r.type != "ALARM_VUZ_ALARM_RECORD_FAIL_OFF") out.push_back(r);
    }
    return out;
}

std::vector<std::string> Types(const std::vector<Report>& reports) {
    std::vector<std::string> out;
    for (const Report& r : reports) out.push_back(r.type);
    return out;
}

std::vector<std::pair<std::string, std::string>> StoreItems() {
    int count = 0;
    KEP_GetAllAlarmItem(nullptr, &count);
    std::vector<VESK::Alarm_Item> items(static_cast<size_t>(count) + 1);
    KEP_GetAllAlarmItem(items.data(), &count);
    std::vector<std::pair<std::string, std::string>> out;
    for (int i = 0; i < count; ++i) out.emplace_back(items[i].AlarmType, items[i].AlarmInfo);
    return out;
}

std::vector<std::pair<std::string, std::string>> MapItems() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& entry : CEmergencyProtection::Instance().GetAlarmStatusItems()) out.push_back(entry);
    return out;
}

class EmergencyTest : public LinkFixture {
protected:
    void SetUp() override {
        ASSERT_EQ(0, KEP_AlarmInit(m_store.c_str()));
        OpenMainAndOmu();
    }
    void TearDown() override { KEP_AlarmUninit(); }
    static CEmergencyProtection& Protection() { return CEmergencyProtection::Instance(); }

    kep::test::TempDir m_dir{"gwalarm"};
    std::string m_store = m_dir.file("vuz_alarm_status.dat");
};

TEST_F(EmergencyTest, LoadingClearsTheStoredFlowControlAlarmsAndKeepsTheOthers) {
    const std::string flow = "Protocal=GB,Msg Queue=alarm,FlowControlCode=[queue full]";
    const std::string path = m_dir.file("previous_run.dat");
    ASSERT_EQ(0, KEP_AlarmInit(path.c_str()));
    VESK::Alarm_Item items[2];
    std::memset(items, 0, sizeof(items));
    std::strcpy(items[0].AlarmType, ALARM_VUZ_FLOW_CONTROL);
    std::strcpy(items[0].AlarmInfo, flow.c_str());
    std::strcpy(items[1].AlarmType, ALARM_VUZ_CONFIG_READ_FAIL);
    std::strcpy(items[1].AlarmInfo, "Location=/cfg/kep_vuz.conf");
    ASSERT_EQ(0, KEP_AddAlarmItem(&items[0]));
    ASSERT_EQ(0, KEP_AddAlarmItem(&items[1]));
    KEP_AlarmUninit();

    EXPECT_EQ(0, Protection().LoadAlarmStatus(path));
    const std::vector<Report> reports = PortalReports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("ALARM_VUZ_FLOW_CONTROL_ERROR_OFF", reports[0].type);
    EXPECT_EQ(flow, reports[0].location);
    EXPECT_EQ(flow, reports[0].desc);
    const std::vector<std::pair<std::string, std::string>> kept{{"308521805", "Location=/cfg/kep_vuz.conf"}};
    EXPECT_EQ(kept, MapItems());
    EXPECT_EQ(kept, StoreItems());

    // A stored alarm stays raised: its clear finds it.
    EXPECT_EQ(0, Protection().IsAlarmStatusItemExist(ALARM_VUZ_CONFIG_READ_FAIL, "Location=/cfg/kep_vuz.conf"));

    Protection().Reset();
    EXPECT_EQ(1, Protection().LoadAlarmStatus(m_dir.file("empty.dat")));
    EXPECT_TRUE(MapItems().empty());
}

TEST_F(EmergencyTest, StatusItemsMatchByIdAndExactDescription) {
    EXPECT_EQ(0, Protection().AddAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, "Location=/a"));
    EXPECT_EQ(0, Protection().AddAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, "Location=/b"));
    EXPECT_EQ(0, Protection().IsAlarmStatusItemExist(ALARM_VUZ_CONFIG_READ_FAIL, "Location=/a"));
    EXPECT_EQ(1, Protection().IsAlarmStatusItemExist(ALARM_VUZ_CONFIG_READ_FAIL, "Location=/c"));
    EXPECT_EQ(1, Protection().IsAlarmStatusItemExist(ALARM_VUZ_FLOW_CONTROL, "Location=/a"));

    const struct {
        const char* id;
        std::string desc;
        int result;
    } refused[] = {{"", "Location=/a", 2}, {ALARM_VUZ_CONFIG_READ_FAIL, "", 2}, {"3085218050", "Location=/a", 1}};
    for (const auto& c : refused) {
        EXPECT_EQ(c.result, Protection().DelAlarmStatusItem(c.id, c.desc)) << c.id;
    }
    EXPECT_EQ(1, Protection().AddAlarmStatusItem("3085218050", "x"));
    EXPECT_EQ(1, Protection().AddAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, std::string(256, 'x')));
    EXPECT_EQ(0, Protection().AddAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, std::string(255, 'x')));
    EXPECT_EQ(3u, MapItems().size());

    EXPECT_EQ(0, Protection().DelAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, "Location=/a"));
    EXPECT_EQ(0, Protection().DelAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, "Location=/absent"));
    EXPECT_EQ(1, Protection().IsAlarmStatusItemExist(ALARM_VUZ_CONFIG_READ_FAIL, "Location=/a"));
    EXPECT_EQ(MapItems(), StoreItems());
}

struct LogStep {
    uint32_t code;
    const char* reported;  // type reported, or "" for none
};

TEST_F(EmergencyTest, LogWarningsRaiseOnceAndClearOnlyWhatWasRaised) {
    const struct {
        const char* label;
        std::vector<LogStep> steps;
        size_t itemsLeft;
    } cases[] = {
        {"write_twice_then_clear",
         {{500, "ALARM_VUZ_LOG_RECORD_FAIL_ON"}, {500, ""}, {550, "ALARM_VUZ_LOG_RECORD_FAIL_OFF"}, {550, ""}},
         0},
        {"clear_without_raise", {{552, ""}}, 0},
        {"other_codes_ignored", {{501, ""}, {507, ""}, {551, ""}}, 0},
        {"backup_kind", {{506, "ALARM_VUZ_LOG_BCK_FAIL_ON"}, {556, "ALARM_VUZ_LOG_BCK_FAIL_OFF"}}, 0},
        {"clear_of_another_code_misses", {{502, "ALARM_VUZ_LOG_RECORD_FAIL_ON"}, {554, ""}}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        for (const LogStep& step : c.steps) {
            Protection().OnLogWarn(step.code, "/home/kep_vuz/log", "run.log");
            const std::vector<Report> reports = PortalReports();
            if (std::string(step.reported).empty()) {
                EXPECT_TRUE(reports.empty()) << step.code;
                continue;
            }
            ASSERT_EQ(1u, reports.size()) << step.code;
            EXPECT_EQ(step.reported, reports[0].type);
            const uint32_t textCode = step.code >= 550 ? step.code - 50 : step.code;
            EXPECT_EQ("FilePath=/home/kep_vuz/log,FileName=run.log,ErrorCode=" + std::to_string(textCode),
                      reports[0].location);
            EXPECT_EQ("", reports[0].desc);
        }
        EXPECT_EQ(c.itemsLeft, MapItems().size());
        EXPECT_EQ(MapItems(), StoreItems());
        Protection().Reset();
        KEP_AlarmInit(m_dir.file(std::string(c.label) + ".dat").c_str());
    }
}

TEST_F(EmergencyTest, QueueFlowControlClearRemovesOnlyItsOwnItem) {
    std::string gb = "GB", onvif = "ONVIF", alarmQueue = "alarm", eventQueue = "event", full = "queue full";
    Protection().OnFluxControlWarn(gb, alarmQueue, full);
    Protection().OnFluxControlWarn(onvif, eventQueue, full);
    EXPECT_EQ(2u, MapItems().size());
    Protection().OnFluxControlResume(gb, alarmQueue, full);
    const std::vector<std::pair<std::string, std::string>> left{
        {"308521806", "Protocal=ONVIF,Msg Queue=event,FlowControlCode=[queue full]"}};
    EXPECT_EQ(left, MapItems());
    EXPECT_EQ(left, StoreItems());
    const std::vector<Report> reports = PortalReports();
    EXPECT_EQ((std::vector<std::string>{"ALARM_VUZ_FLOW_CONTROL_ERROR_ON", "ALARM_VUZ_FLOW_CONTROL_ERROR_ON",
                                        "ALARM_VUZ_FLOW_CONTROL_ERROR_OFF"}),
              Types(reports));
    EXPECT_EQ("Protocal=GB,Msg Queue=alarm,FlowControlCode=[queue full]", reports[2].desc);
}

TEST_F(EmergencyTest, FrameworkThreadFlowControlDescribesTheThread) {
    alignas(BP::fluxControlWarnInfo) char buffer[sizeof(BP::fluxControlWarnInfo) + 16] = {0};
    BP::fluxControlWarnInfo* info = reinterpret_cast<BP::fluxControlWarnInfo*>(buffer);
    info->uiThreadID = 42;
    info->uiLevel = 2;
    info->uiNameLength = 9;
    std::memcpy(info->pThreadName, "DevThread", 10);
    Protection().OnFluxControlWarn(info);
    Protection().OnFluxControlWarn(nullptr);
    const std::string text = "<Level>2</Level><ThreadID>42</ThreadID><ThreadName>DevThread</ThreadName>";
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"308521806", text}}), MapItems());
    Protection().OnFluxControlResume(info);
    EXPECT_TRUE(MapItems().empty());
    EXPECT_EQ(2u, PortalReports().size());
}

TEST_F(EmergencyTest, ConfigurationReadFailuresReportAndStoreEachTime) {
    Protection().OnConfigReadAlarm("Location=/cfg/kep_vuz.conf,ParaName=###", "");
    Protection().OnConfigReadAlarm("Location=/cfg/kep_vuz.conf,ParaName=###", "");
    EXPECT_EQ(2u, MapItems().size());
    const std::vector<Report> reports = PortalReports();
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("ALARM_VUZ_CONFIG_READ_FAIL", reports[0].type);
    EXPECT_EQ("Location=/cfg/kep_vuz.conf,ParaName=###", reports[0].location);
}

TEST_F(EmergencyTest, AStoreFailureIsReportedOnceAndEverySuccessClearsIt) {
    KEP_AlarmUninit();
    auto recordReports = [] {
        std::vector<std::string> out;
        for (const Seen& m : OfType(SendCapture::Instance().Take(), ZORV_VUZ_PLUGIN_ALARM_REPORT_REQ)) {
            const std::string type = m.Text(kRec + 1064, 64);
            if (type.find("ALARM_RECORD") != std::string::npos) out.push_back(type);
        }
        return out;
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(0, Protection().AddAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, "x" + std::to_string(i)));
    }
    EXPECT_EQ((std::vector<std::string>{"ALARM_VUZ_ALARM_RECORD_FAIL_ON"}), recordReports());
    EXPECT_EQ(3u, MapItems().size());  // kept in memory all the same

    EXPECT_EQ(0, Vuz_AlarmInit(m_store.c_str()));
    EXPECT_EQ(0, Protection().AddAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, "y"));
    EXPECT_EQ((std::vector<std::string>{"ALARM_VUZ_ALARM_RECORD_FAIL_OFF", "ALARM_VUZ_ALARM_RECORD_FAIL_OFF"}),
              recordReports());
    // Items that never reached the store can still be cleared.
    EXPECT_EQ(0, Protection().DelAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, "x0"));
    EXPECT_EQ(1, Protection().IsAlarmStatusItemExist(ALARM_VUZ_CONFIG_READ_FAIL, "x0"));

    // The O&M copies arrive on the inbox thread: wait for all four.
    ASSERT_TRUE(WaitFor([] { return Inbox::Instance().Count() >= 4; }, 5));
    const std::vector<Seen> injected = Inbox::Instance().Take();
    ASSERT_FALSE(injected.empty());
    const Seen on = injected.front();
    EXPECT_EQ("ALARM_VUZ_ALARM_RECORD_FAIL_ON", on.Text(636, 64));
    EXPECT_EQ("HostIP=10.1.2.3", on.Text(724, 256));
}

// The event number of a gateway alarm sent to the O&M unit (big-endian at 116).
uint64_t EventNumber(const Seen& m) {
    uint64_t wire = 0;
    std::memcpy(&wire, m.bytes.data() + 116, 8);
    return be64toh(wire);
}

TEST_F(EmergencyTest, ReportsWaitWhileTheMainServiceLinkIsDownAndKeepTheirNumbers) {
    CloseLink("VUZ#0000");
    Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "Location=/a", "first", false);
    Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_SYS_PORT_CONFLICT", "12", "", "second", false);  // empty location
    EXPECT_EQ(2u, Protection().GetCachedAlarmCount());
    EXPECT_TRUE(PortalReports().empty());

    // A send that finds the link down puts the reports back, none lost.
    EXPECT_EQ(0, Protection().SendAlarmCacheToVuz());
    EXPECT_EQ(2u, Protection().GetCachedAlarmCount());

    OpenLink("VUZ#0000");
    EXPECT_EQ(0u, Protection().GetCachedAlarmCount());
    const std::vector<Report> reports = PortalReports();
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("ALARM_VUZ_CONFIG_READ_FAIL", reports[0].type);
    EXPECT_EQ("Location=/a", reports[0].location);
    EXPECT_EQ("ALARM_VUZ_SYS_PORT_CONFLICT", reports[1].type);
    EXPECT_EQ("10.1.2.3", reports[1].location);  // the gateway's address when none was given
    EXPECT_EQ("second", reports[1].desc);

    Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "a", "", false);
    Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "b", "", false);
    std::vector<Seen> omu;
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const Seen& s : OfType(Inbox::Instance().Take(), 0x1008)) omu.push_back(s);
            return !omu.empty() && omu.back().Text(724, 256) == "b";
        },
        5));
    ASSERT_EQ("a", omu[omu.size() - 2].Text(724, 256));
    EXPECT_EQ(EventNumber(omu[omu.size() - 2]) + 1, EventNumber(omu.back()));
    EXPECT_EQ("OMU#0001", omu.back().linkId);
    EXPECT_EQ("0001", omu.back().Text(284, 32));  // element id: the O&M link id after "OMU#"
    EXPECT_EQ("VUZ#0001", omu.back().Text(316, 64));
    EXPECT_EQ("CloudKVO_VUZ", omu.back().Text(380, 256));
    EXPECT_EQ(14u, omu.back().Text(704, 20).size());

    EXPECT_EQ(2, Protection().CachePluginAlarm("", "12", "x", ""));
    EXPECT_EQ(2, Protection().CachePluginAlarm("T", "", "x", ""));
    EXPECT_EQ(1, Protection().CachePluginAlarm("T", "1234", "x", ""));
    EXPECT_EQ(0u, Protection().GetCachedAlarmCount());
}

TEST_F(EmergencyTest, AFullCacheDropsItsOldestReportsAndCountsThem) {
    CloseLink("VUZ#0000");
    const size_t extra = 3;
    for (size_t i = 0; i < VUZ_ALARM_CACHE_MAX + extra; ++i) {
        Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "L" + std::to_string(i), "", false);
    }
    EXPECT_EQ(VUZ_ALARM_CACHE_MAX, Protection().GetCachedAlarmCount());
    EXPECT_EQ(extra, Protection().GetDroppedAlarmCount());

    OpenLink("VUZ#0000");
    const std::vector<Report> reports = PortalReports();
    ASSERT_EQ(VUZ_ALARM_CACHE_MAX, reports.size());
    EXPECT_EQ("L" + std::to_string(extra), reports.front().location);
    EXPECT_EQ("L" + std::to_string(VUZ_ALARM_CACHE_MAX + extra - 1), reports.back().location);
    EXPECT_EQ(0u, Protection().GetCachedAlarmCount());
}

TEST_F(EmergencyTest, TextsThatDoNotFitAreRefusedNotCut) {
    Protection().SetVuzBPAlarmRepMsg(std::string(64, 'T'), "12", "l", "d", false);
    Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "1234", "l", "d", false);
    Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", std::string(256, 'l'), "d", false);
    Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "l", std::string(256, 'd'), false);
    EXPECT_TRUE(PortalReports().empty());
    Protection().SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", std::string(255, 'l'), std::string(255, 'd'),
                                     false);
    EXPECT_EQ(1u, PortalReports().size());
}

class SelfAlarmTest : public LinkFixture {};

TEST_F(SelfAlarmTest, SelfAlarmsWaitForTheFirstOmuLinkAndGoOnInOrder) {
    OpenLink("VUZ#0000");
    Settle();
    Links().SetVuzAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "first", "");
    Links().SetVuzAlarmRepMsg("ALARM_VUZ_SYS_PORT_CONFLICT", "12", "second", "");
    EXPECT_EQ(2u, Links().GetPendingSelfAlarmCount());
    EXPECT_TRUE(PortalReports().empty());

    OpenLink("OMU#0001");
    EXPECT_EQ(0u, Links().GetPendingSelfAlarmCount());
    std::vector<Report> reports = PortalReports();
    ASSERT_EQ(2u, reports.size());
    EXPECT_EQ("first", reports[0].location);
    EXPECT_EQ("second", reports[1].location);

    Links().SetVuzAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "third", "");
    EXPECT_EQ(1u, PortalReports().size());

    // Once the O&M link has opened, alarms pass straight through even while it is down.
    CloseLink("OMU#0001");
    Links().SetVuzAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "fourth", "");
    EXPECT_EQ(0u, Links().GetPendingSelfAlarmCount());
    reports = PortalReports();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("fourth", reports[0].location);
}

TEST_F(SelfAlarmTest, AFullListOfHeldSelfAlarmsDropsTheOldestAndCountsThem) {
    OpenLink("VUZ#0000");
    Settle();
    const size_t extra = 2;
    for (size_t i = 0; i < VUZ_PENDING_SELF_ALARM_MAX + extra; ++i) {
        Links().SetVuzAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "S" + std::to_string(i), "");
    }
    EXPECT_EQ(VUZ_PENDING_SELF_ALARM_MAX, Links().GetPendingSelfAlarmCount());
    EXPECT_EQ(extra, Links().GetDroppedSelfAlarmCount());

    OpenLink("OMU#0001");
    const std::vector<Report> reports = PortalReports();
    ASSERT_EQ(VUZ_PENDING_SELF_ALARM_MAX, reports.size());
    EXPECT_EQ("S" + std::to_string(extra), reports.front().location);
    EXPECT_EQ("S" + std::to_string(VUZ_PENDING_SELF_ALARM_MAX + extra - 1), reports.back().location);
}

TEST_F(SelfAlarmTest, SecurityServerCodesAreTranslatedAndNothingIsRaisedWithoutCloudConfiguration) {
    OpenMainAndOmu();
    const std::pair<const char*, const char*> cases[] = {{"10052109", "ca: timeout"}, {"12345678", "12345678"}};
    for (const auto& c : cases) {
        Links().SetVuzAlarmRepMsg("ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_ON", "12", "", c.first);
        const std::vector<Report> reports = PortalReports();
        ASSERT_EQ(1u, reports.size());
        EXPECT_EQ(c.second, reports[0].desc);
        EXPECT_EQ("HostIP=10.1.2.3,LocalDesc=" + std::string(c.second), reports[0].location);
    }
    // Other types keep a code as it is.
    Links().SetVuzAlarmRepMsg("ALARM_VUZ_SYS_PORT_CONFLICT", "12", "", "10052109");
    EXPECT_EQ("10052109", PortalReports()[0].desc);

    m_calls.cloudInited = false;
    CloseLink("OMU#0001");
    Links().SetVuzAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", "x", "");
    EXPECT_EQ(0u, Links().GetPendingSelfAlarmCount());
    EXPECT_TRUE(PortalReports().empty());

    // A location that does not fit drops the alarm.
    m_calls.cloudInited = true;
    Links().SetVuzAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", "12", std::string(256, 'x'), "");
    EXPECT_EQ(0u, Links().GetPendingSelfAlarmCount());
}

}  // namespace
}  // namespace linktest
