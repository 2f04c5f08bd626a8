// CT28181Talk: two-way audio with a device (business type 5): a broadcast
// leg toward the device (CT28181Broadcast, built from the same parameters)
// and an audio INVITE from the gateway with a receive-only SDP. Set-up and
// start go to the device first, stop ends the audio from the device first.
// Thread: its device's reactor thread; no lock.
#pragma once

#include "SipStack/SipStackAgentMsg.h"
#include "vuz_t28181_broadcast.h"
#include "vuz_t28181_stream_session.h"

class CT28181Talk : public CT28181StreamSession {
public:
    explicit CT28181Talk(const T28181StreamSessionParam& param) : CT28181StreamSession(param), m_broadcast(param) {}

    // The broadcast leg's set-up, then the audio INVITE; the first failing
    // code (the leg stays set up when the audio INVITE fails).
    int SetupStream() override;
    int SetupAudioStream();
    // 0 with the dialog key kept; KEP_NULL_POINTER (no answer) or
    // KEP_VUZ_REV_STREAM_REQUEST_ERROR (not 200, or no SDP).
    int HandleAudioStreamInviteResponse(KepVesk::SipStack::SipStackAgentMsg* answer);
    int StartStream() override;
    int StartAudioStream();
    // The audio BYE, then (only when it went out) the broadcast leg's BYE.
    int StopStream() override;
    int StopAudioStream();

    const CT28181Broadcast& GetBroadcastLeg() const { return m_broadcast; }

private:
    CT28181Broadcast m_broadcast;
};
