// PTZ session: dispatch and answer rules, PTZ control, auto-scan boundary,
// PTZ parameters and absolute position.
#include "VuzDevicePtzSession.h"

#include <ace/Message_Block.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConnectionMgr.h"
#include "VuzDeviceMgr.h"
#include "VuzErrorMgr.h"
#include "VuzLensDevice.h"
#include "VuzMainDevice.h"
#include "VuzSessionTable.h"
#include "Xml.h"
#include "ZorvMsgType.h"
#include "zorv_xml_msg.h"

namespace BP {

namespace {

const char* const kTitle = "CDevicePtzSession";
const uint16_t kOpAutoScanBoundary = 0x1024;
const uint16_t kOpZoomOut = 0x2003;
const uint16_t kOpZoomIn = 0x2004;

CVuzSessionBase* MakePtzSession() { return new (std::nothrow) CVuzDevicePtzSession(); }

struct InstallPtzSession {
    InstallPtzSession() { VuzSetSessionMaker(VUZ_SESSION_PTZ, &MakePtzSession); }
    ~InstallPtzSession() { VuzSetSessionMaker(VUZ_SESSION_PTZ, nullptr); }
} g_installPtzSession;

struct CtrlName {
    const char* name;
    uint16_t code;
};

const CtrlName kCtrlNames[] = {
    {"PTZ_STOP", 0x1001},
    {"PTZ_UP", 0x1002},
    {"PTZ_DOWN", 0x1003},
    {"PTZ_LEFT", 0x1004},
    {"PTZ_UP_LEFT", 0x1005},
    {"PTZ_DOWN_LEFT", 0x1006},
    {"PTZ_RIGHT", 0x1007},
    {"PTZ_UP_RIGHT", 0x1008},
    {"PTZ_DOWN_RIGHT", 0x1009},
    {"PTZ_AUTO", 0x100A},
    {"PTZ_PREFAB_BIT_RUN", 0x100D},
    {"MODE_SET_START", 0x100E},
    {"MODE_SET_STOP", 0x100F},
    {"PTZ_MENU_OPEN", 0x1011},
    {"PTZ_MENU_EXIT", 0x1012},
    {"PTZ_MENU_ENTER", 0x1013},
    {"PTZ_FLIP", 0x1014},
    {"PTZ_START", 0x1015},
    {"PTZ_ABSOLUTE_MOVE", 0x1016},
    {"PTZ_DIRECTION_MOVE", 0x1017},
    {"PTZ_CRUISE_RUN", 0x1020},
    {"PTZ_CRUISE_STOP", 0x1021},
    {"PTZ_MODE_CRUISE_RUN", 0x1022},
    {"PTZ_MODE_CRUISE_STOP", 0x1023},
    {"PTZ_LENS_APERTURE_OPEN", 0x2001},
    {"PTZ_LENS_APERTURE_CLOSE", 0x2002},
    {"PTZ_LENS_ZOOM_OUT", 0x2003},
    {"PTZ_LENS_ZOOM_IN", 0x2004},
    {"PTZ_LENS_FOCAL_NEAT", 0x2005},
    {"PTZ_LENS_FOCAL_FAR", 0x2006},
    {"PTZ_AUX_OPEN", 0x5001},
    {"PTZ_AUX_STOP", 0x5002},
    {"PTZ_FAST_LOCATE", 0x7001},
    {"PTZ_HORIZONTAL_SCAN", 0x7002},
    {"PTZ_VERTICAL_SCAN", 0x7003},
    {"PTZ_LOCK", 0x7004},
    {"PTZ_UNLOCK", 0x7005},
};

template <size_t N>
bool CopyBounded(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    if (length >= N) {
        return false;
    }
    std::memcpy(to, from, length + 1);
    return true;
}

// Every character of text is in the set.
bool OnlyOf(const char* text, const char* set) {
    for (const char* p = text; *p != 0; ++p) {
        if (std::strchr(set, *p) == nullptr) {
            return false;
        }
    }
    return true;
}

// The text of a required element, logged when missing.
const char* Required(VESK::CXml& xml, const char* path, const char* what) {
    const char* value = xml.GetElemValueEx(path);
    if (value == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, what, "%s", "Make sure there is something wrong");
    }
    return value;
}

// A required number within its range; KEP_XML_INVALID when missing or malformed.
int RequiredNumber(VESK::CXml& xml, const char* path, long long minimum, long long maximum, long long& value) {
    const char* text = xml.GetElemValueEx(path);
    if (text == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "Element %s is missing.", path);
        return KEP_XML_INVALID;
    }
    if (!ReadDecimal(text, minimum, maximum, value)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "Element %s value[%s] is no number in [%lld, %lld].", path, text,
                          minimum, maximum);
        return KEP_XML_INVALID;
    }
    return 0;
}

