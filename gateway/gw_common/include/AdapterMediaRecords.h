// Adapter records of media: stream kinds, frame, NALU, audio and transport
// types, the frame record handed to a stream callback, playback control, the
// face and vehicle analysis results and the snapshot records. Shared by the
// gateway service, the adapter plug-ins and gw_common: packed, one layout in
// every deliverable; the few records that hold strings or lists keep natural
// alignment and are copied only as objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>

#include "VuzAdapterCommonMessage.h"
#include "VuzAlarmRecords.h"

// Scalar aliases of the platform SDK.
typedef char KEP_CHAR;
typedef uint8_t KEP_UCHAR;
typedef int32_t KEP_INT32;
typedef uint16_t KEP_UINT16;
typedef uint32_t KEP_UINT32;
typedef uint64_t KEP_UINT64;
typedef uint64_t KEP_ULONG;
typedef double KEP_DOUBLE;

#pragma pack(push, 1)

// The kind of a stream of a channel; also given with every frame to the stream callback.
typedef enum _STREAM_TYPE_EX : int32_t {
    STREAM_TYPE_UN_SET = -1,      // not set
    STREAM_TYPE_REAL_MAIN = 0,    // live main stream
    STREAM_TYPE_REAL_SUB1 = 1,    // live first sub-stream
    STREAM_TYPE_REAL_SUB2 = 2,    // live second sub-stream
    STREAM_TYPE_REAL_MAX = 3,     // end of the live kinds
    STREAM_AUDIO_TALKBACK = 4,    // talk-back audio (two-way voice)
    STREAM_TYPE_PLAYBACK1 = 5,    // playback or download stream 1
    STREAM_TYPE_PLAYBACK2 = 6,    // playback stream 2
    STREAM_TYPE_PLAYBACK3 = 7,    // playback stream 3
    STREAM_TYPE_PLAYBACK4 = 8,    // playback stream 4
    STREAM_TYPE_METADATA = 9,     // metadata stream (analysis results)
    STREAM_AUDIO_BROADCAST = 10,  // broadcast audio (voice to the device)
    STREAM_TYPE_BUTT = 11,        // end marker
} STREAM_TYPE_EX;

// The type of a video frame.
typedef enum _FRAME_TYPE : int32_t {
    FRAME_BP = 0,
    FRAME_I = 1,
} FRAME_TYPE_I;

// The audio codec of a frame.
typedef enum _AUDIO_FORMAT_TYPE : int32_t {
    VUZ_AUDIO_FORMAT_G711A = 1,
    VUZ_AUDIO_FORMAT_G711U = 2,
    AUDIO_FORMAT_G726 = 3,
    VUZ_AUDIO_FORMAT_AAC = 4,
    AUDIO_FORMAT_BUTS = 5,
} AUDIO_FORMAT_TYPE;

// VIDEO_DEC_H264 1, VIDEO_DEC_MJPEG 2, VIDEO_DEC_MPEG4 3, VIDEO_DEC_MPEG2 4, VIDEO_DEC_AVS 5, VIDEO_DEC_H265 6, VIDEO_DEC_SVAC 7, VIDEO_DEC_INIT 8, VIDEO_DEC_HIK 9 (Hikvision private format).
enum KEP_VIDEO_DEC_TYPE : int32_t {
    VIDEO_DEC_H264 = 1,
    VIDEO_DEC_MJPEG = 2,
    VIDEO_DEC_MPEG4 = 3,
    VIDEO_DEC_MPEG2 = 4,
    VIDEO_DEC_AVS = 5,
    VIDEO_DEC_H265 = 6,
    VIDEO_DEC_SVAC = 7,
    VIDEO_DEC_INIT = 8,
    VIDEO_DEC_HIK = 9,
};

