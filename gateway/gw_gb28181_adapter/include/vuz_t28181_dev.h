// CT28181Dev: the adapter's object for one GB/T 28181 device, made by
// CT28181SDK::CreateDevice and filed under its connect ID (the device's
// 20-digit code). Registration state (failure count, lock, contact) is written
// by the SIP worker thread; the gateway's threads read it through the slots.
// The login flag has the base's mutex.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AdapterDevBase.h"
#include "VuzAuthUtils.h"
#include "vuz_t28181_catalog_info.h"

// SIP protocol type of a device.
enum _DEV_SIP_PROTOCOL_TYPE {
    DEV_SIP_PROTOCOL_TYPE_NOTSIP = 0,
    DEV_SIP_PROTOCOL_TYPE_T28181 = 1,
    DEV_SIP_PROTOCOL_TYPE_GB35114 = 2,
};

class CT28181Dev : public CAdapterDevBase {
public:
    CT28181Dev(const std::string& ip, uint16_t& port, const std::string& user, const std::string& password,
               const std::string& regPassword, const std::string& connectId, const std::string& devId);
    ~CT28181Dev() override;

    // Sends the DeviceInfo query while the device information is pending;
    // after "T28181_REG_MAXINUM_TO_SEND_DEVICEABILITY" (2) unanswered queries
    // takes default abilities. 0 while logged in, else 189108062.
    int Init() override;
    // The abilities kept from the DeviceInfo answer; 1 when there are none.
    int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& ability) override;
    int ResetLogin() override;
    // Channel objects are not made by this adapter yet: 1.
    int CreateLens(const char* lensId, const short& channelNo, CAdapterDevBase*& parent,
                   CAdapterLensBase*& lens) override;
    int ClearAdapterInfo() override;
    int ReBoot(int type) override;
    int SetTimePara(const PU_TIME_CONF_STRU& conf) override;
    int GetTimePara(PU_TIME_CONF_STRU& conf) override;
    int SetNetPara(const PU_NET_CONF_STRU& conf) override;
    int GetNetPara(PU_NET_CONF_STRU& conf) override;
    int Upgrade(UPGRADE_PARAM& param) override;
    int GetSerialInfo(PU_SERIAL_CONF_STRU& conf) override;
    int SetSerialInfo(const PU_SERIAL_CONF_STRU& conf) override;
    // 1 ("keep alive timeout", the device goes offline) when more than twice
    // the heartbeat time passed since the last accepted keep-alive, else 0.
    int SendHeartbeat() override;
    int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO& info) override;
    int GetAlarmOutParam(PU_ALARM_SWITCH_INFO& info) override;
    int SetAlarmInParam(const PU_ALARM_SWITCH_INFO& info) override;
    int GetAlarmInParam(PU_ALARM_SWITCH_INFO& info) override;
    int SetAlarmOutState(const PU_ALARM_SWITCH_INFO& info) override;
    int GetPuLogInfo(PU_VUZ_LOG_INFO& query, std::list<std::string>& lines) override;
    int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP& rsp) override;
    // Sets the guard flag; 0.
    int SetAlarmGuard(bool on) override;
    int SetAlarmLinkagePara(const char* alarmType, const std::list<PU_ALARM_LINKAGE_INFO_STRU>& actions) override;
    void SetLoginStatus(bool login) override;
    bool GetNeedSendDeviceInfo() override { return m_bDeviceInfoStatus.load(); }
    // Sends the Catalog query; 0 when sent (or not a SIP device), 1 when not.
    int GetCatalogFromPu() override;

    void SetNeedSendDeviceInfo(bool need) { m_bDeviceInfoStatus.store(need); }
    // The digest check against the stored registration password; 0 passed
    // (address, user name set; failures cleared), 1 failed.
    int authDev(const AuthorizationInfoDigest& digest, const std::string& response, const std::string& ip,
                unsigned short port, const std::string& algorithm);
    void AddAuthFailedCount();
    // 1 while locked; clears an expired lock and gives 0.
    int CheckLockState();
    int GetRegFailCount() const { return m_nRegFailCount; }
    void updateKeepaliveTime();
    time_t GetKeepaliveTime() const { return m_tStatusUpdateTime.load(); }
    void SetKeepaliveTime(time_t when) { m_tStatusUpdateTime.store(when); }
    bool GetGuardStatus() const { return m_bGuard; }
    bool IsSendUnguard() const { return m_bSendUnGuard; }
    void SetSendUnGuard(bool sent) { m_bSendUnGuard = sent; }
    const std::string& GetContactIP() const { return m_contactIP; }
    uint16_t GetContactPort() const { return m_contactPort; }
    void SetContactIP(const std::string& ip) { m_contactIP = ip; }
    void SetContactPort(unsigned short port) { m_contactPort = port; }
    int GetDevSipProtocolType() const { return m_iSipProType; }
    int SetDevSipProtocolType(int type);
    const std::string& GetConnectID() const { return m_strConnectID; }
    const std::string& GetDevID() const { return m_strMainDevID; }
    void SetMainDeviceAbilities(const VUZ_DEVICE_ABILITY_INFO& ability);
    void SetVideoChannelMaxAbilityNum(unsigned int num) { m_videoChannelMaxAbilityNum = num; }
    unsigned int GetVideoChannelMaxAbilityNum() const { return m_videoChannelMaxAbilityNum; }
    void SetCatalogGotStatus(bool got) { m_bCatalogHasGot = got; }
    uint32_t& GetCataLogSumNumber() { return m_nCatalogSum; }
    void sendCatalogSubscribe();
    std::string idToString() const;

    // Catalog bookkeeping (each map and list under its own mutex; the
    // counters without one, written by the SIP worker only).
    uint32_t GetMapCatalogNotifySize();
    // Files the status; the notify map's new size.
    int SetMapCatalogNotify(const std::string& connectId, _CATALOG_DEV_STATUS status);
    void ClearCatalogNotify();
    void UpdateCatalogFromNotifyToSearch();
    std::map<std::string, _CATALOG_DEV_STATUS> GetCatalogSearch();
    uint32_t GetCatalogParseInvalidNum() const { return m_CatalogParseInvalidNum; }
    void SetCatalogParseInvalidNum(uint32_t num) { m_CatalogParseInvalidNum = num; }
    uint32_t getChannelStatusChangedNum() const { return m_uiChannelStatusChangedNum; }
    void setChannelStatusChangedNum(uint32_t num) { m_uiChannelStatusChangedNum = num; }
    void SetCataLogSumNumber(uint32_t n) { m_nCatalogSum += n; }
    bool GetCatalogGotStatus() const { return m_bCatalogHasGot; }
    // Adds the channel to the temporary list (or updates the status of the
    // same connect code); at `count` entries the channel list is rebuilt
    // from it and the list emptied.
    void SetVecStrDevID(const CatalogInfo& info, uint32_t count);
    std::vector<CatalogInfo> GetChannelList();
    // The platform code for an alarm source id: for an id of 20 characters
    // or more the id itself (channel codes are not mapped here yet), 0; for
    // a shorter id the id and 1.
    int getPlatformAlarmCode(const std::string& alarmDeviceId, std::string& out);
    const std::string& GetGpsPositionSbuscribeDomainCode() const { return m_strGpsDomainCode; }
    int ParseVideoParamFromSipMsg(std::string body);
    const std::string& GetUserName() const { return m_strUserName; }

