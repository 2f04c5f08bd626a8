// Main device: operations that the sessions pass to the adapter device, the
// network and password changes, image-upload requests and the device's
// descriptive strings.
#include <cstdio>
#include <cstring>
#include <string>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzErrorMgr.h"
#include "VuzMainDevice.h"
#include "VuzMonitorMgr.h"
#include "VuzSecurityMgr.h"
#include "VuzUtility.h"
#include "ZorvMsgType.h"
#include "main_device_xml.h"

namespace BP {

namespace {

const int kEncryptedPasswordSize = 256;

// Encrypts a plain password into its stored form; the plain copy is cleared.
int EncryptPassword(const char* plain, size_t plainSize, std::string& stored) {
    char buffer[kEncryptedPasswordSize] = {0};
    std::string text(plain, strnlen(plain, plainSize));
    const int ret = CSecurityMgr::Instance().EncryptString(text.c_str(), buffer, sizeof(buffer));
    std::fill(text.begin(), text.end(), '\0');
    if (ret != 0) {
        return ret;
    }
    stored.assign(buffer, strnlen(buffer, sizeof(buffer)));
    std::memset(buffer, 0, sizeof(buffer));
    return 0;
}

}  // namespace

int CMainDevice::VendorDevInvalid(const char* description, bool withDeviceCode) const {
    if (withDeviceCode) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, description, "Device [%s] vendor dev is null.",
                          m_strDevID.c_str());
    } else {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, description, "%s", "Vendor device is null.");
    }
    return KEP_VUZ_VENDOR_DEV_INVALID;
}

bool CMainDevice::GuardOnline(const char* description, bool withDeviceCode) const {
    if (m_pAdapterDev != nullptr && m_enPuStatus == PU_ONLINE) {
        return true;
    }
    VendorDevInvalid(description, withDeviceCode);
    return false;
}

bool CMainDevice::GuardAdapter(const char* description, bool withDeviceCode) const {
    if (m_pAdapterDev != nullptr) {
        return true;
    }
    VendorDevInvalid(description, withDeviceCode);
    return false;
}

std::string CMainDevice::AdapterMainDevID() const {
    return m_pAdapterDev != nullptr ? m_pAdapterDev->GetMainDevID() : m_strDevID;
}

#define KEP_MAIN_DEV_FORWARD(guard, description, call) \
    do {                                               \
        if (!guard(description)) {                     \
            return KEP_VUZ_VENDOR_DEV_INVALID;         \
        }                                              \
        return m_pAdapterDev->call;                    \
    } while (0)

int CMainDevice::Upgrade(UPGRADE_PARAM& param) {
    if (!GuardOnline("Main device upgrade.")) {
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    if (m_pAdapterDev->Upgrade(param) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UPDATE_ERROR, "Main device upgrade vendor dev.", "%s",
                          "Upgrade main device failed.");
        return KEP_VUZ_DEV_UPDATE_ERROR;
    }
    return 0;
}

