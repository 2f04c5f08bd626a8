// Network settings, firmware upgrade and the system log.
// Values read: "net.ip" (default 192.168.1.64), "net.prefix" (24), "net.dhcp"
// ("true": the address comes from DHCP, "net.dhcp_ip" / "net.dhcp_prefix"),
// "net.ipv6" ("only": an IPv6 interface only, "also": both), "net.mtu"
// (absent: none), "net.gateway", "net.protocols" ("HTTP:80 HTTPS:443 ..."),
// "net.reboot" ("true": a write asks for a reboot), "fw.upload_uri" ("-":
// none; default <base>/upload), "fw.delay", "fw.downtime" (ms), "log.text"
// ("-": no text). Written: "net.set_token", "net.set_ip", "net.set_prefix",
// "net.set_dhcp", "net.set_mtu", "net.set_family", "net.set_gateway",
// "net.set_protocols".
#include "onvif_sim_server.h"
#include "soapH.h"

#include <sstream>

namespace {

const OnvifSimServer& Sim(struct soap* soap) { return *static_cast<const OnvifSimServer*>(soap->user); }

tt__PrefixedIPv4Address* V4(struct soap* soap, const std::string& addr, int prefix) {
    auto* a = soap_new_tt__PrefixedIPv4Address(soap);
    a->Address = addr;
    a->PrefixLength = prefix;
    return a;
}

}  // namespace

int __tds__GetNetworkInterfaces(struct soap* soap, _tds__GetNetworkInterfaces*,
                                _tds__GetNetworkInterfacesResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetNetworkInterfaces");
    if (rc != SOAP_OK) {
        return rc;
    }
    const OnvifSimServer& sim = Sim(soap);
    auto* itf = soap_new_tt__NetworkInterface(soap);
    itf->token = "eth0";
    itf->Enabled = true;
    itf->Info = soap_new_tt__NetworkInterfaceInfo(soap);
    itf->Info->HwAddress = "02:00:00:00:00:01";
    if (sim.HasValue("net.mtu")) {
        itf->Info->MTU = soap_new_int(soap);
        *itf->Info->MTU = sim.IntValue("net.mtu", 1500);
    }
    std::string v6 = sim.Value("net.ipv6");
    if (v6 != "only") {
        itf->IPv4 = soap_new_tt__IPv4NetworkInterface(soap);
        itf->IPv4->Enabled = true;
        itf->IPv4->Config = soap_new_tt__IPv4Configuration(soap);
        itf->IPv4->Config->DHCP = sim.Value("net.dhcp") == "true";
        itf->IPv4->Config->Manual.push_back(
            V4(soap, sim.Value("net.ip", "192.168.1.64"), sim.IntValue("net.prefix", 24)));
        if (itf->IPv4->Config->DHCP) {
            itf->IPv4->Config->FromDHCP =
                V4(soap, sim.Value("net.dhcp_ip", "10.0.0.9"), sim.IntValue("net.dhcp_prefix", 8));
        }
    }
    if (!v6.empty()) {
        itf->IPv6 = soap_new_tt__IPv6NetworkInterface(soap);
        itf->IPv6->Enabled = true;
        itf->IPv6->Config = soap_new_tt__IPv6Configuration(soap);
        itf->IPv6->Config->DHCP = tt__IPv6DHCPConfiguration__Stateless;
        auto* a = soap_new_tt__PrefixedIPv6Address(soap);
        a->Address = "fd00::64";
        a->PrefixLength = 64;
        itf->IPv6->Config->Manual.push_back(a);
    }
    out.NetworkInterfaces.push_back(itf);
    return SOAP_OK;
}

int __tds__SetNetworkInterfaces(struct soap* soap, _tds__SetNetworkInterfaces* in,
                                _tds__SetNetworkInterfacesResponse& out) {
    int rc = Sim(soap).Enter(soap, "SetNetworkInterfaces");
    if (rc != SOAP_OK) {
        return rc;
    }
    const OnvifSimServer& sim = Sim(soap);
    const tt__NetworkInterfaceSetConfiguration* c = in->NetworkInterface;
    sim.SetValue("net.set_token", in->InterfaceToken);
    if (c != nullptr) {
        sim.SetValue("net.set_mtu", c->MTU == nullptr ? "" : std::to_string(*c->MTU));
        if (c->IPv4 != nullptr && !c->IPv4->Manual.empty() && c->IPv4->Manual[0] != nullptr) {
            sim.SetValue("net.set_family", "IPv4");
            sim.SetValue("net.set_ip", c->IPv4->Manual[0]->Address);
            sim.SetValue("net.set_prefix", std::to_string(c->IPv4->Manual[0]->PrefixLength));
            sim.SetValue("net.set_dhcp", c->IPv4->DHCP == nullptr ? "absent" : (*c->IPv4->DHCP ? "true" : "false"));
        } else if (c->IPv6 != nullptr && !c->IPv6->Manual.empty() && c->IPv6->Manual[0] != nullptr) {
            sim.SetValue("net.set_family", "IPv6");
            sim.SetValue("net.set_ip", c->IPv6->Manual[0]->Address);
            sim.SetValue("net.set_prefix", std::to_string(c->IPv6->Manual[0]->PrefixLength));
        } else {
            sim.SetValue("net.set_family", "none");
        }
    }
    out.RebootNeeded = sim.Value("net.reboot") == "true";
    return SOAP_OK;
}

