// Suppression of repeated device alarms, per alarm source (alarm-in code)
// and alarm type: a fixed interval configured per type (switch and length
// set by alarm-control requests), or the stepped delay of disk-full alarms
// (60 s four times, 600 s five times, 1 h twelve times, then a day). A
// cleared alarm deletes its suppressor; a sweep every 600 s on the reactor
// bound to "CAlarmSuppressMgr" releases idle ones.
// Thread: SuppressMsg from adapter threads, the sweep on its reactor, the
// configuration from the alarm session; each map has its own mutex and each
// suppressor decides under its own.
#pragma once

#include <ace/Event_Handler.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "VuzAlarmRecords.h"

class CVuzReactor;

// The clock of suppression (seconds); tests replace it.
typedef time_t (*SuppressClockFn)();

class ISuppressor {
public:
    virtual ~ISuppressor() {}
    // True: drop the alarm.
    virtual bool Suppress() = 0;
};

class CFixedTimedSuppressor : public ISuppressor {
public:
    explicit CFixedTimedSuppressor(const std::string& alarmType) : m_lastAlarmTime(0), m_alarmType(alarmType) {}
    bool Suppress() override;

private:
    time_t m_lastAlarmTime;
    std::string m_alarmType;
};

class CSteppedDelaySuppressor : public ISuppressor {
public:
    CSteppedDelaySuppressor() : m_delayLevel(0), m_lastAlarmTime(0) {}
    bool Suppress() override;
    static const std::vector<int64_t>& DelayTimeVec();

private:
    uint32_t m_delayLevel;
    time_t m_lastAlarmTime;
};

class AlarmSuppressor {
public:
    explicit AlarmSuppressor(ISuppressor* suppressor) : m_lastWorkTime(0), m_suppressor(suppressor) {}
    // The algorithm's answer (false without one); stamps the last use.
    bool Suppress();
    time_t GetLastWorkTime();

private:
    std::mutex m_workTimeMutex;
    time_t m_lastWorkTime;
    std::unique_ptr<ISuppressor> m_suppressor;
};

typedef std::shared_ptr<AlarmSuppressor> AlarmSuppressorPtr;

class CAlarmSuppressMgr : public ACE_Event_Handler {
public:
    // The manager, started (reactor and sweep timer) on the first call that can.
    static CAlarmSuppressMgr& Instance();
    ~CAlarmSuppressMgr() override;

    // True: drop the alarm.
    bool SuppressMsg(const KEP_ALARM_REPORT& report);
    // 0 with the configured type the alarm type begins with; 1 when it cannot be suppressed.
    int CheckNeedSuppress(const KEP_ALARM_REPORT& report, std::string& configuredType);
    AlarmSuppressorPtr GetSuppressor(const std::string& source, const std::string& type);
    AlarmSuppressorPtr AddSuppressorByConf(const std::string& source, const std::string& type);
    int DeleteSuppressor(const std::string& source, const std::string& type);
    int SetEnableSuppress(const std::string& type, bool enable);
    int UpdateSuppressInterval(const std::string& type, int64_t seconds);
    bool IsSuppressEnabled(const std::string& type);
    int64_t GetSuppressInterval(const std::string& type);
    // The sweep.
    int handle_timeout(const ACE_Time_Value& current_time, const void* act) override;
    bool IsInited() const { return m_init; }

    static void SetClock(SuppressClockFn fn);
    static time_t Now();

private:
    CAlarmSuppressMgr();
    bool Init();

    static CAlarmSuppressMgr m_instance;

    bool m_init;
    std::mutex m_initMutex;
    std::unordered_map<std::string, std::unordered_map<std::string, AlarmSuppressorPtr>> m_alarmSrcSuppressMap;
    std::mutex m_alarmSrcSuppressMutex;
    std::unordered_map<std::string, bool> m_alarmSuppressEnableMap;
    std::mutex m_enableMutex;
    std::unordered_map<std::string, int64_t> m_alarmSuppressInterval;
    std::mutex m_intervalMutex;
    CVuzReactor* m_reactor;
    long m_timerHandle;
};
