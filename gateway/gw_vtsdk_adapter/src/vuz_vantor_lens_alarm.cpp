// CVantorLens: audio, privacy masks, motion detection, audio alarm and guard
// state. Areas are fractions of the picture at the gateway and units of a
// 352 x 288 grid at the device.
#include <cstring>
#include <ctime>

#include "AdapterDevBase.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "boundsafe.h"
#include "vuz_vantor_lens.h"

namespace {

const double kGridX = 352.0;
const double kGridY = 288.0;

// Fills rectangles from the list; an upside-down area ends the walk. Returns the entries filled.
size_t FillRects(const std::list<_AREA_INFO>& areas, PU_MASK_PARA* out, size_t room, bool log) {
    size_t i = 0;
    for (auto it = areas.begin(); it != areas.end() && i < room; ++it, ++i) {
        if (it->uiX1 > it->uiX2 || it->uiY1 > it->uiY2) {
            if (log)
                KEP_LOGLINE_DEBUG("area[%zu] (%f,%f)-(%f,%f) ends the list", i, it->uiX1, it->uiY1, it->uiX2, it->uiY2);
            break;
        }
        ULONG x1 = static_cast<ULONG>(it->uiX1 * kGridX);
        ULONG y1 = static_cast<ULONG>(it->uiY1 * kGridY);
        ULONG x2 = static_cast<ULONG>(it->uiX2 * kGridX);
        ULONG y2 = static_cast<ULONG>(it->uiY2 * kGridY);
        out[i].ulStartX = x1;
        out[i].ulStartY = y1;
        out[i].ulWidth = x2 - x1;
        out[i].ulHeight = y2 - y1;
    }
    return i;
}

void ReadRects(const PU_MASK_PARA* in, size_t n, std::list<_AREA_INFO>& areas) {
    for (size_t i = 0; i < n; ++i) {
        const PU_MASK_PARA& m = in[i];
        if (m.ulStartX == 0 && m.ulStartY == 0 && m.ulWidth == 0 && m.ulHeight == 0) continue;
        _AREA_INFO a;
        memset(&a, 0, sizeof(a));
        a.uiX1 = static_cast<double>(m.ulStartX) / kGridX;
        a.uiX2 = static_cast<double>(m.ulStartX + m.ulWidth) / kGridX;
        a.uiY1 = static_cast<double>(m.ulStartY) / kGridY;
        a.uiY2 = static_cast<double>(m.ulStartY + m.ulHeight) / kGridY;
        areas.push_back(a);
    }
}

// One schedule entry covering today.
void Today(PU_ALARM_TIME_PARA_LIST& list) {
    time_t now = time(nullptr);
    struct tm t;
    localtime_r(&now, &t);
    memset(&list, 0, sizeof(list));
    list.ulNum = 1;
    PU_ALARM_TIME& day = list.stAlarmTime[0];
    day.ulCycleType = 1;
    day.ulPeriod = 0;
    PU_TIME_S* ends[] = {&day.stStart, &day.stEnd};
    for (PU_TIME_S* e : ends) {
        KEP_SNPRINTF(e->szYear, sizeof(e->szYear), 4, "%d", t.tm_year + 1900);
        KEP_SNPRINTF(e->szMonth, sizeof(e->szMonth), 2, "%02d", t.tm_mon + 1);
        KEP_SNPRINTF(e->szDay, sizeof(e->szDay), 2, "%02d", t.tm_mday);
    }
    memcpy(day.stStart.szHour, "00", 3);
    memcpy(day.stStart.szMinute, "00", 3);
    memcpy(day.stStart.szSecond, "00", 3);
    memcpy(day.stEnd.szHour, "23", 3);
    memcpy(day.stEnd.szMinute, "59", 3);
    memcpy(day.stEnd.szSecond, "59", 3);
}

}  // namespace

