// External alarm systems: connection state machine, status reports and the
// hand-over of the device tree to the adapter device.
#include "VuzExtAlarmSys.h"

#include <ace/Guard_T.h>

#include <string>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzAdapterCommonMessage.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceAlarmMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "ZorvMsgType.h"

namespace BP {

namespace {
const int kLoginInterval = 25;
const int kRegisteringInterval = 25;
const int kAbilityInterval = 25;
const int kRunningInterval = 30;
const int kUnregisteringInterval = 25;
const uint16_t kPortConflictException = 18;
}  // namespace

CExtAlarmSys::CExtAlarmSys()
    : m_pAdapterDev(nullptr),
      m_lastCheckTimeout(0),
      m_nAdapterDevLoginTime(0),
      m_bDevStatusRunFlag(false),
      m_nRcvPort(0),
      m_bBlanceSupport(false),
      m_countHeartBeat(0) {}

CExtAlarmSys::~CExtAlarmSys() {
    // A system that was running (its timer started) leaves as the registry's
    // deletion of an external system has it: paused, reported offline,
    // disarmed and its adapter data cleared. A handler must not outlive its timer.
    if (m_lLoginTimerID != -1) {
        StatusTransfer(PU_CON_STATE_PAUSE);
        SendDevStatusToSCU(PU_OFFLINE);
        ClearSubDevMap();
        SetAlarmGuard(false);
        ClearAdapterInfo();
    }
    StopLoginTimer();
    delete m_pAdapterDev;
    m_pAdapterDev = nullptr;
}

int CExtAlarmSys::handle_timeout(const ACE_Time_Value&, const void*) {
    switch (m_enDevState) {
        case PU_CON_STATE_LOGIN:
            handle_timeout_for_login();
            break;
        case PU_CON_STATE_CONNECTIONG:
            handle_timeout_for_connectiong();
            break;
        case PU_CON_STATE_DISCONNECTIONG:
            handle_timeout_for_disconnectiong();
            break;
        case PU_CON_STATE_REGISTERING:
            handle_timeout_for_registering();
            break;
        case PU_CON_STATE_UNREGISTERING:
            handle_timeout_for_unregistering();
            break;
        case PU_CON_STATE_ABILITYREPORTING:
            handle_timeout_for_abilityreporting();
            break;
        case PU_CON_STATE_RUNNING:
            handle_timeout_for_running();
            break;
        default:
            KEP_LOGLINE_DEBUG("External alarm system check device status, device[%s] 's state[%d].", m_strDevID.c_str(),
                              static_cast<int>(m_enDevState));
            break;
    }
    return 0;
}

int CExtAlarmSys::handle_timeout_for_login() {
    if (!CVuzUtility::Instance().CheckTimingStatus(m_lastCheckTimeout, kLoginInterval)) {
        return 0;
    }
    if (m_enDeviceRegisterType == enDevice_As_Server) {
        const int result = AdapterDevLogin();
        if (result == 0) {
            StatusTransfer(PU_CON_STATE_RUNNING);
            SendDevStatusToSCU(PU_ONLINE);
            KEP_LOGLINE_INFO("Main device check device status.", "Success login to the device[%s].",
                             m_strDevID.c_str());
        } else if (result == KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR) {
            KEP_LOGLINE_ERROR(1, "Main device check device status.",
                              "Failure login to the device[%s] since the username or password error.",
                              m_strDevID.c_str());
            StatusTransfer(PU_CON_STATE_CLOSED);
        } else {
            KEP_LOGLINE_WARN("Main device check device status.", "Login to the device[%s] failed, result[%d].",
                             m_strDevID.c_str(), result);
        }
        return result;
    }
    const int result = SendHeartBeat();
    if (result == 0) {
        StatusTransfer(PU_CON_STATE_RUNNING);
        SendDevStatusToSCU(PU_ONLINE);
    }
    KEP_LOGLINE_INFO("Main device check device status.",
                     "Check extern system ID[%s] IP[%s], Port[%d], RcvPort[%d] heartbeat ret[%d].", m_strDevID.c_str(),
                     m_strIP.c_str(), m_nPort, m_nRcvPort, result);
    return result;
}

int CExtAlarmSys::handle_timeout_for_connectiong() {
    if (SendDevStatusToSCU(PU_ONLINE) == 0) {
        StatusTransfer(PU_CON_STATE_REGISTERING);
        KEP_LOGLINE_INFO("Main device check device status.", "Success to send device[%s] register message to scu.",
                         m_strDevID.c_str());
    }
    return 0;
}

int CExtAlarmSys::handle_timeout_for_registering() {
    if (!CVuzUtility::Instance().CheckTimingStatus(m_lastCheckTimeout, kRegisteringInterval)) {
        return 0;
    }
    StatusTransfer(PU_CON_STATE_CONNECTIONG);
    KEP_LOGLINE_ERROR(1, "Main device check device status.",
                      "Failure to receive the device[%s] register response come from scu.", m_strDevID.c_str());
    return 0;
}

int CExtAlarmSys::handle_timeout_for_abilityreporting() {
    if (!CVuzUtility::Instance().CheckTimingStatus(m_lastCheckTimeout, kAbilityInterval)) {
        return 0;
    }
    GetAndSendDevAbility();
    KEP_LOGLINE_ERROR(1, "Main device check device status.",
                      "Failure to receive the device[%s] ability response come from scu and send ability again.",
                      m_strDevID.c_str());
    return 0;
}

int CExtAlarmSys::handle_timeout_for_running() {
    if (!CVuzUtility::Instance().CheckTimingStatus(m_lastCheckTimeout, kRunningInterval)) {
        return 0;
    }
    const int result = SendHeartBeat();
    if (result == 0) {
        return 0;
    }
    KEP_LOGLINE_INFO("Main device check device status.", "The device[%s] is offline.", m_strDevID.c_str());
    if (SendDevStatusToSCU(PU_OFFLINE) == 0) {
        StatusTransfer(PU_CON_STATE_UNREGISTERING);
    }
    return result;
}

int CExtAlarmSys::handle_timeout_for_unregistering() {
    if (!CVuzUtility::Instance().CheckTimingStatus(m_lastCheckTimeout, kUnregisteringInterval)) {
        return 0;
    }
    StatusTransfer(PU_CON_STATE_DISCONNECTIONG);
    KEP_LOGLINE_ERROR(1, "External alarm system check device status.",
                      "Failure to receive the device[%s] unregister response come from scu.", m_strDevID.c_str());
    return 0;
}

int CExtAlarmSys::handle_timeout_for_disconnectiong() {
    if (SendDevStatusToSCU(PU_OFFLINE) == 0) {
        StatusTransfer(PU_CON_STATE_UNREGISTERING);
        KEP_LOGLINE_INFO("Main device check device status.", "Success to send device[%s] off-line message to SCU.",
                         m_strDevID.c_str());
    }
    if (SendHeartBeat() == 0) {
        StatusTransfer(PU_CON_STATE_RUNNING);
        SendDevStatusToSCU(PU_ONLINE);
        KEP_LOGLINE_INFO("Main device check device status.", "re-login successfully[%s].", m_strDevID.c_str());
    }
    return 0;
}

int CExtAlarmSys::StatusTransfer(_PU_CON_STATE enDevStatus) {
    ACE_Guard<ACE_Recursive_Thread_Mutex> guard(m_Mutex);
    if (!guard.locked()) {
        return 1;
    }
    if (enDevStatus != PU_CON_STATE_LOGIN) {
        m_lastCheckTimeout = CVuzUtility::Instance().GetCurTimeNoFormat();
    }
    KEP_LOGLINE_DEBUG("Status transfer, from status[ %d ] to new status[ %d ].", static_cast<int>(m_enDevState),
                      static_cast<int>(enDevStatus));
    const int current = static_cast<int>(m_enDevState);
    if (current == PU_CON_STATE_SLEEP) {
        if (enDevStatus != PU_CON_STATE_LOGIN) {
            return 1;
        }
    } else if (current == PU_CON_STATE_ACTIVE || current > PU_CON_STATE_PAUSE || current < 0) {
        KEP_LOGLINE_ERROR(1, "Main device status transfer.", "state[%d], Device[%s] not supported state[%d].", current,
                          m_strDevID.c_str(), static_cast<int>(enDevStatus));
        return 1;
    }
    m_enDevState = enDevStatus;
    KEP_LOGLINE_INFO("Main device status transfer.", "Device[%s] current state is [%d]", m_strDevID.c_str(),
                     static_cast<int>(m_enDevState));
    return 0;
}

void CExtAlarmSys::MakeStatusXml(VESK::CXml& xml, const std::string& sysCode, _PU_STATUS puStatus) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    xml.AddChildElem("ExternalSysStatusInfo");
    xml.IntoElem();
    xml.AddChildElem("SysCode");
    xml.IntoElem();
    xml.SetElemValue(sysCode.c_str());
    xml.AddElem("Status");
    if (puStatus == PU_ONLINE) {
        xml.SetElemValue("ON");
    } else if (puStatus == PU_OFFLINE || puStatus == PU_DELETE) {
        xml.SetElemValue("OFF");
    } else {
        KEP_LOGLINE_DEBUG(
            "Send extern system status to scu, The status of extern system [%s]  is [%d], [%d] is offline, [%d] is "
            "online.",
            sysCode.c_str(), static_cast<int>(puStatus), 0, 1);
    }
    xml.GetRootPos();
}

