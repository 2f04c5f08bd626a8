// CT28181Lens: video stream parameters (ConfigDownload / DeviceConfig with
// VideoParamConfig), the shared ConfigDownload query and the code tables.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "Xml.h"
#include "vuz_t28181_dev.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_sdk.h"

namespace {

struct VideoFormatRow {
    const char* strVideoFormat;
    int nVideoFormat;
};
const VideoFormatRow g_mapVideoFormat[] = {{"Unknown", 0}, {"MPEG-4", 1}, {"H264", 2},
                                           {"SVAC", 3},    {"3PG", 4},    {"H265", 5}};

struct ResolutionRow {
    const char* strResolution;
    int nResolutionType;
};
const ResolutionRow g_mapVideoResolutions[] = {{"176*144", 1}, {"352*288", 2},  {"704*576", 3},
                                               {"720*576", 4}, {"1280*720", 5}, {"1920*1080", 6}};

const uint32_t kForceH265 = 0x04;  // DEV_TRANS_PARA_FORCE_VIDEO_ENCODING_TO_H265

int Setting(const char* name) { return std::atoi(CVuzConfigMgr::Instance()->GetConfValue(name, "0").c_str()); }

// Bounded, terminating copy into a fixed field; false when the text does not fit.
bool CopyText(char* field, size_t size, const std::string& text) {
    if (text.size() >= size) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

void BoundedCopy(char* out, unsigned int size, const char* text) {
    if (out == nullptr || size == 0) return;
    std::snprintf(out, size, "%s", text);
}

std::string ElemText(VESK::CXml& xml) {
    const char* v = xml.GetElemValue();
    return v != nullptr ? v : "";
}

const char* kGetTitle = "T28181SDK: Get Camera Stream: parse video stream.";
const char* kSetAnswerTitle = "T28181SDK: Set Camera Stream: parse sip response msg";

}  // namespace

int CT28181Lens::ParseVideoFormatTo28181(const char* name, int& code) {
    if (name == nullptr) return 1;
    for (const VideoFormatRow& row : g_mapVideoFormat) {
        if (std::strcmp(row.strVideoFormat, name) == 0) {
            code = row.nVideoFormat;
            return 0;
        }
    }
    return 1;
}

int CT28181Lens::ParseResolutionTo28181(const char* text, int& code) {
    if (text == nullptr) return 1;
    for (const ResolutionRow& row : g_mapVideoResolutions) {
        if (std::strcmp(row.strResolution, text) == 0) {
            code = row.nResolutionType;
            return 0;
        }
    }
    return 1;
}

void CT28181Lens::ParseBitRateTypeTo28181(const char* name, int& code) {
    if (name == nullptr) return;
    code = std::strcmp(name, "CBR") == 0 ? 1 : 2;
}

void CT28181Lens::ParseVideoFormatFrom28181(char* out, unsigned int size, int code) {
    const int ability = Setting("T28181_VIDEO_FORMAT_ABILITY");
    if (ability == 2 || ability == 5) code = ability;
    if (code == 0 && ability == 0) {
        code = 2;
        KEP_LOGLINE_DEBUG("query result is empty and T28181_VIDEO_FORMAT_ABILITY value is %d, set it as H264", ability);
    }
    const char* name = "Unknown";
    for (const VideoFormatRow& row : g_mapVideoFormat) {
        if (row.nVideoFormat == code) name = row.strVideoFormat;
    }
    BoundedCopy(out, size, name);
}

void CT28181Lens::ParseResolutionFrom28181(char* out, unsigned int size, int code) {
    const char* text = "1920*1080";
    for (const ResolutionRow& row : g_mapVideoResolutions) {
        if (row.nResolutionType == code) text = row.strResolution;
    }
    BoundedCopy(out, size, text);
}

void CT28181Lens::ParseBitRateTypeFrom28181(char* out, unsigned int size, int code) {
    BoundedCopy(out, size, code == 1 ? "CBR" : "VBR");
}

int CT28181Lens::EncodeConfigDownloadSipMsg(VESK::CXml& query, unsigned int configType) {
    static const struct {
        unsigned int bit;
        const char* name;
    } kTypes[] = {{0x02, "VideoParamConfig"},
                  {0x04, "VideoParamOpt"},
                  {0x08, "AudioParamConfig"},
                  {0x10, "AudioParamOpt"},
                  {0x20, "BasicParam"}};
    const char* type = "";
    for (const auto& t : kTypes) {
        if ((configType & t.bit) != 0) {
            type = t.name;
            break;
        }
    }
    query.AddDeclaration("1.0", "UTF-8", "");
    query.AddElem("Query");
    query.AddChildElem("CmdType");
    query.IntoElem();
    query.SetElemValue("ConfigDownload");
    query.AddElem("SN");
    query.SetElemValue(CT28181SDK::GetT28181CmdSn().c_str());
    query.AddElem("DeviceID");
    query.SetElemValue(m_strT28181DeviceID.c_str());
    query.AddElem("ConfigType");
    query.SetElemValue(type);
    query.OutOfElem();
    return type[0] == '\0' ? 1 : 0;
}

int CT28181Lens::EncodeSetCameraStreamPara(VESK::CXml& body, const PU_CAMERA_STREAM_CONFIG& conf) {
    const int streams = conf.nStreamNum;
    const int items = Setting("SUPPORT_AREA_TYPE") == 2 ? 1 : (streams > 3 ? 3 : streams);
    body.AddDeclaration("1.0", "UTF-8", "");
    body.AddElem("Query");
    body.AddChildElem("CmdType");
    body.IntoElem();
    body.SetElemValue("DeviceConfig");
    body.AddElem("SN");
    body.SetElemValue(CT28181SDK::GetT28181CmdSn().c_str());
    body.AddElem("DeviceID");
    body.SetElemValue(m_strT28181DeviceID.c_str());
    body.AddElem("VideoParamConfig");
    body.AddAttribute("Num", std::to_string(streams).c_str());
    for (int i = 0; i < items; ++i) {
        const _PU_STREAM_PARAM& s = conf.stVideoStreamParam[i];
        int format = 0, resolution = 0, rateType = 2;
        if (ParseVideoFormatTo28181(s.szStreamEncodeMode, format) != 0) {
            VUZErrorMgr::getInstance()->reportError(GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                    KEP_VUZ_SET_VIDEO_PARAM_ERROR, "T28181SDK: Set Camera Stream",
                                                    "errorMsg[Stream Encode Mode is invalid], param is "
                                                    "StreamEncodeMode[%.17s]",
                                                    s.szStreamEncodeMode);
            return 1;
        }
        if (ParseResolutionTo28181(s.szStreamResolution, resolution) != 0) {
            VUZErrorMgr::getInstance()->reportError(GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                    KEP_VUZ_SET_VIDEO_PARAM_ERROR, "T28181SDK: Set Camera Stream",
                                                    "errorMsg[Stream Resolution is invalid], param is "
                                                    "StreamResolution[%.17s]",
                                                    s.szStreamResolution);
            return 1;
        }
        ParseBitRateTypeTo28181(s.szStreamBitRateType, rateType);
        if (i == 0) {
            body.AddChildElem("Item");
            body.IntoElem();
        } else {
            body.AddElem("Item");
        }
        char name[10] = {0};
        std::snprintf(name, sizeof(name), "Stream%d", i + 1);
        const std::pair<const char*, std::string> values[] = {
            {"StreamName", name},
            {"VideoFormat", std::to_string(format)},
            {"Resolution", std::to_string(resolution)},
            {"FrameRate", std::to_string(static_cast<int>(s.uiStreamFrameRate))},
            {"BitRateType", std::to_string(rateType)},
            {"VideoBitRate", std::to_string(static_cast<int>(s.uiStreamBitRate))},
        };
        body.AddChildElem(values[0].first);
        body.IntoElem();
        body.SetElemValue(values[0].second.c_str());
        for (size_t k = 1; k < sizeof(values) / sizeof(values[0]); ++k) {
            body.AddElem(values[k].first);
            body.SetElemValue(values[k].second.c_str());
        }
        body.OutOfElem();
    }
    return 0;
}

int CT28181Lens::ParseSetCameraSipRespMsg(const std::string& answer) {
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    const std::string dev = GetParentDev().GetMainDevID();
    auto fail = [&](const char* detail, const std::string& value = std::string()) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_VIDEO_PARAM_ERROR, "T28181 lens set camera stream failed.", "%s %s", detail,
                          value.c_str());
        if (value.empty()) {
            errors->reportError(dev.c_str(), GetSubDevID(), KEP_VUZ_SET_VIDEO_PARAM_ERROR, kSetAnswerTitle, "%s",
                                detail);
        } else {
            errors->reportError(dev.c_str(), GetSubDevID(), KEP_VUZ_SET_VIDEO_PARAM_ERROR, kSetAnswerTitle,
                                "errorMsg[the value of xml node 'Result' is not OK], param is Result[%s]",
                                value.c_str());
        }
        return KEP_VUZ_SET_VIDEO_PARAM_ERROR;
    };
    if (answer.empty()) return fail("errorMsg[msg is empty]");
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str())) return fail("errorMsg[xml struct is invalid]");
    if (!xml.FindElem("Response")) return fail("errorMsg[xml node 'Response' not found]");
    if (!xml.IntoElem()) return fail("errorMsg[xml struct is invalid]");
    if (!xml.FindElem("Result")) return fail("errorMsg[xml node 'Result' not found]");
    const std::string result = ElemText(xml);
    if (result.compare(0, 2, "OK") != 0) return fail("not OK", result.empty() ? std::string(" ") : result);
    return 0;
}

