// libvtpusdk: the device SDK for the product line's own devices (cameras and
// recorders). It speaks the device protocol described in PROTOCOL.md.
//
// Results: every KEP_PU_* function returns non-zero on success and 0 on
// failure, except KEP_PU_JsonConfig_Option and KEP_PU_PlatformTaskAccept
// (success is exactly 1) and KEP_PU_AI_SetOption (success is 0, otherwise an
// error number). KEP_PU_Login returns the new handle, 0 on failure. After a
// failure KEP_PU_GetLastError gives the error number of the calling thread.
//
// Threads: every function may be called from any thread. The event and alarm
// callbacks run on the library's own threads (one reader thread per device
// link, one accept thread per registration port); they must copy what they
// need and must not call KEP_PU_Cleanup.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef uint64_t ULONG;
typedef int64_t LONG;
typedef int32_t BOOL;
typedef char CHAR;
typedef uint16_t USHORT;

// Error numbers (KEP_PU_GetLastError).
typedef enum {
    PU_ERROR_CODE_NOERROR = 0,
    PU_ERROR_CODE_USER_PASSWORD = 2,     // wrong user name or password
    PU_ERROR_CODE_PARAM = 3,             // a bad argument
    PU_ERROR_CODE_NOT_INIT = 4,          // KEP_PU_InitEx not called
    PU_ERROR_CODE_INVALID_HANDLE = 5,    // no such login handle or identify id
    PU_ERROR_CODE_PROTOCOL = 6,          // the peer broke the protocol
    PU_ERROR_CODE_VERSION_NO_MATCH = 6,  // the same: the peer speaks another version
    PU_ERROR_CODE_TIMEOUT = 7,           // no answer in time
    PU_ERROR_CODE_CONNECT = 8,           // the device cannot be reached
    PU_ERROR_CODE_TLS = 9,               // TLS set-up or peer check failed
    PU_ERROR_CODE_UNSUPPORT_ERROR = 10003,
    PU_ERROR_CODE_SET_FAILED = 10004,
    PU_ERROR_CODE_GET_FAILED = 10005,
    PU_ERROR_CODE_INVALID_CHANNEL = 10006,
    PU_ERROR_CODE_NO_DISK = 10013,
    PU_ERROR_CODE_NULL_ELEMENT = 10101,
    PU_ERROR_CODE_USER_LOCKED = 10108,
    PU_ERROR_CODE_USER_OVER_LIMIT = 10109,
    PU_ERROR_CODE_NOT_SUPPORT_ABILITY = 10114,
} ERROR_CODE;

typedef enum { PU_AUTOLOGIN_MODE = 0, PU_MANUALLOGIN_MODE = 1 } PU_LINK_MODE;

#pragma pack(push, 1)

typedef struct {
    CHAR szCACertFilePath[512];
    CHAR szKeyFilePath[512];
    CHAR szCertFilePath[512];
    CHAR szKeyPasswd[68];
    CHAR cForbidRSA;
    CHAR szReserve[31];
} PU_CERT_FILE_PATH_PARA;

typedef enum { PU_ERROR_CODE_REGISTER_REDIRECT = 20 } PU_REGISTER_CODE_E;

typedef struct {
    int32_t enErrorCode;  // PU_ERROR_CODE_NOERROR or PU_ERROR_CODE_REGISTER_REDIRECT
    CHAR szRedirectIp[16];
    ULONG ulRedirectPort;
    CHAR szReserved[32];
} PU_DEVICE_REGISTER_RSP;

typedef enum { PU_CONNECT_TYPE_PASSWORD = 0, PU_CONNECT_TYPE_PASSWORD_SSL = 1 } PU_CONNECT_TYPE_E;

typedef struct {
    BOOL bEnable;
    int32_t enSdkPlatformMode;
    CHAR szDeviceId[32];
    CHAR szPlatformIp[16];
    ULONG szPlatformPort;
    CHAR szBackupPlatformIp[16];
    ULONG szBackupPlatformPort;
    int32_t enConnectType;
    ULONG ulMeshIndex;
    CHAR szReserve[20];
} PU_PLATFORM_SDK_PARA;

