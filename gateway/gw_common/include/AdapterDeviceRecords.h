// Adapter records of devices: device kinds and protocols, what the gateway
// hands an adapter to create or check a device, the device and channel
// abilities, discovery records and the sub-devices of external systems.
// Packed like every adapter record (see AdapterMediaRecords.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "AdapterMediaRecords.h"

#pragma pack(push, 1)

// The state of a main device.
typedef enum _MainDev_STATUS : int32_t {
    MainDev_OFFLINE = 0,
    MainDev_ONLINE = 1,
    MainDev_DELETE = 2,
    MainDev_STATUS_MAX = 3,
} MainDevStatus;

// The kind of a main device seen by an adapter.
typedef enum _MAIN_DEV_TYPE : int32_t {
    MAIN_DEV_TYPE_IPC = 0,
    MAIN_DEV_TYPE_DVR = 1,
} enMainDevType;

// Whether an ONVIF channel reported media profiles (0) or none (1).
typedef enum _PROFILE_ABNORMAL_TYPE : int32_t {
    ONVIF_PROFILE_ABNORMAL_NORMAL = 0,
    ONVIF_PROFILE_ABNORMAL_EMPTY = 1,
    ONVIF_PROFILE_ABNORMAL_MAX = 2,
} enProfileAbnormalType;

// The protocol by which a device is reached; the same number selects the adapter plug-in that serves it. Values 100 and above are external alarm and access systems.
typedef enum _DEV_PROTOCOL_TYPE : int32_t {
    DEV_PROTOCOL_TYPE_QUORV = 0,         // a device-family access protocol
    DEV_PROTOCOL_TYPE_ONVIF = 1,         // ONVIF
    DEV_PROTOCOL_TYPE_VTSDK = 2,         // the product line's device SDK protocol (VTSDK adapter)
    DEV_PROTOCOL_TYPE_HIKSDK = 3,        // Hikvision SDK
    DEV_PROTOCOL_TYPE_T28181 = 4,        // GB/T 28181
    DEV_PROTOCOL_TYPE_DHSDK = 5,         // Dahua SDK
    DEV_PROTOCOL_TYPE_AXISADK = 6,       // Axis SDK
    DEV_PROTOCOL_TYPE_VSP = 7,           // VSP
    DEV_PROTOCOL_TYPE_RESERVED_8 = 8,    // not served by the gateway
    DEV_PROTOCOL_TYPE_GB35114 = 9,       // GB 35114 (GB/T 28181 with certificate security)
    DEV_PROTOCOL_TYPE_KEDASDK = 10,      // Kedacom SDK
    DEV_PROTOCOL_TYPE_INFINOVA = 11,     // Infinova
    DEV_PROTOCOL_TYPE_RESERVED_12 = 12,  // not served by the gateway
    DEV_PROTOCOL_TYPE_VIID = 13,         // GA/T 1400 video image information system
    DEV_PROTOCOL_TYPE_CONGWEN = 100,     // Congwen alarm system
    DEV_PROTOCOL_TYPE_SIEMENS = 101,     // Siemens system
    DEV_PROTOCOL_TYPE_HONEYWELL = 102,   // Honeywell system
    DEV_PROTOCOL_TYPE_BOSCH = 105,       // Bosch system
    DEV_PROTOCOL_TYPE_MAX = 106,         // end marker; a stored protocol number outside 0 to 106 is invalid
} enDevProtocolType;

// The state of a channel in a GB/T 28181 catalog.
typedef enum _CATALOG_DEV_STATUS : int32_t {
    catalog_dev_Status_Online = 1,
    catalog_dev_Status_Lostvideo = 2,
    catalog_dev_Status_Nodev = 3,
    catalog_dev_Status_Offline = 4,
} _CATALOG_DEV_STATUS;

