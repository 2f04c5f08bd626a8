// CAdapterSdkBase: the one object of an adapter plug-in (CreateSDK). The
// gateway service initialises it with the listen address, registers its six
// callbacks, creates device objects through it, runs device discovery and
// passes O&M settings (security switch, IP whitelist, log switches).
//
// Threads: the gateway calls it from its service and reactor threads; the
// adapter reports through the callbacks from its own threads. Discovery runs
// two detached threads (a probe thread and a sender thread); the discovery
// state is guarded as marked below. The whitelist is replaced and tested under
// m_IpWhitelistMutex, so a test sees either the old or the new list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Task_T.h>
#include <ace/Thread_Mutex.h>
#include <ace/Thread_Semaphore.h>

#include "DiscoveryDeviceInfo.h"
#include "vuz_adapter_datatype.h"

class CAdapterDevBase;
class CAdapterSdkBase;

// Callbacks of the gateway service (plain functions, called from the
// adapter's threads; they must not keep the references beyond the call).
typedef void ADAPTER_COMMON_MESSAGE_CALLBACK(ADAPTER_COMMON_MESSAGE& message);
typedef void ADAPTER_ALARM_CALLBACK(KEP_ALARM_REPORT& report);
typedef void ADAPTER_SIP_MESSAGE_CALLBACK(const char* mainDevId, SIP_MESSGE_TYPE type, const void* record);
typedef void ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK(std::string serviceId, std::string notifyType);
typedef void ADAPTER_REGISTER_MESSAGE_CALLBACK(const char* text);
typedef void ADAPTER_DISCOVERY_DEVICE_CALLBACK(CDiscoveryDeviceInfo* info);

// State of the sending of discovery probes.
typedef enum _SEND_PEOBE_STATUS : int32_t {
    Send_Probe_Status_Idel = 0,
    Send_Probe_Status_Running = 1,
    Send_Probe_Status_Finish = 2
} SEND_PEOBE_STATUS;

// Who computes the discovery progress: the base, once a second (0), or the
// adapter through UpdateDiscoveryPrecent (1).
typedef enum _UPDATE_PRECENT_MODE : int32_t {
    Update_Precent_Mode_Initiative = 0,
    Update_Precent_Mode_Passive = 1
} UPDATE_PRECENT_MODE;

// Entry point of every adapter plug-in: stores the plug-in's one SDK object
// (made on the first call, the same one later) in *sdk. 0, or 109100004 when
// it cannot be allocated.
extern "C" typedef int (*CreateSDKFunc)(CAdapterSdkBase** sdk);

class CAdapterSdkBase : public ACE_Task<ACE_MT_SYNCH> {
public:
    CAdapterSdkBase();
    // Stops a running discovery and waits for its threads to end, then frees
    // the discovery record and semaphore. A derived adapter stops its probe
    // in its own destructor, since the probe thread calls its slots.
    virtual ~CAdapterSdkBase();

