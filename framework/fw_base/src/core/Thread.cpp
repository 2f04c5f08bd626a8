#include "Thread.h"

#include "BPOSTime.h"
#include "KepLogLine.h"
#include "DBDriverManager.h"
#include "Dispatcher.h"
#include "FluxControl.h"
#include "KepErrorCode.h"
#include "TransactionMgr.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_Thread.h>
#include <ace/Time_Value.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>

namespace BP {

namespace {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RGuard;

thread_local unsigned t_uiTraceID = 0;
std::atomic<CThread*> s_pMainThread{nullptr};

const size_t kQueueWaterMark = 2097152;
// How long after its last busy pass a loop keeps looking before it waits.
const std::chrono::microseconds kSpinAfterWork(50);
const int64_t kDbRetrySeconds = 20;
// Longest thread name the system accepts (without the terminator).
const size_t kOsThreadNameMax = 15;

}  // namespace

CThread::CThread() : m_threadHandle(0) {
    for (unsigned i = 0; i < FLUX_LEVEL_NUM; ++i) {
        m_bFluxWarn[i].store(false);
    }
    m_iWakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (m_iWakeFd < 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "create wake handle", "errno=%d", errno);
    }
    CountFrameworkObject(1);
}

CThread::~CThread() {
    if (m_bSpawned && !m_bJoined && !ACE_OS::thr_equal(ACE_OS::thr_self(), m_threadID)) {
        // Never leave a running thread behind its object.
        m_bRunning = false;
        Wake();
        wait();
        m_bJoined = true;
    }
    {
        RGuard guard(m_queueMutex);
        for (std::deque<CCmd*>::iterator it = m_cmdQueue.begin(); it != m_cmdQueue.end(); ++it) {
            if (*it == nullptr) {
                KEP_LOGLINE_ERROR(KEP_BP_ERROR, "check cmd in queue", "cmd=null");
                continue;
            }
            delete *it;
        }
        m_cmdQueue.clear();
    }
    m_serviceSet.DelAllService();
    if (m_iWakeFd >= 0) {
        ::close(m_iWakeFd);
        m_iWakeFd = -1;
    }
    CountFrameworkObject(-1);
}

void CThread::SetMainThread(CThread* thread) { s_pMainThread.store(thread); }

CThread* CThread::GetMainThread() { return s_pMainThread.load(); }

int CThread::open(const void* name, bool spawn) {
    if (m_bSpawned && !m_bJoined) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Start thread fail", "thread_id=[0x%0lX], name=%s: already running",
                          static_cast<unsigned long>(m_threadID), m_strThreadName.c_str());
        return 1;
    }
    if (name != nullptr) {
        m_strThreadName = static_cast<const char*>(name);
        KEP_LOGLINE_INFO("CThread::open", "thread name: [%s]", m_strThreadName.c_str());
        m_bRtpName =
            m_strThreadName.find("RTP") != std::string::npos || m_strThreadName.find("RTSP") != std::string::npos;
    }
    NotifyUpdateTime();
    if (msg_queue() == nullptr) {
        KEP_LOGLINE_NULLPTR("Point msg_queue() is null.");
        return 1;
    }
    msg_queue()->open(kQueueWaterMark, kQueueWaterMark);
    m_bRunning = true;
    if (spawn) {
        std::string osName = m_strThreadName.substr(0, kOsThreadNameMax);
        const char* names[1] = {osName.c_str()};
        size_t stackSizes[1] = {static_cast<size_t>(m_iStackSize > 0 ? m_iStackSize : 131072)};
        ACE_thread_t ids[1] = {0};
        ACE_hthread_t handles[1];
        std::memset(handles, 0, sizeof(handles));
        if (activate(THR_NEW_LWP | THR_JOINABLE | THR_INHERIT_SCHED, 1, 0, ACE_DEFAULT_THREAD_PRIORITY, -1, nullptr,
                     handles, nullptr, stackSizes, ids, names) != 0) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Start thread fail", "thread_id=[0x%0lX], name=%s",
                              static_cast<unsigned long>(m_threadID), m_strThreadName.c_str());
            return 1;
        }
        m_threadID = ids[0];
        m_threadHandle = handles[0];
        m_bSpawned = true;
        m_bJoined = false;
    } else {
        m_threadID = ACE_OS::thr_self();
        ACE_OS::thr_self(m_threadHandle);
    }
    KEP_LOGLINE_INFO("succeed to start thread", "name=%s, thread_id=[0x%0lX]", m_strThreadName.c_str(),
                     static_cast<unsigned long>(m_threadID));
    return 0;
}