int CVantorLens::SetAudioParam(const VUZ_PU_AUDIO_INFO& info) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_AUDIO_PARAM_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Audio Param", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_AUDIO_INFO a;
    memset_s(&a, sizeof(a), 0, sizeof(a));
    a.ulAudioChannelId = m_ulRealChannelID;
    if (KEP_PU_GetAudioStreamInfo(handle, &a) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Set Audio Param", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        VUZErrorMgr* mgr = VUZErrorMgr::getInstance();
        if (mgr != nullptr)
            mgr->reportError(GetParentDev().GetMainDevID().c_str(), "", code, "VTSDK: Set Audio: Get Audio Stream",
                             "errorNo[%d], errorMsg[%s], param is LensChannelId[%d].", static_cast<int>(no),
                             KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID));
        return code;
    }
    std::string format(info.strDataFormat, strnlen(info.strDataFormat, sizeof(info.strDataFormat)));
    static const struct {
        const char* name;
        int32_t mode;
    } kModes[] = {{"G711U", PU_ENC_G711U}, {"G711A", PU_ENC_G711A}, {"G726", PU_ENC_G726}, {"AAC", PU_ENC_AAC}};
    bool known = false;
    for (const auto& m : kModes) {
        if (format == m.name) {
            a.enAudioEncodeMode = m.mode;
            known = true;
        }
    }
    if (!known) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_UNSUPPORTED_ENCODE_MODE, "VantorLens Set Audio Param Failed, Unsupported DataFormat!",
                          "Lens[%s] DataFormat[%s]", m_chSubDevID, format.c_str());
        Report(KEP_VUZ_UNSUPPORTED_ENCODE_MODE, "VTSDK: Set Audio",
               "errorNo[%d], errorMsg[%s], param is LensChannelId[%d]", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
               static_cast<int>(m_ulRealChannelID));
        return KEP_VUZ_UNSUPPORTED_ENCODE_MODE;
    }
    if (KEP_PU_SetAudioStreamInfo(handle, &a) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Audio Param", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set Audio: Set Audio Stream",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], AudioEncodeMode[%d].", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), a.enAudioEncodeMode);
    return code;
}

int CVantorLens::GetAudioParam(VUZ_PU_AUDIO_INFO& info) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_AUDIO_PARAM_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get Audio Param", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_AUDIO_INFO a;
    memset_s(&a, sizeof(a), 0, sizeof(a));
    a.ulAudioChannelId = m_ulRealChannelID;
    if (KEP_PU_GetAudioStreamInfo(handle, &a) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Get Audio Param", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        ReportHst(code, "VTSDK Get Audio", "errorNo[%d],errorMsg[%s],AudioChannelId[%d]", static_cast<int>(no),
                  KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID));
        return code;
    }
    const char* name = a.enAudioEncodeMode == PU_ENC_G711A   ? "G711A"
                       : a.enAudioEncodeMode == PU_ENC_G711U ? "G711U"
                       : a.enAudioEncodeMode == PU_ENC_G726  ? "G726"
                       : a.enAudioEncodeMode == PU_ENC_AAC   ? "AAC"
                                                             : "OTHERS";
    KEP_SNPRINTF(info.strDataFormat, sizeof(info.strDataFormat), 20, "%s", name);
    info.uiSampleIngrate = 8;
    info.SampleBits = 64;
    return 0;
}

int CVantorLens::SetVideoMaskParam(const PU_SET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO>& areas) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_VIDEO_MASK_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Video Mask", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_PRIVACY_MASK_ARRAY m;
    memset_s(&m, sizeof(m), 0, sizeof(m));
    m.ulChannelID = m_ulRealChannelID;
    if (KEP_PU_GetPrivacyMask(handle, &m) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Set Video Mask", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(code, "VTSDK: Set Video: Get PrivacyMask.", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d].",
               static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : code;
    }
    m.ulChannelID = m_ulRealChannelID;
    m.bEnable = mask.bVideoMaskEnable ? 1 : 0;
    memset(m.stMaskPara, 0, sizeof(m.stMaskPara));
    // The count is the request's, cut to what the record holds.
    m.ulNum = areas.size() < 10 ? areas.size() : 10;
    FillRects(areas, m.stMaskPara, 10, true);
    if (KEP_PU_SetPrivacyMask(handle, &m) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Video Mask", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set Video: Set PrivacyMask.",
           "errorNo[%d], errorMsg[%s], param is ChannelID[%d], PrivacyMask[%d].", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), static_cast<int>(m.ulNum));
    return code;
}

