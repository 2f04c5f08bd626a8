// Signalling messages per second through the media unit's dispatch: a received
// request block goes through the task's handle_message (factory, handler object,
// common response queued on the signalling send queue) and the queued answer is
// taken off the queue. Reference in the same program: the same bytes copied
// into a block, the header converted and checked, and the block queued and
// taken on a bare ACE queue. The "x_reference" counter is the ratio.
#include <benchmark/benchmark.h>

#include <ace/Message_Block.h>
#include <ace/Message_Queue.h>
#include <ace/OS_NS_sys_time.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "GeSubSystem.h"
#include "SendSignalQueue.h"
#include "StoreTask.h"
#include "ZorvHeader.h"

namespace {

template <typename F>
double ReferenceNs(F f) {
    using Clock = std::chrono::steady_clock;
    size_t iters = 0;
    auto start = Clock::now();
    auto end = start;
    do {
        for (int k = 0; k < 64; ++k) f();
        iters += 64;
        end = Clock::now();
    } while (end - start < std::chrono::milliseconds(50));
    return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(iters);
}

// A request of a type without a handler class here (answered with a common
// response) and a keep-alive request from an unknown connection (dropped).
std::vector<char> Request(uint16_t type, uint32_t bodyLen) {
    const uint32_t packet = ZORV_HDR_LEN + bodyLen;
    std::vector<char> buf(ZORV_PREFIX_LEN + packet + 1, 0);
    _ZORV_HEADER h;
    std::memset(&h, 0, sizeof(h));
    FillZorvHeader(h, type, 7, 0, "SCU000000000202612170000000001", packet, 0);
    std::memcpy(buf.data() + ZORV_PREFIX_LEN, &h, sizeof(h));
    return buf;
}

void BM_MuDispatchRequest(benchmark::State& state) {
    CGE_Sub_System registry;
    CGE_Sub_System::set_instance(&registry);
    CSend_Signal_Queue* q = CSend_Signal_Queue::instance();
    q->init();
    CStore_Task task;
    const std::vector<char> req = Request(static_cast<uint16_t>(state.range(0)), 128);
    _ZORV_HEADER wire;
    std::memcpy(&wire, req.data() + ZORV_PREFIX_LEN, sizeof(wire));
    zorv_header_hton(wire);
    ACE_Message_Queue<ACE_MT_SYNCH> bare;
    const double refNs = ReferenceNs([&] {
        ACE_Message_Block* mb = new ACE_Message_Block(req.size());
        _ZORV_HEADER h = wire;
        zorv_header_ntoh(h);
        benchmark::DoNotOptimize(check_common_header(h));
        std::memcpy(mb->wr_ptr(), req.data(), req.size());
        mb->wr_ptr(req.size());
        bare.enqueue_tail(mb);
        ACE_Message_Block* out = nullptr;
        bare.dequeue_head(out);
        out->release();
    });
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ACE_Message_Block* mb = new ACE_Message_Block(req.size());
        std::memcpy(mb->wr_ptr(), req.data(), req.size());
        mb->wr_ptr(req.size());
        task.handle_message(mb, nullptr);
        mb->release();
        ACE_Message_Block* out = nullptr;
        ACE_Time_Value now = ACE_OS::gettimeofday();
        if (q->take(out, &now) == 0) out->release();
    }
    const double projectNs =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(state.iterations() > 0 ? state.iterations() : 1);
    state.counters["reference_ns"] = refNs;
    state.counters["x_reference"] = refNs > 0 ? projectNs / refNs : 0;
    state.counters["msgs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["ref_msgs_per_s"] = 1e9 / refNs;
    CGE_Sub_System::set_instance(nullptr);
}
// 0x9A16: a message whose handler queues it on (no log line); 0x0500: a request without
// a handler here, answered with an error response (two error log lines each).
BENCHMARK(BM_MuDispatchRequest)->Arg(0x9A16)->Arg(0x0500)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
