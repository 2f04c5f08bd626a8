// libvtpusdk: the device's configuration and control records and the
// KEP_PU_* functions that read, write and run them (streams, imaging, PTZ,
// time, network, logs, audio, masks, ...). Included by vtpusdk.h; the result
// rules there hold here too: non-zero on success, 0 on failure with the
// error number in KEP_PU_GetLastError.
//
// Records whose first field is a channel id (ulChannelId, ulChnID, ulPtzId,
// ulAudioChannelId, ...) address that channel of the device; the others
// address the device as a whole.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

typedef uint8_t UCHAR;
typedef uint32_t UINT;

// Real play received by the SDK itself (the SDK hands each RTP packet to the callback).
typedef enum { PU_VIDEO_TYPE_VIDEO = 0 } PU_VIDEO_TYPE_PLAIN_E;
typedef enum { PU_MEDIA_CALLBACK_TYPE_RTP = 0 } PU_MEDIA_CALLBACK_TYPE_E;
typedef struct {
    ULONG ulChannelId;
    void* hPlayWnd;
    int32_t enStreamType;
    int32_t enVideoType;
    int32_t enProtocolType;
    int32_t enMediaCallbackType;
    CHAR szLocalIp[16];
    BOOL bKeepLive;
    PU_TIME_S stStartTime;
    PU_TIME_S stEndTime;
    int32_t enMediaCryptoType;
    CHAR szMediaCrypto[44];
    CHAR szReserved[32];
} PU_REAL_PLAY_INFO;

typedef struct {
    ULONG ulChannelId;
    CHAR szLocalAudioIp[16];
    BOOL bFeedAudioData;
    CHAR szReserve[32];
} PU_VOICE_INFO;

typedef enum { PU_ENC_MP4VIDEO = 230, PU_ENC_G726 = 21, PU_ENC_AAC = 37 } PU_ENCODE_TYPE_MORE_E;

typedef struct {
    ULONG ulAudioChannelId;
    int32_t enAudioEncodeMode;
    ULONG ulInputVolume;
    ULONG ulOutputVolume;
    int32_t enAudioRate;
    CHAR szReserved[3];
    CHAR enEnableType;
    CHAR szReservedPlus[28];
} PU_AUDIO_INFO;

// Encoded streams of a channel.
typedef struct {
    ULONG ulBitRate;
    ULONG ulIFrameInterval;
    ULONG ulFrameRate;
    int32_t enVideoEncodeMode;
    int32_t enResolution;
    int32_t enBitRateType;
    int32_t enPicQuality;
    int32_t enVideoFormat;
    int32_t enRcPriMode;
    int32_t enMirrorMode;
    CHAR szReserve[32];  // byte 0 profile, byte 1 MJPEG quality, byte 3 intelligent encoding level
} PU_VIDEO_ATTRIBUTE;

typedef struct {
    int32_t enStreamId;
    PU_VIDEO_ATTRIBUTE stVideoAttribute;
} PU_STREAM_ATTRIBUTE;

typedef struct {
    ULONG ulChannelId;
    int32_t enStreamMode;  // number of streams, 0 to 5
    PU_STREAM_ATTRIBUTE stStreamAttribute[5];
    CHAR szReserved[32];  // byte 1: aspect-ratio mode
} PU_VIDEO_STREAM_INFO_V2;

typedef struct {
    ULONG ulChannelId;
    uint32_t ulEnable;  // variable bit rate on
    ULONG ulDynamicFrameRate;
    ULONG ulDynamicBitRate;
    CHAR szReserved[32];  // byte 0: variable frame rate on
} PU_DYNAMIC_STREAM_INFO;

typedef struct {
    ULONG ulChannelId;
    LONG lBrightValue;
    LONG lHueValue;
    LONG lSaturationValue;
    LONG lContrastValue;
    LONG lSharpValue;
    int32_t enSharpSwitch;
    USHORT usSetBitmap;
    USHORT usBitMap;
    CHAR szReserved[24];
} PU_VIDEO_DISPLAY_INFO;

// Channel-wide values behind the small imaging calls.
typedef struct {
    ULONG ulChannelId;
    int32_t enWdrMode;  // PU_WDR_SWITCH_MODE
    int32_t enAutoType;
    ULONG ulLevel;
    CHAR szReserved[16];
} PU_WDR_PARA;
typedef enum {
    PU_WDR_SWITCH_AUTO = 0,
    PU_WDR_SWITCH_CLOSE = 1,
    PU_WDR_SWITCH_MANUAL = 2,
    PU_WDR_SWITCH_MAX = 3
} PU_WDR_SWITCH_MODE;

typedef struct {
    ULONG ulChannelId;
    int32_t enMode;  // 0 automatic, 5 manual
    ULONG ulRedOffset;
    ULONG ulBlueOffset;
    CHAR szReserved[16];
} PU_WHITE_BALANCE_PARA;

typedef struct {
    ULONG ulChannelId;
    ULONG ulAEResponseTime;
    ULONG ulExposureCompensation;
    CHAR szReserved[16];
} PU_EXPOSURE_PARA;

// Channels of a multi-sensor device.
typedef enum { CHANNEL_STATUS_ERR = 0, CHANNEL_STATUS_NORMAL = 1 } PU_CHANNEL_STATUS;
typedef struct {
    ULONG ulChannelID;
    int32_t enSlaveChanStatus;
    CHAR szReserved[32];
} PU_PRE_CHANNEL_INFO;

typedef struct {
    ULONG ulMasterChanCap;
    ULONG ulSlaveChanCap;
    ULONG ulMasterChanNum;
    ULONG ulSlaveChanNum;
    PU_PRE_CHANNEL_INFO astMasterChanInfo[8];
    PU_PRE_CHANNEL_INFO astSlaveChanInfo[8];
    CHAR szReserved[32];
} PU_MASTER_SLAVER_CHANNEL_INFO;

