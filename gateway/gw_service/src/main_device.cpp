// Main device: construction, the timer tick and the login, logout, online,
// reboot and watchdog steps.
#include "VuzMainDevice.h"

#include <ace/Guard_T.h>
#include <ace/Thread_Manager.h>

#include <cstdlib>
#include <cstring>

#include "AdapterDevBase.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzMonitorMgr.h"
#include "VuzServiceEntry.h"
#include "VuzUtility.h"

std::atomic<int32_t> HIK_HANDLE_TIMEOUT_COUNT(120);
const char* const DEV_ABILITY_SEND_INTERVAL_DEFAULT = "1800";
const char* const T28181_TIMING_SEND_CATALOG_DEFAULT = "0";
const char* const VUZ_DEVICE_ID_EXTEND_STR = "00000";

namespace BP {

namespace {

const time_t kThreadRefreshLimit = 600;
const uint64_t kSyncTimeOffCount = 17281;
const int kStatusRespTicks = 15;

int ConfInt(const char* name, const char* fallback) {
    return std::atoi(CVuzConfigMgr::Instance()->GetConfValue(name, fallback).c_str());
}

unsigned short CodeCrc(const std::string& code) {
    return CVuzUtility::Instance().CalcCRCXModem(code.c_str(), static_cast<unsigned int>(code.size()));
}

// The password lock: true while it runs; renews the lock time once the period has passed.
bool PasswordLocked(std::atomic<time_t>& lastLockTime) {
    const time_t lockSeconds = ConfInt("DEV_PASSWD_LOCK_TIMEOUT", "1800");
    const time_t last = lastLockTime.load();
    if (last < 1) {
        return false;
    }
    const time_t now = OSTime::Now();
    if (now - last >= lockSeconds) {
        lastLockTime.store(now);
        return false;
    }
    return true;
}

}  // namespace

CMainDevice::CMainDevice()
    : m_pAdapterDev(nullptr),
      m_visualAreaInfo(nullptr),
      m_nAdapterDevLoginTime(0),
      m_uiHandleTimeoutTimes(0),
      m_bReportLoginFailed(true),
      m_bIsOsdThreadStarted(false),
      m_uiTransPara(0),
      m_iCodeSolutionType(0),
      m_ulSynTimeCount(0),
      m_lastDevAbilitySendTime(OSTime::Now()),
      m_lastDevAbilitySyncSuccess(false),
      m_DevAbilityFailTimes(6),
      m_uiExceptionCount(0),
      m_uiLastExceptionType(0),
      m_tLastExceptionTime(0) {}

CMainDevice::CMainDevice(const std::string& strDevID, const std::string& strDevIP) : CMainDevice() {
    SetDevID(strDevID);
    SetDevIp(strDevIP);
}

CMainDevice::~CMainDevice() {
    if (m_lLoginTimerID != -1) {
        StopLoginTimer();
    }
    if (m_pAdapterDev != nullptr) {
        m_pAdapterDev->ClearAdapterInfo();
        m_pAdapterDev->Detach(this);
        delete m_pAdapterDev;
        m_pAdapterDev = nullptr;
    }
    delete m_visualAreaInfo;
    m_visualAreaInfo = nullptr;
}

void CMainDevice::SetAdapterDev(CAdapterDevBase* pAdapterDev) {
    if (pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device set vendor dev.", "%s", "Vendor device is null.");
        return;
    }
    if (m_pAdapterDev == pAdapterDev) {
        return;
    }
    if (m_pAdapterDev != nullptr) {
        m_pAdapterDev->Detach(this);
        delete m_pAdapterDev;
    }
    m_pAdapterDev = pAdapterDev;
    m_pAdapterDev->Attach(this);
}

int CMainDevice::handle_timeout(const ACE_Time_Value&, const void*) {
    const char* title = "Handle main device timeout event, ";
    if (!g_isRunning) {
        KEP_LOGLINE_WARN(title, "vuz service is exit.[DevID %s]", m_strDevID.c_str());
        return 1;
    }
    m_LastUpdateTime = OSTime::Now();
    if (m_bIsOsdThreadStarted) {
        ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_mutexSetOSD);
        if (!guard.locked()) {
            return 1;
        }
        for (auto it = m_threadIDMap.begin(); it != m_threadIDMap.end();) {
            KEP_LOGLINE_INFO(title, "osd thread map key [0x%x] value [%d],size [%lu]", static_cast<unsigned>(it->first),
                             it->second, static_cast<unsigned long>(m_threadIDMap.size()));
            if (it->second == 1) {
                ACE_Thread_Manager::instance()->join(static_cast<ACE_thread_t>(it->first));
                KEP_LOGLINE_INFO(title, "osd thread [0x%x] join success", static_cast<unsigned>(it->first));
                it = m_threadIDMap.erase(it);
            } else {
                ++it;
            }
        }
        if (m_threadIDMap.empty()) {
            m_bIsOsdThreadStarted = false;
        }
    }
    if (VirtualDeviceOnline() == 0) {
        return 0;
    }
    ++m_checkDevStatusTimes;
    ++m_uiLoginTimerExecuteCount;
    ++m_uiT28181LoginTimerExecuteCount;
    int iRet = 0;
    const _MAIN_DEVICE_STATUS state = GetMainDeviceStatus();
    switch (state) {
        case enMainDeviceStatus_Login:
            KEP_LOGLINE_DEBUG("device[%s] 's current status is [%d]", m_strDevID.c_str(), static_cast<int>(state));
            if (m_pAdapterDev == nullptr) {
                return 1;
            }
            if (m_pAdapterDev->GetNeedSendDeviceInfo()) {
                AdapterDevLogin();
            }
            if (m_checkDevStatusTimes >= 5 || !m_pAdapterDev->IsGetDevServiceAddr()) {
                HandleLoginMainDevice();
                m_checkDevStatusTimes = 0;
                m_uiHandleTimeoutTimes = 0;
                m_ulSynTimeCount = 0;
            }
            break;
        case enMainDeviceStatus_Wait_Main_Device_Status_Resp: {
            m_usLoginTimerExecuteTime = static_cast<uint16_t>(CodeCrc(m_strDevID) % 5);
            KEP_LOGLINE_DEBUG("device[%s] 's current status is [%d],LoginTimerExecuteTime[%d]", m_strDevID.c_str(),
                              static_cast<int>(state), static_cast<int>(m_usLoginTimerExecuteTime));
            const _PU_STATUS status = GetDevStatus();
            if (m_checkDevStatusTimes >= kStatusRespTicks &&
                (status == PU_OFFLINE || status == PU_ONLINE || status == PU_DELETE)) {
                SendDevStatusToSCU(status, 0);
                KEP_LOGLINE_WARN("Main device check device status.",
                                 "Device[%s] send status[%d]                         to scu as receive responce "
                                 "timeout.",
                                 m_strDevID.c_str(), static_cast<int>(status));
                m_checkDevStatusTimes = 0;
                m_uiHandleTimeoutTimes = 0;
                m_ulSynTimeCount = 0;
            }
            break;
        }
        case enMainDeviceStatus_Running: {
            if (m_usLoginTimerExecuteTime == m_uiLoginTimerExecuteCount % 5 ||
                (m_eDevProtocolType == DEV_PROTOCOL_TYPE_AXISADK && m_checkDevStatusTimes >= 2)) {
                if (m_pAdapterDev != nullptr && SendHeartBeat() != 0) {
                    HandleLogoutMainDevice();
                }
                m_checkDevStatusTimes = 0;
            }
            if (m_pAdapterDev != nullptr) {
                HandlePUOnline(iRet);
            }
            if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_T28181 && GetDevStatus() == PU_ONLINE &&
                ConfInt("T28181_TIMING_SEND_CATALOG", T28181_TIMING_SEND_CATALOG_DEFAULT) != 0) {
                const uint32_t waitSeconds = (static_cast<uint32_t>(CodeCrc(m_strDevID)) * 60u) / 1000000u;
                const uint32_t threshold = (waitSeconds + 300u) / 5u;
                if (m_uiT28181LoginTimerExecuteCount >= threshold) {
                    if (m_pAdapterDev == nullptr) {
                        KEP_LOGLINE_ERROR(1, "Main device send catalog.",
                                          "device[%s] fails to send GetCatalog command to PU. AdapterDev is NULL.",
                                          m_strDevID.c_str());
                        return 1;
                    }
                    m_pAdapterDev->GetCatalogFromPu();
                    iRet = 0;
                    m_uiT28181LoginTimerExecuteCount = 0;
                    KEP_LOGLINE_INFO("Main device send catalog.",
                                     "device[%s] succeed to send GetCatalog command to PU.", m_strDevID.c_str());
                }
            }
            break;
        }
        default:
            break;
    }
    return iRet;
}

