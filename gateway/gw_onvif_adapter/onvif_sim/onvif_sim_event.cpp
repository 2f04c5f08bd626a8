// The event service: subscriptions, pull points and their messages.
// Values read: "ev.address" (the subscription address answered; "-" for an
// empty one), "ev.no_reference" ("true": no reference parameters),
// "ev.renew_faults" / "ev.unsubscribe_faults" (that many calls are refused
// before the next succeeds), "ev.messages" (pull answer: entries separated
// by "|", each "<topic>;<message XML>", an empty topic leaves the topic out).
// Values written: "ev.consumer", "ev.initial", "ev.renewals" (the
// termination times asked, one per line), "ev.renew_to", "ev.unsubscribed"
// (count), "ev.pull_to", "ev.pull_timeout".
#include "onvif_sim_server.h"
#include "soapH.h"

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

// Counts down a configured number of refusals: true when this call is refused.
bool RefuseOnce(struct soap* soap, const char* key) {
    int left = Sim(soap).IntValue(key, 0);
    if (left <= 0) {
        return false;
    }
    Sim(soap).SetValue(key, std::to_string(left - 1));
    return true;
}

const char* HeaderTo(struct soap* soap) {
    return soap->header == nullptr || soap->header->wsa5__To == nullptr ? "" : soap->header->wsa5__To;
}

}  // namespace

int __tev__Subscribe(struct soap* soap, _wsnt__Subscribe* in, _wsnt__SubscribeResponse& out) {
    int rc = Sim(soap).Enter(soap, "Subscribe");
    if (rc != SOAP_OK) {
        return rc;
    }
    const OnvifSimServer& sim = Sim(soap);
    sim.SetValue("ev.consumer", in->ConsumerReference.Address == nullptr ? "" : in->ConsumerReference.Address);
    sim.SetValue("ev.initial", in->InitialTerminationTime == nullptr ? "" : *in->InitialTerminationTime);
    std::string address = sim.Value("ev.address", sim.BaseUrl() + "/onvif/Subscription?Idx=7");
    soap_default_wsa5__EndpointReferenceType(soap, &out.SubscriptionReference);
    out.SubscriptionReference.Address = soap_strdup(soap, address == "-" ? "" : address.c_str());
    if (sim.Value("ev.no_reference") != "true") {
        auto* params = soap_new_wsa5__ReferenceParametersType(soap);
        soap_default_wsa5__ReferenceParametersType(soap, params);
        params->__size = 1;
        params->__any = static_cast<char**>(soap_malloc(soap, sizeof(char*)));
        params->__any[0] = soap_strdup(soap, "<sim:SubscriptionId xmlns:sim=\"urn:onvif-sim\">7</sim:SubscriptionId>");
        out.SubscriptionReference.ReferenceParameters = params;
    }
    return SOAP_OK;
}

int __tev__Renew(struct soap* soap, _wsnt__Renew* in, _wsnt__RenewResponse& out) {
    int rc = Sim(soap).Enter(soap, "Renew");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (RefuseOnce(soap, "ev.renew_faults")) {
        return soap_receiver_fault(soap, "Renew refused", nullptr);
    }
    Sim(soap).AppendValue("ev.renewals", in->TerminationTime);
    Sim(soap).SetValue("ev.renew_to", HeaderTo(soap));
    out.TerminationTime = in->TerminationTime;
    return SOAP_OK;
}

int __tev__Unsubscribe(struct soap* soap, _wsnt__Unsubscribe*, _wsnt__UnsubscribeResponse&) {
    int rc = Sim(soap).Enter(soap, "Unsubscribe");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (RefuseOnce(soap, "ev.unsubscribe_faults")) {
        return soap_receiver_fault(soap, "Unsubscribe refused", nullptr);
    }
    Sim(soap).SetValue("ev.unsubscribed", std::to_string(Sim(soap).IntValue("ev.unsubscribed", 0) + 1));
    return SOAP_OK;
}

int __tev__CreatePullPointSubscription(struct soap* soap, _tev__CreatePullPointSubscription* in,
                                       _tev__CreatePullPointSubscriptionResponse& out) {
    int rc = Sim(soap).Enter(soap, "CreatePullPointSubscription");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("ev.initial", in->InitialTerminationTime == nullptr ? "" : *in->InitialTerminationTime);
    soap_default_wsa5__EndpointReferenceType(soap, &out.SubscriptionReference);
    out.SubscriptionReference.Address = soap_strdup(soap, (Sim(soap).BaseUrl() + "/onvif/PullPoint/1").c_str());
    out.wsnt__CurrentTime = "2026-01-01T00:00:00Z";
    out.wsnt__TerminationTime = "2026-01-01T00:01:00Z";
    return SOAP_OK;
}

int __tev__PullMessages(struct soap* soap, _tev__PullMessages* in, _tev__PullMessagesResponse& out) {
    int rc = Sim(soap).Enter(soap, "PullMessages");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("ev.pull_to", HeaderTo(soap));
    Sim(soap).SetValue("ev.pull_timeout", std::to_string(in->Timeout) + " " + std::to_string(in->MessageLimit));
    out.CurrentTime = "2026-01-01T00:00:00Z";
    out.TerminationTime = "2026-01-01T00:01:00Z";
    std::string all = Sim(soap).Value("ev.messages");
    size_t pos = 0;
    while (!all.empty() && pos <= all.size()) {
        size_t end = all.find('|', pos);
        std::string entry = all.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t semi = entry.find(';');
        std::string topic = entry.substr(0, semi);
        std::string message = semi == std::string::npos ? "" : entry.substr(semi + 1);
        auto* holder = soap_new_wsnt__NotificationMessageHolderType(soap);
        if (!topic.empty()) {
            holder->Topic = soap_new_wsnt__TopicExpressionType(soap);
            holder->Topic->Dialect = "http://www.onvif.org/ver10/tev/topicExpression/ConcreteSet";
            holder->Topic->__mixed = soap_strdup(soap, topic.c_str());
        }
        holder->Message.__any = soap_strdup(soap, message.c_str());
        out.wsnt__NotificationMessage.push_back(holder);
        if (end == std::string::npos) {
            break;
        }
        pos = end + 1;
    }
    return SOAP_OK;
}

int __tev__GetEventProperties(struct soap* soap, _tev__GetEventProperties*, _tev__GetEventPropertiesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetEventProperties");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.TopicNamespaceLocation.push_back("http://www.onvif.org/onvif/ver10/topics/topicns.xml");
    out.wsnt__FixedTopicSet = true;
    return SOAP_OK;
}

int __tev__Notify(struct soap* soap, _wsnt__Notify*) {
    Sim(soap).SetValue("ev.notified", "true");
    return soap_send_empty_response(soap, SOAP_OK);
}
