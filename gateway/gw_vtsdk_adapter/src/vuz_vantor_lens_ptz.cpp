// CVantorLens: PTZ control, absolute and two-axis moves, PTZ settings,
// presets, guard position, watermark, cruise tracks and the current position.
#include <cstdlib>
#include <cstring>

#include "KepErrorCode.h"
#include "KepBaseUtil.h"
#include "KepLogLine.h"
#include "AdapterDevBase.h"
#include "boundsafe.h"
#include "vuz_vantor_lens.h"

namespace {

struct PtzCodeRow {
    uint16_t gateway;
    uint32_t device;
};

// Gateway PTZ operation code -> device op code.
const PtzCodeRow kPtzCodes[] = {
    {0x1001, 1},  {0x1002, 2},  {0x1003, 3},  {0x1004, 4},  {0x1005, 5},  {0x1006, 6},  {0x1007, 7},  {0x1008, 8},
    {0x1009, 9},  {0x100A, 10}, {0x100D, 11}, {0x100E, 31}, {0x100F, 32}, {0x1014, 17}, {0x1015, 18}, {0x1020, 12},
    {0x1021, 13}, {0x1022, 39}, {0x1023, 40}, {0x2001, 19}, {0x2002, 20}, {0x2003, 21}, {0x2004, 22}, {0x2005, 24},
    {0x2006, 25}, {0x5001, 27}, {0x5002, 28}, {0x7001, 33}, {0x7002, 29}, {0x7003, 30},
};

const uint32_t PU_PTZ_STOP = 1;
const uint32_t PU_PTZ_LENS_ZOOM_STOP = 23;
const uint32_t PU_PTZ_LENS_FOCAL_STOP = 26;
const uint32_t PU_PTZ_FAST_LOCATE = 33;
const uint32_t PU_PTZ_FAST_MOVE = 41;
const uint32_t PU_PTZ_HORIZONTAL_SCAN = 29;

// "x,y" -> x and y; false without a comma.
bool SplitPoint(const char* text, int& x, int& y) {
    const char* comma = strchr(text, ',');
    if (comma == nullptr) return false;
    x = atoi(std::string(text, comma).c_str());
    y = atoi(comma + 1);
    return true;
}

void CopyName(char* dst, size_t room, const char* src, size_t max) {
    size_t n = strnlen(src, max);
    if (n >= room) n = room - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

}  // namespace

int CVantorLens::PtzControlReq(const MSG_PTZ_CTRL_REQ& req) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Ptz Control Req", "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    if (req.uiOpCode == 0x1016 || req.uiOpCode == 0x1017) {
        bool absolute = req.uiOpCode == 0x1016;
        int rc = absolute ? HandleAbsoluteMove(req) : HandleDiectionMove(req);
        if (rc != 0)
            KEP_LOGLINE_ERROR(rc, absolute ? "VantorLens absolute move failed!" : "VantorLens dirction move failed!",
                              "Lens[%s].", m_chSubDevID);
        return rc;
    }
    PU_PTZ_CONTROL_PARA para;
    memset_s(&para, sizeof(para), 0, sizeof(para));
    bool known = false;
    for (const auto& row : kPtzCodes) {
        if (row.gateway == req.uiOpCode) {
            m_nPtzCommand = row.device;
            known = true;
            break;
        }
    }
    if (!known) return KEP_PARA_INVALID;
    char p1[130] = {0};
    char p2[130] = {0};
    CopyName(p1, sizeof(p1), req.iParam1, sizeof(req.iParam1));
    CopyName(p2, sizeof(p2), req.iParam2, sizeof(req.iParam2));
    if (atoi(p1) == 3) {
        uint16_t op = req.uiOpCode;
        if (op >= 0x1002 && op <= 0x1009) {
            m_nPtzCommand = PU_PTZ_STOP;
        } else if (op == 0x2001 || op == 0x2002) {
            return 0;
        } else if (op == 0x2003 || op == 0x2004) {
            m_nPtzCommand = PU_PTZ_LENS_ZOOM_STOP;
        } else if (op == 0x2005 || op == 0x2006) {
            m_nPtzCommand = PU_PTZ_LENS_FOCAL_STOP;
        }
        KEP_LOGLINE_INFO("VantorLens Ptz Control Req.", "OpCode[0x%4x], Param1[%s], Param2[%s], Command[%u].",
                         static_cast<unsigned>(op), p1, p2, m_nPtzCommand);
    }
    para.ulOpCode = m_nPtzCommand;
    if (m_nPtzCommand == PU_PTZ_FAST_LOCATE) {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        if (!SplitPoint(p1, x1, y1) || !SplitPoint(p2, x2, y2)) {
            KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Ptz Control Req Wrong Param",
                              "Controlcode[%d] , ulParam1[%s], ulParam2[%s]", static_cast<int>(req.uiOpCode), p1, p2);
            return KEP_PARA_INVALID;
        }
        para.ulParam1 = (static_cast<ULONG>(static_cast<uint32_t>(x1)) << 16) | static_cast<uint32_t>(y1);
        para.ulParam2 = (static_cast<ULONG>(static_cast<uint32_t>(x2)) << 16) | static_cast<uint32_t>(y2);
        if (para.ulParam1 == para.ulParam2) {
            para.ulOpCode = PU_PTZ_FAST_MOVE;
            para.ulParam1 = static_cast<ULONG>(x1);
            para.ulParam2 = static_cast<ULONG>(y1);
        }
    } else if (m_nPtzCommand == PU_PTZ_HORIZONTAL_SCAN) {
        para.ulParam1 = 4;
        para.ulParam2 = static_cast<ULONG>(atoi(p2));
    } else {
        para.ulParam1 = static_cast<ULONG>(atoi(p1));
        para.ulParam2 = static_cast<ULONG>(atoi(p2));
    }
    para.ulChannel = m_ulRealChannelID;
    bool ok;
    if (req.uiOpCode == 0x1001) {
        ok = KEP_PU_PTZControl(handle, &para) != 0;
        if (ok) {
            para.ulOpCode = PU_PTZ_LENS_ZOOM_STOP;
            ok = KEP_PU_PTZControl(handle, &para) != 0;
        }
        if (ok) {
            para.ulOpCode = PU_PTZ_LENS_FOCAL_STOP;
            ok = KEP_PU_PTZControl(handle, &para) != 0;
        }
    } else {
        ok = KEP_PU_PTZControl(handle, &para) != 0;
    }
    if (ok) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Ptz Control Req KEP_PU_PTZControl Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_CONTROL_PTZ_ERROR, "VTSDK: PTZ Control.",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], OpCode[%d].", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), static_cast<int>(para.ulOpCode));
    return KEP_VUZ_CONTROL_PTZ_ERROR;
}

