// CT28181Lens: the PTZ command word, PTZ control, auto scan, 3D positioning,
// absolute move and position.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_sdk.h"

namespace {

// How long a PTZ word whose outcome matters waits for the device's answer.
const unsigned int kPtzAnswerWaitSec = 3;

// Root of the private extension's messages (absolute move, position).
const char kPrivateRoot[] = "PrivateExtension";

// Writes the 8-byte word with its fixed head and checksum as 16 lower-case
// hex digits; false when it does not fit.
bool WriteWord(uint8_t b4, uint8_t b5, uint8_t b6, uint8_t b7, char* out, uint32_t size) {
    const uint8_t b1 = 0xA5, b2 = 0x0F, b3 = 0x01;
    const uint8_t sum = static_cast<uint8_t>((b1 + b2 + b3 + b4 + b5 + b6 + b7) % 256);
    if (out == nullptr || size < 17) return false;
    const int n = std::snprintf(out, size, "%02x%02x%02x%02x%02x%02x%02x%02x", b1, b2, b3, b4, b5, b6, b7, sum);
    return n == 16;
}

int AreaType() { return std::atoi(CVuzConfigMgr::Instance()->GetConfValue("SUPPORT_AREA_TYPE", "0").c_str()); }

}  // namespace

void CT28181Lens::Param2PtzSpeedForPtzMove(uint32_t level, uint8_t& speed) {
    static const uint8_t kMove[] = {0x19, 0x32, 0x4B, 0x64, 0x7D, 0x96, 0xAF, 0xC8, 0xE1, 0xFF};
    speed = level >= 1 && level <= 10 ? kMove[level - 1] : 0x7D;
}

void CT28181Lens::Param2PtzSpeedForZoom(uint32_t level, uint8_t& speed) {
    static const uint8_t kZoom[] = {0x10, 0x30, 0x50, 0x70, 0x90, 0xA0, 0xC0, 0xD0, 0xE0, 0xF0};
    speed = level >= 1 && level <= 10 ? kZoom[level - 1] : 0x90;
}

int CT28181Lens::Param2PtzCmd(uint16_t controlCode, uint32_t ulParam, uint8_t ucParam, char* ptzCmd, uint32_t size) {
    uint16_t code = controlCode;
    if (ucParam == 3 && ((code >= 0x1002 && code <= 0x1009) || (code >= 0x2001 && code <= 0x2006))) {
        code = 0x1001;
        KEP_LOGLINE_INFO("T28181 lens ptz stop.", "OpCode[0x%4x], Param1[%d], Param2[%u].", code, ucParam, ulParam);
    }
    uint8_t speed = 0;
    if (code == 0x2003 || code == 0x2004) {
        Param2PtzSpeedForZoom(ulParam, speed);
    } else if (code == 0x100B || code == 0x100C || code == 0x100D || code == 0x1020 || code == 0x1021) {
        speed = ucParam;
    } else {
        Param2PtzSpeedForPtzMove(ulParam, speed);
    }
    uint8_t b4 = 0, b5 = 0, b6 = 0, b7 = 0;
    switch (code) {
        case 0x1001:
            b4 = m_enPtzRunningType == FI_CMD_RUNNING ? 0x40 : 0x00;
            m_enPtzRunningType = NO_CMD_RUNNING;
            break;
        case 0x1002:
        case 0x1003:
            b4 = code == 0x1002 ? 0x08 : 0x04;
            b6 = speed;
            m_enPtzRunningType = PTZ_CMD_RUNNING;
            break;
        case 0x1004:
        case 0x1007:
            b4 = code == 0x1004 ? 0x02 : 0x01;
            b5 = speed;
            m_enPtzRunningType = PTZ_CMD_RUNNING;
            break;
        case 0x1005:
        case 0x1006:
        case 0x1008:
        case 0x1009:
            b4 = code == 0x1005 ? 0x0A : code == 0x1008 ? 0x09 : code == 0x1006 ? 0x06 : 0x05;
            b5 = speed;
            b6 = speed;
            m_enPtzRunningType = PTZ_CMD_RUNNING;
            break;
        case 0x2003:
        case 0x2004:
            b4 = code == 0x2004 ? 0x10 : 0x20;
            b7 = speed;
            m_enPtzRunningType = PTZ_CMD_RUNNING;
            break;
        case 0x2001:
        case 0x2002:
            b4 = code == 0x2001 ? 0x44 : 0x48;
            b6 = speed;
            m_enPtzRunningType = FI_CMD_RUNNING;
            break;
        case 0x2005:
        case 0x2006:
            b4 = code == 0x2005 ? 0x42 : 0x41;
            b5 = speed;
            b7 = speed;
            m_enPtzRunningType = FI_CMD_RUNNING;
            break;
        case 0x100B:
        case 0x100C:
        case 0x100D:
            b4 = code == 0x100B ? 0x81 : code == 0x100C ? 0x83 : 0x82;
            b6 = ucParam;
            break;
        case 0x1020:
            b4 = 0x88;
            b5 = ucParam;
            break;
        case 0x1021:
            b5 = ucParam;
            break;
        case 0x1024:
            b4 = 0x89;
            b5 = ucParam;
            b6 = ulParam == 0 ? 1 : 2;
            break;
        case 0x1025:
            b4 = 0x8A;
            b5 = ucParam;
            b6 = static_cast<uint8_t>(ulParam & 0xFF);
            b7 = static_cast<uint8_t>((ulParam & 0xF00) >> 4);
            break;
        case 0x1065:
            b4 = 0x89;
            b5 = ucParam;
            break;
        default:
            break;
    }
    if (!WriteWord(b4, b5, b6, b7, ptzCmd, size)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens ptz cmd failed.", "%s", "snprintf_s strPtzCmd failed");
        return KEP_FAIL;
    }
    return 0;
}

