// Adapter records of PTZ, front-end recording, snapshot plans, intelligent
// rules, tracking and master/slave linkage. Packed like every adapter record
// (see AdapterMediaRecords.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <map>
#include <string>

#include "AdapterConfigRecords.h"

#pragma pack(push, 1)

// The PTZ kind of a camera.
typedef enum _PTZ_TYPE : int32_t {
    FIX = 0,
    DOME = 2,
} PTZ_TYPE;

// The kind of a cruise.
typedef enum _CRUISE_TYPE : int32_t {
    TRACK_CRUISE = 1,
    MODE_CRUISE = 2,
    HORIZONTAL_CRUISE = 3,
    VERTICAL_CRUISE = 4,
} CRUISE_TYPE;

// The PTZ serial settings of a camera.
typedef struct _MSG_SET_PTZ_PARA_REQ {
    char strCamID[33];              // camera code
    char strDevID[33];              // device code
    uint32_t uiBaudRate;            // baud rate
    uint8_t byDataBit;              // data bits
    uint8_t byParity;               // parity
    uint8_t byStopBit;              // stop bits
    uint8_t byFlowControl;          // flow control
    uint8_t byDecoderType;          // PTZ decoder (protocol) type
    uint32_t uiDecoderAddress;      // decoder address
    char cPosNegDirectControl[21];  // direction control (normal or reversed)
    PTZ_TYPE enPtzType;             // PTZ kind
    uint8_t byFocusMode;            // focus mode
} MSG_PTZ_PARAM;

// One PTZ command.
typedef struct _MSG_PTZ_CTRL_REQ {
    char strCamID[33];            // camera code
    char strDevID[33];            // device code
    char strPresetTourToken[65];  // token of the preset tour on the device (ONVIF)
    uint16_t uiOpCode;            // command code
    char iParam1[129];            // first parameter, as text
    char iParam2[129];            // second parameter, as text
} MSG_PTZ_CTRL_REQ;

// A camera's absolute PTZ position with the ranges of position and speed.
typedef struct _MSG_PTZ_ABS_POSITION_RSP {
    char strCamID[33];        // camera code
    float nPtzPositionX;      // pan
    float nPtzPositionY;      // tilt
    float nPtzPositionZ;      // zoom
    float nPtzPositionXMin;   // lowest pan
    float nPtzPositionXMax;   // highest pan
    float nPtzPositionYMin;   // lowest tilt
    float nPtzPositionYMax;   // highest tilt
    float nPtzPositionZMin;   // lowest zoom
    float nPtzPositionZMax;   // highest zoom
    float nPtzPositionVXMax;  // highest pan speed
    float nPtzPositionVXMin;  // lowest pan speed
    float nPtzPositionVYMax;  // highest tilt speed
    float nPtzPositionVYMin;  // lowest tilt speed
    float nPtzPositionVZMax;  // highest zoom speed
    float nPtzPositionVZMin;  // lowest zoom speed
} MSG_PTZ_ABS_POSITION_RSP;

// Set or rename a preset.
typedef struct _MSG_PTZ_SET_PRESET_REQ {
    char strCamID[33];        // camera code
    char strDevID[33];        // device code
    int32_t index;            // preset number
    char name[129];           // preset name
    char strPresetToken[65];  // preset token on the device (ONVIF)
    int32_t bEnableFoc;       // store the focus too
} MSG_PTZ_SET_PRESET_REQ;

// Delete a preset.
typedef struct _MSG_PTZ_DEL_PRESET_REQ {
    char strCamID[33];        // camera code
    int32_t index;            // preset number
    char strPresetToken[65];  // preset token on the device
} MSG_PTZ_DEL_PRESET_REQ;

// The home (guard) position of a camera: the preset it returns to after a time without commands.
typedef struct _MSG_PTZ_SET_HOME_POSITION_REQ {
    char strCamID[33];        // camera code
    char strDevID[33];        // device code
    bool bEnabled;            // return on
    int32_t iWaitTime;        // seconds without commands before the return
    int32_t iPresetIndex;     // preset to return to
    char strPresetToken[65];  // its token on the device
} MSG_PTZ_SET_HOME_POSITION_REQ;

// The home position as read from the camera.
typedef struct _MSG_PTZ_GET_HOME_POSITION_RSP {
    char strCamID[33];     // camera code
    char strDevID[33];     // device code
    bool bEnabled;         // return on
    int32_t iWaitTime;     // seconds without commands before the return
    int32_t iPresetIndex;  // preset to return to
} MSG_PTZ_GET_HOME_POSITION_RSP;
typedef _MSG_PTZ_GET_HOME_POSITION_RSP MSG_PTZ_GET_GUARD_INFO_RSP;

