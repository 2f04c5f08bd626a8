// CAdapterLensBase: an adapter's object for one channel of a device, made by
// the device's CreateLens and deleted by the gateway through the virtual
// destructor. Besides the virtual operations it carries what adapters share
// for media: 22 media slots (CMediaChannel), frame-to-RTP sending, metadata
// sending and a snapshot request queue with its own thread.
//
// Threads: the gateway calls the slots from the device's reactor thread and
// its stream threads; a media slot is used by the one thread that delivers its
// media. The snapshot queue members are guarded by m_snapQueueMutex.
//
// Every int result is 0 or a result code that the gateway passes on;
// "unsupported" is 189108033 (KEP_VUZ_DEV_UN_SUPPORT).
#pragma once

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>

#include <ace/Message_Block.h>
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Thread_Semaphore.h>
#include <ace/Thread.h>

#include "MediaChannel.h"
#include "vuz_adapter_datatype.h"

class CAdapterDevBase;
class CStreamParam;
class MemHandler;
class TLV_Encoder;

// Front-end record plan: day to time spans.
typedef std::map<int, std::list<_PU_RECORD_PLAN_NODE>> PU_RECORD_PLAN_MAP;

// Number of media slots of a channel; slot = stream kind (+ 11 over TCP).
const int VUZ_MEDIA_CHANNEL_NUM = 22;

class CAdapterLensBase {
public:
    // Copies a code of at most 32 characters (a longer one leaves the code
    // empty) and makes the 22 media slots.
    CAdapterLensBase(const char* code, const short& channelNo, CAdapterDevBase& parent);
    // Frees the media slots, then stops the snapshot thread.
    virtual ~CAdapterLensBase();

