// Front-end recording session: dispatch and answer rules, start and stop
// recording, record stream, layered coding and record state.
#include "VuzDeviceRecordSession.h"

#include <ace/Message_Block.h>

#include <cstdio>
#include <cstring>
#include <new>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzDevicePtzSession.h"
#include "VuzErrorMgr.h"
#include "VuzLensDevice.h"
#include "VuzSessionTable.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

const char* const kTitle = "CDeviceRecordSession";
const long long kMaxInt32 = 2147483647;

CVuzSessionBase* MakeRecordSession() { return new (std::nothrow) CVuzDeviceRecordSession(); }

struct InstallRecordSession {
    InstallRecordSession() { VuzSetSessionMaker(VUZ_SESSION_RECORD, &MakeRecordSession); }
    ~InstallRecordSession() { VuzSetSessionMaker(VUZ_SESSION_RECORD, nullptr); }
} g_installRecordSession;

template <size_t N>
bool CopyBounded(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    if (length >= N) {
        return false;
    }
    std::memcpy(to, from, length + 1);
    return true;
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

void AddTextChild(VESK::CXml& xml, const char* name, const std::string& value) {
    xml.AddChildElem(name);
    xml.IntoElem();
    while (xml.NextElem()) {
    }
    xml.SetElemValue(value.c_str());
    xml.OutOfElem();
}

// Decodes the block; decodeFailure replaces the decoder's own code when not 0.
int ReadBody(ACE_Message_Block* pMb, VESK::CXml& xml, int decodeFailure) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    CZorvXMLMsg message;
    const uint32_t decoded = message.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length()));
    if (decoded != 0) {
        KEP_LOGLINE_ERROR(static_cast<int>(decoded), kTitle, "%s", "Decode xml: decode failed!");
        return decodeFailure != 0 ? decodeFailure : static_cast<int>(decoded);
    }
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "Parse failed!");
        return KEP_XML_INVALID;
    }
    KEP_LOGLINE_DEBUG("Record request xml is:%s", message.GetXML());
    xml.GetRootPos();
    return 0;
}

// A number of a request within its range; KEP_XML_INVALID when missing or malformed.
int ReadNumber(VESK::CXml& xml, const char* path, long long minimum, long long maximum, long long& value) {
    const char* text = xml.GetElemValueEx(path);
    if (text == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "FindElemEx %s failed!", path);
        return KEP_XML_INVALID;
    }
    if (!ReadDecimal(text, minimum, maximum, value)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "Element %s value[%s] is no number in [%lld, %lld].", path, text,
                          minimum, maximum);
        return KEP_XML_INVALID;
    }
    return 0;
}

}  // namespace

CVuzDeviceRecordSession::CVuzDeviceRecordSession() : m_pCmd(nullptr) {}

CVuzDeviceRecordSession::~CVuzDeviceRecordSession() {}

int CVuzDeviceRecordSession::HandleCmd(CCmd* pCmd) {
    if (pCmd == nullptr) {
        return KEP_FAIL;
    }
    m_pCmd = pCmd;
    SetCmd(pCmd);
    ACE_Message_Block* pMb = pCmd->GetMsgBlock();
    const unsigned type = pCmd->GetReqID();
    int result = KEP_FAIL;
    switch (type) {
        case ZORV_START_RECORD_REQ:
            result = HandleStartRecordReq(pMb);
            SendErrorDetailAnswer(result);
            return result;
        case ZORV_STOP_RECORD_REQ:
            result = HandleStopRecordReq(pMb);
            SendErrorDetailAnswer(result);
            return result;
        case ZORV_SET_RECORD_STREAM_REQ:
            result = HandleSetRecordStreamReq(pMb);
            SendErrorDetailAnswer(result);
            return result;
        case ZORV_SET_LAYER_CODE_REQ:
            result = HandleSetLayerCodeReq(pMb);
            SendAnswer(nullptr, result);
            return result;
        case ZORV_GET_RECORD_TASK_REQ:
            result = HandleGetRecordState(pMb);
            if (result != 0) {
                SendErrorDetailAnswer(result);
            }
            return result;
        case ZORV_IMAGE_UPLOAD_COMPLETE_RSP:
            return KEP_FAIL;
        case ZORV_ADD_RECORD_PLAN_REQ:
        case ZORV_GET_RECORD_PLAN_REQ:
        case ZORV_GET_RECORD_LIST_REQ:
        case ZORV_ADD_SNAPSHOT_PLAN_REQ:
        case ZORV_GET_SNAPSHOT_PLAN_REQ:
        case ZORV_SNAPSHOT_REQ:
            // Not carried out by this gateway: answered as not supported.
            KEP_LOGLINE_WARN(kTitle, "Request type[0x%04x] is not supported, answered with code[%d].", type,
                             static_cast<int>(KEP_NOT_SUPPORT_MSG));
            SendAnswer(nullptr, KEP_NOT_SUPPORT_MSG);
            return KEP_NOT_SUPPORT_MSG;
        case ZORV_GET_FILE_UPLOAD_URL_RSP:
            KEP_LOGLINE_WARN(kTitle, "%s", "Upload address answer dropped: image upload is not served.");
            return KEP_FAIL;
        default:
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Unknown request type[0x%04x].", type);
            return KEP_FAIL;
    }
}

