#include <ace/Guard_T.h>

#include "AdapterDevBase.h"

#include <cstring>
#include <new>

#include "BPMemStat.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"

namespace {
const uint16_t MAX_VIDEO_CHANNELS = 256;
}

CAdapterDevBase::CAdapterDevBase(const std::string& ip, const uint16_t& port, const std::string& user,
                                 const std::string& password, const std::string& devId)
    : m_pReactor(nullptr),
      m_strMainDevID(devId),
      m_eDevFormType(PU_DEV_FORM_TYPE_MAX),
      m_nPort(port),
      m_bLogin(false),
      m_strIP(ip),
      m_strUserName(user),
      m_strPassword(password),
      m_bHaveRecvMainDevStautsResp(false),
      m_isNat(0),
      m_uiLastAlarmTime(0),
      m_Handle(0),
      m_uiTransPara(0),
      m_flagOnvifProfileEmpty(false) {}

CAdapterDevBase::~CAdapterDevBase() {}

bool CAdapterDevBase::GetLoginStatus() {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutexDevLogin);
    if (!guard.locked()) return false;
    return m_bLogin;
}

std::string CAdapterDevBase::GetCacheDeviceAbility() const {
    if (m_cacheDeviceAbility.isNull()) return std::string();
    return m_cacheDeviceAbility.toStyledString();
}

VIDEO_CHANNEL_INFO* CAdapterDevBase::GetVideoChannelInfo(VUZ_DEVICE_ABILITY_INFO& ability) {
    if (ability.VideoChannelInfo != nullptr) return ability.VideoChannelInfo;
    if (ability.VideoInputChannelNum > MAX_VIDEO_CHANNELS) {
        KEP_LOGLINE_WARN("GetVideoChannelInfo", "video input channel num[%d] is invalid.",
                         static_cast<int>(ability.VideoInputChannelNum));
        ability.VideoInputChannelNum = MAX_VIDEO_CHANNELS;
    }
    const uint16_t count = ability.VideoInputChannelNum;
    if (count == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "GetVideoChannelInfo", "video channel num is 0.");
        return nullptr;
    }
    VIDEO_CHANNEL_INFO* channels = new (std::nothrow) VIDEO_CHANNEL_INFO[count];
    if (channels == nullptr) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "GetVideoChannelInfo", "alloc memory for video channel info failed.");
        return nullptr;
    }
    BP_MemInc(BP_MEM_ID_MAX);
    ability.VideoChannelInfo = channels;
    memset(static_cast<void*>(channels), 0, sizeof(VIDEO_CHANNEL_INFO) * count);
    for (uint16_t i = 0; i < count; ++i) channels[i].realChannelID = i;
    return channels;
}