int CExtAlarmSys::SendDevStatusToSCU(_PU_STATUS puStatus) {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Send Dev Status To SCU fail.", "%s", "Vendor dev is null.");
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    VESK::CXml xml;
    MakeStatusXml(xml, m_strDevID, puStatus);
    CVuzConnectionMgr::Instance().SendReqMsgWithXml(SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_SYS_STATUS_REPORT_REQ, xml,
                                                    m_pAdapterDev->GetSCULinkID(),
                                                    CMKTransID::Instance().GenerateTransID());
    KEP_LOGLINE_INFO("Send extern system status to scu",
                     "The status of extern system [%s]  is [%d], [%d] is offline, [%d] is online.", m_strDevID.c_str(),
                     static_cast<int>(puStatus), 0, 1);
    return 0;
}

void CExtAlarmSys::SetAdapterDev(CAdapterDevBase* pAdapterDev) {
    if (pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Set adapter device.", "%s", "Vendor device is null.");
        return;
    }
    if (m_pAdapterDev != pAdapterDev) {
        delete m_pAdapterDev;
    }
    m_pAdapterDev = pAdapterDev;
}

int CExtAlarmSys::AdapterDevLogin() {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Ext sys adapter login.", "Device[%s] vendor dev is null.",
                          m_strDevID.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    const int result = m_pAdapterDev->Init();
    if (result == 0) {
        m_nAdapterDevLoginTime = CVuzUtility::Instance().GetCurTimeNoFormat();
    } else if (result == KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR) {
        StatusTransfer(PU_CON_STATE_SLEEP);
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR, "Ext sys adapter login.",
                          "Device[%s] login failed, user or passwd invalide.", m_strDevID.c_str());
    } else {
        KEP_LOGLINE_ERROR(result, "Ext sys adapter login.", "Device[%s] login failed, adapter error[%d].",
                          m_strDevID.c_str(), result);
    }
    return result;
}

