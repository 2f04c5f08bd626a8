#include "VuzAlarmSuppressMgr.h"

#include "BPOSTime.h"

#include <cstring>
#include <list>
#include <new>
#include <set>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDevReactorMgr.h"
#include "VuzReactor.h"

namespace {

const char* const REACTOR_KEY = "CAlarmSuppressMgr";
const char* const kDiskFull = "ALARM_DISK_FULL";
const long kSweepSeconds = 600;

const std::list<std::string> g_suppressAlarmList = {kDiskFull};
const std::set<std::string> g_autoResumedAlarmList = {kDiskFull};

// The process clock, which tests can move (BP::OSTime manual mode).
time_t SystemClock() { return static_cast<time_t>(BP::OSTime::Time()); }
SuppressClockFn g_clock = &SystemClock;

AlarmSuppressorPtr CreateFixedTimedSuppressor(const std::string& type) {
    ISuppressor* algorithm = new (std::nothrow) CFixedTimedSuppressor(type);
    if (algorithm == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "CreateFixedTimedSuppressor", "%s", "alloc memory failed");
        return AlarmSuppressorPtr();
    }
    return std::make_shared<AlarmSuppressor>(algorithm);
}

AlarmSuppressorPtr CreateSteppedDelaySuppressor(const std::string&) {
    ISuppressor* algorithm = new (std::nothrow) CSteppedDelaySuppressor();
    if (algorithm == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "CreateSteppedDelaySuppressor", "%s", "alloc memory failed");
        return AlarmSuppressorPtr();
    }
    return std::make_shared<AlarmSuppressor>(algorithm);
}

typedef AlarmSuppressorPtr (*SuppressorCreator)(const std::string&);

SuppressorCreator CreatorOf(const std::string& type) {
    return type == kDiskFull ? &CreateSteppedDelaySuppressor : &CreateFixedTimedSuppressor;
}

}  // namespace

CAlarmSuppressMgr CAlarmSuppressMgr::m_instance;

void CAlarmSuppressMgr::SetClock(SuppressClockFn fn) { g_clock = fn != nullptr ? fn : &SystemClock; }

time_t CAlarmSuppressMgr::Now() { return g_clock(); }

bool CFixedTimedSuppressor::Suppress() {
    CAlarmSuppressMgr& mgr = CAlarmSuppressMgr::Instance();
    if (!mgr.IsSuppressEnabled(m_alarmType)) {
        return false;
    }
    const time_t now = CAlarmSuppressMgr::Now();
    const int64_t interval = mgr.GetSuppressInterval(m_alarmType);
    if (now - m_lastAlarmTime <= interval) {
        KEP_LOGLINE_DEBUG("Suppress alarm TRUE, now:[%u], lastAlarmTime:[%u], reportInterval:[%u]",
                          static_cast<unsigned>(now), static_cast<unsigned>(m_lastAlarmTime),
                          static_cast<unsigned>(interval));
        return true;
    }
    m_lastAlarmTime = now;
    KEP_LOGLINE_DEBUG("Suppress alarm FALSE, now:[%u], lastAlarmTime:[%u], reportInterval:[%u]",
                      static_cast<unsigned>(now), static_cast<unsigned>(m_lastAlarmTime),
                      static_cast<unsigned>(interval));
    return false;
}

const std::vector<int64_t>& CSteppedDelaySuppressor::DelayTimeVec() {
    static const std::vector<int64_t> steps = [] {
        std::vector<int64_t> v(5, 60);
        v.insert(v.end(), 5, 600);
        v.insert(v.end(), 12, 3600);
        v.push_back(86400);
        return v;
    }();
    return steps;
}

bool CSteppedDelaySuppressor::Suppress() {
    const std::vector<int64_t>& steps = DelayTimeVec();
    const time_t now = CAlarmSuppressMgr::Now();
    if (now - m_lastAlarmTime <= steps[m_delayLevel]) {
        KEP_LOGLINE_DEBUG("Suppress alarm TRUE, now:[%u], lastAlarmTime:[%u], delayLevel:[%u]",
                          static_cast<unsigned>(now), static_cast<unsigned>(m_lastAlarmTime), m_delayLevel);
        return true;
    }
    m_lastAlarmTime = now;
    if (m_delayLevel + 1 < steps.size()) {
        ++m_delayLevel;
    }
    KEP_LOGLINE_DEBUG("Suppress alarm FALSE, now:[%u], lastAlarmTime:[%u], delayLevel:[%u]", static_cast<unsigned>(now),
                      static_cast<unsigned>(m_lastAlarmTime), m_delayLevel);
    return false;
}