int CVantorLens::TransStrToNum(const std::string& text, long& whole, long& hundredths) {
    if (text.empty()) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "Trans str to num failed.", "Lens[%s].", m_chSubDevID);
        return KEP_PARA_INVALID;
    }
    bool negative = text[0] == '-';
    size_t dot = text.find('.');
    if (dot == std::string::npos) {
        whole = atol(text.c_str());
        hundredths = 0;
        return 0;
    }
    whole = atol(text.substr(0, dot).c_str());
    std::string rest = text.substr(dot + 1);
    std::string fraction = rest.size() == 1 ? rest + "0" : rest.substr(0, 2);
    if (negative) fraction = "-" + fraction;
    hundredths = atol(fraction.c_str());
    return 0;
}

int CVantorLens::HandleAbsoluteMove(const MSG_PTZ_CTRL_REQ& req) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Absolute Move", "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    std::string text(req.iParam1, strnlen(req.iParam1, sizeof(req.iParam1)));
    size_t first = text.find(',');
    size_t last = text.rfind(',');
    auto refuse = [&]() {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Ptz Control Req Wrong Param", "Controlcode[%d] , ulParam1[%s]",
                          static_cast<int>(req.uiOpCode), text.c_str());
        return KEP_PARA_INVALID;
    };
    if (first == std::string::npos || first == last) return refuse();
    std::string middle = text.substr(first + 1, last - first - 1);
    if (middle.find(',') != std::string::npos) return refuse();
    long h = 0, hd = 0, v = 0, vd = 0, z = 0, zd = 0;
    if (TransStrToNum(text.substr(0, first), h, hd) != 0 || TransStrToNum(middle, v, vd) != 0 ||
        TransStrToNum(text.substr(last + 1), z, zd) != 0)
        return refuse();
    PU_PTZ_CURRENT_LOCATION loc;
    memset_s(&loc, sizeof(loc), 0, sizeof(loc));
    loc.lPTZHorDegree = h;
    loc.lPTZDotHorDegree = hd;
    loc.lPTZVerDegree = v;
    loc.lPTZDotVerDegree = vd;
    loc.ulLenMultiple = static_cast<ULONG>(z);
    loc.ulDotLenMultiple = static_cast<ULONG>(zd);
    if (KEP_PU_RotatePTZLocation(handle, &loc) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Absolute Move", "Lens[%s], errno[%d], errorMessage[%s]",
                      m_chSubDevID, static_cast<int>(no), KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_CONTROL_PTZ_ERROR, "VTSDK: PTZ Control: Rotate PTZLocation.",
           "errorNo[%d], errorMsg[%s], param is PTZHorDegree[%d], PTZVerDegree[%d], LenMultiple[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(h), static_cast<int>(v), static_cast<int>(z));
    return KEP_VUZ_CONTROL_PTZ_ERROR;
}

