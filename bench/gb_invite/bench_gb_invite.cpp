// Live INVITE set-ups per second by the GB/T 28181 adapter with 1,000
// devices (one channel each) against a SIPp camera, and, in the same
// program, SIPp's own rate for the same exchange (SIPp platform against SIPp
// camera). One set-up is INVITE with the SDP offer, 200 with SDP, ACK, BYE
// and its 200; both sides keep kConcurrency set-ups under way (the adapter
// with that many calling threads, SIPp with -l). Counters: "setups_per_s";
// in the adapter's run "ratio_time", its time per set-up divided by SIPp's
// (1.0 = as fast as SIPp talking to itself).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BPDirectory.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "StreamParam.h"
#include "VuzConfigMgr.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_sdk.h"

extern char** environ;

namespace {

typedef std::chrono::steady_clock Clock;
const int kDevices = 1000;
const int kReferenceCalls = 4000;
const int kSetups = 4000;
const int kConcurrency = 8;
double g_sippNsPerCall = 0;
pid_t g_camera = -1;  // the adapter run's camera, stopped at exit

uint16_t FreeUdpPort() {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

// SIPp with its output dropped; its process id, or -1.
pid_t StartSipp(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    std::string program = GB_INVITE_SIPP;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void StopSipp(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
}

void BM_SippReference(benchmark::State& state) {
    const uint16_t cameraPort = FreeUdpPort();
    const pid_t camera = StartSipp({"-sf", std::string(GB_INVITE_DIR) + "/uas.xml", "-i", "127.0.0.1", "-p",
                                    std::to_string(cameraPort), "-nostdin"});
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    long calls = 0;
    double ns = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        const pid_t platform =
            StartSipp({"127.0.0.1:" + std::to_string(cameraPort), "-sf", std::string(GB_INVITE_DIR) + "/uac.xml", "-i",
                       "127.0.0.1", "-p", std::to_string(FreeUdpPort()), "-m", std::to_string(kReferenceCalls), "-l",
                       std::to_string(kConcurrency), "-r", "100000", "-nostdin"});
        int status = 0;
        ::waitpid(platform, &status, 0);
        ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) state.SkipWithError("SIPp reference run failed");
        calls += kReferenceCalls;
    }
    StopSipp(camera);
    if (calls == 0) return;
    g_sippNsPerCall = ns / static_cast<double>(calls);
    state.counters["setups_per_s"] = 1e9 / g_sippNsPerCall;
}
BENCHMARK(BM_SippReference)->Iterations(1)->UseRealTime();

struct Adapter {
    std::vector<std::unique_ptr<CT28181Lens>> lenses;
    uint16_t cameraPort = 0;
};

Adapter& SetUpAdapter() {
    static Adapter adapter = [] {
        Adapter a;
        char dir[] = "/tmp/gbinviteXXXXXX";
        if (::mkdtemp(dir) == nullptr) std::abort();
        const std::string home = dir;
        if (::mkdir((home + "/config").c_str(), 0700) != 0) std::abort();
        set_home_directory(home);
        CVuzConfigMgr* cfg = CVuzConfigMgr::Instance();
        cfg->SetConfValue("VUZ_SIP_SERVER_ID", "34020000002000000001");
        cfg->SetConfValue("VUZ_SIP_SERVER_PORT", "0");
        cfg->SetConfValue("VUZ_MESSAGE_IP", "127.0.0.1");
        CAdapterSdkBase* base = nullptr;
        if (CreateSDK(&base) != 0 || !CT28181SDK::Instance()->Init("127.0.0.1")) std::abort();
        a.cameraPort = FreeUdpPort();
        g_camera = StartSipp({"-sf", std::string(GB_INVITE_DIR) + "/uas.xml", "-i", "127.0.0.1", "-p",
                              std::to_string(a.cameraPort), "-nostdin"});
        std::atexit([] { StopSipp(g_camera); });
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (int i = 0; i < kDevices; ++i) {
            MainDeviceInfo info;
            std::memset(&info, 0, sizeof(info));
            std::snprintf(info.szDevID, sizeof(info.szDevID), "MAIN%d", i);
            std::strcpy(info.szIP, "127.0.0.1");
            info.nPort = a.cameraPort;
            std::snprintf(info.szConnectID, sizeof(info.szConnectID), "3402000000132%07d", i);
            CAdapterDevBase* dev = nullptr;
            if (CT28181SDK::Instance()->CreateDevice(info, dev) != 0) std::abort();
            char camera[21];
            std::snprintf(camera, sizeof(camera), "3402000000131%07d", i);
            a.lenses.emplace_back(new CT28181Lens(camera, 1, *dev));
        }
        return a;
    }();
    return adapter;
}

void BM_AdapterLiveSetup(benchmark::State& state) {
    Adapter& a = SetUpAdapter();
    std::atomic<long> done{0}, failed{0};
    double ns = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        std::vector<std::thread> callers;
        for (int t = 0; t < kConcurrency; ++t) {
            callers.emplace_back([&, t] {
                // Each caller drives its own devices, as each device's reactor thread would.
                for (int k = 0; k < kSetups / kConcurrency; ++k) {
                    const int device = t + kConcurrency * (k % (kDevices / kConcurrency));
                    CT28181Lens& lens = *a.lenses[static_cast<size_t>(device)];
                    std::unique_ptr<CStreamParam> param(
                        lens.CreateStreamParam("bench-" + std::to_string(t) + "-" + std::to_string(k)));
                    param->m_nBusinessType = 1;
                    param->m_nRecvStreamMode = 2;
                    param->m_nDstVideoIP = 0x7F000001;
                    param->m_nDstVideoPort = 40000;
                    param->m_nDstTransProtocol = 1;
                    lens.CheckSpecialCase(param.get());
                    if (lens.NegotiateStreamParam(param.get()) != 0 ||
                        lens.StartStream(nullptr, nullptr, param.get(), false) != 0 ||
                        lens.StopStream(param.get(), false) != 0) {
                        ++failed;
                    } else {
                        ++done;
                    }
                }
            });
        }
        for (std::thread& c : callers) c.join();
        ns += std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    }
    if (failed.load() != 0) state.SkipWithError("set-ups failed");
    if (done.load() == 0) return;
    const double perSetup = ns / static_cast<double>(done.load());
    state.counters["setups_per_s"] = 1e9 / perSetup;
    if (g_sippNsPerCall > 0) state.counters["ratio_time"] = perSetup / g_sippNsPerCall;
}
BENCHMARK(BM_AdapterLiveSetup)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
