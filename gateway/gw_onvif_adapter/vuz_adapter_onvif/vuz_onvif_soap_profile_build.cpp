// Profile construction: read one profile, attach and detach configurations,
// list what can be attached, and complete or create the profiles of a video
// source. Every exchange goes through the media service.
#include "KepBaseUtil.h"
#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap_call.h"
#include "vuz_onvif_soap.h"

namespace {

// One media-service call through the session's call frame. A fault gives the
// classified code, or KEP_VUZ_ONVIF_SOAP_OPER_FAIL when !classify.
template <typename Send, typename Read>
int MediaCall(COnvifSoap& session, const char* title, bool classify, Send send, Read read) {
    SoapOp op(ONVIF_SERVICE_MEDIA, title);
    if (!classify) {
        op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    }
    return session.Call(op, send, [&](struct soap&) -> int { return read(); });
}

void BindIfPresent(ONVIF_TOKEN_MAP& map, OnvifTokenType kind, const std::string& token) {
    if (!token.empty()) {
        map.bind(kind, token);
    }
}

}  // namespace

int COnvifSoap::GetProfile(COnvifProfile& onvifProfile) {
    _trt__GetProfile req;
    req.ProfileToken = onvifProfile.strProfileToken;
    _trt__GetProfileResponse rsp;
    return MediaCall(
        *this, "Onvif soap get profile.", true,
        [&](struct soap& ctx, const char* ep) { soap_call___trt__GetProfile(&ctx, ep, "", &req, rsp); },
        [&]() -> int {
            const tt__Profile* p = rsp.Profile;
            if (p == nullptr) {
                return 0;
            }
            if (p->fixed != nullptr) {
                onvifProfile.bFixed = *p->fixed;
            }
            if (p->VideoEncoderConfiguration != nullptr) {
                switch (p->VideoEncoderConfiguration->Encoding) {
                    case tt__VideoEncoding__H264:
                        onvifProfile.enVideoFormat = VIDEO_DEC_H264;
                        break;
                    case tt__VideoEncoding__JPEG:
                        onvifProfile.enVideoFormat = VIDEO_DEC_MJPEG;
                        break;
                    case tt__VideoEncoding__MPEG4:
                        onvifProfile.enVideoFormat = VIDEO_DEC_MPEG4;
                        break;
                    case tt__VideoEncoding__H265:
                        onvifProfile.enVideoFormat = VIDEO_DEC_H265;
                        break;
                    default:
                        KEP_LOGLINE_WARN("Onvif soap get profile.", "Device[%s] unsupport video encoding[%d].", m_szIP,
                                         static_cast<int>(p->VideoEncoderConfiguration->Encoding));
                        return static_cast<int>(KEP_VUZ_DEV_UN_SUPPORT);
                }
            }
            ONVIF_TOKEN_MAP& map = onvifProfile.mapCfgToken;
            if (p->VideoSourceConfiguration != nullptr) {
                BindIfPresent(map, VIDEO_SOURCE_TOKEN, p->VideoSourceConfiguration->SourceToken);
                BindIfPresent(map, VIDEO_SOURCE_CONFIG_TOKEN, p->VideoSourceConfiguration->token);
            }
            if (p->VideoEncoderConfiguration != nullptr) {
                BindIfPresent(map, VIDEO_ENCODE_CONFIG_TOKEN, p->VideoEncoderConfiguration->token);
            }
            if (p->AudioSourceConfiguration != nullptr) {
                BindIfPresent(map, AUDIO_SOURCE_TOKEN, p->AudioSourceConfiguration->SourceToken);
                BindIfPresent(map, AUDIO_SOURCE_CONFIG_TOKEN, p->AudioSourceConfiguration->token);
            }
            if (p->AudioEncoderConfiguration != nullptr) {
                BindIfPresent(map, AUDIO_ENCODE_CONFIG_TOKEN, p->AudioEncoderConfiguration->token);
            }
            if (p->Extension != nullptr && p->Extension->AudioOutputConfiguration != nullptr) {
                BindIfPresent(map, AUDIO_OUTPUT_TOKEN, p->Extension->AudioOutputConfiguration->OutputToken);
            }
            if (p->Extension != nullptr && p->Extension->AudioDecoderConfiguration != nullptr) {
                BindIfPresent(map, AUDIO_DECODE_CONFIG_TOKEN, p->Extension->AudioDecoderConfiguration->token);
            }
            if (p->PTZConfiguration != nullptr) {
                BindIfPresent(map, PTZ_NODE_TOKEN, p->PTZConfiguration->NodeToken);
                BindIfPresent(map, PTZ_CONFIG_TOKEN, p->PTZConfiguration->token);
            }
            if (p->MetadataConfiguration != nullptr) {
                BindIfPresent(map, META_DATA_CONFIG_TOKEN, p->MetadataConfiguration->token);
            }
            return 0;
        });
}

