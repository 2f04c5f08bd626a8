// KPI monitor: which events are counted and the report they add up to.
#include <gtest/gtest.h>

#include <string>

#include "VuzDeviceInfo.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzMonitorMgr.h"

TEST(VuzKpiMonitor, EventsAreCountedPerMetricAndReportedInOneText) {
    VUZMonitorMgr& kpi = VUZMonitorMgr::Instance();
    kpi.TakePending();
    struct Case {
        uint32_t metric;
        int32_t inc;
        bool counted;
    };
    const Case cases[] = {{100011, 1, true}, {100014, 2, true},  {100015, 1, false},  {100054, 1, false},
                          {100067, 1, true}, {100061, 0, false}, {100011, -1, false}, {100010, 1, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.counted, kpi.CheckReportData(ReportListData(c.metric, c.inc))) << c.metric << " " << c.inc;
    }
    BP::CMainDevice axis("DEV-AXIS");
    axis.SetDevProtocolType(6);
    BP::CMainDevice gb("DEV-GB");
    gb.SetDevProtocolType(DEV_PROTOCOL_TYPE_GB35114);
    BP::CLensDevice lens("34020000001320000101", &gb);
    BP::CLensDevice orphan("34020000001320000102", nullptr);
    kpi.SaveReportToList(100011, 1);
    kpi.SaveReportToList(&gb, 100011, 1);
    kpi.SaveReportToList(&lens, 100011, 1);
    kpi.SaveReportToList(&axis, 100011, 1);
    kpi.SaveReportToList(&orphan, 100013, 1);
    kpi.SaveReportToList(static_cast<const BP::CMainDevice*>(nullptr), 100013, 1);
    kpi.SaveReportToList(100013, 1);
    kpi.SaveReportToList(100015, 1);
    const std::list<ReportListData> pending = kpi.TakePending();
    EXPECT_EQ(4u, pending.size());
    EXPECT_EQ("{\"MetricGroup\":[{\"Inc\":3,\"Metric\":100011},{\"Inc\":1,\"Metric\":100013}],\"PluginName\":\"" +
                  kpi.GetPluginName() + "\"}\n",
              kpi.BuildReportJson(pending));
    EXPECT_TRUE(kpi.TakePending().empty());
}
