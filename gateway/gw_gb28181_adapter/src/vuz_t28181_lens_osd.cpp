// CT28181Lens: OSD in the two device dialects ("SUPPORT_AREA_TYPE" 1: UTF-8,
// positions scaled to 352 x 288; 2: GB2312 texts, corners unscaled).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "VuzUtility.h"
#include "Xml.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_sdk.h"

namespace {

const double kWidth = 352.0;
const double kHeight = 288.0;
const int kMaxTexts = 256;

int Dialect() { return std::atoi(CVuzConfigMgr::Instance()->GetConfValue("SUPPORT_AREA_TYPE", "0").c_str()); }

std::string Fixed(double v) {
    char text[64] = {0};
    std::snprintf(text, sizeof(text), "%f", v);
    return text;
}

std::string ElemText(VESK::CXml& xml) {
    const char* v = xml.GetElemValue();
    return v != nullptr ? v : "";
}

// Converts between character sets; a failed conversion is logged and what
// it produced is used.
std::string Convert(const std::string& text, const char* from, const char* to) {
    if (text.empty()) return text;
    std::string out;
    if (CVuzUtility::Instance().ConvertCharacterSet(from, text.c_str(), static_cast<unsigned int>(text.size()), to, out,
                                                    static_cast<unsigned int>(text.size() * 4 + 16)) != 0) {
        KEP_LOGLINE_WARN("T28181 lens OSD text.", "conversion %s to %s failed", from, to);
    }
    return out;
}

// Adds a child list at the cursor: the first as child (entered), later ones beside it.
void AddValues(VESK::CXml& xml, const std::vector<std::pair<std::string, std::string>>& values, bool asChildren) {
    for (size_t i = 0; i < values.size(); ++i) {
        if (i == 0 && asChildren) {
            xml.AddChildElem(values[i].first.c_str());
            xml.IntoElem();
        } else {
            xml.AddElem(values[i].first.c_str());
        }
        xml.SetElemValue(values[i].second.c_str());
    }
}

// First dialect: TextEnable, SumNum, TextList, BlinkEnable, TranslucentEnable
// beside the current element.
void EncodeSetOsdNameListForJS(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf) {
    xml.AddElem("TextEnable");
    xml.SetElemValue(conf.osdNameInfoList.empty() ? "false" : "true");
    const _OSD_NAME_INFO* last = nullptr;
    if (!conf.osdNameInfoList.empty()) {
        int count = 0;
        for (const _OSD_NAME_INFO& n : conf.osdNameInfoList) count += n.bOSDNameEnable && !n.strOSDNameText.empty();
        xml.AddElem("SumNum");
        xml.SetElemValue(std::to_string(count).c_str());
        xml.AddElem("TextList");
        bool first = true;
        for (const _OSD_NAME_INFO& n : conf.osdNameInfoList) {
            if (!n.bOSDNameEnable || n.strOSDNameText.empty()) continue;
            if (first) {
                xml.AddChildElem("Item");
                xml.IntoElem();
                first = false;
            } else {
                xml.AddElem("Item");
            }
            AddValues(xml,
                      {{"Text", n.strOSDNameText},
                       {"TextLen", std::to_string(n.strOSDNameText.size())},
                       {"TextX", Fixed(n.fTextX * kWidth)},
                       {"TextY", Fixed(n.fTextY * kHeight)}},
                      true);
            xml.OutOfElem();
            last = &n;
        }
        if (!first) xml.OutOfElem();
    }
    xml.AddElem("BlinkEnable");
    xml.SetElemValue(last != nullptr && last->nTextBlinkEnable != 0 ? "true" : "false");
    xml.AddElem("TranslucentEnable");
    xml.SetElemValue(last != nullptr && last->nTextTranslucentEnable != 0 ? "true" : "false");
}

// Second dialect: the whole content of Control, cursor on Control.
void EncodeSetOsdNameListForHF(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf, const std::string& deviceId) {
    AddValues(xml,
              {{"CmdType", "OsdControl"},
               {"DeviceID", deviceId},
               {"OSDSize", std::to_string(conf.OSDSize)},
               {"OSDColor", std::to_string(conf.OSDColor)},
               {"OSDEffect", std::to_string(conf.OSDEffect)},
               {"OSDNum", std::to_string(conf.OSDNum)}},
              true);
    xml.AddElem("Areas");
    bool first = true;
    for (const _OSD_NAME_INFO& n : conf.osdNameInfoList) {
        if (first) {
            xml.AddChildElem("Area");
            xml.IntoElem();
            first = false;
        } else {
            xml.AddElem("Area");
        }
        AddValues(xml,
                  {{"OSDIndex", std::to_string(n.OSDIndex)},
                   {"OSDType", std::to_string(n.OSDType)},
                   {"OSDEnable", n.bOSDNameEnable ? "1" : "0"},
                   {"OSDString", Convert(n.strOSDNameText, "UTF-8", "GB2312")},
                   {"AlignType", std::to_string(n.alignType)},
                   {"ulTopLeftX", std::to_string(static_cast<int>(n.fTextX))},
                   {"ulTopLeftY", std::to_string(static_cast<int>(n.fTextY))},
                   {"ulBottomRightX", std::to_string(static_cast<int>(n.textRightX))},
                   {"ulBottomRightY", std::to_string(static_cast<int>(n.textRightY))}},
                  true);
        xml.OutOfElem();
    }
}

}  // namespace