void CVuzDeviceRecordSession::SendAnswer(VESK::CXml* xml, int result) {
    CVuzConnectionMgr::Instance().SendRespMsgWithXml(m_pCmd, xml, static_cast<uint32_t>(result), true);
}

void CVuzDeviceRecordSession::SendErrorDetailAnswer(int result) {
    VESK::CXml detail;
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    if (errors != nullptr && errors->getXmlInfoByTidWithDestory(detail, result) == 0) {
        SendAnswer(&detail, result);
    } else {
        SendAnswer(nullptr, result);
    }
}

int CVuzDeviceRecordSession::LensGuard(const char* code, int refusal, CAdapterLensBase*& adapterLens) {
    adapterLens = nullptr;
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(code != nullptr ? code : "");
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, kTitle, "Can Not Found Camera Id[%s]",
                          code != nullptr ? code : "");
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CAdapterLensBase* candidate = lens->GetAdapterLens();
    CDeviceInfo* mainDev = lens->GetMainDev();
    if (candidate == nullptr || mainDev == nullptr || mainDev->GetDevStatus() != PU_ONLINE) {
        KEP_LOGLINE_ERROR(refusal, kTitle, "Lens[%s]: adapter channel missing, no main device or device offline.",
                          code);
        return refusal;
    }
    adapterLens = candidate;
    return 0;
}

int CVuzDeviceRecordSession::ParseCameraCodeXml(ACE_Message_Block* pMb, std::string& camera) {
    VESK::CXml xml;
    const int result = ReadBody(pMb, xml, 0);
    if (result != 0) {
        return result;
    }
    const char* code = xml.GetElemValueEx("Content/CameraCode");
    if (code == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Point pXmlValue is null.", "%s", "Make sure there is something wrong");
        return KEP_XML_INVALID;
    }
    camera = code;
    return 0;
}

int CVuzDeviceRecordSession::ParseStartRecordXml(ACE_Message_Block* pMb, std::string& camera,
                                                 PU_RECORD_START_STRU& start) {
    VESK::CXml xml;
    int result = ReadBody(pMb, xml, 0);
    if (result != 0) {
        return result;
    }
    const char* code = xml.GetElemValueEx("Content/CameraCode");
    if (code == nullptr) {
        return KEP_XML_INVALID;
    }
    camera = code;
    long long value = 0;
    // A duration in seconds: a non-negative 32-bit number.
    if ((result = ReadNumber(xml, "Content/RecordTime", 0, kMaxInt32, value)) != 0) {
        return result;
    }
    start.nRecordMethod = 0;
    start.nRecordTime = static_cast<int32_t>(value);
    return 0;
}

int CVuzDeviceRecordSession::ParseRecordStreamXml(ACE_Message_Block* pMb, PU_RECORD_STREAM_STRU& stream) {
    VESK::CXml xml;
    int result = ReadBody(pMb, xml, KEP_XML_INVALID);
    if (result != 0) {
        return result;
    }
    const char* code = xml.GetElemValueEx("Content/CameraCode");
    if (code == nullptr || !CopyBounded(stream.chDevId, code)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "CameraCode missing or longer than 32 characters.");
        return KEP_XML_INVALID;
    }
    long long value = 0;
    if ((result = ReadNumber(xml, "Content/StreamID", 0, kMaxInt32, value)) != 0) {
        return result;
    }
    stream.nStreamType = static_cast<uint32_t>(value);
    return 0;
}

int CVuzDeviceRecordSession::ParseLayerCodeXml(ACE_Message_Block* pMb, PU_RECORD_LAYER_STRU& layer) {
    VESK::CXml xml;
    int result = ReadBody(pMb, xml, KEP_XML_INVALID);
    if (result != 0) {
        return result;
    }
    const char* code = xml.GetElemValueEx("Content/LayerCodeInfo/CameraCode");
    if (code == nullptr || !CopyBounded(layer.chDevId, code)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "CameraCode missing or longer than 32 characters.");
        return KEP_XML_INVALID;
    }
    long long value = 0;
    if ((result = ReadNumber(xml, "Content/LayerCodeInfo/StreamId", 0, kMaxInt32, value)) != 0) {
        return result;
    }
    layer.nStreamType = static_cast<uint32_t>(value);
    if ((result = ReadNumber(xml, "Content/LayerCodeInfo/LayerCodeEnable", 0, 1, value)) != 0) {
        return result;
    }
    layer.nLayerCodeEnable = static_cast<uint32_t>(value);
    return 0;
}