void CMainDevice::HandleLoginMainDevice() {
    const char* title = "Main device check device status.";
    if (GetMainDeviceStatus() == enMainDeviceStatus_Idel) {
        KEP_LOGLINE_WARN(title, "Device[%s] status is Idel.", m_strDevID.c_str());
        return;
    }
    if (PasswordLocked(m_lastLockTime)) {
        KEP_LOGLINE_DEBUG("CMainDevice::HandleLoginMainDevice, pwd locked , retry later,lastLockTime[%ld]",
                          static_cast<long>(m_lastLockTime.load()));
        return;
    }
    m_DevAbilityFailTimes = static_cast<uint8_t>(ConfInt("DEV_ABILITY_REPORT_TIMES", "30") / 5);
    const int ret = AdapterDevLogin();
    if (ret == 0) {
        m_lastLockTime = 0;
        VUZ_DEVICE_ABILITY_INFO ability;
        const int abilityRet = GetMainDeviceAbilities(ability);
        if (abilityRet != 0) {
            KEP_LOGLINE_ERROR(abilityRet, "Main get abilities fail.", "Device[%s] .", m_strDevID.c_str());
            return;
        }
        CreateLensAfterLogin(ability);
        if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_ONVIF && m_pAdapterDev != nullptr &&
            m_pAdapterDev->GetOnvifProfileEmpty()) {
            return;
        }
        // The heartbeat phase is fixed as the device goes online: a status answer that
        // comes before the next tick must not leave every device at phase 0.
        m_usLoginTimerExecuteTime = static_cast<uint16_t>(CodeCrc(m_strDevID) % 5);
        KEP_LOGLINE_INFO("Handle login main device.", "The device[%s] is online.", m_strDevID.c_str());
        SetDevStatus(PU_ONLINE);
        SaveDevOnlineTime();
        VUZMonitorMgr::Instance().SaveReportToList(this, 100052, 1);
        SendDevStatusToSCU(PU_ONLINE, 0);
        SetMainDeviceStatus(enMainDeviceStatus_Wait_Main_Device_Status_Resp);
        return;
    }
    if (ret == KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR) {
        KEP_LOGLINE_ERROR(ret, "Main device login failed.", "[%s] username or passwd error.", m_strDevID.c_str());
        m_lastLockTime = OSTime::Now();
    }
    if (m_bReportLoginFailed) {
        ReportErrorInfo(static_cast<unsigned>(ret));
        SendDevStatusToSCU(PU_OFFLINE, static_cast<uint32_t>(ret));
        m_bReportLoginFailed = false;
    }
}