// H.264 NAL unit types as RTP payload format RFC 6184 numbers them.
typedef enum _H264_NALU_TYPE : int32_t {
    H264_NALU_TYPE_UNDEFINED = 0,  // unspecified
    H264_NALU_TYPE_SILCE = 1,      // coded slice of a non-IDR picture
    H264_NALU_TYPE_IDR = 5,        // coded slice of an IDR picture
    H264_NALU_TYPE_SEI = 6,        // supplemental enhancement information
    H264_NALU_TYPE_SPS = 7,        // sequence parameter set
    H264_NALU_TYPE_PPS = 8,        // picture parameter set
    H264_NALU_TYPE_STAP_A = 24,    // single-time aggregation packet A
    H264_NALU_TYPE_STAP_B = 25,    // single-time aggregation packet B
    H264_NALU_TYPE_MTAP16 = 26,    // multi-time aggregation packet, 16-bit offsets
    H264_NALU_TYPE_MTAP24 = 27,    // multi-time aggregation packet, 24-bit offsets
    H264_NALU_TYPE_FU_A = 28,      // fragmentation unit A
    H264_NALU_TYPE_FU_B = 29,      // fragmentation unit B
    H264_NALU_TYPE_END = 30,       // end marker
} _H264_NALU_TYPE;

// One-byte bit-field views of the H.264 NAL unit header, the FU indicator and
// the FU header (RFC 6184), bits allocated from the least significant bit.
typedef struct _NALU_HEADER {
    unsigned char TYPE : 5;
    unsigned char NRI : 2;
    unsigned char F : 1;
} NALU_HEADER;
typedef struct _FU_INDICATOR {
    unsigned char TYPE : 5;
    unsigned char NRI : 2;
    unsigned char F : 1;
} FU_INDICATOR;
typedef struct _FU_HEADER {
    unsigned char TYPE : 5;
    unsigned char R : 1;
    unsigned char E : 1;  // end of the fragmented unit
    unsigned char S : 1;  // start of the fragmented unit
} FU_HEADER;

// The four-byte prefix of an RTP or RTCP packet interleaved in an RTSP TCP connection (RFC 2326).
typedef struct RTSP_INTERLEAVED_FRAME {
    char cHead;            // "$"
    char cVideoOrAudio;    // interleaved channel number
    uint16_t usRTPLength;  // length of the packet that follows, network byte order
} RTSP_INTERLEAVED_FRAME_S;

// How a frame is carried toward the media unit or a client.
typedef enum _TRANS_PROTOCOL : int32_t {
    RTP_OVER_UDP = 1,
    RTP_OVER_TCP = 2,
    UDP = 3,
    TCP = 4,
    TRANS_PROTOCOL_BUTS = 5,
} TRANS_PROTOCOL;

// The kind of a media packet.
typedef enum _MEDIA_DATA_TYPE : int32_t {
    VIDEO_RTP_PACKET = 0,
    VIDEO_RTCP_PACKET = 1,
    AUDIO_RTP_PACKET = 2,
    AUDIO_RTCP_PACKET = 3,
} _MEDIA_DATA_TYPE;

// Destination addressing.
typedef enum _DST_CAST : int32_t {
    UNI_CAST = 1,
    MULTI_CAST = 2,
} _DST_CAST;

// Whether the media unit receives the device's stream directly (1) or through the gateway (2).
typedef enum _MEDIA_TRANS_MODE : int32_t {
    MU_MEDIA_DIRECT_TRANS = 1,
    MU_MEDIA_INDIRECT_TRANS = 2,
} _MEDIA_TRANS_MODE;

// Whether the gateway forwards a stream itself (0) or redirects the receiver to the device (1).
typedef enum _STREAM_TRANS_TYPE : int32_t {
    STREAM_FORWARDING = 0,
    STREAM_REDIRECT = 1,
    STREAM_BUTS = 2,
} STREAM_TRANS_TYPE;

// The media encryption algorithm negotiated for a stream.
typedef enum _MEDIA_SECURITY_ALGORITHM_E : int32_t {
    VT_KEP_IPC_ENCRYPT_SIMPLE = 0,
    VT_KEP_IPC_ENCRYPT_AES256 = 1,
    VT_KEP_IPC_ENCRYPT_AES256_CBC = 5,
    VT_KEP_IPC_ENCRYPT_AES256_CBC_SEC = 6,
} _MEDIA_SECURITY_ALGORITHM_E;

