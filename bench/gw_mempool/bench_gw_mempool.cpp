// Media memory pool take/give-back rate against malloc/free in the same run,
// at 1 and 8 threads.
//
// Each thread takes a batch of 64 blocks of 2,048 bytes, writes a byte into
// each, and gives the batch back; the reference does the same with
// malloc(2048)/free. The pool is initialised (level 0) before timing.
// Counters: ops_per_s (one take and one give-back per op, all threads);
// after the run, one "ratio" line per thread count: pool rate / malloc rate.

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <ace/Message_Block.h>

#include <benchmark/benchmark.h>

#include "OMAdapter.h"
#include "MediaMemPool.h"

namespace {

const int kBatch = 64;

MediaMemPool& Pool() {
    static MediaMemPool pool;
    static bool inited = pool.Init();
    (void)inited;
    return pool;
}

void BM_PoolAllocFree(benchmark::State& state) {
    if (state.thread_index() == 0) KEP_SetLogConf(TYPE_RUN, 3, nullptr, nullptr);
    MediaMemPool& pool = Pool();
    ACE_Message_Block* held[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            held[i] = pool.Alloc(__FILE__, __LINE__);
            if (held[i] != nullptr) *held[i]->wr_ptr() = 1;
        }
        for (int i = 0; i < kBatch; ++i) pool.free_1mb(held[i], __FILE__, __LINE__);
    }
    state.counters["ops_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

void BM_MallocFree(benchmark::State& state) {
    void* held[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            held[i] = std::malloc(2048);
            static_cast<char*>(held[i])[0] = 1;
        }
        benchmark::ClobberMemory();
        for (int i = 0; i < kBatch; ++i) std::free(held[i]);
    }
    state.counters["ops_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

// Keeps each run's rate to print the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            std::map<std::string, benchmark::Counter>::const_iterator it = run.counters.find("ops_per_s");
            if (it != run.counters.end()) m_rates[run.benchmark_name()] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatios() const {
        for (int threads : {1, 8}) {
            const double pool = Rate("BM_PoolAllocFree", threads);
            const double sys = Rate("BM_MallocFree", threads);
            if (pool <= 0 || sys <= 0) continue;
            std::printf("ratio pool/malloc, %d thread(s): %.3f (pool %.0f ops/s, malloc %.0f ops/s)\n", threads,
                        pool / sys, pool, sys);
        }
    }

private:
    double Rate(const std::string& name, int threads) const {
        const std::string suffix = "threads:" + std::to_string(threads);
        for (const std::pair<const std::string, double>& r : m_rates) {
            if (r.first.compare(0, name.size() + 1, name + "/") == 0 && r.first.size() >= suffix.size() &&
                r.first.compare(r.first.size() - suffix.size(), suffix.size(), suffix) == 0) {
                return r.second;
            }
        }
        return 0;
    }

    std::map<std::string, double> m_rates;
};

}  // namespace

BENCHMARK(BM_PoolAllocFree)->Threads(1)->Threads(8)->UseRealTime()->MinTime(1.0);
BENCHMARK(BM_MallocFree)->Threads(1)->Threads(8)->UseRealTime()->MinTime(1.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