int CMainDevice::SetTimePara(const PU_TIME_CONF_STRU& conf) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set time param.", SetTimePara(conf));
}
int CMainDevice::GetTimePara(PU_TIME_CONF_STRU& conf) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device get time param.", GetTimePara(conf));
}
int CMainDevice::SetVideoFormat(const std::string& strVideoFormat) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device Set Video Format param.", SetVideoFormat(strVideoFormat));
}
int CMainDevice::GetNetPara(PU_NET_CONF_STRU& conf) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device get net param.", GetNetPara(conf));
}
int CMainDevice::SetAlarmInParam(const PU_ALARM_SWITCH_INFO& info) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set alarm in param.", SetAlarmInParam(info));
}
int CMainDevice::GetAlarmInParam(PU_ALARM_SWITCH_INFO& info) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device get alarm in param.", GetAlarmInParam(info));
}
int CMainDevice::SetAlarmOutParam(const PU_ALARM_SWITCH_INFO& info) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set alarm out param.", SetAlarmOutParam(info));
}
int CMainDevice::GetAlarmOutParam(PU_ALARM_SWITCH_INFO& info) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device get alarm out param.", GetAlarmOutParam(info));
}
int CMainDevice::SetAlarmOutState(const PU_ALARM_SWITCH_INFO& info) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set alarm out state.", SetAlarmOutState(info));
}
int CMainDevice::SetManualTraceParam(PU_NET_IN_CONTROL_INTELLITRACKER& in, PU_NET_OUT_CONTROL_INTELLITRACKER& out) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set Manual Trace Param.", SetManualTraceParam(in, out));
}
int CMainDevice::SetSubrackLinkageParam(PU_NET_IN_MSGROUP_RECTLOCATE_INFO& in,
                                        PU_NET_OUT_MSGROUP_RECTLOCATE_INFO& out) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set Subrack Linkage Param.", SetSubrackLinkageParam(in, out));
}
int CMainDevice::SetClickLinkageParam(PU_NET_IN_MSGROUP_LOCATE_INFO& in, PU_NET_OUT_MSGROUP_LOCATE_INTO& out) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set Subrack Linkage Param.", SetClickLinkageParam(in, out));
}
int CMainDevice::SetLinkageTrackSwitchParam(const MASTER_SLAVE_TRACK_PARA& para) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set linkage switch Param.", SetLinkageTrackSwitchParam(para));
}
int CMainDevice::SetManualPosSwitchParam(const MASTER_SLAVE_LOCATE_CONFIG& config) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set manual pos switch Param.", SetManualPosSwitchParam(config));
}
int CMainDevice::DealManualTraceInfo(const MASTER_SLAVE_MANUAL_TRACK_PARA& para) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set manual trace Param.", DealManualTraceInfo(para));
}
int CMainDevice::DealManualPosInfo(const MASTER_SLAVE_LOCATE_PARA& para) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device setmanual pos Param.", DealManualPosInfo(para));
}
int CMainDevice::SubscribeToMultimachineAssistanceRequest(const std::string& strxml, const std::string& TransId) {
    KEP_MAIN_DEV_FORWARD(GuardAdapter, "Main device Subscribe To Multimachine Assistance.",
                         AddMultimachineAssistanceIpc(strxml, TransId));
}
int CMainDevice::DelMultimachineAssistanceRequest(const std::string& strxml) {
    KEP_MAIN_DEV_FORWARD(GuardAdapter, "Main device Subscribe To Multimachine Assistance.",
                         DelMultimachineAssistanceIpc(strxml));
}
int CMainDevice::ModWebPassWord(const MOD_WEB_PASSWORD_STRU& password) {
    KEP_MAIN_DEV_FORWARD(GuardAdapter, "Main device Subscribe To Multimachine Assistance.", ModWebPassWord(password));
}
int CMainDevice::SetDev8021XConf(const DEV_8021X_CONF_STRU& conf) {
    KEP_MAIN_DEV_FORWARD(GuardAdapter, "Main device Subscribe To Multimachine Assistance.", SetDev8021XConf(conf));
}
int CMainDevice::GetDev8021XConf(DEV_8021X_CONF_STRU& conf) {
    KEP_MAIN_DEV_FORWARD(GuardAdapter, "Main device Subscribe To Multimachine Assistance.", GetDev8021XConf(conf));
}
int CMainDevice::GetPuLogInfo(PU_VUZ_LOG_INFO& stLogInfo, std::list<std::string>& loginfoList) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device get pu log info.", GetPuLogInfo(stLogInfo, loginfoList));
}
int CMainDevice::GetSerialParam(PU_SERIAL_CONF_STRU& conf) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device get serial param.", GetSerialInfo(conf));
}
int CMainDevice::SetSerialParam(const PU_SERIAL_CONF_STRU& conf) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set serial param.", SetSerialInfo(conf));
}
int CMainDevice::HandleSendJsonMessage2IPC(char* jsonData, const std::string& dataType) {
    KEP_MAIN_DEV_FORWARD(GuardAdapter, "Main device set vendor id.", SendJsonMessage2IPC(jsonData, dataType));
}
int CMainDevice::SetAlarmGuard(bool bGuard) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device set alarm guard.", SetAlarmGuard(bGuard));
}
int CMainDevice::SetAlarmLinkagePara(const char* pAlarmType,
                                     const std::list<PU_ALARM_LINKAGE_INFO_STRU>& stAlarmLinkageList) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main Device set alarm linkage param.",
                         SetAlarmLinkagePara(pAlarmType, stAlarmLinkageList));
}
int CMainDevice::VcuGetUploadImgRsp(PU_UPLOAD_IMAGE_RSP& rsp) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device vcu get upload image response.", VcuGetUploadImgRsp(rsp));
}
int CMainDevice::SetIPCA(const IPCA_RULE& rule) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device start IPCA.", SetIPCA(rule));
}
int CMainDevice::SetCacheRecord(bool bCacheRecordEnable) {
    KEP_MAIN_DEV_FORWARD(GuardOnline, "Main device sync video channel.", SetCacheRecord(bCacheRecordEnable));
}

