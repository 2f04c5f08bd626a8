// The video encoder option cache: filled per video source from the media or
// media2 service, exported into the gateway's option record, and read by the
// encoder checks.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_dev.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kFillTitle = "Onvif soap get video encoder configuration options.";
const char* const kFill2Title = "Onvif 265:Onvif soap get video encoder configuration options.";

void TakeRange(const tt__IntRange* range, int& lo, int& hi) {
    if (range != nullptr) {
        lo = range->Min;
        hi = range->Max;
    }
}

const char* H264Code(tt__H264Profile p) {
    switch (p) {
        case tt__H264Profile__Baseline:
            return H264_Profiles_Baseline;
        case tt__H264Profile__Main:
            return H264_Profiles_Main;
        case tt__H264Profile__Extended:
            return H264_Profiles_Extended;
        case tt__H264Profile__High:
            return H264_Profiles_High;
    }
    return H264_Profiles_Baseline;
}

bool StartsWith(const std::string& text, const char* prefix) { return text.compare(0, strlen(prefix), prefix) == 0; }

// The profile words of a media2 entry (first 31 characters), mapped to codes.
void AddProfileWords(COnvifProfiledVideoOptions& rec, const std::string& words, bool h265) {
    std::string text = words.substr(0, 31);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find(' ', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string word = text.substr(pos, end - pos);
        pos = end + 1;
        if (word.empty()) {
            continue;
        }
        const char* code;
        if (h265) {
            code = StartsWith(word, "Main10")   ? H265_Profiles_Main10
                   : StartsWith(word, "MainSP") ? H265_Profiles_MainSP
                                                : H265_Profiles_Main;
        } else if (StartsWith(word, "Baseline")) {
            code = H264_Profiles_Baseline;
        } else if (StartsWith(word, "Main")) {
            code = H264_Profiles_Main;
        } else if (StartsWith(word, "Extended")) {
            code = H264_Profiles_Extended;
        } else if (StartsWith(word, "High")) {
            code = H264_Profiles_High;
        } else {
            KEP_LOGLINE_DEBUG("Onvif 265: default strProfilesSupported[%s].", word.c_str());
            code = H264_Profiles_Baseline;
        }
        rec.AddProfile(code);
    }
}

// One unit of the export.
void ExportUnit(_VIDEO_ENCODE_OPTIONS_UNIT& unit, const COnvifVideoOptions& codec,
                const COnvifVideoEncoderConfigurationOptions& stream, const char* mode,
                const COnvifProfiledVideoOptions* profiled) {
    unit.nBitRateMin = static_cast<uint32_t>(codec.BitrateMin);
    unit.nBitRateMax = static_cast<uint32_t>(codec.BitrateMax);
    unit.nFrameRateMin = static_cast<uint32_t>(codec.FrameRateMin);
    unit.nFrameRateMax = static_cast<uint32_t>(codec.FrameRateMax);
    unit.nPicQualityMin = static_cast<uint32_t>(stream.QualityMin);
    unit.nPicQualityMax = static_cast<uint32_t>(stream.QualityMax);
    KEP_SNPRINTF(unit.szEncodeModeOption, sizeof(unit.szEncodeModeOption), sizeof(unit.szEncodeModeOption) - 1, "%s",
                 mode);
    std::list<std::string> resolutions = codec.ResolutionsAvailable;
    COnvifSoap::BuildOptions(unit.szResolutionAvailable, resolutions, sizeof(unit.szResolutionAvailable));
    if (profiled != nullptr) {
        unit.nIFrameIntervalMin = static_cast<uint32_t>(profiled->GovLengthMin);
        unit.nIFrameIntervalMax = static_cast<uint32_t>(profiled->GovLengthMax);
        std::list<std::string> profiles = profiled->ProfilesSupported;
        COnvifSoap::BuildOptions(unit.szEncodeProfilesOption, profiles, sizeof(unit.szEncodeProfilesOption));
    }
}

}  // namespace