    // Slots 30 to 50, in this order.
    // 0; an adapter moves its listening endpoint to the new local address.
    virtual int ModifyListenIp(const std::string& ip);
    // Starts the adapter on its listen address; true when ready.
    virtual bool Init(const char* ip) = 0;
    // The adapter's device object for one main device in dev; 0 or a code.
    virtual int CreateDevice(const MainDeviceInfo& info, CAdapterDevBase*& dev) = 0;
    // 0 when the discovery runs; 119101350 for a null request; 189108030
    // while a discovery runs; 1 when a thread cannot be started. The caller
    // keeps the request. Waits until the threads of an earlier discovery
    // have ended.
    virtual int StartSearchDevice(CDiscoveryDeviceInfo* request);
    // Probe status idle, progress 100, running flag cleared.
    virtual void StopSearchDevice();
    // 189108033 (unsupported) in the base.
    virtual int ValidateDevice(VALIDATE_DEVICE_INFO& info);
    // The base setters ignore the function, except the discovery one.
    virtual void SetCommonMessageCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* func);
    virtual void SetAlarmMessageCallback(ADAPTER_ALARM_CALLBACK* func);
    virtual void SetSipMessageCallback(ADAPTER_SIP_MESSAGE_CALLBACK* func);
    virtual void SetMedisStatusMessageCallback(ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK* func);
    virtual void SetExtSysMessageCallback(ADAPTER_REGISTER_MESSAGE_CALLBACK* func);
    // Stores the function when it is non-null and none is stored yet.
    virtual void SetDiscoveryDeviceCallback(ADAPTER_DISCOVERY_DEVICE_CALLBACK* func);
    // 1 in the base.
    virtual int NotifyDevBatch(const char* nvrIp, unsigned long handle);
    // 1 in the base.
    virtual int EnableSDKSecurityCfg(bool enable);
    // Replaces the whitelist with a copy of the ranges (inclusive, host order).
    virtual void LoadIpWhitelist(std::list<std::pair<uint32_t, uint32_t>>& ranges);
    // True when the address (a text that is no IPv4 address counts as
    // 0.0.0.0) lies in a range of the whitelist; an empty list admits nobody.
    virtual bool CheckIpInWhitelist(const std::string& peerIp);
    // 1 in the base.
    virtual KEP_INT32 setSipStackLogSwitch(KEP_UINT32 on);
    // 1 in the base.
    virtual KEP_INT32 SetSDKLogSwitch(KEP_UINT32 on);
    // Called once when a discovery's sender thread ends; nothing in the base.
    virtual void OnDiscoveryDeviceFinish();
    // The protocol's probe of the local segment / of each listed address;
    // called once per discovery from the probe thread; nothing in the base.
    virtual void SendLocalProbeMessage(std::list<std::string>& ips);
    virtual void SendRemoteProbeMessage(std::list<std::string>& ips);

    void SetServerIP(const std::string& ip) { m_strServerIP = ip; }
    std::string GetServerIP() const { return m_strServerIP; }
    void SetSendProbeStatus(SEND_PEOBE_STATUS status) { m_enSendProbeStatus = status; }
    SEND_PEOBE_STATUS GetSendProbeStatus() { return m_enSendProbeStatus; }
    void SetUpdatePrecentMode(UPDATE_PRECENT_MODE mode) { m_enUpdatePrecentMode = mode; }
    UPDATE_PRECENT_MODE GetUpdatePrecentMode() { return m_enUpdatePrecentMode; }

    // Deletes every non-null value of an adapter's alarm-mapping table (a map
    // from a text to an owned record pointer), then empties it; 0.
    template <class MAP>
    static int FreeAlarmInfoMap(MAP& map) {
        for (auto it = map.begin(); it != map.end(); ++it) {
            delete it->second;
            it->second = nullptr;
        }
        map.clear();
        return 0;
    }

    // Discovery. The range of the gateway's own /24 segment (from
    // VUZ_MESSAGE_IP): 0, 109100048 for an invalid address, 1 when a text
    // cannot be written.
    int GetLocalIpRange(_DISCOVERY_IP_INFO& range);
    // Called by the adapter for every answer to a probe; kept only while a
    // discovery runs.
    void UpdateDiscoveryDeviceList(_DeviceDiscoveryInfo& found);
    // For adapters in passive mode.
    void UpdateDiscoveryPrecent(unsigned int percent);
    // The base's own progress step (mode Update_Precent_Mode_Initiative).
    void UpdateDiscoveryPrecentSelf();
    // One pass of the sender thread: hands the newly found devices to the
    // callback; false when the discovery has ended.
    bool SendDiscoveryDevice();
    // Thread bodies; the argument is the SDK object.
    static ACE_THR_FUNC_RETURN ProcessSendProbeMessage(void* arg);
    static ACE_THR_FUNC_RETURN ProcessSendDiscoveryDevice(void* arg);

    // The addresses a range list expands to (at most 256 per range), as the
    // probe thread makes them.
    static std::list<std::string> ExpandIpRanges(const std::list<_DISCOVERY_IP_INFO>& ranges);

protected:
    ADAPTER_DISCOVERY_DEVICE_CALLBACK* m_pDiscCallback;
    std::string m_strServerIP;
    CDiscoveryDeviceInfo* m_pDiscDevInfo;                  // owned
    unsigned int m_uiPrecent;                              // guarded by m_UpdatePrecentMutex
    std::list<_DeviceDiscoveryInfo> m_DevceDiscoveryInfo;  // guarded by m_DevceDiscoveryInfoMutex
    ACE_Recursive_Thread_Mutex m_DevceDiscoveryInfoMutex;
    bool m_bIsDiscoveryRunning;
    ACE_Recursive_Thread_Mutex m_UpdatePrecentMutex;
    unsigned int m_uiProcessRateIndex;  // guarded by m_UpdatePrecentMutex
    volatile SEND_PEOBE_STATUS m_enSendProbeStatus;
    volatile UPDATE_PRECENT_MODE m_enUpdatePrecentMode;
    std::map<std::string, std::string> m_DiscoveryDeviceMap;  // guarded by m_DiscoveryDeviceMapMutex
    ACE_Recursive_Thread_Mutex m_DiscoveryDeviceMapMutex;
    size_t m_uiDevNumNeedProbe;                       // guarded by m_UpdatePrecentMutex
    size_t m_uiDevNumHasMatched;                      // guarded by m_UpdatePrecentMutex
    ACE_Thread_Semaphore* m_pDiscoveryTaskSemaphore;  // owned
    unsigned int m_uiDiscoveryThreadNum;              // threads of the last discovery that release the semaphore
    std::list<std::pair<uint32_t, uint32_t>> m_listIpWhitelistPair;  // guarded by m_IpWhitelistMutex
    ACE_Thread_Mutex m_IpWhitelistMutex;

private:
    CAdapterSdkBase(const CAdapterSdkBase&) = delete;
    CAdapterSdkBase& operator=(const CAdapterSdkBase&) = delete;
};
