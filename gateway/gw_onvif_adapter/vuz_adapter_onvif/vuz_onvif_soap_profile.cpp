// Media profile inventory (Media and Media2), the profile table, the token
// look-up, and creating and deleting profiles on the device.
#include <cerrno>
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "soapH.h"
#include "vuz_onvif_soap_call.h"
#include "vuz_onvif_dev.h"
#include "vuz_onvif_soap.h"

namespace {

const char* const kGetProfilesTitle = "Onvif soap get profiles.";
const char* const kProfiles2Title = "Onvif 265:GetProfiles2 ";
const char* const kTokenTitle = "Onvif soap try to get token.";

// Maps a Media2 video encoding text; false for MPEG4 (not supported).
bool MapVideoText(const std::string& text, KEP_VIDEO_DEC_TYPE& format) {
    if (text.compare(0, 4, "JPEG") == 0) {
        format = VIDEO_DEC_MJPEG;
    } else if (text.compare(0, 5, "MPEG4") == 0) {
        return false;
    } else if (text.compare(0, 4, "H264") == 0) {
        format = VIDEO_DEC_H264;
    } else if (text.compare(0, 4, "H265") == 0) {
        format = VIDEO_DEC_H265;
    }
    return true;
}

void MapAudioText(const std::string& text, AUDIO_FORMAT_TYPE& format) {
    if (text.compare(0, 4, "G711") == 0) {
        format = VUZ_AUDIO_FORMAT_G711U;
    } else if (text.compare(0, 4, "G726") == 0) {
        format = AUDIO_FORMAT_G726;
    } else if (text.compare(0, 3, "AAC") == 0) {
        format = VUZ_AUDIO_FORMAT_AAC;
    }
}

void MapAudioEnum(tt__AudioEncoding encoding, AUDIO_FORMAT_TYPE& format) {
    switch (encoding) {
        case tt__AudioEncoding__G711:
            format = VUZ_AUDIO_FORMAT_G711U;
            break;
        case tt__AudioEncoding__G726:
            format = AUDIO_FORMAT_G726;
            break;
        case tt__AudioEncoding__AAC:
            format = VUZ_AUDIO_FORMAT_AAC;
            break;
        default:
            break;
    }
}

void BindIfPresent(ONVIF_TOKEN_MAP& map, OnvifTokenType kind, const std::string& token) {
    if (!token.empty()) {
        map.bind(kind, token);
    }
}

}  // namespace

