// Device-management session: device lists, the control unit's answers to
// status and ability reports, channel synchronisation and release, device
// batches and cluster (float IP) requests.
#include <arpa/inet.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "AdapterSdkBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzConnectionMgr.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceManageSession.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzMessageTraceMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_msg_header.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

typedef std::map<std::string, CMainDevice*> NEW_DEV_MAP;

const uint16_t kInternalReleaseSubDev = 0xFFFA;

// Text of a sibling of the cursor by name, or null.
const char* Child(VESK::CXml& xml, const char* name) { return xml.FindElem(name) ? xml.GetElemValue() : nullptr; }

template <size_t N>
bool CopyBounded(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    std::memcpy(to, from, length < N ? length : N - 1);
    to[length < N ? length : N - 1] = 0;
    return length < N;
}

void ReleaseAll(NEW_DEV_MAP& devices) {
    for (auto& entry : devices) {
        delete entry.second;
    }
    devices.clear();
}

uint32_t HeaderRspCode(const ZorvMsgHeader& header) { return ntohl(header.uiRspCode); }

}  // namespace

int CDeviceManageSession::HandleDevListRequest(ACE_Message_Block* pMb) {
    LogInterface("ZORV_SEND_DEVICE_REQ", "Vuz receive device list from scu");
    const char* title = "Handle dev list request.";
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Point pMb is null.");
        return KEP_FAIL;
    }
    VESK::CXml xml;
    if (ReadBody(pMb, xml) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "XML is null or parse Xml fail.");
        return KEP_XML_INVALID;
    }
    const char* nvrCodeText = xml.GetElemValueEx("Content/NVRCode");
    const std::string nvrCode = nvrCodeText != nullptr ? nvrCodeText : "";
    const char* nvrIpText = xml.GetElemValueEx("Content/NVRIP");
    if (nvrCodeText == nullptr || nvrIpText == nullptr || !CVuzUtility::Instance().IsIPv4(nvrIpText)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "NvrCode is null or  NvrIP is null or NvrIp is not IPV4.");
        return KEP_XML_INVALID;
    }
    const std::string nvrIp = nvrIpText;
    std::list<std::string> named;
    NEW_DEV_MAP built;
    xml.GetRootPos();
    bool walking = xml.FindElemEx("Content/DeviceList/DevInfo");
    if (walking && std::strcmp(xml.GetElem() != nullptr ? xml.GetElem() : "", "DevInfo") != 0) {
        xml.OutOfElem();  // FindElemEx stepped into the entry's first child
    }
    while (walking) {
        if (!xml.IntoElem()) {
            break;
        }
        const char* devCode = Child(xml, "DevCode");
        const char* devNvr = devCode != nullptr ? Child(xml, "DevNVRCode") : nullptr;
        if (devCode != nullptr) {
            named.push_back(devCode);
        }
        if (devCode == nullptr || devNvr == nullptr) {
            break;
        }
        const std::string code = devCode;
        const std::string devNvrCode = devNvr;
        const char* verText = Child(xml, "DecisionVerNum");
        const uint64_t version = verText != nullptr ? std::strtoull(verText, nullptr, 10) : 0;
        CMainDevice* held = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(code));
        if (held != nullptr) {
            if (version >= held->GetDevVersionNum()) {
                held->SetDevNvrID(devNvrCode);
                held->SetDevNvrIP(nvrIp);
                held->SetDevVesionNum(version);
                held->setSCULinkID(LinkId());
            }
            if (held->GetDevStatus() == PU_ONLINE) {
                held->SendDevStatusToSCU(PU_ONLINE, 0);
                if (held->GetParentCode().empty()) {
                    held->SetMainDeviceStatus(enMainDeviceStatus_Wait_Main_Device_Status_Resp);
                }
            }
        } else {
            const char* typeText = Child(xml, "DevProtocolType");
            const int type = typeText != nullptr ? std::atoi(typeText) : DEV_PROTOCOL_TYPE_MAX;
            std::unique_ptr<CMainDevice> device(CreateMainDeviceFactory(type));
            if (!device) {
                KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, title, "%s", "DeviceInfo is null.");
                ReleaseAll(built);
                return KEP_ALLOC_MEMORY_ERROR;
            }
            device->SetDevID(code);
            device->SetDevVesionNum(version);
            const char* text = nullptr;
            if ((text = Child(xml, "ConnectCode")) != nullptr && text[0] != 0) device->setConnectID(text);
            if ((text = Child(xml, "CodeSolution")) != nullptr && text[0] != 0) {
                device->setCodeSolutionType(std::atoi(text));
            }
            if ((text = Child(xml, "ParentCode")) != nullptr && text[0] != 0) device->SetParentCode(text);
            if ((text = Child(xml, "SN")) != nullptr) device->SetDevSN(text);
            if ((text = Child(xml, "ModelType")) != nullptr) device->SetModelType(text);
            if ((text = Child(xml, "DevFormType")) != nullptr) device->SetDevFormType(std::atoi(text));
            if ((text = Child(xml, "DevVendorType")) != nullptr) {
                if (text[0] == 0) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "pDevVendorType is null.");
                    ReleaseAll(built);
                    return KEP_FAIL;
                }
                device->SetDevVendorType(text);
            }
            device->SetDevProtocolType(type);
            if ((text = Child(xml, "VideoFormat")) != nullptr && text[0] != 0) device->SetDevVideoFormat(text);
            if ((text = Child(xml, "DevIP")) != nullptr) device->SetDevIp(text);
            if ((text = Child(xml, "DevPort")) != nullptr && text[0] != 0) {
                device->SetDevPort(static_cast<uint16_t>(std::atoi(text)));
            }
            if ((text = Child(xml, "DevUser")) != nullptr) device->SetDevUser(text);
            if ((text = Child(xml, "DevPWD")) != nullptr) {
                std::string stored;
                int decrypted = 0;
                const std::string transit = text;
                if (TransitToStoredPassword(transit.c_str(), stored, decrypted) != 0) {
                    if (decrypted != 0) {
                        KEP_LOGLINE_ERROR(decrypted, title, "Decrypt passwd error dev[%s]", code.c_str());
                    } else {
                        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "Encrypt device password fail");
                    }
                    ReleaseAll(built);
                    return KEP_FAIL;
                }
                device->SetDevPwd(stored);
            }
            if ((text = Child(xml, "DevRegPWD")) != nullptr) {
                std::string stored;
                int decrypted = 0;
                const std::string transit = text;
                if (TransitToStoredPassword(transit.c_str(), stored, decrypted) != 0) {
                    if (decrypted != 0) {
                        KEP_LOGLINE_ERROR(decrypted, title, "Decrypt reg pwd error Dev[%s]", code.c_str());
                    } else {
                        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Encrypt register password fail[%s]", code.c_str());
                    }
                    ReleaseAll(built);
                    return KEP_FAIL;
                }
                device->SetDevRegPwd(stored);
            }
            if ((text = Child(xml, "RTSPEnable")) != nullptr && text[0] != 0) {
                device->SetMediaRTSPEnable(std::atoi(text) != 0);
            }
            if ((text = Child(xml, "RTSPPort")) != nullptr && text[0] != 0) {
                device->SetRTSPPort(static_cast<uint16_t>(std::atoi(text)));
            }
            if ((text = Child(xml, "TransparentParameter")) != nullptr) {
                device->SetDevTransPara(CVuzUtility::Instance().GetIntergerByHexString(text));
            }
            device->SetDevNvrID(devNvrCode);
            device->SetDevNvrIP(nvrIp);
            if (xml.FindElem("VideoChannelInfoList") && xml.IntoElem()) {
                if (xml.FindElem("VideoChannelInfo")) {
                    do {
                        _VIDEO_CHANNEL_CODE_RELATION relation;
                        std::memset(&relation, 0, sizeof(relation));
                        if (xml.IntoElem()) {
                            const char* camera = Child(xml, "CameraCode");
                            const char* connect = Child(xml, "ConnectCode");
                            const char* status = Child(xml, "ChannelExtendStatus");
                            if (!CopyBounded(relation.videoPlatformCode, camera != nullptr ? camera : "")) {
                                KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s videoPlatformCode fail.");
                            }
                            if (!CopyBounded(relation.videoConnectCode, connect != nullptr ? connect : "")) {
                                KEP_LOGLINE_ERROR(1, title, "%s", "strncpy_s videoConnectCode fail.");
                            }
                            relation.cameraStatus =
                                status != nullptr ? static_cast<uint32_t>(std::strtoul(status, nullptr, 10)) : 0;
                            xml.OutOfElem();
                        }
                        device->m_videoChannelCodeRelation.push_back(relation);
                    } while (xml.NextElem());
                }
                xml.OutOfElem();
            }
            NEW_DEV_MAP::iterator it = built.find(code);
            if (it != built.end()) {
                delete it->second;
                it->second = device.release();
            } else {
                built[code] = device.release();
            }
        }
        xml.OutOfElem();
        walking = xml.NextElem();
    }
    for (auto& entry : built) {
        CMainDevice* device = entry.second;
        entry.second = nullptr;
        CVuzReactor* reactor = CVuzDevReactorMgr::Instance().ScheduleReactor(entry.first);
        int added = 1;
        if (reactor != nullptr) {
            device->SetReactor(reactor);
            added = CDeviceMgr::Instance().HandleAddMainDevice(device, LinkId());
        }
        if (added != 0) {
            if (CDeviceMgr::Instance().FindMainDeviceAndUnbind(entry.first) == nullptr) {
                KEP_LOGLINE_WARN(title, "can not find the device. %s", device->toString().c_str());
            }
            delete device;
            continue;
        }
        KEP_LOGLINE_INFO(title, "Successfully adding a main device. %s", device->toString().c_str());
    }
    std::list<std::string> held;
    CDeviceMgr::Instance().GetDevListByNVRCode(nvrCode, held);
    for (const std::string& code : held) {
        bool listed = false;
        for (const std::string& name : named) {
            if (name == code) {
                listed = true;
                break;
            }
        }
        if (!listed) {
            DeleteDevice(code);
        }
    }
    return KEP_SUCCEED;
}

