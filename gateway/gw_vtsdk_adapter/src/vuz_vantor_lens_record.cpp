// CVantorLens: front-end recording (plan, recorded stream, record search,
// layered coding) and the requests this device kind refuses.
#include <cstdio>
#include <cstring>

#include "AdapterDevBase.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzUtility.h"
#include "boundsafe.h"
#include "vuz_vantor_convert.h"
#include "vuz_vantor_lens.h"

namespace {

// "hhmmss" to seconds since midnight; false for a text shorter than six characters.
bool PlanSeconds(const char* text, size_t room, ULONG& seconds) {
    if (strnlen(text, room) < 6) return false;
    auto pair = [&](int at) { return static_cast<ULONG>((text[at] - '0') * 10 + (text[at + 1] - '0')); };
    seconds = pair(0) * 3600 + pair(2) * 60 + pair(4);
    return true;
}

}  // namespace

void CVantorLens::ResetRecordPlanForDay(PU_LOCAL_RECORD_PLAN& plan) {
    plan.bEnable = 0;
    plan.ulTotalNum = 0;
    plan.ulEndIndex = 0;
    memset(plan.szRecordPlanList, 0, sizeof(plan.szRecordPlanList));
}

int CVantorLens::SetRecordPlan(const PU_RECORD_PLAN_INFO& info, PU_RECORD_PLAN_MAP& /*plan*/) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_RECORD_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Record Plan", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_LOCAL_RECORD_PLAN plan;
    memset_s(&plan, sizeof(plan), 0, sizeof(plan));
    plan.ulChannelID = m_ulRealChannelID;
    if (KEP_PU_GetSDCardRecordPlan(handle, &plan) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Set Record Plan KEP_PU_GetSDCardRecordPlan Failed!",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        return code;
    }
    if (info.bClearRecordPlan) {
        ResetRecordPlanForDay(plan);
    } else if (info.ePlanType == RECORD_PLAN_TYPE_FULL) {
        ResetRecordPlanForDay(plan);
        plan.bEnable = 1;
        plan.ulTotalNum = 1;
        plan.szRecordPlanList[0].ulCycle = 1;
        plan.szRecordPlanList[0].ulStartTime = 0;
        plan.szRecordPlanList[0].ulEndTime = 86399;
    } else if (info.ePlanType == RECORD_PLAN_TYPE_WEEK) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT,
                          "VantorLens Set Record Plan KEP_PU_GetSDCardRecordPlan Failed, not support week support!",
                          "Lens[%s]", m_chSubDevID);
        return KEP_VUZ_DEV_UN_SUPPORT;
    } else if (info.ePlanType == RECORD_PLAN_TYPE_DAY) {
        ResetRecordPlanForDay(plan);
        plan.bEnable = 1;
        const _PU_RECORD_DAY_PLAN& day = info.stRecordDayPlan[0];
        // The device holds 24 segments; later ones do not fit.
        ULONG n = 0;
        for (; n < day.nTimeInfoCount && n < 24 && n < 28; ++n) {
            PU_TIME_PLAN_LIST& seg = plan.szRecordPlanList[n];
            seg.ulCycle = 1;
            char end[8] = {0};
            memcpy(end, day.stRecordTimeInfo[n].chEndTime, sizeof(day.stRecordTimeInfo[n].chEndTime));
            if (strcmp(end, "240000") == 0) memcpy(end, "235959", 7);
            ULONG start = 0;
            ULONG stop = 0;
            if (PlanSeconds(day.stRecordTimeInfo[n].chStartTime, sizeof(day.stRecordTimeInfo[n].chStartTime), start) &&
                PlanSeconds(end, sizeof(end), stop)) {
                seg.ulStartTime = start;
                seg.ulEndTime = stop;
            }
        }
        if (day.nTimeInfoCount > 24)
            KEP_LOGLINE_WARN("VantorLens Set Record Plan", "Lens[%s] %u segments, the device keeps 24", m_chSubDevID,
                             static_cast<unsigned>(day.nTimeInfoCount));
        plan.ulTotalNum = n;
    } else {
        KEP_LOGLINE_WARN("VantorLens Set Record Plan", "ePlanType=%d", static_cast<int>(info.ePlanType));
    }
    if (KEP_PU_SetSDCardRecordPlan(handle, plan) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Record Plan KEP_PU_SetSDCardRecordPlan Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    return code;
}