// successFormat takes the device address and the configuration token.
#define ONVIF_ADD_CONFIGURATION(Op, allocTitle, failTitle, successTitle, successFormat)                \
    int COnvifSoap::Op(const std::string& strProfileToken, const std::string& strConfigurationToken) { \
        _trt__##Op req;                                                                                \
        req.ProfileToken = strProfileToken;                                                            \
        req.ConfigurationToken = strConfigurationToken;                                                \
        _trt__##Op##Response rsp;                                                                      \
        return MediaCall(                                                                              \
            *this, failTitle, true,                                                                    \
            [&](struct soap& ctx, const char* ep) { soap_call___trt__##Op(&ctx, ep, "", &req, rsp); }, \
            [&]() {                                                                                    \
                KEP_LOGLINE_INFO(successTitle, successFormat, m_szIP, strConfigurationToken.c_str());  \
                return 0;                                                                              \
            });                                                                                        \
    }

ONVIF_ADD_CONFIGURATION(AddVideoSourceConfiguration, "AddVideoSourceConfiguration by soap error,",
                        "Onvif soap add video source configuration.", "Onvif soap add video source configurations.",
                        "Device[%s] add video source cfg[%s] success.")
ONVIF_ADD_CONFIGURATION(AddAudioSourceConfiguration, "AddAudioSourceConfiguration by soap error,",
                        "Onvif soap add audio source configuration.", "Onvif soap add audio source configurations.",
                        "Device[%s] add audio source cfg[%s] success.")
ONVIF_ADD_CONFIGURATION(AddVideoEncoderConfiguration, "AddVideoEncoderConfiguration by soap error,",
                        "Onvif soap add video encode configuration.", "Onvif soap add video encoder configuration.",
                        "Device[%s] operate success.%.0s")
ONVIF_ADD_CONFIGURATION(AddAudioEncoderConfiguration, "AddAudioEncoderConfiguration by soap error,",
                        "Onvif soap add video source configuration.", "Onvif soap add audio encoder configuration.",
                        "Device[%s] operate success.%.0s")
#undef ONVIF_ADD_CONFIGURATION

int COnvifSoap::RemoveVideoEncoderConfiguration(const std::string& strProfileToken) {
    const char* title = "Onvif soap remove video encoder configuration.";
    _trt__RemoveVideoEncoderConfiguration req;
    req.ProfileToken = strProfileToken;
    _trt__RemoveVideoEncoderConfigurationResponse rsp;
    return MediaCall(
        *this, title, false,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__RemoveVideoEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&]() -> int {
            KEP_LOGLINE_INFO(title, "Device[%s] remove profile[%s]'s video encoder configuration success.", m_szIP,
                             strProfileToken.c_str());
            return 0;
        });
}