// ---------------------------------------------------------------- building

void COnvifSoap::BuildVideoEncoderConfigurationOptions(COnvifVideoEncoderConfigurationOptions* pOptions,
                                                       const tt__VideoEncoderConfigurationOptions* answer,
                                                       const std::string& strCfgToken) {
    if (pOptions == nullptr || answer == nullptr) {
        return;
    }
    if (answer->QualityRange != nullptr) {
        pOptions->QualityMin = answer->QualityRange->Min;
        pOptions->QualityMax = answer->QualityRange->Max;
    }
    const tt__VideoEncoderOptionsExtension* ext = answer->Extension;
    if (answer->H264 != nullptr && pOptions->pH264Options == nullptr) {
        COnvifH264Options* rec = new (std::nothrow) COnvifH264Options();
        if (rec == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Point pOptions->pH264Options is null.", "Make sure there is something wrong");
            return;
        }
        rec->strCfgToken = strCfgToken;
        TakeRange(answer->H264->FrameRateRange, rec->FrameRateMin, rec->FrameRateMax);
        TakeRange(answer->H264->GovLengthRange, rec->GovLengthMin, rec->GovLengthMax);
        TakeRange(answer->H264->EncodingIntervalRange, rec->EncodingIntervalMin, rec->EncodingIntervalMax);
        for (tt__H264Profile p : answer->H264->H264ProfilesSupported) {
            rec->AddProfile(H264Code(p));
        }
        for (const tt__VideoResolution* r : answer->H264->ResolutionsAvailable) {
            if (r != nullptr) {
                rec->AddResolution(r->Width, r->Height);
            }
        }
        if (ext != nullptr && ext->H264 != nullptr) {
            TakeRange(ext->H264->BitrateRange, rec->BitrateMin, rec->BitrateMax);
        }
        pOptions->pH264Options = rec;
    }
    if (answer->JPEG != nullptr && pOptions->pMjpegOptions == nullptr) {
        COnvifMjpegOptions* rec = new (std::nothrow) COnvifMjpegOptions();
        if (rec == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Point pOptions->pMjpegOptions is null.", "Make sure there is something wrong");
            return;
        }
        rec->strCfgToken = strCfgToken;
        TakeRange(answer->JPEG->FrameRateRange, rec->FrameRateMin, rec->FrameRateMax);
        TakeRange(answer->JPEG->EncodingIntervalRange, rec->EncodingIntervalMin, rec->EncodingIntervalMax);
        for (const tt__VideoResolution* r : answer->JPEG->ResolutionsAvailable) {
            if (r != nullptr) {
                rec->AddResolution(r->Width, r->Height);
            }
        }
        if (ext != nullptr && ext->JPEG != nullptr) {
            TakeRange(ext->JPEG->BitrateRange, rec->BitrateMin, rec->BitrateMax);
        }
        pOptions->pMjpegOptions = rec;
    }
    if (answer->MPEG4 != nullptr && pOptions->pMpeg4Options == nullptr) {
        COnvifMpeg4Options* rec = new (std::nothrow) COnvifMpeg4Options();
        if (rec == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Point pOptions->pMpeg4Options is null.", "Make sure there is something wrong");
            return;
        }
        rec->strCfgToken = strCfgToken;
        TakeRange(answer->MPEG4->FrameRateRange, rec->FrameRateMin, rec->FrameRateMax);
        TakeRange(answer->MPEG4->GovLengthRange, rec->GovLengthMin, rec->GovLengthMax);
        TakeRange(answer->MPEG4->EncodingIntervalRange, rec->EncodingIntervalMin, rec->EncodingIntervalMax);
        for (tt__Mpeg4Profile p : answer->MPEG4->Mpeg4ProfilesSupported) {
            rec->AddProfile(p == tt__Mpeg4Profile__SP ? Mpeg4_Profiles_Sp : Mpeg4_Profiles_Asp);
        }
        for (const tt__VideoResolution* r : answer->MPEG4->ResolutionsAvailable) {
            if (r != nullptr) {
                rec->AddResolution(r->Width, r->Height);
            }
        }
        if (ext != nullptr && ext->MPEG4 != nullptr) {
            TakeRange(ext->MPEG4->BitrateRange, rec->BitrateMin, rec->BitrateMax);
        }
        pOptions->pMpeg4Options = rec;
    }
}