int CVantorLens::SetVideoMaskParamEx(const PU_SET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO_EX>& areas) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_VIDEO_MASK_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Video Mask Ex", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_PRIVACY_MASK_AREA_ARRAY m;
    memset_s(&m, sizeof(m), 0, sizeof(m));
    m.ulChannelID = m_ulRealChannelID;
    if (KEP_PU_GetPrivacyMaskArea(handle, &m) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Set Video Mask Ex", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(code, "VTSDK: Set Video: Get Privacy MaskArea.",
               "errorNo[%d], errorMsg[%s], param is ChannelID[%d], PrivacyMask[%d].", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), static_cast<int>(m.ulNum));
        return code;
    }
    m.ulChannelID = m_ulRealChannelID;
    m.bEnable = mask.bVideoMaskEnable ? 1 : 0;
    memset(m.stMaskParaEx, 0, sizeof(m.stMaskParaEx));
    ULONG n = 0;
    for (auto it = areas.begin(); it != areas.end() && n < 10; ++it, ++n) {
        for (uint32_t j = 0; j < it->uiAreaPointNum && j < 4; ++j) {
            PU_IGT_POINT& p = m.stMaskParaEx[n].stAreaPara[j];
            p.usPointPosX = static_cast<USHORT>(static_cast<uint32_t>(it->stPointInfo[j].douPointPosX * kGridX));
            p.usPointPosY = static_cast<USHORT>(static_cast<uint32_t>(it->stPointInfo[j].douPointPosY * kGridY));
            KEP_LOGLINE_INFO("VantorLens", "Area[%lu],Point[%u],X[%d],Y[%d]", static_cast<unsigned long>(n), j,
                             p.usPointPosX, p.usPointPosY);
        }
    }
    m.ulNum = n;
    if (KEP_PU_SetPrivacyMaskArea(handle, &m) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Video Mask Ex", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set Video Trapeziform: Set Privacy MaskArea.",
           "errorNo[%d], errorMsg[%s], param is ChannelID[%d], PrivacyMask[%d].", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), static_cast<int>(m.ulNum));
    return code;
}

int CVantorLens::GetVideoMaskParam(PU_GET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO>& areas) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_VIDEO_MASK_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get Video Mask", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_PRIVACY_MASK_ARRAY m;
    memset_s(&m, sizeof(m), 0, sizeof(m));
    m.ulChannelID = m_ulRealChannelID;
    if (KEP_PU_GetPrivacyMask(handle, &m) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Get Video Mask", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        ReportHst(code, "VTSDK: Get Video Mask: Get Privacy Mask",
                  "errorNo[%d], errorMsg[%s], param is LensChannelId[%lu].", static_cast<int>(no),
                  KEP_PU_GetErrorMsg(no), m_ulRealChannelID);
        return code;
    }
    mask.bVideoMaskEnable = m.bEnable != 0;
    ReadRects(m.stMaskPara, 10, areas);
    return 0;
}

