// Gateway configuration manager: the items of kep_vuz.conf by name, the
// gateway's network-element id and addresses, the private networks of
// kep_vuz_nat.conf, the alarm description table, the run and network modes,
// the configuration exchange with the O&M unit, run-time edits and the
// GB 35114 server settings. One process-wide object.
//
// Threads: Init runs in the service's start-up thread before any other use.
// The getters run on every gateway thread; the item table, the local address
// and the private-network list are guarded (m_mapMutex, m_localIpMutex,
// mutexToList), so edits from the O&M session or a reactor thread may run
// at the same time. The alarm description table is written only by Init and
// the destructor.
//
// Results: enKepError codes, 0 success, 1 failure unless a member says otherwise.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <string>

#include <ace/RW_Thread_Mutex.h>
#include <ace/Recursive_Thread_Mutex.h>

#include "KepErrorCode.h"
#include "VuzAlarmInfoMap.h"
#include "VuzAlarmRecords.h"
#include "VuzUnifiedConfig.h"

class ACE_Message_Block;
namespace VESK {
class CXml;
}
struct VUZ_35114_CONFIG_INFO;

enum enRunMode { RunMode_BOX = 0, RunMode_CLOUD = 1, RunMode_CLOUDEDGE = 2 };

typedef enum _NetWorkMode {
    NetWorkModeError = 0,
    NetWorkModeStandard = 1,
    NetWorkModeSimplify = 2,
    NetWorkModeCompatible = 3
} NetWorkMode;

typedef std::map<std::string, std::string> MapCfgKeyValue;

// Protocol numbers of the adapter plug-ins the manager talks to.
const int VUZ_PROTOCOL_QUORV = 0;
const int VUZ_PROTOCOL_ONVIF = 1;
const int VUZ_PROTOCOL_HIKSDK = 3;
const int VUZ_PROTOCOL_T28181 = 4;
const int VUZ_PROTOCOL_DHSDK = 5;

// Receiver of the configuration alarms of the manager. The default one only
// logs the alarm itself; the gateway's alarm reporting installs its own. The
// raise-once record lives in the emergency protection's alarm-status store.
class CVuzConfigAlarmSink {
public:
    virtual ~CVuzConfigAlarmSink() {}
    // An item failed its check: "ALARM_VUZ_CONFIG_READ_FAIL", alarm-in type "12",
    // "Location=<file>,ParaName=<key>", "CurrentValue=<v>,DefaultValue=<d>".
    virtual void ItemAlarm(const std::string& alarmType, const std::string& alarmInType, const std::string& location,
                           const std::string& description);
    // A configuration file could not be read (or lacks a required element).
    virtual void ReadAlarm(const std::string& location, const std::string& description);
    // Whether the configuration-read alarm with an empty description is
    // recorded (then it is not raised again), and recording it.
    virtual bool ReadAlarmRecorded();
    virtual void RecordReadAlarm();
};

// What the manager needs of the gateway service's plug-in manager and device
// registry. Installed by the service; with none installed every call fails.
class IVuzConfigServices {
public:
    virtual ~IVuzConfigServices() {}
    // Installs or finds the plug-in of the protocol; true when it has an adapter object.
    virtual bool InstallPlugin(int protocol) = 0;
    // The adapter's answer (0 success).
    virtual int SetSDKLogSwitch(int protocol, unsigned int logSwitch) = 0;
    virtual int SetSipStackLogSwitch(int protocol, unsigned int logSwitch) = 0;
    // The reboot-plug-in notice to the gateway main service.
    virtual int SendRebootPluginMsg() = 0;
    // Re-initialises the GB 35114 mediator with the settings (keys as cipher text).
    virtual int GetMediatorInitRes(const VUZ_35114_CONFIG_INFO& info) = 0;
};

class CVuzConfigMgr {
public:
    static CVuzConfigMgr* Instance();
    ~CVuzConfigMgr();

    // Start-up: net.xml's element id, the alarm descriptions, kep_vuz.conf,
    // kep_vuz_nat.conf, the O&M addresses and the run mode; 0, or 1 / the
    // loader's code (an unreadable net.xml or a bad private-network list fails it).
    int Init();
    // Adds the items of `filename` to the table (a present key keeps its first
    // value), then reads kep_vuz_nat.conf of the configuration folder. 0 or 1.
    int LoadKEPVuzConfig(const std::string& filename);
    // True when the value is valid for the item; otherwise false and the value
    // is replaced by the item's replacement (left as it is where there is none).
    bool CheckConfValue(const std::string& strConfName, std::string& strConfValue);