int CVantorLens::HandleDiectionMove(const MSG_PTZ_CTRL_REQ& req) {
    static const struct {
        const char* word;
        uint32_t op;
    } kDirections[] = {{"UP", 2},     {"DOWN", 3},    {"LEFT", 4},     {"RIGHT", 7},
                       {"UPLEFT", 5}, {"UPRIGHT", 8}, {"DOWNLEFT", 6}, {"DOWNRIGHT", 9}};
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Direction Move", "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    std::string word(req.iParam1, strnlen(req.iParam1, sizeof(req.iParam1)));
    std::string speeds(req.iParam2, strnlen(req.iParam2, sizeof(req.iParam2)));
    uint32_t op = 0;
    for (const auto& d : kDirections) {
        if (word == d.word) op = d.op;
    }
    if (op == 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, "Vantor lens handle diection move failed!", "Lens[%s].", m_chSubDevID);
        return KEP_FAIL;
    }
    int x = 0, y = 0;
    if (!SplitPoint(speeds.c_str(), x, y)) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "Vantor lens handle diection move failed!", "Lens[%s].",
                          m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    if (KEP_PU_PTZMultiMotor(handle, op, static_cast<ULONG>(x), static_cast<ULONG>(y)) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "Vantor lens handle diection move failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_CONTROL_PTZ_ERROR, "VTSDK: PTZ Control: Multi Motor.",
           "errorNo[%d], errorMsg[%s], param is Opcode[%d], XSpeed[%d], YSpeed[%d].", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<int>(op), x, y);
    return KEP_VUZ_CONTROL_PTZ_ERROR;
}

