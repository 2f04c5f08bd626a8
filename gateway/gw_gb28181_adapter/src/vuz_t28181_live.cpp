#include "vuz_t28181_live.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "StreamParam.h"
#include "VuzErrorMgr.h"
#include "vuz_sip_sdp.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_pu_connector.h"

int CT28181Live::SetupStream() {
    const std::string desc = m_param.ToString();
    KEP_LOGLINE_INFO("T28181 Live SetupStream", "Sync send invaite message begin, %s", desc.c_str());
    CT28181Dev* dev = FindDevice(m_param.GetDeviceID());
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 SetupStream failed.", "%s", "Get dev info fail.");
        return KEP_FAIL;
    }
    const int type = dev->GetDevSipProtocolType();
    if (type != DEV_SIP_PROTOCOL_TYPE_T28181 && type != DEV_SIP_PROTOCOL_TYPE_GB35114) return KEP_FAIL;
    const bool t35114 = type == DEV_SIP_PROTOCOL_TYPE_GB35114;
    std::string sdp;
    CServiceSDP encoder;
    if (encoder.EncodeT28181SDP(m_param.GetCameraID(), m_param.GetStreamParam(), sdp, false, m_param.GetBNat()) != 0 ||
        sdp.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR,
                          t35114 ? "T35114 Live SetupStream" : "T28181 Live SetupStream", "Failed to encode sdp, %s",
                          desc.c_str());
        VUZErrorMgr::getInstance()->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(), "",
                                                   KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181SDK : Setup Stream",
                                                   "errorMsg[Encode sdp error or sdp is empty]");
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    KepVesk::SipStack::SipStackAgentMsgPtr answer =
        t35114 ? connector->SyncSendReq35114Invite(m_param.GetCallID(), sdp, m_param.GetUri(), m_param.GetSubject(),
                                                   m_param.GetDeviceIP(), m_param.GetDevicePort(),
                                                   dev->getGB35114MsgHeader())
               : connector->SyncSendReqInvite(m_param.GetCallID(), sdp, m_param.GetUri(), m_param.GetSubject(),
                                              m_param.GetDeviceIP(), m_param.GetDevicePort());
    KEP_LOGLINE_INFO("T28181 Live SetupStream", "Sync send invaite message, %s", desc.c_str());
    return HandleStreamInviteRespone(answer.get());
}

int CT28181Live::HandleStreamInviteRespone(KepVesk::SipStack::SipStackAgentMsg* answer) {
    const std::string desc = m_param.ToString();
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point sipMsg is null.", "%s", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    CStreamParam* stream = m_param.GetStreamParam();
    if (stream == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point m_param.GetStreamParam() is null.", "%s",
                          "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    const std::string& body = answer->GetBody();
    const int status = answer->GetStatusCode();
    if (status != 200 || body.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 Live HandleStreamInviteRespone",
                          "Status code is err or sdp is empty, code=%d, sdp=%s, %s", status, body.c_str(),
                          desc.c_str());
        VUZErrorMgr::getInstance()->reportHstError(
            m_LinkID.c_str(), m_param.GetDeviceID().c_str(), m_param.GetCameraID().c_str(),
            KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181SDK : Handle Stream Invite Respone",
            "errorMsg[Status code is error or sdp is empty], param is code=%d, sdp=%s", status, body.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    CServiceSDP decoder;
    if (decoder.DecodeSDP(body, stream) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 Live HandleStreamInviteRespone",
                          "Failed to decode sdp, sdp=%s, %s", body.c_str(), desc.c_str());
        VUZErrorMgr::getInstance()->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(),
                                                   m_param.GetCameraID().c_str(), KEP_VUZ_REV_STREAM_REQUEST_ERROR,
                                                   "T28181SDK : Handle Stream Invite Respone",
                                                   "errorMsg[cann't decode sdp], param is sdp=%s", body.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    m_param.SetResponseID(answer->GetResponseID());
    return 0;
}

int CT28181Live::StartStream() {
    const std::string desc = m_param.ToString();
    CT28181Dev* dev = FindDevice(m_param.GetDeviceID());
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 StartStream failed.", "%s", "Get dev info fail.");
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
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR,
                          type == DEV_SIP_PROTOCOL_TYPE_GB35114 ? "T35114 Live StartStream" : "T28181 Live StartStream",
                          "Failed to send ack, %s", desc.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    KEP_LOGLINE_INFO("T28181 Live StartStream", "StartStream is success, %s", desc.c_str());
    return 0;
}

int CT28181Live::StopStream() {
    const std::string desc = m_param.ToString();
    CT28181Dev* dev = FindDevice(m_param.GetDeviceID());
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 StopStream failed.", "%s", "Get dev info fail.");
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
        KEP_LOGLINE_ERROR(KEP_FAIL,
                          type == DEV_SIP_PROTOCOL_TYPE_GB35114 ? "T35114 Live StopStream" : "T28181 Live StopStream",
                          "%s", desc.c_str());
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("T28181 Live StopStream", "StopStream is success, %s", desc.c_str());
    return 0;
}
