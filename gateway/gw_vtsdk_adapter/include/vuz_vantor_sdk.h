// CVantorSDK: the one adapter object of the VTSDK plug-in (CreateSDK). It owns
// the device SDK's initialisation, the registries that lead from SDK handles
// and ids back to device objects, the SDK event callback and the alarm and
// register queues.
//
// Threads: CreateSDK, Init, the callback setters and the first ModifyListenIp
// run on the gateway's plug-in loading thread; later ModifyListenIp calls come
// from a gateway thread (m_strPuListenedIp has its own mutex). The registries
// are used from reactor threads, the SDK's callback threads and the queue
// workers; each is guarded by the mutex named beside it, and no operation
// holds two of them.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>

#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>

#include "AdapterSdkBase.h"
#include "VuzAlarmInfoMap.h"
#include "vtpusdk.h"

class CVantorDev;
class CVantorLens;
class CVantorAlarmQueueFlowControl;
class CVantorRegisterQueueFlowControl;

// What the alarm path needs of a device, so that it never touches the device object.
struct DEV_ALARMCALLBACK_NEED_DATA {
    std::string strMainDevID;
    std::string strSCULinkID;
    enPuDevFormType ePuDevFromType = PU_IPC;
};

typedef std::unordered_map<std::string, CVantorDev*> DEV_ID_MAP_VT;
typedef std::unordered_map<std::string, std::string> VANTOR_IMAGE_SESSION_MAP;
typedef std::unordered_map<std::string, uint64_t> VANTOR_SDK_SESSION_MAP;
typedef std::unordered_map<uint64_t, CVantorDev*> DEV_HANDLE_MAP;
typedef std::unordered_map<uint64_t, const CVantorLens*> LENS_HANDLE_MAP;
typedef std::unordered_map<uint64_t, std::string> IPC_DEV_ID_MAP;
typedef std::map<uint64_t, DEV_ALARMCALLBACK_NEED_DATA> DEV_ALARMCALLBACK_NEED_DATA_MAP;

// The default identity of the discovery device.
extern const char* const strDeviceIPDefault;  // "127.0.0.1"
extern const uint16_t usPortDefault;          // 6060
extern const char* const strUsernameDefault;  // "admin"
extern const char* const strDeviceIDDefault;  // twenty eights

class CVantorSDK : public CAdapterSdkBase {
public:
    CVantorSDK();
    ~CVantorSDK() override;

    static CVantorSDK* Instance() { return m_pSdkInstance; }
    static void Instance(CVantorSDK* sdk) { m_pSdkInstance = sdk; }

