// One message the SIP stack hands to the adapter: a device's request, or the
// final answer to one of our requests. Owned by whoever received it; the
// getters only read. One thread at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "SipStack/SipMessageParser.h"
#include "SipStack/SipStackDefs.h"
#include "SipStack/sipstack_GB35114_Header.h"

namespace KepVesk {
namespace SipStack {

class SipStackAgentMsg {
public:
    // parsed: the message as read; type: its kind; responseId: the key an
    // answer names it by; ip/port: where it came from.
    SipStackAgentMsg(const SipParsedMessage& parsed, _SIP_STACK_MSG_TYPE type, uint64_t responseId,
                     const std::string& ip, uint16_t port);
    // Tells the stack that the receiver is done with the request: a MESSAGE
    // or NOTIFY it left unanswered (other than a keep-alive) then gets 200.
    virtual ~SipStackAgentMsg();

    _SIP_STACK_MSG_TYPE GetType() const { return m_type; }
    const std::string& GetReqUri() const { return m_parsed.requestUri; }
    const std::string& GetReqDomain() const { return m_parsed.reqHost; }
    const std::string& GetCallID() const { return m_parsed.callId; }
    const std::string& GetSubject() const { return m_parsed.subject; }
    const std::string& GetBodyCode() const { return m_parsed.bodyCmdType; }
    const std::string& GetBody() const { return m_parsed.body; }
    int GetStatusCode() const { return m_parsed.statusCode; }
    uint64_t GetResponseID() const { return m_responseId; }
    const std::string& GetIP() const { return m_ip; }
    uint16_t GetPort() const { return m_port; }
    const std::string& GetContactIP() const { return m_parsed.contactIp; }
    uint16_t GetContactPort() const { return m_parsed.contactPort; }
    // The registration time asked for; 3600 when the request names none.
    unsigned long GetExpires() const;
    const std::string& GetFrom() const { return m_parsed.fromUser; }
    const std::string& GetDigestUserName() const { return m_parsed.digestUserName; }
    const std::string& GetDigestRealm() const { return m_parsed.digestRealm; }
    const std::string& GetDigestNonce() const { return m_parsed.digestNonce; }
    const std::string& GetDigestNonceCount() const { return m_parsed.digestNonceCount; }
    const std::string& GetDigestCNonce() const { return m_parsed.digestCNonce; }
    const std::string& GetDigestQop() const { return m_parsed.digestQop; }
    const std::string& GetDigestUri() const { return m_parsed.digestUri; }
    const std::string& GetDigestResponse() const { return m_parsed.digestResponse; }
    const std::string& GetDigestAlgorithm() const { return m_parsed.digestAlgorithm; }
    void* GetUserData() const { return m_userData; }
    void SetUserData(void* data) { m_userData = data; }
    const GB35114_HEADER& getGB35114Header() const { return m_gbHeader; }
    const GB35114_MSG_HEADER& getGB35114MsgHeader() const { return m_gbMsgHeader; }
    void setGB35114MsgHeader(const GB35114_MSG_HEADER& header) { m_gbMsgHeader = header; }
    const SipParsedMessage& Parsed() const { return m_parsed; }
    // Set by the stack: the flag the destructor raises.
    void SetReleaseFlag(const std::shared_ptr<std::atomic<bool>>& flag) { m_released = flag; }

private:
    SipParsedMessage m_parsed;
    _SIP_STACK_MSG_TYPE m_type;
    uint64_t m_responseId;
    std::string m_ip;
    uint16_t m_port;
    void* m_userData = nullptr;  // not owned
    GB35114_HEADER m_gbHeader;
    GB35114_MSG_HEADER m_gbMsgHeader;
    std::shared_ptr<std::atomic<bool>> m_released;
};

typedef std::unique_ptr<SipStackAgentMsg> SipStackAgentMsgPtr;

}  // namespace SipStack
}  // namespace KepVesk
