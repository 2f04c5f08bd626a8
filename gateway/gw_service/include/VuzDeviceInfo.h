// The record from which every gateway device object derives: what the control
// unit told the gateway about a device, the main-device status machine, the
// binding to the reactor thread that serves the device, its login timer and
// its command queue (on that reactor).
// Thread: used from the service thread, the reactor threads and adapter
// threads. The main-device status is kept under its own mutex and
// m_threadIDMap under m_mutexSetOSD; the other fields are set while the
// record is built and afterwards only on the device's reactor thread.
#pragma once

#include <ace/Event_Handler.h>
#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <string>

#include "AdapterDeviceRecords.h"
#include "AdapterMediaRecords.h"
#include "ISession.h"
#include "VuzAlarmRecords.h"
#include "VuzReactor.h"

namespace BP {

enum _DEV_SIP_PROTOCOL_TYPE {
    DEV_SIP_PROTOCOL_TYPE_NOTSIP = 0,
    DEV_SIP_PROTOCOL_TYPE_T28181 = 1,
    DEV_SIP_PROTOCOL_TYPE_GB35114 = 2
};

enum _PU_CON_STATE {
    PU_CON_STATE_CLOSED = 0,
    PU_CON_STATE_LOGIN = 1,
    PU_CON_STATE_CONNECTIONG = 2,
    PU_CON_STATE_DISCONNECTIONG = 3,
    PU_CON_STATE_REGISTERING = 4,
    PU_CON_STATE_UNREGISTERING = 5,
    PU_CON_STATE_ABILITYREPORTING = 6,
    PU_CON_STATE_RUNNING = 7,
    PU_CON_STATE_SLEEP = 8,
    PU_CON_STATE_ACTIVE = 9,
    PU_CON_STATE_PAUSE = 10
};

enum _DEVICE_REGISTER_TYPE { enDevice_As_None = 0, enDevice_As_Client = 1, enDevice_As_Server = 2 };

enum _MAIN_DEVICE_STATUS {
    enMainDeviceStatus_Idel = 0,
    enMainDeviceStatus_Login = 1,
    enMainDeviceStatus_Wait_Main_Device_Status_Resp = 2,
    enMainDeviceStatus_Wait_Main_Device_Abilities_Resp = 3,
    enMainDeviceStatus_Wait_Sub_Device_Abilities_Resp = 4,
    enMainDeviceStatus_Running = 5,
    enMainDeviceStatus_Invalid = 6
};

enum _PU_STATUS { PU_OFFLINE = 0, PU_ONLINE = 1, PU_DELETE = 2, PU_STATUS_MAX = 3 };

class CDeviceInfo : public ACE_Event_Handler {
public:
    CDeviceInfo();
    virtual ~CDeviceInfo();

    // Extension points of the device classes.
    virtual std::string GetExtUniqueCode() { return std::string(); }
    virtual int SendDevStatusToSCU(_PU_STATUS enStatus, uint32_t uiErrorCode);
    virtual void notifyDevStatusToAdapter(_PU_STATUS enStatus);
    // Devices of an external alarm system (its class overrides it); 0.
    virtual int GetExtSysDevCount() { return 0; }
    // A level-6 line with the device code; 0.
    int handle_exception(ACE_HANDLE fd) override;
    int handle_timeout(const ACE_Time_Value& current_time, const void* act) override;

