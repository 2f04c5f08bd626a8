// Enumerations and records shared by the media unit's port and socket layer:
// socket roles, signalling modes, acceptor states, peer addresses, service
// types and the per-stream records the stream hub hands to the ports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

enum _enRTP_HANDLE_TYPE {
    AUDIO_RTP_HANDLE = 0,
    AUDIO_RTCP_HANDLE = 1,
    VIDEO_RTP_HANDLE = 2,
    VIDEO_RTCP_HANDLE = 3,
    HANDLE_TYPE_MAX = 4
};

enum _enNET_HANDLE_TYPE { NET_HANDLE_RTP = 0, NET_HANDLE_RTCP = 1, HANDLE_RELEASE_SESSION = 2 };
typedef _enNET_HANDLE_TYPE NET_HANDLE_TYPE;

enum _enSIGNAL_INTERACT_MODE { SIGNAL_OVER_ZORV = 0, SIGNAL_OVER_RTSP_TCP = 1, SIGNAL_OVER_RTSP_UDP = 2 };

enum _enNETWORK_HANDLE_STATUS {
    NETWORK_HANDLE_STATUS_INIT = 0,
    NETWORK_HANDLE_STATUS_OPEN = 1,
    NETWORK_HANDLE_STATUS_START = 2,
    NETWORK_HANDLE_STATUS_DISCONNECT = 3,
    NETWORK_HANDLE_STATUS_ABNORMAL = 4
};
typedef _enNETWORK_HANDLE_STATUS NETWORK_HANDLE_STATUS;

enum _TRANSFER_STATE { TRANSFER_IN_USE = 0, TRANSFER_IS_FREE = 1 };

enum KEP_SERVICE_TYPE {
    KEP_SERVICE_TYPE_INVALID = 0,
    KEP_SERVICE_TYPE_REALVIDEO = 1,
    KEP_SERVICE_TYPE_RECORD = 2,
    KEP_SERVICE_TYPE_DOWNLOAD = 3,
    KEP_SERVICE_TYPE_PLAYBACK = 4,
    KEP_SERVICE_TYPE_AUDIO_CALL = 5,
    KEP_SERVICE_TYPE_AUDIO_BROADCAST = 6,
    KEP_SERVICE_TYPE_PU_DOWNLOAD = 7,
    KEP_SERVICE_TYPE_PU_PLAYBACK = 8,
    KEP_SERVICE_TYPE_REALVIDEO_BACKUP = 20,
    KEP_SERVICE_TYPE_PLATRECORD_BACKUP = 21,
    KEP_SERVICE_TYPE_PURECORD_BACKUP = 22,
    KEP_SERVICE_TYPE_BACKUPRECORD_PLAYBACK = 23,
    KEP_SERVICE_TYPE_BACKUPRECORD_DOWNLOAD = 24,
    KEP_SERVICE_TYPE_DISASTEBACKUP_PLAYBACK = 25,
    KEP_SERVICE_TYPE_DISASTEBACKUP_DOWNLOAD = 26,
    KEP_SERVICE_TYPE_PU_UPLOAD = 27,
    KEP_SERVICE_TYPE_PU_PRECORD = 28,
    KEP_SERVICE_TYPE_DOWNLOAD_CLOUDRECORD = 32,
    KEP_SERVICE_TYPE_NEW_PU_PRECORD = 33,
    KEP_SERVICE_TYPE_MAX = 34
};

enum CHECK_FEC { CHECK_FEC_NO = 0, CHECK_FEC_YES = 1, CHECK_SEC_YES = 2 };

// Result codes of stream-transfer requests.
enum ZORV_SS_RESPCODE {
    ZORV_RESPCODE_OVERLOAD = 33,
    ZORV_RESPCODE_NOT_ENOUGH_BANDWIDTH = 47,
    ZORV_RESPCODE_OTHER_ERROR = 88
};

const unsigned KEP_MU_NOTENOUGH_BANDWIDTH = 169100301;
const unsigned KEP_MU_INVALID_PARAMETER = 169100054;
const unsigned KEP_MU_BUFFER_NOT_ENOUGH = 169100091;
const unsigned KEP_CONNECT_DB_ERROR = 109100009;
const unsigned KEP_OPERATE_DB_ERROR = 109100010;

// A peer's IPv4 address and port, both in network byte order.
struct _ADDR_INFO {
    uint32_t IP;
    uint32_t Port;
};

// The camera's address record (the fields the port layer reads).
struct Nru_Lens_Addr {
    uint32_t ProtocolType;  // 4: a GB/T 28181 device
    char dev_ip[32];
    uint16_t MultiPort;
    uint32_t MultiIp;  // network order
};

// Per-stream information of a stream transfer.
struct Stream_Trans_Info {
    Nru_Lens_Addr lens_info;
    int stream_type;
    unsigned unProtocol;
    char str_lens_id[33];
    char str_newLens_id[34];
    char dev_name[129];
    char str_orig_lens_id[33];
    char str_orig_lens_domain_id[33];
};

// The receiver-report values the loss analysis hands to a stream transfer.
struct RTCP_RR_PACKET {
    uint32_t unReporterSSRC;
    uint32_t unReporteeSSRC;
    uint32_t unLossPercent;  // 8 bits used
    uint32_t unLostCount;    // 24 bits used
    uint32_t unMaxReceivedSeq;
    uint32_t unJitter;
    uint32_t unLastSRTimestamp;
    uint32_t unDelayFromLastSR;
};

// One device's packet-loss report.
struct _LosePackageInfo_ST {
    char DevCode[33];
    char DevName[129];
    unsigned int DevType;
    int LoseNum;
    int64_t TotalNum;
};
typedef _LosePackageInfo_ST LosePackageInfo;

// Parameter sets learnt from an RTSP negotiation and the switch asking for
// their injection in front of every I-frame.
struct _stXPS_INFO {
    char szSPS[256];
    char szPPS[256];
    size_t nSPSLength;
    size_t nPPSLength;
    bool bAddSPSAndPPS;
    int enPayloadType;
};
typedef _stXPS_INFO XPS_INFO;

// The RTP header fields the parameter-set injection copies (host order).
struct RTP_FIXED_HEADER {
    uint32_t timestamp;
    uint8_t payload;
    uint32_t ssrc;
    uint16_t seq_no;
};

// Channels of a stream's interleaved media on an RTSP connection.
struct MediaInfo {
    unsigned unVideoChannel;
    unsigned unAudioChannel;
    unsigned unMetaChannel;
};

// A camera stream fed from more than one source address.
struct _STREAM_CONFLITC_INFO {
    char chCameraIP[33];
    char chCameraCode[33];
    char chCameraName[129];
    std::list<std::string> streamConflictArr_list;
};

// Forwarding state of one camera: forwarding clients per stream type.
struct _FORWARD_STATUS_INFO {
    char dev_code[33];
    char dev_domain[33];
    int streamMainCnt;
    int streamSub1Cnt;
    int streamSub2Cnt;
};