void COnvifSoap::BuildVideoEncoderConfigurationOptions2(
    COnvifVideoEncoderConfigurationOptions* pOptions, const std::vector<tt__VideoEncoder2ConfigurationOptions*>& answer,
    const std::string& strCfgToken) {
    if (pOptions == nullptr) {
        return;
    }
    for (size_t i = 0; i < answer.size(); ++i) {
        const tt__VideoEncoder2ConfigurationOptions* entry = answer[i];
        if (entry == nullptr || entry->Encoding == nullptr) {
            KEP_LOGLINE_INFO(kFill2Title, "Encoding is NULL, i is[%d].", static_cast<int>(i));
            continue;
        }
        bool h264 = StartsWith(*entry->Encoding, "H264");
        bool h265 = StartsWith(*entry->Encoding, "H265");
        if (!h264 && !h265) {
            continue;
        }
        COnvifProfiledVideoOptions* rec;
        if (h264) {
            rec = new (std::nothrow) COnvifH264Options();
        } else {
            rec = new (std::nothrow) COnvifH265Options();
        }
        if (rec == nullptr) {
            // The codec keeps what an earlier entry gave.
            KEP_LOGLINE_ERROR(KEP_FAIL, kFill2Title, "Make sure there is something wrong");
            continue;
        }
        const char* codec = h264 ? "H264" : "H265";
        if (entry->BitrateRange != nullptr) {
            rec->BitrateMin = entry->BitrateRange->Min;
            rec->BitrateMax = entry->BitrateRange->Max;
        }
        if (entry->QualityRange != nullptr) {
            pOptions->QualityMin = static_cast<int>(entry->QualityRange->Min);
            pOptions->QualityMax = static_cast<int>(entry->QualityRange->Max);
        } else {
            KEP_LOGLINE_INFO(kFill2Title, "%s QualityRange is NULL.", codec);
        }
        rec->strCfgToken = strCfgToken;
        MinMax range;
        if (entry->FrameRatesSupported != nullptr) {
            GetMinMax(entry->FrameRatesSupported->c_str(), range);
            rec->FrameRateMin = range.Min;
            rec->FrameRateMax = range.Max;
        } else if (h265) {
            KEP_LOGLINE_INFO(kFill2Title, "H265 FrameRatesSupported is NULL.");
        }
        if (entry->GovLengthRange != nullptr) {
            GetMinMax(entry->GovLengthRange->c_str(), range);
            rec->GovLengthMin = range.Min;
            rec->GovLengthMax = range.Max;
        } else if (h265) {
            KEP_LOGLINE_INFO(kFill2Title, "H265 GovLengthRange is NULL.");
        }
        if (entry->ProfilesSupported != nullptr) {
            AddProfileWords(*rec, *entry->ProfilesSupported, h265);
        }
        for (const tt__VideoResolution* r : entry->ResolutionsAvailable) {
            if (r != nullptr) {
                rec->AddResolution(r->Width, r->Height);
            }
        }
        if (h264) {
            delete pOptions->pH264Options;
            pOptions->pH264Options = static_cast<COnvifH264Options*>(rec);
        } else {
            delete pOptions->pH265Options;
            pOptions->pH265Options = static_cast<COnvifH265Options*>(rec);
        }
    }
}