int CT28181Lens::Param2PresetCmd(uint16_t controlCode, uint8_t index, char* presetCmd, uint32_t size) {
    uint8_t b4 = 0;
    if (controlCode == 0x100B) {
        b4 = 0x81;
    } else if (controlCode == 0x100C) {
        b4 = 0x83;
    } else {
        return KEP_FAIL;
    }
    if (!WriteWord(b4, 0, index, 0, presetCmd, size)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens preset cmd failed.", "%s", "snprintf_s strPresetCmd failed");
        return KEP_FAIL;
    }
    return 0;
}

int CT28181Lens::Param2DelCruiseTrackCmd(uint8_t index, char* presetCmd, uint32_t size) {
    if (!WriteWord(0x85, index, 0, 0, presetCmd, size)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens cruise cmd failed.", "%s", "snprintf_s strPresetCmd failed");
        return KEP_FAIL;
    }
    return 0;
}

int CT28181Lens::Param2AddCruisePresetCmd(_enCuriseOptionType type, unsigned int cruise, const _CRUISE_PARAM& point,
                                          char* cruiseCmd, unsigned int size) {
    uint8_t b4 = 0;
    uint32_t value = 0;
    switch (type) {
        case TYPE_ADD_CURISE_PRESET:
            b4 = 0x84;
            value = point.uiPresetIndex;
            break;
        case TYPE_SET_CURISE_SPEED:
            b4 = 0x86;
            value = point.uiSpeed;
            break;
        case TYPE_SET_CURISE_TIME:
            b4 = 0x87;
            value = point.uiDwellTime;
            break;
        default:
            return KEP_FAIL;
    }
    const uint8_t b7 = type == TYPE_ADD_CURISE_PRESET ? 0 : static_cast<uint8_t>(((value >> 8) & 0xF) << 4);
    if (!WriteWord(b4, static_cast<uint8_t>(cruise & 0xFF), static_cast<uint8_t>(value & 0xFF), b7, cruiseCmd, size)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens cruise cmd failed.", "%s", "snprintf_s chCruiseCmd failed");
        return KEP_FAIL;
    }
    return 0;
}