int CMainDevice::AdapterDevLogin() {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device adapter dev login.",
                          "Device[%s] vendor dev is null.", m_strDevID.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    if (GetDeleteFlag()) {
        KEP_LOGLINE_WARN("Main device adapter dev login..", "IP[%s], port[%d], devCode[%s].the device is deleteing",
                         m_strIP.c_str(), static_cast<int>(m_nPort), m_strDevID.c_str());
        return 1;
    }
    const int ret = m_pAdapterDev->Init();
    if (ret == 0) {
        m_nAdapterDevLoginTime = OSTime::Now();
        if (CVuzConfigMgr::Instance()->GetSdkSyncTimeSwitch()) {
            m_pAdapterDev->SynDeviceTime();
        }
    } else {
        KEP_LOGLINE_DEBUG("Main device adapter dev login. Failed to init device[%s], error[%d].", m_strDevID.c_str(),
                          ret);
    }
    return ret;
}

void CMainDevice::HandleLogoutMainDevice() {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Handle logout main device.", "%s", "Point m_pAdapterDev is null.");
        return;
    }
    m_pAdapterDev->UnRegistRenewTimer();
    KEP_LOGLINE_INFO("Handle logout main device.", "The device[%s] is offline.", m_strDevID.c_str());
    HandleCheckStatusPuOffLine();
    if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_ONVIF && m_pAdapterDev->GetOnvifProfileEmpty()) {
        AdapterDevResetLogin();
        m_pAdapterDev->SetOnvifProfileEmpty(false);
        return;
    }
    SetDevStatus(PU_OFFLINE);
    SendDevStatusToSCU(PU_OFFLINE, 0);
    if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_ONVIF) {
        m_pAdapterDev->InitEnableH265();
    }
    SetMainDeviceStatus(enMainDeviceStatus_Wait_Main_Device_Status_Resp);
    m_bReportLoginFailed = true;
    std::list<CDeviceInfo*> devices;
    if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_QUORV) {
        devices.push_back(this);
        if (m_eDevFormType == PU_eNVR) {
            CDeviceMgr::Instance().GetIPCDevInfoByeNvrCode(m_strDevID, devices);
        }
        for (CDeviceInfo* device : devices) {
            std::list<CLensDevice*> lenses;
            if (CDeviceMgr::Instance().GetSubDeviceListByMainDevID(device->GetDevID(), lenses) != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "Main device check dev status:",
                                  "DevID[%s]:Get sub device list by main devID failed!", device->GetDevID().c_str());
                continue;
            }
            for (CLensDevice* lens : lenses) {
                lens->UnitStream(nullptr);
            }
        }
    }
    if (m_eDevFormType == PU_eNVR) {
        std::list<CDeviceInfo*> ipcs;
        CDeviceMgr::Instance().GetIPCDevInfoByeNvrCode(m_strDevID, ipcs);
        for (CDeviceInfo* ipc : ipcs) {
            CMainDevice* device = dynamic_cast<CMainDevice*>(ipc);
            if (device != nullptr && device != this) {
                device->SendDevStatusToSCU(PU_OFFLINE, 0);
                device->SetDevStatus(PU_OFFLINE);
            }
        }
    }
}

