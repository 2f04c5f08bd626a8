// The adapters' callbacks into the gateway service.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "BPOSTime.h"
#include "Cmd.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "TransactionMgr.h"
#include "VuzAlarmSuppressMgr.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "AdapterDevBase.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceAlarmMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzExtAlarmSys.h"
#include "VuzInternalMsgType.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzPluginInfo.h"
#include "VuzPluginMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "ZorvMsgType.h"

namespace {

const char* const kTitle = "CPluginMgr callback";
const uint16_t kVisualAreaNotify = 20;
const uint16_t kCatalogNotify = 21;

// A fixed text field as a string (up to its first NUL).
template <size_t N>
std::string Field(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The leading decimal number of a switch value, 0 when it has none.
long SwitchValue(const std::string& key) {
    return std::strtol(CVuzConfigMgr::Instance()->GetConfValue(key, "1").c_str(), nullptr, 10);
}

void SetTimeField(char (&field)[20], const std::string& text) {
    std::memset(field, 0, sizeof(field));
    std::memcpy(field, text.c_str(), text.size() < sizeof(field) - 1 ? text.size() : sizeof(field) - 1);
}

BP::CMainDevice* MainDeviceOf(const std::string& code) {
    return dynamic_cast<BP::CMainDevice*>(BP::CDeviceMgr::Instance().FindMainDevice(code));
}

// A catalog change or a control-unit link: the device's video channels are
// synchronised under a new transaction number.
int SyncVideoChannelOf(BP::CMainDevice* device) {
    return device->SyncVideoChannel(BP::CMKTransID::Instance().GenerateTransID(), false);
}

void SendVisualAreaOf(BP::CMainDevice* device, const std::string& subDevId, const stVisualAreaInfo& area) {
    device->SendVisualAreaToScu(subDevId.c_str(), &area);
}

// The channel's arming state; false when it cannot be read.
bool GuardStateOf(BP::CLensDevice* lens, PU_Guard_State& state) { return lens->GetPuGuardState(state) == 0; }

// A preset or home-position answer that arrived by SIP, kept on the channel.
void StoreSipAnswerOn(BP::CLensDevice* lens, SIP_MESSGE_TYPE enType, const char* answer) {
    const int result = enType == SIP_MSG_PRESET_QUERY ? lens->SetPresetInfo(answer) : lens->SetHomePositionInfo(answer);
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, kTitle, "Channel[%s]: SIP answer[%d] not kept.", lens->GetLensID().c_str(),
                          static_cast<int>(enType));
    }
}

// The main-device step of a SIP notice.
void ApplySipDeviceMessage(BP::CMainDevice* device, SIP_MESSGE_TYPE enType, const void* payload) {
    switch (enType) {
        case SIP_MSG_UPDATE_DEVIP: {
            const std::string& ip = *static_cast<const std::string*>(payload);
            device->ModifyMainDeviceAbilities(ip);
            (void)device->CreateVideoChannelSyncInnerMsg();
            break;
        }
        case SIP_MSG_IMAGE_UPLOAD_URL_REQUEST:
            device->AsynImageUploadUrlQst(*static_cast<const PU_UPLOAD_IMAGE_REQ*>(payload));
            break;
        case SIP_MSG_IMAGE_UPLOAD_COMP_NOTIFY:
            device->AsynImageUploadCompNotify(*static_cast<const uint64_t*>(payload));
            break;
        case SIP_MSG_REPEAT_REGISTER:
            (void)device->SendDevStatusToSCU(BP::PU_ONLINE, 0);
            break;
        case SIP_MSG_MOBILE_POSITION_NOTIFY:
            (void)device->SendMobilePosToSCU(*static_cast<const VUZ_PU_MOBILE_POS_INFO_STRU*>(payload));
            break;
        default:
            break;
    }
}