int CVantorLens::SetPtzParamReq(const MSG_PTZ_PARAM& param) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_PTZ_PARAM_ERROR, "VantorLens Set PtzParam Req", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_SET_PTZ_PARAM_ERROR;
    }
    PU_PTZ_PARA ptz;
    memset_s(&ptz, sizeof(ptz), 0, sizeof(ptz));
    ptz.ulPtzId = m_ulRealChannelID;
    if (KEP_PU_GetPTZInfo(handle, &ptz) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_PTZ_PARAM_ERROR, "VantorLens Set PtzParam Req KEP_PU_GetPTZInfo Failed!",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        Report(KEP_VUZ_SET_PTZ_PARAM_ERROR, "VTSDK: Set PTZ: Get PTZ Info.",
               "errorNo[%d], errorMsg[%s], param is LensChannelId[%d].", static_cast<int>(no), KEP_PU_GetErrorMsg(no),
               static_cast<int>(m_ulRealChannelID));
        return no == PU_ERROR_CODE_INVALID_CHANNEL || no == PU_ERROR_CODE_NOT_SUPPORT_ABILITY ||
                       no == PU_ERROR_CODE_UNSUPPORT_ERROR
                   ? KEP_VUZ_DEV_UN_SUPPORT
                   : KEP_VUZ_SET_PTZ_PARAM_ERROR;
    }
    ptz.enDecoderType = param.byDecoderType;
    ptz.enPtzControlMode = strncmp(param.cPosNegDirectControl, "BACK", sizeof(param.cPosNegDirectControl)) == 0 ? 2 : 1;
    if (param.uiDecoderAddress <= 255) {
        ptz.ulDecoderAddress = param.uiDecoderAddress;
    } else {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Set PtzParam Req uiDecoderAddress Out Of Range!",
                          "Lens[%s], uiDecoderAddress[%d]", m_chSubDevID, static_cast<int>(param.uiDecoderAddress));
    }
    if (KEP_PU_SetPTZInfo(handle, &ptz) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_PTZ_PARAM_ERROR, "VantorLens Set PtzParam Req KEP_PU_SetPTZInfo Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_SET_PTZ_PARAM_ERROR, "VTSDK: Set PTZ: Set PTZ Info.",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], DecoderType[%d], PtzControlMode[%d], "
           "DecoderAddress[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), ptz.enDecoderType,
           ptz.enPtzControlMode, static_cast<int>(ptz.ulDecoderAddress));
    return no == PU_ERROR_CODE_NOT_SUPPORT_ABILITY || no == PU_ERROR_CODE_UNSUPPORT_ERROR ? KEP_VUZ_DEV_UN_SUPPORT
                                                                                          : KEP_VUZ_SET_PTZ_PARAM_ERROR;
}

int CVantorLens::GetPtzParamReq(MSG_PTZ_PARAM& param) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PTZ_PARAM_ERROR, "VantorLens Get PtzParam Req", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_GET_PTZ_PARAM_ERROR;
    }
    PU_PTZ_PARA ptz;
    memset_s(&ptz, sizeof(ptz), 0, sizeof(ptz));
    ptz.ulPtzId = m_ulRealChannelID;
    if (KEP_PU_GetPTZInfo(handle, &ptz) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_PTZ_PARAM_ERROR, "VantorLens Get PtzParam Req KEP_PU_GetPTZInfo Failed!",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(KEP_VUZ_GET_PTZ_PARAM_ERROR, "VTSDK: Get PTZ", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
                  KEP_PU_GetErrorMsg(no));
        return KEP_VUZ_GET_PTZ_PARAM_ERROR;
    }
    param.byDecoderType = static_cast<uint8_t>(ptz.enDecoderType);
    param.uiDecoderAddress = static_cast<uint32_t>(ptz.ulDecoderAddress);
    if (ptz.enPtzControlMode == 1 || ptz.enPtzControlMode == 2)
        KEP_SNPRINTF(param.cPosNegDirectControl, sizeof(param.cPosNegDirectControl), 20, "%s",
                     ptz.enPtzControlMode == 1 ? "FORWARD" : "BACK");
    else
        KEP_LOGLINE_WARN("VantorLens Get PtzParam Req", "enPtzControlMode=%d", ptz.enPtzControlMode);
    return 0;
}

int CVantorLens::SetPresetParam(MSG_PTZ_SET_PRESET_REQ& req) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Set Preset", "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    if (static_cast<uint32_t>(req.index) == 0 || static_cast<uint32_t>(req.index) > 255) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Set Preset", "PresetIndex[%d] ", req.index);
        return KEP_PARA_INVALID;
    }
    if (strnlen(req.name, sizeof(req.name)) > 31) {
        KEP_LOGLINE_ERROR(KEP_VUZ_PRESET_NAME_TOO_LONG, "VantorLens Set Preset",
                          "Length of the Preset name[%s] is too long!", req.name);
        return KEP_VUZ_PRESET_NAME_TOO_LONG;
    }
    PU_PTZ_PRESET_PARA_EX p;
    memset_s(&p, sizeof(p), 0, sizeof(p));
    p.ulChannelId = m_ulRealChannelID;
    CopyName(p.szPresetName, sizeof(p.szPresetName), req.name, 31);
    p.ulIndex = static_cast<ULONG>(req.index);
    p.enPresetCmd = PU_PTZ_PRESET_SET;
    p.bEnableFocusInfo = req.bEnableFoc;
    if (KEP_PU_PTZ_PresetWithFocusInfo(handle, &p) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_PRESET_ERROR, "VantorLens Set Preset KEP_PU_PTZ_PresetWithFocusInfo Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    ReportHst(KEP_VUZ_SET_PRESET_ERROR, "VTSDK: Set Preset", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
              KEP_PU_GetErrorMsg(no));
    return KEP_VUZ_SET_PRESET_ERROR;
}