private:
    // Logs the device in with one of each channel (no DeviceInfo answer came).
    void HandleSendDevAbilityReqTimeOut();

    std::string m_strRegPasswd;  // stored (encrypted) form
    std::string m_strConnectID;
    std::atomic<int> m_nRegFailCount{0};  // written by the SIP worker, read by any thread
    time_t m_devLockTime = 0;
    std::atomic<time_t> m_tStatusUpdateTime{0};
    bool m_bGuard = false;
    bool m_bSendUnGuard = false;
    std::atomic<bool> m_bDeviceInfoStatus{false};
    bool m_bCatalogHasGot = false;
    uint32_t m_nCatalogSum = 0;
    std::string m_contactIP;
    uint16_t m_contactPort = 0;
    int m_iSipProType = DEV_SIP_PROTOCOL_TYPE_T28181;
    unsigned int m_videoChannelMaxAbilityNum = 256;
    unsigned int m_uiDevInfoQueries = 0;
    time_t m_tLastSubscribe = 0;
    bool m_bHasAbilities = false;
    VUZ_DEVICE_ABILITY_INFO m_MainDeviceAbilities;
    std::mutex m_notifyMutex;
    std::map<std::string, _CATALOG_DEV_STATUS> m_mapCatalogNotify;  // guarded by m_notifyMutex
    std::mutex m_searchMutex;
    std::map<std::string, _CATALOG_DEV_STATUS> m_mapCatalogSearch;  // guarded by m_searchMutex
    std::mutex m_channelMutex;
    std::vector<CatalogInfo> m_t28181ConnectIDFromCatalog;  // guarded by m_channelMutex
    std::vector<CatalogInfo> m_channels;                    // guarded by m_channelMutex
    uint32_t m_CatalogParseInvalidNum = 0;
    uint32_t m_uiChannelStatusChangedNum = 0;
    std::string m_strGpsDomainCode;
};