int COnvifSoap::RemoveAudioEncoderConfiguration(const std::string& strProfileToken) {
    _trt__RemoveAudioEncoderConfiguration req;
    req.ProfileToken = strProfileToken;
    _trt__RemoveAudioEncoderConfigurationResponse rsp;
    return MediaCall(
        *this, "Onvif soap remove audio encoder configuration.", true,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__RemoveAudioEncoderConfiguration(&ctx, ep, "", &req, rsp);
        },
        [&]() -> int {
            KEP_LOGLINE_INFO("Onvif soap remove audio encoder configurations.",
                             "Device[%s]'s profile[%s] remove audio encoder success.", m_szIP, strProfileToken.c_str());
            return 0;
        });
}

int COnvifSoap::GetVideoSourceConfigurations(const std::string& strVideoSource,
                                             ONVIF_CONFS_LIST& videoSourceConfiguration) {
    _trt__GetVideoSourceConfigurations req;
    _trt__GetVideoSourceConfigurationsResponse rsp;
    return MediaCall(
        *this, "Onvif soap add video source configuration.", true,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetVideoSourceConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&]() -> int {
            for (const tt__VideoSourceConfiguration* c : rsp.Configurations) {
                if (c != nullptr && !c->token.empty() && !c->SourceToken.empty() && c->SourceToken == strVideoSource) {
                    videoSourceConfiguration.push_back(c->token);
                }
            }
            KEP_LOGLINE_INFO("Onvif soap get video source configurations.", "Device[%s] add video source cfgs success.",
                             m_szIP);
            return 0;
        });
}

int COnvifSoap::GetAudioSourceConfigurations(ONVIF_CONFS_LIST& audioSourceConfiguration) {
    _trt__GetAudioSourceConfigurations req;
    _trt__GetAudioSourceConfigurationsResponse rsp;
    return MediaCall(
        *this, "Onvif soap add video source configuration.", true,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetAudioSourceConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&]() -> int {
            for (const tt__AudioSourceConfiguration* c : rsp.Configurations) {
                if (c != nullptr) {
                    audioSourceConfiguration.push_back(c->token);
                }
            }
            KEP_LOGLINE_INFO("Onvif soap get audio source configurations.", "Device[%s] operate success.", m_szIP);
            return 0;
        });
}

int COnvifSoap::GetCompatibleVideoSourceConfigurations(ONVIF_CONFS_LIST& CompatibleVideoSourceConfigurations) {
    _trt__GetCompatibleVideoSourceConfigurations req;
    _trt__GetCompatibleVideoSourceConfigurationsResponse rsp;
    return MediaCall(
        *this, "Onvif soap add video source configuration.", true,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetCompatibleVideoSourceConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&]() -> int {
            for (const tt__VideoSourceConfiguration* c : rsp.Configurations) {
                if (c != nullptr) {
                    CompatibleVideoSourceConfigurations.push_back(c->token);
                }
            }
            KEP_LOGLINE_INFO("Onvif soap get compatible video source configurations.", "Device[%s] operate success.",
                             m_szIP);
            return 0;
        });
}

int COnvifSoap::GetCompatibleVideoEncoderConfigurations(const std::string& strProfileToken,
                                                        ONVIF_CONFS_LIST& CompatibleVideoEncoderConfigurations) {
    _trt__GetCompatibleVideoEncoderConfigurations req;
    req.ProfileToken = strProfileToken;
    _trt__GetCompatibleVideoEncoderConfigurationsResponse rsp;
    return MediaCall(
        *this, "Onvif soap add video source configuration.", true,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetCompatibleVideoEncoderConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&]() -> int {
            for (const tt__VideoEncoderConfiguration* c : rsp.Configurations) {
                if (c != nullptr) {
                    CompatibleVideoEncoderConfigurations.push_back(c->token);
                }
            }
            KEP_LOGLINE_INFO("Onvif soap get compatible video encoder configurations.", "Device[%s] operate success.",
                             m_szIP);
            return 0;
        });
}

