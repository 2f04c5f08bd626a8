// The fixed-layout stream messages of the media unit: start-stream request
// (old and extended form) and its answer body, acknowledgement, stop /
// key-frame request and stream control. Each request record begins with its
// own 116-byte zorv header; numbers are big-endian, IPv4 addresses in network
// order, texts zero-padded without a terminator when they fill their array.
#pragma once

#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "zorv_msg_header.h"

namespace BP {

#pragma pack(push, 1)
typedef struct _TIMESPAN_INFO {
    char chStartTime[20];
    char chEndTime[20];
} TIMESPAN_INFO;

typedef struct _STREAM_REQUEST_INFO_EXT {
    TZorvMsgHeader zorvMsgHeader;
    char chServiceID[32];
    char chSrcCode[32];
    uint32_t nBusinessType;
    uint32_t nDirect;
    uint32_t nDstCast;
    uint32_t nStreamType;
    uint32_t nVideoFormat;
    uint32_t nAudioFormat;
    uint32_t nSrcTransProtocol;
    uint32_t nDstTransProtocol;
    uint32_t nDstVideoIP;
    uint32_t nDstVideoPort;
    uint32_t nDstAudioIP;
    uint32_t nDstAudioPort;
    uint32_t nVedioAnalyseIP;
    uint32_t nVedioAnalysePort;
    char chRecordFileName[64];
    TIMESPAN_INFO TimeSpan;
    uint32_t iMediaSecurityEnable;
    uint32_t iMediaSecurityAlgorithm;
    char chSecurityKeyOfMedia[200];
    char chSecurityKeyOfAudio[200];
    uint32_t nNeedURI;
    uint32_t nDstNatIP;
    uint32_t DownLoadSpeed;
    uint32_t nDstNatVideoIP;
    uint32_t nDstNatVideoPort;
    uint32_t nDstNatAudioIP;
    uint32_t nDstNatAudioPort;
    uint32_t nDstNatIntelIP;
    uint32_t nDstNatIntelPort;
    char NVRCode[40];
    char TokenURL[128];
} STREAM_REQUEST_INFO_EXT;

typedef struct _STREAM_REQUEST_RSP {
    char chServiceID[32];
    uint32_t SrcVideoIP;
    uint32_t SrcVideoPort;
    uint32_t SrcAudioIP;
    uint32_t SrcAudioPort;
    uint32_t nSrcTransProtocol;
    uint32_t nStreamType;
    uint32_t nMediaSecConsult;
    TIMESPAN_INFO TimeSpan;
    char strSDP[2048];
} STREAM_REQUEST_RSP;

typedef struct _STREAM_REQUEST_ACK {
    TZorvMsgHeader zorvMsgHeader;
    char chServiceID[32];
    uint32_t DstVideoIP;
    uint32_t DstVideoPort;
    uint32_t DstAudioIP;
    uint32_t DstAudioPort;
} STREAM_REQUEST_ACK;

typedef struct _STREAM_STOP_OR_IFRAME_REQUEST {
    TZorvMsgHeader zorvMsgHeader;
    char chServerID[32];
    char chSrcCode[32];
} STREAM_STOP_OR_IFRAME_REQUEST;

typedef struct _STREAM_CONTROL_REQUEST {
    TZorvMsgHeader zorvMsgHeader;
    char chServerID[32];
    uint32_t iControlCode;
    uint32_t iPlayTime;
    uint32_t iPlayRate;
} STREAM_CONTROL_REQUEST;
#pragma pack(pop)

static_assert(sizeof(STREAM_REQUEST_INFO_EXT) == 952, "extended start request is 952 bytes");
static_assert(offsetof(STREAM_REQUEST_INFO_EXT, nNeedURI) == 748, "need-URI word at 748");
static_assert(offsetof(STREAM_REQUEST_INFO_EXT, TokenURL) == 824, "token URL at 824");
static_assert(sizeof(STREAM_REQUEST_RSP) == 2148, "start answer body is 2148 bytes");
static_assert(sizeof(STREAM_REQUEST_ACK) == 164, "acknowledgement is 164 bytes");
static_assert(sizeof(STREAM_STOP_OR_IFRAME_REQUEST) == 180, "stop / key-frame request is 180 bytes");
static_assert(sizeof(STREAM_CONTROL_REQUEST) == 160, "stream control is 160 bytes");

// Length of the older start request (same layout up to its last word).
const size_t STREAM_REQUEST_INFO_OLD_SIZE = 752;

// A text field read as at most its array's length.
inline std::string RecordText(const char* field, size_t size) {
    size_t n = 0;
    while (n < size && field[n] != '\0') ++n;
    return std::string(field, n);
}
template <size_t N>
inline std::string RecordText(const char (&field)[N]) {
    return RecordText(field, N);
}

// A big-endian word of a record as a host number.
inline uint32_t NetWord(uint32_t value) { return ntohl(value); }

}  // namespace BP
