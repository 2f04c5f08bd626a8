#include "SipStack/SipStackAgentMsg.h"

namespace KepVesk {
namespace SipStack {

SipStackAgentMsg::SipStackAgentMsg(const SipParsedMessage& parsed, _SIP_STACK_MSG_TYPE type, uint64_t responseId,
                                   const std::string& ip, uint16_t port)
    : m_parsed(parsed), m_type(type), m_responseId(responseId), m_ip(ip), m_port(port) {
    // The stack speaks plain GB/T 28181 only: no GB 35114 security on any message.
    m_gbMsgHeader.iGB35114ReqMsgRet = -7;
    if (m_parsed.hasAuthorization) m_gbHeader.strAuthorizationValue = m_parsed.authScheme;
}

SipStackAgentMsg::~SipStackAgentMsg() {
    if (m_released) m_released->store(true);
}

unsigned long SipStackAgentMsg::GetExpires() const {
    return m_parsed.expires < 0 ? 3600UL : static_cast<unsigned long>(m_parsed.expires);
}

}  // namespace SipStack
}  // namespace KepVesk
