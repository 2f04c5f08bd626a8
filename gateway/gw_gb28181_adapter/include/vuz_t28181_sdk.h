// CT28181SDK: the GB/T 28181 adapter's SDK object (process-wide, made by
// CreateSDK). It starts the SIP stack, queues the devices' requests (bounded
// by SIP_QUEUE_SIZE messages) for its one worker thread "T28181MsgProc",
// which dispatches them one at a time, and keeps the device table by connect
// ID under a recursive mutex. The gateway's threads create and look up
// devices and take SNs and Call-IDs while the worker runs.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <unordered_map>

#include <ace/Message_Queue_T.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Thread_Mutex.h>

#include "AdapterSdkBase.h"
#include "SipStack/SipStackAgentCfg.h"
#include "SipStack/SipStackAgentMsg.h"
#include "SipStack/SipStackAgentMsgHandler.h"
#include "VuzAlarmInfoMap.h"
#include "Xml.h"
#include "vuz_t28181_alarm_trans.h"
#include "vuz_t28181_catalog_info.h"

class CT28181Dev;

typedef std::unordered_map<std::string, CT28181Dev*> T28181DEV_HANDLE_MAP;
typedef ACE_Message_Queue<ACE_MT_SYNCH> T28181_SIP_QUEUE;

extern "C" int CreateSDK(CAdapterSdkBase** sdk);

class CT28181SDK : public CAdapterSdkBase {
public:
    CT28181SDK();
    ~CT28181SDK() override;

    static CT28181SDK* Instance();
    static void Instance(CT28181SDK* sdk);

