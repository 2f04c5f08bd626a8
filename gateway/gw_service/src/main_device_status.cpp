// Main device: status reports to the control unit and their answers, the
// heartbeat, adapter exceptions, virtual GB/T 28181 devices, the status
// passed to the adapter, failed-login counting and the guard query.
#include <ace/Message_Block.h>

#include <cstring>

#include "AdapterDevBase.h"
#include "BPOSTime.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzMessageTraceMgr.h"
#include "VuzMonitorMgr.h"
#include "ZorvMsgType.h"
#include "main_device_xml.h"

namespace BP {

namespace {

// One login-trace record of the device for the O&M unit's traces.
void TraceLogin(const std::string& devId, const char* text, ISSENDER point, enSubsysType peer) {
    CMessageTraceMgr* traces = CMessageTraceMgr::Instance();
    if (traces == nullptr) {
        return;
    }
    std::list<int> ids;
    traces->CheckTraceIpcID(devId, ids, MESSAGE_TRACE_PU_LOGIN);
    const std::string info = text;
    traces->CheckDevIDAndSendToOMU(nullptr, &info, point, devId, peer, MESSAGE_TRACE_PU_LOGIN, ids);
}

bool IsHikOrDahuaRecorder(int protocol, int form) {
    return (protocol == DEV_PROTOCOL_TYPE_HIKSDK || protocol == DEV_PROTOCOL_TYPE_DHSDK) &&
           (form == PU_DVR || form == PU_eNVR);
}

}  // namespace

int CMainDevice::SendDevStatusToSCU(_PU_STATUS puStatus, uint32_t errCode) {
    if (std::atoi(m_strCollectionDevType.c_str()) == 2) {
        return 0;
    }
    if (puStatus == PU_OFFLINE) {
        TraceLogin(m_strDevID, "VUZ Receive PU Offline Notice", SendPoint, SUBSYS_VUZ);
        KEP_LOGLINE_DEBUG("%s", "Message trace VUZ receive PU offline notice.");
        if (errCode == 0) {
            m_bReportLoginFailed = true;
        }
    }
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Send device status to SCU.", "%s", "Vendor device is null.");
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    VESK::CXml xml;
    const int built = BuildSendDevStatusToSCUXml(puStatus, xml, errCode);
    if (built != 0) {
        KEP_LOGLINE_ERROR(built, "Send device status to SCU.", "%s", "build xml failed.");
        return built;
    }
    const uint32_t sent = CVuzConnectionMgr::Instance().SendReqMsgWithXml(
        SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_DEV_STATUS_REPORT_REQ, xml, m_pAdapterDev->GetSCULinkID(),
        CMKTransID::Instance().GenerateTransID());
    if (sent == 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Send device status to SCU failed!!!",
                          "Set device[%s] status[%d] failed, set device offline.", m_strDevID.c_str(),
                          static_cast<int>(puStatus));
        return 1;
    }
    if (puStatus == PU_OFFLINE && IsHikOrDahuaRecorder(m_eDevProtocolType, m_eDevFormType)) {
        KEP_LOGLINE_DEBUG("Send channel alarm to SCU in device offline, strAlarmType is[%s].", "ALARM_CHANNEL_OFFLINE");
        SendChannelAlarm("ALARM_CHANNEL_OFFLINE");
    }
    KEP_LOGLINE_INFO("Send device status to SCU.",
                     "The status of device [%s]  is [%d], [%d] is offline, [%d] is online", m_strDevID.c_str(),
                     static_cast<int>(puStatus), 0, 1);
    return 0;
}

int CMainDevice::BuildSendDevStatusToSCUXml(_PU_STATUS puStatus, VESK::CXml& xml, unsigned errCode) {
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    XmlChildWriter content(xml);
    content.Open("DevInfo");
    XmlChildWriter info(xml);
    info.Add("DevCode", m_strDevID);
    info.Add("Status", std::to_string(static_cast<int>(puStatus)));
    info.Add("DevProtocolType", std::to_string(m_eDevProtocolType));
    info.Add("DevIPType", "0");
    info.Add("DevIP", m_strIP);
    info.Add("DevPort", std::to_string(static_cast<int>(m_nPort)));
    if (puStatus == PU_ONLINE) {
        const bool report = m_pAdapterDev != nullptr ? CheckForOfflineConfig(m_pAdapterDev->GetSCULinkID())
                                                     : CheckForOfflineConfig(std::string());
        info.Add("ReportDevAbility", report ? "1" : "0");
    }
    info.Add("IsNat", std::to_string(m_pAdapterDev != nullptr ? m_pAdapterDev->GetNatStatus() : 0));
    info.Add("RegisterErr", std::to_string(static_cast<int>(errCode)));
    return 0;
}

