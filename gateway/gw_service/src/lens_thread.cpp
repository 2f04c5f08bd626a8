#include "VuzLensThread.h"

#include <functional>
#include <memory>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceInfo.h"

LensDeviceThread::LensDeviceThread(CVuzReactor* reactor, const std::string& lensID, const std::string& deviceID)
    : m_pReactor(reactor), m_strLensID(lensID), m_strDeviceID(deviceID), m_pendingNotifies(0), m_bRunning(true) {}

LensDeviceThread::~LensDeviceThread() {
    for (BP::CCmd* cmd : m_queue) {
        delete cmd;
    }
}

int LensDeviceThread::PushMessage(BP::CVuzZorvCmd_& cmd) {
    if (m_pReactor == nullptr) {
        return KEP_NULL_POINTER;
    }
    if (cmd.m_pCmd == nullptr) {
        return 1;
    }
    std::unique_ptr<BP::CCmd> copy(cmd.m_pCmd->NewClone());
    if (copy == nullptr) {
        return 1;
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_bRunning || m_queue.size() > kMaxQueued) {
            return 1;
        }
        m_queue.push_back(copy.release());
        ++m_pendingNotifies;
    }
    if (m_pReactor->notify(this, ACE_Event_Handler::EXCEPT_MASK) != 0) {
        std::lock_guard<std::mutex> guard(m_mutex);
        --m_pendingNotifies;
        delete m_queue.back();
        m_queue.pop_back();
        return 1;
    }
    return 0;
}

int LensDeviceThread::handle_exception(ACE_HANDLE) {
    BP::CCmd* cmd = nullptr;
    bool release = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        if (m_bRunning && !m_queue.empty()) {
            // The notification stays counted while its command runs, so a
            // concurrent Release leaves the worker to this thread.
            cmd = m_queue.front();
            m_queue.pop_front();
        } else {
            --m_pendingNotifies;
            release = !m_bRunning && m_pendingNotifies == 0;
        }
    }
    if (release) {
        delete this;
        return 0;
    }
    if (cmd == nullptr) {
        return 0;
    }
    KEP_LOGLINE_DEBUG("Lens thread[%s] handle cmd[0x%04x], device[%s]", m_strLensID.c_str(), cmd->GetReqID(),
                      m_strDeviceID.c_str());
    const int ret = BP::CDeviceInfo::HandleSessionCmd(cmd, m_strDeviceID);
    delete cmd;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        --m_pendingNotifies;
        release = !m_bRunning && m_pendingNotifies == 0;
    }
    if (release) {
        delete this;
    }
    return ret;
}

void LensDeviceThread::Release() {
    bool release = false;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_bRunning = false;
        for (BP::CCmd* cmd : m_queue) {
            delete cmd;
        }
        m_queue.clear();
        release = m_pendingNotifies == 0;
    }
    if (release) {
        delete this;
    }
}

size_t LensDeviceThread::QueuedCount() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_queue.size();
}

LensDeviceThread* LensThreadSelector::GetLensThread(const std::string& lensID, const std::string& deviceID) {
    auto it = m_threads.find(lensID);
    if (it != m_threads.end()) {
        return it->second;
    }
    CVuzDevReactorMgr& pool = CVuzDevReactorMgr::Instance();
    const size_t size = pool.GetPoolSize();
    if (size == 0) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Get lens thread.", "no reactor for lens[%s]", lensID.c_str());
        return nullptr;
    }
    CVuzReactor* reactor = pool.GetPoolReactor(std::hash<std::string>()(lensID) % size);
    if (reactor == nullptr) {
        return nullptr;
    }
    LensDeviceThread* thread = new (std::nothrow) LensDeviceThread(reactor, lensID, deviceID);
    if (thread == nullptr) {
        return nullptr;
    }
    m_threads[lensID] = thread;
    return thread;
}

void LensThreadSelector::Destroy() {
    for (auto& entry : m_threads) {
        entry.second->Release();
    }
    m_threads.clear();
}
