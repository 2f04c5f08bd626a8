// Video encoder configurations: the inventory of a device's encoders, the
// reading of a stream's settings into the gateway's stream record, and the
// checked read-modify-write of a stream's settings.
#include <cmath>
#include <cstring>

#include "AdapterConfigRecords.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kReadTitle = "Onvif soap get video encoder configuration.";
const char* const kWriteTitle = "Onvif soap set video encoder configuration.";
const int kWriteTimeout = 20;

void SetText(char (&field)[17], const char* text) {
    memset(field, 0, sizeof(field));
    KEP_SNPRINTF(field, sizeof(field), sizeof(field) - 1, "%s", text);
}

void SetResolution(char (&field)[17], const tt__VideoResolution* r) {
    if (r == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReadTitle, "No resolution found.");
        return;
    }
    memset(field, 0, sizeof(field));
    KEP_SNPRINTF(field, sizeof(field), sizeof(field) - 1, "%d*%d", r->Width, r->Height);
}

bool Listed(const std::list<std::string>& list, const char* text) {
    for (const auto& item : list) {
        if (item == text) {
            return true;
        }
    }
    return false;
}

// A stream request against one codec's options: 0 or the first failed check.
int CheckCodec(const char* ip, int stream, const char* codec, const COnvifVideoOptions& o,
               const COnvifProfiledVideoOptions* profiled, const _PU_STREAM_PARAM& p) {
    const char* title = "Onvif soap is video encoder configuration valid.";
    int32_t fps = static_cast<int32_t>(p.uiStreamFrameRate);
    if (fps < o.FrameRateMin || fps > o.FrameRateMax) {
        KEP_LOGLINE_INFO(title,
                         "Device[%s] 's stream[%d] %s support frame rate from [%d] to [%d], but current value is [%u].",
                         ip, stream, codec, o.FrameRateMin, o.FrameRateMax, p.uiStreamFrameRate);
        return KEP_VUZ_FRAMERATE_INVALID;
    }
    int32_t bitrate = static_cast<int32_t>(p.uiStreamBitRate);
    if (bitrate < o.BitrateMin || bitrate > o.BitrateMax) {
        KEP_LOGLINE_INFO(title,
                         "Device[%s] 's stream[%d] %s support bit rate from [%d] to [%d], but current value is [%u].",
                         ip, stream, codec, o.BitrateMin, o.BitrateMax, p.uiStreamBitRate);
        return KEP_VUZ_BITRATE_INVALID;
    }
    if (profiled != nullptr) {
        int32_t gov = static_cast<int32_t>(p.uiStreamIFrameInterval);
        if (gov < profiled->GovLengthMin || gov > profiled->GovLengthMax) {
            KEP_LOGLINE_INFO(
                title,
                "Device[%s] 's stream[%d] %s support I frame interval form [%d] to [%d], but current value "
                "is [%u].",
                ip, stream, codec, profiled->GovLengthMin, profiled->GovLengthMax, p.uiStreamIFrameInterval);
            return KEP_VUZ_IFRAMEINTERVAL_INVALID;
        }
    }
    std::string resolution(p.szStreamResolution, strnlen(p.szStreamResolution, sizeof(p.szStreamResolution)));
    if (!Listed(o.ResolutionsAvailable, resolution.c_str())) {
        KEP_LOGLINE_INFO(title, "Device[%s] 's stream[%d] %s unsupport resolution[%s].", ip, stream, codec,
                         resolution.c_str());
        return KEP_VUZ_RESOLUTION_INVALID;
    }
    if (profiled != nullptr) {
        std::string profile(p.szProfile, strnlen(p.szProfile, sizeof(p.szProfile)));
        if (!Listed(profiled->ProfilesSupported, profile.c_str())) {
            KEP_LOGLINE_INFO(title, "Device[%s] 's stream[%d] %s unsupport profile[%s].", ip, stream, codec,
                             profile.c_str());
            return KEP_VUZ_PROFILE_INVALID;
        }
    }
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- inventory

int COnvifSoap::GetVideoEncoderConfigurations(ONVIF_ENCODER_CONFS& videoEncoderCfgs, ONVIF_PROFILES& onvifProfile) {
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap get video encoder configurations.");
    _trt__GetVideoEncoderConfigurations req;
    _trt__GetVideoEncoderConfigurationsResponse rsp;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoEncoderConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            ONVIF_CONFS_STATUS_LIST h264;
            ONVIF_CONFS_STATUS_LIST jpeg;
            for (const tt__VideoEncoderConfiguration* c : rsp.Configurations) {
                if (c == nullptr) {
                    continue;
                }
                OnvifEncoderConfigurations rec;
                memset(&rec, 0, sizeof(rec));
                KEP_SNPRINTF(rec.szConfiguration, sizeof(rec.szConfiguration), 64, "%s", c->token.c_str());
                if (c->Encoding == tt__VideoEncoding__H264) {
                    h264.push_back(rec);
                } else if (c->Encoding == tt__VideoEncoding__JPEG) {
                    jpeg.push_back(rec);
                } else {
                    KEP_LOGLINE_WARN(op.title, "Video encoder[%d]", static_cast<int>(c->Encoding));
                }
            }
            if (!h264.empty()) {
                videoEncoderCfgs.rebind(VIDEO_DEC_H264, h264);
            }
            if (!jpeg.empty()) {
                videoEncoderCfgs.rebind(VIDEO_DEC_MJPEG, jpeg);
            }
            InitVideoEncoderConfigurations(videoEncoderCfgs, onvifProfile);
            KEP_LOGLINE_INFO(op.title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::GetVideoEncoderConfigurations2(ONVIF_ENCODER_CONFS& videoEncoderCfgs, ONVIF_PROFILES& onvifProfile) {
    SoapOp op(ONVIF_SERVICE_MEDIA2, "Onvif 265:Onvif soap get video encoder configurations2.");
    tr2__GetConfiguration req;
    _tr2__GetVideoEncoderConfigurationsResponse rsp;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) {
            soap_call___tr2__GetVideoEncoderConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            ONVIF_CONFS_STATUS_LIST lists[3];
            const KEP_VIDEO_DEC_TYPE keys[3] = {VIDEO_DEC_H264, VIDEO_DEC_MJPEG, VIDEO_DEC_H265};
            const char* const prefixes[3] = {"H264", "JPEG", "H265"};
            for (const tt__VideoEncoder2Configuration* c : rsp.Configurations) {
                if (c == nullptr || c->Encoding.empty()) {
                    continue;
                }
                OnvifEncoderConfigurations rec;
                memset(&rec, 0, sizeof(rec));
                KEP_SNPRINTF(rec.szConfiguration, sizeof(rec.szConfiguration), 64, "%s", c->token.c_str());
                bool listed = false;
                for (int k = 0; k < 3; ++k) {
                    if (c->Encoding.compare(0, 4, prefixes[k]) == 0) {
                        lists[k].push_back(rec);
                        listed = true;
                        break;
                    }
                }
                if (!listed) {
                    KEP_LOGLINE_WARN(op.title, "Video encoder[%s]", c->Encoding.c_str());
                }
            }
            for (int k = 0; k < 3; ++k) {
                if (!lists[k].empty()) {
                    videoEncoderCfgs.rebind(keys[k], lists[k]);
                }
            }
            InitVideoEncoderConfigurations(videoEncoderCfgs, onvifProfile);
            KEP_LOGLINE_INFO(op.title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

void COnvifSoap::InitVideoEncoderConfigurations(ONVIF_ENCODER_CONFS& videoEncoderCfgs, ONVIF_PROFILES& onvifProfile) {
    for (auto& entry : videoEncoderCfgs.entries()) {
        ONVIF_CONFS_STATUS_LIST list = entry.second;
        for (auto& rec : list) {
            rec.bUsed = false;
            for (const COnvifProfile* p : onvifProfile) {
                std::string token;
                if (p == nullptr || p->mapCfgToken.find(VIDEO_ENCODE_CONFIG_TOKEN, token) != 0) {
                    continue;
                }
                if (token == rec.szConfiguration) {
                    rec.bUsed = true;
                    break;
                }
            }
            KEP_LOGLINE_DEBUG("Onvif soap init video encoder configurations, codec[%d] token[%s] used[%d].",
                              static_cast<int>(entry.first), rec.szConfiguration, rec.bUsed ? 1 : 0);
        }
        videoEncoderCfgs.rebind(entry.first, list);
    }
}

// ---------------------------------------------------------------- reading a stream

int COnvifSoap::GetVideoEncoderConfiguration(const std::string& strVideoSource,
                                             PU_CAMERA_STREAM_CONFIG& stCamearaStreamParam,
                                             STREAM_TYPE_EX enStreamType) {
    std::string token;
    if (GetToken(strVideoSource, enStreamType, VIDEO_ENCODE_CONFIG_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReadTitle, "Device[%s] get token failed.", m_szIP);
        return KEP_FAIL;
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, kReadTitle);
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK Get Video Encoder Cfg ";
    op.param = "ConfigurationToken[" + token + "]";
    _trt__GetVideoEncoderConfiguration req;
    req.ConfigurationToken = token;
    _trt__GetVideoEncoderConfigurationResponse rsp;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            (void)ParseVideoEncoderConfiguration(strVideoSource, rsp.Configuration, stCamearaStreamParam, enStreamType);
            return 0;
        });
}

int COnvifSoap::GetVideoEncoderConfiguration2(const std::string& strVideoSource,
                                              PU_CAMERA_STREAM_CONFIG& stCamearaStreamParam) {
    SoapOp op(ONVIF_SERVICE_MEDIA2, "Onvif 265:Onvif soap get video encoder configuration2.");
    op.report = SoapReport::Link;
    op.reportTitle = "OnvifSDK Get Video Encoder Cfg2 ";
    tr2__GetConfiguration req;
    _tr2__GetVideoEncoderConfigurationsResponse rsp;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) {
            soap_call___tr2__GetVideoEncoderConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            for (int s = 0; s < stCamearaStreamParam.nStreamNum; ++s) {
                if (s > 2) {
                    KEP_LOGLINE_WARN(op.title, "Only support[%d] stream.", 3);
                    break;
                }
                std::string token;
                if (GetToken(strVideoSource, static_cast<STREAM_TYPE_EX>(s), VIDEO_ENCODE_CONFIG_TOKEN, token) != 0) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, op.title, "Device[%s] get token failed.", m_szIP);
                    return KEP_FAIL;
                }
                const tt__VideoEncoder2Configuration* match = nullptr;
                for (const tt__VideoEncoder2Configuration* c : rsp.Configurations) {
                    if (c != nullptr && !c->token.empty() && c->token.compare(0, token.size(), token) == 0) {
                        match = c;
                        break;
                    }
                }
                if (match == nullptr) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, op.title, "Device[%s] get Stream[%d] configuration2 failed.", m_szIP,
                                      s);
                    return KEP_FAIL;
                }
                (void)ParseVideoEncoderConfiguration(strVideoSource, match, stCamearaStreamParam,
                                                     static_cast<STREAM_TYPE_EX>(s));
            }
            KEP_LOGLINE_INFO(op.title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::ParseVideoEncoderConfiguration(const std::string& strVideoSource,
                                               const tt__VideoEncoderConfiguration* Configuration,
                                               PU_CAMERA_STREAM_CONFIG& stCamearaStreamParam,
                                               STREAM_TYPE_EX enStreamType) {
    if (Configuration == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReadTitle, "Make sure there is something wrong");
        return KEP_FAIL;
    }
    if (enStreamType < STREAM_TYPE_REAL_MAIN || enStreamType >= STREAM_TYPE_REAL_MAX) {
        return KEP_FAIL;
    }
    _PU_STREAM_PARAM& p = stCamearaStreamParam.stVideoStreamParam[enStreamType];
    p.uiPktProtocol = 1;
    p.uiTransProtocol = 2;
    SetResolution(p.szStreamResolution, Configuration->Resolution);
    switch (Configuration->Encoding) {
        case tt__VideoEncoding__JPEG:
            SetText(p.szStreamEncodeMode, "MJPEG");
            break;
        case tt__VideoEncoding__MPEG4:
            SetText(p.szStreamEncodeMode, "MPEG4");
            break;
        case tt__VideoEncoding__H264:
            SetText(p.szStreamEncodeMode, "H264");
            break;
        case tt__VideoEncoding__H265:
            SetText(p.szStreamEncodeMode, "H265");
            break;
        default:
            SetText(p.szStreamEncodeMode, "OTHER");
            break;
    }
    if (Configuration->Encoding == tt__VideoEncoding__H264) {
        const char* code = H264_Profiles_Baseline;
        if (Configuration->H264 != nullptr) {
            switch (Configuration->H264->H264Profile) {
                case tt__H264Profile__Main:
                    code = H264_Profiles_Main;
                    break;
                case tt__H264Profile__Extended:
                    code = H264_Profiles_Extended;
                    break;
                case tt__H264Profile__High:
                    code = H264_Profiles_High;
                    break;
                default:
                    code = H264_Profiles_Baseline;
                    break;
            }
        }
        SetText(p.szProfile, code);
    } else if (Configuration->Encoding == tt__VideoEncoding__MPEG4) {
        bool sp = Configuration->MPEG4 != nullptr && Configuration->MPEG4->Mpeg4Profile == tt__Mpeg4Profile__SP;
        SetText(p.szProfile, sp ? Mpeg4_Profiles_Sp : Mpeg4_Profiles_Asp);
    }
    int bitrate = 0;
    if (Configuration->RateControl != nullptr) {
        bitrate = Configuration->RateControl->BitrateLimit;
        p.uiStreamFrameRate = static_cast<uint32_t>(Configuration->RateControl->FrameRateLimit);
        if (Configuration->H264 != nullptr) {
            p.uiStreamIFrameInterval = static_cast<uint32_t>(Configuration->H264->GovLength);
        } else {
            p.uiStreamIFrameInterval = 0;
            KEP_LOGLINE_ERROR(KEP_FAIL, kReadTitle, "Configuration H264 is null.");
        }
    } else {
        p.uiStreamFrameRate = 30;
        p.uiStreamIFrameInterval = 0;
        KEP_LOGLINE_ERROR(KEP_FAIL, kReadTitle, "Configuration rate control is null.");
    }
    // 0 and 16384 stand for "no limit": the options' maximum then counts.
    if (bitrate != 0 && bitrate != 16384) {
        SetText(p.szStreamBitRateType, "CBR");
        p.uiStreamBitRate = static_cast<uint32_t>(bitrate);
    } else {
        SetText(p.szStreamBitRateType, "VBR");
        p.uiStreamBitRate =
            static_cast<uint32_t>(GetBitrateLimitMax(strVideoSource, p.szStreamEncodeMode, enStreamType));
    }
    p.uiPicQuality = static_cast<uint32_t>(static_cast<int>(Configuration->Quality));
    p.uiStreamType = static_cast<uint32_t>(enStreamType) + 1;
    KEP_LOGLINE_INFO(kReadTitle, "Stream[%d] %s %s %s bitrate[%u] %s fps[%u] gov[%u] quality[%u].",
                     static_cast<int>(enStreamType), p.szStreamResolution, p.szStreamEncodeMode, p.szProfile,
                     p.uiStreamBitRate, p.szStreamBitRateType, p.uiStreamFrameRate, p.uiStreamIFrameInterval,
                     p.uiPicQuality);
    return 0;
}