int CVantorLens::GetVideoMaskParamEx(PU_GET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO_EX>& areas) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_VIDEO_MASK_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get Video Mask Ex", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_PRIVACY_MASK_AREA_ARRAY m;
    memset_s(&m, sizeof(m), 0, sizeof(m));
    m.ulChannelID = m_ulRealChannelID;
    if (KEP_PU_GetPrivacyMaskArea(handle, &m) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Get Video Mask Ex", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        ReportHst(code, "VTSDK: Get Video Mas: Get Privacy MaskArea",
                  "errorNo[%d], errorMsg[%s], param is LensChannelId[%lu].", static_cast<int>(no),
                  KEP_PU_GetErrorMsg(no), m_ulRealChannelID);
        return code;
    }
    mask.bVideoMaskEnable = m.bEnable != 0;
    for (const PU_MASK_AREA_PARA& e : m.stMaskParaEx) {
        _AREA_INFO_EX a;
        memset(&a, 0, sizeof(a));
        bool empty = true;
        for (int j = 0; j < 4; ++j) {
            a.stPointInfo[j].douPointPosX = e.stAreaPara[j].usPointPosX / kGridX;
            a.stPointInfo[j].douPointPosY = e.stAreaPara[j].usPointPosY / kGridY;
            if (e.stAreaPara[j].usPointPosX != 0 || e.stAreaPara[j].usPointPosY != 0) empty = false;
        }
        if (empty) continue;
        a.uiAreaPointNum = 4;
        areas.push_back(a);
    }
    return 0;
}

int CVantorLens::SetMotionDetectionAlarmParam(const MSG_SET_MOTION_DETECTION_ALARM_REQ& req,
                                              std::list<_AREA_INFO>& areas,
                                              std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>& /*times*/) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_MOTION_DETECTION_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Motion Detection", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_MOTION_DETECTION_PARA md;
    memset_s(&md, sizeof(md), 0, sizeof(md));
    md.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetAlarmPara(handle, PU_ALARM_TYPE_MOVE_DECTION, &md) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Set Motion Detection", "Lens[%s], errno[%d], errorMessage[%s]",
                          m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(code, "VTSDK: Set Motion Detection Alarm: Get AlarmPram.",
               "errorNo[%d], errorMsg[%s], param is LensChannelId[%lu].", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
               m_ulRealChannelID);
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : code;
    }
    md.ulChannelId = m_ulRealChannelID;
    md.lEnable = req.bEnable ? 1 : 0;
    md.ulSensitivity = req.ucSensitivity;
    md.ulInterval = req.usInterval;
    md.ulDeteInterval = req.usAutoClearAlarmTime;
    memset(&md.stDetectionArea, 0, sizeof(md.stDetectionArea));
    md.stDetectionArea.ulNum = areas.size() < 16 ? areas.size() : 16;
    FillRects(areas, md.stDetectionArea.stMaskPara, 16, false);
    Today(md.stAlarmTimeList);
    if (KEP_PU_SetAlarmPara(handle, PU_ALARM_TYPE_MOVE_DECTION, &md) != 0) {
        m_MotionGuardState = req.bEnable;
        KEP_LOGLINE_INFO("VantorLens", "Lens[%s] Motion[%d].", m_chSubDevID, m_MotionGuardState ? 1 : 0);
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Motion Detection", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set Motion Detection Alarm: Set AlarmPram.",
           "errorNo[%d], errorMsg[%s], param is AlarmType[%d], Sensitivity[%d], Interval[%d], DeteInterval[%d], "
           "DetectionAreaNum[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), 4, static_cast<int>(md.ulSensitivity),
           static_cast<int>(md.ulInterval), static_cast<int>(md.ulDeteInterval),
           static_cast<int>(md.stDetectionArea.ulNum));
    return code;
}

int CVantorLens::GetMotionDetectionAlarmParam(MSG_GET_MOTION_DETECTION_ALARM_REQ& req, std::list<_AREA_INFO>& areas,
                                              std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>& /*times*/) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_MOTION_DETECTION_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get Motion Detection", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_MOTION_DETECTION_PARA md;
    memset_s(&md, sizeof(md), 0, sizeof(md));
    md.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetAlarmPara(handle, PU_ALARM_TYPE_MOVE_DECTION, &md) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Get Motion Detection", "Lens[%s], errno[%d], errorMessage[%s]",
                          m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        ReportHst(code, "VTSDK: Get Motion Detection Alarm", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
                  KEP_PU_GetErrorMsg(no));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : code;
    }
    req.bEnable = md.lEnable != 0;
    req.ucSensitivity = static_cast<uint8_t>(md.ulSensitivity);
    req.usInterval = static_cast<uint16_t>(md.ulInterval);
    req.usAutoClearAlarmTime = static_cast<uint16_t>(md.ulDeteInterval);
    ReadRects(md.stDetectionArea.stMaskPara, 16, areas);
    m_MotionGuardState = req.bEnable;
    KEP_LOGLINE_INFO("VantorLens", "Lens[%s] Motion[%d].", m_chSubDevID, m_MotionGuardState ? 1 : 0);
    return 0;
}

