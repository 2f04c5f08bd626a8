// Network settings of the device: first interface, default gateway, web
// service port, and the device service address discovery found.
#include <cstring>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzUtility.h"
#include "soapH.h"
#include "vuz_onvif_dev.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kNetTitle = "Onvif soap network settings.";

void Copy128(char (&field)[129], const std::string& text) {
    memset(field, 0, sizeof(field));
    KEP_SNPRINTF(field, sizeof(field), sizeof(field) - 1, "%s", text.c_str());
}

SoapOp NetOp(const char* reportTitle, int faultResult) {
    SoapOp op(ONVIF_SERVICE_DEVICE, kNetTitle);
    if (reportTitle != nullptr) {
        op.report = SoapReport::Device;
        op.reportTitle = reportTitle;
        op.reportCode = faultResult;
    }
    op.faultResult = faultResult;
    return op;
}

}  // namespace

int COnvifSoap::GetNetworkInterfaces(PU_NET_CONF_STRU& stNetConf) {
    _tds__GetNetworkInterfaces req;
    _tds__GetNetworkInterfacesResponse rsp;
    return Call(
        NetOp("OnvifSDK Get Network Interfaces ", KEP_VUZ_ONVIF_SOAP_OPER_FAIL),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetNetworkInterfaces(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            unsigned prefix = 24;
            const tt__NetworkInterface* itf = rsp.NetworkInterfaces.empty() ? nullptr : rsp.NetworkInterfaces[0];
            if (itf != nullptr) {
                if (itf->Info != nullptr) {
                    if (itf->Info->MTU != nullptr) {
                        stNetConf.nMaxMTU = static_cast<uint32_t>(*itf->Info->MTU);
                    }
                    if (!itf->Info->HwAddress.empty()) {
                        Copy128(stNetConf.czMACAddr, itf->Info->HwAddress);
                    }
                }
                if (itf->IPv4 != nullptr) {
                    const tt__IPv4Configuration* c = itf->IPv4->Config;
                    const tt__PrefixedIPv4Address* addr = nullptr;
                    if (c != nullptr) {
                        addr = c->DHCP ? c->FromDHCP : (c->Manual.empty() ? nullptr : c->Manual[0]);
                    }
                    if (addr != nullptr && !addr->Address.empty()) {
                        Copy128(stNetConf.czDevIP, addr->Address);
                        prefix = static_cast<unsigned>(addr->PrefixLength);
                        stNetConf.nNTPIPType = 0;
                    }
                } else if (itf->IPv6 != nullptr) {
                    const tt__IPv6Configuration* c = itf->IPv6->Config;
                    if (c != nullptr && !c->Manual.empty() && c->Manual[0] != nullptr &&
                        !c->Manual[0]->Address.empty()) {
                        Copy128(stNetConf.czDevIP, c->Manual[0]->Address);
                        prefix = static_cast<unsigned>(c->Manual[0]->PrefixLength);
                        stNetConf.nNTPIPType = 1;
                    }
                } else {
                    KEP_LOGLINE_WARN(kNetTitle, "Failed to get network interfaces.");
                }
            }
            if (prefix <= 32) {
                VuzUtility().ConvertNetMaskFromNumToString(prefix, stNetConf.czSubNetMask,
                                                           sizeof(stNetConf.czSubNetMask));
            }
            KEP_LOGLINE_INFO(kNetTitle, "Device IP addr[%s], netmask[%s], mtu[%u].", stNetConf.czDevIP,
                             stNetConf.czSubNetMask, stNetConf.nMaxMTU);
            return 0;
        });
}

int COnvifSoap::GetNetworkDefaultGateway(PU_NET_CONF_STRU& stNetConf) {
    _tds__GetNetworkDefaultGateway req;
    _tds__GetNetworkDefaultGatewayResponse rsp;
    return Call(
        NetOp("OnvifSDK Get Network Default Gateway ", 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetNetworkDefaultGateway(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.NetworkGateway != nullptr && !rsp.NetworkGateway->IPv4Address.empty()) {
                Copy128(stNetConf.czDevGWIP, rsp.NetworkGateway->IPv4Address[0]);
            }
            return 0;
        });
}