int CAdapterDevBase::GetSubDeviceAbility(LENS_ABILITY_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterDevBase::GetMasterSlaveChannelInfo(VUZ_DEVICE_ABILITY_INFO&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterDevBase::ClearAdapterInfo() { return 0; }
int CAdapterDevBase::SendHeartbeat() { return 0; }
int CAdapterDevBase::SetManualTraceParam(PU_NET_IN_CONTROL_INTELLITRACKER&, PU_NET_OUT_CONTROL_INTELLITRACKER&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CAdapterDevBase::SetSubrackLinkageParam(PU_NET_IN_MSGROUP_RECTLOCATE_INFO&, PU_NET_OUT_MSGROUP_RECTLOCATE_INFO&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CAdapterDevBase::SetClickLinkageParam(PU_NET_IN_MSGROUP_LOCATE_INFO&, PU_NET_OUT_MSGROUP_LOCATE_INTO&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CAdapterDevBase::SetLinkageTrackSwitchParam(const MASTER_SLAVE_TRACK_PARA&) { return 0; }
int CAdapterDevBase::SetManualPosSwitchParam(const MASTER_SLAVE_LOCATE_CONFIG&) { return 0; }
int CAdapterDevBase::DealManualTraceInfo(const MASTER_SLAVE_MANUAL_TRACK_PARA&) { return 0; }
int CAdapterDevBase::DealManualPosInfo(const MASTER_SLAVE_LOCATE_PARA&) { return 0; }
KEP_INT32 CAdapterDevBase::getCamGeogPostion(KEP_CHAR*, KEP_UINT32, KEP_CHAR*, KEP_UINT32, KEP_ULONG) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CAdapterDevBase::SendGpsPositionSubscribe(unsigned int, const std::string&, const std::string&, KEP_UINT32,
                                              const std::string&, const std::string&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
int CAdapterDevBase::SendSensorInfoSubscribe(const std::string&, const std::string&, unsigned int, unsigned int) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
void CAdapterDevBase::UnRegistRenewTimer() {}
int CAdapterDevBase::GetExternDevList(EXT_DEVICE_MAP&, EXT_DEVICE_MAP&, EXT_DEVICE_MAP&) { return 0; }
int CAdapterDevBase::SetExternDevList(EXT_DEVICE_P_MAP&, EXT_DEVICE_P_MAP&, EXT_DEVICE_P_MAP&) { return 0; }
int CAdapterDevBase::AddExternDevList(EXT_DEVICE_P_MAP&, EXT_DEVICE_P_MAP&, EXT_DEVICE_P_MAP&) { return 0; }
int CAdapterDevBase::ModExternDevNotify(CExtDevInfo*) { return 0; }
int CAdapterDevBase::ClearSubDevMap() { return 0; }
int CAdapterDevBase::DelSubDev(const std::string&) { return 0; }
const std::string CAdapterDevBase::GetLensIDThroughChannoId(unsigned int) { return std::string(); }
int CAdapterDevBase::AddSubDev(CExtDevInfo*) { return 0; }
int CAdapterDevBase::ModPassWord(const PU_MOD_PASSWORD_STRU&) { return 0; }
int CAdapterDevBase::ModWebPassWord(const MOD_WEB_PASSWORD_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterDevBase::SetDev8021XConf(const DEV_8021X_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterDevBase::GetDev8021XConf(DEV_8021X_CONF_STRU&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterDevBase::SetVideoFormat(const std::string&) { return 0; }
void CAdapterDevBase::SetDevPasswd(const std::string&) {}
void CAdapterDevBase::SetDevRegPasswd(const std::string&) {}
void CAdapterDevBase::SetRcvPort(uint16_t&) {}
void CAdapterDevBase::SetUniqueCode(const std::string&) {}
int CAdapterDevBase::GetDevCfg(std::string&) { return 0; }
int CAdapterDevBase::SetDevCfg(std::string&) { return 0; }
void CAdapterDevBase::DevBatchResultNotify() {}
int CAdapterDevBase::GetTotalDevCount() { return 0; }
void CAdapterDevBase::SetLoginStatus(bool login) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutexDevLogin);
    m_bLogin = login;
}
bool CAdapterDevBase::GetNeedSendDeviceInfo() { return false; }
bool CAdapterDevBase::IsGetDevServiceAddr() { return true; }
void CAdapterDevBase::UpdateLastAlarmTime() { m_uiLastAlarmTime = time(nullptr); }
void CAdapterDevBase::ClearLastAlarmTime() { m_uiLastAlarmTime = 0; }
bool CAdapterDevBase::IsAllowSendAlarm() { return true; }
int CAdapterDevBase::SetIPCA(const IPCA_RULE&) { return 0; }
void CAdapterDevBase::SetLoginHandle(long handle) { m_Handle = handle; }
int CAdapterDevBase::SetCacheRecord(bool) { return 0; }
int CAdapterDevBase::DelMultimachineAssistanceIpc(const std::string&) { return KEP_VUZ_DEV_UN_SUPPORT; }
int CAdapterDevBase::AddMultimachineAssistanceIpc(const std::string&, const std::string&) {
    return KEP_VUZ_DEV_UN_SUPPORT;
}
void CAdapterDevBase::SetVideoChannelRelation(std::vector<_VIDEO_CHANNEL_CODE_RELATION>&) {}
void CAdapterDevBase::handleDevStatusChangedNotify(MainDevStatus) {}
void CAdapterDevBase::SynDeviceTime() {}
void CAdapterDevBase::InitEnableH265() {}
int CAdapterDevBase::FindT28181LensIDFromCatalog(const std::string&) { return KEP_PARA_INVALID; }
int CAdapterDevBase::GetCatalogFromPu() { return KEP_FAIL; }
int CAdapterDevBase::SendJsonMessage2IPC(char*, const std::string&) { return KEP_VUZ_DEV_UN_SUPPORT; }
KEP_INT32 CAdapterDevBase::FindDevException() const { return 0; }
int CAdapterDevBase::GetJsonDeivceAbility(Json::Value&) { return KEP_VUZ_DEV_UN_SUPPORT; }
