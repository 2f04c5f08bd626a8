// CPU time of the main devices' 5 s tick against an empty loop over the same
// device table, in the same program.
//
// Project: N main devices, each running (online, abilities confirmed) on a
// minimal adapter device; one round calls every device's tick once, as the
// reactors do every 5 s (one tick in five also runs the heartbeat).
// Reference: the same round over the same table doing nothing but touching
// each device pointer.
// Counters: tick_ns_per_device, empty_ns_per_device and "ratio" = tick CPU
// time / empty-loop CPU time for the same table.

#include <time.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "VuzConfigMgr.h"
#include "VuzMainDevice.h"
#include "VuzServiceEntry.h"
#include "test_adapter_objects.h"

namespace {

double ThreadCpuSeconds() {
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<std::unique_ptr<BP::CMainDevice>> MakeDevices(int count) {
    std::vector<std::unique_ptr<BP::CMainDevice>> devices;
    devices.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        char code[32];
        std::snprintf(code, sizeof(code), "3402000000131%07d", i);
        MainDeviceInfo info;
        std::memset(&info, 0, sizeof(info));
        std::memcpy(info.szDevID, code, std::strlen(code));
        std::unique_ptr<BP::CMainDevice> device(new BP::CMainDevice(code, "127.0.0.1"));
        device->SetDevProtocolType(DEV_PROTOCOL_TYPE_ONVIF);
        device->SetAdapterDev(new adapter_test::TestDev(info));
        device->SetDevStatus(BP::PU_ONLINE);
        device->SetMainDeviceStatus(BP::enMainDeviceStatus_Running);
        device->SetDevAbilitySyncSuccess(true);
        devices.push_back(std::move(device));
    }
    return devices;
}

void BM_DeviceTick(benchmark::State& state) {
    g_isRunning = true;
    CVuzConfigMgr::Instance()->setSdkSyncTimeSwitch(0);
    const int count = static_cast<int>(state.range(0));
    std::vector<std::unique_ptr<BP::CMainDevice>> devices = MakeDevices(count);
    double tickSeconds = 0;
    double emptySeconds = 0;
    for (auto _ : state) {
        const double start = ThreadCpuSeconds();
        for (auto& device : devices) {
            benchmark::DoNotOptimize(device->handle_timeout(ACE_Time_Value::zero, nullptr));
        }
        const double ticked = ThreadCpuSeconds();
        for (auto& device : devices) {
            BP::CMainDevice* raw = device.get();
            benchmark::DoNotOptimize(raw);
        }
        const double end = ThreadCpuSeconds();
        tickSeconds += ticked - start;
        emptySeconds += end - ticked;
        state.SetIterationTime(ticked - start);
    }
    const double ticks = static_cast<double>(state.iterations()) * count;
    state.counters["tick_ns_per_device"] = ticks > 0 ? tickSeconds * 1e9 / ticks : 0;
    state.counters["empty_ns_per_device"] = ticks > 0 ? emptySeconds * 1e9 / ticks : 0;
    state.counters["ratio"] = emptySeconds > 0 ? tickSeconds / emptySeconds : 0;
}

}  // namespace

BENCHMARK(BM_DeviceTick)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);

BENCHMARK_MAIN();
