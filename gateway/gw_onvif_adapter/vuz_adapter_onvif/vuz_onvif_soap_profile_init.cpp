// The profile set-up of the video sources: inventory, creation of missing
// profiles, stream binding, one G.711 audio encoder and the alternative
// encoders of each stream.
#include <cstring>

#include "KepErrorCode.h"
#include "KepLogLine.h"
#include "VuzConfigMgr.h"
#include "vuz_onvif_dev.h"
#include "vuz_onvif_soap.h"

namespace {

std::string TokenOf(const COnvifProfile* p, OnvifTokenType kind) {
    std::string token;
    if (p != nullptr) {
        p->mapCfgToken.find(kind, token);
    }
    return token;
}

}  // namespace

int COnvifSoap::InitOnvifProfiles() {
    const char* title = "Onvif soap init onvif profiles.";
    ClearAllProfiles();
    ClearVideoEncoderCfgOptions();
    ClearAudioEncoderCfgOptions();
    std::list<std::string> before;
    {
        std::lock_guard<std::mutex> lock(m_VideoSourceMutex);
        before = m_VideoSourceList;
    }
    int r = GetVideoSources();
    if (r != 0) {
        return r;
    }
    std::list<std::string> after;
    {
        std::lock_guard<std::mutex> lock(m_VideoSourceMutex);
        after = m_VideoSourceList;
    }
    if (!before.empty() && before.size() == after.size() && before != after) {
        m_upgraded = true;
        KEP_LOGLINE_INFO(title, "device[%s] has been upgraded", m_szIP);
    }
    ONVIF_PROFILES profiles;
    bool media2 = m_pOnvifDev != nullptr && m_pOnvifDev->GetIsUsingH265();
    r = media2 ? GetProfiles2(profiles) : GetProfiles(profiles);
    if (r != 0) {
        ClearProfilesVector(profiles);
        KEP_LOGLINE_ERROR(r, title, "Device[%s] get profiles failed.", m_szIP);
        return r;
    }
    r = BindProfilesWithVideoSource(profiles, m_OnvifProfiles);
    if (r != 0) {
        ClearProfilesVector(profiles);
        KEP_LOGLINE_ERROR(r, title, "Device[%s] bind profiles with video source failed.", m_szIP);
        return r;
    }
    for (auto& entry : m_OnvifProfiles.entries()) {
        (void)InitStreamByProfiles(entry.first, entry.second);
    }
    return 0;
}

int COnvifSoap::InitStreamByProfiles(const std::string& strVideoSource, ONVIF_PROFILES& onvifProfiles) {
    const char* title = "Onvif soap init stream by profiles.";
    bool media2 = m_pOnvifDev != nullptr && m_pOnvifDev->GetIsUsingH265();
    ONVIF_ENCODER_CONFS video;
    ONVIF_AUDIO_ENCODER_CONFS audio;
    (void)(media2 ? GetVideoEncoderConfigurations2(video, onvifProfiles)
                  : GetVideoEncoderConfigurations(video, onvifProfiles));
    (void)GetAudioEncoderConfigurations(audio, onvifProfiles);
    int wanted = static_cast<int>(CalculateProfileNum(video));
    int missing = wanted - static_cast<int>(onvifProfiles.size());
    if (VuzConfigMgr()->GetBoolConfValue("ONVIF_CLIENT_TEST", false)) {
        std::string token;
        (void)CreateProfile("OtriumProfile0", token);
    }
    if (missing > 0) {
        KEP_LOGLINE_INFO(title, "Device[%s]'s video source is [%s], and there are [%d] profiles need to be created.",
                         m_szIP, strVideoSource.c_str(), missing);
        if (HandleCreateProfile(strVideoSource, static_cast<unsigned>(missing), video) == 0) {
            ONVIF_PROFILES all;
            int r = media2 ? GetProfiles2(all) : GetProfiles(all);
            {
                // Readers of the table hold this lock while they read a record.
                std::lock_guard<std::recursive_mutex> lock(m_OnvifProfileVectorMutex);
                ClearProfilesVector(onvifProfiles);
                m_OnvifProfiles.rebind(strVideoSource, onvifProfiles);
            }
            if (r != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Get profiles failed.");
                ClearProfilesVector(all);
                return KEP_FAIL;
            }
            onvifProfiles.swap(all);
        }
    }
    if (onvifProfiles.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] create profiles failed.", m_szIP);
        return KEP_FAIL;
    }
    ONVIF_PROFILES streams;
    {
        std::lock_guard<std::recursive_mutex> lock(m_OnvifProfileVectorMutex);
        BindProfileToStream(strVideoSource, onvifProfiles, streams);
        m_OnvifProfiles.rebind(strVideoSource, streams);
    }
    (void)RegulateVideoEncodeConfiguration(streams);
    (void)RegulateAudioEncodeConfiguration(streams, audio);
    InitVideoEncoderConfigurations(video, streams);
    InitAudioEncoderConfigurations(audio, streams);
    (void)GetAlternativeVideoEncoderConfiguration(streams, video);
    (void)GetAlternativeAudioEncoderConfiguration(streams, audio);
    (void)HandleGetVideoAnalyticsConfigurations(strVideoSource, streams);
    if (!streams.empty()) {
        (void)HandleAddPtzConfiguration(strVideoSource, streams[0]);
    }
    m_OnvifProfiles.rebind(strVideoSource, streams);
    PrintProfilesInfo(streams);
    return 0;
}

