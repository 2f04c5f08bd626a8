// Device-management session: dispatch, and adding, modifying, deleting and
// rebooting main devices.
#include "VuzDeviceManageSession.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "OMAdapter.h"
#include "VuzT28181MainDevice.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceAbility.h"
#include "VuzDeviceMgr.h"
#include "VuzErrorMgr.h"
#include "VuzMainDevice.h"
#include "VuzMessageTraceMgr.h"
#include "VuzMonitorMgr.h"
#include "VuzPluginInfo.h"
#include "VuzPluginMgr.h"
#include "VuzSecurityMgr.h"
#include "VuzSessionTable.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

const size_t kPasswordBuffer = 256;
const uint32_t kIpcCountAll = 100051;
const int kInternalReleaseSubDev = 0xFFFA;
const int kInternalUnbindSubDev = 0xFFFB;

CVuzSessionBase* MakeManageSession() { return new (std::nothrow) CDeviceManageSession(); }

struct InstallManageSession {
    InstallManageSession() { VuzSetSessionMaker(VUZ_SESSION_MANAGE, &MakeManageSession); }
    ~InstallManageSession() { VuzSetSessionMaker(VUZ_SESSION_MANAGE, nullptr); }
} g_installManageSession;

// Wipes a buffer in a way the compiler keeps.
void Wipe(char* buffer, size_t length) {
    volatile char* p = buffer;
    for (size_t i = 0; i < length; ++i) {
        p[i] = 0;
    }
}

const char* Text(VESK::CXml& xml, const char* path) { return xml.GetElemValueEx(path); }

// A device address: IPv4, or empty for a device that registers to the gateway.
bool IsDeviceAddress(const char* text) { return text[0] == 0 || CVuzUtility::Instance().IsIPv4(text); }

template <size_t N>
bool CopyBounded(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    std::memcpy(to, from, length < N ? length : N - 1);
    to[length < N ? length : N - 1] = 0;
    return length < N;
}

}  // namespace

CMainDevice* CreateMainDeviceFactory(int type) {
    if (type == DEV_PROTOCOL_TYPE_T28181) {
        return new (std::nothrow) T28181MainDevice();
    }
    return new (std::nothrow) CMainDevice();
}

int GetProtocolTypeFormMsg(ACE_Message_Block* pMb, int& protocolType) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        return KEP_NULL_POINTER;
    }
    CZorvXMLMsg message;
    const uint32_t decoded = message.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length()));
    if (decoded != 0) {
        return static_cast<int>(decoded);
    }
    VESK::CXml xml;
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        return KEP_XML_INVALID;
    }
    const char* type = xml.GetElemValueEx("Content/DevInfo/DevProtocolType");
    if (type == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Get protocol type from msg.", "%s", "Point pDevProtocolType is null.");
        return KEP_XML_INVALID;
    }
    protocolType = std::atoi(type);
    return 0;
}

CDeviceManageSession::CDeviceManageSession() {}

CDeviceManageSession::~CDeviceManageSession() {}

std::string CDeviceManageSession::LinkId() const { return m_pCmd != nullptr ? m_pCmd->GetNetLinkID() : std::string(); }

std::string CDeviceManageSession::TransId() const { return m_pCmd != nullptr ? m_pCmd->GetTransID() : std::string(); }

void CDeviceManageSession::LogInterface(const char* message, const char* description, const char* extra) {
    const std::string linkId = LinkId();
    const std::string transId = TransId();
    const std::string self = CVuzConfigMgr::Instance()->GetVuzNetElementID();
    std::string text = description;
    if (extra != nullptr) {
        text += " ";
        text += extra;
    }
    OMAdapter::getInstance().getLogger()->logInterface(KEP_LOG_INFO, "ZORV", message, linkId.c_str(), self.c_str(),
                                                       transId.c_str(), text.c_str(), "successful", __FILE__, __LINE__,
                                                       __FUNCTION__);
}

int CDeviceManageSession::ReadBody(ACE_Message_Block* pMb, VESK::CXml& xml, std::string* text) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        return KEP_PARA_INVALID;
    }
    CZorvXMLMsg message;
    const uint32_t decoded = message.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length()));
    if (decoded != 0) {
        return static_cast<int>(decoded);
    }
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        return KEP_XML_INVALID;
    }
    if (text != nullptr) {
        *text = message.GetXML();
    }
    xml.GetRootPos();
    return 0;
}