int CDeviceManageSession::HandleDevStatusReportResp(ACE_Message_Block* pMb, const std::string& newScuLinkId) {
    ZorvMsgHeader header;
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    if (GetRspCode(pMb, header) != 0) {
        return KEP_FAIL;
    }
    const uint32_t rspCode = HeaderRspCode(header);
    char extra[32];
    std::snprintf(extra, sizeof(extra), "responseCode=%u", rspCode);
    LogInterface("ZORV_DEV_STATUS_REPORT_RSP", "vuz receive device status report response from scu", extra);
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* code = xml.GetElemValueEx("Content/DevInfo/DevCode");
    const char* status = xml.GetElemValueEx("Content/DevInfo/Status");
    if (code == nullptr || status == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string devCode = code;
    KEP_LOGLINE_INFO("Handle dev status report resp.", "DevID[%s] status[%d] rsp code[%u]", devCode.c_str(),
                     std::atoi(status), rspCode);
    CMainDevice* device = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(devCode));
    if (device == nullptr || device->GetAdapterDev() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, "Handle dev status report resp.", "Find main device[%s] failed.",
                          devCode.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    xml.GetRootPos();
    return device->HandleDevStatusRespFromSCU(xml, rspCode, newScuLinkId);
}

int CDeviceManageSession::HandDevAbilityResp(ACE_Message_Block* pMb) {
    ZorvMsgHeader header;
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    if (GetRspCode(pMb, header) != 0) {
        return KEP_FAIL;
    }
    const uint32_t rspCode = HeaderRspCode(header);
    char extra[32];
    std::snprintf(extra, sizeof(extra), "responseCode=%u", rspCode);
    LogInterface("ZORV_MAIN_DEV_ABILITY_NOTIFY_RSP", "vuz receive device ability notify response from scu", extra);
    if (rspCode != 0) {
        return KEP_SUCCEED;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* code = xml.GetElemValueEx("Content/DevCode");
    if (code == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Hand dev ability resp.", "%s", "dev code is NULL.");
        return KEP_XML_INVALID;
    }
    const std::string devCode = code;
    CMainDevice* device = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(devCode));
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, "Hand dev ability resp.", "DevID[%s]:find main device failed!",
                          devCode.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    std::list<int> traceIds;
    CMessageTraceMgr::Instance()->CheckTraceIpcID(m_strRespDevID, traceIds, MESSAGE_TRACE_PU_LOGIN);
    const std::string event = "VUZ Receive Main Device Ability Response From SCU";
    CMessageTraceMgr::Instance()->CheckDevIDAndSendToOMU(nullptr, &event, RecvPoint, m_strRespDevID, SUBSYS_SCU,
                                                         MESSAGE_TRACE_PU_LOGIN, traceIds);
    if (device->GetGuardInfoXml() != 0) {
        KEP_LOGLINE_WARN("Hand dev ability resp.", "Failed to get guard info device[%s].", devCode.c_str());
    }
    if (device->GetMainDeviceStatus() == enMainDeviceStatus_Wait_Main_Device_Status_Resp &&
        device->GetDevStatus() == PU_ONLINE) {
        device->SetMainDeviceStatus(enMainDeviceStatus_Running);
        if (device->GetDevProtocolType() == DEV_PROTOCOL_TYPE_QUORV && device->GetDevFormType() != PU_eNVR) {
            device->SendSubDeviceAbilitiesToScu();
        }
    }
    device->SetDevAbilitySyncSuccess(true);
    return KEP_SUCCEED;
}

int CDeviceManageSession::HandleCameraAbilityResp(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO("Handle camera ability resp.", "%s", "Handle camera ability resp begin.");
    ZorvMsgHeader header;
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    if (GetRspCode(pMb, header) != 0) {
        return KEP_FAIL;
    }
    const uint32_t rspCode = HeaderRspCode(header);
    char extra[32];
    std::snprintf(extra, sizeof(extra), "responseCode=%u", rspCode);
    LogInterface("ZORV_VIDEO_ABILITY_NOTIFY_RSP", "vuz receive device ability notify response from scu", extra);
    KEP_LOGLINE_INFO("Handle camera ability resp.", "the rsp code is %u.", rspCode);
    if (rspCode != 0) {
        return KEP_SUCCEED;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* code = xml.GetElemValueEx("Content/DevCode");
    if (code == nullptr) {
        return KEP_XML_INVALID;
    }
    CMainDevice* device = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(code));
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, "Handle camera ability resp.",
                          "DevID[%s]:find main device failed!", m_strRespDevID.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    const _PU_STATUS status = device->GetDevStatus();
    if (device->GetDevProtocolType() == DEV_PROTOCOL_TYPE_QUORV && !device->GetParentCode().empty() &&
        (status == PU_OFFLINE || status == PU_ONLINE || status == PU_DELETE)) {
        device->SendDevStatusToSCU(status, 0);
    }
    return KEP_SUCCEED;
}

int CDeviceManageSession::HandleVideoChannelSyncReq(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO("Handle video channel sync req.", "%s", "Handle Video Channel Sync Req.");
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* code = xml.GetElemValueEx("Content/DevCode");
    if (code == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle video channel sync req.", "%s", "cannot find DeviceCode from xml.");
        return KEP_XML_INVALID;
    }
    if (code[0] == 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle video channel sync req.", "%s", "parse xml error, Code is null");
        return KEP_XML_INVALID;
    }
    const std::string devCode = code;
    CDeviceInfo* found = CDeviceMgr::Instance().FindMainDevice(devCode);
    if (found == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, "Handle video channel sync req.",
                          "cannot find device with code[%s]", devCode.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    CMainDevice* device = dynamic_cast<CMainDevice*>(found);
    if (device == nullptr) {
        return KEP_NULL_POINTER;
    }
    char transactionNo[65];
    std::memset(transactionNo, 0, sizeof(transactionNo));
    CZorvMsgBase::DecodeTransactionNo(pMb->rd_ptr(), static_cast<int>(pMb->length()), transactionNo);
    return device->SyncVideoChannel(transactionNo, true);
}

int CDeviceManageSession::HandleUnbindSubDevId(const ACE_Message_Block* pMb) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "HandleUnbindSubDevId fail", "%s", "Point pMb is null.");
        return KEP_NULL_POINTER;
    }
    const size_t length = pMb->length();
    ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(length);
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(KEP_BP_ERROR, "HandleUnbindSubDevId fail", "%s", "new ACE_Message_Block failed.");
        return KEP_NULL_POINTER;
    }
    std::memcpy(block->wr_ptr(), pMb->rd_ptr(), length);
    block->wr_ptr(length);
    return CVuzConnectionMgr::Instance().SendMsgIn(VUZ_ELEM_TYPE_VUZ, "", kInternalReleaseSubDev, "", block);
}