// The gateway type for a control-unit link: "cloud" when a listening adapter
// listens elsewhere than on the gateway's message address.
std::string GatewayType(const std::string& messageIp) {
    struct Listening {
        int protocol;
        const char* format;
    };
    const Listening listening[] = {
        {DEV_PROTOCOL_TYPE_T28181, "T28181 ListenedIP[%s],LocalIP[%s]."},
        {DEV_PROTOCOL_TYPE_QUORV, "Quorv ListenedIP[%s],LocalIP[%s]."},
        {DEV_PROTOCOL_TYPE_VTSDK, "VTSDK ListenedIP[%s],LocalIP[%s]."},
        {DEV_PROTOCOL_TYPE_VSP, "Vsp ListenedIP[%s],LocalIP[%s]."},
    };
    for (const Listening& entry : listening) {
        CPluginInfo* plugin = CPluginMgr::Instance()->SearchPlugin(entry.protocol);
        if (plugin == nullptr) {
            continue;
        }
        const std::string listened = plugin->GetListenedIP();
        KEP_LOGLINE_INFO(kTitle, entry.format, listened.c_str(), messageIp.c_str());
        if (!listened.empty() && listened != messageIp) {
            return "cloud";
        }
    }
    return "local";
}

}  // namespace

void CPluginMgr::AdapterCommonMessageCallback(ADAPTER_COMMON_MESSAGE& stMessage) {
    const std::string linkId = Field(stMessage.chNetEleLinkId);
    const std::string devId = Field(stMessage.chDevId);
    if (stMessage.eLinkCloseNetEle == NET_ELE_MU || stMessage.eLinkCloseNetEle == NET_ELE_IMGU) {
        KEP_LOGLINE_INFO(kTitle, "Mu unconnect with link id[%s].", linkId.c_str());
        ACE_Message_Block* block = BP::NewMsgBlock(linkId.size());
        if (block == nullptr) {
            KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "VT_NEW fail");
            return;
        }
        std::memcpy(block->wr_ptr(), linkId.data(), linkId.size());
        block->wr_ptr(linkId.size());
        (void)CVuzConnectionMgr::Instance().SendMsgIn(VUZ_ELEM_TYPE_VUZ, std::string(), ZORV_MU_LINK_CLOSE,
                                                      std::string(), block);
        return;
    }
    if (stMessage.eLinkCloseNetEle == NET_ELE_SCU_CLOSE) {
        KEP_LOGLINE_INFO(kTitle, "SCU unconnect with link id[%s].", linkId.c_str());
        return;
    }
    if (stMessage.ExceptionType == kCatalogNotify) {
        BP::CMainDevice* device = MainDeviceOf(devId);
        if (device != nullptr && SyncVideoChannelOf(device) != 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "T28181 catalog notify.");
        }
        return;
    }
    if (stMessage.eLinkCloseNetEle == NET_ELE_SCU_OPEN) {
        BP::CMainDevice* device = MainDeviceOf(devId);
        if (device != nullptr && SyncVideoChannelOf(device) != 0) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "T28181 catalog notify.");
            return;
        }
        KEP_LOGLINE_INFO(kTitle, "SCU begin connected with link id[%s].", linkId.c_str());
        const std::string messageIp = CVuzConfigMgr::Instance()->GetConfValue("VUZ_MESSAGE_IP", "127.0.0.1");
        CVuzConnectionMgr::Instance().SendVuzTypeToSCU(GatewayType(messageIp), linkId);
        return;
    }
    if (devId.empty()) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Dev id is empty.");
        return;
    }
    KEP_LOGLINE_INFO(kTitle, "Exception type[%d], device ip[%s], device id[%s], sub device id[%s].",
                     static_cast<int>(stMessage.ExceptionType), Field(stMessage.Ip).c_str(), devId.c_str(),
                     Field(stMessage.chSubDevId).c_str());
    BP::CDeviceInfo* device = BP::CDeviceMgr::Instance().FindMainDevice(devId);
    if (stMessage.ExceptionType == kVisualAreaNotify) {
        stVisualAreaInfo* area = static_cast<stVisualAreaInfo*>(stMessage.m_pExtend);
        BP::CMainDevice* mainDevice = dynamic_cast<BP::CMainDevice*>(device);
        if (mainDevice != nullptr && area != nullptr) {
            SendVisualAreaOf(mainDevice, Field(stMessage.chSubDevId), *area);
        } else if (mainDevice == nullptr) {
            KEP_LOGLINE_ERROR(1, kTitle, "%s", "DevInfo not found.");
        }
        delete area;
        stMessage.m_pExtend = nullptr;
        return;
    }
    stMessage.ExceptionTime = CVuzUtility::Instance().GetCurTimeNoFormat();
    const bool secondLookup = stMessage.ExceptionType == 9 || stMessage.ExceptionType == 22;
    if (device == nullptr && !secondLookup) {
        return;
    }
    ACE_Message_Block* block = BP::NewMsgBlock(sizeof(ADAPTER_COMMON_MESSAGE));
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, kTitle, "%s", "VT_NEW fail");
        return;
    }
    std::memcpy(block->wr_ptr(), &stMessage, sizeof(ADAPTER_COMMON_MESSAGE));
    block->wr_ptr(sizeof(ADAPTER_COMMON_MESSAGE));
    BP::CCmd* cmd = new (std::nothrow) BP::CCmd();
    if (cmd == nullptr) {
        BP::DeleteMsgBlock(block);
        return;
    }
    cmd->SetReqID(EXCEPTION_MSG);
    cmd->SetMsgBlock(block);
    if (device != nullptr) {
        BP::CVuzZorvCmd_ item;
        item.m_pCmd = cmd;
        item.m_tRecvTime = static_cast<time_t>(BP::OSTime::Time());
        item.m_devID = devId;
        if (device->PushMessage(item) != 0) {
            KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "%s", "push message to device fail.");
        }
    } else {
        BP::CDeviceMgr::Instance().ProcessSdkException(cmd->GetMsgBlock());
    }
    delete cmd;
}

