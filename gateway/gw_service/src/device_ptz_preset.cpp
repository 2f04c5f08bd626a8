// PTZ session: presets, guard position and cruise tracks.
#include <arpa/inet.h>
#include <ace/Message_Block.h>
#include <strings.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "AdapterLensBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzDeviceMgr.h"
#include "VuzDevicePtzSession.h"
#include "VuzLensDevice.h"
#include "Xml.h"
#include "zorv_msg_header.h"

namespace BP {

namespace {

const char* const kTitle = "CDevicePtzSession";
const long long kMaxIndex = 65535;
const long long kMaxWaitTime = 86400;
const long long kMaxDwellTime = 3600;
const long long kMaxSpeed = 10;
const int kMaxCruisePoints = 32;
const size_t kMaxCruiseTracks = 16;

template <size_t N>
bool CopyBounded(char (&to)[N], const char* from) {
    const size_t length = std::strlen(from);
    if (length >= N) {
        return false;
    }
    std::memcpy(to, from, length + 1);
    return true;
}

// A fixed field as a terminated text.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
    return std::string(field, strnlen(field, N));
}

const char* Required(VESK::CXml& xml, const char* path, const char* what) {
    const char* value = xml.GetElemValueEx(path);
    if (value == nullptr) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, what, "%s", "Make sure there is something wrong");
    }
    return value;
}

// A number within its range; a malformed or out-of-range text is logged.
bool Number(const char* path, const char* text, long long minimum, long long maximum, long long& value) {
    if (!ReadDecimal(text, minimum, maximum, value)) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "Element %s value[%s] is no number in [%lld, %lld].", path,
                          text != nullptr ? text : "", minimum, maximum);
        return false;
    }
    return true;
}

// "TRUE" or "FALSE" in any case, whole text.
bool ReadSwitch(const char* text, bool& value) {
    if (strcasecmp(text, "TRUE") == 0) {
        value = true;
        return true;
    }
    if (strcasecmp(text, "FALSE") == 0) {
        value = false;
        return true;
    }
    KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "GuardPositionPara Enabled Error!.");
    return false;
}

void AddLastChild(VESK::CXml& xml, const char* name) {
    xml.AddChildElem(name);
    xml.IntoElem();
    while (xml.NextElem()) {
    }
}

void AddTextChild(VESK::CXml& xml, const char* name, const std::string& value) {
    AddLastChild(xml, name);
    xml.SetElemValue(value.c_str());
    xml.OutOfElem();
}

void AddNumberChild(VESK::CXml& xml, const char* name, long long value) {
    char text[50];
    std::snprintf(text, sizeof(text), "%lld", value);
    AddTextChild(xml, name, text);
}

// Guard settings under Content/GuardPositionPara, shared by the set request
// and the control unit's guard-information answer.
int ReadGuardFields(VESK::CXml& xml, char (&camera)[33], char (&dev)[33], bool& enabled, int32_t& waitTime,
                    int32_t& presetIndex) {
    const char* text = Required(xml, "Content/GuardPositionPara/CameraCode", "Point pCameraCode is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(camera, text)) return KEP_FAIL;
    text = Required(xml, "Content/GuardPositionPara/DevCode", "Point pDevCode is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(dev, text)) return KEP_FAIL;
    text = Required(xml, "Content/GuardPositionPara/Enabled", "Point pEnabled is null.");
    if (text == nullptr || !ReadSwitch(text, enabled)) return KEP_XML_INVALID;
    long long value = 0;
    text = Required(xml, "Content/GuardPositionPara/WaitTime", "Point pWaitTime is null.");
    if (text == nullptr || !Number("WaitTime", text, 0, kMaxWaitTime, value)) return KEP_XML_INVALID;
    waitTime = static_cast<int32_t>(value);
    text = Required(xml, "Content/GuardPositionPara/PresetIndex", "Point pPresetIndex is null.");
    if (text == nullptr || !Number("PresetIndex", text, 0, kMaxIndex, value)) return KEP_XML_INVALID;
    presetIndex = static_cast<int32_t>(value);
    return 0;
}

}  // namespace

// ---- presets ----

int CVuzDevicePtzSession::HandleSetPresetReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    MSG_PTZ_SET_PRESET_REQ req;
    std::memset(&req, 0, sizeof(req));
    if (ParseSetPresetXml(pMb, req) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "Parse set preset xml failed!");
        return pMb == nullptr ? KEP_PARA_INVALID : KEP_XML_INVALID;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    int result = LensGuard(req.strCamID, lens, adapterLens);
    if (result != 0) {
        return result;
    }
    if ((result = adapterLens->SetPresetParam(req)) != 0) {
        KEP_LOGLINE_ERROR(result, kTitle, "Lens[%s]: Set preset req failed!", req.strCamID);
        return result;
    }
    return BuildSetPtzXml(req, answer);
}