int CDeviceManageSession::HandleReleaseSubDev(const ACE_Message_Block* pMb) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        return KEP_NULL_POINTER;
    }
    const std::string subDevId(pMb->rd_ptr(), pMb->length());
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(subDevId);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "HandleReleaseSubDev find lens fail.", "subDevId[%s].", subDevId.c_str());
        return KEP_NULL_POINTER;
    }
    CMainDevice* device = dynamic_cast<CMainDevice*>(lens->GetMainDev());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, "HandleReleaseSubDev find main dev fail.", "subDevId[%s].",
                          subDevId.c_str());
        return KEP_NULL_POINTER;
    }
    return device->ReleaseSubDev(subDevId);
}

int CDeviceManageSession::HandleMainDevBatchRsp(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle main dev batch rsp.", "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* title = "Handle main dev batch rsp.";
    if (!xml.FindElemEx("Content/LocationList/LocationInfo")) {
        return KEP_SUCCEED;
    }
    // The cursor is on the location's first child: CameraInfo and NVRInfo are its siblings.
    if (!xml.FindElem("CameraInfo")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "parse xml error,  CameraInfo element not find");
        return KEP_XML_INVALID;
    }
    if (!xml.IntoElem() || !xml.FindElem("CameraCode")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "parse xml error,  CameraCode element not find");
        return KEP_XML_INVALID;
    }
    const std::string code = xml.GetElemValue();
    if (code.empty()) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Point pValueTemp is null.");
        return KEP_XML_INVALID;
    }
    DEV_SDK_HANDLE handle;
    if (CDeviceMgr::Instance().GetDevBatchInfo(code, handle) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "DevID[%s]: Get Batch Info failed! ", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    if (handle.m_pAdapterSdk == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, title, "DevID[%s]: Sdk Handle is Empty! ", code.c_str());
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    xml.OutOfElem();
    if (!xml.FindElem("NVRInfo")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "Dev[%s],  NVRInfo element not find", code.c_str());
        return KEP_XML_INVALID;
    }
    if (!xml.IntoElem() || !xml.FindElem("NVRIP")) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "parse xml error,  NVRIP element not find");
        return KEP_XML_INVALID;
    }
    const std::string nvrIp = xml.GetElemValue();
    if (handle.m_pAdapterSdk->NotifyDevBatch(nvrIp.c_str(), static_cast<unsigned long>(handle.m_nHandle)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "DevID[%s]: SDK Notify device Batch failed! ", code.c_str());
    }
    return KEP_SUCCEED;
}

