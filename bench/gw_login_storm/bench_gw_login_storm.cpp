// Login storm: the time the gateway takes to bring N devices online when all
// are added at once, against the ideal of the adapter's fixed log-in delay
// spread over the reactor pool.
//
// Project: N add requests go through the device-management session (as the
// control unit's add request reaches it), each device registered on the
// reactor of its code with its login timer; the process clock is then moved
// by one 5 s tick, so every device's first tick is due, and the time until
// every device is online is measured. The test adapter plug-in (loaded from
// the benchmark's unit home like a product adapter) sleeps a fixed delay in
// every log-in.
// Reference (ideal): N x delay / reactors (the reactors the devices are
// bound to), the time the pool needs when every reactor thread does nothing
// but log-ins back to back.
// Counters: online_ms, ideal_ms, and "ratio" = online time / ideal
// (1.0 = as fast as the pool allows).

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <ace/Message_Block.h>

#include <benchmark/benchmark.h>

#include "BPDirectory.h"
#include "BPOSTime.h"
#include "Cmd.h"
#include "KepLogConf.h"
#include "OMAdapter.h"
#include "VuzClockSync.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceManageSession.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzPluginMgr.h"
#include "VuzReactor.h"
#include "VuzServiceEntry.h"
#include "test_adapter_control.h"
#include "zorv_xml_msg.h"

namespace {

typedef std::chrono::steady_clock Clock;

kep::test::TestAdapterLibrary& Adapter() {
    static kep::test::TestAdapterLibrary* library =
        new kep::test::TestAdapterLibrary(std::string(STORM_HOME) + "/lib/adapters/libkep_test_adapter.so");
    return *library;
}

bool Setup() {
    static bool done = false;
    if (done) return true;
    KEP_SetLogConf(TYPE_RUN, 3, nullptr, nullptr);
    std::ofstream(std::string(STORM_HOME) + "/config/vuz_plugin_config.xml")
        << "<?xml version=\"1.0\"?><PlugInList><PlugIn><ProtocolType>1</ProtocolType><DllName>kep_test_adapter"
           "</DllName><IsLoadOnStart>0</IsLoadOnStart><DevicePort>80</DevicePort><RegisterType>Server"
           "</RegisterType></PlugIn></PlugInList>";
    set_home_directory(STORM_HOME);
    g_isRunning = true;
    if (CVuzDevReactorMgr::Instance().GetPoolSize() == 0) {
        CVuzDevReactorMgr::Instance().ReactorPoolInit(INIT_REACTOR_POOL_SIZE);
    }
    BP::OSTime::SetManual(0);
    CPluginMgr::Instance()->PreLoadPlugin();
    done = Adapter().Ok();
    return done;
}

std::string AddXml(const std::string& code) {
    return "<Content><NVRCode>0001</NVRCode><NVRIP>127.0.0.1</NVRIP><DevInfo><DevCode>" + code +
           "</DevCode><SN>SN</SN><DevFormType>1</DevFormType><DevVendorType>test</DevVendorType>"
           "<DevProtocolType>1</DevProtocolType><DevIP>127.0.0.2</DevIP><DevPort>80</DevPort><DevUser>u</DevUser>"
           "<DevPWD></DevPWD><DevRegPWD></DevRegPWD></DevInfo></Content>";
}

int Add(const std::string& code) {
    const std::string xml = AddXml(code);
    BP::CZorvXMLMsg message(0x0109, 1, "STORM", 0, 0);
    message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
    message.encode(block);
    BP::CCmd cmd;
    cmd.SetReqID(0x0109);
    cmd.SetTransID("STORM");
    cmd.SetNetLinkID("SCU#0001");
    cmd.SetMsgBlock(block);
    BP::CDeviceManageSession session;
    session.SetCmd(&cmd);
    session.SetReactor(CVuzDevReactorMgr::Instance().ScheduleReactor(code));
    return session.HandleCmd(&cmd);
}

size_t Online(const std::vector<std::string>& codes) {
    size_t online = 0;
    for (const std::string& code : codes) {
        BP::CDeviceInfo* device = BP::CDeviceMgr::Instance().FindMainDevice(code);
        online += device != nullptr && device->GetDevStatus() == BP::PU_ONLINE ? 1 : 0;
    }
    return online;
}

void BM_LoginStorm(benchmark::State& state) {
    const int devices = static_cast<int>(state.range(0));
    const int delayMs = static_cast<int>(state.range(1));
    if (!Setup()) {
        state.SkipWithError("test adapter plug-in not loaded");
        return;
    }
    const std::string script =
        "{\"devices\": {\"*\": {\"login\": [0], \"loginDelayMs\": " + std::to_string(delayMs) + "}}}";
    Adapter().setScript(script.c_str());
    size_t reactors = 0;
    double totalMs = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::string> codes;
        for (int i = 0; i < devices; ++i) {
            char code[32];
            std::snprintf(code, sizeof(code), "34020000%02d132%07d", round % 100, i);
            codes.push_back(code);
            if (Add(code) != 0) {
                state.SkipWithError("add refused");
                return;
            }
        }
        ++round;
        // The reactors the devices were spread over (the pool grows with the devices it serves).
        std::set<const void*> used;
        for (const std::string& code : codes) {
            BP::CDeviceInfo* device = BP::CDeviceMgr::Instance().FindMainDevice(code);
            if (device != nullptr) used.insert(device->GetDevReactor());
        }
        reactors = used.size();
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        CVuzClockSync::AdvanceAndSettle(5, 600000);
        while (Online(codes) < codes.size()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (Clock::now() - start > std::chrono::seconds(10)) {
                state.SkipWithError("devices did not come online");
                return;
            }
        }
        totalMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        state.PauseTiming();
        for (const std::string& code : codes) BP::CDeviceMgr::Instance().DelDevice(code);
        state.ResumeTiming();
    }
    const double onlineMs = totalMs / static_cast<double>(state.iterations());
    const double idealMs = static_cast<double>(devices) * delayMs / static_cast<double>(reactors);
    state.counters["online_ms"] = onlineMs;
    state.counters["ideal_ms"] = idealMs;
    state.counters["reactors"] = static_cast<double>(reactors);
    state.counters["ratio"] = onlineMs / idealMs;
}

BENCHMARK(BM_LoginStorm)
    ->Args({1000, 10})
    ->Args({1000, 50})
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