    // Slots 2 to 88, in this order.
    virtual int Init();    // 0
    virtual int Uninit();  // 0
    // A new stream-parameter object owned by the caller; null when it cannot be made.
    virtual CStreamParam* CreateStreamParam(const std::string& serviceId) = 0;
    virtual int NegotiateStreamParam(CStreamParam* param) = 0;
    virtual int CheckSpecialCase(CStreamParam* param);  // 0
    virtual int StartVoiceStream(void* ctx, SEND_VOICE_STREAM_FUNC* func, CStreamParam* param) = 0;
    virtual int StartStream(void* ctx, SEND_STREAM_FUNC* func, CStreamParam* param, bool multiplexing) = 0;
    virtual int StopStream(CStreamParam* param, bool flag) = 0;
    virtual int RequestKeyframe(CStreamParam* param) = 0;
    // The adapter takes the block.
    virtual void EnqueueAudioData(ACE_Message_Block* block) = 0;
    virtual int StopVoiceStream(CStreamParam* param) = 0;
    virtual int PlayBackStreamControl(const STREAM_CONTROL_PARAM_S& control, CStreamParam* param) = 0;
    virtual int GetAudioParam(VUZ_PU_AUDIO_INFO& info) = 0;
    virtual int SetAudioParam(const VUZ_PU_AUDIO_INFO& info) = 0;
    virtual int SetVideoMaskParam(const PU_SET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO>& areas) = 0;
    virtual int SetVideoMaskParamEx(const PU_SET_VIDEO_MASK_STRU& mask,
                                    std::list<_AREA_INFO_EX>& areas);  // unsupported
    virtual int GetVideoMaskParam(PU_GET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO>& areas) = 0;
    virtual int GetVideoMaskParamEx(PU_GET_VIDEO_MASK_STRU& mask, std::list<_AREA_INFO_EX>& areas);  // unsupported
    virtual int SetMotionDetectionAlarmParam(const MSG_SET_MOTION_DETECTION_ALARM_REQ& req,
                                             std::list<_AREA_INFO>& areas,
                                             std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>& times) = 0;
    virtual int GetMotionDetectionAlarmParam(MSG_GET_MOTION_DETECTION_ALARM_REQ& req, std::list<_AREA_INFO>& areas,
                                             std::list<_MOTION_DETECTION_ALARM_GUARD_TIME>& times) = 0;
    virtual int SetAudioAlarmParam(const MSG_SET_AUDIO_ALARM_INFO& info);  // unsupported
    virtual int GetAudioAlarmParam(MSG_GET_AUDIO_ALARM_INFO& info);        // unsupported
    virtual int SetPuGuardState(PU_Guard_State state) = 0;
    virtual int GetPuGuardState(PU_Guard_State& state) = 0;
    virtual int GetOSDParam(PU_OSD_CONF_STRU& conf) = 0;
    virtual int SetOSDParam(const PU_OSD_CONF_STRU& conf) = 0;
    virtual int VcuSnapShotReqInfo(const PU_SNAP_CONF_REQ& req) = 0;
    virtual int VcuUploadImgCompReq(PU_UPLOAD_IMAGE_COMP_REQ& req) = 0;
    virtual int SetPresetParam(MSG_PTZ_SET_PRESET_REQ& req) = 0;
    virtual int GetPresetParam(std::list<_MSG_PTZ_GET_PRESET_RSP>& presets) = 0;
    virtual int DelPresetParam(const MSG_PTZ_DEL_PRESET_REQ& req) = 0;
    virtual int setDeviceConfigParam(MSG_DEVICE_CONFIG_REQ& req);      // unsupported
    virtual int getDeviceConfigParam(MSG_DEVICE_CONFIG_GET_RSP& rsp);  // unsupported
    virtual int SetGuardPositionParam(const MSG_PTZ_SET_HOME_POSITION_REQ& req) = 0;
    virtual int GetGuardPositionParam(MSG_PTZ_GET_HOME_POSITION_RSP& rsp) = 0;
    virtual int GetGuardInfoParam(MSG_PTZ_GET_GUARD_INFO_RSP& rsp);  // 189116010
    virtual int SetWatermark(bool on) = 0;
    virtual int SetPuRecordStream(PU_RECORD_STREAM_STRU stream);  // unsupported
    virtual int SetLayerCode(const PU_RECORD_LAYER_STRU& layer) = 0;
    virtual int setAutoTraceParam(AUTO_TRACE_PARAM_S& param);  // unsupported
    virtual int SetAlarmGuard(bool on) = 0;
    virtual int SetCameraStreamParam(const PU_CAMERA_STREAM_CONFIG& conf) = 0;
    virtual int GetCameraStreamParam(PU_CAMERA_STREAM_CONFIG& conf) = 0;
    virtual int SetImagParam(const PU_IMAGE_PARAM_CONFIG& conf) = 0;
    virtual int GetImagParam(PU_IMAGE_PARAM_CONFIG& conf) = 0;
    virtual int SetExtImagParam(const PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) = 0;
    virtual int GetExtImagParam(PU_EXTENDED_IMAGE_PARAM_CONFIG& conf) = 0;
    virtual int SetRecordPlan(const PU_RECORD_PLAN_INFO& info, PU_RECORD_PLAN_MAP& plan) = 0;
    virtual int GetRecordPlan(PU_RECORD_PLAN_INFO& info, PU_RECORD_PLAN_MAP& plan) = 0;
    virtual int SetSnapShotPlan(std::list<_PU_SNAP_SHOT_PLAN>& plans) = 0;
    virtual int GetSnapShotPlan(PU_GET_SNAP_SHOT_PLAN& query, std::list<_PU_SNAP_SHOT_PLAN>& plans) = 0;
    virtual int StartPuRecord(const PU_RECORD_START_STRU& start) = 0;
    virtual int StopPuRecord() = 0;
    virtual int GetPuRecordState(PU_RECORD_STATE& state) = 0;
    virtual int GetPuRecordList(GET_PU_RECORD_INFO& query, std::list<_GET_PU_RECORD_DATA_LIST>& records) = 0;
    virtual int SetIntelligentParam(RULE_COMMON_PARAM_S& common, std::list<RULE_ALARM_PARAM>& rules,
                                    RULE_ALARM_PARAM_S& rule) = 0;
    virtual int GetIntelligentParam(RULE_COMMON_PARAM_S& common, std::list<RULE_ALARM_PARAM>& rules) = 0;
    virtual int SetPtzParamReq(const MSG_PTZ_PARAM& param) = 0;
    virtual int GetPtzParamReq(MSG_PTZ_PARAM& param) = 0;
    virtual int PtzControlReq(const MSG_PTZ_CTRL_REQ& req) = 0;
    virtual int SetCruiseTrackReq(const MSG_PTZ_SET_CRUISE_TRACK_REQ& req, MSG_PTZ_SET_CRUISE_TRACK_RSP& rsp) = 0;
    virtual int GetCruiseTrackReq(MSG_PTZ_GET_CRUISE_TRACK_RSP& rsp) = 0;
    virtual int DelCruiseTrackReq(const MSG_PTZ_DEL_CRUISE_TRACK_REQ& req) = 0;
    virtual int HandleAbsoluteMove(const MSG_PTZ_CTRL_REQ& req);  // unsupported
    virtual int HandleDiectionMove(const MSG_PTZ_CTRL_REQ& req);  // unsupported
    virtual int SetCameraTamperParam(const PU_HIDE_ALARM_CONF_STRU& conf, const std::list<_AREA_INFO>& areas,
                                     const std::list<_PU_Guard_Time>& times) = 0;
    virtual int GetCameraTamperParam(PU_HIDE_ALARM_CONF_STRU& conf, std::list<_AREA_INFO>& areas,
                                     std::list<_PU_Guard_Time>& times) = 0;
    virtual int PopFrontRecordIndex(CStreamParam*& param) = 0;
    virtual void PushBackRecordIndex(const CStreamParam* param) = 0;
    virtual int SetPuFecParam(const PU_Fec_CONF_INFO& info);           // unsupported
    virtual int GetPuFecParam(PU_Fec_CONF_INFO& info);                 // unsupported
    virtual int GetVideoEncodeOptions(VIDEO_ENCODE_OPTIONS& options);  // unsupported
    virtual int GetPtzAbsPosition(MSG_PTZ_ABS_POSITION_RSP& rsp);      // unsupported
    // The SDP of the gateway's answer for the stream; 119101350 for null parameters.
    virtual int EncodeRspSDP(const CStreamParam* param, std::string& sdp);
    virtual int EncodeRTSPUrl(const CStreamParam* param, std::string& url);  // unsupported
    virtual int SetVisualAreaInfoReq(const VisualAreaInfo& info);            // unsupported
    virtual int SetPresetInfo(const char* info);                             // unsupported
    virtual int SetHomePostionInfo(const char* info);                        // unsupported
    virtual void setConnectId(const KEP_CHAR* connectId);                    // nothing
    virtual KEP_INT32 HandleSendJsonMessage(const std::string& method, const std::string& body,
                                            std::string& answer);                                         // unsupported
    virtual KEP_INT32 HandleStartCalibration(bool start);                                                 // unsupported
    virtual KEP_INT32 HandleGetMasterSlaveCalibrationStatus(MASTER_SLAVE_CALIBRATION_STATUS_PARA& para);  // unsupported
    virtual KEP_INT32 HandleStartMasterSlaveLocate(MASTER_SLAVE_LOCATE_PARA& para);                       // unsupported
    virtual void GetVisualAreaBufferInfo(VisualAreaInfo& info);                                           // nothing
    virtual void SetLensChannelId(const unsigned long& channelId);                                        // nothing
    virtual enProfileAbnormalType GetChannelAbnormalFlag();                                               // 0
    // Whether a queued snapshot request is still to be served (age check).
    virtual bool OnCheckSnapShotRequest(const PU_SNAP_CONF_REQ& req);