// One point of a cruise track.
typedef struct _CRUISE_PARAM {
    uint32_t uiPresetIndex;   // preset
    uint32_t uiDwellTime;     // seconds spent there
    uint32_t uiSpeed;         // speed toward it
    char strPresetToken[65];  // preset token on the device
} _CRUISE_PARAM;

// Set a cruise track of at most 32 points.
typedef struct _MSG_PTZ_SET_CRUISE_TRACK_REQ {
    char strCamID[33];                    // camera code
    char strDevID[33];                    // device code
    uint32_t uiCruiseNO;                  // track number
    char strName[129];                    // track name
    CRUISE_TYPE enCruiseType;             // kind
    _CRUISE_PARAM enCruisePointList[32];  // the points
    char strPresetTourToken[65];          // tour token on the device
} MSG_PTZ_SET_CRUISE_TRACK_REQ;

// The answer to setting a track.
typedef struct _MSG_PTZ_SET_CRUISE_TRACK_RSP {
    char strPresetTourToken[65];  // tour token that the device assigned
} MSG_PTZ_SET_CRUISE_TRACK_RSP;

// Delete a track.
typedef struct _MSG_PTZ_DEL_CRUISE_TRACK_REQ {
    int32_t nInCruiseIndex;   // track number
    char strCruiseToken[65];  // tour token on the device
} MSG_PTZ_DEL_CRUISE_TRACK_REQ;

// One cruise track read from a camera.
typedef struct _CRUISE_INFO {
    uint32_t uiCruiseNO;                  // track number
    char strName[129];                    // track name
    char strPresetTourToken[65];          // tour token
    CRUISE_TYPE enCruiseType;             // kind
    _CRUISE_PARAM enCruisePointList[32];  // the points (at most 32)
} _CRUISE_INFO;

// The cruise tracks of a camera, at most 16.
typedef struct _MSG_PTZ_GET_CRUISE_TRACK_RSP {
    char strCamID[33];               // camera code
    char strDevID[33];               // device code
    _CRUISE_INFO strCruiseInfo[16];  // the tracks
} MSG_PTZ_GET_CRUISE_TRACK_RSP;

// DAY_TYPE_EVERYDAY 0, DAY_TYPE_MONDAY 1, DAY_TYPE_TUESDAY 2, DAY_TYPE_WEDNESDAY 3, DAY_TYPE_THURSDAY 4, DAY_TYPE_FRIDAY 5, DAY_TYPE_SATURDAY 6, DAY_TYPE_SUNDAY 7.
typedef enum KEP_DAY_TYPE : int32_t {
    DAY_TYPE_EVERYDAY = 0,
    DAY_TYPE_MONDAY = 1,
    DAY_TYPE_TUESDAY = 2,
    DAY_TYPE_WEDNESDAY = 3,
    DAY_TYPE_THURSDAY = 4,
    DAY_TYPE_FRIDAY = 5,
    DAY_TYPE_SATURDAY = 6,
    DAY_TYPE_SUNDAY = 7,
} KEP_DAY_TYPE;

// How a record plan is laid out.
typedef enum _RECORD_PLAN_TYPE : int32_t {
    RECORD_PLAN_TYPE_WEEK = 0,
    RECORD_PLAN_TYPE_DAY = 1,
    RECORD_PLAN_TYPE_FULL = 2,
} RECORD_PLAN_TYPE;

// Start recording on the device.
typedef struct _PU_RECORD_START_STRU {
    int32_t nRecordMethod;  // recording method
    int32_t nRecordTime;    // duration in seconds
} PU_RECORD_START_STRU;

// The recording state of a camera.
typedef struct _PU_RECORD_STATE {
    char chCameraCode[33];  // camera code
    int32_t nRecordMethod;  // recording method
    char chRecordState[9];  // state text
} PU_RECORD_STATE;

// A search of the recordings on a device, paged.
typedef struct _GET_PU_RECORD_INFO {
    int32_t iRealNum;         // number of recordings found
    int32_t iFromIndex;       // first result wanted
    int32_t iToIndex;         // last result wanted
    int32_t iAdaptFromIndex;  // first result index as the device counts
    int32_t iAdaptToIndex;    // last result index as the device counts
    int32_t iRecordDataType;  // kind of data searched
    char chCameraCode[33];    // camera code
    char chDevCode[33];       // device code
    char chFromTime[33];      // start of the period
    char chToTime[33];        // end of the period
    char chRecordType[9];     // record type text
    int32_t streamType;       // stream searched
} GET_PU_RECORD_INFO;

// One time span of a day plan.
typedef struct _PU_RECORD_TIME_INFO {
    char chStartTime[7];  // start time of the span, six characters
    char chEndTime[7];    // end time of the span, six characters
} _PU_RECORD_TIME_INFO;

