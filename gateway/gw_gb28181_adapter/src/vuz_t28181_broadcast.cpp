#include "vuz_t28181_broadcast.h"

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "StreamParam.h"
#include "VuzErrorMgr.h"
#include "Xml.h"
#include "vuz_sip_sdp.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_msg_trans.h"
#include "vuz_t28181_pu_connector.h"
#include "vuz_t28181_sdk.h"

using KepVesk::SipStack::SipStackAgentMsg;
using KepVesk::SipStack::SipStackAgentMsgPtr;

int CT28181Broadcast::SetupStream() {
    const std::string desc = m_param.ToString();
    KEP_LOGLINE_INFO("T28181 broadcast SetupStream", "send broadcast message, %s", desc.c_str());
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    // Both waiters exist before the notice goes out: a device that answers
    // at once is not missed.
    auto inviteHandle = connector->createSyncMsgHandle(KepVesk::SipStack::SIP_STACK_TYPE_INVITE, m_param.GetDeviceID());
    auto ackHandle = connector->createSyncMsgHandle(KepVesk::SipStack::SIP_STACK_TYPE_ACK, m_param.GetDeviceID());
    if (!inviteHandle || !ackHandle) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast SetupStream", "Failed to create sync msg handle, %s",
                          desc.c_str());
        return KEP_FAIL;
    }
    std::string from;
    int ret = SendBroadcastMessage(from);
    if (ret != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast SetupStream", "Failed to send broadcast message, %s",
                          desc.c_str());
        return ret;
    }
    KEP_LOGLINE_INFO("T28181 broadcast SetupStream", "wait for broadcast invite message, from=%s, %s", from.c_str(),
                     desc.c_str());
    inviteHandle->Acquire();
    inviteHandle->WaitMsg(0);
    inviteHandle->Release();
    SipStackAgentMsgPtr invite = inviteHandle->GetMsg();
    ret = HandleBroadcastInviteFromPU(invite.get());
    if (ret != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast SetupStream",
                          "Failed to handle broadcast invite message, from=%s, %s", from.c_str(), desc.c_str());
        return ret;
    }
    KEP_LOGLINE_INFO("T28181 broadcast SetupStream", "wait for broadcast ack message, from=%s, %s", from.c_str(),
                     desc.c_str());
    ackHandle->Acquire();
    ackHandle->WaitMsg(0);
    ackHandle->Release();
    KEP_LOGLINE_INFO("T28181 broadcast SetupStream", "broadcast is success, %s", desc.c_str());
    return 0;
}

std::string CT28181Broadcast::BuildBroadcastMessage() {
    return CMsgTrans::BuildBody("UTF-8", "Notify",
                                {{"CmdType", "Broadcast"},
                                 {"SN", CT28181SDK::GetT28181CmdSn()},
                                 {"SourceID", m_param.GetDeviceID()},
                                 {"TargetID", m_param.GetCameraID()}});
}

int CT28181Broadcast::SendBroadcastMessage(std::string& from) {
    CT28181Dev* dev = FindDevice(m_param.GetDeviceID());
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 SendBroadcastMessage failed.", "%s", "Get dev info fail.");
        return KEP_FAIL;
    }
    const int type = dev->GetDevSipProtocolType();
    CT28181PuConnector* connector = CT28181PuConnector::GetInstance();
    SipStackAgentMsgPtr answer;
    if (type == DEV_SIP_PROTOCOL_TYPE_T28181) {
        answer = connector->sendSyncMessageReq(BuildBroadcastMessage(), dev->GetIP(), dev->GetPort(),
                                               m_param.GetDeviceID(), "", 3);
    } else if (type == DEV_SIP_PROTOCOL_TYPE_GB35114) {
        answer = connector->sendSync35114MessageReq(BuildBroadcastMessage(), dev->GetIP(), dev->GetPort(),
                                                    dev->getGB35114MsgHeader(), m_param.GetDeviceID(), 3);
    } else {
        return KEP_FAIL;
    }
    if (!answer) {
        KEP_LOGLINE_ERROR(KEP_FAIL,
                          type == DEV_SIP_PROTOCOL_TYPE_T28181 ? "T28181 broadcast SendBroadcastMessage"
                                                               : "T35114 broadcast SendBroadcastMessage",
                          "Failed to send broadcast msg or msg timeout, %s", m_param.ToString().c_str());
        VUZErrorMgr::getInstance()->reportHstError(
            m_LinkID.c_str(), m_param.GetDeviceID().c_str(), "", KEP_VUZ_DEV_UN_SUPPORT,
            "T28181SDK: Send Broadcast Message Request Failed", "errorMsg[send broadcast msg timeout]");
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    from = answer->GetFrom();
    return HandleBroadcastMessageResponse(answer.get());
}