// What the gateway gives an adapter's CreateDevice to create a device object.
typedef struct _MainDeviceInfo {
    char szIP[17];         // device IPv4 address
    char szUserName[31];   // log-in user
    char szPassword[129];  // log-in password, in the stored-string form of (decrypted by the adapter just before use)
    char
        szRegPassword[129];  // registration password for devices that register with the gateway (GB/T 28181), same form
    char szExtSysUniqueCode[257];  // unique code of the device in an external system
    char szDevID[33];              // device code
    char szConnectID[33];          // connect code (the device's own identifier, for example its GB/T 28181 id)
    uint16_t nRcvPort;             // local port on which the gateway receives from the device
    uint16_t nPort;                // device port
    char szModelType[33];          // device model
} MainDeviceInfo;

// A device to check before it is added; the adapter's ValidateDevice fills the identity fields from the device.
typedef struct _VALIDATE_DEVICE_INFO {
    char DevIp[17];        // device IPv4 address
    char DevUserName[31];  // log-in user
    char DevPwd[129];      // log-in password
    char Fac[257];         // vendor, filled by the adapter
    char Type[33];         // device type, filled by the adapter
    char SN[49];           // serial number, filled by the adapter
    char DevEndpoint[65];  // service end-point (ONVIF device service address)
    uint16_t uiPort;       // device port
} VALIDATE_DEVICE_INFO;

// One video channel of a device ability.
typedef struct _VIDEO_CHANNEL_INFO {
    char VideoChannelState;                          // channel state (online or offline)
    enProfileAbnormalType flagChannelProfilesEmpty;  // whether the channel reported no media profiles (ONVIF)
    char VideoChannelName[129];                      // channel name
    char aucCameraCode[33];                          // camera (channel) code in the platform
    char aucConnectCode[33];                         // the channel's own identifier on the device
    int16_t sCHannelIMGType;                         // image type of the channel
    char longitude[16];                              // longitude text
    char latitude[16];                               // latitude text
    char deviceIp[17];                               // IPv4 address of the device behind the channel
    uint64_t realChannelID;                          // channel number on the device
} VIDEO_CHANNEL_INFO;

// One alarm input or output of a device ability.
typedef struct ALARM_CHANNEL_INFO {
    char aucAlarmChannelName[129];  // name
    char aucAlarmCode[33];          // alarm channel code in the platform
    char aucConnectCode[33];        // identifier on the device
} ALARM_CHANNEL_INFO;

// One audio input or output of a device ability.
typedef struct AUDIO_CHANNEL_INFO {
    char AudioChannelName[129];  // name
    char aucAudioCode[33];       // audio channel code in the platform
    char aucConnectCode[33];     // identifier on the device
} AUDIO_CHANNEL_INFO;

// The address of one slave (tracking) camera.
typedef struct _SLAVE_IP {
    char slaveIp[17];  // IPv4 address
} _SLAVE_IP;

// Master/slave tracking linkage of a device: one master camera steering up to four slave cameras.
typedef struct _LINKAGE_MASTER_SLAVE_INFO {
    char masterIp[17];          // IPv4 address of the master camera
    _SLAVE_IP slaveIpGroup[4];  // slave cameras
    int16_t trackSwitch;        // tracking on (1) or off (0)
    int16_t trackMode;          // tracking mode (MASTER_SLAVE_TRACK_MODE
    int16_t objectSize;         // tracked object size (TRACK_OBJECT_SIZE
    int32_t trackTime;          // tracking time in seconds
    int16_t manualPosSwitch;    // manual positioning on (1) or off (0)
    bool isDataValid;           // the record holds data
} LINKAGE_MASTER_SLAVE_INFO;

// One stream of a channel, as texts.
typedef struct _LENS_STREAM_INFO {
    char chStreamId[11];              // stream number
    char chStreamFormat[11];          // encoding format
    char chStreamFrameRate[11];       // frame rate
    char chStreamResolution[11];      // resolution
    char chStreamBitRate[11];         // bit rate
    char chStreamIFrameInterval[11];  // key-frame interval
} _LENS_STREAM_INFO;