void COnvifSoap::GetMinMax(const char* chSrc, MinMax& minMax) {
    if (chSrc == nullptr) {
        minMax.Min = 0;
        minMax.Max = 0;
        return;
    }
    std::string text = chSrc;
    size_t first = text.find(' ');
    size_t last = text.rfind(' ');
    int a = atoi(text.substr(0, first).c_str());
    int b = last == std::string::npos ? a : atoi(text.c_str() + last + 1);
    minMax.Min = a < b ? a : b;
    minMax.Max = a < b ? b : a;
}

void COnvifSoap::BuildOptions(char* pDst, std::list<std::string>& pSrc, size_t uiLen) {
    std::string joined;
    for (const auto& item : pSrc) {
        if (!joined.empty()) {
            joined += ",";
        }
        joined += item;
    }
    if (uiLen != 0 && pDst != nullptr) {
        size_t n = joined.size() < uiLen - 1 ? joined.size() : uiLen - 1;
        memcpy(pDst, joined.data(), n);
        pDst[n] = '\0';
        KEP_LOGLINE_DEBUG("Onvif 265:BuildOptions,pDst is[%s].", pDst);
    }
}

void COnvifSoap::ClearOption(COnvifVideoEncoderConfigurationOptions* pOption) { delete pOption; }

void COnvifSoap::ClearVideoEncoderCfgOptions() {
    // The records go when their last reader lets go of them.
    m_VideoEncoderCfgOptions.take_all();
}

bool COnvifSoap::FindVideoEncoderOptions(const std::string& strVideoSource, ONVIF_VIDEO_ENCODER_CFG_OPTIONS& out) {
    return m_VideoEncoderCfgOptions.find(strVideoSource, out) == 0;
}

// ---------------------------------------------------------------- reading one answer

int COnvifSoap::ReadVideoOptions(const std::string& token, COnvifVideoEncoderConfigurationOptions& rec,
                                 bool onlyForJpeg) {
    SoapOp op(ONVIF_SERVICE_MEDIA, kFillTitle);
    _trt__GetVideoEncoderConfigurationOptions req;
    std::string tokenCopy = token;
    req.ConfigurationToken = &tokenCopy;
    _trt__GetVideoEncoderConfigurationOptionsResponse rsp;
    int r = Call(
        op,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoEncoderConfigurationOptions(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.Options == nullptr) {
                KEP_LOGLINE_WARN(kFillTitle, "Option is null.");
                return KEP_FAIL;
            }
            if (!onlyForJpeg || (rsp.Options->JPEG != nullptr && rec.pMjpegOptions == nullptr)) {
                BuildVideoEncoderConfigurationOptions(&rec, rsp.Options, token);
            }
            return 0;
        });
    req.ConfigurationToken = nullptr;
    return r;
}

int COnvifSoap::ReadVideoOptions2(const std::string& token, COnvifVideoEncoderConfigurationOptions& rec) {
    SoapOp op(ONVIF_SERVICE_MEDIA2, kFill2Title);
    tr2__GetConfiguration req;
    std::string tokenCopy = token;
    req.ConfigurationToken = &tokenCopy;
    _tr2__GetVideoEncoderConfigurationOptionsResponse rsp;
    int r = Call(
        op,
        [&](struct soap& ctx, const char* ep) {
            soap_call___tr2__GetVideoEncoderConfigurationOptions(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.Options.empty()) {
                KEP_LOGLINE_WARN(kFill2Title, "Option is null.");
                return KEP_FAIL;
            }
            BuildVideoEncoderConfigurationOptions2(&rec, rsp.Options, token);
            return 0;
        });
    req.ConfigurationToken = nullptr;
    return r;
}

// ---------------------------------------------------------------- filling