int CThread::close() {
    if (msg_queue() != nullptr) {
        msg_queue()->close();
    }
    m_bRunning = false;
    Wake();
    if (m_bSpawned && !m_bJoined) {
        if (m_uiTimeout != 0 && IsTimeout(OSTime::Time())) {
            KEP_LOGLINE_INFO("kill thread", "thread_id=[0x%0lX], name=%s", static_cast<unsigned long>(m_threadID),
                             m_strThreadName.c_str());
            kill();
            m_bJoined = true;  // a hung thread is not awaited
        } else if (!ACE_OS::thr_equal(ACE_OS::thr_self(), m_threadID)) {
            wait();
            m_bJoined = true;
        }
    }
    KEP_LOGLINE_INFO("success to close thread", "name=%s", m_strThreadName.c_str());
    return 0;
}

int CThread::kill() {
    if (ACE_OS::thr_cancel(m_threadID) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "kill thread", "thread_id=[0x%0lX]", static_cast<unsigned long>(m_threadID));
        return 1;
    }
    return 0;
}

int CThread::NotifyEx(CCmd* /*cmd*/, long /*arg*/) { return 1; }

int CThread::Notify(CCmd* cmd) {
    if (cmd == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pCmd is null.");
        return 1;
    }
    CFluxControl& flux = CFluxControl::Instance();
    const int msgType = static_cast<int>(cmd->GetReqID());
    const bool controlled = !m_bIsCommuThread && !flux.CheckIfBPSystemMsg(msgType);
    const int capacity = static_cast<int>(m_uiCmdQueueLength);
    int count = 0;
    unsigned short level = 0;
    bool allowed = true;
    {
        // Count, decision and append under one lock.
        RGuard guard(m_queueMutex);
        if (controlled) {
            count = static_cast<int>(m_cmdQueue.size());
            allowed = flux.CheckIfAllowPush(msgType, capacity, count, level);
        }
        if (allowed) {
            m_cmdQueue.push_back(cmd);
        }
    }
    if (!allowed) {
        WarnLevelsUpTo(level, capacity, count);
        return KEP_BP_THREAD_BUSY;
    }
    // A loop that is busy finds the command on its next round; an idle one
    // gets one wake-up (Wake writes at most once per idle wait).
    if (m_bWaiting.load(std::memory_order_acquire)) {
        Wake();
    }
    return 0;
}

void CThread::Wake() {
    if (m_iWakeFd < 0 || m_bWakePending.exchange(true)) {
        return;
    }
    const uint64_t one = 1;
    ssize_t n;
    do {
        n = ::write(m_iWakeFd, &one, sizeof(one));
    } while (n < 0 && errno == EINTR);
}

void CThread::IdleWait() {
    // The flag first, then the count: a wake-up written in between is only
    // one early return, never a count left behind unseen.
    m_bWakePending.store(false);
    if (m_iWakeFd >= 0) {
        uint64_t count = 0;
        while (::read(m_iWakeFd, &count, sizeof(count)) < 0 && errno == EINTR) {
        }
    }
    m_bWaiting.store(true);
    // A command queued before the flag was seen is found here; one queued
    // after it wakes the wait.
    if (GetCmdCount() == 0 && m_bRunning.load()) {
        if (!m_serviceSet.WaitIdle(m_iWakeFd, m_uiIdleTime)) {
            struct pollfd wake;
            wake.fd = m_iWakeFd;
            wake.events = POLLIN;
            wake.revents = 0;
            (void)::poll(&wake, m_iWakeFd >= 0 ? 1 : 0, static_cast<int>(m_uiIdleTime));
        }
    }
    m_bWaiting.store(false);
}

