// PS to ES parsing throughput against two references in the same run.
//
// Stream: 20 s of 640x480 H.264 at 4 Mbit/s with MPEG audio, made by ffmpeg
// as an MPEG-2 program stream (video renumbered to stream id 0xE0, as devices
// send it), cut into its packs.
// Project: every pack through CPs2EsParse::ParsePSPack.
// References: a memcpy of each pack into one reused buffer (the parser, too,
// writes each pack's payload to the start of its own buffer); ffmpeg demuxing
// the same file ("ffmpeg -benchmark -i x.ps -c copy -f null -", its own
// measured run time "rtime", process start not included).
// Counters: MB/s of each, ratio_memcpy = parser time / memcpy time,
// ratio_ffmpeg = parser time / ffmpeg time (below 1: faster than ffmpeg).

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "OMAdapter.h"
#include "VuzPs2EsParse.h"
#include "kep_test_util.h"

namespace {

typedef std::chrono::steady_clock Clock;

struct Stream {
    kep::test::TempDir dir{"bench_ps"};
    std::string file;
    std::string bytes;
    std::vector<std::pair<size_t, size_t>> packs;  // offset, length
    bool ok = false;
};

bool Renumber(std::string& ps) {
    size_t pos = 0;
    while (pos + 4 <= ps.size()) {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(ps.data()) + pos;
        if (p[0] != 0 || p[1] != 0 || p[2] != 1) return false;
        if (p[3] == 0xBA) {
            pos += 14 + (p[13] & 7);
        } else if (p[3] == 0xB9) {
            return true;
        } else {
            if (p[3] == 0xE2) ps[pos + 3] = static_cast<char>(0xE0);
            pos += 6 + ((p[4] << 8) | p[5]);
        }
    }
    return pos == ps.size();
}

Stream& TheStream() {
    static Stream s;
    if (s.ok || !s.bytes.empty()) return s;
    s.file = s.dir.file("bench.ps");
    const int rc = kep::test::runCommand({"ffmpeg", "-v",      "error",    "-y",
                                          "-f",     "lavfi",   "-i",       "testsrc2=size=640x480:rate=25",
                                          "-f",     "lavfi",   "-i",       "sine=frequency=440:sample_rate=48000",
                                          "-t",     "20",      "-pix_fmt", "yuv420p",
                                          "-c:v",   "libx264", "-preset",  "ultrafast",
                                          "-b:v",   "4M",      "-c:a",     "mp2",
                                          "-f",     "vob",     s.file});
    if (rc != 0) return s;
    s.bytes = kep::test::readFile(s.file);
    if (!Renumber(s.bytes)) return s;
    kep::test::writeFile(s.file, s.bytes);
    static const std::string kPack("\x00\x00\x01\xBA", 4);
    size_t start = 0;
    for (size_t pos = s.bytes.find(kPack, 1); pos != std::string::npos; pos = s.bytes.find(kPack, pos + 4)) {
        s.packs.push_back({start, pos - start});
        start = pos;
    }
    size_t end = s.bytes.size();
    if (end >= 4 && s.bytes.compare(end - 4, 4, std::string("\x00\x00\x01\xB9", 4)) == 0) end -= 4;
    s.packs.push_back({start, end - start});
    s.ok = true;
    return s;
}

double FfmpegSeconds(const std::string& file) {
    std::string out;
    if (kep::test::runCommand({"ffmpeg", "-hide_banner", "-benchmark", "-i", file, "-c", "copy", "-f", "null", "-"},
                              &out) != 0) {
        return 0;
    }
    const size_t at = out.find("rtime=");
    return at == std::string::npos ? 0 : std::atof(out.c_str() + at + 6);
}

void BM_Ps2Es(benchmark::State& state) {
    KEP_SetLogConf(TYPE_RUN, 3, nullptr, nullptr);
    Stream& s = TheStream();
    if (!s.ok) {
        state.SkipWithError("ffmpeg could not make the stream");
        return;
    }
    CPs2EsParse parser;
    size_t largest = 0;
    for (const std::pair<size_t, size_t>& p : s.packs) largest = p.second > largest ? p.second : largest;
    std::vector<char> sink(largest);
    double parseSeconds = 0, copySeconds = 0, ffmpegSeconds = 0;
    int ffmpegRuns = 0;
    size_t esBytes = 0;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        for (const std::pair<size_t, size_t>& p : s.packs) {
            char* v = nullptr;
            char* a = nullptr;
            unsigned int vl = 0, al = 0;
            if (parser.ParsePSPack(s.bytes.data() + p.first, static_cast<int>(p.second), v, vl, a, al) != 0) {
                state.SkipWithError("pack refused");
                return;
            }
            esBytes += vl + al;
            benchmark::DoNotOptimize(v);
        }
        const double parse = std::chrono::duration<double>(Clock::now() - t0).count();
        t0 = Clock::now();
        for (const std::pair<size_t, size_t>& p : s.packs) {
            std::memcpy(sink.data(), s.bytes.data() + p.first, p.second);
            benchmark::DoNotOptimize(sink.data());
            benchmark::ClobberMemory();
        }
        copySeconds += std::chrono::duration<double>(Clock::now() - t0).count();
        parseSeconds += parse;
        state.SetIterationTime(parse);
    }
    for (int i = 0; i < 3; ++i) {
        const double t = FfmpegSeconds(s.file);
        if (t > 0) {
            ffmpegSeconds += t;
            ++ffmpegRuns;
        }
    }
    const double mb = static_cast<double>(s.bytes.size()) / 1e6;
    const double n = static_cast<double>(state.iterations());
    state.counters["stream_MB"] = mb;
    state.counters["ps2es_MBps"] = parseSeconds > 0 ? mb * n / parseSeconds : 0;
    state.counters["memcpy_MBps"] = copySeconds > 0 ? mb * n / copySeconds : 0;
    state.counters["ratio_memcpy"] = copySeconds > 0 ? parseSeconds / copySeconds : 0;
    if (ffmpegRuns > 0) {
        const double ffmpegPerRun = ffmpegSeconds / ffmpegRuns;
        state.counters["ffmpeg_MBps"] = mb / ffmpegPerRun;
        state.counters["ratio_ffmpeg"] = (parseSeconds / n) / ffmpegPerRun;
    }
    state.SetBytesProcessed(static_cast<int64_t>(s.bytes.size() * state.iterations()));
    benchmark::DoNotOptimize(esBytes);
}

}  // namespace

BENCHMARK(BM_Ps2Es)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
