#include "vuz_t28181_playback.h"

#include <cstdio>
#include <ctime>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "StreamParam.h"
#include "VuzUtility.h"
#include "vuz_sip_sdp.h"
#include "vuz_t28181_pu_connector.h"

const std::string RTSPVERSION = "MANSRTSP/1.0";

namespace {

const uint32_t kSdpUriWithAll = 0x40;  // DEV_TRANS_PARA_T28181_PLAYBACK_SDPURI_WITH_ALL

}  // namespace

int CT28181Playback::SetupStream() {
    const std::string desc = m_param.ToString();
    CStreamParam* stream = m_param.GetStreamParam();
    if (stream == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 Playback SetupStream", "%s", "Point streamParam is null.");
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    KEP_LOGLINE_INFO("T28181 Playback SetupStream", "Sync send invite message begin, %s, time=[%s-%s], transParam=%x",
                     desc.c_str(), stream->m_strRecordStartTime.c_str(), stream->m_strRecordEndTime.c_str(),
                     m_param.GetTransParam());
    CServiceSDP encoder;
    encoder.SetPlaybackType((m_param.GetTransParam() & kSdpUriWithAll) != 0 ? 0 : 3);
    std::string sdp;
    if (encoder.EncodeT28181SDP(m_param.GetCameraID(), stream, sdp, false, m_param.GetBNat()) != 0 || sdp.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 Playback SetupStream", "Failed to encode sdp, %s",
                          desc.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    KepVesk::SipStack::SipStackAgentMsgPtr answer = CT28181PuConnector::GetInstance()->SyncSendReqInvite(
        m_param.GetCallID(), sdp, m_param.GetUri(), m_param.GetSubject(), m_param.GetDeviceIP(),
        m_param.GetDevicePort());
    KEP_LOGLINE_INFO("T28181 Playback SetupStream", "Sync send invite message, %s", desc.c_str());
    return HandleStreamInviteRespone(answer.get());
}

int CT28181Playback::HandleStreamInviteRespone(KepVesk::SipStack::SipStackAgentMsg* answer) {
    const std::string desc = m_param.ToString();
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 Playback HandleStreamInviteRespone", "%s", "Point sipMsg is null.");
        return KEP_NULL_POINTER;
    }
    CStreamParam* stream = m_param.GetStreamParam();
    if (stream == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 Playback HandleStreamInviteRespone", "%s",
                          "Point m_param.GetStreamParam() is null.");
        return KEP_NULL_POINTER;
    }
    const std::string& body = answer->GetBody();
    if (answer->GetStatusCode() != 200 || body.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 Playback HandleStreamInviteRespone",
                          "Status code is err or sdp is empty, code=%d, sdp=%s, %s", answer->GetStatusCode(),
                          body.c_str(), desc.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    CServiceSDP decoder;
    if (decoder.DecodeSDP(body, stream) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 Playback HandleStreamInviteRespone",
                          "Failed to decode sdp, sdp=%s, %s", body.c_str(), desc.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    m_param.SetResponseID(answer->GetResponseID());
    return 0;
}

int CT28181Playback::StartStream() {
    const std::string desc = m_param.ToString();
    if (!CT28181PuConnector::GetInstance()->AsynSendAck(m_param.GetResponseID(), m_param.GetDeviceIP(),
                                                        m_param.GetDevicePort())) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 Playback StartStream", "Failed to send ack, %s",
                          desc.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    KEP_LOGLINE_INFO("T28181 Playback StartStream", "StartStream is success, %s", desc.c_str());
    return 0;
}

int CT28181Playback::StopStream() {
    const std::string desc = m_param.ToString();
    if (!CT28181PuConnector::GetInstance()->SendByeReq(m_param.GetResponseID(), m_param.GetDeviceIP(),
                                                       m_param.GetDevicePort())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 Playback StopStream", "%s", desc.c_str());
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("T28181 Playback StopStream", "StopStream is success, %s", desc.c_str());
    return 0;
}

int CT28181Playback::ControlStream(const STREAM_CONTROL_PARAM_S& control) {
    const std::string desc = m_param.ToString();
    std::string body;
    const int ret = EncodeStreamControlReq(control, body);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "Play Back Stream Control failed", "Encode Stream Control Req Error, %s", desc.c_str());
        return ret;
    }
    const std::string when = std::string(control.stTime.chYear) + control.stTime.chMonth + control.stTime.chDay +
                             control.stTime.chHour + control.stTime.chMinute + control.stTime.chSecond;
    KEP_LOGLINE_INFO("T28181 Playback Control", "dev=%s, gmt=%lld, time=%s, controlCode=%d, rate=%d", desc.c_str(),
                     static_cast<long long>(control.tGMT), when.c_str(), static_cast<int>(control.eControlCode),
                     static_cast<int>(control.ePlayRate));
    if (!CT28181PuConnector::GetInstance()->SendInfoReq(m_param.GetResponseID(), body, m_param.GetDeviceIP(),
                                                        m_param.GetDevicePort(), m_param.GetCameraID())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 Playback Control", "%s", desc.c_str());
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("T28181 Playback Control", "dev=%s success", desc.c_str());
    return 0;
}

int CT28181Playback::EncodeStreamControlReq(const STREAM_CONTROL_PARAM_S& control, std::string& body) {
    body.clear();
    const int code = static_cast<int>(control.eControlCode);
    if (code >= PLAYFAST && code <= PLAYRESTART) {
        body += "PLAY ";
    } else if (code == PLAYPAUSE) {
        body += "PAUSE ";
    } else {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "t28181 lens encode stream control req failed",
                          "the control code[%d] is error", code);
        return KEP_PARA_INVALID;
    }
    body += RTSPVERSION + SDP_LINE_TERMINAL_TAG;
    body += "CSeq:5" + SDP_LINE_TERMINAL_TAG;
    std::string line;
    const int rate = static_cast<int>(control.ePlayRate);
    if (getStreamControlSpeed(rate, line) != 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "t28181 lens encode stream control req failed",
                          "the play rate[%d] is error", rate);
        return KEP_PARA_INVALID;
    }
    body += line + SDP_LINE_TERMINAL_TAG;
    if (getStreamControlRange(control, line) != 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "t28181 lens encode stream control req failed", "%s",
                          "the stream range is error");
        return KEP_PARA_INVALID;
    }
    body += line + SDP_LINE_TERMINAL_TAG;
    return 0;
}

