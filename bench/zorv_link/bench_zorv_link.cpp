// zorv links between two framework processes on loopback, each measured
// against plain TCP in the same program and the same iteration:
//   round trips: process a's test service sends requests of one size to
//   process b's echo service over 1 or 8 links (one request in flight per
//   link) and takes each answer by transaction; the reference is a TCP
//   ping-pong of the same message size with the same number of connections.
//   bulk: a's service sends 1 MiB bodies to b's sink service over one link
//   (4 in flight); the reference streams the same bytes over one TCP socket.
// The "x_raw" counter is zorv's rate divided by the reference rate.
#include "e2e_support.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

const int kMaxLinks = 8;
const int kFirstLinkType = 40201;  // a's client elements: 40201 ... 40208
const size_t kHeader = 116;
const size_t kSmallBody = 128;
const size_t kBulkBody = 1024 * 1024;
const char* const kLinkKey = "bench-link-key-6Tz1Qe";

// ---- plain TCP reference ----

int Listen(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(fd, 64) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr;
    std::memset(&addr, 0, sizeof(addr));
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

void NoDelay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

bool ReadAll(int fd, char* p, size_t n) {
    while (n > 0) {
        const ssize_t got = ::recv(fd, p, n, 0);
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t put = ::send(fd, p, n, MSG_NOSIGNAL);
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

// Round trips per second: `links` connections, each sending `count / links`
// messages of `size` bytes and waiting for each to come back.
double RawPingPong(int links, int count, size_t size) {
    int port = 0;
    const int lfd = Listen(port);
    if (lfd < 0) return 0;
    std::vector<std::thread> servers;
    std::vector<int> clients;
    for (int i = 0; i < links; ++i) {
        clients.push_back(Connect(port));
        const int sfd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
        NoDelay(clients.back());
        NoDelay(sfd);
        servers.emplace_back([sfd, size] {
            std::vector<char> buffer(size);
            while (ReadAll(sfd, buffer.data(), size) && WriteAll(sfd, buffer.data(), size)) {
            }
            ::close(sfd);
        });
    }
    const int each = count / links;
    const auto start = Clock::now();
    std::vector<std::thread> workers;
    for (int fd : clients) {
        workers.emplace_back([fd, each, size] {
            std::vector<char> buffer(size, 'x');
            for (int k = 0; k < each; ++k) {
                if (!WriteAll(fd, buffer.data(), size) || !ReadAll(fd, buffer.data(), size)) return;
            }
        });
    }
    for (std::thread& t : workers) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (int fd : clients) ::close(fd);
    for (std::thread& t : servers) t.join();
    ::close(lfd);
    return static_cast<double>(each) * links / seconds;
}

// Bytes per second of `count` messages of `size` bytes streamed over one
// connection, until the reader has taken them all.
double RawBulk(int count, size_t size) {
    int port = 0;
    const int lfd = Listen(port);
    if (lfd < 0) return 0;
    const int cfd = Connect(port);
    const int sfd = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
    const size_t total = static_cast<size_t>(count) * size;
    const auto start = Clock::now();
    std::thread reader([sfd, total] {
        std::vector<char> buffer(1 << 20);
        size_t got = 0;
        while (got < total) {
            const ssize_t n = ::recv(sfd, buffer.data(), std::min(buffer.size(), total - got), 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        const char ack = 1;
        WriteAll(sfd, &ack, 1);
    });
    std::vector<char> message(size, 'x');
    for (int k = 0; k < count; ++k) {
        if (!WriteAll(cfd, message.data(), size)) break;
    }
    char ack = 0;
    ReadAll(cfd, &ack, 1);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    reader.join();
    ::close(cfd);
    ::close(sfd);
    ::close(lfd);
    return static_cast<double>(total) / seconds;
}

// ---- the two framework processes ----

std::string ClientElements(int peerPort) {
    std::string threads;
    std::string elements;
    for (int i = 1; i <= kMaxLinks; ++i) {
        const std::string name = "PeerClient" + std::to_string(i);
        char id[16];
        std::snprintf(id, sizeof(id), "SCU#%04d", i);
        threads += "<CommuThread><ThreadName>Commu" + std::to_string(i) +
                   "</ThreadName><DbConnect>0</DbConnect><CmdQueueLength>30000</CmdQueueLength><IdleTime>5</IdleTime>"
                   "<RunNetElementList><NetElementName>" +
                   name + "</NetElementName></RunNetElementList></CommuThread>";
        elements += "<NetElement><NetElementName>" + name + "</NetElementName><NetElementType>" +
                    std::to_string(kFirstLinkType + i - 1) +
                    "</NetElementType><ServiceType>Client</ServiceType><Protocol><ProtocolName>zorv</ProtocolName>"
                    "<ProtocolAuth><Type>0</Type><Key></Key></ProtocolAuth><TransProtocol>TCP</TransProtocol>"
                    "<HeartbeatInterval>10</HeartbeatInterval><HeartbeatTimeout>30</HeartbeatTimeout>"
                    "<ReconnectInterval>1</ReconnectInterval></Protocol><ClientList><Client><PeerIP>127.0.0.1</PeerIP>"
                    "<PeerPort>" +
                    std::to_string(peerPort) +
                    "</PeerPort><LocalIP>127.0.0.1</LocalIP>"
                    "<LocalPort>0</LocalPort><NetElementID>" +
                    id + "</NetElementID></Client></ClientList></NetElement>";
    }
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Net><Threads>") + threads +
           "<CommuThread><ThreadName>LocalCommu</ThreadName><DbConnect>0</DbConnect><CmdQueueLength>3000"
           "</CmdQueueLength><IdleTime>5</IdleTime><RunNetElementList><NetElementName>LocalServer</NetElementName>"
           "</RunNetElementList></CommuThread></Threads><NetElements>" +
           elements;
}

class Pair {
public:
    Pair() : m_dir("zorv-link-bench") {}

    bool Start(std::string& error) {
        m_a.reset(new e2e::UnitHome(m_dir.Path(), "a", 'a'));
        m_b.reset(new e2e::UnitHome(m_dir.Path(), "b", 'b'));
        const int portB = e2e::FreePort();
        m_portA = e2e::FreePort();
        m_b->Edit("net.xml", "<ListenPort>9106</ListenPort>", "<ListenPort>" + std::to_string(portB) + "</ListenPort>");
        // a: eight client elements (one communication thread each) towards b,
        // and the sample's own listener.
        std::string net = m_a->Config("net.xml");
        const size_t local = net.find("<NetElement>\n            <NetElementName>LocalServer");
        if (local == std::string::npos) {
            error = "sample pair configuration of a changed";
            return false;
        }
        net = ClientElements(portB) + net.substr(local);
        m_a->SetConfig("net.xml", net);
        m_a->Edit("net.xml", "<ListenPort>9107</ListenPort>",
                  "<ListenPort>" + std::to_string(m_portA) + "</ListenPort>");
        // Every thread keeps the sample's IdleTime (5 ms): an idle thread waits
        // on its sockets and its command queue, so the idle time only bounds
        // how late timers fire and never delays a message.
        if (!m_a->UseLinkKey(kLinkKey) || !m_b->UseLinkKey(kLinkKey)) {
            error = "key tool failed";
            return false;
        }
        m_pb.reset(new e2e::Process(*m_b));
        if (!m_pb->WaitForOutput(e2e::kRunning, 30)) {
            error = "b did not start: " + m_pb->Output();
            return false;
        }
        m_pa.reset(new e2e::Process(*m_a));
        if (!m_pa->WaitForOutput(e2e::kRunning, 30)) {
            error = "a did not start: " + m_pa->Output();
            return false;
        }
        if (!e2e::WaitUntil([&] { return m_a->LogCount("peer linkID=VUZ#0001") >= kMaxLinks; }, 30)) {
            error = "a's links did not log on";
            return false;
        }
        if (!m_control.Connect(m_portA) || m_control.LogOn("SCU#bench-control", kLinkKey).code != 0) {
            error = "no control link to a";
            return false;
        }
        return true;
    }

    // Runs a load on a; false when it did not complete.
    bool Load(int links, unsigned type, int count, int window, size_t size, double& seconds) {
        std::string types;
        for (int i = 0; i < links; ++i) {
            types += (i ? "," : "") + std::to_string(kFirstLinkType + i);
        }
        const std::string xml = "<Content><ElemTypes>" + types + "</ElemTypes><MsgType>" + std::to_string(type) +
                                "</MsgType><Count>" + std::to_string(count) + "</Count><Window>" +
                                std::to_string(window) + "</Window><Size>" + std::to_string(size) +
                                "</Size><Timeout>60</Timeout></Content>";
        e2e::Message answer;
        if (!m_control.Request(e2e::kLoadReq, e2e::XmlItem(xml), answer, 90) || answer.rspCode != 0) {
            return false;
        }
        const std::string text = answer.Body().size() > 6 ? answer.Body().substr(6) : std::string();
        const long done = std::strtol(e2e::XmlField(text, "Done").c_str(), nullptr, 10);
        const double micros = std::strtod(e2e::XmlField(text, "Micros").c_str(), nullptr);
        seconds = micros / 1e6;
        return done == count && seconds > 0;
    }

    void Stop() {
        m_control.Close();
        if (m_pa) m_pa->Stop(SIGTERM, 30);
        if (m_pb) m_pb->Stop(SIGTERM, 30);
    }

private:
    e2e::ScratchDir m_dir;
    std::unique_ptr<e2e::UnitHome> m_a;
    std::unique_ptr<e2e::UnitHome> m_b;
    std::unique_ptr<e2e::Process> m_pa;
    std::unique_ptr<e2e::Process> m_pb;
    e2e::ZorvPeer m_control;
    int m_portA = 0;
};

Pair* g_pair = nullptr;
std::map<std::string, double> g_ratios;

void BM_ZorvRoundTrip(benchmark::State& state) {
    const int links = static_cast<int>(state.range(0));
    const int count = links == 1 ? 2000 : 8000;
    double zorvRate = 0;
    double rawRate = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!g_pair->Load(links, e2e::kEchoReq, count, 1, kSmallBody, seconds)) {
            state.SkipWithError("load did not complete");
            return;
        }
        state.SetIterationTime(seconds);
        zorvRate += count / seconds;
        rawRate += RawPingPong(links, count, kHeader + kSmallBody);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["round_trips_per_s"] = zorvRate / n;
    state.counters["raw_round_trips_per_s"] = rawRate / n;
    state.counters["x_raw"] = rawRate > 0 ? zorvRate / rawRate : 0;
    state.SetLabel(std::to_string(kHeader + kSmallBody) + "-byte messages");
    g_ratios["round trips, " + std::to_string(links) + " link(s)"] = rawRate > 0 ? zorvRate / rawRate : 0;
}

void BM_ZorvBulk(benchmark::State& state) {
    const int count = 128;
    double zorvRate = 0;
    double rawRate = 0;
    for (auto _ : state) {
        double seconds = 0;
        if (!g_pair->Load(1, e2e::kSinkReq, count, 4, kBulkBody, seconds)) {
            state.SkipWithError("load did not complete");
            return;
        }
        state.SetIterationTime(seconds);
        zorvRate += count * static_cast<double>(kHeader + kBulkBody) / seconds;
        rawRate += RawBulk(count, kHeader + kBulkBody);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["MiB_per_s"] = zorvRate / n / (1024 * 1024);
    state.counters["raw_MiB_per_s"] = rawRate / n / (1024 * 1024);
    state.counters["x_raw"] = rawRate > 0 ? zorvRate / rawRate : 0;
    state.SetLabel("1 MiB bodies, one link");
    g_ratios["bulk 1 MiB, 1 link"] = rawRate > 0 ? zorvRate / rawRate : 0;
}

BENCHMARK(BM_ZorvRoundTrip)->Arg(1)->Arg(8)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZorvBulk)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    Pair pair;
    std::string error;
    if (!pair.Start(error)) {
        std::fprintf(stderr, "bench_zorv_link: %s\n", error.c_str());
        pair.Stop();
        return 1;
    }
    g_pair = &pair;
    benchmark::RunSpecifiedBenchmarks();
    pair.Stop();
    benchmark::Shutdown();
    for (const auto& entry : g_ratios) {
        std::printf("zorv / raw TCP, %s: %.3f\n", entry.first.c_str(), entry.second);
    }
    return 0;
}
