// Adapter records of device and camera configuration: item mask, time,
// network, serial port, OSD, streams, encoding, image, audio, masks, motion
// and tamper detection, alarm inputs and outputs, logs, passwords, 802.1X,
// upgrade, FEC, visual area, registration and forwarding tasks. Packed like
// every adapter record (see AdapterMediaRecords.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "AdapterMediaRecords.h"

#pragma pack(push, 1)

// The numbered configuration items of a device and its channels; each number is also a position in CONF_ITEM_MASK_STRU. Items 40 to 43, 46 and 47 are the serial-port items.
typedef enum _DEVICE_CONFIG_INDEX : int32_t {
    VIDEO_ATTRIBUT_BRIGHTNESS_INDEX = 0,
    VIDEO_ATTRIBUT_CONTRAST_INDEX = 1,
    VIDEO_ATTRIBUT_HUE_INDEX = 2,
    VIDEO_ATTRIBUT_SATURATION_INDEX = 3,
    VIDEO_INFO_ANALOG_FORMAT_INDEX = 4,
    VIDEO_DUAL_STREAM_SUPPORT_INDEX = 5,
    VIDEO_COMPRESSION_DATA_FORMAT_INDEX = 6,
    VIDEO_STREAM_CONTROL_TYPE_INDEX = 7,
    VIDEO_COMPRESSION_FRAME_RATE_INDEX = 8,
    VIDEO_COMPRESSION_IFRAME_INTERVAL_INDEX = 9,
    VIDEO_COMPRESSION_BIT_RATE_INDEX = 10,
    VIDEO_COMPRESSION_QUALITY_INDEX = 11,
    VIDEO_MAIN_STREAM_VIDEO_PROFILE_INDEX = 12,
    VIDEO_MAIN_STREAM_VIDEO_LEVEL_INDEX = 13,
    VIDEO_MAIN_STREAM_VIDEO_WIDTH_INDEX = 14,
    VIDEO_MAIN_STREAM_VIDEO_HEIGHT_INDEX = 15,
    VIDEO_SUB_STREAM_VIDEO_FORMAT_INDEX = 16,
    VIDEO_SUB_STREAM_CONTROL_TYPE_INDEX = 17,
    VIDEO_SUB_STREAM_FRAME_RATE_INDEX = 18,
    VIDEO_SUB_STREAM_IFRAME_INTERVAL_INDEX = 19,
    VIDEO_SUB_STREAM_BIT_RATE_INDEX = 20,
    VIDEO_SUB_STREAM_QUALITY_INDEX = 21,
    VIDEO_SUB_STREAM_VIDEO_PROFILE_INDEX = 22,
    VIDEO_SUB_STREAM_VIDEO_LEVEL_INDEX = 23,
    VIDEO_SUB_STREAM_VIDEO_WIDTH_INDEX = 24,
    VIDEO_SUB_STREAM_VIDEO_HEIGHT_INDEX = 25,
    MOTION_DETECT_TYPE_INDEX = 26,
    MOTION_START_BLOCKS_INDEX = 27,
    MOTION_STOP_BLOCKS_INDEX = 28,
    MOTION_BLOCK_MASK_INDEX = 29,
    ENCODER_TYPE_INDEX = 30,
    AUDIO_ATTRIBUT_PITCH_INDEX = 31,
    AUDIO_ATTRIBUT_VOLUME_INDEX = 32,
    AUDIO_COMPRESSION_INPUT_TYPE_INDEX = 33,
    AUDIO_COMPRESSION_DATA_FORMAT_INDEX = 34,
    AUDIO_COMPRESSION_SAMPLING_RATE_INDEX = 35,
    AUDIO_COMPRESSION_CHANNEL_INDEX = 36,
    AUDIO_COMPRESSION_GAIN_INDEX = 37,
    AUDIO_COMPRESSION_SAMPLE_BITS_INDEX = 38,
    AUDIO_SUPPORTED_DATA_FORMAT_INDEX = 39,
    SERIAL_PORT_BAUT_RATE_INDEX = 40,
    SERIAL_PORT_DATA_BITS_INDEX = 41,
    SERIAL_PORT_STOP_BITS_INDEX = 42,
    SERIAL_PORT_PARITY_INDEX = 43,
    SERIAL_PORT_NUM_INDEX = 44,
    COM_NUM_INDEX = 45,
    COM_ADDR_INDEX = 46,
    PTZ_CONTROL_PROTOCOL_INDEX = 47,
    ALARM_TYPE_INDEX = 48,
    ALARM_NUM_INDEX = 49,
    DEVICE_NAME_INDEX = 50,
    DEVICE_DESCRIPTION_INDEX = 51,
    P2P_LOCALIP_INDEX = 52,
    P2P_LOCALPORT_INDEX = 53,
    P2P_LOCAL_USER_NAME_INDEX = 54,
    P2P_LOCAL_PASSWORD_INDEX = 55,
    P2P_VIDEO_CHANNEL_INDEX_INDEX = 56,
    LAST_DISCONNECT_TIME = 57,
    MEDIA_ABILITY_INDEX = 58,
    LENS_ACCESS_TYPE_INDEX = 59,
    BOTTOM_INDEX = 60,
} DEVICE_CONFIG_INDEX;

