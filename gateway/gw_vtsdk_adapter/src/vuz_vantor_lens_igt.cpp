// CVantorLens: intelligent-analysis rules, camera tamper and auto trace.
#include <cstring>
#include <ctime>

#include "AdapterDevBase.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "boundsafe.h"
#include "vuz_vantor_convert.h"
#include "vuz_vantor_lens.h"

namespace {

struct AreaKind {
    int32_t deviceType;
    int setCode;
    const char* setText;
    int getCode;
    const char* getText;
};

const AreaKind kAreaKinds[] = {
    {PU_IGT_TYPE_INTRUSION, KEP_VUZ_SET_IGT_INTRUSION_PARA_ERROR, "SET IGT INTRUSION PARA ERROR",
     KEP_VUZ_GET_IGT_INTRUSION_PARA_ERROR, "GET IGT INTRUSION PARA ERROR"},
    {PU_IGT_TYPE_HOVER, KEP_VUZ_SET_IGT_HOVER_PARA_ERROR, "SET IGT HOVER PARA ERROR", KEP_VUZ_GET_IGT_HOVER_PARA_ERROR,
     "GET IGT HOVER PARA ERROR"},
    {PU_IGT_TYPE_LEGACY, KEP_VUZ_SET_IGT_LEGACY_PARA_ERROR, "SET IGT LEGACY PARA ERROR",
     KEP_VUZ_GET_IGT_LEGACY_PARA_ERROR, "GET IGT LEGACY PARA ERROR"},
    {PU_IGT_TYPE_REMOVE, KEP_VUZ_SET_IGT_REMOVE_PARA_ERROR, "SET IGT REMOVE PARA ERROR",
     KEP_VUZ_GET_IGT_REMOVE_PARA_ERROR, "GET IGT REMOVE PARA ERROR"},
};

}  // namespace