#undef KEP_MAIN_DEV_FORWARD

int CMainDevice::ClearAdapterInfo() {
    if (!GuardAdapter("Main device clear adapter info.", true)) {
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    return m_pAdapterDev->ClearAdapterInfo();
}

int CMainDevice::GetDevCfg(std::string& strFileName) {
    if (!GuardOnline("Main device get device config.", true)) {
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    return m_pAdapterDev->GetDevCfg(strFileName);
}

int CMainDevice::SetDevCfg(std::string& strFileName) {
    if (!GuardOnline("Main device get device config.", true)) {
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    return m_pAdapterDev->SetDevCfg(strFileName);
}

void CMainDevice::DevBatchResultNotify() {
    if (GuardAdapter("Main device batch result notify fail.")) {
        m_pAdapterDev->DevBatchResultNotify();
    }
}

int CMainDevice::SendGpsPositionSubscribe(uint32_t uiInterval, const std::string& pIsCancel,
                                          const std::string& pDomainCode, uint32_t subDays,
                                          const std::string& alarmRecvIp, const std::string& alarmRecvPort) {
    KEP_LOGLINE_INFO("Main device send gps position subscribe.",
                     "Main device[%s],Interval[%u],IsCancel[%s], DomainCode[%s].", m_strDevID.c_str(), uiInterval,
                     pIsCancel.c_str(), pDomainCode.c_str());
    if (!GuardOnline("Main device set alarm guard.")) {
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    return m_pAdapterDev->SendGpsPositionSubscribe(uiInterval, pIsCancel, pDomainCode, subDays, alarmRecvIp,
                                                   alarmRecvPort);
}

int CMainDevice::SendSensorInfoSubscribe(const std::string& strAlarmRecvIp, const std::string& strAlarmRecvPort,
                                         uint32_t uiDays, uint32_t uiInterval) {
    if (!GuardOnline("Main device set alarm guard.")) {
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    KEP_LOGLINE_INFO("Main device send sensor info subscribe.", "Main device[%s],RecvIp[%s],RecvPort[%s].",
                     m_strDevID.c_str(), strAlarmRecvIp.c_str(), strAlarmRecvPort.c_str());
    return m_pAdapterDev->SendSensorInfoSubscribe(strAlarmRecvIp, strAlarmRecvPort, uiDays, uiInterval);
}

int CMainDevice::SetNetPara(const PU_NET_CONF_STRU& conf, CCmd* Cmd, bool& isSendedResponse) {
    const char* title = "Main device set net param.";
    if (!GuardAdapter(title)) {
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    const std::string newIp = FieldText(conf.czDevIP);
    const std::string gateway = FieldText(conf.czDevGWIP);
    const std::string mask = FieldText(conf.czSubNetMask);
    const uint16_t newPort = conf.nDevPort;
    const bool rtspEnable = conf.bMediaRTSPEnable;
    const uint16_t rtspPort = conf.nRTSPPort;
    KEP_LOGLINE_INFO(title,
                     "DeviceInfo=%s:%d, New Config is DevIP=%s,Port=%d,GWIP=%s,NetMask=%s,IsRTSPEnable=%d,RTSPPort=%d",
                     m_strIP.c_str(), static_cast<int>(m_nPort), newIp.c_str(), static_cast<int>(newPort),
                     gateway.c_str(), mask.c_str(), rtspEnable ? 1 : 0, static_cast<int>(rtspPort));
    CVuzUtility& utility = CVuzUtility::Instance();
    const bool rtspChanged = rtspEnable != GetMediaRTSPEnable() || rtspPort != GetRTSPPort();
    if (newIp == m_strIP && newPort == m_nPort && utility.IsIPv4(gateway.c_str()) && utility.IsIPv4(mask.c_str()) &&
        rtspChanged) {
        KEP_LOGLINE_INFO(title, "Set rtsp enable flag(%d) and port(%d)", rtspEnable ? 1 : 0,
                         static_cast<int>(rtspPort));
        SetMediaRTSPEnable(rtspEnable);
        SetRTSPPort(rtspPort);
        return 0;
    }
    if (GetMainDeviceStatus() == enMainDeviceStatus_Running) {
        if (!utility.IsIPv4(gateway.c_str())) {
            KEP_LOGLINE_ERROR(KEP_IP_INVALID, title, "Gatway[%s] is invalid", gateway.c_str());
            return KEP_IP_INVALID;
        }
        const int ret = m_pAdapterDev->SetNetPara(conf);
        VESK::CXml detailXml;
        VUZErrorMgr* errors = VUZErrorMgr::getInstance();
        const bool hasDetail = errors != nullptr && errors->getXmlInfoByTidWithDestory(detailXml, ret) == 0 &&
                               detailXml.GetElem() != nullptr;
        CVuzConnectionMgr::Instance().SendRespMsgWithXml(Cmd, hasDetail ? &detailXml : nullptr,
                                                         static_cast<uint32_t>(ret), true);
        isSendedResponse = true;
        if (ret != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "%s", "Set net param failed.");
            return ret;
        }
        const int reset = m_pAdapterDev->ResetLogin();
        if (reset != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, "Main device reboot adapter.", "%s",
                              "Reboot adapter dev failed.");
            return reset;
        }
        SetDevStatus(PU_OFFLINE);
        SendDevStatusToSCU(PU_OFFLINE, 0);
        VUZMonitorMgr::Instance().SaveReportToList(this, 100053, 1);
        VUZMonitorMgr::Instance().SaveReportToList(this, 100067, 1);
        SetMainDeviceStatus(enMainDeviceStatus_Login);
    }
    if (rtspChanged) {
        SetMediaRTSPEnable(rtspEnable);
        SetRTSPPort(rtspPort);
    }
    SetDevIp(newIp);
    SetDevPort(newPort);
    SetAdapterIp(newIp);
    SetAdapterPort(newPort);
    return 0;
}

int CMainDevice::ModPassWord(const PU_MOD_PASSWORD_STRU& password) {
    const char* title = "Main device change password.";
    if (!GuardAdapter(title)) {
        return KEP_VUZ_VENDOR_DEV_INVALID;
    }
    std::string storedRegister;
    std::string storedLogin;
    if (EncryptPassword(password.chDevRegPWD, sizeof(password.chDevRegPWD), storedRegister) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Encrypt register password fail.");
        return KEP_FAIL;
    }
    if (EncryptPassword(password.chNewPassWord, sizeof(password.chNewPassWord), storedLogin) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Encrypt device password fail.");
        return KEP_FAIL;
    }
    const int ret = m_pAdapterDev->ModPassWord(password);
    if (ret != 0) {
        return ret;
    }
    if (password.chDevRegPWD[0] != '\0') {
        KEP_LOGLINE_DEBUG("Set device register password, device id[%s].", m_pAdapterDev->GetMainDevID().c_str());
        SetDevRegPwd(storedRegister);
    }
    if (password.chNewPassWord[0] != '\0') {
        KEP_LOGLINE_DEBUG("Set device login password.device id[%s].", m_pAdapterDev->GetMainDevID().c_str());
        SetDevPwd(storedLogin);
        SetAdapterPassword(storedLogin);
    }
    if (GetDevStatus() == PU_ONLINE) {
        SetDevStatus(PU_OFFLINE);
        VUZMonitorMgr::Instance().SaveReportToList(this, 100053, 1);
        VUZMonitorMgr::Instance().SaveReportToList(this, 100067, 1);
        SendDevStatusToSCU(PU_OFFLINE, 0);
        if (m_eDevProtocolType == DEV_PROTOCOL_TYPE_ONVIF) {
            m_pAdapterDev->InitEnableH265();
        }
    }
    m_pAdapterDev->ResetLogin();
    m_lastLockTime = 0;
    SetMainDeviceStatus(enMainDeviceStatus_Login);
    return 0;
}

void CMainDevice::SetDevTransPara(uint32_t uiDevTransPara) {
    if (m_pAdapterDev != nullptr) {
        m_pAdapterDev->SetDevTransPara(uiDevTransPara);
    }
    m_uiTransPara = uiDevTransPara;
}

void CMainDevice::AsynImageUploadUrlQst(const PU_UPLOAD_IMAGE_REQ& info) {
    const char* title = "Asyn image upload url request.";
    const uint64_t session = info.sessionId;
    char sessionText[32] = {0};
    if (session != 0) {
        const int written = std::snprintf(sessionText, sizeof(sessionText), "%lu", static_cast<unsigned long>(session));
        if (written <= 0 || written > 16) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "snprintf_s failed");
            return;
        }
    }
    if (m_pAdapterDev == nullptr) {
        VendorDevInvalid(title, false);
        return;
    }
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    {
        XmlChildWriter content(xml);
        content.Open("SnapInfo");
        XmlChildWriter w(xml);
        w.Add("CameraCode", FieldText(info.stCameraCode));
        if (session != 0) {
            w.Add("AlarmEventID", sessionText);
        }
        w.Add("SnapType", std::to_string(info.enSnapType));
        w.Add("UsingHttps", info.useHttps ? "1" : "0");
        const std::string content_id = FieldText(info.stContentId);
        if (content_id.find("Snapshot") != std::string::npos) {
            KEP_LOGLINE_DEBUG("%s", "come from onvif, add src pic name");
            w.Add("PicFullName", content_id);
        }
    }
    KEP_LOGLINE_DEBUG("image upload request xml Devcode[%s] info", m_strDevID.c_str());
    const uint32_t seq = CVuzConnectionMgr::Instance().SendReqMsgWithXml(
        SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_GET_FILE_UPLOAD_URL_REQ, xml, m_pAdapterDev->GetSCULinkID(), std::string());
    CDeviceMgr::Instance().BindDevID2RespMap(static_cast<int>(seq), m_strDevID);
    DEV_SNAPSHOT_URL_INFO snapshot(FieldText(info.stCameraCode).c_str(), FieldText(info.stContentId).c_str());
    CDeviceMgr::Instance().BindImageContentID2RespMap(static_cast<int>(seq), snapshot);
}

void CMainDevice::AsynImageUploadCompNotify(uint64_t sessionID) {
    char sessionText[32] = {0};
    const int written = std::snprintf(sessionText, sizeof(sessionText), "%lu", static_cast<unsigned long>(sessionID));
    if (written <= 0 || written > 16) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "AsynImageUploadCompNotify", "%s", "snprintf_s failed");
        return;
    }
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    {
        XmlChildWriter content(xml);
        content.Open("SnapInfo");
        XmlChildWriter w(xml);
        w.Add("SessionID", sessionText);
        w.Add("DevCode", m_strDevID);
    }
    KEP_LOGLINE_DEBUG("Image upload comp notify xml deviceID[%s] info", m_strDevID.c_str());
    if (m_pAdapterDev == nullptr) {
        VendorDevInvalid("Analysis image upload CompNotify.", false);
        return;
    }
    CVuzConnectionMgr::Instance().SendReqMsgWithXml(SUBSYS_SCU, VUZ_ELEM_TYPE_SCU, ZORV_IMAGE_UPLOAD_COMPLETE_REQ, xml,
                                                    m_pAdapterDev->GetSCULinkID(), std::string());
}

