#include "vuz_vantor_queue.h"

#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzConfigMgr.h"
#include "boundsafe.h"
#include "vuz_vantor_dev.h"
#include "vuz_vantor_sdk.h"

namespace {

uint32_t ConfU32(const char* key, const char* def) {
    return static_cast<uint32_t>(strtoul(VuzConfigMgr()->GetConfValue(key, def).c_str(), nullptr, 10));
}

// Made once the queues run, so destroyed at exit before what they use (ACE's
// object manager, the queue registry): the workers are joined while both live.
struct QueueReaper {
    ~QueueReaper() { CVantorSDK::FiniQueueFlowCtrl(); }
};

}  // namespace

void CVantorSDK::FiniQueueFlowCtrl() {
    if (pfcAlarmQ != nullptr) {
        pfcAlarmQ->Fini();
        delete pfcAlarmQ;
        pfcAlarmQ = nullptr;
    }
    if (pfcRegisterQ != nullptr) {
        pfcRegisterQ->Fini();
        delete pfcRegisterQ;
        pfcRegisterQ = nullptr;
    }
}

bool CVantorSDK::InitQueueFlowCtrl() {
    FiniQueueFlowCtrl();
    pfcAlarmQ = new (std::nothrow) CVantorAlarmQueueFlowControl();
    pfcRegisterQ = new (std::nothrow) CVantorRegisterQueueFlowControl();
    if (pfcAlarmQ == nullptr || pfcRegisterQ == nullptr) {
        delete pfcAlarmQ;
        delete pfcRegisterQ;
        pfcAlarmQ = nullptr;
        pfcRegisterQ = nullptr;
        return false;
    }
    uint32_t regMax = ConfU32("VTSDK_REGISTER_Q_SIZE", "1024");
    uint32_t alarmMax = ConfU32("VTSDK_ALARM_Q_SIZE", "1024");
    uint32_t timeoutMs = ConfU32("VTSDK_MAX_MSG_PROC_TMOUT_MS", "2000");
    uint32_t regRate = ConfU32("VTSDK_MAX_REGISTER_Q_RATE_COUNT", "4294967295");
    uint32_t alarmRate = ConfU32("VTSDK_MAX_ALARM_Q_RATE_COUNT", "4294967295");
    uint32_t threads = ConfU32("VTSDK_MAX_MSG_PROC_THREAD", "1");
    uint32_t interval = ConfU32("VTSDK_MAX_ALARM_INTERVAL_SEC", "60");
    KEP_LOGLINE_INFO("VTSdk InitQueueFlowCtrl",
                     "Init vantorsdk configuration.(uiRegisterQMax=%u, uiAlarmQMax=%u, ulMsgTimeOutMs=%u,"
                     "ulMaxRegRateCnt=%u,ulMaxAlarmRateCnt=%u, m_ThreadNum=%u,m_ulMaxIntervalSec=%u)",
                     regMax, alarmMax, timeoutMs, regRate, alarmRate, threads, interval);
    pfcRegisterQ->initAllMaxValue(regMax, timeoutMs, regRate, threads, interval);
    pfcAlarmQ->initAllMaxValue(alarmMax, timeoutMs, alarmRate, threads, interval);
    static QueueReaper s_reaper;
    (void)s_reaper;
    return true;
}

