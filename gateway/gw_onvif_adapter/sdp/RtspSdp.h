// The session description a camera answers to an RTSP DESCRIBE, read into a
// fixed record (media descriptions, control URLs, H.264 parameter sets), and
// the media-description writer of the stream session.
//
// Threads: none of its own; an object has no state and serves one decoding.
#pragma once

#include <cstdint>
#include <string>

enum TRANS_TYPE : uint32_t {
    TRANS_TYPE_UDP = 0,  // "RTP/AVP"
    TRANS_TYPE_TCP = 1,  // "RTP/AVP/TCP"
};

enum _enSDP_MEDIATYPE : uint32_t {
    SDP_MEDIA_VIDEO = 0,
    SDP_MEDIA_AUDIO_OUT = 1,
    SDP_MEDIA_AUDIO_IN = 2,  // the camera's talk back-channel (a=sendonly)
};

// Where the decoder stands while it reads lines.
enum _enSDP_STATUS : uint32_t {
    SDP_GLOBAL_INFO = 0,       // session level, before any m= line
    SDP_APPILCATION_INFO = 1,  // inside an m=application description
    SDP_VIDEO_INFO = 2,
    SDP_AUDIO_INFO = 3,  // inside any other description
};

constexpr uint32_t SDP_MAX_MEDIA_NUM = 11;
constexpr uint32_t SDP_MAX_SESSION_ID_LEN = 32;
constexpr uint32_t SDP_MAX_URL_LEN = 256;

struct _srSDP_TIME_INFO {
    uint64_t unStartTime;
    uint64_t unEndTime;
};

struct _strSDP_MEDIA_INFO {
    uint16_t unServerMediaPort;
    uint32_t unSdpMediaPtLen;
    uint32_t unSdpMediaTrackID;  // never set
    char szSdpMediaPt[6];        // one payload type per byte, in line order
    uint32_t unSdpMediaType;     // _enSDP_MEDIATYPE
    char szSdpMediaCtrolURL[SDP_MAX_URL_LEN + 1];
    char szSdpMediaSpropPara[SDP_MAX_URL_LEN + 1];
    bool bFullTrackInfo;  // the control value is an absolute rtsp:// URL
};

// Decoder output; zeroed at the start of every decoding.
struct _stSDP_OUTPUTPARAM {
    char szSessionID[SDP_MAX_SESSION_ID_LEN + 1];
    uint32_t unLocalIP;    // o= address, first octet in the most significant byte
    uint32_t unServerIP;   // session-level c= address, same form
    uint32_t unTransType;  // TRANS_TYPE of the last m= line with a known protocol
    _srSDP_TIME_INFO stSdpTimeInfo;
    _strSDP_MEDIA_INFO stSdpMediaInfo[SDP_MAX_MEDIA_NUM];  // m=application is not stored
    uint32_t unSdpMediaNum;
    bool bSupportTrackID;  // never set
    bool bSupportSprop;    // an a=fmtp: line with parameters was seen
    bool bSupprtTrackNum;  // never set
};

// Encoder input.
struct _stSDP_INPUTPARAM {
    char szSessionID[SDP_MAX_SESSION_ID_LEN + 1];
    uint32_t unServiceType;
    uint32_t unConnectModel;
    uint32_t unTransType;  // TRANS_TYPE
    uint32_t unLocalIP;
    uint16_t unLocalPort;
    uint32_t unServerIP;
    uint16_t unServerVideoPort;
    uint16_t unServerAudioPort;
    _srSDP_TIME_INFO stSdpTimeInfo;
    uint32_t unSdpAudioPtLen;
    uint32_t unSdpVideoPtLen;
    char szSdpVideoPt[5];
    char szSdpAudioPt[6];
    char szSdpVideoCtrolURL[SDP_MAX_URL_LEN + 1];
    char szSdpAudioCtrolURL[SDP_MAX_URL_LEN + 1];
};

class CRtspSdp {
public:
    CRtspSdp() = default;
    virtual ~CRtspSdp() = default;

    // Reads a zero-terminated SDP text into `out` (zeroed first). Lines end at
    // "\n" or "\r"; a last line without a line break is not read.
    // 0 decoded; 1 refused (`out` holds what came before the refused line);
    // -1 a null argument.
    int decodeSdp(const char* text, _stSDP_OUTPUTPARAM* out);

    // Dotted IPv4 text to an address with the first octet in the most
    // significant byte; 0 for null or malformed text. Missing trailing octets
    // are 0; an octet above 255 spills into the one before it.
    static uint32_t AddrChar2Uint(const char* text);
    // Appends the dotted form of `address`; always 0.
    static int AddrUint2Char(uint32_t address, std::string& text);
    // The decimal value of `text`; 0 when it holds any other character.
    static uint64_t stringToTime(const char* text);
    // BSD strsep: the next token; *pp moves past the delimiter or becomes null
    // at the end. Null for a null pointer, a null set or an exhausted text.
    static char* strsep(char** pp, const char* delimiters);

private:
    friend struct RtspSdpEncoderAccess;  // tests reach the writer through it

    // Appends one media description: level 1 application, 2 video, 3 audio;
    // nothing for another level or a zero server address. `payloadTypes` holds
    // at least the record's payload-type count for that level.
    void encodeMediaDesc(const unsigned char* payloadTypes, const _stSDP_INPUTPARAM* in, std::string& sdp,
                         uint32_t level);
    void encodeVideoDesc(std::string& sdp, const _stSDP_INPUTPARAM* in, const unsigned char* payloadTypes);

    // Line handlers: 0 taken, non-zero refused.
    int decodeLine(char type, char* value, _stSDP_OUTPUTPARAM* out, uint32_t& level);
    int decodeOrigin(char* value, _stSDP_OUTPUTPARAM* out);
    int decodeConnection(char* value, _stSDP_OUTPUTPARAM* out);
    int decodeTime(char* value, _stSDP_OUTPUTPARAM* out);
    int decodeMedia(char* value, _stSDP_OUTPUTPARAM* out, uint32_t& level);
    int decodeAttribute(char* value, _stSDP_OUTPUTPARAM* out, uint32_t level);
    int decodeFmtp(char* value, _stSDP_OUTPUTPARAM* out, _strSDP_MEDIA_INFO& media);
};
