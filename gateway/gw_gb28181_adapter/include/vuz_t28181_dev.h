// CT28181Dev: the adapter's object for one GB/T 28181 device, made by
// CT28181SDK::CreateDevice and filed under the device's own 20-digit code.
// It holds the registration state (failures and lock, per device code and per
// source address), the keep-alive time, the abilities from DeviceInfo, the
// channel inventory from the catalog, the guard flag and the GB 35114 header.
//
// Threads: the gateway's reactor thread (Init, SendHeartbeat, ResetLogin,
// GetDeviceAbility, SetAlarmGuard, ...) and the SDK object's SIP worker
// (REGISTER, Keepalive, DeviceInfo, Catalog) call it at the same time. The
// failure counts and lock times are under m_authMutex; the abilities record
// under m_abilityMutex; each channel list and catalog map under its own
// mutex (the temporary list's before the accepted list's, never another
// nesting); single counters and flags are atomics. The log-in flag is the
// base's, under its mutex.
//
// Results: 0 success, KEP_FAIL (1) failure, KEP_VUZ_DEV_UN_SUPPORT for what
// GB/T 28181 devices do not offer, KEP_VUZ_DEV_UNREGISTER_ERROR from Init
// while not logged in.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "AdapterDevBase.h"
#include "SipStack/sipstack_GB35114_Header.h"
#include "VuzAuthUtils.h"
#include "vuz_t28181_alarm_trans.h"
#include "vuz_t28181_catalog_info.h"

// SIP protocol type of a device.
enum _DEV_SIP_PROTOCOL_TYPE {
    DEV_SIP_PROTOCOL_TYPE_NOTSIP = 0,
    DEV_SIP_PROTOCOL_TYPE_T28181 = 1,
    DEV_SIP_PROTOCOL_TYPE_GB35114 = 2,
};

// Settings read once when first used: seconds a source stays locked, failed
// authentications that lock it, unanswered DeviceInfo queries before the
// default abilities.
extern unsigned int ulT28181RegLockSec;
extern unsigned int ulT28181RegMaxinumToLock;
extern unsigned int ulT28181RegMaxinumToSendDeviceAbility;

class CT28181Dev : public CAdapterDevBase {
public:
    CT28181Dev(const std::string& strIP, uint16_t& nPort, const std::string& strUserName, const std::string& strPasswd,
               const std::string& strRegPasswd, const std::string& strConnectID, const std::string& strDevID);
    ~CT28181Dev() override;
    CT28181Dev(const CT28181Dev&) = delete;
    CT28181Dev& operator=(const CT28181Dev&) = delete;

    // --- life cycle, registration and keep-alive ---
    // The log-in check: sends the DeviceInfo query while one is pending (the
    // defaults after ulT28181RegMaxinumToSendDeviceAbility unanswered ones);
    // 189108062 while not logged in; KEP_FAIL once when logged in without a
    // catalog; 0 otherwise.
    int Init() override;
    // KEP_FAIL when logged out or the last keep-alive is more than twice the
    // heartbeat time old (the catalog state is cleared); else 0 (renews the
    // catalog subscription once an hour).
    int SendHeartbeat() override;
    int ResetLogin() override;
    void SetLoginStatus(bool login) override;
    // Makes the channel object; KEP_FAIL when memory runs out.
    int CreateLens(const char* lensId, const short& channelNo, CAdapterDevBase*& pDev,
                   CAdapterLensBase*& pLens) override;
    // Drops the SIP handler and the device map entry; always 0.
    int ClearAdapterInfo() override;
    // True when the last alarm lies more than 1 s in the past.
    bool IsAllowSendAlarm() override;
    void Release() {}

    // The lock of a source address: true while it is locked (an expired lock
    // is cleared). The REGISTER handler asks before authenticating.
    bool CheckLockState(const std::string& sourceIp);
    // Counts a failed authentication for the device code and for the source.
    void AddAuthFailedCount(const std::string& sourceIp);
    // The digest check against the stored registration password; 0 passed
    // (address, port and user name stored, failures cleared), KEP_FAIL not.
    int authDev(const AuthorizationInfoDigest& authInfo, const std::string& response, const std::string& devIP,
                unsigned short devPort, const std::string& algorithm);
    // A GB 35114 registration passed its checks: address stored, failures cleared; 0.
    int authGB35114Dev(const std::string& devIP, unsigned short devPort);
    int GetRegFailCount() const;

