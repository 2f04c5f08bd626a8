// Device configuration session: a channel's registration settings, white-list
// tasks for cameras and the cameras' coordination communities.
#include <ace/Message_Block.h>

#include <cstring>
#include <memory>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDeviceConfigSession.h"
#include "VuzDeviceConfigXml.h"
#include "VuzDeviceMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzUtility.h"
#include "Xml.h"

namespace BP {

int CVuzDeviceConfigSession::handleDeviceConfigReq(ACE_Message_Block* pMb, VESK::CXml& answer, bool& bIsSendXml) {
    const char* const title = "handleDeviceConfigReq";
    if (pMb == nullptr || pMb->length() == 0) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    MSG_DEVICE_CONFIG_REQ req;
    std::memset(&req, 0, sizeof(req));
    VESK::CXml xml;
    if (ReadXmlBody(pMb, xml) != 0 || ParseDeviceConfigXml(xml, req) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "Parse set device xml failed!");
        return KEP_XML_INVALID;
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(req.strDevID);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "Lens[%s]: Find sub device failed!", req.strDevID);
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    int result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->setDeviceConfigParam(req);
    }
    if (result != 0) {
        return result;
    }
    if (req.iResult != 0) {
        bIsSendXml = false;
        return 0;
    }
    CreateDeviceConfigRespXml(answer, req);
    return 0;
}

int CVuzDeviceConfigSession::handleGetDeviceConfigReq(ACE_Message_Block* pMb, VESK::CXml& answer, bool& bIsSendXml) {
    const char* const title = "handleGetDeviceConfigReq";
    std::string devId;
    std::string domain;
    VESK::CXml copy;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/DeviceID", "Content/DomainCode", devId, domain, copy);
    if (result != 0) {
        return result;
    }
    MSG_DEVICE_CONFIG_GET_RSP rsp;
    std::memset(&rsp, 0, sizeof(rsp));
    if (!CopyField(rsp.strDevID, devId.c_str()) || !CopyField(rsp.strDomainCode, domain.c_str())) {
        return KEP_FAIL;
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(devId);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "Lens[%s]: Find Sub Device failed!", devId.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    result = UsableAdapterLens(lens, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens);
    if (result == 0) {
        result = adapterLens->getDeviceConfigParam(rsp);
    }
    if (result != 0) {
        return result;
    }
    if (rsp.iResult != 0) {
        bIsSendXml = false;
        return 0;
    }
    CreateGetDeviceConfigRespXml(answer, rsp);
    return 0;
}

int CVuzDeviceConfigSession::HandleSendWhiteListTask2IPCReq(ACE_Message_Block* pMb) {
    const char* const title = "HandleSendWhiteListTask2IPCReq";
    Json::Value request;
    const int decoded = ReadJsonBody(pMb, request);
    if (decoded != 0) {
        return decoded;
    }
    const Json::Value empty;
    const Json::Value& camera = request.isObject() ? request["CameraCode"] : empty;
    const Json::Value& task = request.isObject() ? request["TaskData"] : empty;
    if (!camera.isString() || !task.isString() || camera.asString().empty() || task.asString().empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "%s", " parse json failed, CameraCode or TaskData is not a text");
        return KEP_PARA_INVALID;
    }
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(camera.asString());
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, title, "Lens[%s]: Find sub device failed!",
                          camera.asString().c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CMainDevice* device = FindMainDev(lens->GetMainDevID().c_str());
    if (device == nullptr) {
        return KEP_VUZ_FIND_MAIN_DEV_ERROR;
    }
    std::string text = task.asString();
    return device->HandleSendJsonMessage2IPC(&text[0], "WhiteListTaskJson");
}

namespace {

// The request as text for the entry camera; false when it cannot be had.
bool RequestText(VESK::CXml& xml, std::string& text) {
    unsigned int length = 0;
    const char* stream = xml.GetXMLStream(length);
    if (stream == nullptr || length == 0) {
        return false;
    }
    text = stream;
    return true;
}

}  // namespace

int CVuzDeviceConfigSession::HandleAddIPCCoordinateCommunityReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    const char* const title = "HandleAddIPCCoordinateCommunityReq";
    VESK::CXml xml;
    const int decoded = ReadXmlBody(pMb, xml);
    if (decoded != 0) {
        return decoded;
    }
    std::string text;
    if (!RequestText(xml, text)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "GetXMLStream failed");
        return KEP_FAIL;
    }
    std::string entry;
    std::string community;
    CVuzUtility::Instance().GetXmlElmValue(text.c_str(), "EntryIpcCode", entry);
    CVuzUtility::Instance().GetXmlElmValue(text.c_str(), "CommunityId", community);
    int result = 0;
    CMainDevice* device = FindMainDev(entry.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, " Device[%s] can not be found.", entry.c_str());
        result = KEP_VUZ_VENDOR_DEV_INVALID;
    } else {
        result = device->SubscribeToMultimachineAssistanceRequest(text, GetTransID());
        if (result != 0) {
            KEP_LOGLINE_ERROR(result, title, "%s", "occur error!");
        }
    }
    answer.AddDeclaration("1.0", "UTF-8", nullptr);
    answer.AddElem("Content");
    answer.MkAndSetElemValueEx("Content/CommunityId", community.c_str());
    answer.MkAndSetElemValueEx("Content/ResultCode", std::to_string(result).c_str());
    return result;
}

int CVuzDeviceConfigSession::HandleDelIPCCoordinateCommunityReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    const char* const title = "HandleDelIPCCoordinateCommunityReq";
    VESK::CXml xml;
    const int decoded = ReadXmlBody(pMb, xml);
    if (decoded != 0) {
        return decoded;
    }
    std::string text;
    if (!RequestText(xml, text)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, title, "%s", "GetXMLStream return NULL");
        return KEP_XML_INVALID;
    }
    std::string entry;
    std::string deleteLater;
    CVuzUtility::Instance().GetXmlElmValue(text.c_str(), "EntryIpcCode", entry);
    CVuzUtility::Instance().GetXmlElmValue(text.c_str(), "DeleteLater", deleteLater);
    int result = 0;
    CMainDevice* device = FindMainDev(entry.c_str());
    if (device == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_DEV_INVALID, title, "Device[%s] can not be found.", entry.c_str());
        result = KEP_VUZ_VENDOR_DEV_INVALID;
    } else if (device->GetDevStatus() != PU_ONLINE) {
        KEP_LOGLINE_ERROR(KEP_VUZ_ENTRY_IPC_IS_OFFLINE, title, " Device[%s] is offline.", entry.c_str());
        result = KEP_VUZ_ENTRY_IPC_IS_OFFLINE;
    } else {
        result = device->DelMultimachineAssistanceRequest(text);
    }
    answer.AddDeclaration("1.0", "UTF-8", nullptr);
    answer.AddElem("Content");
    answer.MkAndSetElemValueEx("Content/DeleteLater", deleteLater.c_str());
    answer.MkAndSetElemValueEx("Content/ResultCode", std::to_string(result).c_str());
    return result;
}

}  // namespace BP