int CT28181Lens::SendPtzCmd(const std::string& sn, const std::string& ptzCmd, const std::string& ctrlPriority,
                            bool waitAnswer) {
    return SendPtzCmdTo(m_strT28181DeviceID, sn, ptzCmd, ctrlPriority, waitAnswer);
}

int CT28181Lens::SendPtzCmdTo(const std::string& targetId, const std::string& sn, const std::string& ptzCmd,
                              const std::string& ctrlPriority, bool waitAnswer) {
    std::string deviceId = targetId;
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
    xml.AddElem("PTZCmd");
    xml.SetElemValue(ptzCmd.c_str());
    xml.AddElem("Info");
    xml.AddChildElem("ControlPriority");
    xml.IntoElem();
    xml.SetElemValue(ctrlPriority.c_str());
    xml.OutOfElem();
    xml.OutOfElem();
    if (waitAnswer) {
        if (dev == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens send ptz cmd failed.", "%s", "Point pT28181Dev is null.");
            return KEP_FAIL;
        }
        std::string ignored;
        int status = 0;
        if (SendSyncMessageReq(XmlText(xml), ignored, "", kPtzAnswerWaitSec, &status, targetId) != 0 || status < 200 ||
            status >= 300) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens send ptz cmd failed.",
                              "device[%s] lens[%s] cmd[%s] refused or not answered, status %d",
                              GetParentDev().GetMainDevID().c_str(), m_strT28181DeviceID.c_str(), ptzCmd.c_str(),
                              status);
            return KEP_FAIL;
        }
        return 0;
    }
    const int sent = SendToDevice(XmlText(xml), targetId);
    if (sent == KEP_FAIL && dev == nullptr) return KEP_FAIL;  // logged by SendToDevice
    if (sent != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens send ptz cmd failed.", "device[%s] lens[%s] cmd[%s]",
                          GetParentDev().GetMainDevID().c_str(), m_strT28181DeviceID.c_str(), ptzCmd.c_str());
        return KEP_FAIL;
    }
    return 0;
}

int CT28181Lens::PtzControlReq(const MSG_PTZ_CTRL_REQ& req) {
    const std::string dev = GetParentDev().GetMainDevID();
    if (req.uiOpCode == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens handle ptz control request failed.",
                          "The opcode param is invalid, t28181 device[%s], t28181 lens[%s].", dev.c_str(),
                          GetSubDevID());
        return KEP_FAIL;
    }
    if (req.uiOpCode == 0x1016) return HandleAbsoluteMove(req);
    if (req.uiOpCode == 0x7001) {
        char location1[129] = {0};
        char location2[129] = {0};
        if (strnlen(req.iParam1, sizeof(req.iParam1)) >= sizeof(location1) ||
            strnlen(req.iParam2, sizeof(req.iParam2)) >= sizeof(location2)) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens handle ptz control request failed.", "%s",
                              "strncpy_s location1 failed!");
            return KEP_FAIL;
        }
        std::memcpy(location1, req.iParam1, strnlen(req.iParam1, sizeof(req.iParam1)));
        std::memcpy(location2, req.iParam2, strnlen(req.iParam2, sizeof(req.iParam2)));
        return TransParamAndSend3DPtzCmd(location1, location2);
    }
    if (req.uiOpCode == 0x7002) return HandleAutoScan(req);
    const std::string p1(req.iParam1, strnlen(req.iParam1, sizeof(req.iParam1)));
    const std::string p2(req.iParam2, strnlen(req.iParam2, sizeof(req.iParam2)));
    const long ucParam = std::strtol(p1.c_str(), nullptr, 10);
    const unsigned long ulParam = std::strtoul(p2.c_str(), nullptr, 10);
    if (ucParam < 0 || ucParam > 255) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens handle ptz control request failed.",
                          "The iParam1 param is invalid, t28181 device[%s], t28181 lens[%s].", dev.c_str(),
                          GetSubDevID());
        return KEP_FAIL;
    }
    char word[17] = {0};
    if (Param2PtzCmd(req.uiOpCode, static_cast<uint32_t>(ulParam), static_cast<uint8_t>(ucParam), word, sizeof(word)) !=
        0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens handle ptz control request failed.",
                          "Param to ptz cmd failed, t28181 device[%s], t28181 lens[%s].", dev.c_str(), GetSubDevID());
        return KEP_FAIL;
    }
    std::string text(word);
    CVuzUtility::Instance().toUpper(text);
    return SendPtzCmd(CT28181SDK::GetT28181CmdSn(), text, "5");
}

