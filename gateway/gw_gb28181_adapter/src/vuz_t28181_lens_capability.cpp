// CT28181Lens: video encode capabilities (ConfigDownload of VideoParamOpt).
#include <climits>
#include <cstdlib>
#include <cstring>

#include "AdapterDevBase.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "VuzErrorMgr.h"
#include "Xml.h"
#include "vuz_t28181_lens.h"

namespace {

const char* kCapaTitle = "T28181SDK: Parse Get Video Capa Sip";
const uint32_t kForceH265 = 0x04;  // DEV_TRANS_PARA_FORCE_VIDEO_ENCODING_TO_H265

bool CopyText(char* field, size_t size, const std::string& text) {
    if (text.size() >= size) return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}

std::string ElemText(VESK::CXml& xml) {
    const char* v = xml.GetElemValue();
    return v != nullptr ? v : "";
}

}  // namespace

void CT28181Lens::GetListFromDecString(const std::string& text, std::list<unsigned int>& numbers) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t slash = text.find('/', start);
        if (slash == std::string::npos) slash = text.size();
        const std::string piece = text.substr(start, slash - start);
        if (!piece.empty()) numbers.push_back(static_cast<unsigned int>(std::atoi(piece.c_str())));
        start = slash + 1;
    }
}

int CT28181Lens::getEncodeListFromDecString(const std::string& text, std::list<unsigned int>& codes) {
    if (text.empty()) return 1;
    const int ability = std::atoi(CVuzConfigMgr::Instance()->GetConfValue("T28181_VIDEO_FORMAT_ABILITY", "0").c_str());
    if (ability == 2 || ability == 5) {
        codes.push_back(static_cast<unsigned int>(ability));
        return 0;
    }
    GetListFromDecString(text, codes);
    return 0;
}

int CT28181Lens::ParseGetVideoCapaEncodeModeOption(const std::string& text, int& count, std::string modes[3]) {
    count = 0;
    std::list<unsigned int> codes;
    getEncodeListFromDecString(text, codes);
    for (unsigned int code : codes) {
        if (count >= 3) break;
        if (code < 1 || code > 5) continue;
        char name[32] = {0};
        ParseVideoFormatFrom28181(name, sizeof(name), static_cast<int>(code));
        modes[count++] = name;
    }
    if (count == 0) {
        modes[0] = "H264";
        count = 1;
    }
    return 0;
}

int CT28181Lens::GetMinMaxByString(const std::string& text, unsigned int& min, unsigned int& max) {
    std::list<unsigned int> numbers;
    GetListFromDecString(text, numbers);
    unsigned int hi = 1, lo = numbers.size() == 1 ? 1 : UINT_MAX;
    for (unsigned int n : numbers) {
        if (n > hi) hi = n;
        if (n < lo) lo = n;
    }
    if (hi < lo) return 1;
    min = lo;
    max = hi;
    return 0;
}

void CT28181Lens::TransResolutionToStringListOpt(const std::string& text, std::string& list) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '/') continue;
        char resolution[20] = {0};
        ParseResolutionFrom28181(resolution, sizeof(resolution), text[i] - '0');
        if (i != 0) list += ",";
        list += resolution;
    }
}

void CT28181Lens::BuildDefaultEncodeOptions(_VIDEO_ENCODE_OPTIONS_UNIT& unit) {
    ParseVideoFormatFrom28181(unit.szEncodeModeOption, sizeof(unit.szEncodeModeOption), 5);
    CopyText(unit.szResolutionAvailable, sizeof(unit.szResolutionAvailable), "1920*1080");
    unit.nPicQualityMin = 1;
    unit.nPicQualityMax = 1;
    unit.nBitRateMin = 1;
    unit.nBitRateMax = 16384;
    unit.nFrameRateMin = 1;
    unit.nFrameRateMax = 60;
    unit.nIFrameIntervalMin = 1;
    unit.nIFrameIntervalMax = 60;
}

int CT28181Lens::AppendFocesH265ToEncodeOptions(VIDEO_ENCODE_OPTIONS& options) {
    const uint32_t streams = options.uiStreamNum;
    for (uint32_t s = 0; s < streams && s < 3; ++s) {
        _DEV_VIDOE_INFO_ABILITY& stream = options.stVideoOptions[s];
        const uint32_t used = stream.uiVideoOptionsNum;
        for (uint32_t u = 0; u < used && u < 3; ++u) {
            if (std::strncmp(stream.stVideoEncodeOptionsUnit[u].szEncodeModeOption, "H265", 4) == 0) return 0;
        }
        const uint32_t index = used > 2 ? 2 : used;
        BuildDefaultEncodeOptions(stream.stVideoEncodeOptionsUnit[index]);
        stream.uiVideoOptionsNum = index + 1;
        KEP_LOGLINE_INFO("T28181 lens encode options.",
                         "Force add h265 to video encoder options(%u), device[%s], t28181 lens[%s].", index + 1,
                         GetParentDev().GetMainDevID().c_str(), GetSubDevID());
    }
    return 0;
}

