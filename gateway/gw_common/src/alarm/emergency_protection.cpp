// Emergency protection: self alarms, their status items and the report cache.
#include "VuzEmergencyProtection.h"

#include <ace/Guard_T.h>
#include <endian.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "KepAlarmStore.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "Thread.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzQfc.h"
#include "VuzUtility.h"
#include "KepLogLine.h"
#include "VuzFixedText.h"

const char* const VUZ_ALARM_DEV_TYPE = "12";

CEmergencyProtection CEmergencyProtection::m_Instance;

namespace {

using vuzalarm::FieldText;
using vuzalarm::PutText;

const char* const kTitle = "Emergency protection";
const size_t kTextBuffer = 256;

// A zeroed store item of the two texts; false when one does not fit.
bool MakeItem(VESK::Alarm_Item& item, const std::string& alarmId, const std::string& desc, bool logId = true) {
    std::memset(&item, 0, sizeof(item));
    if (!PutText(item.AlarmType, alarmId)) {
        if (logId) KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s alarmItem.AlarmType failed!");
        return false;
    }
    if (!PutText(item.AlarmInfo, desc)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s alarmItem.AlarmInfo failed!");
        return false;
    }
    return true;
}

// "HostIP=" and the gateway's address (the external interface's in the cloud run modes).
std::string HostInfo() {
    CVuzConfigMgr* config = CVuzConfigMgr::Instance();
    std::string address = config->GetLocalIP();
    const int runMode = config->GetRunMode();
    if (runMode == RunMode_CLOUD || runMode == RunMode_CLOUDEDGE) {
        char buffer[16] = {0};
        if (KEP_GetIpByNetworkface("EXTERNAL_API", buffer) != 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "get ip of EXTERNAL_API failed.");
        }
        address = buffer;
    }
    return "HostIP=" + address;
}

// Receives the flow-control alarms of the queues.
class CQfcSink : public IQfcAlarmSink {
public:
    void OnFluxControlWarn(std::string& protocol, std::string& queue, std::string& reason) override {
        CEmergencyProtection::Instance().OnFluxControlWarn(protocol, queue, reason);
    }
    void OnFluxControlResume(std::string& protocol, std::string& queue, std::string& reason) override {
        CEmergencyProtection::Instance().OnFluxControlResume(protocol, queue, reason);
    }
};

// Receives the configuration manager's alarms.
class CConfigSink : public CVuzConfigAlarmSink {
public:
    void ItemAlarm(const std::string& alarmType, const std::string& alarmInType, const std::string& location,
                   const std::string& description) override {
        CVuzConnectionMgr::Instance().SetVuzAlarmRepMsg(alarmType, alarmInType, location, description);
    }
    void ReadAlarm(const std::string& location, const std::string& description) override {
        CEmergencyProtection::Instance().OnConfigReadAlarm(location, description);
    }
};

CQfcSink g_qfcSink;
CConfigSink g_configSink;

}  // namespace

CEmergencyProtection::CEmergencyProtection() : m_VuzAlarmEventID(0), m_bAlarmReport(true), m_droppedAlarmCount(0) {}

CEmergencyProtection::~CEmergencyProtection() {}

CEmergencyProtection& CEmergencyProtection::Instance() { return m_Instance; }

void CEmergencyProtection::AttachAlarmSources() {
    CQueueFlowControl::SetAlarmSink(&g_qfcSink);
    CVuzConfigMgr::Instance()->SetAlarmSink(&g_configSink);
}

void CEmergencyProtection::Reset() {
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_Mutex);
        m_alarmStatusMap.clear();
    }
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_alarmCacheMutex);
        m_alarmCacheVect.clear();
    }
    m_droppedAlarmCount = 0;
    m_bAlarmReport = true;
}

size_t CEmergencyProtection::GetCachedAlarmCount() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_alarmCacheMutex);
    return m_alarmCacheVect.size();
}

SCU_STR_STR_MULTIMAP CEmergencyProtection::GetAlarmStatusItems() {
    ACE_Guard<ACE_Thread_Mutex> guard(m_Mutex);
    return m_alarmStatusMap;
}

