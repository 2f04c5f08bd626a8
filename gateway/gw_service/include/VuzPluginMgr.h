// The gateway's adapter plug-in manager: the configured adapters
// ("vuz_plugin_config.xml" in the configuration folder), the loaded ones by
// protocol number, the callbacks the adapters report through, and the
// gateway service's messages to the gateway main service (registration
// 0xDC10 when its link opens, running report 0x0FBE, restart 0xFFF9) carrying
// the plug-in identity of "module_info.xml" (home folder).
//
// One process-wide object (Instance()); it owns every CPluginInfo it loads.
// Results: 0 or an enKepError code unless said otherwise; the file readers
// give 0 or 1.
// Thread: the loaded-adapter table is guarded by a recursive mutex held for
// a whole install (other lookups wait); the configured table is written only
// by the preload, before devices exist; the callbacks run on the adapters'
// threads and take no lock of their own.
#pragma once

#include <ace/Recursive_Thread_Mutex.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

#include "AdapterSdkBase.h"
#include "VuzDeviceInfo.h"

class CPluginInfo;

namespace VESK {
class CXml;
}

const char* const MODULE_INFO_CFG_NAME = "/module_info.xml";
const char* const VUZ_PLUGIN_CFG_NAME = "/vuz_plugin_config.xml";
const unsigned int ZORV_VUZ_PLUGIN_REGISTER_REQ_TYPE = 0xDC10;
const unsigned int ZORV_CLUSTER_VUZ_PLUGIN_RUNNING_MODE_NOTIFY_REQ_TYPE = 0x0FBE;
const unsigned int ZORV_VUZ_RESTART_MSG_TYPE = 0xFFF9;

// One configured adapter (cleared before it is filled, handed out by value).
#pragma pack(push, 1)
typedef struct _PLUGIN_CONF_INFO {
    int32_t enProtocolType;
    char chDllName[128];
    bool bIsLoadOnStart;
    uint16_t nDevicePort;
    STREAM_TRANS_TYPE enStreamTrans;
    BP::_DEVICE_REGISTER_TYPE enDevRegType;
    char chKeepAliveTime[10];
} PLUGIN_CONF_INFO;
#pragma pack(pop)
static_assert(sizeof(_PLUGIN_CONF_INFO) == 153, "_PLUGIN_CONF_INFO is 153 bytes");

typedef std::map<int, CPluginInfo*> PLUGIN_NAME_MAP;
typedef std::map<int, PLUGIN_CONF_INFO> SUPPORT_PLUGIN_MAP;

class CPluginMgr {
public:
    static CPluginMgr* Instance();
    ~CPluginMgr();

    // Parses the configuration and loads the adapters marked for start; 0, or
    // 1 when the configuration does not parse (nothing loaded).
    int PreLoadPlugin();
    bool GetPreLoadStatus() const { return m_bIsPreLoadComplete; }

    // The loaded adapter of the protocol, loading it first when needed; null
    // when the protocol is not configured or the adapter does not load. A null
    // address gives a listening adapter the configured listen address.
    CPluginInfo* InstallPlugin(int enProtocol, const char* pchIP);
    // The loaded adapter or null; neither loads.
    CPluginInfo* SearchPlugin(int enProtocol);
    CPluginInfo* GetPlugin(int enProtocol);
    void SetPluginCallback(CPluginInfo* pPluginInfo);
    // 0, or 1 when that adapter is not loaded.
    int UninstallPlugin(int enProtocol);
    void UninstallAllPlugin();
    // The configured entry; 0, or 1 when the protocol is not configured.
    int GetPluginBaseInfo(int enProtocol, PLUGIN_CONF_INFO& stPluginInfo);
    bool IsPluginTypeValid(int enProtocol);

    // "QUORV" 0, "ONVIF" 1, "VTSDK" 2, "HIKSDK" 3, "T28181" 4, "DHSDK" 5,
    // "GB35114" 9 (exact); any other name 106, any other number "".
    static int ConvertDevProtocolType(const std::string& strProtocol);
    static std::string ConvertDevProtocolType(enDevProtocolType enProtocol);

    // Messages to the gateway main service (JSON {"pluginID": ...}).
    // Registration: re-reads module_info.xml first; 1 when that fails.
    int RegisterPlugin();
    // Running report: 1 (nothing sent) once an adapter failed its initialisation.
    int ReportPluginStatus();
    int SendRebootPluginMsg();

    int ParseVuzPluginCfg();
    int ParseModuleInfoCfg(std::string& strPluginID);

    // Callbacks given to every loaded adapter.
    static void AdapterCommonMessageCallback(ADAPTER_COMMON_MESSAGE& stMessage);
    static void AdapterAlarmMessageCallback(KEP_ALARM_REPORT& stAlarm);
    // First stage of the alarm callback: times and switches; bDrop set when
    // the alarm is switched off.
    static void AdapterAlarmMessageCallbackAux(KEP_ALARM_REPORT& stAlarm, bool& bDrop);
    static void AdapterSipMessageCallback(const char* pchID, SIP_MESSGE_TYPE enType, const void* pMsg);
    static void AdapterExtSysMessageCallbak(const char* pchCode);
    static void AdapterDiscoveryDeviceCallback(CDiscoveryDeviceInfo* pDiscInfo);
    static void AdapterMedisStatusMessageCallback(std::string strServiceID, std::string strDeviceID);
    // Body of the discovered-device notice; 0.
    static int BuildDiscDevXml(VESK::CXml& xml, const CDiscoveryDeviceInfo* pDiscInfo);

    // Inspection and tests.
    std::string GetPluginID() const;
    bool IsPluginInstallSuccess() const { return m_IsPluginInstallSuccess.load(); }
    size_t GetConfiguredCount() const { return m_SupportPluginInfoMap.size(); }
    // Forgets every configured entry, unloads every adapter and resets the
    // flags (for a service restart and for tests).
    void Reset();

private:
    CPluginMgr();
    CPluginMgr(const CPluginMgr&) = delete;
    CPluginMgr& operator=(const CPluginMgr&) = delete;

    // Sends one message of the three with the JSON body; 0.
    int SendPluginMsg(unsigned int msgType);
    // One entry of the plug-in list; 0, or 1 (the parse ends).
    int ParsePluginEntry(VESK::CXml& xml, const std::string& strPath);

    static CPluginMgr m_instance;

    PLUGIN_NAME_MAP m_PluginMap;
    ACE_Recursive_Thread_Mutex m_PluginMapMutex;
    SUPPORT_PLUGIN_MAP m_SupportPluginInfoMap;
    bool m_bIsPreLoadComplete;
    std::atomic<bool> m_IsPluginInstallSuccess;
    std::string m_pluginID;  // guarded by m_PluginMapMutex
};