// Whether media encryption is on.
typedef enum _MEDIA_SECURITY_ENABLE_E : int32_t {
    MEDIA_SECURITY_DISABLE = 0,
    MEDIA_SECURITY_ENABLE = 1,
} _MEDIA_SECURITY_ENABLE_E;

// One frame or one packet handed by an adapter, or by the gateway's own RTP packer, to a channel's stream callback (SEND_STREAM_FUNC) together with its _STREAM_TYPE_EX. The gateway's callback forwards nVideoSize + nAudioSize + nMetaDataSize bytes from pDataBuf to the stream's socket; a record whose three sizes add up to 0, or to 6142467 bytes or more, is not sent.
typedef struct _MEDIA_DATA {
    void*
        pUserInfo;  // the context that the gateway gave when it started the stream (its channel object); handed back unchanged
    void* pDataBuf;  // the bytes to send; owned by the sender, valid only during the call
    uint32_t
        nVideoSize;  // number of video bytes in pDataBuf (0 for an audio or metadata record); a non-zero value marks the record as video
    uint16_t nAudioSize;                  // number of audio bytes in pDataBuf
    uint16_t nMetaDataSize;               // number of metadata bytes in pDataBuf
    uint16_t nHeight;                     // picture height in pixels
    uint16_t nWidth;                      // picture width in pixels
    FRAME_TYPE_I FrameType;               // key frame or not
    KEP_VIDEO_DEC_TYPE eVideoFormatType;  // video codec
    AUDIO_FORMAT_TYPE eAudioFormatType;   // audio codec
    int64_t nUtcSecond;                   // capture time, seconds since the epoch (UTC)
    uint16_t nUtcMillsec;                 // milliseconds part of the capture time
    uint32_t
        nTimeTick;  // the frame's time tick in RTP clock units; the gateway's packetiser adds it to the slot's running time stamp, so there it is the increment from the previous frame
    TRANS_PROTOCOL eTransProtocol;  // transport toward the receiver
} MEDIA_DATA;

// A calendar time as separate decimal texts.
typedef struct DCT_TIME_ALL {
    char chYear[5];    // four-digit year
    char chMonth[3];   // month, two digits
    char chDay[3];     // day of the month, two digits
    char chHour[3];    // hour, two digits
    char chMinute[3];  // minute, two digits
    char chSecond[3];  // second, two digits
} DCT_TIME_ALL_S;

// A playback control operation.
typedef enum VUZ_STREAM_CONTROL_CODE : int32_t {
    PLAYFAST = 0,
    PLAYSLOW = 1,
    PLAYRESTART = 2,
    PLAYPAUSE = 3,
    PLAY_MAX = 4,
} VUZ_STREAM_CONTROL_CODE_E;

// A playback speed, from 1/32 to 32 times normal.
typedef enum VUZ_STREAM_PLAY_RATE : int32_t {
    RATE_1_32X = 0,
    RATE_1_16X = 1,
    RATE_1_8X = 2,
    RATE_1_4X = 3,
    RATE_1_2X = 4,
    NORMAL = 5,
    RATE_2X = 6,
    RATE_4X = 7,
    RATE_8X = 8,
    RATE_16X = 9,
    RATE_32X = 10,
    RATE_MAX = 11,
} VUZ_STREAM_PLAY_RATE_S;

// One playback control request to a channel (speed, pause, resume, jump).
typedef struct STREAM_CONTROL_PARAM {
    char chServiceID[33];                    // the media session (service id) of the playback stream
    char chCameraCode[33];                   // camera code
    int64_t tGMT;                            // target position as seconds since the epoch (UTC)
    DCT_TIME_ALL_S stTime;                   // the same position as calendar texts
    VUZ_STREAM_CONTROL_CODE_E eControlCode;  // the operation
    VUZ_STREAM_PLAY_RATE_S ePlayRate;        // the speed for PLAYFAST and PLAYSLOW
} STREAM_CONTROL_PARAM_S;