int CVuzDeviceRecordSession::HandleStartRecordReq(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Start To Handle Set Start Pu Record");
    std::string camera;
    PU_RECORD_START_STRU start;
    std::memset(&start, 0, sizeof(start));
    int result = ParseStartRecordXml(pMb, camera, start);
    if (result != 0) {
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    if ((result = LensGuard(camera.c_str(), KEP_FAIL, adapterLens)) != 0) {
        return result;
    }
    if ((result = adapterLens->StartPuRecord(start)) != 0) {
        KEP_LOGLINE_ERROR(result, "Handle Start Pu Record error", "error[%d]", result);
    }
    return result;
}

int CVuzDeviceRecordSession::HandleStopRecordReq(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Start to handle stop Pu record.");
    std::string camera;
    int result = ParseCameraCodeXml(pMb, camera);
    if (result != 0) {
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    if ((result = LensGuard(camera.c_str(), KEP_FAIL, adapterLens)) != 0) {
        return result;
    }
    if ((result = adapterLens->StopPuRecord()) != 0) {
        KEP_LOGLINE_ERROR(result, "Handle stop Pu record.", "error[%d]", result);
    }
    return result;
}

int CVuzDeviceRecordSession::HandleSetRecordStreamReq(ACE_Message_Block* pMb) {
    PU_RECORD_STREAM_STRU stream;
    std::memset(&stream, 0, sizeof(stream));
    int result = ParseRecordStreamXml(pMb, stream);
    if (result != 0) {
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    if ((result = LensGuard(stream.chDevId, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens)) != 0) {
        return result;
    }
    return adapterLens->SetPuRecordStream(stream);
}

int CVuzDeviceRecordSession::HandleSetLayerCodeReq(ACE_Message_Block* pMb) {
    PU_RECORD_LAYER_STRU layer;
    std::memset(&layer, 0, sizeof(layer));
    int result = ParseLayerCodeXml(pMb, layer);
    if (result != 0) {
        return result;
    }
    CAdapterLensBase* adapterLens = nullptr;
    if ((result = LensGuard(layer.chDevId, KEP_VUZ_VENDOR_LENS_INVALID, adapterLens)) != 0) {
        return result;
    }
    return adapterLens->SetLayerCode(layer);
}

int CVuzDeviceRecordSession::HandleGetRecordState(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Start To Handle Get Pu Record State");
    std::string camera;
    int result = ParseCameraCodeXml(pMb, camera);
    if (result != 0) {
        return result;
    }
    if (CDeviceMgr::Instance().FindSubDevice(camera) == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, "Handle Get Pu Record State", "Can Not Found Camera Id[%s]",
                          camera.c_str());
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    PU_RECORD_STATE state;
    std::memset(&state, 0, sizeof(state));
    if (!CopyBounded(state.chCameraCode, camera.c_str())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, "Handle Get Pu Record State.", "%s",
                          "strncpy_s stPuRecordState.chCameraCode failed!");
        return KEP_XML_INVALID;
    }
    CAdapterLensBase* adapterLens = nullptr;
    if ((result = LensGuard(camera.c_str(), KEP_FAIL, adapterLens)) != 0) {
        return result;
    }
    if ((result = adapterLens->GetPuRecordState(state)) != 0) {
        KEP_LOGLINE_ERROR(result, "Handle Get Pu Record State Fail", "CameraID[%s]", camera.c_str());
        return result;
    }
    VESK::CXml answer;
    CreateRecordStateRspXml(state, answer);
    SendAnswer(&answer, 0);
    return 0;
}

void CVuzDeviceRecordSession::CreateRecordStateRspXml(const PU_RECORD_STATE& state, VESK::CXml& xml) {
    char method[16];
    std::snprintf(method, sizeof(method), "%d", state.nRecordMethod);
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddTextChild(xml, "CameraCode", FieldText(state.chCameraCode));
    AddTextChild(xml, "RecordMethod", method);
    AddTextChild(xml, "RecordState", FieldText(state.chRecordState));
    xml.GetRootPos();
    unsigned int length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("Record State Xml Info is:%s", text != nullptr ? text : "");
}

void CVuzDeviceRecordSession::BuildRespXml(const std::string& camera, VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddTextChild(xml, "CameraCode", camera);
    xml.GetRootPos();
}

}  // namespace BP
