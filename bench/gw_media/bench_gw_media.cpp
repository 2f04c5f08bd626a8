// Media paths of the gateway against bare references in the same program.
//
// BM_PacketiseH265_4K: a 4K H.265 stream (made by ffmpeg when it is on the
// PATH, else synthetic units of the same sizes) through the channel base's
// packetiser with a callback that drops each packet; reference: memcpy of the
// same bytes in 1390-byte pieces. Counters: ns_per_packet, memcpy_ns_per_packet
// and "ratio" (packetiser time / memcpy time).
//
// BM_RtpReceiverPps: datagrams per second that the UDP RTP receiver queues
// while three senders flood its port; reference: a bare recvmmsg loop on a socket
// bound to the same port with the same flood. Counters: pps, bare_pps and
// "ratio" (bare pps / receiver pps, 1.0 = as fast as the bare loop).
#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "VuzConfigMgr.h"
#include "common_RtpReceiver.h"
#include "test_adapter_objects.h"

namespace {

typedef std::chrono::steady_clock Clock;

int DropPacket(const MEDIA_DATA&, const STREAM_TYPE_EX&) { return 0; }

std::vector<std::string> SplitFrames(const std::string& es) {
    std::vector<size_t> starts;
    for (size_t i = 0; i + 3 <= es.size(); ++i) {
        if (es[i] == 0 && es[i + 1] == 0 && es[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    }
    std::vector<std::string> frames;
    std::string cur;
    for (size_t k = 0; k < starts.size(); ++k) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : es.size();
        std::string nal = es.substr(starts[k], end - starts[k]);
        while (!nal.empty() && nal.back() == 0) nal.pop_back();
        if (nal.empty()) continue;
        cur += std::string("\0\0\0\1", 4) + nal;
        if (((static_cast<uint8_t>(nal[0]) >> 1) & 0x3F) < 32) {
            frames.push_back(cur);
            cur.clear();
        }
    }
    return frames;
}

// Ten 4K H.265 frames: one key frame and nine others.
std::vector<std::string> Stream4K() {
    char dir[] = "/tmp/benchmediaXXXXXX";
    std::vector<std::string> frames;
    if (mkdtemp(dir) != nullptr) {
        std::string path = std::string(dir) + "/4k.hevc";
        std::string cmd =
            "ffmpeg -hide_banner -loglevel error -f lavfi -i testsrc2=size=3840x2160:rate=25 -vf noise=alls=12:allf=t "
            "-frames:v 10 -c:v libx265 -preset ultrafast -x265-params log-level=error:bframes=0 -b:v 16M -f hevc " +
            path + " </dev/null";
        if (std::system(cmd.c_str()) == 0) {
            std::ifstream in(path, std::ios::binary);
            std::stringstream ss;
            ss << in.rdbuf();
            frames = SplitFrames(ss.str());
        }
        std::remove(path.c_str());
        rmdir(dir);
    }
    if (frames.empty()) {
        std::fprintf(stderr, "ffmpeg not usable: synthetic 4K-sized units\n");
        for (int i = 0; i < 10; ++i) {
            std::string f = std::string("\0\0\0\1", 4) + std::string(1, i == 0 ? 0x26 : 0x02) + "\x01";
            f += std::string(i == 0 ? 400000 : 80000, '\x5A');
            frames.push_back(f);
        }
    }
    return frames;
}

MainDeviceInfo Info() {
    MainDeviceInfo info;
    std::memset(&info, 0, sizeof(info));
    std::strcpy(info.szIP, "127.0.0.1");
    return info;
}

void BM_PacketiseH265_4K(benchmark::State& state) {
    static const std::vector<std::string> frames = Stream4K();
    adapter_test::TestDev dev(Info());
    adapter_test::TestLens lens("bench", 1, dev);
    CMediaChannel* slot = lens.GetMediaChannel(0);
    slot->m_pMediaBufWithRTP = new ACE_Message_Block(1500);
    slot->m_pSendStreamFunc = &DropPacket;
    std::vector<std::string> work = frames;
    size_t bytes = 0;
    for (const auto& f : frames) bytes += f.size();
    std::vector<char> sink(1500);
    double packSeconds = 0;
    double copySeconds = 0;
    uint64_t packets = 0;
    for (auto _ : state) {
        uint16_t seqBefore = slot->m_usVideoSeqNo;
        auto t0 = Clock::now();
        for (auto& f : work) {
            MEDIA_DATA md;
            std::memset(&md, 0, sizeof(md));
            md.pUserInfo = &md;
            md.nVideoSize = static_cast<uint32_t>(f.size());
            md.eVideoFormatType = VIDEO_DEC_H265;
            md.nTimeTick = 3600;
            lens.H264ToRtp(reinterpret_cast<unsigned char*>(&f[0]), static_cast<int>(f.size()), md, 0, false, true, 0,
                           0, false);
        }
        auto t1 = Clock::now();
        for (const auto& f : frames) {
            for (size_t off = 0; off < f.size(); off += 1390) {
                std::memcpy(sink.data(), f.data() + off, std::min<size_t>(1390, f.size() - off));
                benchmark::DoNotOptimize(sink.data());
            }
        }
        auto t2 = Clock::now();
        packets += static_cast<uint16_t>(slot->m_usVideoSeqNo - seqBefore);
        packSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["ns_per_packet"] = packets ? packSeconds * 1e9 / packets : 0;
    state.counters["memcpy_ns_per_packet"] = packets ? copySeconds * 1e9 / packets : 0;
    state.counters["ratio"] = copySeconds > 0 ? packSeconds / copySeconds : 0;
}
BENCHMARK(BM_PacketiseH265_4K)->Unit(benchmark::kMillisecond);

uint16_t FreePort() {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// Floods the port with 172-byte datagrams from three threads until told to stop.
class Flood {
public:
    explicit Flood(uint16_t port) : m_stop(false) {
        for (int t = 0; t < 3; ++t)
            m_threads.emplace_back([this, port] {
                int fd = socket(AF_INET, SOCK_DGRAM, 0);
                sockaddr_in to{};
                to.sin_family = AF_INET;
                to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                to.sin_port = htons(port);
                char payload[172] = {char(0x80), 8};
                mmsghdr msgs[32];
                iovec iov[32];
                for (int i = 0; i < 32; ++i) {
                    iov[i] = {payload, sizeof(payload)};
                    std::memset(&msgs[i], 0, sizeof(msgs[i]));
                    msgs[i].msg_hdr.msg_name = &to;
                    msgs[i].msg_hdr.msg_namelen = sizeof(to);
                    msgs[i].msg_hdr.msg_iov = &iov[i];
                    msgs[i].msg_hdr.msg_iovlen = 1;
                }
                while (!m_stop) sendmmsg(fd, msgs, 32, 0);
                close(fd);
            });
    }
    ~Flood() {
        m_stop = true;
        for (auto& t : m_threads) t.join();
    }

private:
    std::atomic<bool> m_stop;
    std::vector<std::thread> m_threads;
};

const double WINDOW_SECONDS = 0.5;

double ReceiverPps(uint16_t port) {
    CCommonRtpReceiver rx;
    rx.InitForRecv("bench", "bench", port, 0);
    VuzMediaQueue q(64 << 20, 64 << 20);
    CMediaBlockBuffer pool;
    pool.init(2048, 8192, 1);
    std::atomic<uint64_t> got{0};
    std::atomic<bool> counting{false};
    std::thread recvThread([&] { rx.Open(q, &pool, false); });
    std::thread consumer([&] {
        ACE_Message_Block* mb = nullptr;
        while (q.dequeue_head(mb) >= 0) {
            if (counting) ++got;
            pool.freeMediaBlock(mb);
        }
    });
    Flood flood(port);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    counting = true;
    auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(WINDOW_SECONDS));
    counting = false;
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    uint64_t n = got.load();
    q.deactivate();
    recvThread.join();
    consumer.join();
    return n / secs;
}

double BarePps(uint16_t port) {
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0) return 0;
    int size = 393216;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof(size));
    timeval tv = {0, 100000};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof(tv));
    static char bufs[64][2048];
    mmsghdr msgs[64];
    iovec iov[64];
    for (int i = 0; i < 64; ++i) {
        iov[i] = {bufs[i], sizeof(bufs[i])};
        std::memset(&msgs[i], 0, sizeof(msgs[i]));
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    Flood flood(port);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    uint64_t n = 0;
    auto t0 = Clock::now();
    auto end = t0 + std::chrono::duration<double>(WINDOW_SECONDS);
    while (Clock::now() < end) {
        int r = recvmmsg(fd, msgs, 64, 0, nullptr);
        if (r > 0) n += static_cast<uint64_t>(r);
    }
    double secs = std::chrono::duration<double>(Clock::now() - t0).count();
    close(fd);
    return n / secs;
}

void BM_RtpReceiverPps(benchmark::State& state) {
    VuzConfigMgr()->SetConfValue("VUZ_MEDIA_IP", "127.0.0.1");
    double pps = 0;
    double bare = 0;
    for (auto _ : state) {
        uint16_t port = FreePort();
        pps = ReceiverPps(port);
        bare = BarePps(port);
    }
    state.counters["pps"] = pps;
    state.counters["bare_pps"] = bare;
    state.counters["ratio"] = pps > 0 ? bare / pps : 0;
}
BENCHMARK(BM_RtpReceiverPps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
