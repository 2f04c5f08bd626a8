#include "VuzMonitorMgr.h"

#include <json/json.h>

#include <chrono>
#include <cstdlib>
#include <map>

#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceInfo.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzUtility.h"

VUZMonitorMgr VUZMonitorMgr::m_Instance;

namespace {

const uint16_t kKpiMsgType = 0xFFF8;
const int kMainServiceElement = 40105;

bool CountedProtocol(int protocol) {
    return protocol == DEV_PROTOCOL_TYPE_ONVIF || protocol == DEV_PROTOCOL_TYPE_VTSDK ||
           protocol == DEV_PROTOCOL_TYPE_HIKSDK || protocol == DEV_PROTOCOL_TYPE_T28181 ||
           protocol == DEV_PROTOCOL_TYPE_DHSDK || protocol == DEV_PROTOCOL_TYPE_GB35114;
}

}  // namespace

VUZMonitorMgr& VUZMonitorMgr::Instance() {
    std::lock_guard<std::mutex> guard(m_Instance.m_MutexToInstance);
    if (!m_Instance.m_bInitial) {
        (void)m_Instance.Initial();
    }
    return m_Instance;
}

VUZMonitorMgr::~VUZMonitorMgr() { Stop(); }

int VUZMonitorMgr::Initial() {
    if (m_bInitial) {
        return 0;
    }
    const std::string id = CVuzConfigMgr::Instance()->GetVuzNetElementID();
    const size_t hash = id.find('#');
    if (hash == std::string::npos) {
        KEP_LOGLINE_ERROR(1, "VUZMonitorMgr", "%s", "Initial get plugin name fail!");
        return 1;
    }
    m_PluginName = id.substr(0, hash);
    if (m_PluginName == "BIG") {
        m_PluginName = "T28181";
    }
    {
        std::lock_guard<std::mutex> stop(m_stopMutex);
        m_bStop = false;
    }
    try {
        m_ReportThread = std::thread([this] { ReportThread(); });
    } catch (...) {
        KEP_LOGLINE_ERROR(KEP_CREATE_THREAD_ERROR, "VUZMonitorMgr", "%s", "Initial create thread fail!");
        return KEP_CREATE_THREAD_ERROR;
    }
    const std::string threadName = m_PluginName + "ReportKPI";
    CVuzUtility::Instance().pthreadSetThreadname(static_cast<unsigned long>(m_ReportThread.native_handle()),
                                                 threadName.c_str());
    KEP_LOGLINE_INFO("VUZMonitorMgr Init OK!", "PluginName[%s], ThreadID[%s]", m_PluginName.c_str(),
                     threadName.c_str());
    m_bInitial = true;
    return 0;
}

void VUZMonitorMgr::Stop() {
    {
        std::lock_guard<std::mutex> stop(m_stopMutex);
        m_bStop = true;
    }
    m_stopCond.notify_all();
    if (m_ReportThread.joinable()) {
        m_ReportThread.join();
    }
    std::lock_guard<std::mutex> guard(m_MutexToInstance);
    m_bInitial = false;
}

bool VUZMonitorMgr::CheckReportData(const ReportListData& data) const {
    const uint32_t m = data.m_metric;
    const bool known = (m >= 100011 && m <= 100014) || (m >= 100021 && m <= 100024) || (m >= 100031 && m <= 100034) ||
                       (m >= 100041 && m <= 100044) || (m >= 100051 && m <= 100053) || (m >= 100061 && m <= 100067);
    return known && data.m_incNum >= 1;
}

void VUZMonitorMgr::SaveReportToList(uint32_t metric, int32_t incNum) {
    const ReportListData data(metric, incNum);
    if (!CheckReportData(data)) {
        return;
    }
    std::lock_guard<std::mutex> guard(m_MutexToList);
    m_List.push_back(data);
}

void VUZMonitorMgr::SaveReportToList(const BP::CMainDevice* device, uint32_t metric, int32_t incNum) {
    if (device == nullptr || !CountedProtocol(device->GetDevProtocolType())) {
        return;
    }
    SaveReportToList(metric, incNum);
}

void VUZMonitorMgr::SaveReportToList(const BP::CLensDevice* lens, uint32_t metric, int32_t incNum) {
    if (lens == nullptr) {
        return;
    }
    SaveReportToList(dynamic_cast<const BP::CMainDevice*>(lens->GetMainDev()), metric, incNum);
}

std::list<ReportListData> VUZMonitorMgr::TakePending() {
    std::list<ReportListData> taken;
    std::lock_guard<std::mutex> guard(m_MutexToList);
    taken.swap(m_List);
    return taken;
}

std::string VUZMonitorMgr::BuildReportJson(const std::list<ReportListData>& list) const {
    std::map<uint32_t, int32_t> sums;
    for (const ReportListData& data : list) {
        sums[data.m_metric] += data.m_incNum;
    }
    Json::Value root(Json::objectValue);
    root["PluginName"] = m_PluginName;
    Json::Value group(Json::arrayValue);
    for (const auto& entry : sums) {
        Json::Value item(Json::objectValue);
        item["Metric"] = entry.first;
        item["Inc"] = entry.second;
        group.append(item);
    }
    root["MetricGroup"] = group;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, root) + "\n";
}

int VUZMonitorMgr::ReportDataToVUZ(const std::list<ReportListData>& list) {
    const std::string json = BuildReportJson(list);
    const int result = static_cast<int>(
        CVuzConnectionMgr::Instance().SendRetMsgWithJson(kKpiMsgType, json, kMainServiceElement, "", ""));
    if (result != 0) {
        KEP_LOGLINE_ERROR(1, "VUZMonitorMgr", "ReportDataToVUZ[0x%04x] Fail[%d]!", kKpiMsgType, result);
    }
    return result;
}

void VUZMonitorMgr::ReportThread() {
    const long minutes =
        std::strtol(CVuzConfigMgr::Instance()->GetConfValue("ALARM_NUM_COUNT_PERIOD", "1").c_str(), nullptr, 10);
    const int64_t period = static_cast<int64_t>(minutes) * 60;
    int64_t last = static_cast<int64_t>(BP::OSTime::Instance().Time());
    std::unique_lock<std::mutex> lock(m_stopMutex);
    while (!m_bStop) {
        const int64_t now = static_cast<int64_t>(BP::OSTime::Instance().Time());
        if (now - last >= period) {
            lock.unlock();
            std::list<ReportListData> pending = TakePending();
            if (!pending.empty()) {
                (void)ReportDataToVUZ(pending);
            }
            last = now;
            lock.lock();
        }
        m_stopCond.wait_for(lock, std::chrono::seconds(1), [this] { return m_bStop; });
    }
}
