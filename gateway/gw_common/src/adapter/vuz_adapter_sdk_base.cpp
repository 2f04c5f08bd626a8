#include <ace/Guard_T.h>

#include "AdapterSdkBase.h"

#include <arpa/inet.h>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

CAdapterSdkBase::CAdapterSdkBase()
    : m_pDiscCallback(nullptr),
      m_pDiscDevInfo(BP_New<CDiscoveryDeviceInfo>(BP_MEM_ID_MAX)),
      m_uiPrecent(0),
      m_bIsDiscoveryRunning(false),
      m_uiProcessRateIndex(0),
      m_enSendProbeStatus(Send_Probe_Status_Idel),
      m_enUpdatePrecentMode(Update_Precent_Mode_Passive),
      m_uiDevNumNeedProbe(0),
      m_uiDevNumHasMatched(0),
      m_pDiscoveryTaskSemaphore(nullptr),
      m_uiDiscoveryThreadNum(0) {}

CAdapterSdkBase::~CAdapterSdkBase() {
    if (m_pDiscoveryTaskSemaphore != nullptr) {
        // Let the sender thread end at its next pass, then wait for every
        // thread of the discovery: they use this object until they end.
        CAdapterSdkBase::StopSearchDevice();
        for (unsigned int i = 0; i < m_uiDiscoveryThreadNum; ++i) m_pDiscoveryTaskSemaphore->acquire();
        BP_Delete(m_pDiscoveryTaskSemaphore, BP_MEM_ID_MAX);
    }
    BP_Delete(m_pDiscDevInfo, BP_MEM_ID_MAX);
    m_DiscoveryDeviceMap.clear();
}

int CAdapterSdkBase::ModifyListenIp(const std::string& /*ip*/) { return 0; }

int CAdapterSdkBase::ValidateDevice(VALIDATE_DEVICE_INFO& /*info*/) { return KEP_VUZ_DEV_UN_SUPPORT; }

void CAdapterSdkBase::SetCommonMessageCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* /*func*/) {}
void CAdapterSdkBase::SetAlarmMessageCallback(ADAPTER_ALARM_CALLBACK* /*func*/) {}
void CAdapterSdkBase::SetSipMessageCallback(ADAPTER_SIP_MESSAGE_CALLBACK* /*func*/) {}
void CAdapterSdkBase::SetMedisStatusMessageCallback(ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK* /*func*/) {}
void CAdapterSdkBase::SetExtSysMessageCallback(ADAPTER_REGISTER_MESSAGE_CALLBACK* /*func*/) {}

void CAdapterSdkBase::SetDiscoveryDeviceCallback(ADAPTER_DISCOVERY_DEVICE_CALLBACK* func) {
    if (func != nullptr && m_pDiscCallback == nullptr) m_pDiscCallback = func;
}

int CAdapterSdkBase::NotifyDevBatch(const char* /*nvrIp*/, unsigned long /*handle*/) { return KEP_FAIL; }

int CAdapterSdkBase::EnableSDKSecurityCfg(bool /*enable*/) { return KEP_FAIL; }

void CAdapterSdkBase::LoadIpWhitelist(std::list<std::pair<uint32_t, uint32_t>>& ranges) {
    std::list<std::pair<uint32_t, uint32_t>> copy(ranges);
    ACE_Guard<ACE_Thread_Mutex> guard(m_IpWhitelistMutex);
    m_listIpWhitelistPair.swap(copy);
}

bool CAdapterSdkBase::CheckIpInWhitelist(const std::string& peerIp) {
    in_addr addr{};
    if (inet_pton(AF_INET, peerIp.c_str(), &addr) != 1) addr.s_addr = 0;
    const uint32_t host = ntohl(addr.s_addr);
    ACE_Guard<ACE_Thread_Mutex> guard(m_IpWhitelistMutex);
    for (const auto& range : m_listIpWhitelistPair) {
        if (range.first <= host && host <= range.second) return true;
    }
    return false;
}

KEP_INT32 CAdapterSdkBase::setSipStackLogSwitch(KEP_UINT32 /*on*/) { return KEP_FAIL; }

KEP_INT32 CAdapterSdkBase::SetSDKLogSwitch(KEP_UINT32 /*on*/) { return KEP_FAIL; }

void CAdapterSdkBase::OnDiscoveryDeviceFinish() {}

void CAdapterSdkBase::SendLocalProbeMessage(std::list<std::string>& /*ips*/) {}

void CAdapterSdkBase::SendRemoteProbeMessage(std::list<std::string>& /*ips*/) {}