// Device time settings.
typedef struct _PU_TIME_CONF_STRU {
    uint8_t nTimeType;       // time source type
    bool bTimeType;          // time source set
    uint8_t nNTPType;        // NTP mode
    uint8_t nNTPIPType;      // NTP server address type
    char uNTPServerIP[129];  // NTP server address
    char uNTPDnsName[129];   // NTP server host name
    char Brand[17];          // device brand
    char Model[33];          // device model
    int32_t nDevTimeZone;    // time zone of the device
    bool bDevDSTType;        // daylight-saving time in use
} PU_TIME_CONF_STRU;

// Device network settings.
typedef struct _PU_NET_CONF_STRU {
    char czDevIP[129];       // device IP address
    char czDevGWIP[129];     // gateway address
    uint8_t nNTPIPType;      // address type
    uint16_t nDevPort;       // device port
    uint32_t nMaxMTU;        // largest MTU
    char czSubNetMask[129];  // subnet mask
    bool bMediaRTSPEnable;   // RTSP media service on
    uint16_t nRTSPPort;      // RTSP port
    char czMACAddr[129];     // MAC address
} PU_NET_CONF_STRU;

// One serial port of a device.
typedef struct _PU_SERIAL_CONF_STRU {
    uint32_t SerialBautRate;     // baud rate
    uint32_t SerialDataBit;      // data bits
    uint32_t SerialStopBit;      // stop bits
    uint32_t SerialParity;       // parity
    uint32_t SerialMode;         // mode
    uint32_t SerialFlowControl;  // flow control
    uint32_t ComNum;             // port number
    char strComCode[33];         // serial channel code in the platform
    char szDevCode[33];          // device code
    char szSerialName[65];       // port name
} PU_SERIAL_CONF_STRU;

// The time overlay of a camera.
typedef struct _OSD_TIME_INFO {
    bool bOSDTimeEnable;      // overlay shown
    uint8_t nTimeFormatType;  // time format
    double fTimeX;            // horizontal position
    double fTimeY;            // vertical position
} _OSD_TIME_INFO;

#pragma pack(pop)
// One text overlay of a camera.
// Holds strings or lists: natural alignment, copied only as an object.
typedef struct _OSD_NAME_INFO {
    bool bOSDNameEnable;             // overlay shown
    uint8_t nSwitchEnable;           // alternate texts
    uint8_t nTextBlinkEnable;        // text blinks
    uint8_t nTextTranslucentEnable;  // text translucent
    double fTextX;                   // horizontal position of the text
    double fTextY;                   // vertical position of the text
    uint32_t nSwitchInterval;        // switching interval
    std::string strOSDNameText;      // the text
    int32_t OSDType;                 // overlay type
    int32_t OSDIndex;                // overlay number
    int32_t alignType;               // alignment
    double textRightX;               // horizontal position of the right edge
    double textRightY;               // vertical position of the right edge
} _OSD_NAME_INFO;
#pragma pack(push, 1)

#pragma pack(pop)
// The overlays of a camera; holds strings and lists, so it is copied only as an object.
// Holds strings or lists: natural alignment, copied only as an object.
typedef struct _PU_OSD_CONF_STRU_STRU {
    std::string strCameraCode;                  // camera code
    std::string strDevCode;                     // device code
    std::list<_OSD_TIME_INFO> osdTimeInfoList;  // list of time overlays
    std::list<_OSD_NAME_INFO> osdNameInfoList;  // list of text overlays
    int32_t OSDSize;                            // font size
    int32_t OSDColor;                           // colour
    int32_t OSDEffect;                          // effect
    int32_t OSDNum;                             // number of overlays
} PU_OSD_CONF_STRU;
#pragma pack(push, 1)

