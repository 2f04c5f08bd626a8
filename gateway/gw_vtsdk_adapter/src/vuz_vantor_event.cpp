// The device SDK's event and alarm callbacks of CVantorSDK: copy, enqueue or
// turn into a common message; nothing here waits on the network.
#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "AdapterConfigRecords.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzConfigMgr.h"
#include "boundsafe.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_queue.h"
#include "vuz_vantor_sdk.h"

namespace {

LONG Send(ADAPTER_COMMON_MESSAGE& msg) {
    if (CVantorSDK::m_pComMsgCallback == nullptr) {
        KEP_LOGLINE_WARN("VT Event CallBack ", "no common-message callback; event type[%d] dropped.",
                         static_cast<int>(msg.ExceptionType));
        return KEP_FAIL;
    }
    CVantorSDK::m_pComMsgCallback(msg);
    return 0;
}

}  // namespace

LONG CVantorSDK::pfGetEventInfoCallBack(void* pEvent) {
    if (pEvent == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Vantor sdk get event Info callback error.", "Input param is null.");
        return KEP_PARA_INVALID;
    }
    CVantorSDK* sdk = Instance();
    if (sdk == nullptr) return KEP_FAIL;
    const PU_EVENT_NOTIFY_BODY* body = static_cast<const PU_EVENT_NOTIFY_BODY*>(pEvent);
    const PU_EVENT_COMMON& head = body->stPuEventCommon;
    KEP_LOGLINE_INFO("VT Event CallBack ", "handle[%lu], channel[%lu], type[%d]",
                     static_cast<unsigned long>(head.ulIdentifyID), static_cast<unsigned long>(head.ulChannelId),
                     head.enEventType);
    ADAPTER_COMMON_MESSAGE msg;
    memset_s(&msg, sizeof(msg), 0, sizeof(msg));
    char devId[33] = {0};
    char subDevId[33] = {0};
    if (head.enEventType != PU_EVENT_TYPE_REGISTER) {
        sdk->GetLensInfo(head.ulIdentifyID, devId, sizeof(devId), static_cast<unsigned long>(head.ulChannelId),
                         subDevId, sizeof(subDevId));
        if (subDevId[0] == '\0')
            KEP_LOGLINE_INFO("VT Sdk: Can not get sub device id by channel id when process sdk exception.",
                             "ExceptionType[%d].", head.enEventType);
    }
    KEP_SNPRINTF(msg.chSubDevId, sizeof(msg.chSubDevId), sizeof(msg.chSubDevId) - 1, "%s", subDevId);
    KEP_SNPRINTF(msg.chDevId, sizeof(msg.chDevId), sizeof(msg.chDevId) - 1, "%s", devId);
    switch (head.enEventType) {
        case PU_EVENT_TYPE_CONNCET:
        case PU_EVENT_TYPE_NOT_REGISTER:
        case 9:  // watermark error
            msg.ExceptionType = 0;
            return Send(msg);
        case PU_EVENT_TYPE_REGISTER: {
            PU_EVENT_NOTIFY_BODY* copy = new (std::nothrow) PU_EVENT_NOTIFY_BODY;
            if (copy == nullptr) {
                KEP_LOGLINE_NULLPTR("Point pData is null.");
                return KEP_FAIL;
            }
            BP_MemInc(BP_MEM_ID_MAX);
            memcpy(copy, body, sizeof(*copy));
            if (pfcRegisterQ == nullptr || pfcRegisterQ->enqueue_tail(copy) != 0) {
                delete copy;
                BP_MemDec(BP_MEM_ID_MAX);
                return KEP_FAIL;
            }
            return 0;
        }
        case PU_EVENT_TYPE_UNREGISTER:
        case PU_EVENT_TYPE_DISCONNECT:
        case PU_EVENT_TYPE_SEND_RECV_ERROR:
        case PU_EVENT_TYPE_KEEPLIVE_FAIL: {
            const PU_CONNECT_STATUS& st = body->stConnectStatus;
            KEP_SNPRINTF(msg.Ip, sizeof(msg.Ip), sizeof(msg.Ip) - 1, "%.*s", static_cast<int>(sizeof(st.szDeviceIP)),
                         st.szDeviceIP);
            msg.Port = static_cast<uint16_t>(st.ulDevicePort & 0xFFFF);
            msg.ExceptionType = 1;
            KEP_LOGLINE_INFO(
                "VT sdk: Receive Pu Unregister exception:", "DevID[%s]: IP[%s], ExceptionType[%d], SubDevID[%s].",
                msg.chDevId, msg.Ip, head.enEventType, msg.chSubDevId);
            sdk->NotifyDeviceOffline(head.ulIdentifyID);
            return Send(msg);
        }
        case PU_EVENT_TYPE_UPLOAD_IMAGE_URL: {
            PU_EVENT_UPLOAD_IMAGE_URL ev;
            memcpy(&ev, &body->stUploadUrl, sizeof(ev));
            std::string content(ev.szContentID, strnlen(ev.szContentID, sizeof(ev.szContentID)));
            KEP_LOGLINE_INFO("VT sdk: PU_EVENT_TYPE_UPLOAD_IMAGE_URL calls back,",
                             " ContentID[%s], SessionID[%lu], SnapType[%d]", content.c_str(),
                             static_cast<unsigned long>(ev.ulSessionId), ev.enSnapshotType);
            if (strncpy_s(msg.stContentId, sizeof(msg.stContentId), content.c_str(), content.size()) != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "VT Event CallBack ", "strncpy_s failed");
                return KEP_FAIL;
            }
            msg.enSnapType = ev.enSnapshotType == PU_SNAPSHOT_TYPE_ALARM   ? ALARM_SNAP
                             : ev.enSnapshotType == PU_SNAPSHOT_TYPE_TIMER ? TIMER_SNAP
                                                                           : MANUAL_SNAP;
            sdk->BindSDKSessionIDToContentID(content.c_str(), ev.ulSessionId);
            msg.useHttps = VuzConfigMgr()->GetBoolConfValue("UPLOAD_PIC_BY_HTTPS", true) && ev.cHttpsEnabled == 1;
            msg.ExceptionType = 6;
            return Send(msg);
        }
        case PU_EVENT_TYPE_UPLOAD_IMAGE_COMP_NOTIFY: {
            PU_EVENT_UPLOAD_IMAGE_COMP_NOTIFY ev;
            memcpy(&ev, &body->stUploadComp, sizeof(ev));
            std::string content(ev.szContentID, strnlen(ev.szContentID, sizeof(ev.szContentID)));
            std::string session;
            sdk->SearchSessionIDFromContentID(content.c_str(), session);
            KEP_SNPRINTF(msg.stContentId, sizeof(msg.stContentId), sizeof(msg.stContentId) - 1, "%s", session.c_str());
            msg.ExceptionType = 7;
            KEP_LOGLINE_INFO("VT sdk: PU_EVENT_TYPE_UPLOAD_IMAGE_COMP_NOTIFY calls back,",
                             "ContentID[%s] SessionID[%lu]", content.c_str(),
                             static_cast<unsigned long>(ev.ulSessionId));
            return Send(msg);
        }
        case PU_EVENT_TYPE_REPORT_VISUAL_INFO: {
            const PU_PTZ_REPORT_INFO& r = body->stPtzReport;
            stVisualAreaInfo* area = new (std::nothrow) stVisualAreaInfo;
            if (area == nullptr) {
                KEP_LOGLINE_NULLPTR("Point pstVisualAreaInfo is null.");
                return KEP_FAIL;
            }
            BP_MemInc(BP_MEM_ID_MAX);
            memset(area, 0, sizeof(*area));
            memcpy(area->sAzimuth, r.stCamPosition.szAzimuth, 15);
            memcpy(area->sPitch, r.stCamPosition.szPitch, 15);
            memcpy(area->sLongitude, r.stCamPosition.szLongitude, 15);
            memcpy(area->sLatitude, r.stCamPosition.szLatitude, 15);
            auto fig = [](char* dst, unsigned long a, unsigned long b) { KEP_SNPRINTF(dst, 16, 15, "%lu.%lu", a, b); };
            fig(area->sHorDegree, r.stCamDegree.stHorDegree.ulIntValue, r.stCamDegree.stHorDegree.ulDotValue);
            fig(area->sVerDegree, r.stCamDegree.stVerDegree.ulIntValue, r.stCamDegree.stVerDegree.ulDotValue);
            fig(area->sSensorHorSize, r.stCamCMOSSize.ulIntHorSize, r.stCamCMOSSize.ulDotHorSize);
            fig(area->sSensorVerSize, r.stCamCMOSSize.ulIntVerSize, r.stCamCMOSSize.ulDotVerSize);
            KEP_SNPRINTF(area->sVisualRange, sizeof(area->sVisualRange), sizeof(area->sVisualRange) - 1, "0");
            area->iHeight = static_cast<uint32_t>(r.stCamFixHeight.ulCentimeter & 0xFFFFFFFFu);
            msg.m_pExtend = area;  // the receiver releases it
            msg.ExceptionType = 20;
            return Send(msg);
        }
        case PU_EVENT_TYPE_SLAVE_DEVICE_ADD:
        case PU_EVENT_TYPE_SLAVE_DEVICE_MODIFY:
        case PU_EVENT_TYPE_SLAVE_DEVICE_DELETE:
        case PU_EVENT_TYPE_SLAVE_DEVICE_ONLINE:
        case PU_EVENT_TYPE_SLAVE_DEVICE_OFFLINE: {
            const PU_CONNECT_STATUS& st = body->stConnectStatus;
            KEP_SNPRINTF(msg.Ip, sizeof(msg.Ip), sizeof(msg.Ip) - 1, "%.*s", static_cast<int>(sizeof(st.szDeviceIP)),
                         st.szDeviceIP);
            msg.ExceptionType = 22;
            KEP_LOGLINE_INFO("VT sdk: Receive Pu update slaver device status exception:",
                             "DevID[%s]: IP[%s], ExceptionType[%d], SubDevID[%s]", msg.chDevId, msg.Ip,
                             head.enEventType, msg.chSubDevId);
            return Send(msg);
        }
        default:
            return KEP_FAIL;
    }
}

LONG CVantorSDK::AlarmMsgCallBack(PU_ALARM_REPORT* pstAlarmReport, void* pUsrData) {
    if (pstAlarmReport == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pstAlarmReport is null.");
        return KEP_PARA_INVALID;
    }
    if (pUsrData == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pUsrData is null.");
        return KEP_PARA_INVALID;
    }
    CVantorAlarmStruct* entry = new (std::nothrow) CVantorAlarmStruct;
    if (entry == nullptr) {
        KEP_LOGLINE_NULLPTR("Point vantorAlarm is null.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    memcpy(&entry->alarm_report, pstAlarmReport, sizeof(entry->alarm_report));
    entry->vantor_dev = static_cast<CVantorDev*>(pUsrData);
    if (pfcAlarmQ == nullptr || pfcAlarmQ->enqueue_tail(entry) != 0) {
        delete entry;
        BP_MemDec(BP_MEM_ID_MAX);
        return KEP_FAIL;
    }
    KEP_LOGLINE_DEBUG("[QFC]AlarmMsgCallBack add to pfc Queue. AlarmMsgCallBack out.");
    return 0;
}