// The spans of one day.
typedef struct _PU_RECORD_DAY_PLAN {
    KEP_DAY_TYPE eDayType;                      // the day
    uint16_t nTimeInfoCount;                    // number of valid spans (at most 28)
    _PU_RECORD_TIME_INFO stRecordTimeInfo[28];  // the spans
} _PU_RECORD_DAY_PLAN;

// The record plan of a camera.
typedef struct _PU_RECORD_PLAN_INFO {
    char chDevCode[33];                      // device code
    char chSubDevID[33];                     // camera code
    uint32_t iRecordMethod;                  // recording method
    uint32_t iIsEnable;                      // plan on
    bool bClearRecordPlan;                   // remove the plan
    RECORD_PLAN_TYPE ePlanType;              // layout
    uint16_t nDayPlanCount;                  // number of valid days (at most 7)
    _PU_RECORD_DAY_PLAN stRecordDayPlan[7];  // the days
    int32_t nBeginIndex;                     // first index, for paged transfer
} PU_RECORD_PLAN_INFO;

// The camera whose snapshot plan is asked for.
typedef struct _PU_GET_SNAP_SHOT_PLAN {
    char chCameraCode[33];  // camera code
    char chDevCode[33];     // device code
} PU_GET_SNAP_SHOT_PLAN;

// The stream that a camera records.
typedef struct _PU_RECORD_STREAM_STRU {
    char chDevId[33];      // camera code
    uint32_t nStreamType;  // stream
} PU_RECORD_STREAM_STRU;

// Layered (scalable) coding of the recorded stream.
typedef struct _PU_RECORD_LAYER_STRU {
    char chDevId[33];           // camera code
    char chDevCode[33];         // device code
    uint32_t nStreamType;       // stream
    uint32_t nLayerCodeEnable;  // layered coding on
} PU_RECORD_LAYER_STRU;

// The kind of a behaviour rule.
typedef enum RULE_TYPE : int32_t {
    RULE_TYPE_INTRUSION = 0,
    RULE_TYPE_HOVER = 1,
    RULE_TYPE_LEGACY = 2,
    RULE_TYPE_REMOVE = 3,
    RULE_TYPE_TRIPWIRE = 4,
    RULE_TYPE_MAX = 5,
} RULE_TYPE_E;

// Whether a rule or area is on.
typedef enum RULE_ENABLE_ : int32_t {
    RULE_DISABLE = 0,
    RULE_ENABLE = 1,
    RULE_ENABLE_MAX = 2,
} RULE_ENABLE_E;

// Whether tracking is on.
typedef enum RULE_TRACKENABLE_ : int32_t {
    RULE_TRACKDISABLE = 0,
    RULE_TRACKENABLE = 1,
    RULE_TRACKENABLE_MAX = 2,
} RULE_TRACKENABLE_E;

// Which point of a target decides whether it is inside an area.
typedef enum RULE_TARGETDETECMODE : int32_t {
    RULE_TARGETDETECMODE_CENTER = 0,
    RULE_TARGETDETECMODE_BOTTOM = 1,
    RULE_TARGETDETECMODE_TOP = 2,
    RULE_TARGETDETECMODE_MAX = 3,
} RULE_TARGETDETECMODE_E;

// The crossing direction that raises a trip-wire alarm.
typedef enum RULE_TRIPWIRE_DIRECTION : int32_t {
    DIRECTION_BOTH = 0,
    DIRECTION_LEFT_TO_RIGHT = 1,
    DIRECTION_RIGHT_TO_LEFT = 2,
    DIRECTION_MAX = 3,
} RULE_TRIPWIRE_DIRECTION_E;

// Whether a guard plan repeats weekly.
typedef enum RULE_GUARDPLAN_CYCLETYPE : int32_t {
    CIRCLE_DISABLE = 0,
    CIRCLE_WEEK = 1,
    CIRCLE_MAX = 2,
} RULE_GUARDPLAN_CYCLETYPE_E;

// The field of view.
typedef enum RULE_FIELDTYPE : int32_t {
    RULE_ESTABLISHING_SHOT = 0,
    RULE_CLOSE_SHOT = 1,
    RULE_SHOT_MAX = 2,
} RULE_FIELDTYPE_E;

// The smallest target.
typedef enum RULE_MINTARGETSIZE : int32_t {
    RULE_TARGETSIZE_SAMLL = 0,
    RULE_TARGETSIZE_MIDDLE = 1,
    RULE_TARGETSIZE_LARGE = 2,
    RULE_TARGETSIZE_MAX = 3,
} RULE_MINTARGETSIZE_E;