// One stream of a camera.
typedef struct _PU_STREAM_PARAM {
    uint32_t uiStreamType;            // stream number
    uint32_t uiPicQuality;            // picture quality
    uint32_t uiStreamBitRate;         // bit rate
    uint32_t uiStreamIFrameInterval;  // key-frame interval
    uint32_t uiStreamFrameRate;       // frame rate
    uint32_t uiTransProtocol;         // transport protocol
    uint32_t uiPktProtocol;           // packaging protocol
    char szProfile[17];               // encoding profile text (for example "BP", "MP", "HP")
    char szStreamResolution[17];      // resolution text
    char szStreamEncodeMode[17];      // encoding text (for example "H264")
    char szStreamBitRateType[17];     // bit-rate control text
    int32_t nIntelligenceEncode;      // smart encoding on
} _PU_STREAM_PARAM;

// The streams of a camera.
typedef struct _PU_CAMERA_STREAM_CONFIG {
    char strCameraCode[33];                  // camera code
    char strDevCode[33];                     // device code
    int32_t nStreamNum;                      // number of valid streams (at most 3)
    char strVideoFormat[11];                 // video standard text
    _PU_STREAM_PARAM stVideoStreamParam[3];  // the streams
    int32_t nVariableFrameRate;              // variable frame rate
    int32_t nVariableBitRate;                // variable bit rate
} PU_CAMERA_STREAM_CONFIG;

// The choices of one encoding.
typedef struct _VIDEO_ENCODE_OPTIONS_UNIT {
    char szEncodeModeOption[17];      // encoding (for example "H264")
    char szResolutionAvailable[257];  // the resolutions offered, as one text
    char szEncodeProfilesOption[17];  // profiles offered
    uint32_t nPicQualityMin;          // lowest picture quality
    uint32_t nPicQualityMax;          // highest picture quality
    uint32_t nBitRateMin;             // lowest bit rate
    uint32_t nBitRateMax;             // highest bit rate
    uint32_t nFrameRateMin;           // lowest frame rate
    uint32_t nFrameRateMax;           // highest frame rate
    uint32_t nIFrameIntervalMin;      // shortest key-frame interval
    uint32_t nIFrameIntervalMax;      // longest key-frame interval
} _VIDEO_ENCODE_OPTIONS_UNIT;

// The encoding choices of one stream.
typedef struct _DEV_VIDOE_INFO_ABILITY {
    uint32_t uiVideoOptionsNum;                              // number of valid units (at most 3)
    _VIDEO_ENCODE_OPTIONS_UNIT stVideoEncodeOptionsUnit[3];  // one unit per encoding
} _DEV_VIDOE_INFO_ABILITY;

// The encoding choices of a camera.
typedef struct _VIDEO_ENCODE_OPTIONS {
    char strCameraCode[33];                     // camera code
    char strDevCode[33];                        // device code
    uint32_t uiStreamNum;                       // number of valid streams (at most 3)
    _DEV_VIDOE_INFO_ABILITY stVideoOptions[3];  // per stream
} VIDEO_ENCODE_OPTIONS;

// Which image settings a camera has and their ranges.
typedef struct _DEV_IMG_PARAM_OPTION {
    bool bBrightnessExist;   // brightness adjustable
    bool bContrastExist;     // contrast adjustable
    bool bHueExist;          // hue adjustable
    bool bSaturationExist;   // saturation adjustable
    int32_t iContrastMin;    // lowest contrast
    int32_t iContrastMax;    // highest contrast
    int32_t iBrightMin;      // lowest brightness
    int32_t iBrightMax;      // highest brightness
    int32_t iSaturationMin;  // lowest saturation
    int32_t iSaturationMax;  // highest saturation
    int32_t iColorMin;       // lowest hue
    int32_t iColorMax;       // highest hue
    float irisMin;           // smallest iris
    float irisMax;           // largest iris
} DEV_IMG_PARAM_OPTION;