unsigned COnvifSoap::CalculateProfileNum(const ONVIF_ENCODER_CONFS& encodeConfigurations) {
    ONVIF_CONFS_STATUS_LIST h264;
    ONVIF_CONFS_STATUS_LIST jpeg;
    encodeConfigurations.find(VIDEO_DEC_H264, h264);
    encodeConfigurations.find(VIDEO_DEC_MJPEG, jpeg);
    size_t n = h264.size() > jpeg.size() ? h264.size() : jpeg.size();
    size_t sources = GetVideoSourceCount();
    if (sources != 0) {
        n /= sources;
    }
    return static_cast<unsigned>(n > 3 ? 3 : n);
}

void COnvifSoap::BindProfileToStream(std::string strVideoSource, ONVIF_PROFILES& onvifProfileVectorOld,
                                     ONVIF_PROFILES& onvifProfileVectorNew) {
    const char* title = "Onvif soap bind profile to stream.";
    size_t total = onvifProfileVectorOld.size();
    size_t limit = total < 3 ? total : 3;
    for (COnvifProfile* rec : onvifProfileVectorOld) {
        if (onvifProfileVectorNew.size() >= limit) {
            KEP_LOGLINE_INFO(title, "Select enough profile, the number is [%lu].", static_cast<unsigned long>(limit));
            break;
        }
        if (rec == nullptr) {
            continue;
        }
        std::string encoder = TokenOf(rec, VIDEO_ENCODE_CONFIG_TOKEN);
        if (encoder.empty()) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "Find old video encode config failed.");
            continue;
        }
        bool same = false;
        for (const COnvifProfile* picked : onvifProfileVectorNew) {
            std::string other = TokenOf(picked, VIDEO_ENCODE_CONFIG_TOKEN);
            if (other.empty()) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Find new video encode config failed.");
            } else if (other == encoder) {
                same = true;
                break;
            }
        }
        if (same) {
            KEP_LOGLINE_WARN(title, "Found same video encode config.");
            rec->bIsUsed = false;
            continue;
        }
        if (TokenOf(rec, VIDEO_SOURCE_TOKEN) == strVideoSource) {
            rec->bIsUsed = true;
            onvifProfileVectorNew.push_back(rec);
        }
    }
    for (COnvifProfile* rec : onvifProfileVectorOld) {
        if (rec == nullptr) {
            continue;
        }
        if (!rec->bIsUsed) {
            KEP_LOGLINE_INFO(title, "Delete unused profile[%s], old profile total size[%lu].",
                             rec->strProfileToken.c_str(), static_cast<unsigned long>(total));
            COnvifProfile::Release(rec);
        } else {
            KEP_LOGLINE_INFO(title, "There are total[%lu] profiles and profile[%s] is selected.",
                             static_cast<unsigned long>(total), rec->strProfileToken.c_str());
        }
    }
    onvifProfileVectorOld.clear();
    PrintProfilesInfo(onvifProfileVectorNew);
}