    void SetDevID(const std::string& v) { m_strDevID = v; }
    std::string GetDevID() const { return m_strDevID; }
    void setConnectID(const std::string& v) { m_strConnectID = v; }
    std::string getConnectID() const { return m_strConnectID; }
    void SetParentCode(const std::string& v) { m_strParentCode = v; }
    std::string GetParentCode() const { return m_strParentCode; }
    void SetDevSN(const std::string& v) { m_strSN = v; }
    std::string GetDevSN() const { return m_strSN; }
    void SetDevFormType(const int& v) { m_eDevFormType = v; }
    int GetDevFormType() const { return m_eDevFormType; }
    void SetDevVendorType(const std::string& v) { m_strVendorType = v; }
    std::string GetDevVenderType() const { return m_strVendorType; }
    void SetDevProtocolType(int v) { m_eDevProtocolType = v; }
    int GetDevProtocolType() const { return m_eDevProtocolType; }
    void SetDevSipProtocolType(int v) { m_eDevSipProtocolType = v; }
    int GetDevSipProtocolType() const { return m_eDevSipProtocolType; }
    void SetDevVideoFormat(const std::string& v) { m_strVideoFormat = v; }
    std::string GetDevVideoFormat() const { return m_strVideoFormat; }
    void SetDevIp(const std::string& v) { m_strIP = v; }
    std::string GetDevIP() const { return m_strIP; }
    void SetCollectionDevType(const std::string& v) { m_strCollectionDevType = v; }
    std::string GetCollectionDevType() const { return m_strCollectionDevType; }
    void SetDevPort(const uint16_t& v) { m_nPort = v; }
    uint16_t GetDevPort() const { return m_nPort; }
    void SetDevUser(const std::string& v) { m_strDevUser = v; }
    std::string GetDevUser() const { return m_strDevUser; }
    // Passwords are kept as the gateway's encrypted text.
    void SetDevPwd(const std::string& v) { m_strDevPasswd = v; }
    std::string GetDevPasswd() const { return m_strDevPasswd; }
    void SetDevNvrID(const std::string& v) { m_strNVRID = v; }
    std::string GetDevNVRID() const { return m_strNVRID; }
    void SetDevNvrIP(const std::string& v) { m_strNVRIP = v; }
    std::string GetDevNVRIP() const { return m_strNVRIP; }
    void SetDevRegPwd(const std::string& v) { m_strDevRegPasswd = v; }
    std::string GetDevRegPasswd() const { return m_strDevRegPasswd; }
    void SetStreamTransType(const int& v) { m_eStreamTransType = v; }
    int GetStreamTransType() const { return m_eStreamTransType; }
    void SetDevVesionNum(uint64_t v) { m_iVersionNum = v; }
    uint64_t GetDevVersionNum() const { return m_iVersionNum; }
    void SetMediaRTSPEnable(bool v) { m_bMediaRTSPEnable = v; }
    bool GetMediaRTSPEnable() const { return m_bMediaRTSPEnable; }
    void SetRTSPPort(uint16_t v) { m_nRTSPPort = v; }
    uint16_t GetRTSPPort() const { return m_nRTSPPort; }
    void SetReactor(CVuzReactor* p) { m_pReactor = p; }
    CVuzReactor* GetDevReactor() const { return m_pReactor; }
    void SetSCULinkID(const std::string& v) { m_strSCULinkID = v; }
    std::string GetSCULinkID() const { return m_strSCULinkID; }
    void SetDeleteFlag(bool v) { m_bDeleteFlag = v; }
    bool GetDeleteFlag() const { return m_bDeleteFlag; }
    void SetUnbindSubDevIdAndReactorFlag(bool v) { m_unbindSubDevAndReactorFlag = v; }
    bool NeedUnbindSubDevIdAndReactor() const { return m_unbindSubDevAndReactorFlag; }
    void SetModelType(std::string v) { m_ModelType = v; }
    std::string GetModelType() const { return m_ModelType; }
    _PU_CON_STATE GetStatus() const { return m_enDevState; }
    int GetDevRegType() const { return m_enDeviceRegisterType; }
    // Stamps the deletion time with the current time.
    void SetDevDeletedTime();
    time_t GetMainDevDeletedTime() const { return m_tMainDevDeletedTime; }
    void SetLastUpdateTime(time_t t) { m_LastUpdateTime = t; }
    time_t GetLastUpdateTime() const { return m_LastUpdateTime; }
    long GetLoginTimerID() const { return m_lLoginTimerID; }
    int GetCheckDevStatusTimes() const { return m_checkDevStatusTimes; }

