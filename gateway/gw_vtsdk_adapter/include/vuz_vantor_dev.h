// CVantorDev: the adapter's object for one main device (recorder, encoder,
// camera) of the product line's own protocol: log-in by address or by the
// registration id of a device that registers by itself, log-out, re-login,
// the short validation log-in and the alarm callback set-up.
//
// Threads: the gateway calls it on the device's reactor thread (one call at a
// time) and deletes it there. The register queue calls SetTemporaryHandle
// and GetHandle from its worker; the "VTAlarmGuard" thread runs once after a
// successful Init. The login flag is the base's (m_mutexDevLogin);
// m_mapSubDev is guarded by m_Mutex.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <list>
#include <string>
#include <sys/time.h>

#include "AdapterDevBase.h"
#include "vtpusdk.h"

typedef std::map<uint32_t, std::string> MapDev;

class CVantorDev;

// What a detached helper thread of a device holds: the device while it lives.
// The destructor clears dev under the mutex; a thread uses the device only
// under the mutex and only while dev is set.
struct VantorDevLife {
    std::mutex mutex;
    CVantorDev* dev;  // guarded by mutex
};

// One slave camera of a multi-machine assistance community.
struct _ASSIST_IPC_INFO {
    char szIpcCode[33];
    char szIpAddr[17];
    uint64_t szIpcPort;
    char szUserName[65];
    char szPasswd[129];  // transaction form as received; the local stored form after LoginIpcList
};

// One community whose entry camera is this device.
struct _MULTI_MACHINE_ASSIST_INFO {
    char szCommunityId[33];
    char szCommunityName[33];
    char szEntryIpcCode[33];
    uint64_t ulMaxWarningRate;
    uint64_t ulMinWarningRate;
    uint64_t ulMaxWarningNum;
    int32_t bEnableFlag;
    std::list<_ASSIST_IPC_INFO> stlListIpcInfo;
    std::map<std::string, uint64_t> mapLogid;  // slave camera code -> login handle made here
};

class CVantorDev : public CAdapterDevBase {
public:
    CVantorDev(const std::string& strIP, uint16_t nPort, const std::string& strUserName, const std::string& strPasswd,
               const std::string& strDevID, const std::string& strConnectID);
    ~CVantorDev() override;

