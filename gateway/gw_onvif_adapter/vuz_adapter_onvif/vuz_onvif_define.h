// The ONVIF adapter's value types: service, authentication, login and test
// message enumerations, the capability record with one part per service and
// the device-information record. Plain data; no locking of their own.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "AdapterMediaRecords.h"
#include "vuz_onvif_locked_map.h"

enum _OnvifServiceType {
    ONVIF_SERVICE_ANALYTICS = 0,
    ONVIF_SERVICE_DEVICE = 1,
    ONVIF_SERVICE_EVENTS = 2,
    ONVIF_SERVICE_IMAGING = 3,
    ONVIF_SERVICE_MEDIA = 4,
    ONVIF_SERVICE_PTZ = 5,
    ONVIF_SERVICE_REPLAY = 6,
    ONVIF_SERVICE_SEARCH = 7,
    ONVIF_SERVICE_DEVICEIO = 8,
    ONVIF_SERVICE_MEDIA2 = 9,
};

enum _OnvifAuthorizeType {
    enAuthType_Unauthorized = -1,
    enAuthType_None = 0,
    enAuthType_Http_Digest = 1,
    enAuthType_Http_Basic = 2,
    enAuthType_WS_UsernameToken = 3,
    enAuthType_HttpDigest_And_WSSE = 4,
};

enum _OnvifLoginState {
    enOnvif_Login_State_Send_Probe = 0,
    enOnvif_Login_State_Wait_ProbeMatch = 1,
    enOnvif_Login_State_Received_ProbeMatch = 2,
    enOnvif_Login_State_Add_Wsse_Force = 3,
    enOnvif_Login_State_Unauthorized = 4,
    enOnvif_Login_State_Running = 5,
    enOnvif_Login_State_Max = 6,
};

enum _OnvifTestMsgType {
    Msg_GetDeviceInformation = 0,
    Msg_GetProfiles = 1,
    Msg_GetNetworkInterfaces = 2,
    Msg_GetUsers = 3,
    Msg_GetStreamUri = 4,
};

enum _OnvifKeepAliveMsgType {
    Msg_GetSystemDateAndTime = 0,
    Msg_GetWsdlUrl = 1,
};

// What a refusal points to.
enum EAUTHTYPE {
    Auth_NONE = 0,
    Auth_Digest = 1,
    Auth_Wsse = 2,
    Auth_Basic = 3,
};

struct _OnvifVersion {
    int32_t Major = 0;
    int32_t Minor = 0;
};

struct _OnvifAnalyticsCapabilities {
    _OnvifAnalyticsCapabilities() { Init(); }
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[129];
    bool RuleSupport;
    bool AnalyticsModuleSupport;
};

struct _OnvifDeviceCapabilities {
    _OnvifDeviceCapabilities() { Init(); }
    // Clears the address and the flags; Version stays.
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[128];
    bool DiscoveryResolve;
    bool DiscoveryBye;
    bool RemoteDiscovery;
    bool SystemBackup;
    bool SystemLogging;
    bool FirmwareUpgrade;
    bool HttpFirmwareUpgrade;
    _OnvifVersion Version;
};

struct _OnvifEventCapabilities {
    _OnvifEventCapabilities() { Init(); }
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[128];
    bool WSSubscriptionPolicySupport;
    bool WSPullPointSupport;
    bool WSPausableSubscriptionManagerInterfaceSupport;
};

struct _OnvifImagingCapabilities {
    _OnvifImagingCapabilities() { Init(); }
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[128];
};

struct _OnvifStreamCapabilities {
    bool RTPMulticast = false;
    bool RTP_USCORETCP = false;
    bool RTP_USCORERTSP_USCORETCP = false;
};

struct _OnvifMediaCapabilities {
    _OnvifMediaCapabilities() { Init(); }
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[128];
    _OnvifStreamCapabilities Streaming;
};

struct _OnvifMedia2Capabilities {
    _OnvifMedia2Capabilities() { Init(); }
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[128];
    _OnvifStreamCapabilities Streaming;
};

struct _OnvifPtzCapabilities {
    _OnvifPtzCapabilities() { Init(); }
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[128];
};

struct _OnvifReplayCapabilities {
    _OnvifReplayCapabilities() { Init(); }
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[128];
    bool WSSubscriptionPolicySupport;
    bool WSPullPointSupport;
    bool WSPausableSubscriptionManagerInterfaceSupport;
};

typedef _OnvifReplayCapabilities _OnvifSearchCapabilities;