int COnvifSoap::GetProfiles(ONVIF_PROFILES& onvifProfiles) {
    SoapOp op(ONVIF_SERVICE_MEDIA, kGetProfilesTitle);
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _trt__GetProfiles req;
    _trt__GetProfilesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__GetProfiles(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            size_t appended = 0;
            for (const tt__Profile* entry : rsp.Profiles) {
                COnvifProfile* rec = COnvifProfile::Create();
                if (rec == nullptr) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, "Point pOnvifProfile is null.", "Make sure there is something wrong");
                    return KEP_FAIL;
                }
                if (entry == nullptr) {
                    onvifProfiles.push_back(rec);
                    ++appended;
                    continue;
                }
                if (entry->token.empty()) {
                    COnvifProfile::Release(rec);
                    continue;
                }
                if (entry->fixed != nullptr) {
                    rec->bFixed = *entry->fixed;
                }
                const tt__VideoEncoderConfiguration* vec = entry->VideoEncoderConfiguration;
                if (vec != nullptr) {
                    switch (vec->Encoding) {
                        case tt__VideoEncoding__JPEG:
                            rec->enVideoFormat = VIDEO_DEC_MJPEG;
                            break;
                        case tt__VideoEncoding__MPEG4:
                            KEP_LOGLINE_WARN(kGetProfilesTitle, "Get MPEG4 profiles.Not support.");
                            COnvifProfile::Release(rec);
                            rec = nullptr;
                            break;
                        case tt__VideoEncoding__H264:
                            rec->enVideoFormat = VIDEO_DEC_H264;
                            break;
                        case tt__VideoEncoding__H265:
                            rec->enVideoFormat = VIDEO_DEC_H265;
                            break;
                        default:
                            break;
                    }
                    if (rec == nullptr) {
                        continue;
                    }
                }
                rec->strProfileToken = entry->token;
                const tt__VideoSourceConfiguration* vsc = entry->VideoSourceConfiguration;
                if (vsc == nullptr) {
                    KEP_LOGLINE_INFO(kGetProfilesTitle, "Delete profile as video source configuration is null.");
                    if (DeleteProfile(entry->token) != 0) {
                        KEP_LOGLINE_WARN(kGetProfilesTitle, "Delete profile failed.");
                    }
                    COnvifProfile::Release(rec);
                    continue;
                }
                BindIfPresent(rec->mapCfgToken, VIDEO_SOURCE_TOKEN, vsc->SourceToken);
                BindIfPresent(rec->mapCfgToken, VIDEO_SOURCE_CONFIG_TOKEN, vsc->token);
                if (vec == nullptr) {
                    KEP_LOGLINE_INFO(kGetProfilesTitle, "Delete profile as video encoder configuration is null.");
                    if (DeleteProfile(entry->token) != 0) {
                        KEP_LOGLINE_WARN(kGetProfilesTitle, "Delete profile failed.");
                    }
                    COnvifProfile::Release(rec);
                    continue;
                }
                BindIfPresent(rec->mapCfgToken, VIDEO_ENCODE_CONFIG_TOKEN, vec->token);
                if (entry->AudioSourceConfiguration != nullptr) {
                    BindIfPresent(rec->mapCfgToken, AUDIO_SOURCE_TOKEN, entry->AudioSourceConfiguration->SourceToken);
                    BindIfPresent(rec->mapCfgToken, AUDIO_SOURCE_CONFIG_TOKEN, entry->AudioSourceConfiguration->token);
                }
                if (entry->AudioEncoderConfiguration != nullptr) {
                    BindIfPresent(rec->mapCfgToken, AUDIO_ENCODE_CONFIG_TOKEN, entry->AudioEncoderConfiguration->token);
                    MapAudioEnum(entry->AudioEncoderConfiguration->Encoding, rec->enAudioFormat);
                }
                if (entry->Extension != nullptr) {
                    if (entry->Extension->AudioOutputConfiguration != nullptr) {
                        BindIfPresent(rec->mapCfgToken, AUDIO_OUTPUT_TOKEN,
                                      entry->Extension->AudioOutputConfiguration->OutputToken);
                    }
                    if (entry->Extension->AudioDecoderConfiguration != nullptr) {
                        BindIfPresent(rec->mapCfgToken, AUDIO_DECODE_CONFIG_TOKEN,
                                      entry->Extension->AudioDecoderConfiguration->token);
                    }
                }
                if (entry->PTZConfiguration != nullptr) {
                    BindIfPresent(rec->mapCfgToken, PTZ_NODE_TOKEN, entry->PTZConfiguration->NodeToken);
                    BindIfPresent(rec->mapCfgToken, PTZ_CONFIG_TOKEN, entry->PTZConfiguration->token);
                }
                if (entry->MetadataConfiguration != nullptr) {
                    BindIfPresent(rec->mapCfgToken, META_DATA_CONFIG_TOKEN, entry->MetadataConfiguration->token);
                }
                onvifProfiles.push_back(rec);
                ++appended;
            }
            size_t returned = rsp.Profiles.size();
            if (appended == 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kGetProfilesTitle, "The profiles size [%d],Device[%s] ", 0, m_szIP);
                return KEP_FAIL;
            }
            KEP_LOGLINE_INFO(kGetProfilesTitle, "Device[%s] operate success, profile size[%d].", m_szIP,
                             static_cast<int>(returned));
            return 0;
        });
}