void CMainDevice::SaveDevOnlineTime() {
    const long now = static_cast<long>(OSTime::Time());
    if (m_devOnlineTimeQueue.size() >= 2) {
        m_devOnlineTimeQueue.pop();
    }
    m_devOnlineTimeQueue.push(now);
}

int CMainDevice::HandleDevStatusRespFromSCU(VESK::CXml&, unsigned rspCode, const std::string& scuLinkID) {
    const _PU_STATUS status = GetDevStatus();
    if (status == PU_OFFLINE) {
        TraceLogin(m_strDevID, "VUZ Receive PU Offline Response From SCU", RecvPoint, SUBSYS_SCU);
        if (GetMainDeviceStatus() == enMainDeviceStatus_Wait_Main_Device_Status_Resp) {
            setRecvMainDevStatusResp(false);
            if (m_strParentCode.empty()) {
                AdapterDevResetLogin();
                SetMainDeviceStatus(enMainDeviceStatus_Login);
            }
        }
    } else if (status == PU_ONLINE) {
        TraceLogin(m_strDevID, "VUZ Receive PU Online Response From SCU", RecvPoint, SUBSYS_SCU);
        if (rspCode == 0 && GetMainDeviceStatus() == enMainDeviceStatus_Wait_Main_Device_Status_Resp) {
            setRecvMainDevStatusResp(true);
            if (m_strParentCode.empty()) {
                SetMainDeviceStatus(enMainDeviceStatus_Running);
                CheckAndSendDevAbility(scuLinkID);
                m_devStatusRespScuId = scuLinkID;
                if (IsHikOrDahuaRecorder(m_eDevProtocolType, m_eDevFormType)) {
                    KEP_LOGLINE_DEBUG("Send channel alarm to SCU in device online, strAlarmType is[%s].",
                                      "ALARM_CHANNEL_ONLINE");
                    SendChannelAlarm("ALARM_CHANNEL_ONLINE");
                }
            }
        }
    } else {
        setRecvMainDevStatusResp(false);
        KEP_LOGLINE_WARN("HandleDevStatusRespFromSCU", "Wrong PU status[%d].", static_cast<int>(status));
    }
    return 0;
}

int CMainDevice::SendHeartBeat() {
    if (m_pAdapterDev == nullptr) {
        return 1;
    }
    if (m_strParentCode.empty()) {
        return m_pAdapterDev->SendHeartbeat();
    }
    CMainDevice* parent = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(m_strParentCode));
    if (parent != nullptr && parent->GetDevStatus() != PU_OFFLINE && parent->getRecvMainDevStatusResp()) {
        KEP_LOGLINE_INFO("Main device adapter dev login.", "Device[%s] login success.", m_strDevID.c_str());
        HandleEnvrCamAblt();
    } else {
        KEP_LOGLINE_INFO("Main device adapter dev login.", "Device[%s] login fail.", m_strDevID.c_str());
    }
    return 0;
}

void CMainDevice::SdkException(time_t tExceptionTime, const ADAPTER_COMMON_MESSAGE& stMessage) {
    m_uiLastExceptionType.store(stMessage.ExceptionType);
    m_tLastExceptionTime.store(tExceptionTime);
    m_uiExceptionCount.fetch_add(1);
    ADAPTER_COMMON_MESSAGE copy = stMessage;
    SdkException(static_cast<long>(tExceptionTime), static_cast<void*>(&copy));
}