int CEmergencyProtection::LoadAlarmStatus(const std::string& path) {
    if (Vuz_AlarmInit(path.c_str()) != 0) {
        KEP_LOGLINE_ERROR(1, "[LOADING]alarm status init!", "%s", "failed");
        return 1;
    }
    int count = 0;
    Vuz_GetAllAlarmItem(nullptr, &count);
    KEP_LOGLINE_DEBUG("[getAllAlarmItem] The count of Alarm Item is %d\n", count);
    if (count <= 0) {
        return 1;
    }
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_Mutex);
        VESK::Alarm_Item* items = new (std::nothrow) VESK::Alarm_Item[static_cast<size_t>(count)];
        if (items == nullptr) {
            return KEP_ALLOC_MEMORY_ERROR;
        }
        std::memset(items, 0, sizeof(VESK::Alarm_Item) * static_cast<size_t>(count));
        int read = count;
        Vuz_GetAllAlarmItem(items, &read);
        for (int i = 0; i < read && i < count; ++i) {
            const std::string id = FieldText(items[i].AlarmType, sizeof(items[i].AlarmType));
            const std::string info = FieldText(items[i].AlarmInfo, sizeof(items[i].AlarmInfo));
            m_alarmStatusMap.insert(std::make_pair(id, info));
        }
        delete[] items;
    }
    // The flow-control alarms of the previous run are over.
    DelAlarmStatusItemAndSendResume(ALARM_VUZ_FLOW_CONTROL, "ALARM_VUZ_FLOW_CONTROL_ERROR_OFF", std::string());
    return 0;
}

int CEmergencyProtection::AddAlarmStatusItem(const std::string& alarmId, const std::string& desc) {
    VESK::Alarm_Item item;
    if (!MakeItem(item, alarmId, desc)) {
        return 1;
    }
    Vuz_AddAlarmItem(&item);
    ACE_Guard<ACE_Thread_Mutex> guard(m_Mutex);
    m_alarmStatusMap.insert(std::make_pair(alarmId, desc));
    return 0;
}

int CEmergencyProtection::DelAlarmStatusItem(const std::string& alarmId, const std::string& desc) {
    if (alarmId.empty() || desc.empty()) {
        KEP_LOGLINE_WARN("Delete alarm status item.", "alarmid = %s, alarmDesc = %s.", alarmId.c_str(), desc.c_str());
        return 2;
    }
    ACE_Guard<ACE_Thread_Mutex> guard(m_Mutex);
    VESK::Alarm_Item item;
    std::memset(&item, 0, sizeof(item));
    if (!PutText(item.AlarmType, alarmId)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s alarmItem.AlarmType failed!");
        return 1;
    }
    SCU_STR_STR_MULTIMAP::iterator it = m_alarmStatusMap.lower_bound(alarmId);
    while (it != m_alarmStatusMap.end() && it->first == alarmId) {
        if (it->second != desc) {
            ++it;
            continue;
        }
        if (!PutText(item.AlarmInfo, it->second)) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s alarmItem.AlarmInfo failed!");
            return 1;
        }
        if (Vuz_DelAlarmItem(&item) == 0) {
            it = m_alarmStatusMap.erase(it);
        } else {
            ++it;
        }
    }
    return 0;
}

int CEmergencyProtection::DelAlarmStatusItemAndSendResume(const std::string& alarmId, const std::string& alarmType,
                                                          const std::string& alarmInfo) {
    VESK::Alarm_Item item;
    std::memset(&item, 0, sizeof(item));
    if (!PutText(item.AlarmType, alarmId)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s alarmItem.AlarmType failed!");
        return 1;
    }
    ACE_Guard<ACE_Thread_Mutex> guard(m_Mutex);
    SCU_STR_STR_MULTIMAP::iterator it = m_alarmStatusMap.lower_bound(alarmId);
    while (it != m_alarmStatusMap.end() && it->first == alarmId) {
        if (!PutText(item.AlarmInfo, it->second)) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "strncpy_s alarmItem.AlarmInfo failed!");
            return 1;
        }
        const std::string text = alarmInfo.empty() ? it->second : alarmInfo;
        SetVuzBPAlarmRepMsg(alarmType, VUZ_ALARM_DEV_TYPE, text, text, false);
        KEP_DelAlarmItem(&item);
        // Entries already cleared leave the map at once, so that map and store agree.
        it = m_alarmStatusMap.erase(it);
    }
    KEP_LOGLINE_INFO(kTitle, "%s", "Clear alarm Status map ok.");
    return 0;
}

