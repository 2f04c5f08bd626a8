// The adapter's way to send through the SIP stack and to bind receivers to
// device codes. Made by the agent manager's Init, gone after UnInit. Every
// operation may be called from any thread. Boolean results mean "accepted for
// sending".
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SipStack/SipStackAgentMsg.h"
#include "SipStack/SipStackAgentMsgHandler.h"
#include "SipStack/SipStackSyncAgentMsgHandlerImpl.h"
#include "SipStack/sipstack_GB35114_Header.h"

namespace KepVesk {
namespace SipStack {

class SipStackEngine;

class SipStackAgentClient {
public:
    explicit SipStackAgentClient(SipStackEngine* engine);

    // Requests whose From user is deviceId go to the handler (not owned)
    // from now on; a second call replaces the first.
    void SaveAgentMsgHandlerWithDeviceID(const std::string& deviceId, SipStackAgentMsgHandler* handler);
    void DeleteAgentMsgHandlerWithDeviceID(const std::string& deviceId);

    // Answers to the devices' requests, by the request's GetResponseID.
    bool SendRegisterResp(uint64_t responseId, unsigned int code, const std::string& ip, uint16_t port);
    bool SendCommonMsgResp(uint64_t responseId, unsigned int code, const std::string& ip, uint16_t port);
    bool SendKeepAliveResp(uint64_t responseId, unsigned int code, const std::string& ip, uint16_t port);
    // GB 35114 forms: this stack does not sign; they log and give false.
    bool SendGB35114RegisterResp(uint64_t responseId, unsigned int code, const std::string& ip, uint16_t port,
                                 const GB35114_HEADER& header, unsigned int variant);
    bool SendGB35114CommonMsgResp(uint64_t responseId, unsigned int code, const std::string& ip, uint16_t port,
                                  const GB35114_MSG_HEADER& header);
    bool SendGB35114KeepAliveResp(uint64_t responseId, unsigned int code, const std::string& ip, uint16_t port,
                                  const GB35114_MSG_HEADER& header);

    // MESSAGE with a MANSCDP body to ip:port; reqUri "user@host:port".
    bool AsynSendMsgEx(const std::string& body, const std::string& reqUri, const std::string& ip, uint16_t port);
    // The same, waiting for the final answer; empty holder on time-out.
    SipStackAgentMsgPtr SyncSendMsgEx(const std::string& body, const std::string& reqUri, const std::string& ip,
                                      uint16_t port, const std::string& callId, unsigned int timeoutSec);
    // SUBSCRIBE (event Catalog, 3600 s); the Call-ID, empty when not sent.
    std::string SendSubscribeReq(const std::string& body, const std::string& reqUri, const std::string& ip,
                                 uint16_t port);

    // GB 35114 request forms: refused like the answers above (false or an
    // empty holder, logged).
    bool AsynSendMsgExFor35114(const std::string& body, const std::string& reqUri, const std::string& ip, uint16_t port,
                               const GB35114_MSG_HEADER& header);
    SipStackAgentMsgPtr SyncSend35114MsgEx(const std::string& body, const std::string& reqUri, const std::string& ip,
                                           uint16_t port, const GB35114_MSG_HEADER& header, unsigned int timeoutSec);
    std::string Send35114SubscribeReq(const std::string& body, const std::string& reqUri, const std::string& ip,
                                      uint16_t port, const GB35114_MSG_HEADER& header);

    // INVITE dialogs. A dialog is named by a message key: the response ID of
    // the 2xx that opened it (our INVITE) or of the device's INVITE.
    // INVITE with an SDP offer (reqUri "user@host:port"), waiting for the
    // final answer: Timer B (64*T1) when the device stays silent, 64*T1 after
    // its last provisional answer (the INVITE is then cancelled). The answer
    // (a 2xx carries the dialog key as its response ID), or an empty holder.
    SipStackAgentMsgPtr SyncSendInviteEx(const std::string& callId, const std::string& sdp, const std::string& reqUri,
                                         const std::string& subject, const std::string& ip, uint16_t port);
    SipStackAgentMsgPtr SyncSend35114InviteEx(const std::string& callId, const std::string& sdp,
                                              const std::string& reqUri, const std::string& subject,
                                              const std::string& ip, uint16_t port, const GB35114_MSG_HEADER& header);
    // The same INVITE without waiting; its answer is not delivered.
    bool SendInviteReq(const std::string& sdp, const std::string& reqUri, const std::string& callId,
                       const std::string& subject, const std::string& ip, uint16_t port);
    // ACK of the 2xx of dialog `key` (AsynSendAck and SendInviteAck alike).
    bool AsynSendAck(uint64_t key, const std::string& ip, uint16_t port);
    bool AsynSend35114Ack(uint64_t key, const std::string& ip, uint16_t port, const GB35114_MSG_HEADER& header);
    bool SendInviteAck(uint64_t key, const std::string& ip, uint16_t port);
    // BYE of dialog `key`, which ends it.
    bool SendByeReq(uint64_t key, const std::string& ip, uint16_t port);
    bool Send35114ByeReq(uint64_t key, const std::string& ip, uint16_t port, const GB35114_MSG_HEADER& header);
    // CANCEL of our INVITE with that Call-ID while it waits for its final answer.
    bool SendCancelReq(const std::string& callId);
    // INFO with a MANSRTSP body inside dialog `key` (cameraId only logged).
    bool SendInfoReq(uint64_t key, const std::string& ip, uint16_t port, const std::string& body,
                     const std::string& cameraId);
    // Final answer to the device's INVITE `key` (SDP body with a 2xx, which
    // opens dialog `key` and is re-sent until the device's ACK).
    bool SendInviteResp(const std::string& sdp, uint64_t key, unsigned int code);
    bool SendGB35114InviteResp(const std::string& sdp, uint64_t key, unsigned int code,
                               const GB35114_MSG_HEADER& header);
    // Dialogs now open.
    size_t DialogCount() const;

    // A waiter for the next request of `kind` from deviceId (see its header).
    std::unique_ptr<SipStackSyncAgentMsgHandlerImpl> CreateSyncMsgHandle(_SIP_STACK_MSG_TYPE kind,
                                                                         const std::string& deviceId);
    // Waits up to 3 s for such a request; empty holder otherwise.
    SipStackAgentMsgPtr WaitMessageFromPU(_SIP_STACK_MSG_TYPE kind, const std::string& deviceId);

    // The port the stack listens on.
    uint16_t GetLocalPort() const;

private:
    SipStackEngine* m_engine;  // not owned
};

}  // namespace SipStack
}  // namespace KepVesk