bool AlarmSuppressor::Suppress() {
    std::lock_guard<std::mutex> guard(m_workTimeMutex);
    if (!m_suppressor) {
        KEP_LOGLINE_ERROR(1, "AlarmSuppressor::Suppress", "%s", "m_suppressor is NULL");
        return false;
    }
    // Asking and updating the algorithm is one step per suppressor.
    const bool answer = m_suppressor->Suppress();
    m_lastWorkTime = CAlarmSuppressMgr::Now();
    return answer;
}

time_t AlarmSuppressor::GetLastWorkTime() {
    std::lock_guard<std::mutex> guard(m_workTimeMutex);
    return m_lastWorkTime;
}

CAlarmSuppressMgr::CAlarmSuppressMgr() : m_init(false), m_reactor(nullptr), m_timerHandle(-1) {}

CAlarmSuppressMgr::~CAlarmSuppressMgr() {
    if (m_reactor != nullptr) {
        if (m_timerHandle > 0) {
            m_reactor->UnRegistTimer(m_timerHandle, 1);
        }
        CVuzDevReactorMgr::Instance().FindAndReleaseReactor(REACTOR_KEY);
    }
}

CAlarmSuppressMgr& CAlarmSuppressMgr::Instance() {
    if (!m_instance.m_init) {
        std::lock_guard<std::mutex> guard(m_instance.m_initMutex);
        if (!m_instance.m_init) {
            m_instance.m_init = m_instance.Init();
        }
    }
    return m_instance;
}

bool CAlarmSuppressMgr::Init() {
    CVuzReactor* reactor = CVuzDevReactorMgr::Instance().ScheduleReactor(REACTOR_KEY);
    if (reactor == nullptr) {
        KEP_LOGLINE_ERROR(1, "Init", "%s", "ScheduleReactor failed");
        return false;
    }
    const long timer = reactor->RegistTimer(this, nullptr, ACE_Time_Value::zero, ACE_Time_Value(kSweepSeconds));
    if (timer == -1) {
        KEP_LOGLINE_ERROR(1, "Init", "%s", "RegistTimer failed");
        CVuzDevReactorMgr::Instance().FindAndReleaseReactor(REACTOR_KEY);
        return false;
    }
    m_reactor = reactor;
    m_timerHandle = timer;
    return true;
}

int CAlarmSuppressMgr::CheckNeedSuppress(const KEP_ALARM_REPORT& report, std::string& configuredType) {
    const std::string type(report.cAlarmType, strnlen(report.cAlarmType, sizeof(report.cAlarmType)));
    for (const std::string& entry : g_suppressAlarmList) {
        if (type.compare(0, entry.size(), entry) == 0) {
            configuredType = entry;
            return 0;
        }
    }
    {
        std::lock_guard<std::mutex> guard(m_enableMutex);
        for (const auto& entry : m_alarmSuppressEnableMap) {
            if (type.compare(0, entry.first.size(), entry.first) == 0) {
                configuredType = entry.first;
                return 0;
            }
        }
    }
    KEP_LOGLINE_INFO("CheckNeedSuppressAlarm", "alarm:[%s], is not supported to suppress", type.c_str());
    return 1;
}

bool CAlarmSuppressMgr::SuppressMsg(const KEP_ALARM_REPORT& report) {
    std::string configuredType;
    const std::string type(report.cAlarmType, strnlen(report.cAlarmType, sizeof(report.cAlarmType)));
    if (CheckNeedSuppress(report, configuredType) != 0) {
        KEP_LOGLINE_INFO("SuppressMsg", "the alarmType:[%s] is not supported to suppress", type.c_str());
        return false;
    }
    const std::string source(report.cAlarmInCode, strnlen(report.cAlarmInCode, sizeof(report.cAlarmInCode)));
    if (!report.bAction) {
        DeleteSuppressor(source, configuredType);
        return false;
    }
    AlarmSuppressorPtr suppressor = GetSuppressor(source, configuredType);
    if (!suppressor) {
        suppressor = AddSuppressorByConf(source, configuredType);
    }
    if (!suppressor) {
        KEP_LOGLINE_ERROR(1, "SuppressMsg", "AddSuppressorByConf failed, alarmSrc:[%s], alamType:[%s]", source.c_str(),
                          type.c_str());
        return false;
    }
    return suppressor->Suppress();
}