int CEmergencyProtection::IsAlarmStatusItemExist(const std::string& alarmId, const std::string& desc) {
    ACE_Guard<ACE_Thread_Mutex> guard(m_Mutex);
    auto range = m_alarmStatusMap.equal_range(alarmId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == desc) {
            KEP_LOGLINE_DEBUG("this alarm item is exist. alarmid = %s.", alarmId.c_str());
            return 0;
        }
    }
    KEP_LOGLINE_DEBUG("this alarm item is not exist. alarmid = %s.", alarmId.c_str());
    return 1;
}

void CEmergencyProtection::RaiseOrClear(bool raise, const std::string& alarmType, const std::string& text) {
    KEP_LOGLINE_INFO(kTitle, raise ? "On Flux Control Warn %s" : "On Flux Control Resume %s", text.c_str());
    SetVuzBPAlarmRepMsg(alarmType, VUZ_ALARM_DEV_TYPE, text, text, false);
    if (raise) {
        AddAlarmStatusItem(ALARM_VUZ_FLOW_CONTROL, text);
    } else {
        DelAlarmStatusItem(ALARM_VUZ_FLOW_CONTROL, text);
    }
}

namespace {

// The description of a framework thread's flow control; false when it does not fit.
bool ThreadFluxText(const BP::fluxControlWarnInfo* info, std::string& text) {
    const std::string name(info->pThreadName, strnlen(info->pThreadName, info->uiNameLength));
    char buffer[kTextBuffer];
    const int n =
        std::snprintf(buffer, sizeof(buffer), "<Level>%d</Level><ThreadID>%d</ThreadID><ThreadName>%s</ThreadName>",
                      static_cast<int>(info->uiLevel), static_cast<int>(info->uiThreadID), name.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "snprintf_s buf failed");
        return false;
    }
    text = buffer;
    return true;
}

bool QueueFluxText(const std::string& protocol, const std::string& queue, const std::string& reason,
                   std::string& text) {
    char buffer[kTextBuffer];
    const int n = std::snprintf(buffer, sizeof(buffer), "Protocal=%s,Msg Queue=%s,FlowControlCode=[%s]",
                                protocol.c_str(), queue.c_str(), reason.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "snprintf_s buf failed");
        return false;
    }
    text = buffer;
    return true;
}

}  // namespace

void CEmergencyProtection::OnFluxControlWarn(BP::fluxControlWarnInfo* pInfo) {
    if (pInfo == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pInfo is null.");
        return;
    }
    std::string text;
    if (ThreadFluxText(pInfo, text)) {
        RaiseOrClear(true, "ALARM_VUZ_FLOW_CONTROL_ERROR_ON", text);
    }
}

void CEmergencyProtection::OnFluxControlResume(BP::fluxControlWarnInfo* pInfo) {
    if (pInfo == nullptr) {
        KEP_LOGLINE_NULLPTR("Point pInfo is null.");
        return;
    }
    std::string text;
    if (ThreadFluxText(pInfo, text)) {
        RaiseOrClear(false, "ALARM_VUZ_FLOW_CONTROL_ERROR_OFF", text);
    }
}

void CEmergencyProtection::OnFluxControlWarn(std::string& protocol, std::string& queueName, std::string& reason) {
    std::string text;
    if (QueueFluxText(protocol, queueName, reason, text)) {
        RaiseOrClear(true, "ALARM_VUZ_FLOW_CONTROL_ERROR_ON", text);
    }
}

void CEmergencyProtection::OnFluxControlResume(std::string& protocol, std::string& queueName, std::string& reason) {
    std::string text;
    if (QueueFluxText(protocol, queueName, reason, text)) {
        RaiseOrClear(false, "ALARM_VUZ_FLOW_CONTROL_ERROR_OFF", text);
    }
}

void CEmergencyProtection::OnConfigReadAlarm(const std::string& localInfo, const std::string& desc) {
    KEP_LOGLINE_INFO(kTitle, "Congfig file alarm %s", localInfo.c_str());
    SetVuzBPAlarmRepMsg("ALARM_VUZ_CONFIG_READ_FAIL", VUZ_ALARM_DEV_TYPE, localInfo, desc, false);
    AddAlarmStatusItem(ALARM_VUZ_CONFIG_READ_FAIL, localInfo);
}

