#include "vuz_onvif_define.h"

#include <cstring>

void _OnvifAnalyticsCapabilities::Init() {
    memset(XAddr, 0, sizeof(XAddr));
    RuleSupport = false;
    AnalyticsModuleSupport = false;
}

void _OnvifDeviceCapabilities::Init() {
    memset(XAddr, 0, sizeof(XAddr));
    DiscoveryResolve = false;
    DiscoveryBye = false;
    RemoteDiscovery = false;
    SystemBackup = false;
    SystemLogging = false;
    FirmwareUpgrade = false;
    HttpFirmwareUpgrade = false;
}

void _OnvifEventCapabilities::Init() {
    memset(XAddr, 0, sizeof(XAddr));
    WSSubscriptionPolicySupport = false;
    WSPullPointSupport = false;
    WSPausableSubscriptionManagerInterfaceSupport = false;
}

void _OnvifImagingCapabilities::Init() { memset(XAddr, 0, sizeof(XAddr)); }

void _OnvifMediaCapabilities::Init() {
    memset(XAddr, 0, sizeof(XAddr));
    Streaming = _OnvifStreamCapabilities();
}

void _OnvifMedia2Capabilities::Init() {
    memset(XAddr, 0, sizeof(XAddr));
    Streaming = _OnvifStreamCapabilities();
}

void _OnvifPtzCapabilities::Init() { memset(XAddr, 0, sizeof(XAddr)); }

void _OnvifReplayCapabilities::Init() {
    memset(XAddr, 0, sizeof(XAddr));
    WSSubscriptionPolicySupport = false;
    WSPullPointSupport = false;
    WSPausableSubscriptionManagerInterfaceSupport = false;
}

void _OnvifDeviceIOCapabilities::Init() { memset(XAddr, 0, sizeof(XAddr)); }

void _OnvifCapabilities::Init() {
    Analytics.Init();
    Device.Init();
    Event.Init();
    Imaging.Init();
    Media.Init();
    Media2.Init();
    PTZ.Init();
    Replay.Init();
    Search.Init();
    DeviceIO.Init();
}

char* _OnvifCapabilities::getXAddr(_OnvifServiceType service) {
    char* addr = nullptr;
    switch (service) {
        case ONVIF_SERVICE_ANALYTICS:
            addr = Analytics.getXAddr();
            break;
        case ONVIF_SERVICE_DEVICE:
            addr = Device.getXAddr();
            break;
        case ONVIF_SERVICE_EVENTS:
            addr = Event.getXAddr();
            break;
        case ONVIF_SERVICE_IMAGING:
            addr = Imaging.getXAddr();
            break;
        case ONVIF_SERVICE_MEDIA:
            addr = Media.getXAddr();
            break;
        case ONVIF_SERVICE_PTZ:
            addr = PTZ.getXAddr();
            break;
        case ONVIF_SERVICE_REPLAY:
            addr = Replay.getXAddr();
            break;
        case ONVIF_SERVICE_SEARCH:
            addr = Search.getXAddr();
            break;
        case ONVIF_SERVICE_DEVICEIO:
            addr = DeviceIO.getXAddr();
            break;
        case ONVIF_SERVICE_MEDIA2:
            addr = Media2.getXAddr();
            break;
        default:
            return nullptr;
    }
    return addr[0] == '\0' ? nullptr : addr;
}

_OnvifDeviceInfo::_OnvifDeviceInfo() {
    memset(Manufacturer, 0, sizeof(Manufacturer));
    memset(Model, 0, sizeof(Model));
    memset(FirmwareVersion, 0, sizeof(FirmwareVersion));
    memset(SerialNumber, 0, sizeof(SerialNumber));
    memset(HardwareId, 0, sizeof(HardwareId));
}

_OnvifPtzSpeed::_OnvifPtzSpeed() : PanTiltX(0), PanTiltY(0), bSetPanTilt(false), ZoomX(0), bSetZoom(false) {
    memset(szPanTiltspace, 0, sizeof(szPanTiltspace));
    memset(szZoomspace, 0, sizeof(szZoomspace));
}