    // The item's value, or a copy of the default when the item is absent.
    std::string GetConfValue(const std::string& strConfName, const std::string& strConfDefaultValue);
    // False only when the value is exactly "0".
    bool GetBoolConfValue(const std::string& confName, bool defaultValue);
    // Sets one item of the loaded table (the file is not written).
    void SetConfValue(const std::string& strConfName, const std::string& strConfValue);
    // Empties the loaded table.
    void ClearConfValues();

    int GetRunMode() { return m_iRunMode; }
    bool HasConfigError() const { return m_bCfgErr; }
    std::string GetLastErrorItemName() const { return m_strCfgName; }

    // --- Addresses and private networks ---
    // A copy, so that a concurrent SetLocalIP cannot tear it.
    std::string GetLocalIP();
    std::string GetVuzNetElementID() { return m_strNetElementID; }
    // Network-element id from net.xml of the configuration folder; 0 or 1.
    // An empty id becomes "VUZ#001" (the alarm is raised once).
    int LoadLocalIPFromXml();
    // Writes a dotted IPv4 address into every LocalIP of net.xml and m_strLocalIP; 0 or 1.
    int SetLocalIP(const char* pLocalIP);
    // Sets every LocalIP element of the document (iIntoCount: -1).
    void TraversingXMLToSetLocalIP(VESK::CXml& xTargetXML, const char* cpLocalIP, int iIntoCount);
    // VUZ_MEDIA_IP (section MEDIA) then VUZ_MESSAGE_IP (MESSAGE) of kep_vuz.conf; 0 or 1.
    int EditKepVuzConfIP(const char*& pLocalIP, const char*& pMediaIP);
    // One existing item of kep_vuz.conf; 0 or 1.
    int EditKepVuzConfPort(const std::string& sectionName, const std::string& itemName, const std::string& port);
    bool CheckIpAvailable(std::string ipString);
    // Rebuilds the list from "a.b.c.d/len;..." (consumed from its front); 0 or 1.
    int ParsePrivateIpList(std::string& configValueString);
    void GetPrivateIpList(std::list<std::string>& out);

    // --- Alarm tables ---
    // Adds the entries of a mapping file to the caller's map (entries are heap
    // records the caller frees). 0; 1; KEP_NULL_POINTER for a null path.
    int LoadAlarmMappingsConfig(const char* chFilePath, DEVICE_ALARM_INFO_MAP& AlarmInfoMap);
    // The same over a loaded document; `location` is the file's path for alarms.
    int LoadAlarmMappingsFromXml(VESK::CXml& xml, const std::string& location, DEVICE_ALARM_INFO_MAP& AlarmInfoMap);
    // Frees every entry of a mapping map and empties it.
    static void FreeAlarmMappings(DEVICE_ALARM_INFO_MAP& AlarmInfoMap);
    void ClearAlarmInfoDesccription();
    int LoadAlarmDescriptionConfig(const char* chFilePath);
    int LoadAlarmDescriptionFromXml(VESK::CXml& xml, const std::string& location);
    // 0 and a pointer into the table (valid until it is cleared); 1 when absent.
    int GetAlarmDescription(const std::string strAlarmType, VUZ_DEVICE_ALARM_INFO_DESCRIPTION*& pAlarmDesc);
    // "/other/device_ability.xml" of the configuration folder into the caller's map; 0 or 1.
    int LoadDeviceAbility(DEVICE_ABILITY_MAP& DeiceAbilityMap);
    int LoadDeviceAbilityFromXml(VESK::CXml& xml, DEVICE_ABILITY_MAP& DeiceAbilityMap);

    // --- Alarm reports ---
    int MatchAlarmTypeAndAction(const std::string& strAlarmCode, const std::string& strAlarmAction,
                                KEP_ALARM_REPORT& stAlarmReportInfo, const DEVICE_ALARM_INFO_MAP& AlarmInfoMap);
    int BuildAlarmInfoForNVT(KEP_ALARM_REPORT& stAlarmReportInfo, enPuDevFormType ePuDevFormType);
    int BuildAlarmInfoForEAS(const std::string& strAlarmCode, const std::string& strAlarmAction,
                             KEP_ALARM_REPORT& stAlarmReportInfo, const DEVICE_ALARM_INFO_MAP& AlarmInfoMap);