typedef struct {
    int32_t enRole;
    ULONG ulGroupID;
    CHAR szMasterIP[16];
    CHAR szSlaveIP[16];
    int32_t iSlavePort;
    int32_t restTransProtocol;
    CHAR szReserved[28];
} PU_MASTER_SLAVE_PER_GROUP_PARA;

typedef struct {
    int32_t iMasterSlaveGroupNum;                 // groups the caller's array holds
    PU_MASTER_SLAVE_PER_GROUP_PARA* stGroupPara;  // caller-owned array
    CHAR szReserved[32];
} PU_MASTER_SLAVE_GROUP_PARA;

typedef enum { PU_MODE_OBJ_DISAPPEAR = 0, PU_MODE_TIME_FIXED = 1 } PU_MASTER_SLAVE_TRACK_MODE;
typedef struct {
    ULONG ulGroupID;
    BOOL bEnable;
    int32_t enMode;
    int32_t enObjectSize;
    int32_t iTrackTime;
    CHAR szReserved[32];
} PU_MASTER_SLAVE_TRACK_PARA;

typedef struct {
    ULONG ulGroupID;
    BOOL bEnable;
    CHAR szReserved[32];
} PU_MASTER_SLAVE_LOCATE_CONFIG;

// Analysis switches probed for a channel's analysis type.
typedef struct {
    ULONG ulChnID;
    BOOL bEnable;
    CHAR szReserved[100];
} PU_VLPR_PARA;

typedef struct {
    ULONG ulChannelId;
    int32_t enITSType;
    BOOL bEnable;
    CHAR szReserved[2213];
} PU_ITS_DT_LINE_PARAM;

typedef enum { FACE_MODE = 0, BODY_MODE = 1, FACE_BODY_MODE = 2 } PU_FACE_DETECTION_DL_MODE;
typedef struct {
    BOOL bEnable;
    int32_t enMode;
    CHAR szReserved[8220];
} PU_FACE_DETC_DL_PARA;
typedef struct {
    ULONG ulChnID;
    ULONG ulBitMap;
    PU_FACE_DETC_DL_PARA stFDPara;
} PU_FACE_DETC_DL_ALARM_PARA;

typedef struct {
    ULONG ulAlarmTime;
    BOOL bEnable;
    CHAR szReserved[4392];
} PU_FACE_DETC_PARA;
typedef struct {
    ULONG ulChnID;
    ULONG ulBitMap;
    PU_FACE_DETC_PARA stFDPara;
} PU_FACE_DETC_ALARM_PARA;

typedef struct {
    ULONG ulChannelId;
    BOOL bEnable;
    CHAR szReserved[116];
} PU_VHD_PARA;

typedef enum { PU_ENABLE_FALSE = 0, PU_ENABLE_TRUE = 1 } PU_ENABLE_TYPE;
typedef struct {
    ULONG ulChannelId;
    int32_t enEnable;
    CHAR szReserved[1644];
} PU_HOTMAP_PARA;

// Alarm parameter records (KEP_PU_GetAlarmPara / KEP_PU_SetAlarmPara by alarm type).
typedef enum {
    PU_ALARM_TYPE_MOVE_DECTION = 4,
    PU_ALARM_TYPE_SHIELD = 6,
    PU_ALARM_TYPE_AUDIO_EXCEPTION_PARA = 32,
    PU_ALARM_TYPE_AUTOTRACKING = 108,
    PU_ALARM_TYPE_FD_DL = 119
} PU_ALARM_TYPE_PARA_E;

typedef struct {
    USHORT usPointPosX;
    USHORT usPointPosY;
} PU_IGT_POINT;

typedef struct {
    ULONG ulStartX;
    ULONG ulStartY;
    ULONG ulWidth;
    ULONG ulHeight;
} PU_MASK_PARA;

typedef struct {
    ULONG ulChannelID;
    ULONG ulNum;
    BOOL bEnable;
    PU_MASK_PARA stMaskPara[10];
} PU_PRIVACY_MASK_ARRAY;

typedef struct {
    PU_IGT_POINT stAreaPara[4];
    ULONG ulColor;
    UCHAR ucAlpha;
    CHAR szReserve[32];
} PU_MASK_AREA_PARA;

typedef struct {
    ULONG ulChannelID;
    ULONG ulNum;
    BOOL bEnable;
    PU_MASK_AREA_PARA stMaskParaEx[10];
    CHAR szReserve[32];
} PU_PRIVACY_MASK_AREA_ARRAY;

// Time and network.
typedef struct {
    BOOL bNTPEnable;
    ULONG ulSynInterval;
    CHAR szNTPAddress[256];
    CHAR szReserved[32];
} PU_NTP_PARA;

typedef struct {
    PU_TIME_S stSystime;
    LONG lTimeZone;
    ULONG ulDotTimeZone;
    ULONG ulChannelID;
    CHAR isRtc;
    CHAR szReserve[23];
} PU_SYSTEM_TIME;

typedef struct {
    BOOL bDhcpEnable;
    CHAR szIPAddress[16];
    CHAR szSubNetMask[16];
    CHAR szGateWayAddress[16];
    CHAR szFirstDNSAddress[16];
    CHAR szSecondDNSAddress[16];
    CHAR szReserved[32];
} PU_DEVICE_ETHERNET_PARA;

typedef enum { PU_VIDEO_FORMAT_PAL = 0, PU_VIDEO_FORMAT_NTSC = 1 } PU_VIDEO_FORMAT;
typedef enum { PU_ERROR_CODE_REGISTER_FAIL = 19 } PU_REGISTER_FAIL_CODE_E;