int CVantorLens::GetPresetParam(std::list<_MSG_PTZ_GET_PRESET_RSP>& presets) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Get Preset", "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    ULONG start = 0;
    // 26 pages of ten cover presets 1 to 255; a device that does not advance cannot keep the loop going.
    for (int page = 0; page < 26; ++page) {
        PU_PTZ_PRESET_LIST_PARA_EX list;
        memset_s(&list, sizeof(list), 0, sizeof(list));
        list.ulChannelId = m_ulRealChannelID;
        list.ulTotalNum = 255;
        list.ulBeginIndex = start + 1;
        list.ulEndIndex = start + 10 < list.ulTotalNum ? start + 10 : list.ulTotalNum;
        if (KEP_PU_PTZ_GetPresetListWithFocusInfo(handle, &list) == 0) {
            ULONG no = KEP_PU_GetLastError();
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_PRESET_ERROR, "VantorLens Get Preset Failed!",
                              "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                              KEP_PU_GetErrorMsg(no));
            ReportHst(KEP_VUZ_GET_PRESET_ERROR, "VTSDK: Get Preset", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
            return KEP_VUZ_GET_PRESET_ERROR;
        }
        KEP_LOGLINE_DEBUG("VantorLens Get Preset Param succeed, BeginIndex[%lu], EndIndex[%lu], TotalNum[%lu] Lens[%s]",
                          static_cast<unsigned long>(list.ulBeginIndex), static_cast<unsigned long>(list.ulEndIndex),
                          static_cast<unsigned long>(list.ulTotalNum), m_chSubDevID);
        for (const auto& e : list.stPtzPresetInfo) {
            if (e.ulIndex == 0) continue;
            _MSG_PTZ_GET_PRESET_RSP out;
            memset_s(&out, sizeof(out), 0, sizeof(out));
            CopyName(out.strCamID, sizeof(out.strCamID), m_chSubDevID, 32);
            CopyName(out.strDevID, sizeof(out.strDevID), GetParentDev().GetMainDevID().c_str(), 32);
            out.index = static_cast<int32_t>(e.ulIndex);
            CopyName(out.strName, sizeof(out.strName), e.szPresetName, sizeof(e.szPresetName));
            out.bEnableFoc = e.bEnableFocusInfo;
            presets.push_back(out);
        }
        if (list.ulEndIndex >= list.ulTotalNum || list.ulEndIndex <= start) break;
        start = list.ulEndIndex;
    }
    return 0;
}

int CVantorLens::DelPresetParam(const MSG_PTZ_DEL_PRESET_REQ& req) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Del Preset", "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    if (static_cast<uint32_t>(req.index) == 0 || static_cast<uint32_t>(req.index) > 255) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Del Preset", "PresetIndex[%d] ", req.index);
        return KEP_PARA_INVALID;
    }
    PU_PTZ_PRESET_PARA_EX p;
    memset_s(&p, sizeof(p), 0, sizeof(p));
    p.ulChannelId = m_ulRealChannelID;
    p.ulIndex = static_cast<ULONG>(req.index);
    p.enPresetCmd = PU_PTZ_PRESET_CLR;
    if (KEP_PU_PTZ_PresetWithFocusInfo(handle, &p) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    if (no == 10005) return 0;  // no such preset: nothing left to delete
    KEP_LOGLINE_ERROR(KEP_VUZ_DEL_PRESET_ERROR, "VantorLens Del Preset KEP_PU_PTZ_PresetWithFocusInfo Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_DEL_PRESET_ERROR, "VTSDK: Del Preset: Preset Focus.",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], Index[%d], PresetCmd[%d].", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), req.index, p.enPresetCmd);
    return KEP_VUZ_DEL_PRESET_ERROR;
}