// The basic image settings of a camera.
typedef struct _PU_IMAGE_PARAM_CONFIG {
    char strCameraCode[33];             // camera code
    char strDevCode[33];                // device code
    bool basePramValid;                 // the four basic values are valid
    int32_t nVideoBrightness;           // brightness
    int32_t nVideoContrast;             // contrast
    int32_t nVideoHue;                  // hue
    int32_t nVideoSaturation;           // saturation
    bool bExposureInfo;                 // exposure values valid
    char strExposureMode[17];           // exposure mode
    float fExposureIris;                // iris
    DEV_IMG_PARAM_OPTION stPicAbility;  // the camera's ranges
} PU_IMAGE_PARAM_CONFIG;

// The extended image settings of a camera; each group has a flag that says whether it is valid.
typedef struct _PU_EXTENDED_IMAGE_PARAM_CONFIG {
    char strCameraCode[33];         // camera code
    char strDevCode[33];            // device code
    bool bBacklightInfo;            // backlight group valid
    char strBacklightMode[17];      // backlight compensation mode
    uint32_t uiBacklightLevel;      // backlight level
    bool bExposureInfo;             // exposure group valid
    char strExposureMode[17];       // exposure mode
    char strExposurePriority[17];   // exposure priority
    uint32_t uiX1;                  // exposure window left
    uint32_t uiY1;                  // exposure window top
    uint32_t uiX2;                  // exposure window right
    uint32_t uiY2;                  // exposure window bottom
    uint32_t uiExposureTime;        // exposure time
    uint32_t uiExposureGain;        // gain
    float fExposureIris;            // iris
    float fMaxExposureIris;         // largest iris
    float fMinExposureIris;         // smallest iris
    bool bFocusInfo;                // focus group valid
    char strFocusMode[17];          // focus mode
    uint32_t uiFocusSpeed;          // focus speed
    uint32_t uiNearLimit;           // near limit
    uint32_t uiFarLimit;            // far limit
    bool bIrCutFilter;              // IR-cut group valid
    char strIrCutFilter[17];        // IR-cut filter mode
    bool bWideDynamic;              // wide-dynamic group valid
    char strWideDynamicMode[17];    // wide dynamic range mode
    uint32_t uiWideDynamicLevel;    // wide dynamic range level
    bool bSharpness;                // sharpness valid
    uint32_t uiSharpness;           // sharpness
    bool bWhiteBalanceInfo;         // white-balance group valid
    char strWhiteBalanceMode[17];   // white balance mode
    uint32_t uiCrGain;              // Cr gain
    uint32_t uiCbGain;              // Cb gain
    bool bStabilizationInfo;        // stabilisation group valid
    char strStabilizationMode[17];  // stabilisation mode
    uint32_t uiStabilizationLevel;  // stabilisation level
} PU_EXTENDED_IMAGE_PARAM_CONFIG;

// One audio channel and its encoding.
typedef struct _VUZ_PU_AUDIO_INFO_STRU {
    char strAudioCode[33];     // audio channel code
    char strAudioName[129];    // name
    char strDevCode[33];       // device code
    char strDataFormat[21];    // encoding text
    uint32_t uiPitch;          // pitch
    uint32_t uiVolume;         // volume
    uint32_t uiInputType;      // input type
    uint32_t uiChannel;        // number of audio channels
    uint32_t uiGain;           // gain
    uint64_t uiSampleIngrate;  // sampling rate
    uint32_t SampleBits;       // bits per sample
} VUZ_PU_AUDIO_INFO;

// The privacy mask switch of a camera.
typedef struct _PU_SET_VIDEO_MASK_STRU {
    char strCamID[33];      // camera code
    char strDevID[33];      // device code
    bool bVideoMaskEnable;  // mask on
} PU_SET_VIDEO_MASK_STRU;
typedef _PU_SET_VIDEO_MASK_STRU _PU_GET_VIDEO_MASK_STRU;
typedef _PU_SET_VIDEO_MASK_STRU PU_GET_VIDEO_MASK_STRU;

// Video tamper (cover) detection of a camera.
typedef struct _PU_HIDE_ALARM_CONF_STRU {
    char chCameraCode[33];          // camera code
    char chDevCode[33];             // device code
    char chConfigToken[65];         // configuration token on the device (ONVIF)
    char Fac[257];                  // vendor
    bool bEnable;                   // detection on
    uint16_t usAutoClearAlarmTime;  // seconds after which the alarm clears itself
    uint8_t ucSensitivity;          // sensitivity
} PU_HIDE_ALARM_CONF_STRU;