void AddLastChild(VESK::CXml& xml, const char* name) {
    xml.AddChildElem(name);
    xml.IntoElem();
    while (xml.NextElem()) {
    }
}

void AddTextChild(VESK::CXml& xml, const char* name, const char* value) {
    AddLastChild(xml, name);
    xml.SetElemValue(value);
    xml.OutOfElem();
}

void AddNumberChild(VESK::CXml& xml, const char* name, long long value) {
    char text[50];
    std::snprintf(text, sizeof(text), "%lld", value);
    AddTextChild(xml, name, text);
}

void AddFloatChild(VESK::CXml& xml, const char* name, float value) {
    char text[32];
    const int n = std::snprintf(text, sizeof(text), "%0.6f", static_cast<double>(value));
    if (n < 0 || n >= static_cast<int>(sizeof(text))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "snprintf_s failed");
    }
    AddTextChild(xml, name, text);
}

}  // namespace

uint16_t TransPtzCtrlCode(const char* name) {
    if (name != nullptr) {
        for (const CtrlName& entry : kCtrlNames) {
            if (std::strcmp(entry.name, name) == 0) {
                KEP_LOGLINE_INFO(kTitle, "success. opType[%d]", entry.code);
                return entry.code;
            }
        }
    }
    KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "Fail to control as pCtrlCode[%s] is unknow.",
                      name != nullptr ? name : "");
    return 1;
}

bool ReadDecimal(const char* text, long long minimum, long long maximum, long long& value) {
    if (text == nullptr) {
        return false;
    }
    const char* p = text;
    if (*p == '-') {
        if (minimum >= 0) {
            return false;
        }
        ++p;
    }
    if (*p == 0 || std::strlen(p) > 18) {
        return false;
    }
    for (const char* q = p; *q != 0; ++q) {
        if (*q < '0' || *q > '9') {
            return false;
        }
    }
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (errno != 0 || end == nullptr || *end != 0 || parsed < minimum || parsed > maximum) {
        return false;
    }
    value = parsed;
    return true;
}

CVuzDevicePtzSession::CVuzDevicePtzSession() : m_pCmd(nullptr) {}

CVuzDevicePtzSession::~CVuzDevicePtzSession() {}