// Shadow suppression.
typedef enum RULE_SHADOWMODE : int32_t {
    RULE_SHADOWMODE_FEEBLENESS = 0,
    RULE_SHADOWMODE_COMMON = 1,
    RULE_SHADOWMODE_STRONG = 2,
    RULE_SHADOWMODE_MAX = 3,
} RULE_SHADOWMODE_E;

// Detection sensitivity.
typedef enum RULE_DETECTSENS : int32_t {
    RULE_DETECTSENS_LOW = 0,
    RULE_DETECTSENS_MIDDLE = 1,
    RULE_DETECTSENS_HIGH = 2,
    RULE_DETECTSENS_MAX = 3,
} RULE_DETECTSENS_E;

// The change made to an area.
typedef enum RULE_IGT_OPT_TYPE : int32_t {
    RULE_IGT_OPT_TYPE_ADD = 0,
    RULE_IGT_OPT_TYPE_MOD = 1,
    RULE_IGT_OPT_TYPE_DEL = 2,
    RULE_IGT_OPT_TYPE_MOV = 3,
    RULE_IGT_OPT_TYPE_MAX = 4,
} RULE_IGT_OPT_TYPE_E;

// A point of an area, in the coordinates of the device.
typedef struct VUZ_POINT_INFO {
    double douPointPosX;  // horizontal position
    double douPointPosY;  // vertical position
} VUZ_POINT_INFO;

// One area or line of a rule.
typedef struct RULE_POINT_INFO {
    RULE_ENABLE_E eRuleEnable;             // area on
    int32_t iIndex;                        // area number
    char chName[32];                       // area name
    RULE_IGT_OPT_TYPE_E eOPTType;          // change made
    RULE_TRIPWIRE_DIRECTION_E eDirection;  // crossing direction (trip wire)
    uint32_t uPiontCount;                  // number of valid points (at most 10)
    VUZ_POINT_INFO stPoint[10];            // the points
} RULE_POINT_INFO;

// One span of a guard plan.
typedef struct VUZ_ALARM_TIME {
    RULE_GUARDPLAN_CYCLETYPE_E eCycleType;  // repeats weekly or not
    KEP_DAY_TYPE ePeriod;                   // day
    char chStartTime[15];                   // start time text
    char chEndTime[15];                     // end time text
} VUZ_ALARM_TIME;

// One behaviour rule of a camera.
typedef struct RULE_ALARM_PARAM {
    bool bHavrOptTypeMV;                      // the areas carry a move operation
    RULE_TYPE_E eRuleType;                    // kind
    RULE_ENABLE_E eRuleEnable;                // rule on
    RULE_TARGETDETECMODE_E eTargetDetecMode;  // deciding point of a target
    uint64_t iAlarmIntervalTime;              // least time between two alarms
    int64_t llRemainTime;                     // time a target must remain
    uint32_t uAreaDtcListCount;               // number of valid areas (at most 5)
    RULE_POINT_INFO stAreaDtcList[5];         // the areas
    uint32_t uGuardPlanCount;                 // number of valid guard spans (at most 8)
    VUZ_ALARM_TIME stGuardPlan[8];            // the guard spans
} RULE_ALARM_PARAM_S;

// The settings shared by all rules of a camera.
typedef struct RULE_COMMON_PARAM {
    char chCameraID[33];                      // camera code
    RULE_ENABLE_E eRuleEnable;                // analysis on
    RULE_TRACKENABLE_E eRuleTrackEnable;      // tracking on
    RULE_FIELDTYPE_E eRuleFieldType;          // field of view
    RULE_MINTARGETSIZE_E eRuleMinTargetSize;  // smallest target
    RULE_SHADOWMODE_E eRuleShadowMode;        // shadow suppression
    RULE_DETECTSENS_E eRuleDetectSens;        // sensitivity
    bool bNeedToSet;                          // the settings are to be written
} RULE_COMMON_PARAM_S;

// A point of a tracking area, in pixels.
typedef struct AREA_POINT_INFO {
    uint16_t usPointPosX;  // horizontal position
    uint16_t usPointPosY;  // vertical position
} AREA_POINT_INFO;

// Automatic tracking of a camera.
typedef struct AUTO_TRACE_PARAM {
    bool bEnable;                 // tracking on
    uint64_t ulAlarmTime;         // alarm duration
    uint64_t ulMaxTraceTime;      // longest tracking time
    char chCameraCode[33];        // camera code
    char szAreaName[36];          // area name
    AREA_POINT_INFO stPoint[10];  // area points
    uint32_t uPointNum;           // number of valid points (at most 10)
} AUTO_TRACE_PARAM_S;