int COnvifSoap::GetNetworkProtocols(PU_NET_CONF_STRU& stNetConf) {
    stNetConf.nDevPort = m_nPort;
    _tds__GetNetworkProtocols req;
    _tds__GetNetworkProtocolsResponse rsp;
    tt__NetworkProtocolType wanted = m_useByTls ? tt__NetworkProtocolType__HTTPS : tt__NetworkProtocolType__HTTP;
    return Call(
        NetOp("OnvifSDK Get Network Protocols ", KEP_VUZ_ONVIF_SOAP_OPER_FAIL),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetNetworkProtocols(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            for (const tt__NetworkProtocol* p : rsp.NetworkProtocols) {
                if (p != nullptr && p->Name == wanted && !p->Port.empty()) {
                    stNetConf.nDevPort = static_cast<uint16_t>(p->Port[0]);
                }
            }
            if (stNetConf.nDevPort == 144) {
                return KEP_FAIL;
            }
            KEP_LOGLINE_INFO(kNetTitle, "Device[%s] operate success. port=%d", m_szIP, stNetConf.nDevPort);
            return 0;
        });
}

int COnvifSoap::SetNetworkInterfaces(const PU_NET_CONF_STRU& stNetConf) {
    KEP_LOGLINE_INFO(kNetTitle, "DevGwip[%s], DevIP[%s], SubNetMask[%s], DevPort[%d], MaxMTU[%u], NTPIPType[%u] ",
                     stNetConf.czDevGWIP, stNetConf.czDevIP, stNetConf.czSubNetMask, stNetConf.nDevPort,
                     stNetConf.nMaxMTU, stNetConf.nNTPIPType);
    _tds__GetNetworkInterfaces req;
    _tds__GetNetworkInterfacesResponse rsp;
    return Call(
        NetOp("OnvifSDK Set Network Interfaces: Get NetInfa", 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__GetNetworkInterfaces(&ctx, ep, "", &req, rsp); },
        [&](struct soap& ctx) -> int {
            const tt__NetworkInterface* itf = rsp.NetworkInterfaces.empty() ? nullptr : rsp.NetworkInterfaces[0];
            if (itf == nullptr || itf->token.empty()) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kNetTitle, "Failed to get token from the get network interfaces response.");
                return KEP_FAIL;
            }
            // Built in the reading context, which lives until the write is done.
            auto* cfg = soap_new_tt__NetworkInterfaceSetConfiguration(&ctx);
            if (cfg == nullptr) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kNetTitle,
                                  "Failed to alloc the memory for the set network interfaces configuration.");
                return KEP_FAIL;
            }
            cfg->Enabled = soap_new_bool(&ctx);
            *cfg->Enabled = true;
            cfg->MTU = soap_new_int(&ctx);
            *cfg->MTU = itf->Info != nullptr && itf->Info->MTU != nullptr ? *itf->Info->MTU : 1500;
            unsigned prefix = 24;
            unsigned fromMask = 0;
            if (VuzUtility().ConvertNetMaskFromStringToNum(stNetConf.czSubNetMask, fromMask) == 0) {
                prefix = fromMask;
            }
            std::string address(stNetConf.czDevIP, strnlen(stNetConf.czDevIP, sizeof(stNetConf.czDevIP)));
            if (stNetConf.nNTPIPType == 0) {
                cfg->IPv4 = soap_new_tt__IPv4NetworkInterfaceSetConfiguration(&ctx);
                auto* manual = soap_new_tt__PrefixedIPv4Address(&ctx);
                if (cfg->IPv4 == nullptr || manual == nullptr) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, kNetTitle,
                                      "Failed to alloc the memory for the set network interfaces IPv4 address "
                                      "configuration.");
                    return KEP_FAIL;
                }
                cfg->IPv4->Enabled = soap_new_bool(&ctx);
                *cfg->IPv4->Enabled = true;
                manual->Address = address;
                manual->PrefixLength = static_cast<int>(prefix);
                cfg->IPv4->Manual.push_back(manual);
                if (itf->IPv4 != nullptr && itf->IPv4->Config != nullptr) {
                    cfg->IPv4->DHCP = soap_new_bool(&ctx);
                    *cfg->IPv4->DHCP = itf->IPv4->Config->DHCP;
                }
            } else if (stNetConf.nNTPIPType == 1) {
                cfg->IPv6 = soap_new_tt__IPv6NetworkInterfaceSetConfiguration(&ctx);
                auto* manual = soap_new_tt__PrefixedIPv6Address(&ctx);
                if (cfg->IPv6 == nullptr || manual == nullptr) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, kNetTitle,
                                      "Failed to alloc the memory for the set network interfaces IPv6 address "
                                      "configuration.");
                    return KEP_FAIL;
                }
                cfg->IPv6->Enabled = soap_new_bool(&ctx);
                *cfg->IPv6->Enabled = true;
                if (itf->IPv6 != nullptr && itf->IPv6->Config != nullptr) {
                    cfg->IPv6->AcceptRouterAdvert = itf->IPv6->Config->AcceptRouterAdvert;
                    cfg->IPv6->DHCP = &itf->IPv6->Config->DHCP;
                }
                manual->Address = address;
                manual->PrefixLength = static_cast<int>(prefix);
                cfg->IPv6->Manual.push_back(manual);
            } else {
                KEP_LOGLINE_WARN(kNetTitle, "Unkown ip type.");
            }
            _tds__SetNetworkInterfaces set;
            set.InterfaceToken = itf->token;
            set.NetworkInterface = cfg;
            _tds__SetNetworkInterfacesResponse done;
            int r = Call(
                NetOp("OnvifSDK Set Network Interfaces", 0),
                [&](struct soap& c, const char* ep) { soap_call___tds__SetNetworkInterfaces(&c, ep, "", &set, done); },
                [&](struct soap&) -> int {
                    if (done.RebootNeeded) {
                        SetRebootNeed(true);
                    }
                    KEP_LOGLINE_INFO(kNetTitle, "Is need reboot[%d]", done.RebootNeeded ? 1 : 0);
                    return 0;
                });
            set.NetworkInterface = nullptr;
            return r;
        });
}

