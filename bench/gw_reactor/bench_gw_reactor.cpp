// Device reactor pool throughput against a bare hand-off in the same program.
//
// Project: each command is routed by its device to a pool reactor
// (ScheduleReactor) and queued there (PushMessage: a clone of the command);
// the reactor's thread takes it out, applies the drop rules, makes the
// command's session from the request-to-session table and lets it handle the
// command (an answer from a device, so nothing is sent).
// Reference: the same commands, cloned the same way, handed through one
// ACE_Message_Queue per thread (as many threads as the pool has reactors) to a
// thread that deletes them.
// Counters: pool_cmds_per_s, bare_cmds_per_s, and "ratio" = pool time / bare
// time for the same commands (1.0 = as fast as the bare hand-off).

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <ace/Message_Block.h>
#include <ace/Task_T.h>

#include <benchmark/benchmark.h>

#include "BPOSTime.h"
#include "Cmd.h"
#include "OMAdapter.h"
#include "VuzConfigMgr.h"
#include "VuzDevReactorMgr.h"
#include "VuzReactor.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"

namespace {

typedef std::chrono::steady_clock Clock;

const int kCmdsPerDevice = 4;

std::atomic<int> g_pending{0};

// Dispatched after everything queued before it on a loop.
class DoneMarker : public ACE_Event_Handler {
public:
    int handle_exception(ACE_HANDLE) override {
        g_pending.fetch_sub(1, std::memory_order_acq_rel);
        return 0;
    }
};

void WaitPending() {
    while (g_pending.load(std::memory_order_acquire) > 0) std::this_thread::yield();
}

BP::CCmd* MakeAnswer(unsigned seq) {
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(ZORV_DEV_STATUS_REPORT_RSP);
    cmd->SetNetLinkID("SCU#0001");
    cmd->SetTransID("BENCH0000000000000000000000000001");
    BP::CZorvMsgBase msg(ZORV_DEV_STATUS_REPORT_RSP, seq, "BENCH0000000000000000000000000001", 0, 0);
    ACE_Message_Block* block = BP::NewMsgBlock(ZORV_HEADER_LENGTH);
    msg.encode(block);
    cmd->SetMsgBlock(block);
    return cmd;
}

// The pool of one device count, bound once.
struct PoolSetup {
    explicit PoolSetup(int devices) {
        pool.ReactorPoolInit(INIT_REACTOR_POOL_SIZE);
        for (int d = 0; d < devices; ++d) {
            keys.push_back("3402000000132" + std::to_string(1000000 + d));
            pool.ScheduleReactor(keys.back());
            cmds.push_back(std::unique_ptr<BP::CCmd>(MakeAnswer(static_cast<unsigned>(d + 3))));
        }
    }
    CVuzDevReactorMgr pool;
    std::vector<std::string> keys;
    std::vector<std::unique_ptr<BP::CCmd>> cmds;
};

// One ACE_Message_Queue and one thread that deletes what it takes out.
class BareWorker : public ACE_Task<ACE_MT_SYNCH> {
public:
    int svc() override {
        for (;;) {
            ACE_Message_Block* mb = nullptr;
            if (getq(mb) == -1) return 0;
            if (mb->msg_type() == ACE_Message_Block::MB_HANGUP) {
                mb->release();
                return 0;
            }
            if (mb->msg_type() == ACE_Message_Block::MB_EVENT) {
                mb->release();
                g_pending.fetch_sub(1, std::memory_order_acq_rel);
                continue;
            }
            BP::CCmd* cmd = nullptr;
            std::memcpy(&cmd, mb->rd_ptr(), sizeof(cmd));
            delete cmd;
            mb->release();
        }
    }
};

double RunPool(PoolSetup& setup) {
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < kCmdsPerDevice; ++round) {
        for (size_t d = 0; d < setup.keys.size(); ++d) {
            CVuzReactor* reactor = setup.pool.ScheduleReactor(setup.keys[d]);
            BP::CVuzZorvCmd record;
            record.m_pCmd = setup.cmds[d].get();
            record.m_tRecvTime = static_cast<time_t>(BP::OSTime::Time());
            record.m_devID = setup.keys[d];
            reactor->PushMessage(record);
        }
    }
    const size_t reactors = setup.pool.GetPoolSize();
    for (size_t i = 0; i < reactors; ++i) {
        CVuzReactor* reactor = setup.pool.GetPoolReactor(i);
        while (reactor->GetQueueSize() != 0) std::this_thread::yield();
    }
    std::vector<DoneMarker> markers(reactors);
    g_pending.store(static_cast<int>(reactors));
    for (size_t i = 0; i < reactors; ++i) {
        setup.pool.GetPoolReactor(i)->notify(&markers[i], ACE_Event_Handler::EXCEPT_MASK);
    }
    WaitPending();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double RunBare(PoolSetup& setup, std::vector<std::unique_ptr<BareWorker>>& workers,
               const std::vector<size_t>& workerOf) {
    const Clock::time_point start = Clock::now();
    for (int round = 0; round < kCmdsPerDevice; ++round) {
        for (size_t d = 0; d < setup.keys.size(); ++d) {
            BP::CCmd* clone = setup.cmds[d]->NewClone();
            ACE_Message_Block* mb = new ACE_Message_Block(sizeof(clone));
            std::memcpy(mb->wr_ptr(), &clone, sizeof(clone));
            mb->wr_ptr(sizeof(clone));
            workers[workerOf[d]]->putq(mb);
        }
    }
    g_pending.store(static_cast<int>(workers.size()));
    for (std::unique_ptr<BareWorker>& worker : workers) {
        worker->putq(new ACE_Message_Block(0, ACE_Message_Block::MB_EVENT));
    }
    WaitPending();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_DeviceReactorPool(benchmark::State& state) {
    KEP_SetLogConf(TYPE_RUN, 3, nullptr, nullptr);
    const int devices = static_cast<int>(state.range(0));
    PoolSetup setup(devices);
    const size_t threads = setup.pool.GetPoolSize();

    std::vector<std::unique_ptr<BareWorker>> workers;
    for (size_t i = 0; i < threads; ++i) {
        workers.push_back(std::unique_ptr<BareWorker>(new BareWorker()));
        workers.back()->msg_queue()->high_water_mark(1 << 30);
        workers.back()->activate(THR_NEW_LWP | THR_JOINABLE, 1);
    }
    // The same device-to-thread spread as the pool's.
    std::vector<size_t> workerOf(setup.keys.size());
    for (size_t d = 0; d < setup.keys.size(); ++d) {
        CVuzReactor* reactor = setup.pool.FindReactor(setup.keys[d]);
        for (size_t i = 0; i < threads; ++i) {
            if (setup.pool.GetPoolReactor(i) == reactor) workerOf[d] = i;
        }
    }

    double poolSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const double pool = RunPool(setup);
        bareSeconds += RunBare(setup, workers, workerOf);
        poolSeconds += pool;
        state.SetIterationTime(pool);
    }
    for (std::unique_ptr<BareWorker>& worker : workers) {
        worker->putq(new ACE_Message_Block(0, ACE_Message_Block::MB_HANGUP));
    }
    for (std::unique_ptr<BareWorker>& worker : workers) worker->wait();

    const double cmds = static_cast<double>(state.iterations()) * devices * kCmdsPerDevice;
    state.counters["threads"] = static_cast<double>(threads);
    state.counters["pool_cmds_per_s"] = poolSeconds > 0 ? cmds / poolSeconds : 0;
    state.counters["bare_cmds_per_s"] = bareSeconds > 0 ? cmds / bareSeconds : 0;
    state.counters["ratio"] = bareSeconds > 0 ? poolSeconds / bareSeconds : 0;
    state.SetItemsProcessed(static_cast<int64_t>(cmds));
}

}  // namespace

BENCHMARK(BM_DeviceReactorPool)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