int COnvifSoap::ParseVideoEncoderConfiguration(const std::string& strVideoSource,
                                               const tt__VideoEncoder2Configuration* Configuration,
                                               PU_CAMERA_STREAM_CONFIG& stCamearaStreamParam,
                                               STREAM_TYPE_EX enStreamType) {
    (void)strVideoSource;
    if (Configuration == nullptr) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kReadTitle, "Configuration is null.");
        return KEP_FAIL;
    }
    if (enStreamType < STREAM_TYPE_REAL_MAIN || enStreamType >= STREAM_TYPE_REAL_MAX) {
        return KEP_FAIL;
    }
    _PU_STREAM_PARAM& p = stCamearaStreamParam.stVideoStreamParam[enStreamType];
    p.uiPktProtocol = 1;
    p.uiTransProtocol = 2;
    SetResolution(p.szStreamResolution, Configuration->Resolution);
    const std::string& enc = Configuration->Encoding;
    if (enc == "H264") {
        SetText(p.szStreamEncodeMode, "H264");
        const char* code = H264_Profiles_Main;
        if (Configuration->Profile == nullptr) {
            KEP_LOGLINE_WARN(kReadTitle, "H264 profile is null, set to default main.");
        } else {
            const std::string& prof = *Configuration->Profile;
            code = prof.compare(0, 8, "Baseline") == 0   ? H264_Profiles_Baseline
                   : prof.compare(0, 4, "Main") == 0     ? H264_Profiles_Main
                   : prof.compare(0, 8, "Extended") == 0 ? H264_Profiles_Extended
                   : prof.compare(0, 4, "High") == 0     ? H264_Profiles_High
                                                         : H264_Profiles_Baseline;
        }
        SetText(p.szProfile, code);
    } else if (enc == "H265") {
        SetText(p.szStreamEncodeMode, "H265");
        const char* code = H265_Profiles_Main;
        if (Configuration->Profile == nullptr) {
            KEP_LOGLINE_WARN(kReadTitle, "H265 profile is null, set to default main.");
        } else if (*Configuration->Profile == "Main10") {
            code = H265_Profiles_Main10;
        } else if (*Configuration->Profile == "MainSP") {
            code = H265_Profiles_MainSP;
        }
        SetText(p.szProfile, code);
    } else if (enc == "JPEG") {
        SetText(p.szStreamEncodeMode, "MJPEG");
    } else {
        SetText(p.szStreamEncodeMode, "OTHER");
    }
    if (Configuration->RateControl != nullptr) {
        p.uiStreamBitRate = static_cast<uint32_t>(Configuration->RateControl->BitrateLimit);
        p.uiStreamFrameRate = static_cast<uint32_t>(static_cast<int>(Configuration->RateControl->FrameRateLimit));
        bool vbr =
            Configuration->RateControl->ConstantBitRate != nullptr && !*Configuration->RateControl->ConstantBitRate;
        SetText(p.szStreamBitRateType, vbr ? "VBR" : "CBR");
    } else {
        p.uiStreamBitRate = 0;
        p.uiStreamFrameRate = 0;
    }
    p.uiStreamIFrameInterval =
        Configuration->GovLength != nullptr ? static_cast<uint32_t>(*Configuration->GovLength) : 0;
    p.uiPicQuality = static_cast<uint32_t>(static_cast<int>(Configuration->Quality));
    p.uiStreamType = static_cast<uint32_t>(enStreamType) + 1;
    return 0;
}