int CT28181Lens::EncodeQueryOsdSipMsg(VESK::CXml& xml) {
    const int dialect = Dialect();
    if (dialect == 1) {
        xml.AddDeclaration("1.0", "UTF-8", "");
        xml.AddElem("Query");
        AddValues(xml, {{"CmdType", "OSD"}, {"SN", CT28181SDK::GetT28181CmdSn()}, {"DeviceID", m_strT28181DeviceID}},
                  true);
        return 0;
    }
    if (dialect == 2) {
        xml.AddDeclaration("1.0", "GB2312", "");
        xml.AddElem("Query");
        AddValues(xml, {{"CmdType", "OsdQuery"}, {"DeviceID", m_strT28181DeviceID}}, true);
        return 0;
    }
    KEP_LOGLINE_ERROR(1, "T28181 lens OSD query.", "strAreaType[%d].", dialect);
    return 1;
}

void CT28181Lens::ParseOsdTimeInfoList(VESK::CXml& xml, PU_OSD_CONF_STRU& conf) {
    _OSD_TIME_INFO time{};
    if (xml.FindElem("TimeX")) time.fTimeX = std::atof(ElemText(xml).c_str()) / kWidth;
    if (xml.FindElem("TimeY")) time.fTimeY = std::atof(ElemText(xml).c_str()) / kHeight;
    time.bOSDTimeEnable = xml.FindElem("TimeEnable") && ElemText(xml) == "true";
    if (xml.FindElem("TimeType")) time.nTimeFormatType = static_cast<uint8_t>(std::atoi(ElemText(xml).c_str()));
    conf.osdTimeInfoList.push_back(time);
}

void CT28181Lens::parseOsdTextInfoList(VESK::CXml& xml, PU_OSD_CONF_STRU& conf, bool blink, bool translucent) {
    int count = xml.FindElem("SumNum") ? std::atoi(ElemText(xml).c_str()) : 0;
    if (count > kMaxTexts) count = kMaxTexts;
    if (!xml.FindElem("TextList") || !xml.IntoElem()) return;
    for (int i = 0; i < count; ++i) {
        if (!xml.IntoElem()) return;
        _OSD_NAME_INFO name{};
        if (!xml.FindElem("Text")) return;
        name.strOSDNameText = ElemText(xml);
        if (!xml.FindElem("TextX")) return;
        name.fTextX = std::atof(ElemText(xml).c_str()) / kWidth;
        if (!xml.FindElem("TextY")) return;
        name.fTextY = std::atof(ElemText(xml).c_str()) / kHeight;
        name.bOSDNameEnable = true;
        name.nTextBlinkEnable = blink ? 1 : 0;
        name.nTextTranslucentEnable = translucent ? 1 : 0;
        conf.osdNameInfoList.push_back(name);
        xml.OutOfElem();
        if (!xml.NextElem()) return;
    }
}