void CDeviceManageSession::Answer(VESK::CXml* xml, int code, bool withTransaction) {
    CVuzConnectionMgr::Instance().SendRespMsgWithXml(const_cast<CCmd*>(m_pCmd), xml, static_cast<uint32_t>(code),
                                                     withTransaction);
}

int CDeviceManageSession::TransitToStoredPassword(const char* transit, std::string& stored, int& decryptResult) {
    char plain[kPasswordBuffer];
    char sealed[kPasswordBuffer];
    std::memset(plain, 0, sizeof(plain));
    std::memset(sealed, 0, sizeof(sealed));
    decryptResult = InterProcDecrypt(transit, plain, static_cast<int>(sizeof(plain)));
    int result = decryptResult;
    if (result == 0) {
        plain[sizeof(plain) - 1] = 0;
        result = CSecurityMgr::Instance().EncryptString(plain, sealed, static_cast<int>(sizeof(sealed))) == 0 ? 0 : 1;
        if (result == 0) {
            stored.assign(sealed);
        }
    }
    Wipe(plain, sizeof(plain));
    Wipe(sealed, sizeof(sealed));
    return result;
}

int CDeviceManageSession::HandleCmd(CCmd* pCmd) {
    if (pCmd == nullptr) {
        KEP_LOGLINE_ERROR(2, "Point pCmd is null.", "%s", "Make sure there is something wrong");
        return KEP_PARA_INVALID;
    }
    if (m_pCmd == nullptr) {
        SetCmd(pCmd);
    }
    ACE_Message_Block* pMb = pCmd->GetMsgBlock();
    int result = 1;
    switch (pCmd->GetReqID()) {
        case ZORV_ADD_MAIN_DEV_REQ:
            result = HandleAddMainDevRequest(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_DEL_MAIN_DEV_REQ:
            result = HandleDelMainDevReq(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_DEVICE_REBOOT_REQ: {
            result = HandleRebootDevReq(pMb);
            VESK::CXml detail;
            VUZErrorMgr* errors = VUZErrorMgr::getInstance();
            if (errors != nullptr && errors->getXmlInfoByTidWithDestory(detail, result) == 0) {
                Answer(&detail, result, true);
            } else {
                Answer(nullptr, result, true);
            }
            return result;
        }
        case ZORV_MOD_MAIN_DEV_REQ:
            result = HandleModMainDevResp(pMb);
            Answer(nullptr, result, true);
            return result;
        case ZORV_START_SEARCH_DEVICE_REQ:
            result = HandleStartSearchDevice(pMb);
            Answer(nullptr, result, true);
            return result;
        case ZORV_STOP_SEARCH_DEVICE_REQ:
            result = HandleStopSearchDevice(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_VALIDATE_DEVICE_REQ: {
            VESK::CXml rsp;
            result = HandleValidateDevice(pMb, rsp);
            Answer(result == 0 ? &rsp : nullptr, result, false);
            return result;
        }
        case ZORV_DVR_VIDEO_CHANNEL_SYNC_REQ:
            return HandleVideoChannelSyncReq(pMb);
        case ZORV_SEND_DEVICE_REQ:
            result = HandleDevListRequest(pMb);
            Answer(nullptr, result, true);
            return result;
        case ZORV_ADD_EXTERN_SYS_NOTIFY_REQ:
            result = HandleAddExternSys(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_MODIFY_EXTERN_SYS_NOTIFY_REQ:
            result = HandleModExternSys(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_DELETE_EXTERN_SYS_NOTIFY_REQ:
            result = HandleDelExternSys(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_ADD_EXTERN_DEV_NOTIFY_REQ:
            result = HandleAddExternDevNotify(pMb);
            Answer(nullptr, result, true);
            return result;
        case ZORV_MODIFY_EXTERN_DEV_NOTIFY_REQ:
            result = HandleModExternDevNotify(pMb);
            Answer(nullptr, result, true);
            return result;
        case ZORV_DELETE_EXTERN_DEV_NOTIFY_REQ:
            result = HandleDelExternDevNotify(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_EXTERN_DEVICE_REPORT_REQ:
            result = HandleExtDevReportReq(pMb);
            if (result != 0) {
                Answer(nullptr, result, false);
            }
            return result;
        case ZORV_SEND_EXTERN_DEVICE_REQ:
            result = HandleSendExtDevReq(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_ADD_EXTERN_DEV_LIST_NOTIFY_REQ:
            result = HandleAddExternDevListNotify(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_CLUSTER_SET_CG_REQ:
            result = HandleClusterTaskShiftInReq(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_CLUSTER_DISABLE_CG_REQ:
            result = HandleClusterTaskDisableReq(pMb);
            Answer(nullptr, result, false);
            return result;
        case ZORV_MAIN_DEV_ABILITY_NOTIFY_RSP:
            return HandDevAbilityResp(pMb);
        case ZORV_DEV_STATUS_REPORT_RSP:
            return HandleDevStatusReportResp(pMb, pCmd->GetNetLinkID());
        case ZORV_VIDEO_ABILITY_NOTIFY_RSP:
            return HandleCameraAbilityResp(pMb);
        case ZORV_QUERY_VUZ_TYPE_RSP:
            return HandleQueryCGInfoRsp(pMb);
        case ZORV_CLUSTER_FIND_MAIN_DEV_BATCH_RSP:
            result = HandleMainDevBatchRsp(pMb);
            if (result != 0) {
                HandleDevBatchFail();
            }
            KEP_LOGLINE_INFO("Do main dev batch respone finish : ", "result[%d]", result);
            return result;
        case kInternalReleaseSubDev:
            return HandleReleaseSubDev(pMb);
        case kInternalUnbindSubDev:
            return HandleUnbindSubDevId(pMb);
        default:
            return 1;
    }
}

int CDeviceManageSession::HandleAddMainDevRequest(ACE_Message_Block* pMb) {
    LogInterface("ZORV_ADD_MAIN_DEV_REQ", "vuz receive add device request from scu");
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    int protocolType = DEV_PROTOCOL_TYPE_MAX;
    if (GetProtocolTypeFormMsg(pMb, protocolType) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle add main device request.", "%s",
                          "Failed to get node (Content/DevInfo/DevProtocolType) from xml");
        return KEP_XML_INVALID;
    }
    std::unique_ptr<CMainDevice> device(CreateMainDeviceFactory(protocolType));
    if (!device) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Handle add main device request.", "%s", "Point pMainDev is null.");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    device->SetReactor(GetReactor());
    if (GetDeviceInfoForAddFromXml(pMb, device.get()) != 0) {
        return KEP_XML_INVALID;
    }
    const std::string devId = device->GetDevID();
    CDeviceInfo* registered = CDeviceMgr::Instance().FindMainDevice(devId);
    if (registered != nullptr) {
        KEP_LOGLINE_INFO("Handle add main device request.",
                         "the device[%s] already exists. the old dev VersionNum[%llu]. the new dev VersionNum[%llu]",
                         devId.c_str(), static_cast<unsigned long long>(registered->GetDevVersionNum()),
                         static_cast<unsigned long long>(device->GetDevVersionNum()));
        CMainDevice* held = dynamic_cast<CMainDevice*>(registered);
        if (device->GetDevVersionNum() >= registered->GetDevVersionNum()) {
            registered->SetDevNvrID(device->GetDevNVRID());
            registered->SetDevNvrIP(device->GetDevNVRIP());
            registered->SetDevVesionNum(device->GetDevVersionNum());
            if (held != nullptr && held->GetAdapterDev() != nullptr) {
                held->GetAdapterDev()->SetSCULinkID(LinkId());
            }
        }
        if (held == nullptr) {
            return KEP_NULL_POINTER;
        }
        device.reset();
        if (held->GetDevStatus() == PU_ONLINE) {
            held->SendDevStatusToSCU(PU_ONLINE, 0);
            held->SetMainDeviceStatus(enMainDeviceStatus_Wait_Main_Device_Status_Resp);
        }
        return 0;
    }
    const int added = CDeviceMgr::Instance().HandleAddMainDevice(device.get(), LinkId());
    if (added != 0) {
        const bool held = CDeviceMgr::Instance().FindMainDeviceAndUnbind(devId) != nullptr;
        KEP_LOGLINE_ERROR(added, "Handle add main device request.", "Add main device failed[%s] %s",
                          held ? "main device mapping deleted" : "main device mapping not binding",
                          device->toString().c_str());
        return added;
    }
    CMainDevice* owned = device.release();
    KEP_LOGLINE_INFO("Handle add main device request.", "Successfully adding a main device. %s",
                     owned->toString().c_str());
    VUZMonitorMgr::Instance().SaveReportToList(owned, kIpcCountAll, 1);
    return 0;
}

int CDeviceManageSession::GetDeviceInfoForAddFromXml(ACE_Message_Block* pMb, CMainDevice* pDeviceInfo) {
    if (pMb == nullptr || pDeviceInfo == nullptr) {
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* title = "Get device info for add from xml.";
    const char* nvrCode = Text(xml, "Content/NVRCode");
    if (nvrCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "The XML field[Content/NVRCode] does not exist.");
        return KEP_XML_INVALID;
    }
    const std::string nvrId = nvrCode;
    const char* nvrIpText = Text(xml, "Content/NVRIP");
    if (nvrIpText == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "The XML field[Content/NVRIP] does not exist.");
        return KEP_XML_INVALID;
    }
    if (!CVuzUtility::Instance().IsIPv4(nvrIpText)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "The XML field[Content/NVRIP][%s] is not a valid IPv4 address.",
                          nvrIpText);
        return KEP_XML_INVALID;
    }
    const std::string nvrIp = nvrIpText;
    const char* devCode = Text(xml, "Content/DevInfo/DevCode");
    if (devCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "The XML field[Content/DevInfo/DevCode] does not exist.");
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    pDeviceInfo->SetDevID(code);
    const char* text = nullptr;
#define KEP_REQUIRED_FIELD(path)                                                                         \
    text = Text(xml, path);                                                                              \
    if (text == nullptr) {                                                                               \
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "The XML field[%s] does not exist.[DevCode:%s]", path, \
                          code.c_str());                                                                 \
        return KEP_XML_INVALID;                                                                          \
    }
    if ((text = Text(xml, "Content/DevInfo/ConnectCode")) != nullptr) pDeviceInfo->setConnectID(text);
    if ((text = Text(xml, "Content/DevInfo/CodeSolution")) != nullptr)
        pDeviceInfo->setCodeSolutionType(std::atoi(text));
    if ((text = Text(xml, "Content/DevInfo/ParentCode")) != nullptr) pDeviceInfo->SetParentCode(text);
    KEP_REQUIRED_FIELD("Content/DevInfo/SN")
    pDeviceInfo->SetDevSN(text);
    KEP_REQUIRED_FIELD("Content/DevInfo/DevFormType")
    pDeviceInfo->SetDevFormType(std::atoi(text));
    KEP_REQUIRED_FIELD("Content/DevInfo/DevVendorType")
    pDeviceInfo->SetDevVendorType(text);
    KEP_REQUIRED_FIELD("Content/DevInfo/DevProtocolType")
    pDeviceInfo->SetDevProtocolType(std::atoi(text));
    if ((text = Text(xml, "Content/DevInfo/VideoFormat")) != nullptr) pDeviceInfo->SetDevVideoFormat(text);
    KEP_REQUIRED_FIELD("Content/DevInfo/DevIP")
    if (!IsDeviceAddress(text)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title,
                          "The XML field[Content/DevInfo/DevIP] is not an IPv4 address.[DevCode:%s]", code.c_str());
        return KEP_XML_INVALID;
    }
    pDeviceInfo->SetDevIp(text);
    if ((text = Text(xml, "Content/DevInfo/DevPort")) != nullptr) {
        pDeviceInfo->SetDevPort(static_cast<uint16_t>(std::atoi(text)));
    }
    KEP_REQUIRED_FIELD("Content/DevInfo/DevUser")
    pDeviceInfo->SetDevUser(text);
    KEP_REQUIRED_FIELD("Content/DevInfo/DevPWD")
    const std::string transitPwd = text;
    KEP_REQUIRED_FIELD("Content/DevInfo/DevRegPWD")
    const std::string transitRegPwd = text;
#undef KEP_REQUIRED_FIELD
    std::string stored;
    int decrypted = 0;
    if (TransitToStoredPassword(transitPwd.c_str(), stored, decrypted) != 0) {
        KEP_LOGLINE_ERROR(1, title,
                          decrypted != 0 ? "Decrypt password from scu error.[DevCode:%s]"
                                         : "Encrypt device password fail.[DevCode:%s]",
                          code.c_str());
        return 1;
    }
    pDeviceInfo->SetDevPwd(stored);
    stored.clear();
    if (TransitToStoredPassword(transitRegPwd.c_str(), stored, decrypted) != 0) {
        KEP_LOGLINE_ERROR(1, title,
                          decrypted != 0 ? "Decrypt register password from scu error.[DevCode:%s]"
                                         : "Encrypt register password fail.[DevCode:%s]",
                          code.c_str());
        return 1;
    }
    pDeviceInfo->SetDevRegPwd(stored);
    pDeviceInfo->SetDevNvrID(nvrId);
    pDeviceInfo->SetDevNvrIP(nvrIp);
    if ((text = Text(xml, "Content/DevInfo/TransparentParameter")) != nullptr) {
        pDeviceInfo->SetDevTransPara(CVuzUtility::Instance().GetIntergerByHexString(text));
    }
    if ((text = Text(xml, "Content/DevInfo/DecisionVerNum")) != nullptr && text[0] != 0) {
        pDeviceInfo->SetDevVesionNum(std::strtoull(text, nullptr, 10));
    }
    if ((text = Text(xml, "Content/DevInfo/ModelType")) != nullptr) pDeviceInfo->SetModelType(text);
    if ((text = Text(xml, "Content/DevInfo/RTSPEnable")) != nullptr)
        pDeviceInfo->SetMediaRTSPEnable(std::atoi(text) != 0);
    if ((text = Text(xml, "Content/DevInfo/RTSPPort")) != nullptr) {
        pDeviceInfo->SetRTSPPort(static_cast<uint16_t>(std::atoi(text)));
    }
    if ((text = Text(xml, "Content/DevInfo/CollectionDevType")) != nullptr) pDeviceInfo->SetCollectionDevType(text);
    if (xml.FindElemEx("Content/DevInfo/VideoChannelInfoList/VideoChannelInfo")) {
        // FindElemEx steps into the entry's first child; back to the entry.
        if (std::strcmp(xml.GetElem() != nullptr ? xml.GetElem() : "", "VideoChannelInfo") != 0) {
            xml.OutOfElem();
        }
        do {
            if (std::strcmp(xml.GetElem() != nullptr ? xml.GetElem() : "", "VideoChannelInfo") != 0) {
                continue;
            }
            _VIDEO_CHANNEL_CODE_RELATION relation;
            std::memset(&relation, 0, sizeof(relation));
            if (xml.IntoElem()) {
                const char* camera = xml.FindElem("CameraCode") ? xml.GetElemValue() : "";
                if (!CopyBounded(relation.videoPlatformCode, camera)) {
                    KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s videoPlatformCode fail.");
                }
                const char* connect = xml.FindElem("ConnectCode") ? xml.GetElemValue() : "";
                if (!CopyBounded(relation.videoConnectCode, connect)) {
                    KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s videoConnectCode fail.");
                }
                relation.cameraStatus =
                    xml.FindElem("ChannelExtendStatus") ? static_cast<uint32_t>(std::atoi(xml.GetElemValue())) : 0;
                xml.OutOfElem();
            }
            pDeviceInfo->m_videoChannelCodeRelation.push_back(relation);
        } while (xml.NextElem());
    }
    xml.GetRootPos();
    if (xml.FindElemEx("Content/DevInfo") && xml.FindElem("DevAbilityInfo")) {
        if (ParseDevAbility(xml, pDeviceInfo) != 0) {
            KEP_LOGLINE_ERROR(1, title, "%s", "ParseDevAbility failed");
            return 1;
        }
        pDeviceInfo->UpdateLastDevAbilitySyncScuID(LinkId());
    }
    return 0;
}

int CDeviceManageSession::ChangeProtocolType(CMainDevice* dev, int oldProtocolType, int enNewProType, bool& isChanged) {
    if (dev == nullptr) {
        return KEP_PARA_INVALID;
    }
    int taken = enNewProType;
    if (enNewProType == DEV_PROTOCOL_TYPE_T28181) {
        dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_T28181);
    } else if (enNewProType == DEV_PROTOCOL_TYPE_GB35114) {
        dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_GB35114);
        taken = DEV_PROTOCOL_TYPE_T28181;
    } else {
        dev->SetDevSipProtocolType(DEV_SIP_PROTOCOL_TYPE_NOTSIP);
    }
    if (!CPluginMgr::Instance()->IsPluginTypeValid(taken)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_UN_SUPPORT_PROTOCOL, "Change protocol type.", "Unsupport protocol type %d.", taken);
        return KEP_VUZ_UN_SUPPORT_PROTOCOL;
    }
    if (taken > DEV_PROTOCOL_TYPE_MAX || taken < 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Change protocol type.", "Invaild protocol type %d", taken);
        return KEP_PARA_INVALID;
    }
    if (taken != oldProtocolType) {
        isChanged = true;
    }
    dev->SetDevProtocolType(taken);
    KEP_LOGLINE_INFO("Change protocol type.", "Change protocol type %d to %d", oldProtocolType, taken);
    return 0;
}

int CDeviceManageSession::HandleModMainDevResp(ACE_Message_Block* pMb) {
    LogInterface("ZORV_MOD_MAIN_DEV_REQ", "vuz receive modify main device request from scu");
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* title = "Handle modify main device request.";
    const char* nvrCode = Text(xml, "Content/NVRCode");
    const std::string nvrId = nvrCode != nullptr ? nvrCode : "";
    const char* nvrIpText = Text(xml, "Content/NVRIP");
    if (nvrCode == nullptr || nvrIpText == nullptr || !CVuzUtility::Instance().IsIPv4(nvrIpText)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "pNvrCode is NULL or pNvrIP is null .");
        return KEP_XML_INVALID;
    }
    const std::string nvrIp = nvrIpText;
    const char* devCode = Text(xml, "Content/DevInfo/DevCode");
    if (devCode == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    CMainDevice* registered = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(code));
    if (registered == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "DevID[%s]:find main device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    const int oldType = registered->GetDevProtocolType();
    const char* typeText = Text(xml, "Content/DevInfo/DevProtocolType");
    const int newType = typeText != nullptr ? std::atoi(typeText) : oldType;
    std::unique_ptr<CMainDevice> device(CreateMainDeviceFactory(newType));
    if (!device) {
        KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, title, "%s", "New main device info failed!");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    device->SetReactor(GetReactor());
    const char* connect = Text(xml, "Content/DevInfo/ConnectCode");
    device->setConnectID(connect != nullptr ? std::string(connect) : registered->getConnectID());
    device->setCodeSolutionType(registered->getCodeSolutionType());
    device->SetDevID(code);
    if (!registered->GetParentCode().empty()) {
        device->SetParentCode(registered->GetParentCode());
    }
    if (registered->GetDevFormType() > PU_EXT_DEV) {
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    device->SetDevFormType(registered->GetDevFormType());
    device->SetDevVendorType(registered->GetDevVenderType());
    device->SetDevPort(registered->GetDevPort());
    const char* videoFormat = Text(xml, "Content/DevInfo/VideoFormat");
    if (videoFormat != nullptr) {
        const std::string format = videoFormat;
        CMainDevice* again = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(code));
        if (again == nullptr) {
            KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "DevID[%s]: find main device failed!", code.c_str());
            return KEP_VUZ_FIND_MAIN_DEV_ERROR;
        }
        if (again->GetDevStatus() == PU_ONLINE) {
            if (format != again->GetDevVideoFormat()) {
                again->SetVideoFormat(format);
            }
            again->SetDevVideoFormat(format);
            device->SetDevVideoFormat(format);
        }
    }
    if (oldType < 0 || oldType > DEV_PROTOCOL_TYPE_MAX) {
        KEP_LOGLINE_ERROR(1, title, "GetDevProtocolType ret err type [%d]", oldType);
    }
    bool changed = false;
    const int changeResult = ChangeProtocolType(device.get(), oldType, newType, changed);
    if (changeResult != 0) {
        return changeResult;
    }
    const char* user = Text(xml, "Content/DevInfo/DevUser");
    if (user == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string userName = user;
    if (!changed && (userName.empty() || userName == registered->GetDevUser()) &&
        (oldType != DEV_PROTOCOL_TYPE_T28181 || device->getConnectID() == registered->getConnectID())) {
        return 0;
    }
    device->SetDevUser(userName);
    const char* ip = Text(xml, "Content/DevInfo/DevIP");
    if (ip == nullptr || !IsDeviceAddress(ip)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "DevID[%s]: DevIP missing or not an IPv4 address.", code.c_str());
        return KEP_XML_INVALID;
    }
    device->SetDevIp(ip);
    const char* port = Text(xml, "Content/DevInfo/DevPort");
    device->SetDevPort(port != nullptr && port[0] != 0 ? static_cast<uint16_t>(std::atoi(port))
                                                       : registered->GetDevPort());
    const char* pwd = Text(xml, "Content/DevInfo/DevPWD");
    if (pwd == nullptr) {
        return KEP_XML_INVALID;
    }
    if (pwd[0] != 0) {
        std::string stored;
        int decrypted = 0;
        const std::string transit = pwd;
        if (TransitToStoredPassword(transit.c_str(), stored, decrypted) != 0) {
            if (decrypted != 0) {
                KEP_LOGLINE_ERROR(1, title, "Decrypt pwd error eev[%s]", code.c_str());
            } else {
                KEP_LOGLINE_ERROR(1, title, "%s", "Encrypt device password fail");
            }
            return 1;
        }
        device->SetDevPwd(stored);
    } else {
        device->SetDevPwd(registered->GetDevPasswd());
    }
    const char* regPwd = Text(xml, "Content/DevInfo/DevRegPWD");
    if (regPwd == nullptr) {
        return KEP_XML_INVALID;
    }
    char plain[kPasswordBuffer];
    std::memset(plain, 0, sizeof(plain));
    const std::string transitReg = regPwd;
    if (InterProcDecrypt(transitReg.c_str(), plain, static_cast<int>(sizeof(plain))) != 0) {
        Wipe(plain, sizeof(plain));
        KEP_LOGLINE_ERROR(1, title, "Decrypt reg pawd error Dev[%s]", code.c_str());
        return 1;
    }
    plain[sizeof(plain) - 1] = 0;
    if (registered->GetDevFormType() == PU_eNVR) {
        char held[kPasswordBuffer];
        std::memset(held, 0, sizeof(held));
        const int heldResult = CSecurityMgr::Instance().DecryptString(registered->GetDevRegPasswd().c_str(), held,
                                                                      static_cast<int>(sizeof(held)));
        if (heldResult != 0) {
            Wipe(plain, sizeof(plain));
            Wipe(held, sizeof(held));
            KEP_LOGLINE_ERROR(1, title, "DecryptString ret error [%d]", heldResult);
            return 1;
        }
        held[sizeof(held) - 1] = 0;
        const bool same = std::strcmp(held, plain) == 0;
        Wipe(held, sizeof(held));
        if (same) {
            Wipe(plain, sizeof(plain));
            return 0;
        }
    }
    char sealed[kPasswordBuffer];
    std::memset(sealed, 0, sizeof(sealed));
    const int sealedResult = CSecurityMgr::Instance().EncryptString(plain, sealed, static_cast<int>(sizeof(sealed)));
    Wipe(plain, sizeof(plain));
    if (sealedResult != 0) {
        Wipe(sealed, sizeof(sealed));
        KEP_LOGLINE_ERROR(1, title, "EncryptString ret error [%d]", sealedResult);
        return 1;
    }
    device->SetDevRegPwd(sealed);
    Wipe(sealed, sizeof(sealed));
    device->m_videoChannelCodeRelation = registered->m_videoChannelCodeRelation;
    const char* sn = Text(xml, "Content/DevInfo/SN");
    if (sn == nullptr) {
        return KEP_XML_INVALID;
    }
    device->SetDevSN(sn);
    device->SetDevNvrID(nvrId);
    device->SetDevNvrIP(nvrIp);
    registered->SendDevStatusToSCU(PU_OFFLINE, 0);
    const int deleted = DeleteDevice(code);
    if (deleted != 0) {
        // The old device is still there: adding the replacement would be refused or doubled.
        KEP_LOGLINE_ERROR(KEP_VUZ_ADD_MAIN_DEV_ERROR, title,
                          "Delete main device failed before re-add! MainDevID[%s], errno[%d]", code.c_str(), deleted);
        return KEP_VUZ_ADD_MAIN_DEV_ERROR;
    }
    const int added = CDeviceMgr::Instance().HandleAddMainDevice(device.get(), LinkId());
    if (added != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ADD_MAIN_DEV_ERROR, title, "Add main device failed! MainDevID[%s], errno[%d]",
                          code.c_str(), added);
        return KEP_VUZ_ADD_MAIN_DEV_ERROR;
    }
    device.release();
    KEP_LOGLINE_INFO(title, "Modifyed device info, devID=%s", code.c_str());
    return 0;
}