int COnvifSoap::GetProfiles2(ONVIF_PROFILES& onvifProfiles) {
    KEP_LOGLINE_DEBUG("Onvif 265:GetProfiles2,start.");
    SoapOp op(ONVIF_SERVICE_MEDIA2, kProfiles2Title);
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _tr2__GetProfiles req;
    req.Type.push_back("All");
    _tr2__GetProfilesResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___tr2__GetProfiles(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            size_t appended = 0;
            for (const tr2__MediaProfile* entry : rsp.Profiles) {
                KEP_LOGLINE_INFO(kProfiles2Title, "sizeProfiles is [%d].", static_cast<int>(rsp.Profiles.size()));
                COnvifProfile* rec = COnvifProfile::Create();
                if (rec == nullptr) {
                    KEP_LOGLINE_ERROR(KEP_FAIL, "Point pOnvifProfile is null.", "Make sure there is something wrong");
                    return KEP_FAIL;
                }
                if (entry == nullptr) {
                    onvifProfiles.push_back(rec);
                    ++appended;
                    continue;
                }
                if (entry->token.empty()) {
                    COnvifProfile::Release(rec);
                    continue;
                }
                rec->strProfileToken = entry->token;
                if (entry->fixed != nullptr) {
                    rec->bFixed = *entry->fixed;
                }
                const tr2__ConfigurationSet* set = entry->Configurations;
                if (set != nullptr && set->VideoEncoder != nullptr && !set->VideoEncoder->Encoding.empty()) {
                    KEP_LOGLINE_INFO(kProfiles2Title, "VideoEncoder Encoding is [%s].",
                                     set->VideoEncoder->Encoding.c_str());
                    if (!MapVideoText(set->VideoEncoder->Encoding, rec->enVideoFormat)) {
                        KEP_LOGLINE_WARN(kGetProfilesTitle, "Get MPEG4 profiles.Not support.");
                        COnvifProfile::Release(rec);
                        continue;
                    }
                }
                if (set != nullptr) {
                    if (set->VideoSource == nullptr) {
                        KEP_LOGLINE_INFO(kGetProfilesTitle, "Delete profile as video source configuration is null.");
                        if (DeleteProfile(entry->token) != 0) {
                            KEP_LOGLINE_WARN(kGetProfilesTitle, "Delete profile failed.");
                        }
                        COnvifProfile::Release(rec);
                        continue;
                    }
                    BindIfPresent(rec->mapCfgToken, VIDEO_SOURCE_TOKEN, set->VideoSource->SourceToken);
                    BindIfPresent(rec->mapCfgToken, VIDEO_SOURCE_CONFIG_TOKEN, set->VideoSource->token);
                    KEP_LOGLINE_INFO(kProfiles2Title, "VideoSource token is [%s].", set->VideoSource->token.c_str());
                    if (set->VideoEncoder == nullptr) {
                        KEP_LOGLINE_INFO(kGetProfilesTitle, "Delete profile as video encoder configuration is null.");
                        if (DeleteProfile(entry->token) != 0) {
                            KEP_LOGLINE_WARN(kGetProfilesTitle, "Delete profile failed.");
                        }
                        COnvifProfile::Release(rec);
                        continue;
                    }
                    BindIfPresent(rec->mapCfgToken, VIDEO_ENCODE_CONFIG_TOKEN, set->VideoEncoder->token);
                    KEP_LOGLINE_INFO(kProfiles2Title, "VideoEncoder token is [%s].", set->VideoEncoder->token.c_str());
                    if (set->AudioSource != nullptr) {
                        BindIfPresent(rec->mapCfgToken, AUDIO_SOURCE_TOKEN, set->AudioSource->SourceToken);
                        BindIfPresent(rec->mapCfgToken, AUDIO_SOURCE_CONFIG_TOKEN, set->AudioSource->token);
                        KEP_LOGLINE_INFO(kProfiles2Title, "AudioSource SourceToken is [%s].",
                                         set->AudioSource->SourceToken.c_str());
                        KEP_LOGLINE_INFO(kProfiles2Title, "AudioSource token is [%s].",
                                         set->AudioSource->token.c_str());
                    }
                    if (set->AudioEncoder != nullptr) {
                        BindIfPresent(rec->mapCfgToken, AUDIO_ENCODE_CONFIG_TOKEN, set->AudioEncoder->token);
                        KEP_LOGLINE_INFO(kProfiles2Title, "AudioEncoder Encoding is [%s].",
                                         set->AudioEncoder->Encoding.c_str());
                        MapAudioText(set->AudioEncoder->Encoding, rec->enAudioFormat);
                    }
                    if (set->PTZ != nullptr) {
                        BindIfPresent(rec->mapCfgToken, PTZ_NODE_TOKEN, set->PTZ->NodeToken);
                        BindIfPresent(rec->mapCfgToken, PTZ_CONFIG_TOKEN, set->PTZ->token);
                        KEP_LOGLINE_INFO(kProfiles2Title, "PTZ NodeToken is [%s].", set->PTZ->NodeToken.c_str());
                        KEP_LOGLINE_INFO(kProfiles2Title, "PTZ token is [%s].", set->PTZ->token.c_str());
                    }
                    if (set->Metadata != nullptr) {
                        BindIfPresent(rec->mapCfgToken, META_DATA_CONFIG_TOKEN, set->Metadata->token);
                        KEP_LOGLINE_INFO(kProfiles2Title, "Metadata token is [%s].", set->Metadata->token.c_str());
                    }
                }
                onvifProfiles.push_back(rec);
                ++appended;
                KEP_LOGLINE_INFO(kProfiles2Title, "VideoFormat[%d].", static_cast<int>(rec->enVideoFormat));
            }
            size_t returned = rsp.Profiles.size();
            if (appended == 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, kGetProfilesTitle, "The profiles size [%d],Device[%s] ", 0, m_szIP);
                return KEP_FAIL;
            }
            KEP_LOGLINE_INFO(kGetProfilesTitle, "Device[%s] operate success, profile size[%d].", m_szIP,
                             static_cast<int>(returned));
            return 0;
        });
}

