// CVantorLens: camera streams, the dynamic stream and image parameters.
// Setters read the device's record, change what the request carries and
// write the whole record back.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "AdapterDevBase.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "boundsafe.h"
#include "vuz_vantor_convert.h"
#include "vuz_vantor_lens.h"

namespace {

bool EncodeModeToSdk(const char* text, int32_t& mode) {
    static const struct {
        const char* name;
        int32_t value;
    } kModes[] = {{"H264", 96}, {"MJPEG", 1002}, {"MPEG4", 230}, {"H265", 265}};
    for (const auto& m : kModes) {
        if (strcmp(m.name, text) == 0) {
            mode = m.value;
            return true;
        }
    }
    return false;
}

const char* EncodeModeToPro(int32_t mode) {
    switch (mode) {
        case 96:
            return "H264";
        case 1002:
            return "MJPEG";
        case 230:
            return "MPEG4";
        case 265:
            return "H265";
        default:
            return nullptr;
    }
}

void Put16(char* dst, size_t room, const char* src) {
    if (src == nullptr) return;
    size_t n = strnlen(src, 16);
    if (n >= room) n = room - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

int CVantorLens::GetResolutionMode(const PU_VIDEO_STREAM_INFO_V2& stream) {
    signed char mode = static_cast<signed char>(stream.szReserved[1]);
    return mode == 0 || mode == 1 ? mode : 3;
}

int CVantorLens::GetResolutionModeByString(const std::string& resolution) {
    unsigned int width = 0;
    unsigned int height = 0;
    if (sscanf(resolution.c_str(), "%u*%u", &width, &height) != 2) return 3;
    double diff = static_cast<double>(height) - static_cast<double>(width) * 0.75;
    return std::fabs(diff) < 1e-7 ? VUZ_VT_RESOLUTION_MODE_SCREEN_4_3 : VUZ_VT_RESOLUTION_MODE_SCREEN_16_9;
}

void CVantorLens::SetResolutionMode(PU_VIDEO_STREAM_INFO_V2& stream, const std::string& resolution) {
    int old = GetResolutionMode(stream);
    if (old == 3) {
        KEP_LOGLINE_INFO("VantorLens", "IPC maybe not support resolution mode, Lens=%s, resolutionMode=%d",
                         m_chSubDevID, old);
        return;
    }
    int fresh = GetResolutionModeByString(resolution);
    if (fresh == 3) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens", "Invalid resoluLenMode, lens=%s, resolutionMode=%s",
                          m_chSubDevID, resolution.c_str());
        return;
    }
    if (fresh != old) {
        stream.szReserved[1] = static_cast<char>(fresh);
        KEP_LOGLINE_INFO("VantorLens", "update resolution mode ok, lens=%s, oldMode=%d, newMode=%d", m_chSubDevID, old,
                         fresh);
    }
}

int CVantorLens::GetDynamicStreamInfo(PU_CAMERA_STREAM_CONFIG& conf) {
    conf.nVariableFrameRate = -1;
    conf.nVariableBitRate = -1;
    PU_DYNAMIC_STREAM_INFO d;
    memset_s(&d, sizeof(d), 0, sizeof(d));
    d.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetDynamicStreamInfo(GetDevHandle(), &d) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorLens GetDynamicStreamInfo Error",
                          "CameraCode[%s], CameraNo[%d], error No[%d] msg[%s]", m_chSubDevID,
                          static_cast<int>(m_nChannelId), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_FAIL;
    }
    KEP_LOGLINE_INFO("VantorLens", "GetDynamicStreamInfo success");
    if (d.szReserved[0] == 1) conf.nVariableFrameRate = static_cast<int32_t>(d.ulDynamicFrameRate);
    if (d.szReserved[0] == 0) conf.nVariableFrameRate = 0;
    conf.nVariableBitRate = d.ulEnable != 0 ? static_cast<int32_t>(d.ulDynamicBitRate) : 0;
    return 0;
}