// Device logs.
typedef enum {
    PU_LOG_TYPE_OPERATION = 1,
    PU_LOG_TYPE_EXCEPT = 2,
    PU_LOG_TYPE_ALARM = 3,
    PU_LOG_TYPE_HARD_ALARM = 4,
    PU_LOG_TYPE_SOFTWAREINFO = 5
} PU_LOG_TYPE;
typedef struct {
    PU_TIME_S stStartTime;
    PU_TIME_S stEndTime;
    ULONG ulStartIndex;
    ULONG ulPrePageNum;
    CHAR szReserved[32];
} PU_LOG_REQ_PARA;
typedef struct {
    ULONG ulTotalNum;
    ULONG ulBeginIndex;
    ULONG ulEndIndex;
    CHAR szLogInfoList[100][256];
    CHAR szReserved[32];
} PU_LOG_INFO;

// PTZ.
typedef struct {
    ULONG ulChannel;
    ULONG ulOpCode;
    ULONG ulParam1;
    ULONG ulParam2;
} PU_PTZ_CONTROL_PARA;

typedef struct {
    LONG lPTZHorDegree;
    LONG lPTZVerDegree;
    ULONG ulLenMultiple;
    ULONG ulDotLenMultiple;
    ULONG ulZoomRatio;
    ULONG ulDotZoomRatio;
    LONG lPTZDotHorDegree;
    LONG lPTZDotVerDegree;
    CHAR szReserved[32];
} PU_PTZ_CURRENT_LOCATION;

typedef struct {
    ULONG ulPtzId;
    ULONG ulSerialPort;
    int32_t enDecoderType;
    ULONG ulDecoderAddress;
    int32_t enPtzControlMode;  // 1 forward, 2 back
    BOOL bEnable;
} PU_PTZ_PARA;

typedef enum {
    PU_PTZ_PRESET_SET = 1,
    PU_PTZ_PRESET_GET = 2,
    PU_PTZ_PRESET_CLR = 3,
    PU_PTZ_PRESET_GOTO = 4
} PU_PTZ_PRESET_CMD;
typedef struct {
    ULONG ulChannelId;
    CHAR szPresetName[32];
    ULONG ulIndex;
    int32_t enPresetCmd;
    BOOL bEnableFocusInfo;
    CHAR szReserve[32];
} PU_PTZ_PRESET_PARA_EX;

typedef struct {
    ULONG ulIndex;
    CHAR szPresetName[32];
    BOOL bEnableFocusInfo;
    CHAR szReserve[32];
} PU_PTZ_PRESET_INFO_EX;

typedef struct {
    ULONG ulChannelId;
    ULONG ulBeginIndex;
    ULONG ulEndIndex;
    ULONG ulTotalNum;
    PU_PTZ_PRESET_INFO_EX stPtzPresetInfo[10];
    CHAR szReserve[32];
} PU_PTZ_PRESET_LIST_PARA_EX;

typedef struct {
    ULONG ulPtzId;
    BOOL bEnable;
    ULONG ulPresetIndex;
    ULONG ulWaitTime;
    CHAR szReserved[32];
} GUARD_POSITION_PARA;

typedef struct {
    ULONG ulPresetIndex;
    ULONG ulDwellTime;
    ULONG ulSpeed;
} PU_CRUISE_POINT;

typedef enum {
    PU_PTZ_CRUISE_TRACK_SET = 1,
    PU_PTZ_CRUISE_TRACK_GET = 2,
    PU_PTZ_CRUISE_TRACK_CLR = 3,
    PU_PTZ_CRUISE_TRACK_GOTO = 4,
    PU_PTZ_CRUISE_TRACK_STOP = 5
} PU_PTZ_CRUISE_TRACK;
typedef struct {
    ULONG ulPtzId;
    ULONG ulCruiseTrackIndex;
    ULONG ulCruiseType;
    CHAR szCuriseTrackName[32];
    ULONG ulPointNum;
    PU_CRUISE_POINT stCruisePoint[32];
    int32_t enPtzCruiseTrack;
} PU_PTZ_CRUISE_TRACK_PARA;

// What KEP_PU_PTZMultiMotor and KEP_PU_SetWaterMark carry on the wire.
typedef struct {
    ULONG ulOpCode;
    ULONG ulXSpeed;
    ULONG ulYSpeed;
} PU_PTZ_MULTI_MOTOR_PARA;
typedef struct {
    ULONG ulChannelId;
    int32_t enStreamType;
    BOOL bEnable;
} PU_WATERMARK_PARA;

// What the simple calls carry on the wire (no caller record).
typedef struct {
    ULONG ulChannelId;
    int32_t enVideoFormat;
} PU_VIDEO_FORMAT_PARA;
typedef struct {
    ULONG ulSessionId;
    ULONG ulResult;
    CHAR szUrl[512];
} PU_UPLOAD_URL_PARA;

// Switch inputs and outputs of a device.
typedef struct {
    ULONG ulInputId;
    CHAR szInputName[36];
    ULONG ulSwitchType;
    CHAR szReserved[32];
} PU_SWITCH_INPUT_PARA;
typedef struct {
    ULONG ulOutputId;
    CHAR szOutputName[36];
    ULONG ulHoldTime;
    CHAR szReserved[32];
} PU_SWITCH_OUTPUT_PARA;
typedef struct {
    PU_SWITCH_INPUT_PARA stInput[8];
    PU_SWITCH_OUTPUT_PARA stOutput[8];
    ULONG ulChannelID;
    CHAR szReserved[24];
} PU_DIO_PARA;
typedef struct {
    ULONG ulOutputId;
    LONG lState;
} PU_DO_STATE_PARA;

