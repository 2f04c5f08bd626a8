// VTSDKCONVERT: value conversions between the gateway's records (texts and
// enumerations of the adapter interface) and the device SDK's values.
// "ToSdk" (also "ToSkd", "Tosdk") goes toward the device, "ToPro" toward the
// gateway. Stateless free functions; any thread.
//
// Outputs are written only for values a table lists, unless the function says
// it writes a default; text outputs are bounded by their size and always
// terminated (size 0 or a null buffer writes nothing).
#pragma once

#include <cstdint>

#include "AdapterPtzRecords.h"
#include "vtpusdk.h"

namespace VTSDKCONVERT {

const int32_t VT_POS_WIDTH = 8192;
const int32_t VT_POS_HEIGHT = 8192;
const int32_t VT_BASE_VALUE = 100;

// Gateway business types (KEP_SERVICE_TYPE values) the conversions know.
enum : uint32_t {
    SERVICE_TYPE_REALVIDEO = 1,
    SERVICE_TYPE_RECORD = 2,
    SERVICE_TYPE_DOWNLOAD = 3,
    SERVICE_TYPE_PLAYBACK = 4,
    SERVICE_TYPE_AUDIO_CALL = 5,
    SERVICE_TYPE_AUDIO_BROADCAST = 6,
    SERVICE_TYPE_PU_DOWNLOAD = 7,
    SERVICE_TYPE_PU_PLAYBACK = 8,
    SERVICE_TYPE_PU_UPLOAD = 27,
    SERVICE_TYPE_PU_PRERECORD = 28,
    SERVICE_TYPE_METADATA_DOWNLOAD = 30,
    SERVICE_TYPE_CACHED_METADATA_DOWNLOAD = 31,
};

// Debug lines of a media-play request (keys are left out).
void PrintStreamRequest(const PU_MEDIA_PLAY_INFO_V2& req);
// 0 "PAL", 1 "NTSC", else "OTHER".
void ParseVideoFormatToPro(char* text, unsigned int size, int32_t format);
// 96 "H264", 1002 "MJPEG", else "OTHER".
void ParseEncodeModeToPro(char* text, unsigned int size, unsigned int encodeType);
// 1 "VBR", else "CBR".
void ParseBitRateTypeToPro(char* text, unsigned int size, unsigned int bitRateType);
// "VBR" 1, "CBR" 0; anything else leaves the output.
void ParseBitRateTypeToSdk(const char* text, int32_t& bitRateType);
// The resolution table's text, "OTHER" (and an error line) for an unknown value.
void ParseResolutionToPro(char* text, unsigned int size, unsigned int resolution);
// The table's value, PU_RESOLUTION_MAX (38, and an error line) for an unknown text.
void ParseResolutionToSkd(const char* text, int32_t& resolution, int32_t videoFormat);
// H.265: "MAIN"; else 0 "BP", 1 "MP", 2 "HP"; unknown profiles give the first (with an error line).
void ParseProfileToPro(int32_t encodeType, char* text, unsigned int size, char profile);
// "BP"/"MAIN" 0, "MP"/"MAIN10" 1, "HP"/"MAINSP" 2; anything else 0 (with an error line).
void ParseProfileToSdk(const char* text, char& profile);
// PU_TIME_S to "YYYYMMDDhhmmss" (text of 15 bytes).
void ParseSdkRecordTimeToPro(char* text, const PU_TIME_S& time);
// "YYYYMMDDhhmmss" to PU_TIME_S; never reads past the text's end.
void ParseProRecordTimeTosdk(const char* text, PU_TIME_S& time);
// PU_TIME_S to "hhmmss" (text of 7 bytes).
void ParseSdkRecordPlanTimeToPro(char* text, const PU_TIME_S& time);
// 1 "100", 2 "010", 0 "001"; anything else writes nothing.
void ParseSdkRecordTypeToPro(char* text, unsigned int size, const int32_t& recordType);
void ParseStreamStreamBusinessTypeToSdk(uint32_t serviceType, int32_t& businessType);
void ParseStreamTypeToSdk(int32_t streamType, int32_t& sdkStreamType);
void ParseProSecurityAlgorithmToSdk(const int32_t& algorithm, int32_t& cryptoType);
// "ON" 1, "OFF" 0, else -1 (the result; the output is written for ON and OFF).
int ParseSwitchToSdk(BOOL& value, const char* text);
void ParseSwitchToPro(const BOOL& value, char* text, unsigned int size);
// "ON" PU_WDR_SWITCH_MANUAL, "OFF" PU_WDR_SWITCH_CLOSE, else PU_WDR_SWITCH_MAX.
void ParseBackLightToSdk(int32_t& mode, const char* text);
void ParseBackLightToPro(const int32_t& mode, char* text, unsigned int size);
// "MANUAL" 5, "AUTO" 0, else -1 (the result and the output).
int ParseWhiteBalanceModeToSdk(BOOL& mode, const char* text);
void ParseWhiteBalanceModeToPro(BOOL mode, char* text, unsigned int size);
// Serial line: baud rate 2400..921600 <-> 0..9 (10 unknown); data bits 5..8 <-> 0..3 (4 unknown).
int32_t ParseProBautRateToSdk(uint32_t rate);
uint32_t ParseSdkBautRateToPro(int32_t rate);
int32_t ParseProDataBitToSdk(uint32_t bits);
uint32_t ParseSdkDataBitToPro(int32_t bits);

// Master/slave linkage records; locate coordinates go from 0..100 to 0..8192.
void ParseLinkageTrackSwitchParamToSdk(const MASTER_SLAVE_TRACK_PARA& in, PU_MASTER_SLAVE_TRACK_PARA& out);
void ParseManualPosSwitchParamToSdk(const MASTER_SLAVE_LOCATE_CONFIG& in, PU_MASTER_SLAVE_LOCATE_CONFIG& out);
void ParseMasterSlaveManualTrackParamToSdk(const MASTER_SLAVE_MANUAL_TRACK_PARA& in,
                                           PU_MASTER_SLAVE_MANUAL_TRACK_PARA& out);
void ParseMasterSlaveLocateParamToSdk(const MASTER_SLAVE_LOCATE_PARA& in, PU_MASTER_SLAVE_LOCATE_PARA& out);

// Intelligent rules (points: fractions <-> 352 x 288 grid).
void ParseProIntelligentCommomParamToSdk(const RULE_COMMON_PARAM_S& in, PU_IGT_ALARM_PARA& out);
void ParseSdkIntelligentCommomParamToPro(RULE_COMMON_PARAM_S& out, PU_IGT_ALARM_PARA& in);
void ParseProTwAlarmParamToSdk(const RULE_ALARM_PARAM_S& in, PU_TW_ALARM_PARA& out);
void ParseSdkTwAlarmParamToPro(RULE_ALARM_PARAM_S& out, PU_TW_ALARM_PARA& in);
// 1 when line i was filled, 0 for an empty line.
int ParseProTwAreaParamToSdk(int i, const RULE_ALARM_PARAM_S& in, PU_IGT_TW_LINE_ITEM& out);
void ParseSdkRspTwAreaParamToPro(const PU_IGT_TW_LINE_ITEM& in, RULE_ALARM_PARAM_S& out);
void ParseProAreaAlarmParamToSdk(const RULE_ALARM_PARAM_S& in, PU_IGT_AEREDTC_ALARM_PARA& out);
void ParseSdkAreaAlarmParamToPro(RULE_ALARM_PARAM_S& out, PU_IGT_AEREDTC_ALARM_PARA& in);
// The number of points of area i written; 0 tells the caller to skip it.
int ParseProDtcAreaParamToSdk(int i, const RULE_ALARM_PARAM_S& in, PU_IGT_AREA_ITEM& out);
void ParseSdkRspDtcAreaParamToPro(const PU_IGT_AREA_ITEM& in, RULE_ALARM_PARAM_S& out);

// Device SDK constants the tables use.
enum : int32_t {
    PU_RESOLUTION_MAX = 38,
    PU_BUSINESS_REAL_VIDEO = 0,
    PU_BUSINESS_AUDIO_TALK = 1,
    PU_BUSINESS_AUDIO_BROADCAST = 2,
    PU_BUSINESS_RECORD_DOWNLOAD = 3,
    PU_BUSINESS_RECORD_PLAY_BACK = 4,
    PU_MEDIA_CRYPTO_VT_SIMPLE = 1,
    PU_MEDIA_CRYPTO_AES_256BIT = 4,
    PU_MEDIA_CRYPTO_AES256_CBC = 5,
    PU_BAUD_MAX = 10,
    PU_DATA_BIT_MAX = 4,
};

}  // namespace VTSDKCONVERT