int COnvifSoap::GetToken(const std::string& strVideoSource, STREAM_TYPE_EX enStreamType, OnvifTokenType enTokenIndex,
                         std::string& strToken) {
    // Held from the look-up on: ClearAllProfiles frees the records under it.
    std::lock_guard<std::recursive_mutex> lock(m_OnvifProfileVectorMutex);
    ONVIF_PROFILES profiles;
    if (m_OnvifProfiles.find(strVideoSource, profiles) != 0) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTokenTitle, "Profiles size[%d], video source[%s].",
                          static_cast<int>(m_OnvifProfiles.current_size()), strVideoSource.c_str());
        return KEP_FAIL;
    }
    // A stream outside the live ones (including "not set") has no profile.
    if (enStreamType < STREAM_TYPE_REAL_MAIN || profiles.size() < static_cast<size_t>(enStreamType) + 1) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTokenTitle, "Unsupport this stream type[%d].", static_cast<int>(enStreamType));
        return KEP_VUZ_DEV_UN_SUPPORT;
    }
    const COnvifProfile* rec = profiles[static_cast<size_t>(enStreamType)];
    if (rec == nullptr) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTokenTitle, "The onvif token map is null.");
        strToken.clear();
        return KEP_FAIL;
    }
    if (enTokenIndex == PROFILE_TOKEN) {
        strToken = rec->strProfileToken;
    } else if (rec->mapCfgToken.find(enTokenIndex, strToken) != 0) {
        strToken.clear();
        KEP_LOGLINE_ERROR(KEP_FAIL, kTokenTitle, "Failed to find onvif token from map.");
        return KEP_FAIL;
    } else {
        KEP_LOGLINE_INFO(kTokenTitle, "Success to find onvif token from map.");
    }
    if (strToken.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, kTokenTitle, "The onvif token is null.");
        return KEP_FAIL;
    }
    return 0;
}

