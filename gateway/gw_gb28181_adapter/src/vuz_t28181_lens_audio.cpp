// CT28181Lens: audio parameters (AudioParamConfig). Only G.711 at 64 kbit/s
// and 8 kHz is offered: sets always send those codes, reads report them.
#include <cstdlib>
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "AdapterDevBase.h"
#include "VuzErrorMgr.h"
#include "Xml.h"
#include "vuz_t28181_lens.h"
#include "vuz_t28181_sdk.h"

namespace {

const unsigned int kAudioWaitSec = 3;
const char* kGetParseTitle = "T28181SDK: Get Audio: parse sip msg.";
const char* kSetParseTitle = "T28181SDK: Set Audio Param: parse sip response msg";

bool HasText(VESK::CXml& xml) {
    const char* v = xml.GetElemValue();
    return v != nullptr && v[0] != '\0';
}

}  // namespace

void CT28181Lens::TransAudioBitRateTo28181(uint32_t, int32_t& code) { code = 8; }  // 64 kbit/s; nothing else offered

void CT28181Lens::TransSamplingRateTo28181(uint64_t, int32_t& code) { code = 1; }  // 8 kHz; nothing else offered

int CT28181Lens::TransToAudioFormat(char* buffer, uint32_t size, const std::string&) {
    if (buffer == nullptr || size <= std::strlen("G711A")) return KEP_FAIL;
    std::memcpy(buffer, "G711A", std::strlen("G711A") + 1);
    return 0;
}

int CT28181Lens::EncodeSetAudioPara(VESK::CXml& xml, const VUZ_PU_AUDIO_INFO& info) {
    int32_t bitRate = 0, samplingRate = 0;
    TransAudioBitRateTo28181(info.SampleBits, bitRate);
    TransSamplingRateTo28181(info.uiSampleIngrate, samplingRate);
    if (!xml.AddDeclaration("1.0", "UTF-8", "") || !xml.AddElem("Query")) return 1;
    xml.AddChildElem("CmdType");
    xml.IntoElem();
    xml.SetElemValue("DeviceConfig");
    xml.AddElem("SN");
    xml.SetElemValue(CT28181SDK::GetT28181CmdSn().c_str());
    xml.AddElem("DeviceID");
    xml.SetElemValue(m_strT28181DeviceID.c_str());
    xml.AddElem("AudioParamConfig");
    xml.AddAttribute("Num", "1");
    xml.AddChildElem("Item");
    xml.IntoElem();
    xml.AddChildElem("StreamName");
    xml.IntoElem();
    xml.SetElemValue("Stream1");
    xml.AddElem("AudioFormat");
    xml.SetElemValue("1");
    xml.AddElem("AudioBitRate");
    xml.SetElemValue(std::to_string(bitRate).c_str());
    xml.AddElem("SamplingRate");
    xml.SetElemValue(std::to_string(samplingRate).c_str());
    return 0;
}

int CT28181Lens::ParseSetAudioSipRespMsg(const std::string& answer) {
    const std::string dev = GetParentDev().GetMainDevID();
    auto fail = [&](const char* detail) {
        KEP_LOGLINE_ERROR(KEP_VUZ_SET_AUDIO_PARAM_ERROR, "T28181 lens set audio failed.", "%s lens[%s]", detail,
                          GetSubDevID());
        VUZErrorMgr::getInstance()->reportError(dev.c_str(), GetSubDevID(), KEP_VUZ_SET_AUDIO_PARAM_ERROR,
                                                kSetParseTitle, "%s", detail);
        return KEP_VUZ_SET_AUDIO_PARAM_ERROR;
    };
    if (answer.empty()) return fail("errorMsg[msg is empty]");
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str())) return fail("errorMsg[xml struct is invalid]");
    if (!xml.FindElem("Response")) return fail("errorMsg[xml node 'Response' not found]");
    if (!xml.IntoElem()) return fail("errorMsg[xml struct is invalid]");
    if (!xml.FindElem("Result")) return fail("errorMsg[xml node 'Result' not found]");
    const char* v = xml.GetElemValue();
    const std::string result = v != nullptr ? v : "";
    if (result.compare(0, 2, "OK") != 0) {
        VUZErrorMgr::getInstance()->reportError(dev.c_str(), GetSubDevID(), KEP_VUZ_SET_AUDIO_PARAM_ERROR,
                                                kSetParseTitle,
                                                "errorMsg[the value of xml node 'Result' is not OK], param is "
                                                "Result[%s]",
                                                result.c_str());
        return KEP_VUZ_SET_AUDIO_PARAM_ERROR;
    }
    return 0;
}

int CT28181Lens::SetAudioParam(const VUZ_PU_AUDIO_INFO& info) {
    VESK::CXml body;
    if (EncodeSetAudioPara(body, info) != 0) return KEP_VUZ_SET_AUDIO_PARAM_ERROR;
    std::string answer;
    if (SendSyncMessageReq(XmlText(body), answer, "", kAudioWaitSec) != 0) {
        VUZErrorMgr::getInstance()->reportError(GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                KEP_VUZ_SET_AUDIO_PARAM_ERROR, "T28181SDK: Set Audio Param", "%s",
                                                "errorMsg[Send Msg Error, Perhaps param not support Or Net Error!]");
        return KEP_VUZ_SET_AUDIO_PARAM_ERROR;
    }
    return ParseSetAudioSipRespMsg(answer);
}

