// CT28181Lens: presets, guard (home) position and cruise tracks.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzErrorMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_sdk.h"

namespace {

// The preset-answer collection window: empty polls of 10 ms.
const int kPresetPolls = 200;
// The wait for the home-position answer.
const int kHomePositionWaitMs = 2000;

// Copies text into a fixed field; false (field untouched) when it does not fit.
bool CopyField(char* field, size_t size, const std::string& text) {
    if (text.size() >= size) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

int CT28181Lens::SetPresetParam(MSG_PTZ_SET_PRESET_REQ& req) {
    const std::string dev = GetParentDev().GetMainDevID();
    const int index = req.index;
    if (index < 1 || index > 255) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens set preset failed.",
                          "Param is invalid, t28181 device[%s], t28181 lens[%s].", dev.c_str(), GetSubDevID());
        return KEP_FAIL;
    }
    char word[17] = {0};
    if (Param2PresetCmd(0x100B, static_cast<uint8_t>(index), word, sizeof(word)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens set preset failed.",
                          "Param to preset cmd failed, t28181 device[%s], t28181 lens[%s].", dev.c_str(),
                          GetSubDevID());
        return KEP_FAIL;
    }
    std::string text(word);
    CVuzUtility::Instance().toUpper(text);
    // The device's answer decides: a refused or unanswered preset fails.
    return SendPtzCmd(CT28181SDK::GetT28181CmdSn(), text, "5", true);
}

int CT28181Lens::DelPresetParam(const MSG_PTZ_DEL_PRESET_REQ& req) {
    const int index = req.index;
    char word[17] = {0};
    if (Param2PresetCmd(0x100C, static_cast<uint8_t>(index & 0xFF), word, sizeof(word)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens delete preset failed.", "lens[%s]", GetSubDevID());
        return KEP_FAIL;
    }
    std::string text(word);
    CVuzUtility::Instance().toUpper(text);
    return SendPtzCmd(CT28181SDK::GetT28181CmdSn(), text, "5", true);
}

int CT28181Lens::GetPresetParam(std::list<_MSG_PTZ_GET_PRESET_RSP>& presets) {
    const std::string body = CMsgTrans::BuildBody(
        "UTF-8", "Query",
        {{"CmdType", "PresetQuery"}, {"SN", CT28181SDK::GetT28181CmdSn()}, {"DeviceID", m_strT28181DeviceID}});
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens get preset list failed.", "%s", "Point pT28181Dev is null.");
        return KEP_FAIL;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutexListStPtzPresetInfo);
        m_listStPtzPresetInfo.clear();
    }
    const int type = dev->GetDevSipProtocolType();
    if (SendToDevice(body, m_strT28181DeviceID) == 1) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR,
                          type == DEV_SIP_PROTOCOL_TYPE_GB35114 ? "T35114 lens get preset list failed."
                                                                : "T28181 lens get preset list failed.",
                          "device[%s] lens[%s]", dev->GetMainDevID().c_str(), GetSubDevID());
        VUZErrorMgr::getInstance()->reportHstError(dev->GetSCULinkID().c_str(), dev->GetMainDevID().c_str(),
                                                   GetSubDevID(), 1, "T28181SDK: Get Preset.",
                                                   "errorMsg[Send Msg Error]");
        return KEP_FAIL;
    }
    int empty = 0;
    while (empty < kPresetPolls) {
        std::string text;
        bool got = false;
        {
            std::lock_guard<std::mutex> lock(m_mutexListStPtzPresetInfo);
            if (!m_listStPtzPresetInfo.empty()) {
                text = m_listStPtzPresetInfo.front();
                m_listStPtzPresetInfo.pop_front();
                got = true;
            }
        }
        if (!got) {
            ++empty;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (text.empty()) continue;
        const int ret = ParseSipPresetListXml(text, presets);
        if (ret != 0) return ret;
    }
    KEP_LOGLINE_DEBUG(
        "T28181 lens parse preset getting timeout. The result listPtzPresetInfo.size()[%lu] is "
        "complete. t28181 device[%s] lens[%s].",
        static_cast<unsigned long>(presets.size()), dev->GetMainDevID().c_str(), GetSubDevID());
    return 0;
}

