// Device-list synchronisation: the control unit's full list of main devices
// of one recorder code, turned into refreshes of the devices the registry
// holds, add requests for the new ones and deletion requests for those the
// list no longer names, each queued on the device's reactor.
#include <cstdlib>
#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "BPOSTime.h"
#include "Cmd.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDevReactorMgr.h"
#include "VuzDeviceAbility.h"
#include "VuzDeviceMgr.h"
#include "VuzMainDevice.h"
#include "VuzReactor.h"
#include "VuzDevListSync.h"
#include "VuzService.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

const char* const kSyncTitle = "Vuz service handle device list request, ";

typedef std::map<std::string, CMainDevice*> NEW_DEV_MAP;

// Text of a child of the current element, or null when there is none.
const char* Child(VESK::CXml& xml, const char* name) {
    if (!xml.FindElem(name)) {
        return nullptr;
    }
    const char* value = xml.GetElemValue();
    return value != nullptr ? value : "";
}

long Decimal(const char* text) { return text != nullptr ? std::strtol(text, nullptr, 10) : 0; }

template <size_t N>
bool CopyCode(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    std::memcpy(to, from, length < N ? length : N - 1);
    return length < N;
}

// Fills a new record from one DevInfo entry (the cursor inside it).
int FillRecord(VESK::CXml& xml, CMainDevice& dev) {
    const char* text = nullptr;
    if ((text = Child(xml, "ConnectCode")) != nullptr) dev.setConnectID(text);
    if ((text = Child(xml, "CodeSolution")) != nullptr) dev.setCodeSolutionType(static_cast<int>(Decimal(text)));
    if ((text = Child(xml, "ParentCode")) != nullptr) dev.SetParentCode(text);
    if ((text = Child(xml, "SN")) != nullptr) dev.SetDevSN(text);
    if ((text = Child(xml, "ModelType")) != nullptr) dev.SetModelType(text);
    if ((text = Child(xml, "DevFormType")) != nullptr) dev.SetDevFormType(static_cast<int>(Decimal(text)));
    if ((text = Child(xml, "DevVendorType")) != nullptr) dev.SetDevVendorType(text);
    if ((text = Child(xml, "DevProtocolType")) != nullptr) dev.SetDevProtocolType(static_cast<int>(Decimal(text)));
    if ((text = Child(xml, "VideoFormat")) != nullptr) dev.SetDevVideoFormat(text);
    if ((text = Child(xml, "DevIP")) != nullptr) dev.SetDevIp(text);
    if ((text = Child(xml, "DevPort")) != nullptr) dev.SetDevPort(static_cast<uint16_t>(Decimal(text)));
    if ((text = Child(xml, "DevUser")) != nullptr) dev.SetDevUser(text);
    if ((text = Child(xml, "DevPWD")) != nullptr) dev.SetDevPwd(text);
    if ((text = Child(xml, "DevRegPWD")) != nullptr) dev.SetDevRegPwd(text);
    if ((text = Child(xml, "RTSPEnable")) != nullptr) dev.SetMediaRTSPEnable(Decimal(text) != 0);
    if ((text = Child(xml, "RTSPPort")) != nullptr) dev.SetRTSPPort(static_cast<uint16_t>(Decimal(text)));
    if ((text = Child(xml, "TransparentParameter")) != nullptr) {
        dev.SetDevTransPara(CVuzUtility::Instance().GetIntergerByHexString(text));
    }
    if (xml.FindElem("VideoChannelInfoList") && xml.IntoElem()) {
        if (xml.FindElem("VideoChannelInfo")) {
            do {
                _VIDEO_CHANNEL_CODE_RELATION relation;
                std::memset(&relation, 0, sizeof(relation));
                if (xml.IntoElem()) {
                    const char* camera = Child(xml, "CameraCode");
                    const char* connect = Child(xml, "ConnectCode");
                    const char* status = Child(xml, "ChannelExtendStatus");
                    if (!CopyCode(relation.videoPlatformCode, camera != nullptr ? camera : "")) {
                        KEP_LOGLINE_ERROR(1, "Handle dev list request.", "%s", "strncpy_s videoPlatformCode fail.");
                    }
                    if (!CopyCode(relation.videoConnectCode, connect != nullptr ? connect : "")) {
                        KEP_LOGLINE_ERROR(1, "Handle dev list request.", "%s", "strncpy_s videoConnectCode fail.");
                    }
                    relation.cameraStatus = static_cast<uint32_t>(Decimal(status));
                    xml.OutOfElem();
                }
                KEP_LOGLINE_DEBUG("dev[%s] camera[%s] connect[%s] status[%u]", dev.GetDevID().c_str(),
                                  relation.videoPlatformCode, relation.videoConnectCode, relation.cameraStatus);
                dev.m_videoChannelCodeRelation.push_back(relation);
            } while (xml.NextElem());
        }
        xml.OutOfElem();
    }
    if (xml.FindElem("DevAbilityInfo") && ParseDevAbility(xml, &dev) != 0) {
        KEP_LOGLINE_ERROR(1, "Handle dev list request", "%s", "ParseDevAbility failed");
        return KEP_FAIL;
    }
    return 0;
}

