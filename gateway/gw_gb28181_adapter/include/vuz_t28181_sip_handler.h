// CT28181SipHandler: the adapter's receiver in the SIP stack. It only queues
// each request for the SDK object's worker ("T28181MsgProc"); it runs on the
// stack's delivery thread.
#pragma once

#include "SipStack/SipStackAgentMsgHandler.h"

class CT28181SipHandler : public KepVesk::SipStack::SipStackAgentMsgHandler {
public:
    CT28181SipHandler();
    // Appends the request to the SDK object's queue (which then owns it). A
    // full queue answers 503 and drops it; no SDK object or queue: dropped.
    void handRcvMsg(KepVesk::SipStack::SipStackAgentMsg* msg) override;
};