// What a channel reports about itself (the adapter's GetSubDeviceAbility); the gateway reports it to the control unit as the camera ability (camera name, PTZ type, vendor, model, version, preset and cruise counts, stream count, fast-locate and scan support, online state, stream list).
typedef struct _LENS_ABILITY_INFO {
    char chSubDevID[33];                    // channel (camera) code
    char chDevIp[17];                       // device IPv4 address
    char chParentCode[21];                  // code of the main device
    char chSubDevName[129];                 // channel name
    uint8_t uPtzType;                       // PTZ type (PTZ_TYPE
    char chCamVender[257];                  // camera vendor
    char chCamModel[33];                    // camera model
    char chCamVersion[101];                 // camera software version
    uint8_t uPresetPTZNum;                  // number of presets supported
    uint8_t uCruiseTrackNum;                // number of cruise tracks supported
    uint8_t uStreamNum;                     // number of streams
    char chPtzFastLocate[5];                // fast positioning supported, as text
    char chPtzHorizotalScan[5];             // horizontal scan supported, as text
    char chPtzVerticalScan[5];              // vertical scan supported, as text
    uint8_t uIsOnline;                      // channel online (1) or not (0)
    int32_t nStreamInfoNum;                 // number of valid entries of stLensStreamInfo (at most 5)
    _LENS_STREAM_INFO stLensStreamInfo[5];  // the streams
    uint8_t DoNotSendState;
    int32_t nLoginHandle;  // the device SDK's log-in handle of the channel
} LENS_ABILITY_INFO;

// The relation of a platform camera code to the device's own channel identifier.
typedef struct _VIDEO_CHANNEL_CODE_RELATION {
    char videoPlatformCode[33];  // camera code in the platform
    char videoConnectCode[33];   // identifier on the device
    uint32_t cameraStatus;       // camera state
} _VIDEO_CHANNEL_CODE_RELATION;

// One address range to probe.
typedef struct _DISCOVERY_IP_INFO {
    char strStartIp[17];  // first IPv4 address
    char strEndIp[17];    // last IPv4 address
    int32_t iPort;        // port to probe
} DISCOVERY_IP_INFO;

// One device found by discovery; DeviceDiscoveryInfoList is a list of them.
typedef struct _DeviceDiscoveryInfo {
    char szIp[17];                 // IPv4 address
    char szFac[257];               // vendor
    char szType[33];               // device type
    char szSerialNumber[49];       // serial number
    uint16_t uiPort;               // port
    enDevProtocolType enProtocol;  // protocol by which the device answered
} DeviceDiscoveryInfo;

#pragma pack(pop)
// One sub-device of an external system (alarm or access system), all texts.
// Holds strings or lists: natural alignment, copied only as an object.
typedef struct CExtDevInfo {
    std::string strParentUniqueCode;  // unique code of the parent in the external system
    std::string strUniqueCode;        // unique code in the external system
    std::string strDevCode;           // device code in the platform
    std::string strType;              // type
    std::string strName;              // name
    std::string strLocation;          // location
    std::string strDevDesc;           // description
    std::string strParentDevCode;     // device code of the parent in the platform

    // Copies the other fields of the source and takes its parent device code
    // as the parent unique code; a null source changes nothing (logged).
    void Clone(const CExtDevInfo* pExtDevInfo);
} CExtDevInfo;
// External sub-devices by code.
typedef std::map<std::string, CExtDevInfo> EXT_DEVICE_MAP;
typedef std::map<std::string, CExtDevInfo*> EXT_DEVICE_P_MAP;
#pragma pack(push, 1)