int CVuzDevicePtzSession::ParseSetPresetXml(ACE_Message_Block* pMb, MSG_PTZ_SET_PRESET_REQ& req) {
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* text = Required(xml, "Content/PresetPTZ/CameraCode", "Point pCameraCode is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strCamID, text)) return KEP_FAIL;
    text = Required(xml, "Content/PresetPTZ/DevCode", "Point pDevCode is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strDevID, text)) return KEP_FAIL;
    long long value = 0;
    text = Required(xml, "Content/PresetPTZ/Index", "Point pIndex is null.");
    if (text == nullptr || !Number("Index", text, 0, kMaxIndex, value)) return KEP_XML_INVALID;
    req.index = static_cast<int32_t>(value);
    text = Required(xml, "Content/PresetPTZ/Name", "Point pName is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.name, text)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s name failed!");
        return KEP_FAIL;
    }
    text = xml.GetElemValueEx("Content/PresetPTZ/PresetToken");
    if (text != nullptr && !CopyBounded(req.strPresetToken, text)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s strPresetToken failed!");
        return KEP_FAIL;
    }
    text = xml.GetElemValueEx("Content/PresetPTZ/FocusSwitch");
    if (text != nullptr) {
        if (!Number("FocusSwitch", text, 0, 1, value)) return KEP_XML_INVALID;
        req.bEnableFoc = static_cast<int32_t>(value);
    }
    return 0;
}

int CVuzDevicePtzSession::BuildSetPtzXml(const MSG_PTZ_SET_PRESET_REQ& req, VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddLastChild(xml, "PresetPTZ");
    AddTextChild(xml, "CameraCode", FieldText(req.strCamID));
    AddNumberChild(xml, "Index", req.index);
    const std::string token = FieldText(req.strPresetToken);
    if (!token.empty()) {
        AddTextChild(xml, "PresetToken", token);
    }
    xml.GetRootPos();
    return 0;
}

int CVuzDevicePtzSession::HandleGetPresetReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    std::string camera;
    std::string dev;
    VESK::CXml request;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/VideoInChannelInfo/CameraCode",
                                            "Content/VideoInChannelInfo/DevCode", camera, dev, request);
    if (result != 0) {
        return result;
    }
    MSG_PTZ_GET_PRESET_RSP first;
    std::memset(&first, 0, sizeof(first));
    if (!CopyBounded(first.strCamID, camera.c_str()) || !CopyBounded(first.strDevID, dev.c_str())) {
        return KEP_FAIL;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    if ((result = LensGuard(first.strCamID, lens, adapterLens)) != 0) {
        return result == KEP_VUZ_FIND_LENS_INVALID ? result : static_cast<int>(KEP_VUZ_GET_PRESET_ERROR);
    }
    std::list<_MSG_PTZ_GET_PRESET_RSP> presets;
    if (adapterLens->GetPresetParam(presets) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, kTitle, "Lens[%s]: Get preset req failed!", first.strCamID);
        return KEP_VUZ_GET_PRESET_ERROR;
    }
    return BuildPresetXml(presets, answer);
}

