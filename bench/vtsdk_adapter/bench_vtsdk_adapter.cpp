// The VTSDK adapter against the device simulator, each against a bare device
// SDK client in the same program.
//
// Alarms: the simulator pushes kAlarms alarms over one logged-in link; the
// project path runs them through the SDK's alarm callback, the adapter's
// "VantorAlarmsQ" queue, the alarm mapping and report building to a counting
// control-unit double; the reference is a bare SDK client whose alarm callback
// only counts. Counters: adapter_alarms_per_s, bare_alarms_per_s and
// "ratio_time" = adapter time / bare time (1.0 = as fast as the bare client).
//
// Log-in: kDevices device objects log in by address (TLS, challenge) with
// CVantorDev::Init (log-in, registry entry, alarm callback and guard thread);
// the reference logs the same number in with bare KEP_PU_Login calls.
// Counters: adapter_logins_per_s, bare_logins_per_s, "ratio_time".
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BPDirectory.h"
#include "BPKeyConfig.h"
#include "VtSimDevice.h"
#include "VtTestPki.h"
#include "VuzConfigMgr.h"
#include "VuzSecurityMgr.h"
#include "kep_syspath.h"
#include "qelt.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

extern "C" int CreateSDK(CAdapterSdkBase** pSdkBase);

namespace {

typedef std::chrono::steady_clock Clock;

const int kAlarms = 5000;
const int kDevices = 1000;
const char* const kPassword = "Dev1ce-pass";

std::atomic<int> g_adapterAlarms{0};
std::atomic<int> g_bareAlarms{0};

void CountReport(KEP_ALARM_REPORT&) { ++g_adapterAlarms; }
LONG CountBare(PU_ALARM_REPORT*, void*) {
    ++g_bareAlarms;
    return 0;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WaitFor(const std::atomic<int>& counter, int target) {
    auto end = Clock::now() + std::chrono::seconds(60);
    while (counter.load() < target) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// The node root, key store, unit home, PKI and an initialised adapter.
struct Env {
    std::string root;
    vttest::VtTestPki pki;
    CVantorSDK* sdk = nullptr;
    bool ok = false;

    Env() {
        char tmpl[] = "/tmp/vtsdk-bench.XXXXXX";
        if (mkdtemp(tmpl) == nullptr) return;
        root = tmpl;
        setenv("KEP_ROOT", root.c_str(), 1);
        std::string home = root + "/home/vuz";
        std::string err;
        if (!vttest::MakeVtTestPki(home + "/config/cert", pki, err)) return;
        mkdir((root + "/home/lib").c_str(), 0700);  // the key store's folder
        if (KEP_QELT_InitDefault(VESK::SystemPath(QELT_KEYSTORE_FILE).c_str(),
                                 VESK::SystemPath(QELT_KEYSTORE_BACKUP_FILE).c_str()) != VLOX_OK)
            return;
        set_home_directory(home);
        WriteFile(home + "/config/cert/cacert.pem", ReadFile(pki.caCert));
        WriteFile(home + "/config/cert/cert.pem", ReadFile(pki.clientCert));
        WriteFile(home + "/config/cert/key.pem", ReadFile(pki.clientKey));
        unsigned char sealed[512] = {0};
        if (!CQELT().EncryptKey(reinterpret_cast<const unsigned char*>(pki.keyPassword.c_str()),
                                static_cast<int>(pki.keyPassword.size()), sealed, sizeof(sealed)))
            return;
        VuzConfigMgr()->SetConfValue("VT_INIT_TLS_KEYPWD", reinterpret_cast<char*>(sealed));
        VuzConfigMgr()->SetConfValue("VTSDK_ALARM_Q_SIZE", "100000");
        VuzConfigMgr()->SetConfValue("VTSDK_MAX_MSG_PROC_TMOUT_MS", "60000");
        VuzConfigMgr()->SetConfValue("VUZ_LISTEN_IMGU_IP", "127.0.0.1");
        WriteFile(home + "/config/desc.xml",
                  "<AlarmInfoList><AlarmInfo><AlarmType>ALARM_MOTION</AlarmType><AlarmMode>Device</AlarmMode>"
                  "<AlarmDetailEn>motion</AlarmDetailEn></AlarmInfo></AlarmInfoList>");
        WriteFile(home + "/config/map.xml",
                  "<AlarmInfoList><AlarmInfo><AlarmCode>4</AlarmCode><AlarmType>ALARM_MOTION</AlarmType>"
                  "<ACTION><ACTIVE>on</ACTIVE><INACTIVE>off</INACTIVE></ACTION></AlarmInfo></AlarmInfoList>");
        VuzConfigMgr()->LoadAlarmDescriptionConfig((home + "/config/desc.xml").c_str());
        CAdapterSdkBase* base = nullptr;
        if (CreateSDK(&base) != 0) return;
        sdk = static_cast<CVantorSDK*>(base);
        sdk->SetAlarmMessageCallback(CountReport);
        if (!sdk->Init("")) return;
        VuzConfigMgr()->LoadAlarmMappingsConfig((home + "/config/map.xml").c_str(), CVantorSDK::m_VantorAlarmInfoMap);
        if (!CSecurityMgr::Instance().IsInitialised()) return;
        ok = true;
    }
    vtsim::VtSimConfig Device() const {
        vtsim::VtSimConfig c;
        c.certFile = pki.deviceCert;
        c.keyFile = pki.deviceKey;
        c.password = kPassword;
        return c;
    }
    std::string Stored() const {
        char out[512] = {0};
        CSecurityMgr::Instance().EncryptString(kPassword, out, sizeof(out));
        return out;
    }
};

Env& TheEnv() {
    static Env* env = new Env();
    return *env;
}

void BM_AlarmsThroughTheQueue(benchmark::State& state) {
    Env& env = TheEnv();
    if (!env.ok) {
        state.SkipWithError("environment");
        return;
    }
    vtsim::VtSimDevice sim(env.Device());
    std::string err;
    if (!sim.Start(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    CVantorDev dev("127.0.0.1", sim.Port(), "admin", env.Stored(), "34020000001320000001", "34020000001320000001");
    if (dev.Init() != 0) {
        state.SkipWithError("adapter log-in");
        return;
    }
    while (sim.GuardState() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ULONG bare = KEP_PU_Login("127.0.0.1", sim.Port(), "admin", kPassword);
    double adapterSec = 0, bareSec = 0;
    for (auto _ : state) {
        // Project path: only the adapter's link has an alarm callback.
        KEP_PU_AlarmInfoStatesCallBack(bare, nullptr, nullptr);
        g_adapterAlarms = 0;
        auto t0 = Clock::now();
        for (int i = 0; i < kAlarms; ++i) sim.PushAlarm(1 + i % 8, 4, PU_ALARM_ACTION_HAPPEN);
        if (!WaitFor(g_adapterAlarms, kAlarms)) state.SkipWithError("alarms lost on the adapter path");
        adapterSec += std::chrono::duration<double>(Clock::now() - t0).count();
        // Reference: a bare client's callback; the adapter's link counts nothing here.
        KEP_PU_AlarmInfoStatesCallBack(dev.GetHandle(), nullptr, nullptr);
        KEP_PU_AlarmInfoStatesCallBack(bare, CountBare, nullptr);
        g_bareAlarms = 0;
        t0 = Clock::now();
        for (int i = 0; i < kAlarms; ++i) sim.PushAlarm(1 + i % 8, 4, PU_ALARM_ACTION_HAPPEN);
        if (!WaitFor(g_bareAlarms, kAlarms)) state.SkipWithError("alarms lost on the bare path");
        bareSec += std::chrono::duration<double>(Clock::now() - t0).count();
        KEP_PU_AlarmInfoStatesCallBack(dev.GetHandle(), CVantorSDK::AlarmMsgCallBack, &dev);
    }
    double n = static_cast<double>(kAlarms) * static_cast<double>(state.iterations());
    state.counters["adapter_alarms_per_s"] = n / adapterSec;
    state.counters["bare_alarms_per_s"] = n / bareSec;
    state.counters["ratio_time"] = adapterSec / bareSec;
    KEP_PU_Logout(bare);
    dev.ClearAdapterInfo();
}
BENCHMARK(BM_AlarmsThroughTheQueue)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoginOfManyDevices(benchmark::State& state) {
    Env& env = TheEnv();
    if (!env.ok) {
        state.SkipWithError("environment");
        return;
    }
    vtsim::VtSimDevice sim(env.Device());
    std::string err;
    if (!sim.Start(err)) {
        state.SkipWithError(err.c_str());
        return;
    }
    std::string stored = env.Stored();
    double adapterSec = 0, bareSec = 0;
    for (auto _ : state) {
        std::vector<std::unique_ptr<CVantorDev>> devs;
        for (int i = 0; i < kDevices; ++i) {
            std::string id = "3402000000132" + std::to_string(1000000 + i);
            devs.emplace_back(new CVantorDev("127.0.0.1", sim.Port(), "admin", stored, id, id));
        }
        auto t0 = Clock::now();
        for (auto& d : devs) {
            if (d->Init() != 0) state.SkipWithError("adapter log-in");
        }
        adapterSec += std::chrono::duration<double>(Clock::now() - t0).count();
        std::vector<ULONG> handles;
        t0 = Clock::now();
        for (int i = 0; i < kDevices; ++i) {
            ULONG h = KEP_PU_Login("127.0.0.1", sim.Port(), "admin", kPassword);
            if (h == 0) state.SkipWithError("bare log-in");
            handles.push_back(h);
        }
        bareSec += std::chrono::duration<double>(Clock::now() - t0).count();
        state.PauseTiming();
        // Let the guard threads finish before the objects go.
        while (sim.LoggedIn() < 2 * kDevices) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (ULONG h : handles) KEP_PU_Logout(h);
        for (auto& d : devs) d->ClearAdapterInfo();
        devs.clear();
        state.ResumeTiming();
    }
    double n = static_cast<double>(kDevices) * static_cast<double>(state.iterations());
    state.counters["adapter_logins_per_s"] = n / adapterSec;
    state.counters["bare_logins_per_s"] = n / bareSec;
    state.counters["ratio_time"] = adapterSec / bareSec;
}
BENCHMARK(BM_LoginOfManyDevices)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