int COnvifSoap::GetVideoEncodingInterval(std::string strVideoSource, STREAM_TYPE_EX enStreamType,
                                         int& EncodingInterval) {
    std::string token;
    if (GetToken(strVideoSource, enStreamType, VIDEO_ENCODE_CONFIG_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReadTitle, "Device[%s] get token failed.", m_szIP);
        return KEP_FAIL;
    }
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap get video encoding interval.");
    _trt__GetVideoEncoderConfiguration req;
    req.ConfigurationToken = token;
    _trt__GetVideoEncoderConfigurationResponse rsp;
    return Call(
        op,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.Configuration != nullptr && rsp.Configuration->RateControl != nullptr) {
                EncodingInterval = rsp.Configuration->RateControl->EncodingInterval;
            }
            return 0;
        });
}

const COnvifVideoEncoderConfigurationOptions* COnvifSoap::StreamOptions(const std::string& strVideoSource,
                                                                        STREAM_TYPE_EX enStreamType,
                                                                        ONVIF_VIDEO_ENCODER_CFG_OPTIONS& holder,
                                                                        const char* title) {
    if (!FindVideoEncoderOptions(strVideoSource, holder)) {
        KEP_LOGLINE_WARN(title, "Device[%s] find options with video source[%s] failed , map size[%lu].", m_szIP,
                         strVideoSource.c_str(), static_cast<unsigned long>(m_VideoEncoderCfgOptions.current_size()));
        return nullptr;
    }
    if (enStreamType < 0 || static_cast<size_t>(enStreamType) >= holder.size()) {
        KEP_LOGLINE_WARN(title, "Stream type[%d] is larger than stream num[%lu].", static_cast<int>(enStreamType),
                         static_cast<unsigned long>(holder.size()));
        return nullptr;
    }
    const COnvifVideoEncoderConfigurationOptions* rec = holder[static_cast<size_t>(enStreamType)].get();
    if (rec == nullptr) {
        KEP_LOGLINE_WARN(title, "Device[%s] 's stream[%d] has no option.", m_szIP, static_cast<int>(enStreamType));
    }
    return rec;
}