typedef struct {
    ULONG ulCycleType;
    ULONG ulPeriod;
    PU_TIME_S stStart;
    PU_TIME_S stEnd;
} PU_ALARM_TIME;
typedef struct {
    ULONG ulNum;
    PU_ALARM_TIME stAlarmTime[8];
} PU_ALARM_TIME_PARA_LIST;
typedef enum { PU_ALARM_TYPE_DI = 1 } PU_ALARM_TYPE_DI_E;
typedef struct {
    ULONG ulDeviceId;
    CHAR szName[36];
    LONG lEnable;
    ULONG ulType;
    ULONG ulDeteInterval;
    PU_ALARM_TIME_PARA_LIST stAlarmTimeList;
} PU_INPUT_ALARM_PARA;

typedef struct {
    ULONG ulNum;
    PU_MASK_PARA stMaskPara[16];
} PU_DETECTION_AREA;
typedef struct {
    ULONG ulChannelId;
    LONG lEnable;
    ULONG ulInterval;
    ULONG ulSensitivity;
    ULONG ulDeteInterval;
    PU_DETECTION_AREA stDetectionArea;
    PU_ALARM_TIME_PARA_LIST stAlarmTimeList;
} PU_MOTION_DETECTION_PARA;
typedef struct {
    ULONG ulChannel;
    LONG lEnable;
    ULONG ulDeteInterval;
    ULONG ulSensitivity;
    PU_DETECTION_AREA stDetectionArea;
    PU_ALARM_TIME_PARA_LIST stAlarmTimeList;
} PU_HIDE_ALARM_PARA;
typedef struct {
    BOOL bEnable;
    ULONG ulSensitivity;
    CHAR szReserve[32];
} PU_AUDIO_DECT_PARA;
typedef struct {
    ULONG ulChannelId;
    PU_AUDIO_DECT_PARA stAudioDectPara;
    PU_ALARM_TIME_PARA_LIST stAlarmTimeList;
} PU_AUDIO_DECT_ALARM_PARA;

typedef enum { PU_SERIAL_PORT_RS232 = 0, PU_SERIAL_PORT_RS422 = 1, PU_SERIAL_PORT_RS485 = 2 } PU_SERIAL_PORT_MODE;
typedef struct {
    ULONG ulSerialPort;
    int32_t enPortMode;
    int32_t enBaudRate;
    int32_t enDataBit;
    int32_t enParityBit;
    int32_t enStopBit;
    int32_t enFlowControl;
} PU_SERIAL_PORT_PARA;

typedef struct {
    ULONG ulGroupID;
    int32_t iObjectId;
    CHAR szReserved[32];
} PU_MASTER_SLAVE_MANUAL_TRACK_PARA;
typedef enum { PU_LOCATE_POINT = 0, PU_LOCATE_RECT = 1 } PU_LOCATE_TYPE;
typedef struct {
    ULONG ulGroupID;
    int32_t enType;
    union {
        struct {
            USHORT usPosX;
            USHORT usPosY;
        } stPointLocate;
        struct {
            int32_t enDirection;
            ULONG ulStartX;
            ULONG ulStartY;
            ULONG ulWidth;
            ULONG ulHeight;
        } stRectLocate;
        CHAR stRcLocate[36];
    } config;
} PU_MASTER_SLAVE_LOCATE_PARA;

// Front-end recording.
typedef struct {
    ULONG ulCycle;
    ULONG ulStartTime;  // seconds since midnight
    ULONG ulEndTime;
    CHAR szReserved[32];
} PU_TIME_PLAN_LIST;
typedef struct {
    BOOL bEnable;
    ULONG ulChannelID;
    ULONG ulTotalNum;
    ULONG ulBeginIndex;
    ULONG ulEndIndex;
    PU_TIME_PLAN_LIST szRecordPlanList[24];
    CHAR szReserved[32];
} PU_LOCAL_RECORD_PLAN;
typedef enum {
    PU_RECORD_TYPE_ALARM = 0,
    PU_RECORD_TYPE_MANUAL = 1,
    PU_RECORD_TYPE_TIMING = 2,
    PU_RECORD_METHOD_ADD = 3,
    PU_RECORD_METHOD_ALL = 4
} PU_RECORD_TYPE;
typedef enum { PU_RECORD_VIDEO = 0, PU_RECORD_META = 1 } PU_RECORD_DATA_TYPE;
typedef struct {
    ULONG ulChannelId;
    PU_TIME_S stBeginTime;
    PU_TIME_S stEndTime;
    ULONG ulBeginIndex;
    int32_t enRecordTypeList[4];
    int32_t enRecordDataType;
    CHAR szReserved[28];
} PU_RECORD_INQUIRE;
typedef struct {
    int32_t enRecordType;
    PU_TIME_S stBeginTime;
    PU_TIME_S stEndTime;
    ULONG ulContentSize;
    CHAR szContentID[40];
    CHAR szReserved[32];
} PU_RECORD_INFO;
typedef struct {
    ULONG ulTotalNum;
    ULONG ulBeginIndex;
    ULONG ulEndIndex;
    PU_RECORD_INFO szRecordInfoList[5];
    CHAR szReserved[32];
} PU_RECORD_LIST;
// What a record search carries on the wire: the inquiry and the page.
typedef struct {
    PU_RECORD_INQUIRE stInquire;
    PU_RECORD_LIST stList;
} PU_RECORD_SEARCH_PARA;
typedef struct {
    ULONG ulChannelId;
    ULONG ulStream;
    ULONG ulValue;
} PU_STREAM_SWITCH_PARA;