int CVuzDevicePtzSession::BuildPresetXml(std::list<_MSG_PTZ_GET_PRESET_RSP>& presets, VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddLastChild(xml, "PresetPTZList");
    for (const _MSG_PTZ_GET_PRESET_RSP& preset : presets) {
        AddLastChild(xml, "PresetPTZ");
        AddTextChild(xml, "CameraCode", FieldText(preset.strCamID));
        AddNumberChild(xml, "Index", preset.index);
        AddTextChild(xml, "Name", FieldText(preset.strName));
        const std::string token = FieldText(preset.strPresetToken);
        if (!token.empty()) {
            AddTextChild(xml, "PresetToken", token);
        }
        AddNumberChild(xml, "FocusSwitch", preset.bEnableFoc);
        xml.OutOfElem();
        KEP_LOGLINE_INFO(kTitle, "Index[%d], Name[%s], Token[%s].", preset.index, FieldText(preset.strName).c_str(),
                         token.c_str());
    }
    xml.GetRootPos();
    return 0;
}

int CVuzDevicePtzSession::HandleDelPresetReq(ACE_Message_Block* pMb) {
    MSG_PTZ_DEL_PRESET_REQ req;
    std::memset(&req, 0, sizeof(req));
    if (ParseDelPresetXml(pMb, req) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "Parse del preset xml failed!");
        return pMb == nullptr ? KEP_PARA_INVALID : KEP_XML_INVALID;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    const int result = LensGuard(req.strCamID, lens, adapterLens);
    if (result == KEP_VUZ_FIND_LENS_INVALID) {
        return result;
    }
    if (result != 0 || adapterLens->DelPresetParam(req) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_DEL_PRESET_ERROR, kTitle, "Lens[%s]: Del preset req failed!", req.strCamID);
        return KEP_VUZ_DEL_PRESET_ERROR;
    }
    return 0;
}

int CVuzDevicePtzSession::ParseDelPresetXml(ACE_Message_Block* pMb, MSG_PTZ_DEL_PRESET_REQ& req) {
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    const char* text = Required(xml, "Content/PresetPTZ/CameraCode", "Point pCameraCode is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strCamID, text)) return KEP_FAIL;
    long long value = 0;
    text = Required(xml, "Content/PresetPTZ/Index", "Point pIndex is null.");
    if (text == nullptr || !Number("Index", text, 0, kMaxIndex, value)) return KEP_XML_INVALID;
    req.index = static_cast<int32_t>(value);
    text = xml.GetElemValueEx("Content/PresetPTZ/PresetToken");
    if (text != nullptr && !CopyBounded(req.strPresetToken, text)) return KEP_FAIL;
    return 0;
}

// ---- guard position ----

int CVuzDevicePtzSession::HandleSetGuardPositionReq(ACE_Message_Block* pMb) {
    MSG_PTZ_SET_HOME_POSITION_REQ req;
    std::memset(&req, 0, sizeof(req));
    if (ParseSetGuardPositionXml(pMb, req) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "Parse set guard position xml failed!");
        return pMb == nullptr ? KEP_PARA_INVALID : KEP_XML_INVALID;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    int result = LensGuard(req.strCamID, lens, adapterLens);
    if (result == KEP_VUZ_FIND_LENS_INVALID) {
        return result;
    }
    if (result == 0) {
        result = adapterLens->SetGuardPositionParam(req);
    }
    if (result != 0) {
        KEP_LOGLINE_ERROR(result, kTitle, "Lens[%s]: Set guard position req failed!", req.strCamID);
        if (result == KEP_VUZ_CANNOT_OVERITE_HOME_POSITION || result == KEP_VUZ_CANNOT_SET_HOME_POS_WHILE_PTZ_MOVING) {
            return result;
        }
        return KEP_VUZ_SET_GUARD_ERROR;
    }
    return 0;
}

int CVuzDevicePtzSession::ParseSetGuardPositionXml(ACE_Message_Block* pMb, MSG_PTZ_SET_HOME_POSITION_REQ& req) {
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    // Fields of a packed record are read through locals (no references to unaligned members).
    bool enabled = false;
    int32_t waitTime = 0;
    int32_t presetIndex = 0;
    result = ReadGuardFields(xml, req.strCamID, req.strDevID, enabled, waitTime, presetIndex);
    if (result != 0) {
        return result;
    }
    req.bEnabled = enabled;
    req.iWaitTime = waitTime;
    req.iPresetIndex = presetIndex;
    const char* token = xml.GetElemValueEx("Content/GuardPositionPara/PresetToken");
    if (token != nullptr && !CopyBounded(req.strPresetToken, token)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s strPresetToken failed!");
        return KEP_FAIL;
    }
    return 0;
}

int CVuzDevicePtzSession::HandleGetGuardPositionReq(ACE_Message_Block* pMb, VESK::CXml& answer, bool& bIsSendXml) {
    std::string camera;
    std::string dev;
    VESK::CXml request;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/VideoInChannelInfo/CameraCode",
                                            "Content/VideoInChannelInfo/DevCode", camera, dev, request);
    if (result != 0) {
        return result;
    }
    MSG_PTZ_GET_HOME_POSITION_RSP rsp;
    std::memset(&rsp, 0, sizeof(rsp));
    if (!CopyBounded(rsp.strCamID, camera.c_str()) || !CopyBounded(rsp.strDevID, dev.c_str())) {
        return KEP_FAIL;
    }
    KEP_LOGLINE_DEBUG("Handle Get Guard Position Req subId[%s], DevId[%s]", rsp.strCamID, rsp.strDevID);
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    if ((result = LensGuard(rsp.strCamID, lens, adapterLens)) != 0) {
        return result;
    }
    if ((result = adapterLens->GetGuardPositionParam(rsp)) != 0) {
        KEP_LOGLINE_ERROR(result, kTitle, "Lens[%s]: Get guard position req failed!", rsp.strCamID);
        return result;
    }
    if (rsp.iPresetIndex == 0) {
        bIsSendXml = false;
        return 0;
    }
    return BuildGuardPositionXml(rsp, answer);
}