void CExtAlarmSys::AdapterDevResetLogin() {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Ext sys reset login.", "%s", "Vendor dev is null.");
        return;
    }
    m_pAdapterDev->ResetLogin();
}

int CExtAlarmSys::SendHeartBeat() {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    const int result = m_pAdapterDev->SendHeartbeat();
    ++m_countHeartBeat;
    if (m_countHeartBeat >= m_timeToLog) {
        KEP_LOGLINE_INFO("Ext sys send heart beat.", "Main device[%s] is checking state", m_strDevID.c_str());
        m_countHeartBeat = 0;
    }
    return result;
}

int CExtAlarmSys::ClearAdapterInfo() {
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Ext sys clear adapter info.", "Device [%s] vendor dev is null.",
                          m_strDevID.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    return m_pAdapterDev->ClearAdapterInfo();
}

int CExtAlarmSys::SetAlarmGuard(bool bGuard) {
    KEP_LOGLINE_INFO("Ext sys set alarm guard.", "ExtSys device[%s] is setting alarm guard.", m_strDevID.c_str());
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Ext sys set alarm guard.", "%s", "Vendor device is null.");
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    return m_pAdapterDev->SetAlarmGuard(bGuard);
}

void CExtAlarmSys::ModAdapterDevInfo(const std::string& SCULinkID) {
    if (m_pAdapterDev == nullptr) {
        return;
    }
    m_pAdapterDev->SetIP(m_strIP);
    m_pAdapterDev->SetPort(m_nPort);
    m_pAdapterDev->SetUserName(m_strDevUser);
    m_pAdapterDev->SetDevPasswd(m_strDevPasswd);
    m_pAdapterDev->SetDevRegPasswd(m_strDevRegPasswd);
    uint16_t rcvPort = m_nRcvPort;
    m_pAdapterDev->SetRcvPort(rcvPort);
    m_pAdapterDev->SetUniqueCode(m_strUniqueCode);
    m_pAdapterDev->SetSCULinkID(SCULinkID);
}