void CEmergencyProtection::OnLogWarn(uint32_t errorCode, const char* pathName, const char* fileName) {
    struct LogAction {
        uint32_t codes[3];
        bool raise;
        bool recordKind;  // log writing (else log backup)
    };
    static const LogAction kActions[] = {
        {{500, 502, 504}, true, true},
        {{550, 552, 554}, false, true},
        {{503, 505, 506}, true, false},
        {{553, 555, 556}, false, false},
    };
    const LogAction* action = nullptr;
    for (const LogAction& candidate : kActions) {
        for (uint32_t code : candidate.codes) {
            if (code == errorCode) action = &candidate;
        }
    }
    if (action == nullptr) {
        return;
    }
    if (action->recordKind) {
        KEP_LOGLINE_DEBUG("OnLogWarn ErrorCode = %u.", errorCode);
    }
    const char* alarmId = action->recordKind ? ALARM_VUZ_LOG_RECORD_FAIL : ALARM_VUZ_LOG_BACK_FAIL;
    const char* alarmType = action->recordKind
                                ? (action->raise ? "ALARM_VUZ_LOG_RECORD_FAIL_ON" : "ALARM_VUZ_LOG_RECORD_FAIL_OFF")
                                : (action->raise ? "ALARM_VUZ_LOG_BCK_FAIL_ON" : "ALARM_VUZ_LOG_BCK_FAIL_OFF");
    // A clear carries the code of its raise, so that it finds the raise's item.
    const uint32_t textCode = action->raise ? errorCode : errorCode - 50;
    char buffer[kTextBuffer];
    const int n = std::snprintf(buffer, sizeof(buffer), "FilePath=%s,FileName=%s,ErrorCode=%d",
                                pathName != nullptr ? pathName : "", fileName != nullptr ? fileName : "",
                                static_cast<int>(textCode));
    if (n < 0 || static_cast<size_t>(n) >= sizeof(buffer)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "snprintf_s buf failed");
        return;
    }
    const std::string text = buffer;
    const bool exists = IsAlarmStatusItemExist(alarmId, text) == 0;
    if (action->raise) {
        if (exists) {
            if (action->recordKind) KEP_LOGLINE_DEBUG("OnLogWarn ErrorCode = %u has sended.", errorCode);
            return;
        }
        CVuzConnectionMgr::Instance().SetVuzAlarmRepMsg(alarmType, VUZ_ALARM_DEV_TYPE, text, std::string());
        AddAlarmStatusItem(alarmId, text);
        if (action->recordKind) KEP_LOGLINE_DEBUG("OnLogWarn add alarm item. alarmid = %s .", alarmId);
        return;
    }
    if (!exists) {
        if (action->recordKind) KEP_LOGLINE_DEBUG("OnLogWarn ErrorCode = %u has not sended.", errorCode);
        return;
    }
    CVuzConnectionMgr::Instance().SetVuzAlarmRepMsg(alarmType, VUZ_ALARM_DEV_TYPE, text, std::string());
    DelAlarmStatusItem(alarmId, text);
    if (action->recordKind) KEP_LOGLINE_DEBUG("OnLogWarn delete alarm item. alarmid = %s .", alarmId);
}