typedef enum {
    PU_EVENT_TYPE_CONNCET = 1,
    PU_EVENT_TYPE_REGISTER = 2,
    PU_EVENT_TYPE_NOT_REGISTER = 3,
    PU_EVENT_TYPE_UNREGISTER = 4,
    PU_EVENT_TYPE_DISCONNECT = 5,
    PU_EVENT_TYPE_SEND_RECV_ERROR = 6,
    PU_EVENT_TYPE_KEEPLIVE_FAIL = 7,
    PU_EVENT_TYPE_STREAM_PACKAGE_CHANGE = 8,
    PU_EVENT_TYPE_WATERMARK_ERR = 9,
    PU_EVENT_TYPE_UPLOAD_IMAGE_URL = 10,
    PU_EVENT_TYPE_UPLOAD_IMAGE_COMP_NOTIFY = 11,
    PU_EVENT_TYPE_TRANSPARENT_CHANNEL_NOTIFY = 12,
    PU_EVENT_TYPE_REALPALY_ERROR = 13,
    PU_EVENT_TYPE_REPORT_VISUAL_INFO = 14,
    PU_EVENT_TYPE_PUPU_INFO = 15,
    PU_EVENT_TYPE_RECORD_COMP_NOTIFY = 16,
    PU_EVENT_TYPE_SLAVE_DEVICE_ADD = 17,
    PU_EVENT_TYPE_SLAVE_DEVICE_MODIFY = 18,
    PU_EVENT_TYPE_SLAVE_DEVICE_DELETE = 19,
    PU_EVENT_TYPE_SLAVE_DEVICE_ONLINE = 20,
    PU_EVENT_TYPE_SLAVE_DEVICE_OFFLINE = 21,
} PU_EVENT_TYPE_E;

typedef enum { PU_SNAPSHOT_TYPE_MANUAL = 0, PU_SNAPSHOT_TYPE_ALARM = 1, PU_SNAPSHOT_TYPE_TIMER = 2 } PU_SNAPSHOT_TYPE_E;

typedef struct {
    int32_t enEventType;
    ULONG ulIdentifyID;  // login handle or identify id of the link
    ULONG ulChannelId;
} PU_EVENT_COMMON;

typedef struct {
    PU_EVENT_COMMON stPuEventCommon;
    CHAR szDeviceIP[16];
    ULONG ulDevicePort;
    CHAR szDeviceFac[12];
    CHAR szDeviceID[34];
    CHAR szDeviceType[32];
    CHAR szReserved[32];
} PU_CONNECT_STATUS;

typedef struct {
    PU_EVENT_COMMON stPuEventCommon;
    CHAR szDeviceId[30];
    CHAR szDeviceIp[16];
    CHAR szDeviceType[32];
    ULONG ulListenPort;
    CHAR szReserved[24];
} PU_EVENT_REGISTER;

typedef struct {
    PU_EVENT_COMMON stPuEventCommon;
    ULONG ulSessionId;
    CHAR szContentID[24];
    ULONG ulLocation;
    int32_t enSnapshotType;
    CHAR cHttpsEnabled;
    CHAR szReserved[31];
} PU_EVENT_UPLOAD_IMAGE_URL;

typedef struct {
    PU_EVENT_COMMON stPuEventCommon;
    ULONG ulSessionId;
    CHAR szContentID[24];
    ULONG ulContentSize;
    CHAR szSnapTime[32];
    int32_t enSnapshotType;
    CHAR szReserved[32];
} PU_EVENT_UPLOAD_IMAGE_COMP_NOTIFY;

typedef struct {
    ULONG ulIntValue;
    ULONG ulDotValue;
} PU_PRECISE_FIGURES;

typedef struct {
    ULONG ulChnID;
    PU_PRECISE_FIGURES stLZoomRatio, stDZoomRatio, stHorDegree, stVerDegree, stFocalMillimeter;
    CHAR szReserved[32];
} PU_LENS_INFO;

typedef struct {
    ULONG ulChnID;
    CHAR szAzimuth[15], szPitch[15], szLongitude[15], szLatitude[15];
    CHAR szReserved[32];
} PU_CAM_GEOG_POSITION;

typedef struct {
    ULONG ulChnID;
    ULONG ulCentimeter;
    CHAR szReserved[32];
} PU_CAM_INSTALL_HEIGHT;