// Motion detection of a camera.
typedef struct _MSG_SET_MOTION_DETECTION_ALARM_REQ {
    char chCameraCode[33];          // camera code
    char chDevCode[33];             // device code
    bool bEnable;                   // detection on
    uint16_t usInterval;            // detection interval
    uint8_t ucSensitivity;          // sensitivity
    uint16_t usAutoClearAlarmTime;  // seconds after which the alarm clears itself
} MSG_SET_MOTION_DETECTION_ALARM_REQ;
typedef _MSG_SET_MOTION_DETECTION_ALARM_REQ MSG_GET_MOTION_DETECTION_ALARM_REQ;

// Audio alarms of a camera: sound cut off, sound falling and sound rising.
typedef struct PU_AUIDO_ALARM_INFO_STRU {
    char chCameraCode[33];            // camera code
    char chDevCode[33];               // device code
    int32_t bIsAudioCutEnable;        // cut-off alarm on
    uint64_t ulAudioCutSensitivity;   // cut-off sensitivity
    uint64_t ulAudioCutThreshold;     // cut-off threshold
    char szAudioCutReserve[32];       // reserved
    int32_t bIsAudioDownEnable;       // falling-level alarm on
    uint64_t ulAudioDownSensitivity;  // falling-level sensitivity
    uint64_t ulAudioDownThreshold;    // falling-level threshold
    char szAudioDownReserve[32];      // reserved
    int32_t bIsAudioUpEnable;         // rising-level alarm on
    uint64_t ulAudioUpSensitivity;    // rising-level sensitivity
    uint64_t ulAudioUpThreshold;      // rising-level threshold
    char szAudioUpReserve[32];        // reserved
} MSG_SET_AUDIO_ALARM_INFO;
typedef PU_AUIDO_ALARM_INFO_STRU MSG_GET_AUDIO_ALARM_INFO;

// One alarm input or output.
typedef struct PU_ALARM_SWITCH_INFO_STRU {
    char strAlarmChannelCode[33];   // alarm channel code
    char strAlarmChannelName[129];  // name
    char strDevCode[33];            // device code
    bool IsChannelEnable;           // channel on
    bool SwitchType;                // contact type (normally open or normally closed)
    bool SwitchState;               // current state (output)
    uint32_t AutoClearAlarmTime;    // seconds after which the alarm clears itself
    uint32_t HoldTime;              // seconds an output stays set
} PU_ALARM_SWITCH_INFO;

// The guard (arming) states of a camera.
typedef struct _PU_Guard_State_ {
    bool bTamperState;  // tamper detection armed
    bool bMotionState;  // motion detection armed
    bool bGuardState;   // guard armed
} PU_Guard_State;

// A query of a device's logs; the log lines come back as a list of texts.
typedef struct _PU_VUZ_LOG_INFO {
    char chDevCode[33];    // device code
    char chStartDate[33];  // start of the period
    char chEndDate[33];    // end of the period
    uint32_t nLogType;     // log type
    uint32_t nTotalNum;    // number of lines found
    uint32_t nBeginIndex;  // first line wanted
    uint32_t nEndIndex;    // last line wanted
} PU_VUZ_LOG_INFO;

// A change of a device's log-in or registration password.
typedef struct _PU_MOD_PASSWORD_STRU {
    char strDevID[33];       // device code
    char chDevUser[65];      // user
    char chNewPassWord[65];  // new password
    char chDevRegPWD[65];    // new registration password
} PU_MOD_PASSWORD_STRU;

// A change of a device's web password.
typedef struct _MOD_WEB_PASSWORD_STRU {
    char deviceID[33];           // device code
    char deviceUserName[65];     // user
    char deviceOldPassword[65];  // old password
    char deviceNewPassword[65];  // new password
} MOD_WEB_PASSWORD_STRU;

// IEEE 802.1X port authentication of a device.
typedef struct _DEV_8021X_CONF_STRU {
    char deviceID[33];     // device code
    int32_t resultCode;    // result of the operation
    int32_t dot1xEnable;   // 802.1X on
    int32_t eapolVersion;  // EAPOL version
    char userName[65];     // user
    char password[65];     // password
    int32_t eapMD5Enable;  // EAP-MD5 on
} DEV_8021X_CONF_STRU;