// An intelligent tracking command.
typedef enum PU_TRACKCONTROL_TYPE : int32_t {
    PU_DH_TRACK_MARKSCENE = 0,
    PU_DH_TRACK_GOTOSCENE = 1,
    PU_DH_TRACK_MARKSCENELIMIT = 2,
    PU_DH_TRACK_GOTOSCENELIMIT = 3,
    PU_DH_TRACK_MARKSCENEMAXZOOM = 4,
    PU_DH_TRACK_OBJECT = 5,
    PU_DH_TRACK_START = 6,
    PU_DH_TRACK_STOP = 7,
    PU_DH_TRACK_TYPE_NUM = 8,
} PU_DH_TRACKCONTROL_TYPE;

// A rectangle.
typedef struct _NET_RECT {
    int32_t nLeft;    // left
    int32_t nTop;     // top
    int32_t nRight;   // right
    int32_t nBottom;  // bottom
} PU_NET_RECT;

// Input of a tracking command.
typedef struct _NET_IN_CONTROL_INTELLITRACKER {
    uint32_t dwSize;                     // size of this record in bytes, set by the caller
    int32_t nChannelID;                  // channel number
    PU_DH_TRACKCONTROL_TYPE emCtrlType;  // command
    void* pCtrlInfo;                     // command data
    int32_t nMaxLen;                     // size of the command data
    int32_t nWaittime;                   // time-out
} PU_NET_IN_CONTROL_INTELLITRACKER;

// Output of a tracking command.
typedef struct _NET_OUT_CONTROL_INTELLITRACKER {
    uint32_t dwSize;  // size of this record in bytes
} PU_NET_OUT_CONTROL_INTELLITRACKER;

// A point.
typedef struct PU_DH_POINT {
    int16_t nx;
    int16_t ny;
} PU_DH_POINT;

// Input of a master/slave locate by rectangle.
typedef struct _NET_IN_MSGROUP_RECTLOCATE_INFO {
    uint32_t dwSize;         // size of this record in bytes
    uint32_t dwToken;        // master/slave group
    PU_NET_RECT stuRect;     // the rectangle
    int32_t nRectDirection;  // drawing direction
} PU_NET_IN_MSGROUP_RECTLOCATE_INFO;

// Output of a locate by rectangle.
typedef struct _NET_OUT_MSGROUP_RECTLOCATE_INFO {
    uint32_t dwSize;  // size of this record in bytes
    int32_t nPTZ[3];  // resulting pan, tilt and zoom
} PU_NET_OUT_MSGROUP_RECTLOCATE_INFO;

#pragma pack(pop)
// Input of a locate by point (click).
// Holds strings or lists: natural alignment, copied only as an object.
typedef struct _NET_IN_MSGROUP_LOCATE_INFO {
    uint32_t dwSize;          // size of this record in bytes
    uint32_t dwToken;         // master/slave group
    PU_DH_POINT stuPoint;     // the point
    int16_t snMasterInfo[3];  // pan, tilt and zoom of the master
} PU_NET_IN_MSGROUP_LOCATE_INFO;
#pragma pack(push, 1)

// Output of a locate by point.
typedef struct _NET_OUT_MSGROUP_LOCATE_INTO {
    uint32_t dwSize;   // size of this record in bytes
    int16_t snPTZ[3];  // resulting pan, tilt and zoom
} PU_NET_OUT_MSGROUP_LOCATE_INTO;

// When tracking ends.
typedef enum _PU_MASTER_SLAVE_TRACK_MODE : int32_t {
    MODE_OBJ_DISAPPEAR = 0,
    MODE_TIME_FIXED = 1,
} MASTER_SLAVE_TRACK_MODE;

// How large the tracked object is shown.
typedef enum _PU_TRACK_OBJECT_SIZE : int32_t {
    OBJECT_SIZE_HALF = 0,
    OBJECT_SIZE_ONE_THIRD = 1,
    OBJECT_SIZE_QUARTER = 2,
    OBJECT_SIZE_FIFTH = 3,
} TRACK_OBJECT_SIZE;

// How a position is given.
typedef enum _PU_LOCATE_TYPE : int32_t {
    LOCATE_POINT = 0,
    LOCATE_RECT = 1,
} LOCATE_TYPE;

// The direction in which a rectangle was drawn.
typedef enum _PU_DRAW_DIR : int32_t {
    DIR_TOP_LEFT_TO_RIGHT_BOTTOM = 0,
    DIR_RIGHT_BOTTOM_TO_TOP_LEFT = 1,
} DRAW_DIR;

// Linkage tracking switch.
typedef struct _PU_MASTER_SLAVE_TRACK_PARA {
    int32_t bEnable;                 // tracking on
    uint64_t ulGroupID;              // master/slave group
    MASTER_SLAVE_TRACK_MODE enMode;  // when tracking ends
    TRACK_OBJECT_SIZE enObjectSize;  // object size
    int32_t iTrackTime;              // tracking time in seconds
    char szReserved[32];             // reserved
} MASTER_SLAVE_TRACK_PARA;