int CT28181Lens::ParseSipPresetListXml(const std::string& xmlText, std::list<_MSG_PTZ_GET_PRESET_RSP>& presets) {
    const std::string dev = GetParentDev().GetMainDevID();
    const bool gb2312 = xmlText.find("gb2312") != std::string::npos || xmlText.find("GB2312") != std::string::npos;
    auto fail = [&](const char* detail) {
        VUZErrorMgr::getInstance()->reportHstError(GetParentDev().GetSCULinkID().c_str(), dev.c_str(), GetSubDevID(),
                                                   KEP_VUZ_GET_PRESET_ERROR,
                                                   "T28181SDK: Get Preset Position: parse preset list.", "%s", detail);
        return KEP_VUZ_GET_PRESET_ERROR;
    };
    VESK::CXml xml;
    if (!xml.Parse(xmlText.c_str())) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, "T28181 lens parse preset list failed.",
                          "Parse XML[%s] msg failed, t28181 device[%s] lens[%s].", xmlText.c_str(), dev.c_str(),
                          GetSubDevID());
        return fail("errorMsg[the xml struct is invalid]");
    }
    if (!xml.FindElem("Response") || !xml.IntoElem()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, "T28181 lens parse preset list failed.",
                          "Response is not found, T28181 device[%s] lens[%s].", dev.c_str(), GetSubDevID());
        return fail("errorMsg[the xml node 'Response' not found]");
    }
    if (!xml.FindElem("PresetList")) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, "T28181 lens parse preset list failed.",
                          "PresetList is not found, T28181 device[%s] lens[%s].", dev.c_str(), GetSubDevID());
        return fail("errorMsg[the xml node 'PresetList' not found]");
    }
    if (!xml.IntoElem()) return 0;  // no Item
    bool more = xml.FindElem("Item");
    while (more) {
        const bool isItem = std::strcmp(xml.GetElem() != nullptr ? xml.GetElem() : "", "Item") == 0;
        if (isItem && xml.IntoElem()) {
            _MSG_PTZ_GET_PRESET_RSP record;
            std::memset(&record, 0, sizeof(record));
            CopyField(record.strCamID, sizeof(record.strCamID), GetSubDevID());
            CopyField(record.strDevID, sizeof(record.strDevID), dev);
            bool keep = true;
            if (xml.FindElem("PresetID")) {
                const char* id = xml.GetElemValue();
                if (id == nullptr || id[0] == '\0') {
                    KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, "T28181 lens parse preset list failed.",
                                      "The Preset id attribute is not found, T28181 device[%s] lens[%s].", dev.c_str(),
                                      GetSubDevID());
                    keep = false;
                } else {
                    record.index = std::atoi(id);
                }
            }
            if (keep && xml.FindElem("PresetName")) {
                const char* value = xml.GetElemValue();
                std::string name = value != nullptr ? value : "";
                if (gb2312 && !name.empty()) {
                    std::string converted;
                    CVuzUtility::Instance().ConvertCharacterSet(
                        "GB2312", name.c_str(), static_cast<unsigned int>(name.size()), "UTF-8", converted, 1024);
                    name = converted;
                }
                if (!CopyField(record.strName, sizeof(record.strName), name)) {
                    KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, "T28181 lens parse preset list failed.",
                                      "strncpy_s Preset name fail, T28181 device[%s] lens[%s].", dev.c_str(),
                                      GetSubDevID());
                    keep = false;
                }
            }
            if (keep) presets.push_back(record);
            xml.OutOfElem();
        }
        more = xml.NextElem();
    }
    return 0;
}

int CT28181Lens::SetPresetInfo(const char* info) {
    if (info == nullptr) return 0;
    {
        std::lock_guard<std::mutex> lock(m_mutexListStPtzPresetInfo);
        m_listStPtzPresetInfo.emplace_back(info);
    }
    KEP_LOGLINE_INFO("T28181 lens preset answer.", "SetPresetInfo[%s]", info);
    return 0;
}

int CT28181Lens::SetHomePostionInfo(const char* info) {
    std::lock_guard<std::mutex> lock(m_mutexListStPtzPresetInfo);
    m_strHomePostionInfo = info != nullptr ? info : "";
    return 0;
}