int CT28181Broadcast::HandleBroadcastMessageResponse(SipStackAgentMsg* answer) {
    const std::string desc = m_param.ToString();
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast response", "%s", "Point sipMsg is null.");
        return KEP_NULL_POINTER;
    }
    const std::string& body = answer->GetBody();
    const char* title = "T28181SDK: Handle Broadcast Message Response";
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    VESK::CXml xml;
    if (body.empty() || !xml.Parse(body.c_str())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast response", "Failed to parse msg, body=%s,%s", body.c_str(),
                          desc.c_str());
        errors->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(), m_param.GetCameraID().c_str(), 1, title,
                               "errorMsg[msg is empty]");
        return KEP_FAIL;
    }
    const char* result = xml.FindElemEx("Response/Result") ? xml.GetElemValue() : nullptr;
    if (result == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast response", "result is empty, body=%s,%s", body.c_str(),
                          desc.c_str());
        errors->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(), m_param.GetCameraID().c_str(), 1, title,
                               "errorMsg[xml node 'Response/Result' not found]");
        return KEP_FAIL;
    }
    if (std::string(result) != "OK") {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast response", "Failed to handle broadcast response, body=%s,%s",
                          body.c_str(), desc.c_str());
        errors->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(), m_param.GetCameraID().c_str(), 1, title,
                               "errorMsg[The value of xml node 'Response/Result' is not 'OK']");
        return KEP_FAIL;
    }
    return 0;
}

int CT28181Broadcast::HandleBroadcastInviteFromPU(SipStackAgentMsg* invite) {
    const std::string desc = m_param.ToString();
    if (invite == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast invite", "%s", "Point sipMsg is null.");
        return KEP_NULL_POINTER;
    }
    const char* title = "T28181SDK: Handle PU Broadcast Inviting";
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    const std::string& sdp = invite->GetBody();
    if (sdp.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 broadcast invite", "sdp is empty, code=%s",
                          m_param.GetCameraID().c_str());
        errors->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(), m_param.GetCameraID().c_str(), 1, title,
                               "errorMsg[msg is empty]");
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    CServiceSDP sdpCoder;
    if (sdpCoder.DecodeT28181TalkSDP(sdp, m_param.GetStreamParam()) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 broadcast invite", "Failed decode sdp, sdp=%s, %s",
                          sdp.c_str(), desc.c_str());
        errors->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(), m_param.GetCameraID().c_str(), 1, title,
                               "errorMsg[The talk sdp struct is invalid]");
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    m_param.SetResponseID(invite->GetResponseID());
    std::string answer;
    if (sdpCoder.EncodeT28181TalkSDP(6, m_param.GetCameraID(), m_param.GetStreamParam(), answer, false,
                                     m_param.GetBNat()) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 broadcast invite",
                          "Failed encode invite response sdp, %s", desc.c_str());
        errors->reportHstError(m_LinkID.c_str(), m_param.GetDeviceID().c_str(), m_param.GetCameraID().c_str(), 1, title,
                               "errorMsg[the Protocol of Transporting is invalid ]");
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    if (!CT28181PuConnector::GetInstance()->sendInviteRespMsg(invite, 200, answer)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REV_STREAM_REQUEST_ERROR, "T28181 broadcast invite",
                          "Failed to send invite response, responseid=%ld, %s",
                          static_cast<long>(m_param.GetResponseID()), desc.c_str());
        return KEP_VUZ_REV_STREAM_REQUEST_ERROR;
    }
    KEP_LOGLINE_INFO("T28181 broadcast invite", "Handle invite msg is success, responseid=%lu, %s",
                     m_param.GetResponseID(), desc.c_str());
    return 0;
}

int CT28181Broadcast::StopStream() {
    const std::string desc = m_param.ToString();
    if (!CT28181PuConnector::GetInstance()->SendByeReq(m_param.GetResponseID(), m_param.GetDeviceIP(),
                                                       m_param.GetDevicePort())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 broadcast StopStream", "%s", desc.c_str());
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("T28181 broadcast StopStream", "StopStream is success, responseid=%lu, %s",
                     m_param.GetResponseID(), desc.c_str());
    return 0;
}