typedef struct {
    ULONG ulChnID;
    ULONG ulIntHorSize, ulDotHorSize, ulIntVerSize, ulDotVerSize;
    CHAR szReserved[32];
} PU_CMOS_SIZE_PARA;

typedef struct {
    PU_EVENT_COMMON stPuEventCommon;
    PU_LENS_INFO stCamDegree;
    PU_CAM_GEOG_POSITION stCamPosition;
    PU_CAM_INSTALL_HEIGHT stCamFixHeight;
    PU_CMOS_SIZE_PARA stCamCMOSSize;
} PU_PTZ_REPORT_INFO;

// The record every event callback receives (members share the common head).
typedef union {
    PU_EVENT_COMMON stPuEventCommon;
    PU_CONNECT_STATUS stConnectStatus;
    PU_EVENT_REGISTER stRegister;
    PU_EVENT_UPLOAD_IMAGE_URL stUploadUrl;
    PU_EVENT_UPLOAD_IMAGE_COMP_NOTIFY stUploadComp;
    PU_PTZ_REPORT_INFO stPtzReport;
    CHAR szBody[1524];
} PU_EVENT_NOTIFY_BODY;

typedef struct {
    CHAR szYear[5];
    CHAR szMonth[3];
    CHAR szDay[3];
    CHAR szHour[3];
    CHAR szMinute[3];
    CHAR szSecond[3];
} PU_TIME_S;

typedef enum { PU_ALARM_ACTION_MOVE = 1, PU_ALARM_ACTION_HAPPEN = 2 } PU_ALARM_ACTION_E;

typedef struct {
    ULONG ulDeviceId;  // channel number within the device
    int32_t enAlarmType;
    PU_TIME_S stTime;
    int32_t enAction;
    ULONG ulAlarmId;
    ULONG ulAlarmAreaId;
    CHAR szReserve[24];
} PU_ALARM_REPORT;

typedef struct {
    ULONG ulDeviceId;  // 0: the device as a whole
    ULONG ulState;     // 0 arm, 1 disarm
    CHAR szReserve[32];
} PU_GUARD_PARA;

typedef struct {
    ULONG ulInterLeavedPort;
    ULONG ulVideoRtpPort;
    ULONG ulVideoRtcpPort;
    ULONG ulAudioRtpPort;
    ULONG ulAudioRtcpPort;
    ULONG ulIgtRtpPort;
    ULONG ulIgtRtcpPort;
    CHAR szReserved[32];
} PU_PORT_INFO_S;

typedef enum { PU_PROTOCOL_TYPE_UDP = 0, PU_PROTOCOL_TYPE_TCP = 1, PU_PROTOCOL_TYPE_MULTICAST = 2 } PU_PROTOCOL_TYPE_E;
typedef enum { PU_VIDEO_TYPE_AUDIO = 1, PU_VIDEO_TYPE_MUX = 2, PU_VIDEO_TYPE_META = 4 } PU_VIDEO_TYPE_E;
typedef enum {
    PU_VIDEO_MAIN_STREAM = 0,
    PU_VIDEO_SUB_STREAM1 = 1,
    PU_VIDEO_SUB_STREAM2 = 2,
    PU_VIDEO_STREAM_MAX = 6
} PU_STREAM_TYPE_E;
typedef enum {
    PU_ENC_H264 = 96,
    PU_ENC_G711A = 19,
    PU_ENC_G711U = 20,
    PU_ENC_H265 = 265,
    PU_ENC_MJPEG = 1002
} PU_ENCODE_TYPE_E;

// A media-play request: the device pushes RTP to szLocalIp and the ports.
typedef struct {
    ULONG ulChannelId;
    int32_t enBusinessType;
    int32_t enStreamType;
    int32_t enProtocolType;
    int32_t enTansmitType;
    int32_t enVideoType;
    CHAR szLocalIp[16];
    PU_PORT_INFO_S stLocalPortInfo;
    ULONG ulLinkMode;
    int32_t enMediaCryptoType;
    CHAR szVideoCrypto[44];
    CHAR szAudioCrypto[44];
    PU_TIME_S stStartTime;
    PU_TIME_S stEndTime;
    CHAR szSessionIDForNAT[32];
    CHAR szSessionUrl[256];
    CHAR szReserved[32];
    CHAR szMetaCrypto[44];
    ULONG ulVideoCryptoLen;
    ULONG ulAudioCryptoLen;
    ULONG ulMetaCryptoLen;
    CHAR szNewReserved[232];
} PU_MEDIA_PLAY_INFO_V2;