void CDeviceManageSession::HandleDevBatchFail() {
    KEP_LOGLINE_INFO("Handle dev batch fail.", "%s", "Start to do device batch result notify!");
    CMainDevice* device = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(m_strRespDevID));
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_MAIN_DEV_ERROR, "Handle dev batch fail.", "DevID[%s]:Find main device failed!",
                          m_strRespDevID.c_str());
        return;
    }
    device->DevBatchResultNotify();
}

int CDeviceManageSession::HandleClusterTaskShiftInReq(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle cluster task shift in.", "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    const char* title = "Handle cluster task shift in.";
    std::string nvrCode;
    std::string floatIp;
    const char* code = xml.GetElemValueEx("Content/CGInfo/NVRCode");
    if (code != nullptr) {
        nvrCode = code;
        if (nvrCode.empty()) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "parse xml error, Code is null");
            return KEP_XML_INVALID;
        }
        if (!xml.FindElem("FloatIP")) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "parse xml error, local IP element not find");
            return KEP_XML_INVALID;
        }
        floatIp = xml.GetElemValue();
        if (!CVuzUtility::Instance().IsIPv4(floatIp.c_str())) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "parse xml error, local IP is error");
            return KEP_XML_INVALID;
        }
    }
    const std::string self = CVuzConfigMgr::Instance()->GetVuzNetElementID();
    if (self.size() <= 3) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "strVuzNetElementID.size()[%d] < 4", static_cast<int>(self.size()));
        return KEP_FAIL;
    }
    if (!nvrCode.empty() && self.substr(4) == nvrCode) {
        CDeviceMgr::Instance().HandleClusterTaskShiftIn(1, floatIp);
    } else {
        CDeviceMgr::Instance().HandleClusterTaskShiftIn(0, "");
    }
    return KEP_SUCCEED;
}

int CDeviceManageSession::HandleClusterTaskDisableReq(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle cluster task disable.", "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    CDeviceMgr::Instance().HandleClusterDisable();
    return KEP_SUCCEED;
}

int CDeviceManageSession::HandleQueryCGInfoRsp(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Handle query cg info rsp.", "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    VESK::CXml xml;
    const int read = ReadBody(pMb, xml);
    if (read != 0) {
        return read;
    }
    int type = 0;
    std::string floatIp;
    if (ParseFloatGateWayParamFromXML(xml, type, floatIp) != 0) {
        return KEP_XML_INVALID;
    }
    CDeviceMgr::Instance().HandleClusterTaskShiftIn(type, floatIp);
    return KEP_SUCCEED;
}

}  // namespace BP