void CEmergencyProtection::SetVuzBPAlarmRepMsg(const std::string& alarmType, const std::string& alarmInType,
                                               const std::string& localInfo, const std::string& desc, bool resend) {
    const char* title = "Set Vuz BP Alarm Rep Msg";
    KEP_LOGLINE_INFO("Emergency Protection set vuz alarm reponse message is called.", "alarm type[%s]",
                     alarmType.c_str());
    VUZ_ALARM_REPORT report;
    std::memset(&report, 0, sizeof(report));
    // The number is taken before the link test: cached reports use one too.
    const uint64_t eventId = m_VuzAlarmEventID.fetch_add(1);
    const uint64_t wireId = htobe64(eventId);
    std::memcpy(&report.iAlarmEventID, &wireId, sizeof(wireId));
    PutText(report.cFac, "VANTOR");

    CVuzConnectionMgr& links = CVuzConnectionMgr::Instance();
    uint32_t elemType = 0;
    std::string linkId;
    if (!links.GetLinkInfoByType(BP::SUBSYS_VUZ, elemType, linkId)) {
        KEP_LOGLINE_INFO(title, "Get PeerNetLinkID Error [%d]", 4);
        CachePluginAlarm(alarmType, alarmInType, localInfo, desc);
        return;
    }
    const std::string omuLinkId = links.GetOmuLinkId();
    const std::string elementId = omuLinkId.size() > 4 ? omuLinkId.substr(4) : std::string();
    if (!PutText(report.cNetEleID, elementId)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "memcpy_s cNetEleID failed!");
    }
    if (!PutText(report.cAlarmInCode, "VUZ#" + elementId)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "memcpy_s cAlarmInCode failed!");
    }
    PutText(report.cAlarmInName, "CloudKVO_VUZ");
    std::string occurTime;
    VuzUtility().GetCurrentUtcTime(occurTime, "YYYYMMDDhhmmss");
    const std::string location = localInfo.empty() ? CVuzConfigMgr::Instance()->GetLocalIP() : localInfo;
    const struct {
        bool ok;
        const char* error;
    } copies[] = {
        {PutText(report.cAlarmType, alarmType), "strncpy_s stVuzAlarmReport.cAlarmType failed!"},
        {PutText(report.cAlarmInType, alarmInType), "strncpy_s stVuzAlarmReport.cAlarmInType failed!"},
        {PutText(report.cOccurTime, occurTime), "strncpy_s stVuzAlarmReport.cOccurTime failed!"},
        {PutText(report.cLocationInfo, location), "strncpy_s stVuzAlarmReport.cLocationInfo failed!"},
        {PutText(report.cAlarmDesc, desc), "strncpy_s stVuzAlarmReport.cAlarmDesc failed!"},
    };
    for (const auto& copy : copies) {
        if (!copy.ok) {
            KEP_LOGLINE_ERROR(1, title, "%s", copy.error);
            return;
        }
    }
    links.sendVUZAlarmReportToKVO(report);
    links.SendVuzAlarmReqMsgToOMU(report, resend, false);
}

int CEmergencyProtection::CachePluginAlarm(const std::string& alarmType, const std::string& alarmInType,
                                           const std::string& localInfo, const std::string& desc) {
    // An empty location is filled with the gateway's address when the report is sent.
    if (alarmType.empty() || alarmInType.empty()) {
        KEP_LOGLINE_WARN("Cache alarm failed,", "alarm type[%s], alarm in type[%s]", alarmType.c_str(),
                         alarmInType.c_str());
        return 2;
    }
    KEP_REPORT_LIST item;
    std::memset(&item, 0, sizeof(item));
    if (!PutText(item.cAlarmType, alarmType)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "alarmType snprintf failed");
        return 1;
    }
    if (!PutText(item.cAlarmInType, alarmInType)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "alarmInType snprintf failed");
        return 1;
    }
    if (!PutText(item.cLocationInfo, localInfo)) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "localInfo strncpy_s failed");
        return 1;
    }
    if (!PutText(item.cAlarmDesc, desc)) {
        KEP_LOGLINE_ERROR(1, kTitle, "alarmDesc[%s] snprintf failed", desc.c_str());
        return 1;
    }
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_alarmCacheMutex);
        if (m_alarmCacheVect.size() >= VUZ_ALARM_CACHE_MAX) {
            const uint64_t dropped = ++m_droppedAlarmCount;
            KEP_LOGLINE_WARN("Cache alarm full,", "dropped oldest alarm type[%s], %llu dropped so far",
                             m_alarmCacheVect.front().cAlarmType, static_cast<unsigned long long>(dropped));
            m_alarmCacheVect.pop_front();
        }
        m_alarmCacheVect.push_back(item);
    }
    KEP_LOGLINE_INFO("Cache alarm success,", "alarm type[%s]", alarmType.c_str());
    return 0;
}

int CEmergencyProtection::SendAlarmCacheToVuz() {
    std::deque<KEP_REPORT_LIST> cached;
    {
        ACE_Guard<ACE_Thread_Mutex> guard(m_alarmCacheMutex);
        if (!guard.locked()) {
            return 1;
        }
        cached.swap(m_alarmCacheVect);
    }
    for (const KEP_REPORT_LIST& item : cached) {
        KEP_LOGLINE_INFO("SendAlarmCacheToVuz", "Send alarm[%s] to VUZ.", item.cAlarmType);
        SetVuzBPAlarmRepMsg(item.cAlarmType, item.cAlarmInType, item.cLocationInfo, item.cAlarmDesc, false);
    }
    return 0;
}