int CVantorLens::SetAudioAlarmParam(const MSG_SET_AUDIO_ALARM_INFO& info) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_AUDIO_ALARM_PARAM_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Audio Alarm", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_AUDIO_DECT_ALARM_PARA a;
    memset_s(&a, sizeof(a), 0, sizeof(a));
    a.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetAlarmPara(handle, PU_ALARM_TYPE_AUDIO_EXCEPTION_PARA, &a) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Set Audio Alarm", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        Report(code, "VTSDK: Set Audio Alarm: Get Alarm.",
               "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], AlarmType[%d].", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), 32);
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : code;
    }
    a.ulChannelId = m_ulRealChannelID;
    a.stAudioDectPara.bEnable = info.bIsAudioCutEnable;
    a.stAudioDectPara.ulSensitivity = info.ulAudioCutSensitivity;
    if (KEP_PU_SetAlarmPara(handle, PU_ALARM_TYPE_AUDIO_EXCEPTION_PARA, &a) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Audio Alarm", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set Audio Alarm: Set Alarm.",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], AlarmType[%d], Sensitivity[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), 32,
           static_cast<int>(info.ulAudioCutSensitivity));
    return code;
}

int CVantorLens::GetAudioAlarmParam(MSG_GET_AUDIO_ALARM_INFO& info) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_AUDIO_ALARM_PARAM_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get Audio Alarm", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_AUDIO_DECT_ALARM_PARA a;
    memset_s(&a, sizeof(a), 0, sizeof(a));
    a.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetAlarmPara(handle, PU_ALARM_TYPE_AUDIO_EXCEPTION_PARA, &a) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Get Audio Alarm", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                          static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        ReportHst(code, "VTSDK: Get Audio Alarm", "errorNo[%d],errorMsg[%s], param is LensChannelId[%d].",
                  static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : code;
    }
    info.bIsAudioCutEnable = a.stAudioDectPara.bEnable;
    info.ulAudioCutSensitivity = a.stAudioDectPara.ulSensitivity;
    return 0;
}

int CVantorLens::SetPuGuardState(PU_Guard_State state) {
    KEP_LOGLINE_INFO("VantorLens", "Lens[%s] Motion[%d], Tamper[%d]", m_chSubDevID, state.bMotionState ? 1 : 0,
                     state.bTamperState ? 1 : 0);
    return 0;
}

int CVantorLens::GetPuGuardState(PU_Guard_State& state) {
    state.bTamperState = m_TamperGuardState;
    state.bMotionState = m_MotionGuardState;
    KEP_LOGLINE_INFO("VantorLens", "Lens[%s] Motion[%d], Tamper[%d]", m_chSubDevID, m_MotionGuardState ? 1 : 0,
                     m_TamperGuardState ? 1 : 0);
    return 0;
}

int CVantorLens::GetOSDNameMaxLength(const std::string& name) {
    size_t i = 0;
    int count = 0;
    while (i < name.size()) {
        size_t end = static_cast<unsigned char>(name[i]) >= 0x80 ? i + 2 : i;
        ++count;
        if (count == 64 || end == 96) return static_cast<int>(end + 1);
        i = end + 1;
    }
    KEP_LOGLINE_INFO("VantorLens", "OSD name[%s] length[%zu] index[%zu]", name.c_str(), name.size(), i);
    return static_cast<int>(name.size());
}
