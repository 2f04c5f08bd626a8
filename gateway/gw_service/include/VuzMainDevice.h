// A main device of the gateway (camera, encoder, recorder) served through
// the adapter device that its protocol's adapter plug-in made for it.
//
// Life: the creator fills the record, gives it the adapter device
// (SetAdapterDev, owned from then on), a reactor and a first state, and the
// registry starts its 5 s timer. Each tick (handle_timeout) moves the state
// machine: log in through the adapter, read the abilities and create the
// channels, report the device online to the control unit, wait for its
// answer, then run (heartbeat, periodic ability check, time
// synchronisation, GB/T 28181 catalogue query). A failed heartbeat, an
// adapter exception or a reboot takes the device offline; the tick logs it
// in again.
//
// Thread: the tick, the login/logout/online/reboot steps, the adapter
// exceptions (queued by the registry) and the sessions' commands all run on
// the device's reactor thread, one at a time. The state is kept under its
// mutex in the device base; m_LastUpdateTime and m_lastLockTime are also
// touched by the watchdog (service thread) and Update (adapter thread) as
// single words. The visual-area and mobile-position reports run on the
// adapters' callback threads (they touch only m_visualAreaInfo).
//
// Results: 0 or an enKepError code; the common ones are
// KEP_VUZ_VENDOR_DEV_INVALID (189108031) without an adapter device (or, for
// the operations that need it, a device that is not online), KEP_FAIL (1).
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <queue>
#include <set>
#include <string>
#include <vector>

#include "AdapterConfigRecords.h"
#include "AdapterDeviceRecords.h"
#include "AdapterPtzRecords.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzAlarmInfoMap.h"
#include "VuzDeviceInfo.h"
#include "VuzNotifier.h"

namespace VESK {
class CXml;
}

namespace Json {
class Value;
}

class CAdapterDevBase;

namespace BP {
class CLensDevice;
}

// The state of a video input in an ability record.
enum _PU_SUBDEV_STATUS_TYPE {
    PU_SUBDEV_STATUS_NORMAL = 1,
    PU_SUBDEV_STATUS_SIGNAL_LOSS = 2,
    PU_SUBDEV_STATUS_OFFLINE = 4
};

// Ability equality: the counts that matter and the named channels (by code
// and state); TalkbackInputNum, the texts and the other counts do not count.
bool operator==(const VUZ_DEVICE_ABILITY_INFO& left, const VUZ_DEVICE_ABILITY_INFO& right);
bool operator!=(const VUZ_DEVICE_ABILITY_INFO& left, const VUZ_DEVICE_ABILITY_INFO& right);

// Orders channels by camera code (bytewise, at most 33 bytes).
struct AbilityComp {
    bool operator()(const VIDEO_CHANNEL_INFO& left, const VIDEO_CHANNEL_INFO& right) const;
};

// The visual-area body: the VisualAreaInfo element under the cursor's Content.
void BuildupVisualAreaXmlAdd(const VisualAreaInfo& info, VESK::CXml& xml);

// Ticks between periodic ability checks ("DEV_ABILITY_SEND_INTERVAL" / 5);
// written by the online ticks of every device.
extern std::atomic<int32_t> HIK_HANDLE_TIMEOUT_COUNT;
extern const char* const DEV_ABILITY_SEND_INTERVAL_DEFAULT;   // "1800"
extern const char* const T28181_TIMING_SEND_CATALOG_DEFAULT;  // "0"
extern const char* const VUZ_DEVICE_ID_EXTEND_STR;            // "00000"

namespace BP {

enum { VUZ_PU_REBOOT_TYPE_DIRECT = 0, VUZ_PU_REBOOT_TYPE_RESTORECONFIG = 1 };

class CMainDevice : public CDeviceInfo, public VuzObserver {
public:
    CMainDevice();
    explicit CMainDevice(const std::string& strDevID, const std::string& strDevIP = std::string());
    // Stops the timer, clears, detaches and deletes the adapter device and
    // the stored visual area.
    ~CMainDevice() override;

