// Device discovery of the SDK base: a probe thread that expands the address
// ranges and hands them to the adapter's probe, and a sender thread that
// hands newly found devices to the gateway's discovery callback once a second.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>

#include <ace/OS_NS_unistd.h>
#include <ace/Thread_Manager.h>

#include <ace/Guard_T.h>

#include "AdapterSdkBase.h"
#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzUtility.h"

namespace {
const size_t DISCOVERY_THREAD_STACK = 131072;
const unsigned int PERCENT_DONE = 100;
const unsigned int PERCENT_STEP = 6;
const unsigned int PERCENT_STEPS = 15;
const unsigned int PERCENT_WAIT_PROBE = 99;

// The decimal number at the start of text, as atoi reads it.
long LeadingNumber(const std::string& text) { return std::strtol(text.c_str(), nullptr, 10); }
}  // namespace

int CAdapterSdkBase::StartSearchDevice(CDiscoveryDeviceInfo* request) {
    if (request == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "StartSearchDevice", "Input param is null.");
        return KEP_NULL_POINTER;
    }
    if (m_bIsDiscoveryRunning) {
        KEP_LOGLINE_WARN("StartSearchDevice", "Discovery service is running.");
        return KEP_VUZ_DEV_DISCOVERY_RUNNING;
    }
    if (m_pDiscoveryTaskSemaphore != nullptr) {
        // Every thread of the earlier discovery ends before the state is reused.
        for (unsigned int i = 0; i < m_uiDiscoveryThreadNum; ++i) m_pDiscoveryTaskSemaphore->acquire();
        BP_Delete(m_pDiscoveryTaskSemaphore, BP_MEM_ID_MAX);
    }
    m_uiDiscoveryThreadNum = 0;
    m_bIsDiscoveryRunning = true;
    m_pDiscoveryTaskSemaphore = BP_New<ACE_Thread_Semaphore>(BP_MEM_ID_MAX, 0u, nullptr, nullptr, 2147483647);
    if (m_pDiscoveryTaskSemaphore == nullptr || m_pDiscDevInfo == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "StartSearchDevice", "Point m_pDiscoveryTaskSemaphore is null.");
        m_bIsDiscoveryRunning = false;
        return KEP_NULL_POINTER;
    }
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_DiscoveryDeviceMapMutex);
        m_DiscoveryDeviceMap.clear();
        for (const std::string& ip : request->AddedDevList) {
            if (!m_DiscoveryDeviceMap.insert(std::make_pair(ip, ip)).second) {
                KEP_LOGLINE_INFO("StartSearchDevice", "Device[%s] has send to scu.", ip.c_str());
            }
        }
    }
    m_pDiscDevInfo->enProtocolType = request->enProtocolType;
    m_pDiscDevInfo->strSCULinkID = request->strSCULinkID;
    m_pDiscDevInfo->strTransID = request->strTransID;
    m_pDiscDevInfo->strServerCode = request->strServerCode;
    m_pDiscDevInfo->DiscDevIpRangeList = request->DiscDevIpRangeList;
    m_pDiscDevInfo->AddedDevList = request->AddedDevList;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_UpdatePrecentMutex);
        m_uiPrecent = 0;
        m_uiProcessRateIndex = 0;
    }
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_DevceDiscoveryInfoMutex);
        m_DevceDiscoveryInfo.clear();
    }
    ACE_Thread_Manager* threads = ACE_Thread_Manager::instance();
    if (threads->spawn(&CAdapterSdkBase::ProcessSendDiscoveryDevice, this, THR_NEW_LWP | THR_DETACHED, nullptr, nullptr,
                       ACE_DEFAULT_THREAD_PRIORITY, -1, nullptr, DISCOVERY_THREAD_STACK) == -1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "StartSearchDevice", "Fail to create thread for sending disc device.");
        m_pDiscoveryTaskSemaphore->release();
        m_uiDiscoveryThreadNum = 1;
        m_bIsDiscoveryRunning = false;
        return KEP_FAIL;
    }
    ++m_uiDiscoveryThreadNum;
    if (threads->spawn(&CAdapterSdkBase::ProcessSendProbeMessage, this, THR_NEW_LWP | THR_DETACHED, nullptr, nullptr,
                       ACE_DEFAULT_THREAD_PRIORITY, -1, nullptr, DISCOVERY_THREAD_STACK) == -1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "StartSearchDevice", "Fail to create thread for sending probe.");
        // The sender already running ends at its next pass.
        UpdateDiscoveryPrecent(PERCENT_DONE);
        m_pDiscoveryTaskSemaphore->release();
        ++m_uiDiscoveryThreadNum;
        m_bIsDiscoveryRunning = false;
        return KEP_FAIL;
    }
    ++m_uiDiscoveryThreadNum;
    return 0;
}

void CAdapterSdkBase::StopSearchDevice() {
    SetSendProbeStatus(Send_Probe_Status_Idel);
    UpdateDiscoveryPrecent(PERCENT_DONE);
    m_bIsDiscoveryRunning = false;
}

