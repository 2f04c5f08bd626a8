// Forwarding of one channel against a bare sendmmsg loop in the same program.
//
// BM_ChannelForward/N: packets of 1400 bytes per second that one channel's
// send path (the adapter's frame callback path, SendMediaOverSocket) writes
// to N UDP receivers on loopback; reference: one socket sending the same
// packet to the same N receivers with sendmmsg in batches of 64. Counters:
// pps (packets forwarded, each to N receivers), bare_pps and "ratio" (bare /
// channel, 1.0 = as fast as the bare loop).
//
// BM_Aggregate500x4M: 500 channels at 4 Mbit/s need 2 Gbit/s, about 178,600
// packets of 1400 bytes per second, each to one receiver. Counters:
// "cpu_share" (that rate over the one-receiver rate of one forwarding thread)
// and "loopback_share" (that byte rate over what the bare sendmmsg loop
// reaches on loopback).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "SocketInfoMgr.h"
#include "StreamParam.h"
#include "VuzLensDevice.h"

namespace {

typedef std::chrono::steady_clock Clock;
const int kPacket = 1400;
const int kRounds = 20000;

struct Receivers {
    std::vector<int> fds;
    std::vector<sockaddr_in> addrs;
    explicit Receivers(int n) {
        for (int i = 0; i < n; ++i) {
            int fd = socket(AF_INET, SOCK_DGRAM, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
            socklen_t len = sizeof(a);
            getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
            fds.push_back(fd);
            addrs.push_back(a);
        }
    }
    ~Receivers() {
        for (int fd : fds) close(fd);
    }
};

// One channel with N UDP streams of the main stream kind.
struct Channel {
    BP::CLensDevice lens{"34020000001310000001", nullptr};
    std::vector<std::unique_ptr<CStreamParam>> params;
    Channel(const Receivers& receivers) {
        CSocketInfoMgr::Instance().Init();
        for (size_t i = 0; i < receivers.addrs.size(); ++i) {
            std::unique_ptr<CStreamParam> p(new CStreamParam("BENCH-" + std::to_string(i)));
            p->m_nMediaTransMode = 1;  // no pooled ports to give back
            p->m_nDstTransProtocol = RTP_OVER_UDP;
            p->m_nStreamID = STREAM_TYPE_REAL_MAIN;
            p->m_nSrcRtpVideoIp = inet_addr("127.0.0.1");
            p->m_nSrcRtpAudioIp = inet_addr("127.0.0.1");
            p->m_nDstVideoIP = INADDR_LOOPBACK;
            p->m_nDstVideoPort = ntohs(receivers.addrs[i].sin_port);
            p->m_nDstAudioIP = INADDR_LOOPBACK;
            p->m_nDstAudioPort = ntohs(receivers.addrs[i].sin_port);
            lens.OpenSocket(p.get());
            params.push_back(std::move(p));
        }
    }
    ~Channel() { lens.CloseStreamHandleAndSocketInfo(nullptr); }
};

double ChannelPps(int receivers) {
    Receivers rx(receivers);
    Channel channel(rx);
    std::string packet(kPacket, 'x');
    packet[0] = static_cast<char>(0x80);
    const auto t0 = Clock::now();
    for (int i = 0; i < kRounds; ++i) {
        channel.lens.SendMediaOverSocket(packet.data(), kPacket, STREAM_TYPE_REAL_MAIN, true, RTP_OVER_UDP);
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    return kRounds / s;
}

double BarePps(int receivers) {
    Receivers rx(receivers);
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    std::string packet(kPacket, 'x');
    const int kBatch = 64;
    std::vector<mmsghdr> msgs(kBatch);
    std::vector<iovec> iov(kBatch);
    const auto t0 = Clock::now();
    long sent = 0;
    const long total = static_cast<long>(kRounds) * receivers;
    size_t next = 0;
    while (sent < total) {
        const int n = static_cast<int>(std::min<long>(kBatch, total - sent));
        for (int k = 0; k < n; ++k) {
            iov[k].iov_base = &packet[0];
            iov[k].iov_len = kPacket;
            std::memset(&msgs[k], 0, sizeof(mmsghdr));
            msgs[k].msg_hdr.msg_iov = &iov[k];
            msgs[k].msg_hdr.msg_iovlen = 1;
            msgs[k].msg_hdr.msg_name = &rx.addrs[next];
            msgs[k].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            next = (next + 1) % rx.addrs.size();
        }
        const int done = sendmmsg(fd, msgs.data(), static_cast<unsigned>(n), 0);
        sent += done > 0 ? done : n;
    }
    const double s = std::chrono::duration<double>(Clock::now() - t0).count();
    close(fd);
    return (static_cast<double>(sent) / receivers) / s;
}

void BM_ChannelForward(benchmark::State& state) {
    const int receivers = static_cast<int>(state.range(0));
    double pps = 0;
    double bare = 0;
    for (auto _ : state) {
        pps = ChannelPps(receivers);
        bare = BarePps(receivers);
    }
    state.counters["pps"] = pps;
    state.counters["bare_pps"] = bare;
    state.counters["ratio"] = bare / pps;
}
BENCHMARK(BM_ChannelForward)->Arg(1)->Arg(4)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Aggregate500x4M(benchmark::State& state) {
    const double neededPps = 500.0 * 4e6 / 8 / kPacket;
    double pps = 0;
    double bare = 0;
    for (auto _ : state) {
        pps = ChannelPps(1);
        bare = BarePps(1);
    }
    state.counters["needed_pps"] = neededPps;
    state.counters["cpu_share"] = neededPps / pps;
    state.counters["loopback_share"] = neededPps / bare;
}
BENCHMARK(BM_Aggregate500x4M)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
