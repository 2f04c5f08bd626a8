#include "VuzDeviceInfo.h"

#include <ace/Guard_T.h>
#include <ace/OS_NS_Thread.h>
#include <ace/Reactor.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzUtility.h"

namespace BP {

namespace {

typedef ACE_Guard<ACE_Recursive_Thread_Mutex> RecGuard;

// Allowed targets per current status (bit per target status).
const unsigned kAllowed[enMainDeviceStatus_Invalid] = {
    (1u << 1) | (1u << 5),                                      // Idel
    (1u << 0) | (1u << 1) | (1u << 2),                          // Login
    (1u << 0) | (1u << 1) | (1u << 3) | (1u << 5),              // Wait status
    (1u << 0) | (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5),  // Wait main abilities
    (1u << 0) | (1u << 1) | (1u << 5),                          // Wait sub abilities
    (1u << 0) | (1u << 1) | (1u << 2),                          // Running
};

const int kSnapWaitRounds = 16;

uint16_t PortOf(const std::string& text) { return static_cast<uint16_t>(std::strtoul(text.c_str(), nullptr, 10)); }

}  // namespace

CDeviceInfo::CDeviceInfo()
    : m_iSnapTaskCount(0),
      m_eDevProtocolType(DEV_PROTOCOL_TYPE_MAX),
      m_eDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_NOTSIP),
      m_nPort(0),
      m_eDevFormType(PU_DEV_FORM_TYPE_MAX),
      m_eStreamTransType(STREAM_BUTS),
      m_enDevState(PU_CON_STATE_CLOSED),
      m_tMainDevDeletedTime(0),
      m_enDeviceRegisterType(enDevice_As_Server),
      m_enMainDeviceStatus(enMainDeviceStatus_Idel),
      m_enPuStatus(PU_STATUS_MAX),
      m_lastCheckTimeout(0),
      m_lastLockTime(0),
      m_pReactor(nullptr),
      m_lLoginTimerID(-1),
      m_checkDevStatusTimes(0),
      m_iVersionNum(0),
      m_bDeleteFlag(false),
      m_unbindSubDevAndReactorFlag(false),
      m_uiLoginTimerExecuteCount(0),
      m_usLoginTimerExecuteTime(0),
      m_bMediaRTSPEnable(false),
      m_nRTSPPort(554),
      m_uiT28181LoginTimerExecuteCount(0),
      m_LastUpdateTime(0) {}

CDeviceInfo::~CDeviceInfo() {
    if (reactor() != nullptr) {
        reactor()->purge_pending_notifications(this, ACE_Event_Handler::ALL_EVENTS_MASK);
    }
}

int CDeviceInfo::SendDevStatusToSCU(_PU_STATUS, uint32_t) { return 0; }

void CDeviceInfo::notifyDevStatusToAdapter(_PU_STATUS) {}

int CDeviceInfo::handle_exception(ACE_HANDLE) {
    KEP_LOGLINE_INFO("Device handle cmd,", "devID[%s]", m_strDevID.c_str());
    return 0;
}

int CDeviceInfo::handle_timeout(const ACE_Time_Value&, const void*) { return 0; }

void CDeviceInfo::SetDevDeletedTime() { m_tMainDevDeletedTime = CVuzUtility::Instance().GetCurTimeNoFormat(); }

void CDeviceInfo::SetDevStatus(_PU_STATUS enStatus) {
    m_enPuStatus = enStatus;
    notifyDevStatusToAdapter(enStatus);
}

void CDeviceInfo::SetDevRegType(_DEVICE_REGISTER_TYPE enType) {
    CVuzConfigMgr* config = CVuzConfigMgr::Instance();
    const uint16_t sipPort = PortOf(config->GetConfValue("VT_INIT_PORT", "5060"));
    const uint16_t tlsPort = PortOf(config->GetConfValue("VT_INIT_TLS_PORT", "5062"));
    if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_VTSDK &&
        (m_strIP.empty() || m_nPort == sipPort || m_nPort == tlsPort)) {
        m_enDeviceRegisterType = enDevice_As_Client;
    } else {
        m_enDeviceRegisterType = enType;
    }
}