int CT28181Lens::HandleAutoScanSpeed(uint32_t speed, uint8_t group) {
    char word[17] = {0};
    int ret = Param2PtzCmd(0x1025, speed, group, word, sizeof(word));
    if (ret != 0) return ret;
    std::string text(word);
    CVuzUtility::Instance().toUpper(text);
    KEP_LOGLINE_INFO("T28181 lens auto scan speed.", "cmd = [%s].", text.c_str());
    return SendPtzCmd(CT28181SDK::GetT28181CmdSn(), text, "5");
}

int CT28181Lens::HandleAutoScanStart(uint8_t group) {
    char word[17] = {0};
    int ret = Param2PtzCmd(0x1065, 0, group, word, sizeof(word));
    if (ret != 0) return ret;
    std::string text(word);
    CVuzUtility::Instance().toUpper(text);
    KEP_LOGLINE_INFO("T28181 lens auto scan start.", "cmd = [%s].", text.c_str());
    return SendPtzCmd(CT28181SDK::GetT28181CmdSn(), text, "5");
}

int CT28181Lens::HandleAutoScan(const MSG_PTZ_CTRL_REQ& req) {
    const long group = std::strtol(req.iParam1, nullptr, 10);
    const long level = std::strtol(req.iParam2, nullptr, 10);
    if (group < 0 || group > 255 || level < 1 || level > 10) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181 lens handle auto scan failed.",
                          "The iParam1 param is invalid, iGroupID[%ld], speed[%ld].", group, level);
        return KEP_FAIL;
    }
    int ret = HandleAutoScanSpeed(static_cast<uint32_t>(level * 409), static_cast<uint8_t>(group));
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "T28181 lens handle auto scan failed.", "%s", "set speed failed.");
        return ret;
    }
    ret = HandleAutoScanStart(static_cast<uint8_t>(group));
    if (ret != 0) {
        KEP_LOGLINE_ERROR(ret, "T28181 lens handle auto scan failed.", "%s", "set start failed.");
        return ret;
    }
    return 0;
}

int CT28181Lens::TransParamAndSend3DPtzCmd(const char* location1, const char* location2) {
    if (location1 == nullptr || location2 == nullptr) return KEP_PARA_INVALID;
    const char* c1 = std::strchr(location1, ',');
    const char* c2 = std::strchr(location2, ',');
    if (c1 == nullptr || c2 == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "T28181Lens PTZFastLocate Req Wrong Param", "ulParam1[%s], ulParam2[%s]",
                          location1, location2);
        return KEP_PARA_INVALID;
    }
    const int x1 = std::atoi(location1), y1 = std::atoi(c1 + 1);
    const int x2 = std::atoi(location2), y2 = std::atoi(c2 + 1);
    const int midX = (x1 + x2) / 2, midY = (y1 + y2) / 2;
    const int lengthX = std::abs(x2 - x1), lengthY = std::abs(y2 - y1);
    return Send3DCmd(CT28181SDK::GetT28181CmdSn(), x2 < x1 ? "DragZoomOut" : "DragZoomIn", midX, midY, lengthX,
                     lengthY);
}

