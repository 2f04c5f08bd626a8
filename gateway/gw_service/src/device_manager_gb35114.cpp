// The registry's GB 35114 duties: mediator initialisation and the thread
// that watches the CA, KMS and SVS servers.
#include <ace/Guard_T.h>

#include <chrono>
#include <cstdio>

#include "BPDirectory.h"
#include "KepLogLine.h"
#include "VuzConfigCenter.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "kep_mediator.h"

namespace BP {

namespace {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RecGuard;

struct WatchedServer {
    const char* key;
    const char* label;
    int (*check)();
};

const WatchedServer kWatched[3] = {
    {"ca", "ca", &caCheckServerStatus}, {"kms", "kms", &kmsCheckServerStatus}, {"svs", "svs", &svsCheckServerStatus}};

const char* const kAlarmOn = "ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_ON";
const char* const kAlarmOff = "ALARM_VUZ_CONNECT_THIRD_PARTY_SERVERS_FAIL_OFF";
const int kFirstPassDelaySeconds = 5;

}  // namespace

int CDeviceMgr::getMediatorInitRes(const VUZ_35114_CONFIG_INFO* pConfig) {
    if (!GetMediatorInitStatus()) {
        std::string folder;
        if (get_config_directory(folder) != 0) {
            KEP_LOGLINE_ERROR(1, "getMediatorInitRes", "%s", "get vendor config directory failed");
            SetMediatorInitStatus(false);
            return 1;
        }
        const int result = mediatorInit((folder + "/Vendor.xml").c_str(), folder.c_str());
        KEP_LOGLINE_INFO("getMediatorInitRes", "mediatorInit() res: %d", result);
        SetMediatorInitStatus(result == 0);
    }
    if (!GetGB35114ServQueryFlag() &&
        (pConfig == nullptr || !pConfig->strCaIp.empty() || !pConfig->strKmsIp.empty() || !pConfig->strSvsIp.empty())) {
        Start3rdServerCheckThreadOf35114();
    }
    return 0;
}

void CDeviceMgr::Start3rdServerCheckThreadOf35114() {
    RecGuard guard(m_bGB35114ServQueryFlagMutex);
    if (m_bGB35114ServQueryFlag || m_gb35114Thread.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> stop(m_gb35114StopMutex);
        m_bCloseQueryGB35114SerThread = false;
    }
    try {
        m_gb35114Thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_gb35114StopMutex);
            if (m_gb35114Stop.wait_for(lock, std::chrono::seconds(kFirstPassDelaySeconds),
                                       [] { return m_bCloseQueryGB35114SerThread; })) {
                return;
            }
            while (!m_bCloseQueryGB35114SerThread) {
                lock.unlock();
                CheckGB35114ServersOnce();
                lock.lock();
                m_gb35114Stop.wait_for(lock, std::chrono::seconds(m_iGB35114CheckInterval),
                                       [] { return m_bCloseQueryGB35114SerThread; });
            }
        });
    } catch (...) {
        KEP_LOGLINE_ERROR(1, "Start3rdServerCheckThreadOf35114", "%s",
                          "Create the thread of query GB35114 services status failed.");
        m_bGB35114ServQueryFlag = false;
        return;
    }
    m_bGB35114ServQueryFlag = true;
    KEP_LOGLINE_INFO("Start3rdServerCheckThreadOf35114", "%s",
                     "The thread of query GB35114 services status start ok!.");
}

void CDeviceMgr::StopGB35114CheckThread() {
    {
        std::lock_guard<std::mutex> stop(m_gb35114StopMutex);
        m_bCloseQueryGB35114SerThread = true;
    }
    m_gb35114Stop.notify_all();
    if (m_gb35114Thread.joinable()) {
        m_gb35114Thread.join();
    }
    SetGB35114ServQueryFlag(false);
}

void CDeviceMgr::CheckGB35114ServersOnce() {
    for (int i = 0; i < 3; ++i) {
        const WatchedServer& server = kWatched[i];
        const uint32_t failures = GetGB35114AlarmReportNum(server.key);
        const int result = server.check();
        if (result != 0) {
            char desc[256];
            std::snprintf(desc, sizeof(desc), "%s err:%d", server.label, result);
            m_szGB35114Desc[i] = desc;
            KEP_LOGLINE_ERROR(static_cast<unsigned>(result), "QueryGB35114SerThread", "%sCheckSer() failed, return: %d",
                              server.label, result);
            if (failures == 0) {
                CVuzConnectionMgr::Instance().SetVuzAlarmRepMsg(kAlarmOn, "12", "", m_szGB35114Desc[i]);
            }
            SetGB35114AlarmReportNum(server.key, failures + 1);
            KEP_LOGLINE_ERROR(1, "QueryGB35114SerThread", "35114 %sCheckSer() failed, count: %u.", server.label,
                              failures + 1);
        } else if (failures != 0) {
            CVuzConnectionMgr::Instance().SetVuzAlarmRepMsg(kAlarmOff, "12", "", m_szGB35114Desc[i]);
            SetGB35114AlarmReportNum(server.key, 0);
            m_szGB35114Desc[i].clear();
            KEP_LOGLINE_INFO("QueryGB35114SerThread", "35114 %s server is usable again after %u failures.",
                             server.label, failures);
        }
    }
}

}  // namespace BP
