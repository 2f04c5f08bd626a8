// Event subscriptions: notification subscriptions with Renew and
// Unsubscribe, the hand-built fall-back requests, and pull points.
#include <cstring>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"
#include "wsseapi.h"

namespace {

const char* const kWsnt = "http://docs.oasis-open.org/wsn/b-2";
const char* const kRenewAction = "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/RenewRequest";
const char* const kUnsubscribeAction = "http://docs.oasis-open.org/wsn/bw-2/SubscriptionManager/UnsubscribeRequest";
const size_t kEnvelopeSize = 3072;

// Appends as much of `piece` as fits in the envelope's 3071 characters.
void Append(std::string& text, const std::string& piece) {
    if (text.size() < kEnvelopeSize - 1) {
        text.append(piece, 0, kEnvelopeSize - 1 - text.size());
    }
}

// The seconds of an ONVIF relative duration "PT<n>S"; 60 when unreadable.
unsigned long long DurationSeconds(const std::string& text) {
    unsigned long long seconds = 0;
    if (sscanf(text.c_str(), "PT%lluS", &seconds) == 1) {
        return seconds;
    }
    return 60;
}

}  // namespace

bool COnvifSoap::FindList(const std::list<std::string>& ListName, const std::string& strItam) {
    for (const auto& item : ListName) {
        if (item == strItam) {
            return true;
        }
    }
    return false;
}

std::string COnvifSoap::EventTermination() { return GetEventReportTime().substr(0, 32); }

int COnvifSoap::Subscribe(const char* LocalAddress, int ListenPort, std::string& strMessageId,
                          std::string& strSubscriptionId) {
    const char* title = "Onvif soap Subscribe.";
    if (LocalAddress == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point LocalAddress is null.", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    char consumer[128] = {0};
    KEP_SNPRINTF(consumer, sizeof(consumer), sizeof(consumer) - 1, "http://%s:%d/onvif_notify_server/", LocalAddress,
                 ListenPort);
    std::string termination = EventTermination();
    _wsnt__Subscribe req;
    soap_default_wsa5__EndpointReferenceType(nullptr, &req.ConsumerReference);
    req.ConsumerReference.Address = consumer;
    req.InitialTerminationTime = &termination;
    _wsnt__SubscribeResponse rsp;
    int r = Call(
        SoapOp(ONVIF_SERVICE_EVENTS, title),
        [&](struct soap& ctx, const char* ep) { soap_call___tev__Subscribe(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            const wsa5__EndpointReferenceType& ref = rsp.SubscriptionReference;
            if (ref.Address == nullptr) {
                return 0;
            }
            strMessageId = ref.Address;
            if (ref.ReferenceParameters != nullptr && ref.ReferenceParameters->__size > 0 &&
                ref.ReferenceParameters->__any != nullptr && ref.ReferenceParameters->__any[0] != nullptr) {
                strSubscriptionId = ref.ReferenceParameters->__any[0];
            }
            if (strMessageId.empty() && strSubscriptionId.empty()) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] subscibe responce parameter error.", m_szIP);
                return KEP_FAIL;
            }
            return 0;
        });
    req.ConsumerReference.Address = nullptr;
    req.InitialTerminationTime = nullptr;
    return r;
}

int COnvifSoap::Unsubscribe(const char* MessageId, const char* SubscriptionId) {
    if (MessageId == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point MessageId is null.", "Make sure there is something wrong");
        return KEP_FAIL;
    }
    SoapOp op(ONVIF_SERVICE_EVENTS, "Onvi soap unsubscribe.");
    op.wsaTo = MessageId;
    op.endpoint = MessageId;
    _wsnt__Unsubscribe req;
    _wsnt__UnsubscribeResponse rsp;
    bool unreachable = false;
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tev__Unsubscribe(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO("Onvif soap unsubscribe.", "Device[%s] operate success.", m_szIP);
            return 0;
        },
        [&](struct soap& ctx, int code) -> int {
            unreachable = ctx.error == SOAP_TCP_ERROR;
            return code;
        });
    if (r == 0 || unreachable || SubscriptionId == nullptr || SubscriptionId[0] == '\0') {
        return r;
    }
    return UnsubscribeEx(MessageId, SubscriptionId);
}