    const std::string& GetDevID() const { return m_strT28181DevID; }
    std::string idToString() const;
    bool GetNeedSendDeviceInfo() override { return m_bDeviceInfoStatus.load(); }
    void SetNeedSendDeviceInfo(bool need) { m_bDeviceInfoStatus.store(need); }
    void SetCatalogGotStatus(bool got) { m_bCatalogHasGot.store(got); }
    bool GetCatalogGotStatus() const { return m_bCatalogHasGot.load(); }
    bool GetGuardStatus() const { return m_bGuard.load(); }
    bool IsSendUnguard() const { return m_bSendUnGuard.load(); }
    void SetSendUnGuard(bool sent) { m_bSendUnGuard.store(sent); }
    void updateKeepaliveTime();
    time_t GetKeepaliveTime() const { return m_tStatusUpdateTime.load(); }
    void SetKeepaliveTime(time_t when) { m_tStatusUpdateTime.store(when); }
    void updateGenRandom1Time();
    time_t getGenRandom1Time() const { return m_tGenRandom1Time.load(); }
    void setRandom1(const std::string& random);
    std::string getRandom1();
    void setKeyVersion(const std::string& version);
    std::string getKeyVersion();
    void SetContactIP(const std::string& ip);
    std::string GetContactIP();
    void SetContactPort(unsigned short port) { m_contactPort.store(port); }
    uint16_t GetContactPort() const { return m_contactPort.load(); }
    // Replaces the stored (encrypted) registration password.
    void setRegPasswd(const std::string& encrypted);
    void Transfer2CameraID(std::string&) {}
    int ParseVideoParamFromSipMsg(std::string) { return 0; }
    const std::string& GetUserName() const { return m_strUserName; }