int COnvifSoap::GetCompatibleAudioEncoderConfigurations(const std::string& strProfileToken,
                                                        ONVIF_CONFS_LIST& CompatibleAudioEncoderConfigurations) {
    _trt__GetCompatibleAudioEncoderConfigurations req;
    req.ProfileToken = strProfileToken;
    _trt__GetCompatibleAudioEncoderConfigurationsResponse rsp;
    return MediaCall(
        *this, "Onvif soap add video source configuration.", true,
        [&](struct soap& ctx, const char* ep) {
            soap_call___trt__GetCompatibleAudioEncoderConfigurations(&ctx, ep, "", &req, rsp);
        },
        [&]() -> int {
            for (const tt__AudioEncoderConfiguration* c : rsp.Configurations) {
                if (c != nullptr &&
                    (c->Encoding == tt__AudioEncoding__G711 || c->Encoding == tt__AudioEncoding__G726)) {
                    CompatibleAudioEncoderConfigurations.push_back(c->token);
                }
            }
            KEP_LOGLINE_INFO("Onvif soap get compatible audio encoder configurations.", "Device[%s] operate success.",
                             m_szIP);
            return 0;
        });
}

int COnvifSoap::HandleAddVideoSourceConfiguration(const std::string& strVideoSource, COnvifProfile& onvifProfile) {
    const char* title = "Onvif soap handle add video source configuration.";
    std::string token;
    if (onvifProfile.mapCfgToken.find(VIDEO_SOURCE_CONFIG_TOKEN, token) != 0) {
        ONVIF_CONFS_LIST configurations;
        int r = GetVideoSourceConfigurations(strVideoSource, configurations);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Device[%s] get video source configurations failed.", m_szIP);
            return KEP_FAIL;
        }
        if (configurations.empty()) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s]'s video source configuration is empty.", m_szIP);
            return KEP_FAIL;
        }
        token = configurations.front();
        r = AddVideoSourceConfiguration(onvifProfile.strProfileToken, token);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Device[%s] add video source configuration failed.", m_szIP);
            return KEP_FAIL;
        }
    }
    KEP_LOGLINE_INFO("Onvif soap handle add video source configurations.",
                     "A new video source[%s] has been add to profile[%s] in device[%s].", token.c_str(),
                     onvifProfile.strProfileToken.c_str(), m_szIP);
    return 0;
}

int COnvifSoap::HandleAddVideoEncodeConfiguration(COnvifProfile& onvifProfile,
                                                  ONVIF_ENCODER_CONFS& encodeConfigurations) {
    const char* title = "Onvif soap handle add video encode configuration.";
    std::string token;
    if (onvifProfile.mapCfgToken.find(VIDEO_ENCODE_CONFIG_TOKEN, token) != 0) {
        ONVIF_CONFS_LIST compatible;
        int r = GetCompatibleVideoEncoderConfigurations(onvifProfile.strProfileToken, compatible);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Device[%s] get compatible video encoder configurations failed.", m_szIP);
            return KEP_FAIL;
        }
        auto inventory = encodeConfigurations.entries();
        for (const std::string& candidate : compatible) {
            for (const auto& codec : inventory) {
                for (const OnvifEncoderConfigurations& conf : codec.second) {
                    if (token.empty() && !conf.bUsed && candidate == conf.szConfiguration) {
                        token = candidate;
                    }
                }
            }
            if (!token.empty()) {
                break;
            }
        }
        r = AddVideoEncoderConfiguration(onvifProfile.strProfileToken, token);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Device[%s] add video encoder configurations failed.", m_szIP);
            return KEP_FAIL;
        }
    }
    KEP_LOGLINE_INFO(title, "A new video encoder[%s] has add to profile[%s] in device[%s].", token.c_str(),
                     onvifProfile.strProfileToken.c_str(), m_szIP);
    return 0;
}

