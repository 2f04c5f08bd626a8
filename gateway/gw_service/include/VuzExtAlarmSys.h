// An external alarm or access-control system served through an adapter
// plug-in: a device of the registry under its system code (form PU_EXT_SYS).
// It runs its own connection state machine on its reactor's 5 s timer (login
// or heartbeat, offline detection, re-connection), reports "ON"/"OFF" to the
// control unit and hands its device tree to the adapter device.
// Ownership: owns its adapter device (released by the destructor). The
// creating request owns the system until the registry accepts it.
// Thread: the timer handlers run on the system's reactor thread; the adapter's
// online message calls SendDevStatusToSCU and StatusTransfer from adapter
// threads. StatusTransfer is the only operation that takes m_Mutex.
// Results: enKepError codes; 0 success; KEP_VUZ_VENDOR_DEV_INVALID
// (189108031) without adapter device (1 for SendHeartBeat, GetExtSysDevCount
// and the device-tree operations); StatusTransfer 1 when a change is refused.
#pragma once

#include <ace/Recursive_Thread_Mutex.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "AdapterDeviceRecords.h"
#include "VuzDeviceInfo.h"

class CAdapterDevBase;
namespace VESK {
class CXml;
}

namespace BP {

class CExtAlarmSys : public CDeviceInfo {
public:
    CExtAlarmSys();
    ~CExtAlarmSys() override;

    int handle_timeout(const ACE_Time_Value& current_time, const void* act) override;
    std::string GetExtUniqueCode() override { return m_strUniqueCode; }
    using CDeviceInfo::SendDevStatusToSCU;
    // Number of devices behind the system (the adapter's count); 1 without adapter device.
    int GetExtSysDevCount() override;

    // State handlers of the timer, one per connection state.
    virtual int handle_timeout_for_login();
    virtual int handle_timeout_for_connectiong();
    virtual int handle_timeout_for_registering();
    virtual int handle_timeout_for_abilityreporting();
    virtual int handle_timeout_for_running();
    virtual int handle_timeout_for_unregistering();
    virtual int handle_timeout_for_disconnectiong();

    // 0 moved; 1 refused (lock not had, from SLEEP to anything but LOGIN,
    // from ACTIVE or an unknown state).
    int StatusTransfer(_PU_CON_STATE enDevStatus);
    // Sends the system's "ON"/"OFF" report (ZORV_SYS_STATUS_REPORT_REQ) to the
    // control unit; 0 whether or not the send succeeded; 189108031 without adapter device.
    int SendDevStatusToSCU(_PU_STATUS puStatus);
    // The report's body: Content/ExternalSysStatusInfo with SysCode and Status
    // ("ON" online, "OFF" offline or deleted, empty for any other value).
    static void MakeStatusXml(VESK::CXml& xml, const std::string& sysCode, _PU_STATUS puStatus);
    // Takes the adapter device (owned); a null one is refused and logged.
    void SetAdapterDev(CAdapterDevBase* pAdapterDev);
    CAdapterDevBase* GetAdapterDev() const { return m_pAdapterDev; }
    int AdapterDevLogin();
    void AdapterDevResetLogin();
    int SendHeartBeat();
    int ClearAdapterInfo();
    int SetAlarmGuard(bool bGuard);
    // Pushes address, ports, user, passwords, unique code and link id to the adapter device.
    void ModAdapterDevInfo(const std::string& SCULinkID);

    // Device tree, passed to the adapter device unchanged (1 without one).
    int GetExternDevList(EXT_DEVICE_MAP& mapExtDevFirstLev, EXT_DEVICE_MAP& mapExtDevSecondLev,
                         EXT_DEVICE_MAP& mapExtDevthirdLev);
    int SetExternDevList(EXT_DEVICE_P_MAP& mapExtDevFirstLev, EXT_DEVICE_P_MAP& mapExtDevSecondLev,
                         EXT_DEVICE_P_MAP& mapExtDevthirdLev);
    int AddExternDevList(EXT_DEVICE_P_MAP& mapExtDevFirstLev, EXT_DEVICE_P_MAP& mapExtDevSecondLev,
                         EXT_DEVICE_P_MAP& mapExtDevthirdLev);
    int ModExternDevNotify(CExtDevInfo* pclsExtDevInfo);
    int AddSubDev(CExtDevInfo* pExtDevInfo);
    int DelSubDev(const std::string& strDevCode);
    // The system keeps no sub-device map of its own; 0.
    int ClearSubDevMap() { return 0; }

    void SetSysName(const std::string& strSysName) { m_strSysName = strSysName; }
    std::string GetSysName() const { return m_strSysName; }
    void SetRcvPort(const uint16_t& nPort) { m_nRcvPort = nPort; }
    uint16_t GetRcvPort() const { return m_nRcvPort; }
    void SetBlanceSupport(bool bBlanceSupport) { m_bBlanceSupport = bBlanceSupport; }
    bool GetBlanceSupport() const { return m_bBlanceSupport; }
    void SetExtUniqueCode(const std::string& strExtUniqueCode) { m_strUniqueCode = strExtUniqueCode; }
    time_t GetLastCheckTimeout() const { return m_lastCheckTimeout; }
    void SetLastCheckTimeout(time_t t) { m_lastCheckTimeout = t; }
    time_t GetAdapterDevLoginTime() const { return m_nAdapterDevLoginTime; }

    // An adapter exception record (ADAPTER_COMMON_MESSAGE): "OFF" reported,
    // state UNREGISTERING; a port conflict (18) raises a gateway alarm. 0, or
    // KEP_PARA_INVALID without record.
    int SdkException(long lTime, void* pbyMsg);

    // Main-device operations an external system does not serve.
    int GetAndSendDevAbility() { return 0; }
    int RebootAdapterDev(int) { return 0; }
    _PU_CON_STATE GetCurrState() const { return PU_CON_STATE_RUNNING; }

    static const size_t m_timeToLog = 100;

private:
    CAdapterDevBase* m_pAdapterDev;
    ACE_Recursive_Thread_Mutex m_Mutex;
    time_t m_lastCheckTimeout;
    time_t m_nAdapterDevLoginTime;
    bool m_bDevStatusRunFlag;
    std::string m_strSysName;
    uint16_t m_nRcvPort;
    bool m_bBlanceSupport;
    std::string m_strUniqueCode;
    size_t m_countHeartBeat;
};

}  // namespace BP