int CT28181Lens::GetAudioParam(VUZ_PU_AUDIO_INFO& info) {
    VESK::CXml query;
    if (EncodeConfigDownloadSipMsg(query, 0x08) != 0) return KEP_VUZ_GET_AUDIO_PARAM_ERROR;
    std::string answer;
    if (SendSyncMessageReq(XmlText(query), answer, "", kAudioWaitSec) != 0) {
        VUZErrorMgr::getInstance()->reportHstError(GetParentDev().GetSCULinkID().c_str(),
                                                   GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
                                                   KEP_VUZ_GET_AUDIO_PARAM_ERROR, "T28181SDK: Get Audio Param", "%s",
                                                   "errorMsg[Send Msg Error, Perhaps Net Error!]");
        return KEP_VUZ_GET_AUDIO_PARAM_ERROR;
    }
    return ParseGetAudioParaSipRespMsg(answer, info);
}

int CT28181Lens::ParseGetAudioParaSipRespMsg(const std::string& answer, VUZ_PU_AUDIO_INFO& info) {
    const std::string link = GetParentDev().GetSCULinkID(), dev = GetParentDev().GetMainDevID();
    auto fail = [&](const char* detail, const char* title = kGetParseTitle) {
        KEP_LOGLINE_ERROR(KEP_VUZ_GET_AUDIO_PARAM_ERROR, "T28181 lens get audio failed.", "%s lens[%s]", detail,
                          GetSubDevID());
        VUZErrorMgr::getInstance()->reportHstError(link.c_str(), dev.c_str(), GetSubDevID(),
                                                   KEP_VUZ_GET_AUDIO_PARAM_ERROR, title, "%s", detail);
        return KEP_VUZ_GET_AUDIO_PARAM_ERROR;
    };
    if (answer.empty()) return fail("errorMsg[XML is Empty]", "T28181SDK: Get Audio.");
    VESK::CXml xml;
    if (!xml.Parse(answer.c_str())) return fail("errorMsg[the xml struct is invalid]");
    if (!xml.FindElem("Response")) return fail("errorMsg[xml node 'Response' not found]");
    if (!xml.IntoElem()) return fail("errorMsg[the xml node 'Response' struct is invalid]");
    if (!xml.FindElem("DeviceID")) return fail("errorMsg[the xml node 'Response/DeviceID' not found]");
    if (!HasText(xml)) return fail("errorMsg[the xml Value of node 'Response/DeviceID' is invalid]");
    if (!xml.FindElem("AudioParamConfig")) return fail("errorMsg[the xml node 'Response/AudioParamConfig' not found]");
    if (!xml.IntoElem()) return fail("errorMsg[the xml node 'Response/AudioParamConfig' struct is invalid]");
    if (!xml.FindElem("Item")) return fail("errorMsg[the xml node 'Response/AudioParamConfig/Item' not found]");
    if (!xml.IntoElem()) return fail("errorMsg[the xml node 'Response/AudioParamConfig/Item' struct is invalid]");
    const int ret = ParseGetAudioParaSipItem(xml, info);
    const uint64_t rate = info.uiSampleIngrate;
    const uint32_t bits = info.SampleBits;
    KEP_LOGLINE_INFO("T28181 lens get audio.",
                     "T28181 device[%.33s] ,strDataFormat[%.21s], uiSampleIngrate[%lu], "
                     "SampleBits[%u].",
                     info.strAudioCode, info.strDataFormat, static_cast<unsigned long>(rate), bits);
    return ret;
}

int CT28181Lens::ParseGetAudioParaSipItem(VESK::CXml& xml, VUZ_PU_AUDIO_INFO& info) {
    if (xml.FindElem("AudioParamAttributeType") && !xml.IntoElem()) {
        VUZErrorMgr::getInstance()->reportHstError(
            GetParentDev().GetSCULinkID().c_str(), GetParentDev().GetMainDevID().c_str(), GetSubDevID(),
            KEP_VUZ_GET_AUDIO_PARAM_ERROR, kGetParseTitle, "%s",
            "errorMsg[the xml node 'AudioParamAttributeType' struct is invalid]");
        return KEP_VUZ_GET_AUDIO_PARAM_ERROR;
    }
    if (xml.FindElem("AudioFormat")) {
        const char* v = xml.GetElemValue();
        const std::string format = v != nullptr ? v : "";
        // The device is set to the one encoding offered before it is reported.
        VUZ_PU_AUDIO_INFO g711;
        std::memset(&g711, 0, sizeof(g711));
        std::memcpy(g711.strAudioCode, info.strAudioCode, sizeof(g711.strAudioCode));
        g711.SampleBits = 64;
        g711.uiSampleIngrate = 8;
        if (SetAudioParam(g711) == 0) {
            if (TransToAudioFormat(info.strDataFormat, sizeof(info.strDataFormat), "1") != 0) return KEP_FAIL;
        } else if (TransToAudioFormat(info.strDataFormat, sizeof(info.strDataFormat), format) != 0) {
            return KEP_FAIL;
        }
    }
    if (xml.FindElem("AudioBitRate") && HasText(xml)) info.SampleBits = 64;
    if (xml.FindElem("SamplingRate") && HasText(xml)) info.uiSampleIngrate = 8;
    return 0;
}
