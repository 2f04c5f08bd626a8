// Base of the receivers the adapter registers per device with the agent
// client. handRcvMsg runs on the stack's delivery thread and must return soon.
#pragma once

#include "SipStack/SipStackAgentMsg.h"
#include "SipStack/SipStackDefs.h"

namespace KepVesk {
namespace SipStack {

class SipStackAgentMsgHandler {
public:
    virtual ~SipStackAgentMsgHandler() = default;
    // The commands the receiver wants (informative; every request of its
    // devices is delivered).
    virtual ListSipCmd getCmdList() { return m_cmdList; }
    // Takes ownership of msg.
    virtual void handRcvMsg(SipStackAgentMsg* msg) = 0;

protected:
    ListSipCmd m_cmdList;
};

}  // namespace SipStack
}  // namespace KepVesk