void CPluginMgr::AdapterAlarmMessageCallbackAux(KEP_ALARM_REPORT& stAlarm, bool& bDrop) {
    bDrop = false;
    std::string utc;
    CVuzUtility::Instance().GetCurrentUtcTime(utc, "YYYYMMDDhhmmss");
    if (StartsWith(stAlarm.cAlarmType, "ALARM_WIFI_ONLINE") || StartsWith(stAlarm.cAlarmType, "ALARM_WIFI_OFFLINE")) {
        SetTimeField(stAlarm.cReportTime, utc);
    } else {
        SetTimeField(stAlarm.cOccurTime, utc);
        SetTimeField(stAlarm.cReportTime, utc);
    }
    struct Switch {
        const char* prefix;
        const char* key;
        const char* log;
    };
    const Switch switches[] = {
        {"ALARM_TYPE_MOVE_DECTION", "MOTION_DETECTION_ALARM_SWITCH",
         "Alarmdev[%s] report MotionDetectionAlarm and Current Swith is Close."},
        {"ALARM_TYPE_DI", "DI_ALARM_SWITCH", "Alarmdev[%s] report DIAlarm and Current Swith is Close."},
        {"ALARM_ARTIFICIAL_VIDEO", "ARTIFICIAL_VIDEO_ALARM_SWITCH",
         "Alarmdev[%s] report ArtificalVideoAlarm and Current Swith is Close."},
    };
    for (const Switch& entry : switches) {
        if (StartsWith(stAlarm.cAlarmType, entry.prefix) && SwitchValue(entry.key) == 0) {
            KEP_LOGLINE_INFO(kTitle, entry.log, Field(stAlarm.cAlarmInCode).c_str());
            bDrop = true;
            return;
        }
    }
}