// A firmware upgrade of a device.
typedef struct _UPGRADE_PARAM {
    char chNVRCode[33];       // code of the NVR (server)
    char chDevCode[33];       // device code
    char chDeviceType[32];    // device type
    char chDevModelType[33];  // device model
    char chVersionNo[101];    // target version
    char chFilePath[257];     // path of the firmware file
    char chFileName[257];     // file name
    char chFileURL[257];      // download address of the file
    char chFileSize[257];     // file size as text
    uint64_t mHandle;         // upgrade handle of the device SDK
} UPGRADE_PARAM;

// The reliability scheme of a stream.
typedef enum _RELIABLE_TRANSMISSION_TYPE : int32_t {
    NONE = 0,
    FEC = 1,
    SEC = 2,
    ARQ = 3,
    HARQ = 4,
} RELIABLE_TRANSMISSION_TYPE;

// Forward error correction of a stream.
typedef struct _PU_Fec_CONF_INFO {
    RELIABLE_TRANSMISSION_TYPE eReliableTransmission;  // scheme
    bool bIsEnable;                                    // scheme on
    uint32_t uDataDropPercent;                         // packet loss, in percent, that the scheme is set for
} PU_Fec_CONF_INFO;

// What a camera sees: its orientation, field of view and position, all as decimal texts except the channel and the height; reported through the common-message callback (kind 20 and passed on to the control unit.
typedef struct stVisualAreaInfo {
    uint32_t channelID;         // channel number
    char sAzimuth[16];          // azimuth
    char sPitch[16];            // pitch
    char sHorDegree[16];        // horizontal field of view
    char sVerDegree[16];        // vertical field of view
    char sVisualRange[16];      // visual range
    char sLZoomRatio[16];       // optical zoom ratio
    char sDZoomRatio[16];       // digital zoom ratio
    char sFocalMillimeter[16];  // focal length in millimetres
    char sSensorHorSize[16];    // sensor width
    char sSensorVerSize[16];    // sensor height
    char sLongitude[16];        // longitude
    char sLatitude[16];         // latitude
    uint32_t iHeight;           // mounting height
} VisualAreaInfo;

// One mark per item of _DEVICE_CONFIG_INDEX 0 to 59; a byte equal to 1 marks
// the item as present in the accompanying configuration.
typedef struct CONF_ITEM_MASK_STRU {
    char Mask[60];
} CONF_ITEM_MASK;

// The registration settings of a GB/T 28181 device to set.
typedef struct _MSG_DEVICE_CONFIG_REQ {
    char strDevID[33];           // device code
    char strDomainCode[65];      // domain code
    char strName[33];            // name
    int32_t iResult;             // result
    int32_t iExpiration;         // registration validity in seconds
    int32_t iHeartBeatInterval;  // keep-alive interval in seconds
    int32_t iHeartBeatCount;     // missed keep-alives before the device counts as offline
    bool bEnabled;               // on
} MSG_DEVICE_CONFIG_REQ;

// The same settings as read from the device, with its position.
typedef struct _MSG_DEVICE_CONFIG_GET_RSP {
    char strDevID[33];            // device code
    char strDomainCode[65];       // domain code
    char strName[33];             // name
    int32_t iResult;              // result
    int32_t iExpiration;          // registration validity in seconds
    int32_t iHeartBeatInterval;   // keep-alive interval in seconds
    int32_t iHeartBeatCount;      // missed keep-alives before the device counts as offline
    int32_t iPositionCapability;  // position reporting capability
    double dLongitude;            // longitude
    double dLatitude;             // latitude
    bool bEnabled;                // on
} MSG_DEVICE_CONFIG_GET_RSP;

// A packet-forwarding task of a camera (the device base's SetIPCA).
typedef struct IPCA_RULE {
    uint8_t unEnable;  // task on
    char szMcpIp[17];  // address of the controlling platform
    uint16_t uiMcpPort;
    uint64_t ulTlpId;  // task identifiers and period
    uint64_t ulPeriod;
    uint64_t ulTaskId;
    char szSrcIp[17];  // source
    uint16_t uiSrcPort;
    char szDstIp[17];  // destination
    uint16_t uiDstPort;
    uint8_t ucProtocol;  // protocol
} IPCA_RULE;

#pragma pack(pop)