// On-screen display.
typedef struct {
    ULONG ulStartX;
    ULONG ulStartY;
    ULONG ulTextColor;
    int32_t enBackgroundColor;
    int32_t enBackgroundAlpha;
    CHAR szReserve[2];
    ULONG ulLength;
    int32_t enOSDPosition;
    CHAR szReserveSub[18];
} PU_OSD_INFO;
typedef struct {
    BOOL bShowWeekday;
    BOOL bDateEnable;
    int32_t enDateType;
    int32_t enLanguageType;
    PU_OSD_INFO stOsdPara;
    CHAR szReserve[32];
} PU_OSD_DATETIME_PARA;
typedef struct {
    BOOL bEnable;
    PU_OSD_INFO stOSDInfo;
    ULONG ulStringLen;
    CHAR szString[100];
} PU_OSD_STRING_PARA;
typedef struct {
    ULONG ulChannelID;
    PU_OSD_DATETIME_PARA stOsdDateTimePara;
    ULONG ulOSDStringNum;
    PU_OSD_STRING_PARA szStringPara[7];
} PU_OSD_STRING_ARRAY;
typedef struct {
    ULONG ulChannelId;
    ULONG ulCount;
    ULONG ulIntervalMs;
    int32_t enSnapType;
} PU_SNAPSHOT_PARA;

// Reliable transmission.
typedef struct {
    ULONG ulChannelId;
    BOOL bEnable;
    int32_t enPacketLossRatio;
    CHAR szReserved[32];
} PU_FEC_PARA;
typedef PU_FEC_PARA PU_SEC_PARA;

// JSON configuration pass-through.
typedef struct {
    const CHAR* pRequestUrl;
    ULONG ulRequestUrlLen;
    const CHAR* pInBuffer;
    ULONG ulInBufferSize;
    ULONG ulRecvTimeOut;
    CHAR szReserved[256];
} PU_CONFIG_JSON_INPUT;
typedef struct {
    CHAR* pOutBuffer;
    ULONG ulInputBufferSize;
    ULONG ulRealBufferSize;
    CHAR szReserved[256];
} PU_CONFIG_JSON_OUTPUT;

// Intelligent analysis.
typedef struct {
    ULONG ulChannelId;
    BOOL bIgtEnable;
    BOOL bTrackEnable;
    int32_t enFieldType;
    int32_t enMinTargetSize;
    int32_t enShadowMode;
    int32_t enDetectSens;
    BOOL bInsensitiveObject;
    UCHAR szReserved[32];  // bytes 0 and 1: minimum target size code 10, 20 or 30
} PU_IGT_ALARM_PARA;
typedef struct {
    UCHAR ucDirection;
    PU_IGT_POINT stStartPoit;
    PU_IGT_POINT stEndPoit;
    ULONG ulLineIndex;
    BOOL bEnable;
    CHAR szLineName[36];
} PU_IGT_TW_LINE;
typedef struct {
    ULONG ulLineNum;
    PU_IGT_TW_LINE szTWLineList[5];
} PU_IGT_TW_LINE_LIST;
typedef struct {
    ULONG ulChannelId;
    BOOL bEnable;
    ULONG ulAlarmInterval;
    int32_t enTargetDetecMode;
    PU_IGT_TW_LINE_LIST stlineList;
    PU_ALARM_TIME_PARA_LIST stTWGuardPlan;
    USHORT usSetBitmap;
    UCHAR uiSensitivity;
    UCHAR uiObjTypeFilterFlag;
    CHAR szReserved[28];
} PU_TW_ALARM_PARA;
typedef enum {
    PU_IGT_OPT_TYPE_ADD = 0,
    PU_IGT_OPT_TYPE_MOD = 1,
    PU_IGT_OPT_TYPE_DEL = 2,
    PU_IGT_OPT_TYPE_MOV = 3
} PU_IGT_OPT_TYPE;
typedef struct {
    ULONG ulChannelId;
    int32_t enOptType;
    PU_IGT_TW_LINE stIgtTwLine;
    CHAR szReserved[32];
} PU_IGT_TW_LINE_ITEM;
typedef struct {
    UINT uPointNum;
    PU_IGT_POINT stPoint[10];
    ULONG ulAreaIndex;
    BOOL bEnable;
    CHAR szAreaName[36];
    PU_PTZ_CURRENT_LOCATION stLocation;
} PU_IGT_AREA;
typedef struct {
    ULONG ulAreaNum;
    PU_IGT_AREA stArea[4];
} PU_IGT_AERADTC_LIST;
typedef struct {
    ULONG ulChannelId;
    BOOL bEnable;
    ULONG ulAlarmInterval;
    int32_t enTargetDetecMode;
    ULONG ulRemainTime;
    PU_IGT_AERADTC_LIST stAreaDtcList;
    PU_ALARM_TIME_PARA_LIST stAreaGuardPlan;
    USHORT usSetBitmap;
    UCHAR uiSensitivity;
    UCHAR uiObjTypeFilterFlag;
    CHAR szReserved[28];
} PU_IGT_AEREDTC_ALARM_PARA;
typedef enum {
    PU_IGT_TYPE_INTRUSION = 0,
    PU_IGT_TYPE_HOVER = 1,
    PU_IGT_TYPE_LEGACY = 2,
    PU_IGT_TYPE_REMOVE = 3,
    PU_IGT_TYPE_ENTER = 4,
    PU_IGT_TYPE_EXIT = 5,
    PU_IGT_TYPE_FASTMOVE = 6,
    PU_IGT_TYPE_MAX = 7
} PU_IGT_AREA_ALARM_TYPE;
typedef struct {
    ULONG ulChannelId;
    int32_t enAlarmAeraType;
    int32_t enOptType;
    PU_IGT_AREA stIgtArea;
    CHAR szReserved[32];
} PU_IGT_AREA_ITEM;
typedef struct {
    ULONG ulChannelId;
    BOOL bEnable;
    ULONG ulSensitivity;
    ULONG ulAlarmTime;
    ULONG ulMaxTraceTime;
    PU_ALARM_TIME_PARA_LIST stAlarmTimeList;
    PU_IGT_AERADTC_LIST szAreaList;
    CHAR szReserved[32];
} PU_VW_ITGT_AUTOTRACKING_PARAM;

