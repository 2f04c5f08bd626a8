// Multicast: the multicast part a write carries is recorded as
// "mc.<configuration token>" ("address:port:ttl:autostart"), the start and
// stop as "mc.streaming.<profile token>" (true/false). Metadata
// configurations are "MDC_1".
#include "onvif_sim_server.h"
#include "soapH.h"

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

std::string Text(const tt__MulticastConfiguration* m) {
    if (m == nullptr) {
        return "none";
    }
    std::string addr = m->Address != nullptr && m->Address->IPv4Address != nullptr ? *m->Address->IPv4Address : "";
    return addr + ":" + std::to_string(m->Port) + ":" + std::to_string(m->TTL) + ":" + (m->AutoStart ? "1" : "0");
}

}  // namespace

int __trt__StartMulticastStreaming(struct soap* soap, _trt__StartMulticastStreaming* in,
                                   _trt__StartMulticastStreamingResponse&) {
    int rc = Sim(soap).Enter(soap, "StartMulticastStreaming");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("mc.streaming." + in->ProfileToken, "true");
    return SOAP_OK;
}

int __trt__StopMulticastStreaming(struct soap* soap, _trt__StopMulticastStreaming* in,
                                  _trt__StopMulticastStreamingResponse&) {
    int rc = Sim(soap).Enter(soap, "StopMulticastStreaming");
    if (rc != SOAP_OK) {
        return rc;
    }
    Sim(soap).SetValue("mc.streaming." + in->ProfileToken, "false");
    return SOAP_OK;
}

int __trt__GetMetadataConfiguration(struct soap* soap, _trt__GetMetadataConfiguration* in,
                                    _trt__GetMetadataConfigurationResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetMetadataConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.Configuration = soap_new_tt__MetadataConfiguration(soap);
    out.Configuration->token = in->ConfigurationToken;
    out.Configuration->Name = in->ConfigurationToken;
    return SOAP_OK;
}

int __trt__SetMetadataConfiguration(struct soap* soap, _trt__SetMetadataConfiguration* in,
                                    _trt__SetMetadataConfigurationResponse&) {
    int rc = Sim(soap).Enter(soap, "SetMetadataConfiguration");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (in->Configuration != nullptr) {
        Sim(soap).SetValue("mc." + in->Configuration->token, Text(in->Configuration->Multicast));
    }
    return SOAP_OK;
}