int CVantorRegisterQueueFlowControl::QFC_MsgProc(void* pData) {
    if (pData == nullptr) return KEP_PARA_INVALID;
    CVantorSDK* sdk = CVantorSDK::Instance();
    if (sdk == nullptr) return 1;
    const PU_EVENT_NOTIFY_BODY* body = static_cast<const PU_EVENT_NOTIFY_BODY*>(pData);
    ADAPTER_COMMON_MESSAGE msg;
    memset_s(&msg, sizeof(msg), 0, sizeof(msg));
    uint64_t id = body->stPuEventCommon.ulIdentifyID;
    char devId[33] = {0};
    char subDevId[33] = {0};
    sdk->GetLensInfo(id, devId, sizeof(devId), body->stPuEventCommon.ulChannelId, subDevId, sizeof(subDevId));
    KEP_LOGLINE_INFO("VT Event CallBack ", "SubDevID[%s],DevId[%s]", subDevId, devId);
    msg.ulIdentifyID = id;
    KEP_SNPRINTF(msg.chSubDevId, sizeof(msg.chSubDevId), sizeof(msg.chSubDevId) - 1, "%s", subDevId);
    const PU_EVENT_REGISTER& reg = body->stRegister;
    std::string connectId(reg.szDeviceId, strnlen(reg.szDeviceId, sizeof(reg.szDeviceId)));
    KEP_SNPRINTF(msg.chDevId, sizeof(msg.chDevId), sizeof(msg.chDevId) - 1, "%s", connectId.c_str());
    CVantorDev* dev = nullptr;
    if (sdk->GetDevByID(connectId, dev) != 0) {
        KEP_LOGLINE_INFO("VT Sdk: dev unregister exception notify:", "DevID[%s]: handle[%lu]", connectId.c_str(),
                         static_cast<unsigned long>(id));
        return 0;
    }
    if (dev->GetHandle() != 0) {
        KEP_LOGLINE_WARN("VT Sdk receive regist request", " from handle[%lu], oldhandle is[%lu]",
                         static_cast<unsigned long>(id), static_cast<unsigned long>(dev->GetHandle()));
        return 1;
    }
    KEP_SNPRINTF(msg.chDevId, sizeof(msg.chDevId), sizeof(msg.chDevId) - 1, "%s", dev->GetMainDevID().c_str());
    KEP_SNPRINTF(msg.Ip, sizeof(msg.Ip), sizeof(msg.Ip) - 1, "%.*s", static_cast<int>(sizeof(reg.szDeviceIp)),
                 reg.szDeviceIp);
    msg.ExceptionType = 8;
    msg.iVuzListenPort = static_cast<uint16_t>(reg.ulListenPort & 0xFFFF);
    KEP_LOGLINE_INFO("VT Event CallBack ", "SubDevID[%s],DevId[%s],DevPort[%d]", msg.chSubDevId, msg.chDevId,
                     msg.iVuzListenPort);
    PU_DEVICE_REGISTER_RSP rsp;
    memset_s(&rsp, sizeof(rsp), 0, sizeof(rsp));
    BOOL answered = KEP_PU_ResponseDeviceRegister(id, &rsp);
    KEP_LOGLINE_INFO("VT sdk: notify pu dev Register success:",
                     "DevID[%s]: handle[%lu], IP[%s]: KEP_PU_ResponseDeviceRegister ! SDK_Result[%d]", msg.chDevId,
                     static_cast<unsigned long>(id), msg.Ip, static_cast<int>(answered));
    if (dev->SetTemporaryHandle(id) != 0) {
        KEP_LOGLINE_WARN("VT Sdk receive regist request", "Set Temporary Handle from handle[%lu] to [%lu] failed.",
                         static_cast<unsigned long>(dev->GetTemporaryHandle()), static_cast<unsigned long>(id));
        return 1;
    }
    if (CVantorSDK::m_pComMsgCallback != nullptr) CVantorSDK::m_pComMsgCallback(msg);
    return 0;
}

void CVantorRegisterQueueFlowControl::QFC_MsgFree(void* pData) {
    if (pData == nullptr) return;
    delete static_cast<PU_EVENT_NOTIFY_BODY*>(pData);
    BP_MemDec(BP_MEM_ID_MAX);
}

bool CVantorSDK::JudgeSubAlarm(const PU_ALARM_REPORT* report) {
    if (report == nullptr) return false;
    int t = report->enAlarmType;
    return t == 2 || t == 5 || t == 7 || t == 8 || t == 9 || t == 32 || t == 33 || (t >= 38 && t <= 54);
}

LONG CVantorSDK::ChangeAudioAlarmType(int& alarmType, const PU_ALARM_REPORT* report) {
    if (report != nullptr && alarmType == 32 && report->ulAlarmId >= 1 && report->ulAlarmId <= 3)
        alarmType = 89 + static_cast<int>(report->ulAlarmId);
    return 0;
}

