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
#include "vuz_onvif_dev.h"

void COnvifSoap::CopyAddress(char* field, size_t size, size_t count, const std::string& addr) {
    memset(field, 0, size);
    KEP_SNPRINTF(field, size, count, "%s", addr.c_str());
    if (m_useByTls) {
        ConvertToHttpsURL(field, static_cast<unsigned>(size), m_nPort);
    }
}

int COnvifSoap::GetCapabilities() {
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetCapabilities by soap error,", "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_DEVICE, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    std::string devAddr = GetDevServiceAddr();
    _tds__GetCapabilities req;
    req.Category.push_back(tt__CapabilityCategory__All);
    _tds__GetCapabilitiesResponse rsp;
    soap_call___tds__GetCapabilities(&ctx, devAddr.c_str(), "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        int r = HandleSpecialSoapError(ctx);
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", r, "OnvifSDK : Get Capabilities",
                                   "errorNo[%d], Error detail info[%s], param is soap_action[%s], soap info[%s].", r,
                                   printError(ctx).c_str(), "", toString().c_str());
        }
        DestroySoap(&ctx);
        return r;
    }
    const tt__Capabilities* caps = rsp.Capabilities;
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
    DestroySoap(&ctx);
    return 0;
}

int COnvifSoap::GetCapabilitiesByService() {
    CVuzSoap owner;
    if (owner.pSoap == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "GetCapabilitiesByService by soap error,",
                          "Fail to malloc memory for soap.");
        return KEP_NULL_POINTER;
    }
    struct soap& ctx = *owner.pSoap;
    char* endpoint = nullptr;
    if (InitSoapCallParam(ONVIF_SERVICE_DEVICE, ctx, endpoint) != 0) {
        DestroySoap(&ctx);
        return KEP_FAIL;
    }
    std::string devAddr = GetDevServiceAddr();
    _tds__GetServices req;
    req.IncludeCapability = true;
    _tds__GetServicesResponse rsp;
    soap_call___tds__GetServices(&ctx, devAddr.c_str(), "", &req, rsp);
    if (ctx.error != SOAP_OK) {
        int r = HandleSpecialSoapError(ctx);
        VUZErrorMgr* errMgr = VUZErrorMgr::getInstance();
        if (errMgr != nullptr) {
            errMgr->reportHstError(m_strSCULinkID.c_str(), m_strMainDevID.c_str(), "", r,
                                   " OnvifSDK: Get Capabilities by service",
                                   "errorNo[%d], errorMsg[%s], param is soap_action[%s], soap info[%s]", ctx.error,
                                   printError(ctx).c_str(), "", toString().c_str());
        }
        DestroySoap(&ctx);
        return r;
    }
    bool clientTest = VuzConfigMgr()->GetBoolConfValue("ONVIF_CLIENT_TEST", false);
    for (const tds__Service* svc : rsp.Service) {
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
    DestroySoap(&ctx);
    return 0;
}

void COnvifSoap::GetCapabilities(_OnvifCapabilities& out) {
    std::lock_guard<std::recursive_mutex> lock(m_CapabilitiesMutex);
    out = m_Capabilities;
}