int CT28181Lens::Send3DCmd(const std::string& sn, const std::string& cmd, int midX, int midY, int lengthX,
                           int lengthY) {
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "UTF-8", "");
    xml.AddElem("Control");
    xml.AddChildElem("CmdType");
    xml.IntoElem();
    xml.SetElemValue("DeviceControl");
    xml.AddElem("SN");
    xml.SetElemValue(sn.c_str());
    xml.AddElem("DeviceID");
    xml.SetElemValue(m_strT28181DeviceID.c_str());
    xml.AddElem(cmd.c_str());
    const std::pair<const char*, std::string> values[] = {
        {"Length", "352"},
        {"Width", "288"},
        {"MidPointX", std::to_string(midX)},
        {"MidPointY", std::to_string(midY)},
        {"LengthX", std::to_string(lengthX)},
        {"LengthY", std::to_string(lengthY)},
    };
    xml.AddChildElem(values[0].first);
    xml.IntoElem();
    xml.SetElemValue(values[0].second.c_str());
    for (size_t i = 1; i < sizeof(values) / sizeof(values[0]); ++i) {
        xml.AddElem(values[i].first);
        xml.SetElemValue(values[i].second.c_str());
    }
    xml.OutOfElem();
    xml.OutOfElem();
    return SendToDevice(XmlText(xml), m_strT28181DeviceID) == 0 ? 0 : KEP_FAIL;
}

int CT28181Lens::ParsePtzAbsPosPara(const std::string& param, std::string& x, std::string& y, std::string& z) {
    const size_t first = param.find(',');
    const size_t last = param.rfind(',');
    if (first == std::string::npos || first == last || param.find(',', first + 1) != last) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "T28181Lens Ptz Control Req Wrong Param", "ulParam1[%s]", param.c_str());
        return KEP_PARA_INVALID;
    }
    x = param.substr(0, first);
    y = param.substr(first + 1, last - first - 1);
    z = param.substr(last + 1);
    return 0;
}

int CT28181Lens::parsePtzSpeedPara(const std::string& param, std::string& moveSpeed, std::string& zoomSpeed) {
    const size_t comma = param.find(',');
    if (comma == std::string::npos) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "T28181Lens Ptz Control Req Wrong Param", "ulParam2[%s]", param.c_str());
        return KEP_PARA_INVALID;
    }
    moveSpeed = param.substr(0, comma);
    zoomSpeed = param.substr(comma + 1);
    return 0;
}

int CT28181Lens::HandleAbsoluteMove(const MSG_PTZ_CTRL_REQ& req) {
    std::string x, y, z;
    const std::string p1(req.iParam1, strnlen(req.iParam1, sizeof(req.iParam1)));
    if (ParsePtzAbsPosPara(p1, x, y, z) != 0) return KEP_PARA_INVALID;
    const int area = AreaType();
    if (area == 1) return SetAbsoluteMove(x, y, z);
    if (area == 2) {
        std::string move, zoom;
        const std::string p2(req.iParam2, strnlen(req.iParam2, sizeof(req.iParam2)));
        if (parsePtzSpeedPara(p2, move, zoom) != 0) return KEP_PARA_INVALID;
        return setAbsoluteMove(x, y, z, move, zoom);
    }
    KEP_LOGLINE_ERROR(KEP_FAIL, "T28181Lens Handle Absolute Move Failed.", " strAreaType[%d] ", area);
    return KEP_FAIL;
}

int CT28181Lens::SetAbsoluteMove(const std::string& x, const std::string& y, const std::string& z) {
    if (T28181Parent() == nullptr) return KEP_VUZ_CONTROL_PTZ_ERROR;
    const std::string body = CMsgTrans::BuildBody("UTF-8", "Control",
                                                  {{"CmdType", "PTZControl"},
                                                   {"SN", CT28181SDK::GetT28181CmdSn()},
                                                   {"DeviceID", m_strT28181DeviceID},
                                                   {"Pan", x},
                                                   {"Tilt", y},
                                                   {"Zoom", z}});
    SendToDevice(body, m_strT28181DeviceID);
    return 0;
}