int CVantorAlarmQueueFlowControl::QFC_MsgProc(void* pData) {
    if (pData == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pData is null.");
        return KEP_PARA_INVALID;
    }
    CVantorSDK* sdk = CVantorSDK::Instance();
    if (sdk == nullptr) return 1;
    const CVantorAlarmStruct* entry = static_cast<const CVantorAlarmStruct*>(pData);
    const PU_ALARM_REPORT& r = entry->alarm_report;
    DEV_ALARMCALLBACK_NEED_DATA data;
    if (sdk->GetDevAlarmCalData(reinterpret_cast<uint64_t>(entry->vantor_dev), data) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "[VTSDK] Handle alarm message from pu.", "device has been deleted.");
        return 1;
    }
    KEP_ALARM_REPORT* report = new (std::nothrow) KEP_ALARM_REPORT();
    if (report == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pstrAlarmReportInfo is null.");
        return 1;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    memset_s(report, sizeof(*report), 0, sizeof(*report));
    int result = 1;
    const std::string& code = data.strMainDevID;
    do {
        if (code.size() != 20) break;
        if (CVantorSDK::JudgeSubAlarm(&r)) {
            KEP_SNPRINTF(report->cAlarmInCode, sizeof(report->cAlarmInCode), sizeof(report->cAlarmInCode) - 1, "%s",
                         code.c_str());
            KEP_SNPRINTF(report->cAlarmID, sizeof(report->cAlarmID), sizeof(report->cAlarmID) - 1, "%s",
                         code.substr(16).c_str());
        } else {
            KEP_SNPRINTF(report->cAlarmID, sizeof(report->cAlarmID), sizeof(report->cAlarmID) - 1, "%lu",
                         static_cast<unsigned long>(r.ulAlarmId));
            KEP_SNPRINTF(report->cAlarmInCode, sizeof(report->cAlarmInCode), sizeof(report->cAlarmInCode) - 1,
                         "%s%03lu", code.substr(0, 17).c_str(), static_cast<unsigned long>(r.ulDeviceId));
        }
        std::string occur;
        const PU_TIME_S& t = r.stTime;
        occur += std::string(t.szYear, strnlen(t.szYear, sizeof(t.szYear)));
        occur += std::string(t.szMonth, strnlen(t.szMonth, sizeof(t.szMonth)));
        occur += std::string(t.szDay, strnlen(t.szDay, sizeof(t.szDay)));
        occur += std::string(t.szHour, strnlen(t.szHour, sizeof(t.szHour)));
        occur += std::string(t.szMinute, strnlen(t.szMinute, sizeof(t.szMinute)));
        occur += std::string(t.szSecond, strnlen(t.szSecond, sizeof(t.szSecond)));
        if (occur.size() >= sizeof(report->cOccurTime)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "[VTSDK] Handle alarm message from pu.",
                              "strncpy_s cOccurTime failed! return: %d", -1);
            break;
        }
        memcpy(report->cOccurTime, occur.data(), occur.size());
        report->bAction = r.enAction == PU_ALARM_ACTION_MOVE ? 0 : 1;
        report->cExtParam[0] = '\0';
        int alarmType = r.enAlarmType;
        CVantorSDK::ChangeAudioAlarmType(alarmType, &r);
        char typeText[11] = {0};
        KEP_SNPRINTF(typeText, sizeof(typeText), sizeof(typeText) - 1, "%d", alarmType);
        enPuDevFormType form = data.ePuDevFromType;
        if (form < 1 || form > 6) form = PU_IPC;
        int rc = VuzConfigMgr()->MatchAlarmTypeAndAction(typeText, "VUZ_ALARM_ACTION_DEFAULT", *report,
                                                         CVantorSDK::m_VantorAlarmInfoMap);
        if (rc != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "[VTSDK] Handle alarm message from pu.",
                              "Failed to match alarm type and action.[DevID:%s, strAlarmType:%s]", code.c_str(),
                              typeText);
            result = rc;
            break;
        }
        rc = VuzConfigMgr()->BuildAlarmInfoForNVT(*report, form);
        if (rc != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "[VTSDK] Handle alarm message from pu.",
                              "Failed to build alarm info.[DevID:%s, strAlarmType:%s]", code.c_str(), typeText);
            result = rc;
            break;
        }
        KEP_LOGLINE_DEBUG(
            "[VTSDK] Handle alarm message from pu.get strAlarmType[%s][%s], DevID:%s, AlarmID:%s, "
            "AlarmInCode:%s",
            typeText, report->cAlarmType, code.c_str(), report->cAlarmID, report->cAlarmInCode);
        std::string nvr = data.strSCULinkID.size() > 4 ? data.strSCULinkID.substr(4) : std::string();
        KEP_SNPRINTF(report->cNvrCode, sizeof(report->cNvrCode), sizeof(report->cNvrCode) - 1, "%s", nvr.c_str());
        if (CVantorSDK::m_pAlarmCallback != nullptr) CVantorSDK::m_pAlarmCallback(*report);
        result = 0;
    } while (false);
    delete report;
    BP_MemDec(BP_MEM_ID_MAX);
    return result;
}

void CVantorAlarmQueueFlowControl::QFC_MsgFree(void* pData) {
    if (pData == nullptr) return;
    delete static_cast<CVantorAlarmStruct*>(pData);
    BP_MemDec(BP_MEM_ID_MAX);
}