// The kind of a metadata record.
typedef enum _METADATE_TYPE : int32_t {
    METADATE_TYPE_FACE = 0,
    METADATE_TYPE_PLATE = 1,
    METADATA_TYPE_HEART_BEAT = 2,
    METADATE_TYPE_BUT = 3,
} METADATE_TYPE;

// One detected face.
typedef struct FaceRect {
    int16_t x;          // left edge in pixels
    int16_t y;          // top edge in pixels
    int16_t width;      // width in pixels
    int16_t height;     // height in pixels
    int16_t neighbors;  // the face's score as the camera reports it; sent as FACE_SCORE
    int16_t angle;      // face angle
    uint64_t
        ulfaceid;  // face identifier; with the low 32 bits of the picture time stamp it forms the object identifier that the metadata sender reports
    uint8_t* pfacebuf;    // pointer to the face picture
    uint64_t facebufPos;  // offset of the face picture in the memory block that carries the record; 0 means no picture
    uint64_t ulsize;      // size of the face picture in bytes
    uint64_t uFaceTime;   // detection time
} FaceRect;

// The faces of one analysed picture.
typedef struct stFaceRects {
    uint64_t ulChId;           // channel number
    uint64_t uAlarmTime;       // time of the analysis, reported as the face time of the whole picture
    uint32_t uiTimeStampH;     // high 32 bits of the picture time stamp
    uint32_t uiTimeStampL;     // low 32 bits of the picture time stamp
    uint8_t* pPanoramaPicBuf;  // pointer to the whole picture
    uint64_t
        panoramaPicBufPos;  // offset of the whole picture in the memory block that carries the record; 0 means none
    uint64_t ulPanoramaPicsize;  // size of the whole picture in bytes
    uint32_t count;              // number of valid entries in faces; readers take at most 16
    FaceRect faces[16];          // the faces
} FaceRects;

// A rectangle in pixels.
typedef struct stObjectRect {
    uint16_t x;       // left
    uint16_t y;       // top
    uint16_t width;   // width
    uint16_t height;  // height
} ObjectRect;

// One picture of a vehicle result.
typedef struct _ITSSnapPictureInfo {
    int32_t iPicType;       // picture type
    uint32_t iPicLen;       // picture length in bytes
    uint64_t ulPicFileID;   // picture identifier
    uint8_t* ptrPicBuffer;  // the picture bytes
} ITSSnapPictureInfo;

// A recognised number plate.
typedef struct _KEP_ITS_PLATE_INFO {
    char cPlateType;         // plate type
    char cPlateColor;        // plate colour
    char cPlateBelieve;      // recognition confidence
    char cReserve[5];        // reserved
    char cPlateLicense[16];  // the plate text, zero-terminated unless it fills the field
} ITS_PLATE_INFO;

// The vehicle attributes recognised.
typedef struct _ITS_VEHICLE_INFO {
    char cVehicleType;             // vehicle type
    char cVehicleColor;            // vehicle colour
    char cVehicleColorDepth;       // colour depth
    int32_t cVehicleLogoRecog;     // make (logo)
    int32_t iVehicleSpeed;         // speed
    int32_t iVehicleLength;        // length
    int32_t iCustomIllegalType;    // custom violation type
    int32_t cVehicleSubLogoRecog;  // sub-make
    int32_t iPilotSafeBelt;        // driver wears a belt
    int32_t iCopilotSafeBelt;      // passenger wears a belt
    int32_t iPilotCall;            // driver on the phone
    int32_t iPilotSunVisor;        // driver sun visor down
    int32_t iCopilotSunVisor;      // passenger sun visor down
    int32_t iAnnualChkMark;        // annual inspection marks
    int32_t iPendant;              // pendant present
    int32_t iTissueBox;            // tissue box present
    int32_t iCopilot;              // passenger present
    char cHeadOutSunroof;          // head out of the sunroof
    char cLicensedVehicle;         // licensed vehicle
    char cObscuredPlate;           // plate obscured
    int32_t iIllegalType;          // violation type
    int32_t iObscuredPlate;        // plate obscuring kind
    char cVehicleModel;            // model
    char cVehicleYear[128];        // model year text
    int32_t iCarDrvDir;            // driving direction
    int32_t iRaderCarDir;          // radar-measured direction
    int32_t curSnapIndex;          // index of the current snap
    char cReserve[6];              // reserved
} ITS_VEHICLE_INFO;