int CVuzDevicePtzSession::BuildGuardPositionXml(const MSG_PTZ_GET_HOME_POSITION_RSP& rsp, VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddLastChild(xml, "GuardPositionPara");
    AddTextChild(xml, "CameraCode", FieldText(rsp.strCamID));
    AddTextChild(xml, "DevCode", FieldText(rsp.strDevID));
    AddTextChild(xml, "Enabled", rsp.bEnabled ? "true" : "false");
    AddNumberChild(xml, "WaitTime", rsp.iWaitTime);
    AddNumberChild(xml, "PresetIndex", rsp.iPresetIndex);
    xml.GetRootPos();
    return 0;
}

int CVuzDevicePtzSession::HandleGetGuardInfoRsp(ACE_Message_Block* pMb) {
    KEP_LOGLINE_DEBUG("%s", "Handle get guard position Info from scu begin.");
    int result = KEP_VUZ_GET_GUARD_ERROR;
    MSG_PTZ_GET_GUARD_INFO_RSP rsp;
    std::memset(&rsp, 0, sizeof(rsp));
    if (ParseGetGuardInfoXml(pMb, rsp) == 0) {
        CLensDevice* lens = CDeviceMgr::Instance().FindSubDevice(rsp.strCamID);
        CAdapterLensBase* adapterLens = lens != nullptr ? lens->GetAdapterLens() : nullptr;
        if (lens != nullptr) {
            result = adapterLens != nullptr ? adapterLens->GetGuardInfoParam(rsp) : KEP_VUZ_VENDOR_LENS_INVALID;
            if (result != 0) {
                KEP_LOGLINE_ERROR(result, kTitle, "Lens[%s]: Get guard info failed!", rsp.strCamID);
            }
        }
    }
    KEP_LOGLINE_DEBUG("%s", "Handle get guard position info from scu end with success.");
    return result;
}

int CVuzDevicePtzSession::ParseGetGuardInfoXml(ACE_Message_Block* pMb, MSG_PTZ_GET_GUARD_INFO_RSP& rsp) {
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    ZorvMsgHeader header;
    std::memset(&header, 0, sizeof(header));
    if (GetRspCode(pMb, header) != 0) {
        return KEP_NULL_POINTER;
    }
    if (ntohl(header.uiRspCode) != 0) {
        KEP_LOGLINE_WARN(kTitle, "%s", "The xml body is empty, may be the device without the guard info.");
        return KEP_FAIL;
    }
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    bool enabled = false;
    int32_t waitTime = 0;
    int32_t presetIndex = 0;
    const int fields = ReadGuardFields(xml, rsp.strCamID, rsp.strDevID, enabled, waitTime, presetIndex);
    if (fields == 0) {
        rsp.bEnabled = enabled;
        rsp.iWaitTime = waitTime;
        rsp.iPresetIndex = presetIndex;
    }
    return fields;
}