int COnvifSoap::Renew(const char* MessageId, const char* SubscriptionId) {
    if (MessageId == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point MessageId is null.", "Make sure there is something wrong");
        return KEP_NULL_POINTER;
    }
    SoapOp op(ONVIF_SERVICE_EVENTS, "Onvif soap renew.");
    op.wsaTo = MessageId;
    if (VuzConfigMgr()->GetBoolConfValue("ONVIF_CLIENT_TEST", false)) {
        op.endpoint = MessageId;
    }
    _wsnt__Renew req;
    req.TerminationTime = EventTermination();
    _wsnt__RenewResponse rsp;
    bool unreachable = false;
    int r = Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tev__Renew(&ctx, ep, "", &req, rsp); },
        [](struct soap&) -> int { return 0; },
        [&](struct soap& ctx, int code) -> int {
            unreachable = ctx.error == SOAP_TCP_ERROR;
            return code;
        });
    if (r == 0) {
        return 0;
    }
    if (unreachable) {
        return SOAP_TCP_ERROR;
    }
    if (SubscriptionId == nullptr || SubscriptionId[0] == '\0') {
        return r;
    }
    return RenewEx(MessageId, SubscriptionId);
}

int COnvifSoap::UnsubscribeEx(const char* MessageId, const char* SubscriptionId) {
    return SendSubscriptionRequest(MessageId, SubscriptionId, false, "Onvif soap unsubscribex.");
}

int COnvifSoap::RenewEx(const char* MessageId, const char* SubscriptionId) {
    return SendSubscriptionRequest(MessageId, SubscriptionId, true, "Onvif soap renew ex.");
}

int COnvifSoap::SendSubscriptionRequest(const char* MessageId, const char* SubscriptionId, bool renew,
                                        const char* title) {
    if (MessageId == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point MessageId is null.", "Make sure there is something wrong");
        return KEP_FAIL;
    }
    if (SubscriptionId == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point SubscriptionId is null.", "Make sure there is something wrong");
        return KEP_FAIL;
    }
    std::string envelope;
    {
        // A context only to obtain the WS-Security token the preparation makes.
        CVuzSoap owner;
        if (owner.pSoap == nullptr) {
            KEP_LOGLINE_ERROR(KEP_NULL_POINTER, renew ? "RenewEx by soap error," : "UnsubscribeEx by soap error,",
                              "Fail to malloc memory for soap.");
            return KEP_NULL_POINTER;
        }
        struct soap& ctx = *owner.pSoap;
        char* ignored = nullptr;
        if (PrepareCall(ONVIF_SERVICE_EVENTS, ctx, ignored, false, title) != 0) {
            DestroySoap(&ctx);
            return KEP_FAIL;
        }
        const _wsse__UsernameToken* token = soap_wsse_UsernameToken(&ctx, nullptr);
        if (token == nullptr || token->Username == nullptr || token->Password == nullptr ||
            token->Password->__item == nullptr || token->Nonce == nullptr || token->Nonce->__item == nullptr ||
            token->wsu__Created == nullptr) {
            if (!renew) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Soap parameter is null. ");
            }
            DestroySoap(&ctx);
            return KEP_FAIL;
        }
        Append(envelope, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
        Append(envelope,
               "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
               "xmlns:a=\"http://www.w3.org/2005/08/addressing\"><s:Header>");
        Append(envelope, std::string("<a:Action s:mustUnderstand=\"1\">") +
                             (renew ? kRenewAction : kUnsubscribeAction) + "</a:Action>");
        Append(envelope, "<a:MessageID>urn:uuid:9bcdef20-ef52-4f9f-b409-e8adc157f19b</a:MessageID>");
        Append(envelope,
               "<a:ReplyTo><a:Address>http://www.w3.org/2005/08/addressing/anonymous</a:Address></a:ReplyTo>");
        Append(envelope,
               "<wsse:Security "
               "xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd\" "
               "xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
               "<wsse:UsernameToken><wsse:Username>" +
                   std::string(token->Username) + "</wsse:Username><wsse:Password Type=\"" +
                   std::string(token->Password->Type == nullptr ? "" : token->Password->Type) + "\">" +
                   token->Password->__item + "</wsse:Password><wsse:Nonce>" + token->Nonce->__item +
                   "</wsse:Nonce><wsu:Created>" + token->wsu__Created +
                   "</wsu:Created></wsse:UsernameToken></wsse:Security>");
        DestroySoap(&ctx);
    }
    if (SubscriptionId[0] != '\0') {
        Append(envelope, SubscriptionId);
    }
    if (MessageId[0] != '\0') {
        Append(envelope, std::string("<a:To s:mustUnderstand=\"1\">") + MessageId + "</a:To>");
    }
    Append(envelope,
           "</s:Header><s:Body xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">");
    if (renew) {
        char body[160];
        snprintf(body, sizeof(body), "<Renew xmlns=\"%s\"><TerminationTime>PT%lluS</TerminationTime></Renew>", kWsnt,
                 DurationSeconds(EventTermination()));
        Append(envelope, body);
    } else {
        Append(envelope, std::string("<Unsubscribe xmlns=\"") + kWsnt + "\"/>");
    }
    Append(envelope, "</s:Body></s:Envelope>");

    // Posted to the device's own events end point with its scheme and the
    // session's time-outs, never to an address taken from the answer.
    std::string target = GetServiceEndPoint(ONVIF_SERVICE_EVENTS);
    if (target.empty()) {
        target = GetDevServiceAddr();
    }
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, renew ? "RenewEx by soap error," : "UnsubscribeEx by soap error,",
                          "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    InitSoap(ctx);
    ctx.http_content = "application/soap+xml; charset=utf-8; action=\"\"";
    soap_set_omode(&ctx, SOAP_IO_STORE);
    int r = 0;
    if (soap_connect_command(&ctx, SOAP_POST_FILE, target.c_str(), "") != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Connect peer fail [%s], error[%d].", target.c_str(), ctx.error);
        r = 2;
    } else if (soap_send_raw(&ctx, envelope.data(), envelope.size()) != SOAP_OK || soap_end_send(&ctx) != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Send data fail, error[%d].", ctx.error);
        r = KEP_FAIL;
    } else if (soap_begin_recv(&ctx) != SOAP_OK) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "renew ex rescode[%d]", ctx.status);
        r = KEP_FAIL;
    } else {
        size_t len = 0;
        (void)soap_http_get_body(&ctx, &len);
        (void)soap_end_recv(&ctx);
        if (ctx.status != 200 && ctx.status != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "renew ex rescode[%d]", ctx.status);
            r = KEP_FAIL;
        } else {
            KEP_LOGLINE_INFO(title, "Find 200 or OK.");
        }
    }
    soap_closesock(&ctx);
    DestroySoap(&ctx);
    return r;
}

