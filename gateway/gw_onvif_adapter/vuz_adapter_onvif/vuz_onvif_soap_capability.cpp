// Capabilities and service end points: GetCapabilities fills the record,
// GetServices finds the media2 address.
#include "vuz_onvif_soap.h"

#include <cstring>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "soapH.h"
#include "vuz_onvif_soap_call.h"
#include "vuz_onvif_dev.h"

void COnvifSoap::CopyAddress(char* field, size_t size, size_t count, const std::string& addr) {
    memset(field, 0, size);
    KEP_SNPRINTF(field, size, count, "%s", addr.c_str());
    if (m_useByTls) {
        ConvertToHttpsURL(field, static_cast<unsigned>(size), m_nPort);
    }
}

int COnvifSoap::GetCapabilities() {
    SoapOp op(ONVIF_SERVICE_DEVICE, "Onvif soap get capabilities.");
    op.endpoint = GetDevServiceAddr();
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK : Get Capabilities";
    op.param = "soap info[" + toString() + "]";
    _tds__GetCapabilities req;
    req.Category.push_back(tt__CapabilityCategory__All);
    _tds__GetCapabilitiesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__GetCapabilities(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int { return StoreCapabilities(rsp.Capabilities); });
}

int COnvifSoap::StoreCapabilities(const tt__Capabilities* caps) {
    {
        std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
        m_Capabilities.Init();
        _OnvifCapabilities& rec = m_Capabilities;
        if (caps != nullptr) {
            if (caps->Analytics != nullptr && !caps->Analytics->XAddr.empty()) {
                CopyAddress(rec.Analytics.XAddr, sizeof(rec.Analytics.XAddr), 128, caps->Analytics->XAddr);
                rec.Analytics.RuleSupport = caps->Analytics->RuleSupport;
                rec.Analytics.AnalyticsModuleSupport = caps->Analytics->AnalyticsModuleSupport;
            }
            if (caps->Device != nullptr && !caps->Device->XAddr.empty()) {
                CopyAddress(rec.Device.XAddr, sizeof(rec.Device.XAddr), 127, caps->Device->XAddr);
                const tt__SystemCapabilities* sys = caps->Device->System;
                if (sys != nullptr) {
                    rec.Device.DiscoveryResolve = sys->DiscoveryResolve;
                    rec.Device.DiscoveryBye = sys->DiscoveryBye;
                    rec.Device.RemoteDiscovery = sys->RemoteDiscovery;
                    rec.Device.SystemBackup = sys->SystemBackup;
                    rec.Device.SystemLogging = sys->SystemLogging;
                    rec.Device.FirmwareUpgrade = sys->FirmwareUpgrade;
                    if (sys->Extension != nullptr && sys->Extension->HttpFirmwareUpgrade != nullptr) {
                        rec.Device.HttpFirmwareUpgrade = *sys->Extension->HttpFirmwareUpgrade;
                    }
                    if (!sys->SupportedVersions.empty() && sys->SupportedVersions[0] != nullptr) {
                        rec.Device.Version.Major = sys->SupportedVersions[0]->Major;
                        rec.Device.Version.Minor = sys->SupportedVersions[0]->Minor;
                    }
                }
            }
            if (caps->Events != nullptr && !caps->Events->XAddr.empty()) {
                CopyAddress(rec.Event.XAddr, sizeof(rec.Event.XAddr), 127, caps->Events->XAddr);
                rec.Event.WSSubscriptionPolicySupport = caps->Events->WSSubscriptionPolicySupport;
                rec.Event.WSPullPointSupport = caps->Events->WSPullPointSupport;
                rec.Event.WSPausableSubscriptionManagerInterfaceSupport =
                    caps->Events->WSPausableSubscriptionManagerInterfaceSupport;
            }
            if (caps->Imaging != nullptr && !caps->Imaging->XAddr.empty()) {
                CopyAddress(rec.Imaging.XAddr, sizeof(rec.Imaging.XAddr), 127, caps->Imaging->XAddr);
            }
            if (caps->Media != nullptr && !caps->Media->XAddr.empty()) {
                CopyAddress(rec.Media.XAddr, sizeof(rec.Media.XAddr), 127, caps->Media->XAddr);
                const tt__RealTimeStreamingCapabilities* s = caps->Media->StreamingCapabilities;
                if (s != nullptr) {
                    if (s->RTPMulticast != nullptr) {
                        rec.Media.Streaming.RTPMulticast = *s->RTPMulticast;
                    }
                    if (s->RTP_USCORETCP != nullptr) {
                        rec.Media.Streaming.RTP_USCORETCP = *s->RTP_USCORETCP;
                    }
                    if (s->RTP_USCORERTSP_USCORETCP != nullptr) {
                        rec.Media.Streaming.RTP_USCORERTSP_USCORETCP = *s->RTP_USCORERTSP_USCORETCP;
                    }
                }
            }
            if (caps->PTZ != nullptr && !caps->PTZ->XAddr.empty()) {
                CopyAddress(rec.PTZ.XAddr, sizeof(rec.PTZ.XAddr), 127, caps->PTZ->XAddr);
            }
            const tt__CapabilitiesExtension* ext = caps->Extension;
            if (ext != nullptr) {
                if (ext->Replay != nullptr && !ext->Replay->XAddr.empty()) {
                    CopyAddress(rec.Replay.XAddr, sizeof(rec.Replay.XAddr), 127, ext->Replay->XAddr);
                }
                if (ext->Search != nullptr && !ext->Search->XAddr.empty()) {
                    CopyAddress(rec.Search.XAddr, sizeof(rec.Search.XAddr), 127, ext->Search->XAddr);
                    m_bSupportFindRecording = true;
                }
                if (ext->DeviceIO != nullptr && !ext->DeviceIO->XAddr.empty()) {
                    CopyAddress(rec.DeviceIO.XAddr, sizeof(rec.DeviceIO.XAddr), 127, ext->DeviceIO->XAddr);
                    KEP_LOGLINE_DEBUG("Onvif soap get deviceio, xaddr[%s]", rec.DeviceIO.XAddr);
                }
            }
            KEP_LOGLINE_DEBUG("Onvif soap get capabilities before, Search[%s], Replay[%s]", rec.Search.XAddr,
                              rec.Replay.XAddr);
        }
    }
    return 0;
}

