// Kinds of messages the SIP stack delivers, and the command list type.
#pragma once

#include <list>
#include <string>

namespace KepVesk {
namespace SipStack {

enum _SIP_STACK_MSG_TYPE {
    SIP_STACK_TYPE_UNKNOWN = 0,
    SIP_STACK_TYPE_REGISTER = 4097,
    SIP_STACK_TYPE_UNREGISTER = 4098,
    SIP_STACK_TYPE_OPTIONS = 4099,
    SIP_STACK_TYPE_MESSAGE = 4100,
    SIP_STACK_TYPE_INVITE = 4101,
    SIP_STACK_TYPE_BYE = 4102,
    SIP_STACK_TYPE_CANCEL = 4103,
    SIP_STACK_TYPE_ACK = 4104,
    SIP_STACK_TYPE_INVITE_RSP = 4105,
    SIP_STACK_TYPE_SUBSCRIBE = 4113,
    SIP_STACK_TYPE_NOTIFY = 4114,
    SIP_STACK_TYPE_INFO = 4115,
    SIP_STACK_TYPE_RESPONSE = 4200,  // a final answer to one of our requests
};

typedef std::list<std::string> ListSipCmd;

// The kind of a request method ("REGISTER" -> SIP_STACK_TYPE_REGISTER);
// SIP_STACK_TYPE_UNKNOWN for any other text.
_SIP_STACK_MSG_TYPE SipMsgTypeOfMethod(const std::string& method);

}  // namespace SipStack
}  // namespace KepVesk