    // Stores the status, then tells the adapter.
    void SetDevStatus(_PU_STATUS enStatus);
    _PU_STATUS GetDevStatus() const { return m_enPuStatus.load(); }
    // A VTSDK device without address, or on the gateway's own SIP ports,
    // registers to the gateway; any other keeps the requested type.
    void SetDevRegType(_DEVICE_REGISTER_TYPE enType);
    // The status after the request (the transition table); Invalid when the
    // mutex cannot be taken.
    _MAIN_DEVICE_STATUS SetMainDeviceStatus(_MAIN_DEVICE_STATUS enStatus);
    _MAIN_DEVICE_STATUS GetMainDeviceStatus();

    // Login timer on the device's reactor: first expiry 5 ms..1 s after the
    // start (spread by the device code), then every 5 s. 0, or 1.
    int StartLoginTimer();
    // 0 (also without a timer); 2 without reactor; else the reactor's result.
    int StopLoginTimer();

    // The reactor's queue operations (the reactor must be set; 1 without).
    int PushMessage(const CVuzZorvCmd_& cmd);
    int PopMessage(CVuzZorvCmd_& cmd);

    // Executes one queued command of the device in a session made for it
    // (the command stays the caller's); the session's result, 1 without a
    // session, KEP_NULL_POINTER for a null command.
    static int HandleSessionCmd(CCmd* cmd, const std::string& deviceID);
    // A new session for the command's type, given the command and the device
    // code as its response device; null for a type without session. The
    // caller owns it.
    static ISession* CreatSession(const CCmd* pCmd, const std::string& deviceID);

    // Joins the device's OSD threads, then DeleteDevice; 0, or 1.
    int HandleDeleteDevice();
    void DeleteDevice();

    // OSD worker threads of the configuration session (thread id -> finished).
    ACE_Recursive_Thread_Mutex m_mutexSetOSD;
    std::map<uint64_t, int> m_threadIDMap;
    int m_iSnapTaskCount;

protected:
    std::string m_strDevID;
    std::string m_strParentCode;
    std::string m_strSN;
    std::string m_strVendorType;
    std::string m_strVideoFormat;
    std::string m_strIP;
    std::string m_strDevUser;
    std::string m_strDevPasswd;
    std::string m_strDevRegPasswd;
    std::string m_strNVRID;
    std::string m_strNVRIP;
    std::string m_strCollectionDevType;
    int m_eDevProtocolType;
    int m_eDevSipProtocolType;
    uint16_t m_nPort;
    int m_eDevFormType;
    int m_eStreamTransType;
    _PU_CON_STATE m_enDevState;
    time_t m_tMainDevDeletedTime;
    _DEVICE_REGISTER_TYPE m_enDeviceRegisterType;
    _MAIN_DEVICE_STATUS m_enMainDeviceStatus;
    ACE_Recursive_Thread_Mutex m_MainDeviceStatusMutex;
    std::atomic<_PU_STATUS> m_enPuStatus;  // read without the lock by channels and their media threads
    time_t m_lastCheckTimeout;
    std::atomic<time_t> m_lastLockTime;  // also read by the watchdog (service thread)
    CVuzReactor* m_pReactor;
    long m_lLoginTimerID;
    CSessionMgr m_sessionMgr;
    int m_checkDevStatusTimes;
    std::string m_strSCULinkID;
    uint64_t m_iVersionNum;
    bool m_bDeleteFlag;
    bool m_unbindSubDevAndReactorFlag;
    std::string m_ModelType;
    uint32_t m_uiLoginTimerExecuteCount;
    uint16_t m_usLoginTimerExecuteTime;
    bool m_bMediaRTSPEnable;
    uint16_t m_nRTSPPort;
    uint32_t m_uiT28181LoginTimerExecuteCount;
    std::string m_strConnectID;
    std::atomic<time_t> m_LastUpdateTime;  // also read by the watchdog, written by adapter notices

private:
    CDeviceInfo(const CDeviceInfo&) = delete;
    CDeviceInfo& operator=(const CDeviceInfo&) = delete;
};

}  // namespace BP
