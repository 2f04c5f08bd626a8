// CT28181Playback: playback and download of a device's recordings (business
// types 3, 4, 7, 8 and 27): one INVITE dialog for a time range, ACK, MANSRTSP
// bodies in INFO requests for play, pause, speed and position, BYE. Always
// the plain GB/T 28181 form. Thread: its device's reactor thread; no lock.
#pragma once

#include <string>

#include "SipStack/SipStackAgentMsg.h"
#include "vuz_t28181_stream_session.h"

extern const std::string RTSPVERSION;  // "MANSRTSP/1.0"

class CT28181Playback : public CT28181StreamSession {
public:
    explicit CT28181Playback(const T28181StreamSessionParam& param) : CT28181StreamSession(param) {}

    // 0, KEP_NULL_POINTER (no answer) or KEP_VUZ_REV_STREAM_REQUEST_ERROR.
    int SetupStream() override;
    int HandleStreamInviteRespone(KepVesk::SipStack::SipStackAgentMsg* answer);
    // 0 or KEP_VUZ_REV_STREAM_REQUEST_ERROR (ACK not sent).
    int StartStream() override;
    // 0 or KEP_FAIL (BYE not sent).
    int StopStream() override;
    // One MANSRTSP body in an INFO: 0, KEP_PARA_INVALID (bad control code or
    // rate, nothing sent) or KEP_FAIL (INFO not sent).
    int ControlStream(const STREAM_CONTROL_PARAM_S& control) override;

    // The MANSRTSP body: request line, "CSeq:5", Scale and Range lines; 0 or
    // KEP_PARA_INVALID.
    int EncodeStreamControlReq(const STREAM_CONTROL_PARAM_S& control, std::string& body);
    // "Scale:<speed %0.5f>" for rates 0 to 10; KEP_FAIL for any other.
    static int getStreamControlSpeed(const int& rate, std::string& line);
    // "Range: npt=<seconds after the record start>-", empty for tGMT -2;
    // KEP_NULL_POINTER without stream parameters.
    int getStreamControlRange(const STREAM_CONTROL_PARAM_S& control, std::string& line);
};