int CVuzDevicePtzSession::HandleCmd(CCmd* pCmd) {
    if (pCmd == nullptr) {
        return KEP_FAIL;
    }
    m_pCmd = pCmd;
    SetCmd(pCmd);
    ACE_Message_Block* pMb = pCmd->GetMsgBlock();
    const unsigned type = pCmd->GetReqID();
    KEP_LOGLINE_DEBUG("CDevicePtzSession::HandleCmd request type[0x%04x]", type);
    VESK::CXml answer;
    int result = KEP_FAIL;
    switch (type) {
        // Commands: the error-detail body on success and on failure alike.
        case ZORV_SET_PTZ_PARA_REQ:
            result = HandleSetPtzParaReq(pMb);
            SendErrorDetailAnswer(result);
            return result;
        case ZORV_PTZ_CONTROL_REQ:
            result = HandlePtzControlReq(pMb);
            SendErrorDetailAnswer(result);
            return result;
        case ZORV_DEL_PRESET_REQ:
            result = HandleDelPresetReq(pMb);
            SendErrorDetailAnswer(result);
            return result;
        case ZORV_SET_GUARD_POSITION_REQ:
            result = HandleSetGuardPositionReq(pMb);
            SendErrorDetailAnswer(result);
            return result;
        case ZORV_DEL_CRUISE_TRACK_REQ:
            result = HandleDelCruiseTrackReq(pMb);
            SendErrorDetailAnswer(result);
            return result;
        // Queries: the handler's XML on success, else the error detail.
        case ZORV_GET_PTZ_PARA_REQ:
        case ZORV_GET_PRESET_REQ:
        case ZORV_SET_CRUISE_TRACK_REQ:
            if (type == ZORV_GET_PTZ_PARA_REQ) {
                result = HandleGetPtzParaReq(pMb, answer);
            } else if (type == ZORV_GET_PRESET_REQ) {
                result = HandleGetPresetReq(pMb, answer);
            } else {
                result = HandleSetCruiseTrackReq(pMb, answer);
            }
            if (result == 0) {
                SendAnswer(&answer, result);
            } else {
                SendErrorDetailAnswer(result);
            }
            return result;
        case ZORV_GET_GUARD_POSITION_REQ: {
            bool sendXml = true;
            result = HandleGetGuardPositionReq(pMb, answer, sendXml);
            if (result == 0 && sendXml) {
                SendAnswer(&answer, result);
            } else {
                SendErrorDetailAnswer(result);
            }
            return result;
        }
        // Queries without error detail.
        case ZORV_SET_PRESET_REQ:
        case ZORV_GET_CRUISE_TRACK_REQ:
        case ZORV_GET_PTZ_ABS_POSITION_REQ:
            if (type == ZORV_SET_PRESET_REQ) {
                result = HandleSetPresetReq(pMb, answer);
            } else if (type == ZORV_GET_CRUISE_TRACK_REQ) {
                result = HandleGetCruiseTrackReq(pMb, answer);
            } else {
                result = HandleGetAbsPositionReq(pMb, answer);
            }
            SendAnswer(result == 0 ? &answer : nullptr, result);
            return result;
        case ZORV_PTZ_SET_AUTOSCAN_BOUNDARY_REQ:
            result = HandleSetAutoScanBoundaryReq(pMb);
            SendAnswer(nullptr, result);
            return result;
        case ZORV_GET_GUARD_INFO_RSP:
            HandleGetGuardInfoRsp(pMb);
            return KEP_FAIL;
        default:
            KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "Unknown request type[0x%04x].", type);
            return KEP_FAIL;
    }
}

void CVuzDevicePtzSession::SendAnswer(VESK::CXml* xml, int result) {
    CVuzConnectionMgr::Instance().SendRespMsgWithXml(m_pCmd, xml, static_cast<uint32_t>(result), true);
}

void CVuzDevicePtzSession::SendErrorDetailAnswer(int result) {
    VESK::CXml detail;
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    if (errors != nullptr && errors->getXmlInfoByTidWithDestory(detail, result) == 0) {
        SendAnswer(&detail, result);
    } else {
        SendAnswer(nullptr, result);
    }
}

int CVuzDevicePtzSession::ReadXmlBody(ACE_Message_Block* pMb, VESK::CXml& xml) {
    if (pMb == nullptr || pMb->rd_ptr() == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    CZorvXMLMsg message;
    const uint32_t decoded = message.decodeStream(pMb->rd_ptr(), static_cast<int>(pMb->length()));
    if (decoded != 0) {
        KEP_LOGLINE_ERROR(static_cast<int>(decoded), kTitle, "%s", "Decode zorv xml message failed.");
        return static_cast<int>(decoded);
    }
    if (message.GetXML() == nullptr || !xml.Parse(message.GetXML())) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "The body is no XML document.");
        return KEP_XML_INVALID;
    }
    xml.GetRootPos();
    if (xml.GetElem() == nullptr) {
        return KEP_XML_INVALID;
    }
    return 0;
}