int CT28181Lens::SetCameraStreamParam(const PU_CAMERA_STREAM_CONFIG& conf) {
    VESK::CXml body;
    if (EncodeSetCameraStreamPara(body, conf) != 0) return KEP_VUZ_SET_VIDEO_PARAM_ERROR;
    std::string answer;
    if (SendSyncMessageReq(XmlText(body), answer, "", 0) != 0) {
        VUZErrorMgr::getInstance()->reportError(GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                KEP_VUZ_SET_VIDEO_PARAM_ERROR, "T28181SDK: Set Camera Stream.", "%s",
                                                "errorMsg[Send Msg Error, Perhaps param not support Or Net Error!]");
        return KEP_VUZ_SET_VIDEO_PARAM_ERROR;
    }
    return ParseSetCameraSipRespMsg(answer);
}

int CT28181Lens::BuildDefaultStreamParam(PU_CAMERA_STREAM_CONFIG& conf) {
    conf.nStreamNum = 1;
    _PU_STREAM_PARAM& s = conf.stVideoStreamParam[0];
    s.uiStreamType = 1;
    s.uiPicQuality = 0;
    s.uiStreamBitRate = 4096;
    s.uiStreamIFrameInterval = 60;
    s.uiStreamFrameRate = 25;
    s.uiTransProtocol = 1;
    s.uiPktProtocol = 2;
    if (!CopyText(s.szProfile, sizeof(s.szProfile), "BP") ||
        !CopyText(s.szStreamResolution, sizeof(s.szStreamResolution), "1920*1080") ||
        !CopyText(s.szStreamEncodeMode, sizeof(s.szStreamEncodeMode), "H265") ||
        !CopyText(s.szStreamBitRateType, sizeof(s.szStreamBitRateType), "CBR")) {
        return 1;
    }
    s.nIntelligenceEncode = -1;
    conf.nVariableFrameRate = -1;
    conf.nVariableBitRate = -1;
    return 0;
}