void CPluginMgr::AdapterAlarmMessageCallback(KEP_ALARM_REPORT& stAlarm) {
    bool drop = false;
    AdapterAlarmMessageCallbackAux(stAlarm, drop);
    if (drop) {
        return;
    }
    enPuDevFormType formType = PU_IPC;
    const std::string alarmType = Field(stAlarm.cAlarmType);
    (void)CDeviceAlarmMgr::getPuDevFormType(alarmType.c_str(), formType);
    std::string converted = alarmType;
    (void)CDeviceAlarmMgr::convertVUZAlarmType(converted);
    const std::string protocol = Field(stAlarm.cReserve);
    const std::string source = Field(stAlarm.cAlarmInCode);
    if (protocol == "ONVIF" &&
        (StartsWith(converted.c_str(), "ALARM_TYPE_MOVE_DECTION") || StartsWith(converted.c_str(), "ALARM_SHIELD"))) {
        BP::CLensDevice* lens = BP::CDeviceMgr::Instance().FindSubDevice(source);
        if (lens != nullptr) {
            // A channel's arming starts as tamper off, motion off, guard on.
            PU_Guard_State state;
            std::memset(&state, 0, sizeof(state));
            state.bGuardState = true;
            (void)GuardStateOf(lens, state);
            const bool motion = StartsWith(converted.c_str(), "ALARM_TYPE_MOVE_DECTION");
            if ((motion && !state.bMotionState) || (!motion && !state.bTamperState)) {
                return;
            }
        }
    } else if (protocol == "DHSDK" && StartsWith(stAlarm.cAlarmType, "ALARM_TYPE_MOVE_DECTION")) {
        BP::CLensDevice* lens = BP::CDeviceMgr::Instance().FindSubDevice(source);
        if (lens != nullptr) {
            PU_Guard_State state;
            std::memset(&state, 0, sizeof(state));
            (void)GuardStateOf(lens, state);
            if (!state.bMotionState) {
                return;
            }
        }
    }
    if (CAlarmSuppressMgr::Instance().SuppressMsg(stAlarm)) {
        KEP_LOGLINE_DEBUG(
            "CPluginMgr::AdapterAlarmMessageCallback, need suppress this message, AlarmSrc:[%s], AlarmType:[%s]",
            source.c_str(), alarmType.c_str());
        return;
    }
    CDeviceAlarmMgr::Instance().SendDevAlarmReportToSCU(stAlarm, formType);
}

void CPluginMgr::AdapterExtSysMessageCallbak(const char* pchCode) {
    if (pchCode == nullptr) {
        return;
    }
    BP::CDeviceInfo* device = BP::CDeviceMgr::Instance().FindMainDevice(pchCode);
    if (device == nullptr || device->GetDevFormType() != PU_EXT_SYS) {
        return;
    }
    BP::CExtAlarmSys* system = dynamic_cast<BP::CExtAlarmSys*>(device);
    if (system == nullptr) {
        return;
    }
    (void)system->SendDevStatusToSCU(BP::PU_ONLINE);
    (void)system->StatusTransfer(BP::PU_CON_STATE_RUNNING);
}

int CPluginMgr::BuildDiscDevXml(VESK::CXml& xml, const CDiscoveryDeviceInfo* pDiscInfo) {
    if (pDiscInfo == nullptr) {
        return KEP_PARA_INVALID;
    }
    char percent[4] = {0};
    const int written = std::snprintf(percent, sizeof(percent), "%d", pDiscInfo->iPercent);
    if (written < 0 || written >= static_cast<int>(sizeof(percent))) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "snprintf_s failed");
    }
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.MkAndSetElemValueEx("Content/Percent", percent);
    xml.MkAndSetElemValueEx("Content/ServerCode", pDiscInfo->strServerCode.c_str());
    xml.MkAndFindElemEx("Content/DevList");
    bool first = true;
    for (const _DeviceDiscoveryInfo& found : pDiscInfo->DiscDevInfoList) {
        if (first) {
            xml.AddChildElem("DevInfo");
            xml.IntoElem();
            first = false;
        } else {
            xml.OutOfElem();
            xml.AddElem("DevInfo");
        }
        const std::pair<const char*, std::string> values[] = {
            {"DevProtocolType", ConvertDevProtocolType(found.enProtocol)},
            {"DevIP", Field(found.szIp)},
            {"DevPort", std::to_string(found.uiPort)},
            {"DevVendor", Field(found.szFac)},
            {"DevModelType", Field(found.szType)},
            {"DevSN", Field(found.szSerialNumber)},
        };
        xml.AddChildElem(values[0].first);
        xml.IntoElem();
        xml.SetElemValue(values[0].second.c_str());
        for (size_t i = 1; i < sizeof(values) / sizeof(values[0]); ++i) {
            xml.AddElem(values[i].first);
            xml.SetElemValue(values[i].second.c_str());
        }
    }
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_INFO(kTitle, "Xml message [%s].", text != nullptr ? text : "");
    return 0;
}