int __tds__GetNetworkDefaultGateway(struct soap* soap, _tds__GetNetworkDefaultGateway*,
                                    _tds__GetNetworkDefaultGatewayResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetNetworkDefaultGateway");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.NetworkGateway = soap_new_tt__NetworkGateway(soap);
    std::string gw = Sim(soap).Value("net.gateway", "192.168.1.1");
    if (!gw.empty()) {
        out.NetworkGateway->IPv4Address.push_back(gw);
    }
    return SOAP_OK;
}

int __tds__SetNetworkDefaultGateway(struct soap* soap, _tds__SetNetworkDefaultGateway* in,
                                    _tds__SetNetworkDefaultGatewayResponse&) {
    int rc = Sim(soap).Enter(soap, "SetNetworkDefaultGateway");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string text;
    for (const auto& a : in->IPv4Address) {
        text += "v4:" + a + ";";
    }
    for (const auto& a : in->IPv6Address) {
        text += "v6:" + a + ";";
    }
    Sim(soap).SetValue("net.set_gateway", text);
    return SOAP_OK;
}

int __tds__GetNetworkProtocols(struct soap* soap, _tds__GetNetworkProtocols*, _tds__GetNetworkProtocolsResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetNetworkProtocols");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::istringstream in(Sim(soap).Value("net.protocols", "HTTP:80 RTSP:554"));
    std::string entry;
    while (in >> entry) {
        size_t colon = entry.find(':');
        std::string name = entry.substr(0, colon);
        auto* p = soap_new_tt__NetworkProtocol(soap);
        p->Name = name == "HTTPS"  ? tt__NetworkProtocolType__HTTPS
                  : name == "RTSP" ? tt__NetworkProtocolType__RTSP
                                   : tt__NetworkProtocolType__HTTP;
        p->Enabled = true;
        if (colon != std::string::npos) {
            p->Port.push_back(atoi(entry.c_str() + colon + 1));
        }
        out.NetworkProtocols.push_back(p);
    }
    return SOAP_OK;
}

int __tds__SetNetworkProtocols(struct soap* soap, _tds__SetNetworkProtocols* in, _tds__SetNetworkProtocolsResponse&) {
    int rc = Sim(soap).Enter(soap, "SetNetworkProtocols");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string text;
    for (const tt__NetworkProtocol* p : in->NetworkProtocols) {
        if (p != nullptr) {
            text += std::to_string(static_cast<int>(p->Name)) + ":" +
                    (p->Port.empty() ? std::string() : std::to_string(p->Port[0])) + (p->Enabled ? "+" : "-") + ";";
        }
    }
    Sim(soap).SetValue("net.set_protocols", text);
    return SOAP_OK;
}

int __tds__StartFirmwareUpgrade(struct soap* soap, _tds__StartFirmwareUpgrade*,
                                _tds__StartFirmwareUpgradeResponse& out) {
    int rc = Sim(soap).Enter(soap, "StartFirmwareUpgrade");
    if (rc != SOAP_OK) {
        return rc;
    }
    std::string uri = Sim(soap).Value("fw.upload_uri", Sim(soap).BaseUrl() + "/upload");
    out.UploadUri = uri == "-" ? "" : uri;
    out.UploadDelay = static_cast<LONG64>(Sim(soap).NumberValue("fw.delay", 0));
    out.ExpectedDownTime = static_cast<LONG64>(Sim(soap).NumberValue("fw.downtime", 60000));
    return SOAP_OK;
}

int __tds__UpgradeSystemFirmware(struct soap* soap, _tds__UpgradeSystemFirmware*,
                                 _tds__UpgradeSystemFirmwareResponse&) {
    return Sim(soap).Enter(soap, "UpgradeSystemFirmware");
}

int __tds__GetSystemLog(struct soap* soap, _tds__GetSystemLog*, _tds__GetSystemLogResponse& out) {
    int rc = Sim(soap).Enter(soap, "GetSystemLog");
    if (rc != SOAP_OK) {
        return rc;
    }
    out.SystemLog = soap_new_tt__SystemLog(soap);
    std::string text = Sim(soap).Value("log.text", "boot ok\nlink up");
    if (text != "-") {
        out.SystemLog->String = soap_new_std__string(soap);
        *out.SystemLog->String = text;
    }
    return SOAP_OK;
}