void CMainDevice::HandleCheckStatusPuOffLine() {
    KEP_LOGLINE_INFO("Handle check status pu offLine.", "%s", "Handle check status pu offLine start.");
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Handle check status pu offLine.", "%s", "Point m_pAdapterDev is null.");
        return;
    }
    const int ret = CDeviceMgr::Instance().StopHomePositionGuardTimer(m_pAdapterDev->GetMainDevID());
    if (ret != 0) {
        KEP_LOGLINE_INFO("Handle check status pu offLine.", "release channels of [%s] returned [%d]",
                         m_strDevID.c_str(), ret);
    }
}

void CMainDevice::HandlePUOnline(int& iRet) {
    if (GetDevStatus() != PU_ONLINE) {
        return;
    }
    HandleSyncTime();
    const time_t now = OSTime::Now();
    if (ReSendDevAbility(now)) {
        return;
    }
    HIK_HANDLE_TIMEOUT_COUNT = ConfInt("DEV_ABILITY_SEND_INTERVAL", DEV_ABILITY_SEND_INTERVAL_DEFAULT) / 5;
    KEP_LOGLINE_DEBUG("HandlePUOnline Device[%s] ability send interval[%d].", m_strDevID.c_str(),
                      HIK_HANDLE_TIMEOUT_COUNT.load());
    if (m_uiHandleTimeoutTimes != HIK_HANDLE_TIMEOUT_COUNT.load()) {
        ++m_uiHandleTimeoutTimes;
        return;
    }
    VUZ_DEVICE_ABILITY_INFO ability;
    iRet = GetMainDeviceAbilities(ability);
    if (iRet != 0 || ability.VideoInputChannelNum == 0) {
        KEP_LOGLINE_ERROR(iRet, "HandlePUOnline", "Device[%s] get main device abilities failed.", m_strDevID.c_str());
        m_uiHandleTimeoutTimes = 0;
        return;
    }
    if (CheckVideoChannelAlarm(ability) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "HandlePUOnline", "%s", "CheckVideoChannelAlarm failed");
        return;
    }
    if (ability != m_deviceAbility || !m_lastDevAbilitySyncSuccess) {
        SendMainDeviceAbilitiesToScu(ability);
    }
    m_uiHandleTimeoutTimes = 0;
}

void CMainDevice::HandleSyncTime() {
    CVuzConfigMgr* config = CVuzConfigMgr::Instance();
    const bool on = config->GetSdkSyncTimeSwitch();
    if (on) {
        ++m_ulSynTimeCount;
    } else {
        m_ulSynTimeCount = kSyncTimeOffCount;
    }
    if (on && m_ulSynTimeCount * 25 >= static_cast<uint64_t>(config->GetSdkSyncTimeInterval())) {
        if (m_pAdapterDev != nullptr) {
            m_pAdapterDev->SynDeviceTime();
        }
        m_ulSynTimeCount = 0;
    }
}