int CVantorLens::SetGuardPositionParam(const MSG_PTZ_SET_HOME_POSITION_REQ& req) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Set Guard Position", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    if (static_cast<uint32_t>(req.iPresetIndex) == 0 || static_cast<uint32_t>(req.iPresetIndex) > 255) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, "VantorLens Set Guard Position", "PresetIndex[%d] ", req.iPresetIndex);
        return KEP_PARA_INVALID;
    }
    GUARD_POSITION_PARA g;
    memset_s(&g, sizeof(g), 0, sizeof(g));
    g.ulPtzId = m_ulRealChannelID;
    g.bEnable = req.bEnabled ? 1 : 0;
    g.ulPresetIndex = static_cast<ULONG>(static_cast<int64_t>(req.iPresetIndex));
    g.ulWaitTime = static_cast<ULONG>(static_cast<int64_t>(req.iWaitTime));
    if (KEP_PU_SetGuardPositionPara(handle, &g) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_GUARD_ERROR, "VantorLens Set Guard Position Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_SET_GUARD_ERROR, "VTSDK: Set Guard Position.",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d],  PresetIndex[%d], WaitTime[%d].",
           static_cast<int>(no), KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), req.iPresetIndex,
           req.iWaitTime);
    return KEP_VUZ_SET_GUARD_ERROR;
}

int CVantorLens::GetGuardPositionParam(MSG_PTZ_GET_HOME_POSITION_RSP& rsp) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CONTROL_PTZ_ERROR, "VantorLens Get Guard Position", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_CONTROL_PTZ_ERROR;
    }
    GUARD_POSITION_PARA g;
    memset_s(&g, sizeof(g), 0, sizeof(g));
    g.ulPtzId = m_ulRealChannelID;
    if (KEP_PU_GetGuardPositionPara(handle, &g) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_GUARD_ERROR, "VantorLens Get Guard Position Failed!",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(KEP_VUZ_GET_GUARD_ERROR, "VTSDK: Get Guard Position", "errorNo[%d],errorMsg[%s]",
                  static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return KEP_VUZ_GET_GUARD_ERROR;
    }
    rsp.bEnabled = g.bEnable != 0;
    rsp.iPresetIndex = static_cast<int32_t>(g.ulPresetIndex);
    rsp.iWaitTime = static_cast<int32_t>(g.ulWaitTime);
    CopyName(rsp.strCamID, sizeof(rsp.strCamID), m_chSubDevID, 32);
    CopyName(rsp.strDevID, sizeof(rsp.strDevID), GetParentDev().GetMainDevID().c_str(), 32);
    return 0;
}

int CVantorLens::SetWatermark(bool on) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_WATERMARK_ERROR, "VantorLens Set Watermark", "Lens[%s] not login", m_chSubDevID);
        return KEP_VUZ_SET_WATERMARK_ERROR;
    }
    for (int32_t type = 0; type <= 5; ++type) {
        if (KEP_PU_SetWaterMark(handle, m_ulRealChannelID, type, on ? 1 : 0) != 0) continue;
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_WATERMARK_ERROR, "VantorLens Set Watermark Failed",
                          "Lens[%s], errno[%d], errorMessage[%s], enStreamType[%d]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no), type);
        Report(KEP_VUZ_SET_WATERMARK_ERROR, "VTSDK Set Watermark", "errorNo[%d],errorMessage[%s],enStreamType[%d]",
               static_cast<int>(no), KEP_PU_GetErrorMsg(no), type);
        return KEP_VUZ_SET_WATERMARK_ERROR;
    }
    return 0;
}