int CT28181Playback::getStreamControlSpeed(const int& rate, std::string& line) {
    static const float kSpeeds[] = {1.0f / 32, 1.0f / 16, 1.0f / 8, 1.0f / 4, 1.0f / 2, 1.0f,
                                    2.0f,      4.0f,      8.0f,     16.0f,    32.0f};
    if (rate < 0 || rate > 10) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "t28181 lens encode stream control req failed", "Play Rate[%d] is invalid", rate);
        return KEP_FAIL;
    }
    char speed[16] = {0};
    const int n = std::snprintf(speed, sizeof(speed), "%0.5f", static_cast<double>(kSpeeds[rate]));
    if (n < 0 || n >= static_cast<int>(sizeof(speed))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "t28181 lens encode stream control req failed", "%s", "snprintf_s pchSpeed failed");
        return KEP_FAIL;
    }
    line = std::string("Scale:") + speed;
    KEP_LOGLINE_DEBUG("iSpeed:%f, Speed is:%s", static_cast<double>(kSpeeds[rate]), speed);
    return 0;
}

int CT28181Playback::getStreamControlRange(const STREAM_CONTROL_PARAM_S& control, std::string& line) {
    line.clear();
    CStreamParam* stream = m_param.GetStreamParam();
    if (stream == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "t28181 lens encode stream control req failed", "%s",
                          "Point streamParam is null.");
        return KEP_NULL_POINTER;
    }
    if (control.tGMT == -2) return 0;
    KEP_LOGLINE_DEBUG("record start time[%s]", stream->m_strRecordStartTime.c_str());
    char local[32] = {0};
    time_t start = 0;
    CVuzUtility& util = CVuzUtility::Instance();
    util.TransUTCFormatToLocal(local, stream->m_strRecordStartTime.c_str(), "YYYYMMDDhhmmss");
    util.TransLocalFormatToGMTUTC(start, local, "YYYYMMDDhhmmss");
    long long offset = static_cast<long long>(control.tGMT) - static_cast<long long>(start);
    if (offset < 0) offset = 0;
    char range[32] = {0};
    const int n = std::snprintf(range, sizeof(range), "%lld", offset);
    if (n < 0 || n >= static_cast<int>(sizeof(range))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "t28181 lens encode stream control req failed", "%s",
                          "snprintf_s rangeString failed");
        return KEP_FAIL;
    }
    line = std::string("Range: npt=") + range + "-";
    KEP_LOGLINE_DEBUG("time[%lld], startTime[%lld], strRange[%s]", static_cast<long long>(control.tGMT),
                      static_cast<long long>(start), line.c_str());
    return 0;
}