void CT28181Lens::parseOsdTextInfoList(VESK::CXml& xml, PU_OSD_CONF_STRU& conf) {
    const char* fields[] = {"OSDSize", "OSDColor", "OSDNum", "OSDEffect"};
    for (const char* field : fields) {
        if (!xml.FindElem(field)) return;
        const int value = std::atoi(ElemText(xml).c_str());
        if (std::strcmp(field, "OSDSize") == 0) conf.OSDSize = value;
        if (std::strcmp(field, "OSDColor") == 0) conf.OSDColor = value;
        if (std::strcmp(field, "OSDNum") == 0) conf.OSDNum = value;
        if (std::strcmp(field, "OSDEffect") == 0) conf.OSDEffect = value;
    }
    if (!xml.FindElem("Areas") || !xml.IntoElem() || !xml.FindElem("Area")) return;
    for (int i = 0; i < conf.OSDNum; ++i) {
        if (!xml.IntoElem()) return;
        _OSD_NAME_INFO name{};
        if (!xml.FindElem("OSDIndex")) return;
        name.OSDIndex = std::atoi(ElemText(xml).c_str());
        if (!xml.FindElem("OSDType")) return;
        name.OSDType = std::atoi(ElemText(xml).c_str());
        if (!xml.FindElem("OSDEnable")) return;
        name.bOSDNameEnable = ElemText(xml) == "1";
        if (!xml.FindElem("OSDString")) return;
        name.strOSDNameText = Convert(ElemText(xml), "GB2312", "UTF-8");
        if (!xml.FindElem("AlignType")) return;
        name.alignType = std::atoi(ElemText(xml).c_str());
        if (!xml.FindElem("ulTopLeftX")) return;
        name.fTextX = std::atof(ElemText(xml).c_str());
        if (!xml.FindElem("ulTopLeftY")) return;
        name.fTextY = std::atof(ElemText(xml).c_str());
        if (!xml.FindElem("ulBottomRightX")) return;
        name.textRightX = std::atof(ElemText(xml).c_str());
        if (!xml.FindElem("ulBottomRightY")) return;
        name.textRightY = std::atof(ElemText(xml).c_str());
        conf.osdNameInfoList.push_back(name);
        xml.OutOfElem();
        if (!xml.NextElem()) return;
    }
}

int CT28181Lens::ParseQueryOsdSipRespMsg(const std::string& answer, PU_OSD_CONF_STRU& conf) {
    const char* title = "T28181SDK: Get OSD Param: parse sip response msg";
    auto fail = [&](const char* detail) {
        VUZErrorMgr::getInstance()->reportHstError(GetParentDev().GetSCULinkID().c_str(),
                                                   GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                   KEP_VUZ_GET_OSD_ERROR, title, "%s", detail);
        return KEP_VUZ_GET_OSD_ERROR;
    };
    if (answer.empty()) return fail("errorMsg[msg is empty]");
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str())) return fail("errorMsg[xml struct is invalid]");
    const int dialect = Dialect();
    if (dialect == 1) {
        if (!xml.FindElemEx("Response/DeviceID")) return fail("errorMsg[xml node 'Response/DeviceID' not found]");
        VESK::CXml doc;
        doc.Parse(answer.c_str());
        doc.FindElem("Response");
        doc.IntoElem();
        ParseOsdTimeInfoList(doc, conf);
        const bool blink = doc.FindElem("BlinkEnable") && (ElemText(doc) == "true" || ElemText(doc) == "TRUE");
        const bool translucent =
            doc.FindElem("TranslucentEnable") && (ElemText(doc) == "true" || ElemText(doc) == "TRUE");
        parseOsdTextInfoList(doc, conf, blink, translucent);
        return 0;
    }
    if (dialect == 2) {
        if (!xml.FindElem("Response") || !xml.IntoElem()) {
            KEP_LOGLINE_ERROR(KEP_VUZ_GET_OSD_ERROR, "T28181 lens get OSD failed.", "lens[%s] no Response",
                              GetSubDevID());
            return KEP_VUZ_GET_OSD_ERROR;
        }
        parseOsdTextInfoList(xml, conf);
        return 0;
    }
    KEP_LOGLINE_ERROR(1, "T28181 lens get OSD failed.", "strAreaType[%d].", dialect);
    return 1;
}