int CVantorLens::SetDynamicStreamInfo(const PU_CAMERA_STREAM_CONFIG& conf) {
    if (conf.nVariableBitRate == -1 && conf.nVariableFrameRate == -1) return 0;
    uint64_t handle = GetDevHandle();
    PU_DYNAMIC_STREAM_INFO d;
    memset_s(&d, sizeof(d), 0, sizeof(d));
    d.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetDynamicStreamInfo(handle, &d) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_FAIL, "VantorLens GetDynamicStreamInfo Error",
                          "CameraCode[%s], CameraNo[%d], error No[%d] msg[%s]", m_chSubDevID,
                          static_cast<int>(m_nChannelId), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_FAIL;
    }
    if (conf.nVariableBitRate > 0) {
        d.ulEnable = 1;
        d.ulDynamicBitRate = static_cast<ULONG>(conf.nVariableBitRate);
    } else if (conf.nVariableBitRate == 0) {
        d.ulEnable = 0;
    }
    if (conf.nVariableFrameRate > 0) {
        d.szReserved[0] = 1;
        d.ulDynamicFrameRate = static_cast<ULONG>(conf.nVariableFrameRate);
    } else if (conf.nVariableFrameRate == 0) {
        d.szReserved[0] = 0;
    }
    if (KEP_PU_SetDynamicStreamInfo(handle, &d) != 0) {
        KEP_LOGLINE_INFO("VantorLens", "SetDynamicStreamInfo success");
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_FAIL, "VantorLens SetDynamicStreamInfo Error", "CameraCode[%s], error No[%d] msg[%s]",
                      m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_FAIL;
}

int CVantorLens::SetCameraStreamParam(const PU_CAMERA_STREAM_CONFIG& conf) {
    std::unique_lock<std::recursive_mutex> lock(m_SetCameraStreamFuncMutex, std::try_to_lock);
    if (!lock.owns_lock()) lock.lock();
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR, "VantorLens Set Camera Stream Param Failed!",
                          "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR;
    }
    if (SetDynamicStreamInfo(conf) == KEP_FAIL) return KEP_FAIL;
    PU_VIDEO_STREAM_INFO_V2 info;
    memset_s(&info, sizeof(info), 0, sizeof(info));
    info.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetVideoStreamInfoV2(handle, &info) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR, "VantorLens Set Camera Stream Param Failed!",
                          "CameraCode[%s], ChanId[%d], errorNo[%lu],errorMsg[%s]", m_chSubDevID,
                          static_cast<int>(m_ulRealChannelID), static_cast<unsigned long>(no), KEP_PU_GetErrorMsg(no));
        Report(KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR, "VTSDK Set Camera Stream: Get Video Stream",
               "errorNo[%lu],errorMsg[%s]", static_cast<unsigned long>(no), KEP_PU_GetErrorMsg(no));
        return KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR;
    }
    std::string format(conf.strVideoFormat, strnlen(conf.strVideoFormat, sizeof(conf.strVideoFormat)));
    int32_t current = info.stStreamAttribute[0].stVideoAttribute.enVideoFormat;
    int32_t target = format == "PAL" ? PU_VIDEO_FORMAT_PAL : format == "NTSC" ? PU_VIDEO_FORMAT_NTSC : -1;
    if (target >= 0 && target != current) {
        for (int i = 0; i < 3; ++i) {
            info.stStreamAttribute[i].stVideoAttribute.enVideoFormat = target;
            info.stStreamAttribute[i].stVideoAttribute.ulFrameRate = 5;
        }
    } else {
        KEP_LOGLINE_WARN("VantorLens", "strVideoFormat=%s", format.c_str());
    }
    int count = conf.nStreamNum < 3 ? conf.nStreamNum : 3;
    for (int e = 0; e < count; ++e) {
        const _PU_STREAM_PARAM& s = conf.stVideoStreamParam[e];
        if (s.uiStreamType < 1 || s.uiStreamType > 5) break;
        uint32_t t = s.uiStreamType - 1;
        PU_STREAM_ATTRIBUTE& attr = info.stStreamAttribute[t];
        PU_VIDEO_ATTRIBUTE& v = attr.stVideoAttribute;
        attr.enStreamId = static_cast<int32_t>(t);
        char rateType[18] = {0};
        char encode[18] = {0};
        Put16(rateType, sizeof(rateType), s.szStreamBitRateType);
        Put16(encode, sizeof(encode), s.szStreamEncodeMode);
        int32_t bitRateType = v.enBitRateType;
        VTSDKCONVERT::ParseBitRateTypeToSdk(rateType, bitRateType);
        if (strcmp(rateType, "VBR") != 0 && strcmp(rateType, "CBR") != 0)
            KEP_LOGLINE_WARN("VantorLens", "StreamBitRateType=%s", rateType);
        v.enBitRateType = bitRateType;
        bool mjpeg = strcmp(encode, "MJPEG") == 0;
        v.ulBitRate = mjpeg && s.uiStreamBitRate > 4096 ? 4096 : s.uiStreamBitRate;
        v.ulFrameRate = s.uiStreamFrameRate;
        if (!EncodeModeToSdk(encode, v.enVideoEncodeMode))
            KEP_LOGLINE_WARN("VantorLens", "StreamEncodeMode=%s", encode);
        if (s.nIntelligenceEncode > 0) {
            if (v.enVideoEncodeMode != 96 && v.enVideoEncodeMode != 265) {
                KEP_LOGLINE_ERROR(KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR, "VantorLens Set Camera Stream Param Failed!",
                                  "intelligent encoding needs H.264 or H.265, Lens[%s]", m_chSubDevID);
                return KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR;
            }
            v.szReserve[3] = static_cast<char>(s.nIntelligenceEncode < 5 ? s.nIntelligenceEncode : 5);
        } else {
            v.szReserve[3] = 0;
        }
        if (target >= 0) v.enVideoFormat = target;
        char resolution[18] = {0};
        Put16(resolution, sizeof(resolution), s.szStreamResolution);
        VTSDKCONVERT::ParseResolutionToSkd(resolution, v.enResolution, v.enVideoFormat);
        if (v.enResolution == VTSDKCONVERT::PU_RESOLUTION_MAX) {
            KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, "VantorLens Set Camera Stream Param ParseResolutionToSkd Failed!",
                              "UnSupported Resolution[%s]", resolution);
            return KEP_VUZ_DEV_UN_SUPPORT;
        }
        if (t == 0) SetResolutionMode(info, resolution);
        char profileText[18] = {0};
        Put16(profileText, sizeof(profileText), s.szProfile);
        char profile = 0;
        VTSDKCONVERT::ParseProfileToSdk(profileText, profile);
        v.szReserve[0] = profile;
        v.ulIFrameInterval = s.uiStreamIFrameInterval;
        static const char kMjpegQuality[] = {99, 66, 33};
        static const int32_t kQuality[] = {0, 2, 5};
        if (s.uiPicQuality <= 2) {
            if (mjpeg)
                v.szReserve[1] = kMjpegQuality[s.uiPicQuality];
            else
                v.enPicQuality = kQuality[s.uiPicQuality];
        }
        KEP_LOGLINE_DEBUG("VantorLens stream[%u] rate[%lu] fps[%lu] codec[%d] res[%d]", t,
                          static_cast<unsigned long>(v.ulBitRate), static_cast<unsigned long>(v.ulFrameRate),
                          v.enVideoEncodeMode, v.enResolution);
    }
    if (KEP_PU_SetVideoStreamInfoV2(handle, &info) != 0) {
        KEP_LOGLINE_INFO("VantorLens", "VantorLens Set Camera Stream Param Succeed Lens[%s]", m_chSubDevID);
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(
        KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR, "VantorLens Set Camera Stream Param KEP_PU_SetVideoStreamInfoV2 Failed!",
        "CameraCode[%s], ChanId[%d], DevHandle[%d], errorNo[%d],errorMsg[%s]", m_chSubDevID,
        static_cast<int>(m_ulRealChannelID), static_cast<int>(handle), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR, "VTSDK Set Video Stream", "errorNo[%d],errorMsg[%s],StreamNum[%d]",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), conf.nStreamNum);
    return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR;
}