struct _OnvifDeviceIOCapabilities {
    _OnvifDeviceIOCapabilities() { Init(); }
    void Init();
    char* getXAddr() { return XAddr; }
    char XAddr[128];
};

// One address and the capability flags per ONVIF service.
struct _OnvifCapabilities {
    _OnvifCapabilities() { Init(); }
    // Resets the ten parts in the order below.
    void Init();
    // The service's address; null for an unknown service or an empty address.
    char* getXAddr(_OnvifServiceType service);

    _OnvifAnalyticsCapabilities Analytics;
    _OnvifDeviceCapabilities Device;
    _OnvifEventCapabilities Event;
    _OnvifImagingCapabilities Imaging;
    _OnvifMediaCapabilities Media;
    _OnvifMedia2Capabilities Media2;
    _OnvifPtzCapabilities PTZ;
    _OnvifReplayCapabilities Replay;
    _OnvifSearchCapabilities Search;
    _OnvifDeviceIOCapabilities DeviceIO;
};

struct _OnvifDeviceInfo {
    _OnvifDeviceInfo();
    char Manufacturer[21];
    char Model[33];
    char FirmwareVersion[101];
    char SerialNumber[49];
    char HardwareId[25];
};

// One encoder configuration of the device as the inventory sees it.
struct _OnvifEncoderConfigurations {
    char szConfiguration[65];  // token, at most 64 characters
    bool bUsed;                // a profile of the source under set-up uses it
};
typedef _OnvifEncoderConfigurations OnvifEncoderConfigurations;
typedef std::list<OnvifEncoderConfigurations> ONVIF_CONFS_STATUS_LIST;
// Codec to its configurations, in the device's order.
typedef CLockedMap<KEP_VIDEO_DEC_TYPE, ONVIF_CONFS_STATUS_LIST> ONVIF_ENCODER_CONFS;
// Audio codec to its configurations, in the device's order.
typedef CLockedMap<AUDIO_FORMAT_TYPE, ONVIF_CONFS_STATUS_LIST> ONVIF_AUDIO_ENCODER_CONFS;
// Configuration tokens in the device's order.
typedef std::list<std::string> ONVIF_CONFS_LIST;

// One pan/tilt/zoom vector: a speed, a position or a translation. Requests
// point into the record (space texts included) while they are sent.
struct _OnvifPtzSpeed {
    _OnvifPtzSpeed();
    float PanTiltX;
    float PanTiltY;
    char szPanTiltspace[512];
    bool bSetPanTilt;
    float ZoomX;
    char szZoomspace[512];
    bool bSetZoom;
};

// One notification pulled from a device's pull point.
struct _OnvifNotificationMessage {
    std::string subscriptionReference;  // left empty by the pull
    std::string topic;                  // the topic's text as received
    std::string message;                // the tt:Message element as XML text
    std::string addr;                   // the device's address
};

// The text colours of a camera's overlays (YCbCr X, Y, Z).
struct _OSD_NAME_COLOR {
    float fFontX = 0;
    float fFontY = 0;
    float fFontZ = 0;
    bool bFontSupport = false;
    float fBackgroundX = 0;
    float fBackgroundY = 0;
    float fBackgroundZ = 0;
    int nTransparent = 0;
    bool bBackgroundSupport = false;
};

#pragma pack(push, 1)
// One simple parameter of an analytics rule or module.
struct _ANALYTICS_SIMPLE_ITEM {
    char cSimpleItemName[257];
    char cSimpleItemValue[257];
};
// One element parameter: its name and its whole XML text in a counted heap
// buffer that the holder of the list releases (ReleaseElementValues).
struct _ANALYTICS_ELEMENT_ITEM {
    char cElementItemName[257];
    char* pElementItemValue;
};
#pragma pack(pop)

// One analytics rule (m_uiType 0) or module (1) with its parameters.
// Copies share the element-value buffers; nothing here releases them.
class CVideoAnalyticsPara {
public:
    virtual ~CVideoAnalyticsPara() = default;

    std::string strRuleType;
    std::string strRuleName;
    std::string strModuleType;
    std::string strModuleName;
    uint32_t m_uiType = 0;
    std::list<_ANALYTICS_SIMPLE_ITEM> listSimpleItem;
    std::list<_ANALYTICS_ELEMENT_ITEM> listElementItem;
};

// Releases (counted) every element-value buffer of the records and clears
// the pointers.
void ReleaseElementValues(std::list<CVideoAnalyticsPara>& records);