int CExtAlarmSys::GetExternDevList(EXT_DEVICE_MAP& first, EXT_DEVICE_MAP& second, EXT_DEVICE_MAP& third) {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    const int result = m_pAdapterDev->GetExternDevList(first, second, third);
    KEP_LOGLINE_INFO("Get extern device list.", "Rsp code[%d]", result);
    return result;
}

int CExtAlarmSys::SetExternDevList(EXT_DEVICE_P_MAP& first, EXT_DEVICE_P_MAP& second, EXT_DEVICE_P_MAP& third) {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    const int result = m_pAdapterDev->SetExternDevList(first, second, third);
    KEP_LOGLINE_INFO("Set extern device list.", "Rsp code[%d]", result);
    return result;
}

int CExtAlarmSys::AddExternDevList(EXT_DEVICE_P_MAP& first, EXT_DEVICE_P_MAP& second, EXT_DEVICE_P_MAP& third) {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    const int result = m_pAdapterDev->AddExternDevList(first, second, third);
    KEP_LOGLINE_INFO("Set extern device list.", "Rsp code[%d]", result);
    return result;
}

int CExtAlarmSys::ModExternDevNotify(CExtDevInfo* pclsExtDevInfo) {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    const int result = m_pAdapterDev->ModExternDevNotify(pclsExtDevInfo);
    KEP_LOGLINE_INFO("Mod extern dev notify.", "Rsp code[%d]", result);
    return result;
}

int CExtAlarmSys::AddSubDev(CExtDevInfo* pExtDevInfo) {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    const int result = m_pAdapterDev->AddSubDev(pExtDevInfo);
    KEP_LOGLINE_INFO("Add ext sub alarm device.", "Rsp code[%d]", result);
    return result;
}

int CExtAlarmSys::DelSubDev(const std::string& strDevCode) {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    const int result = m_pAdapterDev->DelSubDev(strDevCode);
    KEP_LOGLINE_INFO("Del extern sub device.", "Rsp Code[%d]", result);
    return result;
}

int CExtAlarmSys::GetExtSysDevCount() {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    return m_pAdapterDev->GetTotalDevCount();
}

int CExtAlarmSys::SdkException(long, void* pbyMsg) {
    if (pbyMsg == nullptr) {
        KEP_LOGLINE_ERROR(2, "Ext sys sdk exception.", "%s", "Input pbyMsg is null!");
        return KEP_PARA_INVALID;
    }
    const ADAPTER_COMMON_MESSAGE* message = static_cast<const ADAPTER_COMMON_MESSAGE*>(pbyMsg);
    std::string ip(message->Ip, strnlen(message->Ip, sizeof(message->Ip)));
    KEP_LOGLINE_INFO("Ext sys sdk exception.",
                     "Extern system ID[%s] exception[%d] IP[%s] send offline message to scu..", m_strDevID.c_str(),
                     static_cast<int>(message->ExceptionType), ip.c_str());
    if (SendDevStatusToSCU(PU_OFFLINE) == 0) {
        StatusTransfer(PU_CON_STATE_UNREGISTERING);
    }
    if (message->ExceptionType == kPortConflictException) {
        const std::string port = std::to_string(message->Port);
        CDeviceAlarmMgr::Instance().SetVuzAlarmRepMsg("ALARM_VUZ_SYS_PORT_CONFLICT", "12", "",
                                                      "CurrentValue=" + port + ",ParaName=RcvPort" + port);
    }
    return 0;
}

}  // namespace BP