typedef struct {
    ULONG ulSessionId;
    PU_PORT_INFO_S stPeerPortInfo;
    CHAR szPeerIp[16];
    int32_t enVideoEncodeType;
    int32_t enAudioEncodeType;
    PU_TIME_S stStartTime;
    PU_TIME_S stEndTime;
    CHAR szReserved[32];
} PU_MEDIA_PLAY_RSP;

typedef struct {
    CHAR szReserved[64];
} PU_HARD_DISK_PARA;

typedef struct {
    ULONG ulVideoInputChannelNum;
    ULONG ulAudioInputChannelNum;
    ULONG ulAlarmDINum;
    ULONG ulAlarmDONum;
    ULONG ulSerialPortNum;
    ULONG ulNetworkCardNum;
    ULONG ulHardDiskNum;
    ULONG ulPTZNum;
    ULONG ulTalkbackInputNum;
    ULONG ulTalkbackOutputNum;
    ULONG ulRTPOverFlag;
    PU_HARD_DISK_PARA stHardDiskInfo;
    CHAR szReserved[32];
} PU_DEVICE_ABILITY;

typedef struct {
    CHAR szVerSoftware[32];
    CHAR szVerUboot[32];
    CHAR szVerKernel[32];
    CHAR szVerHardware[32];
    CHAR szReserved[32];
} PU_DEVICE_VERSION;

typedef struct {
    CHAR szDeviceName[32];
    CHAR szDeviceFac[12];
    CHAR szDeviceType[32];
    CHAR szSerialNumber[32];
    PU_DEVICE_VERSION stDeviceVersion;
    CHAR szReserved[32];
} PU_DEVICE_INFO;

typedef enum { PU_RECORD_CLOSE = 0, PU_RECORD_OFFLINE = 1, PU_RECORD_MAX = 2 } PU_CACHERECORD;

typedef enum { PU_AI_LEVEL_ONLY = 0, PU_AI_LEVEL_PU_PU = 1 } PU_AI_LEVEL;
typedef enum { PU_PU_AI_SUBS = 0, PU_PU_AI_TRANS_DATA = 1 } PU_AI_NAME;
typedef enum { PU_MMC_FACE_RECOG = 0, PU_MMC_MAX = 1 } PU_MMC_TYPE_E;

// Camera-to-camera analysis data: the bytes and their length.
typedef struct {
    const unsigned char* pucData;
    uint32_t uiLen;
} PU_PU_AI_TRANS_DATA_PARAM;

// Called on the library's thread with the identify id (login handle) of the
// camera whose analysis produced the data.
typedef LONG (*pfPuPuAiTransDataCallBack)(ULONG ulIdentifyID, const PU_PU_AI_TRANS_DATA_PARAM* pstData, void* pUsrData);

// Subscription to a camera's analysis data (PU_PU_AI_SUBS).
typedef struct {
    ULONG ulChannelId;
    int32_t enMMCType;
    ULONG ulComparisonNumMax;
    ULONG ulRecallRateWarningMax;
    ULONG ulRecallRateWarningMin;
    ULONG ulCacheDuration;
    BOOL bOnOff;
    pfPuPuAiTransDataCallBack puCallBack;
    void* pUsrData;
} PU_PU_AI_SUBS_PARAM;

#pragma pack(pop)

typedef LONG (*pfGetEventInfoCallBack)(void* pEvent);
typedef LONG (*pfGetAlarmInfoCallBack)(PU_ALARM_REPORT* pstAlarmReport, void* pUsrData);

// Life cycle. InitEx: link mode, the local server address, a flag that
// allows connect type 0 (password without TLS; 0: TLS only), a reserved
// value, and the TLS files. TLS needs the CA file; the key and certificate
// are presented to devices that ask for a client certificate.
BOOL KEP_PU_InitEx(int32_t enLinkMode, const CHAR* szServerIp, ULONG ulAllowPlain, ULONG ulReserved,
                   const PU_CERT_FILE_PATH_PARA* pstCertPara);
