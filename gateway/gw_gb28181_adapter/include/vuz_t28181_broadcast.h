// CT28181Broadcast: audio from the gateway to a device (business type 6, and
// the leg toward the device inside a talk session). SetupStream sends the
// Broadcast notice, then answers the device's own INVITE with 200 and a
// send-only audio SDP and waits for its ACK; StopStream sends the BYE. The
// notice goes in the device's signalling form, the 200 and the BYE plain.
// Thread: its device's reactor thread (blocked through the waits); no lock.
#pragma once

#include <string>

#include "SipStack/SipStackAgentMsg.h"
#include "vuz_t28181_stream_session.h"

class CT28181Broadcast : public CT28181StreamSession {
public:
    explicit CT28181Broadcast(const T28181StreamSessionParam& param) : CT28181StreamSession(param) {}

    // 0 once the device's INVITE is answered (whether or not its ACK came);
    // KEP_FAIL (no wait handles, no device, signalling kind neither 1 nor 2,
    // answer not "OK"), KEP_VUZ_DEV_UN_SUPPORT (no answer to the notice),
    // KEP_NULL_POINTER (no INVITE), KEP_VUZ_REV_STREAM_REQUEST_ERROR.
    int SetupStream() override;
    int StartStream() override { return 0; }
    // 0, or KEP_FAIL (BYE not sent).
    int StopStream() override;

    // Sends the notice and checks the answer; `from` gets its From user.
    int SendBroadcastMessage(std::string& from);
    // The Notify body (CmdType Broadcast, a fresh SN, SourceID the device,
    // TargetID the camera).
    std::string BuildBroadcastMessage();
    // 0 when the body's Response/Result is "OK".
    int HandleBroadcastMessageResponse(KepVesk::SipStack::SipStackAgentMsg* answer);
    // Decodes the device's offer, keeps its dialog key, answers 200 with SDP.
    int HandleBroadcastInviteFromPU(KepVesk::SipStack::SipStackAgentMsg* invite);
};
