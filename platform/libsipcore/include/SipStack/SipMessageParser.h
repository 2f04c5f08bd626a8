// Turns one SIP datagram into plain fields (libosip2's parser underneath).
// Parsing only: no I/O, no state. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace KepVesk {
namespace SipStack {

// One parsed SIP request or answer.
struct SipParsedMessage {
    bool isRequest = false;
    std::string method;      // request method, upper case as sent
    int statusCode = 0;      // answers only
    std::string reason;      // answers only
    std::string requestUri;  // "sip:user@host:port" as sent
    std::string reqUser;     // user part of the request URI
    std::string reqHost;     // host part of the request URI
    std::string callId;
    std::string cseqNumber;
    std::string cseqMethod;
    std::string fromHeader;  // whole From header value
    std::string fromUser;
    std::string fromTag;
    std::string toHeader;  // whole To header value
    std::string toUser;
    std::string toTag;
    std::vector<std::string> vias;  // Via values, top first
    std::string topBranch;
    bool topViaRport = false;  // top Via asks for rport
    std::string contactHeader;
    std::string contactIp;
    uint16_t contactPort = 0;
    long expires = -1;  // Expires header, else the contact's expires, else -1
    std::string contentType;
    std::string subject;
    std::string body;
    std::string bodyCmdType;  // CmdType of a MANSCDP body
    std::string bodyRoot;     // root element name of an XML body
    // Authorization (digest) parameters, quotes removed.
    bool hasAuthorization = false;
    std::string authScheme;
    std::string digestUserName, digestRealm, digestNonce, digestUri, digestResponse, digestAlgorithm, digestCNonce,
        digestQop, digestNonceCount;
};

class SipMessageParser {
public:
    // Results.
    static constexpr int kOk = 0;
    static constexpr int kEmpty = 1;        // no bytes
    static constexpr int kMalformed = 2;    // the parser refused it
    static constexpr int kMissingCore = 3;  // no Call-ID, CSeq, From, To or Via

    // Parses data[0..size). 0 and `out` filled, or a code above.
    static int Parse(const char* data, size_t size, SipParsedMessage& out);

    // The text of the first <name>...</name> of an XML text, trimmed; empty
    // when there is none.
    static std::string XmlElementText(const std::string& xml, const std::string& name);
    // The name of the root element of an XML text; empty when there is none.
    static std::string XmlRootName(const std::string& xml);
};

}  // namespace SipStack
}  // namespace KepVesk