// Track one object by hand.
typedef struct _PU_MASTER_SLAVE_MANUAL_TRACK_PARA {
    uint64_t ulGroupID;   // master/slave group
    int32_t iObjectId;    // object to track
    char szReserved[32];  // reserved
} MASTER_SLAVE_MANUAL_TRACK_PARA;

// Manual positioning switch.
typedef struct _PU_MASTER_SLAVE_LOCATE_CONFIG {
    uint64_t ulGroupID;   // master/slave group
    bool bEnable;         // manual positioning on
    char szReserved[32];  // reserved
} MASTER_SLAVE_LOCATE_CONFIG;

// A point in pixels.
typedef struct _PU_POINT {
    uint16_t usPosX;  // horizontal position
    uint16_t usPosY;  // vertical position
} POINT;

// A rectangle.
typedef struct _PU_AREA_INFO {
    uint64_t ulStartX;  // left
    uint64_t ulStartY;  // top
    uint64_t ulWidth;   // width
    uint64_t ulHeight;  // height
} RECTANGE_AREA_INFO;

// A position given as a rectangle.
typedef struct _PU_RECT_LOCATE_PARA {
    DRAW_DIR enDirection;       // drawing direction
    RECTANGE_AREA_INFO stRect;  // the rectangle
} RECT_LOCATE_PARA;

// A manual positioning; config is read according to enType only.
typedef struct _PU_MASTER_SLAVE_LOCATE_PARA {
    uint64_t ulGroupID;  // master/slave group
    LOCATE_TYPE enType;  // how the position is given
    union _PU_LOCATE_CONFIG {
        POINT stPointLocate;            // enType LOCATE_POINT
        RECT_LOCATE_PARA stRectLocate;  // enType LOCATE_RECT
    } config;
} MASTER_SLAVE_LOCATE_PARA;

// Calibration state of a master/slave group.
typedef struct _PU_MASTER_SLAVE_CALIBRATION_STATUS_PARA {
    uint64_t groupID;        // master/slave group
    int32_t status;          // calibration state
    int32_t instanceStatus;  // state of the linkage instance
    char szReserved[32];     // reserved
} MASTER_SLAVE_CALIBRATION_STATUS_PARA;

// Records of the channel operations: picture areas, arming periods, preset,
// snapshot plan and record search entries, linkage actions, positions.

// A rectangle as fractions of the picture width (X) and height (Y): (X1, Y1)
// upper left, (X2, Y2) lower right.
typedef struct _AREA_INFO {
    double uiX1;
    double uiY1;
    double uiX2;
    double uiY2;
} AREA_INFO;

// A polygon of up to four points.
typedef struct _AREA_INFO_EX {
    uint32_t uiAreaPointNum;
    VUZ_POINT_INFO stPointInfo[4];
} AREA_INFO_EX;

// An arming period of motion detection.
typedef struct _MOTION_DETECTION_ALARM_GUARD_TIME {
    bool cycleType;
    KEP_DAY_TYPE cyclePeriod;
    char chStartTime[33];
    char chEndTime[33];
} MOTION_DETECTION_ALARM_GUARD_TIME;

// An arming period of tamper detection (hhmmss).
typedef struct _PU_Guard_Time {
    char chStartTime[7];
    char chEndTime[7];
} PU_Guard_Time;

// One entry of a snapshot plan.
typedef struct _PU_SNAP_SHOT_PLAN {
    uint32_t nCycleType;
    uint32_t nPeriod;
    uint32_t nSnapInterval;
    char chStartTime[33];
    char chStopTime[33];
} PU_SNAP_SHOT_PLAN;

// One front-end recording of a record search.
typedef struct _GET_PU_RECORD_DATA_LIST {
    int32_t iRecordMethod;
    char chRecordType[9];
    char chStartTime[33];
    char chEndTime[33];
    int32_t iIsFullRecord;
    char chFileName[81];
} GET_PU_RECORD_DATA_LIST;

// One preset read from a camera.
typedef struct _MSG_PTZ_GET_PRESET_RSP {
    char strCamID[33];
    char strDevID[33];
    int32_t index;
    char strName[129];
    char strPresetToken[65];
    int32_t bEnableFoc;
} MSG_PTZ_GET_PRESET_RSP;

// One device-side action linked to an alarm type.
typedef struct PU_ALARM_LINKAGE_INFO_STRU {
    char chCameraCode[33];
    uint32_t nIsRec;
    uint32_t nAlarmTime;
} PU_ALARM_LINKAGE_INFO_STRU;

