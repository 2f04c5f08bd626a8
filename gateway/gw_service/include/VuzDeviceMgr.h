// The gateway's device registry: every main device it serves, keyed by
// device code, every channel of those devices, keyed by channel code, and
// the device on whose behalf each outgoing request (by sequence id) was sent.
// One process-wide object, built when the gateway service is loaded; it
// installs itself as the device registry of the gateway's links and reactors.
// Ownership: a record or channel bound in a table belongs to the registry
// until it is unbound; whoever unbinds it (FindMainDeviceAndUnbind) owns it.
// Thread: every operation may be called from any thread; each table has its
// own recursive mutex and no operation holds both table locks at once.
// Results: 0 success; 1 failure; KEP_NULL_POINTER (119101350) a null record;
// KEP_VUZ_FIND_LENS_INVALID (189109015) an unknown channel; 189108005 a
// command for an unknown device.
#pragma once

#include <ace/Message_Block.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Task.h>

#include <condition_variable>
#include <cstdint>
#include <list>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "VuzAlarmInfoMap.h"
#include "VuzDeviceInfo.h"
#include "VuzDeviceRegistry.h"
#include "VuzLensDevice.h"

struct VUZ_35114_CONFIG_INFO;

enum PRODUCT_TYPE { MPU = 0, MDU = 1 };
// Becomes MDU for the rest of the process once more than 256 main devices are registered.
extern "C" PRODUCT_TYPE g_enProductType;

class CAdapterSdkBase;

namespace BP {

class CMainDevice;

// A picture waiting for its upload address: the camera and the local picture file.
struct DEV_SNAPSHOT_URL_INFO {
    DEV_SNAPSHOT_URL_INFO();
    // A camera code of 32 characters or more leaves the code empty.
    DEV_SNAPSHOT_URL_INFO(const char* pCameraID, const char* pContentID);
    char m_chCameraCode[32];
    std::string m_strContentID;
};

// An adapter's batch handle for a device.
struct DEV_SDK_HANDLE {
    DEV_SDK_HANDLE() : m_pAdapterSdk(nullptr), m_nHandle(0) {}
    CAdapterSdkBase* m_pAdapterSdk;
    uint64_t m_nHandle;
};

typedef std::unordered_map<std::string, CDeviceInfo*> DEV_ID_MAP;
typedef std::unordered_map<std::string, CLensDevice*> SUB_DEV_ID_MAP;
typedef std::map<std::string, uint32_t> GB35114_SER_ALARM_MAP;

class CDeviceMgr : public ACE_Task<ACE_MT_SYNCH>, public IVuzDeviceRegistry {
public:
    static CDeviceMgr& Instance();
    ~CDeviceMgr() override;

    // Opens the message queue (1 MiB marks); 0, or 1.
    int Init();
    // Removes every main device (DelMainDevice) and destroys the records.
    void Uninit();

    // --- main devices ---
    int AddMainDevice(CDeviceInfo* pDeviceInfo);
    // Unbinds the device, destroys its channels and queues a delete command on
    // its reactor; the record is then destroyed by the registry once the
    // reactor has been told. 0, or 1 when absent.
    int DelMainDevice(const std::string& strDevID);
    // Marks and deletes the device (and, for an eNVR, the devices behind it);
    // a GB/T 28181 device with several inputs first releases its channels. 0.
    int DelDevice(const std::string& strDevCode);
    int DelDeviceByList(std::list<CDeviceInfo*>& listDev);
    int GetMainDevNum();
    // Sum of the devices behind the registered external alarm systems.
    void GetExtDevCount(int& iExtDevCount);
    CDeviceInfo* FindMainDevice(const std::string& strDevID);
    CDeviceInfo* FindMainDeviceByIP(const std::string& strDevIP);
    CDeviceInfo* FindMainDeviceAndUnbind(const std::string& strDevID);
    CDeviceInfo* FindMainDeviceAndMod(CDeviceInfo* pNewDevInfo);
    std::list<CDeviceInfo*> GetIPCDevInfoByeNvrCode(const std::string& strNvrCode,
                                                    std::list<CDeviceInfo*>& listDevInfo);
    std::list<std::string> GetDevListByNVRCode(const std::string& strNvrCode, std::list<std::string>& listDevCode);
    void GetMainDevIPList(std::list<std::string>& listDevIP);
    bool IsExistDevice(const std::string& strDevIp);
    bool IsMainDevTimeOut(CDeviceInfo* pDeviceInfo);
    int IsExistMainDevThreadBlock();
    int transSubIdToMainId(const std::string& strSubID, std::string& strMainDevID);