int CT28181Lens::GetCameraStreamParam(PU_CAMERA_STREAM_CONFIG& conf) {
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    const std::string link = GetParentDev().GetSCULinkID(), dev = GetParentDev().GetMainDevID();
    const char* title = "T28181SDK: Get Camera Stream.";
    VESK::CXml query;
    if (EncodeConfigDownloadSipMsg(query, 0x02) != 0) {
        errors->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(), KEP_VUZ_GET_VIDEO_PARAM_ERROR, title,
                               "errorMsg[Config Type is invalid],the param is ConfigType[%d]", 2);
        return KEP_VUZ_GET_VIDEO_PARAM_ERROR;
    }
    std::string answer;
    const int sent = SendSyncMessageReq(XmlText(query), answer, "", 0);
    const int parsed = ParseGetVideoStreamSipRespMsg(answer, conf);
    const bool force = (GetParentDev().GetDevTransPara() & kForceH265) != 0;
    if (force && BuildDefaultStreamParam(conf) != 0) {
        errors->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(), KEP_VUZ_GET_VIDEO_PARAM_ERROR, title, "%s",
                               "errorMsg[Build Default Stream Param Error, Perhaps Copy Error!");
        return KEP_VUZ_GET_VIDEO_PARAM_ERROR;
    }
    if (sent != 0 || parsed != 0) {
        errors->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(), KEP_VUZ_GET_VIDEO_PARAM_ERROR, title, "%s",
                               "errorMsg[Send Msg Error, Perhaps Net Error!");
        return KEP_VUZ_GET_VIDEO_PARAM_ERROR;
    }
    if (force) {
        const int count = conf.nStreamNum;
        for (int i = 0; i < count && i < 3; ++i) {
            ParseVideoFormatFrom28181(conf.stVideoStreamParam[i].szStreamEncodeMode, 17, 5);
            KEP_LOGLINE_INFO("T28181 lens get camera stream.",
                             "Force to settring video encoder to h265 device[%s], t28181 lens[%s].", dev.c_str(),
                             GetSubDevID());
        }
    }
    return 0;
}

