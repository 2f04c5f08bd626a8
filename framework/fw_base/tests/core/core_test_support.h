// Helpers of the framework core tests: recording services, a thread that
// exposes its queue, and a fixture that leaves the process-wide tables empty.
#pragma once

#include <memory>

#include "BPMemStat.h"
#include "CapabilityMgr.h"
#include "Cmd.h"
#include "Dispatcher.h"
#include "FluxControl.h"
#include "IService.h"
#include "OMAdapter.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "TransactionMgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace coretest {

// What a service saw of one command.
struct Seen {
    unsigned reqId = 0;
    unsigned serviceId = 0;
    unsigned traceId = 0;
    unsigned threadTraceId = 0;  // the thread's trace slot while handling
    std::string transId;
    std::string linkId;
    std::string body;
    unsigned long handlerThread = 0;
};

// Records every command it handles; optional hook runs inside HandleCmd.
class RecordingService : public BP::IService {
public:
    explicit RecordingService(unsigned id, unsigned payload = 0) : m_payload(payload) { SetServiceID(id); }

    int HandleCmd(BP::CCmd* cmd) override {
        Seen seen;
        seen.reqId = cmd->GetReqID();
        seen.serviceId = cmd->GetServiceID();
        seen.traceId = cmd->GetTraceID();
        getThreadTraceID(&seen.threadTraceId);
        seen.transId = cmd->GetTransID();
        seen.linkId = cmd->GetNetLinkID();
        if (ACE_Message_Block* block = cmd->GetMsgBlock()) {
            seen.body.assign(block->rd_ptr(), block->length());
        }
        seen.handlerThread = static_cast<unsigned long>(ACE_OS::thr_self());
        if (m_hook) {
            m_hook(*cmd);
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_seen.push_back(seen);
        }
        m_cv.notify_all();
        return 0;
    }
    unsigned Routing() override { return 0; }
    unsigned GetServicePayload() override { return m_payload; }

    void SetHook(std::function<void(BP::CCmd&)> hook) { m_hook = std::move(hook); }
    void SetPayload(unsigned payload) { m_payload = payload; }

    std::vector<Seen> Snapshot() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    size_t Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen.size();
    }
    // Waits (bounded) until `n` commands were handled.
    bool WaitFor(size_t n, int seconds = 10) {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_seen.size() >= n; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Seen> m_seen;
    std::function<void(BP::CCmd&)> m_hook;
    unsigned m_payload;
};

// A thread whose queue the test drives by hand.
class ManualThread : public BP::CThread {
public:
    using BP::CThread::GetQueueCmd;
    using BP::CThread::ProcessCmd;
};

inline int LiveObjects() { return BP_MemGet(BP_MEM_ID_MAX); }

// Keeps every run-log line while it is the process logger.
class CaptureLog : public Logger {
public:
    CaptureLog() { OMAdapter::getInstance()->registerLogger(this); }
    ~CaptureLog() override { OMAdapter::getInstance()->registerLogger(nullptr); }
    // How many lines hold `text`.
    int Count(const std::string& text) {
        std::lock_guard<std::mutex> lock(m_mutex);
        int n = 0;
        for (const std::string& line : m_lines) {
            n += line.find(text) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    std::string All() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string all;
        for (const std::string& line : m_lines) {
            all += line + "\n";
        }
        return all;
    }

protected:
    void writeLine(int, int, const std::string& line) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_lines.push_back(line);
    }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A command with a copy of `body` as its block.
inline BP::CCmd* MakeCmd(unsigned reqId, unsigned serviceId, const std::string& transId = "",
                         const std::string& body = "x") {
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(reqId);
    cmd->SetServiceID(serviceId);
    cmd->SetCmdType(BP::CMD_RECEIVE);
    cmd->SetTransID(transId);
    cmd->CopyMsgBlockData(body.data(), static_cast<unsigned>(body.size()));
    return cmd;
}

inline ACE_Message_Block* MakeBlock(const std::string& body) {
    ACE_Message_Block* block = BP::NewMsgBlock(body.size());
    std::memcpy(block->wr_ptr(), body.data(), body.size());
    block->wr_ptr(body.size());
    return block;
}

// Polls `done` until it holds or about ten seconds have passed.
inline bool Eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 2000; ++i) {
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// A spawned thread running the given services, registered in the thread manager.
inline BP::CThread* StartThread(const char* name, std::vector<BP::IService*> services, bool commu = false) {
    BP::CThread* thread = new BP::CThread();
    thread->SetIsCommuThread(commu);
    thread->SetIdleTime(1);
    thread->SetThreadStackSize(1024 * 1024);
    for (BP::IService* service : services) {
        EXPECT_EQ(0, thread->AddService(service));
    }
    EXPECT_EQ(0, thread->open(name, true));
    EXPECT_EQ(0, BP::CThreadMgr::instance().AddThread(thread));
    return thread;
}

// Leaves the process-wide tables as a new process has them.
class CoreTest : public ::testing::Test {
protected:
    // A log capture that outlives the test's threads: TearDown stops them
    // before the fixture, and with it the capture, goes away.
    CaptureLog& Capture() {
        if (!m_log) {
            m_log.reset(new CaptureLog());
        }
        return *m_log;
    }

    void TearDown() override {
        CNetElemenThreadMgr::instance().Close();
        BP::CThreadMgr::instance().close();
        BP::CCapabilityMgr::instance().close();
        BP::CTransactionMgr::instance().close();
        BP::CTransactionMgr::instance().SetTranMapMaxSize(BP::CTransactionMgr::DEFAULT_MAX_SIZE);
        BP::CFluxControl::Instance().Uninit();
        BP::CThread::SetMainThread(nullptr);
        m_log.reset();
    }

private:
    std::unique_ptr<CaptureLog> m_log;
};

}  // namespace coretest
