#include "vuz_vantor_convert.h"

#include <cstring>

#include "KepBaseUtil.h"
#include "KepLogLine.h"
#include "boundsafe.h"

namespace VTSDKCONVERT {

namespace {

struct ResolutionRow {
    const char* strResolution;
    int32_t resolutionType;
};

const ResolutionRow g_resulutionConvertTable[] = {
    {"176*120", 3},    {"176*144", 2},     {"320*240", 10},   {"352*240", 5},    {"352*288", 4},    {"640*480", 11},
    {"704*288", 6},    {"720*288", 7},     {"720*576", 8},    {"720*480", 9},    {"854*480", 16},   {"1024*768", 12},
    {"1280*720", 20},  {"1280*960", 23},   {"1280*1024", 24}, {"1400*1050", 13}, {"1680*1050", 17}, {"1600*1200", 14},
    {"1920*1080", 21}, {"1920*1080i", 22}, {"1920*1200", 18}, {"2304*1296", 25}, {"2560*1440", 26}, {"2048*1536", 29},
    {"2560*1600", 19}, {"2560*1920", 30},  {"2560*2048", 36}, {"2592*1520", 35}, {"2592*1944", 31}, {"3072*1728", 27},
    {"3072*2048", 37}, {"3264*2448", 32},  {"3648*2736", 34}, {"3840*2160", 28}, {"4096*2160", 33},
};

void Put(char* text, unsigned int size, const char* value) {
    if (text == nullptr || size == 0) return;
    KEP_SNPRINTF(text, size, size - 1, "%s", value);
}

// Copies at most max characters of src at dst (room for the terminator included).
void PutField(char* dst, size_t room, const char* src, size_t max) {
    size_t n = strnlen(src, max);
    if (n >= room) n = room - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// Up to n characters of text from position pos, into a field of room bytes.
void TakeField(const char* text, size_t length, size_t pos, size_t n, char* field, size_t room) {
    memset(field, 0, room);
    if (pos >= length) return;
    size_t take = length - pos < n ? length - pos : n;
    memcpy(field, text + pos, take);
}

}  // namespace

void PrintStreamRequest(const PU_MEDIA_PLAY_INFO_V2& r) {
    KEP_LOGLINE_DEBUG("VTSdk ulChannelId = %lu", static_cast<unsigned long>(r.ulChannelId));
    KEP_LOGLINE_DEBUG("VTSdk enBusinessType = %d", r.enBusinessType);
    KEP_LOGLINE_DEBUG("VTSdk enStreamType = %d", r.enStreamType);
    KEP_LOGLINE_DEBUG("VTSdk enProtocolType = %d", r.enProtocolType);
    KEP_LOGLINE_DEBUG("VTSdk enTansmitType = %d", r.enTansmitType);
    KEP_LOGLINE_DEBUG("VTSdk enVideoType = %d", r.enVideoType);
    KEP_LOGLINE_DEBUG("VTSdk stStartTime = %.5s %.3s %.3s %.3s %.3s %.3s", r.stStartTime.szYear, r.stStartTime.szMonth,
                      r.stStartTime.szDay, r.stStartTime.szHour, r.stStartTime.szMinute, r.stStartTime.szSecond);
    KEP_LOGLINE_DEBUG("VTSdk stEndTime = %.5s %.3s %.3s %.3s %.3s %.3s", r.stEndTime.szYear, r.stEndTime.szMonth,
                      r.stEndTime.szDay, r.stEndTime.szHour, r.stEndTime.szMinute, r.stEndTime.szSecond);
    KEP_LOGLINE_DEBUG("VTSdk szLocalIp = %.16s", r.szLocalIp);
    KEP_LOGLINE_DEBUG("VTSdk stLocalPortInfo = %lu", static_cast<unsigned long>(r.stLocalPortInfo.ulVideoRtpPort));
    KEP_LOGLINE_DEBUG("VTSdk ulLinkMode = %lu", static_cast<unsigned long>(r.ulLinkMode));
    KEP_LOGLINE_DEBUG("VTSdk enMediaCryptoType = %d", r.enMediaCryptoType);
    KEP_LOGLINE_DEBUG("VTSdk szSessionIDForNAT = %.32s", r.szSessionIDForNAT);
    KEP_LOGLINE_DEBUG("VTSdk szSessionUrl = %.256s", r.szSessionUrl);
}

void ParseVideoFormatToPro(char* text, unsigned int size, int32_t format) {
    Put(text, size, format == 0 ? "PAL" : format == 1 ? "NTSC" : "OTHER");
}

void ParseEncodeModeToPro(char* text, unsigned int size, unsigned int encodeType) {
    Put(text, size, encodeType == PU_ENC_H264 ? "H264" : encodeType == PU_ENC_MJPEG ? "MJPEG" : "OTHER");
}

void ParseBitRateTypeToPro(char* text, unsigned int size, unsigned int bitRateType) {
    Put(text, size, bitRateType == 1 ? "VBR" : "CBR");
}

void ParseBitRateTypeToSdk(const char* text, int32_t& bitRateType) {
    if (text == nullptr) return;
    if (strcmp(text, "VBR") == 0) bitRateType = 1;
    if (strcmp(text, "CBR") == 0) bitRateType = 0;
}

void ParseResolutionToPro(char* text, unsigned int size, unsigned int resolution) {
    if (text == nullptr) return;
    for (const auto& row : g_resulutionConvertTable) {
        if (static_cast<unsigned int>(row.resolutionType) == resolution) {
            Put(text, size, row.strResolution);
            return;
        }
    }
    Put(text, size, "OTHER");
    KEP_LOGLINE_ERROR(1, "VT Lens Camera Stream Param To Pro ", "Type[%u]", resolution);
}

void ParseResolutionToSkd(const char* text, int32_t& resolution, int32_t /*videoFormat*/) {
    if (text == nullptr) return;
    for (const auto& row : g_resulutionConvertTable) {
        if (strcmp(row.strResolution, text) == 0) {
            resolution = row.resolutionType;
            return;
        }
    }
    resolution = PU_RESOLUTION_MAX;
    KEP_LOGLINE_ERROR(1, "VT Lens Set Camera Stream Param", "Resolution[%s]", text);
}

void ParseProfileToPro(int32_t encodeType, char* text, unsigned int size, char profile) {
    if (text == nullptr || size == 0) return;
    const char* out = nullptr;
    if (encodeType == PU_ENC_H265) {
        out = "MAIN";
        if (profile != 0) KEP_LOGLINE_ERROR(1, "VT Lens Parse Profile To Pro Error", "Sdk Profile[%d]", profile);
    } else if (profile == 0) {
        out = "BP";
    } else if (profile == 1) {
        out = "MP";
    } else if (profile == 2) {
        out = "HP";
    } else {
        out = "BP";
        KEP_LOGLINE_ERROR(1, "VT Lens Parse Profile To Pro Error", "Sdk Profile[%d]", profile);
    }
    PutField(text, size, out, strlen(out));
}

void ParseProfileToSdk(const char* text, char& profile) {
    static const struct {
        const char* name;
        char value;
    } kTable[] = {{"BP", 0}, {"MP", 1}, {"HP", 2}, {"MAIN", 0}, {"MAIN10", 1}, {"MAINSP", 2}};
    if (text == nullptr) return;
    for (const auto& row : kTable) {
        if (strcmp(row.name, text) == 0) {
            profile = row.value;
            return;
        }
    }
    profile = 0;
    KEP_LOGLINE_ERROR(1, "VT Lens Parse Profile To sdk Error", "Profile[%s]", text);
}

void ParseSdkRecordTimeToPro(char* text, const PU_TIME_S& t) {
    if (text == nullptr) return;
    memset(text, 0, 15);
    PutField(text, 5, t.szYear, 4);
    PutField(text + 4, 3, t.szMonth, 2);
    PutField(text + 6, 3, t.szDay, 2);
    PutField(text + 8, 3, t.szHour, 2);
    PutField(text + 10, 3, t.szMinute, 2);
    PutField(text + 12, 3, t.szSecond, 2);
}

void ParseProRecordTimeTosdk(const char* text, PU_TIME_S& t) {
    if (text == nullptr) {
        memset(&t, 0, sizeof(t));
        return;
    }
    size_t n = strnlen(text, 14);
    TakeField(text, n, 0, 4, t.szYear, sizeof(t.szYear));
    TakeField(text, n, 4, 2, t.szMonth, sizeof(t.szMonth));
    TakeField(text, n, 6, 2, t.szDay, sizeof(t.szDay));
    TakeField(text, n, 8, 2, t.szHour, sizeof(t.szHour));
    TakeField(text, n, 10, 2, t.szMinute, sizeof(t.szMinute));
    TakeField(text, n, 12, 2, t.szSecond, sizeof(t.szSecond));
}

void ParseSdkRecordPlanTimeToPro(char* text, const PU_TIME_S& t) {
    if (text == nullptr) return;
    memset(text, 0, 7);
    PutField(text, 3, t.szHour, 2);
    PutField(text + 2, 3, t.szMinute, 2);
    PutField(text + 4, 3, t.szSecond, 2);
}

void ParseSdkRecordTypeToPro(char* text, unsigned int size, const int32_t& recordType) {
    if (text == nullptr) return;
    if (recordType == 1) Put(text, size, "100");
    if (recordType == 2) Put(text, size, "010");
    if (recordType == 0) Put(text, size, "001");
}

void ParseStreamStreamBusinessTypeToSdk(uint32_t serviceType, int32_t& businessType) {
    switch (serviceType) {
        case SERVICE_TYPE_REALVIDEO:
        case SERVICE_TYPE_RECORD:
            businessType = PU_BUSINESS_REAL_VIDEO;
            break;
        case SERVICE_TYPE_AUDIO_CALL:
            businessType = PU_BUSINESS_AUDIO_TALK;
            break;
        case SERVICE_TYPE_AUDIO_BROADCAST:
            businessType = PU_BUSINESS_AUDIO_BROADCAST;
            break;
        case SERVICE_TYPE_PU_DOWNLOAD:
        case SERVICE_TYPE_PU_UPLOAD:
        case SERVICE_TYPE_PU_PRERECORD:
        case SERVICE_TYPE_CACHED_METADATA_DOWNLOAD:
            businessType = PU_BUSINESS_RECORD_DOWNLOAD;
            break;
        case SERVICE_TYPE_PU_PLAYBACK:
            businessType = PU_BUSINESS_RECORD_PLAY_BACK;
            break;
        default:
            break;
    }
}

void ParseStreamTypeToSdk(int32_t streamType, int32_t& sdkStreamType) {
    if (streamType >= 0 && streamType <= 2) sdkStreamType = streamType;
}

void ParseProSecurityAlgorithmToSdk(const int32_t& algorithm, int32_t& cryptoType) {
    if (algorithm == 0) cryptoType = PU_MEDIA_CRYPTO_VT_SIMPLE;
    if (algorithm == 1) cryptoType = PU_MEDIA_CRYPTO_AES_256BIT;
    if (algorithm == 5) cryptoType = PU_MEDIA_CRYPTO_AES256_CBC;
}

int ParseSwitchToSdk(BOOL& value, const char* text) {
    if (text != nullptr && strcmp(text, "ON") == 0) return value = 1;
    if (text != nullptr && strcmp(text, "OFF") == 0) return value = 0;
    return -1;
}

void ParseSwitchToPro(const BOOL& value, char* text, unsigned int size) {
    if (value == 1 || value == 0) {
        if (text != nullptr && size != 0) PutField(text, size, value == 1 ? "ON" : "OFF", 3);
        return;
    }
    KEP_LOGLINE_WARN("VTSdk  Parse Switch To Pro", "uiSDKSwitchMode[%d]", value);
}

void ParseBackLightToSdk(int32_t& mode, const char* text) {
    if (text != nullptr && strcmp(text, "ON") == 0)
        mode = PU_WDR_SWITCH_MANUAL;
    else if (text != nullptr && strcmp(text, "OFF") == 0)
        mode = PU_WDR_SWITCH_CLOSE;
    else
        mode = PU_WDR_SWITCH_MAX;
}

void ParseBackLightToPro(const int32_t& mode, char* text, unsigned int size) {
    if (text == nullptr || size == 0) return;
    if (mode == PU_WDR_SWITCH_AUTO || mode == PU_WDR_SWITCH_MANUAL) PutField(text, size, "ON", 2);
    if (mode == PU_WDR_SWITCH_CLOSE) PutField(text, size, "OFF", 3);
}

int ParseWhiteBalanceModeToSdk(BOOL& mode, const char* text) {
    if (text != nullptr && strcmp(text, "MANUAL") == 0)
        mode = 5;
    else if (text != nullptr && strcmp(text, "AUTO") == 0)
        mode = 0;
    else
        mode = -1;
    return mode;
}

void ParseWhiteBalanceModeToPro(BOOL mode, char* text, unsigned int size) {
    if (mode == 5 || mode == 0) {
        if (text != nullptr && size != 0) PutField(text, size, mode == 5 ? "MANUAL" : "AUTO", 6);
        return;
    }
    KEP_LOGLINE_WARN("VTSdk Parse White Balance Mode To Pro", "uiSDKManualMode[%d]", mode);
}

namespace {
const uint32_t kBaudRates[] = {2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800, 921600};
}

int32_t ParseProBautRateToSdk(uint32_t rate) {
    for (int32_t i = 0; i < 10; ++i) {
        if (kBaudRates[i] == rate) return i;
    }
    return PU_BAUD_MAX;
}

uint32_t ParseSdkBautRateToPro(int32_t rate) { return rate >= 0 && rate < 10 ? kBaudRates[rate] : 0; }

int32_t ParseProDataBitToSdk(uint32_t bits) {
    return bits >= 5 && bits <= 8 ? static_cast<int32_t>(bits - 5) : PU_DATA_BIT_MAX;
}

uint32_t ParseSdkDataBitToPro(int32_t bits) { return bits >= 0 && bits <= 3 ? static_cast<uint32_t>(bits) + 5 : 0; }

void ParseLinkageTrackSwitchParamToSdk(const MASTER_SLAVE_TRACK_PARA& in, PU_MASTER_SLAVE_TRACK_PARA& out) {
    out.bEnable = in.bEnable;
    out.ulGroupID = in.ulGroupID;
    out.enObjectSize = static_cast<int32_t>(in.enObjectSize);
    out.iTrackTime = in.iTrackTime;
    if (in.enMode == 0) out.enMode = PU_MODE_OBJ_DISAPPEAR;
    if (in.enMode == 1) out.enMode = PU_MODE_TIME_FIXED;
    KEP_LOGLINE_DEBUG("bEnable[%d], enMode[%d], enObjectSize[%d], iTrackTime[%d]", out.bEnable, out.enMode,
                      out.enObjectSize, out.iTrackTime);
}

void ParseManualPosSwitchParamToSdk(const MASTER_SLAVE_LOCATE_CONFIG& in, PU_MASTER_SLAVE_LOCATE_CONFIG& out) {
    out.ulGroupID = in.ulGroupID;
    out.bEnable = in.bEnable ? 1 : 0;
    KEP_LOGLINE_DEBUG("bEnable[%d]", out.bEnable);
}

void ParseMasterSlaveManualTrackParamToSdk(const MASTER_SLAVE_MANUAL_TRACK_PARA& in,
                                           PU_MASTER_SLAVE_MANUAL_TRACK_PARA& out) {
    out.ulGroupID = in.ulGroupID;
    out.iObjectId = in.iObjectId;
    KEP_LOGLINE_DEBUG("iObjectId[%d]", out.iObjectId);
}

void ParseMasterSlaveLocateParamToSdk(const MASTER_SLAVE_LOCATE_PARA& in, PU_MASTER_SLAVE_LOCATE_PARA& out) {
    out.ulGroupID = in.ulGroupID;
    out.enType = static_cast<int32_t>(in.enType);
    if (in.enType == 0) {
        out.config.stPointLocate.usPosX =
            static_cast<USHORT>(static_cast<uint32_t>(in.config.stPointLocate.usPosX) * VT_POS_WIDTH / VT_BASE_VALUE);
        out.config.stPointLocate.usPosY =
            static_cast<USHORT>(static_cast<uint32_t>(in.config.stPointLocate.usPosY) * VT_POS_HEIGHT / VT_BASE_VALUE);
    } else {
        const RECT_LOCATE_PARA& r = in.config.stRectLocate;
        out.config.stRectLocate.enDirection = static_cast<int32_t>(r.enDirection);
        out.config.stRectLocate.ulStartX = r.stRect.ulStartX * VT_POS_WIDTH / VT_BASE_VALUE;
        out.config.stRectLocate.ulStartY = r.stRect.ulStartY * VT_POS_HEIGHT / VT_BASE_VALUE;
        out.config.stRectLocate.ulWidth = r.stRect.ulWidth * VT_POS_WIDTH / VT_BASE_VALUE;
        out.config.stRectLocate.ulHeight = r.stRect.ulHeight * VT_POS_HEIGHT / VT_BASE_VALUE;
    }
    KEP_LOGLINE_DEBUG("enType[%d], usPosX[%d], usPosY[%d]", out.enType, out.config.stPointLocate.usPosX,
                      out.config.stPointLocate.usPosY);
}

namespace {

const double kIgtX = 352.0;
const double kIgtY = 288.0;

USHORT GridX(double x) { return static_cast<USHORT>(static_cast<uint32_t>(x * kIgtX)); }
USHORT GridY(double y) { return static_cast<USHORT>(static_cast<uint32_t>(y * kIgtY)); }

void CopyName(char* dst, size_t room, const char* src, size_t max) {
    size_t n = strnlen(src, max);
    if (n >= room) n = room - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

void GuardToSdk(const RULE_ALARM_PARAM_S& in, PU_ALARM_TIME_PARA_LIST& out) {
    uint32_t n = in.uGuardPlanCount < 8 ? in.uGuardPlanCount : 8;
    out.ulNum = n;
    for (uint32_t j = 0; j < n; ++j) {
        const VUZ_ALARM_TIME& t = in.stGuardPlan[j];
        if (t.eCycleType == 0 || t.eCycleType == 1) out.stAlarmTime[j].ulCycleType = static_cast<ULONG>(t.eCycleType);
        out.stAlarmTime[j].ulPeriod = static_cast<ULONG>(t.ePeriod);
        char start[16] = {0};
        char end[16] = {0};
        memcpy(start, t.chStartTime, strnlen(t.chStartTime, sizeof(t.chStartTime)));
        memcpy(end, t.chEndTime, strnlen(t.chEndTime, sizeof(t.chEndTime)));
        ParseProRecordTimeTosdk(start, out.stAlarmTime[j].stStart);
        ParseProRecordTimeTosdk(end, out.stAlarmTime[j].stEnd);
    }
}

// The six texts of a device time into a 15-byte "YYYYMMDDhhmmss"; false when a field does not fit.
bool JoinTime(char* text, const PU_TIME_S& t) {
    const char* parts[] = {t.szYear, t.szMonth, t.szDay, t.szHour, t.szMinute, t.szSecond};
    const size_t widths[] = {sizeof(t.szYear), sizeof(t.szMonth),  sizeof(t.szDay),
                             sizeof(t.szHour), sizeof(t.szMinute), sizeof(t.szSecond)};
    const size_t at[] = {0, 4, 6, 8, 10, 12};
    for (int k = 0; k < 6; ++k) {
        size_t n = strnlen(parts[k], widths[k]);
        if (at[k] + n >= 15) return false;
        memcpy(text + at[k], parts[k], n);
        text[at[k] + n] = '\0';
    }
    return true;
}

bool GuardToPro(RULE_ALARM_PARAM_S& out, const PU_ALARM_TIME_PARA_LIST& in, const char* title) {
    out.uGuardPlanCount = static_cast<uint32_t>(in.ulNum < 8 ? in.ulNum : 8);
    for (uint32_t j = 0; j < out.uGuardPlanCount; ++j) {
        VUZ_ALARM_TIME& t = out.stGuardPlan[j];
        if (in.stAlarmTime[j].ulCycleType <= 1)
            t.eCycleType = static_cast<RULE_GUARDPLAN_CYCLETYPE_E>(in.stAlarmTime[j].ulCycleType);
        t.ePeriod = static_cast<KEP_DAY_TYPE>(in.stAlarmTime[j].ulPeriod);
        if (!JoinTime(t.chStartTime, in.stAlarmTime[j].stStart) || !JoinTime(t.chEndTime, in.stAlarmTime[j].stEnd)) {
            KEP_LOGLINE_ERROR(1, title, "guard period[%u] does not fit", j);
            return false;
        }
    }
    return true;
}

}  // namespace

void ParseProIntelligentCommomParamToSdk(const RULE_COMMON_PARAM_S& in, PU_IGT_ALARM_PARA& out) {
    if (in.eRuleEnable == 0 || in.eRuleEnable == 1) out.bIgtEnable = in.eRuleEnable;
    if (in.eRuleTrackEnable == 0 || in.eRuleTrackEnable == 1) out.bTrackEnable = in.eRuleTrackEnable;
    if (in.eRuleFieldType == 0 || in.eRuleFieldType == 1) out.enFieldType = in.eRuleFieldType;
    if (in.eRuleMinTargetSize >= 0 && in.eRuleMinTargetSize <= 2) {
        out.enMinTargetSize = in.eRuleMinTargetSize;
        UCHAR code = static_cast<UCHAR>((in.eRuleMinTargetSize + 1) * 10);
        out.szReserved[0] = code;
        out.szReserved[1] = code;
    }
    if (in.eRuleShadowMode >= 0 && in.eRuleShadowMode <= 2) out.enShadowMode = in.eRuleShadowMode;
    if (in.eRuleDetectSens >= 0 && in.eRuleDetectSens <= 2) out.enDetectSens = in.eRuleDetectSens;
}

void ParseSdkIntelligentCommomParamToPro(RULE_COMMON_PARAM_S& out, PU_IGT_ALARM_PARA& in) {
    if (in.bIgtEnable == 0 || in.bIgtEnable == 1) out.eRuleEnable = static_cast<RULE_ENABLE_E>(in.bIgtEnable);
    if (in.bTrackEnable == 0 || in.bTrackEnable == 1)
        out.eRuleTrackEnable = static_cast<RULE_TRACKENABLE_E>(in.bTrackEnable);
    if (in.enFieldType == 0 || in.enFieldType == 1) out.eRuleFieldType = static_cast<RULE_FIELDTYPE_E>(in.enFieldType);
    UCHAR code = in.szReserved[0];
    if (code == 10 || code == 20 || code == 30)
        out.eRuleMinTargetSize = static_cast<RULE_MINTARGETSIZE_E>(code / 10 - 1);
    else if (in.enMinTargetSize >= 0 && in.enMinTargetSize <= 2)
        out.eRuleMinTargetSize = static_cast<RULE_MINTARGETSIZE_E>(in.enMinTargetSize);
    if (in.enShadowMode >= 0 && in.enShadowMode <= 2)
        out.eRuleShadowMode = static_cast<RULE_SHADOWMODE_E>(in.enShadowMode);
    if (in.enDetectSens >= 0 && in.enDetectSens <= 2)
        out.eRuleDetectSens = static_cast<RULE_DETECTSENS_E>(in.enDetectSens);
}

void ParseProTwAlarmParamToSdk(const RULE_ALARM_PARAM_S& in, PU_TW_ALARM_PARA& out) {
    if (in.eRuleEnable == 0 || in.eRuleEnable == 1) out.bEnable = in.eRuleEnable;
    out.ulAlarmInterval = in.iAlarmIntervalTime;
    if (in.eTargetDetecMode >= 0 && in.eTargetDetecMode <= 2) out.enTargetDetecMode = in.eTargetDetecMode;
    out.stlineList.ulLineNum = 0;
    GuardToSdk(in, out.stTWGuardPlan);
}

void ParseSdkTwAlarmParamToPro(RULE_ALARM_PARAM_S& out, PU_TW_ALARM_PARA& in) {
    if (in.enTargetDetecMode >= 0 && in.enTargetDetecMode <= 2)
        out.eTargetDetecMode = static_cast<RULE_TARGETDETECMODE_E>(in.enTargetDetecMode);
    out.iAlarmIntervalTime = in.ulAlarmInterval;
    out.eRuleEnable = static_cast<RULE_ENABLE_E>(in.bEnable);
    out.uAreaDtcListCount = static_cast<uint32_t>(in.stlineList.ulLineNum < 5 ? in.stlineList.ulLineNum : 5);
    for (uint32_t i = 0; i < out.uAreaDtcListCount; ++i) {
        const PU_IGT_TW_LINE& line = in.stlineList.szTWLineList[i];
        RULE_POINT_INFO& e = out.stAreaDtcList[i];
        e.eRuleEnable = static_cast<RULE_ENABLE_E>(line.bEnable);
        e.iIndex = static_cast<int32_t>(line.ulLineIndex);
        CopyName(e.chName, sizeof(e.chName), line.szLineName, 31);
        e.uPiontCount = 2;
        if (line.ucDirection <= 2) e.eDirection = static_cast<RULE_TRIPWIRE_DIRECTION_E>(line.ucDirection);
        e.stPoint[0].douPointPosX = line.stStartPoit.usPointPosX / kIgtX;
        e.stPoint[0].douPointPosY = line.stStartPoit.usPointPosY / kIgtY;
        e.stPoint[1].douPointPosX = line.stEndPoit.usPointPosX / kIgtX;
        e.stPoint[1].douPointPosY = line.stEndPoit.usPointPosY / kIgtY;
    }
    GuardToPro(out, in.stTWGuardPlan, "Parse Sdk TwAlarm Param To Pro.");
}

int ParseProTwAreaParamToSdk(int i, const RULE_ALARM_PARAM_S& in, PU_IGT_TW_LINE_ITEM& out) {
    if (i < 0 || i > 4) return 0;
    const RULE_POINT_INFO& e = in.stAreaDtcList[i];
    if (e.eOPTType >= 0 && e.eOPTType <= 3) out.enOptType = e.eOPTType;
    if (e.eDirection >= 0 && e.eDirection <= 2) out.stIgtTwLine.ucDirection = static_cast<UCHAR>(e.eDirection);
    if (e.stPoint[0].douPointPosX == 0.0 && e.stPoint[0].douPointPosY == 0.0 && e.stPoint[1].douPointPosX == 0.0 &&
        e.stPoint[1].douPointPosY == 0.0)
        return 0;
    out.stIgtTwLine.stStartPoit.usPointPosX = GridX(e.stPoint[0].douPointPosX);
    out.stIgtTwLine.stStartPoit.usPointPosY = GridY(e.stPoint[0].douPointPosY);
    out.stIgtTwLine.stEndPoit.usPointPosX = GridX(e.stPoint[1].douPointPosX);
    out.stIgtTwLine.stEndPoit.usPointPosY = GridY(e.stPoint[1].douPointPosY);
    out.stIgtTwLine.ulLineIndex = static_cast<ULONG>(static_cast<int64_t>(e.iIndex));
    if (e.eRuleEnable == 0 || e.eRuleEnable == 1) out.stIgtTwLine.bEnable = e.eRuleEnable;
    CopyName(out.stIgtTwLine.szLineName, sizeof(out.stIgtTwLine.szLineName), e.chName, 35);
    return 1;
}

void ParseSdkRspTwAreaParamToPro(const PU_IGT_TW_LINE_ITEM& in, RULE_ALARM_PARAM_S& out) {
    out.eRuleType = RULE_TYPE_TRIPWIRE;
    out.uAreaDtcListCount = 1;
    RULE_POINT_INFO& e = out.stAreaDtcList[0];
    e.iIndex = static_cast<int32_t>(in.stIgtTwLine.ulLineIndex);
    e.uPiontCount = 2;
    e.stPoint[0].douPointPosX = in.stIgtTwLine.stStartPoit.usPointPosX / kIgtX;
    e.stPoint[0].douPointPosY = in.stIgtTwLine.stStartPoit.usPointPosY / kIgtY;
    e.stPoint[1].douPointPosX = in.stIgtTwLine.stEndPoit.usPointPosX / kIgtX;
    e.stPoint[1].douPointPosY = in.stIgtTwLine.stEndPoit.usPointPosY / kIgtY;
    out.bHavrOptTypeMV = true;
}

void ParseProAreaAlarmParamToSdk(const RULE_ALARM_PARAM_S& in, PU_IGT_AEREDTC_ALARM_PARA& out) {
    if (in.eRuleEnable == 0 || in.eRuleEnable == 1) out.bEnable = in.eRuleEnable;
    out.ulAlarmInterval = in.iAlarmIntervalTime;
    if (in.eTargetDetecMode >= 0 && in.eTargetDetecMode <= 2) out.enTargetDetecMode = in.eTargetDetecMode;
    if (in.eRuleType == RULE_TYPE_HOVER) out.ulRemainTime = static_cast<ULONG>(in.llRemainTime);
    out.stAreaDtcList.ulAreaNum = 0;
    GuardToSdk(in, out.stAreaGuardPlan);
}

void ParseSdkAreaAlarmParamToPro(RULE_ALARM_PARAM_S& out, PU_IGT_AEREDTC_ALARM_PARA& in) {
    if (in.enTargetDetecMode >= 0 && in.enTargetDetecMode <= 2)
        out.eTargetDetecMode = static_cast<RULE_TARGETDETECMODE_E>(in.enTargetDetecMode);
    out.eRuleEnable = static_cast<RULE_ENABLE_E>(in.bEnable);
    out.iAlarmIntervalTime = in.ulAlarmInterval;
    if (!GuardToPro(out, in.stAreaGuardPlan, "Parse sdk area alarm param to pro fail.")) return;
    out.uAreaDtcListCount = static_cast<uint32_t>(in.stAreaDtcList.ulAreaNum < 4 ? in.stAreaDtcList.ulAreaNum : 4);
    for (uint32_t k = 0; k < out.uAreaDtcListCount; ++k) {
        const PU_IGT_AREA& a = in.stAreaDtcList.stArea[k];
        RULE_POINT_INFO& e = out.stAreaDtcList[k];
        e.eRuleEnable = static_cast<RULE_ENABLE_E>(a.bEnable);
        e.iIndex = static_cast<int32_t>(a.ulAreaIndex);
        CopyName(e.chName, sizeof(e.chName), a.szAreaName, 31);
        e.uPiontCount = a.uPointNum < 10 ? a.uPointNum : 10;
        for (uint32_t p = 0; p < e.uPiontCount; ++p) {
            e.stPoint[p].douPointPosX = a.stPoint[p].usPointPosX / kIgtX;
            e.stPoint[p].douPointPosY = a.stPoint[p].usPointPosY / kIgtY;
        }
    }
}

int ParseProDtcAreaParamToSdk(int i, const RULE_ALARM_PARAM_S& in, PU_IGT_AREA_ITEM& out) {
    if (in.eRuleType >= 0 && in.eRuleType <= 3) out.enAlarmAeraType = in.eRuleType;
    if (i < 0 || i > 4) return 0;
    const RULE_POINT_INFO& e = in.stAreaDtcList[i];
    if (e.eOPTType >= 0 && e.eOPTType <= 3) out.enOptType = e.eOPTType;
    out.stIgtArea.uPointNum = e.uPiontCount;
    int written = 0;
    for (uint32_t p = 0; p < e.uPiontCount && p < 10; ++p) {
        if (e.stPoint[p].douPointPosX == 0.0 && e.stPoint[p].douPointPosY == 0.0) continue;
        out.stIgtArea.stPoint[p].usPointPosX = GridX(e.stPoint[p].douPointPosX);
        out.stIgtArea.stPoint[p].usPointPosY = GridY(e.stPoint[p].douPointPosY);
        ++written;
    }
    out.stIgtArea.ulAreaIndex = static_cast<ULONG>(static_cast<int64_t>(e.iIndex));
    if (e.eRuleEnable == 0 || e.eRuleEnable == 1) out.stIgtArea.bEnable = e.eRuleEnable;
    CopyName(out.stIgtArea.szAreaName, sizeof(out.stIgtArea.szAreaName), e.chName, 35);
    return written;
}

void ParseSdkRspDtcAreaParamToPro(const PU_IGT_AREA_ITEM& in, RULE_ALARM_PARAM_S& out) {
    if (in.enAlarmAeraType >= 0 && in.enAlarmAeraType <= 3)
        out.eRuleType = static_cast<RULE_TYPE_E>(in.enAlarmAeraType);
    RULE_POINT_INFO& e = out.stAreaDtcList[0];
    e.iIndex = static_cast<int32_t>(in.stIgtArea.ulAreaIndex);
    uint32_t n = in.stIgtArea.uPointNum < 10 ? in.stIgtArea.uPointNum : 10;
    for (uint32_t p = 0; p < n; ++p) {
        e.stPoint[p].douPointPosX = in.stIgtArea.stPoint[p].usPointPosX / kIgtX;
        e.stPoint[p].douPointPosY = in.stIgtArea.stPoint[p].usPointPosY / kIgtY;
    }
    e.uPiontCount = in.stIgtArea.uPointNum;
    out.uAreaDtcListCount = 1;
    out.bHavrOptTypeMV = true;
}

}  // namespace VTSDKCONVERT