int CVantorLens::GetCameraStreamParam(PU_CAMERA_STREAM_CONFIG& conf) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_CAMERA_STREAM_PARAM_ERROR, "VantorLens Get Camera Stream Param Failed!",
                          "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_GET_CAMERA_STREAM_PARAM_ERROR;
    }
    PU_VIDEO_STREAM_INFO_V2 info;
    memset_s(&info, sizeof(info), 0, sizeof(info));
    info.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetVideoStreamInfoV2(handle, &info) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_CAMERA_STREAM_PARAM_ERROR, "VantorLens Get Camera Stream Param Failed!",
                          "CameraCode[%s], ChanId[%d], errorNo[%d],errorMsg[%s]", m_chSubDevID,
                          static_cast<int>(m_ulRealChannelID), static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        ReportHst(KEP_VUZ_GET_CAMERA_STREAM_PARAM_ERROR, "VTSDK Get Camera Stream",
                  "errorNo[%d],errorMsg[%s],CameraCode[%s]", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
                  m_chSubDevID);
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_VUZ_GET_CAMERA_STREAM_PARAM_ERROR;
    }
    KEP_LOGLINE_INFO("VantorLens Get Camera Stream Param success.", "CameraCode[%s], ChanId[%lu].", m_chSubDevID,
                     m_ulRealChannelID);
    int n = info.enStreamMode < 3 ? info.enStreamMode : 3;
    if (n < 0) n = 0;
    conf.nStreamNum = n;
    int32_t fmt = info.stStreamAttribute[0].stVideoAttribute.enVideoFormat;
    KEP_SNPRINTF(conf.strVideoFormat, sizeof(conf.strVideoFormat), 10, "%s",
                 fmt == PU_VIDEO_FORMAT_PAL    ? "PAL"
                 : fmt == PU_VIDEO_FORMAT_NTSC ? "NTSC"
                                               : "");
    GetDynamicStreamInfo(conf);
    for (int i = 0; i < n; ++i) {
        const PU_STREAM_ATTRIBUTE& attr = info.stStreamAttribute[i];
        const PU_VIDEO_ATTRIBUTE& v = attr.stVideoAttribute;
        _PU_STREAM_PARAM& s = conf.stVideoStreamParam[i];
        s.uiStreamType = static_cast<uint32_t>(attr.enStreamId + 1);
        if (v.enBitRateType == 0 || v.enBitRateType == 1)
            Put16(s.szStreamBitRateType, sizeof(s.szStreamBitRateType), v.enBitRateType == 1 ? "VBR" : "CBR");
        else
            KEP_LOGLINE_WARN("VantorLens", "BitRateType=%d", v.enBitRateType);
        const char* mode = EncodeModeToPro(v.enVideoEncodeMode);
        if (mode != nullptr)
            Put16(s.szStreamEncodeMode, sizeof(s.szStreamEncodeMode), mode);
        else
            KEP_LOGLINE_WARN("VantorLens", "VideoEncodeMode=%d", v.enVideoEncodeMode);
        s.uiStreamBitRate = static_cast<uint32_t>(v.ulBitRate);
        s.uiStreamFrameRate = static_cast<uint32_t>(v.ulFrameRate);
        s.uiStreamIFrameInterval = static_cast<uint32_t>(v.ulIFrameInterval);
        s.uiPicQuality = v.enPicQuality == 0 || v.enPicQuality == 1   ? 0
                         : v.enPicQuality == 2 || v.enPicQuality == 3 ? 1
                         : v.enPicQuality == 4 || v.enPicQuality == 5 ? 2
                                                                      : 1;
        VTSDKCONVERT::ParseResolutionToPro(s.szStreamResolution, 17, static_cast<unsigned int>(v.enResolution));
        VTSDKCONVERT::ParseProfileToPro(v.enVideoEncodeMode, s.szProfile, 17, v.szReserve[0]);
        s.uiTransProtocol = 2;
        s.uiPktProtocol = 1;
        s.nIntelligenceEncode = static_cast<signed char>(v.szReserve[3]);
    }
    return 0;
}