void CPluginMgr::AdapterDiscoveryDeviceCallback(CDiscoveryDeviceInfo* pDiscInfo) {
    if (pDiscInfo == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "input param is invalid.");
        return;
    }
    VESK::CXml xml;
    (void)BuildDiscDevXml(xml, pDiscInfo);
    (void)CVuzConnectionMgr::Instance().SendReqMsgWithXml(BP::SUBSYS_SCU, VUZ_ELEM_TYPE_SCU,
                                                          ZORV_DISCOVERED_DEVICE_NOTIFY_REQ, xml,
                                                          pDiscInfo->strSCULinkID, pDiscInfo->strTransID);
}

void CPluginMgr::AdapterMedisStatusMessageCallback(std::string strServiceID, std::string strDeviceID) {
    std::string muId;
    BP::CDeviceMgr::Instance().GetMuIdByServiceId(strServiceID, muId);
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.MkAndSetElemValueEx("Content/ServiceID", strServiceID.c_str());
    xml.MkAndSetElemValueEx("Content/DeviceID", strDeviceID.c_str());
    xml.MkAndSetElemValueEx("Content/MedisStatus", "1");
    (void)CVuzConnectionMgr::Instance().SendReqMsgWithXml(BP::SUBSYS_MU, VUZ_ELEM_TYPE_MU, ZORV_NOTIFY_EOS_STREAM_REQ,
                                                          xml, muId, std::string());
    KEP_LOGLINE_INFO(kTitle, "serviceId and muId is  [%s,%s].", strServiceID.c_str(), muId.c_str());
}

namespace {

// The eNVR a camera reports through: first 7 characters of its code, then the
// fixed index parts.
std::string EnvrCodeOf(const std::string& cameraCode) {
    if (cameraCode.empty()) {
        return std::string();
    }
    // The child-IPC index "0000", the extension "00000" and the channel index "0000".
    return cameraCode.substr(0, 7) + "0000" + "00000" + "0000";
}

// A camera behind an eNVR reported its abilities: the camera as a device of
// its own (registered when new, its address refreshed otherwise); null when
// the eNVR is unknown.
BP::CMainDevice* CameraBehindEnvr(const char* pchID, const LENS_ABILITY_INFO& ability) {
    const std::string envrCode = EnvrCodeOf(Field(ability.chSubDevID));
    BP::CDeviceInfo* envrInfo = BP::CDeviceMgr::Instance().FindMainDevice(envrCode);
    if (envrInfo == nullptr || envrInfo->GetDevFormType() != PU_eNVR) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Can not find eNVR.");
        return nullptr;
    }
    BP::CMainDevice* envr = dynamic_cast<BP::CMainDevice*>(envrInfo);
    if (envr == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Point peNVR is null.");
        return nullptr;
    }
    BP::CMainDevice* camera = MainDeviceOf(pchID);
    if (camera != nullptr) {
        camera->SetDevIp(Field(ability.chDevIp));
        camera->SetAdapterIp(Field(ability.chDevIp));
        camera->SetDevPort(envr->GetDevPort());
        camera->SetAdapterPort(envr->GetDevPort());
        return camera;
    }
    camera = new (std::nothrow) BP::CMainDevice(pchID);
    if (camera == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Point pMainDev is null.");
        return nullptr;
    }
    camera->SetParentCode(envrCode);
    camera->SetDevSN(envr->GetDevSN());
    camera->SetDevVideoFormat(envr->GetDevVideoFormat());
    camera->SetDevPort(envr->GetDevPort());
    camera->SetDevUser(envr->GetDevUser());
    camera->SetDevPwd(envr->GetDevPasswd());
    camera->SetDevRegPwd(envr->GetDevRegPasswd());
    camera->SetDevNvrID(envr->GetDevNVRID());
    camera->SetDevNvrIP(envr->GetDevNVRIP());
    camera->SetStreamTransType(envr->GetStreamTransType());
    camera->SetDevFormType(PU_IPC);
    camera->SetDevVendorType(Field(ability.chCamVender));
    camera->SetDevProtocolType(DEV_PROTOCOL_TYPE_QUORV);
    camera->SetDevIp(Field(ability.chDevIp));
    camera->SetReactor(CVuzDevReactorMgr::Instance().ScheduleReactor(pchID));
    const std::string scuLinkId = envr->GetAdapterDev() != nullptr ? envr->GetAdapterDev()->GetSCULinkID() : "";
    if (BP::CDeviceMgr::Instance().HandleAddMainDevice(camera, scuLinkId) != 0) {
        // Not admitted: the record stays the caller's.
        delete camera;
        return nullptr;
    }
    return camera;
}

}  // namespace

