// The audio encoder of a video source: inventory, reading into the
// gateway's audio record and the checked write.
#include <cstring>
#include <memory>
#include <new>

#include "AdapterConfigRecords.h"
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap.h"
#include "vuz_onvif_soap_call.h"

namespace {

const char* const kAudioTitle = "Onvif handle get audio encoder configuration.";

OnvifEncoderConfigurations Record(const std::string& token, const ONVIF_PROFILES& profiles) {
    OnvifEncoderConfigurations rec;
    memset(&rec, 0, sizeof(rec));
    KEP_SNPRINTF(rec.szConfiguration, sizeof(rec.szConfiguration), 64, "%s", token.c_str());
    for (const COnvifProfile* p : profiles) {
        std::string used;
        if (p != nullptr && p->mapCfgToken.find(AUDIO_ENCODE_CONFIG_TOKEN, used) == 0 && used == token) {
            rec.bUsed = true;
            break;
        }
    }
    return rec;
}

// A rate in hertz (or bits) above 999 is read in kilo units; 0 or all bits set gives `def`.
uint32_t KiloUnits(int value, uint32_t def) {
    uint32_t v = static_cast<uint32_t>(value);
    if (v == 0 || v == 0xFFFFFFFFu) {
        return def;
    }
    return v > 999 ? v / 1000 : v;
}

}  // namespace

int COnvifSoap::GetAudioEncoderConfigurations(ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfgs,
                                              ONVIF_PROFILES& onvifProfile) {
    _trt__GetAudioEncoderConfigurations req;
    _trt__GetAudioEncoderConfigurationsResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_MEDIA, kAudioTitle),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetAudioEncoderConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            ONVIF_CONFS_STATUS_LIST g711;
            ONVIF_CONFS_STATUS_LIST g726;
            ONVIF_CONFS_STATUS_LIST aac;
            for (const tt__AudioEncoderConfiguration* c : rsp.Configurations) {
                if (c == nullptr || c->token.empty()) {
                    continue;
                }
                switch (c->Encoding) {
                    case tt__AudioEncoding__G711:
                        g711.push_back(Record(c->token, onvifProfile));
                        break;
                    case tt__AudioEncoding__G726:
                        g726.push_back(Record(c->token, onvifProfile));
                        break;
                    case tt__AudioEncoding__AAC:
                        aac.push_back(Record(c->token, onvifProfile));
                        break;
                    default:
                        KEP_LOGLINE_WARN(kAudioTitle, "AudioEncoder[%d]", static_cast<int>(c->Encoding));
                        break;
                }
            }
            BindaudioEncoderCfgsToMap(g711, g726, aac, audioEncoderCfgs);
            return 0;
        });
}

