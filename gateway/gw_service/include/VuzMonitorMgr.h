// KPI monitor: events of stream, audio, snapshot and recording requests and
// their failures, camera counts and login errors, added up per metric by a
// report thread and sent once per period (ALARM_NUM_COUNT_PERIOD minutes) as
// one compact JSON message (type 0xFFF8) to the gateway main service.
// Thread: events from any thread under m_MutexToList; initialisation under
// m_MutexToInstance; the report thread sends without the list lock.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace BP {
class CLensDevice;
class CMainDevice;
}  // namespace BP

struct ReportListData {
    ReportListData(uint32_t metric, int32_t incNum) : m_metric(metric), m_incNum(incNum) {}
    uint32_t m_metric;
    int32_t m_incNum;
};

class VUZMonitorMgr {
public:
    // The monitor, initialised (plug-in name, report thread) on the first call that can.
    static VUZMonitorMgr& Instance();
    ~VUZMonitorMgr();

    // 0; 1 without "#" in the element id; KEP_CREATE_THREAD_ERROR.
    int Initial();
    void SaveReportToList(uint32_t metric, int32_t incNum);
    void SaveReportToList(const BP::CLensDevice* lens, uint32_t metric, int32_t incNum);
    void SaveReportToList(const BP::CMainDevice* device, uint32_t metric, int32_t incNum);
    bool CheckReportData(const ReportListData& data) const;
    // The report text of a list (sums per metric, ascending).
    std::string BuildReportJson(const std::list<ReportListData>& list) const;
    int ReportDataToVUZ(const std::list<ReportListData>& list);
    // Takes the pending events out (the report thread's step, also for tests).
    std::list<ReportListData> TakePending();
    // Ends the report thread (service stop); a later Instance starts it again.
    void Stop();
    const std::string& GetPluginName() const { return m_PluginName; }
    bool IsInitial() const { return m_bInitial; }

private:
    VUZMonitorMgr() : m_bInitial(false), m_bStop(false) {}
    void ReportThread();

    static VUZMonitorMgr m_Instance;

    bool m_bInitial;
    std::mutex m_MutexToInstance;
    std::thread m_ReportThread;
    std::string m_PluginName;
    std::mutex m_MutexToList;
    std::list<ReportListData> m_List;
    std::mutex m_stopMutex;
    std::condition_variable m_stopCond;
    bool m_bStop;
};