int CT28181Lens::GetOSDParam(PU_OSD_CONF_STRU& conf) {
    const std::string callId = CT28181SDK::getT28181CallId();
    VESK::CXml query;
    if (EncodeQueryOsdSipMsg(query) != 0) return KEP_VUZ_GET_OSD_ERROR;
    std::string answer;
    if (SendSyncMessageReq(XmlText(query), answer, callId, 0) != 0) {
        VUZErrorMgr::getInstance()->reportHstError(
            GetParentDev().GetSCULinkID().c_str(), GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
            KEP_VUZ_GET_OSD_ERROR, "T28181SDK: Get OSD Param", "%s", "errorMsg[Send req msg Error!]");
        return KEP_VUZ_GET_OSD_ERROR;
    }
    if (ParseQueryOsdSipRespMsg(answer, conf) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_OSD_ERROR, "T28181 lens get OSD failed.", "answer[%s]", answer.c_str());
        return KEP_VUZ_GET_OSD_ERROR;
    }
    return 0;
}

int CT28181Lens::EncodeSetOsdNameInfoList(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf) {
    const int dialect = Dialect();
    if (dialect == 1) {
        EncodeSetOsdNameListForJS(xml, conf);
        return 0;
    }
    if (dialect == 2) {
        EncodeSetOsdNameListForHF(xml, conf, m_strT28181DeviceID);
        return 0;
    }
    return 1;
}

int CT28181Lens::EncodeSetOsdSipMsg(VESK::CXml& xml, const PU_OSD_CONF_STRU& conf) {
    const int dialect = Dialect();
    if (dialect == 1) {
        xml.AddDeclaration("1.0", "UTF-8", "");
        xml.AddElem("Control");
        AddValues(xml, {{"CmdType", "SetOSD"}, {"SN", CT28181SDK::GetT28181CmdSn()}, {"DeviceID", m_strT28181DeviceID}},
                  true);
        if (!conf.osdTimeInfoList.empty()) {
            const _OSD_TIME_INFO time = conf.osdTimeInfoList.front();
            AddValues(xml,
                      {{"TimeX", Fixed(time.fTimeX * kWidth)},
                       {"TimeY", Fixed(time.fTimeY * kHeight)},
                       {"TimeEnable", time.bOSDTimeEnable ? "true" : "false"},
                       {"TimeType", std::to_string(static_cast<int>(time.nTimeFormatType))}},
                      false);
        }
        return EncodeSetOsdNameInfoList(xml, conf);
    }
    if (dialect == 2) {
        xml.AddDeclaration("1.0", "gb2312", "");
        xml.AddElem("Control");
        return EncodeSetOsdNameInfoList(xml, conf);
    }
    KEP_LOGLINE_ERROR(1, "T28181 lens set OSD failed.", "strAreaType[%d].", dialect);
    return 1;
}

int CT28181Lens::SetOSDParam(const PU_OSD_CONF_STRU& conf) {
    VESK::CXml body;
    if (EncodeSetOsdSipMsg(body, conf) != 0) return KEP_VUZ_SET_OSD_ERROR;
    if (sendMessageReq(XmlText(body)) != 0) {
        VUZErrorMgr::getInstance()->reportError(GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                KEP_VUZ_SET_OSD_ERROR, "T28181SDK: Set OSD Param", "%s",
                                                "errorMsg[Send Msg Error, Perhaps param not support Or Net Error!]");
        return KEP_VUZ_SET_OSD_ERROR;
    }
    return 0;
}