// IPCA task of a camera.
typedef struct {
    BOOL bEnable;
    ULONG ulPeriod;
    USHORT usSrcPort;
    USHORT usDstPort;
    CHAR szSrcIP[16];
    CHAR szDstIP[16];
    int32_t enProtocolType;
    ULONG ulInstanceId;
    CHAR szMcpIp[16];
    CHAR szDcpIp[16];
    ULONG ulTlpId;
    ULONG ulMcpPort;
    CHAR szReserve[32];
} PU_IPCA_RULES;

#pragma pack(pop)

// Real play received by the SDK; the callback gets every RTP packet (whole)
// on the SDK's receive thread. The real-play handle, 0 on failure.
typedef void (*pfRealDataCallBack)(CHAR* szBuffer, LONG lLength, void* pUsrData);
ULONG KEP_PU_RealPlay(ULONG ulHandle, PU_REAL_PLAY_INFO* pstRealPlay, pfRealDataCallBack pfCallBack, void* pUsrData);
BOOL KEP_PU_StopRealPlay(ULONG ulHandle, ULONG ulRealHandle);
// Voice talk-back: the talk handle, 0 on failure.
ULONG KEP_PU_StartVoiceTB(ULONG ulHandle, PU_VOICE_INFO* pstVoice);
BOOL KEP_PU_StopVoiceTB(ULONG ulHandle, ULONG ulTalkHandle);
BOOL KEP_PU_GetAudioStreamInfo(ULONG ulHandle, PU_AUDIO_INFO* pstInfo);
BOOL KEP_PU_SetAudioStreamInfo(ULONG ulHandle, PU_AUDIO_INFO* pstInfo);

BOOL KEP_PU_GetVideoStreamInfoV2(ULONG ulHandle, PU_VIDEO_STREAM_INFO_V2* pstInfo);
BOOL KEP_PU_SetVideoStreamInfoV2(ULONG ulHandle, PU_VIDEO_STREAM_INFO_V2* pstInfo);
BOOL KEP_PU_GetDynamicStreamInfo(ULONG ulHandle, PU_DYNAMIC_STREAM_INFO* pstInfo);
BOOL KEP_PU_SetDynamicStreamInfo(ULONG ulHandle, PU_DYNAMIC_STREAM_INFO* pstInfo);
BOOL KEP_PU_GetVideoDisplayInfo(ULONG ulHandle, PU_VIDEO_DISPLAY_INFO* pstInfo);
BOOL KEP_PU_SetVideoDisplayInfo(ULONG ulHandle, PU_VIDEO_DISPLAY_INFO* pstInfo);
BOOL KEP_PU_GetWDR(ULONG ulHandle, ULONG ulChannelId, int32_t* penMode, int32_t* penAutoType, ULONG* pulLevel);
BOOL KEP_PU_SetWDR(ULONG ulHandle, ULONG ulChannelId, int32_t enMode, int32_t enAutoType, ULONG ulLevel);
BOOL KEP_PU_GetWhiteBalanceMode(ULONG ulHandle, ULONG ulChannelId, int32_t* penMode, ULONG* pulRed, ULONG* pulBlue);
BOOL KEP_PU_SetWhiteBalanceMode(ULONG ulHandle, ULONG ulChannelId, int32_t enMode, ULONG ulRed, ULONG ulBlue);
// The device's value, in *pulValue.
BOOL KEP_PU_GetAEResponseTime(ULONG ulHandle, ULONG ulChannelId, ULONG* pulValue);
BOOL KEP_PU_GetExposureCompensation(ULONG ulHandle, ULONG ulChannelId, ULONG* pulValue);