static_assert(sizeof(_PU_TIME_CONF_STRU) == 317, "_PU_TIME_CONF_STRU is 317 bytes");
static_assert(sizeof(_PU_NET_CONF_STRU) == 526, "_PU_NET_CONF_STRU is 526 bytes");
static_assert(sizeof(_PU_SERIAL_CONF_STRU) == 159, "_PU_SERIAL_CONF_STRU is 159 bytes");
static_assert(sizeof(_OSD_TIME_INFO) == 18, "_OSD_TIME_INFO is 18 bytes");
static_assert(sizeof(_PU_STREAM_PARAM) == 100, "_PU_STREAM_PARAM is 100 bytes");
static_assert(sizeof(_PU_CAMERA_STREAM_CONFIG) == 389, "_PU_CAMERA_STREAM_CONFIG is 389 bytes");
static_assert(sizeof(_VIDEO_ENCODE_OPTIONS_UNIT) == 323, "_VIDEO_ENCODE_OPTIONS_UNIT is 323 bytes");
static_assert(sizeof(_DEV_VIDOE_INFO_ABILITY) == 973, "_DEV_VIDOE_INFO_ABILITY is 973 bytes");
static_assert(sizeof(_VIDEO_ENCODE_OPTIONS) == 2989, "_VIDEO_ENCODE_OPTIONS is 2989 bytes");
static_assert(sizeof(_DEV_IMG_PARAM_OPTION) == 44, "_DEV_IMG_PARAM_OPTION is 44 bytes");
static_assert(sizeof(_PU_IMAGE_PARAM_CONFIG) == 149, "_PU_IMAGE_PARAM_CONFIG is 149 bytes");
static_assert(sizeof(_PU_EXTENDED_IMAGE_PARAM_CONFIG) == 282, "_PU_EXTENDED_IMAGE_PARAM_CONFIG is 282 bytes");
static_assert(sizeof(_VUZ_PU_AUDIO_INFO_STRU) == 248, "_VUZ_PU_AUDIO_INFO_STRU is 248 bytes");
static_assert(sizeof(_PU_SET_VIDEO_MASK_STRU) == 67, "_PU_SET_VIDEO_MASK_STRU is 67 bytes");
static_assert(sizeof(_PU_HIDE_ALARM_CONF_STRU) == 392, "_PU_HIDE_ALARM_CONF_STRU is 392 bytes");
static_assert(sizeof(_MSG_SET_MOTION_DETECTION_ALARM_REQ) == 72, "_MSG_SET_MOTION_DETECTION_ALARM_REQ is 72 bytes");
static_assert(sizeof(PU_AUIDO_ALARM_INFO_STRU) == 222, "PU_AUIDO_ALARM_INFO_STRU is 222 bytes");
static_assert(sizeof(PU_ALARM_SWITCH_INFO_STRU) == 206, "PU_ALARM_SWITCH_INFO_STRU is 206 bytes");
static_assert(sizeof(_PU_Guard_State_) == 3, "_PU_Guard_State_ is 3 bytes");
static_assert(sizeof(_PU_VUZ_LOG_INFO) == 115, "_PU_VUZ_LOG_INFO is 115 bytes");
static_assert(sizeof(_PU_MOD_PASSWORD_STRU) == 228, "_PU_MOD_PASSWORD_STRU is 228 bytes");
static_assert(sizeof(_MOD_WEB_PASSWORD_STRU) == 228, "_MOD_WEB_PASSWORD_STRU is 228 bytes");
static_assert(sizeof(_DEV_8021X_CONF_STRU) == 179, "_DEV_8021X_CONF_STRU is 179 bytes");
static_assert(sizeof(_UPGRADE_PARAM) == 1268, "_UPGRADE_PARAM is 1268 bytes");
static_assert(sizeof(_PU_Fec_CONF_INFO) == 9, "_PU_Fec_CONF_INFO is 9 bytes");
static_assert(sizeof(stVisualAreaInfo) == 200, "stVisualAreaInfo is 200 bytes");
static_assert(sizeof(_MSG_DEVICE_CONFIG_REQ) == 148, "_MSG_DEVICE_CONFIG_REQ is 148 bytes");
static_assert(sizeof(_MSG_DEVICE_CONFIG_GET_RSP) == 168, "_MSG_DEVICE_CONFIG_GET_RSP is 168 bytes");
static_assert(sizeof(CONF_ITEM_MASK_STRU) == 60, "CONF_ITEM_MASK_STRU is 60 bytes");
static_assert(sizeof(IPCA_RULE) == 83, "IPCA_RULE is 83 bytes");
