// CT28181PuConnector: the media dialogs (see the header).
#include <exception>

#include "KepLogLine.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"
#include "vuz_t28181_pu_connector.h"

using KepVesk::SipStack::GetAgentClient;
using KepVesk::SipStack::SipStackAgentClient;
using KepVesk::SipStack::SipStackAgentMsg;
using KepVesk::SipStack::SipStackAgentMsgPtr;

SipStackAgentMsgPtr CT28181PuConnector::SyncSendReqInvite(std::string callId, std::string sdp, std::string reqUri,
                                                          std::string subject, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    try {
        return client->SyncSendInviteEx(callId, sdp, reqUri, subject, ip, port);
    } catch (const std::exception& e) {
        KEP_LOGLINE_ERROR(1, " CT28181PuConnector::SyncSendReqInvite. ", "%s", e.what());
        return nullptr;
    }
}

SipStackAgentMsgPtr CT28181PuConnector::SyncSendReq35114Invite(std::string callId, std::string sdp, std::string reqUri,
                                                               std::string subject, std::string ip, uint16_t port,
                                                               const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    try {
        return client->SyncSend35114InviteEx(callId, sdp, reqUri, subject, ip, port, header);
    } catch (const std::exception& e) {
        KEP_LOGLINE_ERROR(1, " CT28181PuConnector::SyncSendReq35114Invite. ", "%s", e.what());
        return nullptr;
    }
}

bool CT28181PuConnector::sendInviteReq(std::string serviceId, std::string cameraId, std::string sdp, std::string ip,
                                       uint16_t port) {
    CVuzConfigMgr* cfg = CVuzConfigMgr::Instance();
    const std::string uri = cameraId + "@" + ip + ":" + std::to_string(port);
    const std::string callId = serviceId + "@" + cfg->GetConfValue("VUZ_MESSAGE_IP", "127.0.0.1");
    const std::string subject =
        cameraId + ":0, " + cfg->GetConfValue("VUZ_SIP_SERVER_ID", "10000000000000000000") + ":0";
    const char* failed = uri.size() > 127       ? "snprintf_s reqUri failed"
                         : callId.size() > 127  ? "snprintf_s callID failed"
                         : subject.size() > 127 ? "snprintf_s subject failed"
                                                : nullptr;
    if (failed != nullptr) {
        KEP_LOGLINE_ERROR(1, " CT28181PuConnector::sendInviteReq. ", "%s", failed);
        return false;
    }
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendInviteReq(sdp, uri, callId, subject, ip, port);
}

bool CT28181PuConnector::AsynSendAck(unsigned long responseID, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    try {
        return client->AsynSendAck(responseID, ip, port);
    } catch (const std::exception& e) {
        KEP_LOGLINE_ERROR(1, " CT28181PuConnector::AsynSendAck. ", "%s", e.what());
        return false;
    }
}

bool CT28181PuConnector::AsynSend35114Ack(unsigned long responseID, std::string ip, uint16_t port,
                                          const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    try {
        return client->AsynSend35114Ack(responseID, ip, port, header);
    } catch (const std::exception& e) {
        KEP_LOGLINE_ERROR(1, " CT28181PuConnector::AsynSend35114Ack. ", "%s", e.what());
        return false;
    }
}

bool CT28181PuConnector::sendInviteACK(unsigned long responseID, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendInviteAck(responseID, ip, port);
}

bool CT28181PuConnector::SendByeReq(unsigned long responseID, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendByeReq(responseID, ip, port);
}

bool CT28181PuConnector::Send35114ByeReq(unsigned long responseID, std::string ip, uint16_t port,
                                         const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->Send35114ByeReq(responseID, ip, port, header);
}

bool CT28181PuConnector::SendInfoReq(unsigned long responseID, std::string body, std::string ip, uint16_t port,
                                     std::string cameraId) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendInfoReq(responseID, ip, port, body, cameraId);
}

bool CT28181PuConnector::sendInviteResp(unsigned long responseID, unsigned int statusCode, std::string sdp) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    client->SendInviteResp(sdp, responseID, statusCode);
    return true;
}

bool CT28181PuConnector::sendInviteRespForGB35114(unsigned long responseID, unsigned int statusCode, std::string sdp,
                                                  const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    client->SendGB35114InviteResp(sdp, responseID, statusCode, header);
    return true;
}

bool CT28181PuConnector::sendInviteRespMsg(SipStackAgentMsg* msg, unsigned int statusCode, std::string sdp) {
    if (msg == nullptr) return false;
    const int verdict = msg->getGB35114MsgHeader().iGB35114ReqMsgRet;
    if (verdict == -7) return sendInviteResp(msg->GetResponseID(), statusCode, sdp);
    if (verdict == -1) return false;
    const bool sent = sendInviteRespForGB35114(msg->GetResponseID(), verdict == 0 ? statusCode : 400, sdp,
                                               msg->getGB35114MsgHeader());
    return verdict == 0 ? sent : false;
}