int COnvifSoap::GetBitrateLimitMax(const std::string& strVideoSource, const std::string& strVideoFormat,
                                   STREAM_TYPE_EX enStreamType) {
    const int kDefault = 8192;
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS holder;
    const COnvifVideoEncoderConfigurationOptions* rec =
        StreamOptions(strVideoSource, enStreamType, holder, "Onvif soap get bitrate limit max.");
    if (rec == nullptr) {
        return kDefault;
    }
    if (strVideoFormat == "H264" && rec->pH264Options != nullptr) {
        return rec->pH264Options->BitrateMax;
    }
    if (strVideoFormat == "MJPEG" && rec->pMjpegOptions != nullptr) {
        return rec->pMjpegOptions->BitrateMax;
    }
    if (strVideoFormat == "MPEG4" && rec->pMpeg4Options != nullptr) {
        return rec->pMpeg4Options->BitrateMax;
    }
    return kDefault;
}

uint32_t COnvifSoap::GetFrameRateLimit(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType) {
    PU_CAMERA_STREAM_CONFIG conf;
    memset(&conf, 0, sizeof(conf));
    if (GetVideoEncoderConfiguration(strVideoSource, conf, enStreamType) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kReadTitle, "Get video encoder configuration fail.");
        return 30;
    }
    if (enStreamType < STREAM_TYPE_REAL_MAIN || enStreamType >= STREAM_TYPE_REAL_MAX) {
        return 30;
    }
    return conf.stVideoStreamParam[enStreamType].uiStreamFrameRate;
}