unsigned COnvifSoap::GetStreamNum(const std::string& strVideoSource) {
    ONVIF_PROFILES profiles;
    if (m_OnvifProfiles.find(strVideoSource, profiles) != 0) {
        return 0;
    }
    return static_cast<unsigned>(profiles.size());
}

bool COnvifSoap::selectprofiles(const COnvifProfile* former, const COnvifProfile* latter) {
    if (!former->bFixed && latter->bFixed) {
        return false;
    }
    size_t a = former->mapCfgToken.current_size();
    size_t b = latter->mapCfgToken.current_size();
    if (a != b) {
        return a > b;
    }
    return former->enVideoFormat == VIDEO_DEC_H264 && latter->enVideoFormat == VIDEO_DEC_MJPEG;
}

void COnvifSoap::PrintProfilesInfo(const ONVIF_PROFILES& onvifProfiles) {
    static const char* const kLegend[] = {
        "Onvif soap print profiles info. 0 : profile",
        "Onvif soap print profiles info.1 : video source",
        "Onvif soap print profiles info. 2 : video source config",
        "Onvif soap print profiles info. 3 : video encode",
        "Onvif soap print profiles info. 4 : video encode compatible",
        "Onvif soap print profiles info. 5 : video analytics",
        "Onvif soap print profiles info. 6 : audio source",
        "Onvif soap print profiles info. 7 : audio source config",
        "Onvif soap print profiles info. 8 : audio encode",
        "Onvif soap print profiles info. 9 : audio encode compatible",
        "Onvif soap print profiles info.10 : audio output",
        "Onvif soap print profiles info.11 : audio decode config",
        "Onvif soap print profiles info.12 : ptz node",
        "Onvif soap print profiles info.13 : ptz config",
        "Onvif soap print profiles info.14 : meta data config",
    };
    for (const char* line : kLegend) {
        KEP_LOGLINE_DEBUG("%s", line);
    }
    for (size_t i = 0; i < onvifProfiles.size(); ++i) {
        const COnvifProfile* rec = onvifProfiles[i];
        if (rec == nullptr) {
            continue;
        }
        KEP_LOGLINE_DEBUG(
            "Onvif soap print profiles info.Device[%s] has total [%lu] profiles, the profile[%lu] is [%s] with video "
            "encode format [%d], audio encode format [%d] and config num[%lu].",
            m_szIP, static_cast<unsigned long>(onvifProfiles.size()), static_cast<unsigned long>(i),
            rec->strProfileToken.c_str(), static_cast<int>(rec->enVideoFormat), static_cast<int>(rec->enAudioFormat),
            static_cast<unsigned long>(rec->mapCfgToken.current_size()));
        for (const auto& entry : rec->mapCfgToken.entries()) {
            KEP_LOGLINE_DEBUG("Onvif soap print profiles info.The profile [%s]'s token informations[%d]-[%s]",
                              rec->strProfileToken.c_str(), static_cast<int>(entry.first), entry.second.c_str());
        }
    }
}