int CVantorLens::SetImagParam(const PU_IMAGE_PARAM_CONFIG& conf) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_IMAGING_PARAM_ERROR, "VantorLens Set Imag Param", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_SET_IMAGING_PARAM_ERROR;
    }
    PU_VIDEO_DISPLAY_INFO d;
    memset_s(&d, sizeof(d), 0, sizeof(d));
    d.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetVideoDisplayInfo(handle, &d) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(
            KEP_VUZ_SET_IMAGING_PARAM_ERROR, "VantorLens Set Imag Param KEP_PU_GetVideoDisplayInfo Failed!",
            "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(KEP_VUZ_SET_IMAGING_PARAM_ERROR, "VTSDK Set Imag: Get Video Display",
               "errorNo[%d],errorMsg[%s],CameraCode[%s]", static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_chSubDevID);
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_VUZ_SET_IMAGING_PARAM_ERROR;
    }
    d.lBrightValue = conf.nVideoBrightness;
    d.lContrastValue = conf.nVideoContrast;
    d.lHueValue = conf.nVideoHue;
    d.lSaturationValue = conf.nVideoSaturation;
    d.usBitMap = 15;
    if (KEP_PU_SetVideoDisplayInfo(handle, &d) != 0) {
        KEP_LOGLINE_INFO("VantorLens", "VantorLens Set Imag Param succeed Lens[%s]", m_chSubDevID);
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_IMAGING_PARAM_ERROR, "VantorLens Set Imag Param KEP_PU_SetVideoDisplayInfo Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_SET_IMAGING_PARAM_ERROR, "VTSDK Set Imag: Set Video Display",
           "errorNo[%d],errorMsg[%s],Bright[%d],Contrast[%d],HueValue[%d],Saturation[%d],BitMap[%d]",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), conf.nVideoBrightness, conf.nVideoContrast, conf.nVideoHue,
           conf.nVideoSaturation, static_cast<int>(d.usBitMap));
    return KEP_VUZ_SET_IMAGING_PARAM_ERROR;
}

