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

}  // namespace VTSDKCONVERT
