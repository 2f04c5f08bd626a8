#include "vuz_onvif_video_options.h"

#include <algorithm>
#include <cstdio>

#include "BPMemStat.h"

COnvifVideoOptions::COnvifVideoOptions() { BP_MemInc(BP_MEM_ID_MAX); }

COnvifVideoOptions::~COnvifVideoOptions() { BP_MemDec(BP_MEM_ID_MAX); }

void COnvifVideoOptions::AddResolution(int width, int height) {
    char text[25] = {0};
    snprintf(text, sizeof(text), "%d*%d", width, height);
    if (std::find(ResolutionsAvailable.begin(), ResolutionsAvailable.end(), text) == ResolutionsAvailable.end()) {
        ResolutionsAvailable.emplace_back(text);
    }
}

void COnvifProfiledVideoOptions::AddProfile(const std::string& code) {
    if (std::find(ProfilesSupported.begin(), ProfilesSupported.end(), code) == ProfilesSupported.end()) {
        ProfilesSupported.push_back(code);
    }
}

COnvifVideoEncoderConfigurationOptions::COnvifVideoEncoderConfigurationOptions() { BP_MemInc(BP_MEM_ID_MAX); }

COnvifVideoEncoderConfigurationOptions::~COnvifVideoEncoderConfigurationOptions() {
    delete pH264Options;
    delete pMjpegOptions;
    delete pMpeg4Options;
    delete pH265Options;
    BP_MemDec(BP_MEM_ID_MAX);
}

COnvifAudioOptions::COnvifAudioOptions() { BP_MemInc(BP_MEM_ID_MAX); }

COnvifAudioOptions::~COnvifAudioOptions() { BP_MemDec(BP_MEM_ID_MAX); }

COnvifAudioEncoderConfigurationOptions::COnvifAudioEncoderConfigurationOptions() { BP_MemInc(BP_MEM_ID_MAX); }

COnvifAudioEncoderConfigurationOptions::~COnvifAudioEncoderConfigurationOptions() {
    delete pG711Options;
    delete pG726Options;
    delete pAACOptions;
    BP_MemDec(BP_MEM_ID_MAX);
}