int CVantorLens::SetCruiseTrackReq(const MSG_PTZ_SET_CRUISE_TRACK_REQ& req, MSG_PTZ_SET_CRUISE_TRACK_RSP& /*rsp*/) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_CRUISE_TRACK_ERROR, "VantorLens Set Cruise Track", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_SET_CRUISE_TRACK_ERROR;
    }
    if (strnlen(req.strName, sizeof(req.strName)) > 31) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CUISE_NAME_TOO_LONG, "VantorLens Set Cruise Track",
                          "Length of the Cruise name[%s] is too long!", req.strName);
        return KEP_VUZ_CUISE_NAME_TOO_LONG;
    }
    PU_PTZ_CRUISE_TRACK_PARA t;
    memset_s(&t, sizeof(t), 0, sizeof(t));
    t.ulPtzId = m_ulRealChannelID;
    t.ulCruiseType = 1;
    t.ulCruiseTrackIndex = req.uiCruiseNO;
    t.enPtzCruiseTrack = PU_PTZ_CRUISE_TRACK_SET;
    CopyName(t.szCuriseTrackName, sizeof(t.szCuriseTrackName), req.strName, 31);
    ULONG n = 0;
    for (; n < 32 && req.enCruisePointList[n].uiPresetIndex != 0; ++n) {
        t.stCruisePoint[n].ulPresetIndex = req.enCruisePointList[n].uiPresetIndex;
        t.stCruisePoint[n].ulDwellTime = req.enCruisePointList[n].uiDwellTime;
        t.stCruisePoint[n].ulSpeed = req.enCruisePointList[n].uiSpeed;
    }
    t.ulPointNum = n;
    if (KEP_PU_PTZ_CruiseTrack(handle, &t) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_SET_CRUISE_TRACK_ERROR, "VantorLens Set Cruise Track Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_SET_CRUISE_TRACK_ERROR, "VTSDK: Set Cruise Track", "errorNo[%d], errorMsg[%s]", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no));
    return KEP_VUZ_SET_CRUISE_TRACK_ERROR;
}

int CVantorLens::GetCruiseTrackReq(MSG_PTZ_GET_CRUISE_TRACK_RSP& rsp) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_CRUISE_TRACK_ERROR, "VantorLens Get Cruise Track", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_GET_CRUISE_TRACK_ERROR;
    }
    PU_PTZ_CRUISE_TRACK_PARA t;
    memset_s(&t, sizeof(t), 0, sizeof(t));
    t.ulPtzId = m_ulRealChannelID;
    t.ulCruiseType = 1;
    t.enPtzCruiseTrack = PU_PTZ_CRUISE_TRACK_GET;
    int failed = 0;
    for (ULONG n = 1; n <= 8; ++n) {
        t.ulCruiseTrackIndex = n;
        if (KEP_PU_PTZ_CruiseTrack(handle, &t) == 0) {
            ULONG no = KEP_PU_GetLastError();
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_CRUISE_TRACK_ERROR, "VantorLens Get Cruise Track Failed!",
                              "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                              KEP_PU_GetErrorMsg(no));
            ++failed;
            continue;
        }
        _CRUISE_INFO& info = rsp.strCruiseInfo[n - 1];
        if (t.stCruisePoint[0].ulPresetIndex == 0) {
            info.uiCruiseNO = 0;
            continue;
        }
        info.uiCruiseNO = static_cast<uint32_t>(n);
        info.enCruiseType = TRACK_CRUISE;
        memset_s(info.strName, sizeof(info.strName), 0, sizeof(info.strName));
        CopyName(info.strName, sizeof(info.strName), t.szCuriseTrackName, sizeof(t.szCuriseTrackName));
        for (ULONG i = 0; i < t.ulPointNum && i < 32 && t.stCruisePoint[i].ulPresetIndex != 0; ++i) {
            info.enCruisePointList[i].uiPresetIndex = static_cast<uint32_t>(t.stCruisePoint[i].ulPresetIndex);
            info.enCruisePointList[i].uiDwellTime = static_cast<uint32_t>(t.stCruisePoint[i].ulDwellTime);
            info.enCruisePointList[i].uiSpeed = static_cast<uint32_t>(t.stCruisePoint[i].ulSpeed);
        }
    }
    // A track the device could not read makes the list incomplete: the read fails (the others stay filled).
    if (failed > 0) {
        ReportHst(KEP_VUZ_GET_CRUISE_TRACK_ERROR, "VTSDK: Get Cruise Track", "errorNo[%d], errorMsg[%s]",
                  static_cast<int>(KEP_PU_GetLastError()), KEP_PU_GetErrorMsg(KEP_PU_GetLastError()));
        return KEP_VUZ_GET_CRUISE_TRACK_ERROR;
    }
    return 0;
}