int CVuzDevicePtzSession::LensGuard(const char* code, CLensDevice*& lens, CAdapterLensBase*& adapterLens) {
    adapterLens = nullptr;
    lens = CDeviceMgr::Instance().FindSubDevice(code != nullptr ? code : "");
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, kTitle, "Lens[%s]: Find sub device failed!",
                          code != nullptr ? code : "");
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    CAdapterLensBase* candidate = lens->GetAdapterLens();
    CDeviceInfo* mainDev = lens->GetMainDev();
    if (candidate == nullptr || mainDev == nullptr || mainDev->GetDevStatus() != PU_ONLINE) {
        KEP_LOGLINE_ERROR(KEP_VUZ_VENDOR_LENS_INVALID, kTitle,
                          "Lens[%s]: adapter channel missing, no main device or device offline.",
                          lens->GetLensID().c_str());
        return KEP_VUZ_VENDOR_LENS_INVALID;
    }
    adapterLens = candidate;
    return 0;
}

// ---- PTZ control ----

int CVuzDevicePtzSession::HandlePtzControlReq(ACE_Message_Block* pMb) {
    KEP_LOGLINE_DEBUG("%s", "Handle ptz control req from scu begin.");
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    MSG_PTZ_CTRL_REQ req;
    std::memset(&req, 0, sizeof(req));
    if (ParsePtzControlXml(pMb, req) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "Parse ptz control xml failed!");
        return KEP_XML_INVALID;
    }
    KEP_LOGLINE_INFO(kTitle, "PTZ control msg body, OpCode[%d], Param1[%s], Param2[%s]", req.uiOpCode, req.iParam1,
                     req.iParam2);
    CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(req.strCamID);
    if (lens == nullptr) {
        KEP_LOGLINE_ERROR(KEP_VUZ_FIND_LENS_INVALID, kTitle, "Lens[%s]: Find sub device failed!", req.strCamID);
        return KEP_VUZ_FIND_LENS_INVALID;
    }
    // Devices of two firmware lines report the zoom directions the other way round.
    CDeviceInfo* parent = lens->GetMainDev();
    if (parent != nullptr && parent->GetDevProtocolType() == DEV_PROTOCOL_TYPE_QUORV) {
        std::unique_ptr<VUZ_DEVICE_ABILITY_INFO> ability(new (std::nothrow) VUZ_DEVICE_ABILITY_INFO());
        if (!ability) {
            KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kTitle, "Failed to new VUZ_DEVICE_ABILITY_INFO, camid=%s",
                              req.strCamID);
            return KEP_NULL_POINTER;
        }
        lens->GetParentDeviceAbilities(*ability);
        if (std::strncmp(ability->SoftVersion, "V016006", 7) == 0 ||
            std::strncmp(ability->SoftVersion, "V016011", 7) == 0) {
            KEP_LOGLINE_INFO(kTitle, "Lens[%s]: zoom mode is changed for version[%.16s].", req.strCamID,
                             ability->SoftVersion);
            if (req.uiOpCode == kOpZoomIn) {
                req.uiOpCode = kOpZoomOut;
            } else if (req.uiOpCode == kOpZoomOut) {
                req.uiOpCode = kOpZoomIn;
            }
        }
    }
    CAdapterLensBase* adapterLens = nullptr;
    int result = LensGuard(req.strCamID, lens, adapterLens);
    if (result == 0) {
        result = adapterLens->PtzControlReq(req);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, kTitle, "Lens[%s]: PTZ control req failed!", req.strCamID);
        return result;
    }
    KEP_LOGLINE_DEBUG("%s", "Handle ptz control req from scu end with success.");
    return 0;
}

