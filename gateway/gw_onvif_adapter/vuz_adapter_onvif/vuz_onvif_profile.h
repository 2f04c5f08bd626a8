// COnvifProfile: one media profile of an ONVIF device, with the tokens of
// its parts by kind. Made on the heap one by one (new (std::nothrow)) and
// counted in the allocation statistics; owned by whoever holds the vector
// (ONVIF_PROFILES) it sits in.
//
// Threads: the token map guards each of its operations; the other fields
// are written by the thread that builds the record.
#pragma once

#include <string>
#include <vector>

#include "AdapterMediaRecords.h"
#include "vuz_onvif_locked_map.h"

enum OnvifTokenType {
    PROFILE_TOKEN = 0,
    VIDEO_SOURCE_TOKEN = 1,
    VIDEO_SOURCE_CONFIG_TOKEN = 2,
    VIDEO_ENCODE_CONFIG_TOKEN = 3,
    VIDEO_ENCODE_CONFIG_COMPATIBLE_TOKEN = 4,
    VIDEO_ANALYTICS_CONFIG_TOKEN = 5,
    AUDIO_SOURCE_TOKEN = 6,
    AUDIO_SOURCE_CONFIG_TOKEN = 7,
    AUDIO_ENCODE_CONFIG_TOKEN = 8,
    AUDIO_ENCODE_CONFIG_COMPATIBLE_TOKEN = 9,
    AUDIO_OUTPUT_TOKEN = 10,
    AUDIO_DECODE_CONFIG_TOKEN = 11,
    PTZ_NODE_TOKEN = 12,
    PTZ_CONFIG_TOKEN = 13,
    META_DATA_CONFIG_TOKEN = 14,
    REPLAY_TOKEN = 15,
    MAX_TOKEN_NUM = 16,
};

typedef CLockedMap<OnvifTokenType, std::string> ONVIF_TOKEN_MAP;

class COnvifProfile {
public:
    COnvifProfile();
    ~COnvifProfile();
    COnvifProfile(const COnvifProfile&) = delete;
    COnvifProfile& operator=(const COnvifProfile&) = delete;

    // A new record counted in the allocation statistics; null when memory is short.
    static COnvifProfile* Create();
    // Releases a record made by Create (null is ignored).
    static void Release(COnvifProfile* profile);

    std::string strProfileToken;
    ONVIF_TOKEN_MAP mapCfgToken;
    KEP_VIDEO_DEC_TYPE enVideoFormat;
    AUDIO_FORMAT_TYPE enAudioFormat;
    bool bIsUsed;
    bool bFixed;
};

typedef std::vector<COnvifProfile*> ONVIF_PROFILES;
// Video source token to its profiles; the holder owns the records.
typedef CLockedMap<std::string, ONVIF_PROFILES> ONVIF_PROFILES_EX;
