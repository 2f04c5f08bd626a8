#include "vuz_t28181_talk.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "StreamParam.h"
#include "VuzErrorMgr.h"
#include "vuz_sip_sdp.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_pu_connector.h"

int CT28181Talk::SetupStream() {
    const std::string desc = m_param.ToString();
    KEP_LOGLINE_INFO("T28181 Talk SetupStream", "talk setup stream begin, %s", desc.c_str());
    int ret = m_broadcast.SetupStream();
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "T28181 Talk SetupStream", "Failed to setup audio to pu, %s", desc.c_str());
        return ret;
    }
    ret = SetupAudioStream();
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "T28181 Talk SetupStream", "Failed to setup audio from pu, %s", desc.c_str());
        return ret;
    }
    KEP_LOGLINE_INFO("T28181 Talk SetupStream", "talk setup stream success, %s", desc.c_str());
    return 0;
}

int CT28181Talk::SetupAudioStream() {
    const std::string desc = m_param.ToString();
    const char* title = "T28181SDK: Setup Stream: Setup Audio Stream";
    std::string sdp;
    CServiceSDP encoder;
    if (encoder.EncodeT28181TalkSDP(5, m_param.GetCameraID(), m_param.GetStreamParam(), sdp, false,
                                    m_param.GetBNat()) != 0 ||
        sdp.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 Talk SetupAudioStream", "Failed to encode sdp, %s",
                          desc.c_str());
        VUZErrorMgr::getInstance()->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(), "",
                                                   KEP_VUZ_REV_STREAM_REQUEST_ERROR, title,
                                                   "errorMsg[Encode sdp error or sdp is empty]");
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    CT28181Dev* dev = FindDevice(m_param.GetDeviceID());
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 SetupAudioStream failed.", "%s", "Get dev info fail.");
        return KEP_FAIL;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    KepVesk::SipStack::SipStackAgentMsgPtr answer;
    switch (dev->GetDevSipProtocolType()) {
        case DEV_SIP_PROTOCOL_TYPE_T28181:
            answer = connector->SyncSendReqInvite(m_param.GetCallID(), sdp, m_param.GetUri(), m_param.GetSubject(),
                                                  m_param.GetDeviceIP(), m_param.GetDevicePort());
            break;
        case DEV_SIP_PROTOCOL_TYPE_GB35114:
            answer = connector->SyncSendReq35114Invite(m_param.GetCallID(), sdp, m_param.GetUri(), m_param.GetSubject(),
                                                       m_param.GetDeviceIP(), m_param.GetDevicePort(),
                                                       dev->getGB35114MsgHeader());
            break;
        default:
            return KEP_FAIL;
    }
    return HandleAudioStreamInviteResponse(answer.get());
}

int CT28181Talk::HandleAudioStreamInviteResponse(KepVesk::SipStack::SipStackAgentMsg* answer) {
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 Talk SetupAudioStream", "%s", "Point sipMsg is null.");
        return KEP_NULL_POINTER;
    }
    const std::string& body = answer->GetBody();
    if (answer->GetStatusCode() != 200 || body.empty()) {
        VUZErrorMgr::getInstance()->reportHstError(
            m_LinkID.c_str(), m_param.GetDeviceID().c_str(), "", KEP_VUZ_REV_STREAM_REQUEST_ERROR,
            "T28181SDK: Setup Stream: Setup Audio Stream",
            "errorMsg[response result error or sdp is empty], param is RespCode[%d], SDP[%s]", answer->GetStatusCode(),
            body.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    m_param.SetResponseID(answer->GetResponseID());
    return 0;
}

int CT28181Talk::StartStream() {
    const std::string desc = m_param.ToString();
    m_broadcast.StartStream();
    const int ret = StartAudioStream();
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "T28181 Talk StartStream", "Failed to start audio from pu, %s", desc.c_str());
        return ret;
    }
    KEP_LOGLINE_INFO("T28181 Talk StartStream", "StartStream is success, %s", desc.c_str());
    return 0;
}

int CT28181Talk::StartAudioStream() {
    const std::string desc = m_param.ToString();
    CT28181Dev* dev = FindDevice(m_param.GetDeviceID());
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 StartAudioStream failed.", "%s", "Get dev info fail.");
        return KEP_FAIL;
    }
    const int type = dev->GetDevSipProtocolType();
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    bool sent = true;
    if (type == DEV_SIP_PROTOCOL_TYPE_T28181) {
        sent = connector->AsynSendAck(m_param.GetResponseID(), m_param.GetDeviceIP(), m_param.GetDevicePort());
    } else if (type == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        sent = connector->AsynSend35114Ack(m_param.GetResponseID(), m_param.GetDeviceIP(), m_param.GetDevicePort(),
                                           dev->getGB35114MsgHeader());
    }
    if (!sent) {
        KEP_LOGLINE_ERROR(
            KEP_VUZ_REV_STREAM_REQUEST_ERROR,
            type == DEV_SIP_PROTOCOL_TYPE_GB35114 ? "T35114 Talk StartAudioStream" : "T28181 Talk StartAudioStream",
            "Failed to send ack, %s", desc.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    KEP_LOGLINE_INFO("T28181 Talk StartAudioStream", "start audio stream from pu is success, %s", desc.c_str());
    return 0;
}

int CT28181Talk::StopAudioStream() {
    const std::string desc = m_param.ToString();
    CT28181Dev* dev = FindDevice(m_param.GetDeviceID());
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 StopAudioStream failed.", "%s", "Get dev info fail.");
        return KEP_FAIL;
    }
    const int type = dev->GetDevSipProtocolType();
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    bool sent = true;
    if (type == DEV_SIP_PROTOCOL_TYPE_T28181) {
        sent = connector->SendByeReq(m_param.GetResponseID(), m_param.GetDeviceIP(), m_param.GetDevicePort());
    } else if (type == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        sent = connector->Send35114ByeReq(m_param.GetResponseID(), m_param.GetDeviceIP(), m_param.GetDevicePort(),
                                          dev->getGB35114MsgHeader());
    }
    if (!sent) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 Talk StopAudioStream", "%s", desc.c_str());
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("T28181 Talk StopAudioStream", "StopStream is success, responseID=%lu, %s",
                     m_param.GetResponseID(), desc.c_str());
    return 0;
}

int CT28181Talk::StopStream() {
    const std::string desc = m_param.ToString();
    int ret = StopAudioStream();
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "T28181 Talk StopStream", "Failed to stop audio from pu, %s", desc.c_str());
        return ret;
    }
    ret = m_broadcast.StopStream();
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "T28181 Talk StopStream", "broadcast leg not stopped, %s", desc.c_str());
        return ret;
    }
    return 0;
}