int CVantorLens::SetIntelligentParam(RULE_COMMON_PARAM_S& common, std::list<RULE_ALARM_PARAM>& rules,
                                     RULE_ALARM_PARAM_S& rule) {
    uint64_t handle = GetDevHandle();
    const char* camera = common.chCameraID;
    auto fail = [&](int code, const char* text, const char* title, ULONG no, int extra) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Intelligent Param", "%s CameraCode[%s], error No[%d] msg[%s] [%d]",
                          text, camera, static_cast<int>(no), KEP_PU_GetErrorMsg(no), extra);
        ReportHst(code, title, "errorNo[%d], errorMsg[%s], param is CameraID[%s]", static_cast<int>(no),
                  KEP_PU_GetErrorMsg(no), camera);
        return code;
    };
    if (common.bNeedToSet) {
        PU_IGT_ALARM_PARA igt;
        memset_s(&igt, sizeof(igt), 0, sizeof(igt));
        igt.ulChannelId = m_ulRealChannelID;
        if (KEP_PU_GetIgtPara(handle, &igt) == 0)
            return fail(KEP_VUZ_SET_IGT_COMMEM_PARA_ERROR, "", "VTSDK: Set Intelligent Param: Get Igt Para",
                        KEP_PU_GetLastError(), 0);
        VTSDKCONVERT::ParseProIntelligentCommomParamToSdk(common, igt);
        igt.ulChannelId = m_ulRealChannelID;
        if (KEP_PU_SetIgtPara(handle, &igt) == 0)
            return fail(KEP_VUZ_SET_IGT_COMMEM_PARA_ERROR, "", "VTSDK: Set Intelligent Param: Set Igt Para",
                        KEP_PU_GetLastError(), 0);
    }
    for (RULE_ALARM_PARAM& r : rules) {
        if (r.eRuleType == RULE_TYPE_TRIPWIRE) {
            for (uint32_t i = 0; i < r.uAreaDtcListCount && i <= 4; ++i) {
                PU_IGT_TW_LINE_ITEM item;
                memset_s(&item, sizeof(item), 0, sizeof(item));
                item.ulChannelId = m_ulRealChannelID;
                if (VTSDKCONVERT::ParseProTwAreaParamToSdk(static_cast<int>(i), r, item) == 0) continue;
                KEP_LOGLINE_INFO("VantorLens", "line item channel[%lu] lens channel[%d]", m_ulRealChannelID,
                                 static_cast<int>(m_nChannelId));
                if (KEP_PU_IgtTripwireLineItem(handle, &item) == 0)
                    return fail(KEP_VUZ_SET_IGT_TRIPWIRE_PARA_ERROR, "", "VTSDK: Set Intelligent Param: Igt Area Item",
                                KEP_PU_GetLastError(), item.enOptType);
                if (r.stAreaDtcList[i].eOPTType == RULE_IGT_OPT_TYPE_MOV)
                    VTSDKCONVERT::ParseSdkRspTwAreaParamToPro(item, rule);
            }
            PU_TW_ALARM_PARA tw;
            memset_s(&tw, sizeof(tw), 0, sizeof(tw));
            VTSDKCONVERT::ParseProTwAlarmParamToSdk(r, tw);
            tw.ulChannelId = m_ulRealChannelID;
            if (KEP_PU_SetIgtTripwireAlarmPara(handle, &tw) == 0) {
                ULONG no = KEP_PU_GetLastError();
                fail(KEP_VUZ_SET_IGT_TRIPWIRE_PARA_ERROR, "",
                     "VTSDK: Set Intelligent Param: Set Igt Tripwire Alarm Para", no, 0);
                return no == PU_ERROR_CODE_UNSUPPORT_ERROR ? KEP_VUZ_DEV_UN_SUPPORT
                                                           : KEP_VUZ_SET_IGT_TRIPWIRE_PARA_ERROR;
            }
            continue;
        }
        const AreaKind* kind = nullptr;
        for (const AreaKind& k : kAreaKinds) {
            if (k.deviceType == r.eRuleType) kind = &k;
        }
        // A rule of no known area kind has no error code of its own: it fails as a common-part failure.
        int code = kind != nullptr ? kind->setCode : KEP_VUZ_SET_IGT_COMMEM_PARA_ERROR;
        const char* text = kind != nullptr ? kind->setText : "";
        for (uint32_t i = 0; i < r.uAreaDtcListCount && i <= 3; ++i) {
            PU_IGT_AREA_ITEM item;
            memset_s(&item, sizeof(item), 0, sizeof(item));
            item.ulChannelId = m_ulRealChannelID;
            if (VTSDKCONVERT::ParseProDtcAreaParamToSdk(static_cast<int>(i), r, item) == 0) continue;
            KEP_LOGLINE_INFO("VantorLens", "area item channel[%lu] lens channel[%d]", m_ulRealChannelID,
                             static_cast<int>(m_nChannelId));
            if (KEP_PU_IgtAreaItem(handle, &item) == 0)
                return fail(code, text, "VTSDK: Set Intelligent Param: Igt Area Item", KEP_PU_GetLastError(),
                            item.enOptType);
            if (r.stAreaDtcList[i].eOPTType == RULE_IGT_OPT_TYPE_MOV)
                VTSDKCONVERT::ParseSdkRspDtcAreaParamToPro(item, rule);
        }
        int32_t deviceType = kind != nullptr ? kind->deviceType : PU_IGT_TYPE_MAX;
        PU_IGT_AEREDTC_ALARM_PARA area;
        memset_s(&area, sizeof(area), 0, sizeof(area));
        area.ulChannelId = m_ulRealChannelID;
        if (KEP_PU_GetIgtAreaDtcAlarmPara(handle, deviceType, &area) == 0)
            return fail(code, text, "VTSDK: Set Intelligent Param: Get Igt AreaDtc Alarm Para", KEP_PU_GetLastError(),
                        deviceType);
        VTSDKCONVERT::ParseProAreaAlarmParamToSdk(r, area);
        area.ulChannelId = m_ulRealChannelID;
        if (KEP_PU_SetIgtAreaDtcAlarmPara(handle, deviceType, &area) == 0) {
            ULONG no = KEP_PU_GetLastError();
            fail(code, text, "VTSDK: Set Intelligent Param: Set Igt AreaDtc Alarm Para", no, deviceType);
            return no == PU_ERROR_CODE_UNSUPPORT_ERROR ? KEP_VUZ_DEV_UN_SUPPORT : code;
        }
    }
    KEP_LOGLINE_DEBUG("VantorLens Set Intelligent Param SUCCESS");
    return 0;
}

