#include "SipStack/SipStackDefs.h"

namespace KepVesk {
namespace SipStack {

_SIP_STACK_MSG_TYPE SipMsgTypeOfMethod(const std::string& method) {
    struct Entry {
        const char* name;
        _SIP_STACK_MSG_TYPE type;
    };
    static const Entry kTable[] = {
        {"REGISTER", SIP_STACK_TYPE_REGISTER}, {"OPTIONS", SIP_STACK_TYPE_OPTIONS},
        {"MESSAGE", SIP_STACK_TYPE_MESSAGE},   {"INVITE", SIP_STACK_TYPE_INVITE},
        {"BYE", SIP_STACK_TYPE_BYE},           {"CANCEL", SIP_STACK_TYPE_CANCEL},
        {"ACK", SIP_STACK_TYPE_ACK},           {"SUBSCRIBE", SIP_STACK_TYPE_SUBSCRIBE},
        {"NOTIFY", SIP_STACK_TYPE_NOTIFY},     {"INFO", SIP_STACK_TYPE_INFO},
    };
    for (const Entry& e : kTable) {
        if (method == e.name) return e.type;
    }
    return SIP_STACK_TYPE_UNKNOWN;
}

}  // namespace SipStack
}  // namespace KepVesk