// A picture of a trimmed vehicle result.
typedef struct _ITSSnapPictureInfoTrim {
    int32_t iPicType;       // picture type
    uint32_t iPicLen;       // picture length in bytes
    uint64_t ulPicFileID;   // picture identifier
    uint8_t* ptrPicBuffer;  // pointer to the picture bytes
    uint32_t picBufferPos;  // offset of the picture in the memory block that carries the record
} _ITSSnapPictureInfoTrim;

#pragma pack(pop)
// The vehicle part of a trimmed result.
// Holds strings or lists: natural alignment, copied only as an object.
typedef struct _VT_ITS_VEHICLE_INFO_TRIM {
    char cLaneChannel;               // lane number
    uint64_t uiSnapTime;             // snap time
    ITS_PLATE_INFO stPlateInfo;      // plate
    ITS_VEHICLE_INFO stVehicleInfo;  // vehicle attributes
} VT_ITS_VEHICLE_INFO_TRIM;
#pragma pack(push, 1)

#pragma pack(pop)
// A trimmed vehicle analysis result.
// Holds strings or lists: natural alignment, copied only as an object.
typedef struct ITSPlatesTrim {
    uint32_t iPicCnt;                        // number of valid pictures (at most 2)
    _ITSSnapPictureInfoTrim astPicInfos[2];  // the pictures
    VT_ITS_VEHICLE_INFO_TRIM vehicleInfo;    // the vehicle
    ObjectRect stPlatePos;                   // plate position
    ObjectRect platePosCom;                  // plate position in the compressed picture
    ObjectRect platePosAbs;                  // plate position in the full-size picture
    ObjectRect vehiclePosCom;                // vehicle position in the compressed picture
    ObjectRect vehiclePosAbs;                // vehicle position in the full-size picture
} ITSPlatesTrim;
#pragma pack(push, 1)

// A snapshot request for one camera, queued per channel and worked off by the channel's snapshot thread.
typedef struct _ZORV_START_SNAP_SHOT_REQ {
    char stCamerCode[33];    // camera code
    uint32_t nSnapNum;       // number of pictures to take
    uint32_t nSnapInterval;  // interval between pictures in seconds
    bool bIsUpload;          // upload the pictures (true) or keep them on the device
    uint64_t sessionId;      // session identifier of the request, echoed in the upload exchange
    SnapType enSnapType;     // why
    uint64_t timeStamp;      // request time
} PU_SNAP_CONF_REQ;

// The answer to a device's request for a picture upload address.
typedef struct _ZORV_GET_UPLOAD_IMAGE_URL_RSP {
    char stUploadURL[257];  // where to upload the picture
    uint64_t sessionId;     // session identifier of the snapshot request
    char stContentId[65];   // identifier under which the picture is stored
    char stDevId[33];       // device code
    char stCameraCode[33];  // camera code
} PU_UPLOAD_IMAGE_RSP;

// A device's request for a picture upload address, handed to the gateway.
typedef struct _ZORV_GET_UPLOAD_IMAGE_REQ {
    char stCameraCode[33];  // camera code
    char stContentId[257];  // identifier under which the picture is stored
    uint64_t sessionId;     // session identifier of the snapshot request
    SnapType enSnapType;    // why
    bool useHttps;          // upload over HTTPS
} PU_UPLOAD_IMAGE_REQ;

// A device's notice that a picture upload has finished.
typedef struct _ZORV_UPLOAD_IMAGE_COMP_NOTIFY_REQ {
    char stContentId[65];    // identifier of the stored picture
    char stCameraCode[33];   // camera code
    char stSnapTime[33];     // snapshot time text
    uint32_t stContentSize;  // picture size in bytes
    SnapType enSnapType;     // why the picture was taken
} PU_UPLOAD_IMAGE_COMP_REQ;