int CMainDevice::SdkException(long nExceptionTime, void* pbyMsg) {
    if (pbyMsg == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Main device sdk exception:", "%s", "Input msg is invalid.");
        return 2;
    }
    ADAPTER_COMMON_MESSAGE& msg = *static_cast<ADAPTER_COMMON_MESSAGE*>(pbyMsg);
    const int type = msg.ExceptionType;
    const std::string ip = FieldText(msg.Ip);
    const std::string subDev = FieldText(msg.chSubDevId);
    KEP_LOGLINE_INFO("Main device sdk exception.", "Device[%s] exception type[%d] ip[%s] port[%d] sub device[%s].",
                     m_strDevID.c_str(), type, ip.c_str(), static_cast<int>(msg.Port), subDev.c_str());
    switch (type) {
        case 1: {
            std::list<CLensDevice*> lenses;
            if (CDeviceMgr::Instance().GetSubDeviceListByMainDevID(m_strDevID, lenses) != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "Main device sdk exception.",
                                  "DevID[%s] get sub device list by main devID failed!", m_strDevID.c_str());
                return 1;
            }
            for (CLensDevice* lens : lenses) {
                lens->UnitStream(nullptr);
            }
            const time_t loginTime = m_nAdapterDevLoginTime.load();
            if (loginTime != 0 && loginTime <= static_cast<time_t>(nExceptionTime)) {
                if (GetMainDeviceStatus() == enMainDeviceStatus_Idel) {
                    KEP_LOGLINE_INFO("Main device sdk exception.",
                                     "The state of device is sleep when process sdk exception! Dev[%s] exception[%d] "
                                     "IP[%s].",
                                     m_strDevID.c_str(), type, ip.c_str());
                } else {
                    HandleLogoutMainDevice();
                }
            } else {
                KEP_LOGLINE_INFO("Main device sdk exception.",
                                 "Exception happened time[%ld] is less than login time[%ld] Dev[%s] exception[%d] "
                                 "IP[%s] subdev[%s].",
                                 nExceptionTime, static_cast<long>(loginTime), m_strDevID.c_str(), type, ip.c_str(),
                                 subDev.c_str());
            }
            return 0;
        }
        case 2:
        case 4: {
            if (!subDev.empty()) {
                CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(subDev);
                if (lens != nullptr) {
                    KEP_LOGLINE_INFO("Main device process sdk exception:", "Stop lens[%s] stream on exception[%d].",
                                     subDev.c_str(), type);
                    char serviceId[sizeof(msg.chServiceID) + 1] = {0};
                    std::memcpy(serviceId, msg.chServiceID, sizeof(msg.chServiceID));
                    lens->UnitStream(serviceId);
                }
            }
            return 0;
        }
        case 3:
        case 5:
            return 0;
        case 6: {
            PU_UPLOAD_IMAGE_REQ request;
            std::memset(&request, 0, sizeof(request));
            const std::string content = FieldText(msg.stContentId);
            if (subDev.size() >= sizeof(request.stCameraCode) || content.size() >= sizeof(request.stContentId)) {
                KEP_LOGLINE_ERROR(KEP_FAIL, "CMainDevice::SdkException", "%s", "strncpy_s failed");
                return 1;
            }
            std::memcpy(request.stCameraCode, subDev.data(), subDev.size());
            std::memcpy(request.stContentId, content.data(), content.size());
            request.sessionId = msg.alarmEventID;
            request.enSnapType = static_cast<SnapType>(msg.enSnapType);
            request.useHttps = msg.useHttps;
            AsynImageUploadUrlQst(request);
            return 0;
        }
        case 7:
            AsynImageUploadCompNotify(msg.alarmEventID);
            return 0;
        case 8: {
            if (m_pAdapterDev == nullptr) {
                KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device set vendor id.", "%s",
                                  "Vendor device is null.");
                return KEP_VUZ_VENDOR_DEV_INVALID;
            }
            const uint16_t port = msg.iVuzListenPort;
            SetDevIp(ip);
            SetDevPort(port);
            m_pAdapterDev->SetIP(ip);
            m_pAdapterDev->SetPort(port);
            KEP_LOGLINE_INFO("Main device sdk exception.",
                             "Device[%s] exception type[%d] ip[%s] port[%d] sub device[%s].", m_strDevID.c_str(), type,
                             ip.c_str(), static_cast<int>(port), subDev.c_str());
            HandleLoginMainDevice();
            return 0;
        }
        case 16:
            SetDevStatus(PU_OFFLINE);
            VUZMonitorMgr::Instance().SaveReportToList(this, 100053, 1);
            VUZMonitorMgr::Instance().SaveReportToList(this, 100067, 1);
            SendDevStatusToSCU(PU_OFFLINE, 0);
            if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_ONVIF && m_pAdapterDev != nullptr) {
                m_pAdapterDev->InitEnableH265();
            }
            SetMainDeviceStatus(enMainDeviceStatus_Wait_Main_Device_Status_Resp);
            return 0;
        case 17:
            return RebootAdapterDev(VUZ_PU_REBOOT_TYPE_DIRECT);
        case 19:
            HandleLogoutMainDevice();
            return 0;
        case 22:
            return CreateVideoChannelSyncInnerMsg();
        case 23: {
            ACE_Message_Block* block = static_cast<ACE_Message_Block*>(msg.m_pExtend);
            msg.m_pExtend = nullptr;
            if (block == nullptr) {
                return HandleSendJsonMessage2IPC(nullptr, "NOHitJson");
            }
            std::string text(block->rd_ptr(), block->length());
            const int ret = HandleSendJsonMessage2IPC(&text[0], "NOHitJson");
            block->release();
            return ret;
        }
        default:
            return 1;
    }
}