int COnvifSoap::GetAudioEncoderConfigurations2(ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfgs,
                                               ONVIF_PROFILES& onvifProfile) {
    tr2__GetConfiguration req;
    _tr2__GetAudioEncoderConfigurationsResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_MEDIA2, kAudioTitle),
        [&](struct soap& ctx, const char* ep) {
            soap_call___tr2__GetAudioEncoderConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            ONVIF_CONFS_STATUS_LIST g711;
            ONVIF_CONFS_STATUS_LIST g726;
            ONVIF_CONFS_STATUS_LIST aac;
            for (const tt__AudioEncoder2Configuration* c : rsp.Configurations) {
                if (c == nullptr || c->token.empty()) {
                    continue;
                }
                if (c->Encoding.compare(0, 4, "G711") == 0) {
                    g711.push_back(Record(c->token, onvifProfile));
                } else if (c->Encoding.compare(0, 4, "G726") == 0) {
                    g726.push_back(Record(c->token, onvifProfile));
                } else if (c->Encoding.compare(0, 3, "AAC") == 0) {
                    aac.push_back(Record(c->token, onvifProfile));
                } else {
                    KEP_LOGLINE_WARN(kAudioTitle, "AudioEncoder[%s]", c->Encoding.c_str());
                }
            }
            BindaudioEncoderCfgsToMap(g711, g726, aac, audioEncoderCfgs);
            KEP_LOGLINE_INFO(kAudioTitle, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

void COnvifSoap::BindaudioEncoderCfgsToMap(const ONVIF_CONFS_STATUS_LIST& G711Configurations,
                                           const ONVIF_CONFS_STATUS_LIST& G726Configurations,
                                           const ONVIF_CONFS_STATUS_LIST& AACConfigurations,
                                           ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfgs) {
    if (!G711Configurations.empty()) {
        audioEncoderCfgs.rebind(VUZ_AUDIO_FORMAT_G711U, G711Configurations);
    }
    if (!G726Configurations.empty()) {
        audioEncoderCfgs.rebind(AUDIO_FORMAT_G726, G726Configurations);
    }
    if (!AACConfigurations.empty()) {
        audioEncoderCfgs.rebind(VUZ_AUDIO_FORMAT_AAC, AACConfigurations);
    }
}

void COnvifSoap::InitAudioEncoderConfigurations(ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfgs,
                                                ONVIF_PROFILES& onvifProfile) {
    static const char* const kCodecs[] = {"", "", "G711", "G726", "AAC"};
    for (auto& entry : audioEncoderCfgs.entries()) {
        ONVIF_CONFS_STATUS_LIST list = entry.second;
        for (auto& rec : list) {
            rec.bUsed = Record(rec.szConfiguration, onvifProfile).bUsed;
            int key = static_cast<int>(entry.first);
            KEP_LOGLINE_DEBUG("Onvif soap init audio encoder configurations, codec[%s] token[%s] used[%d].",
                              key >= 0 && key < 5 ? kCodecs[key] : "", rec.szConfiguration, rec.bUsed ? 1 : 0);
        }
        audioEncoderCfgs.rebind(entry.first, list);
    }
}

int COnvifSoap::GetAudioEncoderConfiguration(const std::string& strVideoSource, VUZ_PU_AUDIO_INFO& stAudioParam,
                                             STREAM_TYPE_EX) {
    const char* title = "Onvif soap get audio encoder configuration.";
    std::string sourceToken;
    if (!MainToken(strVideoSource, AUDIO_SOURCE_CONFIG_TOKEN, title, sourceToken)) {
        return KEP_FAIL;
    }
    std::string audioId(stAudioParam.strAudioCode,
                        strnlen(stAudioParam.strAudioCode, sizeof(stAudioParam.strAudioCode)));
    SoapOp source(ONVIF_SERVICE_MEDIA, title);
    source.report = SoapReport::Link;
    source.reportTitle = "OnvifSDK Get Audio Encoder Cfg: Get Audio Source Cfg ";
    source.param = "AudioID[" + audioId + "]";
    _trt__GetAudioSourceConfiguration sreq;
    sreq.ConfigurationToken = sourceToken;
    _trt__GetAudioSourceConfigurationResponse srsp;
    int r = Call(
        source,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetAudioSourceConfiguration(&ctx, ep, "", &sreq, srsp);
        },
        [&](struct soap&) -> int {
            if (srsp.Configuration != nullptr && !srsp.Configuration->SourceToken.empty()) {
                memset(stAudioParam.strAudioName, 0, sizeof(stAudioParam.strAudioName));
                KEP_SNPRINTF(stAudioParam.strAudioName, sizeof(stAudioParam.strAudioName), 128, "%s",
                             srsp.Configuration->SourceToken.c_str());
            }
            return 0;
        });
    if (r != 0) {
        return r;
    }
    std::string encoderToken;
    if (!MainToken(strVideoSource, AUDIO_ENCODE_CONFIG_TOKEN, title, encoderToken)) {
        return KEP_FAIL;
    }
    SoapOp encoder(ONVIF_SERVICE_MEDIA, title);
    encoder.report = SoapReport::Link;
    encoder.reportTitle = "OnvifSDK Get Audio Encoder Cfg ";
    encoder.param = "AudioID[" + audioId + "]";
    _trt__GetAudioEncoderConfiguration req;
    req.ConfigurationToken = encoderToken;
    _trt__GetAudioEncoderConfigurationResponse rsp;
    return Call(
        encoder,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetAudioEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            const tt__AudioEncoderConfiguration* c = rsp.Configuration;
            if (c == nullptr) {
                return KEP_FAIL;
            }
            stAudioParam.uiSampleIngrate = KiloUnits(c->SampleRate, 8);
            stAudioParam.SampleBits = KiloUnits(c->Bitrate, 64);
            const char* format = c->Encoding == tt__AudioEncoding__G711   ? "G711U"
                                 : c->Encoding == tt__AudioEncoding__G726 ? "G726"
                                 : c->Encoding == tt__AudioEncoding__AAC  ? "AAC"
                                                                          : nullptr;
            if (format != nullptr) {
                memset(stAudioParam.strDataFormat, 0, sizeof(stAudioParam.strDataFormat));
                KEP_SNPRINTF(stAudioParam.strDataFormat, sizeof(stAudioParam.strDataFormat),
                             sizeof(stAudioParam.strDataFormat) - 1, "%s", format);
            }
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::SetAudioEncoderConfiguration(const std::string& strVideoSource, const VUZ_PU_AUDIO_INFO& stAudioParam,
                                             AUDIO_FORMAT_TYPE enAudioFormat) {
    const char* title = "Onvif soap set audio encoder configuration.";
    ONVIF_PROFILES profiles;
    if (m_OnvifProfiles.find(strVideoSource, profiles) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Profiles not find[%s].", strVideoSource.c_str());
        return KEP_FAIL;
    }
    if (profiles.empty() || profiles[0] == nullptr) {
        return KEP_FAIL;
    }
    bool haveEncoding = true;
    tt__AudioEncoding encoding = tt__AudioEncoding__G711;
    switch (enAudioFormat) {
        case VUZ_AUDIO_FORMAT_G711A:
        case VUZ_AUDIO_FORMAT_G711U:
            encoding = tt__AudioEncoding__G711;
            break;
        case AUDIO_FORMAT_G726:
            encoding = tt__AudioEncoding__G726;
            break;
        case VUZ_AUDIO_FORMAT_AAC:
            encoding = tt__AudioEncoding__AAC;
            break;
        default:
            haveEncoding = false;  // the device's encoding stays
            break;
    }
    int bitrate = static_cast<int>(stAudioParam.SampleBits);
    int sampleRate = static_cast<int>(static_cast<uint32_t>(stAudioParam.uiSampleIngrate));
    COnvifProfile& main = *profiles[0];
    if (main.enAudioFormat != enAudioFormat) {
        KEP_LOGLINE_INFO(title, "Start change audio format.");
        std::string current;
        if (main.mapCfgToken.find(AUDIO_ENCODE_CONFIG_TOKEN, current) != 0) {
            KEP_LOGLINE_ERROR(KEP_VUZ_ONVIF_NO_CONF, title, "map cfg token not find[%d].",
                              static_cast<int>(AUDIO_ENCODE_CONFIG_TOKEN));
            return KEP_VUZ_ONVIF_NO_CONF;
        }
        std::string alternative;
        if (main.mapCfgToken.find(AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN, alternative) == 0) {
            for (COnvifProfile* p : profiles) {
                if (p == nullptr) {
                    continue;
                }
                (void)RemoveAudioEncoderConfiguration(p->strProfileToken);
                (void)AddAudioEncoderConfiguration(p->strProfileToken, alternative);
                p->mapCfgToken.rebind(AUDIO_ENCODE_CONFIG_TOKEN, alternative);
                p->mapCfgToken.rebind(AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN, current);
                p->enAudioFormat = enAudioFormat;
            }
        }
    }
    std::string token;
    if (GetToken(strVideoSource, STREAM_TYPE_REAL_MAIN, AUDIO_ENCODE_CONFIG_TOKEN, token) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Failed to get audio encoder configuration token.");
        return KEP_FAIL;
    }
    SoapOp read(ONVIF_SERVICE_MEDIA, title);
    read.report = SoapReport::Device;
    read.reportTitle = "OnvifSDK Set Audio Encoder Cfg: Get Audio Encoder Cfg";
    _trt__GetAudioEncoderConfiguration req;
    req.ConfigurationToken = token;
    _trt__GetAudioEncoderConfigurationResponse rsp;
    return Call(
        read,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetAudioEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            tt__AudioEncoderConfiguration* c = rsp.Configuration;
            if (c == nullptr) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Audio encoder configuration is null.");
                return KEP_FAIL;
            }
            if (haveEncoding) {
                c->Encoding = encoding;
            }
            int wantRate = c->SampleRate > 999 ? sampleRate * 1000 : sampleRate;
            int wantBitrate = c->Bitrate > 999 ? bitrate * 1000 : bitrate;
            if (wantBitrate != 0) {
                c->Bitrate = wantBitrate;
            }
            if (wantRate != 0) {
                c->SampleRate = wantRate;
            }
            SoapOp write(ONVIF_SERVICE_MEDIA, title);
            write.report = SoapReport::Device;
            write.reportTitle = "OnvifSDK Set Audio Encoder Cfg";
            _trt__SetAudioEncoderConfiguration set;
            set.Configuration = c;
            set.ForcePersistence = true;
            _trt__SetAudioEncoderConfigurationResponse done;
            return Call(
                write,
                [&](struct soap& w, const char* ep) {
                    soap_call___trt__SetAudioEncoderConfiguration(&w, ep, "", &set, done);
                },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
                    return 0;
                });
        });
}