int COnvifSoap::GetCapabilitiesByService() {
    SoapOp op(ONVIF_SERVICE_DEVICE, "Onvif soap get capabilities by service.");
    op.endpoint = GetDevServiceAddr();
    op.report = SoapReport::Link;
    op.reportTitle = " OnvifSDK: Get Capabilities by service";
    op.param = "soap info[" + toString() + "]";
    _tds__GetServices req;
    req.IncludeCapability = true;
    _tds__GetServicesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tds__GetServices(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            StoreServices(rsp.Service);
            return 0;
        });
}

void COnvifSoap::StoreServices(const std::vector<tds__Service*>& services) {
    bool clientTest = VuzConfigMgr()->GetBoolConfValue("ONVIF_CLIENT_TEST", false);
    for (const tds__Service* svc : services) {
        if (svc == nullptr || svc->XAddr.empty() || svc->Namespace.empty()) {
            continue;
        }
        bool media2 = svc->XAddr.find("Media2") != std::string::npos ||
                      svc->XAddr.find("media2") != std::string::npos ||
                      svc->Namespace.find("ver20/media") != std::string::npos;
        if (!media2) {
            continue;
        }
        {
            std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
            CopyAddress(m_Capabilities.Media2.XAddr, sizeof(m_Capabilities.Media2.XAddr), 127, svc->XAddr);
        }
        if (!clientTest && m_pOnvifDev != nullptr) {
            m_pOnvifDev->SetIsSupportH265(true);
        }
        KEP_LOGLINE_INFO("Onvif 265: GetCapabilitiesByService", "Get Media2 XAddr is[%s], NameSpace is[%s], [%s]",
                         svc->XAddr.c_str(), svc->Namespace.c_str(), toString().c_str());
    }
}

void COnvifSoap::GetCapabilities(_OnvifCapabilities& out) {
    std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
    out = m_Capabilities;
}