int CEmergencyProtection::StoreResult(bool ok, const char* okLine, const char* failLine) {
    if (!ok) {
        if (failLine != nullptr) KEP_LOGLINE_DEBUG("%s", failLine);
        if (m_bAlarmReport.exchange(false)) {
            CVuzConnectionMgr::Instance().SetVuzAlarmRepMsg("ALARM_VUZ_ALARM_RECORD_FAIL_ON", VUZ_ALARM_DEV_TYPE,
                                                            HostInfo(), std::string());
            KEP_LOGLINE_DEBUG("%s", "send alarm record fail on msg.");
        }
        return 1;
    }
    if (okLine != nullptr) KEP_LOGLINE_DEBUG("%s", okLine);
    CVuzConnectionMgr::Instance().SetVuzAlarmRepMsg("ALARM_VUZ_ALARM_RECORD_FAIL_OFF", VUZ_ALARM_DEV_TYPE, HostInfo(),
                                                    std::string());
    m_bAlarmReport = true;
    KEP_LOGLINE_DEBUG("%s", "send alarm record fail off msg.");
    return 0;
}

int Vuz_AlarmInit(const char* path) {
    return CEmergencyProtection::Instance().StoreResult(KEP_AlarmInit(path) == 0, nullptr, nullptr);
}

int Vuz_AddAlarmItem(const VESK::Alarm_Item* item) {
    CEmergencyProtection::Instance().StoreResult(KEP_AddAlarmItem(item) == 0, "kep add alarm item ok.",
                                                 "kep add alarm item failed.");
    return 0;
}

int Vuz_DelAlarmItem(const VESK::Alarm_Item* item) {
    return CEmergencyProtection::Instance().StoreResult(KEP_DelAlarmItem(item) == 0, "kep delete alarm item ok.",
                                                        "kep delete alarm item failed.");
}

int Vuz_GetAllAlarmItem(VESK::Alarm_Item* items, int* count) {
    CEmergencyProtection::Instance().StoreResult(KEP_GetAllAlarmItem(items, count) == 0, nullptr, nullptr);
    return 0;
}

void CVuzConnectionMgr::SetVuzAlarmRepMsg(const std::string& alarmType, const std::string& alarmInType,
                                          const std::string& localInfo, const std::string& desc) {
    const char* title = "CVuzConnectionMgr";
    if (!CloudConfigInited()) {
        KEP_LOGLINE_WARN(title, "%s", "Cloud config inited is false, no need to send alarm");
        return;
    }
    KEP_REPORT_LIST item;
    std::memset(&item, 0, sizeof(item));
    if (!PutText(item.cLocationInfo, localInfo)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s stVuzAlarmReport.cLocationInfo failed!");
        return;
    }
    std::string text = desc;
    if (alarmType == "ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_ON" ||
        alarmType == "ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_OFF") {
        getGB35114AlarmDesc(desc, text);
    }
    if (!PutText(item.cAlarmType, alarmType) || !PutText(item.cAlarmInType, alarmInType) ||
        !PutText(item.cAlarmDesc, text)) {
        KEP_LOGLINE_ERROR(1, title, "%s", "snprintf_s cAlarmType failed");
        return;
    }
    // Held until the O&M link has opened once (its id is then remembered); after
    // that they pass straight through. The lock keeps the reports in order.
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_selfAlarmMutex);
    if (!m_strOmuNetLinkID.empty()) {
        KEP_LOGLINE_INFO(title, "Send vuz alarm to msglist, alarm type is [%s].", alarmType.c_str());
        CEmergencyProtection::Instance().SetVuzBPAlarmRepMsg(alarmType, alarmInType, localInfo, text, false);
    } else {
        KEP_LOGLINE_INFO(title, "Push vuz alarm to msglist, alarm type is %s.", alarmType.c_str());
        if (m_sendMessageList.size() >= VUZ_PENDING_SELF_ALARM_MAX) {
            const uint64_t dropped = ++m_droppedSelfAlarmCount;
            KEP_LOGLINE_WARN(title, "self alarm list full, dropped oldest alarm type[%s], %llu dropped so far",
                             m_sendMessageList.front().cAlarmType, static_cast<unsigned long long>(dropped));
            m_sendMessageList.pop_front();
        }
        m_sendMessageList.push_back(item);
    }
}