int COnvifSoap::BindProfilesWithVideoSource(ONVIF_PROFILES& onvifProfiles, ONVIF_PROFILES_EX& onvifProfilesEx) {
    const char* title = "Onvif soap bind profiles with video source.";
    std::list<std::string> sources;
    {
        std::lock_guard<std::mutex> lock(m_VideoSourceMutex);
        sources = m_VideoSourceList;
    }
    for (const std::string& source : sources) {
        ONVIF_PROFILES taken;
        ONVIF_PROFILES rest;
        for (COnvifProfile* rec : onvifProfiles) {
            std::string token;
            if (rec != nullptr && rec->mapCfgToken.find(VIDEO_SOURCE_TOKEN, token) == 0 && token == source) {
                taken.push_back(rec);
            } else {
                rest.push_back(rec);
            }
        }
        onvifProfiles.swap(rest);
        if (onvifProfilesEx.bind(source, taken) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] bind failed as errno[%d] and desc[%s].", m_szIP, errno,
                              strerror(errno));
            ClearProfilesVector(taken);
            return KEP_FAIL;
        }
        KEP_LOGLINE_INFO(title, "Device[%s]'s video source[%s] has total [%lu] profiles and total profile size[%lu].",
                         m_szIP, source.c_str(), static_cast<unsigned long>(taken.size()),
                         static_cast<unsigned long>(onvifProfiles.size()));
    }
    ClearProfilesVector(onvifProfiles);
    return 0;
}

void COnvifSoap::ClearProfilesVector(ONVIF_PROFILES& onvifProfiles) {
    for (COnvifProfile* rec : onvifProfiles) {
        COnvifProfile::Release(rec);
    }
    onvifProfiles.clear();
}

void COnvifSoap::ClearAllProfiles() {
    // Readers copy a source's vector of pointers and read a record under the
    // vector mutex: the records go only while it is held.
    std::lock_guard<std::recursive_mutex> lock(m_OnvifProfileVectorMutex);
    for (auto& entry : m_OnvifProfiles.take_all()) {
        ClearProfilesVector(entry.second);
    }
}

int COnvifSoap::LoadProfileTable() {
    ClearVideoEncoderCfgOptions();
    ClearAudioEncoderCfgOptions();
    ClearAllProfiles();
    int r = GetVideoSources();
    if (r != 0) {
        return r;
    }
    ONVIF_PROFILES profiles;
    bool media2 = m_pOnvifDev != nullptr && m_pOnvifDev->GetIsUsingH265();
    r = media2 ? GetProfiles2(profiles) : GetProfiles(profiles);
    if (r != 0) {
        ClearProfilesVector(profiles);
        KEP_LOGLINE_ERROR(r, "Onvif soap init profiles.", "Device[%s] get profiles failed.", m_szIP);
        return r;
    }
    PrintProfilesInfo(profiles);
    r = BindProfilesWithVideoSource(profiles, m_OnvifProfiles);
    if (r != 0) {
        ClearProfilesVector(profiles);
        KEP_LOGLINE_ERROR(r, "Onvif soap init profiles.", "Device[%s] bind profiles with video source failed.", m_szIP);
        return r;
    }
    return 0;
}

int COnvifSoap::CreateProfile(const std::string& strProfileName, std::string& strProfileToken) {
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap create profile.");
    op.faultResult = KEP_VUZ_ONVIF_SOAP_OPER_FAIL;
    _trt__CreateProfile req;
    req.Name = strProfileName;
    _trt__CreateProfileResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__CreateProfile(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            if (rsp.Profile != nullptr && !rsp.Profile->token.empty()) {
                strProfileToken = rsp.Profile->token;
            }
            KEP_LOGLINE_INFO(op.title, "Profile[%s] has been add to device[%s].", strProfileToken.c_str(), m_szIP);
            return 0;
        });
}

int COnvifSoap::DeleteProfile(const std::string& strProfileToken) {
    SoapOp op(ONVIF_SERVICE_MEDIA, "Onvif soap delete profile.");
    _trt__DeleteProfile req;
    req.ProfileToken = strProfileToken;
    _trt__DeleteProfileResponse rsp;
    return Call(
        op, [&](struct soap& ctx, const char* ep) { soap_call___trt__DeleteProfile(&ctx, ep, "", &req, rsp); },
        [&](struct soap&) -> int {
            KEP_LOGLINE_INFO(op.title, "Profile[%s] has been deleted from device[%s].", strProfileToken.c_str(),
                             m_szIP);
            return 0;
        });
}