int COnvifSoap::RegulateAudioEncodeConfiguration(ONVIF_PROFILES& onvifProfiles,
                                                 const ONVIF_AUDIO_ENCODER_CONFS& audioEncoderCfg) {
    const char* title = "Onvif soap regulate audio encode configuration.";
    if (onvifProfiles.empty()) {
        KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s]'s profile is empty.", m_szIP);
        return KEP_FAIL;
    }
    std::list<std::string> candidates;
    ONVIF_CONFS_STATUS_LIST g711;
    if (audioEncoderCfg.find(VUZ_AUDIO_FORMAT_G711U, g711) == 0) {
        for (const auto& c : g711) {
            candidates.emplace_back(c.szConfiguration);
        }
    } else {
        KEP_LOGLINE_WARN(title, "Device[%s] has no g711 audio encode configuration.", m_szIP);
        (void)GetAudioEncoderConfigurationOptions();
        std::string token;
        if (SetAudioEncoderConfiguration(VUZ_AUDIO_FORMAT_G711U, audioEncoderCfg, token) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "Device[%s] set audio encoder configuration failed.", m_szIP);
            return KEP_FAIL;
        }
        candidates.push_back(token);
    }
    std::string chosen = TokenOf(onvifProfiles[0], AUDIO_ENCODE_CONFIG_TOKEN);
    if (chosen.empty() || !FindList(candidates, chosen)) {
        chosen = candidates.empty() ? std::string() : candidates.front();
        KEP_LOGLINE_WARN(title,
                         "Device[%s] main profile's audio encode configuration is empty or encoder is not g711, and "
                         "select cfg[%s] as audio encoder.",
                         m_szIP, chosen.c_str());
    }
    for (size_t i = 0; i < onvifProfiles.size(); ++i) {
        COnvifProfile* rec = onvifProfiles[i];
        if (rec == nullptr) {
            KEP_LOGLINE_ERROR(KEP_NULL_POINTER, title, "Device[%s]'s profile[%d] is null.", m_szIP,
                              static_cast<int>(i));
            continue;
        }
        if (TokenOf(rec, AUDIO_SOURCE_CONFIG_TOKEN).empty()) {
            KEP_LOGLINE_INFO(title, "Device[%s]'s audio source configuration in profile[%s] is empty.", m_szIP,
                             rec->strProfileToken.c_str());
            (void)HandleAddAudioSourceConfiguration(*rec);
        }
        std::string current = TokenOf(rec, AUDIO_ENCODE_CONFIG_TOKEN);
        if (!current.empty()) {
            if (current != chosen && HandleModifyAudioEncodeConfiguration(rec->strProfileToken, current, chosen) != 0) {
                KEP_LOGLINE_ERROR(KEP_FAIL, title, "Handle modify audio encode configuration is empty.");
                return KEP_FAIL;
            }
        } else {
            int r = AddAudioEncoderConfiguration(rec->strProfileToken, chosen);
            if (r != 0) {
                KEP_LOGLINE_ERROR(r, "Onvif soap handle modify audio encode configurations.",
                                  "Add audio encode configuration failed.");
                return KEP_FAIL;
            }
        }
        rec->mapCfgToken.rebind(AUDIO_ENCODE_CONFIG_TOKEN, chosen);
        rec->enAudioFormat = VUZ_AUDIO_FORMAT_G711U;
    }
    return 0;
}

