#include "vuz_t28181_pu_connector.h"

#include <new>

#include "BPMemStat.h"
#include "KepLogLine.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"

using KepVesk::SipStack::GetAgentClient;
using KepVesk::SipStack::SipStackAgentClient;
using KepVesk::SipStack::SipStackAgentMsg;

namespace {

const size_t kMaxText = 127;

bool TooLong(const std::string& text, const char* operation, const char* what) {
    if (text.size() <= kMaxText) return false;
    const std::string title = std::string(" CT28181PuConnector::") + operation + ". ";
    KEP_LOGLINE_ERROR(1, title.c_str(), "%s", what);
    return true;
}

std::string Conf(const char* name, const char* def) { return CVuzConfigMgr::Instance()->GetConfValue(name, def); }

// The plain or GB 35114 answer by the request's verdict; `kind` 0 common,
// 1 keep-alive, 2 INVITE.
bool AnswerByVerdict(SipStackAgentMsg* msg, unsigned int code, int kind, const std::string& sdp) {
    if (msg == nullptr) return false;
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    const GB35114_MSG_HEADER header = msg->getGB35114MsgHeader();
    const int verdict = header.iGB35114ReqMsgRet;
    if (verdict == -7) {
        if (kind == 2) {
            client->SendInviteResp(sdp, msg->GetResponseID(), code);
            return true;
        }
        return kind == 1 ? client->SendKeepAliveResp(msg->GetResponseID(), code, msg->GetIP(), msg->GetPort())
                         : client->SendCommonMsgResp(msg->GetResponseID(), code, msg->GetIP(), msg->GetPort());
    }
    if (verdict == -1) return false;
    const unsigned int sent = verdict == 0 ? code : 400;
    bool ok = true;
    if (kind == 2) {
        client->SendGB35114InviteResp(sdp, msg->GetResponseID(), sent, header);
    } else if (kind == 1) {
        ok = client->SendGB35114KeepAliveResp(msg->GetResponseID(), sent, msg->GetIP(), msg->GetPort(), header);
    } else {
        ok = client->SendGB35114CommonMsgResp(msg->GetResponseID(), sent, msg->GetIP(), msg->GetPort(), header);
    }
    return verdict == 0 ? ok : false;
}

}  // namespace

CT28181PuConnector* CT28181PuConnector::GetInstance() {
    static CT28181PuConnector* instance = [] {
        CT28181PuConnector* made = new (std::nothrow) CT28181PuConnector();
        if (made != nullptr) BP_MemInc(BP_MEM_ID_MAX);
        return made;
    }();
    return instance;
}

int CT28181PuConnector::GetGB35114ReqMsgRet(SipStackAgentMsg* msg) {
    return msg == nullptr ? 1 : msg->getGB35114MsgHeader().iGB35114ReqMsgRet;
}

bool CT28181PuConnector::sendCommonResp(SipStackAgentMsg* msg, unsigned int statusCode) {
    return AnswerByVerdict(msg, statusCode, 0, "");
}

bool CT28181PuConnector::sendKeepAliveRespMsg(SipStackAgentMsg* msg, unsigned int statusCode) {
    return AnswerByVerdict(msg, statusCode, 1, "");
}

bool CT28181PuConnector::sendInviteRespMsg(SipStackAgentMsg* msg, unsigned int statusCode, std::string sdp) {
    return AnswerByVerdict(msg, statusCode, 2, sdp);
}

bool CT28181PuConnector::SendRegisterResp(uint64_t responseID, unsigned int statusCode, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendRegisterResp(responseID, statusCode, ip, port);
}

bool CT28181PuConnector::SendRegisterRespForGB35114(uint64_t responseID, unsigned int statusCode, std::string ip,
                                                    uint16_t port, const GB35114_HEADER& header,
                                                    unsigned int gb35114Code) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendGB35114RegisterResp(responseID, statusCode, ip, port, header, gb35114Code);
}

bool CT28181PuConnector::sendCommonMsgResp(uint64_t responseId, unsigned int code, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendCommonMsgResp(responseId, code, ip, port);
}

bool CT28181PuConnector::sendCommonMsgRespForGB35114(uint64_t responseId, unsigned int code, std::string ip,
                                                     uint16_t port, const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendGB35114CommonMsgResp(responseId, code, ip, port, header);
}

bool CT28181PuConnector::sendKeepAliveResp(uint64_t responseId, unsigned int code, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendKeepAliveResp(responseId, code, ip, port);
}

bool CT28181PuConnector::sendKeepAliveRespForGB35114(uint64_t responseId, unsigned int code, std::string ip,
                                                     uint16_t port, const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendGB35114KeepAliveResp(responseId, code, ip, port, header);
}

bool CT28181PuConnector::sendInviteResp(uint64_t responseId, unsigned int code, std::string sdp) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    client->SendInviteResp(sdp, responseId, code);
    return true;
}

bool CT28181PuConnector::sendInviteRespForGB35114(uint64_t responseId, unsigned int code, std::string sdp,
                                                  const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    client->SendGB35114InviteResp(sdp, responseId, code, header);
    return true;
}

bool CT28181PuConnector::BuildReqUri(const std::string& deviceId, const std::string& ip, uint16_t port,
                                     std::string& uri, const char* operation) {
    if (deviceId.empty()) {
        uri =
            Conf("VUZ_SIP_SERVER_ID", " ") + "@" + Conf("VUZ_MESSAGE_IP", " ") + ":" + Conf("VUZ_SIP_SERVER_PORT", " ");
    } else {
        uri = deviceId + "@" + ip + ":" + std::to_string(port);
    }
    return !TooLong(uri, operation, "snprintf_s reqUri failed");
}