std::string CMainDevice::getDevProtocalTypeString4Smaller() {
    switch (m_eDevProtocolType) {
        case DEV_PROTOCOL_TYPE_QUORV:
            return "QUORV";
        case DEV_PROTOCOL_TYPE_ONVIF:
            return "ONVIF";
        case DEV_PROTOCOL_TYPE_VTSDK:
            return "VTSDK";
        case DEV_PROTOCOL_TYPE_HIKSDK:
            return "HIKSDK";
        case DEV_PROTOCOL_TYPE_T28181:
            return m_eDevSipProtocolType == DEV_SIP_PROTOCOL_TYPE_GB35114 ? "GB35114" : "T28181";
        case DEV_PROTOCOL_TYPE_DHSDK:
            return "DHSDK";
        case DEV_PROTOCOL_TYPE_AXISADK:
            return "AXISSDK";
        case DEV_PROTOCOL_TYPE_VSP:
            return "VSP";
        case DEV_PROTOCOL_TYPE_GB35114:
            return "GB35114";
        default:
            return std::string();
    }
}

std::string CMainDevice::getDevProtocalTypeString4Bigger() {
    switch (m_eDevProtocolType) {
        case DEV_PROTOCOL_TYPE_CONGWEN:
            return "CONGWEN";
        case DEV_PROTOCOL_TYPE_SIEMENS:
            return "SIEMENS";
        case DEV_PROTOCOL_TYPE_HONEYWELL:
            return "HONEYWELL";
        case DEV_PROTOCOL_TYPE_BOSCH:
            return "BOSCH";
        default:
            return std::string();
    }
}

