// A device admitted through the scriptable test adapter loaded by the plug-in
// manager: its ticks run on the movable clock, and the adapter's event comes
// back through the manager's callback onto the device's reactor.
#include <gtest/gtest.h>

#include <string>

#include "BPOSTime.h"
#include "VuzClockSync.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzServiceEntry.h"
#include "gw_plug_test_util.h"
#include "gw_reactor_test_util.h"
#include "gw_service_test_util.h"
#include "test_adapter_control.h"

using gwplugtest::PlugHome;
using gwplugtest::PlugInEntry;
using gwplugtest::PlugInList;

TEST(PluginAdapterFlow, TicksOnTheMovableClockAndEventsBackThroughTheCallback) {
    gwsvctest::EnsureReactorPool();
    g_isRunning = true;
    PlugHome home;
    home.AddPlugin(KEP_TEST_ADAPTER_PLUGIN, "kep_test_adapter");
    home.WritePluginList(PlugInList(PlugInEntry(DEV_PROTOCOL_TYPE_ONVIF, "kep_test_adapter", "1", 80)));
    BP::OSTime::SetManual(0);
    ASSERT_EQ(0, CPluginMgr::Instance()->PreLoadPlugin());
    ASSERT_NE(nullptr, CPluginMgr::Instance()->SearchPlugin(DEV_PROTOCOL_TYPE_ONVIF));
    // The same library as the manager loaded (same path): its control entries.
    kep::test::TestAdapterLibrary adapter(home.AdapterFile("kep_test_adapter"));
    ASSERT_TRUE(adapter.Ok());
    adapter.reset();

    const std::string code = "34020000001320000041";
    BP::CMainDevice* device = new BP::CMainDevice(code, "127.0.0.1");
    device->SetDevProtocolType(DEV_PROTOCOL_TYPE_ONVIF);
    device->SetDevFormType(PU_IPC);
    device->SetReactor(CVuzDevReactorMgr::Instance().ScheduleReactor(code));
    ASSERT_EQ(0, BP::CDeviceMgr::Instance().HandleAddMainDevice(device, "SCU#0001"));
    EXPECT_EQ(0, adapter.count(code.c_str(), "Init")) << "no log-in before the clock moves";
    // The first expiry lies within 1 s; the tick logs the device in.
    ASSERT_TRUE(CVuzClockSync::AdvanceAndSettle(1));
    ASSERT_TRUE(gwtest::WaitFor([&] { return adapter.count(code.c_str(), "Init") >= 1; }, 10));

    ASSERT_EQ(0, adapter.raise(code.c_str(), 3, ""));
    ASSERT_TRUE(gwtest::WaitFor([&] { return device->GetSdkExceptionCount() >= 1; }, 10));
    EXPECT_EQ(3u, device->GetLastExceptionType());
    (void)CVuzClockSync::Settle();
    BP::CDeviceMgr::Instance().Uninit();
    BP::OSTime::SetReal();
    g_isRunning = false;
}