    // --- state machine (ticks, login, logout, online, reboot, watchdog) ---
    int handle_timeout(const ACE_Time_Value& current_time, const void* act) override;
    void HandleLoginMainDevice();
    // The adapter's Init; KEP_VUZ_VENDOR_DEV_INVALID, 1 for a device being deleted, or Init's code.
    int AdapterDevLogin();
    void HandleLogoutMainDevice();
    void HandleCheckStatusPuOffLine();
    void HandlePUOnline(int& iRet);
    void HandleSyncTime();
    void AdapterDevResetLogin();
    // Takes the adapter device (owned; the previous one is deleted) and
    // observes it; a null pointer is refused.
    void SetAdapterDev(CAdapterDevBase* pAdapterDev);
    void SetAdapterIp(const std::string& ip);
    void SetAdapterPort(const uint16_t& port);
    void SetAdapterUserName(const std::string& user);
    void SetAdapterPassword(const std::string& password);
    // 0; KEP_VUZ_VENDOR_DEV_INVALID (no adapter or not online);
    // KEP_VUZ_REBOOT_MAIN_DEV_ERROR (189108008); 1 when the offline report fails.
    int RebootAdapterDev(int nRebootType);
    // True when the device's thread has not ticked for 600 s (no password lock in force).
    bool IsMainDeviceThreadTimeout();
    // VuzObserver: a thread-alive message refreshes m_LastUpdateTime.
    void Update(std::shared_ptr<VuzMessage> message) override;

    unsigned short GetVideoInputChannelNum() const { return m_deviceAbility.VideoInputChannelNum; }
    void SetVideoInputChannelNum(unsigned short n) { m_deviceAbility.VideoInputChannelNum = n; }
    uint32_t GetDevTransPara() const { return m_uiTransPara; }
    void setSCULinkID(const std::string& linkID);
    // Replace's result (0, 109100004, 109100005).
    int UpdateDevAbility(const VUZ_DEVICE_ABILITY_INFO& ability) { return m_deviceAbility.Replace(ability); }
    const VUZ_DEVICE_ABILITY_INFO& GetDevAbilityInfo() const { return m_deviceAbility; }
    CAdapterDevBase* GetAdapterDevBase() const { return m_pAdapterDev; }
    CAdapterDevBase* GetAdapterDev() const { return m_pAdapterDev; }
    void UpdateLastDevAbilitySyncScuID(const std::string& linkID) { m_devStatusRespScuId = linkID; }
    void UpdateDevAbilitySendTime(time_t t) { m_lastDevAbilitySendTime = t; }
    bool getRecvMainDevStatusResp();
    void setRecvMainDevStatusResp(bool received);

    // --- status, heartbeat and adapter exceptions ---
    // 0 sent (or nothing to send); 1 sending failed; the build error;
    // KEP_VUZ_VENDOR_DEV_INVALID without an adapter device.
    int SendDevStatusToSCU(_PU_STATUS puStatus, uint32_t errCode) override;
    int BuildSendDevStatusToSCUXml(_PU_STATUS puStatus, VESK::CXml& xml, unsigned errCode);
    void SaveDevOnlineTime();
    int HandleDevStatusRespFromSCU(VESK::CXml& rspXml, unsigned rspCode, const std::string& scuLinkID);
    // 0 alive; non-zero: the device is to be logged out.
    int SendHeartBeat();
    // One adapter exception (an ADAPTER_COMMON_MESSAGE); 2 for a null record,
    // 1 for a type not handled, else as the type's handling gives.
    int SdkException(long nExceptionTime, void* pbyMsg);
    // The registry's entry (record by reference); counts the event, then the above.
    virtual void SdkException(time_t tExceptionTime, const ADAPTER_COMMON_MESSAGE& stMessage);
    // 0 when the tick ends here (a virtual GB/T 28181 device), 1 otherwise.
    int VirtualDeviceOnline();
    void notifyDevStatusToAdapter(_PU_STATUS enStatus) override;
    void ReportErrorInfo(unsigned errorNo);
    int GetGuardInfoXml();

