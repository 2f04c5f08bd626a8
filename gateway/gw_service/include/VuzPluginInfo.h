// One loaded protocol adapter: the open adapter library and the adapter
// object its CreateSDK entry gives. The plug-in manager makes one per
// protocol, owns it and destroys it at uninstall (which closes the library).
//
// Libraries are loaded only from the unit home's adapter folder
// (<home>/lib/adapters, see GetPluginDirectory) as "lib<name>.so": a name
// with a path separator, "..", or characters outside letters, digits, '_',
// '-' and '.' is refused, and so is a file that resolves (through links)
// outside that folder. Before opening, VerifyMemRatio measures the memory
// available to the process and refuses the load when too little is left.
//
// The adapter object belongs to its library (CreateSDK hands out the
// library's own object); it is not deleted here. Libraries are opened with
// RTLD_NODELETE, so adapter objects and devices that outlive the unload
// (the service stop unloads before the registry deletes its devices) keep
// their code.
// Results: 0, KEP_VUZ_OPEN_DLL_ERROR (189108009) a refused or unopenable
// library, KEP_VUZ_SYMBOL_DLL_ERROR (189108010) no CreateSDK,
// KEP_VUZ_CREATE_SDK_DLL_ERROR (189108011) CreateSDK failed,
// KEP_VUZ_SDK_INIT_ERROR (189108012) Init failed, KEP_NULL_POINTER
// (119101350), KEP_VUZ_FIND_MAIN_DEV_ERROR (189108005), 1 other failures.
// Thread: loading runs under the plug-in manager's lock; the other calls take
// no lock and reach the adapter object on the caller's thread.
#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <utility>

#include "AdapterSdkBase.h"

class CAdapterDevBase;

namespace BP {
class CDeviceInfo;
}

class CPluginInfo {
public:
    CPluginInfo();
    // Closes the library (the adapter object is not deleted).
    ~CPluginInfo();
    CPluginInfo(const CPluginInfo&) = delete;
    CPluginInfo& operator=(const CPluginInfo&) = delete;

    // Opens "lib<name>.so" from the adapter folder, creates the adapter object
    // and initialises it with an empty listen address, then gives it the
    // media address (VUZ_MEDIA_IP, default "127.0.0.1").
    int LoadLibrary(const char* pchDllName);
    // Admission before opening: reads MemTotal / MemAvailable of the system
    // and the library's size, logs what it measured, and refuses (non-zero)
    // when less than 5 % of the memory is available or the library is larger
    // than the available memory, or when nothing could be measured.
    int VerifyMemRatio(const char* pchDllName);
    // "lib<name>.so" into the buffer (at most size - 1 characters); 0, or 1.
    int GetDllName(const char* pchDllName, char* pchBuf, int iBufSize);
    // The unit home's adapter folder; 0, or 1 when the home is unknown.
    static int GetPluginDirectory(std::string& dir);
    // True when the base name may name a library of the adapter folder.
    static bool IsPluginNameValid(const char* pchDllName);

    // The adapter's device object for the gateway device (see the results above).
    int CreateAdapterDev(BP::CDeviceInfo* pDevInfo, CAdapterDevBase*& pAdapterDev);
    // 0 when the adapter accepts the device's address, otherwise 1.
    int CheckParam(BP::CDeviceInfo& devInfo);

    // Moves the adapter's listen address (with bModifySipStack the adapter
    // itself moves its socket first); 0 or the adapter's refusal, which
    // leaves the stored address as it was. The gateway's own message address
    // (VUZ_MESSAGE_IP) is stored as the empty address.
    int SetListenedIP(const std::string& strIP, bool bModifySipStack);
    std::string GetListenedIP() const { return m_strIP; }
    CAdapterSdkBase* GetAdapterSdk() const { return m_pAdapterSdk; }

    // Pass-throughs to the adapter object.
    void SetCommonMessageCallback(ADAPTER_COMMON_MESSAGE_CALLBACK* func);
    void SetAlarmMessageCallback(ADAPTER_ALARM_CALLBACK* func);
    void SetSipMessageCallback(ADAPTER_SIP_MESSAGE_CALLBACK* func);
    void SetMediaStutusMessageCallback(ADAPTER_MEDISSTATUS_MESSAGE_CALLBACK* func);
    void SetExtSysMessageCallback(ADAPTER_REGISTER_MESSAGE_CALLBACK* func);
    void SetDiscoveryDeviceCallback(ADAPTER_DISCOVERY_DEVICE_CALLBACK* func);
    int EnableSDKSecurityCfg(bool bEnable);
    void LoadSDKIPWhitelist(std::list<std::pair<uint32_t, uint32_t>>& ranges);
    int setSipStackLogSwitch(uint32_t uiSwitch);
    int SetSDKLogSwitch(uint32_t uiSwitch);

private:
    CAdapterSdkBase* m_pAdapterSdk;
    void* m_SdkDll;
    std::string m_strIP;
};