bool COnvifSoap::IsSupportChangeAudioFormat(const std::string& strVideoSource, AUDIO_FORMAT_TYPE enAudioFormat,
                                            STREAM_TYPE_EX enStreamType) {
    const char* title = "Onvif soap is support change audio format.";
    if (enStreamType == STREAM_TYPE_UN_SET) {
        KEP_LOGLINE_ERROR(KEP_PARA_INVALID, title, "Onvif profile return false.");
        return false;
    }
    ONVIF_PROFILES profiles;
    if (m_OnvifProfiles.find(strVideoSource, profiles) != 0) {
        KEP_LOGLINE_INFO(title, "Onvif profile return false.");
        return false;
    }
    if (enStreamType < 0 || static_cast<size_t>(enStreamType) >= profiles.size()) {
        KEP_LOGLINE_INFO(title, "Onvif profile size less than or equal enStreamType,onvifProfiles is %lu",
                         static_cast<unsigned long>(profiles.size()));
        return false;
    }
    const COnvifProfile* p = profiles[static_cast<size_t>(enStreamType)];
    if (p == nullptr) {
        KEP_LOGLINE_INFO(title, "Onvif profile return false.");
        return false;
    }
    if (p->enAudioFormat == enAudioFormat) {
        KEP_LOGLINE_INFO(title, "Onvif profile return true.");
        return true;
    }
    std::string alternative;
    bool has = p->mapCfgToken.find(AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN, alternative) == 0;
    KEP_LOGLINE_INFO(title, has ? "Map cfg token return true." : "Map cfg token return false.");
    return has;
}

