// CT28181PuConnector: the adapter's one way to send to GB/T 28181 devices,
// through the SIP stack's agent client (fetched at every call). It builds the
// request URI ("<id>@<ip>:<port>", at most 127 characters) and, for the
// asynchronous INVITE, the Call-ID and Subject; everything else is passed on.
// No state, no lock; any thread (the stack takes concurrent calls).
//
// Results: boolean operations give false when there is no agent client or a
// built value is too long (nothing sent), else the agent client's result;
// message operations give the answer (owned by the caller) or an empty holder.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SipStack/SipStackAgentMsg.h"
#include "SipStack/SipStackSyncAgentMsgHandlerImpl.h"
#include "SipStack/sipstack_GB35114_Header.h"

class CT28181PuConnector {
public:
    typedef KepVesk::SipStack::SipStackAgentMsg Msg;
    typedef KepVesk::SipStack::SipStackAgentMsgPtr MsgPtr;

    // The singleton, made on first use; null only when it cannot be allocated.
    static CT28181PuConnector* GetInstance();
    virtual ~CT28181PuConnector() = default;

    // --- answers to device requests, by message key to the given address ---
    bool SendRegisterResp(uint64_t responseID, unsigned int statusCode, std::string ip, uint16_t port);
    bool SendRegisterRespForGB35114(uint64_t responseID, unsigned int statusCode, std::string ip, uint16_t port,
                                    const GB35114_HEADER& header, unsigned int gb35114Code);
    bool sendCommonMsgResp(uint64_t responseId, unsigned int code, std::string ip, uint16_t port);
    bool sendCommonMsgRespForGB35114(uint64_t responseId, unsigned int code, std::string ip, uint16_t port,
                                     const GB35114_MSG_HEADER& header);
    bool sendKeepAliveResp(uint64_t responseId, unsigned int code, std::string ip, uint16_t port);
    bool sendKeepAliveRespForGB35114(uint64_t responseId, unsigned int code, std::string ip, uint16_t port,
                                     const GB35114_MSG_HEADER& header);
    // True whenever the agent client exists.
    bool sendInviteResp(uint64_t responseId, unsigned int code, std::string sdp);
    bool sendInviteRespForGB35114(uint64_t responseId, unsigned int code, std::string sdp,
                                  const GB35114_MSG_HEADER& header);

    // --- answers chosen by the stack's GB 35114 verdict of the request ---
    // -7 plain answer, 0 GB 35114 answer with the request's header, -1 none
    // (false), other: GB 35114 answer with 400 (false).
    bool sendCommonResp(Msg* msg, unsigned int statusCode);
    bool sendKeepAliveRespMsg(Msg* msg, unsigned int statusCode);
    bool sendInviteRespMsg(Msg* msg, unsigned int statusCode, std::string sdp);
    // The verdict, or 1 for a null message.
    int GetGB35114ReqMsgRet(Msg* msg);

    // --- requests ---
    // MESSAGE to the device; an empty device ID addresses the gateway itself
    // in the request URI (VUZ_SIP_SERVER_ID@VUZ_MESSAGE_IP:VUZ_SIP_SERVER_PORT).
    bool sendMessageReq(std::string body, std::string ip, uint16_t port, std::string deviceId);
    bool send35114MessageReq(std::string body, std::string ip, uint16_t port, const GB35114_MSG_HEADER& header,
                             std::string deviceId);
    MsgPtr sendSyncMessageReq(std::string body, std::string ip, uint16_t port, std::string deviceId, std::string callId,
                              unsigned int timeoutSec);
    MsgPtr sendSync35114MessageReq(std::string body, std::string ip, uint16_t port, const GB35114_MSG_HEADER& header,
                                   std::string deviceId, unsigned int timeoutSec);
    // SUBSCRIBE; true whenever the agent client exists and the URI fits.
    bool sendSubscribeEventDirReq(std::string body, std::string deviceId, std::string ip, uint16_t port);
    bool send35114SubscribeEventDirReq(std::string body, std::string deviceId, std::string ip, uint16_t port,
                                       const GB35114_MSG_HEADER& header);
    bool SendInfoReq(uint64_t responseId, std::string body, std::string ip, uint16_t port, std::string cameraId);
    // INVITE without waiting: Call-ID "<serviceId>@VUZ_MESSAGE_IP", Subject
    // "<cameraId>:0, <VUZ_SIP_SERVER_ID>:0".
    bool sendInviteReq(std::string serviceId, std::string cameraId, std::string sdp, std::string ip, uint16_t port);
    // INVITE waiting for the final answer; URI, Call-ID and Subject as given.
    MsgPtr SyncSendReqInvite(std::string callId, std::string sdp, std::string reqUri, std::string subject,
                             std::string ip, uint16_t port);
    MsgPtr SyncSendReq35114Invite(std::string callId, std::string sdp, std::string reqUri, std::string subject,
                                  std::string ip, uint16_t port, const GB35114_MSG_HEADER& header);
    bool AsynSendAck(uint64_t responseId, std::string ip, uint16_t port);
    bool AsynSend35114Ack(uint64_t responseId, std::string ip, uint16_t port, const GB35114_MSG_HEADER& header);
    bool sendInviteACK(uint64_t responseId, std::string ip, uint16_t port);
    bool SendByeReq(uint64_t responseId, std::string ip, uint16_t port);
    bool Send35114ByeReq(uint64_t responseId, std::string ip, uint16_t port, const GB35114_MSG_HEADER& header);
    // CANCEL of our pending INVITE with that Call-ID.
    bool sendCancelReq(std::string callId);

    // --- waiting for messages a device sends on its own ---
    std::unique_ptr<KepVesk::SipStack::SipStackSyncAgentMsgHandlerImpl> createSyncMsgHandle(
        KepVesk::SipStack::_SIP_STACK_MSG_TYPE kind, std::string id);
    MsgPtr waitMessageFromPU(KepVesk::SipStack::_SIP_STACK_MSG_TYPE kind, std::string id);

    // "<id>@<ip>:<port>" (the gateway's own address for an empty ID) into
    // uri; false, logged under the operation's name, past 127 characters.
    static bool BuildReqUri(const std::string& deviceId, const std::string& ip, uint16_t port, std::string& uri,
                            const char* operation);

private:
    CT28181PuConnector() = default;
};