void CMainDevice::AdapterDevResetLogin() {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device reset login.", "Vendor dev is null, LensID[%s].",
                          m_strDevID.c_str());
        return;
    }
    m_pAdapterDev->ResetLogin();
}

void CMainDevice::SetAdapterIp(const std::string& ip) {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device set adapter ip.", "%s", "Vendor device is null.");
        return;
    }
    m_pAdapterDev->SetIP(ip);
}

void CMainDevice::SetAdapterPort(const uint16_t& port) {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device set adapter port.", "%s", "Vendor device is null.");
        return;
    }
    m_pAdapterDev->SetPort(port);
}

void CMainDevice::SetAdapterUserName(const std::string& user) {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device set adapter user.", "%s", "Vendor device is null.");
        return;
    }
    m_pAdapterDev->SetUserName(user);
}

void CMainDevice::SetAdapterPassword(const std::string& password) {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device set adapter password.", "%s",
                          "Vendor device is null.");
        return;
    }
    m_pAdapterDev->SetPassword(password);
}

int CMainDevice::RebootAdapterDev(int nRebootType) {
    const char* title = "Main device reboot vendor dev.";
    if (m_pAdapterDev == nullptr || GetDevStatus() != PU_ONLINE) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "%s", "Vendor device is null.");
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    if (m_pAdapterDev->ReBoot(nRebootType) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_REBOOT_MAIN_DEV_ERROR, title, "%s", "Reboot main device failed.");
        return KEP_VUZ_REBOOT_MAIN_DEV_ERROR;
    }
    if (SendDevStatusToSCU(PU_OFFLINE, 0) != 0) {
        return 1;
    }
    VUZMonitorMgr::Instance().SaveReportToList(this, 100053, 1);
    VUZMonitorMgr::Instance().SaveReportToList(this, 100067, 1);
    HandleCheckStatusPuOffLine();
    SetDevStatus(PU_OFFLINE);
    if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_ONVIF) {
        m_pAdapterDev->InitEnableH265();
    }
    SetMainDeviceStatus(enMainDeviceStatus_Wait_Main_Device_Status_Resp);
    return 0;
}

bool CMainDevice::IsMainDeviceThreadTimeout() {
    if (PasswordLocked(m_lastLockTime)) {
        KEP_LOGLINE_DEBUG("IsMainDeviceThreadTimeOut, Device[%s] pwd locked , retry later,lastLockTime[%ld]",
                          m_strDevID.c_str(), static_cast<long>(m_lastLockTime.load()));
        return false;
    }
    const time_t now = OSTime::Now();
    const time_t last = m_LastUpdateTime;
    if (last != 0 && last <= now && now - last >= kThreadRefreshLimit) {
        KEP_LOGLINE_INFO("IsMainDeviceThreadTimeOut,",
                         "Device[%s] main thread not refresh in 10 minutes, last update time[%ld]", m_strDevID.c_str(),
                         static_cast<long>(last));
        return true;
    }
    return false;
}

void CMainDevice::Update(std::shared_ptr<VuzMessage> message) {
    if (message == nullptr || message->GetMessageType() != EN_VUZ_MESSAGE_TYPE_THREAD_ALIVE) {
        return;
    }
    m_LastUpdateTime = OSTime::Now();
    KEP_LOGLINE_INFO("Update.", "Device[%s] revice message EN_VUZ_MESSAGE_TYPE_THREAD_ALIVE.", m_strDevID.c_str());
}

void CMainDevice::setSCULinkID(const std::string& linkID) {
    SetSCULinkID(linkID);
    if (m_pAdapterDev != nullptr) {
        m_pAdapterDev->SetSCULinkID(linkID);
    }
}

bool CMainDevice::getRecvMainDevStatusResp() {
    return m_pAdapterDev != nullptr && m_pAdapterDev->GetRecvMainDevStatusResp();
}

void CMainDevice::setRecvMainDevStatusResp(bool received) {
    if (m_pAdapterDev != nullptr) {
        m_pAdapterDev->SetRecvMainDevStatusResp(received);
    }
}

}  // namespace BP