int CVantorLens::GetIntelligentParam(RULE_COMMON_PARAM_S& common, std::list<RULE_ALARM_PARAM>& rules) {
    uint64_t handle = GetDevHandle();
    PU_IGT_ALARM_PARA igt;
    memset_s(&igt, sizeof(igt), 0, sizeof(igt));
    igt.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetIgtPara(handle, &igt) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_IGT_COMMEM_PARA_ERROR, "VantorLens Get Intelligent Param",
                          "CameraCode[%s], error No[%d] msg[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(KEP_VUZ_GET_IGT_COMMEM_PARA_ERROR, "VTSDK: Get Intelligent Param: Get Igt Para",
                  "errorNo[%d], errorMsg[%s], param is LensChannelId[%d]", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
                  static_cast<int>(m_ulRealChannelID));
        return no == PU_ERROR_CODE_INVALID_CHANNEL || no == 10101 ? KEP_VUZ_DEV_UN_SUPPORT
                                                                  : KEP_VUZ_GET_IGT_COMMEM_PARA_ERROR;
    }
    VTSDKCONVERT::ParseSdkIntelligentCommomParamToPro(common, igt);
    PU_TW_ALARM_PARA tw;
    memset_s(&tw, sizeof(tw), 0, sizeof(tw));
    tw.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetIgtTripwireAlarmPara(handle, &tw) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_IGT_TRIPWIRE_PARA_ERROR, "VantorLens Get Intelligent Param",
                          "CameraCode[%s], error No[%d] msg[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(KEP_VUZ_GET_IGT_TRIPWIRE_PARA_ERROR, "VTSDK: Get Intelligent Param: Get Igt Tripwire",
                  "errorNo[%d], errorMsg[%s]", static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return KEP_VUZ_GET_IGT_TRIPWIRE_PARA_ERROR;
    }
    RULE_ALARM_PARAM wire;
    memset(&wire, 0, sizeof(wire));
    wire.eRuleType = RULE_TYPE_TRIPWIRE;
    VTSDKCONVERT::ParseSdkTwAlarmParamToPro(wire, tw);
    rules.push_back(wire);
    for (const AreaKind& k : kAreaKinds) {
        PU_IGT_AEREDTC_ALARM_PARA area;
        memset_s(&area, sizeof(area), 0, sizeof(area));
        area.ulChannelId = m_ulRealChannelID;
        if (KEP_PU_GetIgtAreaDtcAlarmPara(handle, k.deviceType, &area) == 0) {
            ULONG no = KEP_PU_GetLastError();
            KEP_LOGLINE_ERROR(k.getCode, "VantorLens Get Intelligent Param",
                              "%s CameraCode[%s], alarmtype[%d] error No[%d] msg[%s]", k.getText, m_chSubDevID,
                              k.deviceType, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
            ReportHst(k.getCode, "VTSDK: Get Intelligent Param: Get Igt Area Dtc",
                      "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], AlarmAeraType[%d].", static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), k.deviceType);
            return k.getCode;
        }
        RULE_ALARM_PARAM r;
        memset(&r, 0, sizeof(r));
        r.eRuleType = static_cast<RULE_TYPE_E>(k.deviceType);
        if (k.deviceType == PU_IGT_TYPE_HOVER) r.llRemainTime = static_cast<int64_t>(area.ulRemainTime);
        VTSDKCONVERT::ParseSdkAreaAlarmParamToPro(r, area);
        rules.push_back(r);
    }
    KEP_LOGLINE_DEBUG("VantorLens Get Intelligent Param Success");
    return 0;
}