void CPluginMgr::AdapterSipMessageCallback(const char* pchID, SIP_MESSGE_TYPE enType, const void* pMsg) {
    if (pchID == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Point ID is null.");
        return;
    }
    if (pMsg == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Point pMsg is null.");
        return;
    }
    KEP_LOGLINE_DEBUG("Plugin manager adapter sip message callback , Message callback id[%s] and message type[%d].",
                      pchID, static_cast<int>(enType));
    if (enType == SIP_MSG_PRESET_QUERY || enType == SIP_MSG_HOME_POSITION_QUERY) {
        BP::CLensDevice* lens = BP::CDeviceMgr::Instance().FindSubDevice(pchID);
        if (lens == nullptr) {
            KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "can not find DevID :%s", pchID);
            return;
        }
        StoreSipAnswerOn(lens, enType, static_cast<const char*>(pMsg));
        return;
    }
    BP::CMainDevice* device = MainDeviceOf(pchID);
    LENS_ABILITY_INFO ability;
    std::memset(&ability, 0, sizeof(ability));
    if (enType == SIP_MSG_CAMERA_ABILITY) {
        std::memcpy(&ability, pMsg, sizeof(ability));
        device = CameraBehindEnvr(pchID, ability);
        if (device == nullptr) {
            return;
        }
    }
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(1, kTitle, "%s", "Point pMainDev is null.");
        return;
    }
    switch (enType) {
        case SIP_MSG_CAMERA_ABILITY:
            if (!device->GetParentCode().empty()) {
                KEP_LOGLINE_INFO(kTitle, "Device[%s] online status[%d], stream num[%d].", pchID,
                                 static_cast<int>(ability.uIsOnline), static_cast<int>(ability.uStreamNum));
            }
            break;
        case SIP_MSG_UPDATE_DEVPORT:
            device->SetDevPort(*static_cast<const uint16_t*>(pMsg));
            break;
        case SIP_MSG_UPDATE_DEVIP:
            device->SetDevIp(*static_cast<const std::string*>(pMsg));
            ApplySipDeviceMessage(device, enType, pMsg);
            break;
        case SIP_MSG_IMAGE_UPLOAD_URL_REQUEST:
        case SIP_MSG_IMAGE_UPLOAD_COMP_NOTIFY:
        case SIP_MSG_REPEAT_REGISTER:
        case SIP_MSG_MOBILE_POSITION_NOTIFY:
            ApplySipDeviceMessage(device, enType, pMsg);
            break;
        default:
            break;
    }
}