int CVantorLens::GetImagParam(PU_IMAGE_PARAM_CONFIG& conf) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_IMAGING_PARAM_ERROR, "VantorLens Get Imag Param", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_GET_IMAGING_PARAM_ERROR;
    }
    PU_VIDEO_DISPLAY_INFO d;
    memset_s(&d, sizeof(d), 0, sizeof(d));
    d.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetVideoDisplayInfo(handle, &d) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(
            KEP_VUZ_GET_IMAGING_PARAM_ERROR, "VantorLens Get Imag Param KEP_PU_GetVideoDisplayInfo Failed!",
            "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        ReportHst(KEP_VUZ_GET_IMAGING_PARAM_ERROR, "VTSDK Get Imag", "errorNo[%d],errorMsg[%s],CameraCode[%s]",
                  static_cast<int>(no), KEP_PU_GetErrorMsg(no), m_chSubDevID);
        return KEP_VUZ_GET_IMAGING_PARAM_ERROR;
    }
    conf.nVideoBrightness = static_cast<int32_t>(d.lBrightValue);
    conf.nVideoContrast = static_cast<int32_t>(d.lContrastValue);
    conf.nVideoHue = static_cast<int32_t>(d.lHueValue);
    conf.nVideoSaturation = static_cast<int32_t>(d.lSaturationValue);
    return 0;
}

int CVantorLens::SetExtImagParam(const PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_EXTIMAGING_PARAM_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set ExtImag Param", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    auto sdkFail = [&](const char* logTitle, const char* title) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, logTitle, "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        Report(code, title, "errorNo[%d],errorMsg[%s]", static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return code;
    };
    if (conf.bBacklightInfo) {
        BOOL value = 0;
        char text[18] = {0};
        Put16(text, sizeof(text), conf.strBacklightMode);
        if (VTSDKCONVERT::ParseSwitchToSdk(value, text) < 0) {
            KEP_LOGLINE_ERROR(code, "VantorLens Set ExtImag Param Failed!", "Param BacklightMode[%s] wrong Lens[%s]",
                              text, m_chSubDevID);
            return code;
        }
    }
    if (conf.bWideDynamic) {
        int32_t mode = PU_WDR_SWITCH_MAX;
        int32_t autoType = 0;
        ULONG level = 0;
        if (KEP_PU_GetWDR(handle, m_ulRealChannelID, &mode, &autoType, &level) == 0)
            return sdkFail("VantorLens Set ExtImag Param KEP_PU_SetWDR Failed!", "VTSDK Set Ext Imag: Get WD");
        char text[18] = {0};
        Put16(text, sizeof(text), conf.strWideDynamicMode);
        VTSDKCONVERT::ParseBackLightToSdk(mode, text);
        if (mode == PU_WDR_SWITCH_MAX) {
            KEP_LOGLINE_ERROR(code, "VantorLens Set ExtImag Param Failed!", "Param WideDynamicMode[%s] wrong", text);
            return code;
        }
        if (KEP_PU_SetWDR(handle, m_ulRealChannelID, mode, autoType, conf.uiWideDynamicLevel) == 0)
            return sdkFail("VantorLens Set ExtImag Param KEP_PU_SetWDR Failed!", "VTSDK Set Ext Imag: Set WD");
    }
    if (conf.bSharpness) {
        PU_VIDEO_DISPLAY_INFO d;
        memset_s(&d, sizeof(d), 0, sizeof(d));
        d.ulChannelId = m_ulRealChannelID;
        if (KEP_PU_GetVideoDisplayInfo(handle, &d) == 0)
            return sdkFail("VantorLens Set ExtImag Param Failed!", "VTSDK Set Ext Imag: Get Video Display");
        d.lSharpValue = conf.uiSharpness;
        if (KEP_PU_SetVideoDisplayInfo(handle, &d) == 0)
            return sdkFail("VantorLens Set ExtImag Param Failed!", "VTSDK Set Ext Imag: Set Video Display");
    }
    if (conf.bWhiteBalanceInfo) {
        BOOL mode = -1;
        char text[18] = {0};
        Put16(text, sizeof(text), conf.strWhiteBalanceMode);
        if (VTSDKCONVERT::ParseWhiteBalanceModeToSdk(mode, text) < 0) {
            KEP_LOGLINE_ERROR(code, "VantorLens Set ExtImag Param Failed!", "Param WhiteBalanceMode[%s] wrong Lens[%s]",
                              text, m_chSubDevID);
            return code;
        }
        if (KEP_PU_SetWhiteBalanceMode(handle, m_ulRealChannelID, mode, conf.uiCrGain, conf.uiCbGain) == 0)
            return sdkFail("VantorLens Set ExtImag Param Failed!, KEP_PU_SetWhiteBalanceMode Failed!",
                           "VTSDK Set Ext Imag: Set White Balance Mod");
    }
    KEP_LOGLINE_INFO("VantorLens", "VantorLens Set ExtImag Param succeed Lens[%s]", m_chSubDevID);
    return 0;
}

