// Gateway configuration manager: the items of kep_vuz.conf by name, the
// gateway's network-element id and local address, the private networks of
// kep_vuz_nat.conf and the node's run mode. One process-wide object.
#pragma once

#include <atomic>
#include <list>
#include <map>
#include <string>

#include <ace/RW_Thread_Mutex.h>
#include <ace/Recursive_Thread_Mutex.h>

enum enRunMode { RunMode_BOX = 0, RunMode_CLOUD = 1, RunMode_CLOUDEDGE = 2 };

typedef std::map<std::string, std::string> MapCfgKeyValue;

// Receiver of the configuration alarms of the manager. The default one only
// logs; the gateway's alarm reporting installs its own.
class CVuzConfigAlarmSink {
public:
    virtual ~CVuzConfigAlarmSink() {}
    // An item failed its check: "ALARM_VUZ_CONFIG_READ_FAIL", alarm-in type "12",
    // "Location=<file>,ParaName=<key>", "CurrentValue=<v>,DefaultValue=<d>".
    virtual void ItemAlarm(const std::string& alarmType, const std::string& alarmInType, const std::string& location,
                           const std::string& description);
    // A configuration file could not be read (or lacks a required element).
    virtual void ReadAlarm(const std::string& location, const std::string& description);
};

class CVuzConfigMgr {
public:
    static CVuzConfigMgr* Instance();
    ~CVuzConfigMgr();

    // Loads net.xml's element id, kep_vuz.conf, kep_vuz_nat.conf and the run
    // mode from the configuration folder; 0, or 1 / the loader's code.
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
    const std::string& GetLocalIP() { return m_strLocalIP; }
    std::string GetVuzNetElementID() { return m_strNetElementID; }

    // Network-element id from net.xml of the configuration folder; 0 or 1.
    int LoadLocalIPFromXml();
    // Run mode from "/home/kep_common/cloudconfig.xml".
    void LoadCloudConf();

    // Private networks ("a.b.c.d/len;...").
    bool CheckIpAvailable(std::string ipString);
    int ParsePrivateIpList(std::string& configValueString);
    void GetPrivateIpList(std::list<std::string>& out);

    bool GetSdkSyncTimeSwitch() { return m_uiSyncTimeSwitch == 1; }
    int GetSdkSyncTimeInterval() { return static_cast<int>(m_uiSyncTimeInterval); }
    void setSdkSyncTimeSwitch(unsigned int value) { m_uiSyncTimeSwitch = value; }
    void setSdkSyncTimeInterval(unsigned int value) { m_uiSyncTimeInterval = value; }

    bool HasConfigError() const { return m_bCfgErr; }
    std::string GetLastErrorItemName() const { return m_strCfgName; }

    // Null restores the logging default; the sink is not owned.
    void SetAlarmSink(CVuzConfigAlarmSink* sink);

private:
    CVuzConfigMgr();
    CVuzConfigMgr(const CVuzConfigMgr&) = delete;
    CVuzConfigMgr& operator=(const CVuzConfigMgr&) = delete;

    int LoadNatConfig();
    CVuzConfigAlarmSink* Sink();

    static CVuzConfigMgr m_instance;

    MapCfgKeyValue m_MapCfgKeyValue;
    bool m_bCfgErr;
    bool m_bIsOnline;
    std::string m_strCfgName;
    std::string m_strLocalIP;
    std::string m_strNetElementID;
    int m_iRunMode;
    std::list<std::string> m_ListPrivateNatIP;
    std::string m_strSubnetNatIPList;
    ACE_Recursive_Thread_Mutex mutexToList;
    unsigned int m_uiSyncTimeSwitch;
    unsigned int m_uiSyncTimeInterval;

    // Readers of the item table run on every gateway thread while edits change it.
    ACE_RW_Thread_Mutex m_mapMutex;
    CVuzConfigAlarmSink m_defaultSink;
    std::atomic<CVuzConfigAlarmSink*> m_pSink;
};

CVuzConfigMgr* VuzConfigMgr();