int CT28181Lens::setAbsoluteMove(const std::string& x, const std::string& y, const std::string& z,
                                 const std::string& moveSpeed, const std::string& zoomSpeed) {
    if (T28181Parent() == nullptr) return KEP_VUZ_CONTROL_PTZ_ERROR;
    const uint32_t param1 =
        static_cast<uint32_t>(std::atoi(x.c_str())) * 65536u + static_cast<uint32_t>(std::atoi(y.c_str()));
    const uint32_t param3 =
        static_cast<uint32_t>(std::atoi(z.c_str())) * 65536u + static_cast<uint32_t>(std::atoi(zoomSpeed.c_str()));
    VESK::CXml xml;
    xml.AddDeclaration("1.0", "utf-8", "");
    xml.AddElem(kPrivateRoot);
    xml.AddAttribute("Version", "1.0");
    xml.AddChildElem("Message");
    xml.IntoElem();
    xml.AddAttribute("Command", "CMD_PTZ_CONTROL");
    xml.AddAttribute("Type", "Req");
    xml.AddChildElem("Variable");
    xml.IntoElem();
    const std::pair<const char*, std::string> values[] = {
        {"PtzCmdType", "Control"},
        {"PtzCmdMode", "Parse"},
        {"PtzCmdID", CT28181SDK::GetT28181CmdSn()},
        {"PtzCmdParam1", std::to_string(static_cast<int32_t>(param1))},
        {"PtzCmdParam2", moveSpeed},
        {"PtzCmdParam3", std::to_string(static_cast<int32_t>(param3))},
    };
    xml.AddChildElem(values[0].first);
    xml.IntoElem();
    xml.SetElemValue(values[0].second.c_str());
    for (size_t i = 1; i < sizeof(values) / sizeof(values[0]); ++i) {
        xml.AddElem(values[i].first);
        xml.SetElemValue(values[i].second.c_str());
    }
    const std::string body = XmlText(xml);
    sendMessageReq(body);
    KEP_LOGLINE_INFO("T28181 lens set absolute move success.", "%s", body.c_str());
    return 0;
}

int CT28181Lens::GetPtzAbsPosition(MSG_PTZ_ABS_POSITION_RSP& rsp) {
    if (T28181Parent() == nullptr) return KEP_VUZ_GET_ABS_POSITION_ERROR;
    const int area = AreaType();
    std::string body;
    std::string callId;
    if (area == 1) {
        body = CMsgTrans::BuildBody(
            "UTF-8", "Query",
            {{"CmdType", "PTZPosition"}, {"SN", CT28181SDK::GetT28181CmdSn()}, {"DeviceID", m_strT28181DeviceID}});
    } else if (area == 2) {
        VESK::CXml xml;
        xml.AddDeclaration("1.0", "UTF-8", "");
        xml.AddElem(kPrivateRoot);
        xml.AddAttribute("version", "1.0");
        xml.AddChildElem("Message");
        xml.IntoElem();
        xml.AddAttribute("Command", "CMD_TERINST_STATE");
        xml.AddAttribute("Type", "Req");
        xml.AddChildElem("Variable");
        xml.IntoElem();
        xml.AddChildElem("InstType");
        xml.IntoElem();
        xml.SetElemValue("21");
        for (const char* name : {"Param1", "Param2", "Param3"}) {
            xml.AddElem(name);
            xml.SetElemValue("");
        }
        body = XmlText(xml);
        callId = CT28181SDK::getT28181CallId();
    } else {
        KEP_LOGLINE_ERROR(KEP_FAIL, "T28181Lens Get Ptz Absolute Position Failed", "strAreaType[%d] ", area);
        return KEP_FAIL;
    }
    std::string answer;
    if (SendSyncMessageReq(body, answer, callId, 0) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181 send get abs para msg failed.", "lens[%s]",
                          GetSubDevID());
        VUZErrorMgr::getInstance()->reportHstError(GetParentDev().GetSCULinkID().c_str(),
                                                   GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                   KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181SDK: Get ABS Position",
                                                   "errorMsg[Send Msg Error, Perhaps Net Error!]");
        return KEP_VUZ_GET_ABS_POSITION_ERROR;
    }
    return ParseAbsPositionParaSipRespXml(answer, rsp);
}