// ---- cruise tracks ----

int CVuzDevicePtzSession::HandleSetCruiseTrackReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    KEP_LOGLINE_DEBUG("%s", "Handle set cruise track req from scu begin.");
    if (pMb == nullptr) {
        return KEP_PARA_INVALID;
    }
    std::unique_ptr<MSG_PTZ_SET_CRUISE_TRACK_REQ> req(new (std::nothrow) MSG_PTZ_SET_CRUISE_TRACK_REQ);
    if (!req) {
        return KEP_ALLOC_MEMORY_ERROR;
    }
    std::memset(req.get(), 0, sizeof(*req));
    if (ParseSetCruiseTrackXml(pMb, *req) != 0) {
        KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "%s", "Parse set cruise track xml failed!");
        return KEP_XML_INVALID;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    int result = LensGuard(req->strCamID, lens, adapterLens);
    if (result != 0) {
        return result;
    }
    MSG_PTZ_SET_CRUISE_TRACK_RSP rsp;
    std::memset(&rsp, 0, sizeof(rsp));
    if ((result = adapterLens->SetCruiseTrackReq(*req, rsp)) != 0) {
        KEP_LOGLINE_ERROR(result, kTitle, "Lens[%s]: Set cruise track req failed!", req->strCamID);
        return result;
    }
    return BuildSetCruiseTrackRspXml(*req, FieldText(rsp.strPresetTourToken), answer);
}

int CVuzDevicePtzSession::ParseSetCruiseTrackXml(ACE_Message_Block* pMb, MSG_PTZ_SET_CRUISE_TRACK_REQ& req) {
    VESK::CXml xml;
    const int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    return SetCurisePara(xml, req);
}

