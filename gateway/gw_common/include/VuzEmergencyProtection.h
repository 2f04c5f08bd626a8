// Emergency protection: the gateway's own ("self") alarms. Each raise or
// clear is reported to the O&M unit and the alarm portal; raised alarms are
// kept as status items in memory and in the alarm-status store, so that a
// clear finds them and they survive a restart. Reports made while the link to
// the gateway main service is down wait in a cache until it opens.
//
// One process-wide object: CEmergencyProtection::Instance().
#pragma once

#include <ace/Thread_Mutex.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "VuzAlarmRecords.h"

namespace BP {
struct fluxControlWarnInfo;
}
namespace VESK {
struct Alarm_Item;
}

typedef std::multimap<std::string, std::string> SCU_STR_STR_MULTIMAP;

// Alarm-in type of every self alarm.
extern const char* const VUZ_ALARM_DEV_TYPE;

// Most reports the cache holds while the main-service link is down; beyond
// it the oldest report is dropped (counted and logged).
const size_t VUZ_ALARM_CACHE_MAX = 1024;

class CEmergencyProtection {
public:
    static CEmergencyProtection& Instance();
    virtual ~CEmergencyProtection();

    // Opens the status store at `path` and loads its items; the flow-control
    // items of the previous run are cleared (reported and removed), the others
    // stay raised. 0; 1 when the store cannot be opened or is empty;
    // 109100004 when memory is short.
    int LoadAlarmStatus(const std::string& path);
    // Makes this object the receiver of the flow-controlled queues' alarms
    // and of the configuration manager's alarms.
    void AttachAlarmSources();

    // Status items. Add: 0, or 1 when a text does not fit (id under 10
    // characters, description under 256). Del: 0, 1 (a text does not fit)
    // or 2 (a text is empty). Exist: 0 present, 1 absent.
    int AddAlarmStatusItem(const std::string& alarmId, const std::string& desc);
    int DelAlarmStatusItem(const std::string& alarmId, const std::string& desc);
    int DelAlarmStatusItemAndSendResume(const std::string& alarmId, const std::string& alarmType,
                                        const std::string& alarmInfo);
    int IsAlarmStatusItemExist(const std::string& alarmId, const std::string& desc);

    // Flow control of a framework thread.
    void OnFluxControlWarn(BP::fluxControlWarnInfo* pInfo);
    void OnFluxControlResume(BP::fluxControlWarnInfo* pInfo);
    // Flow control of a queue (protocol name, queue name, reason).
    void OnFluxControlWarn(std::string& protocol, std::string& queueName, std::string& reason);
    void OnFluxControlResume(std::string& protocol, std::string& queueName, std::string& reason);
    // A configuration file or item could not be read.
    void OnConfigReadAlarm(const std::string& localInfo, const std::string& desc);
    // A warning of the logging library about a log file.
    void OnLogWarn(uint32_t errorCode, const char* pathName, const char* fileName);

    // Builds one gateway alarm report and sends it, or caches it while the
    // main-service link is down.
    void SetVuzBPAlarmRepMsg(const std::string& alarmType, const std::string& alarmInType, const std::string& localInfo,
                             const std::string& desc, bool resend);
    // 0; 1 when a text does not fit; 2 for an empty type or alarm-in type.
    // A full cache drops its oldest report to take the new one.
    int CachePluginAlarm(const std::string& alarmType, const std::string& alarmInType, const std::string& localInfo,
                         const std::string& desc);
    // Sends the cached reports, oldest first. 0.
    int SendAlarmCacheToVuz();

    // Inspection.
    size_t GetCachedAlarmCount();
    // Reports dropped from the full cache since the start (or the last Reset).
    uint64_t GetDroppedAlarmCount() const { return m_droppedAlarmCount.load(); }
    SCU_STR_STR_MULTIMAP GetAlarmStatusItems();
    // Forgets the status items (not the store), the cache, its drop count and the store-failure latch.
    void Reset();

private:
    CEmergencyProtection();
    CEmergencyProtection(const CEmergencyProtection&) = delete;
    CEmergencyProtection& operator=(const CEmergencyProtection&) = delete;

    // The store wrappers: the store call, then the store-failure alarm.
    int StoreResult(bool ok, const char* okLine, const char* failLine);
    void RaiseOrClear(bool raise, const std::string& alarmType, const std::string& text);

    friend int Vuz_AlarmInit(const char* path);
    friend int Vuz_AddAlarmItem(const VESK::Alarm_Item* item);
    friend int Vuz_DelAlarmItem(const VESK::Alarm_Item* item);
    friend int Vuz_GetAllAlarmItem(VESK::Alarm_Item* items, int* count);

    std::atomic<uint64_t> m_VuzAlarmEventID;
    SCU_STR_STR_MULTIMAP m_alarmStatusMap;
    ACE_Thread_Mutex m_Mutex;
    std::atomic<bool> m_bAlarmReport;
    ACE_Thread_Mutex m_alarmCacheMutex;
    std::deque<KEP_REPORT_LIST> m_alarmCacheVect;
    std::atomic<uint64_t> m_droppedAlarmCount;

    static CEmergencyProtection m_Instance;
};

// Wrappers of the alarm-status store that raise (once) and clear the
// alarm-store failure alarm. Init and Del: 0 or 1; Add and GetAll: 0.
int Vuz_AlarmInit(const char* path);
int Vuz_AddAlarmItem(const VESK::Alarm_Item* item);
int Vuz_DelAlarmItem(const VESK::Alarm_Item* item);
int Vuz_GetAllAlarmItem(VESK::Alarm_Item* items, int* count);