// ---------------------------------------------------------------- validation and codec change

int COnvifSoap::IsVideoEncoderConfigurationValid(const std::string& strVideoSource,
                                                 const _PU_STREAM_PARAM& stVideoStreamParam,
                                                 STREAM_TYPE_EX enStreamType) {
    const char* title = "Onvif soap is video encoder configuration valid.";
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS holder;
    if (!FindVideoEncoderOptions(strVideoSource, holder)) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] find options with video source[%s] failed , map size[%d].",
                          m_szIP, strVideoSource.c_str(), static_cast<int>(m_VideoEncoderCfgOptions.current_size()));
        return KEP_FAIL;
    }
    if (enStreamType < 0 || static_cast<size_t>(enStreamType) >= holder.size()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Stream type[%d] is larger than stream num[%d].",
                          static_cast<int>(enStreamType), static_cast<int>(holder.size()));
        return KEP_FAIL;
    }
    const COnvifVideoEncoderConfigurationOptions* rec = holder[static_cast<size_t>(enStreamType)].get();
    if (rec == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] 's stream[%d] has no option.", m_szIP,
                          static_cast<int>(enStreamType));
        return KEP_FAIL;
    }
    std::string mode(stVideoStreamParam.szStreamEncodeMode,
                     strnlen(stVideoStreamParam.szStreamEncodeMode, sizeof(stVideoStreamParam.szStreamEncodeMode)));
    const COnvifVideoOptions* codec = nullptr;
    const COnvifProfiledVideoOptions* profiled = nullptr;
    if (mode == "H264") {
        codec = profiled = rec->pH264Options;
    } else if (mode == "H265") {
        codec = profiled = rec->pH265Options;
    } else if (mode == "MPEG4") {
        codec = profiled = rec->pMpeg4Options;
    } else if (mode == "MJPEG") {
        codec = rec->pMjpegOptions;
    } else {
        KEP_LOGLINE_ERROR(KEP_VUZ_UNSUPPORTED_ENCODE_MODE, title, "Unsupport encode mode [%s].", mode.c_str());
        return KEP_VUZ_UNSUPPORTED_ENCODE_MODE;
    }
    if (codec == nullptr) {
        KEP_LOGLINE_INFO(title, "Device[%s] 's stream[%d] has no %s option.", m_szIP, static_cast<int>(enStreamType),
                         mode.c_str());
        return KEP_VUZ_UNSUPPORTED_ENCODE_MODE;
    }
    return CheckCodec(m_szIP, static_cast<int>(enStreamType), mode.c_str(), *codec, profiled, stVideoStreamParam);
}

