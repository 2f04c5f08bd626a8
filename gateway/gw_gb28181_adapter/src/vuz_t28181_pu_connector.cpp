#include "vuz_t28181_pu_connector.h"

#include <new>

#include "KepLogLine.h"
#include "SipStack/SipStackAgentClient.h"
#include "SipStack/SipStackAgentMgr.h"
#include "VuzConfigMgr.h"

using KepVesk::SipStack::GetAgentClient;
using KepVesk::SipStack::SipStackAgentClient;
using KepVesk::SipStack::SipStackAgentMsg;

CT28181PuConnector* CT28181PuConnector::GetInstance() {
    static CT28181PuConnector* instance = new (std::nothrow) CT28181PuConnector();
    return instance;
}

int CT28181PuConnector::GetGB35114ReqMsgRet(SipStackAgentMsg* msg) {
    return msg == nullptr ? 1 : msg->getGB35114MsgHeader().iGB35114ReqMsgRet;
}

namespace {

// Plain or GB 35114 answer by the request's verdict; `keepAlive` picks the operation.
bool AnswerByVerdict(SipStackAgentMsg* msg, unsigned int code, bool keepAlive) {
    if (msg == nullptr) return false;
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    const int verdict = msg->getGB35114MsgHeader().iGB35114ReqMsgRet;
    if (verdict == -7) {
        return keepAlive ? client->SendKeepAliveResp(msg->GetResponseID(), code, msg->GetIP(), msg->GetPort())
                         : client->SendCommonMsgResp(msg->GetResponseID(), code, msg->GetIP(), msg->GetPort());
    }
    if (verdict == -1) return false;
    const unsigned int sent = verdict == 0 ? code : 400;
    bool ok = keepAlive ? client->SendGB35114KeepAliveResp(msg->GetResponseID(), sent, msg->GetIP(), msg->GetPort(),
                                                           msg->getGB35114MsgHeader())
                        : client->SendGB35114CommonMsgResp(msg->GetResponseID(), sent, msg->GetIP(), msg->GetPort(),
                                                           msg->getGB35114MsgHeader());
    return verdict == 0 ? ok : false;
}

}  // namespace

bool CT28181PuConnector::sendCommonResp(SipStackAgentMsg* msg, unsigned int statusCode) {
    return AnswerByVerdict(msg, statusCode, false);
}

bool CT28181PuConnector::sendKeepAliveRespMsg(SipStackAgentMsg* msg, unsigned int statusCode) {
    return AnswerByVerdict(msg, statusCode, true);
}

int CT28181PuConnector::SendRegisterResp(unsigned long responseID, unsigned int statusCode, std::string ip,
                                         unsigned short port) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return 0;
    return client->SendRegisterResp(responseID, statusCode, ip, port) ? 1 : 0;
}

int CT28181PuConnector::SendRegisterRespForGB35114(unsigned long responseID, unsigned int statusCode, std::string ip,
                                                   unsigned short port, const GB35114_HEADER& header,
                                                   unsigned int variant) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return 0;
    return client->SendGB35114RegisterResp(responseID, statusCode, ip, port, header, variant) ? 1 : 0;
}

bool CT28181PuConnector::BuildReqUri(const std::string& deviceId, const std::string& ip, uint16_t port,
                                     std::string& uri, const char* operation) {
    if (deviceId.empty()) {
        CVuzConfigMgr* cfg = CVuzConfigMgr::Instance();
        uri = cfg->GetConfValue("VUZ_SIP_SERVER_ID", " ") + "@" + cfg->GetConfValue("VUZ_MESSAGE_IP", " ") + ":" +
              cfg->GetConfValue("VUZ_SIP_SERVER_PORT", " ");
    } else {
        uri = deviceId + "@" + ip + ":" + std::to_string(port);
    }
    if (uri.size() > 127) {
        std::string title = std::string(" CT28181PuConnector::") + operation + ". ";
        KEP_LOGLINE_ERROR(1, title.c_str(), "%s", "snprintf_s reqUri failed");
        return false;
    }
    return true;
}

bool CT28181PuConnector::sendMessageReq(std::string body, std::string ip, uint16_t port, std::string deviceId) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "sendMessageReq")) return false;
    SipStackAgentClient* client = GetAgentClient();
    return client != nullptr && client->AsynSendMsgEx(body, uri, ip, port);
}

bool CT28181PuConnector::send35114MessageReq(std::string, std::string ip, uint16_t port, const GB35114_MSG_HEADER&,
                                             std::string deviceId) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "send35114MessageReq")) return false;
    if (GetAgentClient() == nullptr) return false;
    KEP_LOGLINE_ERROR(1, " CT28181PuConnector::send35114MessageReq. ", "%s",
                      "GB 35114 signed messages are not available");
    return false;
}

bool CT28181PuConnector::sendSubscribeEventDirReq(std::string body, std::string deviceId, std::string ip,
                                                  uint16_t port) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "sendSubscribeEventDirReq")) return false;
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return false;
    client->SendSubscribeReq(body, uri, ip, port);
    return true;
}

bool CT28181PuConnector::send35114SubscribeEventDirReq(std::string, std::string deviceId, std::string ip, uint16_t port,
                                                       const GB35114_MSG_HEADER&) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "send35114SubscribeEventDirReq")) return false;
    if (GetAgentClient() == nullptr) return false;
    KEP_LOGLINE_ERROR(1, " CT28181PuConnector::send35114SubscribeEventDirReq. ", "%s",
                      "GB 35114 signed messages are not available");
    return false;
}

KepVesk::SipStack::SipStackAgentMsgPtr CT28181PuConnector::sendSyncMessageReq(std::string body, std::string ip,
                                                                              uint16_t port, std::string deviceId,
                                                                              std::string callId,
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

KepVesk::SipStack::SipStackAgentMsgPtr CT28181PuConnector::sendSync35114MessageReq(std::string, std::string ip,
                                                                                   uint16_t port,
                                                                                   const GB35114_MSG_HEADER&,
                                                                                   std::string deviceId, unsigned int) {
    std::string uri;
    if (!BuildReqUri(deviceId, ip, port, uri, "sendSync35114MessageReq")) return nullptr;
    if (GetAgentClient() == nullptr) return nullptr;
    KEP_LOGLINE_ERROR(1, " CT28181PuConnector::sendSync35114MessageReq. ", "%s",
                      "GB 35114 signed messages are not available");
    return nullptr;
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

std::unique_ptr<KepVesk::SipStack::SipStackSyncAgentMsgHandlerImpl> CT28181PuConnector::createSyncMsgHandle(
    KepVesk::SipStack::_SIP_STACK_MSG_TYPE kind, std::string id) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    return client->CreateSyncMsgHandle(kind, id);
}

KepVesk::SipStack::SipStackAgentMsgPtr CT28181PuConnector::waitMessageFromPU(
    KepVesk::SipStack::_SIP_STACK_MSG_TYPE kind, std::string id) {
    SipStackAgentClient* client = GetAgentClient();
    if (client == nullptr) return nullptr;
    return client->WaitMessageFromPU(kind, id);
}