    // CAdapterSdkBase
    // 0; 1 when the device SDK refuses (the stored address is then kept).
    int ModifyListenIp(const std::string& ip) override;
    // True when the device SDK is up (or already was); false on any failure.
    bool Init(const char* ip) override;
    // 0 and a new, not logged-in device object; 2 (ENOMEM) when it cannot be made.
    int CreateDevice(const MainDeviceInfo& info, CAdapterDevBase*& dev) override;
    void SetCommonMessageCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* func) override { m_pComMsgCallback = func; }
    void SetAlarmMessageCallback(ADAPTER_ALARM_CALLBACK* func) override { m_pAlarmCallback = func; }
    // Answers a pending registration with a redirect to ip:5060; 0 or 1.
    int NotifyDevBatch(const char* ip, unsigned long handle) override;
    int StartSearchDevice(CDiscoveryDeviceInfo* request) override;
    void StopSearchDevice() override;
    // Logs in once to check the credentials: 0 or the login's code;
    // 119101350 when the temporary device cannot be made.
    int ValidateDevice(VALIDATE_DEVICE_INFO& info) override;
    void SendLocalProbeMessage(std::list<std::string>& ips) override;
    void SendRemoteProbeMessage(std::list<std::string>& ips) override;

    // ACE_Event_Handler: the discovery port.
    ACE_HANDLE get_handle() const override;
    int handle_input(ACE_HANDLE handle) override;

    // Probes every address (UDP port kProbePort) from the discovery port and
    // waits 2 s for answers: 0 sent or stopped; 1 the port cannot be opened.
    int SendRemoteProbe(std::list<std::string>& ips);
    // 0 open and registered with the shared reactor; 1 otherwise.
    int OpenHandle(const std::string& ip, uint16_t port);
    void CloseHandle();
    // Whether a datagram is a well-formed discovery answer (pure; fuzzed).
    static bool IsDiscoveryAnswer(const char* data, size_t length);
    static const uint16_t kProbePort = 8686;

    // Creates and starts the alarm and register queues; false when they cannot be made.
    bool InitQueueFlowCtrl();
    // Stops the queue workers and frees both queues (also at process exit,
    // before ACE shuts down, so no worker outlives it).
    static void FiniQueueFlowCtrl();

    // Registries. Add: 0; 1 key present (kept) or lock failure; 2 null device.
    // Remove / find: 0 present; 1 absent (outputs unchanged).
    int BindDevWithID(const std::string& connectId, CVantorDev* dev);  // 2 also for an empty id
    int UnBindDevWithID(const std::string& connectId);
    int GetDevByID(const std::string& connectId, CVantorDev*& dev);
    int AddDevHandle(uint64_t handle, CVantorDev* dev);
    int RemoveDevHandle(uint64_t handle);
    int GetDevInfo(uint64_t handle, CVantorDev*& dev);
    // Device id (33-byte buffer), address (17-byte buffer) and port of a login handle; 0 or 1.
    int GetDevInfo(uint64_t handle, char* devId, char* ip, uint16_t& port);
    // Main device id and the lens id of a channel; 0, 1 absent, 2 null buffer.
    int GetLensInfo(uint64_t handle, char* devId, size_t devIdSize, unsigned long channel, char* lensId,
                    size_t lensIdSize);
    int AddRealHandle(uint64_t handle, const CVantorLens* lens);
    int RemoveRealHandle(uint64_t handle);
    int AddIpcDevHandle(uint64_t handle, const std::string& codes);  // "camera#entry"
    int RemoveIpcDevHandle(uint64_t handle);
    // Splits the stored "camera#entry" text at the first "#"; 0 or 1.
    int GetIpcDevInfo(uint64_t handle, std::string& entryCode, std::string& cameraCode);
    int BindContentIDToSessionID(const char* contentId, const char* sessionId);
    int BindSDKSessionIDToContentID(const char* contentId, uint64_t sdkSessionId);
    // Take (find and remove) a session of a content id; 0 or 1.
    int SearchSessionIDFromContentID(const char* contentId, std::string& sessionId);
    int SearchSdkSessionIDFromContentID(const char* contentId, uint64_t& sdkSessionId);
    // 0 when the key was new; 1 when an entry was replaced.
    int AddDevAlarmCalData(uint64_t devKey, const DEV_ALARMCALLBACK_NEED_DATA& data);
    int DelDevAlarmCalData(uint64_t devKey);
    int GetDevAlarmCalData(uint64_t devKey, DEV_ALARMCALLBACK_NEED_DATA& data);
    void NotifyDeviceOffline(uint64_t handle);
    // The main device id of a logged-in device that has a lens of that code; 0 or 1.
    int FindMainDevIdOfLens(const std::string& lensCode, std::string& mainDevId);
    // A logged-in device object of this adapter with that device code, or null.
    CVantorDev* FindLocalDev(const std::string& mainDevId);

    void SetPuListenedIp(const std::string& ip);
    std::string GetPuListenedIp();
    bool IsInit() const { return m_bInit; }

    // Device SDK callbacks.
    static LONG pfGetEventInfoCallBack(void* pEvent);
    static LONG AlarmMsgCallBack(PU_ALARM_REPORT* pstAlarmReport, void* pUsrData);
    // True for the device-level alarm types.
    static bool JudgeSubAlarm(const PU_ALARM_REPORT* report);
    // Audio exception (32) with alarm id 1, 2, 3 becomes 90, 91, 92; always 0.
    static LONG ChangeAudioAlarmType(int& alarmType, const PU_ALARM_REPORT* report);

    static ADAPTER_COMMON_MESSAGE_CALLBACK* m_pComMsgCallback;
    static ADAPTER_ALARM_CALLBACK* m_pAlarmCallback;
    static CVantorAlarmQueueFlowControl* pfcAlarmQ;
    static CVantorRegisterQueueFlowControl* pfcRegisterQ;
    static DEVICE_ALARM_INFO_MAP m_VantorAlarmInfoMap;

private:
    static CVantorSDK* m_pSdkInstance;

    bool m_bInit;
    DEV_ID_MAP_VT m_DevIDMap;                    // guarded by m_Mutex
    VANTOR_IMAGE_SESSION_MAP m_ImageSessionMap;  // guarded by m_ImageSessionMapMutex
    ACE_Recursive_Thread_Mutex m_ImageSessionMapMutex;
    VANTOR_SDK_SESSION_MAP m_SdkSessionMap;  // guarded by m_SdkSessionMapMutex
    ACE_Recursive_Thread_Mutex m_SdkSessionMapMutex;
    CVantorDev* m_pDevForDiscover;  // owned
    std::string m_strPuListenedIp;  // guarded by m_ListenIpMutex
    ACE_Thread_Mutex m_ListenIpMutex;
    ACE_Recursive_Thread_Mutex m_Mutex;
    DEV_HANDLE_MAP m_DevMap;    // guarded by m_Mutex
    LENS_HANDLE_MAP m_LensMap;  // guarded by m_Mutex
    ACE_Recursive_Thread_Mutex m_IpcMutex;
    IPC_DEV_ID_MAP m_IpcDevMap;                             // guarded by m_IpcMutex
    DEV_ALARMCALLBACK_NEED_DATA_MAP m_AlarmCalNeedDataMap;  // guarded by m_AlarmCalNeedDataMapMutex
    ACE_Recursive_Thread_Mutex m_AlarmCalNeedDataMapMutex;
    int m_UdpSocket;  // guarded by m_UdpMutex for open/send/close
    ACE_Thread_Mutex m_UdpMutex;
    std::set<std::string> m_probedIps;  // guarded by m_UdpMutex: addresses of this round
};