    // --- device information, abilities, GB 35114 header ---
    // Sends one DeviceInfo query (fresh SN) and counts it; always 0.
    int SendSipDevAbilityReq();
    void sendQueryDevInfo(const std::string& sn);
    // The query with a header made for this one message (fresh random nonce).
    void sendQueryDevInfoFor35114(const std::string& sn);
    // The header the last sendQueryDevInfoFor35114 used (for checks).
    GB35114_MSG_HEADER getLastDevInfoQueryHeader();
    // Default abilities for a device that never answered DeviceInfo; 0, or
    // KEP_FAIL (already logged in, or the catalog query failed).
    int HandleSendDevAbilityReqTimeOut();
    void SetMainDeviceAbilities(const VUZ_DEVICE_ABILITY_INFO& ability);
    // Rebuilds the channel tables from the catalog, then copies the record.
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& ability) override;
    // Video channels of the accepted list (1 to 256); caller holds its lock.
    unsigned int GetVideoChannelNum();
    void ClearMainDevAbilityVedioChannelInfo();
    int GetDevSipProtocolType();
    int SetDevSipProtocolType(int type);
    void setPlatVKEK(const std::string& vkek);
    std::string getPlatVKEK();
    // Key label, "SM3" and the VKEK into the device's header; KEP_FAIL when
    // the VKEK is empty.
    int set35114MsgHeaderStruct();
    GB35114_MSG_HEADER getGB35114MsgHeader();
    int GetSendDevAbilityReqCount() const { return m_nSendDevAbilityReqCount.load(); }

    // --- catalog and channel inventory ---
    std::string buildRequestCatalogXml();
    // The Catalog query as MESSAGE; 0 when sent (or not a SIP device), KEP_FAIL.
    int GetCatalogFromPu() override;
    void sendCatalogSubscribe();
    // Collects one item of a catalog answer; at sumNum distinct items the
    // temporary list is merged into the accepted one and emptied.
    void SetVecStrDevID(const CatalogInfo& info, uint32_t sumNum);
    // The merge; caller holds the temporary list's lock.
    void UpdateDevIdFromTmp();
    void ReuseDisableChannel(const std::string& code, const std::string& name, uint32_t status);
    void ClearVecStrDevID();
    void SetVideoChannelRelation(std::vector<_VIDEO_CHANNEL_CODE_RELATION>& relations) override;
    // Rebuilds the channel tables of the abilities; 0, or 1. Caller holds m_abilityMutex.
    int GetChannelInfo();
    uint32_t SetMapCatalogNotify(const std::string& code, _CATALOG_DEV_STATUS status);
    uint32_t GetMapCatalogNotifySize();
    void UpdateCatalogFromNotifyToSearch();
    void ClearCatalogNotify();
    void UpdateMapCatalogSearch(const std::string& code, _CATALOG_DEV_STATUS status);
    int FindT28181LensIDFromCatalog(const std::string& lensId) override;
    void addChannelStatusChangedNum(uint32_t& counter);
    void SetCataLogSumNumber(uint32_t n) { m_nCatalogSum += n; }
    std::atomic<uint32_t>& GetCataLogSumNumber() { return m_nCatalogSum; }
    uint32_t GetCatalogParseInvalidNum() const { return m_CatalogParseInvalidNum.load(); }
    void SetCatalogParseInvalidNum(uint32_t n) { m_CatalogParseInvalidNum.store(n); }
    uint32_t getChannelStatusChangedNum() const { return m_uiChannelStatusChangedNum.load(); }
    void setChannelStatusChangedNum(uint32_t n) { m_uiChannelStatusChangedNum.store(n); }
    void SetVideoChannelMaxAbilityNum(unsigned int n) { m_videoChannelMaxAbilityNum.store(n); }
    unsigned int GetVideoChannelMaxAbilityNum() const { return m_videoChannelMaxAbilityNum.load(); }
    void SetMapAlarmGuardInterval(const std::string&, const std::string&) {}
    // Copies, each under its lock.
    std::vector<CatalogInfo> GetChannelList();
    std::map<std::string, _CATALOG_DEV_STATUS> GetCatalogSearch();

    // --- alarm subscription, guard, alarm reset ---
    int SendAlarmSubscribe(const std::string& strDeviceId, T28181_ALARM_METHOD_ENUM enAlarmMethod,
                           const std::string& strCmdType, const std::string& strAlarmRecvIp,
                           const std::string& strAlarmRecvPort, unsigned int uiDays, unsigned int uiInterval);
    int SendAlarmSubscribe(const std::string& strDeviceId, T28181_ALARM_METHOD_ENUM enAlarmMethod,
                           const std::string& strCmdType, unsigned int uiInterval, const std::string& strIsCancel,
                           unsigned int subDays, const std::string& alarmRecvIp, const std::string& alarmRecvPort);
    std::string buildAlarmSubscribeXml(const _MSG_ALARM_SUBSCRIBE& info, const std::string& strCmdType);
    std::string buildAlarmSubscribeXml(const _MSG_MOBILEDEVICEPOSITION_SUBSCRIBE& info, const std::string& strCmdType);
    bool parseAlarmSubscribeRespXml(const std::string& text, _MSG_ALARM_SUBSCRIBE_RESP& resp);
    int SetAlarmGuard(bool bGuard) override;
    void SendGuardCmdToPu(const char* code, bool bGuard);
    bool SendGuardCmd(_MSG_DEVICE_CONTROL_GUARD_INFO& info);
    std::string buildGuardXml(const _MSG_DEVICE_CONTROL_GUARD_INFO& info);
    // Local time now plus the offsets, "%Y-%m-%dT%H:%M:%S".
    static std::string GetTimeString(int64_t years, int64_t months, int64_t days, int64_t hours, int64_t minutes,
                                     int64_t seconds);
    // The platform code of an alarm source; 0 mapped (or a fall-back), 1 refused.
    KEP_INT32 getPlatformAlarmCode(const std::string& strAlarmConnectCode, std::string& strOutAlarmCode);
    void NotifyPuAlarmInfo() {}

    // --- device control, position and sensor subscriptions ---
    // TeleBoot; 0 whenever the device signals GB/T 28181 or GB 35114, else 1.
    int ReBoot(int type) override;
    // A new registration password (stored encrypted); 0, or 1.
    int ModPassWord(const PU_MOD_PASSWORD_STRU& req) override;
    int SendGpsPositionSubscribe(unsigned int subDays, const std::string& pIsCancel, const std::string& pDomainCode,
                                 KEP_UINT32 uiInterval, const std::string& alarmRecvIp,
                                 const std::string& alarmRecvPort) override;
    int SendSensorInfoSubscribe(const std::string& strAlarmRecvIp, const std::string& strAlarmRecvPort,
                                unsigned int uiDays, unsigned int uiInterval) override;
    void SetGpsPositionSbuscribeDomainCode(const std::string& code);
    std::string GetGpsPositionSbuscribeDomainCode();

    // --- not offered by GB/T 28181 devices ---
    int SetTimePara(const PU_TIME_CONF_STRU& conf) override;
    int GetTimePara(PU_TIME_CONF_STRU& conf) override;
    int SetNetPara(const PU_NET_CONF_STRU& conf) override;
    int GetNetPara(PU_NET_CONF_STRU& conf) override;
    int Upgrade(UPGRADE_PARAM& param) override;
    int GetSerialInfo(PU_SERIAL_CONF_STRU& conf) override;
    int SetSerialInfo(const PU_SERIAL_CONF_STRU& conf) override;
    int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO& info) override;
    int GetAlarmOutParam(PU_ALARM_SWITCH_INFO& info) override;
    int SetAlarmInParam(const PU_ALARM_SWITCH_INFO& info) override;
    int GetAlarmInParam(PU_ALARM_SWITCH_INFO& info) override;
    int SetAlarmOutState(const PU_ALARM_SWITCH_INFO& info) override;
    int GetPuLogInfo(PU_VUZ_LOG_INFO& query, std::list<std::string>& lines) override;
    // The image unit's upload URL for a picture the device asked to upload: the
    // channel code is turned into its GB/T 28181 code and the device's query is
    // answered. 0, or 1 when no session waits for it or the answer is not sent.
    int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP& rsp) override;
    int SetAlarmLinkagePara(const char* alarmType, const std::list<PU_ALARM_LINKAGE_INFO_STRU>& actions) override;

