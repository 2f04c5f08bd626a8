// Waits for one message a device sends on its own: made by
// SipStackAgentClient::CreateSyncMsgHandle(kind, device ID) before the
// request that provokes it. Use: Acquire(), WaitMsg(seconds), Release(),
// GetMsg(). The stack's thread delivers, the owner waits.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "SipStack/SipStackAgentMsg.h"

namespace KepVesk {
namespace SipStack {

class SipStackEngine;

class SipStackSyncAgentMsgHandlerImpl {
public:
    SipStackSyncAgentMsgHandlerImpl(SipStackEngine* engine, _SIP_STACK_MSG_TYPE kind, const std::string& deviceId);
    // Stops waiting for the message (unregisters from the stack).
    ~SipStackSyncAgentMsgHandlerImpl();
    SipStackSyncAgentMsgHandlerImpl(const SipStackSyncAgentMsgHandlerImpl&) = delete;
    SipStackSyncAgentMsgHandlerImpl& operator=(const SipStackSyncAgentMsgHandlerImpl&) = delete;

    void Acquire();
    // True once the message is there, false after `seconds` without it (0:
    // the stack's transaction time-out, 64*T1). Call between Acquire and Release.
    bool WaitMsg(unsigned int seconds);
    void Release();
    // The message (the caller owns it), or an empty holder.
    SipStackAgentMsgPtr GetMsg();

    _SIP_STACK_MSG_TYPE Kind() const { return m_kind; }
    const std::string& DeviceId() const { return m_deviceId; }
    // Called by the stack; takes ownership. False when a message is already there.
    bool Deliver(SipStackAgentMsgPtr msg);

private:
    SipStackEngine* m_engine;  // not owned
    _SIP_STACK_MSG_TYPE m_kind;
    std::string m_deviceId;
    std::mutex m_mutex;
    std::unique_lock<std::mutex> m_lock;  // held between Acquire and Release
    std::condition_variable m_cv;
    SipStackAgentMsgPtr m_msg;  // guarded by m_mutex
};

}  // namespace SipStack
}  // namespace KepVesk