    // --- abilities and channels ---
    int GetMainDeviceAbilities(VUZ_DEVICE_ABILITY_INFO& info);
    int GetDevAbilityFromConf(VUZ_DEVICE_ABILITY_INFO& info);
    int UpdateLensInfoByAbility(VUZ_DEVICE_ABILITY_INFO& info);
    void UpdateLensDeviceInfo(const std::string& lensCode, VIDEO_CHANNEL_INFO& channel);
    void CreateLensAfterLogin(VUZ_DEVICE_ABILITY_INFO& info);
    void DynamicCreateLens(VUZ_DEVICE_ABILITY_INFO& info);
    void CreateLensByAbility(VUZ_DEVICE_ABILITY_INFO& info);
    // The channel made and registered, or null.
    CLensDevice* CreateLens(const char* lensID, const char* connectCode, const short& channelNo);
    // The code of the input with zero-based index; empty when it does not fit 32 characters.
    std::string MakeChannelCode(unsigned index) const;
    void BindSubDevIdAndReactor(const std::string& subDevId);
    virtual void UnbindSubDevIdAndReactor();
    int ReleaseSubDev(const std::string& subDevId);
    const std::set<std::string>& GetSubDevIdSet() const { return m_subDevIdSet; }
    int SyncVideoChannel(const std::string& transNo, bool needSendCatalog);
    int CreateVideoChannelSyncInnerMsg();
    void ModifyMainDeviceAbilities(const std::string& ip) { m_strIP = ip; }
    int GetSubDeviceAbilities(LENS_ABILITY_INFO& info);
    void HandleEnvrCamAblt();
    std::string GetCacheDeviceAbility();
    int GetJsonDeivceAbility(Json::Value& value);

    // --- ability reports ---
    bool CheckForOfflineConfig(const std::string& scuLinkID);
    bool IsNeedReportAbility(const std::string& scuLinkID);
    void CheckAndSendDevAbility(const std::string& scuLinkID);
    void SendMainDeviceAbilitiesToScu(VUZ_DEVICE_ABILITY_INFO& info);
    // 0 sent, 1 not sent.
    int SendDevAbilityToSCU(VUZ_DEVICE_ABILITY_INFO& info, const std::string& transNo);
    void CreateDevAbilityXml(const VUZ_DEVICE_ABILITY_INFO& info, VESK::CXml& xml, const std::string& transNo);
    void SendSubDeviceAbilitiesToScu();
    // 0 sent or tried, 1 not built.
    int SendCameraAbilityToSCU(const LENS_ABILITY_INFO& info);

    // --- channel alarms, visual areas, positions ---
    void SendChannelAlarmReportToSCU(int nChannelID, const std::string& strAlarmType);
    void CompareAndSendChannelAlarmByRange(const VUZ_DEVICE_ABILITY_INFO& mainDevAbilities, uint16_t fromIndex,
                                           uint16_t maxCount);
    int CheckVideoChannelAlarm(VUZ_DEVICE_ABILITY_INFO& mainDevAbilities);
    void SendChannelAlarm(const std::string& strAlarmType);
    bool ReSendDevAbility(time_t now);
    void SetDevAbilitySyncSuccess(bool success);
    bool GetDevAbilitySyncSuccess() const { return m_lastDevAbilitySyncSuccess; }
    uint8_t GetDevAbilityFailTimes() const { return m_DevAbilityFailTimes; }
    static bool JudgeVisualAreaInfo(const VisualAreaInfo& areaInfoRpt, const VisualAreaInfo& areaInfoBuffer);
    bool IsVisualAreaChange(const VisualAreaInfo* visualAreaInfo);
    void SendVisualAreaToScu(const char* strSubDevID, const VisualAreaInfo* pstVisualAreaInfo);
    void BuildupVisualAreaXml(std::string& subDevID, const VisualAreaInfo& info, VESK::CXml& xmlReq);
    // 0 sent, 1 otherwise.
    int SendMobilePosToSCU(const VUZ_PU_MOBILE_POS_INFO_STRU& mobilePositionInfo);
    // Appends VideoChannelInfoList after the cursor when there are relations.
    void GetCameraCodeRelationXml(VESK::CXml& xml) const;