OnvifChangeVideoEncoderType COnvifSoap::IsSupportChangeVideoEncoder(const std::string& strVideoSource,
                                                                    KEP_VIDEO_DEC_TYPE, STREAM_TYPE_EX enStreamType) {
    const char* title = "Onvif soap is support change video encoder.";
    ONVIF_VIDEO_ENCODER_CFG_OPTIONS holder;
    if (!FindVideoEncoderOptions(strVideoSource, holder)) {
        KEP_LOGLINE_INFO(title, "Find options failed.");
        return enOnvif_Change_Video_Encoder_Unsupport;
    }
    if (enStreamType < 0 || static_cast<size_t>(enStreamType) >= holder.size()) {
        KEP_LOGLINE_INFO(title, "Stream type[%d] is larger than stream num[%lu].", static_cast<int>(enStreamType),
                         static_cast<unsigned long>(holder.size()));
        return enOnvif_Change_Video_Encoder_Unsupport;
    }
    std::string alternative;
    if (GetToken(strVideoSource, enStreamType, VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN, alternative) == 0 &&
        !alternative.empty()) {
        KEP_LOGLINE_INFO(title, "Replace");
        return enOnvif_Change_Video_Encoder_By_Replace_Cfg;
    }
    KEP_LOGLINE_INFO(title, "Modify");
    return enOnvif_Change_Video_Encoder_By_Modify_Cfg;
}

int COnvifSoap::ChangeVideoEncodeFormat(const std::string& strVideoSource, ONVIF_PROFILES& onvifProfiles,
                                        STREAM_TYPE_EX enStreamType, KEP_VIDEO_DEC_TYPE enVideoFormat) {
    const char* title = "Onvif soap change video encode format.";
    OnvifChangeVideoEncoderType how = IsSupportChangeVideoEncoder(strVideoSource, enVideoFormat, enStreamType);
    KEP_LOGLINE_INFO(title, "Change video encoder type[%d] 0:replace, 1:modify, 2:unsupport.", static_cast<int>(how));
    if (how == enOnvif_Change_Video_Encoder_Unsupport) {
        KEP_LOGLINE_ERROR(KEP_VUZ_UNSUPPORTED_ENCODE_MODE, title, "Unsupport encode mode.");
        return KEP_VUZ_UNSUPPORTED_ENCODE_MODE;
    }
    if (onvifProfiles.empty() || enStreamType < 0 || static_cast<size_t>(enStreamType) >= onvifProfiles.size() ||
        onvifProfiles[static_cast<size_t>(enStreamType)] == nullptr) {
        return KEP_FAIL;
    }
    COnvifProfile& profile = *onvifProfiles[static_cast<size_t>(enStreamType)];
    if (how == enOnvif_Change_Video_Encoder_By_Replace_Cfg) {
        std::string current;
        std::string alternative;
        if (profile.mapCfgToken.find(VIDEO_ENCODE_CONFIG_TOKEN, current) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "Failed to find video encode current token.");
            return KEP_FAIL;
        }
        if (profile.mapCfgToken.find(VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN, alternative) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "Failed to find video encode compatibel token.");
            return KEP_FAIL;
        }
        int r = RemoveVideoEncoderConfiguration(profile.strProfileToken);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Remove video encoder configuration failed.");
            return r;
        }
        r = AddVideoEncoderConfiguration(profile.strProfileToken, alternative);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Add video encoder configuration failed.");
            (void)AddVideoEncoderConfiguration(profile.strProfileToken, current);
            return r;
        }
        profile.mapCfgToken.rebind(VIDEO_ENCODE_CONFIG_TOKEN, alternative);
        profile.mapCfgToken.rebind(VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN, current);
    }
    profile.enVideoFormat = enVideoFormat;
    return 0;
}

// ---------------------------------------------------------------- writing

int COnvifSoap::PrepareEncoderWrite(const std::string& strVideoSource, KEP_VIDEO_DEC_TYPE enVideoFormat,
                                    STREAM_TYPE_EX enStreamType, ONVIF_PROFILES& profiles, KEP_VIDEO_DEC_TYPE& former,
                                    bool& changed, std::string& token, bool media2) {
    changed = false;
    if (m_OnvifProfiles.find(strVideoSource, profiles) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kWriteTitle, "Failed to find profiles with video source[%s].",
                          strVideoSource.c_str());
        return KEP_FAIL;
    }
    if (profiles.empty() || static_cast<size_t>(enStreamType) >= profiles.size() ||
        profiles[static_cast<size_t>(enStreamType)] == nullptr) {
        if (media2) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Point pOnvifProfile is null.", "Make sure there is something wrong");
            return KEP_NULL_POINTER;
        }
        return KEP_FAIL;
    }
    former = profiles[static_cast<size_t>(enStreamType)]->enVideoFormat;
    if (former != enVideoFormat) {
        KEP_LOGLINE_INFO(kWriteTitle, "Change video encode format as old[%d] and new[%d].", static_cast<int>(former),
                         static_cast<int>(enVideoFormat));
        int r = ChangeVideoEncodeFormat(strVideoSource, profiles, enStreamType, enVideoFormat);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, kWriteTitle, "Failed to change video encode format.");
            return KEP_VUZ_SET_VIDEO_ENCODE_FORMAT_ERROR;
        }
        changed = true;
    }
    if (GetToken(strVideoSource, enStreamType, VIDEO_ENCODE_CONFIG_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kWriteTitle, "Device[%s] get token failed.", m_szIP);
        return KEP_FAIL;
    }
    return 0;
}