int CT28181Lens::ParseGetVideoCapaSipRespMsgItems(VESK::CXml& xml, VIDEO_ENCODE_OPTIONS& options) {
    std::string modes[3];
    int count = 1;
    modes[0] = "H264";
    unsigned int frameMin = 1, frameMax = 60, bitMin = 1, bitMax = 16384;
    std::string resolutions;
    if (xml.FindElem("VideoFormatOpt")) {
        ParseGetVideoCapaEncodeModeOption(ElemText(xml), count, modes);
    } else {
        VUZErrorMgr::getInstance()->reportHstError(GetParentDev().GetSCULinkID().c_str(),
                                                   GetParentDev().GetMainDevID().c_str(), GetSubDevID(), 1, kCapaTitle,
                                                   "%s", "errorMsg[Find element VideoFormatOpt]");
    }
    if (xml.FindElem("Resolution") || xml.FindElem("ResolutionOpt")) {
        TransResolutionToStringListOpt(ElemText(xml), resolutions);
    }
    if (xml.FindElem("FrameRateOpt") && GetMinMaxByString(ElemText(xml), frameMin, frameMax) != 0) {
        frameMin = 1;
        frameMax = 60;
    }
    if (xml.FindElem("VideoBitRateOpt") && GetMinMaxByString(ElemText(xml), bitMin, bitMax) != 0) {
        bitMin = 1;
        bitMax = 16384;
    }
    const int streams = m_iStreamCnt > 3 ? 3 : m_iStreamCnt;
    for (int s = 0; s < streams; ++s) {
        _DEV_VIDOE_INFO_ABILITY& stream = options.stVideoOptions[s];
        for (int m = 0; m < count; ++m) {
            _VIDEO_ENCODE_OPTIONS_UNIT& unit = stream.stVideoEncodeOptionsUnit[m];
            if (!CopyText(unit.szEncodeModeOption, sizeof(unit.szEncodeModeOption), modes[m]) ||
                !CopyText(unit.szResolutionAvailable, sizeof(unit.szResolutionAvailable), resolutions)) {
                KEP_LOGLINE_ERROR(1, "T28181 lens encode options.", "lens[%s] option text too long", GetSubDevID());
                return 1;
            }
            unit.nFrameRateMin = frameMin;
            unit.nFrameRateMax = frameMax;
            unit.nBitRateMin = bitMin;
            unit.nBitRateMax = bitMax;
        }
        stream.uiVideoOptionsNum = static_cast<uint32_t>(count);
    }
    options.uiStreamNum = static_cast<uint32_t>(m_iStreamCnt);
    return 0;
}

int CT28181Lens::ParseGetVideoCapaSipRespMsg(const std::string& answer, VIDEO_ENCODE_OPTIONS& options) {
    auto fail = [&](int code, const char* detail) {
        KEP_LOGLINE_ERROR(code, "T28181 lens get encode options failed.", "%s lens[%s]", detail, GetSubDevID());
        VUZErrorMgr::getInstance()->reportHstError(GetParentDev().GetSCULinkID().c_str(),
                                                   GetParentDev().GetMainDevID().c_str(), GetSubDevID(), code,
                                                   kCapaTitle, "%s", detail);
        return code;
    };
    if (answer.empty()) return fail(1, "errorMsg[XML is empty]");
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str())) return fail(KEP_VUZ_GET_VIDEO_PARAM_ERROR, "errorMsg[the xml struct is invalid]");
    if (!xml.FindElem("Response")) return fail(1, "errorMsg[the xml node 'Response' not found]");
    if (!xml.IntoElem()) return fail(1, "errorMsg[the xml node 'Response' struct is invalid]");
    if (!xml.FindElem("Result")) return fail(1, "errorMsg[the xml node 'Response/Result' not found]");
    if (ElemText(xml) != "OK") return fail(1, "errorMsg[the xml Value of node 'Response/Result' is invalid]");
    if (!xml.FindElem("VideoParamOpt")) return fail(1, "errorMsg[the xml node 'Response/VideoParamOpt' not found]");
    if (!xml.IntoElem()) return fail(1, "errorMsg[the xml node 'Response/VideoParamOpt' struct is invalid]");
    return ParseGetVideoCapaSipRespMsgItems(xml, options);
}

int CT28181Lens::GetVideoEncodeOptions(VIDEO_ENCODE_OPTIONS& options) {
    VESK::CXml query;
    if (EncodeConfigDownloadSipMsg(query, 0x04) != 0) return 1;
    std::string answer;
    if (SendSyncMessageReq(XmlText(query), answer, "", 0) != 0) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_VIDEO_PARAM_ERROR, "T28181 Get stream capability msg failed.", "lens[%s]",
                          GetSubDevID());
        VUZErrorMgr::getInstance()->reportHstError(GetParentDev().GetSCULinkID().c_str(),
                                                   GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                   KEP_VUZ_GET_VIDEO_PARAM_ERROR, "T28181SDK: Get Video Encode.", "%s",
                                                   "errorMsg[Send Msg Error, Perhaps Net Error!]");
        return 1;
    }
    const int ret = ParseGetVideoCapaSipRespMsg(answer, options);
    if (ret == 0 && (GetParentDev().GetDevTransPara() & kForceH265) != 0) AppendFocesH265ToEncodeOptions(options);
    return ret;
}