int CDeviceManageSession::HandleDelMainDevReq(ACE_Message_Block* pMb) {
    LogInterface("ZORV_DEL_MAIN_DEV_REQ", "vuz receive delete main device request from scu");
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* devCode = Text(xml, "Content/DevInfo/DevCode");
    if (devCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Point pDevCode is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    const std::string linkId = LinkId();
    if (linkId.size() < 4) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle delete main device request.",
                          " m_cCmd->GetNetLinkID().size()[%lu] < 4", static_cast<unsigned long>(linkId.size()));
        return KEP_PARA_INVALID;
    }
    std::list<int> traceIds;
    CMessageTraceMgr::Instance()->CheckTraceIpcID(code, traceIds, MESSAGE_TRACE_PU_LOGIN);
    const std::string extra = "VUZ Receive Delete PU Request From SCU";
    xml.GetRootPos();
    CMessageTraceMgr::Instance()->CheckDevIDAndSendToOMU(&xml, &extra, RecvPoint, code, SUBSYS_SCU,
                                                         MESSAGE_TRACE_PU_LOGIN, traceIds);
    KEP_LOGLINE_DEBUG("VUZ receive delete PU request from SCU, deviceID[%s]", code.c_str());
    DeleteDevice(code);
    return 0;
}

int CDeviceManageSession::HandleRebootDevReq(ACE_Message_Block* pMb) {
    LogInterface("ZORV_DEVICE_REBOOT_REQ", "vuz receive reboot device request from scu");
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* devCode = Text(xml, "Content/DevInfo/DevCode");
    if (devCode == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Point pDevCode is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    const std::string code = devCode;
    const char* typeText = Text(xml, "Content/DevInfo/RebootType");
    if (typeText == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Point pRebootType is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    // Only the two known reboot types go to the device; anything else is refused here.
    const std::string type = typeText;
    if (type != "0" && type != "1") {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle reboot device request.", "DevID[%s]: invalid reboot type[%s]",
                          code.c_str(), type.c_str());
        return KEP_PARA_INVALID;
    }
    CMainDevice* device = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(code));
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, "Handle reboot device request.",
                          "DevID[%s]: find main device failed!", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    const int result = device->RebootAdapterDev(std::atoi(type.c_str()));
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, "Handle reboot device request.", "MainDevID[%s], errno[%d]", code.c_str(), result);
        return result;
    }
    return 0;
}