    // --- operations passed to the adapter device ---
    int Upgrade(UPGRADE_PARAM& param);
    int SetTimePara(const PU_TIME_CONF_STRU& conf);
    int GetTimePara(PU_TIME_CONF_STRU& conf);
    int SetVideoFormat(const std::string& strVideoFormat);
    int SetNetPara(const PU_NET_CONF_STRU& stNetConf, CCmd* Cmd, bool& isSendedResponse);
    int GetNetPara(PU_NET_CONF_STRU& conf);
    int SetAlarmInParam(const PU_ALARM_SWITCH_INFO& info);
    int GetAlarmInParam(PU_ALARM_SWITCH_INFO& info);
    int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO& info);
    int GetAlarmOutParam(PU_ALARM_SWITCH_INFO& info);
    int SetAlarmOutState(const PU_ALARM_SWITCH_INFO& info);
    int SetManualTraceParam(PU_NET_IN_CONTROL_INTELLITRACKER& in, PU_NET_OUT_CONTROL_INTELLITRACKER& out);
    int SetSubrackLinkageParam(PU_NET_IN_MSGROUP_RECTLOCATE_INFO& in, PU_NET_OUT_MSGROUP_RECTLOCATE_INFO& out);
    int SetClickLinkageParam(PU_NET_IN_MSGROUP_LOCATE_INFO& in, PU_NET_OUT_MSGROUP_LOCATE_INTO& out);
    int SetLinkageTrackSwitchParam(const MASTER_SLAVE_TRACK_PARA& para);
    int SetManualPosSwitchParam(const MASTER_SLAVE_LOCATE_CONFIG& config);
    int DealManualTraceInfo(const MASTER_SLAVE_MANUAL_TRACK_PARA& para);
    int DealManualPosInfo(const MASTER_SLAVE_LOCATE_PARA& para);
    int SubscribeToMultimachineAssistanceRequest(const std::string& strxml, const std::string& TransId);
    int DelMultimachineAssistanceRequest(const std::string& strxml);
    // Passwords arrive plain; only their encrypted forms are stored.
    int ModPassWord(const PU_MOD_PASSWORD_STRU& password);
    int ModWebPassWord(const MOD_WEB_PASSWORD_STRU& password);
    int SetDev8021XConf(const DEV_8021X_CONF_STRU& conf);
    int GetDev8021XConf(DEV_8021X_CONF_STRU& conf);
    int GetPuLogInfo(PU_VUZ_LOG_INFO& stLogInfo, std::list<std::string>& loginfoList);
    int GetSerialParam(PU_SERIAL_CONF_STRU& conf);
    int SetSerialParam(const PU_SERIAL_CONF_STRU& conf);
    void DevBatchResultNotify();
    int HandleSendJsonMessage2IPC(char* jsonData, const std::string& dataType);
    int SetAlarmGuard(bool bGuard);
    int SendGpsPositionSubscribe(uint32_t uiInterval, const std::string& pIsCancel, const std::string& pDomainCode,
                                 uint32_t subDays, const std::string& alarmRecvIp, const std::string& alarmRecvPort);
    int SendSensorInfoSubscribe(const std::string& strAlarmRecvIp, const std::string& strAlarmRecvPort, uint32_t uiDays,
                                uint32_t uiInterval);
    int SetAlarmLinkagePara(const char* pAlarmType, const std::list<PU_ALARM_LINKAGE_INFO_STRU>& stAlarmLinkageList);
    int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP& rsp);
    virtual int ClearAdapterInfo();
    int GetDevCfg(std::string& strFileName);
    int SetDevCfg(std::string& strFileName);
    virtual int SetIPCA(const IPCA_RULE& rule);
    int SetCacheRecord(bool bCacheRecordEnable);
    void SetDevTransPara(uint32_t uiDevTransPara);
    void setCodeSolutionType(const int& v) { m_iCodeSolutionType = v; }
    int getCodeSolutionType() const { return m_iCodeSolutionType; }
    void AsynImageUploadUrlQst(const PU_UPLOAD_IMAGE_REQ& stUploadInfo);
    void AsynImageUploadCompNotify(uint64_t sessionID);
    std::string getDevProtocalTypeString();
    std::string getDevProtocalTypeString4Smaller();
    std::string getDevProtocalTypeString4Bigger();
    std::string toString();

    // --- inspection (tests, registry) ---
    void SetLastLockTime(time_t t) { m_lastLockTime = t; }
    time_t GetLastLockTime() const { return m_lastLockTime; }
    bool GetReportLoginFailed() const { return m_bReportLoginFailed; }
    time_t GetAdapterDevLoginTime() const { return m_nAdapterDevLoginTime; }
    void SetAdapterDevLoginTime(time_t t) { m_nAdapterDevLoginTime = t; }
    const std::queue<long>& GetDevOnlineTimeQueue() const { return m_devOnlineTimeQueue; }
    std::string GetDevStatusRespScuId() const { return m_devStatusRespScuId; }
    uint64_t GetSynTimeCount() const { return m_ulSynTimeCount; }
    int32_t GetHandleTimeoutTimes() const { return m_uiHandleTimeoutTimes; }
    void SetHandleTimeoutTimes(int32_t v) { m_uiHandleTimeoutTimes = v; }
    uint32_t GetLoginTimerExecuteCount() const { return m_uiLoginTimerExecuteCount; }
    uint16_t GetLoginTimerExecuteTime() const { return m_usLoginTimerExecuteTime; }
    void SeOsdThreadStartedFlag(bool v) { m_bIsOsdThreadStarted = v; }
    unsigned int GetSdkExceptionCount() const { return m_uiExceptionCount.load(); }
    unsigned int GetLastExceptionType() const { return m_uiLastExceptionType.load(); }
    time_t GetLastExceptionTime() const { return m_tLastExceptionTime.load(); }

    std::vector<_VIDEO_CHANNEL_CODE_RELATION> m_videoChannelCodeRelation;