int ParseDevListXml(const CCmd* pCmd, NEW_DEV_MAP& newDevs, std::list<std::string>& codes, ZorvMsgHeader& header,
                    std::string& nvrCode) {
    ACE_Message_Block* block = pCmd->GetMsgBlock();
    CZorvXMLMsg message;
    if (block == nullptr || block->rd_ptr() == nullptr ||
        message.decodeStream(block->rd_ptr(), static_cast<int>(block->length())) != 0) {
        KEP_LOGLINE_DEBUG("%s", "the result of ret is KEP_FAIL.");
        return KEP_XML_INVALID;
    }
    header = message.GetHeader();
    VESK::CXml xml;
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kSyncTitle, "%s", "XML is null or parse Xml fail.");
        return KEP_XML_INVALID;
    }
    const char* code = xml.GetElemValueEx("/NVRCode");
    const char* ip = xml.GetElemValueEx("/NVRIP");
    const bool hasCode = code != nullptr || xml.FindElemEx("/NVRCode");
    if (!hasCode || ip == nullptr || !CVuzUtility::Instance().IsIPv4(ip)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kSyncTitle, "%s", "NvrCode is null or  NvrIP is null or NvrIp is not IPV4.");
        return KEP_XML_INVALID;
    }
    nvrCode = code != nullptr ? code : "";
    const std::string nvrIp = ip;
    xml.GetRootPos();
    if (!xml.IntoElem() || !xml.FindElem("DeviceList") || !xml.IntoElem() || !xml.FindElem("DevInfo")) {
        return 0;
    }
    unsigned count = 0;
    do {
        if (!xml.IntoElem()) {
            return KEP_FAIL;
        }
        const char* devCode = Child(xml, "DevCode");
        if (devCode == nullptr) {
            return KEP_FAIL;
        }
        const std::string devId = devCode;
        ++count;
        KEP_LOGLINE_INFO(kSyncTitle, "DevCount[%u] , DevCode is [%s].", count, devId.c_str());
        codes.push_back(devId);
        const char* verText = Child(xml, "DecisionVerNum");
        const uint64_t version = verText != nullptr ? std::strtoull(verText, nullptr, 10) : 0;

        CMainDevice* held = dynamic_cast<CMainDevice*>(CDeviceMgr::Instance().FindMainDevice(devId));
        if (held != nullptr) {
            if (held->GetDevVersionNum() <= version) {
                held->SetDevNvrID(nvrCode);
                held->SetDevNvrIP(nvrIp);
                held->SetDevVesionNum(version);
                held->setSCULinkID(pCmd->GetNetLinkID());
            }
            if (held->GetDevStatus() == PU_ONLINE) {
                held->SendDevStatusToSCU(PU_ONLINE, 0);
                if (held->GetParentCode().empty()) {
                    held->SetMainDeviceStatus(enMainDeviceStatus_Wait_Main_Device_Status_Resp);
                }
            }
        } else {
            std::unique_ptr<CMainDevice> dev(new (std::nothrow) CMainDevice());
            if (!dev) {
                KEP_LOGLINE_ERROR(KEP_ALLOC_MEMORY_ERROR, "Handle dev list request.", "%s", "DeviceInfo is null.");
                return KEP_ALLOC_MEMORY_ERROR;
            }
            dev->SetDevID(devId);
            dev->SetDevVesionNum(version);
            const int filled = FillRecord(xml, *dev);
            if (filled != 0) {
                return filled;
            }
            dev->SetDevNvrID(nvrCode);
            dev->SetDevNvrIP(nvrIp);
            NEW_DEV_MAP::iterator it = newDevs.find(devId);
            if (it != newDevs.end()) {
                delete it->second;
                it->second = dev.release();
            } else {
                newDevs[devId] = dev.release();
            }
        }
        xml.OutOfElem();
    } while (xml.NextElem());
    return 0;
}