int CT28181Lens::SendSetGuardPositionCmd(const std::string& sn, const std::string& enabled,
                                         const std::string& resetTime, const std::string& presetIndex) {
    std::string deviceId = m_strT28181DeviceID;
    CT28181Dev* dev = T28181Parent();
    if (dev != nullptr) dev->Transfer2CameraID(deviceId);
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Control");
    xml.AddChildElem("CmdType");
    xml.IntoElem();
    xml.SetElemValue("DeviceControl");
    xml.AddElem("SN");
    xml.SetElemValue(sn.c_str());
    xml.AddElem("DeviceID");
    xml.SetElemValue(deviceId.c_str());
    xml.AddElem("HomePosition");
    xml.AddChildElem("Enabled");
    xml.IntoElem();
    xml.SetElemValue(enabled.c_str());
    xml.AddElem("ResetTime");
    xml.SetElemValue(resetTime.c_str());
    xml.AddElem("PresetIndex");
    xml.SetElemValue(presetIndex.c_str());
    return SendToDevice(XmlText(xml), m_strT28181DeviceID) == 0 ? 0 : KEP_FAIL;
}

int CT28181Lens::SetGuardPositionParam(const MSG_PTZ_SET_HOME_POSITION_REQ& req) {
    const int index = req.iPresetIndex;
    const int wait = req.iWaitTime;
    if (index < 1 || index > 255) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens set guard position failed.",
                          "Param is invalid, t28181 device[%s], t28181 lens[%s].",
                          GetParentDev().GetMainDevID().c_str(), GetSubDevID());
        return KEP_FAIL;
    }
    char waitText[5] = {0};
    const int n = std::snprintf(waitText, sizeof(waitText), "%d", wait);
    if (n < 0 || n >= static_cast<int>(sizeof(waitText))) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens set guard position failed.", "%s", "snprintf_s chWaitTime failed");
        return KEP_FAIL;
    }
    // A guard position that could not be sent (no device object, refused by
    // the stack) is reported as failed.
    return SendSetGuardPositionCmd(CT28181SDK::GetT28181CmdSn(), req.bEnabled ? "1" : "0", waitText,
                                   std::to_string(index));
}

int CT28181Lens::GetGuardPositionParam(MSG_PTZ_GET_HOME_POSITION_RSP& rsp) {
    const std::string body = CMsgTrans::BuildBody(
        "UTF-8", "Query",
        {{"CmdType", "HomePositionQuery"}, {"SN", CT28181SDK::GetT28181CmdSn()}, {"DeviceID", m_strT28181DeviceID}});
    CT28181Dev* dev = T28181Parent();
    if (dev == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens get home position failed.", "%s", "Point pT28181Dev is null.");
        return KEP_FAIL;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutexListStPtzPresetInfo);
        m_strHomePostionInfo.clear();
    }
    const int type = dev->GetDevSipProtocolType();
    if (SendToDevice(body, m_strT28181DeviceID) == 1) {
        const bool t35114 = type == DEV_SIP_PROTOCOL_TYPE_GB35114;
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_GUARD_ERROR,
                          t35114 ? "T35114 lens get home position failed." : "T28181 lens get home position failed.",
                          "%s device[%s] lens[%s].", t35114 ? "t35114" : "t28181", dev->GetMainDevID().c_str(),
                          GetSubDevID());
        return KEP_VUZ_GET_GUARD_ERROR;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kHomePositionWaitMs));
    std::string answer;
    {
        std::lock_guard<std::mutex> lock(m_mutexListStPtzPresetInfo);
        answer = m_strHomePostionInfo;
    }
    return ParseSipHomePositionXml(answer, rsp);
}