    // CAdapterDevBase
    // Log-in, then the alarm guard thread: 0, the log-in's code, or 1 when the thread cannot start.
    int Init() override;
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& ability) override;
    // Logs out and clears the login state; always 0.
    int ResetLogin() override;
    int CreateLens(const char* lensId, const short& channelNo, CAdapterDevBase*& parent,
                   CAdapterLensBase*& lens) override;
    // Drops the connect-id binding and the alarm data; always 0.
    int ClearAdapterInfo() override;
    int ReBoot(int type) override;
    int SetTimePara(const PU_TIME_CONF_STRU& conf) override;
    int GetTimePara(PU_TIME_CONF_STRU& conf) override;
    int SetNetPara(const PU_NET_CONF_STRU& conf) override;
    int GetNetPara(PU_NET_CONF_STRU& conf) override;
    int Upgrade(UPGRADE_PARAM& param) override;
    int GetSerialInfo(PU_SERIAL_CONF_STRU& conf) override;
    int SetSerialInfo(const PU_SERIAL_CONF_STRU& conf) override;
    int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO& info) override;
    int GetAlarmOutParam(PU_ALARM_SWITCH_INFO& info) override;
    int SetManualTraceParam(PU_NET_IN_CONTROL_INTELLITRACKER& in, PU_NET_OUT_CONTROL_INTELLITRACKER& out) override;
    int SetSubrackLinkageParam(PU_NET_IN_MSGROUP_RECTLOCATE_INFO& in, PU_NET_OUT_MSGROUP_RECTLOCATE_INFO& out) override;
    int SetClickLinkageParam(PU_NET_IN_MSGROUP_LOCATE_INFO& in, PU_NET_OUT_MSGROUP_LOCATE_INTO& out) override;
    int SetAlarmInParam(const PU_ALARM_SWITCH_INFO& info) override;
    int GetAlarmInParam(PU_ALARM_SWITCH_INFO& info) override;
    int SetAlarmOutState(const PU_ALARM_SWITCH_INFO& info) override;
    int GetPuLogInfo(PU_VUZ_LOG_INFO& query, std::list<std::string>& lines) override;
    int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP& rsp) override;
    int SetAlarmGuard(bool on) override;
    int SetAlarmLinkagePara(const char* alarmType, const std::list<PU_ALARM_LINKAGE_INFO_STRU>& actions) override;
    const std::string GetLensIDThroughChannoId(unsigned int channel) override;
    // Multi-machine assistance: 0; 1 unreadable body; the SDK's result when the subscription fails.
    int AddMultimachineAssistanceIpc(const std::string& body, const std::string& transId) override;
    // 0, or 1 when the body cannot be read.
    int DelMultimachineAssistanceIpc(const std::string& body) override;
    // A JSON platform task to the camera: 0 when the SDK answers 1, else 1.
    int SendJsonMessage2IPC(char* json, const std::string& dataType) override;
    // Whether one of the device's channels has this lens code.
    bool HasLens(const std::string& lensCode);
    bool IsAllowSendAlarm() override;

    // IPCA task: 0, 189108058 refused, 189108033 unsupported, 189108020 other.
    int SetIPCA(const IPCA_RULE& rule) override;
    // Front-end cache recording: 0, 189108033 unsupported, 1891080059 refused.
    int SetCacheRecord(bool on) override;

    // Alarm inputs and outputs, serial ports, master/slave linkage.
    int SendHeartbeat() override { return 0; }
    int SetLinkageTrackSwitchParam(const MASTER_SLAVE_TRACK_PARA& para) override;    // 0 or 189116014
    int SetManualPosSwitchParam(const MASTER_SLAVE_LOCATE_CONFIG& config) override;  // 0 or 189116015
    int DealManualTraceInfo(const MASTER_SLAVE_MANUAL_TRACK_PARA& para) override;    // 0 or 189116017
    int DealManualPosInfo(const MASTER_SLAVE_LOCATE_PARA& para) override;            // 0 or 189116016

    // Time, network and maintenance.
    void DevBatchResultNotify() override;
    int SetNTP(const PU_TIME_CONF_STRU& conf);      // 0 or 189108019 (1 when the address does not fit)
    int SetSysTime(const PU_TIME_CONF_STRU& conf);  // 0 or 189108019
    void SynDeviceTime() override;
    int SetVideoFormat(const std::string& format) override;  // 0, 2 unknown text, 1 refused
    int GetUpgradeState() { return 0; }
    static void* ProcessDownLoadFile(void* arg);
    // 0; 1 stored password unusable; 189126001 wrong user, empty or refused password.
    int ModPassWord(const PU_MOD_PASSWORD_STRU& password) override;
    // Exports into the adapter's configuration-file folder; the path in fileName. 0, 189108032, 189108045.
    int GetDevCfg(std::string& fileName) override;
    // Imports a file of the adapter's configuration-file folder and deletes it. 0, 1, 189108032, 189108045.
    int SetDevCfg(std::string& fileName) override;
    // The folder the configuration files live in (created on demand); empty when the home is unknown.
    static std::string ConfigFileFolder();
    int SendGpsPositionSubscribe(unsigned int expires, const std::string& a, const std::string& b, KEP_UINT32 interval,
                                 const std::string& c, const std::string& d) override;  // unsupported
    // The upload address the device gets for an offered address; false when it cannot be read.
    bool BuildUploadUrl(const std::string& offered, const std::string& contentId, const std::string& access,
                        std::string& url) const;

    // Ability and channels. 0; 189108015 refused; 189108029 version mismatch.
    int GetMasterSlaveChannelInfo(VUZ_DEVICE_ABILITY_INFO& ability) override;
    void GetMasterChannleInfo(const PU_PRE_CHANNEL_INFO* masterChanInfo, VIDEO_CHANNEL_INFO* videoChannelInfo);
    void GetSlaveChannelInfo(const PU_PRE_CHANNEL_INFO* slaveChanInfo, VIDEO_CHANNEL_INFO* videoChannelInfo);
    int GetMasterSlaveLinkageAbility(LINKAGE_MASTER_SLAVE_INFO& info);  // always 0
    uint16_t GetStreamMode(unsigned long channelId);                    // 0 when unreadable
    void GetDevIntelligentTypeOfCar(int32_t& type, const unsigned int& channelId);
    void GetDevIntelligentTypeOfFaceDt(int32_t& type, const unsigned int& channelId);
    void GetDevIntelligentTypeOfVHD(int32_t& type, const unsigned int& channelId);
    void GetDevIntelligentTypeOfHotMap(int32_t& type, const unsigned int& channelId);
    int32_t GetDevIntelligentType(const unsigned int& channelId);  // VUZ_INTELLIGENT_TYPE_E
    // 0, or 1 for null buffers, a refused read or a text that does not fit.
    KEP_INT32 getCamGeogPostion(KEP_CHAR* longitude, KEP_UINT32 longitudeLength, KEP_CHAR* latitude,
                                KEP_UINT32 latitudeLength, KEP_ULONG chnID) override;
    // The device SDK channel id of a gateway channel number.
    unsigned long RealChannelId(short channelNo) const;
    uint32_t MasterChannelCap() const { return m_sMasterChannelCap; }
    uint32_t SlaveChannelCap() const { return m_sSlavChannelCap; }

    // Log-in by registration id or by address: 0 (also when logged in
    // already); 1 the stored password cannot be decrypted; 2 a registered
    // device without an id; else 189108048 user locked, 189108014 user or
    // password, 189108061 network, 189108013 other.
    int Login();
    // 0; 1 without a handle; 189120005 when the SDK refuses.
    int SetAlarmCallback();
    // Thread bodies; arg is a heap std::shared_ptr<VantorDevLife>, released by the thread.
    static void* ProcessSetCallbackAndGuard(void* arg);
    // The platform address of a registered device that is this gateway; empty when none.
    std::string GetSDKPlatformIPAddress();
    void SetPlatformIP(const std::string& ip) { m_strPlatformIp = ip; }
    std::string GetPlatformIp() const { return m_strPlatformIp; }
    bool GetRegType() const { return m_bIntiativeReg; }
    uint64_t GetHandle() const { return m_Handle; }
    uint64_t GetTemporaryHandle() const { return m_temporaryHandle; }
    // 0 stored; 1 refused (logged in); 2 for 0.
    int SetTemporaryHandle(uint64_t identifyId);
    int SetIdentifyID(uint64_t identifyId);
    // Validation log-in by address (no registry, no login status): 0 or a code.
    int AttemptLogin();
    int AttemptLogout();  // always 0
    uint8_t StartChannelNo() const { return 101; }
    // The key under which the device's alarm data is kept (its identity).
    uint64_t DevKey() const { return reinterpret_cast<uint64_t>(this); }

    // Multi-machine assistance (communities of this entry camera).
    static void initMultiAssistInfo(_MULTI_MACHINE_ASSIST_INFO& info);
    int parseAddCommunityInfo(const std::string& body, _MULTI_MACHINE_ASSIST_INFO& info);
    int parseDeleteCommunityInfo(const std::string& body);
    int OperatorCommunitySubscribe(const _MULTI_MACHINE_ASSIST_INFO& info, bool on);
    int LoginIpcList(_MULTI_MACHINE_ASSIST_INFO& info, const std::string& transId);
    int LogoutIpcList(_MULTI_MACHINE_ASSIST_INFO& info);
    int RemoveCommunityInfo(const std::string& communityId);
    int DelOfflineDevHandle(const std::string& cameraCode, const std::string& entryCode);
    static LONG RdlTransPuPuData(ULONG identifyId, const PU_PU_AI_TRANS_DATA_PARAM* data, void* user);
    static void* ModifyCommunityDeleteOldDataThread(void* arg);
    // Decrypts a password the control unit encrypted for one transaction: 0,
    // 2 null input, 1 does not fit, or the security manager's code.
    int parseLoginPassword(const char* input, const std::string& tranId, char* output, size_t outputSize);
    size_t CommunityCount();
    bool GetCommunity(const std::string& id, _MULTI_MACHINE_ASSIST_INFO& out);