int CDeviceManageSession::DeleteDevice(std::string strDevCode) { return CDeviceMgr::Instance().DelDevice(strDevCode); }

int CDeviceManageSession::CheckParam(int pluginType, CDeviceInfo* pDeviceInfo) {
    if (pDeviceInfo == nullptr) {
        return KEP_PARA_INVALID;
    }
    CPluginInfo* plugin = CPluginMgr::Instance()->GetPlugin(pluginType);
    if (plugin == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_LOAD_PLUGIN_ERROR, "Check param.", "Find plugin failed! Extern system ID[%s].",
                          pDeviceInfo->GetDevID().c_str());
        return KEP_VUZ_LOAD_PLUGIN_ERROR;
    }
    if (plugin->CheckParam(*pDeviceInfo) != 0) {
        KEP_LOGLINE_ERROR(1, "Check param.", "Create vendor device failed! Main device ID[%s].",
                          pDeviceInfo->GetDevID().c_str());
        return 1;
    }
    return 0;
}

void CDeviceManageSession::SetStreamTransTypeByProtocol(CMainDevice* pDevice) {
    if (pDevice == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "Set stream trans type.", "%s", "Point pDevice is null.");
        return;
    }
    const int type = pDevice->GetDevProtocolType();
    const bool redirect =
        type == DEV_PROTOCOL_TYPE_QUORV || type == DEV_PROTOCOL_TYPE_VTSDK || type == DEV_PROTOCOL_TYPE_T28181;
    pDevice->SetStreamTransType(redirect ? 1 : 0);
}

}  // namespace BP