    CAdapterDevBase& GetParentDev() const { return const_cast<CAdapterDevBase&>(m_ParentDev); }
    const char* GetSubDevID() const { return m_chSubDevID; }
    // True when the index lies in 0..59 and its mark is exactly 1.
    static bool IsConfItemValid(const CONF_ITEM_MASK_STRU* mask, _DEVICE_CONFIG_INDEX index);
    // True when an item of the channel's serial (PTZ) port is marked.
    static bool IsSerialParam(const CONF_ITEM_MASK_STRU* mask);
    // The media slot of an index, null outside 0..21 or without slots.
    CMediaChannel* GetMediaChannel(int index);

    // Frame-to-RTP sending. 0, 1, or 189115004 when the stream callback
    // reported a socket failure.
    int H264ToRtp(unsigned char* pFrameBuf, int iFrameLen, MEDIA_DATA& strMediaData, int iChannelID,
                  bool bIsSendOverTCP, bool bNeedAddExternData, unsigned short usGmtMillsecond,
                  unsigned int uiGmtSecond, bool bPSType);
    int SendHikStream(unsigned char* pFrameBuf, int iFrameLen, MEDIA_DATA& strMediaData, int iChannelID,
                      bool bIsSendOverTCP, bool bNeedAddExternData, unsigned short usGmtMillsecond,
                      unsigned int uiGmtSecond);
    int SendFrame(MEDIA_DATA& strMediaData, int iChannelID, bool bIsSendOverTCP, bool bHaveExternData,
                  unsigned short usGmtMillsecond, unsigned int uiGmtSecond);
    int SplitFrame2Nalu(unsigned char* pFrameBuf, unsigned int iFrameLen, int iChannelID);
    int HSPspkt2ESFrm(const unsigned char* pPacket, int iPktLen, unsigned char*& pVideoData, unsigned int& iVideoLen,
                      unsigned char*& pAudioData, unsigned int& iAudioLen, int iChannelID);
    bool DoSendVideoFrame(const MEDIA_DATA& struMediaData, const STREAM_TYPE_EX& streamType);
    // A new empty MB_PROTO block owned by the caller; null without memory.
    ACE_Message_Block* CreateMediaHeartBeatPkt();