int COnvifSoap::GetAlternativeVideoEncoderConfiguration(ONVIF_PROFILES& onvifProfiles,
                                                        ONVIF_ENCODER_CONFS& encodeConfigurations) {
    const char* title = "Onvif soap get alternative video encoder configuration.";
    for (COnvifProfile* rec : onvifProfiles) {
        if (rec == nullptr) {
            continue;
        }
        COnvifProfile scratch;
        scratch.strProfileToken = rec->strProfileToken;
        if (GetProfile(scratch) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "get profile fail");
            return KEP_FAIL;
        }
        KEP_VIDEO_DEC_TYPE want;
        const char* missing;
        const char* chosenLine;
        if (scratch.enVideoFormat == VIDEO_DEC_H264) {
            want = VIDEO_DEC_H265;
            missing = "Find h265 fail.";
            chosenLine = "H265 configuration[%s] is selected by profile[%s].";
        } else if (scratch.enVideoFormat == VIDEO_DEC_H265) {
            want = VIDEO_DEC_H264;
            missing = "Find h264 fail.";
            chosenLine = "H264 configuration[%s] is selected by profile[%s].";
        } else {
            KEP_LOGLINE_WARN(title, "Onvif profile videoFormat=%d", static_cast<int>(scratch.enVideoFormat));
            continue;
        }
        ONVIF_CONFS_STATUS_LIST list;
        if (encodeConfigurations.find(want, list) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", missing);
            return KEP_FAIL;
        }
        for (auto& c : list) {
            if (!c.bUsed) {
                rec->mapCfgToken.bind(VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN, c.szConfiguration);
                c.bUsed = true;
                KEP_LOGLINE_INFO(title, chosenLine, c.szConfiguration, rec->strProfileToken.c_str());
                break;
            }
        }
        encodeConfigurations.rebind(want, list);
    }
    return 0;
}

int COnvifSoap::GetAlternativeAudioEncoderConfiguration(ONVIF_PROFILES& onvifProfiles,
                                                        ONVIF_AUDIO_ENCODER_CONFS& encodeConfigurations) {
    const char* title = "Onvif soap get alternative audio encoder configuration.";
    for (COnvifProfile* rec : onvifProfiles) {
        if (rec == nullptr) {
            continue;
        }
        AUDIO_FORMAT_TYPE want;
        const char* missing;
        if (rec->enAudioFormat == VUZ_AUDIO_FORMAT_G711U) {
            want = AUDIO_FORMAT_G726;
            missing = "Encode config not find [AUDIO_FORMAT_G726].";
        } else if (rec->enAudioFormat == AUDIO_FORMAT_G726) {
            want = VUZ_AUDIO_FORMAT_G711U;
            missing = "Encode config not find[VUZ_AUDIO_FORMAT_G711U].";
        } else {
            KEP_LOGLINE_WARN(title, "Onvif profile AudioFormat=%d", static_cast<int>(rec->enAudioFormat));
            continue;
        }
        ONVIF_CONFS_STATUS_LIST list;
        if (encodeConfigurations.find(want, list) != 0) {
            KEP_LOGLINE_ERROR(KEP_FAIL, title, "%s", missing);
            return KEP_FAIL;
        }
        for (auto& c : list) {
            if (!c.bUsed) {
                rec->mapCfgToken.bind(AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN, c.szConfiguration);
                c.bUsed = true;
                break;
            }
        }
        encodeConfigurations.rebind(want, list);
    }
    KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
    return 0;
}

int COnvifSoap::PreProcessProfiles(ONVIF_PROFILES& onvifProfilesOld, ONVIF_PROFILES& onvifProfilesNew) {
    const char* title = "Onvif soap pre process profiles.";
    for (COnvifProfile*& rec : onvifProfilesOld) {
        if (rec == nullptr) {
            KEP_LOGLINE_ERROR(KEP_FAIL, "Point onvifProfilesOld[i] is null.", "Make sure there is something wrong");
            return KEP_NULL_POINTER;
        }
        if (TokenOf(rec, VIDEO_SOURCE_CONFIG_TOKEN).empty() || TokenOf(rec, VIDEO_ENCODE_CONFIG_TOKEN).empty()) {
            KEP_LOGLINE_INFO(title, "Profile[%s] have no video source or video encoder configuration.",
                             rec->strProfileToken.c_str());
            if (DeleteProfile(rec->strProfileToken) != 0) {
                KEP_LOGLINE_WARN("Onvif soap preprocess profile.", "Delete profile failed.");
            }
            COnvifProfile::Release(rec);
            rec = nullptr;
            continue;
        }
        onvifProfilesNew.push_back(rec);
    }
    KEP_LOGLINE_INFO(title, "Device[%s] operate success.", m_szIP);
    return 0;
}