int CT28181Lens::ParseGetVideoStreamSipRespMsg(const std::string& answer, PU_CAMERA_STREAM_CONFIG& conf) {
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    const std::string link = GetParentDev().GetSCULinkID(), dev = GetParentDev().GetMainDevID();
    auto report = [&](const char* detail) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_VIDEO_PARAM_ERROR, "T28181 lens get camera stream failed.", "%s lens[%s]", detail,
                          GetSubDevID());
        errors->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(), KEP_VUZ_GET_VIDEO_PARAM_ERROR, kGetTitle, "%s",
                               detail);
    };
    if (answer.empty()) {
        report("errorMsg[XML msg is empty]");
        return KEP_VUZ_GET_VIDEO_PARAM_ERROR;
    }
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str())) {
        report("errorMsg[the xml struct is invalid]");
        return KEP_VUZ_GET_VIDEO_PARAM_ERROR;
    }
    if (!xml.FindElem("Response")) {
        report("errorMsg[the xml node 'Response' not found]");
        return 1;
    }
    if (!xml.IntoElem()) {
        report("errorMsg[the xml node 'Response' struct is invalid]");
        return 1;
    }
    if (!xml.FindElem("VidioParamConfig") && !xml.FindElem("VideoParamConfig")) {
        report("errorMsg[the xml node 'Response/VidioParamConfig' not found]");
        return 1;
    }
    const char* num = xml.GetAttributeValue("Num");
    int count = num == nullptr ? 1 : std::atoi(num);
    if (count < 0) {
        errors->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(), KEP_VUZ_GET_VIDEO_PARAM_ERROR, kGetTitle,
                               "errorMsg[the xml Value of node 'Response/Num' is invalid,param is Num[%d]", count);
        return 1;
    }
    if (count > 1) count = 1;
    if (!xml.IntoElem()) {
        report("errorMsg[the xml node 'Response/VidioParamConfig' struct is invalid]");
        return 1;
    }
    return ParseGetVideoStreamItems(xml, count, conf);
}

int CT28181Lens::ParseGetVideoStreamItems(VESK::CXml& xml, int itemCount, PU_CAMERA_STREAM_CONFIG& conf) {
    VUZErrorMgr* errors = VUZErrorMgr::getInstance();
    const std::string link = GetParentDev().GetSCULinkID(), dev = GetParentDev().GetMainDevID();
    auto report = [&](const char* detail) {
        errors->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(), KEP_VUZ_GET_VIDEO_PARAM_ERROR, kGetTitle, "%s",
                               detail);
        return 1;
    };
    if (!xml.FindElem("Item")) return report("errorMsg[the xml node 'Item' not found]");
    for (int i = 0; i < itemCount && i < 3; ++i) {
        if (!xml.IntoElem()) return report("errorMsg[the xml node 'Item' struct is invalid]");
        const bool wrapped = xml.FindElem("VideoParamAttributeType");
        if (wrapped && !xml.IntoElem()) {
            return report("errorMsg[the xml node 'Item/VideoParamAttributeType' not found]");
        }
        _PU_STREAM_PARAM stream = conf.stVideoStreamParam[i];
        if (ParseStreamParamOfItem(xml, &stream) != 0) return 1;
        conf.stVideoStreamParam[i] = stream;
        if (wrapped) xml.OutOfElem();
        xml.OutOfElem();
        if (i + 1 < itemCount && !xml.NextElem()) break;
    }
    conf.nStreamNum = itemCount;
    m_iStreamCnt = itemCount;
    if (Setting("SUPPORT_AREA_TYPE") != 2) return 0;
    conf.nStreamNum = 3;
    m_iStreamCnt = 3;
    const _PU_STREAM_PARAM first = conf.stVideoStreamParam[0];
    const char* resolutions[] = {"1280*720", "720*576"};
    for (int i = 1; i < 3; ++i) {
        _PU_STREAM_PARAM& s = conf.stVideoStreamParam[i];
        s.uiStreamType = static_cast<uint32_t>(i + 1);
        s.uiStreamIFrameInterval = 60;
        s.uiTransProtocol = 1;
        s.uiPktProtocol = 2;
        s.uiStreamFrameRate = first.uiStreamFrameRate;
        s.uiStreamBitRate = first.uiStreamBitRate;
        std::memcpy(s.szStreamEncodeMode, first.szStreamEncodeMode, sizeof(s.szStreamEncodeMode));
        std::memcpy(s.szStreamBitRateType, first.szStreamBitRateType, sizeof(s.szStreamBitRateType));
        if (!CopyText(s.szStreamResolution, sizeof(s.szStreamResolution), resolutions[i - 1])) return 1;
    }
    return 0;
}