int CVuzDevicePtzSession::ParsePtzControlXml(ACE_Message_Block* pMb, MSG_PTZ_CTRL_REQ& req) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Parse ptz control xml begin.");
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = Required(xml, "Content/PTZ/CameraCode", "Point pCameraCode is null.");
    if (camera == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strCamID, camera)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s strCamID failed!");
        return KEP_FAIL;
    }
    const char* dev = Required(xml, "Content/PTZ/DevCode", "Point pDevCode is null.");
    if (dev == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strDevID, dev)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s strDevID failed!");
        return KEP_FAIL;
    }
    const char* op = Required(xml, "Content/PTZ/OpCode", "Point pOpCode is null.");
    if (op == nullptr) return KEP_XML_INVALID;
    const uint16_t code = TransPtzCtrlCode(op);
    if (code == 1) {
        return KEP_XML_INVALID;
    }
    req.uiOpCode = code;
    const char* param1 = Required(xml, "Content/PTZ/Param1", "Point pParam1 is null.");
    if (param1 == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.iParam1, param1)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s iParam1 failed!");
        return KEP_FAIL;
    }
    const char* param2 = Required(xml, "Content/PTZ/Param2", "Point pParam2 is null.");
    if (param2 == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.iParam2, param2)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s iParam2 failed!");
        return KEP_FAIL;
    }
    // The parameter checks follow the protocol of the named main device;
    // without one, that of the channel's own device; without either, all checks apply.
    int protocol = -1;
    CDeviceInfo* mainDev = CDeviceMgr::Instance().FindMainDevice(req.strDevID);
    if (dynamic_cast<CMainDevice*>(mainDev) == nullptr) {
        CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(req.strCamID);
        mainDev = lens != nullptr ? lens->GetMainDev() : nullptr;
    }
    if (mainDev != nullptr) {
        protocol = mainDev->GetDevProtocolType();
    }
    bool good = true;
    if (protocol != DEV_PROTOCOL_TYPE_VTSDK && !OnlyOf(req.iParam1, "0123456789,.-")) {
        good = false;
    }
    if (protocol != DEV_PROTOCOL_TYPE_ONVIF && protocol != DEV_PROTOCOL_TYPE_VTSDK &&
        !OnlyOf(req.iParam2, "0123456789,")) {
        good = false;
    }
    if (!good) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "Xml param error, param1[%s], param2[%s].", req.iParam1,
                          req.iParam2);
        return KEP_XML_INVALID;
    }
    KEP_LOGLINE_DEBUG("%s", "Parse ptz control xml end with success.");
    return 0;
}

int CVuzDevicePtzSession::HandleSetAutoScanBoundaryReq(ACE_Message_Block* pMb) {
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    MSG_PTZ_CTRL_REQ req;
    std::memset(&req, 0, sizeof(req));
    if (ParseAutoScanBoundaryXml(pMb, req) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "Parse auto scan boundary xml failed!");
        return KEP_XML_INVALID;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    const int result = LensGuard(req.strCamID, lens, adapterLens);
    if (result != 0) {
        return result;
    }
    return adapterLens->PtzControlReq(req);
}

int CVuzDevicePtzSession::ParseAutoScanBoundaryXml(ACE_Message_Block* pMb, MSG_PTZ_CTRL_REQ& req) {
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = Required(xml, "Content/CameraCode", "Point pCameraCode is null.");
    if (camera == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strCamID, camera)) return KEP_FAIL;
    const char* group = Required(xml, "Content/AutoScanGroupID", "Point pGroupID is null.");
    if (group == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.iParam1, group)) return KEP_FAIL;
    const char* boundary = Required(xml, "Content/AutoScanBoundary", "Point pBoundary is null.");
    if (boundary == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.iParam2, boundary)) return KEP_FAIL;
    KEP_LOGLINE_INFO(kTitle, "boundary [%s], group id[%s].", req.iParam2, req.iParam1);
    req.uiOpCode = kOpAutoScanBoundary;
    return 0;
}

// ---- PTZ parameters ----

int CVuzDevicePtzSession::HandleSetPtzParaReq(ACE_Message_Block* pMb) {
    KEP_LOGLINE_DEBUG("%s", "Handle set ptz para req from scu begin.");
    if (pMb == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kTitle, "%s", "pMb is NULL.");
        return KEP_PARA_INVALID;
    }
    MSG_PTZ_PARAM req;
    std::memset(&req, 0, sizeof(req));
    int result = ParseSetPtzParaXml(pMb, req);
    if (result != 0) {
        return result;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    result = LensGuard(req.strCamID, lens, adapterLens);
    if (result != 0) {
        return result;
    }
    return adapterLens->SetPtzParamReq(req);
}

