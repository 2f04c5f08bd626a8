#include "vuz_onvif_profile.h"

#include <new>

#include "BPMemStat.h"

COnvifProfile::COnvifProfile()
    : enVideoFormat(VIDEO_DEC_H264), enAudioFormat(AUDIO_FORMAT_BUTS), bIsUsed(false), bFixed(false) {}

COnvifProfile::~COnvifProfile() {}

COnvifProfile* COnvifProfile::Create() {
    COnvifProfile* profile = new (std::nothrow) COnvifProfile();
    if (profile != nullptr) {
        BP_MemInc(BP_MEM_ID_MAX);
    }
    return profile;
}

void COnvifProfile::Release(COnvifProfile* profile) {
    if (profile != nullptr) {
        delete profile;
        BP_MemDec(BP_MEM_ID_MAX);
    }
}