int COnvifSoap::HandleAddAudioSourceConfiguration(COnvifProfile& onvifProfile) {
    const char* title = "Onvif soap handle add audio source configurations.";
    std::string token;
    if (onvifProfile.mapCfgToken.find(AUDIO_SOURCE_CONFIG_TOKEN, token) != 0) {
        ONVIF_CONFS_LIST configurations;
        int r = GetAudioSourceConfigurations(configurations);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Device[%s] get audio source configurations failed.", m_szIP);
            return KEP_FAIL;
        }
        if (configurations.empty()) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s]'s audio source configuration is empty.", m_szIP);
            return KEP_FAIL;
        }
        token = configurations.front();
        r = AddAudioSourceConfiguration(onvifProfile.strProfileToken, token);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Device[%s] add audio source configuration failed.", m_szIP);
            return KEP_FAIL;
        }
        onvifProfile.mapCfgToken.bind(AUDIO_SOURCE_CONFIG_TOKEN, token);
    }
    KEP_LOGLINE_INFO("Onvif soap add audio source configurations",
                     "A new audio source[%s] has been add to profile[%s] in device[%s].", token.c_str(),
                     onvifProfile.strProfileToken.c_str(), m_szIP);
    return 0;
}

int COnvifSoap::HandleModifyAudioEncodeConfiguration(std::string& strProfileToken,
                                                     std::string& strAudioEncodeConfTokenOld,
                                                     std::string& strAudioEncodeConfTokenNew) {
    const char* title = "Onvif soap handle modify audio encode configurations.";
    int r = RemoveAudioEncoderConfiguration(strProfileToken);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, title, "Device[%s] remove audio encode configuration failed.", m_szIP);
        return KEP_FAIL;
    }
    r = AddAudioEncoderConfiguration(strProfileToken, strAudioEncodeConfTokenNew);
    if (r != 0) {
        KEP_LOGLINE_ERROR(r, title, "Device[%s] add audio encode configuration failed.", m_szIP);
        return KEP_FAIL;
    }
    KEP_LOGLINE_INFO("Onvif soap handle modify audio encoder configurations.",
                     "Device[%s]'s profile[%s] changes audio encoder from [%s] to [%s].", m_szIP,
                     strProfileToken.c_str(), strAudioEncodeConfTokenOld.c_str(), strAudioEncodeConfTokenNew.c_str());
    return 0;
}

int COnvifSoap::HandleCreateProfile(const std::string& strVideoSource, unsigned sizeProfilesNeedCreate,
                                    ONVIF_ENCODER_CONFS& encodeConfigurations) {
    const char* title = "Onvif soap handle create profile.";
    for (unsigned i = 0; i < sizeProfilesNeedCreate; ++i) {
        char name[32] = {0};
        KEP_SNPRINTF(name, sizeof(name), 31, "OtriumProfile%d", static_cast<int>(i));
        std::string token;
        int r = CreateProfile(name, token);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Device[%s] create profile[%s] failed.", m_szIP, name);
            return KEP_FAIL;
        }
        COnvifProfile scratch;
        scratch.strProfileToken = token;
        r = GetProfile(scratch);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Get profile failed, profile name[%s]", name);
            return KEP_FAIL;
        }
        auto dropNew = [this, &token, title]() {
            int d = DeleteProfile(token);
            if (d != 0) {
                KEP_LOGLINE_ERROR(d, title, "delete profile fail.");
            }
        };
        r = HandleAddVideoSourceConfiguration(strVideoSource, scratch);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Handle add video source configuration failed.videoSource is [%s]",
                              strVideoSource.c_str());
            dropNew();
            return KEP_FAIL;
        }
        r = HandleAddVideoEncodeConfiguration(scratch, encodeConfigurations);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Handle add video encode configuration failed.");
            dropNew();
            return KEP_FAIL;
        }
        r = HandleAddAudioSourceConfiguration(scratch);
        if (r != 0) {
            KEP_LOGLINE_ERROR(r, title, "Handle add audio source configuration failed.");
            return KEP_FAIL;
        }
        if (GetStreamUriByProfile(token) == 0) {
            KEP_LOGLINE_INFO(title, "A new profile[%s] has been add to device[%s].", name, m_szIP);
        } else {
            KEP_LOGLINE_INFO(title, "new profile[%s] don't support getStremUri, delete it now.", name);
            dropNew();
        }
    }
    return 0;
}