    // Metadata sending.
    int MetaDataToRtpAndSend(METADATE_TYPE enMetaDataType, const void* pMetaData, int iChannelID, void* pUserInfo,
                             bool bIsSendOverTCP);
    int MetaDataToRtpAndSendEx(METADATE_TYPE metaDataType, const void* metaData, int channelID, void* userInfo,
                               bool isSendOverTCP);
    int GetMetaTlv(METADATE_TYPE metaDataType, const void* metaData, TLV_Encoder& tlvEncoderL1);
    int GetMetaTlvEx(METADATE_TYPE metaDataType, const void* metaData, TLV_Encoder& tlvEncoderL1);
    int FaceMetaDataToTLV(const FaceRects* pFaceInfo, TLV_Encoder& TlvEncoderL1);
    int ITSMetaDataToTLV(const ITSPlates* pstITSPlates, TLV_Encoder& TlvEncoderL1);
    int FaceMetaDataToTLVEx(const MemHandler* faceMemHandler, TLV_Encoder& TlvEncoderL1);
    int FaceInfoMetaDataToTLVEx(const FaceRects* pFaceInfo, TLV_Encoder& tlvEncoderL, const MemHandler* faceMemHandler,
                                unsigned int index);
    int ITSMetaDataToTLVEx(const MemHandler* plateMemHandler, TLV_Encoder& TlvEncoderL1);
    int ITSVehicleMetaDataToTLVEx(const ITSPlatesTrim* pstITSPlates, TLV_Encoder& tlvEncoderL);
    int ITSPlateRectMetaDataToTLVEx(const ITSPlatesTrim* pstITSPlates, TLV_Encoder& tlvEncoderL);
    unsigned long long GetPts(METADATE_TYPE metaDataType, const void* metaData);
    unsigned int SendMetaData(METADATE_TYPE metaDataType, void* userInfo, int channelID, const MemHandler& tlvMem,
                              unsigned long ulMetaDataTlvlen, bool isSendOverTCP, unsigned long long ullPts);
    void PackRtpHead(bool isLast, bool isSendOverTCP, int channelID, unsigned long long pts);
    void SetTcpInter(unsigned short rtpLen, int channelID);
    unsigned int SendMediaData(METADATE_TYPE metaDataType, void* userInfo, bool isSendOverTCP, int channelID);

    // Snapshot queue: 0 when queued; 189146001 when the thread cannot be
    // started or 5 requests wait; 1 when the lock cannot be taken.
    KEP_INT32 EnqueueSnapRequest(const PU_SNAP_CONF_REQ& snapReq);

protected:
    KEP_INT32 StartSnapQueueThread();
    KEP_INT32 StopSnapQueueThread();
    KEP_INT32 GetOneSnapRequest(PU_SNAP_CONF_REQ& snapReq, bool& queueExit);
    static ACE_THR_FUNC_RETURN ProcessSnapShotQueue(void* arg);

    const CAdapterDevBase& m_ParentDev;
    const short m_nChannelId;
    char m_chSubDevID[33];
    CMediaChannel* m_pMediaChannel;  // owned array of VUZ_MEDIA_CHANNEL_NUM, null when it could not be made
    enMainDevType m_MainDevType;
    uint16_t m_usMetaDataSeqNo;
    enProfileAbnormalType m_profileFlag;
    ACE_thread_t m_snapQueueThreadHandle;                // 0 while there is no snapshot thread
    std::deque<_ZORV_START_SNAP_SHOT_REQ>* m_snapQueue;  // owned; guarded by m_snapQueueMutex
    ACE_Recursive_Thread_Mutex* m_snapQueueMutex;        // owned
    ACE_Thread_Semaphore* m_snapQueueSema;               // owned
    bool m_snapQueueExit;                                // guarded by m_snapQueueMutex

private:
    CAdapterLensBase(const CAdapterLensBase&) = delete;
    CAdapterLensBase& operator=(const CAdapterLensBase&) = delete;
};