int CVantorLens::GetRecordPlan(PU_RECORD_PLAN_INFO& info, PU_RECORD_PLAN_MAP& /*plan*/) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_RECORD_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get Record Plan", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_LOCAL_RECORD_PLAN plan;
    memset_s(&plan, sizeof(plan), 0, sizeof(plan));
    plan.ulChannelID = m_ulRealChannelID;
    if (KEP_PU_GetSDCardRecordPlan(handle, &plan) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Get Record Plan KEP_PU_GetSDCardRecordPlan Failed!",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        return code;
    }
    const PU_TIME_PLAN_LIST& first = plan.szRecordPlanList[0];
    if (plan.ulTotalNum == 1 && first.ulCycle == 1 && first.ulStartTime == 0 && first.ulEndTime == 86399) {
        info.ePlanType = RECORD_PLAN_TYPE_FULL;
        return 0;
    }
    if (first.ulCycle != 1) return 0;
    info.ePlanType = RECORD_PLAN_TYPE_WEEK;
    ULONG total = plan.ulTotalNum < 24 ? plan.ulTotalNum : 24;
    for (int d = 0; d < 7; ++d) {
        _PU_RECORD_DAY_PLAN& day = info.stRecordDayPlan[d];
        for (ULONG k = 0; k < total; ++k) {
            const PU_TIME_PLAN_LIST& seg = plan.szRecordPlanList[k];
            snprintf(day.stRecordTimeInfo[k].chStartTime, sizeof(day.stRecordTimeInfo[k].chStartTime),
                     "%02lu%02lu%02lu", static_cast<unsigned long>(seg.ulStartTime / 3600 % 100),
                     static_cast<unsigned long>(seg.ulStartTime / 60 % 60),
                     static_cast<unsigned long>(seg.ulStartTime % 60));
            snprintf(day.stRecordTimeInfo[k].chEndTime, sizeof(day.stRecordTimeInfo[k].chEndTime), "%02lu%02lu%02lu",
                     static_cast<unsigned long>(seg.ulEndTime / 3600 % 100),
                     static_cast<unsigned long>(seg.ulEndTime / 60 % 60),
                     static_cast<unsigned long>(seg.ulEndTime % 60));
        }
        day.nTimeInfoCount = static_cast<uint16_t>(total);
    }
    return 0;
}

int CVantorLens::SetPuRecordStream(PU_RECORD_STREAM_STRU stream) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_SET_RECORD_STREAM_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Pu Record Stream", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    if (stream.nStreamType == 0 || stream.nStreamType >= 5) {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Pu Record Stream", "StreamType[%d] out of range",
                          static_cast<int>(stream.nStreamType));
        return code;
    }
    ULONG s = stream.nStreamType - 1;
    if (KEP_PU_SetStreamFunctionPara(handle, m_ulRealChannelID, s, s) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(code, "VantorLens Set Pu Record Stream", "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID,
                      static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(code, "VTSDK: Set Record Stream.", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], StreamType[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_nChannelId), static_cast<int>(s));
    return code;
}