    // --- Configuration exchange with the O&M unit ---
    // The unified configuration of a type ("" for all); 1 for a null type.
    int GetVuzConfig(VESK::CXml& VuzConfigXml, const char* pConfigType);
    void AppendCommonCfgUnifiedConfigs(const std::string& configType, COMUUnifiedConfigList& unifiedConfigs);
    // The five LOG_CFG items; the password is never reported (its value is empty).
    int AppendLogCfgUnifiedConfigs(COMUUnifiedConfigList& unifiedConfigs);
    void BuildUnifiedConfigXml(const COMUUnifiedConfigList& unifiedConfigs, VESK::CXml& VuzConfigXml);
    int SetVuzConfigEdit(CONFIG_INFO& stVuzConfigEdit);
    bool CheckSetValue(const CONFIG_INFO& stVuzConfigEdit);
    // One log-upload setting of log.xml. 0; 1; 2 for a null argument;
    // 189130002 / 189130003 when log.xml cannot be read / written. Editing an
    // item other than "Password" leaves the stored password as it is.
    int SetLogSFTPConf(const char* pName, const char* pValue);
    int SetHikAndDahuaSDKSwitch(const std::string& switchName, unsigned sdkLogSwitch);
    int setSipStackLogSwitch(unsigned uiSipstackLogSwitch);

    // --- Run-time edits ---
    // ZORV_SET_VUZ_PLUGIN_CONFIG_REQ; the block stays the caller's.
    int SetEditConfigFromFrame(ACE_Message_Block* pMb);
    // 0, 1 or KEP_WRITE_FILE_ERROR.
    int SetVUZConfigValue(const std::string& section, const std::string& key, const std::string& newValue);
    int ModXmlElemValue(VESK::CXml& oCXml, const std::string& elemKey, const std::string& elemValue);
    int SetVUZLocalIP(const std::string& newIPAddress);
    int SetVUZMediaIP(const std::string& newIPAddress);
    void UpdateIPAddressFromOmuConfig(const std::string& filename);
    // Always the empty string.
    std::string GetDevPwdByProtocolType(int protocolType);

    // --- Run mode, network mode, clocks ---
    // Run mode from "/home/kep_common/cloudconfig.xml".
    void LoadCloudConf();
    NetWorkMode GetNetWorkMode() const;
    std::string GetIPToLisetenWhenNoFloatIP();
    bool GetSdkSyncTimeSwitch() { return m_uiSyncTimeSwitch == 1; }
    int GetSdkSyncTimeInterval() { return static_cast<int>(m_uiSyncTimeInterval); }
    void setSdkSyncTimeSwitch(unsigned int value) { m_uiSyncTimeSwitch = value; }
    void setSdkSyncTimeInterval(unsigned int value) { m_uiSyncTimeInterval = value; }

    // --- GB 35114 ---
    // ZORV_MODIFY_GB35114_CONF_REQ; the block stays the caller's.
    int Set35114ChangeFromFrame(ACE_Message_Block* pMb);
    // pPwdDe: 1024 bytes. 0, 1, or the cipher library's code.
    int DecryptConnKey(const char* pRootKeyPath, const char* pWorkKeyPath, const char* pPwdEn, char* pPwdDe);

    // Null restores the logging default; the sink is not owned.
    void SetAlarmSink(CVuzConfigAlarmSink* sink);
    // Null: none (calls fail); not owned.
    void SetServices(IVuzConfigServices* services);

private:
    CVuzConfigMgr();
    CVuzConfigMgr(const CVuzConfigMgr&) = delete;
    CVuzConfigMgr& operator=(const CVuzConfigMgr&) = delete;

    int LoadNatConfig();
    CVuzConfigAlarmSink* Sink();
    IVuzConfigServices* Services();
    // Raises the configuration-read alarm unless it is recorded; true when raised.
    bool RaiseReadAlarmOnce(const std::string& location);
    // A structural fault of an alarm file: the alarm raised once, the fault logged.
    void AlarmFileFault(const std::string& location, const char* raisedTitle, const char* raisedText,
                        const char* recordedTitle, const char* recordedText);
    void SetLocalIPValue(const std::string& ip);

    static CVuzConfigMgr m_instance;

    MapCfgKeyValue m_MapCfgKeyValue;  // guarded by m_mapMutex
    bool m_bCfgErr;
    bool m_bIsOnline;
    std::string m_strCfgName;
    std::string m_strLocalIP;  // guarded by m_localIpMutex
    std::string m_strNetElementID;
    DEVICE_ALARM_INFO_DESC_MAP m_alarmDescMap;
    int m_iRunMode;
    std::list<std::string> m_ListPrivateNatIP;  // guarded by mutexToList
    std::string m_strSubnetNatIPList;
    ACE_Recursive_Thread_Mutex mutexToList;
    std::atomic<unsigned int> m_uiSyncTimeSwitch;
    std::atomic<unsigned int> m_uiSyncTimeInterval;

    ACE_RW_Thread_Mutex m_mapMutex;
    std::mutex m_localIpMutex;
    CVuzConfigAlarmSink m_defaultSink;
    std::atomic<CVuzConfigAlarmSink*> m_pSink;
    std::atomic<IVuzConfigServices*> m_pServices;
};

CVuzConfigMgr* VuzConfigMgr();