_MAIN_DEVICE_STATUS CDeviceInfo::SetMainDeviceStatus(_MAIN_DEVICE_STATUS enStatus) {
    RecGuard guard(m_MainDeviceStatusMutex);
    if (!guard.locked()) {
        return enMainDeviceStatus_Invalid;
    }
    KEP_LOGLINE_INFO("Device info set main device status.", "Set status from [%d] to [%d].",
                     static_cast<int>(m_enMainDeviceStatus), static_cast<int>(enStatus));
    const int current = static_cast<int>(m_enMainDeviceStatus);
    const int wanted = static_cast<int>(enStatus);
    if (current == wanted || (current >= 0 && current < enMainDeviceStatus_Invalid && wanted >= 0 &&
                              wanted < enMainDeviceStatus_Invalid && (kAllowed[current] & (1u << wanted)) != 0)) {
        m_enMainDeviceStatus = enStatus;
    }
    if (m_enMainDeviceStatus == enStatus) {
        m_checkDevStatusTimes = enStatus == enMainDeviceStatus_Login ? 5 : 0;
    } else {
        KEP_LOGLINE_ERROR(1, "Device info set main device status.", "Set status to[%d] failed as current status[%d].",
                          wanted, current);
    }
    return m_enMainDeviceStatus;
}

_MAIN_DEVICE_STATUS CDeviceInfo::GetMainDeviceStatus() {
    RecGuard guard(m_MainDeviceStatusMutex);
    if (!guard.locked()) {
        return enMainDeviceStatus_Invalid;
    }
    return m_enMainDeviceStatus;
}

int CDeviceInfo::StartLoginTimer() {
    if (m_pReactor == nullptr) {
        KEP_LOGLINE_ERROR(1, "Start device login timer fail.", "devID[%s], reactor is NULL", m_strDevID.c_str());
        return 1;
    }
    if (!m_pReactor->IsRunning()) {
        return 1;
    }
    const unsigned crc =
        CVuzUtility::Instance().CalcCRCXModem(m_strDevID.c_str(), static_cast<unsigned>(m_strDevID.size()));
    const ACE_Time_Value first(0, static_cast<suseconds_t>((crc % 200 + 1) * 5 * 1000));
    m_lLoginTimerID = m_pReactor->RegistTimer(this, nullptr, first, ACE_Time_Value(5));
    if (m_lLoginTimerID == -1) {
        KEP_LOGLINE_ERROR(1, "Start device login timer fail.", "timerID[%ld], errno[%d]", m_lLoginTimerID, errno);
        return 1;
    }
    return 0;
}

int CDeviceInfo::StopLoginTimer() {
    if (m_lLoginTimerID == -1) {
        return 0;
    }
    m_LastUpdateTime = 0;
    if (m_pReactor == nullptr) {
        KEP_LOGLINE_ERROR(2, "Point m_pReactor is null.", "%s", "Make sure there is something wrong");
        return 2;
    }
    const int result = m_pReactor->UnRegistTimer(m_lLoginTimerID, 1);
    if (result == 0) {
        m_lLoginTimerID = -1;
    }
    return result;
}

int CDeviceInfo::PushMessage(const CVuzZorvCmd_& cmd) {
    if (m_pReactor == nullptr) {
        KEP_LOGLINE_NULLPTR("Point m_pReactor is null.");
        return 1;
    }
    return m_pReactor->PushMessage(cmd);
}

int CDeviceInfo::PopMessage(CVuzZorvCmd_& cmd) {
    if (m_pReactor == nullptr) {
        KEP_LOGLINE_NULLPTR("Point m_pReactor is null.");
        return 1;
    }
    return m_pReactor->PopMessage(cmd);
}

int CDeviceInfo::HandleDeleteDevice() {
    for (;;) {
        uint64_t threadId = 0;
        {
            RecGuard guard(m_mutexSetOSD);
            if (!guard.locked()) {
                return 1;
            }
            if (m_threadIDMap.empty()) {
                break;
            }
            threadId = m_threadIDMap.begin()->first;
            m_threadIDMap.erase(m_threadIDMap.begin());
        }
        if (threadId != 0) {
            ACE_OS::thr_join(static_cast<ACE_hthread_t>(threadId), nullptr);
        }
    }
    KEP_LOGLINE_DEBUG("Dev[%s] start DeleteDevice.", m_strDevID.c_str());
    DeleteDevice();
    return 0;
}

void CDeviceInfo::DeleteDevice() {
    for (int i = 0; i < kSnapWaitRounds; ++i) {
        KEP_LOGLINE_INFO("DeleteDevice", "DeleteDevice snapCount [%d]", m_iSnapTaskCount);
        if (m_iSnapTaskCount <= 0) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    CMainDevice* mainDevice = dynamic_cast<CMainDevice*>(this);
    if (mainDevice == nullptr) {
        return;
    }
    SendDevStatusToSCU(PU_OFFLINE, 0);
    StopLoginTimer();
    CDeviceMgr::Instance().FindSubDevByMainDevIDAndUnbind(m_strDevID);
    mainDevice->ClearAdapterInfo();
}

}  // namespace BP
