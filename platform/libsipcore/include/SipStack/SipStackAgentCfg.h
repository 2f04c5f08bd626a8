// Start-up settings of the SIP stack (texts, as the gateway configuration holds them).
#pragma once

#include <string>

namespace KepVesk {
namespace SipStack {

struct SipStackAgentCfg {
    std::string m_strLocalIP;             // address to bind
    std::string m_strLocalPort;           // port to bind; "0" lets the system choose
    std::string m_strServerID;            // our 20-digit SIP ID
    std::string m_strRealm;               // digest realm; empty: the first 10 digits of the ID
    unsigned int m_uiNonceLifeSec = 300;  // how long an issued nonce is accepted
    unsigned int m_uiNonceMax = 65536;    // nonces remembered at most (oldest dropped)
    std::string m_strContactIP;           // address written into our Contact/Via
    std::string m_strContactPort;         // port written into our Contact/Via
};

}  // namespace SipStack
}  // namespace KepVesk