// ---------------------------------------------------------------- audio options and G.711 conversion

void COnvifSoap::ClearAudioEncoderCfgOptions() { m_AudioEncoderCfgOptions.take_all(); }

int COnvifSoap::GetAudioEncoderConfigurationOptions() {
    const char* title = "Onvif soap get audio encoder configuration options.";
    ClearAudioEncoderCfgOptions();
    _trt__GetAudioEncoderConfigurationOptions req;
    _trt__GetAudioEncoderConfigurationOptionsResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_MEDIA, title),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetAudioEncoderConfigurationOptions(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            if (rsp.Options == nullptr) {
                return 0;
            }
            auto rec = std::make_shared<COnvifAudioEncoderConfigurationOptions>();
            for (const tt__AudioEncoderConfigurationOption* o : rsp.Options->Options) {
                if (o == nullptr) {
                    continue;
                }
                COnvifAudioOptions* codec = new (std::nothrow) COnvifAudioOptions();
                if (codec == nullptr) {
                    continue;
                }
                if (o->BitrateList != nullptr) {
                    codec->BitrateList.assign(o->BitrateList->Items.begin(), o->BitrateList->Items.end());
                }
                if (o->SampleRateList != nullptr) {
                    codec->SampleRateList.assign(o->SampleRateList->Items.begin(), o->SampleRateList->Items.end());
                }
                COnvifAudioOptions** slot = nullptr;
                switch (o->Encoding) {
                    case tt__AudioEncoding__G711:
                        codec->enAudioFormat = VUZ_AUDIO_FORMAT_G711U;
                        slot = &rec->pG711Options;
                        break;
                    case tt__AudioEncoding__G726:
                        codec->enAudioFormat = AUDIO_FORMAT_G726;
                        slot = &rec->pG726Options;
                        break;
                    case tt__AudioEncoding__AAC:
                        codec->enAudioFormat = VUZ_AUDIO_FORMAT_AAC;
                        slot = &rec->pAACOptions;
                        break;
                    default:
                        break;
                }
                if (slot == nullptr) {
                    delete codec;
                    continue;
                }
                delete *slot;
                *slot = codec;
            }
            m_AudioEncoderCfgOptions.rebind("audio", rec);
            KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::SetAudioEncoderConfiguration(AUDIO_FORMAT_TYPE enAudioFormat,
                                             const ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfg,
                                             std::string& strAudioEncoderCfgToken) {
    const char* title = "Onvif soap set audio encoder configuration.";
    std::shared_ptr<const COnvifAudioEncoderConfigurationOptions> options;
    if (m_AudioEncoderCfgOptions.find("audio", options) != 0 || options == nullptr) {
        return KEP_FAIL;
    }
    ONVIF_CONFS_STATUS_LIST list;
    AUDIO_FORMAT_TYPE picked = AUDIO_FORMAT_BUTS;
    for (AUDIO_FORMAT_TYPE f : {VUZ_AUDIO_FORMAT_G711U, AUDIO_FORMAT_G726, VUZ_AUDIO_FORMAT_AAC}) {
        if (audioEncoderCfg.find(f, list) == 0) {
            picked = f;
            break;
        }
    }
    if (picked == AUDIO_FORMAT_BUTS) {
        return KEP_FAIL;
    }
    strAudioEncoderCfgToken = list.empty() ? std::string() : std::string(list.front().szConfiguration);
    bool g711 = enAudioFormat == VUZ_AUDIO_FORMAT_G711A || enAudioFormat == VUZ_AUDIO_FORMAT_G711U;
    int bitrate = 0;
    int rate = 0;
    if (g711 && options->pG711Options != nullptr) {
        if (!options->pG711Options->BitrateList.empty()) {
            bitrate = options->pG711Options->BitrateList.front();
        }
        if (!options->pG711Options->SampleRateList.empty()) {
            rate = options->pG711Options->SampleRateList.front();
        }
    }
    _trt__GetAudioEncoderConfiguration req;
    req.ConfigurationToken = strAudioEncoderCfgToken;
    _trt__GetAudioEncoderConfigurationResponse rsp;
    return Call(
        SoapOp(ONVIF_SERVICE_MEDIA, title),
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetAudioEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&](struct soap&) -> int {
            tt__AudioEncoderConfiguration* c = rsp.Configuration;
            if (c == nullptr) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Audio encoder configuration is null.");
                return KEP_FAIL;
            }
            if (g711) {
                c->Encoding = tt__AudioEncoding__G711;
            }
            if (bitrate != 0) {
                c->Bitrate = bitrate;
            }
            if (rate != 0) {
                c->SampleRate = rate;
            }
            _trt__SetAudioEncoderConfiguration set;
            set.Configuration = c;
            set.ForcePersistence = true;
            _trt__SetAudioEncoderConfigurationResponse done;
            return Call(
                SoapOp(ONVIF_SERVICE_MEDIA, title),
                [&](struct soap& w, const char* ep) {
                    soap_call___trt__SetAudioEncoderConfiguration(&w, ep, "", &set, done);
                },
                [&](struct soap&) -> int {
                    KEP_LOGLINE_INFO(title, "Audio format[%d] is selected to change succeed.",
                                     static_cast<int>(picked));
                    return 0;
                });
        });
}
