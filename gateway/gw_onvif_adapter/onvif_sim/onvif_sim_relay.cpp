// Relay outputs and digital inputs.
// Values read: "relay.tokens" (space-separated, device order; default
// RelayOutput_1.. for the configured "relays"), per relay "relay.<t>.mode"
// (Monostable/Bistable), "relay.<t>.idle" (open/closed), "relay.<t>.delay"
// (ms), "relay.<t>.no_settings" ("true"). Written: those settings, and
// "relay.<t>.state" (active/inactive), "relay.state_writes" (count).
// Digital inputs: DigitalInput_1.. for the configured "inputs".
#include "onvif_sim_server.h"
#include "soapH.h"

#include <sstream>
#include <vector>

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

std::vector<std::string> RelayTokens(struct soap* soap) {
    std::vector<std::string> out;
    std::string listed = Sim(soap).Value("relay.tokens");
    if (!listed.empty()) {
        std::istringstream in(listed);
        std::string t;
        while (in >> t) {
            out.push_back(t);
        }
        return out;
    }
    for (int i = 1; i <= Sim(soap).Config().relays; ++i) {
        out.push_back("RelayOutput_" + std::to_string(i));
    }
    return out;
}

std::string Key(const std::string& token, const char* field) { return "relay." + token + "." + field; }

bool Known(struct soap* soap, const std::string& token) {
    for (const auto& t : RelayTokens(soap)) {
        if (t == token) {
            return true;
        }
    }
    return false;
}

int NoRelay(struct soap* soap) {
    return soap_sender_fault_subcode(soap, "ter:RelayToken", "Unknown relay token", nullptr);
}

}  // namespace

int __tds__GetRelayOutputs(struct soap* soap, _tds__GetRelayOutputs*, _tds__GetRelayOutputsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetRelayOutputs");
    if (rc != SOAP_OK) {
        return rc;
    }
    const OnvifSimServer& sim = Sim(soap);
    for (const auto& t : RelayTokens(soap)) {
        auto* relay = soap_new_tt__RelayOutput(soap);
        relay->token = t;
        if (sim.Value(Key(t, "no_settings")) != "true") {
            relay->Properties = soap_new_tt__RelayOutputSettings(soap);
            relay->Properties->Mode =
                sim.Value(Key(t, "mode")) == "Bistable" ? tt__RelayMode__Bistable : tt__RelayMode__Monostable;
            relay->Properties->DelayTime = static_cast<LONG64>(sim.NumberValue(Key(t, "delay"), 1000));
            relay->Properties->IdleState =
                sim.Value(Key(t, "idle")) == "open" ? tt__RelayIdleState__open : tt__RelayIdleState__closed;
        }
        out.RelayOutputs.push_back(relay);
    }
    return SOAP_OK;
}

int __tds__SetRelayOutputSettings(struct soap* soap, _tds__SetRelayOutputSettings* in,
                                  _tds__SetRelayOutputSettingsResponse&) {
    int rc = Sim(soap).Enter(soap, "SetRelayOutputSettings");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (!Known(soap, in->RelayOutputToken) || in->Properties == nullptr) {
        return NoRelay(soap);
    }
    const std::string& t = in->RelayOutputToken;
    Sim(soap).SetValue(Key(t, "mode"), in->Properties->Mode == tt__RelayMode__Bistable ? "Bistable" : "Monostable");
    Sim(soap).SetValue(Key(t, "delay"), std::to_string(in->Properties->DelayTime));
    Sim(soap).SetValue(Key(t, "idle"), in->Properties->IdleState == tt__RelayIdleState__open ? "open" : "closed");
    return SOAP_OK;
}

int __tds__SetRelayOutputState(struct soap* soap, _tds__SetRelayOutputState* in, _tds__SetRelayOutputStateResponse&) {
    int rc = Sim(soap).Enter(soap, "SetRelayOutputState");
    if (rc != SOAP_OK) {
        return rc;
    }
    if (!Known(soap, in->RelayOutputToken)) {
        return NoRelay(soap);
    }
    Sim(soap).SetValue(Key(in->RelayOutputToken, "state"),
                       in->LogicalState == tt__RelayLogicalState__active ? "active" : "inactive");
    Sim(soap).SetValue("relay.state_writes", std::to_string(Sim(soap).IntValue("relay.state_writes", 0) + 1));
    return SOAP_OK;
}

int __tmd__GetDigitalInputs(struct soap* soap, _tmd__GetDigitalInputs*, _tmd__GetDigitalInputsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetDigitalInputs");
    if (rc != SOAP_OK) {
        return rc;
    }
    for (int i = 1; i <= Sim(soap).Config().inputs; ++i) {
        auto* input = soap_new_tt__DigitalInput(soap);
        input->token = "DigitalInput_" + std::to_string(i);
        out.DigitalInputs.push_back(input);
    }
    return SOAP_OK;
}