bool CT28181PuConnector::sendMessageReq(std::string body, std::string ip, uint16_t port, std::string deviceId) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "sendMessageReq")) return false;
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->AsynSendMsgEx(body, uri, ip, port);
}

bool CT28181PuConnector::send35114MessageReq(std::string body, std::string ip, uint16_t port,
                                             const GB35114_MSG_HEADER& header, std::string deviceId) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "send35114MessageReq")) return false;
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->AsynSendMsgExFor35114(body, uri, ip, port, header);
}

CT28181PuConnector::MsgPtr CT28181PuConnector::sendSyncMessageReq(std::string body, std::string ip, uint16_t port,
                                                                  std::string deviceId, std::string callId,
                                                                  unsigned int timeoutSec) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "sendSyncMessageReq")) return nullptr;
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    try {
        return client->SyncSendMsgEx(body, uri, ip, port, callId, timeoutSec);
    } catch (...) {
        return nullptr;
    }
}

CT28181PuConnector::MsgPtr CT28181PuConnector::sendSync35114MessageReq(std::string body, std::string ip, uint16_t port,
                                                                       const GB35114_MSG_HEADER& header,
                                                                       std::string deviceId, unsigned int timeoutSec) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "sendSync35114MessageReq")) return nullptr;
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    try {
        return client->SyncSend35114MsgEx(body, uri, ip, port, header, timeoutSec);
    } catch (...) {
        return nullptr;
    }
}

bool CT28181PuConnector::sendSubscribeEventDirReq(std::string body, std::string deviceId, std::string ip,
                                                  uint16_t port) {
    const std::string uri = deviceId + "@" + ip + ":" + std::to_string(port);
    if (TooLong(uri, "sendSubscribeEventDirReq", "snprintf_s reqUri failed")) return false;
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    client->SendSubscribeReq(body, uri, ip, port);
    return true;
}

bool CT28181PuConnector::send35114SubscribeEventDirReq(std::string body, std::string deviceId, std::string ip,
                                                       uint16_t port, const GB35114_MSG_HEADER& header) {
    const std::string uri = deviceId + "@" + ip + ":" + std::to_string(port);
    if (TooLong(uri, "send35114SubscribeEventDirReq", "snprintf_s reqUri failed")) return false;
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    client->Send35114SubscribeReq(body, uri, ip, port, header);
    return true;
}

bool CT28181PuConnector::SendInfoReq(uint64_t responseId, std::string body, std::string ip, uint16_t port,
                                     std::string cameraId) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendInfoReq(responseId, ip, port, body, cameraId);
}

bool CT28181PuConnector::sendInviteReq(std::string serviceId, std::string cameraId, std::string sdp, std::string ip,
                                       uint16_t port) {
    const std::string uri = cameraId + "@" + ip + ":" + std::to_string(port);
    if (TooLong(uri, "sendInviteReq", "snprintf_s reqUri failed")) return false;
    const std::string callId = serviceId + "@" + Conf("VUZ_MESSAGE_IP", "127.0.0.1");
    if (TooLong(callId, "sendInviteReq", "snprintf_s callID failed")) return false;
    const std::string subject = cameraId + ":0, " + Conf("VUZ_SIP_SERVER_ID", "10000000000000000000") + ":0";
    if (TooLong(subject, "sendInviteReq", "snprintf_s subject failed")) return false;
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendInviteReq(sdp, uri, callId, subject, ip, port);
}

CT28181PuConnector::MsgPtr CT28181PuConnector::SyncSendReqInvite(std::string callId, std::string sdp,
                                                                 std::string reqUri, std::string subject,
                                                                 std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    try {
        return client->SyncSendInviteEx(callId, sdp, reqUri, subject, ip, port);
    } catch (...) {
        return nullptr;
    }
}

CT28181PuConnector::MsgPtr CT28181PuConnector::SyncSendReq35114Invite(std::string callId, std::string sdp,
                                                                      std::string reqUri, std::string subject,
                                                                      std::string ip, uint16_t port,
                                                                      const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    try {
        return client->SyncSend35114InviteEx(callId, sdp, reqUri, subject, ip, port, header);
    } catch (...) {
        return nullptr;
    }
}

bool CT28181PuConnector::AsynSendAck(uint64_t responseId, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    try {
        return client->AsynSendAck(responseId, ip, port);
    } catch (...) {
        return false;
    }
}

bool CT28181PuConnector::AsynSend35114Ack(uint64_t responseId, std::string ip, uint16_t port,
                                          const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    try {
        return client->AsynSend35114Ack(responseId, ip, port, header);
    } catch (...) {
        return false;
    }
}

bool CT28181PuConnector::sendInviteACK(uint64_t responseId, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendInviteAck(responseId, ip, port);
}

bool CT28181PuConnector::SendByeReq(uint64_t responseId, std::string ip, uint16_t port) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendByeReq(responseId, ip, port);
}

bool CT28181PuConnector::Send35114ByeReq(uint64_t responseId, std::string ip, uint16_t port,
                                         const GB35114_MSG_HEADER& header) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->Send35114ByeReq(responseId, ip, port, header);
}

bool CT28181PuConnector::sendCancelReq(std::string callId) {
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->SendCancelReq(callId);
}

std::unique_ptr<KepVesk::SipStack::SipStackSyncAgentMsgHandlerImpl> CT28181PuConnector::createSyncMsgHandle(
    KepVesk::SipStack::_SIP_STACK_MSG_TYPE kind, std::string id) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    return client->CreateSyncMsgHandle(kind, id);
}

CT28181PuConnector::MsgPtr CT28181PuConnector::waitMessageFromPU(KepVesk::SipStack::_SIP_STACK_MSG_TYPE kind,
                                                                 std::string id) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    return client->WaitMessageFromPU(kind, id);
}