int CT28181Lens::ParseSipHomePositionXml(const std::string& xmlText, MSG_PTZ_GET_HOME_POSITION_RSP& rsp) {
    const std::string dev = GetParentDev().GetMainDevID();
    auto fail = [&](const char* detail) {
        VUZErrorMgr::getInstance()->reportHstError(
            GetParentDev().GetSCULinkID().c_str(), dev.c_str(), GetSubDevID(), KEP_VUZ_GET_PRESET_ERROR,
            "T28181SDK: Get Preset Position: parse home position.", "%s", detail);
        return KEP_VUZ_GET_PRESET_ERROR;
    };
    const char* title = "T28181 lens parse home position failed.";
    VESK::CXml xml;
    if (xmlText.empty() || !xml.Parse(xmlText.c_str())) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, title, "Parse XML[%s] msg failed, t28181 device[%s] lens[%s].",
                          xmlText.c_str(), dev.c_str(), GetSubDevID());
        return fail("errorMsg[the xml struct is invalid]");
    }
    if (!xml.FindElem("Response") || !xml.IntoElem()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, title, "Response is not found, T28181 device[%s] lens[%s].",
                          dev.c_str(), GetSubDevID());
        return fail("errorMsg[xml node 'Response' not found");
    }
    if (!xml.FindElem("HomePosition") || !xml.IntoElem()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, title, "HomePosition is not found, T28181 device[%s] lens[%s].",
                          dev.c_str(), GetSubDevID());
        return fail("errorMsg[xml node 'Response/HomePosition' not found]");
    }
    if (xml.FindElem("Enabled")) {
        const char* v = xml.GetElemValue();
        if (v == nullptr || v[0] == '\0') {
            return fail("errorMsg[the xml Value of node 'Response/HomePosition/Enabled' is invalid]");
        }
        if (std::strcmp(v, "1") == 0) {
            rsp.bEnabled = true;
        } else if (std::strcmp(v, "0") == 0) {
            rsp.bEnabled = false;
        } else {
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, title, "Enabled is not found, T28181 device[%s] lens[%s].",
                              dev.c_str(), GetSubDevID());
            return fail("errorMsg[the xml Value of node 'Response/HomePosition/Enabled' is invalid");
        }
    }
    if (xml.FindElem("ResetTime")) {
        const char* v = xml.GetElemValue();
        if (v == nullptr || v[0] == '\0') {
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, title, "ResetTime is not found, T28181 device[%s] lens[%s].",
                              dev.c_str(), GetSubDevID());
            return fail("errorMsg[the xml Value of node 'Response/HomePosition/ResetTime' is invalid]");
        }
        rsp.iWaitTime = std::atoi(v);
    }
    if (xml.FindElem("PresetIndex")) {
        const char* v = xml.GetElemValue();
        if (v == nullptr || v[0] == '\0') {
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, title, "PresetIndex is not found, T28181 device[%s] lens[%s].",
                              dev.c_str(), GetSubDevID());
            return fail("errorMsg[the xml Value of node 'Response/HomePosition/PresetIndex' is invalid]");
        }
        rsp.iPresetIndex = std::atoi(v);
    }
    if (!CopyField(rsp.strCamID, sizeof(rsp.strCamID), GetSubDevID())) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s stGetGuardPosition.strCamID failed!");
        return KEP_FAIL;
    }
    if (!CopyField(rsp.strDevID, sizeof(rsp.strDevID), dev)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", "strncpy_s stGetGuardPosition.strDevID failed!");
        return KEP_FAIL;
    }
    return 0;
}

// ---- cruise tracks ----

int CT28181Lens::SendCruiseAddCmd(const std::string& sn, const std::string& deviceId, const std::string& cmd,
                                  const std::string& priority) {
    KEP_LOGLINE_INFO("T28181 lens cruise.", "%s", "T28181 lens send cruise add cmd begin.");
    return SendPtzCmdTo(deviceId, sn, cmd, priority, false);
}

int CT28181Lens::SendCruiseSpeedCmd(const std::string& sn, const std::string& deviceId, const std::string& cmd,
                                    const std::string& priority) {
    KEP_LOGLINE_INFO("T28181 lens cruise.", "%s", "T28181 lens send cruise speed cmd begin.");
    return SendPtzCmdTo(deviceId, sn, cmd, priority, false);
}

int CT28181Lens::SendCruiseTimeCmd(const std::string& sn, const std::string& deviceId, const std::string& cmd,
                                   const std::string& priority) {
    KEP_LOGLINE_INFO("T28181 lens cruise.", "%s", "T28181 lens send cruise time cmd begin.");
    return SendPtzCmdTo(deviceId, sn, cmd, priority, false);
}

