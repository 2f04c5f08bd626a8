// Framework core throughput against bare references in the same program:
//  - commands from the dispatcher through a service thread to HandleCmd,
//    against the same hand-off through one ACE_Message_Queue;
//  - open, find and close of a transaction with a million open, against a
//    std::unordered_map insert, find and erase.
// Each benchmark reports the project's rate divided by the reference's as
// the counter "ratio" (1.0 = as fast as the reference, higher is better).

#include "CapabilityMgr.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "IService.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"

#include <ace/Message_Queue_T.h>
#include <ace/Synch_Traits.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>

namespace {

typedef std::chrono::steady_clock Clock;

const unsigned kMsgType = 0x0101;
const size_t kBodySize = 128;

class CountingService : public BP::IService {
public:
    int HandleCmd(BP::CCmd* cmd) override {
        if (cmd->GetMsgBlock() != nullptr) {
            m_bytes += cmd->GetMsgBlock()->length();
        }
        m_handled.fetch_add(1, std::memory_order_release);
        return 0;
    }
    unsigned Routing() override { return 0; }
    std::atomic<uint64_t> m_handled{0};
    uint64_t m_bytes = 0;
};

ACE_Message_Block* Body() {
    ACE_Message_Block* block = BP::NewMsgBlock(kBodySize);
    block->wr_ptr(kBodySize);
    return block;
}

void WaitUntil(const std::atomic<uint64_t>& counter, uint64_t target) {
    while (counter.load(std::memory_order_acquire) < target) {
        std::this_thread::yield();
    }
}

void BM_DispatchToServiceThread(benchmark::State& state) {
    const int64_t batch = state.range(0);
    CountingService* service = new CountingService();
    service->SetServiceID(1);
    BP::CThread* thread = new BP::CThread();
    thread->SetCmdQueueLength(2000000000U);  // no flux-control refusals
    thread->SetIdleTime(1);
    thread->SetThreadStackSize(1 << 20);
    thread->AddService(service);
    thread->open("bench", true);
    BP::CThreadMgr::instance().AddThread(thread);
    BP::CCapabilityMgr::instance().RegCapability(kMsgType, 1, thread->GetThreadID(), 0);

    // Reference: one queue, one consumer thread.
    ACE_Message_Queue<ACE_MT_SYNCH> queue(1U << 30, 1U << 30);
    std::atomic<uint64_t> refHandled{0};
    uint64_t refBytes = 0;
    std::thread consumer([&] {
        ACE_Message_Block* block = nullptr;
        while (queue.dequeue_head(block) != -1) {
            refBytes += block->length();
            BP::DeleteMsgBlock(block);
            refHandled.fetch_add(1, std::memory_order_release);
        }
    });

    double projectSeconds = 0;
    double referenceSeconds = 0;
    uint64_t sent = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int64_t i = 0; i < batch; ++i) {
            ACE_Message_Block* block = Body();
            BP::CDispatcher::instance().dispatcherInWithoutTransaction(10105, "SCU#bench", kMsgType, "", block, 0);
        }
        WaitUntil(service->m_handled, sent + batch);
        Clock::time_point middle = Clock::now();
        for (int64_t i = 0; i < batch; ++i) {
            queue.enqueue_tail(Body());
        }
        WaitUntil(refHandled, sent + batch);
        Clock::time_point end = Clock::now();
        sent += batch;
        projectSeconds += std::chrono::duration<double>(middle - start).count();
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
    }
    queue.deactivate();
    consumer.join();
    BP::CThreadMgr::instance().close();
    BP::CCapabilityMgr::instance().close();

    state.counters["project_cmds_per_s"] = projectSeconds > 0 ? sent / projectSeconds : 0;
    state.counters["reference_cmds_per_s"] = referenceSeconds > 0 ? sent / referenceSeconds : 0;
    const double ratio = projectSeconds > 0 ? referenceSeconds / projectSeconds : 0.0;
    state.counters["ratio"] = ratio;
    state.SetItemsProcessed(static_cast<int64_t>(sent) * 2);
    char label[96];
    snprintf(label, sizeof(label), "dispatcher+thread rate / bare queue rate = %.2f", ratio);
    state.SetLabel(label);
}
BENCHMARK(BM_DispatchToServiceThread)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

std::string TransId(uint64_t n) {
    char text[40];
    snprintf(text, sizeof(text), "000000BP0000%014llu%06llu", 20260101000000ULL + n / 1000000,
             static_cast<unsigned long long>(n % 1000000));
    return text;
}

struct RefTransaction {
    unsigned long thread = 0;
    unsigned service = 0;
    std::string link;
};

void BM_TransactionOpenFindClose(benchmark::State& state) {
    const uint64_t open = static_cast<uint64_t>(state.range(0));
    const int ops = 1000;
    BP::CTransactionMgr& table = BP::CTransactionMgr::instance();
    std::unordered_map<std::string, RefTransaction*> reference;
    reference.reserve(open + ops);
    for (uint64_t n = 0; n < open; ++n) {
        const std::string id = TransId(n);
        BP::CBPTransaction* transaction = BP::CBPTransaction::NewInstance();
        transaction->SetThreadID(1);
        transaction->SetServiceID(1);
        table.AddTransaction(id, transaction);
        reference.emplace(id, new RefTransaction());
    }
    std::vector<std::string> ids;
    for (int i = 0; i < ops; ++i) {
        ids.push_back(TransId(open + 1 + static_cast<uint64_t>(i) * 7919));
    }

    double projectSeconds = 0;
    double referenceSeconds = 0;
    uint64_t done = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < ops; ++i) {
            BP::CBPTransaction* transaction = BP::CBPTransaction::NewInstance();
            transaction->SetThreadID(2);
            transaction->SetServiceID(3);
            transaction->SetNetLinkID("SCU#bench");
            transaction->UpdateTime();
            table.AddTransaction(ids[i], transaction);
            BP::TrasactionStaticAttr attr;
            table.GetTransActionAttr(ids[i], attr);
            benchmark::DoNotOptimize(attr.iThreadID);
            table.RemoveTransaction(ids[i]);
        }
        Clock::time_point middle = Clock::now();
        for (int i = 0; i < ops; ++i) {
            RefTransaction* transaction = new RefTransaction();
            transaction->thread = 2;
            transaction->service = 3;
            transaction->link = "SCU#bench";
            reference.emplace(ids[i], transaction);
            auto it = reference.find(ids[i]);
            RefTransaction copy = *it->second;
            benchmark::DoNotOptimize(copy.thread);
            delete it->second;
            reference.erase(it);
        }
        Clock::time_point end = Clock::now();
        done += ops;
        projectSeconds += std::chrono::duration<double>(middle - start).count();
        referenceSeconds += std::chrono::duration<double>(end - middle).count();
    }
    table.close();
    for (auto& entry : reference) {
        delete entry.second;
    }

    state.counters["project_ns_per_op"] = done > 0 ? projectSeconds * 1e9 / done : 0;
    state.counters["reference_ns_per_op"] = done > 0 ? referenceSeconds * 1e9 / done : 0;
    const double ratio = projectSeconds > 0 ? referenceSeconds / projectSeconds : 0.0;
    state.counters["ratio"] = ratio;
    char label[96];
    snprintf(label, sizeof(label), "transaction table rate / unordered_map rate = %.2f", ratio);
    state.SetLabel(label);
}
BENCHMARK(BM_TransactionOpenFindClose)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