// What a device reports about itself (the adapter's GetDeviceAbility). Owns
// its video channel array (VideoInputChannelNum entries, new[]). Copying with
// the assignment operator leaves the channel array, IsSupportNewPreRecord and
// upgraded alone; Replace copies everything.
class VUZ_DEVICE_ABILITY_INFO {
public:
    VUZ_DEVICE_ABILITY_INFO();
    ~VUZ_DEVICE_ABILITY_INFO();
    VUZ_DEVICE_ABILITY_INFO(const VUZ_DEVICE_ABILITY_INFO&) = delete;
    VUZ_DEVICE_ABILITY_INFO& operator=(const VUZ_DEVICE_ABILITY_INFO& other);
    // Complete copy, channel array included (its own array is reused when the
    // counts match). 0; 109100004 when the array cannot be allocated;
    // 109100005 when it cannot be cleared.
    int Replace(const VUZ_DEVICE_ABILITY_INFO& other);

    char DevIp[17];
    char DeviceName[129];
    char Fac[257];
    char SerialNumber[49];
    char SoftVersion[101];
    char Type[33];
    uint16_t VideoInputChannelNum;  // also the number of entries of VideoChannelInfo
    uint16_t AudioInputChannelNum;
    uint16_t AlarmDINum;
    uint16_t AlarmDONum;
    uint16_t TalkbackInputNum;
    uint16_t TalkbackOutputNum;
    uint16_t SerialPortNum;
    uint16_t NetworkCardNum;
    uint16_t HardDiskNum;
    uint16_t PTZNum;
    int16_t RTPOverFlag;
    int16_t DoNotSendState;
    int16_t IsSupportCache;
    int16_t ITCAbility;
    int16_t FaceDetectAbility;
    int16_t IMGTyp;
    int16_t RegMode;
    bool IsSupportNewPreRecord;
    VIDEO_CHANNEL_INFO* VideoChannelInfo;  // owned array, null when none
    ALARM_CHANNEL_INFO stAlarmInChannelInfo[16];
    ALARM_CHANNEL_INFO stAlarmOutChannelInfo[16];
    AUDIO_CHANNEL_INFO stAudioInChannelInfo[4];
    AUDIO_CHANNEL_INFO stAudioOutChannelInfo[4];
    uint16_t deviceMode;
    LINKAGE_MASTER_SLAVE_INFO LinkageMasterSlaveInfo;
    bool supportSecurityRandom;
    bool upgraded;
};

#pragma pack(pop)

static_assert(sizeof(_MainDeviceInfo) == 666, "_MainDeviceInfo is 666 bytes");
static_assert(sizeof(_VALIDATE_DEVICE_INFO) == 583, "_VALIDATE_DEVICE_INFO is 583 bytes");
static_assert(sizeof(_VIDEO_CHANNEL_INFO) == 259, "_VIDEO_CHANNEL_INFO is 259 bytes");
static_assert(sizeof(ALARM_CHANNEL_INFO) == 195, "ALARM_CHANNEL_INFO is 195 bytes");
static_assert(sizeof(AUDIO_CHANNEL_INFO) == 195, "AUDIO_CHANNEL_INFO is 195 bytes");
static_assert(sizeof(_SLAVE_IP) == 17, "_SLAVE_IP is 17 bytes");
static_assert(sizeof(_LINKAGE_MASTER_SLAVE_INFO) == 98, "_LINKAGE_MASTER_SLAVE_INFO is 98 bytes");
static_assert(sizeof(_LENS_STREAM_INFO) == 66, "_LENS_STREAM_INFO is 66 bytes");
static_assert(sizeof(_LENS_ABILITY_INFO) == 950, "_LENS_ABILITY_INFO is 950 bytes");
static_assert(sizeof(_VIDEO_CHANNEL_CODE_RELATION) == 70, "_VIDEO_CHANNEL_CODE_RELATION is 70 bytes");
static_assert(sizeof(_DISCOVERY_IP_INFO) == 38, "_DISCOVERY_IP_INFO is 38 bytes");
static_assert(sizeof(_DeviceDiscoveryInfo) == 362, "_DeviceDiscoveryInfo is 362 bytes");
static_assert(offsetof(VUZ_DEVICE_ABILITY_INFO, VideoChannelInfo) == 621, "channel array pointer at 621");