// One time span of a record plan day (hhmmss).
typedef struct _PU_RECORD_PLAN_NODE {
    char chStartTime[7];
    char chEndTime[7];
} PU_RECORD_PLAN_NODE;

// Which detections of a camera are switched on.
typedef struct _ALARM_ENABLE_INFO {
    char chCameraCode[33];
    bool bMotionEnable;
    bool bHideEnable;
} ALARM_ENABLE_INFO;

// A mobile position notice of a GB/T 28181 device.
typedef struct _VUZ_PU_MOBILE_POS_INFO_STRU {
    _VUZ_PU_MOBILE_POS_INFO_STRU() { memset(static_cast<void*>(this), 0, sizeof(*this)); }
    char DeviceID[33];
    char DomainCode[65];
    uint32_t SN;
    char NotifyTime[20];
    double Longitude;
    double Latitude;
    double Speed;
    double Direction;
    double Altitude;
} VUZ_PU_MOBILE_POS_INFO_STRU;

#pragma pack(pop)

static_assert(sizeof(_MSG_SET_PTZ_PARA_REQ) == 105, "_MSG_SET_PTZ_PARA_REQ is 105 bytes");
static_assert(sizeof(_MSG_PTZ_CTRL_REQ) == 391, "_MSG_PTZ_CTRL_REQ is 391 bytes");
static_assert(sizeof(_MSG_PTZ_ABS_POSITION_RSP) == 93, "_MSG_PTZ_ABS_POSITION_RSP is 93 bytes");
static_assert(sizeof(_MSG_PTZ_SET_PRESET_REQ) == 268, "_MSG_PTZ_SET_PRESET_REQ is 268 bytes");
static_assert(sizeof(_MSG_PTZ_DEL_PRESET_REQ) == 102, "_MSG_PTZ_DEL_PRESET_REQ is 102 bytes");
static_assert(sizeof(_MSG_PTZ_SET_HOME_POSITION_REQ) == 140, "_MSG_PTZ_SET_HOME_POSITION_REQ is 140 bytes");
static_assert(sizeof(_MSG_PTZ_GET_HOME_POSITION_RSP) == 75, "_MSG_PTZ_GET_HOME_POSITION_RSP is 75 bytes");
static_assert(sizeof(_CRUISE_PARAM) == 77, "_CRUISE_PARAM is 77 bytes");
static_assert(sizeof(_MSG_PTZ_SET_CRUISE_TRACK_REQ) == 2732, "_MSG_PTZ_SET_CRUISE_TRACK_REQ is 2732 bytes");
static_assert(sizeof(_MSG_PTZ_SET_CRUISE_TRACK_RSP) == 65, "_MSG_PTZ_SET_CRUISE_TRACK_RSP is 65 bytes");
static_assert(sizeof(_MSG_PTZ_DEL_CRUISE_TRACK_REQ) == 69, "_MSG_PTZ_DEL_CRUISE_TRACK_REQ is 69 bytes");
static_assert(sizeof(_CRUISE_INFO) == 2666, "_CRUISE_INFO is 2666 bytes");
static_assert(sizeof(_MSG_PTZ_GET_CRUISE_TRACK_RSP) == 42722, "_MSG_PTZ_GET_CRUISE_TRACK_RSP is 42722 bytes");
static_assert(sizeof(_PU_RECORD_START_STRU) == 8, "_PU_RECORD_START_STRU is 8 bytes");
static_assert(sizeof(_PU_RECORD_STATE) == 46, "_PU_RECORD_STATE is 46 bytes");
static_assert(sizeof(_GET_PU_RECORD_INFO) == 169, "_GET_PU_RECORD_INFO is 169 bytes");
static_assert(sizeof(_PU_RECORD_TIME_INFO) == 14, "_PU_RECORD_TIME_INFO is 14 bytes");
static_assert(sizeof(_PU_RECORD_DAY_PLAN) == 398, "_PU_RECORD_DAY_PLAN is 398 bytes");
static_assert(sizeof(_PU_RECORD_PLAN_INFO) == 2871, "_PU_RECORD_PLAN_INFO is 2871 bytes");
static_assert(sizeof(_PU_GET_SNAP_SHOT_PLAN) == 66, "_PU_GET_SNAP_SHOT_PLAN is 66 bytes");
static_assert(sizeof(_PU_RECORD_STREAM_STRU) == 37, "_PU_RECORD_STREAM_STRU is 37 bytes");
static_assert(sizeof(_PU_RECORD_LAYER_STRU) == 74, "_PU_RECORD_LAYER_STRU is 74 bytes");
static_assert(sizeof(VUZ_POINT_INFO) == 16, "VUZ_POINT_INFO is 16 bytes");
static_assert(sizeof(RULE_POINT_INFO) == 212, "RULE_POINT_INFO is 212 bytes");
static_assert(sizeof(VUZ_ALARM_TIME) == 38, "VUZ_ALARM_TIME is 38 bytes");
static_assert(sizeof(RULE_ALARM_PARAM) == 1401, "RULE_ALARM_PARAM is 1401 bytes");
static_assert(sizeof(RULE_COMMON_PARAM) == 58, "RULE_COMMON_PARAM is 58 bytes");
static_assert(sizeof(AREA_POINT_INFO) == 4, "AREA_POINT_INFO is 4 bytes");
static_assert(sizeof(AUTO_TRACE_PARAM) == 130, "AUTO_TRACE_PARAM is 130 bytes");
static_assert(sizeof(_NET_RECT) == 16, "_NET_RECT is 16 bytes");
static_assert(sizeof(_NET_IN_CONTROL_INTELLITRACKER) == 28, "_NET_IN_CONTROL_INTELLITRACKER is 28 bytes");
static_assert(sizeof(_NET_OUT_CONTROL_INTELLITRACKER) == 4, "_NET_OUT_CONTROL_INTELLITRACKER is 4 bytes");
static_assert(sizeof(_NET_IN_MSGROUP_RECTLOCATE_INFO) == 28, "_NET_IN_MSGROUP_RECTLOCATE_INFO is 28 bytes");
static_assert(sizeof(_NET_OUT_MSGROUP_RECTLOCATE_INFO) == 16, "_NET_OUT_MSGROUP_RECTLOCATE_INFO is 16 bytes");
static_assert(sizeof(_NET_OUT_MSGROUP_LOCATE_INTO) == 10, "_NET_OUT_MSGROUP_LOCATE_INTO is 10 bytes");
static_assert(sizeof(_PU_MASTER_SLAVE_TRACK_PARA) == 56, "_PU_MASTER_SLAVE_TRACK_PARA is 56 bytes");
static_assert(sizeof(_PU_MASTER_SLAVE_MANUAL_TRACK_PARA) == 44, "_PU_MASTER_SLAVE_MANUAL_TRACK_PARA is 44 bytes");
static_assert(sizeof(_PU_MASTER_SLAVE_LOCATE_CONFIG) == 41, "_PU_MASTER_SLAVE_LOCATE_CONFIG is 41 bytes");
static_assert(sizeof(_PU_POINT) == 4, "_PU_POINT is 4 bytes");
static_assert(sizeof(_PU_AREA_INFO) == 32, "_PU_AREA_INFO is 32 bytes");
static_assert(sizeof(_PU_RECT_LOCATE_PARA) == 36, "_PU_RECT_LOCATE_PARA is 36 bytes");
static_assert(sizeof(_PU_MASTER_SLAVE_CALIBRATION_STATUS_PARA) == 48,
              "_PU_MASTER_SLAVE_CALIBRATION_STATUS_PARA is 48 bytes");