void CThread::WarnLevelsUpTo(unsigned short level, int capacity, int count) {
    for (unsigned short l = 0; l <= level && l < FLUX_LEVEL_NUM; ++l) {
        bool expected = false;
        // Claim the level so that a warning is raised once, whichever thread refuses.
        if (!m_bFluxWarn[l].compare_exchange_strong(expected, true)) {
            continue;
        }
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "FluxControl start", "queue length:%d, queue size:%d level:%d.", capacity,
                          count, static_cast<int>(l));
        SendFluxControlWarn(true, l);
    }
}

CCmd* CThread::GetQueueCmd() {
    CCmd* cmd = nullptr;
    return TakeQueueCmds(&cmd, 1) == 1 ? cmd : nullptr;
}

unsigned CThread::TakeQueueCmds(CCmd** cmds, unsigned max) {
    unsigned taken = 0;
    int left = 0;
    {
        RGuard guard(m_queueMutex);
        while (taken < max && !m_cmdQueue.empty()) {
            cmds[taken++] = m_cmdQueue.front();
            m_cmdQueue.pop_front();
        }
        left = static_cast<int>(m_cmdQueue.size());
    }
    if (taken > 0 && !m_bIsCommuThread) {
        SendResumeNotices(left);
    }
    return taken;
}

void CThread::SendResumeNotices(int left) {
    // Notices go out without the queue lock (the dispatcher takes other locks).
    CFluxControl& flux = CFluxControl::Instance();
    for (unsigned short l = 0; l < FLUX_LEVEL_NUM; ++l) {
        if (!m_bFluxWarn[l].load() || !flux.CheckIfResume(static_cast<int>(m_uiCmdQueueLength), left, l)) {
            continue;
        }
        bool expected = true;
        if (m_bFluxWarn[l].compare_exchange_strong(expected, false)) {
            SendFluxControlWarn(false, l);
        }
    }
}

void CThread::SendFluxControlWarn(bool warn, unsigned short level) {
    // On failure the flag goes back, so that the notice is tried again later.
    const size_t nameLength = m_strThreadName.size();
    const size_t size = sizeof(fluxControlWarnInfo) + nameLength + 1;
    ACE_Message_Block* block = NewMsgBlock(size);
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "new ace message block failed", "level=%u", static_cast<unsigned>(level));
        m_bFluxWarn[level].store(!warn);
        return;
    }
    std::memset(block->base(), 0, size);
    fluxControlWarnInfo* info = reinterpret_cast<fluxControlWarnInfo*>(block->base());
    info->uiThreadID = static_cast<uint32_t>(m_threadID);
    info->bIsFluxControlWarn = warn;
    info->uiLevel = level;
    info->uiNameLength = static_cast<uint32_t>(nameLength);
    std::memcpy(block->base() + offsetof(fluxControlWarnInfo, pThreadName), m_strThreadName.c_str(), nameLength);
    block->wr_ptr(size);

    CCmd* cmd = new (std::nothrow) CCmd();
    if (cmd == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "new cmd failed", "level=%u", static_cast<unsigned>(level));
        DeleteMsgBlock(block);
        m_bFluxWarn[level].store(!warn);
        return;
    }
    cmd->SetReqID(BP_NOTICE_FLUX_CONTROL);
    cmd->SetCmdType(CMD_RECEIVE);
    cmd->SetTransID(CMKTransID::Instance().GenerateTransID());
    cmd->SetMsgBlock(block);
    cmd->SetTimestamp(static_cast<time_t>(OSTime::Time()));
    if (CDispatcher::instance().dispatcherMsgIn(cmd, false, 0, false) != 0) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Send FluxControl Warn fail", "fail");
        m_bFluxWarn[level].store(!warn);
    }
}

bool CThread::IsFluxWarnRaised(unsigned level) const { return level < FLUX_LEVEL_NUM && m_bFluxWarn[level].load(); }