BOOL KEP_PU_GetMasterSlaveChannelInfo(ULONG ulHandle, PU_MASTER_SLAVER_CHANNEL_INFO* pstInfo);
// Fills at most iMasterSlaveGroupNum groups of the caller's array (at least one).
BOOL KEP_PU_GetMasterSlaveGroupPara(ULONG ulHandle, PU_MASTER_SLAVE_GROUP_PARA* pstGroup);
BOOL KEP_PU_GetMasterSlaveTrackPara(ULONG ulHandle, PU_MASTER_SLAVE_TRACK_PARA* pstPara);
BOOL KEP_PU_GetMasterSlaveLocateConfig(ULONG ulHandle, PU_MASTER_SLAVE_LOCATE_CONFIG* pstPara);
BOOL KEP_PU_GetVLPRPara(ULONG ulHandle, PU_VLPR_PARA* pstPara);
BOOL KEP_PU_GetITSDtLineParam(ULONG ulHandle, PU_ITS_DT_LINE_PARAM* pstPara);
BOOL KEP_PU_GetFaceDetectPara(ULONG ulHandle, PU_FACE_DETC_ALARM_PARA* pstPara);
BOOL KEP_PU_GetVHDPara(ULONG ulHandle, PU_VHD_PARA* pstPara);
BOOL KEP_PU_GetHotMapPara(ULONG ulHandle, PU_HOTMAP_PARA* pstPara);
BOOL KEP_PU_GetCamGeogPostion(ULONG ulHandle, PU_CAM_GEOG_POSITION* pstPara);
BOOL KEP_PU_SetCamGeogPostion(ULONG ulHandle, PU_CAM_GEOG_POSITION* pstPara);
BOOL KEP_PU_GetInstallHeight(ULONG ulHandle, PU_CAM_INSTALL_HEIGHT* pstPara);
BOOL KEP_PU_SetInstallHeight(ULONG ulHandle, PU_CAM_INSTALL_HEIGHT* pstPara);
// Alarm parameters by alarm type (PU_ALARM_TYPE_PARA_E); the record's type
// follows the alarm type (1 PU_INPUT_ALARM_PARA, 4 PU_MOTION_DETECTION_PARA,
// 6 PU_HIDE_ALARM_PARA, 32 PU_AUDIO_DECT_ALARM_PARA, 108
// PU_VW_ITGT_AUTOTRACKING_PARAM, 119 PU_FACE_DETC_DL_ALARM_PARA); another type
// is refused.
BOOL KEP_PU_GetAlarmPara(ULONG ulHandle, int32_t enAlarmType, void* pRecord);
BOOL KEP_PU_SetAlarmPara(ULONG ulHandle, int32_t enAlarmType, void* pRecord);
BOOL KEP_PU_GetPrivacyMask(ULONG ulHandle, PU_PRIVACY_MASK_ARRAY* pstMask);
BOOL KEP_PU_SetPrivacyMask(ULONG ulHandle, PU_PRIVACY_MASK_ARRAY* pstMask);
BOOL KEP_PU_GetPrivacyMaskArea(ULONG ulHandle, PU_PRIVACY_MASK_AREA_ARRAY* pstMask);
BOOL KEP_PU_SetPrivacyMaskArea(ULONG ulHandle, PU_PRIVACY_MASK_AREA_ARRAY* pstMask);

BOOL KEP_PU_GetDIOPara(ULONG ulHandle, PU_DIO_PARA* pstPara);
BOOL KEP_PU_SetDIOPara(ULONG ulHandle, PU_DIO_PARA* pstPara);
BOOL KEP_PU_SetDOState(ULONG ulHandle, ULONG ulOutputId, LONG lState);
BOOL KEP_PU_GetDOState(ULONG ulHandle, ULONG ulOutputId, LONG* plState);
BOOL KEP_PU_GetSerialPortInfo(ULONG ulHandle, PU_SERIAL_PORT_PARA* pstPara);
BOOL KEP_PU_SetSerialPortInfo(ULONG ulHandle, PU_SERIAL_PORT_PARA* pstPara);
BOOL KEP_PU_SetMasterSlaveTrackPara(ULONG ulHandle, PU_MASTER_SLAVE_TRACK_PARA* pstPara);
BOOL KEP_PU_SetMasterSlaveLocateConfig(ULONG ulHandle, PU_MASTER_SLAVE_LOCATE_CONFIG* pstPara);
BOOL KEP_PU_MasterSlaveManualTrack(ULONG ulHandle, PU_MASTER_SLAVE_MANUAL_TRACK_PARA* pstPara);
BOOL KEP_PU_StartMasterSlaveLocate(ULONG ulHandle, PU_MASTER_SLAVE_LOCATE_PARA* pstPara);

BOOL KEP_PU_GetSDCardRecordPlan(ULONG ulHandle, PU_LOCAL_RECORD_PLAN* pstPlan);
BOOL KEP_PU_SetSDCardRecordPlan(ULONG ulHandle, PU_LOCAL_RECORD_PLAN stPlan);
BOOL KEP_PU_SetStreamFunctionPara(ULONG ulHandle, ULONG ulChannelId, ULONG ulStream, ULONG ulRecordStream);
// One page (at most five recordings) from ulBeginIndex; times in UTC or, for
// KEP_PU_GetRecordInfoList, in the device's local time.
BOOL KEP_PU_GetRecordInfoListByUTC(ULONG ulHandle, PU_RECORD_INQUIRE* pstInquire, PU_RECORD_LIST* pstList);
BOOL KEP_PU_GetRecordInfoList(ULONG ulHandle, PU_RECORD_INQUIRE* pstInquire, PU_RECORD_LIST* pstList);
BOOL KEP_PU_SetStreamLayerCodeMode(ULONG ulHandle, ULONG ulChannelId, ULONG ulStream, ULONG ulEnable);
BOOL KEP_PU_GetOsdText(ULONG ulHandle, PU_OSD_STRING_ARRAY* pstOsd);
BOOL KEP_PU_SetOsdText(ULONG ulHandle, PU_OSD_STRING_ARRAY* pstOsd);
// Count pictures, interval in milliseconds, PU_SNAPSHOT_TYPE_E.
BOOL KEP_PU_StartSnapShot(ULONG ulHandle, ULONG ulChannelId, ULONG ulCount, ULONG ulIntervalMs, int32_t enType);
BOOL KEP_PU_ResponseUploadImageCompleteNotify(ULONG ulHandle, ULONG ulSessionId, ULONG ulResult);
BOOL KEP_PU_SetFECPara(ULONG ulHandle, PU_FEC_PARA* pstPara);
BOOL KEP_PU_GetFECPara(ULONG ulHandle, PU_FEC_PARA* pstPara);
BOOL KEP_PU_SetSECPara(ULONG ulHandle, PU_SEC_PARA stPara);
BOOL KEP_PU_GetSECPara(ULONG ulHandle, PU_SEC_PARA* pstPara);
// The request path and the JSON text go to the device; its answer lands in the
// output buffer (at most ulInputBufferSize bytes, no terminator added) and its
// length in ulRealBufferSize. 1 on success.
LONG KEP_PU_JsonConfig_Option(ULONG ulHandle, const PU_CONFIG_JSON_INPUT* pstInput, PU_CONFIG_JSON_OUTPUT* pstOutput);
BOOL KEP_PU_GetCurrentLensInfo(ULONG ulHandle, PU_LENS_INFO* pstInfo);
BOOL KEP_PU_GetCMOSSize(ULONG ulHandle, PU_CMOS_SIZE_PARA* pstSize);