int CVantorLens::DelCruiseTrackReq(const MSG_PTZ_DEL_CRUISE_TRACK_REQ& req) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR, "VantorLens Del Cruise Track", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR;
    }
    PU_PTZ_CRUISE_TRACK_PARA t;
    memset_s(&t, sizeof(t), 0, sizeof(t));
    t.ulPtzId = m_ulRealChannelID;
    t.ulCruiseType = 1;
    t.enPtzCruiseTrack = PU_PTZ_CRUISE_TRACK_CLR;
    t.ulCruiseTrackIndex = static_cast<ULONG>(static_cast<int64_t>(req.nInCruiseIndex));
    if (KEP_PU_PTZ_CruiseTrack(handle, &t) != 0) return 0;
    ULONG no = KEP_PU_GetLastError();
    KEP_LOGLINE_ERROR(KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR, "VantorLens Del Cruise Track Failed!",
                      "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                      KEP_PU_GetErrorMsg(no));
    Report(KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR, "VTSDK: Del Cruise Track.",
           "errorNo[%d], errorMsg[%s], param is LensChannelId[%d], CruiseTrackIndex[%d].", static_cast<int>(no),
           KEP_PU_GetErrorMsg(no), static_cast<int>(m_ulRealChannelID), req.nInCruiseIndex);
    return KEP_VUZ_CLEAL_CRUISE_TRACK_ERROR;
}

int CVantorLens::GetPtzAbsPosition(MSG_PTZ_ABS_POSITION_RSP& rsp) {
    uint64_t handle = GetDevHandle();
    if (handle == 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "VantorLens Get Ptz Abs Position", "Lens[%s] not login",
                          m_chSubDevID);
        return KEP_VUZ_GET_ABS_POSITION_ERROR;
    }
    PU_PTZ_CURRENT_LOCATION loc;
    memset_s(&loc, sizeof(loc), 0, sizeof(loc));
    if (KEP_PU_GetPTZCurrentLocation(handle, &loc) == 0) {
        ULONG no = KEP_PU_GetLastError();
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_ABS_POSITION_ERROR, "VantorLens Get Ptz Abs Position Failed!",
                          "Lens[%s], errno[%d], errorMessage[%s]", m_chSubDevID, static_cast<int>(no),
                          KEP_PU_GetErrorMsg(no));
        ReportHst(KEP_VUZ_GET_ABS_POSITION_ERROR, "VTSDK: Get Ptz Abs Position", "errorNo[%d], errorMsg[%s]",
                  static_cast<int>(no), KEP_PU_GetErrorMsg(no));
        return KEP_VUZ_GET_ABS_POSITION_ERROR;
    }
    float lens = static_cast<float>(loc.ulLenMultiple) + static_cast<float>(loc.ulDotLenMultiple) / 100.0f;
    rsp.nPtzPositionX = static_cast<float>(loc.lPTZHorDegree) + static_cast<float>(loc.lPTZDotHorDegree) / 100.0f;
    rsp.nPtzPositionY = static_cast<float>(loc.lPTZVerDegree) + static_cast<float>(loc.lPTZDotVerDegree) / 100.0f;
    rsp.nPtzPositionZ =
        loc.ulZoomRatio == 0
            ? lens
            : lens * (static_cast<float>(loc.ulZoomRatio) + static_cast<float>(loc.ulDotZoomRatio) / 100.0f);
    rsp.nPtzPositionXMin = 0;
    rsp.nPtzPositionXMax = 360;
    rsp.nPtzPositionYMin = -10;
    rsp.nPtzPositionYMax = 90;
    rsp.nPtzPositionZMin = 1;
    rsp.nPtzPositionZMax = 240;
    rsp.nPtzPositionVXMax = 10;
    rsp.nPtzPositionVXMin = 1;
    rsp.nPtzPositionVYMax = 10;
    rsp.nPtzPositionVYMin = 1;
    rsp.nPtzPositionVZMax = 10;
    rsp.nPtzPositionVZMin = 1;
    return 0;
}