    // --- channels ---
    int AddSubDevice(CLensDevice* pLens);
    int DelSubDevice(const std::string& strDevID);
    int DelSubDeviceByMainDevID(const std::string& strMainDevID);
    int GetSubDeviceListByMainDevID(const std::string& strMainDevID, std::list<CLensDevice*>& listLensDev);
    int StopHomePositionGuardTimer(const std::string& strMainDevID);
    // The channel of a 20-character code (exact, then "1" at 17, then at 12).
    CLensDevice* FindSubDevice(const std::string& strDevID);
    bool IsSubDevExist(const std::string& strSubDevID);
    void FindSubDevByMainDevID(const std::string& strDevID, SUB_DEV_ID_MAP& tmpSubDevMap);
    void FindSubDevByMainDevIDAndUnbind(const std::string& strDevID);

    // --- admission and cluster address ---
    // Admits a main device: the protocol's adapter plug-in (installed when
    // needed), the configured default port, the adapter device, the channel of
    // an IPC behind an eNVR, the registry entry, the state and the login
    // timer (the device needs its reactor). 0; KEP_NULL_POINTER;
    // KEP_VUZ_ADD_MAIN_DEV_ERROR (189108002) protocol above 106 or registry
    // refused; KEP_VUZ_UN_SUPPORT_PROTOCOL (189108028) VSP not enabled;
    // KEP_VUZ_LOAD_PLUGIN_ERROR (189108003); KEP_VUZ_GET_DEV_PORT_ERROR
    // (189108004) no plug-in entry; 1 mediator not ready, adapter device not
    // created or login timer not started. On failure the caller keeps and
    // deletes the device (it is not in the registry).
    int HandleAddMainDevice(CMainDevice* pDeviceInfo, const std::string& strSCULinkID);
    // Listening adapters back to the local address, "local" reported; 0.
    int HandleClusterDisable();
    // ChangeT28181FloatIp, logged on failure; its result.
    int HandleClusterTaskShiftIn(int iType, std::string strFloatIp);
    // Type 0: HandleClusterDisable. Otherwise the listening adapters move to
    // the float address and "cloud" is reported; 0, or 1 when an adapter refuses.
    int ChangeT28181FloatIp(int iType, std::string strFloatIp);

    // --- requests, adapter events, shutdown ---
    // Queues the command on the device's reactor; 0, 1 or 189108005.
    int PushMsgCmd(const std::string& mainCode, const CVuzZorvCmd_& vuzZorvCmd);
    // Passes an adapter event record (read at the block's read pointer, not freed).
    void ProcessSdkException(const ACE_Message_Block* pMb) override;
    // Deletes every external alarm system of the control-unit link.
    void DelAllExtSys(const std::string& strNetEleId);
    // Stops every device's login timer and every channel's streams.
    void StopAllDevStream();
    int BindDevID2RespMap(int iSeqID, const std::string& strDevID);
    std::string GetReqDevID(int iSeqID) override;
    int UnBindDevID2RespMap(int iSeqID);
    // Snapshot records by request sequence number; a record that cannot be
    // bound has its picture file removed.
    int BindImageContentID2RespMap(int iSeqID, DEV_SNAPSHOT_URL_INFO& stSnapShotInfo);
    int GetReqImageContentID(int iSeqID, DEV_SNAPSHOT_URL_INFO& stSnapShotInfo);
    int UnBindImageContentID2RespMap(int iSeqID);
    // Stream service ids and the media-unit link they are sent to.
    int AddServiceIdAndMuId(const std::string& strServiceId, const std::string& strMuId);
    int DelServiceIdAndMuId(const std::string& strServiceId);
    void GetStreamTaskList(std::list<std::string>& listStreamTaskList, const std::string& strMuId);
    // Stops every stream bound to the media-unit link (its channel found
    // through the stream-task registry; ids without one are skipped).
    void StopStreamByMuId(const std::string& strMuId);
    void GetMuIdByServiceId(std::string strServiceId, std::string& strMuId);
    // Adapter batch handles by device code (a take).
    int BindDevBatchIDMap(const std::string& strID, const DEV_SDK_HANDLE& stSdkHandle);
    int GetDevBatchInfo(const std::string& strID, DEV_SDK_HANDLE& stSdkHandle);
    // Asks the control unit for the batch information of one device.
    void AsynFindDevBatchQst(const char* pChDevID, std::string strSCULinkID);
    // Discovery transaction numbers and the protocol of their search (a take).
    int BindTransIDWithProtocol(const std::string& strTransID, enDevProtocolType enProtocol);
    int FindDiscProtocolByTransID(const std::string& strTransID, enDevProtocolType& enProtocol);
    // GB/T 28181 connect codes and platform camera codes.
    int addConnect2PlatformCodeMap(const std::string& strConnectId, const std::string& strCameraId);
    int delConnect2PlatformCodeMap(const std::string& strConnectId);
    std::string getPlatformCodeByConnectId(std::string strConnectId);
    // Reloads the ability file and copies the device's entry (one video and
    // one audio input when it has none); 0, or the loader's code.
    int GetDeviceAbilityFromConfig(const std::string& strDevId, DEVICE_ABILITY& stDeviceAbility);
    // The "DevCode" member of the message's JSON body; 0, or KEP_PARA_INVALID.
    int GetDevIdFromJsonZorv(ACE_Message_Block* pMb, std::string& deviceId);
    std::string GetMainDevIP(const std::string& strDevID) override;

