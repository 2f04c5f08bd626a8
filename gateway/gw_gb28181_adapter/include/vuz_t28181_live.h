// CT28181Live: the live-video session (business types 1 and 2). SetupStream
// sends the INVITE with the SDP offer that points the device at the media
// unit and waits for its answer; StartStream sends the ACK; StopStream the
// BYE. The plain or GB 35114 form by the device's SIP signalling kind.
// Thread: its device's reactor thread; no lock.
#pragma once

#include "SipStack/SipStackAgentMsg.h"
#include "vuz_t28181_stream_session.h"

class CT28181Live : public CT28181StreamSession {
public:
    explicit CT28181Live(const T28181StreamSessionParam& param) : CT28181StreamSession(param) {}

    // 0 when the device answered 200 with an SDP that decodes into the
    // stream parameters; KEP_FAIL (no device, signalling kind neither 1 nor
    // 2), KEP_NULL_POINTER (no answer), KEP_VUZ_REV_STREAM_REQUEST_ERROR.
    int SetupStream() override;
    // 0, KEP_FAIL (device gone) or KEP_VUZ_REV_STREAM_REQUEST_ERROR (ACK not sent).
    int StartStream() override;
    // 0, or KEP_FAIL (device gone, BYE not sent).
    int StopStream() override;
    // Checks the answer and keeps the dialog key; 0 or a code as SetupStream.
    int HandleStreamInviteRespone(KepVesk::SipStack::SipStackAgentMsg* answer);
};