int COnvifSoap::SetVideoEncoderConfiguration(const std::string& strVideoSource,
                                             const tt__VideoEncoderConfiguration* Configuration, bool ForcePersistence,
                                             KEP_VIDEO_DEC_TYPE enVideoFormat, STREAM_TYPE_EX enStreamType) {
    if (Configuration == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kWriteTitle, "Configuration is null.");
        return KEP_NULL_POINTER;
    }
    if (enStreamType < STREAM_TYPE_REAL_MAIN) {
        return KEP_FAIL;
    }
    ONVIF_PROFILES profiles;
    KEP_VIDEO_DEC_TYPE former = enVideoFormat;
    bool changed = false;
    std::string token;
    int r = PrepareEncoderWrite(strVideoSource, enVideoFormat, enStreamType, profiles, former, changed, token, false);
    if (r != 0) {
        return r;
    }
    SoapOp read(ONVIF_SERVICE_MEDIA, "Get video encoder configuration error.");
    read.report = SoapReport::Device;
    read.reportTitle = "OnvifSDK: Set Camera Stream: Get Video Encoder";
    read.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    read.param = "ConfigurationToken[" + token + "]";
    _trt__GetVideoEncoderConfiguration req;
    req.ConfigurationToken = token;
    _trt__GetVideoEncoderConfigurationResponse rsp;
    return Call(
        read,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            tt__VideoEncoderConfiguration* dev = rsp.Configuration;
            if (dev == nullptr) {
                KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, kWriteTitle, "Configuration is null.");
                return KEP_VUZ_DEV_UN_SUPPORT;
            }
            // The request laid over the device's configuration: what it does
            // not carry keeps the device's value.
            dev->token = token;
            if (Configuration->Quality >= 0) {
                dev->Quality = Configuration->Quality;
            }
            dev->Encoding = Configuration->Encoding;
            tt__H264Configuration* h264 = dev->H264;
            tt__Mpeg4Configuration* mpeg4 = dev->MPEG4;
            if (Configuration->Encoding == tt__VideoEncoding__H264) {
                dev->H264 = Configuration->H264;
            } else if (Configuration->Encoding == tt__VideoEncoding__MPEG4) {
                dev->MPEG4 = Configuration->MPEG4;
            } else {
                KEP_LOGLINE_INFO(kWriteTitle, "Encoding[%d].", static_cast<int>(Configuration->Encoding));
            }
            if (dev->Resolution != nullptr && Configuration->Resolution != nullptr) {
                dev->Resolution->Width = Configuration->Resolution->Width;
                dev->Resolution->Height = Configuration->Resolution->Height;
            }
            if (dev->RateControl != nullptr && Configuration->RateControl != nullptr) {
                dev->RateControl->FrameRateLimit = Configuration->RateControl->FrameRateLimit;
                dev->RateControl->EncodingInterval = Configuration->RateControl->EncodingInterval;
                dev->RateControl->BitrateLimit = Configuration->RateControl->BitrateLimit;
                KEP_LOGLINE_INFO(kWriteTitle, "Bitrate limit[%d] and Frame rate limit[%d].",
                                 dev->RateControl->BitrateLimit, dev->RateControl->FrameRateLimit);
            }
            SoapOp write(ONVIF_SERVICE_MEDIA, kWriteTitle);
            write.report = SoapReport::Device;
            write.reportTitle = "OnvifSDK: Set Camera Stream: Set Video Encoder";
            write.reportCode = KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR;
            write.faultResult = KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR;
            write.param = std::string("bIsVideoFormatChanged[") + (changed ? "TRUE" : "FALSE") + "]";
            _trt__SetVideoEncoderConfiguration set;
            set.Configuration = dev;
            set.ForcePersistence = ForcePersistence;
            _trt__SetVideoEncoderConfigurationResponse done;
            int w = Call(
                write,
                [&](struct soap& ctx, const char* ep) {
                    ctx.recv_timeout = kWriteTimeout;
                    ctx.send_timeout = kWriteTimeout;
                    ctx.connect_timeout = kWriteTimeout;
                    soap_call___trt__SetVideoEncoderConfiguration(&ctx, ep, "", &set, done);
                },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO(kWriteTitle, "Succeed to set video encode format.[%s]", toString().c_str());
                    return 0;
                },
                [&](struct soap&, int code) -> int {
                    if (changed) {
                        (void)ChangeVideoEncodeFormat(strVideoSource, profiles, enStreamType, former);
                    }
                    return code;
                });
            // The request's sections belong to the caller.
            dev->H264 = h264;
            dev->MPEG4 = mpeg4;
            return w;
        });
}