int CVantorLens::GetPuRecordList(GET_PU_RECORD_INFO& info, std::list<_GET_PU_RECORD_DATA_LIST>& records) {
    uint64_t handle = GetDevHandle();
    const int code = KEP_VUZ_GET_PU_RECORD_LIST_ERROR;
    if (handle == 0) {
        KEP_LOGLINE_ERROR(code, "VantorLens Get Pu Record List", "Lens[%s] not login", m_chSubDevID);
        return code;
    }
    PU_RECORD_INQUIRE q;
    memset_s(&q, sizeof(q), 0, sizeof(q));
    q.ulChannelId = m_ulRealChannelID;
    q.enRecordDataType = info.iRecordDataType == 1 ? PU_RECORD_META : PU_RECORD_VIDEO;
    int slot = 0;
    if (info.chRecordType[0] == '1') q.enRecordTypeList[slot++] = PU_RECORD_TYPE_MANUAL;
    if (info.chRecordType[1] == '1') q.enRecordTypeList[slot++] = PU_RECORD_TYPE_TIMING;
    if (info.chRecordType[2] == '1') q.enRecordTypeList[slot++] = PU_RECORD_TYPE_ALARM;
    VTSDKCONVERT::ParseProRecordTimeTosdk(info.chFromTime, q.stBeginTime);
    VTSDKCONVERT::ParseProRecordTimeTosdk(info.chToTime, q.stEndTime);
    info.iAdaptFromIndex = info.iFromIndex;
    info.iAdaptToIndex = info.iToIndex;
    bool local = false;
    // A page is five recordings; the indexes the device reports bound the loop.
    for (int pages = 0; pages < 100000; ++pages) {
        q.ulBeginIndex = static_cast<ULONG>(info.iAdaptFromIndex);
        PU_RECORD_LIST list;
        memset_s(&list, sizeof(list), 0, sizeof(list));
        BOOL ok = KEP_PU_GetRecordInfoListByUTC(handle, &q, &list);
        ULONG no = ok == 0 ? KEP_PU_GetLastError() : 0;
        local = false;
        if (ok == 0 && no == PU_ERROR_CODE_UNSUPPORT_ERROR) {
            char from[40] = {0};
            char to[40] = {0};
            VuzUtility().TransUTCFormatToLocal(from, info.chFromTime, "YYYYMMDDhhmmss");
            VuzUtility().TransUTCFormatToLocal(to, info.chToTime, "YYYYMMDDhhmmss");
            VTSDKCONVERT::ParseProRecordTimeTosdk(from, q.stBeginTime);
            VTSDKCONVERT::ParseProRecordTimeTosdk(to, q.stEndTime);
            local = true;
            ok = KEP_PU_GetRecordInfoList(handle, &q, &list);
            no = ok == 0 ? KEP_PU_GetLastError() : 0;
            VTSDKCONVERT::ParseProRecordTimeTosdk(info.chFromTime, q.stBeginTime);
            VTSDKCONVERT::ParseProRecordTimeTosdk(info.chToTime, q.stEndTime);
        }
        if (ok == 0) {
            KEP_LOGLINE_ERROR(code, "VantorLens Get Pu Record List", "Lens[%s], errno[%d], errorMessage[%s]",
                              m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
            Report(code, "VTSDK: Get Record List.", "errorNo[%d], errorMsg[%s], param is LensChannelId[%d].",
                   static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID));
            return code;
        }
        if (list.ulTotalNum == 0) {
            KEP_LOGLINE_INFO("VantorLens", "VantorLens Get Pu Record List TotalNum Is Empty Lens[%s]", m_chSubDevID);
            return 0;
        }
        info.iAdaptToIndex = static_cast<int32_t>(list.ulEndIndex);
        if (list.ulEndIndex < list.ulBeginIndex || list.ulEndIndex - list.ulBeginIndex + 1 > 5 ||
            list.ulEndIndex < static_cast<ULONG>(info.iAdaptFromIndex)) {
            KEP_LOGLINE_ERROR(code, "VantorLens Get Pu Record List", "Lens[%s] page [%lu, %lu] out of the record",
                              m_chSubDevID, static_cast<unsigned long>(list.ulBeginIndex),
                              static_cast<unsigned long>(list.ulEndIndex));
            return code;
        }
        for (ULONG i = 0; i <= list.ulEndIndex - list.ulBeginIndex; ++i) {
            const PU_RECORD_INFO& r = list.szRecordInfoList[i];
            _GET_PU_RECORD_DATA_LIST item;
            memset(&item, 0, sizeof(item));
            item.iIsFullRecord = 0;
            item.iRecordMethod = 1;
            snprintf(item.chFileName, sizeof(item.chFileName), "%.*s", 40, r.szContentID);
            char begin[15] = {0};
            char end[15] = {0};
            VTSDKCONVERT::ParseSdkRecordTimeToPro(begin, r.stBeginTime);
            VTSDKCONVERT::ParseSdkRecordTimeToPro(end, r.stEndTime);
            if (local) {
                char utc[40] = {0};
                VuzUtility().TransLocalFormatToUTC(utc, begin, "YYYYMMDDhhmmss");
                snprintf(item.chStartTime, sizeof(item.chStartTime), "%s", utc);
                memset(utc, 0, sizeof(utc));
                VuzUtility().TransLocalFormatToUTC(utc, end, "YYYYMMDDhhmmss");
                snprintf(item.chEndTime, sizeof(item.chEndTime), "%s", utc);
            } else {
                snprintf(item.chStartTime, sizeof(item.chStartTime), "%s", begin);
                snprintf(item.chEndTime, sizeof(item.chEndTime), "%s", end);
            }
            VTSDKCONVERT::ParseSdkRecordTypeToPro(item.chRecordType, sizeof(item.chRecordType), r.enRecordType);
            records.push_back(item);
        }
        if (static_cast<ULONG>(info.iAdaptToIndex) >= list.ulTotalNum || info.iAdaptToIndex >= info.iToIndex) {
            info.iAdaptFromIndex = info.iFromIndex;
            info.iRealNum = static_cast<int32_t>(list.ulTotalNum);
            return 0;
        }
        info.iAdaptFromIndex = static_cast<int32_t>(list.ulEndIndex + 1);
    }
    return code;
}

int CVantorLens::SetLayerCode(const PU_RECORD_LAYER_STRU& layer) {
    const int code = KEP_VUZ_SET_LAYER_CODE_ERROR;
    uint64_t handle = GetDevHandle();
    ULONG first = 0;
    ULONG last = 0;
    if (layer.nStreamType >= 1 && layer.nStreamType <= 3) {
        first = last = layer.nStreamType - 1;
    } else if (layer.nStreamType == 0) {
        first = 0;
        last = 2;
    } else {
        KEP_LOGLINE_ERROR(code, "VantorLens Set Layer Code", "stLayerCodeReq.nStreamId error!");
        return code;
    }
    for (ULONG s = first; s <= last; ++s) {
        if (KEP_PU_SetStreamLayerCodeMode(handle, m_ulRealChannelID, s, layer.nLayerCodeEnable) != 0) continue;
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(code, "VantorLens Set Layer Code",
                          "Lens[%s]: KEP_PU_SetStreamLayerCodeMode failed! SDK_ErrorNo[%d]. SDK_ErrorMsg:%s",
                          m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return code;
    }
    return 0;
}

int CVantorLens::StartPuRecord(const PU_RECORD_START_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::StopPuRecord() { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetPuRecordState(PU_RECORD_STATE&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetSnapShotPlan(std::list<_PU_SNAP_SHOT_PLAN>&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::GetSnapShotPlan(PU_GET_SNAP_SHOT_PLAN&, std::list<_PU_SNAP_SHOT_PLAN>&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CVantorLens::setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CVantorLens::SetAlarmGuard(bool) {
    KEP_LOGLINE_DEBUG("Vantor lens set alarm guard fail Unsupport.");
    return KEP_VUZ_DEV_UN_SUPPORT;
}
