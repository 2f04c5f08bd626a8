#include "SipStack/SipMessageParser.h"

#include <osipparser2/osip_message.h>
#include <osipparser2/osip_parser.h>
#include <osipparser2/osip_port.h>

#include <cstdarg>
#include <cstdlib>
#include <mutex>

namespace KepVesk {
namespace SipStack {

namespace {

std::once_flag g_parserInit;

void DiscardTrace(const char*, int, osip_trace_level_t, const char*, va_list) {}

std::string Unquote(const char* text) {
    if (text == nullptr) return std::string();
    std::string s(text);
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
    return s;
}

std::string Str(const char* text) { return text ? std::string(text) : std::string(); }

// Runs a libosip2 "to string" function and frees its result.
template <class T, class F>
std::string ToText(T* value, F fn) {
    if (value == nullptr) return std::string();
    char* text = nullptr;
    if (fn(value, &text) != 0 || text == nullptr) return std::string();
    std::string out(text);
    osip_free(text);
    return out;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

uint16_t PortOf(const char* text) {
    if (text == nullptr) return 0;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || v <= 0 || v > 65535) return 0;
    return static_cast<uint16_t>(v);
}

// Non-negative decimal; -1 when the text is not one.
long NumberOf(const char* text) {
    if (text == nullptr || *text == '\0') return -1;
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    if (end == text || (end && *end != '\0') || v < 0) return -1;
    return v;
}

void ReadAuthorization(osip_message_t* sip, SipParsedMessage& out) {
    osip_authorization_t* auth = nullptr;
    if (osip_message_get_authorization(sip, 0, &auth) < 0 || auth == nullptr) return;
    out.hasAuthorization = true;
    out.authScheme = Str(osip_authorization_get_auth_type(auth));
    out.digestUserName = Unquote(osip_authorization_get_username(auth));
    out.digestRealm = Unquote(osip_authorization_get_realm(auth));
    out.digestNonce = Unquote(osip_authorization_get_nonce(auth));
    out.digestUri = Unquote(osip_authorization_get_uri(auth));
    out.digestResponse = Unquote(osip_authorization_get_response(auth));
    out.digestAlgorithm = Unquote(osip_authorization_get_algorithm(auth));
    out.digestCNonce = Unquote(osip_authorization_get_cnonce(auth));
    out.digestQop = Unquote(osip_authorization_get_message_qop(auth));
    out.digestNonceCount = Unquote(osip_authorization_get_nonce_count(auth));
}

void ReadContact(osip_message_t* sip, SipParsedMessage& out) {
    osip_contact_t* contact = nullptr;
    if (osip_message_get_contact(sip, 0, &contact) < 0 || contact == nullptr) return;
    out.contactHeader = ToText(contact, osip_contact_to_str);
    if (contact->url != nullptr) {
        out.contactIp = Str(contact->url->host);
        out.contactPort = PortOf(contact->url->port);
        if (out.contactPort == 0 && !out.contactIp.empty()) out.contactPort = 5060;
    }
    osip_generic_param_t* param = nullptr;
    if (out.expires < 0 && osip_contact_param_get_byname(contact, const_cast<char*>("expires"), &param) == 0 &&
        param != nullptr) {
        out.expires = NumberOf(param->gvalue);
    }
}

}  // namespace

std::string SipMessageParser::XmlElementText(const std::string& xml, const std::string& name) {
    const std::string open = "<" + name + ">";
    size_t b = xml.find(open);
    if (b == std::string::npos) return std::string();
    b += open.size();
    size_t e = xml.find("</" + name + ">", b);
    if (e == std::string::npos) return std::string();
    return Trim(xml.substr(b, e - b));
}

std::string SipMessageParser::XmlRootName(const std::string& xml) {
    size_t i = 0;
    while (true) {
        i = xml.find('<', i);
        if (i == std::string::npos || i + 1 >= xml.size()) return std::string();
        char c = xml[i + 1];
        if (c == '?' || c == '!') {
            i = xml.find('>', i);
            if (i == std::string::npos) return std::string();
            continue;
        }
        size_t e = xml.find_first_of(" \t\r\n/>", i + 1);
        if (e == std::string::npos) return std::string();
        return xml.substr(i + 1, e - i - 1);
    }
}

int SipMessageParser::Parse(const char* data, size_t size, SipParsedMessage& out) {
    out = SipParsedMessage();
    if (data == nullptr || size == 0) return kEmpty;
    std::call_once(g_parserInit, [] {
        parser_init();
        // The stack logs refused messages itself; libosip2's own trace stays quiet.
        osip_trace_initialize_func(TRACE_LEVEL0, &DiscardTrace);
        for (int level = 0; level < END_TRACE_LEVEL; ++level) {
            osip_trace_disable_level(static_cast<osip_trace_level_t>(level));
        }
    });
    osip_message_t* sip = nullptr;
    if (osip_message_init(&sip) != 0) return kMalformed;
    int rc = kOk;
    if (osip_message_parse(sip, data, size) != 0) {
        osip_message_free(sip);
        return kMalformed;
    }
    out.isRequest = MSG_IS_REQUEST(sip);
    if (out.isRequest) {
        out.method = Str(sip->sip_method);
        out.requestUri = ToText(sip->req_uri, osip_uri_to_str);
        if (sip->req_uri) {
            out.reqUser = Str(sip->req_uri->username);
            out.reqHost = Str(sip->req_uri->host);
        }
    } else {
        out.statusCode = sip->status_code;
        out.reason = Str(sip->reason_phrase);
    }
    out.callId = ToText(sip->call_id, osip_call_id_to_str);
    if (sip->cseq) {
        out.cseqNumber = Str(sip->cseq->number);
        out.cseqMethod = Str(sip->cseq->method);
    }
    if (sip->from) {
        out.fromHeader = ToText(sip->from, osip_from_to_str);
        if (sip->from->url) out.fromUser = Str(sip->from->url->username);
        osip_generic_param_t* tag = nullptr;
        if (osip_from_get_tag(sip->from, &tag) == 0 && tag) out.fromTag = Str(tag->gvalue);
    }
    if (sip->to) {
        out.toHeader = ToText(sip->to, osip_to_to_str);
        if (sip->to->url) out.toUser = Str(sip->to->url->username);
        osip_generic_param_t* tag = nullptr;
        if (osip_to_get_tag(sip->to, &tag) == 0 && tag) out.toTag = Str(tag->gvalue);
    }
    for (int i = 0;; ++i) {
        osip_via_t* via = nullptr;
        if (osip_message_get_via(sip, i, &via) < 0 || via == nullptr) break;
        out.vias.push_back(ToText(via, osip_via_to_str));
        if (i == 0) {
            osip_generic_param_t* p = nullptr;
            if (osip_via_param_get_byname(via, const_cast<char*>("branch"), &p) == 0 && p)
                out.topBranch = Str(p->gvalue);
            p = nullptr;
            out.topViaRport = osip_via_param_get_byname(via, const_cast<char*>("rport"), &p) == 0;
        }
    }
    osip_header_t* header = nullptr;
    if (osip_message_get_expires(sip, 0, &header) >= 0 && header) out.expires = NumberOf(header->hvalue);
    header = nullptr;
    if (osip_message_header_get_byname(sip, "subject", 0, &header) >= 0 && header) out.subject = Str(header->hvalue);
    ReadContact(sip, out);
    ReadAuthorization(sip, out);
    if (sip->content_type) out.contentType = ToText(sip->content_type, osip_content_type_to_str);
    osip_body_t* body = nullptr;
    if (osip_message_get_body(sip, 0, &body) >= 0 && body && body->body) {
        out.body.assign(body->body, body->length);
        out.bodyRoot = XmlRootName(out.body);
        out.bodyCmdType = XmlElementText(out.body, "CmdType");
    }
    if (out.callId.empty() || out.cseqMethod.empty() || sip->from == nullptr || sip->to == nullptr ||
        out.vias.empty()) {
        rc = kMissingCore;
    }
    osip_message_free(sip);
    return rc;
}

}  // namespace SipStack
}  // namespace KepVesk