int CVuzDevicePtzSession::SetCurisePara(VESK::CXml& xml, MSG_PTZ_SET_CRUISE_TRACK_REQ& req) {
    const char* text = Required(xml, "Content/CruiseTrack/CameraCode", "Point pCameraCode is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strCamID, text)) return KEP_FAIL;
    text = Required(xml, "Content/CruiseTrack/DevCode", "Point pDevCode is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strDevID, text)) return KEP_FAIL;
    long long value = 0;
    text = Required(xml, "Content/CruiseTrack/CruiseNO", "Point pCruiseNO is null.");
    if (text == nullptr || !Number("CruiseNO", text, 0, kMaxIndex, value)) return KEP_XML_INVALID;
    req.uiCruiseNO = static_cast<uint32_t>(value);
    text = xml.GetElemValueEx("Content/CruiseTrack/CruiseToken");
    if (text != nullptr && !CopyBounded(req.strPresetTourToken, text)) return KEP_FAIL;
    text = Required(xml, "Content/CruiseTrack/Name", "Point pName is null.");
    if (text == nullptr) return KEP_XML_INVALID;
    if (!CopyBounded(req.strName, text)) return KEP_FAIL;
    text = Required(xml, "Content/CruiseTrack/CruiseType", "Point pCruiseType is null.");
    if (text == nullptr || !Number("CruiseType", text, TRACK_CRUISE, VERTICAL_CRUISE, value)) return KEP_XML_INVALID;
    req.enCruiseType = static_cast<CRUISE_TYPE>(value);
    return SetCurisePara4CruisePointList(xml, req);
}

int CVuzDevicePtzSession::SetCurisePara4CruisePointList(VESK::CXml& xml, MSG_PTZ_SET_CRUISE_TRACK_REQ& req) {
    // A found path leaves the cursor on the list's first child; an empty list leaves it on the list.
    const bool found = xml.FindElemEx("Content/CruiseTrack/CruisePointList");
    const char* current = found ? xml.GetElem() : nullptr;
    if (current == nullptr || std::strcmp(current, "CruisePointList") == 0 || !xml.FindElem("CruisePoint")) {
        KEP_LOGLINE_WARN(kTitle, "%s", "xml is invalid.");
        return 0;
    }
    int count = 0;
    do {
        _CRUISE_PARAM& point = req.enCruisePointList[count];
        // The four children are taken by position: index, token, dwell time, speed.
        const char* values[4] = {nullptr, nullptr, nullptr, nullptr};
        int found = 0;
        if (xml.IntoElem()) {
            values[found++] = xml.GetElemValue();
            while (found < 4 && xml.NextElem()) {
                values[found++] = xml.GetElemValue();
            }
            xml.OutOfElem();
        }
        if (found < 4) {
            // A short point is refused: its missing values would reach the adapter undefined.
            KEP_LOGLINE_ERROR(KEP_XML_INVALID, kTitle, "Cruise point %d has %d of its 4 values.", count + 1, found);
            return KEP_XML_INVALID;
        }
        long long value = 0;
        if (!Number("PresetIndex", values[0], 0, kMaxIndex, value)) return KEP_XML_INVALID;
        point.uiPresetIndex = static_cast<uint32_t>(value);
        if (!CopyBounded(point.strPresetToken, values[1])) {
            KEP_LOGLINE_WARN(kTitle, "%s", "strncpy_s strPresetToken failed!");
        }
        if (!Number("DwellTime", values[2], 0, kMaxDwellTime, value)) return KEP_XML_INVALID;
        point.uiDwellTime = static_cast<uint32_t>(value);
        if (!Number("Speed", values[3], 0, kMaxSpeed, value)) return KEP_XML_INVALID;
        point.uiSpeed = static_cast<uint32_t>(value);
        ++count;
    } while (count < kMaxCruisePoints && xml.NextElem());
    return 0;
}

int CVuzDevicePtzSession::BuildSetCruiseTrackRspXml(const MSG_PTZ_SET_CRUISE_TRACK_REQ& req, const std::string& token,
                                                    VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddTextChild(xml, "CameraCode", FieldText(req.strCamID));
    AddNumberChild(xml, "CruiseNO", static_cast<int32_t>(req.uiCruiseNO));
    AddTextChild(xml, "CruiseToken", token);
    xml.GetRootPos();
    return 0;
}

int CVuzDevicePtzSession::HandleGetCruiseTrackReq(ACE_Message_Block* pMb, VESK::CXml& answer) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Handle get cruise track req from scu begin.");
    std::string camera;
    std::string dev;
    VESK::CXml request;
    int result = AnalyticGetParamReqXmlInfo(pMb, "Content/VideoInChannelInfo/CameraCode",
                                            "Content/VideoInChannelInfo/DevCode", camera, dev, request);
    if (result != 0) {
        return result;
    }
    std::unique_ptr<MSG_PTZ_GET_CRUISE_TRACK_RSP> rsp(new (std::nothrow) MSG_PTZ_GET_CRUISE_TRACK_RSP);
    if (!rsp) {
        return KEP_ALLOC_MEMORY_ERROR;
    }
    std::memset(rsp.get(), 0, sizeof(*rsp));
    if (!CopyBounded(rsp->strCamID, camera.c_str()) || !CopyBounded(rsp->strDevID, dev.c_str())) {
        return KEP_FAIL;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    result = LensGuard(rsp->strCamID, lens, adapterLens);
    if (result == KEP_VUZ_FIND_LENS_INVALID) {
        return result;
    }
    if (result != 0 || adapterLens->GetCruiseTrackReq(*rsp) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_CRUISE_TRACK_ERROR, kTitle, "Lens[%s]: get cruise track rsp failed!",
                          camera.c_str());
        return KEP_VUZ_GET_CRUISE_TRACK_ERROR;
    }
    return BuildCruiseTrackXml(*rsp, answer);
}

int CVuzDevicePtzSession::BuildCruiseTrackXml(const MSG_PTZ_GET_CRUISE_TRACK_RSP& rsp, VESK::CXml& xml) {
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Content");
    AddLastChild(xml, "CruiseTrack");
    AddTextChild(xml, "CameraCode", FieldText(rsp.strCamID));
    AddTextChild(xml, "DevCode", FieldText(rsp.strDevID));
    AddLastChild(xml, "CruiseTrackList");
    for (size_t t = 0; t < kMaxCruiseTracks; ++t) {
        const _CRUISE_INFO& track = rsp.strCruiseInfo[t];
        const std::string tourToken = FieldText(track.strPresetTourToken);
        if (track.uiCruiseNO == 0 && tourToken.empty()) {
            continue;
        }
        AddLastChild(xml, "CruiseTrackInfo");
        AddNumberChild(xml, "CruiseNO", static_cast<int32_t>(track.uiCruiseNO));
        AddTextChild(xml, "CruiseToken", tourToken);
        AddTextChild(xml, "Name", FieldText(track.strName));
        AddNumberChild(xml, "CruiseType", static_cast<int32_t>(track.enCruiseType));
        AddLastChild(xml, "CruisePointList");
        for (int p = 0; p < kMaxCruisePoints; ++p) {
            const _CRUISE_PARAM& point = track.enCruisePointList[p];
            const std::string pointToken = FieldText(point.strPresetToken);
            if (point.uiPresetIndex == 0 && pointToken.empty()) {
                continue;
            }
            AddLastChild(xml, "CruisePoint");
            AddNumberChild(xml, "PresetIndex", static_cast<int32_t>(point.uiPresetIndex));
            AddTextChild(xml, "PresetToken", pointToken);
            if (point.uiDwellTime <= kMaxDwellTime) {
                AddNumberChild(xml, "DwellTime", point.uiDwellTime);
            }
            AddNumberChild(xml, "Speed", point.uiSpeed <= kMaxSpeed ? point.uiSpeed : kMaxSpeed);
            xml.OutOfElem();
        }
        xml.OutOfElem();
        xml.OutOfElem();
    }
    xml.GetRootPos();
    unsigned int length = 0;
    const char* text = xml.GetXMLStream(length);
    KEP_LOGLINE_DEBUG("Build cruise track xml info is:%s", text != nullptr ? text : "");
    return 0;
}

int CVuzDevicePtzSession::HandleDelCruiseTrackReq(ACE_Message_Block* pMb) {
    KEP_LOGLINE_INFO(kTitle, "%s", "Handle del cruise track req from scu begin.");
    VESK::CXml xml;
    int result = ReadXmlBody(pMb, xml);
    if (result != 0) {
        return result;
    }
    MSG_PTZ_DEL_CRUISE_TRACK_REQ req;
    std::memset(&req, 0, sizeof(req));
    const char* camera = Required(xml, "Content/CruiseTrackInfo/CameraCode", "Point pCameraCode is null.");
    if (camera == nullptr) return KEP_FAIL;
    const std::string cameraCode = camera;
    if (Required(xml, "Content/CruiseTrackInfo/DevCode", "Point pDevCode is null.") == nullptr) return KEP_FAIL;
    const char* text = Required(xml, "Content/CruiseTrackInfo/CruiseNO", "Point pCruiseNO is null.");
    if (text == nullptr) return KEP_FAIL;
    long long value = 0;
    if (!Number("CruiseNO", text, 0, kMaxIndex, value)) return KEP_XML_INVALID;
    req.nInCruiseIndex = static_cast<int32_t>(value);
    text = Required(xml, "Content/CruiseTrackInfo/CruiseToken", "Point pCruiseToken is null.");
    if (text == nullptr) return KEP_FAIL;
    if (!CopyBounded(req.strCruiseToken, text)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTitle, "%s", "strncpy_s strCruiseToken failed!");
        return KEP_FAIL;
    }
    CLensDevice* lens = nullptr;
    CAdapterLensBase* adapterLens = nullptr;
    result = LensGuard(cameraCode.c_str(), lens, adapterLens);
    if (result == KEP_VUZ_FIND_LENS_INVALID) {
        return result;
    }
    if (result != 0 || adapterLens->DelCruiseTrackReq(req) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR, kTitle, "Lens[%s]: Del cruise track req failed!",
                          cameraCode.c_str());
        return KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR;
    }
    KEP_LOGLINE_INFO(kTitle, "%s", "Handle del cruise track req from scu end with success.");
    return 0;
}

}  // namespace BP