int COnvifSoap::SetNetworkDefaultGateway(const PU_NET_CONF_STRU& stNetConf) {
    _tds__SetNetworkDefaultGateway req;
    std::string gateway(stNetConf.czDevGWIP, strnlen(stNetConf.czDevGWIP, sizeof(stNetConf.czDevGWIP)));
    if (stNetConf.nNTPIPType == 0) {
        req.IPv4Address.push_back(gateway);
    } else if (stNetConf.nNTPIPType == 1) {
        req.IPv6Address.push_back(gateway);
    } else {
        KEP_LOGLINE_WARN(kNetTitle, "NTPIPType=%d", stNetConf.nNTPIPType);
    }
    _tds__SetNetworkDefaultGatewayResponse rsp;
    return Call(
        NetOp("OnvifSDK Set Network Default Gateway", 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__SetNetworkDefaultGateway(&ctx, ep, "", &req, rsp); },
        [](struct soap&) -> int { return 0; });
}

int COnvifSoap::SetNetworkProtocols(const PU_NET_CONF_STRU& stNetConf) {
    tt__NetworkProtocol protocol;
    protocol.Name = m_useByTls ? tt__NetworkProtocolType__HTTPS : tt__NetworkProtocolType__HTTP;
    protocol.Enabled = true;
    protocol.Port.push_back(stNetConf.nDevPort);
    _tds__SetNetworkProtocols req;
    req.NetworkProtocols.push_back(&protocol);
    _tds__SetNetworkProtocolsResponse rsp;
    int r = Call(
        NetOp(nullptr, 0),
        [&](struct soap& ctx, const char* ep) { soap_call___tds__SetNetworkProtocols(&ctx, ep, "", &req, rsp); },
        [](struct soap&) -> int { return 0; });
    req.NetworkProtocols.clear();
    return r;
}

void COnvifSoap::SetDevServiceAddr(const char* pszDevServiceAddr, unsigned short uiPort) {
    if (pszDevServiceAddr == nullptr) {
        return;
    }
    KEP_LOGLINE_INFO(kNetTitle, "Service addr is[%s].", pszDevServiceAddr);
    {
        std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
        memset(m_szDevServiceAddr, 0, sizeof(m_szDevServiceAddr));
        KEP_SNPRINTF(m_szDevServiceAddr, sizeof(m_szDevServiceAddr), sizeof(m_szDevServiceAddr) - 1, "%s",
                     pszDevServiceAddr);
    }
    if (m_pOnvifDev != nullptr) {
        m_pOnvifDev->SetPort(uiPort);
        m_pOnvifDev->SetIsGetDevServiceAddr(true);
    }
    SetLoginState(enOnvif_Login_State_Add_Wsse_Force);
}