int CVuzDevicePtzSession::ParseSetPtzParaXml(ACE_Message_Block* pMb, MSG_PTZ_PARAM& req) {
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* camera = Required(xml, "Content/PTZPara/CameraCode", "Point pCameraCode is null.");
    if (camera == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strCamID, camera)) return KEP_FAIL;
    const char* dev = Required(xml, "Content/PTZPara/DevCode", "Point pDevCode is null.");
    if (dev == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strDevID, dev)) return KEP_FAIL;
    long long value = 0;
    if ((result = RequiredNumber(xml, "Content/PTZPara/BaudRate", 0, 4000000, value)) != 0) return result;
    req.uiBaudRate = static_cast<uint32_t>(value);
    uint8_t* const bytes[] = {&req.byDataBit, &req.byParity, &req.byStopBit, &req.byFlowControl, &req.byDecoderType};
    const char* const bytePaths[] = {"Content/PTZPara/DataBit", "Content/PTZPara/Parity", "Content/PTZPara/StopBit",
                                     "Content/PTZPara/FlowControl", "Content/PTZPara/DecoderType"};
    for (size_t i = 0; i < sizeof(bytes) / sizeof(bytes[0]); ++i) {
        if ((result = RequiredNumber(xml, bytePaths[i], 0, 255, value)) != 0) return result;
        *bytes[i] = static_cast<uint8_t>(value);
    }
    if ((result = RequiredNumber(xml, "Content/PTZPara/DecoderAddress", 0, 0xFFFFFFFFll, value)) != 0) return result;
    req.uiDecoderAddress = static_cast<uint32_t>(value);
    const char* direction = xml.GetElemValueEx("Content/PTZPara/PosNegDirectControl");
    if (direction != nullptr && (direction[0] == 0 || !CopyBounded(req.cPosNegDirectControl, direction))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "snprintf_s failed");
        return KEP_FAIL;
    }
    const char* type = xml.GetElemValueEx("Content/PTZPara/Type");
    if (type != nullptr) {
        if (!ReadDecimal(type, 0, 2, value) || (value != FIX && value != DOME)) {
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "PTZ type[%s] is unknown.", type);
            return KEP_XML_INVALID;
        }
        req.enPtzType = static_cast<PTZ_TYPE>(value);
    }
    KEP_LOGLINE_DEBUG("%s", "Parse set ptz para xml end with success.");
    return 0;
}

int CVuzDevicePtzSession::HandleGetPtzParaReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    std::string camera;
    std::string dev;
    VESK::CXml request;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/VideoInChannelInfo/CameraCode",
                                            "Content/VideoInChannelInfo/DevCode", camera, dev, request);
    if (result != 0) {
        return result;
    }
    MSG_PTZ_PARAM param;
    std::memset(&param, 0, sizeof(param));
    if (!CopyBounded(param.strCamID, camera.c_str()) || !CopyBounded(param.strDevID, dev.c_str())) {
        return KEP_FAIL;
    }
    KEP_LOGLINE_DEBUG("HandleGetPtzParaReq subId[%s],DevId[%s]", param.strCamID, param.strDevID);
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    if ((result = LensGuard(param.strCamID, lens, adapterLens)) != 0) {
        return result;
    }
    if ((result = adapterLens->GetPtzParamReq(param)) != 0) {
        KEP_LOGLINE_ERROR(result, kTitle, "Lens[%s]: Get ptz para req failed!", param.strCamID);
        return result;
    }
    return BuildPtzParamXml(param, answer);
}

