// Values of the stream record that the SDP writers and readers test, and
// what both share. Internal to the SDP unit.
#pragma once

#include <cstdint>
#include <string>

namespace vuzsdp {

enum : uint32_t {
    // business types (KEP_SERVICE_TYPE)
    SERVICE_AUDIO_CALL = 5,
    SERVICE_AUDIO_BROADCAST = 6,
    SERVICE_PU_DOWNLOAD = 7,
    SERVICE_PU_PLAYBACK = 8,
    SERVICE_PU_UPLOAD = 27,
    // transports (_TRANS_PROTOCOL)
    RTP_OVER_UDP = 1,
    RTP_OVER_TCP = 2,
    // video codecs (KEP_VIDEO_DEC_TYPE)
    VIDEO_MJPEG = 2,
    VIDEO_H265 = 6,
    VIDEO_SVAC = 7,
    VIDEO_HIK = 9,
    // audio codecs (_AUDIO_FORMAT_TYPE)
    AUDIO_G711A = 1,
    AUDIO_G711U = 2,
    AUDIO_G726 = 3,
    // media security
    MEDIA_SECURITY_ENABLE = 1,
    ENCRYPT_SIMPLE = 0,
};

// The text with the key of every a=crypto line replaced by "***", for logs.
std::string WithoutCryptoKeys(const std::string& text);

}  // namespace vuzsdp