protected:
    // The adapter-missing line and result shared by the guarded operations.
    int VendorDevInvalid(const char* description, bool withDeviceCode) const;
    bool GuardOnline(const char* description, bool withDeviceCode = false) const;
    bool GuardAdapter(const char* description, bool withDeviceCode = false) const;
    // The device's code for channel-code rules: the adapter's main-device code when there is one.
    std::string AdapterMainDevID() const;

    CAdapterDevBase* m_pAdapterDev;
    VisualAreaInfo* m_visualAreaInfo;
    std::atomic<time_t> m_nAdapterDevLoginTime;
    std::queue<long> m_devOnlineTimeQueue;
    std::string m_devStatusRespScuId;
    int32_t m_uiHandleTimeoutTimes;
    bool m_bReportLoginFailed;
    bool m_bIsOsdThreadStarted;
    uint32_t m_uiTransPara;
    int32_t m_iCodeSolutionType;
    uint64_t m_ulSynTimeCount;
    std::set<std::string> m_subDevIdSet;
    VUZ_DEVICE_ABILITY_INFO m_deviceAbility;
    time_t m_lastDevAbilitySendTime;
    bool m_lastDevAbilitySyncSuccess;
    uint8_t m_DevAbilityFailTimes;

private:
    std::atomic<unsigned int> m_uiExceptionCount;
    std::atomic<unsigned int> m_uiLastExceptionType;
    std::atomic<time_t> m_tLastExceptionTime;
};

}  // namespace BP