static_assert(sizeof(PU_DH_POINT) == 4, "PU_DH_POINT is 4 bytes");
static_assert(sizeof(_PU_MASTER_SLAVE_LOCATE_PARA::config) == 36, "the locate config is 36 bytes");
static_assert(sizeof(_PU_MASTER_SLAVE_LOCATE_PARA) == 48, "_PU_MASTER_SLAVE_LOCATE_PARA is 48 bytes");
static_assert(sizeof(_AREA_INFO) == 32, "_AREA_INFO is 32 bytes");
static_assert(sizeof(_AREA_INFO_EX) == 68, "_AREA_INFO_EX is 68 bytes");
static_assert(sizeof(_MOTION_DETECTION_ALARM_GUARD_TIME) == 71, "_MOTION_DETECTION_ALARM_GUARD_TIME is 71 bytes");
static_assert(sizeof(_PU_Guard_Time) == 14, "_PU_Guard_Time is 14 bytes");
static_assert(sizeof(_PU_SNAP_SHOT_PLAN) == 78, "_PU_SNAP_SHOT_PLAN is 78 bytes");
static_assert(sizeof(_GET_PU_RECORD_DATA_LIST) == 164, "_GET_PU_RECORD_DATA_LIST is 164 bytes");
static_assert(sizeof(_MSG_PTZ_GET_PRESET_RSP) == 268, "_MSG_PTZ_GET_PRESET_RSP is 268 bytes");
static_assert(sizeof(PU_ALARM_LINKAGE_INFO_STRU) == 41, "PU_ALARM_LINKAGE_INFO_STRU is 41 bytes");
static_assert(sizeof(_VUZ_PU_MOBILE_POS_INFO_STRU) == 162, "_VUZ_PU_MOBILE_POS_INFO_STRU is 162 bytes");