private:
    // Sends a MANSCDP body as MESSAGE by the signalling kind; true when sent
    // (or the kind sends nothing), false when the connector refused.
    bool SendMessageByKind(const std::string& body, int kind);
    // Source-address failures and lock (m_authMutex held).
    struct SourceFailures {
        uint32_t count = 0;
        time_t lockTime = 0;
    };

    std::vector<CatalogInfo> m_vecStrT28181DevID;           // guarded by m_mutexVecStrT28181DevID
    std::vector<CatalogInfo> m_t28181ConnectIDFromCatalog;  // guarded by m_mutexTmpStrT28181DevID
    std::unordered_map<std::string, size_t> m_tmpIndex;     // code -> place in the temporary list; same lock
    std::atomic<uint32_t> m_nCatalogSum{0};
    std::atomic<uint32_t> m_CatalogParseInvalidNum{0};
    std::string m_strT28181DevID;
    std::mutex m_mutexVecStrT28181DevID;
    std::mutex m_mutexTmpStrT28181DevID;
    std::string m_strRegPasswd;  // encrypted; guarded by m_authMutex
    std::atomic<time_t> m_tStatusUpdateTime{0};
    std::atomic<bool> m_bGuard{false};
    std::atomic<bool> m_bSendUnGuard{false};
    std::mutex m_authMutex;
    int32_t m_nRegFailCount = 0;                           // guarded by m_authMutex
    time_t m_devLockTime = 0;                              // guarded by m_authMutex
    std::map<std::string, SourceFailures> m_failBySource;  // guarded by m_authMutex
    std::mutex m_abilityMutex;
    VUZ_DEVICE_ABILITY_INFO m_MainDeviceAbilities;  // guarded by m_abilityMutex
    std::atomic<bool> m_bCatalogHasGot{false};
    std::atomic<bool> m_bDeviceInfoStatus{false};
    std::atomic<int32_t> m_nSendDevAbilityReqCount{0};
    std::mutex m_valueMutex;  // the texts below
    std::string m_contactIP;
    std::atomic<uint16_t> m_contactPort{0};
    std::string m_strDomainCode;
    std::string strKeyVersion;
    std::string strRandom1;
    std::atomic<time_t> m_tGenRandom1Time{0};
    std::atomic<uint32_t> m_uiChannelStatusChangedNum{0};
    std::string m_strPlatVKEK;
    GB35114_MSG_HEADER m_stGB35114MsgHeader;
    GB35114_MSG_HEADER m_lastDevInfoQueryHeader;
    std::atomic<uint32_t> m_videoChannelNum{0};
    std::atomic<uint32_t> m_videoChannelMaxAbilityNum{256};
    std::mutex m_mutexMapCatalogSearch;
    std::mutex m_mutexMapCatalogNotify;
    std::map<std::string, _CATALOG_DEV_STATUS> m_mapCatalogSearch;  // guarded by m_mutexMapCatalogSearch
    std::map<std::string, _CATALOG_DEV_STATUS> m_mapCatalogNotify;  // guarded by m_mutexMapCatalogNotify
    std::atomic<time_t> m_tCatalogScriTime{0};
};