void CAdapterSdkBase::UpdateDiscoveryDeviceList(_DeviceDiscoveryInfo& found) {
    if (!m_bIsDiscoveryRunning) return;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_DevceDiscoveryInfoMutex);
        m_DevceDiscoveryInfo.push_back(found);
    }
    char ip[sizeof(found.szIp) + 1] = {0};
    memcpy(ip, found.szIp, sizeof(found.szIp));
    KEP_LOGLINE_INFO("UpdateDiscoveryDeviceList", "Device[%s] has added to list.", ip);
}

void CAdapterSdkBase::UpdateDiscoveryPrecent(unsigned int percent) {
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_UpdatePrecentMutex);
        m_uiPrecent = percent;
    }
    KEP_LOGLINE_INFO("UpdateDiscoveryPrecent", "Precent update to [%u].", percent);
}

void CAdapterSdkBase::UpdateDiscoveryPrecentSelf() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_UpdatePrecentMutex);
    if (m_uiPrecent == PERCENT_DONE) {
        // already finished
    } else if (m_uiDevNumNeedProbe > 0 && m_uiDevNumHasMatched == m_uiDevNumNeedProbe) {
        KEP_LOGLINE_INFO("UpdateDiscoveryPrecentSelf", "Discovery task is finished as all device[%lu] had found.",
                         static_cast<unsigned long>(m_uiDevNumHasMatched));
        m_uiPrecent = PERCENT_DONE;
    } else {
        ++m_uiProcessRateIndex;
        if (m_uiProcessRateIndex < PERCENT_STEPS) {
            m_uiPrecent = PERCENT_STEP * m_uiProcessRateIndex;
        } else if (GetSendProbeStatus() == Send_Probe_Status_Running) {
            KEP_LOGLINE_INFO("UpdateDiscoveryPrecentSelf", "Discovery task is running as probe task does not finish.");
            m_uiPrecent = PERCENT_WAIT_PROBE;
        } else {
            KEP_LOGLINE_INFO("UpdateDiscoveryPrecentSelf", "Discovery task is finished as time out.");
            m_uiPrecent = PERCENT_DONE;
        }
    }
    KEP_LOGLINE_INFO("UpdateDiscoveryPrecentSelf", "Send with [%u] times and precent[%u].", m_uiProcessRateIndex,
                     m_uiPrecent);
}

int CAdapterSdkBase::GetLocalIpRange(_DISCOVERY_IP_INFO& range) {
    const std::string ip = CVuzConfigMgr::Instance()->GetConfValue("VUZ_MESSAGE_IP", "127.0.0.1");
    if (!VuzUtility().IsIPv4(ip.c_str())) {
        KEP_LOGLINE_ERROR(KEP_IP_INVALID, "GetLocalIpRange", "Local IP[%s] is invalid.", ip.c_str());
        return KEP_IP_INVALID;
    }
    const std::string prefix = ip.substr(0, ip.rfind('.') + 1);
    int n = snprintf(range.strStartIp, sizeof(range.strStartIp), "%s1", prefix.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof(range.strStartIp)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetLocalIpRange", "snprintf_s strStartIp failed");
        return KEP_FAIL;
    }
    n = snprintf(range.strEndIp, sizeof(range.strEndIp), "%s255", prefix.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof(range.strEndIp)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetLocalIpRange", "snprintf_s strEndIp failed");
        return KEP_FAIL;
    }
    return 0;
}

std::list<std::string> CAdapterSdkBase::ExpandIpRanges(const std::list<_DISCOVERY_IP_INFO>& ranges) {
    std::list<std::string> ips;
    for (const _DISCOVERY_IP_INFO& range : ranges) {
        const std::string start(range.strStartIp, strnlen(range.strStartIp, sizeof(range.strStartIp)));
        const std::string end(range.strEndIp, strnlen(range.strEndIp, sizeof(range.strEndIp)));
        const size_t dot = start.rfind('.');
        const size_t lastPos = (dot == std::string::npos) ? 0 : dot + 1;
        const long first = LeadingNumber(start.substr(lastPos));
        if (first < 0 || first > 255) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "ProcessSendProbeMessage", "Fail to init start[%ld] addr.", first);
            continue;
        }
        long last = LeadingNumber(lastPos <= end.size() ? end.substr(lastPos) : std::string());
        if (last < 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "ProcessSendProbeMessage", "Fail to init end[%ld] addr.", last);
            continue;
        }
        if (last > 255) last = 255;
        const std::string prefix = start.substr(0, lastPos);
        for (long n = first; n <= last; ++n) {
            char ip[17] = {0};
            const int len = snprintf(ip, sizeof(ip), "%s%ld", prefix.c_str(), n);
            if (len < 0 || static_cast<size_t>(len) >= sizeof(ip)) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "ProcessSendProbeMessage", "snprintf_s chIp failed");
                continue;
            }
            ips.push_back(ip);
        }
    }
    return ips;
}