// The platform SDK's vehicle record as far as the gateway reads it: lane, snap
// time, plate and vehicle attributes.
typedef struct _VT_ITS_VEHICLE_INFO {
    char cLaneChannel;               // lane number
    uint64_t uiSnapTime;             // snap time
    ITS_PLATE_INFO stPlateInfo;      // plate
    ITS_VEHICLE_INFO stVehicleInfo;  // vehicle attributes
} VT_ITS_VEHICLE_INFO;

// One vehicle (traffic) analysis result.
typedef struct ITSPlates {
    uint32_t iPicCnt;                    // number of valid pictures (at most 2)
    _ITSSnapPictureInfo astPicInfos[2];  // the pictures
    VT_ITS_VEHICLE_INFO vehicleInfo;     // the vehicle
    ObjectRect stPlatePos;               // plate position
    ObjectRect platePosCom;              // plate position in the compressed picture
    ObjectRect platePosAbs;              // plate position in the full-size picture
    ObjectRect vehiclePosCom;            // vehicle position in the compressed picture
    ObjectRect vehiclePosAbs;            // vehicle position in the full-size picture
} ITSPlates;

// The stream callback: 0 when the data was accepted, 189115004 when sending
// over the socket failed.
typedef int SEND_STREAM_FUNC(const MEDIA_DATA&, const STREAM_TYPE_EX&);
// The same for voice sent toward a device.
typedef void SEND_VOICE_STREAM_FUNC(const MEDIA_DATA&, const STREAM_TYPE_EX&);

#pragma pack(pop)

static_assert(sizeof(_MEDIA_DATA) == 58, "_MEDIA_DATA is 58 bytes");
static_assert(sizeof(DCT_TIME_ALL) == 20, "DCT_TIME_ALL is 20 bytes");
static_assert(sizeof(STREAM_CONTROL_PARAM) == 102, "STREAM_CONTROL_PARAM is 102 bytes");
static_assert(sizeof(FaceRect) == 52, "FaceRect is 52 bytes");
static_assert(sizeof(stFaceRects) == 884, "stFaceRects is 884 bytes");
static_assert(sizeof(stObjectRect) == 8, "stObjectRect is 8 bytes");
static_assert(sizeof(_ITS_VEHICLE_INFO) == 217, "_ITS_VEHICLE_INFO is 217 bytes");
static_assert(sizeof(_ITSSnapPictureInfoTrim) == 28, "_ITSSnapPictureInfoTrim is 28 bytes");
static_assert(sizeof(_ZORV_START_SNAP_SHOT_REQ) == 62, "_ZORV_START_SNAP_SHOT_REQ is 62 bytes");
static_assert(sizeof(_ZORV_GET_UPLOAD_IMAGE_URL_RSP) == 396, "_ZORV_GET_UPLOAD_IMAGE_URL_RSP is 396 bytes");
static_assert(sizeof(_ZORV_UPLOAD_IMAGE_COMP_NOTIFY_REQ) == 139, "_ZORV_UPLOAD_IMAGE_COMP_NOTIFY_REQ is 139 bytes");
static_assert(sizeof(_ITSSnapPictureInfo) == 24, "_ITSSnapPictureInfo is 24 bytes");
static_assert(sizeof(_KEP_ITS_PLATE_INFO) == 24, "_KEP_ITS_PLATE_INFO is 24 bytes");
static_assert(sizeof(RTSP_INTERLEAVED_FRAME) == 4, "RTSP_INTERLEAVED_FRAME is 4 bytes");
static_assert(sizeof(_NALU_HEADER) == 1 && sizeof(_FU_INDICATOR) == 1 && sizeof(_FU_HEADER) == 1, "one-byte views");
static_assert(offsetof(_ZORV_START_SNAP_SHOT_REQ, timeStamp) == 54, "timeStamp ends the 62-byte request");
static_assert(offsetof(_MEDIA_DATA, eTransProtocol) == sizeof(_MEDIA_DATA) - 4, "transport ends the frame record");
static_assert(sizeof(PU_UPLOAD_IMAGE_REQ) == 303, "PU_UPLOAD_IMAGE_REQ is 303 bytes");