BOOL KEP_PU_GetIgtPara(ULONG ulHandle, PU_IGT_ALARM_PARA* pstPara);
BOOL KEP_PU_SetIgtPara(ULONG ulHandle, PU_IGT_ALARM_PARA* pstPara);
// One line or area operation; the device's answer comes back in the item.
BOOL KEP_PU_IgtTripwireLineItem(ULONG ulHandle, PU_IGT_TW_LINE_ITEM* pstItem);
BOOL KEP_PU_GetIgtTripwireAlarmPara(ULONG ulHandle, PU_TW_ALARM_PARA* pstPara);
BOOL KEP_PU_SetIgtTripwireAlarmPara(ULONG ulHandle, PU_TW_ALARM_PARA* pstPara);
BOOL KEP_PU_IgtAreaItem(ULONG ulHandle, PU_IGT_AREA_ITEM* pstItem);
BOOL KEP_PU_GetIgtAreaDtcAlarmPara(ULONG ulHandle, int32_t enAreaType, PU_IGT_AEREDTC_ALARM_PARA* pstPara);
BOOL KEP_PU_SetIgtAreaDtcAlarmPara(ULONG ulHandle, int32_t enAreaType, PU_IGT_AEREDTC_ALARM_PARA* pstPara);

BOOL KEP_PU_SetIPCAPara(ULONG ulHandle, PU_IPCA_RULES stRules);
// *penType as KEP_PU_GetCacheRecordType gives it (PU_CACHERECORD).
BOOL KEP_PU_SetCacheRecordType(ULONG ulHandle, int32_t enType);

BOOL KEP_PU_Restore(ULONG ulHandle, const CHAR* szUserName, const CHAR* szPassword);
BOOL KEP_PU_GetNTPPara(ULONG ulHandle, PU_NTP_PARA* pstPara);
BOOL KEP_PU_SetNTPPara(ULONG ulHandle, PU_NTP_PARA* pstPara);
BOOL KEP_PU_GetDeviceTime(ULONG ulHandle, PU_SYSTEM_TIME* pstTime);
BOOL KEP_PU_SetDeviceTime(ULONG ulHandle, PU_SYSTEM_TIME* pstTime);
BOOL KEP_PU_GetDeviceEthernetPara(ULONG ulHandle, PU_DEVICE_ETHERNET_PARA* pstPara);
BOOL KEP_PU_SetDeviceEthernetPara(ULONG ulHandle, PU_DEVICE_ETHERNET_PARA* pstPara);
BOOL KEP_PU_SetDeviceVideoFormat(ULONG ulHandle, ULONG ulChannelId, int32_t enVideoFormat);
// The password goes to the device inside the TLS link only.
BOOL KEP_PU_ChangeDevicePassword(ULONG ulHandle, const CHAR* szUserName, const CHAR* szOldPassword,
                                 const CHAR* szNewPassword);
// Configuration files: the device's configuration, sealed with the file
// password, written to / read from szFileName.
BOOL KEP_PU_GetConfigFile(ULONG ulHandle, const CHAR* szFileName, const CHAR* szFilePassword);
BOOL KEP_PU_SetConfigFile(ULONG ulHandle, const CHAR* szFileName, const CHAR* szUserName, const CHAR* szPassword,
                          const CHAR* szFilePassword);
BOOL KEP_PU_ResponseUploadImageURL(ULONG ulHandle, ULONG ulSessionId, ULONG ulResult, const CHAR* szUrl);
BOOL KEP_PU_GetDeviceLogInfo(ULONG ulHandle, ULONG enLogType, PU_LOG_REQ_PARA* pstReq, PU_LOG_INFO* pstInfo);

BOOL KEP_PU_PTZControl(ULONG ulHandle, PU_PTZ_CONTROL_PARA* pstPara);
BOOL KEP_PU_RotatePTZLocation(ULONG ulHandle, PU_PTZ_CURRENT_LOCATION* pstPara);
BOOL KEP_PU_PTZMultiMotor(ULONG ulHandle, ULONG ulOpCode, ULONG ulXSpeed, ULONG ulYSpeed);
BOOL KEP_PU_GetPTZInfo(ULONG ulHandle, PU_PTZ_PARA* pstPara);
BOOL KEP_PU_SetPTZInfo(ULONG ulHandle, PU_PTZ_PARA* pstPara);
BOOL KEP_PU_PTZ_PresetWithFocusInfo(ULONG ulHandle, PU_PTZ_PRESET_PARA_EX* pstPara);
BOOL KEP_PU_PTZ_GetPresetListWithFocusInfo(ULONG ulHandle, PU_PTZ_PRESET_LIST_PARA_EX* pstList);
BOOL KEP_PU_SetGuardPositionPara(ULONG ulHandle, GUARD_POSITION_PARA* pstPara);
BOOL KEP_PU_GetGuardPositionPara(ULONG ulHandle, GUARD_POSITION_PARA* pstPara);
BOOL KEP_PU_SetWaterMark(ULONG ulHandle, ULONG ulChannelId, int32_t enStreamType, BOOL bEnable);
BOOL KEP_PU_PTZ_CruiseTrack(ULONG ulHandle, PU_PTZ_CRUISE_TRACK_PARA* pstPara);
BOOL KEP_PU_GetPTZCurrentLocation(ULONG ulHandle, PU_PTZ_CURRENT_LOCATION* pstPara);

#ifdef __cplusplus
}
#endif
