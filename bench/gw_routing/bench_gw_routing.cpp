// Request routing of the gateway service against a bare hand-off in the same
// program, with 10,000 registered main devices.
//
// Project: each command (an XML request naming its device by DevCode) enters
// the gateway service's HandleCmd, which decodes the body far enough to find
// the device, binds or finds the device's reactor and queues a clone of the
// command there; the reactor's thread makes the command's session and lets it
// handle the command (its answer finds no link, so nothing is sent).
// Reference: the same commands, cloned the same way, handed through one
// ACE_Message_Queue per thread (as many threads as the pool has reactors,
// same device-to-thread spread) to a thread that deletes them.
// Counters: routed_cmds_per_s, bare_cmds_per_s, and "ratio" = routing time /
// bare time for the same commands (1.0 = as fast as the bare hand-off).

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <ace/Message_Block.h>
#include <ace/Task_T.h>

#include <benchmark/benchmark.h>

#include "BPOSTime.h"
#include "Cmd.h"
#include "KepLogConf.h"
#include "OMAdapter.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzReactor.h"
#include "VuzService.h"
#include "VuzServiceEntry.h"
#include "zorv_xml_msg.h"

namespace {

typedef std::chrono::steady_clock Clock;

const int kDevices = 10000;
const unsigned kRebootReq = 0x012E;  // names its device by DevCode

std::atomic<int> g_pending{0};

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

std::string DevCode(int d) { return "3402000000132" + std::to_string(1000000 + d); }

BP::CCmd* MakeRequest(const std::string& code) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Content><DevInfo><DevCode>" + code +
                            "</DevCode></DevInfo></Content>";
    BP::CZorvXMLMsg message(kRebootReq, 7, "BENCH0000000000000000000000000001", 0, 0);
    message.SetXML(xml.c_str(), static_cast<uint32_t>(xml.size() + 1));
    ACE_Message_Block* block = new ACE_Message_Block(message.GetMsgLength());
    message.encode(block);
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(kRebootReq);
    cmd->SetMsgBlock(block);
    return cmd;
}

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

void DrainReactors() {
    CVuzDevReactorMgr& pool = CVuzDevReactorMgr::Instance();
    const size_t reactors = pool.GetPoolSize();
    for (size_t i = 0; i < reactors; ++i) {
        while (pool.GetPoolReactor(i)->GetQueueSize() != 0) std::this_thread::yield();
    }
    std::vector<DoneMarker> markers(reactors);
    g_pending.store(static_cast<int>(reactors));
    for (size_t i = 0; i < reactors; ++i) {
        pool.GetPoolReactor(i)->notify(&markers[i], ACE_Event_Handler::EXCEPT_MASK);
    }
    WaitPending();
}

void BM_RoutingByDevice(benchmark::State& state) {
    KEP_SetLogConf(TYPE_RUN, 3, nullptr, nullptr);
    CVuzDevReactorMgr& pool = CVuzDevReactorMgr::Instance();
    if (pool.GetPoolSize() == 0) pool.ReactorPoolInit(INIT_REACTOR_POOL_SIZE);
    g_isRunning = true;
    BP::CVuzService service;
    std::vector<std::unique_ptr<BP::CCmd>> cmds;
    for (int d = 0; d < kDevices; ++d) {
        BP::CDeviceMgr::Instance().AddMainDevice(new BP::CMainDevice(DevCode(d)));
        cmds.push_back(std::unique_ptr<BP::CCmd>(MakeRequest(DevCode(d))));
    }
    // Bind every device once, as a running gateway has.
    for (auto& cmd : cmds) {
        cmd->SetTimestamp(static_cast<time_t>(BP::OSTime::Time()));
        service.HandleCmd(cmd.get());
    }
    DrainReactors();

    const size_t threads = pool.GetPoolSize();
    std::vector<std::unique_ptr<BareWorker>> workers;
    for (size_t i = 0; i < threads; ++i) {
        workers.push_back(std::unique_ptr<BareWorker>(new BareWorker()));
        workers.back()->msg_queue()->high_water_mark(1 << 30);
        workers.back()->activate(THR_NEW_LWP | THR_JOINABLE, 1);
    }
    std::vector<size_t> workerOf(cmds.size());
    for (int d = 0; d < kDevices; ++d) {
        CVuzReactor* reactor = pool.FindReactor(DevCode(d));
        for (size_t i = 0; i < threads; ++i) {
            if (pool.GetPoolReactor(i) == reactor) workerOf[d] = i;
        }
    }

    double routedSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const time_t now = static_cast<time_t>(BP::OSTime::Time());
        for (auto& cmd : cmds) cmd->SetTimestamp(now);
        Clock::time_point start = Clock::now();
        for (auto& cmd : cmds) service.HandleCmd(cmd.get());
        DrainReactors();
        const double routed = std::chrono::duration<double>(Clock::now() - start).count();

        start = Clock::now();
        for (size_t d = 0; d < cmds.size(); ++d) {
            BP::CCmd* clone = cmds[d]->NewClone();
            ACE_Message_Block* mb = new ACE_Message_Block(sizeof(clone));
            std::memcpy(mb->wr_ptr(), &clone, sizeof(clone));
            mb->wr_ptr(sizeof(clone));
            workers[workerOf[d]]->putq(mb);
        }
        g_pending.store(static_cast<int>(workers.size()));
        for (auto& worker : workers) worker->putq(new ACE_Message_Block(0, ACE_Message_Block::MB_EVENT));
        WaitPending();
        bareSeconds += std::chrono::duration<double>(Clock::now() - start).count();
        routedSeconds += routed;
        state.SetIterationTime(routed);
    }
    for (auto& worker : workers) worker->putq(new ACE_Message_Block(0, ACE_Message_Block::MB_HANGUP));
    for (auto& worker : workers) worker->wait();
    for (int d = 0; d < kDevices; ++d) pool.FindAndReleaseReactor(DevCode(d));
    BP::CDeviceMgr::Instance().Uninit();
    g_isRunning = false;

    const double total = static_cast<double>(state.iterations()) * kDevices;
    state.counters["devices"] = kDevices;
    state.counters["threads"] = static_cast<double>(threads);
    state.counters["routed_cmds_per_s"] = routedSeconds > 0 ? total / routedSeconds : 0;
    state.counters["bare_cmds_per_s"] = bareSeconds > 0 ? total / bareSeconds : 0;
    state.counters["ratio"] = bareSeconds > 0 ? routedSeconds / bareSeconds : 0;
    state.SetItemsProcessed(static_cast<int64_t>(total));
}

}  // namespace

BENCHMARK(BM_RoutingByDevice)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2.0);

BENCHMARK_MAIN();
