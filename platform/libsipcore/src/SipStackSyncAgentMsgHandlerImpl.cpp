#include "SipStack/SipStackSyncAgentMsgHandlerImpl.h"

#include <chrono>

#include "SipStackEngine.h"

namespace KepVesk {
namespace SipStack {

SipStackSyncAgentMsgHandlerImpl::SipStackSyncAgentMsgHandlerImpl(SipStackEngine* engine, _SIP_STACK_MSG_TYPE kind,
                                                                 const std::string& deviceId)
    : m_engine(engine), m_kind(kind), m_deviceId(deviceId), m_lock(m_mutex, std::defer_lock) {}

SipStackSyncAgentMsgHandlerImpl::~SipStackSyncAgentMsgHandlerImpl() {
    if (m_engine) m_engine->RemoveSyncHandle(this);
}

void SipStackSyncAgentMsgHandlerImpl::Acquire() {
    if (!m_lock.owns_lock()) m_lock.lock();
}

bool SipStackSyncAgentMsgHandlerImpl::WaitMsg(unsigned int seconds) {
    if (!m_lock.owns_lock()) return false;
    const std::chrono::milliseconds wait = seconds == 0 && m_engine != nullptr
                                               ? std::chrono::milliseconds(m_engine->TransactionTimeoutMs())
                                               : std::chrono::milliseconds(1000LL * seconds);
    return m_cv.wait_for(m_lock, wait, [this] { return m_msg != nullptr; });
}

void SipStackSyncAgentMsgHandlerImpl::Release() {
    if (m_lock.owns_lock()) m_lock.unlock();
}

SipStackAgentMsgPtr SipStackSyncAgentMsgHandlerImpl::GetMsg() {
    if (m_lock.owns_lock()) return std::move(m_msg);
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::move(m_msg);
}

bool SipStackSyncAgentMsgHandlerImpl::Deliver(SipStackAgentMsgPtr msg) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_msg) return false;
        m_msg = std::move(msg);
    }
    m_cv.notify_all();
    return true;
}

}  // namespace SipStack
}  // namespace KepVesk