int COnvifSoap::StoreVideoOptions(const std::string& strVideoSource, ONVIF_VIDEO_ENCODER_CFG_OPTIONS& list,
                                  enProfileAbnormalType& flagOnvifProfileEmpty, const char* title,
                                  const char* findTitle) {
    size_t count = list.size();
    if (m_VideoEncoderCfgOptions.bind(strVideoSource, list) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] bind options failed as errno[%d] and desc[%s].", m_szIP, errno,
                          strerror(errno));
        return KEP_FAIL;
    }
    ONVIF_PROFILES profiles;
    if (m_OnvifProfiles.find(strVideoSource, profiles) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, findTitle, "Failure to find profiles[%s], errno: %d, desc: %s.",
                          strVideoSource.c_str(), errno, strerror(errno));
        return KEP_FAIL;
    }
    flagOnvifProfileEmpty = ONVIF_PROFILE_ABNORMAL_NORMAL;
    if (m_pOnvifDev != nullptr && profiles.empty()) {
        flagOnvifProfileEmpty = ONVIF_PROFILE_ABNORMAL_EMPTY;
        KEP_LOGLINE_WARN("Onvif soap Get Video Encoder Configuration Options.",
                         "Device[%s]'s profile is [%d], errno: %d, desc: %s.", m_szIP, 0, errno, strerror(errno));
    }
    if (m_pOnvifDev != nullptr) {
        m_pOnvifDev->resetFailCount();
    }
    KEP_LOGLINE_INFO(title, "Device[%s]'s video source[%s] has [%lu] video encoder options.", m_szIP,
                     strVideoSource.c_str(), static_cast<unsigned long>(count));
    return 0;
}

int COnvifSoap::GetVideoEncoderConfigurationOptions(const std::string& strVideoSource,
                                                    enProfileAbnormalType& flagOnvifProfileEmpty) {
    if (m_pOnvifDev != nullptr && m_pOnvifDev->GetIsUsingH265()) {
        return GetVideoEncoderConfigurationOptions2(strVideoSource, flagOnvifProfileEmpty);
    }
    KEP_LOGLINE_INFO("Onvif 265: GetVideoEncoderConfigurationOptions", "start.");
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS list;
    unsigned streams = GetStreamNum(strVideoSource);
    for (unsigned i = 0; i < streams; ++i) {
        STREAM_TYPE_EX stream = static_cast<STREAM_TYPE_EX>(i);
        std::string primary;
        if (GetToken(strVideoSource, stream, VIDEO_ENCODE_CONFIG_TOKEN, primary) != 0) {
            KEP_LOGLINE_WARN("Onvif soap get video encoder configuration options",
                             "Device[%s] get video encoder cfg token with stream type[%lu] failed.", m_szIP,
                             static_cast<unsigned long>(i));
            continue;
        }
        auto rec = std::make_shared<COnvifVideoEncoderConfigurationOptions>();
        if (ReadVideoOptions(primary, *rec, false) != 0) {
            continue;
        }
        std::string second;
        if (GetToken(strVideoSource, stream, VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN, second) == 0 && !second.empty() &&
            ReadVideoOptions(second, *rec, false) != 0) {
            continue;
        }
        list.push_back(rec);
    }
    return StoreVideoOptions(strVideoSource, list, flagOnvifProfileEmpty, kFillTitle, "FindProfiles");
}

int COnvifSoap::GetVideoEncoderConfigurationOptions2(const std::string& strVideoSource,
                                                     enProfileAbnormalType& flagOnvifProfileEmpty) {
    KEP_LOGLINE_INFO("Onvif 265:GetVideoEncoderConfigurationOptions2, start ", "strVideoSource is[%s].",
                     strVideoSource.c_str());
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS list;
    unsigned streams = GetStreamNum(strVideoSource);
    for (unsigned i = 0; i < streams; ++i) {
        STREAM_TYPE_EX stream = static_cast<STREAM_TYPE_EX>(i);
        std::string primary;
        if (GetToken(strVideoSource, stream, VIDEO_ENCODE_CONFIG_TOKEN, primary) != 0) {
            KEP_LOGLINE_WARN("Onvif soap get video encoder configuration options",
                             "Device[%s] get video encoder cfg token with stream type[%lu] failed.", m_szIP,
                             static_cast<unsigned long>(i));
            continue;
        }
        KEP_LOGLINE_INFO(kFill2Title, "ConfigurationToken VIDEO_ENCODE_CONFIG_TOKEN is [%s].", primary.c_str());
        auto rec = std::make_shared<COnvifVideoEncoderConfigurationOptions>();
        if (ReadVideoOptions2(primary, *rec) != 0 || ReadVideoOptions(primary, *rec, true) != 0) {
            continue;
        }
        std::string second;
        if (GetToken(strVideoSource, stream, VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN, second) == 0 && !second.empty()) {
            KEP_LOGLINE_INFO(kFill2Title, "ConfigurationToken VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN is [%s].",
                             second.c_str());
            if (ReadVideoOptions2(second, *rec) != 0 || ReadVideoOptions(second, *rec, true) != 0) {
                continue;
            }
        }
        list.push_back(rec);
    }
    return StoreVideoOptions(strVideoSource, list, flagOnvifProfileEmpty, kFill2Title, "Onvif 265:FindProfiles");
}