int CVantorLens::GetExtImagParam(PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_EXTIMAGING_PARAM_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get ExtImag Param", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    auto sdkFail = [&](const char* logTitle, const char* title) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, logTitle, "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(code, title, "errorNo[%d],errorMsg[%s]", static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return code;
    };
    conf.bBacklightInfo = true;
    BOOL off = 0;
    VTSDKCONVERT::ParseSwitchToPro(off, conf.strBacklightMode, sizeof(conf.strBacklightMode));
    conf.uiBacklightLevel = 0;
    conf.bExposureInfo = true;
    ULONG value = 0;
    if (KEP_PU_GetAEResponseTime(handle, m_ulRealChannelID, &value) == 0)
        return sdkFail("VantorLens Get ExtImag Param KEP_PU_GetAEResponseTime Failed!",
                       "VTSDK: Get Ext Imag: Get AEResponse Time");
    conf.uiExposureTime = static_cast<uint32_t>(value);
    if (KEP_PU_GetExposureCompensation(handle, m_ulRealChannelID, &value) == 0)
        return sdkFail("VantorLens Get ExtImag Param KEP_PU_GetExposureCompensation Failed!",
                       "VTSDK: Get Ext Imag: Get Exposure Compensation");
    conf.uiExposureGain = static_cast<uint32_t>(value);
    conf.uiX1 = 4294967295u;
    conf.bFocusInfo = false;
    conf.bIrCutFilter = true;
    conf.bWideDynamic = true;
    int32_t mode = PU_WDR_SWITCH_MAX;
    int32_t autoType = 0;
    ULONG level = 0;
    if (KEP_PU_GetWDR(handle, m_ulRealChannelID, &mode, &autoType, &level) == 0)
        return sdkFail("VantorLens Get ExtImag Param KEP_PU_GetWDR Failed!", "VTSDK: Get Ext Imag: Get WDR");
    conf.uiWideDynamicLevel = static_cast<uint32_t>(level);
    VTSDKCONVERT::ParseBackLightToPro(mode, conf.strWideDynamicMode, sizeof(conf.strWideDynamicMode));
    conf.bSharpness = true;
    PU_VIDEO_DISPLAY_INFO d;
    memset_s(&d, sizeof(d), 0, sizeof(d));
    d.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetVideoDisplayInfo(handle, &d) == 0)
        return sdkFail("VantorLens Get ExtImag Param KEP_PU_GetVideoDisplayInfo Failed!",
                       "VTSDK: Get Ext Imag: Get Video Display");
    conf.uiSharpness = static_cast<uint32_t>(d.lSharpValue);
    conf.bWhiteBalanceInfo = true;
    int32_t wb = 0;
    ULONG red = 0;
    ULONG blue = 0;
    if (KEP_PU_GetWhiteBalanceMode(handle, m_ulRealChannelID, &wb, &red, &blue) == 0)
        return sdkFail("VantorLens Get ExtImag Param KEP_PU_GetWhiteBalanceMode Failed!",
                       "VTSDK: Get Ext Imag: Get White Balance Mode");
    VTSDKCONVERT::ParseWhiteBalanceModeToPro(wb, conf.strWhiteBalanceMode, sizeof(conf.strWhiteBalanceMode));
    conf.uiCrGain = static_cast<uint32_t>(red);
    conf.uiCbGain = static_cast<uint32_t>(blue);
    conf.bStabilizationInfo = false;
    KEP_LOGLINE_INFO("VantorLens", "VantorLens Get ExtImag Param succeed Lens[%s]", m_chSubDevID);
    return 0;
}