int CVantorLens::SetCameraTamperParam(const PU_HIDE_ALARM_CONF_STRU& conf, const std::list<_AREA_INFO>& areas,
                                      const std::list<_PU_Guard_Time>& times) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_MASK_PROTECT_ERROR, "VantorLens Set Camera Tamper", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_GET_MASK_PROTECT_ERROR;
    }
    PU_HIDE_ALARM_PARA hide;
    memset_s(&hide, sizeof(hide), 0, sizeof(hide));
    hide.ulChannel = m_ulRealChannelID;
    if (KEP_PU_GetAlarmPara(handle, PU_ALARM_TYPE_SHIELD, &hide) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_MASK_PROTECT_ERROR, "VantorLens Set Camera Tamper",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        Report(KEP_VUZ_GET_MASK_PROTECT_ERROR, "VTSDK: Set Hide Alarm: Get Alarm.",
               "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], AlarmType[%d].", static_cast<int>(no),
               KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), PU_ALARM_TYPE_SHIELD);
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_VUZ_GET_MASK_PROTECT_ERROR;
    }
    hide.ulChannel = m_ulRealChannelID;
    hide.lEnable = conf.bEnable ? 1 : 0;
    hide.ulSensitivity = conf.ucSensitivity;
    hide.ulDeteInterval = conf.usAutoClearAlarmTime;
    memset(&hide.stDetectionArea, 0, sizeof(hide.stDetectionArea));
    if (!areas.empty()) {
        hide.stDetectionArea.ulNum = 1;
        hide.stDetectionArea.stMaskPara[0] = {0, 0, 352, 288};
    }
    PU_ALARM_TIME_PARA_LIST& list = hide.stAlarmTimeList;
    if (times.empty()) {
        time_t now = time(nullptr);
        struct tm t;
        localtime_r(&now, &t);
        list.ulNum = 1;
        PU_ALARM_TIME& day = list.stAlarmTime[0];
        memset(&day, 0, sizeof(day));
        day.ulCycleType = 1;
        day.ulPeriod = 0;
        PU_TIME_S* ends[] = {&day.stStart, &day.stEnd};
        for (PU_TIME_S* e : ends) {
            KEP_SNPRINTF(e->szYear, sizeof(e->szYear), 4, "%ld", static_cast<long>(t.tm_year + 1900));
            KEP_SNPRINTF(e->szMonth, sizeof(e->szMonth), 2, "%02ld", static_cast<long>(t.tm_mon + 1));
            KEP_SNPRINTF(e->szDay, sizeof(e->szDay), 2, "%02ld", static_cast<long>(t.tm_mday));
        }
        memcpy(day.stStart.szHour, "00", 3);
        memcpy(day.stStart.szMinute, "00", 3);
        memcpy(day.stStart.szSecond, "00", 3);
        memcpy(day.stEnd.szHour, "23", 3);
        memcpy(day.stEnd.szMinute, "59", 3);
        memcpy(day.stEnd.szSecond, "59", 3);
    } else {
        // The count is the request's; the record keeps the first four periods' times.
        list.ulNum = times.size() < 8 ? times.size() : 8;
        size_t j = 0;
        for (auto it = times.begin(); it != times.end() && j < 4; ++it, ++j) {
            size_t startLen = strnlen(it->chStartTime, sizeof(it->chStartTime));
            size_t endLen = strnlen(it->chEndTime, sizeof(it->chEndTime));
            if (startLen < 6 || endLen < 6) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "VantorLens Set Camera Tamper",
                                  "strStartTime.length [%d] or strEndTime.length[%d] < 6", static_cast<int>(startLen),
                                  static_cast<int>(endLen));
                return KEP_FAIL;
            }
            PU_ALARM_TIME& p = list.stAlarmTime[j];
            p.ulCycleType = 1;
            p.ulPeriod = 0;
            memcpy(p.stStart.szHour, it->chStartTime, 2);
            p.stStart.szHour[2] = '\0';
            memcpy(p.stStart.szMinute, it->chStartTime + 2, 2);
            p.stStart.szMinute[2] = '\0';
            memcpy(p.stStart.szSecond, it->chStartTime + 4, 2);
            p.stStart.szSecond[2] = '\0';
            memcpy(p.stEnd.szHour, it->chEndTime, 2);
            p.stEnd.szHour[2] = '\0';
            memcpy(p.stEnd.szMinute, it->chEndTime + 2, 2);
            p.stEnd.szMinute[2] = '\0';
            memcpy(p.stEnd.szSecond, it->chEndTime + 4, 2);
            p.stEnd.szSecond[2] = '\0';
        }
    }
    if (KEP_PU_SetAlarmPara(handle, PU_ALARM_TYPE_SHIELD, &hide) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_MASK_PROTECT_ERROR, "VantorLens Set Camera Tamper",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        Report(KEP_VUZ_GET_MASK_PROTECT_ERROR, "VTSDK: Set Hide Alarm: Set Alarm.",
               "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], Sensitivity[%d], DeteInterval[%d], "
               "DetectionAreaNum[%d].",
               static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID),
               static_cast<int>(hide.ulSensitivity), static_cast<int>(hide.ulDeteInterval),
               static_cast<int>(hide.stDetectionArea.ulNum));
        return KEP_VUZ_SET_MASK_PROTECT_ERROR;
    }
    m_TamperGuardState = conf.bEnable;
    KEP_LOGLINE_INFO("VantorLens", "Lens[%s] tamper[%d] .", m_chSubDevID, m_TamperGuardState ? 1 : 0);
    return 0;
}