    // --- GB 35114 state ---
    bool GetMediatorInitStatus();
    void SetMediatorInitStatus(bool bStatus);
    bool GetGB35114ServQueryFlag();
    void SetGB35114ServQueryFlag(bool bFlag);
    // Failure count of a watched server ("ca", "kms", "svs"); 0 for another name.
    uint32_t GetGB35114AlarmReportNum(const std::string& strServer);
    void SetGB35114AlarmReportNum(const std::string& strServer, uint32_t uiCount);
    static bool m_bCloseQueryGB35114SerThread;
    // Initialises the mediator when it is not yet, and starts the server
    // check thread when needed (not for settings without CA, KMS and SVS
    // addresses); 0, or 1 when the configuration folder is unknown.
    int getMediatorInitRes(const VUZ_35114_CONFIG_INFO* pConfig);
    void Start3rdServerCheckThreadOf35114();
    // Stops and joins the check thread (at service stop).
    void StopGB35114CheckThread();
    // One pass of the check: asks the mediator about CA, KMS and SVS and
    // raises or clears the connection alarm per server.
    void CheckGB35114ServersOnce();
    // Seconds between passes (60); tests shorten it.
    void SetGB35114CheckInterval(int seconds) { m_iGB35114CheckInterval = seconds; }

private:
    CDeviceMgr();
    CDeviceMgr(const CDeviceMgr&) = delete;
    CDeviceMgr& operator=(const CDeviceMgr&) = delete;
    // Destroys the records that DelMainDevice took out of the table.
    void DestroyReleased();

    static CDeviceMgr m_instance;

    DEV_ID_MAP m_DevMap;
    ACE_Recursive_Thread_Mutex m_DevMapMutex;
    SUB_DEV_ID_MAP m_SubDevMap;
    ACE_Recursive_Thread_Mutex m_SubDevMapMutex;
    std::map<int, std::string> m_RespDevMap;
    ACE_Recursive_Thread_Mutex m_RespDevMapMutex;
    std::map<int, DEV_SNAPSHOT_URL_INFO> m_ImageContentIdMap;
    ACE_Recursive_Thread_Mutex m_ImageContentIdMapMutex;
    std::unordered_map<std::string, std::string> m_ServiceIdMap;
    ACE_Recursive_Thread_Mutex m_ServiceIdMapMutex;
    std::unordered_map<std::string, DEV_SDK_HANDLE> m_DevSdkHandleMap;
    ACE_Recursive_Thread_Mutex m_DevSdkHandleMapMutex;
    std::unordered_map<std::string, enDevProtocolType> m_DiscProtocolMap;
    ACE_Recursive_Thread_Mutex m_DiscDevInfoMapMutex;
    DEVICE_ABILITY_MAP m_DeviceAbilityMap;
    std::unordered_map<std::string, std::string> m_DevCodeConversionMap;
    ACE_Recursive_Thread_Mutex m_DevCodeConversionMapMutex;
    std::list<CDeviceInfo*> m_ReleasedDevs;
    ACE_Recursive_Thread_Mutex m_ReleasedDevsMutex;
    bool m_bMediatorInitStatus;
    ACE_Recursive_Thread_Mutex m_bMediatorInitStatusMutex;
    ACE_Recursive_Thread_Mutex m_GB35114AlarmReportMutex;
    GB35114_SER_ALARM_MAP m_unGB35114AlarmReportNumMap;
    bool m_bGB35114ServQueryFlag;
    ACE_Recursive_Thread_Mutex m_bGB35114ServQueryFlagMutex;
    std::thread m_gb35114Thread;
    std::mutex m_gb35114StopMutex;
    std::condition_variable m_gb35114Stop;
    int m_iGB35114CheckInterval;
    std::string m_szGB35114Desc[3];  // last failure of ca, kms, svs (check thread only)
};

}  // namespace BP