BOOL KEP_PU_Cleanup(void);
BOOL KEP_PU_SetValidLocalIp(const CHAR* szLocalIp);
// Log level, folder (created when missing), number of files, bytes per file.
BOOL KEP_PU_WriteLogToFile(ULONG ulLevel, const CHAR* szFolder, ULONG ulFileCount, ULONG ulFileSize);
BOOL KEP_PU_EventStatesCallBack(pfGetEventInfoCallBack pfCallBack);
BOOL KEP_PU_GetVersion(ULONG* pulVersion);
ULONG KEP_PU_GetLastError(void);
// A text owned by the library for an error number (never null).
const CHAR* KEP_PU_GetErrorMsg(ULONG ulErrorNo);

// Log-in by address: the new handle, 0 on failure.
ULONG KEP_PU_Login(const CHAR* szIp, ULONG ulPort, const CHAR* szUserName, const CHAR* szPassword);
// Log-in over the link of a registered device (its identify id); on success
// the identify id is the login handle.
BOOL KEP_PU_LoginByID(ULONG ulIdentifyID, const CHAR* szUserName, const CHAR* szPassword);
BOOL KEP_PU_Logout(ULONG ulHandle);

// Device registrations: the plain port (used only when InitEx allowed plain
// links) and the TLS port on the given address; 0 for a port leaves it shut.
BOOL KEP_PU_StartAcceptRegister(const CHAR* szIp, ULONG ulPort, ULONG ulTlsPort);
BOOL KEP_PU_StopAcceptRegister(void);
BOOL KEP_PU_ResponseDeviceRegister(ULONG ulIdentifyID, const PU_DEVICE_REGISTER_RSP* pstRsp);

BOOL KEP_PU_AlarmInfoStatesCallBack(ULONG ulHandle, pfGetAlarmInfoCallBack pfCallBack, void* pUsrData);
// Returns 1 on success.
BOOL KEP_PU_GetSDKPlatformPara(ULONG ulHandle, PU_PLATFORM_SDK_PARA* pstPara);
BOOL KEP_PU_Reboot(ULONG ulHandle);
BOOL KEP_PU_GetDeviceAbility(ULONG ulHandle, PU_DEVICE_ABILITY* pstAbility);
BOOL KEP_PU_GetDeviceInfo(ULONG ulHandle, PU_DEVICE_INFO* pstInfo);
// *penType: a PU_CACHERECORD value.
BOOL KEP_PU_GetCacheRecordType(ULONG ulHandle, int32_t* penType);
BOOL KEP_PU_GuardAlarm(ULONG ulHandle, const PU_GUARD_PARA* pstGuard);

// Live media: the device answers a media-play request with a session; the
// acknowledgement starts the push, KEP_PU_MeidaStop ends it.
BOOL KEP_PU_MediaPlay_V2(ULONG ulHandle, const PU_MEDIA_PLAY_INFO_V2* pstRequest, PU_MEDIA_PLAY_RSP* pstAnswer);
BOOL KEP_PU_MeidaPlayAck(ULONG ulHandle, ULONG ulSessionId, ULONG ulVideoPayload, ULONG ulAudioPayload,
                         ULONG ulMetaPayload);
BOOL KEP_PU_MeidaStop(ULONG ulHandle, ULONG ulSessionId);
BOOL KEP_PU_KeyFrameRequest(ULONG ulHandle, ULONG ulChannelId, int32_t enStreamType);

// JSON configuration: KEP_PU_JsonConfig_Option in vtpusdk_config.h.
// 1 on success.
LONG KEP_PU_PlatformTaskAccept(ULONG ulHandle, const CHAR* szJson);
// Analysis options: PU_PU_AI_SUBS with a PU_PU_AI_SUBS_PARAM (subscribe or
// cancel; the callback then gets the camera's data), PU_PU_AI_TRANS_DATA
// with a PU_PU_AI_TRANS_DATA_PARAM (the data goes to the camera). 0 on
// success, otherwise an error number.
LONG KEP_PU_AI_SetOption(ULONG ulHandle, int32_t enLevel, int32_t enName, const void* pRecord, ULONG ulLength);

#ifdef __cplusplus
}
#endif

#include "vtpusdk_config.h"
