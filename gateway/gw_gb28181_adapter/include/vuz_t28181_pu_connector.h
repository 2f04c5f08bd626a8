// CT28181PuConnector: the adapter's one way to send to GB/T 28181 devices,
// through the SIP stack's agent client (fetched at every call). No state, no
// lock; any thread. Boolean results: false when there is no agent client or
// the stack did not accept the message.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SipStack/SipStackAgentMsg.h"
#include "SipStack/SipStackSyncAgentMsgHandlerImpl.h"
#include "SipStack/sipstack_GB35114_Header.h"

class CT28181PuConnector {
public:
    // The singleton, made on first use.
    static CT28181PuConnector* GetInstance();
    virtual ~CT28181PuConnector() = default;

    // Answers chosen by the stack's GB 35114 verdict of the request: -7 plain
    // answer, 0 GB 35114 answer, -1 none (false), other: GB 35114 400 (false).
    bool sendCommonResp(KepVesk::SipStack::SipStackAgentMsg* msg, unsigned int statusCode);
    bool sendKeepAliveRespMsg(KepVesk::SipStack::SipStackAgentMsg* msg, unsigned int statusCode);
    // The verdict, or 1 for a null message.
    int GetGB35114ReqMsgRet(KepVesk::SipStack::SipStackAgentMsg* msg);

    // The stack's result; 0 when there is no agent client.
    int SendRegisterResp(unsigned long responseID, unsigned int statusCode, std::string ip, unsigned short port);
    int SendRegisterRespForGB35114(unsigned long responseID, unsigned int statusCode, std::string ip,
                                   unsigned short port, const GB35114_HEADER& header, unsigned int variant);

    // MESSAGE with a MANSCDP body to the device; request URI "<id>@<ip>:<port>",
    // or the gateway's own address for an empty device ID.
    bool sendMessageReq(std::string body, std::string ip, uint16_t port, std::string deviceId);
    bool send35114MessageReq(std::string body, std::string ip, uint16_t port, const GB35114_MSG_HEADER& header,
                             std::string deviceId);
    // Catalog SUBSCRIBE; true whenever the agent client exists.
    bool sendSubscribeEventDirReq(std::string body, std::string deviceId, std::string ip, uint16_t port);
    // The GB 35114 SUBSCRIBE: the stack signs nothing yet, so false.
    bool send35114SubscribeEventDirReq(std::string body, std::string deviceId, std::string ip, uint16_t port,
                                       const GB35114_MSG_HEADER& header);
    // MESSAGE waiting for the final answer (owned by the caller); an empty
    // holder on time-out, without agent client or for an over-long URI.
    KepVesk::SipStack::SipStackAgentMsgPtr sendSyncMessageReq(std::string body, std::string ip, uint16_t port,
                                                              std::string deviceId, std::string callId,
                                                              unsigned int timeoutSec);
    // The GB 35114 form: the stack signs nothing yet, so an empty holder.
    KepVesk::SipStack::SipStackAgentMsgPtr sendSync35114MessageReq(std::string body, std::string ip, uint16_t port,
                                                                   const GB35114_MSG_HEADER& header,
                                                                   std::string deviceId, unsigned int timeoutSec);
    // Answers by message key to the given address; false without agent client.
    bool sendCommonMsgResp(uint64_t responseId, unsigned int code, std::string ip, uint16_t port);
    bool sendCommonMsgRespForGB35114(uint64_t responseId, unsigned int code, std::string ip, uint16_t port,
                                     const GB35114_MSG_HEADER& header);
    bool sendKeepAliveResp(uint64_t responseId, unsigned int code, std::string ip, uint16_t port);
    bool sendKeepAliveRespForGB35114(uint64_t responseId, unsigned int code, std::string ip, uint16_t port,
                                     const GB35114_MSG_HEADER& header);
    // A waiter for a message the device sends on its own; empty without agent client.
    std::unique_ptr<KepVesk::SipStack::SipStackSyncAgentMsgHandlerImpl> createSyncMsgHandle(
        KepVesk::SipStack::_SIP_STACK_MSG_TYPE kind, std::string id);
    KepVesk::SipStack::SipStackAgentMsgPtr waitMessageFromPU(KepVesk::SipStack::_SIP_STACK_MSG_TYPE kind,
                                                             std::string id);

    // Media dialogs (vuz_t28181_pu_connector_media.cpp). A dialog is named
    // by its message key: the response ID of the INVITE's 2xx, or of the
    // device's INVITE.
    // INVITE with an SDP offer, waiting for the final answer (Call-ID,
    // request URI and Subject from the caller); the answer or an empty holder.
    KepVesk::SipStack::SipStackAgentMsgPtr SyncSendReqInvite(std::string callId, std::string sdp, std::string reqUri,
                                                             std::string subject, std::string ip, uint16_t port);
    KepVesk::SipStack::SipStackAgentMsgPtr SyncSendReq35114Invite(std::string callId, std::string sdp,
                                                                  std::string reqUri, std::string subject,
                                                                  std::string ip, uint16_t port,
                                                                  const GB35114_MSG_HEADER& header);
    // INVITE without waiting: URI "<camera>@<ip>:<port>", Call-ID
    // "<service>@VUZ_MESSAGE_IP", Subject "<camera>:0, <VUZ_SIP_SERVER_ID>:0".
    bool sendInviteReq(std::string serviceId, std::string cameraId, std::string sdp, std::string ip, uint16_t port);
    bool AsynSendAck(unsigned long responseID, std::string ip, uint16_t port);
    bool AsynSend35114Ack(unsigned long responseID, std::string ip, uint16_t port, const GB35114_MSG_HEADER& header);
    bool sendInviteACK(unsigned long responseID, std::string ip, uint16_t port);
    bool SendByeReq(unsigned long responseID, std::string ip, uint16_t port);
    bool Send35114ByeReq(unsigned long responseID, std::string ip, uint16_t port, const GB35114_MSG_HEADER& header);
    // INFO (MANSRTSP body) inside the dialog.
    bool SendInfoReq(unsigned long responseID, std::string body, std::string ip, uint16_t port, std::string cameraId);
    // Answers to a device's INVITE: true whenever the agent client exists.
    bool sendInviteResp(unsigned long responseID, unsigned int statusCode, std::string sdp);
    bool sendInviteRespForGB35114(unsigned long responseID, unsigned int statusCode, std::string sdp,
                                  const GB35114_MSG_HEADER& header);
    // By the INVITE's GB 35114 verdict, as sendCommonResp.
    bool sendInviteRespMsg(KepVesk::SipStack::SipStackAgentMsg* msg, unsigned int statusCode, std::string sdp);

private:
    CT28181PuConnector() = default;
    // "<id>@<ip>:<port>" into uri; false when longer than 127 characters.
    static bool BuildReqUri(const std::string& deviceId, const std::string& ip, uint16_t port, std::string& uri,
                            const char* operation);
};