int COnvifSoap::CreatePullPointSubscription(std::string& MessageId) {
    std::string termination = EventTermination();
    _tev__CreatePullPointSubscription req;
    req.InitialTerminationTime = &termination;
    _tev__CreatePullPointSubscriptionResponse rsp;
    int r = Call(
        SoapOp(ONVIF_SERVICE_EVENTS, "Onvif soap create pull point subscription."),
        [&](struct soap& ctx, const char* ep) {
            soap_call___tev__CreatePullPointSubscription(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            MessageId = rsp.SubscriptionReference.Address == nullptr ? "" : rsp.SubscriptionReference.Address;
            KEP_LOGLINE_DEBUG("Onvif soap create pull point subscription.Message id is:%s.", MessageId.c_str());
            return 0;
        });
    req.InitialTerminationTime = nullptr;
    return r;
}

int COnvifSoap::PullAlarmMessages(const char* MessageId, std::vector<_OnvifNotificationMessage>& notificationMessages) {
    if (MessageId == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Point MessageId is null.", "Make sure there is something wrong");
        return KEP_FAIL;
    }
    SoapOp op(ONVIF_SERVICE_EVENTS, "Onvif soap pull alarm messages.");
    op.wsaTo = MessageId;
    _tev__PullMessages req;
    req.Timeout = 6000;
    req.MessageLimit = 2;
    _tev__PullMessagesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tev__PullMessages(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_DEBUG("Onvif soap get pull point notification.Pull message have alarm size[%d].",
                              static_cast<int>(rsp.wsnt__NotificationMessage.size()));
            (void)ParseAlarmMessages(&rsp, notificationMessages);
            return 0;
        });
}

int COnvifSoap::ParseAlarmMessages(const _tev__PullMessagesResponse* answer,
                                   std::vector<_OnvifNotificationMessage>& notificationMessages) {
    const char* title = "Onvif soap parse alarm messages.";
    if (answer == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "Invalid parameter.");
        return KEP_NULL_POINTER;
    }
    for (const wsnt__NotificationMessageHolderType* entry : answer->wsnt__NotificationMessage) {
        if (entry == nullptr || entry->Topic == nullptr || entry->Topic->__mixed == nullptr ||
            entry->Message.__any == nullptr) {
            KEP_LOGLINE_WARN(title, "Invalid parameter.");
            continue;
        }
        _OnvifNotificationMessage rec;
        rec.topic = entry->Topic->__mixed;
        rec.message = entry->Message.__any;
        rec.addr = m_szIP;
        notificationMessages.push_back(std::move(rec));
        KEP_LOGLINE_DEBUG("Onvif soap parse alarm messages.");
    }
    return 0;
}

int COnvifSoap::ReceiveNotify() {
    // One-way: sent, no answer awaited.
    _wsnt__Notify req;
    return Call(
        SoapOp(ONVIF_SERVICE_EVENTS, "Onvif soap receive notify."),
        [&](struct soap& ctx, const char* ep) { soap_send___tev__Notify(&ctx, ep, "", &req); },
        [](struct soap&) -> int { return 0; });
}

int COnvifSoap::GetEventProperties() {
    const char* title = "Onvif soap get event properties.";
    _tev__GetEventProperties req;
    _tev__GetEventPropertiesResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_EVENTS, title),
        [&](struct soap& ctx, const char* ep) { soap_call___tev__GetEventProperties(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}