std::string CMainDevice::getDevProtocalTypeString() {
    std::string text = getDevProtocalTypeString4Smaller();
    if (text.empty()) {
        text = getDevProtocalTypeString4Bigger();
    }
    if (text.empty()) {
        text = std::to_string(m_eDevProtocolType);
    }
    return text;
}

std::string CMainDevice::toString() {
    std::string text = "Device Information:\r\n";
    text += "DeviceID: " + m_strDevID + " ConnectID: " + m_strConnectID + " ParentCode: " + m_strParentCode;
    text += "CodeSolutionType: " + std::to_string(m_iCodeSolutionType) + "\r\n";
    text += "DevProtocal: " + getDevProtocalTypeString() + " DevFormType: " + std::to_string(m_eDevFormType) +
            " StreamTranType: " + std::to_string(m_eStreamTransType) + "\r\n";
    text += "SN: " + m_strSN + " ModelType: " + m_ModelType + "\r\n";
    text += "IP(port): " + m_strIP + "(" + std::to_string(m_nPort) + ") " + " NVRIP: " + m_strNVRIP + "\r\n";
    text += "RTSPEnable: " + std::to_string(m_bMediaRTSPEnable ? 1 : 0) + " RTSP Port: " + std::to_string(m_nRTSPPort) +
            "\r\n";
    return text;
}

}  // namespace BP
