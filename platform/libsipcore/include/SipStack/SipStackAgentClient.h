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