int COnvifSoap::SetVideoEncoderConfiguration2(const std::string& strVideoSource,
                                              const tt__VideoEncoder2Configuration* Configuration,
                                              KEP_VIDEO_DEC_TYPE enVideoFormat, STREAM_TYPE_EX enStreamType) {
    if (Configuration == nullptr) {
        KEP_LOGLINE_ERROR(KEP_NULL_POINTER, kWriteTitle, "Configuration is null.");
        return KEP_NULL_POINTER;
    }
    if (enStreamType < STREAM_TYPE_REAL_MAIN || enStreamType > STREAM_AUDIO_BROADCAST) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, kWriteTitle, "streamType[%d] is invalid.", static_cast<int>(enStreamType));
        return KEP_PARA_INVALID;
    }
    ONVIF_PROFILES profiles;
    KEP_VIDEO_DEC_TYPE former = enVideoFormat;
    bool changed = false;
    std::string token;
    int r = PrepareEncoderWrite(strVideoSource, enVideoFormat, enStreamType, profiles, former, changed, token, true);
    if (r != 0) {
        return r;
    }
    SoapOp read(ONVIF_SERVICE_MEDIA2, "Get video encoder configuration error.");
    read.report = SoapReport::Device;
    read.reportTitle = "OnvifSDK: Set Camera Stream: Get Video Encoder";
    read.reportCode = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    read.param = "ConfigurationToken[" + token + "]";
    tr2__GetConfiguration req;
    req.ConfigurationToken = &token;
    _tr2__GetVideoEncoderConfigurationsResponse rsp;
    r = Call(
        read,
        [&](struct soap& ctx, const char* ep) {
            soap_call___tr2__GetVideoEncoderConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.Configurations.empty() || rsp.Configurations[0] == nullptr) {
                KEP_LOGLINE_ERROR(KEP_VUZ_DEV_UN_SUPPORT, kWriteTitle, "Configuration is null.");
                return KEP_VUZ_DEV_UN_SUPPORT;
            }
            tt__VideoEncoder2Configuration* dev = rsp.Configurations[0];
            if (Configuration->Quality >= 0) {
                dev->Quality = Configuration->Quality;
            }
            if (!Configuration->Encoding.empty() && !dev->Encoding.empty()) {
                dev->Encoding = Configuration->Encoding;
                KEP_LOGLINE_INFO(kWriteTitle, "Encoding is [%s].", dev->Encoding.c_str());
            }
            if (Configuration->GovLength != nullptr && dev->GovLength != nullptr) {
                *dev->GovLength = *Configuration->GovLength;
                KEP_LOGLINE_INFO(kWriteTitle, "GovLength is [%d].", *dev->GovLength);
            }
            if (Configuration->RateControl != nullptr && dev->RateControl != nullptr) {
                dev->RateControl->FrameRateLimit = Configuration->RateControl->FrameRateLimit;
                dev->RateControl->BitrateLimit = Configuration->RateControl->BitrateLimit;
                KEP_LOGLINE_INFO(kWriteTitle, "Bitrate limit[%d] and Frame rate limit[%f].",
                                 dev->RateControl->BitrateLimit, static_cast<double>(dev->RateControl->FrameRateLimit));
            }
            if (Configuration->Resolution != nullptr && dev->Resolution != nullptr) {
                dev->Resolution->Width = Configuration->Resolution->Width;
                dev->Resolution->Height = Configuration->Resolution->Height;
                KEP_LOGLINE_INFO(kWriteTitle, "Resolution is[%d*%d].", dev->Resolution->Width, dev->Resolution->Height);
            }
            if (Configuration->Profile != nullptr && dev->Profile != nullptr) {
                *dev->Profile = *Configuration->Profile;
                KEP_LOGLINE_INFO(kWriteTitle, "Profile is[%s].", dev->Profile->c_str());
            }
            SoapOp write(ONVIF_SERVICE_MEDIA2, kWriteTitle);
            write.report = SoapReport::Device;
            write.reportTitle = "OnvifSDK: Set Camera Stream: Set Video Encoder";
            write.reportCode = KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR;
            write.faultResult = KEP_VUZ_SET_CAMERA_STREAM_PARAM_ERROR;
            write.param = std::string("IsVideoFormatChanged[") + (changed ? "TRUE" : "FALSE") + "]";
            _tr2__SetVideoEncoderConfiguration set;
            set.Configuration = dev;
            tr2__SetConfigurationResponse done;
            return Call(
                write,
                [&](struct soap& ctx, const char* ep) {
                    ctx.recv_timeout = kWriteTimeout;
                    ctx.send_timeout = kWriteTimeout;
                    ctx.connect_timeout = kWriteTimeout;
                    soap_call___tr2__SetVideoEncoderConfiguration(&ctx, ep, "", &set, done);
                },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO(kWriteTitle, "Succeed to set video encode format.[%s]", toString().c_str());
                    return 0;
                },
                [&](struct soap&, int code) -> int {
                    if (changed) {
                        (void)ChangeVideoEncodeFormat(strVideoSource, profiles, enStreamType, former);
                    }
                    return code;
                });
        });
    req.ConfigurationToken = nullptr;
    return r;
}