unsigned CThread::ProcessCmd() {
    // The round's commands are taken in one lock; those left when the thread
    // stops go back to the front of the queue (deleted with the thread).
    CCmd* cmds[MAX_CMDS_PER_ROUND];
    const unsigned taken = TakeQueueCmds(cmds, MAX_CMDS_PER_ROUND);
    unsigned handled = 0;
    while (handled < taken && m_bRunning.load(std::memory_order_relaxed)) {
        CCmd* cmd = cmds[handled];
        t_uiTraceID = cmd->GetTraceID();
        IService* service = m_serviceSet.FindService(cmd->GetServiceID());
        if (service == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, "Thread Process Cmd failed, find service from set failed",
                              "service(id = %d) not exist , ReqID = 0x%04x", static_cast<int>(cmd->GetServiceID()),
                              cmd->GetReqID());
        } else {
            service->HandleCmd(cmd);
        }
        delete cmd;
        ++handled;
    }
    if (handled < taken) {
        RGuard guard(m_queueMutex);
        for (unsigned i = taken; i > handled; --i) {
            m_cmdQueue.push_front(cmds[i - 1]);
        }
    }
    return handled;
}

int CThread::ProcessSyncCmd(CCmd& cmd) {
    t_uiTraceID = cmd.GetTraceID();
    IService* service = m_serviceSet.FindService(cmd.GetServiceID());
    if (service == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "find service from set failed", "service ID[%d]",
                          static_cast<int>(cmd.GetServiceID()));
        return 1;
    }
    return service->HandleCmd(&cmd);
}

unsigned CThread::GetCmdCount() {
    RGuard guard(m_queueMutex);
    return static_cast<unsigned>(m_cmdQueue.size());
}

unsigned CThread::GetThreadPayload() {
    unsigned payload = m_serviceSet.GetTotalPayload();
    return payload != 0 ? payload : GetCmdCount();
}

bool CThread::IsTimeout(int64_t now) const {
    if (m_uiTimeout == 0) {
        return false;
    }
    const int64_t updated = GetUpdateTime();
    return now > updated && now - updated > static_cast<int64_t>(m_uiTimeout);
}

void CThread::NotifyUpdateTime() { SetUpdateTime(OSTime::Time()); }

void CThread::ConnectDb() {
    const int64_t now = OSTime::Time();
    if (m_llLastDbFailTime == 0 || now - m_llLastDbFailTime < kDbRetrySeconds) {
        return;
    }
    const bool connected = CDBDriverManager::Instance(0).OpenThreadDBConnection() == 0;
    m_llLastDbFailTime = connected ? 0 : now;
}

int CThread::svc() {
    KEP_LOGLINE_INFO("svc thread starting", "thread_id=[0x%0lX], name=%s,idleTime=%u",
                     static_cast<unsigned long>(ACE_OS::thr_self()), m_strThreadName.c_str(), m_uiIdleTime);
    std::chrono::steady_clock::time_point lastWork = std::chrono::steady_clock::now();
    while (m_bRunning.load()) {
        if (m_bConnectDb) {
            ConnectDb();
        }
        NotifyUpdateTime();
        const unsigned work = m_serviceSet.RoutingAll();
        NotifyUpdateTime();
        const unsigned handled = ProcessCmd();
        if (m_bIdleMode || !m_bRunning.load()) {
            continue;
        }
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (work + handled != 0) {
            lastWork = now;
        } else if (now - lastWork < kSpinAfterWork) {
            // Work tends to come in bursts (a request's answer, the next
            // request): shortly after a busy pass the loop looks again at once
            // rather than paying a wake-up.
            std::this_thread::yield();
        } else {
            IdleWait();
        }
    }
    KEP_LOGLINE_INFO("svc thread stopping", "thread_id=[0x%0lX], name=%s",
                     static_cast<unsigned long>(ACE_OS::thr_self()), m_strThreadName.c_str());
    return 0;
}

}  // namespace BP

extern "C" bool getThreadTraceID(unsigned* traceId) {
    if (traceId == nullptr) {
        return false;
    }
    *traceId = BP::t_uiTraceID;
    return *traceId != 0;
}