void AddText(VESK::CXml& xml, const char* name, const std::string& value) {
    xml.AddElem(name);
    xml.SetElemValue(value.c_str());
}

int PushCmdToReactor(CZorvXMLMsg& message, const std::string& devId, const CCmd& request) {
    ACE_Message_Block* block = new (std::nothrow) ACE_Message_Block(message.GetMsgLength());
    if (block == nullptr) {
        KEP_LOGLINE_ERROR(1, "Point pMsgBlock is null.", "%s", "Make sure there is something wrong");
        return KEP_ALLOC_MEMORY_ERROR;
    }
    const uint32_t encoded = message.encode(block);
    if (encoded != 0) {
        KEP_LOGLINE_ERROR(1, kSyncTitle, "encode xml message fail, devID[%s].", devId.c_str());
        block->release();
        return static_cast<int>(encoded);
    }
    CCmd cmd;
    cmd.SetReqID(message.GetHeader().usiMsgType);
    cmd.SetTransID(
        std::string(message.GetHeader().szTransactionNo,
                    strnlen(message.GetHeader().szTransactionNo, sizeof(message.GetHeader().szTransactionNo))));
    cmd.SetMsgBlock(block);
    cmd.SetTimestamp(static_cast<time_t>(OSTime::Instance().Time()));
    // The control unit's link and element, so that the device's session can answer it.
    cmd.SetNetLinkID(request.GetNetLinkID());
    cmd.SetNetElemType(request.GetNetElemType());
    CVuzReactor* reactor = message.GetHeader().usiMsgType == ZORV_DEL_MAIN_DEV_REQ
                               ? CVuzDevReactorMgr::Instance().FindAndReleaseReactor(devId)
                               : CVuzDevReactorMgr::Instance().ScheduleReactor(devId);
    if (reactor == nullptr) {
        KEP_LOGLINE_ERROR(1, kSyncTitle, "schedule reactor fail, devID[%s].", devId.c_str());
        return 1;
    }
    CVuzZorvCmd_ item;
    item.m_pCmd = &cmd;
    item.m_devID = devId;
    return reactor->PushMessage(item);
}

}  // namespace