int CT28181Lens::ParseStreamParamOfItem(VESK::CXml& xml, _PU_STREAM_PARAM* stream) {
    if (stream == nullptr) return 1;
    if (!xml.FindElem("StreamName")) {
        VUZErrorMgr::getInstance()->reportHstError(
            GetParentDev().GetSCULinkID().c_str(), GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
            KEP_VUZ_GET_VIDEO_PARAM_ERROR, "T28181SDK: Get Camera Stream: parse sip response msg", "%s",
            "errorMsg[xml node 'StreamName' not found]");
        return 1;
    }
    stream->uiStreamType = 1;
    stream->uiStreamIFrameInterval = 60;
    int number = 0;
    if (std::sscanf(ElemText(xml).c_str(), "Stream%d", &number) == 1) {
        stream->uiStreamType = static_cast<uint32_t>(number);
    } else {
        KEP_LOGLINE_WARN("T28181 lens stream item.", "StreamName[%s] is not Stream<n>", ElemText(xml).c_str());
    }
    if (xml.FindElem("VideoFormat")) {
        const std::string text = ElemText(xml);
        char name[20] = {0};
        if (text.size() <= 1) {
            ParseVideoFormatFrom28181(name, sizeof(name), std::atoi(text.c_str()));
        } else {
            BoundedCopy(name, sizeof(name), text.c_str());
        }
        if (std::strcmp(name, "UNKNOWN") == 0) {
            KEP_LOGLINE_ERROR(1, "T28181 lens stream item.", "%s", "VideoFormat error!");
            return 1;
        }
        if (!CopyText(stream->szStreamEncodeMode, sizeof(stream->szStreamEncodeMode), name)) return 1;
    }
    if (xml.FindElem("Resolution")) {
        const std::string text = ElemText(xml);
        char resolution[20] = {0};
        if (text.size() == 1) {
            ParseResolutionFrom28181(resolution, sizeof(resolution), std::atoi(text.c_str()));
        } else {
            BoundedCopy(resolution, sizeof(resolution), text.c_str());
        }
        if (text.size() != 1 && text.size() >= sizeof(resolution)) return 1;
        if (!CopyText(stream->szStreamResolution, sizeof(stream->szStreamResolution), resolution)) return 1;
    }
    if (xml.FindElem("FrameRate")) stream->uiStreamFrameRate = static_cast<uint32_t>(std::atoi(ElemText(xml).c_str()));
    if (xml.FindElem("BitRateType")) {
        char type[4] = {0};
        ParseBitRateTypeFrom28181(type, sizeof(type), std::atoi(ElemText(xml).c_str()));
        CopyText(stream->szStreamBitRateType, sizeof(stream->szStreamBitRateType), type);
    }
    if (xml.FindElem("VideoBitRate")) stream->uiStreamBitRate = static_cast<uint32_t>(std::atoi(ElemText(xml).c_str()));
    stream->uiTransProtocol = 1;
    stream->uiPktProtocol = 2;
    return 0;
}
