// Helpers of the reactor tests: commands, a gate that holds a reactor's loop,
// a capture of the messages the framework is asked to send, waiting.
#pragma once

#include <arpa/inet.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <list>
#include <tuple>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <ace/Event_Handler.h>
#include <ace/Message_Block.h>

#include "BPOSTime.h"
#include "Cmd.h"
#include "Thread.h"
#include "ThreadMgr.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzConfigMgr.h"
#include "VuzReactor.h"
#include "kep_test_util.h"
#include "zorv_msg_header.h"

namespace gwtest {

// Waits until `done` holds, checking every millisecond for at most `seconds`.
inline bool WaitFor(const std::function<bool()>& done, int seconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// A block holding a whole zorv header-only message (host values given).
inline ACE_Message_Block* MakeZorvBlock(unsigned type, unsigned seqId, const std::string& transId) {
    BP::CZorvMsgBase msg(static_cast<uint16_t>(type), seqId, transId.c_str(), 0, 0);
    ACE_Message_Block* block = BP::NewMsgBlock(ZORV_HEADER_LENGTH);
    if (block != nullptr && msg.encode(block) != 0) {
        BP::DeleteMsgBlock(block);
    }
    return block;
}

struct CmdFields {
    unsigned type = 0;
    std::string linkId = "SCU#0001";
    int elemType = 0;
    std::string transId = "T0";
    unsigned seqId = 0;
    time_t timestamp = 0;  // 0: never set
    bool withBlock = true;
};

// A command as the gateway service would hand it over (the caller owns it).
inline BP::CCmd* MakeCmd(const CmdFields& shape) {
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(shape.type);
    cmd->SetNetLinkID(shape.linkId);
    cmd->SetNetElemType(shape.elemType);
    cmd->SetTransID(shape.transId);
    cmd->SetTimestamp(shape.timestamp);
    if (shape.withBlock) cmd->SetMsgBlock(MakeZorvBlock(shape.type, shape.seqId, shape.transId));
    return cmd;
}

// An adapter event command carrying an _ADAPTER_COMMON_MESSAGE (or only `length` bytes of it).
inline BP::CCmd* MakeExceptionCmd(uint16_t exceptionType, const std::string& devId,
                                  size_t length = sizeof(ADAPTER_COMMON_MESSAGE)) {
    ADAPTER_COMMON_MESSAGE msg;
    std::memset(&msg, 0, sizeof(msg));
    msg.ExceptionType = exceptionType;
    msg.ExceptionTime = 1700000000;
    std::strncpy(msg.chDevId, devId.c_str(), sizeof(msg.chDevId) - 1);
    BP::CCmd* cmd = new BP::CCmd();
    cmd->SetReqID(EXCEPTION_MSG);
    cmd->CopyMsgBlockData(reinterpret_cast<const char*>(&msg), static_cast<unsigned>(length));
    return cmd;
}

// Queues a clone of the command on the reactor and deletes the original.
inline int Push(CVuzReactor& reactor, BP::CCmd* cmd, const std::string& devId) {
    BP::CVuzZorvCmd record;
    record.m_pCmd = cmd;
    record.m_tRecvTime = static_cast<time_t>(BP::OSTime::Time());
    record.m_devID = devId;
    int ret = reactor.PushMessage(record);
    delete cmd;
    return ret;
}

// Holds a reactor's loop inside one notification until opened, so that the
// test alone takes commands out of the queue meanwhile.
class LoopGate : public ACE_Event_Handler {
public:
    int handle_exception(ACE_HANDLE) override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_entered = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return m_open; });
        m_left = true;
        m_cv.notify_all();
        return 0;
    }
    // Posts the gate on the reactor and waits until the loop sits in it.
    bool Close(CVuzReactor& reactor) {
        if (reactor.notify(this, ACE_Event_Handler::EXCEPT_MASK) != 0) return false;
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_cv.wait_for(lock, std::chrono::seconds(20), [this] { return m_entered; });
    }
    void Open() {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
    }
    // Opens the gate and waits until the loop has left it.
    ~LoopGate() override {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_open = true;
        m_cv.notify_all();
        m_cv.wait(lock, [this] { return !m_entered || m_left; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_entered = false;
    bool m_open = false;
    bool m_left = false;
};

// Counts down when the loop reaches it: every notification posted before has been dispatched.
class LoopMarker : public ACE_Event_Handler {
public:
    int handle_exception(ACE_HANDLE) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
        m_threads.push_back(std::this_thread::get_id());
        return 0;
    }
    int Count() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_count;
    }

private:
    std::mutex m_mutex;
    int m_count = 0;
    std::vector<std::thread::id> m_threads;
};

// Stands in for the communication thread of one element type: the messages
// the framework is asked to send there pile up and are read by the test.
class SendCapture : public BP::CThread {
public:
    // One per element type for the process (the framework's table keeps it).
    static SendCapture& ForElement(int elemType) {
        static std::mutex mutex;
        static std::list<std::pair<int, SendCapture>> all;
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& entry : all) {
            if (entry.first == elemType) return entry.second;
        }
        all.emplace_back(std::piecewise_construct, std::forward_as_tuple(elemType), std::forward_as_tuple());
        SendCapture& capture = all.back().second;
        capture.SetIsCommuThread(true);
        CNetElemenThreadMgr::instance().addToMap(elemType, &capture);
        return capture;
    }

    struct Sent {
        unsigned type = 0;
        std::string linkId;
        std::string transId;
        ZorvMsgHeader header{};
        std::string bytes;  // the whole message, header included
    };

    // Takes every message sent so far.
    std::vector<Sent> Take() {
        std::vector<Sent> out;
        for (BP::CCmd* cmd = GetQueueCmd(); cmd != nullptr; cmd = GetQueueCmd()) {
            Sent sent;
            sent.type = cmd->GetReqID();
            sent.linkId = cmd->GetNetLinkID();
            sent.transId = cmd->GetTransID();
            ACE_Message_Block* block = cmd->GetMsgBlock();
            if (block != nullptr && block->length() >= ZORV_HEADER_LENGTH) {
                BP::CZorvMsgBase::HeaderFromNet(block->rd_ptr(), sent.header);
                sent.bytes.assign(block->rd_ptr(), block->length());
            }
            out.push_back(sent);
            delete cmd;
        }
        return out;
    }
    unsigned Pending() { return GetCmdCount(); }
    ~SendCapture() override { Take(); }
};

// Restores the configuration table after a test that sets items.
class ConfigScope {
public:
    ConfigScope() { CVuzConfigMgr::Instance()->ClearConfValues(); }
    ~ConfigScope() { CVuzConfigMgr::Instance()->ClearConfValues(); }
    void Set(const std::string& key, const std::string& value) { CVuzConfigMgr::Instance()->SetConfValue(key, value); }
};

// Runs one test of this program alone in a fresh process, with
// KEP_GW_TEST_ALONE set so that it does its work (it passes at once elsewhere).
// True when that test ran and passed; `output` gets what it printed.
inline bool RunAlone(const std::string& testName, std::string& output) {
    char self[PATH_MAX] = {0};
    if (readlink("/proc/self/exe", self, sizeof(self) - 1) <= 0) return false;
    setenv("KEP_GW_TEST_ALONE", "1", 1);
    const int status = kep::test::runCommand({self, "--gtest_filter=" + testName}, &output);
    unsetenv("KEP_GW_TEST_ALONE");
    return status == 0 && output.find("[  PASSED  ] 1 test") != std::string::npos;
}
inline bool RunningAlone() { return std::getenv("KEP_GW_TEST_ALONE") != nullptr; }

}  // namespace gwtest
