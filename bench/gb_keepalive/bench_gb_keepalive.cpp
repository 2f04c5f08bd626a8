// Keep-alive MESSAGEs answered per second by the GB/T 28181 adapter with
// 10,000 devices filed, against a plain UDP echo of the same messages in the
// same program (the cost of the loopback round trip alone).
//
// One client socket keeps 32 keep-alives in flight (each from the next
// device, a new transaction each time) and takes every answer; one iteration
// is one answered keep-alive. Counters: "p99_us", the 99th-percentile answer
// time; "ratio_time" in the adapter's run, its time per answer divided by the
// echo's (1.0 = as fast as the echo).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "BPDirectory.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_sdk.h"

namespace {

typedef std::chrono::steady_clock Clock;
const int kDevices = 10000;
const int kWindow = 32;
double g_echoNsPerAnswer = 0;

std::string DeviceCode(int i) {
    char code[21];
    std::snprintf(code, sizeof(code), "3402000000132%07d", i);
    return code;
}

std::string Keepalive(uint16_t from, long n) {
    const std::string dev = DeviceCode(static_cast<int>(n % kDevices));
    const std::string body =
        "<?xml version=\"1.0\"?>\r\n<Notify>\r\n<CmdType>Keepalive</CmdType>\r\n<SN>1</SN>\r\n"
        "<DeviceID>" +
        dev + "</DeviceID>\r\n<Status>OK</Status>\r\n</Notify>\r\n";
    return "MESSAGE sip:34020000002000000001@3402000000 SIP/2.0\r\nVia: SIP/2.0/UDP 127.0.0.1:" + std::to_string(from) +
           ";rport;branch=z9hG4bKb" + std::to_string(n) + "\r\nFrom: <sip:" + dev +
           "@3402000000>;tag=b\r\nTo: <sip:34020000002000000001@3402000000>\r\nCall-ID: ka-" + std::to_string(n) +
           "\r\nCSeq: 1 MESSAGE\r\nContent-Type: Application/MANSCDP+xml\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

int UdpSocket(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    socklen_t len = sizeof(a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    return fd;
}

// Drives keep-alives at `target` and times the answers.
void Drive(benchmark::State& state, uint16_t target, double* nsPerAnswer) {
    uint16_t port = 0;
    int fd = UdpSocket(port);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(target);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    static std::atomic<long> next{0};
    std::vector<std::pair<long, Clock::time_point>> inFlight;
    auto send = [&]() {
        const long n = next++;
        const std::string text = Keepalive(port, n);
        ::sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
        inFlight.emplace_back(n, Clock::now());
    };
    std::vector<double> latencies;
    char buf[65536];
    for (int i = 0; i < kWindow; ++i) send();
    const auto start = Clock::now();
    long answered = 0;
    for (auto _ : state) {
        while (true) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) {
                state.SkipWithError("no answer within 2 s");
                break;
            }
            ssize_t got = ::recv(fd, buf, sizeof(buf) - 1, 0);
            if (got <= 0) continue;
            buf[got] = '\0';
            const char* id = std::strstr(buf, "Call-ID: ka-");
            if (id == nullptr) continue;
            const long n = std::strtol(id + 12, nullptr, 10);
            auto it = std::find_if(inFlight.begin(), inFlight.end(), [n](const auto& e) { return e.first == n; });
            if (it == inFlight.end()) continue;  // a resent answer
            latencies.push_back(std::chrono::duration<double, std::micro>(Clock::now() - it->second).count());
            inFlight.erase(it);
            ++answered;
            send();
            break;
        }
    }
    const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    ::close(fd);
    if (answered == 0) return;
    std::sort(latencies.begin(), latencies.end());
    state.counters["p99_us"] = latencies[static_cast<size_t>(latencies.size() * 0.99)];
    state.counters["answers_per_s"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kIsRate);
    *nsPerAnswer = ns / static_cast<double>(answered);
}

void BM_UdpEchoReference(benchmark::State& state) {
    uint16_t port = 0;
    int fd = UdpSocket(port);
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        char buf[65536];
        while (!stop.load()) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            sockaddr_in from{};
            socklen_t len = sizeof(from);
            ssize_t got = ::recvfrom(fd, buf, sizeof(buf), 0, reinterpret_cast<sockaddr*>(&from), &len);
            if (got > 0) ::sendto(fd, buf, static_cast<size_t>(got), 0, reinterpret_cast<sockaddr*>(&from), len);
        }
    });
    Drive(state, port, &g_echoNsPerAnswer);
    stop.store(true);
    echo.join();
    ::close(fd);
}
BENCHMARK(BM_UdpEchoReference)->UseRealTime();

void BM_AdapterKeepalive(benchmark::State& state) {
    static uint16_t port = [] {
        char dir[] = "/tmp/gbbenchXXXXXX";
        if (::mkdtemp(dir) == nullptr) std::abort();
        const std::string home = dir;
        if (::mkdir((home + "/config").c_str(), 0700) != 0) std::abort();
        set_home_directory(home);
        CVuzConfigMgr* cfg = CVuzConfigMgr::Instance();
        cfg->SetConfValue("VUZ_SIP_SERVER_ID", "34020000002000000001");
        cfg->SetConfValue("VUZ_SIP_SERVER_PORT", "0");
        cfg->SetConfValue("SIP_QUEUE_SIZE", "100000");
        CAdapterSdkBase* base = nullptr;
        if (CreateSDK(&base) != 0 || !CT28181SDK::Instance()->Init("127.0.0.1")) std::abort();
        for (int i = 0; i < kDevices; ++i) {
            MainDeviceInfo info;
            std::memset(&info, 0, sizeof(info));
            std::snprintf(info.szDevID, sizeof(info.szDevID), "MAIN%d", i);
            std::strcpy(info.szIP, "127.0.0.1");
            std::snprintf(info.szConnectID, sizeof(info.szConnectID), "%s", DeviceCode(i).c_str());
            CAdapterDevBase* dev = nullptr;
            if (CT28181SDK::Instance()->CreateDevice(info, dev) != 0) std::abort();
            static_cast<CT28181Dev*>(dev)->SetNeedSendDeviceInfo(true);  // registered, information pending
        }
        return KepVesk::SipStack::GetAgentClient()->GetLocalPort();
    }();
    double ns = 0;
    Drive(state, port, &ns);
    if (g_echoNsPerAnswer > 0) state.counters["ratio_time"] = ns / g_echoNsPerAnswer;
}
BENCHMARK(BM_AdapterKeepalive)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