AlarmSuppressorPtr CAlarmSuppressMgr::GetSuppressor(const std::string& source, const std::string& type) {
    std::lock_guard<std::mutex> guard(m_alarmSrcSuppressMutex);
    auto src = m_alarmSrcSuppressMap.find(source);
    if (src == m_alarmSrcSuppressMap.end()) {
        KEP_LOGLINE_WARN("GetSuppressor", "find suppressor for alarmSrc:[%s] failed", source.c_str());
        return AlarmSuppressorPtr();
    }
    auto it = src->second.find(type);
    if (it == src->second.end()) {
        KEP_LOGLINE_WARN("GetSuppressor", "find suppressor for alarmType:[%s] failed", type.c_str());
        return AlarmSuppressorPtr();
    }
    return it->second;
}

AlarmSuppressorPtr CAlarmSuppressMgr::AddSuppressorByConf(const std::string& source, const std::string& type) {
    std::lock_guard<std::mutex> guard(m_alarmSrcSuppressMutex);
    auto& types = m_alarmSrcSuppressMap[source];
    auto it = types.find(type);
    if (it != types.end()) {
        return it->second;
    }
    AlarmSuppressorPtr made = CreatorOf(type)(type);
    if (!made) {
        KEP_LOGLINE_ERROR(1, "AddSuppressorByConf", "create suppressor for alarmType:[%s] failed", type.c_str());
        return AlarmSuppressorPtr();
    }
    types[type] = made;
    return made;
}

int CAlarmSuppressMgr::DeleteSuppressor(const std::string& source, const std::string& type) {
    std::lock_guard<std::mutex> guard(m_alarmSrcSuppressMutex);
    auto src = m_alarmSrcSuppressMap.find(source);
    if (src == m_alarmSrcSuppressMap.end()) {
        KEP_LOGLINE_ERROR(1, "DeleteSuppressor", "can not find alarmSrc:[%s]", source.c_str());
        return 1;
    }
    if (src->second.erase(type) == 0) {
        KEP_LOGLINE_ERROR(1, "DeleteSuppressor", "can not find alarmType:[%s] for alarmSrc:[%s]", type.c_str(),
                          source.c_str());
        return 1;
    }
    if (src->second.empty()) {
        m_alarmSrcSuppressMap.erase(src);
    }
    return 0;
}

int CAlarmSuppressMgr::SetEnableSuppress(const std::string& type, bool enable) {
    std::lock_guard<std::mutex> guard(m_enableMutex);
    m_alarmSuppressEnableMap[type] = enable;
    return 0;
}

int CAlarmSuppressMgr::UpdateSuppressInterval(const std::string& type, int64_t seconds) {
    std::lock_guard<std::mutex> guard(m_intervalMutex);
    m_alarmSuppressInterval[type] = seconds;
    return 0;
}

bool CAlarmSuppressMgr::IsSuppressEnabled(const std::string& type) {
    std::lock_guard<std::mutex> guard(m_enableMutex);
    auto it = m_alarmSuppressEnableMap.find(type);
    return it != m_alarmSuppressEnableMap.end() && it->second;
}

int64_t CAlarmSuppressMgr::GetSuppressInterval(const std::string& type) {
    std::lock_guard<std::mutex> guard(m_intervalMutex);
    auto it = m_alarmSuppressInterval.find(type);
    return it != m_alarmSuppressInterval.end() ? it->second : 0;
}

int CAlarmSuppressMgr::handle_timeout(const ACE_Time_Value&, const void*) {
    KEP_LOGLINE_DEBUG("%s", "CAlarmSuppressMgr::handle_timeout");
    const time_t now = Now();
    std::lock_guard<std::mutex> guard(m_alarmSrcSuppressMutex);
    for (auto src = m_alarmSrcSuppressMap.begin(); src != m_alarmSrcSuppressMap.end();) {
        for (auto it = src->second.begin(); it != src->second.end();) {
            if (now - it->second->GetLastWorkTime() > GetSuppressInterval(it->first) &&
                g_autoResumedAlarmList.count(it->first) == 0) {
                KEP_LOGLINE_DEBUG("%s", "CAlarmSuppressMgr::handle_timeout, suppress resource timeout, release.");
                it = src->second.erase(it);
            } else {
                ++it;
            }
        }
        if (src->second.empty()) {
            KEP_LOGLINE_DEBUG("CAlarmSuppressMgr::handle_timeout, alarm count for src:[%s] is 0, release its resource.",
                              src->first.c_str());
            src = m_alarmSrcSuppressMap.erase(src);
        } else {
            ++src;
        }
    }
    return 0;
}