private:
    int MapLoginError(uint64_t sdkError, bool netErrors) const;
    // Decrypts m_strPassword into buf (size bytes); false on failure.
    bool DecryptPassword(char* buf, size_t size);

    bool m_bIntiativeReg;
    uint64_t m_Handle;
    uint64_t m_temporaryHandle;
    uint32_t m_sMasterChannelCap;
    uint32_t m_sSlavChannelCap;
    bool m_bChannelCapOver = false;  // the last channel read found more channels than the table holds
    MapDev m_mapSubDev;              // guarded by m_Mutex
    std::mutex m_Mutex;
    std::string m_strPlatformIp;
    std::mutex m_MutexmapMutilAssistInfo;
    std::map<std::string, _MULTI_MACHINE_ASSIST_INFO> m_mapMutilAssistInfo;  // guarded by m_MutexmapMutilAssistInfo
    struct timeval m_tDelAssistInfoTime;                                     // guarded by m_MutexmapMutilAssistInfo
    struct timeval m_tAddAssistInfoTime;                                     // guarded by m_MutexmapMutilAssistInfo
    std::string m_strCommunityId;                                            // guarded by m_MutexmapMutilAssistInfo
    bool m_bRollBackCommunityData;                                           // guarded by m_MutexmapMutilAssistInfo
    bool m_bDeleteOrModifyCommunity;                                         // guarded by m_MutexmapMutilAssistInfo
    std::string m_strConnectID;
    std::shared_ptr<VantorDevLife> m_life;
    // Starts a detached thread (stack 131072 bytes) on body with a share of m_life; 0 or the error.
    int StartHelperThread(void* (*body)(void*), const char* name);
};
