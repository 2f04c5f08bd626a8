// CAdapterDevBase: an adapter's object for one main device (camera, encoder,
// recorder, external system, GB/T 28181 platform), made by the adapter's
// CreateDevice and deleted by the gateway through the virtual destructor. The
// gateway's main-device object attaches itself as observer (VuzNotifier).
//
// Threads: the gateway calls the slots from the device's reactor thread, so
// the calls for one device come in order; adapters call SetLoginStatus and the
// alarm-time slots from their own threads (m_bLogin has its mutex).
//
// Every int result is 0 or a result code that the gateway passes on;
// "unsupported" is 189108033 (KEP_VUZ_DEV_UN_SUPPORT).
#pragma once

#include <cstdint>
#include <ctime>
#include <list>
#include <string>
#include <vector>

#include <ace/Recursive_Thread_Mutex.h>
#include <json/value.h>

#include "VuzNotifier.h"
#include "vuz_adapter_datatype.h"

class CAdapterLensBase;
class CVuzReactor;

class CAdapterDevBase : public VuzNotifier {
public:
    CAdapterDevBase(const std::string& ip, const uint16_t& port, const std::string& user, const std::string& password,
                    const std::string& devId);
    virtual ~CAdapterDevBase();

    // Slots 2 to 78, in this order.
    virtual int Init() = 0;
    virtual int GetDeviceAbility(VUZ_DEVICE_ABILITY_INFO& ability) = 0;
    virtual int GetSubDeviceAbility(LENS_ABILITY_INFO& ability);              // unsupported
    virtual int GetMasterSlaveChannelInfo(VUZ_DEVICE_ABILITY_INFO& ability);  // unsupported
    virtual int ResetLogin() = 0;
    // 0 and the channel object in lens; 1 when it cannot be created.
    virtual int CreateLens(const char* lensId, const short& channelNo, CAdapterDevBase*& parent,
                           CAdapterLensBase*& lens) = 0;
    virtual int ClearAdapterInfo();  // 0
    virtual int ReBoot(int type) = 0;
    virtual int SetTimePara(const PU_TIME_CONF_STRU& conf) = 0;
    virtual int GetTimePara(PU_TIME_CONF_STRU& conf) = 0;
    virtual int SetNetPara(const PU_NET_CONF_STRU& conf) = 0;
    virtual int GetNetPara(PU_NET_CONF_STRU& conf) = 0;
    virtual int Upgrade(UPGRADE_PARAM& param) = 0;
    virtual int GetSerialInfo(PU_SERIAL_CONF_STRU& conf) = 0;
    virtual int SetSerialInfo(const PU_SERIAL_CONF_STRU& conf) = 0;
    virtual int SendHeartbeat();  // 0: alive
    virtual int SetAlarmOutParam(const PU_ALARM_SWITCH_INFO& info) = 0;
    virtual int GetAlarmOutParam(PU_ALARM_SWITCH_INFO& info) = 0;
    virtual int SetManualTraceParam(PU_NET_IN_CONTROL_INTELLITRACKER& in,
                                    PU_NET_OUT_CONTROL_INTELLITRACKER& out);  // unsupported
    virtual int SetSubrackLinkageParam(PU_NET_IN_MSGROUP_RECTLOCATE_INFO& in,
                                       PU_NET_OUT_MSGROUP_RECTLOCATE_INFO& out);  // unsupported
    virtual int SetClickLinkageParam(PU_NET_IN_MSGROUP_LOCATE_INFO& in,
                                     PU_NET_OUT_MSGROUP_LOCATE_INTO& out);          // unsupported
    virtual int SetLinkageTrackSwitchParam(const MASTER_SLAVE_TRACK_PARA& para);    // 0
    virtual int SetManualPosSwitchParam(const MASTER_SLAVE_LOCATE_CONFIG& config);  // 0
    virtual int DealManualTraceInfo(const MASTER_SLAVE_MANUAL_TRACK_PARA& para);    // 0
    virtual int DealManualPosInfo(const MASTER_SLAVE_LOCATE_PARA& para);            // 0
    virtual int SetAlarmInParam(const PU_ALARM_SWITCH_INFO& info) = 0;
    virtual int GetAlarmInParam(PU_ALARM_SWITCH_INFO& info) = 0;
    virtual int SetAlarmOutState(const PU_ALARM_SWITCH_INFO& info) = 0;
    virtual int GetPuLogInfo(PU_VUZ_LOG_INFO& query, std::list<std::string>& lines) = 0;
    virtual int VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP& rsp) = 0;
    virtual int SetAlarmGuard(bool on) = 0;
    virtual KEP_INT32 getCamGeogPostion(KEP_CHAR* longitude, KEP_UINT32 longitudeSize, KEP_CHAR* latitude,
                                        KEP_UINT32 latitudeSize, KEP_ULONG channel);  // unsupported
    virtual int SendGpsPositionSubscribe(unsigned int expires, const std::string& a, const std::string& b,
                                         KEP_UINT32 interval, const std::string& c,
                                         const std::string& d);  // unsupported
    virtual int SendSensorInfoSubscribe(const std::string& a, const std::string& b, unsigned int c,
                                        unsigned int d);  // unsupported
    virtual void UnRegistRenewTimer();                    // nothing
    virtual int SetAlarmLinkagePara(const char* alarmType, const std::list<PU_ALARM_LINKAGE_INFO_STRU>& actions) = 0;
    virtual int GetExternDevList(EXT_DEVICE_MAP& added, EXT_DEVICE_MAP& modified, EXT_DEVICE_MAP& deleted);        // 0
    virtual int SetExternDevList(EXT_DEVICE_P_MAP& added, EXT_DEVICE_P_MAP& modified, EXT_DEVICE_P_MAP& deleted);  // 0
    virtual int AddExternDevList(EXT_DEVICE_P_MAP& added, EXT_DEVICE_P_MAP& modified, EXT_DEVICE_P_MAP& deleted);  // 0
    virtual int ModExternDevNotify(CExtDevInfo* dev);                                                              // 0
    virtual int ClearSubDevMap();                                                                                  // 0
    virtual int DelSubDev(const std::string& code);                                                                // 0
    virtual const std::string GetLensIDThroughChannoId(unsigned int channel);              // empty
    virtual int AddSubDev(CExtDevInfo* dev);                                               // 0
    virtual int ModPassWord(const PU_MOD_PASSWORD_STRU& password);                         // 0
    virtual int ModWebPassWord(const MOD_WEB_PASSWORD_STRU& password);                     // unsupported
    virtual int SetDev8021XConf(const DEV_8021X_CONF_STRU& conf);                          // unsupported
    virtual int GetDev8021XConf(DEV_8021X_CONF_STRU& conf);                                // unsupported
    virtual int SetVideoFormat(const std::string& format);                                 // 0
    virtual void SetDevPasswd(const std::string& password);                                // nothing
    virtual void SetDevRegPasswd(const std::string& password);                             // nothing
    virtual void SetRcvPort(uint16_t& port);                                               // nothing
    virtual void SetUniqueCode(const std::string& code);                                   // nothing
    virtual int GetDevCfg(std::string& cfg);                                               // 0
    virtual int SetDevCfg(std::string& cfg);                                               // 0
    virtual void DevBatchResultNotify();                                                   // nothing
    virtual int GetTotalDevCount();                                                        // 0
    virtual void SetLoginStatus(bool login);                                               // under m_mutexDevLogin
    virtual bool GetNeedSendDeviceInfo();                                                  // false
    virtual bool IsGetDevServiceAddr();                                                    // true
    virtual void UpdateLastAlarmTime();                                                    // now, seconds
    virtual void ClearLastAlarmTime();                                                     // 0
    virtual bool IsAllowSendAlarm();                                                       // true
    virtual int SetIPCA(const IPCA_RULE& rule);                                            // 0
    virtual void SetLoginHandle(long handle);                                              // m_Handle
    virtual int SetCacheRecord(bool on);                                                   // 0
    virtual int DelMultimachineAssistanceIpc(const std::string& ip);                       // unsupported
    virtual int AddMultimachineAssistanceIpc(const std::string& a, const std::string& b);  // unsupported
    virtual void SetVideoChannelRelation(std::vector<_VIDEO_CHANNEL_CODE_RELATION>& relations);  // nothing
    virtual void handleDevStatusChangedNotify(MainDevStatus status);                             // nothing
    virtual void SynDeviceTime();                                                                // nothing
    virtual void InitEnableH265();                                                               // nothing
    virtual int FindT28181LensIDFromCatalog(const std::string& lensId);                          // 2
    virtual int GetCatalogFromPu();                                                              // 1
    virtual int SendJsonMessage2IPC(char* body, const std::string& method);                      // unsupported
    virtual KEP_INT32 FindDevException() const;                                                  // 0
    virtual int GetJsonDeivceAbility(Json::Value& ability);                                      // unsupported

    const std::string& GetMainDevID() const { return m_strMainDevID; }
    const std::string& GetSCULinkID() const { return m_strSCULinkID; }
    void SetSCULinkID(const std::string& linkId) { m_strSCULinkID = linkId; }
    std::string GetIP() const { return m_strIP; }
    void SetIP(const std::string& ip) { m_strIP = ip; }
    uint16_t GetPort() const { return m_nPort; }
    void SetPort(uint16_t port) { m_nPort = port; }
    void SetUserName(const std::string& user) { m_strUserName = user; }
    void SetPassword(const std::string& password) { m_strPassword = password; }
    int GetNatStatus() const { return m_isNat; }
    uint32_t GetDevTransPara() const { return m_uiTransPara; }
    void SetDevTransPara(uint32_t para) { m_uiTransPara = para; }
    bool GetRecvMainDevStatusResp() const { return m_bHaveRecvMainDevStautsResp; }
    void SetRecvMainDevStatusResp(bool received) { m_bHaveRecvMainDevStautsResp = received; }
    enPuDevFormType GetDevFromType() const { return m_eDevFormType; }
    void SetDevFormType(enPuDevFormType type) { m_eDevFormType = type; }
    void SetParentCode(const std::string& code) { m_strParentCode = code; }
    CVuzReactor* GetDevReactor() const { return m_pReactor; }
    // Set by an ONVIF adapter when the device offers no media profile.
    bool GetOnvifProfileEmpty() const { return m_flagOnvifProfileEmpty; }
    void SetOnvifProfileEmpty(bool empty) { m_flagOnvifProfileEmpty = empty; }
    void SetDevReactor(CVuzReactor* reactor) { m_pReactor = reactor; }

    // m_bLogin under m_mutexDevLogin; false when the mutex cannot be taken.
    bool GetLoginStatus();
    // The cached abilities as indented JSON text; empty when nothing is cached.
    std::string GetCacheDeviceAbility() const;
    // The video-channel array of an ability record, made on first use (at
    // most 256 channels, each realChannelID its index) and owned by the
    // record; null when the record has no video channel or the array cannot
    // be made.
    VIDEO_CHANNEL_INFO* GetVideoChannelInfo(VUZ_DEVICE_ABILITY_INFO& ability);

protected:
    std::string m_strSCULinkID;
    CVuzReactor* m_pReactor;  // not owned
    std::string m_strMainDevID;
    std::string m_strParentCode;
    enPuDevFormType m_eDevFormType;
    uint16_t m_nPort;
    bool m_bLogin;  // guarded by m_mutexDevLogin
    ACE_Recursive_Thread_Mutex m_mutexDevLogin;
    std::string m_strIP;
    std::string m_strUserName;
    std::string m_strPassword;  // stored form; decrypted only just before use
    bool m_bHaveRecvMainDevStautsResp;
    int m_isNat;
    time_t m_uiLastAlarmTime;
    long m_Handle;
    std::string m_strModelType;
    uint32_t m_uiTransPara;
    Json::Value m_cacheDeviceAbility;
    bool m_flagOnvifProfileEmpty;
};