// ---------------------------------------------------------------- export

int COnvifSoap::ExportVideoOptions(const std::string& strVideoSource, VIDEO_ENCODE_OPTIONS& out, bool withH265) {
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS list;
    if (!FindVideoEncoderOptions(strVideoSource, list)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kFillTitle, "Device[%s] find options with video source[%s] failed , map size[%d].",
                          m_szIP, strVideoSource.c_str(), static_cast<int>(m_VideoEncoderCfgOptions.current_size()));
        return KEP_FAIL;
    }
    out.uiStreamNum = static_cast<uint32_t>(list.size());
    for (size_t s = 0; s < list.size(); ++s) {
        if (s >= 3) {
            if (withH265) {
                KEP_LOGLINE_INFO(kFill2Title, "iStreamType out of STREAM_TYPE_REAL_MAX.");
            }
            break;
        }
        const COnvifVideoEncoderConfigurationOptions* stream = list[s].get();
        _DEV_VIDOE_INFO_ABILITY& dst = out.stVideoOptions[s];
        uint32_t n = 0;
        if (stream != nullptr) {
            if (stream->pH264Options != nullptr) {
                ExportUnit(dst.stVideoEncodeOptionsUnit[n++], *stream->pH264Options, *stream, "H264",
                           stream->pH264Options);
            }
            if (withH265 && stream->pH265Options != nullptr) {
                if (stream->pH265Options->ResolutionsAvailable.empty()) {
                    KEP_LOGLINE_INFO(kFill2Title, "szResolutionAvailable is[0]");
                }
                if (stream->pH265Options->ProfilesSupported.empty()) {
                    KEP_LOGLINE_INFO(kFill2Title, "ProfilesSupported is[0]");
                }
                ExportUnit(dst.stVideoEncodeOptionsUnit[n++], *stream->pH265Options, *stream, "H265",
                           stream->pH265Options);
            }
            if (stream->pMjpegOptions != nullptr) {
                ExportUnit(dst.stVideoEncodeOptionsUnit[n++], *stream->pMjpegOptions, *stream, "MJPEG", nullptr);
            }
        }
        dst.uiVideoOptionsNum = n;
    }
    return 0;
}

int COnvifSoap::GetVideoEncoderConfigurationOptions(const std::string& strVideoSource,
                                                    VIDEO_ENCODE_OPTIONS& stVideoEncodeAbilities) {
    if (m_pOnvifDev != nullptr && m_pOnvifDev->GetIsUsingH265()) {
        return GetVideoEncoderConfigurationOptions2(strVideoSource, stVideoEncodeAbilities);
    }
    return ExportVideoOptions(strVideoSource, stVideoEncodeAbilities, false);
}

int COnvifSoap::GetVideoEncoderConfigurationOptions2(const std::string& strVideoSource,
                                                     VIDEO_ENCODE_OPTIONS& stVideoEncodeAbilities) {
    return ExportVideoOptions(strVideoSource, stVideoEncodeAbilities, true);
}