std::string DevAddXml(const CMainDevice& dev) {
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", nullptr);
    xml.AddElem("Content");
    xml.AddChildElem("NVRCode");
    xml.IntoElem();
    xml.SetElemValue(dev.GetDevNVRID().c_str());
    AddText(xml, "NVRIP", dev.GetDevNVRIP());
    xml.AddElem("DevInfo");
    xml.AddChildElem("DevCode");
    xml.IntoElem();
    xml.SetElemValue(dev.GetDevID().c_str());
    AddText(xml, "ConnectCode", dev.getConnectID());
    AddText(xml, "CodeSolution", std::to_string(dev.getCodeSolutionType()));
    AddText(xml, "SN", dev.GetDevSN());
    AddText(xml, "DevFormType", std::to_string(dev.GetDevFormType()));
    AddText(xml, "DevVendorType", dev.GetDevVenderType());
    AddText(xml, "DevProtocolType", std::to_string(dev.GetDevProtocolType()));
    AddText(xml, "VideoFormat", dev.GetDevVideoFormat());
    AddText(xml, "DevIP", dev.GetDevIP());
    AddText(xml, "DevPort", std::to_string(dev.GetDevPort()));
    AddText(xml, "DevUser", dev.GetDevUser());
    AddText(xml, "DevPWD", dev.GetDevPasswd());
    AddText(xml, "DevRegPWD", dev.GetDevRegPasswd());
    AddText(xml, "ModelType", dev.GetModelType());
    AddText(xml, "RTSPEnable", dev.GetMediaRTSPEnable() ? "1" : "0");
    AddText(xml, "RTSPPort", std::to_string(dev.GetRTSPPort()));
    AddText(xml, "TransparentParameter", CVuzUtility::Instance().hexToStr(static_cast<int>(dev.GetDevTransPara())));
    dev.GetCameraCodeRelationXml(xml);
    AppendDevAbilityInfoToXml(&dev, xml);
    unsigned length = 0;
    const char* text = xml.GetXMLStream(length);
    return text != nullptr ? text : "";
}

int CVuzService::HandleDevListSyncReq(CCmd* pCmd) {
    NEW_DEV_MAP newDevs;
    std::list<std::string> codes;
    ZorvMsgHeader header;
    std::memset(&header, 0, sizeof(header));
    std::string nvrCode;
    int result = ParseDevListXml(pCmd, newDevs, codes, header, nvrCode);
    if (result != 0) {
        KEP_LOGLINE_ERROR(static_cast<unsigned>(result), kSyncTitle, "%s", "XML is null or parse Xml fail.");
    } else {
        const std::string transNo(header.szTransactionNo,
                                  strnlen(header.szTransactionNo, sizeof(header.szTransactionNo)));
        int count = 0;
        for (NEW_DEV_MAP::value_type& entry : newDevs) {
            CMainDevice& dev = *entry.second;
            CZorvXMLMsg message(ZORV_ADD_MAIN_DEV_REQ, header.uiSeqID, transNo.c_str(), 0, header.uiTraceID);
            const std::string text = DevAddXml(dev);
            message.SetXML(text.c_str(), static_cast<uint32_t>(text.size() + 1));
            const int pushed = PushCmdToReactor(message, dev.GetDevID(), *pCmd);
            KEP_LOGLINE_INFO(kSyncTitle, "push dev add cmd[%d] to devID[%s], ret[%d].", ++count, dev.GetDevID().c_str(),
                             pushed);
        }
        std::list<std::string> held;
        CDeviceMgr::Instance().GetDevListByNVRCode(nvrCode, held);
        for (const std::string& code : held) {
            bool listed = false;
            for (const std::string& wanted : codes) {
                if (wanted == code) {
                    listed = true;
                    break;
                }
            }
            if (listed) {
                continue;
            }
            CZorvXMLMsg message(ZORV_DEL_MAIN_DEV_REQ, header.uiSeqID, transNo.c_str(), 0, header.uiTraceID);
            VESK::CXml xml;
            xml.AddDeclaration("1.0", "UTF-8", nullptr);
            xml.AddElem("Content");
            xml.AddChildElem("DevInfo");
            xml.IntoElem();
            xml.AddChildElem("DevCode");
            xml.IntoElem();
            xml.SetElemValue(code.c_str());
            unsigned length = 0;
            const char* text = xml.GetXMLStream(length);
            message.SetXML(text, length);
            // The control unit's link, so that the device-management session accepts the deletion.
            (void)PushCmdToReactor(message, code, *pCmd);
        }
    }
    for (NEW_DEV_MAP::value_type& entry : newDevs) {
        delete entry.second;
    }
    newDevs.clear();
    return result;
}

}  // namespace BP