int CT28181Lens::SetCruiseTrackReq(const MSG_PTZ_SET_CRUISE_TRACK_REQ& req, MSG_PTZ_SET_CRUISE_TRACK_RSP&) {
    const std::string dev = GetParentDev().GetMainDevID();
    const uint32_t n = req.uiCruiseNO;
    if (std::find(m_vecCruiseTrack.begin(), m_vecCruiseTrack.end(), n) != m_vecCruiseTrack.end()) {
        KEP_LOGLINE_INFO("T28181 lens set cruise track.",
                         "Already has cruise track of this cruise number, t28181 device[%s], t28181 lens[%s].",
                         dev.c_str(), GetSubDevID());
        char word[17] = {0};
        Param2DelCruiseTrackCmd(static_cast<uint8_t>(n & 0xFF), word, sizeof(word));
        std::string text(word);
        CVuzUtility::Instance().toUpper(text);
        SendPtzCmd(CT28181SDK::GetT28181CmdSn(), text, "5");
    } else {
        if (n < 1 || n > 255) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens handle set cruise track request failed.",
                              "The param is invalid, t28181 device[%s], t28181 lens[%s].", dev.c_str(), GetSubDevID());
            VUZErrorMgr::getInstance()->reportError(dev.c_str(), GetSubDevID(), 1, "T28181SDK: Set Curise Track",
                                                    "errorMsg[Curise Para NO is invalid], param is CruiseNO[%d].",
                                                    static_cast<int>(n));
            return KEP_FAIL;
        }
        m_vecCruiseTrack.push_back(n);
    }
    const size_t points = sizeof(req.enCruisePointList) / sizeof(req.enCruisePointList[0]);
    for (size_t i = 0; i < points; ++i) {
        const _CRUISE_PARAM point = req.enCruisePointList[i];
        if (point.uiPresetIndex == 0) break;
        char add[17] = {0}, speed[17] = {0}, dwell[17] = {0};
        int ret = Param2AddCruisePresetCmd(TYPE_ADD_CURISE_PRESET, n, point, add, sizeof(add));
        if (ret != 0) {
            KEP_LOGLINE_ERROR(ret, "T28181 lens set cruise track failed.",
                              "Param to add preset cmd failed, t28181 device[%s], t28181 lens[%s].", dev.c_str(),
                              GetSubDevID());
            return ret;
        }
        ret = Param2AddCruisePresetCmd(TYPE_SET_CURISE_SPEED, n, point, speed, sizeof(speed));
        if (ret != 0) {
            KEP_LOGLINE_ERROR(ret, "T28181 lens set cruise track failed.",
                              "Param to set cruise track speed cmd failed, t28181 device[%s], t28181 lens[%s].",
                              dev.c_str(), GetSubDevID());
            return ret;
        }
        ret = Param2AddCruisePresetCmd(TYPE_SET_CURISE_TIME, n, point, dwell, sizeof(dwell));
        if (ret != 0) {
            KEP_LOGLINE_ERROR(ret, "T28181 lens set cruise track failed.",
                              "Param to set cruise track time cmd failed, t28181 device[%s], t28181 lens[%s].",
                              dev.c_str(), GetSubDevID());
            return ret;
        }
        std::string addText(add), speedText(speed), dwellText(dwell);
        CVuzUtility& util = CVuzUtility::Instance();
        util.toUpper(addText);
        util.toUpper(speedText);
        util.toUpper(dwellText);
        if (SendCruiseAddCmd(CT28181SDK::GetT28181CmdSn(), m_strT28181DeviceID, addText, "5") != 0 ||
            SendCruiseSpeedCmd(CT28181SDK::GetT28181CmdSn(), m_strT28181DeviceID, speedText, "5") != 0 ||
            SendCruiseTimeCmd(CT28181SDK::GetT28181CmdSn(), m_strT28181DeviceID, dwellText, "5") != 0) {
            return KEP_FAIL;  // not sent: the track is not set
        }
    }
    return 0;
}

int CT28181Lens::GetCruiseTrackReq(MSG_PTZ_GET_CRUISE_TRACK_RSP&) { return KEP_VUZ_DEV_UN_SUPPORT; }

int CT28181Lens::DelCruiseTrackReq(const MSG_PTZ_DEL_CRUISE_TRACK_REQ& req) {
    const int n = req.nInCruiseIndex;
    char word[17] = {0};
    if (Param2DelCruiseTrackCmd(static_cast<uint8_t>(n & 0xFF), word, sizeof(word)) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens handle delete cruise track request failed.",
                          "Param to delete cruise track cmd failed, t28181 device[%s], t28181 lens[%s].",
                          GetParentDev().GetMainDevID().c_str(), GetSubDevID());
        return KEP_FAIL;
    }
    const std::string sn = CT28181SDK::GetT28181CmdSn();
    std::string text(word);
    CVuzUtility::Instance().toUpper(text);
    auto it = std::find(m_vecCruiseTrack.begin(), m_vecCruiseTrack.end(), static_cast<uint32_t>(n));
    if (it != m_vecCruiseTrack.end()) m_vecCruiseTrack.erase(it);
    return SendPtzCmd(sn, text, "5");
}