int CMainDevice::VirtualDeviceOnline() {
    if (m_eDevProtocolType != DEV_PROTOCOL_TYPE_T28181 || m_ModelType.compare(0, 7, "VIRTUAL") != 0) {
        return 1;
    }
    KEP_LOGLINE_DEBUG("device[%s] 's modelType : %s, ProtocolType : %d", m_strDevID.c_str(), m_ModelType.c_str(),
                      m_eDevProtocolType);
    if (GetMainDeviceStatus() != enMainDeviceStatus_Login) {
        return 0;
    }
    if (GetDeleteFlag()) {
        KEP_LOGLINE_WARN("Main device adapter dev login..", "IP[%s], port[%d], devCode[%s].the device is deleteing",
                         m_strIP.c_str(), static_cast<int>(m_nPort), m_strDevID.c_str());
        return 1;
    }
    SetDevStatus(PU_ONLINE);
    SendDevStatusToSCU(PU_ONLINE, 0);
    VUZMonitorMgr::Instance().SaveReportToList(this, 100052, 1);
    SetMainDeviceStatus(enMainDeviceStatus_Wait_Main_Device_Status_Resp);
    m_nAdapterDevLoginTime = OSTime::Now();
    return 0;
}

void CMainDevice::notifyDevStatusToAdapter(_PU_STATUS enStatus) {
    const char* title = "CMainDevice: Notify main dev status to adapter.";
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "%s", "m_pAdapterDev is NULL.");
        return;
    }
    const int value = static_cast<int>(enStatus);
    if (value < 0 || value > 3) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "main dev status is invalid");
        return;
    }
    m_pAdapterDev->handleDevStatusChangedNotify(static_cast<MainDevStatus>(value));
}

void CMainDevice::ReportErrorInfo(unsigned errorNo) {
    VUZMonitorMgr& monitor = VUZMonitorMgr::Instance();
    monitor.SaveReportToList(this, 100053, 1);
    uint32_t metric = 100067;
    switch (errorNo) {
        case KEP_VUZ_DEV_LOGIN_ERROR:
            metric = 100065;
            break;
        case KEP_VUZ_DEV_LOGIN_USERNAME_PASSWORD_ERROR:
            metric = 100061;
            break;
        case KEP_VUZ_DEV_LOGIN_USER_LOCKED:
            metric = 100066;
            break;
        case KEP_VUZ_DEV_NET_CONNECT_ERROR:
            metric = 100062;
            break;
        case KEP_VUZ_DEV_UNREGISTER_ERROR:
            metric = 100064;
            break;
        case KEP_VUZ_DEV_AUTHORIZE_ERROR:
            metric = 100063;
            break;
        default:
            break;
    }
    monitor.SaveReportToList(this, metric, 1);
}

int CMainDevice::GetGuardInfoXml() {
    std::string camera = m_strDevID.size() <= 3 ? m_strDevID : m_strDevID.substr(0, m_strDevID.size() - 4) + "0101";
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    {
        XmlChildWriter content(xml);
        content.Open("VideoInChannelInfo");
        XmlChildWriter info(xml);
        info.Add("CameraCode", camera);
    }
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("Build guard info xml, xml info[%s],  LensID[%s]", text != nullptr ? text : "",
                      m_strDevID.c_str());
    if (m_pAdapterDev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Get guard info xml", "Device[%s] vendor dev is null.",
                          m_strDevID.c_str());
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    CVuzConnectionMgr::Instance().SendReqMsgWithXml(SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_GET_GUARD_INFO_REQ, xml,
                                                    m_pAdapterDev->GetSCULinkID(), std::string());
    return 0;
}

}  // namespace BP