ACE_THR_FUNC_RETURN CAdapterSdkBase::ProcessSendProbeMessage(void* arg) {
    CAdapterSdkBase* self = static_cast<CAdapterSdkBase*>(arg);
    if (self == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "ProcessSendProbeMessage", "Point pThis is null.");
        return reinterpret_cast<ACE_THR_FUNC_RETURN>(static_cast<intptr_t>(KEP_NULL_POINTER));
    }
    pthread_setname_np(pthread_self(), "ProbeSending");
    KEP_LOGLINE_INFO("ProcessSendProbeMessage", "Send probe begin.");
    self->SetSendProbeStatus(Send_Probe_Status_Running);
    bool local = false;
    if (self->m_pDiscDevInfo->DiscDevIpRangeList.empty()) {
        _DISCOVERY_IP_INFO range;
        memset(&range, 0, sizeof(range));
        self->GetLocalIpRange(range);
        self->m_pDiscDevInfo->DiscDevIpRangeList.push_back(range);
        local = true;
    }
    std::list<std::string> ips = ExpandIpRanges(self->m_pDiscDevInfo->DiscDevIpRangeList);
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(self->m_UpdatePrecentMutex);
        self->m_uiDevNumNeedProbe = ips.size();
        self->m_uiDevNumHasMatched = 0;
    }
    KEP_LOGLINE_INFO("ProcessSendProbeMessage", "There are[%lu] device need to probe.",
                     static_cast<unsigned long>(ips.size()));
    if (local) {
        self->SendLocalProbeMessage(ips);
    } else {
        self->SendRemoteProbeMessage(ips);
    }
    self->SetSendProbeStatus(Send_Probe_Status_Finish);
    KEP_LOGLINE_INFO("ProcessSendProbeMessage", "Send probe finished.");
    // Last touch of the object: its destructor may go on once this is released.
    self->m_pDiscoveryTaskSemaphore->release();
    return 0;
}

bool CAdapterSdkBase::SendDiscoveryDevice() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_DevceDiscoveryInfoMutex);
    if (m_pDiscDevInfo == nullptr || m_pDiscCallback == nullptr) {
        m_DevceDiscoveryInfo.clear();
        ACE_Guard<ACE_Recursive_Thread_Mutex> mapGuard(m_DiscoveryDeviceMapMutex);
        m_DiscoveryDeviceMap.clear();
        KEP_LOGLINE_INFO("SendDiscoveryDevice", "Discovery task finish.");
        return false;
    }
    m_pDiscDevInfo->DiscDevInfoList.clear();
    unsigned int percent = 0;
    {
        ACE_Guard<ACE_Recursive_Thread_Mutex> percentGuard(m_UpdatePrecentMutex);
        percent = m_uiPrecent;
    }
    m_pDiscDevInfo->iPercent = static_cast<int>(percent);
    for (const _DeviceDiscoveryInfo& found : m_DevceDiscoveryInfo) {
        const std::string ip(found.szIp, strnlen(found.szIp, sizeof(found.szIp)));
        bool added = false;
        {
            ACE_Guard<ACE_Recursive_Thread_Mutex> mapGuard(m_DiscoveryDeviceMapMutex);
            added = m_DiscoveryDeviceMap.insert(std::make_pair(ip, ip)).second;
        }
        if (added) {
            {
                ACE_Guard<ACE_Recursive_Thread_Mutex> percentGuard(m_UpdatePrecentMutex);
                ++m_uiDevNumHasMatched;
            }
            m_pDiscDevInfo->DiscDevInfoList.push_back(found);
        } else {
            KEP_LOGLINE_INFO("SendDiscoveryDevice", "Device[%s] has send to scu.", ip.c_str());
        }
    }
    m_pDiscCallback(m_pDiscDevInfo);
    m_DevceDiscoveryInfo.clear();
    if (percent == PERCENT_DONE) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> mapGuard(m_DiscoveryDeviceMapMutex);
        m_DiscoveryDeviceMap.clear();
        KEP_LOGLINE_INFO("SendDiscoveryDevice", "Discovery task finish.");
        return false;
    }
    return true;
}

ACE_THR_FUNC_RETURN CAdapterSdkBase::ProcessSendDiscoveryDevice(void* arg) {
    CAdapterSdkBase* self = static_cast<CAdapterSdkBase*>(arg);
    if (self == nullptr) return 0;
    pthread_setname_np(pthread_self(), "DiscoveryDevice");
    ACE_OS::sleep(ACE_Time_Value(0, 500000));
    for (;;) {
        if (self->GetUpdatePrecentMode() == Update_Precent_Mode_Initiative) self->UpdateDiscoveryPrecentSelf();
        if (!self->SendDiscoveryDevice()) break;
        ACE_OS::sleep(ACE_Time_Value(1, 0));
    }
    self->OnDiscoveryDeviceFinish();
    // Last touch of the object: its destructor may go on once this is released.
    self->m_pDiscoveryTaskSemaphore->release();
    return 0;
}