int CVantorLens::GetCameraTamperParam(PU_HIDE_ALARM_CONF_STRU& conf, std::list<_AREA_INFO>& areas,
                                      std::list<_PU_Guard_Time>& times) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_MASK_PROTECT_ERROR, "VantorLens Get Camera Tamper", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_GET_MASK_PROTECT_ERROR;
    }
    PU_HIDE_ALARM_PARA hide;
    memset_s(&hide, sizeof(hide), 0, sizeof(hide));
    hide.ulChannel = m_ulRealChannelID;
    if (KEP_PU_GetAlarmPara(handle, PU_ALARM_TYPE_SHIELD, &hide) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_MASK_PROTECT_ERROR, "VantorLens Get Camera Tamper",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(KEP_VUZ_GET_MASK_PROTECT_ERROR, "VTSDK: Get Camera Tamper", "errorNo[%d], errorMsg[%s]",
                  static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_VUZ_GET_MASK_PROTECT_ERROR;
    }
    conf.bEnable = hide.lEnable != 0;
    conf.ucSensitivity = static_cast<uint8_t>(hide.ulSensitivity);
    conf.usAutoClearAlarmTime = static_cast<uint16_t>(hide.ulDeteInterval);
    for (const PU_MASK_PARA& m : hide.stDetectionArea.stMaskPara) {
        if (m.ulStartX == 0 && m.ulStartY == 0 && m.ulWidth == 0 && m.ulHeight == 0) continue;
        _AREA_INFO a;
        memset(&a, 0, sizeof(a));
        a.uiX1 = static_cast<double>(m.ulStartX) / 352.0;
        a.uiX2 = static_cast<double>(m.ulStartX + m.ulWidth) / 352.0;
        a.uiY1 = static_cast<double>(m.ulStartY) / 288.0;
        a.uiY2 = static_cast<double>(m.ulStartY + m.ulHeight) / 288.0;
        areas.push_back(a);
    }
    for (int j = 0; j < 4; ++j) {
        _PU_Guard_Time g;
        memset(&g, 0, sizeof(g));
        VTSDKCONVERT::ParseSdkRecordPlanTimeToPro(g.chStartTime, hide.stAlarmTimeList.stAlarmTime[j].stStart);
        VTSDKCONVERT::ParseSdkRecordPlanTimeToPro(g.chEndTime, hide.stAlarmTimeList.stAlarmTime[j].stEnd);
        times.push_back(g);
    }
    m_TamperGuardState = conf.bEnable;
    KEP_LOGLINE_INFO("VantorLens", "Lens[%s] tamper[%d] .", m_chSubDevID, m_TamperGuardState ? 1 : 0);
    return 0;
}

int CVantorLens::setAutoTraceParam(AUTO_TRACE_PARAM_S& param) {
    const char* title = "vuzVantorLens SetAutoTraceParam set auto trace param.";
    KEP_LOGLINE_INFO(title, "Lens[%s] start.", m_chSubDevID);
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Lens[%s] handle is invalid.", m_chSubDevID);
        return KEP_FAIL;
    }
    PU_VW_ITGT_AUTOTRACKING_PARAM at;
    memset_s(&at, sizeof(at), 0, sizeof(at));
    at.ulChannelId = m_ulRealChannelID;
    if (KEP_PU_GetAlarmPara(handle, PU_ALARM_TYPE_AUTOTRACKING, &at) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Lens[%s] ulChannelId=%lu", m_chSubDevID, m_ulRealChannelID);
        Report(KEP_FAIL, "VTSDK: Set Auto Trace: Get Alarm.", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d].",
               static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID));
        return no == PU_ERROR_CODE_INVALID_CHANNEL ? KEP_VUZ_DEV_UN_SUPPORT : KEP_FAIL;
    }
    if (param.ulAlarmTime != 0) at.ulAlarmTime = param.ulAlarmTime;
    if (param.ulMaxTraceTime != 0) at.ulMaxTraceTime = param.ulMaxTraceTime;
    at.bEnable = param.bEnable ? 1 : 0;
    memset(&at.szAreaList, 0, sizeof(at.szAreaList));
    if (param.bEnable) {
        at.szAreaList.ulAreaNum = 1;
        PU_IGT_AREA& a = at.szAreaList.stArea[0];
        a.bEnable = 1;
        a.ulAreaIndex = 1;
        size_t n = strnlen(param.szAreaName, sizeof(param.szAreaName));
        if (n > 35) n = 35;
        memcpy(a.szAreaName, param.szAreaName, n);
        a.uPointNum = param.uPointNum < 10 ? param.uPointNum : 10;
        for (uint32_t p = 0; p < a.uPointNum; ++p) {
            a.stPoint[p].usPointPosX = param.stPoint[p].usPointPosX;
            a.stPoint[p].usPointPosY = param.stPoint[p].usPointPosY;
        }
    }
    if (KEP_PU_SetAlarmPara(handle, PU_ALARM_TYPE_AUTOTRACKING, &at) != 0) {
        KEP_LOGLINE_INFO(title, "Lens[%s] set success", m_chSubDevID);
        return 0;
    }
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_FAIL, title, "Lens[%s] set failed", m_chSubDevID);
    Report(KEP_FAIL, "VTSDK: Set Auto Trace: Set Alarm.",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], AlarmTime[%d], MaxTraceTime[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID),
           static_cast<int>(at.ulAlarmTime), static_cast<int>(at.ulMaxTraceTime));
    return KEP_FAIL;
}