    int ModifyListenIp(const std::string& ip) override;
    bool Init(const char* ip) override;
    int CreateDevice(const MainDeviceInfo& info, CAdapterDevBase*& dev) override;
    void SetCommonMessageCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* func) override;
    void SetAlarmMessageCallback(ADAPTER_ALARM_CALLBACK* func) override;
    void SetSipMessageCallback(ADAPTER_SIP_MESSAGE_CALLBACK* func) override;
    void SetMedisStatusMessageCallback(ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK* func) override;
    KEP_INT32 setSipStackLogSwitch(KEP_UINT32 on) override;

    static ADAPTER_SIP_MESSAGE_CALLBACK* GetSipMessageCallback() { return m_pMsgCallback; }
    static int64_t GetHeartBeatTime() { return m_tHeartBeatTime; }

    // 0 and dev when the connect ID is filed, 1 otherwise.
    int GetDevInfo(const char* connectId, CT28181Dev*& dev);
    std::string getDevIdByConnectId(const std::string& connectId);
    static std::string GetT28181CmdSn();
    static std::string getT28181CallId();
    static std::string GetT28181RecordSearchSn();
    T28181_SIP_QUEUE* getSipQueue() { return m_pSipQueue; }
    // The queue's bound in messages (SIP_QUEUE_SIZE).
    size_t getSipQueueLimit() const { return m_uiSipQueueLimit; }
    int registerHandler(KepVesk::SipStack::SipStackAgentMsgHandler* handler);

    // Registration (digest) and the device table.
    int handleRegist(KepVesk::SipStack::SipStackAgentMsg* msg);
    // GB 35114 REGISTER, step 1 (capability: 401 with the agreed algorithms
    // and Random1) and step 2 (checks, VKEK, Sign2: 200, or 403); 0 or 1.
    int handleGB35114Capability(CT28181Dev* dev, KepVesk::SipStack::SipStackAgentMsg* msg, GB35114_HEADER header);
    int handleGB35114Bidirection(CT28181Dev* dev, KepVesk::SipStack::SipStackAgentMsg* msg, GB35114_HEADER header);
    // After a 200: log out on expiry 0, else file the protocol type, re-arm,
    // and mark the device information as wanted (or refresh the keep-alive).
    int AfterRegistered(CT28181Dev* dev, KepVesk::SipStack::SipStackAgentMsg* msg);
    int AddT28181Dev(std::string connectId, CT28181Dev* dev);
    int SaveSipHandleWithDeviceID(std::string deviceId);
    int RemoveT28181Dev(std::string connectId);

    // Keep-alive, device information, media status.
    int handleKeepalive(KepVesk::SipStack::SipStackAgentMsg* msg);
    int parseKeepaliveInfo(const std::string& body, std::string& deviceId);
    int handleDeviceInfo(KepVesk::SipStack::SipStackAgentMsg* msg);
    int parseDeviceInfo(const std::string& body, std::string& deviceId, VUZ_DEVICE_ABILITY_INFO& ability);
    int handleMediaStutus(KepVesk::SipStack::SipStackAgentMsg* msg);

    // Catalog answers and notices.
    void HandleCatalogNotify(KepVesk::SipStack::SipStackAgentMsg* msg);
    void handleDeviceCatalogResp(KepVesk::SipStack::SipStackAgentMsg* msg);
    // 0, or 1 when the body cannot be read.
    int ParseSipCatalogAndSendXml(std::string body, CT28181Dev* dev, bool bIsMessage);
    static _CATALOG_DEV_STATUS ConverStrStatusEnum(const std::string& status);
    // The longest prefix of a GB2312 text of at most maxBytes that ends at a
    // character boundary (a byte from 0x81 starts a two-byte character).
    static std::string CutGb2312(const std::string& text, size_t maxBytes);

    // Alarm and mobile-position notices.
    void HandleAlarmNotify(KepVesk::SipStack::SipStackAgentMsg* msg);
    int ParseSipAlarmXml(std::string body, T28181_ALARM_STRU* info, std::string& strAlarmID);
    // True when the element has text that fits `size` with its terminator (copied).
    static bool GetXmlElemValue(VESK::CXml& xml, const std::string& path, char* value, unsigned int size);
    int ConvertAlarmToKEP(CT28181Dev* dev, const T28181_ALARM_STRU& info, KEP_ALARM_REPORT& report);
    void HandleMobilePositionNotify(KepVesk::SipStack::SipStackAgentMsg* msg);
    int parseMobilePos(const std::string& body, const std::string& devId, _VUZ_PU_MOBILE_POS_INFO_STRU& pos);

    // Answers to the adapter's device queries.
    void handleDeviceControlResp(KepVesk::SipStack::SipStackAgentMsg* msg);
    void handlePresetQuery(KepVesk::SipStack::SipStackAgentMsg* msg);
    void handleHomePositionQuery(KepVesk::SipStack::SipStackAgentMsg* msg);
    void handleConfigDownload(KepVesk::SipStack::SipStackAgentMsg* msg);

    // The receive path.
    int createSipMsgProc();
    static ACE_THR_FUNC_RETURN handleSipMsg(void* arg);
    int DispatchSipMsg(KepVesk::SipStack::SipStackAgentMsg* msg);
    void DoMessage(KepVesk::SipStack::SipStackAgentMsg* msg);
    void DoNotify(KepVesk::SipStack::SipStackAgentMsg* msg);

    // Start-up of the SIP stack.
    bool InitServer(const char* listenIp);
    // Fills the agent settings and the queue bound; 0, or 1 for a
    // SIP_QUEUE_SIZE that is not a number from 1 to 1000000.
    int ParseT28181SipInitCfg(KepVesk::SipStack::SipStackAgentCfg& cfg, uint64_t& maxQueue, const char* listenIp);

private:
    bool m_bInit = false;
    static std::atomic<int32_t> m_nRun;
    static int64_t m_tHeartBeatTime;
    static ADAPTER_COMMON_MESSAGE_CALLBACK* m_pComMsgCallback;
    static ADAPTER_ALARM_CALLBACK* m_pAlarmCallback;
    static ADAPTER_SIP_MESSAGE_CALLBACK* m_pMsgCallback;
    static ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK* m_pMedisStatusCallback;
    static CT28181SDK* m_pSdkInstance;
    KepVesk::SipStack::SipStackAgentMsgHandler* m_sipHandler = nullptr;  // owned
    T28181_SIP_QUEUE* m_pSipQueue = nullptr;                             // owned
    size_t m_uiSipQueueLimit = 1000;
    static uint32_t T28181CmdSn;
    static uint32_t T28181RecordSearchCmdSn;
    static ACE_Thread_Mutex m_SnMutex;
    static ACE_Thread_Mutex m_RecordSearchSnMutex;
    DEVICE_ALARM_INFO_MAP m_T28181AlarmInfoMap;
    T28181DEV_HANDLE_MAP m_T28181DevMap;  // guarded by m_T28181DevMapMutex
    ACE_Recursive_Thread_Mutex m_T28181DevMapMutex;
    bool m_bWorkerStarted = false;
    ACE_thread_t m_workerTid{};
};