int CT28181Lens::ParseAbsPositionParaSipRespXml(const std::string& answer, MSG_PTZ_ABS_POSITION_RSP& rsp) {
    const std::string dev = GetParentDev().GetMainDevID();
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    auto fail = [&](const char* detail) {
        errors->reportHstError(GetParentDev().GetSCULinkID().c_str(), dev.c_str(), GetSubDevID(),
                               KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181SDK: Get ABS Position: parse sip msg.", "%s",
                               detail);
        return KEP_VUZ_GET_ABS_POSITION_ERROR;
    };
    if (answer.empty()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181 lens get abs position failed.",
                          "The PTZPosition msg from T28181 device[%s] is empty.", dev.c_str());
        return fail("errorMsg[XML is empty]");
    }
    KEP_LOGLINE_DEBUG("XML: %s", answer.c_str());
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str())) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181 lens get abs position failed.",
                          "Parse XML msg from T28181 device[%s] failed.", dev.c_str());
        return fail("errorMsg[the xml struct is invalid]");
    }
    const int area = AreaType();
    if (area == 1) {
        if (!xml.FindElem("Response") || !xml.IntoElem()) {
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181 lens get abs position failed.",
                              "device[%s] Into element Response failed.", dev.c_str());
            return fail("errorMsg[the xml node 'Response' not found]");
        }
        const char* names[] = {"Pan", "Tilt", "Zoom"};
        float values[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (!xml.FindElem(names[i])) {
                KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181 lens get abs position failed.",
                                  "device[%s] Find element %s failed.", dev.c_str(), names[i]);
                return fail("errorMsg[the xml node 'Response/Pan|Tilt|Zoom' not found]");
            }
            const char* v = xml.GetElemValue();
            values[i] = static_cast<float>(std::atof(v != nullptr ? v : ""));
            if (i == 0) rsp.nPtzPositionX = values[0];
            if (i == 1) rsp.nPtzPositionY = values[1];
            if (i == 2) rsp.nPtzPositionZ = values[2];
        }
    } else if (area == 2) {
        if (!xml.FindElem(kPrivateRoot) || !xml.IntoElem() || !xml.FindElem("Message") || !xml.IntoElem() ||
            !xml.FindElem("Variable") || !xml.IntoElem()) {
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181 lens get abs position failed.",
                              "device[%s] Into element Variable failed.", dev.c_str());
            return fail("errorMsg[the xml node 'Message/Variable' not found]");
        }
        const char* names[] = {"Param1", "Param2", "Param3"};
        for (int i = 0; i < 3; ++i) {
            if (!xml.FindElem(names[i])) {
                KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "T28181 lens get abs position failed.",
                                  "device[%s] Find element %s failed.", dev.c_str(), names[i]);
                return fail("errorMsg[the xml node 'Variable/Param' not found]");
            }
            const char* v = xml.GetElemValue();
            const float value = static_cast<float>(std::atoi(v != nullptr ? v : ""));
            if (i == 0) rsp.nPtzPositionY = value;
            if (i == 1) rsp.nPtzPositionX = value;
            if (i == 2) rsp.nPtzPositionZ = value;
        }
    } else {
        return KEP_FAIL;
    }
    const float x = rsp.nPtzPositionX, y = rsp.nPtzPositionY, z = rsp.nPtzPositionZ;
    KEP_LOGLINE_INFO("T28181 lens get abs position.", "Pan: %f, Tilt: %f, Zoom:%f", static_cast<double>(x),
                     static_cast<double>(y), static_cast<double>(z));
    rsp.nPtzPositionXMin = 0;
    rsp.nPtzPositionXMax = 360;
    rsp.nPtzPositionYMin = -30;
    rsp.nPtzPositionYMax = 90;
    rsp.nPtzPositionZMin = 1;
    rsp.nPtzPositionZMax = 240;
    rsp.nPtzPositionVXMin = 1;
    rsp.nPtzPositionVYMin = 1;
    rsp.nPtzPositionVZMin = 1;
    rsp.nPtzPositionVXMax = 10;
    rsp.nPtzPositionVYMax = 10;
    rsp.nPtzPositionVZMax = 10;
    return 0;
}
