// The video encoder options of one stream of a video source, as read from
// the device: one record per codec (H.264, JPEG, MPEG-4, H.265) under
// COnvifVideoEncoderConfigurationOptions, which owns them. Records are
// counted in the allocation statistics.
//
// Threads: a record is built by one thread and never changed once it is in
// the session's cache; the cache hands out shared pointers, so a reader keeps
// its records alive while the cache is cleared.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "vuz_onvif_locked_map.h"

// What one codec offers.
class COnvifVideoOptions {
public:
    COnvifVideoOptions();
    virtual ~COnvifVideoOptions();
    COnvifVideoOptions(const COnvifVideoOptions&) = delete;
    COnvifVideoOptions& operator=(const COnvifVideoOptions&) = delete;

    // Adds "<w>*<h>" unless it is listed already.
    void AddResolution(int width, int height);

    std::list<std::string> ResolutionsAvailable;  // "%d*%d", first-met order, no duplicates
    int FrameRateMin = 1;
    int FrameRateMax = 25;
    int EncodingIntervalMin = 1;
    int EncodingIntervalMax = 1;
    int BitrateMin = 1;
    int BitrateMax = 8192;
    std::string strCfgToken;  // the configuration whose answer made the record
};

// H.264, H.265 and MPEG-4 add profiles and the GOP-length range.
class COnvifProfiledVideoOptions : public COnvifVideoOptions {
public:
    // Adds a profile code unless it is listed already.
    void AddProfile(const std::string& code);

    std::list<std::string> ProfilesSupported;  // profile codes ("BP", "MAIN", ...)
    int GovLengthMin = 1;
    int GovLengthMax = 25;
};

class COnvifH264Options : public COnvifProfiledVideoOptions {};
class COnvifH265Options : public COnvifProfiledVideoOptions {};
class COnvifMpeg4Options : public COnvifProfiledVideoOptions {};
class COnvifMjpegOptions : public COnvifVideoOptions {};

class COnvifVideoEncoderConfigurationOptions {
public:
    COnvifVideoEncoderConfigurationOptions();
    // Frees the codec records.
    ~COnvifVideoEncoderConfigurationOptions();
    COnvifVideoEncoderConfigurationOptions(const COnvifVideoEncoderConfigurationOptions&) = delete;
    COnvifVideoEncoderConfigurationOptions& operator=(const COnvifVideoEncoderConfigurationOptions&) = delete;

    COnvifH264Options* pH264Options = nullptr;  // owned; null: none read
    COnvifMjpegOptions* pMjpegOptions = nullptr;
    COnvifMpeg4Options* pMpeg4Options = nullptr;
    COnvifH265Options* pH265Options = nullptr;
    int QualityMin = 1;
    int QualityMax = 5;
};

struct MinMax {
    int Min = 0;
    int Max = 0;
};

typedef std::shared_ptr<const COnvifVideoEncoderConfigurationOptions> ONVIF_VIDEO_OPTIONS_PTR;
// The records of a video source's streams, in stream order.
typedef std::vector<ONVIF_VIDEO_OPTIONS_PTR> ONVIF_VIDEO_ENCODER_CFG_OPTIONS;
// Video source token to its records.
typedef CLockedMap<std::string, ONVIF_VIDEO_ENCODER_CFG_OPTIONS> ONVIF_VIDEO_ENCODER_CFG_OPTIONS_MAP;

// What one audio codec offers (bit rates and sample rates in the device's order).
class COnvifAudioOptions {
public:
    COnvifAudioOptions();
    virtual ~COnvifAudioOptions();
    COnvifAudioOptions(const COnvifAudioOptions&) = delete;
    COnvifAudioOptions& operator=(const COnvifAudioOptions&) = delete;

    std::list<int> BitrateList;
    std::list<int> SampleRateList;
    int enAudioFormat = 5;  // AUDIO_FORMAT_TYPE; 5: none
};

// The device's audio options; owns its codec records.
class COnvifAudioEncoderConfigurationOptions {
public:
    COnvifAudioEncoderConfigurationOptions();
    ~COnvifAudioEncoderConfigurationOptions();
    COnvifAudioEncoderConfigurationOptions(const COnvifAudioEncoderConfigurationOptions&) = delete;
    COnvifAudioEncoderConfigurationOptions& operator=(const COnvifAudioEncoderConfigurationOptions&) = delete;

    COnvifAudioOptions* pG711Options = nullptr;
    COnvifAudioOptions* pG726Options = nullptr;
    COnvifAudioOptions* pAACOptions = nullptr;
};

// One entry, "audio", for the whole device; shared pointers as for video.
typedef CLockedMap<std::string, std::shared_ptr<const COnvifAudioEncoderConfigurationOptions>>
    ONVIF_AUDIO_ENCODER_CFG_OPTIONS_MAP;