int CVuzDevicePtzSession::BuildPtzParamXml(const MSG_PTZ_PARAM& param, VESK::CXml& xml) {
    char direction[sizeof(param.cPosNegDirectControl)];
    std::memcpy(direction, param.cPosNegDirectControl, sizeof(direction));
    direction[sizeof(direction) - 1] = 0;
    char camera[sizeof(param.strCamID)];
    char dev[sizeof(param.strDevID)];
    std::snprintf(camera, sizeof(camera), "%.*s", static_cast<int>(sizeof(camera) - 1), param.strCamID);
    std::snprintf(dev, sizeof(dev), "%.*s", static_cast<int>(sizeof(dev) - 1), param.strDevID);
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddLastChild(xml, "PTZPara");
    AddTextChild(xml, "CameraCode", camera);
    AddTextChild(xml, "DevCode", dev);
    AddNumberChild(xml, "DecoderType", param.byDecoderType);
    AddNumberChild(xml, "DecoderAddress", static_cast<int32_t>(param.uiDecoderAddress));
    AddTextChild(xml, "PosNegDirectControl", direction);
    AddNumberChild(xml, "Type", static_cast<int32_t>(param.enPtzType));
    xml.GetRootPos();
    return 0;
}

// ---- absolute position ----

int CVuzDevicePtzSession::HandleGetAbsPositionReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Handle get abs position req from scu begin.");
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* cameraText = Required(xml, "Content/CameraInfo/CameraCode", "Point pCameraCode is null.");
    if (cameraText == nullptr) {
        return KEP_XML_INVALID;
    }
    const std::string camera = cameraText;
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    result = LensGuard(camera.c_str(), lens, adapterLens);
    if (result == KEP_VUZ_FIND_LENS_INVALID) {
        return result;
    }
    MSG_PTZ_ABS_POSITION_RSP rsp;
    std::memset(&rsp, 0, sizeof(rsp));
    if (!CopyBounded(rsp.strCamID, camera.c_str())) {
        return KEP_FAIL;
    }
    if (result != 0 || adapterLens->GetPtzAbsPosition(rsp) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, kTitle, "Get lens[%s] abs position info failed.",
                          camera.c_str());
        return KEP_VUZ_GET_ABS_POSITION_ERROR;
    }
    return BuildGetAbsPositionRspXml(rsp, answer);
}

int CVuzDevicePtzSession::BuildGetAbsPositionRspXml(const MSG_PTZ_ABS_POSITION_RSP& rsp, VESK::CXml& xml) {
    char camera[sizeof(rsp.strCamID)];
    std::snprintf(camera, sizeof(camera), "%.*s", static_cast<int>(sizeof(camera) - 1), rsp.strCamID);
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddTextChild(xml, "CameraCode", camera);
    AddLastChild(xml, "PTZPosition");
    AddFloatChild(xml, "X", rsp.nPtzPositionX);
    AddFloatChild(xml, "Y", rsp.nPtzPositionY);
    AddFloatChild(xml, "Z", rsp.nPtzPositionZ);
    xml.OutOfElem();
    AddLastChild(xml, "PTZRange");
    AddFloatChild(xml, "XMax", rsp.nPtzPositionXMax);
    AddFloatChild(xml, "XMin", rsp.nPtzPositionXMin);
    AddFloatChild(xml, "YMax", rsp.nPtzPositionYMax);
    AddFloatChild(xml, "YMin", rsp.nPtzPositionYMin);
    AddFloatChild(xml, "ZMax", rsp.nPtzPositionZMax);
    AddFloatChild(xml, "ZMin", rsp.nPtzPositionZMin);
    AddFloatChild(xml, "VxMax", rsp.nPtzPositionVXMax);
    AddFloatChild(xml, "VxMin", rsp.nPtzPositionVXMin);
    AddFloatChild(xml, "VyMax", rsp.nPtzPositionVYMax);
    AddFloatChild(xml, "VyMin", rsp.nPtzPositionVYMin);
    AddFloatChild(xml, "VzMax", rsp.nPtzPositionVZMax);
    AddFloatChild(xml, "VzMin", rsp.nPtzPositionVZMin);
    xml.OutOfElem();
    xml.GetRootPos();
    unsigned int length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("Build abs position info xml, xml info : %s", text != nullptr ? text : "");
    return 0;
}

}  // namespace BP
